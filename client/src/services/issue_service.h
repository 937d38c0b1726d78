#pragma once

#include "services/interfaces/i_issue_service.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ISystemIntegrationHooks;

// The issue facade for the screens: passes each operation to the issue
// backend service, keeps its own copy of the issue list with its own stream
// of it, brings the copy up to date after each change it makes, runs the note
// hooks after creations and updates, and turns failures into Turkish
// messages (MessageError). Instances are ordinary objects: a screen may make
// its own, each with its own copy and stream over the one backend service.
class IssueService : public QObject, public virtual TaskOwner {
public:
    // hooks: the note and notification hooks of assignments (none: not run).
    explicit IssueService(IIssueService& backend, ISystemIntegrationHooks* hooks = nullptr, QObject* parent = nullptr);
    ~IssueService() override;

    // Lists of this instance's copy; its first listener triggers the first
    // read when there is no copy yet. Errors never reach the listeners.
    std::shared_ptr<IssueListChannel> issueStream();
    // A new stream; its first listener gets the copy as it stands.
    void refreshStream();
    // The copy (empty without one) after each change this instance makes, for
    // a list that reads its own issues: listening reads nothing.
    std::shared_ptr<IssueListChannel> changeStream() { return m_changes; }

    OwnedTask<QList<Issue>> getAllIssues();
    OwnedTask<IssueListRead> getOpenIssues(OpenIssuePageQuery query);
    OwnedTask<Issue> getIssueById(QString issueId);
    OwnedTask<int> getActiveIssueCount();
    OwnedTask<QList<Issue>> getIssuesLinkedToMaintenance(QString maintenanceId);
    OwnedTask<QList<IssueMaintenanceLink>> getMaintenanceLinks(QString issueId);
    // 0 when the issues cannot be read.
    OwnedTask<int> getResolvedTechnicianIssueCount(QString technicianId);

    // The issue as stored, with its id (a new one when it had none).
    OwnedTask<Issue> createIssue(Issue issue);
    OwnedTask<Issue> createIssueByManager(Issue issue, QString managerUserId);
    OwnedTask<Issue> createIssueFromMaintenance(Issue issue, QString maintenanceId);
    OwnedTask<Issue> updateIssue(QString issueId, QJsonObject changes);
    // Logs its failures; never raises.
    OwnedTask<void> updateIssueBuildingName(QString issueId, QString buildingName);
    OwnedTask<void> updateStatus(QString issueId);
    OwnedTask<void> pauseIssue(QString issueId, QString checklistState);
    OwnedTask<void> resumeIssue(QString issueId);
    OwnedTask<void> approveIssue(QString issueId, std::optional<double> laborCost, std::optional<double> partsCost,
                                   std::optional<QString> managerRemarks = std::nullopt,
                                   std::optional<PaymentStatus> paymentStatus = std::nullopt,
                                   std::optional<QString> replacedPartsNotes = std::nullopt);
    OwnedTask<void> updateApprovedIssueCosts(QString issueId, std::optional<QString> managerRemarks,
                                               std::optional<PaymentStatus> paymentStatus, QString replacedPartsNotes,
                                               double laborCost, double partsCost,
                                             std::optional<QDateTime> readAt = std::nullopt);
    OwnedTask<void> deleteIssueWithCascade(QString issueId, QString managerUserId);

    // The hooks; each logs its failure and never raises.
    OwnedTask<void> onIssueUpdated(Issue issue);
    OwnedTask<void> onIssueAssigned(Issue issue);
    OwnedTask<void> onManagerCreatedIssue(Issue issue, QString managerUserId);

    // The copy (none before the first read).
    const std::optional<QList<Issue>>& issueListCopy() const { return m_copy; }

private:
    enum class WhenMissing { Append, Ignore };

    void initStream();
    void ensureStreamActive();
    OwnedTask<void> fetchInitialIssues();
    void emitOnChannel(const QList<Issue>& issues);
    // The copy with the issue in place of the entries of its id; true when one was there.
    bool replaceInCopy(const Issue& issue, WhenMissing whenMissing);
    // Reads the issue again and brings it into the copy; the read's failure is only logged.
    OwnedTask<void> refreshOne(QString issueId, WhenMissing whenMissing, QString failureLog);
    OwnedTask<Issue> createWith(Issue issue, std::optional<QString> managerUserId);

    IIssueService& m_backend;
    ISystemIntegrationHooks* m_hooks;
    std::shared_ptr<IssueListChannel> m_channel;
    std::shared_ptr<IssueListChannel> m_stream;
    std::shared_ptr<IssueListChannel> m_changes = std::make_shared<IssueListChannel>();
    std::optional<QList<Issue>> m_copy;
};
