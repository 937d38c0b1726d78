#pragma once

#include "components/app_dialog.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// The dialog a user watches during a long save or export: the title, an
// optional list of stages (done / current / waiting), a progress bar (a share
// of a total, a percentage, or indeterminate), the message under it, the
// "n / total <unit>" line, and "İptal". Neither Escape, the close button nor
// a click outside closes it; only the caller or its buttons do.
//
//   auto* progress = ProgressDialog::open(this, {.title = "Excel Oluşturuluyor", .unit = "asansör işlendi"});
//   progress->setTotal(rows.size());
//   for (int i = 0; i < rows.size(); ++i) {
//       if (progress->isCancelled()) co_return;
//       build(rows[i]);
//       if (i % 10 == 0) { progress->setProcessed(i, "Asansör verileri hazırlanıyor..."); co_await ProgressDialog::yield(); }
//   }
//   progress->finish();
//
// Staged runs set stages, a percentage and, at the end, a success or a failure
// with the caller's buttons (showOutcome).
class ProgressDialog : public AppDialog {
    Q_OBJECT
public:
    struct Stage {
        QString title;
        QString icon;
    };
    struct Options {
        QString title;
        // The words after "n / total" ("asansör işlendi"); empty: no such line.
        QString unit;
        // The bare "n / total" line, also without unit words.
        bool showCount = false;
        bool cancellable = true;
        QString cancelText = QStringLiteral("İptal");
        QList<Stage> stages;
        int width = 420;
    };
    enum class StageState { done, current, waiting };

    explicit ProgressDialog(Options options, QWidget* parent = nullptr);
    // Opens a dialog over `parent`; it deletes itself once closed.
    static ProgressDialog* open(QWidget* parent, Options options);
    // One turn of the event loop, so the dialog redraws and "İptal" is heard
    // between chunks of work on the one UI thread.
    static QCoro::Task<void> yield();

    // The share of a total: the bar and the "n / total" line; a total below 1
    // makes the bar indeterminate.
    void setTotal(int total);
    void setProcessed(int processed, const QString& message = {});
    // A percentage (0-100; shown cut to whole numbers: 49.9 gives 49%).
    void setPercent(double percent, const QString& message = {});
    void setMessage(const QString& message);
    // The current stage (an index into the stages; -1: none started).
    void setStage(int stage);
    StageState stageState(int stage) const;

    // The run ended: the header and message in the outcome's colours, the
    // progress bar full (success) or empty (failure), and the given buttons
    // in place of "İptal". No buttons: the dialog closes itself.
    struct Button {
        QString text;
        ActionStyle style = ActionStyle::filled;
        std::function<void()> onClick;
    };
    void showOutcome(bool success, const QString& title, const QString& message, const QString& details = {},
                     QList<Button> buttons = {});
    // Closes the dialog (the run ended and nothing is left to show).
    void finish();

    bool isCancelled() const { return m_cancelled; }
    // Called when the user cancels (before the dialog closes).
    void setOnCancel(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }
    void cancel();

    int total() const { return m_total; }
    int processed() const { return m_processed; }
    int percent() const;
    QString message() const;
    QString countText() const;
    QProgressBar* bar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString percentText() const;
    std::optional<bool> outcome() const { return m_outcome; }

private:
    void redraw();

    Options m_options;
    int m_total = 0;
    int m_processed = 0;
    std::optional<double> m_percent;
    int m_stage = -1;
    bool m_cancelled = false;
    bool m_failed = false;
    std::optional<bool> m_outcome;
    std::function<void()> m_onCancel;
    QLabel* m_message = nullptr;
    QLabel* m_details = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_percentLabel = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QList<QLabel*> m_stageRows;
};

// The staged run a wizard ends with: its stages and bar, then "Başarılı!"
// with "Tamam" (the answer true), or "Hata Oluştu" with the opener's way out
// and "Tekrar Dene". No "İptal" of the kit's while it runs.
class StagedRunDialog : public ProgressDialog {
    Q_OBJECT
public:
    StagedRunDialog(const QString& title, QList<Stage> stages, std::function<void()> onRetry,
                    std::function<void()> onCancel, QWidget* parent = nullptr);

    // Closes the dialog with the answer: true (done), false (left), invalid (try again).
    void answer(const QVariant& value);

signals:
    void answered(const QVariant& value);

protected:
    void showDone(const QString& message);
    // The way out (its text and look) calls the opener's cancel.
    void showFailed(const QString& message, const QString& details, const QString& leaveText, ActionStyle leaveStyle);
    // A run whose last write got no answer, nor its check: not a failure (it
    // may stand); "Kontrol Et" runs it again, which checks it first.
    void showUnknown(const QString& details, const QString& leaveText, ActionStyle leaveStyle);
    void leave();

private:
    std::function<void()> m_onRetry;
    std::function<void()> m_onCancel;
};
