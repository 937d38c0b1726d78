#pragma once

#include "components/app_dialog.h"
#include "models/contract.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QPushButton>

#include <functional>

class CircularProgress;
class IconView;
class QLabel;
class TextInput;

// A date of the dates dialog: a calendar icon and the day as "dd/MM/yyyy", or
// "Tarih seçin" in grey; a tap opens the calendar at the day, or at
// `fallback` when none is chosen.
class ContractDateField : public QPushButton {
    Q_OBJECT
public:
    ContractDateField(QString objectName, QDate fallback, QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    void setDate(const QDate& date);
    // As the calendar's "Tamam" with that day would.
    void pick(const QDate& day);
    void openPicker();
    void setBusy(bool busy);

signals:
    void picked();

private:
    void redraw();
    QDate m_date;
    QDate m_fallback;
    bool m_busy = false;
    IconView* m_icon = nullptr;
    QLabel* m_text = nullptr;
};

// A manager's correction of a contract's start and end dates with its
// reason. It checks what was entered, hands it to onUpdate, waits, and then
// closes; a failing onUpdate keeps it open with the failure's text.
class UpdateContractDatesDialog : public AppDialog {
    Q_OBJECT
public:
    using UpdateFn = std::function<QCoro::Task<void>(QDateTime start, QDateTime end, QString reason)>;

    UpdateContractDatesDialog(Contract contract, UpdateFn onUpdate, QWidget* parent = nullptr);

    // The reason's message, or empty when it will do.
    static QString checkReason(const QString& reason);
    // The dates' message, or empty when they will do.
    static QString validateDates(const QDate& start, const QDate& end);
    // Whole days from start to end; 0 when either is missing.
    static qint64 durationDays(const QDate& start, const QDate& end);
    // "Süre: 365 gün (1.0 yıl)".
    static QString durationText(qint64 days);

    OwnedTask<void> confirm();

private:
    void redrawDuration();
    void showError(const QString& message);
    void setLoading(bool loading);

    Contract m_contract;
    UpdateFn m_onUpdate;
    ContractDateField* m_start = nullptr;
    ContractDateField* m_end = nullptr;
    QWidget* m_duration = nullptr;
    IconView* m_durationIcon = nullptr;
    QLabel* m_durationText = nullptr;
    TextInput* m_reason = nullptr;
    QWidget* m_errorBox = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
    CircularProgress* m_spinner = nullptr;
    bool m_loading = false;
};
