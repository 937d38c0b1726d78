#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// A member of the field staff as the technician form creates and edits it.
// The statistics are never filled in by this program.
struct Technician {
    QString id;
    QString name;
    QString phone;
    QString email;
    bool isActive = true;
    QStringList primaryBuildingIds;
    QDateTime createdAt;
    QDateTime updatedAt;
    QString certificateNumber;
    QString identifyNumber; // the identity number
    int completedMaintenanceCount = 0;
    double averageMaintenanceTime = 0;
    double customerSatisfactionScore = 0;
    int resolvedIssuesCount = 0;
    std::optional<QDateTime> lastMaintenanceDate;
    QJsonObject monthlyMaintenanceStats;
    QJsonObject monthlyPerformanceScores;

    struct Fields {
        QString certificateNumber;
        QString email;
        QString identifyNumber;
        QString name;
        QString phone;
    };
    // A new technician: fresh id, active, no buildings, created and updated now.
    static Technician create(const Fields& fields);

    struct Changes {
        std::optional<QString> certificateNumber;
        std::optional<QString> email;
        std::optional<QString> identifyNumber;
        std::optional<bool> isActive;
        std::optional<QString> name;
        std::optional<QString> phone;
        std::optional<QStringList> primaryBuildingIds;
    };
    Technician copyWith(const Changes& changes) const;

    // snake_case keys.
    QJsonObject toJson() const;
    QString toString() const;
    // The name where his records list him: a deactivated technician is still
    // theirs, marked "(Pasif)" until his work is handed on.
    QString listedName() const;
};

// The listed name of the technician with this id, or none when he is not in
// the list (the firm's technicians, deactivated ones too).
std::optional<QString> listedTechnicianName(const QList<Technician>& technicians, const QString& id);
