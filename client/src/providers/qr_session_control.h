#pragma once

#include "utils/owned_task.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// What the authentication holder needs of the QR session holder: an active QR
// session ends before a sign-out, and one of another user ends at a sign-in.
// Implemented by the QR session holder; registered under this type beside it.
class IQrSessionControl {
public:
    virtual ~IQrSessionControl() = default;
    virtual bool isSessionActive() const = 0;
    // The elevator of the session (validated or at work); none while inactive.
    virtual std::optional<QString> sessionElevatorId() const = 0;
    // Never fails.
    virtual OwnedTask<void> endSession() = 0;
    virtual OwnedTask<void> clearIfDifferentUser(QString userId) = 0;
};
