#pragma once

#include "models/elevator.h"
#include "models/maintenance.h"
#include "models/user.h"
#include "providers/lists/maintenance_history_rules.h"
#include "services/cache/list_snapshot.h"
#include "providers/lists/list_store.h"
#include "providers/lists/maintenance_elevators.h"
#include "services/maintenance_service.h"

#include <QHash>
#include <QVariant>

#include <functional>
#include <optional>

class IElevatorService;
class IUserService;
class LoadGate;

// The maintenance history's rows: the completed and paused maintenances the
// server filters, searches, sorts and counts, read a range at a time; the
// technicians; the elevators' names, fetched eight at a time for rows that
// came without them. The first range and the ranges read after it are kept
// for the next screen under the lists' cache rule, with what they were read with.
// The loads read the screen's filters as they are when they start; the
// technician the saved state names is taken back once the technicians are in.
class MaintenanceHistoryStore : public ListStore {
    Q_OBJECT
public:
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

    // What the loads read and write of their screen.
    struct Screen {
        MaintenanceHistoryRules::Filters* filters = nullptr;
        // The model's gate: a load behind a newer one is dropped.
        LoadGate* gate = nullptr;
        // The technician's id the saved state holds (any value: it is checked).
        std::function<QVariant()> savedTechnician;
        std::function<QDateTime()> now;
    };

    explicit MaintenanceHistoryStore(Deps deps, QObject* parent = nullptr);

    static ListSnapshot<Copy>& copy();
    // The server's read of a range of the list the key gives; none when the
    // key lets no maintenance through.
    static std::optional<MaintenancePageQuery> pageQuery(const Key& key, int offset, int limit);

    const QList<User>& technicians() const { return m_technicians; }
    const QHash<QString, Elevator>& elevators() const { return m_names->elevators(); }
    // Loads that reached the backend for the list.
    int backendLoads() const { return m_backendLoads; }
    bool isPrefetching() const { return m_names->isFetching(); }

    void bind(Screen screen) { m_screen = std::move(screen); }
    static Key keyOf(const MaintenanceHistoryRules::Filters& filters);
    // The copy the last screen left, taken for this one's first view; none without a copy.
    std::optional<RowPage<Maintenance>> takeCopy();
    bool restoredFromCache() const { return m_restoredFromCache; }

    OwnedTask<void> loadTechnicians();
    // The technicians, then the first range of the filters' list, unless the
    // fresh copy on show was read with them. `silent`: no loading state.
    OwnedTask<void> loadInitial(bool forceRefresh, bool silent);
    // The first range again (a filter the server applies changed).
    OwnedTask<void> reload();
    // "Yenile": the names and the copy are no longer served.
    OwnedTask<void> refresh();
    // A range after the first of the list on show; the copy grows with it.
    OwnedTask<RowPage<Maintenance>> nextPage(int offset, int limit);
    // Every maintenance of the shown list's technician and dates, newest first
    // (the search, the other filters and the sort do not apply).
    OwnedTask<QList<Maintenance>> everyRow();

signals:
    // A first range was read: the list starts again with it.
    void firstPageRead(const RowPage<Maintenance>& page);

private:
    OwnedTask<void> loadFirstPage();
    void restoreTechnician(bool always);
    void askNames(const QList<Maintenance>& rows);

    Deps m_deps;
    Screen m_screen;
    std::optional<Key> m_loadedKey;
    bool m_hasRows = false;
    bool m_restoredFromCache = false;
    QList<User> m_technicians;
    MaintenanceElevators* m_names = nullptr;
    int m_backendLoads = 0;
};
