/*
 * Reads resolved issues from the backend one range at a time and keeps the ranges read so far in
 * one copy shared by all stores. A screen calls firstPage, then shown to start the copy, then
 * nextPage, which extends the copy only if it still belongs to the same key.
 */
#include "services/lists/issue_history_store.h"

#include "utils/logger.h"

bool IssueHistoryStore::Key::operator==(const Key& other) const
{
    const ResolvedIssueFilter& x = filter;
    const ResolvedIssueFilter& y = other.filter;
    // A field added to the key or its filter must be compared here too, or rows of two different
    // lists could be joined in nextPage.
    return x.category == y.category && x.elevatorId == y.elevatorId && x.endDate == y.endDate &&
           x.startDate == y.startDate && x.technicianId == y.technicianId && x.urgentOnly == y.urgentOnly &&
           search == other.search && sortBy == other.sortBy && ascending == other.ascending;
}

IssueHistoryStore::IssueHistoryStore(IIssueService& issues, QObject* parent) : ListStore(parent), m_issues(issues) {}

ListSnapshot<IssueHistoryStore::Copy>& IssueHistoryStore::copy()
{
    // Static, so the copy outlives the store that filled it and the next screen finds it.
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

OwnedTask<IssueListRead> IssueHistoryStore::firstPage(Key key, int limit)
{
    // Counted before the answer arrives, so failed loads count too; nextPage is not counted.
    ++m_backendLoads;
    ResolvedIssuePageQuery query = pageQuery(key, 0, limit);
    query.choices = true;
    co_return co_await m_issues.getResolvedIssuePage(query);
}

void IssueHistoryStore::shown(const Key& key, const IssueListRead& read, const QDateTime& now)
{
    copy().keep({read.issues, read.total, read.choiceRows, key}, now);
}

OwnedTask<RowPage<Issue>> IssueHistoryStore::nextPage(Key key, int offset, int limit)
{
    IssueListRead read;
    try {
        read = co_await m_issues.getResolvedIssuePage(pageQuery(key, offset, limit));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("IssueHistoryScreen - Error loading resolved issues: ") + Logger::errorText(e));
        throw;
    }
    // the kept list grows with the ranges read of it
    if (copy().has() && copy().data().key == key && copy().data().rows.size() == offset) {
        // The checks run after the wait because the copy may have been replaced meanwhile. With 50
        // rows kept, offset 50 is appended; a repeat of it finds more than 50 rows and is skipped,
        // which prevents duplicates and gaps.
        copy().data().rows.append(read.issues);
        copy().data().total = read.total;
    }
    co_return RowPage<Issue>{read.issues, read.total};
}
