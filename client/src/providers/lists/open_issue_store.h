#pragma once

#include "models/issue.h"
#include "services/interfaces/i_issue_service.h"
#include "providers/lists/list_store.h"

#include <QHash>

#include <memory>
#include <optional>

class IElevatorService;
class IssueBuildingNames;
class IssueService;

// The open issues' rows: one read of the issues a list of open issues can
// show, read again after a change made through the store's issue facade
// (none during its own deletion), reads in order of their start (an older
// read ending later is dropped); what the filters offer; and the building
// names of issues stored without one, looked up after the frame that shows
// the rows.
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

    const QList<Issue>& rows() const { return m_rows; }
    // What the technician and category filters offer, drawn by the server
    // from every issue; none: from the rows.
    const std::optional<QList<Issue>>& choiceRows() const { return m_choiceRows; }

    // The open issues read again; `showsLoading`: loading until they are in.
    // A failure: `failed` with its message.
    OwnedTask<void> load(bool showsLoading);
    // The facade's changes followed again: `reloadWanted` for each.
    void follow();
    // The issue and what hangs on it deleted, loading meanwhile (a failure is
    // thrown); it leaves the rows, whatever the facade's own copy holds, and
    // the facade's change it makes is no reload.
    OwnedTask<void> remove(QString issueId, QString managerUserId);

signals:
    void reloadWanted();

private:
    void unfollow();
    OwnedTask<void> lookUpNames(QList<Issue> issues);

    IssueBuildingNames* m_names = nullptr;
    std::shared_ptr<IssueService> m_service;
    quint64 m_subscription = 0;
    bool m_subscribed = false;
    QList<Issue> m_rows;
    std::optional<QList<Issue>> m_choiceRows;
    bool m_deleting = false;
    int m_readSeq = 0;
    int m_appliedSeq = 0;
};
