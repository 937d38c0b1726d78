#pragma once

#include "enums/label_color.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/periodic_maintenance_overview.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QString>

#include <initializer_list>

// The technician's maintenance list of one month, made from what a full load
// fetched: the non-periodic visits, the periodic rows with one placeholder
// ("pending_" + elevator id) for each elevator still to be done, the
// elevators to show as placeholders in group order (due, off season, red or
// yellow due), the detail tables and the month's figures.
class TechnicianMaintenanceListData {
public:
    static constexpr int pageSize = 10;
    static constexpr const char* pendingPrefix = "pending_";

    struct Inputs {
        QList<Maintenance> pending;
        QList<Maintenance> active;
        QList<Maintenance> completed; // the month's completed visits of the technician
        QList<Elevator> elevators;
        QList<PeriodicMaintenanceOverview> overviews;
        QDateTime now;
    };

    // The load's steps from the merge to the figures.
    void apply(const Inputs& inputs);
    // One more page of placeholders; false when the overviews are used up.
    bool loadMore(const QDateTime& now);

    static bool isVirtual(const Maintenance& m) { return m.id.startsWith(QLatin1String(pendingPrefix)); }
    static Maintenance virtualEntry(const PeriodicMaintenanceOverview& overview, const QDateTime& now);
    // A status's place in `order` from 1; one after the last for the others.
    static int rank(MaintenanceStatus status, std::initializer_list<MaintenanceStatus> order);
    // The custom label, else "Asansör " and the serial number.
    static QString displayName(const Elevator& elevator);

    QList<Maintenance> assigned;
    QList<Maintenance> periodic;
    QList<PeriodicMaintenanceOverview> overviews;
    QHash<QString, QString> buildingNames;
    QHash<QString, QString> addresses;
    QHash<QString, QString> districts;
    QHash<QString, QString> elevatorNames;
    QHash<QString, QString> serialNumbers;
    QHash<QString, LabelColor> labelColors;
    int monthlyTotal = 0;
    int monthlyCompleted = 0;
    int monthlyExcluded = 0;
    bool hasMore = true;

    // The elevator objects the backend nests in its answer rows, by maintenance id.
    void fillFromRawRows(const QList<Maintenance>& rows, const QHash<QString, QJsonObject>& raw);
    // The elevators of `entries` still without a building name, each once.
    QStringList idsWithoutBuildingName(const QList<Maintenance>& entries) const;
    // Entries whose elevator lacks an address, district or serial number
    // (`orNames`: or a building or display name).
    QList<Maintenance> entriesMissingDetails(bool orNames) const;
    // One looked-up elevator into the tables.
    void fillFromElevator(const Elevator& elevator);
    // An asked elevator that no lookup returned.
    void markUnavailable(const QString& elevatorId);
    // A change event: `assignedNow` and `periodicNow` are the technician's
    // waiting and running rows; `loadList` the periodic list of the load.
    void applyChange(const QList<Maintenance>& assignedNow, const QList<Maintenance>& periodicNow,
                     const QList<Maintenance>& eventRows, const QList<Maintenance>& loadList);
    // Splits pending then active rows, each id once, into non-periodic and real periodic rows.
    static void mergeRows(const QList<Maintenance>& pending, const QList<Maintenance>& active,
                          QList<Maintenance>& nonPeriodic, QList<Maintenance>& periodicRows);

    // Table value, else the loading text.
    QString buildingName(const QString& elevatorId) const;
    QString elevatorName(const QString& elevatorId) const;
    QString serialNumber(const QString& elevatorId) const;
    QString address(const QString& elevatorId) const;
    QString district(const QString& elevatorId) const;
    void sortAssigned(QList<Maintenance>& list) const;

    void fillNames(const QString& elevatorId, const QString& building, const QString& elevator);
};
