#pragma once

#include "models/user.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// One log message per scan attempt; nothing is stored.
class QRLogService {
public:
    QCoro::Task<void> logScanAttempt(bool success, User user, std::optional<QString> errorMessage = std::nullopt);
};
