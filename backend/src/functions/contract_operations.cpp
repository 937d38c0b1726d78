/*
 * Answers the contract-operations edge function: contract lists and single contracts, warranty
 * figures, date and status changes, and the staged steps for renewing or creating a contract.
 * Reads share one JSON shape and one join, and run as the caller, so a missing contract and a
 * hidden one look the same. The date change is written here in one transaction, while status,
 * renewal and creation go to database procedures whose JSON replies are passed on or turned into
 * refusals. Staged work is tied to a session id: stage first, then commit or clean up with that
 * id. Registration at the end binds each action name to its handler and, for changes, to the roles
 * allowed.
 */
#include "functions/all_functions.h"
#include "functions/contract_import_actions.h"

#include "auth/password.h"
#include "auth/user_admin.h"
#include "functions/function_support.h"
#include "functions/sql_json.h"
#include "outbox/message_templates.h"
#include "outbox/outbox.h"
#include "storage/object_store.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace backend::functions {

// Contract reads run as the caller, so the contracts' row rules decide what
// each role sees (staff everything, a building manager their own); the date
// change is the managers'.
namespace contract_ops {

// The contract as the program reads it: the row, its display names and the
// ids of the elevators it covers (active links).
const QByteArray kContractJson =
    "to_jsonb(c) || jsonb_build_object("
    "'buildingName', coalesce(nullif(c.building_name, ''), b.name), "
    "'customerName', coalesce(nullif(c.customer_name, ''), p.name), "
    "'elevatorIds', coalesce((SELECT jsonb_agg(l.elevator_id ORDER BY l.created_at, l.elevator_id) "
    "  FROM public.contract_elevator_links l WHERE l.contract_id = c.id AND l.status = 'active'), '[]'::jsonb))";
// The aliases c, b and p are used by kContractJson and by the conditions the actions pass in, so
// they have to stay in step. Left joins keep a contract whose building or customer is not set. The
// trailing space lets a WHERE follow directly.
const QByteArray kContractFrom =
    " FROM public.contracts c LEFT JOIN public.buildings b ON b.id = c.building_id "
    "LEFT JOIN public.profiles p ON p.id = c.customer_id ";

// The condition is pasted into the SQL as it stands, so callers pass fixed text with $1
// placeholders and put values from the request in the parameters. An aggregate over no rows is
// NULL, which the coalesce turns into an empty list. Ordering by id after created_at keeps the
// order stable when two contracts were created at the same moment.
QByteArray contractListSql(const QByteArray& where)
{
    return "SELECT coalesce(jsonb_agg(" + kContractJson + " ORDER BY c.created_at DESC, c.id), '[]'::jsonb)::text" +
           kContractFrom + (where.isEmpty() ? QByteArray() : "WHERE " + where);
}

QJsonObject contractList(FunctionCall& call, const QByteArray& where, const PgParams& params = {})
{
    return success({{"contracts", jsonAsCaller(call, contractListSql(where), params)}});
}

QJsonObject contractOf(FunctionCall& call, const QString& id)
{
    // The parentheses matter: a cast binds tighter than ||, so without them ::text would apply to
    // the last operand only and not to the merged object.
    const QJsonValue contract =
        jsonAsCaller(call, "SELECT (" + kContractJson + ")::text" + kContractFrom + "WHERE c.id = $1::uuid", {id.toUtf8()});
    // A contract the caller may not see gives no row, just like an id that does not exist, so both
    // end in the same refusal and the reply does not tell them apart.
    if (!contract.isObject())
        refuse(QStringLiteral("Contract not found"));
    return contract.toObject();
}

// Actions ---------------------------------------------------------------------

QJsonObject getContractsByRole(FunctionCall& call)
{
    // No condition is added here; the row rules alone narrow the list to what the caller's role
    // may see.
    return contractList(call, {});
}

QJsonObject getContractsByBuilding(FunctionCall& call)
{
    return contractList(call, "c.building_id = $1::uuid", {requiredUuid(call.data, "buildingId").toUtf8()});
}

QJsonObject getContractsCreatedBy(FunctionCall& call)
{
    return contractList(call, "c.created_by = $1::uuid", {requiredUuid(call.data, "userId").toUtf8()});
}

QJsonObject getContractsByElevator(FunctionCall& call)
{
    // The elevator id is compared as text, without the uuid cast the other ids get. Links of any
    // status count, so a contract whose link to this elevator is no longer active is still listed,
    // although its elevatorIds then leaves the elevator out.
    return contractList(call,
                        "c.id IN (SELECT l.contract_id FROM public.contract_elevator_links l WHERE l.elevator_id = $1)",
                        {requiredText(call.data, "elevatorId").toUtf8()});
}

// A customer's contracts: those signed by them and those of the buildings they manage.
QJsonObject getContractsByCustomer(FunctionCall& call)
{
    const QString customerId = requiredUuid(call.data, "customerId");
    // A building manager asks for his own contracts only.
    if (call.identity.appRole == QLatin1String("buildingManager") && customerId != call.identity.userId)
        refuse(QStringLiteral("Bu müşterinin sözleşmelerine erişim yetkiniz yok"));
    // The customer id is one parameter used twice. Because the two cases are joined by OR in a
    // single condition, a contract that the customer signed for a building he also manages appears
    // once.
    return contractList(call,
                        "(c.customer_id = $1::uuid OR c.building_id IN "
                        "(SELECT mb.id FROM public.buildings mb WHERE mb.manager_id = $1::uuid))",
                        {customerId.toUtf8()});
}

QJsonObject getContract(FunctionCall& call)
{
    return success({{"contract", contractOf(call, requiredUuid(call.data, "id"))}});
}

// Elevators a contract covers -------------------------------------------------

QJsonValue elevatorField(const QJsonObject& elevator, const char* snake, const char* camel)
{
    // The snake_case key wins, and the camelCase one is read only when the first is missing or
    // null. A stored false is a value: has_warranty false beside hasWarranty true gives false.
    const QJsonValue value = elevator.value(QLatin1String(snake));
    return value.isUndefined() || value.isNull() ? elevator.value(QLatin1String(camel)) : value;
}

bool elevatorHasWarranty(const QJsonObject& elevator)
{
    // Only a JSON true counts; a missing key, a null or a text such as "true" reads as no
    // warranty.
    return elevatorField(elevator, "has_warranty", "hasWarranty").toBool();
}

std::optional<QDateTime> elevatorWarrantyEnd(const QJsonObject& elevator)
{
    // The end date is optional. A missing, blank or unreadable one gives nullopt instead of a
    // refusal, so a single bad entry does not stop the summary for the whole contract.
    const QJsonValue value = elevatorField(elevator, "warranty_end_date", "warrantyEndDate");
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    QDateTime end = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!end.isValid())
        end = QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
    if (!end.isValid())
        return std::nullopt;
    return end;
}

// The elevators the contract itself describes; a contract without them (an older or
// imported one) is described by the elevators linked to it.
QJsonArray contractElevators(FunctionCall& call, const QString& contractId)
{
    // Reading through contractOf first means a contract the caller cannot see is refused before
    // its elevators are looked up.
    const QJsonObject contract = contractOf(call, contractId);
    // A missing or differently typed contract_details or elevators turns into an empty array at
    // this point, which leads to the linked elevators below.
    const QJsonArray held = contract.value("contract_details").toObject().value("elevators").toArray();
    QJsonArray elevators;
    // Entries that are not objects are dropped, so what is returned can be read field by field. If
    // nothing but such entries is held, the list stays empty and the links are used.
    for (const QJsonValue& elevator : held)
        if (elevator.isObject())
            elevators.append(elevator);
    if (!elevators.isEmpty())
        return elevators;
    // The keys are spelled in snake_case, the form elevatorField looks for first, so both sources
    // can be read by the same code. Only active links count, and a contract without any gives an
    // empty list. The name from the blocks table comes before the one kept on the elevator.
    const QJsonValue linked = jsonAsCaller(
        call,
        "SELECT coalesce(jsonb_agg(jsonb_build_object("
        "'id', e.id, 'serial_number', e.serial_number, 'block_name', coalesce(k.name, e.block_name), "
        "'brand', e.manufacturer, 'model', e.model, 'type', e.elevator_type, 'capacity', e.capacity_kg, "
        "'number_of_stops', e.floors_served, 'monthly_fee', coalesce(e.monthly_maintenance_fee, 0), "
        "'has_warranty', e.has_warranty, 'warranty_end_date', e.warranty_end_date, "
        "'include_in_maintenance', e.include_in_maintenance, 'include_vat', e.include_vat) "
        "ORDER BY e.custom_label, e.id), '[]'::jsonb)::text "
        "FROM public.contract_elevator_links l JOIN public.elevators e ON e.id = l.elevator_id "
        "LEFT JOIN public.blocks k ON k.id = e.block_id "
        "WHERE l.contract_id = $1::uuid AND l.status = 'active'",
        {contractId.toUtf8()});
    return linked.toArray();
}

QJsonObject getContractElevatorSpecs(FunctionCall& call)
{
    return success({{"elevators", contractElevators(call, requiredUuid(call.data, "contractId"))}});
}

QString isoText(const QDateTime& time)
{
    // Writes the instant in UTC with milliseconds: 2025-06-30T00:00:00+03:00 becomes
    // 2025-06-29T21:00:00.000Z.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject getContractWarrantySummary(FunctionCall& call)
{
    // Splits the elevators by warranty and collects the end dates that can be read. With one
    // elevator covered until 2026-03-01, one covered without a date and one not covered, the
    // counts are 3 in total, 2 with and 1 without, while warrantyEndDates holds a single entry
    // that is both the earliest and the latest.
    const QJsonArray elevators = contractElevators(call, requiredUuid(call.data, "contractId"));
    QJsonArray with;
    QJsonArray without;
    QList<QDateTime> ends;
    for (const QJsonValue& value : elevators) {
        const QJsonObject elevator = value.toObject();
        if (elevatorHasWarranty(elevator)) {
            with.append(elevator);
            if (const auto end = elevatorWarrantyEnd(elevator))
                ends.append(*end);
        } else {
            without.append(elevator);
        }
    }
    // The sort is what makes first() the earliest and last() the latest end below, and it also
    // orders the list of dates in the reply.
    std::sort(ends.begin(), ends.end());
    QJsonArray endTexts;
    for (const QDateTime& end : ends)
        endTexts.append(isoText(end));
    // Both end texts are empty when no date could be read, which can happen even while
    // hasAnyWarranty is true. first() and last() must not be called on an empty list, hence the
    // checks.
    const QJsonObject stats{{"totalElevators", int(elevators.size())},
                            {"elevatorsWithWarranty", int(with.size())},
                            {"elevatorsWithoutWarranty", int(without.size())},
                            {"hasAnyWarranty", !with.isEmpty()},
                            {"earliestWarrantyEnd", ends.isEmpty() ? QString() : isoText(ends.first())},
                            {"latestWarrantyEnd", ends.isEmpty() ? QString() : isoText(ends.last())},
                            {"warrantyEndDates", endTexts}};
    return success({{"warrantyStats", stats}, {"elevatorsWithWarranty", with}, {"elevatorsWithoutWarranty", without}});
}

// Dates -------------------------------------------------------------------------

QDate requiredDate(const QJsonObject& data, const char* key)
{
    // Days that do not exist are refused as well as malformed text: 2025-02-30 parses to an
    // invalid date.
    const QDate date = QDate::fromString(requiredText(data, key), Qt::ISODate);
    if (!date.isValid())
        refuse(QStringLiteral("%1 must be a date (yyyy-MM-dd)").arg(QLatin1String(key)));
    return date;
}

QString shownDate(const QByteArray& isoDate)
{
    // Turns 2025-03-01 into 01.03.2025 for the history entry; text that is no ISO date, an empty
    // one included, gives an empty string.
    const QDate date = QDate::fromString(QString::fromLatin1(isoDate), Qt::ISODate);
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// New start and end dates of a contract and of the elevators it covers. An
// expired contract whose new end lies ahead runs again. The change goes into
// the contract's history.
QJsonObject updateContractDates(FunctionCall& call)
{
    const QString contractId = requiredUuid(call.data, "contractId");
    const QDate start = requiredDate(call.data, "newStartDate");
    const QDate end = requiredDate(call.data, "newEndDate");
    const QString reason = optionalText(call.data, "reason").value_or(QString()).trimmed();
    // Equal dates are refused too, so the shortest period accepted ends the day after it starts.
    if (end <= start)
        refuse(QStringLiteral("The end date must come after the start date"));

    // as the caller: a manager's change, the row rules and guards decide
    CallerTransaction tx(call);
    // dates chosen on a copy the contract has left behind write nothing
    requireVersion(call, "contracts", contractId);
    // FOR UPDATE holds the row until the commit, so the old dates written to the history are the
    // ones this change replaces and no other change can slip in between.
    const PgResult current = call.db.exec(
        "SELECT firm.date_of(contract_start_date)::text, firm.date_of(contract_end_date)::text "
        "FROM public.contracts WHERE id = $1::uuid FOR UPDATE",
        {contractId.toUtf8()});
    if (current.rows() == 0)
        refuse(QStringLiteral("Contract not found"));
    const QByteArray startText = start.toString(Qt::ISODate).toUtf8();
    const QByteArray endText = end.toString(Qt::ISODate).toUtf8();
    // Each date is stored as midnight UTC whatever the session's time zone: 2025-03-01 becomes
    // 2025-03-01 00:00 UTC. An expired contract turns active if its new end is today or later;
    // with an end before today it stays expired, and every other status is left as it was.
    call.db.exec("UPDATE public.contracts SET contract_start_date = $2::date::timestamp AT TIME ZONE 'UTC', "
                 "contract_end_date = $3::date::timestamp AT TIME ZONE 'UTC', "
                 "status = CASE WHEN status = 'expired' AND $3::date >= firm.today() THEN 'active' ELSE status END, "
                 "updated_at = now() WHERE id = $1::uuid",
                 {contractId.toUtf8(), startText, endText});
    // The elevators carry their own copy of the dates, so they get the same expressions inside the
    // same transaction. Elevators whose link is not active keep their dates and are not counted.
    const qint64 affected =
        call.db
            .exec("UPDATE public.elevators e SET contract_start_date = $2::date::timestamp AT TIME ZONE 'UTC', "
                  "contract_end_date = $3::date::timestamp AT TIME ZONE 'UTC', updated_at = now() "
                  "WHERE e.id IN (SELECT l.elevator_id FROM public.contract_elevator_links l "
                  "WHERE l.contract_id = $1::uuid AND l.status = 'active')",
                  {contractId.toUtf8(), startText, endText})
            .affectedRows();
    // The old dates come from the row read before the update, the new ones from the request. An
    // empty or blank reason is recorded as null.
    const QJsonObject details{{"old_start_date", shownDate(current.value(0, 0))},
                              {"old_end_date", shownDate(current.value(0, 1))},
                              {"new_start_date", start.toString(QStringLiteral("dd.MM.yyyy"))},
                              {"new_end_date", end.toString(QStringLiteral("dd.MM.yyyy"))},
                              {"reason", reason.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(reason)},
                              {"affected_elevators_count", affected}};
    // The author is looked up in profiles, so created_by becomes NULL when no profile has the
    // actor's id.
    call.db.exec("INSERT INTO public.contract_changes (contract_id, change_type, change_details, created_by) "
                 "VALUES ($1::uuid, 'contract_dates_updated', $2::jsonb, "
                 "(SELECT id FROM public.profiles WHERE id = $3::uuid))",
                 {contractId.toUtf8(), jsonParam(details), actorParam(call)});
    // The contract, its elevators and the history entry become permanent together here; a refusal
    // or error further up leaves before this line. The contract for the reply is read afterwards
    // and so shows the new dates.
    tx.commit();
    return success({{"contract", contractOf(call, contractId)}, {"affectedElevatorsCount", affected}});
}

// Status ------------------------------------------------------------------------

// A manager's status change; the procedure writes it with its consequences
// (the customer's expiry notice, the renewed contract's predecessor), run as
// the caller so it refuses whom the table path refuses.
QJsonObject updateContractStatus(FunctionCall& call)
{
    const QString contractId = requiredUuid(call.data, "contractId");
    const QString status = requiredText(call.data, "status");
    const PgResult result = callerExec(call, "SELECT public.update_contract_status($1::uuid, $2)::text",
                                       {contractId.toUtf8(), status.toUtf8()});
    // The status text is not checked here; the procedure judges it. Anything but a boolean true in
    // success ends as a refusal, with the procedure's own error text when it gives one.
    const QJsonObject reply = parsedJson(result.rows() > 0 ? result.value(0, 0) : QByteArray()).toObject();
    if (reply.value("success").toBool() != true)
        refuse(reply.value("error").toString(QStringLiteral("Sözleşme durumu güncellenemedi")));
    return success({{"contract", contractOf(call, contractId)},
                    {"notificationsSent", reply.value("notificationsSent")}});
}


// Renewal -------------------------------------------------------------------------

// The procedures decide (staff only, once per contract, the PDF stored, the
// caller's own session); the actions hand on their replies.
QJsonObject procedureReply(FunctionCall& call, const QByteArray& sql, const PgParams& params)
{
    const PgResult result = callerExec(call, sql, params);
    QJsonObject reply = parsedJson(result.rows() > 0 ? result.value(0, 0) : QByteArray()).toObject();
    // Only a reply without a boolean success is refused. A reply with success false is returned as
    // a normal result, unlike in updateContractStatus, so a caller that goes on working after the
    // procedure has to look at success itself.
    if (!reply.value("success").isBool())
        refuse(QStringLiteral("Beklenmeyen yanıt"));
    // A failed reply leaves here with an error text in any case: a bare success false gets the
    // general one, and a text from the procedure is kept.
    if (reply.value("success").toBool() == false && !reply.value("error").isString())
        reply.insert("error", QStringLiteral("İşlem reddedildi"));
    return reply;
}

QJsonObject generateDocumentNumber(FunctionCall& call)
{
    return procedureReply(call, "SELECT public.generate_contract_document_number()::text", {});
}

// A date-time of the program as sent: with "Z" or an offset it is that
// instant, without one the firm's wall time (firm.instant reads it so); the
// zone is kept, or a UTC text would be read as Istanbul's.
QByteArray requiredLocalTime(const QJsonObject& data, const char* key)
{
    // Parsing serves only as a check; the text itself is passed on. For example,
    // 2025-02-28T21:00:00Z is midnight of 1 March in Istanbul, but without its Z it would mean
    // nine in the evening of 28 February there.
    const QString text = requiredText(data, key).trimmed();
    if (!QDateTime::fromString(text, Qt::ISODateWithMs).isValid() && !QDateTime::fromString(text, Qt::ISODate).isValid())
        refuse(QStringLiteral("%1 must be an ISO-8601 date-time").arg(QLatin1String(key)));
    return text.toUtf8();
}

QJsonObject renewAndStageContract(FunctionCall& call)
{
    // First of two steps: the input is checked and handed to the staging procedure under the
    // session id. commitStagedRenewal later finishes the renewal with the same id, or
    // cleanupStagedRenewal drops it.
    const QString session = requiredUuid(call.data, "sessionId");
    const QString original = requiredUuid(call.data, "originalContractId");
    const QByteArray start = requiredLocalTime(call.data, "newStartDate");
    const QByteArray end = requiredLocalTime(call.data, "newEndDate");
    const double fee = requiredNumber(call.data, "newMonthlyFee");
    // NaN is a value PostgreSQL's numeric type accepts, so the cast in the query would not stop
    // it.
    if (!std::isfinite(fee))
        refuse(QStringLiteral("newMonthlyFee must be a number"));
    const QString title = optionalText(call.data, "newTitle").value_or(QString());
    const QJsonValue details = call.data.value("contractDetails");
    if (!details.isObject())
        refuse(QStringLiteral("contractDetails must be a map"));
    const QString pdfPath = requiredText(call.data, "pdfPath");
    if (pdfPath.startsWith(QLatin1String("local://")))
        refuse(QStringLiteral("Sözleşme PDF dosyası sunucuya yüklenmemiş"));
    // The parameters go by position and must match $1 to $11. Seventeen significant digits are
    // enough to carry a double without loss; 1250.5 is sent as 1250.5. Both notice flags have true
    // as their fallback, and commitStagedRenewal reads the staged choices back later.
    return procedureReply(call,
                          "SELECT public.stage_contract_renewal($1::uuid, $2::uuid, firm.wall(firm.instant($3)), "
                          "firm.wall(firm.instant($4)), $5::numeric, $6, $7::jsonb, $8, $9, $10::boolean, $11::boolean)::text",
                          {session.toUtf8(), original.toUtf8(), start, end, QByteArray::number(fee, 'g', 17),
                           textParam(title), jsonParam(details), textParam(pdfPath),
                           textParam(optionalText(call.data, "documentNumber")),
                           optionalFlag(call.data, "smsNotification", true) ? "true" : "false",
                           optionalFlag(call.data, "emailNotification", true) ? "true" : "false"});
}

// Tells the customer by SMS and e-mail that his contract was renewed, as the
// staged attempt asked and as the messaging settings and his own choices allow.
void queueRenewalNotices(FunctionCall& call, const QString& contractId, bool sms, bool email)
{
    // The inner join gives no row for a contract without a customer, and then nothing is sent. A
    // customer who never set a preference counts as willing. The end date is shown as Istanbul's
    // day: 2026-02-28 21:00 UTC reads 01.03.2026.
    const std::optional<QJsonObject> customer = jsonRow(
        call.db,
        "SELECT p.name, coalesce(p.phone, '') AS phone, coalesce(p.email, '') AS email, "
        "coalesce(p.sms_notification, true) AS sms, coalesce(p.email_notification, true) AS mail, "
        "coalesce(c.building_name, '') AS building, "
        "to_char(c.contract_end_date AT TIME ZONE 'Europe/Istanbul', 'DD.MM.YYYY') AS end_date "
        "FROM public.contracts c JOIN public.profiles p ON p.id = c.customer_id WHERE c.id = $1::uuid",
        {contractId.toUtf8()});
    if (!customer)
        return;
    // These keys are the placeholder names used in the built-in texts below, so renaming one means
    // changing those texts as well.
    const QJsonObject values{{"customerName", customer->value("name")},
                             {"buildingName", customer->value("building")},
                             {"newEndDate", customer->value("end_date")}};
    const QJsonObject details{{"contract_id", contractId}};
    const QString phone = customer->value("phone").toString();
    // Four things must hold for a message: the staged choice, the customer's own choice, a phone
    // number and the message kind being switched on. The e-mail below is decided separately, so
    // one channel can be used without the other.
    if (sms && customer->value("sms").toBool() && !phone.isEmpty() &&
        outbox::messageKindEnabled(call.db, QStringLiteral("sms_contract_renewal"))) {
        const auto stored = outbox::storedTemplate(call.db, QStringLiteral("sms_contract_renewal"));
        // A stored template takes the place of the built-in text; both are filled from the same
        // values.
        const QString text = outbox::renderTemplate(
            stored ? stored->content
                   : QStringLiteral("Sayın {{customerName}}, {{buildingName}} bakım sözleşmeniz {{newEndDate}} tarihine kadar yenilenmiştir."),
            values);
        outbox::send(call.db, {outbox::Message::Channel::Sms, phone, QString(), text, details});
    }
    // The address is only tested for an @ sign, which also rules out the empty text that stands
    // for a missing address.
    const QString address = customer->value("email").toString();
    if (email && customer->value("mail").toBool() && address.contains(QLatin1Char('@')) &&
        outbox::messageKindEnabled(call.db, QStringLiteral("email_contract_renewal"))) {
        const auto stored = outbox::storedTemplate(call.db, QStringLiteral("email_contract_renewal"));
        const QString subject = stored ? stored->subject : QStringLiteral("Sözleşmeniz yenilendi: {{buildingName}}");
        const QString body = stored ? stored->content
                                    : QStringLiteral("<p>Sayın {{customerName}},</p><p>{{buildingName}} bakım sözleşmeniz "
                                                     "{{newEndDate}} tarihine kadar yenilenmiştir.</p>");
        outbox::send(call.db, {outbox::Message::Channel::Email, address, outbox::renderTemplate(subject, values),
                               outbox::renderTemplate(body, values), details});
    }
}

QJsonObject commitStagedRenewal(FunctionCall& call)
{
    const QString session = requiredUuid(call.data, "sessionId");
    // the attempt's notice choices, read before the commit spends the stage
    const std::optional<QJsonObject> stage = jsonRow(
        call.db,
        "SELECT sms_notification AS sms, email_notification AS mail FROM internal.contract_renewal_stagings "
        "WHERE session_id = $1::uuid AND staged_by = $2::uuid",
        {session.toUtf8(), call.identity.userId.toUtf8()});
    // The stage row was looked up by session and by the user who staged it, so a session staged by
    // someone else yields no notice choices and no notices are queued for it.
    QJsonObject reply = procedureReply(call, "SELECT public.commit_staged_renewal($1::uuid)::text", {session.toUtf8()});
    if (reply.value("success").toBool() && stage) {
        // Notices come after the procedure has reported success, and the reply is returned
        // unchanged whether or not they could be queued.
        try {
            queueRenewalNotices(call, reply.value("contractId").toString(), stage->value("sms").toBool(),
                                stage->value("mail").toBool());
        } catch (const std::exception&) {
            // the renewal stands: a notice that cannot be queued does not undo it
        }
    }
    return reply;
}

// Removes the stored PDFs a clean-up procedure named as orphans; their count.
int removeOrphanFiles(FunctionCall& call, const QJsonObject& reply)
{
    int removed = 0;
    // Without an object store nothing can be removed, and the count is zero.
    if (!call.storage)
        return removed;
    // Removal runs under the service role instead of the caller's identity. The keys are taken
    // from the procedure's reply and not from the request.
    Identity service;
    service.role = Identity::Role::Service;
    // A reply without orphanFiles gives an empty list, so the loop does not run.
    for (const QJsonValue& key : reply.value("orphanFiles").toArray()) {
        try {
            call.storage->remove(call.db, service, QStringLiteral("contracts"), key.toString());
            // Counted only once the removal has returned. With three keys of which one raises an
            // ApiError, the other two are still removed and the result is 2; other kinds of
            // exception are not caught here.
            ++removed;
        } catch (const ApiError&) {
            // already gone
        }
    }
    return removed;
}

// Drops the staged data and the session's stored PDF that no contract names.
QJsonObject cleanupStagedRenewal(FunctionCall& call)
{
    const QJsonObject reply = procedureReply(call, "SELECT public.cleanup_staged_renewal($1::uuid)::text",
                                             {requiredUuid(call.data, "sessionId").toUtf8()});
    return success({{"removedFiles", removeOrphanFiles(call, reply)}});
}

// New contracts from the wizard ---------------------------------------------------

// The procedures decide (staff only, the PDF stored, the number the caller
// drew, the caller's own session, all or nothing); the actions hand on their
// replies. The acting user comes from the token only.
QJsonObject mapArgument(const QJsonObject& data, const char* key)
{
    // A missing key, a null or a list is refused, while an empty map passes and is left for the
    // procedure to judge.
    const QJsonValue value = data.value(QLatin1String(key));
    if (!value.isObject())
        refuse(QStringLiteral("%1 must be a map").arg(QLatin1String(key)));
    return value.toObject();
}

QJsonObject validateAndStageContract(FunctionCall& call)
{
    const QString session = requiredUuid(call.data, "sessionId");
    const QJsonObject customer = mapArgument(call.data, "customer");
    const QJsonObject building = mapArgument(call.data, "building");
    const QJsonObject contract = mapArgument(call.data, "contract");
    const QJsonValue elevators = call.data.value("elevators");
    if (!elevators.isArray())
        refuse(QStringLiteral("elevators must be a list"));
    // A missing pdfPath reads as empty text and passes this check; it is then up to the staging
    // procedure.
    if (contract.value("pdfPath").toString().startsWith(QLatin1String("local://")))
        refuse(QStringLiteral("Sözleşme PDF dosyası sunucuya yüklenmemiş"));
    // Elevators go in as $4 and the contract as $5. All four documents are jsonb, so swapping two
    // of them would not be caught by their types.
    return procedureReply(call,
                          "SELECT public.stage_new_contract($1::uuid, $2::jsonb, $3::jsonb, $4::jsonb, $5::jsonb)::text",
                          {session.toUtf8(), jsonParam(customer), jsonParam(building), jsonParam(elevators),
                           jsonParam(contract)});
}

// A new customer signs in by phone when his number is a mobile one (the
// address the program makes of it); his first password is random: he sets
// his own through the password reset by phone.
QJsonObject commitStagedContract(FunctionCall& call)
{
    // the new customer's sign-in address and first password are the procedure's own
    return procedureReply(call, "SELECT public.commit_staged_contract($1::uuid)::text",
                          {requiredUuid(call.data, "sessionId").toUtf8()});
}

// Drops the caller's staged session and its stored PDF that no contract names.
QJsonObject cleanupStagedContract(FunctionCall& call)
{
    const QJsonObject reply = procedureReply(call, "SELECT public.cleanup_staged_contract($1::uuid)::text",
                                             {requiredUuid(call.data, "sessionId").toUtf8()});
    // A clean-up the procedure turned down goes back with its own error, and no file is touched.
    if (reply.value("success").toBool() != true)
        return reply;
    return success({{"removedFiles", removeOrphanFiles(call, reply)}});
}

} // namespace contract_ops

void registerContractOperations(FunctionRegistry& registry)
{
    using namespace contract_ops;
    // The names given to action() are what selects a handler, so renaming one changes the
    // interface for its callers. The reads are registered without a role list and rely on the row
    // rules instead.
    EdgeFunction function(QStringLiteral("contract-operations"));
    function.action(QStringLiteral("getContractsByRole"), makeAction(&getContractsByRole));
    function.action(QStringLiteral("getContractsByBuilding"), makeAction(&getContractsByBuilding));
    function.action(QStringLiteral("getContractsCreatedBy"), makeAction(&getContractsCreatedBy));
    function.action(QStringLiteral("getContractsByElevator"), makeAction(&getContractsByElevator));
    function.action(QStringLiteral("getContractsByCustomer"), makeAction(&getContractsByCustomer));
    function.action(QStringLiteral("getContract"), makeAction(&getContract));
    function.action(QStringLiteral("getContractElevatorSpecs"), makeAction(&getContractElevatorSpecs));
    function.action(QStringLiteral("getContractWarrantySummary"), makeAction(&getContractWarrantySummary));
    // Date and status changes are registered for kManagers, the numbering, renewal and wizard
    // steps for kStaff.
    function.action(QStringLiteral("updateContractDates"), makeAction(&updateContractDates, kManagers));
    function.action(QStringLiteral("updateContractStatus"), makeAction(&updateContractStatus, kManagers));
    function.action(QStringLiteral("generateDocumentNumber"), makeAction(&generateDocumentNumber, kStaff));
    function.action(QStringLiteral("renewAndStageContract"), makeAction(&renewAndStageContract, kStaff));
    function.action(QStringLiteral("commitStagedRenewal"), makeAction(&commitStagedRenewal, kStaff));
    function.action(QStringLiteral("cleanupStagedRenewal"), makeAction(&cleanupStagedRenewal, kStaff));
    function.action(QStringLiteral("validateAndStageContract"), makeAction(&validateAndStageContract, kStaff));
    function.action(QStringLiteral("commitStagedContract"), makeAction(&commitStagedContract, kStaff));
    function.action(QStringLiteral("cleanupStagedContract"), makeAction(&cleanupStagedContract, kStaff));
    // The import's actions join the same edge function, and this has to happen before the move
    // below, after which the local object must not be used.
    addImportContractActions(function);
    registry.add(std::move(function));
}

} // namespace backend::functions
