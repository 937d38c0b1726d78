#include "functions/function_support.h"
#include "functions/all_functions.h"
#include "functions/sql_json.h"
#include "outbox/message_templates.h"
#include "outbox/outbox.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>

namespace backend::functions {

namespace issue_actions {

const QSet<QString> kIssueStaff{QStringLiteral("manager"), QStringLiteral("technician")};
const QSet<QString> kIssueManagers{QStringLiteral("manager")};

// An issue row as the program reads it, with its elevator's serial number,
// address and district under the keys the issue record takes them from.
const QByteArray kIssueRows =
    "SELECT i.*, e.serial_number AS _elevator_serial_number, e.address AS _elevator_address, "
    "e.district AS _elevator_district "
    "FROM public.issues i LEFT JOIN public.elevators e ON e.id = i.elevator_id";

QString issueStatusOf(const QJsonObject& data, const char* key)
{
    const QString status = requiredText(data, key);
    static const QStringList known{"reported", "inProgress", "paused", "PendingApproval", "resolved"};
    if (!known.contains(status))
        refuse(QStringLiteral("Unknown issue status: %1").arg(status));
    return status;
}

std::optional<QString> paymentStatusOf(const QJsonObject& data)
{
    const std::optional<QString> status = optionalText(data, "paymentStatus");
    if (status && !QStringList{"free", "paid", "unpaid"}.contains(*status))
        refuse(QStringLiteral("Unknown payment status: %1").arg(*status));
    return status;
}

QJsonObject issueOrNotFound(const std::optional<QJsonObject>& row)
{
    if (!row)
        refuse(QStringLiteral("Arıza bulunamadı"));
    return *row;
}

QJsonObject issuesReply(FunctionCall& call, const QByteArray& where, const PgParams& params,
                        const QByteArray& order = "i.reported_at DESC")
{
    return success({{"issues", callerRows(call, kIssueRows + where + " ORDER BY " + order, params)}});
}

QJsonObject getAllIssues(FunctionCall& call)
{
    return issuesReply(call, {}, {});
}

QJsonObject getIssue(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "issueId");
    return success({{"issue", issueOrNotFound(callerRow(call, kIssueRows + " WHERE i.id = $1::uuid", {id.toUtf8()}))}});
}

QJsonObject getIssuesByBuilding(FunctionCall& call)
{
    const QString building = requiredUuid(call.data, "buildingId");
    return issuesReply(call, " WHERE e.building_id = $1::uuid", {building.toUtf8()});
}

QJsonObject getIssueHistory(FunctionCall& call)
{
    return issuesReply(call, " WHERE i.elevator_id = $1", {requiredText(call.data, "elevatorId").toUtf8()});
}

QJsonObject getIssuesByTechnician(FunctionCall& call)
{
    const QString technician = requiredUuid(call.data, "technicianId");
    return issuesReply(call, " WHERE i.technician_id = $1::uuid AND NOT i.is_archived AND i.status <> 'resolved'",
                       {technician.toUtf8()});
}


// What the technician and category filters of a list offer, from the issues
// where lets through, in a list's order newest first by `newest`: each
// technician (id, name) with the instants of its newest and its oldest issue,
// each category in the order of its newest issue. An SQL expression of jsonb.
QByteArray issueChoicesSql(const QByteArray& where, const QByteArray& newest)
{
    return "(WITH r AS (SELECT i.technician_id::text AS tid, i.technician_name AS tname, i.fault_category AS cat, " +
           newest + " AS at FROM public.issues i" + where + ") "
           "SELECT jsonb_build_object("
           "'technicians', coalesce((SELECT jsonb_agg(jsonb_build_array(t.tid, t.tname, t.f, t.l) ORDER BY t.f DESC) FROM "
           "(SELECT tid, tname, extract(epoch FROM max(at)) AS f, extract(epoch FROM min(at)) AS l FROM r "
           "WHERE tid IS NOT NULL AND tname IS NOT NULL GROUP BY tid, tname) t), '[]'::jsonb), "
           "'categories', coalesce((SELECT jsonb_agg(c.cat ORDER BY c.f DESC) FROM "
           "(SELECT cat, max(at) AS f FROM r WHERE cat <> '' GROUP BY cat) c), '[]'::jsonb)))";
}

QJsonObject issueChoices(FunctionCall& call, const QByteArray& where, const PgParams& params, const QByteArray& newest)
{
    return jsonAsCaller(call, "SELECT " + issueChoicesSql(where, newest) + "::text", params).toObject();
}

// The search of the issue lists: the text, case aside, in any text they search.
void addIssueSearch(const QJsonObject& data, QByteArray& where, PgParams& params)
{
    const QString search = optionalText(data, "search").value_or(QString());
    if (search.isEmpty())
        return;
    params.append(containsPattern(search));
    const QByteArray q = "$" + QByteArray::number(params.size());
    QList<QByteArray> any;
    for (const char* field : {"i.title", "i.description", "i.building_name", "i.elevator_id", "i.resolution_notes",
                              "i.technician_name"})
        any.append(QByteArray(field) + " ILIKE " + q);
    where += " AND (" + any.join(" OR ") + ")";
}

// The filters both issue lists share; each applies only when given. The
// dates as the program filters its lists: the end date is the picked day's
// midnight, and the whole of that day counts.
void addIssueFilters(const QJsonObject& data, const QByteArray& when, QByteArray& where, PgParams& params)
{
    const auto add = [&](const QByteArray& condition, const std::optional<QString>& value) {
        if (!value || value->isEmpty())
            return;
        params.append(value->toUtf8());
        where += " AND " + QByteArray(condition).replace("$?", "$" + QByteArray::number(params.size()));
    };
    add("i.elevator_id = $?", optionalText(data, "elevatorId"));
    add("i.technician_id::text = $?", optionalText(data, "technicianId"));
    add(when + " >= firm.instant($?)", optionalText(data, "startDate"));
    add(when + " <= firm.instant($?) + interval '1 day'", optionalText(data, "endDate"));
    add("i.fault_category = $?", optionalText(data, "category"));
    if (optionalFlag(data, "urgentOnly", false))
        where += " AND coalesce(i.is_urgent, i.severity IN ('high', 'critical'))";
}

// A range of the issues `where` lets through in a list's sort (`sorts` by
// name; another keeps `newest`), ties by `newest` then the id, with their
// elevators, and the count of all when asked.
void addIssueRange(FunctionCall& call, QJsonObject& reply, const QByteArray& where, const PgParams& params,
                   const QHash<QString, QByteArray>& sorts, const QByteArray& newest)
{
    const QString orderBy = optionalText(call.data, "orderBy").value_or(QString());
    QByteArray order = newest;
    if (sorts.contains(orderBy))
        order = sorts.value(orderBy) + (optionalFlag(call.data, "ascending", false) ? " ASC, " : " DESC, ") + newest;
    const qint64 limit = std::clamp<qint64>(optionalWhole(call.data, "limit").value_or(50), 1, 1000);
    const qint64 offset = std::max<qint64>(0, optionalWhole(call.data, "offset").value_or(0));
    // the range's ids in order first, then only their rows with their elevators
    const QByteArray range = "(SELECT i.id FROM public.issues i" + where + " ORDER BY " + order + ", i.id LIMIT " +
                             QByteArray::number(limit) + " OFFSET " + QByteArray::number(offset) + ")";
    reply.insert("issues", callerRows(call, kIssueRows + " WHERE i.id IN " + range + " ORDER BY " + order + ", i.id",
                                      params));
    if (optionalFlag(call.data, "count", false))
        reply.insert("totalCount",
                     callerExec(call, "SELECT count(*) FROM public.issues i" + where, params).scalar().toLongLong());
}

// The statuses the program reads as in progress (the list's "in progress"
// shows the paused ones too); every other open status reads as faulty.
const QByteArray kInProgressStatuses =
    "('inProgress', 'in_progress', 'waitingParts', 'waiting_parts', 'pendingParts', 'approved')";

// The open issues: not archived and neither resolved nor waiting for approval,
// as the program reads their statuses, newest first; their filters offer
// what every issue the caller may see carries, as they did over every issue.
// With a limit, a range of them in the active list's order: its status
// ("faulty", "inProgress", "paused"), filters, search and sort, with the
// count of all and, when asked, the filters' choices. Without one, all of
// them built by the database, without the elevator's serial number, address
// and district.
QJsonObject getOpenIssues(FunctionCall& call)
{
    const QByteArray open = " WHERE NOT i.is_archived "
                            "AND i.status NOT IN ('resolved', 'closed', 'pendingApproval', 'PendingApproval')";
    if (!call.data.contains("limit")) {
        rawReplyAsCaller(call, "SELECT json_build_object('success', true, 'issues', "
                               "(SELECT coalesce(json_agg(row_to_json(i) ORDER BY i.reported_at DESC, i.id), "
                               "'[]'::json) FROM public.issues i" + open + "), "
                               "'choices', " +
                                   issueChoicesSql({}, "i.reported_at") + ")::text");
        return {};
    }
    QByteArray where = open;
    const std::optional<QString> status = optionalText(call.data, "status");
    if (status == QLatin1String("faulty"))
        where += " AND i.status NOT IN " + kInProgressStatuses + " AND i.status <> 'paused'";
    else if (status == QLatin1String("inProgress"))
        where += " AND (i.status IN " + kInProgressStatuses + " OR i.status = 'paused')";
    else if (status == QLatin1String("paused"))
        where += " AND i.status = 'paused'";
    else if (status)
        refuse(QStringLiteral("Unknown issue status: %1").arg(*status));
    PgParams params;
    addIssueFilters(call.data, "i.reported_at", where, params);
    addIssueSearch(call.data, where, params);
    QJsonObject reply;
    if (optionalFlag(call.data, "choices", false))
        reply.insert("choices", issueChoices(call, {}, {}, "i.reported_at"));
    // the active list's sorts: an issue without a technician's name sorts as "Bilinmeyen"
    static const QHash<QString, QByteArray> sorts{
        {"date", "i.reported_at"},
        {"technician", "coalesce(nullif(i.technician_name, ''), 'Bilinmeyen') COLLATE \"C\""},
        {"building", "coalesce(i.building_name, '') COLLATE \"C\""}};
    addIssueRange(call, reply, where, params, sorts, "i.reported_at DESC");
    return success(reply);
}

// Resolved issues; each filter applies only when given, dated by the end
// time, else the report time. With a limit, a range of them in the history's
// order (its search and sort), with the count of all and, when asked, the
// choices of its filters.
QJsonObject getResolvedIssues(FunctionCall& call)
{
    QByteArray where = " WHERE i.status = 'resolved'";
    PgParams params;
    addIssueFilters(call.data, "coalesce(i.end_time, i.reported_at)", where, params);
    const QByteArray instant = "coalesce(i.end_time, i.resolved_at, i.reported_at)";
    const QByteArray newest = instant + " DESC";
    if (!call.data.contains("limit"))
        return issuesReply(call, where, params, newest);

    QJsonObject reply;
    if (optionalFlag(call.data, "choices", false))
        reply.insert("choices", issueChoices(call, where, params, instant));
    addIssueSearch(call.data, where, params);
    // the history's sorts, ties newest first; another keeps the newest first
    static const QHash<QString, QByteArray> sorts{
        {"date", "coalesce(i.end_time, i.reported_at)"},
        {"technician", "coalesce(i.technician_name, 'Bilinmeyen') COLLATE \"C\""},
        {"building", "coalesce(i.building_name, '') COLLATE \"C\""}};
    addIssueRange(call, reply, where, params, sorts, newest);
    return success(reply);
}

QJsonObject getActiveIssueCount(FunctionCall& call)
{
    const PgResult r = callerExec(call, "SELECT count(*) FROM public.issues i "
                                        "WHERE NOT i.is_archived AND i.status NOT IN ('resolved', 'closed')");
    return success({{"count", r.scalar().toLongLong()}});
}

// An update of one issue as the caller; the issue as stored afterwards.
QJsonObject updateIssueRow(FunctionCall& call, const QByteArray& assignments, PgParams params)
{
    const QString id = requiredUuid(call.data, "issueId");
    params.prepend(id.toUtf8());
    // a change made on a copy the issue has left behind writes nothing
    const PgResult r = callerRunAtVersion(call, "issues", id,
                                          {{"UPDATE public.issues i SET " + assignments +
                                                ", updated_at = now() WHERE i.id = $1::uuid RETURNING to_jsonb(i.*)::text",
                                            params}})
                           .front();
    if (r.rows() == 0)
        refuse(QStringLiteral("Arıza bulunamadı"));
    return QJsonDocument::fromJson(r.value(0, 0)).object();
}

QJsonObject updateIssueStatus(FunctionCall& call)
{
    const QString status = issueStatusOf(call.data, "status");
    const QJsonObject issue = updateIssueRow(call, "status = $2, start_time = coalesce(firm.instant($3), i.start_time, now())",
                                        {status.toUtf8(), textParam(optionalText(call.data, "startTime"))});
    return success({{"issue", issue}});
}

// A faulty issue goes into work, started now. An unassigned issue becomes the
// caller's. A technician starts only inside his on-site session on the issue's
// elevator (the issues' guard refuses otherwise).
QJsonObject startIssueSession(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "issueId");
    const PgResult r = callerExecOrRefuse(call,
                                  "UPDATE public.issues i SET status = 'inProgress', "
                                  "start_time = now(), updated_at = now(), "
                                  "technician_id = coalesce(i.technician_id, $2::uuid) "
                                  "WHERE i.id = $1::uuid AND i.status = 'reported' RETURNING to_jsonb(i.*)::text",
                                  {id.toUtf8(), actorParam(call)});
    if (r.rows() == 0) {
        const std::optional<QJsonObject> current =
            callerRow(call, "SELECT i.status FROM public.issues i WHERE i.id = $1::uuid", {id.toUtf8()});
        // still faulty: the row rule kept the caller from someone else's issue
        if (issueOrNotFound(current).value("status").toString() == QLatin1String("reported"))
            refuse(QStringLiteral("Bu arıza size atanmamış"));
        refuse(QStringLiteral("Yalnızca arızalı durumdaki bir arıza çalışmaya alınabilir"));
    }
    return success({{"issue", QJsonDocument::fromJson(r.value(0, 0)).object()}});
}

QJsonObject pauseIssue(FunctionCall& call)
{
    const QJsonValue state = call.data.value("checklistState");
    const QJsonObject issue = updateIssueRow(call,
                                        "status = 'paused', paused_checklist_state = $2::jsonb, last_paused_at = now()",
                                        {state.isUndefined() || state.isNull() ? PgParam() : jsonParam(state)});
    return success({{"issue", issue}});
}

QJsonObject resumeIssue(FunctionCall& call)
{
    const QJsonObject issue = updateIssueRow(call,
                                        "status = 'inProgress', last_paused_at = NULL, "
                                        "current_checklist_state = coalesce(i.paused_checklist_state, "
                                        "i.current_checklist_state), paused_checklist_state = NULL",
                                        {});
    return success({{"issue", issue}});
}

// The same report sent again (a retry after a lost reply carries the id it
// was given) is a duplicate: nothing is stored, and the reply names the
// stored one. A second fault of the elevator is a new issue, whatever its
// title.
QJsonObject createIssue(FunctionCall& call)
{
    const QJsonObject row = call.data;
    requiredText(row, "elevator_id");
    const std::optional<QString> id = optionalText(row, "id");
    if (id && QUuid::fromString(*id).isNull())
        refuse(QStringLiteral("id is not a valid id"));
    CallerTransaction tx(call);
    if (id)
        holdCreate(call, "issues", *id);
    const std::optional<QJsonObject> existing =
        id ? callerRow(call, "SELECT i.id FROM public.issues i WHERE i.id = $1::uuid", {id->toUtf8()}) : std::nullopt;
    if (existing) {
        const QString existingId = existing->value("id").toString();
        return QJsonObject{{"success", false},
                           {"isDuplicate", true},
                           {"existingIssueId", existingId},
                           {"error", QStringLiteral("Bu arıza zaten bildirilmiş: %1").arg(existingId)}};
    }
    const PgResult r = callerExec(call, "SELECT logic.insert_issue_row($1::jsonb)::text",
                                  {QJsonDocument(row).toJson(QJsonDocument::Compact)});
    tx.commit();
    return success({{"issue", QJsonDocument::fromJson(r.scalar()).object()}});
}

// Tells the building's manager by SMS that the repair's cost was approved,
// with the amount, when SMS sending and the "Arıza Onaylama" kind are on and
// the customer wants SMS.
void queueApprovalSms(FunctionCall& call, const QJsonObject& issue)
{
    const QString kind = QStringLiteral("sms_issue_approval");
    const std::optional<QJsonObject> customer = jsonRow(
        call.db,
        "SELECT p.name, p.phone, b.name AS building, coalesce(nullif(e.custom_label, ''), nullif(e.name, ''), "
        "nullif(e.elevator_code, ''), nullif(e.serial_number, ''), e.id) AS elevator "
        "FROM public.issues i JOIN public.elevators e ON e.id = i.elevator_id "
        "JOIN public.buildings b ON b.id = e.building_id "
        "JOIN public.profiles p ON p.id = coalesce(i.building_manager_id, b.manager_id) "
        "WHERE i.id = $1::uuid AND p.sms_notification AND coalesce(p.phone, '') <> ''",
        {issue.value("id").toString().toUtf8()});
    // the master switch and the kind's switch of the messaging settings
    if (!customer || !outbox::messageKindEnabled(call.db, kind))
        return;
    const std::optional<outbox::StoredTemplate> stored = outbox::storedTemplate(call.db, kind);
    QString text = outbox::renderTemplate(
        stored && !stored->content.isEmpty()
            ? stored->content
            : QStringLiteral("Sayın {{customerName}}, {{buildingName}} binasındaki {{elevatorName}} asansörünün arıza "
                             "giderme maliyeti onaylanmıştır."),
        {{"customerName", customer->value("name")},
         {"buildingName", customer->value("building")},
         {"elevatorName", customer->value("elevator")}});
    const double total = issue.value("total_cost").toDouble();
    if (total > 0)
        text += QStringLiteral(" Tutar: %1 ₺").arg(QString::number(total, 'f', 2));
    outbox::send(call.db, {outbox::Message::Channel::Sms, customer->value("phone").toString(), QString(), text,
                           QJsonObject{{"issue_id", issue.value("id")}}});
}

// The costs of an approval or a later correction: the total is always parts
// plus labour; remarks, payment status and parts notes not given keep what
// the issue holds.
PgParams issueCostParams(FunctionCall& call, bool freeCostsNothing = false)
{
    // an approved free repair costs nothing, whatever was left in the fields
    const bool free = freeCostsNothing && paymentStatusOf(call.data) == QStringLiteral("free");
    const double parts = free ? 0 : optionalNumber(call.data, "partsCost").value_or(0);
    const double labour = free ? 0 : optionalNumber(call.data, "laborCost").value_or(0);
    return {QByteArray::number(parts, 'g', 17), QByteArray::number(labour, 'g', 17),
            QByteArray::number(parts + labour, 'g', 17), textParam(paymentStatusOf(call.data)),
            textParam(optionalText(call.data, "managerRemarks")), textParam(optionalText(call.data, "replacedPartsNotes"))};
}

const QByteArray kIssueCostAssignments = "parts_cost = $2::numeric, labor_cost = $3::numeric, total_cost = $4::numeric, "
                                    "payment_status = coalesce($5, i.payment_status), "
                                    "manager_remarks = coalesce($6, i.manager_remarks), "
                                    "replaced_parts_notes = coalesce($7, i.replaced_parts_notes)";

// Only an issue waiting for approval is approved (the issues' guard refuses
// any other, on every path, with its present state). The costs, the parts
// and their stored rows (which the parts list replaces in the same
// transaction) are written together; the reply is the issue as stored.
QJsonObject approveIssue(FunctionCall& call)
{
    CallerTransaction tx(call);
    const QJsonObject approved = updateIssueRow(call,
                                                kIssueCostAssignments +
                                                    ", status = 'resolved', is_manager_approved = true, "
                                                    "manager_approval_date = now(), resolved_at = coalesce(i.resolved_at, now())",
                                                issueCostParams(call, true));
    const QJsonObject issue = issueOrNotFound(
        callerRow(call, kIssueRows + " WHERE i.id = $1::uuid", {approved.value("id").toString().toUtf8()}));
    tx.commit();
    queueApprovalSms(call, approved);
    return success({{"issue", issue}});
}

QJsonObject updateApprovedIssueCosts(FunctionCall& call)
{
    const QString id = requiredUuid(call.data, "issueId");
    const std::optional<QJsonObject> current =
        callerRow(call, "SELECT i.status FROM public.issues i WHERE i.id = $1::uuid", {id.toUtf8()});
    if (issueOrNotFound(current).value("status").toString() != QLatin1String("resolved"))
        refuse(QStringLiteral("Yalnızca çözülmüş arızaların maliyeti güncellenebilir"));
    return success({{"issue", updateIssueRow(call, kIssueCostAssignments, issueCostParams(call))}});
}

// The issue and every row that refers to it, in one transaction.
QJsonObject deleteIssueWithCascade(FunctionCall& call)
{
    const QByteArray id = requiredUuid(call.data, "issueId").toUtf8();
    const auto results = callerRun(
        call, {{"DELETE FROM public.issue_maintenance_links WHERE issue_id = $1::uuid", {id}},
               {"DELETE FROM public.technician_notes WHERE issue_id = $1::uuid", {id}},
               {"DELETE FROM public.issue_photos WHERE issue_id = $1::uuid", {id}},
               {"DELETE FROM public.related_issues WHERE issue_id = $1::uuid OR related_issue_id = $1::uuid", {id}},
               {"DELETE FROM public.replaced_parts WHERE issue_id = $1::uuid", {id}},
               {"DELETE FROM public.issues WHERE id = $1::uuid", {id}}});
    if (results.back().affectedRows() == 0)
        refuse(QStringLiteral("Arıza bulunamadı"));
    return success({{"deletedIssueId", QString::fromUtf8(id)}});
}

} // namespace issue_actions

void registerIssueOperations(FunctionRegistry& registry)
{
    using namespace issue_actions;
    EdgeFunction function(QStringLiteral("issue-operations"));
    // reads: any signed-in user; the row rules keep a building manager to their own buildings
    addActions(function, {{"getAllIssues", &getAllIssues},
                          {"getOpenIssues", &getOpenIssues},
                          {"getIssue", &getIssue},
                          {"getIssuesByBuilding", &getIssuesByBuilding},
                          {"getIssueHistory", &getIssueHistory},
                          {"getIssuesByTechnician", &getIssuesByTechnician},
                          {"getResolvedIssues", &getResolvedIssues},
                          {"getActiveIssueCount", &getActiveIssueCount}});
    addActions(function, {{"updateIssueStatus", &updateIssueStatus},
                          {"startIssueSession", &startIssueSession},
                          {"pauseIssue", &pauseIssue},
                          {"resumeIssue", &resumeIssue},
                          {"createIssue", &createIssue}},
               kIssueStaff);
    addActions(function, {{"approveIssue", &approveIssue},
                          {"updateApprovedIssueCosts", &updateApprovedIssueCosts},
                          {"deleteIssueWithCascade", &deleteIssueWithCascade}},
               kIssueManagers);
    registry.add(std::move(function));
}

} // namespace backend::functions
