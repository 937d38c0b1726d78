#pragma once

#include "enums/issue_status.h"
#include "models/issue.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

struct User;

// The rules of the open-issue lists (the managers' active issues, which the
// server filters and orders, and the technician's assigned issues): the
// filters' values, the texts of statuses and durations, and the choices the
// filter controls offer.
namespace IssueListRules {

// What the active issues list and the firm's history are narrowed and ordered by.
struct ListFilters {
    QString search;
    bool urgentOnly = false;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QString> elevatorId;
    std::optional<QString> technicianId;
    std::optional<QString> category;
    QString sortBy = QStringLiteral("date"); // "date", "technician", "building"; else the loaded order
    bool ascending = false;
};
// The active issues list's: the status too.
struct Filters : ListFilters {
    IssueStatus status = IssueStatus::faulty;
};

// Lower case by the language-independent mapping ("I" -> "i", "İ" -> "i" + dot above).
QString lowered(const QString& text);

// The filters beside the search and the status, the days over the issue's
// `when`: urgent only, the days, the elevator, the technician and the category.
bool passesFilters(const Issue& issue, const ListFilters& filters, const QDateTime& when);
// From the start's midnight to the end day's last moment (24 hours after its midnight).
bool inDays(const QDateTime& when, const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
// The issues in the order of `key`, issues of one key in the order they came.
template <typename Key>
void sortIssues(QList<Issue>& issues, bool ascending, Key key)
{
    std::stable_sort(issues.begin(), issues.end(),
                     [&](const Issue& a, const Issue& b) { return ascending ? key(a) < key(b) : key(b) < key(a); });
}
// Urgent only, a date range, an elevator, a technician and a category: 0 to 5.
int activeFilterCount(const Filters& filters);

// "Arızalı", "Devam Ediyor", "Duraklatıldı", "Çözüm Onay Bekliyor", "Çözüldü".
QString statusText(IssueStatus status);
QColor statusColor(IssueStatus status);

// Table column "Süre": "45dk", "2sa 5dk"; "-" without both times.
QString shortDuration(const Issue& issue);
// Cards: "1 gün 3 saat", "2 saat 5 dakika", "45 dakika".
QString longDuration(const QDateTime& start, const QDateTime& end);
// The stored building name, else "Bina #" and the first six characters of the elevator id.
QString cardBuildingName(const Issue& issue);
QString dayText(const QDateTime& time);
QString timeText(const QDateTime& time);

// Technician (id, name) choices of the loaded issues in order of first
// appearance, the last name read labelling an id. `namesRequired`: only
// issues whose id and name are both non-empty count (desktop); otherwise every
// issue with both present (the small-screen dialog).
QList<std::pair<QString, QString>> technicianChoices(const QList<Issue>& issues, bool namesRequired);
QStringList categoryChoices(const QList<Issue>& issues);

// A manager, and an issue that is faulty or in progress.
bool mayDelete(const std::optional<User>& user, const Issue& issue);

// The table's column keys, in order, and their header texts.
const QStringList& columnKeys();
QString columnDisplayName(const QString& key);

// The technician's open assigned issues: not archived, his, faulty or in progress.
bool isOpenAssigned(const Issue& issue, const QString& technicianId);
// Urgent first, then the latest reported first.
QList<Issue> assignedOrder(QList<Issue> issues);

struct AssignedFilters {
    QString search;
    bool urgentOnly = false;
    std::optional<QString> status; // "faulty" or "in_progress"
    std::optional<QString> district;
};
// The elevator data the assigned list keeps by elevator id.
struct ElevatorFacts {
    QHash<QString, QString> address;
    QHash<QString, QString> district;
    QHash<QString, QString> serial;
};
QList<Issue> assignedFiltered(const QList<Issue>& issues, const AssignedFilters& filters, const ElevatorFacts& facts);

} // namespace IssueListRules
