/*
 * Filters, sorts and formats resolved issues for the history lists, with separate rules for the
 * general, the building and the customer list. It also derives the server-side part of a filter
 * and decides whether issues already loaded under one such filter are enough for another. The
 * functions keep no state, and the lists they return are new ones.
 */
#include "providers/lists/issue_history_rules.h"

#include "providers/lists/issue_list_rules.h"

#include <QHash>

#include <algorithm>

namespace IssueHistoryRules {

namespace {

// Only the haystack is lowered here; the caller lowers the needle once for the whole list. An
// empty needle matches everything.
bool historyContains(const QString& haystack, const QString& loweredNeedle)
{
    return IssueListRules::lowered(haystack).contains(loweredNeedle);
}

bool historyOptionalContains(const std::optional<QString>& haystack, const QString& loweredNeedle)
{
    return haystack && historyContains(*haystack, loweredNeedle);
}

bool historySet(const std::optional<QString>& value)
{
    return value && !value->isEmpty();
}

} // namespace

QDateTime filterDate(const Issue& issue)
{
    return issue.endTime ? *issue.endTime : issue.reportTime;
}

// Unlike filterDate, this falls back to the resolved time before the report time, so the two
// differ for an issue that has a resolved time but no end time.
QDateTime loadDate(const Issue& issue)
{
    if (issue.endTime)
        return *issue.endTime;
    if (issue.resolvedTime)
        return *issue.resolvedTime;
    return issue.reportTime;
}

QList<Issue> newestFirst(QList<Issue> issues)
{
    // The swapped comparison puts the newest first, and the stable sort leaves issues of the same
    // time in their given order.
    std::stable_sort(issues.begin(), issues.end(), [](const Issue& a, const Issue& b) { return loadDate(b) < loadDate(a); });
    return issues;
}

// The search needs a hit in just one field, and a missing resolution or technician simply doesn't
// match. The other filters are applied only after the search has passed.
bool passes(const Issue& issue, const Filters& f)
{
    if (!f.search.isEmpty()) {
        const QString q = IssueListRules::lowered(f.search);
        const bool found = historyContains(issue.title, q) || historyContains(issue.description, q) ||
                           historyContains(issue.buildingName, q) || historyContains(issue.elevatorId, q) ||
                           historyOptionalContains(issue.resolution, q) || historyOptionalContains(issue.technicianName, q);
        if (!found)
            return false;
    }
    return IssueListRules::passesFilters(issue, f, filterDate(issue));
}

QList<Issue> filtered(const QList<Issue>& issues, const Filters& f)
{
    QList<Issue> out;
    for (const Issue& issue : issues)
        if (passes(issue, f))
            out.append(issue);
    // A sort name not listed here leaves the issues in their given order.
    if (f.sortBy == QLatin1String("date"))
        IssueListRules::sortIssues(out, f.ascending, [](const Issue& i) { return filterDate(i); });
    else if (f.sortBy == QLatin1String("technician"))
        IssueListRules::sortIssues(out, f.ascending, [](const Issue& i) {
            return i.technicianName ? *i.technicianName : QStringLiteral("Bilinmeyen");
        });
    else if (f.sortBy == QLatin1String("building"))
        IssueListRules::sortIssues(out, f.ascending, [](const Issue& i) { return i.buildingName; });
    return out;
}

// Empty strings become nullopt, so a cleared field and one never set give the same filter. Search
// and sorting are left out, as they are applied to the loaded issues.
ResolvedIssueFilter serverFilter(const Filters& f)
{
    ResolvedIssueFilter s;
    s.category = historySet(f.category) ? f.category : std::nullopt;
    s.elevatorId = historySet(f.elevatorId) ? f.elevatorId : std::nullopt;
    s.technicianId = historySet(f.technicianId) ? f.technicianId : std::nullopt;
    s.startDate = f.startDate;
    s.endDate = f.endDate;
    s.urgentOnly = f.urgentOnly;
    return s;
}

// True when everything `wanted` asks for lies within `loaded`. Issues loaded for 1 to 31 March
// cover a wish for 10 to 20 March, but not one from 25 February, nor one without a start date,
// because an open end is wider than any date.
bool covers(const ResolvedIssueFilter& loaded, const ResolvedIssueFilter& wanted)
{
    if (loaded.urgentOnly && !wanted.urgentOnly)
        return false;
    // A field unset in `loaded` puts no limit on it and covers every wish; a set one covers only
    // the same value.
    const auto sameOrNarrower = [](const std::optional<QString>& l, const std::optional<QString>& w) {
        return !historySet(l) || (historySet(w) && *l == *w);
    };
    if (!sameOrNarrower(loaded.category, wanted.category) || !sameOrNarrower(loaded.elevatorId, wanted.elevatorId) ||
        !sameOrNarrower(loaded.technicianId, wanted.technicianId))
        return false;
    if (loaded.startDate && (!wanted.startDate || *wanted.startDate < *loaded.startDate))
        return false;
    if (loaded.endDate && (!wanted.endDate || *loaded.endDate < *wanted.endDate))
        return false;
    return true;
}

ListKey listKey(const Filters& f)
{
    return {serverFilter(f), f.search, f.sortBy, f.ascending};
}

// A date range counts once, whether one or both ends are set: urgent only, both dates and a
// technician make 3. Category and search aren't counted.
int activeFilterCount(const Filters& f)
{
    return (f.urgentOnly ? 1 : 0) + (f.startDate || f.endDate ? 1 : 0) + (historySet(f.elevatorId) ? 1 : 0) +
           (historySet(f.technicianId) ? 1 : 0);
}

const QStringList& columnKeys()
{
    static const QStringList keys{"building", "elevator", "issue",    "date",   "status", "technician",
                                  "duration", "urgency",  "category", "photos", "cost"};
    return keys;
}

QString columnDisplayName(const QString& key)
{
    static const QHash<QString, QString> names{
        {"building", "Yapı Adı"},     {"elevator", "Asansör"}, {"issue", "Arıza Türü"}, {"date", "Tarih & Saat"},
        {"status", "Durum"},          {"technician", "Teknisyen"}, {"duration", "Süre"}, {"urgency", "Aciliyet"},
        {"category", "Kategori"},     {"photos", "Fotoğraflar"}, {"cost", "Ücret"}};
    // An unknown key is shown as it is.
    return names.value(key, key);
}

QString dateCell(const Issue& issue)
{
    // Without an end time the day is that of the report, and no clock time is given.
    const QString day = IssueListRules::dayText(filterDate(issue));
    return day + QLatin1Char(' ') + (issue.endTime ? issue.endTime->toString(QStringLiteral("HH:mm")) : QString());
}

QString costText(double cost)
{
    // QString::number ignores the locale, so 1234.5 becomes "1234.50 ₺", with a point and no
    // thousands separator.
    return QString::number(cost, 'f', 2) + QStringLiteral(" ₺");
}

QList<Issue> buildingResolved(const QList<Issue>& issues)
{
    QList<Issue> out;
    for (const Issue& issue : issues)
        if (issue.status == IssueStatus::resolved)
            out.append(issue);
    std::stable_sort(out.begin(), out.end(), [](const Issue& a, const Issue& b) {
        if (a.endTime && b.endTime)
            return *b.endTime < *a.endTime;
        return b.reportTime < a.reportTime;
    });
    return out;
}

QList<Issue> buildingFiltered(const QList<Issue>& issues, const BuildingFilters& f)
{
    QList<Issue> out;
    const QString q = IssueListRules::lowered(f.search);
    for (const Issue& issue : issues) {
        if (!q.isEmpty() && !historyContains(issue.title, q) && !historyContains(issue.description, q) &&
            !historyOptionalContains(issue.resolution, q) && !historyOptionalContains(issue.technicianName, q))
            continue;
        if (f.urgentOnly && !issue.isUrgent)
            continue;
        if (!IssueListRules::inDays(filterDate(issue), f.startDate, f.endDate))
            continue;
        if (f.elevatorId && issue.elevatorId != *f.elevatorId)
            continue;
        // Compares two optionals, so an issue without a technician fails as soon as a name is
        // chosen.
        if (f.technicianName && issue.technicianName != f.technicianName)
            continue;
        // The value "all" means no category filter, just like an unset one.
        if (f.category && *f.category != QLatin1String("all") && issue.category != f.category)
            continue;
        out.append(issue);
    }
    if (f.sortBy == QLatin1String("date"))
        IssueListRules::sortIssues(out, f.ascending, [](const Issue& i) { return filterDate(i); });
    else if (f.sortBy == QLatin1String("technician"))
        IssueListRules::sortIssues(out, f.ascending, [](const Issue& i) { return i.technicianName.value_or(QString()); });
    else if (f.sortBy == QLatin1String("elevator"))
        IssueListRules::sortIssues(out, f.ascending, [](const Issue& i) { return i.elevatorId; });
    else if (f.sortBy == QLatin1String("urgency"))
        IssueListRules::sortIssues(out, f.ascending, [](const Issue& i) { return i.isUrgent ? 1 : 0; });
    return out;
}

// Only urgency and the date range count, so the most it gives is 2.
int buildingFilterCount(const BuildingFilters& f)
{
    return (f.urgentOnly ? 1 : 0) + (f.startDate || f.endDate ? 1 : 0);
}

// An empty query returns the list unchanged. The category is searched here, but not the
// technician's name, unlike in the other two lists.
QList<Issue> customerSearch(const QList<Issue>& issues, const QString& query)
{
    if (query.isEmpty())
        return issues;
    const QString q = IssueListRules::lowered(query);
    QList<Issue> out;
    for (const Issue& issue : issues)
        if (historyContains(issue.description, q) || historyContains(issue.buildingName, q) ||
            historyContains(issue.title, q) || historyOptionalContains(issue.category, q) ||
            historyOptionalContains(issue.resolution, q))
            out.append(issue);
    return out;
}

} // namespace IssueHistoryRules
