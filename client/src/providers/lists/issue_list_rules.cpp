#include "providers/lists/issue_list_rules.h"

#include "enums/user_role.h"
#include "models/user.h"

#include <QHash>

#include <algorithm>

namespace IssueListRules {

QString lowered(const QString& text)
{
    // QString::toLower is the locale-free Unicode mapping, but it maps "İ" to a
    // plain "i"; the full mapping keeps the dot as a combining character.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QChar(0x0130))
            out += QStringLiteral("i\u0307");
        else
            out += QString(c).toLower();
    }
    return out;
}

bool inDays(const QDateTime& when, const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    return (!start || when >= *start) && (!end || when <= end->addSecs(24 * 3600));
}

bool passesFilters(const Issue& issue, const ListFilters& f, const QDateTime& when)
{
    const auto set = [](const std::optional<QString>& value) { return value && !value->isEmpty(); };
    if (f.urgentOnly && !issue.isUrgent)
        return false;
    if (!inDays(when, f.startDate, f.endDate))
        return false;
    if (set(f.elevatorId) && issue.elevatorId != *f.elevatorId)
        return false;
    if (set(f.technicianId) && issue.technicianId.value_or(QString()) != *f.technicianId)
        return false;
    return !set(f.category) || issue.category.value_or(QString()) == *f.category;
}

int activeFilterCount(const Filters& f)
{
    const auto set = [](const std::optional<QString>& v) { return v && !v->isEmpty() ? 1 : 0; };
    return (f.urgentOnly ? 1 : 0) + (f.startDate || f.endDate ? 1 : 0) + set(f.elevatorId) + set(f.technicianId) +
           set(f.category);
}

QString statusText(IssueStatus status)
{
    return displayName(status);
}

QColor statusColor(IssueStatus status)
{
    // The chip colours are pale (and the paused one translucent): text in them
    // is drawn in a darker, opaque shade of the same hue.
    QColor c = QColor::fromRgba(backgroundColor(status));
    c.setAlpha(255);
    return c.darker(165);
}

QString shortDuration(const Issue& issue)
{
    if (!issue.startTime || !issue.endTime)
        return QStringLiteral("-");
    const qint64 minutes = issue.startTime->secsTo(*issue.endTime) / 60;
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes - hours * 60;
    if (hours < 1)
        return QStringLiteral("%1dk").arg(rest);
    return QStringLiteral("%1sa %2dk").arg(hours).arg(rest);
}

QString longDuration(const QDateTime& start, const QDateTime& end)
{
    const qint64 minutes = start.secsTo(end) / 60;
    if (minutes >= 24 * 60)
        return QStringLiteral("%1 gün %2 saat").arg(minutes / (24 * 60)).arg((minutes / 60) % 24);
    if (minutes >= 60)
        return QStringLiteral("%1 saat %2 dakika").arg(minutes / 60).arg(minutes % 60);
    return QStringLiteral("%1 dakika").arg(minutes);
}

QString cardBuildingName(const Issue& issue)
{
    if (!issue.buildingName.isEmpty())
        return issue.buildingName;
    return QStringLiteral("Bina #") + issue.elevatorId.left(6);
}

QString dayText(const QDateTime& time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy"));
}

QString timeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QList<std::pair<QString, QString>> technicianChoices(const QList<Issue>& issues, bool namesRequired)
{
    QList<std::pair<QString, QString>> out;
    QHash<QString, int> index;
    for (const Issue& issue : issues) {
        if (!issue.technicianId || !issue.technicianName)
            continue;
        if (namesRequired && (issue.technicianId->isEmpty() || issue.technicianName->isEmpty()))
            continue;
        const auto it = index.constFind(*issue.technicianId);
        if (it != index.constEnd()) {
            out[*it].second = *issue.technicianName;
            continue;
        }
        index.insert(*issue.technicianId, static_cast<int>(out.size()));
        out.append({*issue.technicianId, *issue.technicianName});
    }
    return out;
}

QStringList categoryChoices(const QList<Issue>& issues)
{
    QStringList out;
    for (const Issue& issue : issues)
        if (issue.category && !issue.category->isEmpty() && !out.contains(*issue.category))
            out.append(*issue.category);
    return out;
}

bool mayDelete(const std::optional<User>& user, const Issue& issue)
{
    return user && user->role == UserRole::manager &&
           (issue.status == IssueStatus::faulty || issue.status == IssueStatus::inProgress);
}

const QStringList& columnKeys()
{
    static const QStringList keys{"building", "issue",   "date",     "status", "technician",
                                  "duration", "urgency", "category", "actions"};
    return keys;
}

QString columnDisplayName(const QString& key)
{
    static const QHash<QString, QString> names{
        {"building", "Yapı Adı"}, {"issue", "Arıza Türü"}, {"date", "Tarih & Saat"},
        {"status", "Durum"},      {"technician", "Teknisyen"}, {"duration", "Süre"},
        {"urgency", "Aciliyet"},  {"category", "Kategori"},    {"actions", "İşlemler"}};
    return names.value(key, key);
}

bool isOpenAssigned(const Issue& issue, const QString& technicianId)
{
    return !issue.isArchived && issue.technicianId && *issue.technicianId == technicianId &&
           (issue.status == IssueStatus::faulty || issue.status == IssueStatus::inProgress);
}

QList<Issue> assignedOrder(QList<Issue> issues)
{
    std::stable_sort(issues.begin(), issues.end(), [](const Issue& a, const Issue& b) {
        if (a.isUrgent != b.isUrgent)
            return a.isUrgent;
        return b.reportTime < a.reportTime;
    });
    return issues;
}

QList<Issue> assignedFiltered(const QList<Issue>& issues, const AssignedFilters& f, const ElevatorFacts& facts)
{
    QList<Issue> out;
    const QString q = f.search.toLower();
    for (const Issue& issue : issues) {
        if (f.urgentOnly && !issue.isUrgent)
            continue;
        if (f.status == QLatin1String("faulty") && issue.status != IssueStatus::faulty)
            continue;
        if (f.status == QLatin1String("in_progress") && issue.status != IssueStatus::inProgress)
            continue;
        if (f.district && !f.district->isEmpty()) {
            const auto it = facts.district.constFind(issue.elevatorId);
            if (it == facts.district.constEnd() || *it != *f.district)
                continue;
        }
        if (!q.isEmpty()) {
            const QString id = issue.elevatorId;
            const QStringList fields{issue.title, issue.description, issue.buildingName, id,
                                     facts.address.value(id), facts.district.value(id), facts.serial.value(id)};
            if (std::none_of(fields.begin(), fields.end(), [&q](const QString& s) { return s.toLower().contains(q); }))
                continue;
        }
        out.append(issue);
    }
    return out;
}

} // namespace IssueListRules
