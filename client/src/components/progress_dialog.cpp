/*
 * Shows a long run's progress and then its end on one dialog. The progress setters store a value
 * and call redraw(), which derives the bar, the count line and the stage rows from the stored
 * state, so a new setter has to end the same way. A percentage, once set, takes over from the
 * total for good. showOutcome() turns the running state into a success or a failure, and finish()
 * reads that outcome for the dialog's result. StagedRunDialog adds fixed end screens whose buttons
 * call back to the opener.
 */
#include "components/progress_dialog.h"

#include "layouts/box_layouts.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QColor kSuccess(0xFF4CAF50);
const QColor kFailure(0xFFF44336);
const QColor kWaiting(0xFF9E9E9E);
} // namespace

// The base is built first and copies the title, so moving `options` into m_options afterwards
// loses nothing; the body then reads m_options only.
ProgressDialog::ProgressDialog(Options options, QWidget* parent)
    : AppDialog({.title = options.title, .dismissible = false, .width = options.width}, parent), m_options(std::move(options))
{
    setProperty("progressDialog", true);
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 10);
    // Row i belongs to stage i: redraw() pairs m_stageRows with m_options.stages by index, so both
    // keep this order and length.
    for (int i = 0; i < m_options.stages.size(); ++i) {
        QLabel* row = AppTypography::bodyMedium().label(m_options.stages[i].title);
        row->setObjectName(QStringLiteral("progressStage"));
        m_stageRows.append(row);
        column->addWidget(row);
    }
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    column->addWidget(m_bar);
    m_percentLabel = AppTypography::bodyMedium().withWeight(700).withColor(AppColors::textPrimary).label(QString());
    m_percentLabel->setObjectName(QStringLiteral("progressPercent"));
    m_percentLabel->setAlignment(Qt::AlignCenter);
    m_percentLabel->hide();
    column->addWidget(m_percentLabel);
    m_message = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(QStringLiteral("Hazırlanıyor..."));
    m_message->setObjectName(QStringLiteral("progressMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    m_details = AppTypography::bodySmall().withColor(AppColors::withOpacity(kFailure, 80)).label(QString());
    m_details->setObjectName(QStringLiteral("progressDetails"));
    m_details->setWordWrap(true);
    m_details->hide();
    column->addWidget(m_details);
    m_count = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    m_count->setObjectName(QStringLiteral("progressCount"));
    m_count->setAlignment(Qt::AlignCenter);
    column->addWidget(m_count);
    setContent(content);
    if (m_options.cancellable)
        m_cancel = addAction(m_options.cancelText, ActionStyle::text, [this] { cancel(); });
    redraw();
}

ProgressDialog* ProgressDialog::open(QWidget* parent, Options options)
{
    auto* dialog = new ProgressDialog(std::move(options), parent);
    dialog->openAndForget();
    return dialog;
}

QCoro::Task<void> ProgressDialog::yield()
{
    QTimer timer;
    timer.setSingleShot(true);
    // A zero timeout fires on a pass of the event loop, so the caller resumes only after control
    // has gone back to the loop.
    timer.start(0);
    co_await timer;
}

void ProgressDialog::setTotal(int total)
{
    m_total = total;
    redraw();
}

void ProgressDialog::setProcessed(int processed, const QString& message)
{
    m_processed = processed;
    if (!message.isEmpty())
        m_message->setText(message);
    redraw();
}

void ProgressDialog::setPercent(double percent, const QString& message)
{
    m_percent = std::clamp(percent, 0.0, 100.0);
    if (!message.isEmpty())
        m_message->setText(message);
    redraw();
}

void ProgressDialog::setMessage(const QString& message)
{
    m_message->setText(message);
    redraw();
}

void ProgressDialog::setStage(int stage)
{
    m_stage = stage;
    redraw();
}

// Failure is tested first, so it also takes the tick from stages that had finished. Otherwise,
// with m_stage 1 of three stages, 0 is done, 1 current and 2 waiting; a success makes all three
// done wherever m_stage stood.
ProgressDialog::StageState ProgressDialog::stageState(int stage) const
{
    if (m_failed)
        return StageState::waiting;
    if (m_outcome == true || stage < m_stage)
        return StageState::done;
    return stage == m_stage ? StageState::current : StageState::waiting;
}

int ProgressDialog::percent() const
{
    if (m_percent)
        return static_cast<int>(std::floor(*m_percent));
    if (m_total < 1)
        return 0;
    // The clamp keeps a count outside the total within 0 to 100: 2 of 3 gives 66, 5 of 3 gives
    // 100. The test above keeps a zero total out of the division.
    return static_cast<int>(std::floor(100.0 * std::clamp(m_processed, 0, m_total) / m_total));
}

QString ProgressDialog::percentText() const { return m_percentLabel->isHidden() ? QString() : m_percentLabel->text(); }
QString ProgressDialog::message() const { return m_message->text(); }
QString ProgressDialog::countText() const { return m_count->isHidden() ? QString() : m_count->text(); }

void ProgressDialog::redraw()
{
    if (m_percent) {
        m_bar->setRange(0, 100);
        m_bar->setValue(percent());
        m_percentLabel->setText(QStringLiteral("%1%").arg(percent()));
        m_percentLabel->show();
    } else if (m_total < 1 && !m_outcome) {
        m_bar->setRange(0, 0); // indeterminate
    } else {
        // The upper end is at least 1 because a range of 0 to 0 is Qt's busy bar, which an ended
        // run must not show.
        m_bar->setRange(0, std::max(1, m_total));
        m_bar->setValue(std::clamp(m_processed, 0, std::max(1, m_total)));
    }
    const bool counted = (m_options.showCount || !m_options.unit.isEmpty()) && m_total > 0;
    m_count->setVisible(counted);
    // trimmed() drops the space left at the end when there is no unit: "3 / 10 " becomes "3 / 10".
    if (counted)
        m_count->setText(QStringLiteral("%1 / %2 %3").arg(m_processed).arg(m_total).arg(m_options.unit).trimmed());
    const QColor fill = m_outcome ? (*m_outcome ? kSuccess : kFailure) : AppColors::primary;
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: #E0E0E0; border: none; border-radius: 4px; }"
                                        "QProgressBar::chunk { background: %1; border-radius: 4px; }")
                             .arg(AppColors::css(fill)));
    for (int i = 0; i < m_stageRows.size(); ++i) {
        const StageState state = stageState(i);
        const QColor colour = state == StageState::done ? kSuccess : state == StageState::current ? AppColors::primary : kWaiting;
        const QString mark = state == StageState::done ? QStringLiteral("✓") : state == StageState::current ? QStringLiteral("●")
                                                                                                          : QStringLiteral("○");
        QLabel* row = m_stageRows[i];
        row->setText(mark + QStringLiteral("  ") + m_options.stages[i].title);
        row->setProperty("stageState", int(state));
        row->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: %2; }")
                               .arg(AppColors::css(colour), state == StageState::current ? QStringLiteral("700")
                                                                                         : QStringLiteral("400")));
    }
}

void ProgressDialog::showOutcome(bool success, const QString& title, const QString& message, const QString& details,
                                 QList<Button> buttons)
{
    m_outcome = success;
    m_failed = !success;
    // Fills or empties whichever measure the bar runs on. At 25 of 40 a success stores 40 and a
    // failure 0, and the count line follows; with no total a percentage is set instead, so the bar
    // stops being indeterminate.
    if (m_percent || m_total < 1)
        m_percent = success ? 100.0 : 0.0;
    else
        m_processed = success ? m_total : 0;
    setTitle(title);
    m_message->setText(message);
    m_message->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: 600; }")
                                 .arg(success ? QStringLiteral("#1B5E20") : QStringLiteral("#B71C1C")));
    m_details->setText(details);
    m_details->setVisible(!success && !details.isEmpty());
    if (m_cancel) {
        m_cancel->hide();
        m_cancel = nullptr;
    }
    redraw();
    if (buttons.isEmpty()) {
        finish();
        return;
    }
    for (Button& button : buttons) {
        auto run = std::move(button.onClick);
        // The handler keeps its own copy of the callback, as `buttons` is gone once this method
        // returns. A button with a callback does not close the dialog, that is left to the
        // callback; one without it accepts.
        addAction(button.text, button.style, [this, run] {
            if (run)
                run();
            else
                accept();
        });
    }
}

// A run that never reported an outcome counts as accepted; one that showed a failure closes as
// rejected.
void ProgressDialog::finish()
{
    // Closing by code is allowed even though the user cannot close it.
    done(m_outcome.value_or(true) ? QDialog::Accepted : QDialog::Rejected);
}

void ProgressDialog::cancel()
{
    if (m_cancelled)
        return;
    // Set before the callback, so that the callback already sees isCancelled() as true and a
    // cancel() from within it returns at once.
    m_cancelled = true;
    if (m_onCancel)
        m_onCancel();
    done(QDialog::Rejected);
}

// The width is nine tenths of the parent's window but at least 360: a window 1000 wide gives 900,
// one 380 wide gives 360 instead of 342. This m_onCancel is separate from the private one in
// ProgressDialog: setOnCancel() fills that one, and leave() calls this one.
StagedRunDialog::StagedRunDialog(const QString& title, QList<Stage> stages, std::function<void()> onRetry,
                                 std::function<void()> onCancel, QWidget* parent)
    : ProgressDialog({.title = title, .cancellable = false, .stages = std::move(stages),
                      .width = parent ? std::max(360, int(parent->window()->width() * 0.9)) : 420},
                     parent),
      m_onRetry(std::move(onRetry)), m_onCancel(std::move(onCancel))
{
}

// The value travels only in the signal, sent before the dialog closes. The dialog's own result
// comes from the outcome, so after a failure it is Rejected whatever the value.
void StagedRunDialog::answer(const QVariant& value)
{
    emit answered(value);
    finish();
}

void StagedRunDialog::showDone(const QString& message)
{
    showOutcome(true, QStringLiteral("Başarılı!"), message, {},
                {{QStringLiteral("Tamam"), ActionStyle::filled, [this] { answer(true); }}});
}

void StagedRunDialog::showFailed(const QString& message, const QString& details, const QString& leaveText,
                                 ActionStyle leaveStyle)
{
    // Neither button closes the dialog by itself: the callbacks decide, and can end it through
    // answer().
    showOutcome(false, QStringLiteral("Hata Oluştu"), message, details,
                {{leaveText, leaveStyle, [this] { leave(); }}, {QStringLiteral("Tekrar Dene"), ActionStyle::filled, [this] {
                      if (m_onRetry)
                          m_onRetry();
                  }}});
}

void StagedRunDialog::leave()
{
    if (m_onCancel)
        m_onCancel();
}
