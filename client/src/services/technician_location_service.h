#pragma once

#include "platform/core/device_location.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

class EdgeFunctionService;

// Sends the technician's device position now and then (for the managers'
// maps): a trigger within 120 s of the last successful upload is dropped.
class TechnicianLocationService : public QObject {
    Q_OBJECT
public:
    static constexpr int kCooldownSeconds = 120;

    TechnicianLocationService(EdgeFunctionService& functions, DeviceLocation* location = nullptr,
                              ClockFn clock = systemClock(), QObject* parent = nullptr);

    // Starts one upload when the id is given; returns at once.
    void triggerLocationUpdate(std::optional<QString> userId);
    // True when a position was uploaded.
    OwnedTask<bool> updateLocationOnce();

    const std::optional<QDateTime>& lastUpload() const { return m_lastUpload; }
    std::chrono::milliseconds positionLimit{15000};

signals:
    // One triggered run ended (tests wait on it).
    void updateFinished(bool uploaded);

private:
    OwnedTask<void> runTriggered();
    OwnedTask<void> updateLocationToDatabase(DevicePosition position);
    DeviceLocation& location() const;

    EdgeFunctionService& m_functions;
    DeviceLocation* m_location;
    ClockFn m_clock;
    std::optional<QDateTime> m_lastUpload;
};
