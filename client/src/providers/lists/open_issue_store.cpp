/*
 * Reads the open issues from the service a range at a time and puts them into the list given to
 * `bind`, which has to come before the other calls that touch the list. `load` replaces the held
 * rows under a ticket from the list's gate, while `nextPage` hands its rows back to the caller.
 * Both pass through `rowsCame`, which starts a name lookup when a row has no building name, and
 * the names found are written into the held rows later. `follow` turns the service's changes into
 * `reloadWanted`; the store starts no load of its own on them.
 */
#include "providers/lists/open_issue_store.h"

#include "services/issue_service.h"
#include "providers/lists/issue_building_names.h"
#include "utils/logger.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

OpenIssueStore::OpenIssueStore(Deps deps, QObject* parent)
    : ListStore(parent), m_names(new IssueBuildingNames(deps.elevators, this)), m_service(std::move(deps.issues))
{
    // A facade handed in wins; the backend is used only when there is none.
    if (!m_service && deps.backend)
        m_service = std::make_shared<IssueService>(*deps.backend);
}

OpenIssueStore::~OpenIssueStore()
{
    // A destructor is noexcept by default, so an exception leaving `unfollow` here would end the
    // program.
    try {
        unfollow();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ActiveIssuesScreen - Error cancelling subscription: ") + Logger::errorText(e));
    }
}

OpenIssueStore::Key OpenIssueStore::keyOf(const IssueListRules::Filters& f)
{
    Key key;
    key.status = f.status;
    key.list.filter = {.category = f.category, .elevatorId = f.elevatorId, .endDate = f.endDate,
                       .startDate = f.startDate, .technicianId = f.technicianId, .urgentOnly = f.urgentOnly};
    key.list.search = f.search;
    key.list.sortBy = f.sortBy;
    key.list.ascending = f.ascending;
    return key;
}

OpenIssuePageQuery OpenIssueStore::pageQuery(const Key& key, int offset, int limit)
{
    OpenIssuePageQuery q;
    // The cast assigns only the base part of the query, which the history store knows how to fill;
    // the status is the part added for open issues.
    static_cast<ResolvedIssuePageQuery&>(q) = IssueHistoryStore::pageQuery(key.list, offset, limit);
    q.status = key.status;
    return q;
}

void OpenIssueStore::bind(ListTarget<Issue>* list, std::function<bool()> left)
{
    m_list = list;
    m_left = std::move(left);
}

void OpenIssueStore::unfollow()
{
    // The flag lets each subscription be cancelled once, so a second call does nothing.
    if (m_subscribed && m_service)
        m_service->changeStream()->cancel(m_subscription);
    m_subscribed = false;
}

OwnedTask<void> OpenIssueStore::load(Key key, bool showsLoading, bool choices)
{
    // After each wait below, `m_left` is asked before the list is touched again; a new wait needs
    // the same check.
    ListTarget<Issue>& list = *m_list;
    if (showsLoading) {
        list.setLoading(true);
        list.setError(std::nullopt);
    }
    list.setRefreshing(true);
    list.changed();
    // the facade outlives the store while it reads
    std::shared_ptr<IssueService> service = m_service;
    LoadGate& gate = list.gate();
    const LoadGate::Ticket ticket = gate.begin();
    // `choices`: as far as the list is read when the answer is in, a range the
    // user asked meanwhile too (its own answer goes with the old list)
    const auto wanted = [&list, choices] { return choices ? list.readExtent() : 0; };
    // At least a page and at most the server's largest range, so the page size must not exceed
    // that. With a page size of 50, an extent of 0 asks for 50 rows and an extent of 2300 asks for
    // 1000.
    OpenIssuePageQuery query = pageQuery(key, 0, std::clamp(wanted(), list.pageSize(), kLargestRange));
    // The first load brings the filter choices even when the caller did not ask for them.
    query.choices = choices || !m_choiceRows;
    try {
        IssueListRead read = co_await service->getOpenIssues(query);
        if (m_left())
            co_return;
        // the server sends so many rows at most: the rest in further ranges
        while (gate.isCurrent(ticket)) {
            // With 1000 rows held, 2300 wanted and a total of 5000, the loop reads 1000 more and
            // then 300. Without `choices` nothing is wanted beyond the first answer and it ends at
            // once.
            const int held = int(read.issues.size());
            const int want = wanted();
            if (held >= want || held >= read.total)
                break;
            IssueListRead more =
                co_await service->getOpenIssues(pageQuery(key, held, std::min(want - held, kLargestRange)));
            if (m_left())
                co_return;
            // An empty range would leave `held` as it was, and the same offset would be asked
            // without end.
            if (more.issues.isEmpty())
                break;
            read.issues.append(more.issues);
            read.total = more.total;
        }
        // The loop also ends when a newer load took the gate, so the ticket is asked again; an
        // outdated answer leaves rows, total and choices alone.
        if (gate.isCurrent(ticket)) {
            if (read.choiceRows)
                m_choiceRows = std::move(read.choiceRows);
            list.setError(std::nullopt);
            // This has to come before the rows are moved into the page. The lookup it may start
            // waits for the event loop, and by then the list holds these rows.
            rowsCame(read.issues);
            list.setPage({std::move(read.issues), read.total});
            nameHeldRows();
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ActiveIssuesScreen - Error in immediate fetch: ") + Logger::errorText(e));
        if (m_left())
            co_return;
        if (gate.isCurrent(ticket))
            list.setError(QStringLiteral("Veri yüklenirken hata: ") + Logger::errorText(e));
    }
    // An outdated load leaves the flags on, because they now belong to the newer load that is
    // still reading.
    if (gate.isCurrent(ticket)) {
        gate.end(ticket);
        list.setRefreshing(false);
        list.setLoading(false);
    }
    list.changed();
}

OwnedTask<RowPage<Issue>> OpenIssueStore::nextPage(Key key, int offset, int limit)
{
    std::shared_ptr<IssueService> service = m_service;
    // There is no catch here: a failure reaches whoever awaits the page.
    IssueListRead read = co_await service->getOpenIssues(pageQuery(key, offset, limit));
    rowsCame(read.issues);
    // These rows are not in the list yet, so names known by now are written into the answer
    // itself. An unknown elevator gives an empty name, which a later lookup can still fill.
    for (Issue& issue : read.issues)
        if (issue.buildingName.isEmpty())
            issue.buildingName = m_names->names().value(issue.elevatorId);
    co_return RowPage<Issue>{read.issues, read.total};
}

void OpenIssueStore::rowsCame(const QList<Issue>& rows)
{
    // A row needs a lookup only if it has no name of its own and its elevator is not among the
    // names already found.
    const bool unnamed = std::any_of(rows.begin(), rows.end(), [this](const Issue& i) {
        return i.buildingName.isEmpty() && !m_names->names().contains(i.elevatorId);
    });
    if (!unnamed)
        return;
    // The running lookup was given the rows held when it began, so newer rows need another round.
    if (m_names->isFetching()) {
        m_namesAgain = true;
        return;
    }
    // after the frame that shows the rows
    QTimer::singleShot(0, this, [this] { QCoro::connect(lookUpNames(), this, [] {}); });
}

void OpenIssueStore::nameHeldRows()
{
    const QHash<QString, QString>& known = m_names->names();
    if (known.isEmpty())
        return;
    // A name stored with the issue is never overwritten.
    m_list->editRows([&known](Issue& issue) {
        if (issue.buildingName.isEmpty())
            issue.buildingName = known.value(issue.elevatorId);
    });
}

OwnedTask<void> OpenIssueStore::lookUpNames()
{
    do {
        // Cleared before the wait, so that rows arriving during the lookup can set it again;
        // clearing it afterwards would lose their request.
        m_namesAgain = false;
        const std::optional<QHash<QString, QString>> found = co_await m_names->lookUp(m_list->heldRows());
        if (m_left())
            co_return;
        if (found && !found->isEmpty())
            nameHeldRows();
    } while (m_namesAgain);
    m_list->changed();
}

void OpenIssueStore::follow()
{
    // Ending the former subscription first keeps a repeated `follow` from reporting each change
    // twice.
    unfollow();
    // A change made through the facade reads the open issues again: its
    // copy, if it has one, holds every issue.
    QPointer<OpenIssueStore> self(this);
    m_subscription = m_service->changeStream()->listen(
        this,
        [self](const QList<Issue>&) {
            // a deletion is taken into the list by its deleter
            if (self && !self->m_deleting)
                emit self->reloadWanted();
        },
        [](const QString& error) { Logger::error(QStringLiteral("ActiveIssuesScreen - Stream error: ") + error); });
    m_subscribed = true;
}

OwnedTask<void> OpenIssueStore::remove(QString issueId, QString managerUserId)
{
    std::shared_ptr<IssueService> service = m_service;
    m_list->setLoading(true);
    m_list->changed();
    // Set before the call, since the change made by the deletion can be reported while it is still
    // awaited.
    m_deleting = true;
    try {
        co_await service->deleteIssueWithCascade(issueId, managerUserId);
    } catch (...) {
        // Left on after a failure, the flag would silence the reloads for all later changes.
        m_deleting = false;
        m_list->setLoading(false);
        m_list->changed();
        throw;
    }
    m_deleting = false;
    // the rest and the looked-up building names stay
    m_list->removeRows([&issueId](const Issue& i) { return i.id == issueId; });
    m_list->setLoading(false);
    m_list->changed();
}
