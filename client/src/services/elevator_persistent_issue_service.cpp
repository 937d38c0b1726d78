#include "services/elevator_persistent_issue_service.h"

#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/logger.h"

#include <QJsonArray>

#include <algorithm>

ElevatorPersistentIssueService::ElevatorPersistentIssueService(EdgeFunctionService& functions) : m_functions(functions)
{}

ElevatorPersistentIssue ElevatorPersistentIssueService::mapIssue(const QJsonObject& row)
{
    const QDateTime now = FirmTime::now();
    ElevatorPersistentIssue issue;
    issue.id = Json::requireText(row, "id");
    issue.elevatorId = Json::requireText(row, "elevator_id");
    issue.checklistItemTitle = Json::requireText(row, "checklist_item_title");
    issue.firstDetectedAt = Json::requireIsoDateTime(row, "first_detected_at");
    issue.lastDetectedAt = Json::requireIsoDateTime(row, "last_detected_at");
    issue.detectionCount = int(Json::optionalInteger(row, "detection_count").value_or(1));
    issue.isActive = Json::flagOr(row, "is_active", true);
    issue.createdBy = Json::optionalText(row, "created_by");
    issue.resolvedAt = Json::optionalIsoDateTime(row, "resolved_at");
    issue.resolvedBy = Json::optionalText(row, "resolved_by");
    issue.resolutionNotes = Json::optionalText(row, "resolution_notes");
    issue.createdAt = Json::optionalIsoDateTime(row, "created_at").value_or(now);
    issue.updatedAt = Json::optionalIsoDateTime(row, "updated_at").value_or(now);
    return issue;
}

QCoro::Task<QList<ElevatorPersistentIssue>>
ElevatorPersistentIssueService::getPersistentIssuesForElevator(QString elevatorId)
{
    try {
        const QJsonObject body = EdgeReply::body(QStringLiteral("getPersistentIssuesForElevator"),
                                                 QJsonObject{{QStringLiteral("elevatorId"), elevatorId}});
        const QJsonObject reply = co_await m_functions.callFunction(QStringLiteral("maintenance-operations"), body);
        if (!EdgeReply::succeeded(reply)) {
            Logger::error(QStringLiteral("Error getting persistent issues: ") +
                          EdgeReply::errorText(reply, QStringLiteral("null")));
            throw AppException(QStringLiteral("Failed to get persistent issues: ") +
                               EdgeReply::errorText(reply, QStringLiteral("null")));
        }
        QList<ElevatorPersistentIssue> issues;
        for (const QJsonValue& row : reply.value(QLatin1String("persistentIssues")).toArray()) {
            if (!row.isObject())
                throw AppException(QStringLiteral("Invalid persistent issue in Edge Function response"));
            issues.append(mapIssue(row.toObject()));
        }
        co_return issues;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting persistent issues for elevator ") + elevatorId, e);
        throw AppException(QStringLiteral("Kalıcı sorunlar alınırken bir hata oluştu: ") + Logger::errorText(e));
    }
}

QString ElevatorPersistentIssueService::categorizeFaultItem(const QString& title)
{
    // letter by letter with the simple mapping, the same for every language:
    // "KAPI" gives "kapi" and "İ" gives "i" (Qt's own table keeps "İ" as it is)
    QString lower;
    for (const uint c : title.toUcs4()) {
        const char32_t l = c == 0x130 ? U'i' : QChar::toLower(char32_t(c));
        lower += QString::fromUcs4(&l, 1);
    }
    static const struct {
        const char* first;
        const char* second;
        const char* category;
    } rules[] = {
        {"motor", "makine", "Motor ve Makine Dairesi"},
        {"kabin", "cabin", "Kabin"},
        {"kapı", "door", "Kapı Sistemi"},
        {"fren", "brake", "Fren Sistemi"},
        {"elektrik", "electric", "Elektrik Sistemi"},
        {"halat", "rope", "Halat Sistemi"},
        {"güvenlik", "safety", "Güvenlik Sistemi"},
    };
    for (const auto& rule : rules)
        if (lower.contains(QString::fromUtf8(rule.first)) || lower.contains(QString::fromUtf8(rule.second)))
            return QString::fromUtf8(rule.category);
    return QStringLiteral("Diğer");
}

FaultCounters ElevatorPersistentIssueService::countersOf(const QList<ElevatorPersistentIssue>& issues)
{
    FaultCounters counters;
    counters.persistentIssues = issues;
    counters.totalFaults = int(issues.size());
    const ElevatorPersistentIssue* winner = nullptr;
    for (const ElevatorPersistentIssue& issue : issues) {
        counters.totalDetections += issue.detectionCount;
        // a later issue with an equal count takes the place
        if (!winner || !(winner->detectionCount > issue.detectionCount))
            winner = &issue;
    }
    const auto summary = [](const ElevatorPersistentIssue& issue) {
        return FaultSummary{issue.checklistItemTitle, issue.detectionCount, issue.lastDetectedAt};
    };
    if (winner)
        counters.mostFrequentIssue = summary(*winner);

    QList<ElevatorPersistentIssue> byRecency = issues;
    std::stable_sort(byRecency.begin(), byRecency.end(),
                     [](const ElevatorPersistentIssue& a, const ElevatorPersistentIssue& b) {
                         return a.lastDetectedAt > b.lastDetectedAt;
                     });
    for (qsizetype i = 0; i < byRecency.size() && i < kRecentIssues; ++i)
        counters.recentIssues.append(summary(byRecency[i]));

    for (const ElevatorPersistentIssue& issue : issues) {
        const QString category = categorizeFaultItem(issue.checklistItemTitle);
        auto it = std::find_if(counters.issuesByCategory.begin(), counters.issuesByCategory.end(),
                               [&category](const auto& entry) { return entry.first == category; });
        if (it == counters.issuesByCategory.end())
            counters.issuesByCategory.append({category, {issue}});
        else
            it->second.append(issue);
    }
    return counters;
}

QCoro::Task<FaultCounters> ElevatorPersistentIssueService::getFaultCountersForElevator(QString elevatorId)
{
    try {
        co_return countersOf(co_await getPersistentIssuesForElevator(elevatorId));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting fault counters for elevator ") + elevatorId, e);
        throw AppException(QStringLiteral("Arıza sayaçları alınırken bir hata oluştu: ") + Logger::errorText(e));
    }
}
