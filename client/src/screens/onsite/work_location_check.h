#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class GoogleMapsService;
class IBuildingService;
class IElevatorService;
class ISystemConfigurationService;

// Whether the technician stands at the elevator's building before a piece of
// field work is closed (a maintenance completed, an issue resolved): the
// device's location service, the firm's distance limit (1000 m unless the
// setting "qr_location_max_distance_meters" says otherwise) and the maps
// function's check. A building without usable coordinates is not checked.
// Every refusal is shown in a dialog over the host; nothing raises.
struct WorkLocationCheck {
    GoogleMapsService* maps = nullptr;
    ISystemConfigurationService* configuration = nullptr; // none: 1000 m
    IElevatorService* elevators = nullptr;
    IBuildingService* buildings = nullptr;
    // "Bakımı tamamlamak", "Arızayı tamamlamak": what the dialogs say needs the place.
    QString purpose;
    // "maintenance completion", "issue completion": the log lines' subject.
    QString subject;
    // Run before any dialog opens (a busy page shows itself again).
    std::function<void()> beforeDialog;
};

// The limit read from the setting's value: a whole number as it is, a text
// read as one (1000 when it does not read), a fraction rounded; else 1000.
QCoro::Task<int> workLocationLimit(ISystemConfigurationService* configuration);

// True when the work may go on.
QCoro::Task<bool> checkWorkLocation(QPointer<QWidget> host, WorkLocationCheck check, QString elevatorId,
                                    QString userId);
