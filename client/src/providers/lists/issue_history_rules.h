#pragma once

#include "models/issue.h"
#include "providers/lists/issue_list_rules.h"
#include "services/interfaces/i_issue_service.h"
#include "providers/lists/issue_history_store.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the resolved-issue histories: the firm's history (filters that
// also go to the backend, a local filter and sort over the loaded list), one
// building's history and a building manager's own history.
namespace IssueHistoryRules {

// What the firm's history is narrowed and ordered by.
using Filters = IssueListRules::ListFilters;

// The date the filters and the "date" sort use: the end time, else the report time.
QDateTime filterDate(const Issue& issue);
// The date a loaded list is ordered by: the end time, else the resolution time, else the report time.
QDateTime loadDate(const Issue& issue);
// Newest first by loadDate.
QList<Issue> newestFirst(QList<Issue> issues);

bool passes(const Issue& issue, const Filters& filters);
QList<Issue> filtered(const QList<Issue>& issues, const Filters& filters);

// The filters the backend is asked with.
ResolvedIssueFilter serverFilter(const Filters& filters);
// Whether a list loaded with `loaded` holds every issue `wanted` can let
// through: `wanted` is the same or narrower in every filter.
bool covers(const ResolvedIssueFilter& loaded, const ResolvedIssueFilter& wanted);

// What the backend reads a range of the history with: its filters, the
// search and the sort.
using ListKey = IssueHistoryStore::Key;
ListKey listKey(const Filters& filters);

// Urgent only, a date range, an elevator and a technician: 0 to 4 (the category is not counted).
int activeFilterCount(const Filters& filters);

// The table's column keys in order ("building" ... "cost") and their names.
const QStringList& columnKeys();
QString columnDisplayName(const QString& key);

// "dd.MM.yyyy HH:mm" of the end time; the report day and a lone space without one.
QString dateCell(const Issue& issue);
// "1250.50 ₺".
QString costText(double cost);

// One building's history.
struct BuildingFilters {
    QString search;
    bool urgentOnly = false;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QString> elevatorId;
    std::optional<QString> technicianName;
    std::optional<QString> category; // none and "all" keep every issue
    QString sortBy = QStringLiteral("date"); // "date", "technician", "elevator", "urgency"
    bool ascending = false;
};
// The resolved issues of a building's answer, newest first.
QList<Issue> buildingResolved(const QList<Issue>& issues);
QList<Issue> buildingFiltered(const QList<Issue>& issues, const BuildingFilters& filters);
// Urgent only, and a date range: 0 to 2.
int buildingFilterCount(const BuildingFilters& filters);

// A building manager's history searched in the description, building name,
// title, category and resolution notes; the order stays.
QList<Issue> customerSearch(const QList<Issue>& issues, const QString& query);

} // namespace IssueHistoryRules
