#include "providers/lists/issue_history_store.h"

#include "utils/firm_time.h"
#include "utils/logger.h"

bool IssueHistoryStore::Key::operator==(const Key& other) const
{
    const ResolvedIssueFilter& x = filter;
    const ResolvedIssueFilter& y = other.filter;
    return x.category == y.category && x.elevatorId == y.elevatorId && x.endDate == y.endDate &&
           x.startDate == y.startDate && x.technicianId == y.technicianId && x.urgentOnly == y.urgentOnly &&
           search == other.search && sortBy == other.sortBy && ascending == other.ascending;
}

IssueHistoryStore::IssueHistoryStore(IIssueService& issues, QObject* parent) : ListStore(parent), m_issues(issues) {}

ListSnapshot<IssueHistoryStore::Copy>& IssueHistoryStore::copy()
{
    static ListSnapshot<Copy> instance(kCopyLimit);
    return instance;
}

ResolvedIssuePageQuery IssueHistoryStore::pageQuery(const Key& key, int offset, int limit)
{
    ResolvedIssuePageQuery q;
    q.filter = key.filter;
    q.search = key.search;
    q.orderBy = key.sortBy;
    q.ascending = key.ascending;
    q.offset = offset;
    q.limit = limit;
    return q;
}

void IssueHistoryStore::bind(ListTarget<Issue>* list, std::function<bool()> left)
{
    m_list = list;
    m_left = std::move(left);
}

std::optional<RowPage<Issue>> IssueHistoryStore::takeCopy(const Key& key)
{
    if (!copy().has() || !(copy().data().key == key))
        return std::nullopt;
    m_loadedWith = key;
    m_choiceRows = copy().data().choiceRows;
    return RowPage<Issue>{copy().data().rows, copy().data().total};
}

bool IssueHistoryStore::serves(const Key& key, const QDateTime& now) const
{
    return copy().isFresh(now) && m_loadedWith && *m_loadedWith == key && copy().data().key == key;
}

OwnedTask<IssueListRead> IssueHistoryStore::firstPage(Key key, int limit)
{
    ++m_backendLoads;
    ResolvedIssuePageQuery query = pageQuery(key, 0, limit);
    query.choices = true;
    try {
        co_return co_await m_issues.getResolvedIssuePage(query);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueHistoryScreen - Error loading resolved issues: ") + Logger::errorText(e));
        throw;
    }
}

OwnedTask<void> IssueHistoryStore::load(Key key, bool forceRefresh, bool silent)
{
    ListTarget<Issue>& model = *m_list;
    // A fresh list serves only the filters, search and sort it was read with.
    if (!forceRefresh && serves(key, FirmTime::now())) {
        model.setError(std::nullopt);
        model.changed();
        co_return;
    }
    if (!silent && !model.hasRows()) {
        model.setLoading(true);
        model.setError(std::nullopt);
    }
    model.setRefreshing(true);
    model.changed();
    LoadGate& gate = model.gate();
    const LoadGate::Ticket ticket = gate.begin();
    try {
        IssueListRead read = co_await firstPage(key, model.pageSize());
        if (m_left())
            co_return;
        if (gate.isCurrent(ticket)) {
            // Only the newest load speaks for the filters on screen.
            shown(key, read, FirmTime::now());
            model.setError(std::nullopt);
            model.setPage({read.issues, read.total});
            if (!silent)
                model.setLoading(false);
        }
    } catch (const std::exception& e) {
        if (m_left())
            co_return;
        if (gate.isCurrent(ticket)) {
            model.setError(Logger::errorText(e));
            model.setLoading(false);
        }
    }
    if (gate.isCurrent(ticket)) {
        gate.end(ticket);
        model.setRefreshing(false);
        model.setLoading(false);
    }
    model.changed();
}

void IssueHistoryStore::shown(const Key& key, const IssueListRead& read, const QDateTime& now)
{
    m_loadedWith = key;
    m_choiceRows = read.choiceRows;
    copy().keep({read.issues, read.total, read.choiceRows, key}, now);
}

OwnedTask<RowPage<Issue>> IssueHistoryStore::nextPage(Key key, int offset, int limit)
{
    key = m_loadedWith.value_or(key);
    IssueListRead read;
    try {
        read = co_await m_issues.getResolvedIssuePage(pageQuery(key, offset, limit));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueHistoryScreen - Error loading resolved issues: ") + Logger::errorText(e));
        throw;
    }
    // the kept list grows with the ranges read of it
    if (copy().has() && copy().data().key == key && copy().data().rows.size() == offset) {
        copy().data().rows.append(read.issues);
        copy().data().total = read.total;
    }
    co_return RowPage<Issue>{read.issues, read.total};
}
