#pragma once

#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/user.h"
#include "services/cache/list_snapshot.h"
#include "services/lists/list_store.h"
#include "services/maintenance_service.h"

#include <QHash>

#include <optional>

class IElevatorService;
class IUserService;

// The maintenance history's rows: the completed and paused maintenances the
// server filters, searches, sorts and counts, read a range at a time; the
// technicians; the elevators' names, fetched eight at a time for rows that
// came without them. The first range and the ranges read after it are kept
// for the next screen under the lists' cache rule, with what they were read with.
class MaintenanceHistoryStore : public ListStore {
    Q_OBJECT
public:
    static constexpr int kPrefetchBatch = 8;
    // The export reads the list in ranges of this many rows.
    static constexpr int kExportRange = 1000;

    struct Deps {
        MaintenanceService* maintenances = nullptr;
        IUserService* users = nullptr;
        IElevatorService* elevators = nullptr;
    };
    // What a list was read from the server with: its filters, search and sort.
    struct Key {
        std::optional<QString> technicianId;
        std::optional<QDateTime> startDate;
        std::optional<QDateTime> endDate;
        std::optional<QString> maintenanceType;
        std::optional<QString> partsReplaced;
        QString search;
        QString sortBy;
        bool sortAscending = false;
        bool operator==(const Key&) const = default;
    };
    struct Copy {
        QList<Maintenance> rows;
        int total = 0;
        Key key;
    };

    explicit MaintenanceHistoryStore(Deps deps, QObject* parent = nullptr);

    static ListSnapshot<Copy>& copy();
    // The server's read of a range of the list the key gives; none when the
    // key lets no maintenance through.
    static std::optional<MaintenancePageQuery> pageQuery(const Key& key, int offset, int limit);

    const QList<User>& technicians() const { return m_technicians; }
    const QHash<QString, Elevator>& elevators() const { return m_elevators; }
    // Loads that reached the backend for the list.
    int backendLoads() const { return m_backendLoads; }
    bool isPrefetching() const { return m_prefetching > 0; }

    OwnedTask<void> loadTechnicians();
    // The first range of the key's list, with the count of every row.
    OwnedTask<RowPage<Maintenance>> firstPage(Key key, int limit);
    // The first range is on show: the copy for the next screen, then the elevators' names.
    void shown(const Key& key, const RowPage<Maintenance>& page, const QDateTime& now);
    // A range after the first; the copy grows with it.
    OwnedTask<RowPage<Maintenance>> nextPage(Key key, int offset, int limit);
    // Every maintenance of the key's technician and dates, newest first (the
    // search, the other filters and the sort do not apply).
    OwnedTask<QList<Maintenance>> everyRow(Key key);
    // The names are read again.
    void forgetElevators() { m_elevators.clear(); }

private:
    OwnedTask<void> prefetchElevators(QList<Maintenance> list);

    Deps m_deps;
    QList<User> m_technicians;
    QHash<QString, Elevator> m_elevators;
    int m_backendLoads = 0;
    int m_prefetching = 0;
};
