#pragma once

#include "services/core/query_builder.h"
#include "services/interfaces/i_issue_service.h"
#include "utils/app_exception.h"
#include "utils/owned_task.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

#include <memory>

class BackendClient;
class EdgeFunctionService;
class IElevatorService;
class IRealtimeTableStreams;
class TableStreamSubscription;

// Issues through the edge function issue-operations, with direct reads and
// writes of the issues table (and a few procedures) where the function fails.
// The live issue list is fed by the issues table stream, an initial read and a
// fresh read after every creation and update made here, from its first
// listener on.
class SupabaseIssueService : public QObject, public IIssueService {
public:
    static inline const QString kDetailSelect = QStringLiteral("*, checklist_items, profiles:technician_id(name)");
    static inline const QString kShortSelect = QStringLiteral("*, profiles:technician_id(name)");
    static inline const QString kFullSelect =
        QStringLiteral("*, checklist_items, profiles:technician_id(name), "
                       "elevators(id, serial_number, custom_label, address, district, buildings(id, name))");

    // elevators: the building read of getIssuesByBuilding; streams: the
    // realtime table streams (none: the list gets no realtime changes).
    SupabaseIssueService(BackendClient& client, EdgeFunctionService& functions, IElevatorService* elevators = nullptr,
                         IRealtimeTableStreams* streams = nullptr, QObject* parent = nullptr);
    ~SupabaseIssueService() override;

    std::shared_ptr<IssueListChannel> issueStream() override { return m_channel; }

    OwnedTask<QList<Issue>> getAllIssues() override;
    OwnedTask<Issue> getIssueById(QString issueId) override;
    OwnedTask<QList<Issue>> getIssuesByBuilding(QString buildingId) override;
    OwnedTask<QList<Issue>> getIssueHistory(QString elevatorId) override;
    OwnedTask<QList<Issue>> getTechnicianIssues(QString technicianId) override;
    OwnedTask<QList<Issue>> getResolvedIssuesFiltered(ResolvedIssueFilter filter) override;
    OwnedTask<IssueListRead> getResolvedIssuePage(ResolvedIssuePageQuery query) override;
    OwnedTask<IssueListRead> getOpenIssues(OpenIssuePageQuery query) override;
    OwnedTask<int> getActiveIssueCount() override;
    OwnedTask<QList<Issue>> getIssuesLinkedToMaintenance(QString maintenanceId) override;
    OwnedTask<QList<IssueMaintenanceLink>> getMaintenanceLinks(QString issueId) override;

    OwnedTask<Issue> updateIssue(QString issueId, QJsonObject changes) override;
    OwnedTask<void> updateStatus(QString issueId, IssueStatus status) override;
    OwnedTask<void> pauseIssue(QString issueId, QString checklistState) override;
    OwnedTask<void> resumeIssue(QString issueId) override;

    OwnedTask<void> addIssue(Issue issue) override;
    OwnedTask<Issue> createIssueFromMaintenance(Issue issue, QString maintenanceId, LinkType linkType) override;
    OwnedTask<void> approveIssue(QString issueId, IssueApproval approval) override;
    OwnedTask<void> updateApprovedIssueCosts(QString issueId, IssueCostChange change) override;
    OwnedTask<void> deleteIssueWithCascade(QString issueId) override;

    // A table row made ready for Issue::fromJson: technician_name becomes the
    // joined profile's name (null without one); with the full select the
    // joined elevator's serial number, address, district and building name
    // are moved into the row first.
    static QJsonObject withTechnicianName(QJsonObject row);
    static QJsonObject withElevatorFields(QJsonObject row);
    // The items of a maintenance's saved checklist state: one per object
    // entry, titled by its key, "__replacedParts" left out.
    static QJsonArray checklistItemsFromState(const QJsonValue& state);

private:
    QCoro::Task<QJsonObject> call(QString action, QJsonObject data);
    // The internal failure of an edge call that sends an operation to its fallback.
    // Throws for a reply that is no success: the refusal with its own words,
    // or, for want of an answer, the failure a caller may fall back from.
    [[noreturn]] static void throwEdgeFailure(const QJsonObject& reply);
    // A read's reply: true when it succeeded, false when no answer came (the
    // read goes to the tables, logged); a refusal throws in its own words.
    bool answered(const QJsonObject& reply, const QString& operation);
    // The issues of a reply list; each element must be a map.
    static QList<Issue> issuesOf(const QJsonValue& list);
    static QList<Issue> issuesFromRows(const QJsonArray& rows);
    // The function's list, else the table read (rows through the name step).
    OwnedTask<QList<Issue>> issuesWithFallback(QString action, QJsonObject data, QString operation,
                                                 TableRequest fallback);
    OwnedTask<QList<Issue>> getAllIssuesFromTable();
    OwnedTask<Issue> getIssueByIdFromTable(QString issueId);
    OwnedTask<Issue> readBackIssue(QString issueId);
    QueryBuilder openIssueRange(const OpenIssuePageQuery& query);

    // The live list
    void initStreams();
    void openStream();
    OwnedTask<void> initialFetch();
    OwnedTask<void> handleStreamRows(QJsonArray rows);
    void emitList(const QList<Issue>& issues, const char* origin);
    // A fresh getAllIssues for the list, run as its own task after the caller has its result.
    void scheduleRefresh(const QString& failureLog, const QString& successLog = {});
    OwnedTask<void> refreshList(QString failureLog, QString successLog);

    // Update paths
    OwnedTask<std::optional<Issue>> resolveWithCosts(QString issueId, QJsonObject changes, Issue current);
    OwnedTask<Issue> standardUpdate(QString issueId, QJsonObject changes, Issue current);
    OwnedTask<void> writeIssueAtVersion(QString issueId, QJsonObject columns, QDateTime readAt);
    OwnedTask<void> statusFallback(QString issueId);

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
    IElevatorService* m_elevators;
    IRealtimeTableStreams* m_streams;
    std::shared_ptr<IssueListChannel> m_channel = std::make_shared<IssueListChannel>();
    std::unique_ptr<TableStreamSubscription> m_subscription;
    bool m_liveOpened = false; // the live list opened with its first listener
};
