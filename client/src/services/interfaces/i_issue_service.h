#pragma once

#include "enums/issue_status.h"
#include "enums/link_type.h"
#include "enums/payment_status.h"
#include "models/issue.h"
#include "models/issue_maintenance_link.h"
#include "services/core/base_service.h"
#include "utils/broadcast_channel.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Filters of the resolved-issue list; each applies only when given (and not empty).
struct ResolvedIssueFilter {
    std::optional<QString> category;
    std::optional<QString> elevatorId;
    std::optional<QDateTime> endDate;
    std::optional<QDateTime> startDate;
    std::optional<QString> technicianId;
    bool urgentOnly = false;
};

// A range of the resolved issues in the history's order: its filters, its
// search (the text, case aside, in the title, description, building name,
// elevator id, resolution notes or technician name) and its sort ("date",
// "technician", "building"; anything else keeps the newest first).
struct ResolvedIssuePageQuery {
    ResolvedIssueFilter filter;
    QString search;
    QString orderBy;
    bool ascending = false;
    int offset = 0;
    int limit = 50;
    // Also what the technician and category filters offer over every issue the filters let through.
    bool choices = false;
};

// A range of the open issues in the active list's order: its status (the
// in-progress issues with the paused ones), the filters dated by the report
// time, the search and the sorts as the history's.
struct OpenIssuePageQuery : ResolvedIssuePageQuery {
    IssueStatus status = IssueStatus::faulty;
};

// Issues read for a list: the rows, the count of every row of the list, and
// what its technician and category filters offer when the server drew it from
// more issues than it sent: stand-ins carrying a technician or a category
// only, in an order whose choices are those of the issues themselves.
struct IssueListRead {
    QList<Issue> issues;
    int total = 0;
    std::optional<QList<Issue>> choiceRows;
};

// A manager's approval of a resolution; what is not given is sent as null.
struct IssueApproval {
    std::optional<double> laborCost;
    std::optional<QString> managerRemarks;
    std::optional<double> partsCost;
    std::optional<PaymentStatus> paymentStatus;
    std::optional<QString> replacedPartsNotes;
};

// A later correction of an approved issue's costs.
struct IssueCostChange {
    std::optional<QString> managerRemarks;
    std::optional<PaymentStatus> paymentStatus;
    QString replacedPartsNotes;
    double laborCost = 0;
    double partsCost = 0;
    // the version of the issue the costs were entered on: an issue changed
    // since is not written over (refused with the reason)
    std::optional<QDateTime> readAt;
};

using IssueListChannel = BroadcastChannel<QList<Issue>>;

// Issues in the backend: reads, the live issue list, the technician's work
// steps, creation, approval, cost changes and deletion.
class IIssueService : public BaseService {
public:
    // The live issue list (lists of issues, or errors); never closed.
    virtual std::shared_ptr<IssueListChannel> issueStream() = 0;

    virtual OwnedTask<QList<Issue>> getAllIssues() = 0;
    virtual OwnedTask<Issue> getIssueById(QString issueId) = 0;
    virtual OwnedTask<QList<Issue>> getIssuesByBuilding(QString buildingId) = 0;
    virtual OwnedTask<QList<Issue>> getIssueHistory(QString elevatorId) = 0;
    virtual OwnedTask<QList<Issue>> getTechnicianIssues(QString technicianId) = 0;
    virtual OwnedTask<QList<Issue>> getResolvedIssuesFiltered(ResolvedIssueFilter filter) = 0;
    virtual OwnedTask<IssueListRead> getResolvedIssuePage(ResolvedIssuePageQuery query) = 0;
    // A range of the issues an open-issue list can show (not archived,
    // neither resolved nor waiting for approval), with the count of all and,
    // when asked, the filters' choices over every issue.
    virtual OwnedTask<IssueListRead> getOpenIssues(OpenIssuePageQuery query) = 0;
    virtual OwnedTask<int> getActiveIssueCount() = 0;
    virtual OwnedTask<QList<Issue>> getIssuesLinkedToMaintenance(QString maintenanceId) = 0;
    virtual OwnedTask<QList<IssueMaintenanceLink>> getMaintenanceLinks(QString issueId) = 0;

    // changes: issues columns (snake_case) and their new values.
    virtual OwnedTask<Issue> updateIssue(QString issueId, QJsonObject changes) = 0;
    // Work starts: the only status callers pass is in progress.
    virtual OwnedTask<void> updateStatus(QString issueId, IssueStatus status) = 0;
    // checklistState: JSON text, may be empty.
    virtual OwnedTask<void> pauseIssue(QString issueId, QString checklistState) = 0;
    virtual OwnedTask<void> resumeIssue(QString issueId) = 0;

    virtual OwnedTask<void> addIssue(Issue issue) = 0;
    // The issue as created, with its id.
    virtual OwnedTask<Issue> createIssueFromMaintenance(Issue issue, QString maintenanceId, LinkType linkType) = 0;
    virtual OwnedTask<void> approveIssue(QString issueId, IssueApproval approval) = 0;
    virtual OwnedTask<void> updateApprovedIssueCosts(QString issueId, IssueCostChange change) = 0;
    virtual OwnedTask<void> deleteIssueWithCascade(QString issueId) = 0;
};
