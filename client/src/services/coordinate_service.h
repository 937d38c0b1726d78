#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

class BackendClient;

// The client of the coordinate edge function (coordinate-operations).
class CoordinateService {
public:
    explicit CoordinateService(BackendClient& client) : m_client(client) {}

    // The coordinate figures (key to count; a null count reads 0), or none on
    // any failure, which is logged. Never raises.
    QCoro::Task<std::optional<QHash<QString, int>>> getCoordinateStatistics();

private:
    BackendClient& m_client;
};
