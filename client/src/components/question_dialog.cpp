#include "components/question_dialog.h"

#include "layouts/page_navigator.h"
#include "theme/app_typography.h"

#include <QCoroSignal>
#include <QDialog>
#include <QLabel>
#include <QPointer>

#include <coroutine>
#include <optional>
#include <utility>

namespace {

// Carries a pushed page's result to the coroutine that waits for it.
class PageResult : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void done(const QVariant& result);
};

// The end of a dialog: its result, or Rejected when it is deleted first. The
// task goes on at once from the dialog's own signal: a queued wake-up is lost
// when the dialog is deleted meanwhile (on close, or with the window it stands
// over), and the waiting task with it.
class DialogEnd : public QObject {
public:
    explicit DialogEnd(QDialog* dialog)
    {
        connect(dialog, &QDialog::finished, this, [this](int result) { end(result); });
        connect(dialog, &QObject::destroyed, this, [this] { end(QDialog::Rejected); });
    }
    auto ended()
    {
        struct Awaiter {
            DialogEnd* wait;
            bool await_ready() const noexcept { return wait->m_result.has_value(); }
            void await_suspend(std::coroutine_handle<> task) noexcept { wait->m_task = task; }
            int await_resume() const noexcept { return *wait->m_result; }
        };
        return Awaiter{this};
    }

private:
    void end(int result)
    {
        if (m_result)
            return;
        m_result = result;
        // the task may end and free this wait: nothing of it is touched after
        if (const std::coroutine_handle<> task = std::exchange(m_task, {}))
            task.resume();
    }

    std::optional<int> m_result;
    std::coroutine_handle<> m_task;
};

} // namespace

QCoro::Task<int> dialogEnded(QDialog* dialog)
{
    if (!dialog)
        co_return QDialog::Rejected;
    DialogEnd end(dialog);
    co_return co_await end.ended();
}

QCoro::Task<bool> askQuestion(QWidget* parent, Question question)
{
    // Deleted only once the answer is in: the wait must not lose the dialog it waits on.
    auto* dialog = new AppDialog({.title = question.title, .titleColor = question.titleColor, .dismissible = true}, parent);
    QPointer<AppDialog> guard(dialog);
    QLabel* text = AppTypography::bodyMedium().label(question.text);
    text->setWordWrap(true);
    dialog->setContent(text);
    if (!question.withoutNo)
        dialog->addAction(question.no, AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(question.yes, question.yesStyle, [dialog] { dialog->accept(); });
    dialog->open();
    const int result = co_await dialogEnded(dialog);
    if (guard)
        guard->deleteLater();
    co_return result == QDialog::Accepted;
}

QCoro::Task<int> runDialog(QDialog* dialog)
{
    QPointer<QDialog> guard(dialog);
    dialog->open();
    const int result = co_await dialogEnded(dialog);
    if (guard)
        guard->deleteLater();
    co_return result;
}

QCoro::Task<QVariant> pushAndWait(PageNavigator* navigator, QWidget* page)
{
    auto* result = new PageResult(navigator);
    QPointer<PageResult> guard(result);
    navigator->push(page, [guard](const QVariant& value) {
        if (guard)
            emit guard->done(value);
    });
    const QVariant value = co_await qCoro(result, &PageResult::done);
    result->deleteLater();
    co_return value;
}

#include "question_dialog.moc"

QCoro::Task<bool> askToLoadNewerValues(QWidget* parent, QString sentence)
{
    const Question question{.title = QStringLiteral("Kayıt Değişti"),
                            .text = sentence,
                            .yes = QStringLiteral("Güncel Değerleri Yükle"),
                            .no = QStringLiteral("Vazgeç")};
    co_return co_await askQuestion(parent, question);
}
