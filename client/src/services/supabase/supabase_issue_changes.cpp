/*
 * Writes issues through the edge function first and turns to the database itself when that
 * function gives no answer; a refusal from the function ends the operation instead. Creation from
 * a maintenance is the exception, as it goes straight to a database procedure. Because an
 * unanswered call may still have been carried out, the fallbacks are built around repeats: a new
 * issue keeps one id on both paths, and an approval is looked up before it is written again.
 * Adding an issue and the versioned write also queue a refresh of the live list, which the caller
 * does not wait for.
 */
#include "services/supabase/supabase_issue_service.h"

#include <QJsonArray>

#include "enums/enum_names.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/core/refusal_error.h"
#include "services/edge_function_service.h"
#include "services/saved_version.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/json_utils.h"
#include "utils/logger.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/uuid.h"

namespace {

// An absent amount goes out as an explicit null, so its key stays in the request and differs from
// an amount of 0.
QJsonValue issueOptionalAmount(const std::optional<double>& amount)
{
    return amount ? QJsonValue(*amount) : QJsonValue(QJsonValue::Null);
}

// Same rule as for amounts: no status gives null, a given one its name from enumName.
QJsonValue issueOptionalPayment(const std::optional<PaymentStatus>& status)
{
    return status ? QJsonValue(enumName(*status)) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Passes the issue by value, since the coroutine changes it and goes on using it after the caller
// has moved on.
OwnedTask<void> SupabaseIssueService::addIssue(Issue issue)
{
    // The id must be fixed before the first send. The function and the fallback then write the
    // same row, and a repeated send can be recognised by its own id further down.
    if (!issue.id)
        issue = issue.copyWith({.id = Uuid::v4()});
    const QJsonObject row = issue.toJson();
    // The error is kept rather than thrown at once, so that the refresh below is queued on success
    // and on failure alike.
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await call(QStringLiteral("createIssue"), row);
        const QJsonValue existing = reply.value(QLatin1String("existingIssueId"));
        if (EdgeFunctionService::isNoAnswerResult(reply)) {
            logError(QStringLiteral("Edge Function failed for addIssue, falling back to direct query: ") +
                     EdgeReply::errorText(reply));
            // the function may have stored it before its answer was lost: that row is the report
            QueryBuilder insert = m_client.from(QStringLiteral("issues"));
            // Keyed on the id, so a row the function has already stored does not become a second
            // issue.
            insert.upsert(row, QStringLiteral("id"), true);
            co_await insert.execute();
        } else if (reply.value(QLatin1String("isDuplicate")) == QJsonValue(true) && issue.id &&
                   existing == QJsonValue(*issue.id)) {
            // this very report, stored by an earlier send whose answer was lost
            logInfo(QStringLiteral("Issue stored by an earlier send: ") + *issue.id);
        } else if (reply.value(QLatin1String("isDuplicate")) == QJsonValue(true)) {
            // The server may name no existing id as a string; the message then carries this
            // placeholder word in its place.
            const QString duplicateOf = existing.isString() ? existing.toString() : QStringLiteral("bilinmiyor");
            logWarning(QStringLiteral("Duplicate issue detected: ") + duplicateOf);
            throw AppException(QStringLiteral("Bu ariza zaten bildirilmis. Issue ID: ") + duplicateOf);
        } else if (!EdgeReply::succeeded(reply)) {
            // The no-answer case was taken by the first branch, so what arrives here is a refusal
            // and ends in throwRefusal.
            throwEdgeFailure(reply);
        }
        logInfo(QStringLiteral("Added issue with ID: ") + issue.id.value_or(QString()));
    } catch (...) {
        failure = std::current_exception();
    }
    // Only queues the refresh: a failing read of the list cannot turn a stored issue into an error
    // for the caller.
    scheduleRefresh(QStringLiteral("Error refreshing stream after addition: "),
                    QStringLiteral("Stream manually refreshed after issue addition: "));
    if (failure) {
        logError(QStringLiteral("Error adding issue: "), failure);
        std::rethrow_exception(failure);
    }
}

// Calls the procedure directly, with no edge function before it and no fallback after it. The
// issue and its link to the maintenance travel in one call.
OwnedTask<Issue> SupabaseIssueService::createIssueFromMaintenance(Issue issue, QString maintenanceId,
                                                                    LinkType linkType)
{
    try {
        // An empty id counts as none here, so both an unset id and an empty one get a fresh UUID.
        const QString id = issue.id && !issue.id->isEmpty() ? *issue.id : Uuid::v4();
        const Issue created = issue.copyWith({.id = id});
        const QJsonObject arguments{{QStringLiteral("issue_data"), created.toJson()},
                                    {QStringLiteral("maintenance_id"), maintenanceId},
                                    {QStringLiteral("link_type"), toWire(linkType)}};
        co_await m_client.rpc(QStringLiteral("create_issue_from_maintenance"), arguments);
        logInfo(QStringLiteral("Created issue from maintenance: %1 (maintenance %2)").arg(id, maintenanceId));
        // This is the local copy that was sent, not a row read back, so values the database may
        // set itself are not in it.
        co_return created;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error creating issue from maintenance: "), e);
        throw;
    }
}

// Works in three stages: the function, then a look at the stored issue, then a direct update. The
// later stages run when the function gave no answer or the call threw, and the fallback stands
// after the inner handler because co_await is not allowed inside a catch block.
OwnedTask<void> SupabaseIssueService::approveIssue(QString issueId, IssueApproval approval)
{
    try {
        // A missing cost counts as 0 in the sum but is still sent as null: parts 120.50 with no
        // labour gives a total of 120.50 and a null laborCost.
        const double total = approval.partsCost.value_or(0) + approval.laborCost.value_or(0);
        std::optional<QJsonObject> refusal;
        try {
            const QJsonObject data{{QStringLiteral("issueId"), issueId},
                                   {QStringLiteral("partsCost"), issueOptionalAmount(approval.partsCost)},
                                   {QStringLiteral("laborCost"), issueOptionalAmount(approval.laborCost)},
                                   {QStringLiteral("paymentStatus"), issueOptionalPayment(approval.paymentStatus)},
                                   {QStringLiteral("managerRemarks"), Json::orNull(approval.managerRemarks)},
                                   {QStringLiteral("replacedPartsNotes"), Json::orNull(approval.replacedPartsNotes)},
                                   {QStringLiteral("totalCost"), total}};
            const QJsonObject reply = co_await call(QStringLiteral("approveIssue"), data);
            // A refusal is set aside instead of thrown, because the handler below would catch it
            // and start the fallback. The no-answer case is thrown on purpose, to reach that same
            // handler.
            if (!EdgeFunctionService::isNoAnswerResult(reply) && !EdgeReply::succeeded(reply))
                refusal = reply;
            else if (!EdgeReply::succeeded(reply))
                throwEdgeFailure(reply);
            else {
                logInfo(QStringLiteral("Issue approved successfully via edge function: ") + issueId);
                co_return;
            }
        } catch (const std::exception& e) {
            logError(QStringLiteral("Edge Function failed for approveIssue, falling back to direct query"), e);
        }
        // a refusal is the answer: only an unreachable function falls back
        if (refusal)
            throwEdgeFailure(*refusal);
        // An approval whose answer was lost may have gone through: found with
        // these figures, it is not made twice. Any other approved issue goes
        // on to the table, whose guard refuses a second approval.
        const Issue stored = co_await getIssueById(issueId);
        // Totals are compared with a tolerance because they are floating-point sums: 120.50
        // matches a stored 120.504 but not 120.51. The payment status is compared just when the
        // approval names one, so an approval without it matches on the total alone.
        if (stored.status == IssueStatus::resolved && stored.isManagerApproved.value_or(false) &&
            qAbs(stored.totalCost() - total) < 0.005 &&
            (!approval.paymentStatus || stored.paymentStatus == approval.paymentStatus)) {
            logInfo(QStringLiteral("Issue already approved before its answer was lost: ") + issueId);
            co_return;
        }
        // One stamp serves both date columns, so the approval date and the update time of this
        // write are equal.
        const QString stamp = DateTimeUtils::toIso(FirmTime::now());
        QJsonObject change{{QStringLiteral("status"), QStringLiteral("resolved")},
                           {QStringLiteral("updated_at"), stamp},
                           {QStringLiteral("is_manager_approved"), true},
                           {QStringLiteral("manager_approval_date"), stamp},
                           {QStringLiteral("total_cost"), total}};
        // From here on a column is written only when the approval carries its value; the others
        // keep what the table holds.
        if (approval.partsCost)
            change.insert(QStringLiteral("parts_cost"), *approval.partsCost);
        if (approval.laborCost)
            change.insert(QStringLiteral("labor_cost"), *approval.laborCost);
        if (approval.paymentStatus)
            change.insert(QStringLiteral("payment_status"), enumName(*approval.paymentStatus));
        if (approval.managerRemarks)
            change.insert(QStringLiteral("manager_remarks"), *approval.managerRemarks);
        if (approval.replacedPartsNotes)
            change.insert(QStringLiteral("replaced_parts_notes"), *approval.replacedPartsNotes);
        co_await updateIssue(issueId, change);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error approving issue: "), e);
        throw;
    }
}

// Follows the same pattern as approveIssue, with a refusal kept out of the inner handler's reach.
// Both costs are plain numbers here, so the total is their sum in every case. What differs is the
// version check, which applies when the caller says when its copy was read.
OwnedTask<void> SupabaseIssueService::updateApprovedIssueCosts(QString issueId, IssueCostChange change)
{
    try {
        const double total = change.partsCost + change.laborCost;
        std::optional<QJsonObject> refusal;
        try {
            QJsonObject data{{QStringLiteral("issueId"), issueId},
                                   {QStringLiteral("partsCost"), change.partsCost},
                                   {QStringLiteral("laborCost"), change.laborCost},
                                   {QStringLiteral("paymentStatus"), issueOptionalPayment(change.paymentStatus)},
                                   {QStringLiteral("managerRemarks"), Json::orNull(change.managerRemarks)},
                                   {QStringLiteral("replacedPartsNotes"), change.replacedPartsNotes},
                                   {QStringLiteral("totalCost"), total}};
            // Sent in UTC so the function can compare it with the issue's last update. Without
            // readAt the key is left out and the request names no expected version.
            if (change.readAt)
                data.insert(QStringLiteral("expectedUpdatedAt"), DateTimeUtils::toUtcIso(*change.readAt));
            const QJsonObject reply = co_await call(QStringLiteral("updateApprovedIssueCosts"), data);
            if (!EdgeFunctionService::isNoAnswerResult(reply) && !EdgeReply::succeeded(reply))
                refusal = reply;
            else if (!EdgeReply::succeeded(reply))
                throwEdgeFailure(reply);
            else {
                logInfo(QStringLiteral("Costs updated for resolved issue: ") + issueId);
                co_return;
            }
        } catch (const std::exception& e) {
            logError(QStringLiteral("Edge Function failed for updateApprovedIssueCosts, falling back to direct query"),
                     e);
        }
        // a refusal is the answer: only an unreachable function falls back
        if (refusal)
            throwEdgeFailure(*refusal);
        QJsonObject columns{{QStringLiteral("updated_at"), DateTimeUtils::toIso(FirmTime::now())},
                            {QStringLiteral("parts_cost"), change.partsCost},
                            {QStringLiteral("labor_cost"), change.laborCost},
                            {QStringLiteral("total_cost"), total},
                            {QStringLiteral("replaced_parts_notes"), change.replacedPartsNotes}};
        // Optional values join the update just when given, so leaving them out does not clear the
        // stored ones.
        if (change.paymentStatus)
            columns.insert(QStringLiteral("payment_status"), enumName(*change.paymentStatus));
        if (change.managerRemarks)
            columns.insert(QStringLiteral("manager_remarks"), *change.managerRemarks);
        // With a read time the write is conditional and an issue changed since then is refused;
        // without one the update goes through updateIssue by id alone.
        if (change.readAt)
            co_await writeIssueAtVersion(issueId, columns, *change.readAt);
        else
            co_await updateIssue(issueId, columns);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error updating costs for resolved issue: "), e);
        throw;
    }
}

// The table's write of a change made on a copy of the issue read at readAt
// (to the millisecond, as the copy holds it): an issue changed since keeps
// its values and the change is refused with the reason.
OwnedTask<void> SupabaseIssueService::writeIssueAtVersion(QString issueId, QJsonObject columns, QDateTime readAt)
{
    // The two bounds form a half-open window of one millisecond. A copy read as 10:00:00.123
    // matches a stored 10:00:00.123456 but not 10:00:00.124, whereas a plain equality would miss
    // the finer stored time. Check and write are one request, so no other change can slip between
    // them.
    QueryBuilder write = m_client.from(QStringLiteral("issues"));
    write.update(columns)
        .eq(QStringLiteral("id"), issueId)
        .gte(QStringLiteral("updated_at"), DateTimeUtils::toUtcIso(readAt))
        .lt(QStringLiteral("updated_at"), DateTimeUtils::toUtcIso(readAt.addMSecs(1)));
    // Asking for the ids of the written rows is how a miss is noticed: an update that matches
    // nothing comes back as an empty list.
    const QJsonArray written = co_await write.select(QStringLiteral("id")).rows();
    if (written.isEmpty()) {
        // Nothing was written, so this second read finds the reason to report. A row that can
        // still be read is reported as changed since the copy was made; no row means it is gone or
        // hidden from this user.
        const QJsonArray present =
            co_await m_client.from(QStringLiteral("issues")).select(QStringLiteral("id")).eq(QStringLiteral("id"), issueId).rows();
        if (!present.isEmpty())
            throw RefusalError(SavedVersion::changedLead +
                               QStringLiteral(" Değişiklikleriniz kaydedilmedi; güncel değerleri yükleyip yeniden kaydedin."));
        throw AppException(QStringLiteral("Arıza bulunamadı ya da değiştirme yetkiniz yok"));
    }
    scheduleRefresh(QStringLiteral("Error refreshing stream after update: "));
}

// The function is asked first, and its refusal is final. Only a missing answer leads to the
// procedure, which takes the same issue id.
OwnedTask<void> SupabaseIssueService::deleteIssueWithCascade(QString issueId)
{
    try {
        const QJsonObject data{{QStringLiteral("issueId"), issueId}};
        const QJsonObject reply = co_await call(QStringLiteral("deleteIssueWithCascade"), data);
        if (EdgeFunctionService::isNoAnswerResult(reply)) {
            logError(QStringLiteral("Edge Function failed for deleteIssueWithCascade, falling back to the procedure: ") +
                     EdgeReply::errorText(reply));
            // one statement: the linked rows go with the issue or not at all
            const QJsonObject arguments{{QStringLiteral("issue_id"), issueId}};
            co_await m_client.rpc(QStringLiteral("delete_issue_with_cascade"), arguments);
        } else if (!EdgeReply::succeeded(reply)) {
            throwEdgeFailure(reply);
        }
        // Reached after either path, since both failures leave by exception.
        logInfo(QStringLiteral("Deleted issue with cascade: ") + issueId);
    } catch (const RefusalError& e) {
        // This handler has to stand before the general one: a refusal keeps its type and its own
        // message, where the handler below would wrap it in a new text.
        logError(QStringLiteral("Error deleting issue with cascade: "), e);
        throw;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error deleting issue with cascade: "), e);
        throw MessageError(QStringLiteral("Arıza cascade silme işlemi başarısız oldu: ") + Logger::errorText(e));
    }
}
