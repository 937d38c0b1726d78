#pragma once

#include "models/issue.h"
#include "services/interfaces/i_issue_service.h"
#include "services/lists/list_store.h"

#include <QHash>

#include <memory>
#include <optional>

class IElevatorService;
class IssueBuildingNames;
class IssueService;

// The open issues' rows: one read of the issues a list of open issues can
// show, read again after a change made through the store's issue facade
// (none during its own deletion), reads in order of their start (an older
// read ending later is dropped); and the building names of issues stored
// without one.
class OpenIssueStore : public ListStore {
    Q_OBJECT
public:
    struct Deps {
        // The backend issue service the facade stands on.
        IIssueService* backend = nullptr;
        // A facade made for this list; none: the store makes one over `backend`.
        std::shared_ptr<IssueService> issues;
        IElevatorService* elevators = nullptr;
    };

    explicit OpenIssueStore(Deps deps, QObject* parent = nullptr);
    ~OpenIssueStore() override;

    // None without a facade and a backend.
    IssueService* service() const { return m_service.get(); }
    IssueBuildingNames* names() const { return m_names; }

    // The open issues; none when a newer read answered first (a failure is thrown).
    OwnedTask<std::optional<IssueListRead>> read();
    // The facade's changes followed again: `reloadWanted` for each.
    void follow();
    // The issue and what hangs on it deleted (a failure is thrown); the
    // facade's change it makes is no reload.
    OwnedTask<void> remove(QString issueId, QString managerUserId);
    // The names found for `asked`, written into `rows` (matched by id) of
    // issues without one; whether any was.
    static bool fillNames(QList<Issue>& rows, const QList<Issue>& asked, const QHash<QString, QString>& found);

signals:
    void reloadWanted();

private:
    void unfollow();

    IssueBuildingNames* m_names = nullptr;
    std::shared_ptr<IssueService> m_service;
    quint64 m_subscription = 0;
    bool m_subscribed = false;
    bool m_deleting = false;
    int m_readSeq = 0;
    int m_appliedSeq = 0;
};
