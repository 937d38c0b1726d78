#pragma once

#include "components/app_dialog.h"
#include "models/contract.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>

class DateInput;
class QLabel;
class QPushButton;
class TextInput;

// A manager's correction of a contract's start and end dates with its
// reason. It checks what was entered, hands it to onUpdate, waits, and then
// closes; a failing onUpdate keeps it open with the failure's text.
class UpdateContractDatesDialog : public AppDialog {
    Q_OBJECT
public:
    using UpdateFn = std::function<QCoro::Task<void>(QDateTime start, QDateTime end, QString reason)>;

    UpdateContractDatesDialog(Contract contract, UpdateFn onUpdate, QWidget* parent = nullptr);

    DateInput* startInput() const { return m_start; }
    DateInput* endInput() const { return m_end; }
    TextInput* reasonInput() const { return m_reason; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* confirmButton() const { return m_confirm; }

    // The message of what was entered, or empty when it may be sent.
    static QString checkInput(const QDate& start, const QDate& end, const QString& reason);

    QCoro::Task<void> confirm();

private:
    Contract m_contract;
    UpdateFn m_onUpdate;
    DateInput* m_start = nullptr;
    DateInput* m_end = nullptr;
    TextInput* m_reason = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_confirm = nullptr;
    bool m_busy = false;
};
