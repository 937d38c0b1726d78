/*
 * Changes existing issues: general edits and resolutions go straight to the issues table or its
 * procedures, while status, pause and resume ask the edge function first and write the table
 * themselves when it gives no answer. updateIssue reads the issue, tries resolveWithCosts for a
 * change to resolved, and runs standardUpdate when that yields nothing; both finish by reading the
 * row back. A refusal from the edge function is an answer and is thrown to the caller, while a
 * missing answer leads to the direct write. Of these methods, updateIssue is the one that
 * schedules a refresh of the live list, on success and on failure alike.
 */
#include "services/supabase/supabase_issue_service.h"

#include "enums/enum_names.h"
#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/core/refusal_error.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/logger.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"

#include <QJsonDocument>

namespace {

// The current local time without a zone, as general issue writes stamp it.
QString issueLocalStamp()
{
    return DateTimeUtils::toIso(FirmTime::now());
}

// A cost of a resolution change: absent or null is 0, a number is kept,
// anything else fails the one-operation path.
double issueResolutionAmount(const QJsonObject& changes, const char* key)
{
    // A missing key reads as Undefined rather than Null, so both have to be tested to treat "not
    // given" and "given as null" alike.
    const QJsonValue v = changes.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return 0;
    if (!v.isDouble())
        throw AppException(QStringLiteral("%1 must be a number").arg(QLatin1String(key)));
    return v.toDouble();
}

// A key sent as null counts as not given here, so a null cannot clear a column through this
// helper. standardUpdate differs: it tests for the key alone and passes an explicit null on to the
// row.
QJsonValue issueGivenOr(const QJsonObject& changes, const char* key, const QJsonValue& fallback)
{
    const QJsonValue v = changes.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? fallback : v;
}

// Gives the payment status the issue already holds, or the fallback if it has none. The two
// resolution branches pass different fallbacks: the procedure call ends at "unpaid", the column
// update at null.
QJsonValue issuePaymentNameOr(const Issue& issue, const QJsonValue& fallback)
{
    return issue.paymentStatus ? QJsonValue(enumName(*issue.paymentStatus)) : fallback;
}

// The decoded checklist text; an empty text is none. Text that is not JSON fails.
QJsonValue issueDecodedChecklist(const QString& text)
{
    // Without this test an empty text would be wrapped to [], hold no element and fail below as
    // bad JSON.
    if (text.isEmpty())
        return QJsonValue(QJsonValue::Null);
    // wrapped so that any JSON value decodes
    QJsonParseError error{};
    // QJsonDocument takes an array or object at the top level, so a bare value needs the brackets:
    // true becomes [true] and decodes to its first element. The size check rejects text that
    // parses only because of the wrapping: 1,2 becomes [1,2] with two elements, and blanks alone
    // give none.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        throw AppException(QStringLiteral("FormatException: checklist state is not JSON: ") + text);
    return doc.array().first();
}

} // namespace

// Reads the row straight from the table after a write, so the caller gets the stored values rather
// than the ones it sent. The joined profile has to pass through withTechnicianName before
// Issue::fromJson.
OwnedTask<Issue> SupabaseIssueService::readBackIssue(QString issueId)
{
    const QJsonObject row = co_await m_client.from(QStringLiteral("issues"))
                                .select(kDetailSelect)
                                .eq(QStringLiteral("id"), issueId)
                                .single();
    co_return Issue::fromJson(withTechnicianName(row));
}

// A manager's resolution: one procedure call for a priced part list with a
// payment status, else an update of the cost columns and a status change.
// None when the path fails (the standard update then runs).
OwnedTask<std::optional<Issue>> SupabaseIssueService::resolveWithCosts(QString issueId, QJsonObject changes,
                                                                         Issue current)
{
    // Everything up to the end of the writes sits in this try, including the checks on the
    // amounts, so a malformed cost also ends in an empty result instead of an error for the
    // caller.
    try {
        const double parts = issueResolutionAmount(changes, "parts_cost");
        const double labour = issueResolutionAmount(changes, "labor_cost");
        // A given total wins over the sum, even if the two differ. With parts 120 and labour 80, a
        // missing or null total gives 200, while a given total of 150 is stored as 150.
        const double total = changes.contains(QLatin1String("total_cost")) && !changes.value("total_cost").isNull()
            ? issueResolutionAmount(changes, "total_cost")
            : parts + labour;
        const QString time = DateTimeUtils::toIso(FirmTime::now());
        const QString partsText = issueGivenOr(changes, "replaced_parts_notes", QStringLiteral("[]")).toString();
        // The part list is searched as plain text for the quoted key "price", not parsed. For
        // payment_status the presence of the key decides, so a null value still takes this branch
        // and is then filled from the issue or with "unpaid". The default list "[]" has no price
        // and goes to the column update.
        if (partsText.contains(QLatin1String("\"price\"")) && changes.contains(QLatin1String("payment_status"))) {
            // Remarks that are not given go to the procedure as null; unlike the column update
            // below, this branch does not fill in the ones the issue holds.
            const QJsonObject arguments{
                {QStringLiteral("p_issue_id"), issueId},
                {QStringLiteral("p_replaced_parts"), partsText},
                {QStringLiteral("p_parts_cost"), parts},
                {QStringLiteral("p_labor_cost"), labour},
                {QStringLiteral("p_total_cost"), total},
                {QStringLiteral("p_payment_status"),
                 issueGivenOr(changes, "payment_status", issuePaymentNameOr(current, QStringLiteral("unpaid")))},
                {QStringLiteral("p_manager_remarks"), issueGivenOr(changes, "manager_remarks", QJsonValue())}};
            co_await m_client.rpc(QStringLiteral("issue_update_with_parts"), arguments);
            logInfo(QStringLiteral("All updates including status performed in a single operation"));
        } else {
            // remarks that are not given keep the ones the issue holds
            const QJsonObject columns{
                {QStringLiteral("is_manager_approved"), issueGivenOr(changes, "is_manager_approved", true)},
                {QStringLiteral("manager_approval_date"), issueGivenOr(changes, "manager_approval_date", time)},
                {QStringLiteral("updated_at"), issueGivenOr(changes, "updated_at", time)},
                {QStringLiteral("parts_cost"), parts},
                {QStringLiteral("labor_cost"), labour},
                {QStringLiteral("total_cost"), total},
                {QStringLiteral("replaced_parts_notes"), partsText},
                {QStringLiteral("manager_remarks"),
                 issueGivenOr(changes, "manager_remarks",
                              current.managerRemarks ? QJsonValue(*current.managerRemarks) : QJsonValue())},
                {QStringLiteral("payment_status"),
                 issueGivenOr(changes, "payment_status", issuePaymentNameOr(current, QJsonValue()))},
            };
            // The costs and the status travel as two separate requests. If the status call fails,
            // the costs are already stored, and the standard update that follows writes the
            // caller's changes, status included, over them.
            co_await m_client.from(QStringLiteral("issues"))
                .update(columns)
                .eq(QStringLiteral("id"), issueId)
                .execute();
            const QJsonObject arguments{{QStringLiteral("issue_id"), issueId},
                                        {QStringLiteral("new_status"), QStringLiteral("resolved")}};
            co_await m_client.rpc(QStringLiteral("force_update_issue_status"), arguments);
        }
    } catch (const std::exception& e) {
        logError(QStringLiteral("Update operation failed: "), e);
        logInfo(QStringLiteral("Direct SQL approach failed, falling back to standard update"));
        co_return std::nullopt;
    }
    // The writes are done by now, so this try covers the reading alone. If it fails, the result is
    // still empty, and updateIssue sends the same changes once more through standardUpdate, which
    // does its own read back.
    try {
        co_return co_await readBackIssue(issueId);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Update operation failed: "), e);
        logInfo(QStringLiteral("Direct SQL approach failed, falling back to standard update"));
    }
    co_return std::nullopt;
}

// Writes the caller's changes as one table update. Apart from the two renamed keys, each key in
// changes is sent as a column name, so callers must use the table's own names.
OwnedTask<Issue> SupabaseIssueService::standardUpdate(QString issueId, QJsonObject changes, Issue current)
{
    QJsonObject row = changes;
    // take removes the old key while insert adds the new one, so photos does not reach the table
    // as a column. If both photos and images are given, the value of photos replaces the other.
    for (const auto& [from, to] : {std::pair{"photos", "images"}, std::pair{"resolution", "resolution_notes"}}) {
        if (row.contains(QLatin1String(from)))
            row.insert(QLatin1String(to), row.take(QLatin1String(from)));
    }
    // what the change does not name stays as it is
    if (!row.contains(QLatin1String("technician_id")) && current.technicianId)
        row.insert(QStringLiteral("technician_id"), *current.technicianId);
    if (!row.contains(QLatin1String("building_manager_id")) && current.buildingManagerId)
        row.insert(QStringLiteral("building_manager_id"), *current.buildingManagerId);
    if (!row.contains(QLatin1String("building_name")) && !current.buildingName.isEmpty())
        row.insert(QStringLiteral("building_name"), current.buildingName);
    // This replaces any updated_at the caller sent, whereas the column update in resolveWithCosts
    // keeps a given one.
    row.insert(QStringLiteral("updated_at"), issueLocalStamp());

    co_await m_client.from(QStringLiteral("issues")).update(row).eq(QStringLiteral("id"), issueId).execute();
    const Issue updated = co_await readBackIssue(issueId);
    logInfo(QStringLiteral("Database UPDATE operation successful for issue ID: ") + issueId);
    const QJsonValue wanted = row.value(QLatin1String("status"));
    // An update that leaves the row as it was need not raise an error, so the stored status is
    // compared with the requested one. A difference is logged and the row as stored is still
    // returned; the caller has to look at its status to notice.
    if (wanted.isString() && toWire(updated.status) != wanted.toString())
        logWarning(
            QStringLiteral("Update operation reported success but status did not change. Expected: %1, Actual: %2")
                .arg(wanted.toString(), toWire(updated.status)));
    co_return updated;
}

// Errors inside resolveWithCosts are logged there and do not reach the handlers below; those see
// failures of the first read and of standardUpdate. Each handler schedules the list refresh too,
// since a failed update may already have changed the row.
OwnedTask<Issue> SupabaseIssueService::updateIssue(QString issueId, QJsonObject changes)
{
    try {
        const Issue current = co_await getIssueById(issueId);
        std::optional<Issue> updated;
        // The comparison is with the exact text "resolved"; a change without a status yields
        // Undefined, which is not equal, and goes to the standard update.
        if (changes.value(QLatin1String("status")) == QJsonValue(QStringLiteral("resolved")))
            updated = co_await resolveWithCosts(issueId, changes, current);
        // (no co_await inside a conditional expression: GCC 12 miscompiles it)
        if (!updated)
            updated = co_await standardUpdate(issueId, changes, current);
        scheduleRefresh(QStringLiteral("Error refreshing stream after update: "));
        co_return Issue(*updated);
    } catch (const PostgrestException& e) {
        scheduleRefresh(QStringLiteral("Error refreshing stream after update: "));
        logError(QStringLiteral("Database error updating issue %1: %2 (code: %3, details: %4, hint: %5)")
                     .arg(issueId, e.message(), e.code(), e.details(), e.hint()));
        // The caller receives this sentence with the database message appended; the code, details
        // and hint stay in the log line above.
        const QString sentence =
            QStringLiteral("Arıza getirilirken veya güncellenirken bir veritabanı hatası oluştu: ") + e.message();
        // an issue not in the state the change acts on: the database's words reach the screen
        if (e.status() == 409)
            throw WrappedRefusal(sentence, e.message());
        throw MessageError(sentence);
    } catch (const std::exception& e) {
        scheduleRefresh(QStringLiteral("Error refreshing stream after update: "));
        logError(QStringLiteral("Unexpected error updating issue ") + issueId, e);
        throw;
    }
}

// Starts the work without the edge function: first a table update, then a procedure if that
// throws. A finished update does not prove that a row changed, so updateStatus reads the issue
// again afterwards.
OwnedTask<void> SupabaseIssueService::statusFallback(QString issueId)
{
    // Taken once, so that both attempts, and both time columns within each, carry the same moment.
    const QString stamp = issueLocalStamp();
    try {
        const QJsonObject columns{{QStringLiteral("status"), QStringLiteral("inProgress")},
                                  {QStringLiteral("updated_at"), stamp},
                                  {QStringLiteral("start_time"), stamp}};
        co_await m_client.from(QStringLiteral("issues")).update(columns).eq(QStringLiteral("id"), issueId).execute();
        co_return;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Standard update failed, trying direct SQL query: "), e);
    }
    // C++ does not allow co_await inside a catch handler, so the second attempt stands after it
    // and is reached when the first one threw. An error here goes on to the caller.
    const QJsonObject arguments{{QStringLiteral("issue_id"), issueId},
                                {QStringLiteral("new_status"), QStringLiteral("inProgress")},
                                {QStringLiteral("new_updated_at"), stamp},
                                {QStringLiteral("new_start_time"), stamp}};
    co_await m_client.rpc(QStringLiteral("direct_update_issue_status"), arguments);
}

OwnedTask<void> SupabaseIssueService::updateStatus(QString issueId, IssueStatus)
{
    try {
        // Holds a refusal until the inner try has ended. Thrown inside it, the refusal would be
        // caught by the handler meant for failed calls, and the table would be written in spite of
        // it.
        std::optional<QJsonObject> refusal;
        try {
            const QJsonObject data{{QStringLiteral("issueId"), issueId},
                                   {QStringLiteral("status"), QStringLiteral("inProgress")},
                                   {QStringLiteral("startTime"), issueLocalStamp()}};
            const QJsonObject reply = co_await call(QStringLiteral("updateIssueStatus"), data);
            // Three outcomes: a refusal is stored, a reply without an answer is thrown so that the
            // handler below logs it and the fallback runs, and a success returns at once without
            // the check at the end.
            if (!EdgeFunctionService::isNoAnswerResult(reply) && !EdgeReply::succeeded(reply))
                refusal = reply;
            else if (!EdgeReply::succeeded(reply))
                throwEdgeFailure(reply);
            else {
                logInfo(QStringLiteral("Updated status for issue: %1 to Devam Ediyor via edge function").arg(issueId));
                co_return;
            }
        } catch (const std::exception& e) {
            logError(QStringLiteral("Edge Function failed for updateStatus, falling back to direct query"), e);
        }
        // a refusal is the answer: only an unreachable function falls back
        if (refusal)
            throwEdgeFailure(*refusal);
        co_await statusFallback(issueId);
        logInfo(QStringLiteral("Updated status for issue: %1 to Devam Ediyor via direct update").arg(issueId));
        // This read must follow the fallback write, as it is what tells a started issue from one
        // whose row stayed as it was.
        const Issue check = co_await getIssueById(issueId);
        // a row the table rules kept unchanged is no start of the work
        if (check.status != IssueStatus::inProgress)
            throw AppException(QStringLiteral("Status update verification failed. Expected: inProgress, Got: ") +
                               toWire(check.status));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error updating issue status: "), e);
        throw;
    }
}

OwnedTask<void> SupabaseIssueService::pauseIssue(QString issueId, QString checklistState)
{
    try {
        // Decoding comes before any request, so text that is not JSON fails the pause with nothing
        // sent or written.
        const QJsonValue state = issueDecodedChecklist(checklistState);
        // An empty checklist goes to the function as an empty object, while the table write below
        // stores the null itself.
        const QJsonObject data{{QStringLiteral("issueId"), issueId},
                               {QStringLiteral("checklistState"), state.isNull() ? QJsonValue(QJsonObject()) : state}};
        const QJsonObject reply = co_await call(QStringLiteral("pauseIssue"), data);
        if (EdgeReply::succeeded(reply)) {
            logInfo(QStringLiteral("Issue paused successfully: ") + issueId);
            co_return;
        }
        // With no inner try here, a refusal goes straight to the outer handler and on to the
        // caller. An exception thrown by the call does the same, so the table write is reached
        // solely through a reply that reports no answer.
        if (!EdgeFunctionService::isNoAnswerResult(reply))
            throwEdgeFailure(reply);
        logError(QStringLiteral("Edge Function failed for pauseIssue, falling back to direct query: ") +
                 EdgeReply::errorText(reply));
        const QString stamp = issueLocalStamp();
        const QJsonObject columns{{QStringLiteral("status"), QStringLiteral("paused")},
                                  {QStringLiteral("paused_checklist_state"), state},
                                  {QStringLiteral("last_paused_at"), stamp},
                                  {QStringLiteral("updated_at"), stamp}};
        // Asking for the id makes the update return the rows it changed; an empty array is then
        // the sign that nothing was paused.
        const QJsonArray written = co_await m_client.from(QStringLiteral("issues"))
                                       .update(columns)
                                       .eq(QStringLiteral("id"), issueId)
                                       .select(QStringLiteral("id"))
                                       .rows();
        // the row rules keep a row the caller may not change, without an error
        if (written.isEmpty())
            throw AppException(QStringLiteral("Arıza duraklatılamadı (bulunamadı ya da yetki yok)"));
        logInfo(QStringLiteral("Issue paused successfully: ") + issueId);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error pausing issue: "), e);
        throw;
    }
}

OwnedTask<void> SupabaseIssueService::resumeIssue(QString issueId)
{
    try {
        // As in updateStatus, the refusal is carried out of the inner try, whose handler would
        // otherwise take it for a failed call and go on to the table.
        std::optional<QJsonObject> refusal;
        try {
            const QJsonObject data{{QStringLiteral("issueId"), issueId}};
            const QJsonObject reply = co_await call(QStringLiteral("resumeIssue"), data);
            if (!EdgeFunctionService::isNoAnswerResult(reply) && !EdgeReply::succeeded(reply))
                refusal = reply;
            else if (!EdgeReply::succeeded(reply))
                throwEdgeFailure(reply);
            else {
                logInfo(QStringLiteral("Issue resumed successfully: ") + issueId);
                co_return;
            }
        } catch (const std::exception& e) {
            logError(QStringLiteral("Edge Function failed for resumeIssue, falling back to direct query"), e);
        }
        // a refusal is the answer: the table would refuse the same
        if (refusal)
            throwEdgeFailure(*refusal);
        const QString stamp = issueLocalStamp();
        // The saved checklist has to be read before the update, because the same update clears the
        // column that holds it.
        const Issue issue = co_await getIssueById(issueId);
        QJsonObject columns{{QStringLiteral("status"), QStringLiteral("inProgress")},
                            {QStringLiteral("last_paused_at"), QJsonValue()},
                            {QStringLiteral("updated_at"), stamp}};
        // Moves the paused checklist back to the current one in a single write, so it is not lost
        // between two steps. Without a saved state neither column is sent, and the current
        // checklist keeps its value.
        if (issue.pausedChecklistState) {
            columns.insert(QStringLiteral("current_checklist_state"), *issue.pausedChecklistState);
            columns.insert(QStringLiteral("paused_checklist_state"), QJsonValue());
        }
        co_await m_client.from(QStringLiteral("issues")).update(columns).eq(QStringLiteral("id"), issueId).execute();
        logInfo(QStringLiteral("Issue resumed successfully: ") + issueId);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error resuming issue: "), e);
        throw;
    }
}
