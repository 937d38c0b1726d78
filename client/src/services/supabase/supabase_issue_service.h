#pragma once

#include "services/core/query_builder.h"
#include "services/interfaces/i_issue_service.h"
#include "utils/app_exception.h"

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

    QCoro::Task<QList<Issue>> getAllIssues() override;
    QCoro::Task<Issue> getIssueById(QString issueId) override;
    QCoro::Task<QList<Issue>> getIssuesByBuilding(QString buildingId) override;
    QCoro::Task<QList<Issue>> getIssueHistory(QString elevatorId) override;
    QCoro::Task<QList<Issue>> getTechnicianIssues(QString technicianId) override;
    QCoro::Task<QList<Issue>> getResolvedIssuesFiltered(ResolvedIssueFilter filter) override;
    QCoro::Task<int> getActiveIssueCount() override;
    QCoro::Task<QList<Issue>> getIssuesLinkedToMaintenance(QString maintenanceId) override;
    QCoro::Task<QList<IssueMaintenanceLink>> getMaintenanceLinks(QString issueId) override;

    QCoro::Task<Issue> updateIssue(QString issueId, QJsonObject changes) override;
    QCoro::Task<void> updateStatus(QString issueId, IssueStatus status) override;
    QCoro::Task<void> pauseIssue(QString issueId, QString checklistState) override;
    QCoro::Task<void> resumeIssue(QString issueId) override;

    QCoro::Task<void> addIssue(Issue issue) override;
    QCoro::Task<Issue> createIssueFromMaintenance(Issue issue, QString maintenanceId, LinkType linkType) override;
    QCoro::Task<void> approveIssue(QString issueId, IssueApproval approval) override;
    QCoro::Task<void> updateApprovedIssueCosts(QString issueId, IssueCostChange change) override;
    QCoro::Task<void> deleteIssueWithCascade(QString issueId) override;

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
    QCoro::Task<QList<Issue>> issuesWithFallback(QString action, QJsonObject data, QString operation,
                                                 TableRequest fallback);
    QCoro::Task<QList<Issue>> getAllIssuesFromTable();
    QCoro::Task<Issue> getIssueByIdFromTable(QString issueId);
    QCoro::Task<Issue> readBackIssue(QString issueId);

    // The live list
    void initStreams();
    void openStream();
    QCoro::Task<void> initialFetch();
    QCoro::Task<void> handleStreamRows(QJsonArray rows);
    void emitList(const QList<Issue>& issues, const char* origin);
    // A fresh getAllIssues for the list, run as its own task after the caller has its result.
    void scheduleRefresh(const QString& failureLog, const QString& successLog = {});
    QCoro::Task<void> refreshList(QString failureLog, QString successLog);

    // Update paths
    QCoro::Task<std::optional<Issue>> resolveWithCosts(QString issueId, QJsonObject changes, Issue current);
    QCoro::Task<Issue> standardUpdate(QString issueId, QJsonObject changes, Issue current);
    QCoro::Task<void> statusFallback(QString issueId);

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
    IElevatorService* m_elevators;
    IRealtimeTableStreams* m_streams;
    std::shared_ptr<IssueListChannel> m_channel = std::make_shared<IssueListChannel>();
    std::unique_ptr<TableStreamSubscription> m_subscription;
    bool m_liveOpened = false; // the live list opened with its first listener
};
