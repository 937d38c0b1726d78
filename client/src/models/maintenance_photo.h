#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A row of maintenance_photos, written for completion photos not yet in the table.
struct MaintenancePhoto {
    QString id;
    QString maintenanceId;
    QString photoUrl;
    QDateTime uploadedAt;
    std::optional<QString> description;
    std::optional<QString> componentType;

    // The row to insert. The photo's own id is kept when it looks like a UUID
    // (36 characters with dashes), else written in standard UUID form, else
    // replaced by a new one. A maintenance id that is no UUID is an
    // AppException: the row would belong to no maintenance.
    QJsonObject toJson() const;
    QString toString() const;
};
