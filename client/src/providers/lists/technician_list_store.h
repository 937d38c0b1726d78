#pragma once

#include "models/technician.h"
#include "providers/lists/technician_list_rules.h"
#include "services/cache/list_snapshot.h"
#include "providers/lists/list_store.h"
#include "utils/clock.h"

#include <QList>
#include <QPointer>

class BackendClient;
class IBuildingService;
class IElevatorService;
class TechnicianProvider;

// The technician list's rows are the provider's; beside them this month's
// four figures of every technician (due, completed, left out, buildings),
// counted from the elevators, buildings and maintenances. The rows' load and
// the figures are both copies under the list cache rule, shared by every
// list: a fresh one is served, "Yenile" takes the stamps away.
class TechnicianListStore : public ListStore {
    Q_OBJECT
public:
    struct Deps {
        TechnicianProvider* technicians = nullptr;
        IElevatorService* elevators = nullptr;
        IBuildingService* buildings = nullptr;
        BackendClient* client = nullptr;
        ClockFn clock;
    };
    struct Figures {
        TechnicianListRules::Statistics stats;
        bool complete = false; // a whole pass has ended
        int passes = 0;        // passes running
    };

    explicit TechnicianListStore(Deps deps, QObject* parent = nullptr);
    ~TechnicianListStore() override;

    // When the rows were last loaded (the stamp is the copy), and the figures.
    static ListSnapshot<bool>& rowsCopy();
    static ListSnapshot<Figures>& figuresCopy();
    static const TechnicianListRules::Statistics& statistics() { return figures().stats; }

    // The provider's rows unless a fresh load is held, then the figures unless fresh.
    OwnedTask<void> load(bool forceRefresh = false);
    OwnedTask<void> loadStatistics(QList<Technician> technicians);
    // "Yenile": the provider's copy, the figures and both stamps gone, then loaded again.
    OwnedTask<void> refresh();

private:
    static Figures& figures();
    // The figures are every list's: a pass runs on to its end when the store
    // that started it is gone, and tells a store only while it is there.
    static QCoro::Task<void> countingPasses(Deps deps, QPointer<TechnicianListStore> store, QList<Technician> technicians);
    static QCoro::Task<void> countingPass(Deps deps, QPointer<TechnicianListStore> store, QList<Technician> technicians);
    QDateTime now() const;
    bool figuresServed(qsizetype technicians) const;

    Deps m_deps;
};
