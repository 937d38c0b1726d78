#include "components/question_dialog.h"

#include "layouts/page_navigator.h"
#include "theme/app_typography.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPointer>

namespace {

// Carries a pushed page's result to the coroutine that waits for it.
class PageResult : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void done(const QVariant& result);
};

} // namespace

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
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (guard)
        guard->deleteLater();
    co_return result == QDialog::Accepted;
}

QCoro::Task<int> runDialog(QDialog* dialog)
{
    QPointer<QDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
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
