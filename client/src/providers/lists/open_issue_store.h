#pragma once

#include "models/issue.h"
#include "models/row_page.h"
#include "providers/lists/issue_history_store.h"
#include "providers/lists/issue_list_rules.h"
#include "providers/lists/list_store.h"
#include "providers/lists/list_target.h"
#include "services/interfaces/i_issue_service.h"

#include <functional>
#include <memory>
#include <optional>

class IElevatorService;
class IssueBuildingNames;
class IssueService;

// The open issues' rows: the server filters them by status and the list's
// filters, searches, sorts and counts them and sends a range at a time into
// the screen's list; a change made through the store's issue facade reads
// the first range again (none for its own deletion); only the newest load's
// rows or error are taken. What the filters offer is drawn by the server
// from every issue. The building names of issues stored without one are
// looked up after the frame that shows them and written into the held rows.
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
    // The most rows the server sends at once.
    static constexpr int kLargestRange = 1000;
    // What a list was read from the server with: its status, and its
    // filters, search and sort as the history's.
    struct Key {
        IssueStatus status = IssueStatus::faulty;
        IssueHistoryStore::Key list;
    };

    explicit OpenIssueStore(Deps deps, QObject* parent = nullptr);
    ~OpenIssueStore() override;

    static Key keyOf(const IssueListRules::Filters& filters);
    static OpenIssuePageQuery pageQuery(const Key& key, int offset, int limit);

    // None without a facade and a backend.
    IssueService* service() const { return m_service.get(); }
    IssueBuildingNames* names() const { return m_names; }

    // The screen's list, and whether the screen has left (a load ends unseen).
    void bind(ListTarget<Issue>* list, std::function<bool()> left);

    // What the technician and category filters offer, drawn by the server
    // from every issue; none before the first answer.
    const std::optional<QList<Issue>>& choiceRows() const { return m_choiceRows; }

    // The first range of the key's list, refreshing while it reads (and
    // loading, when it `showsLoading`); `choices`: what the filters offer is
    // read with it, and as many rows as are read already (a change followed
    // keeps the list where the user scrolled it). A failure is the list's error.
    OwnedTask<void> load(Key key, bool showsLoading, bool choices);
    // A range after the first.
    OwnedTask<RowPage<Issue>> nextPage(Key key, int offset, int limit);
    // The facade's changes followed again: `reloadWanted` for each.
    void follow();
    // The issue and what hangs on it deleted, loading meanwhile (a failure is
    // thrown); it leaves the held rows and their count, and the facade's
    // change it makes is no reload.
    OwnedTask<void> remove(QString issueId, QString managerUserId);

signals:
    void reloadWanted();

private:
    void unfollow();
    // Rows came: the names known are written into them, the others looked up
    // after the frame that shows them.
    void rowsCame(const QList<Issue>& rows);
    void nameHeldRows();
    OwnedTask<void> lookUpNames();

    ListTarget<Issue>* m_list = nullptr;
    std::function<bool()> m_left;
    IssueBuildingNames* m_names = nullptr;
    std::shared_ptr<IssueService> m_service;
    quint64 m_subscription = 0;
    bool m_subscribed = false;
    std::optional<QList<Issue>> m_choiceRows;
    bool m_deleting = false;
    // Rows came while a lookup ran: it looks again when it ends.
    bool m_namesAgain = false;
};
