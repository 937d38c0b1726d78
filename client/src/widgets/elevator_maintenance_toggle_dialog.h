#pragma once

#include "components/app_dialog.h"
#include "models/elevator.h"
#include "utils/owned_task.h"

#include <QCoroTask>

class BusyButton;
class IElevatorService;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The outlined reason box of the elevator detail's dialogs, with its error
// text under it.
class ReasonField : public QWidget {
    Q_OBJECT
public:
    ReasonField(const QString& label, const QString& hint, const QString& icon = {}, QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    void setError(const QString& error);
    QString error() const;
    QPlainTextEdit* edit() const { return m_edit; }

private:
    QPlainTextEdit* m_edit;
    QLabel* m_error;
};

// Takes an elevator into maintenance or out of it, with a reason. Closes
// with Accepted after the change, Rejected from "İptal"; a tap outside (Escape)
// closes it without a change.
class ElevatorMaintenanceToggleDialog : public AppDialog {
    Q_OBJECT
public:
    ElevatorMaintenanceToggleDialog(Elevator elevator, bool inMaintenance, IElevatorService& elevators,
                                    QWidget* parent = nullptr);

    ReasonField* reason() const { return m_reason; }
    BusyButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString message() const;
    bool isBusy() const { return m_busy; }

    void confirm();

private:
    OwnedTask<void> toggleMaintenanceStatus();
    void setBusy(bool busy);

    Elevator m_elevator;
    bool m_inMaintenance;
    IElevatorService& m_elevators;
    ReasonField* m_reason;
    QLabel* m_message;
    BusyButton* m_confirm;
    QPushButton* m_cancel;
    bool m_busy = false;
};
