#pragma once

#include "components/app_dialog.h"
#include "models/elevator.h"
#include "utils/owned_task.h"

#include <QCoroTask>

class BusyButton;
class IBuildingService;
class QLabel;
class QPushButton;
class ReasonField;

// The deactivation of a whole building, offered when its only active elevator
// is taken out of maintenance: what will happen, a required reason, and the
// one request. A tap outside does not close it.
class BuildingDeactivationFromElevatorDialog : public AppDialog {
    Q_OBJECT
public:
    BuildingDeactivationFromElevatorDialog(Elevator elevator, QString buildingName, QString customerName,
                                           IBuildingService& buildings, QWidget* parent = nullptr);

    ReasonField* reason() const { return m_reason; }
    BusyButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The three lines of effects, as shown.
    QStringList impactTexts() const;
    QString errorBelow() const;

    void confirm();

private:
    QWidget* buildImpactItem(const QString& effect, const QString& name, const QString& kind);
    OwnedTask<void> deactivateBuilding();
    void setBusy(bool busy);
    void setError(const QString& error);

    Elevator m_elevator;
    IBuildingService& m_buildings;
    ReasonField* m_reason;
    QLabel* m_errorBelow;
    BusyButton* m_confirm;
    QPushButton* m_cancel;
    QStringList m_impacts;
    bool m_busy = false;
};
