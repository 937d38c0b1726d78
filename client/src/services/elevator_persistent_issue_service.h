#pragma once

#include "models/elevator_persistent_issue.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class EdgeFunctionService;

// One issue as the counters show it.
struct FaultSummary {
    QString title;
    int count = 0;
    QDateTime lastDetected;
};

// The fault counters of an elevator, derived from its persistent issues.
struct FaultCounters {
    int totalFaults = 0;
    int totalDetections = 0;
    std::optional<FaultSummary> mostFrequentIssue;
    QList<FaultSummary> recentIssues; // at most 5, newest last detection first
    // category name -> its issues; categories in the order of their first issue
    QList<QPair<QString, QList<ElevatorPersistentIssue>>> issuesByCategory;
    QList<ElevatorPersistentIssue> persistentIssues;
};

// The recurring checklist problems of elevators (read through
// maintenance-operations) and the counters the elevator detail shows.
class ElevatorPersistentIssueService {
public:
    static constexpr int kRecentIssues = 5;

    explicit ElevatorPersistentIssueService(EdgeFunctionService& functions);

    QCoro::Task<QList<ElevatorPersistentIssue>> getPersistentIssuesForElevator(QString elevatorId);
    QCoro::Task<FaultCounters> getFaultCountersForElevator(QString elevatorId);

    // One reply row; fails on a missing required value, a value of the
    // wrong kind or a time that does not parse.
    static ElevatorPersistentIssue mapIssue(const QJsonObject& row);
    static FaultCounters countersOf(const QList<ElevatorPersistentIssue>& issues);
    // The fixed category of a checklist item title.
    static QString categorizeFaultItem(const QString& title);

private:
    EdgeFunctionService& m_functions;
};
