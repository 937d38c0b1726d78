/*
 * Reads issues for the program and keeps a live list of them for listeners. Most reads ask the
 * edge function first and fall back to the table when it gives no answer; the resolved-issue reads
 * have no such fallback, and the maintenance links are read from the tables alone. Table rows need
 * their joined technician and elevator values moved into place before they become issues, while
 * the function's rows are parsed as they come. The live list starts with its first listener, and
 * is then fed by an initial read, by table events and by the refreshes that changes queue.
 */
#include "services/supabase/supabase_issue_service.h"

#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/core/query_builder.h"
#include "services/core/realtime_table_streams.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/json_utils.h"
#include "utils/row_reading.h"
#include "utils/logger.h"
#include "utils/uuid.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

namespace {

// The calls share this one function; the action name in the request body tells it what to do.
const QString kIssueFunction = QStringLiteral("issue-operations");
const QString kIssueStreamLog = QStringLiteral("Issue");

} // namespace

SupabaseIssueService::SupabaseIssueService(BackendClient& client, EdgeFunctionService& functions,
                                           IElevatorService* elevators, IRealtimeTableStreams* streams, QObject* parent)
    : QObject(parent), m_client(client), m_functions(functions), m_elevators(elevators), m_streams(streams)
{
    // The live list (a read of every issue, then the table's stream) opens
    // with its first listener: a firm's year of issues is not read for a list
    // nobody shows.
    m_channel->setOnListen([this] {
        // The callback may run again when listeners come back, and a second opening would add
        // another subscription. scheduleRefresh reads the same flag to tell whether a list exists
        // at all.
        if (m_liveOpened)
            return;
        m_liveOpened = true;
        initStreams();
    });
}

SupabaseIssueService::~SupabaseIssueService() = default;

// Expects a reply that did not succeed and turns it into an exception. A missing answer becomes an
// AppException, while a refusal goes to throwRefusal with the server's reply, so callers can treat
// the two differently.
void SupabaseIssueService::throwEdgeFailure(const QJsonObject& reply)
{
    if (EdgeFunctionService::isNoAnswerResult(reply))
        throw AppException(QStringLiteral("Edge function failed: ") + EdgeReply::errorText(reply, QStringLiteral("null")));
    EdgeFunctionService::throwRefusal(reply, EdgeReply::kUnsuccessful);
}

// Guards the reads: true means the reply's fields can be used, false sends the caller on to its
// table query. The operation name serves the log line alone.
bool SupabaseIssueService::answered(const QJsonObject& reply, const QString& operation)
{
    if (EdgeReply::succeededElseNoAnswer(reply, EdgeReply::kUnsuccessful))
        return true;
    logWarning(QStringLiteral("Edge Function gave no answer for %1, falling back to direct query: ").arg(operation) +
               EdgeReply::errorText(reply));
    return false;
}

// Not a coroutine itself: it builds the body and hands on the task of callFunction, which the
// caller awaits.
QCoro::Task<QJsonObject> SupabaseIssueService::call(QString action, QJsonObject data)
{
    return m_functions.callFunction(kIssueFunction, EdgeReply::body(action, data));
}

// Rows ---------------------------------------------------------------------------

QJsonObject SupabaseIssueService::withTechnicianName(QJsonObject row)
{
    // Replaces whatever technician_name the row had. Without a joined profile it becomes null,
    // even if the table stored a name, and a profile lacking a name removes the key, since
    // inserting an undefined value does that in Qt. Use it on rows whose select joins the profile.
    const QJsonValue profile = row.value(QLatin1String("profiles"));
    row.insert(QStringLiteral("technician_name"),
               profile.isObject() ? profile.toObject().value(QLatin1String("name")) : QJsonValue(QJsonValue::Null));
    return row;
}

QJsonObject SupabaseIssueService::withElevatorFields(QJsonObject row)
{
    // A row without its elevator joined comes back unchanged, keeping its own building_name.
    const QJsonValue joined = row.value(QLatin1String("elevators"));
    if (!joined.isObject())
        return row;
    const QJsonObject elevator = joined.toObject();
    // Copies a field when the elevator has the key, even with a null value. A serial number "A-17"
    // thus arrives in the issue row as _elevator_serial_number.
    for (const auto& [from, to] :
         {std::pair{"serial_number", "_elevator_serial_number"}, std::pair{"address", "_elevator_address"},
          std::pair{"district", "_elevator_district"}}) {
        if (elevator.contains(QLatin1String(from)))
            row.insert(QLatin1String(to), elevator.value(QLatin1String(from)));
    }
    // The building's present name takes the place of the one stored with the issue; a building
    // without a name key leaves the stored one.
    const QJsonValue building = elevator.value(QLatin1String("buildings"));
    if (building.isObject() && building.toObject().contains(QLatin1String("name")))
        row.insert(QStringLiteral("building_name"), building.toObject().value(QLatin1String("name")));
    return row;
}

// For replies of the function: the records go to fromJson as they are, with no joined fields to
// move.
QList<Issue> SupabaseIssueService::issuesOf(const QJsonValue& list)
{
    return EdgeReply::recordsOf<Issue>(list, &Issue::fromJson, QStringLiteral("Issue"));
}

// For rows read from the table with the profile joined. Elevator fields are not moved here, so
// reads that select those add withElevatorFields themselves.
QList<Issue> SupabaseIssueService::issuesFromRows(const QJsonArray& rows)
{
    return RowReading::readAll(
        rows, [](const QJsonObject& row) { return Issue::fromJson(withTechnicianName(row)); }, QStringLiteral("Issue"));
}

QJsonArray SupabaseIssueService::checklistItemsFromState(const QJsonValue& state)
{
    // Throws on anything but a map; the caller catches this and goes on as if there were no items.
    if (!state.isObject())
        throw AppException(QStringLiteral("checklist state is not a map"));
    QJsonArray items;
    const QJsonObject entries = state.toObject();
    // Turns a map keyed by title into a list of items. {"Ropes": {"ok": true}, "__replacedParts":
    // []} gives one item with ok true and title "Ropes". The reserved key and values that are not
    // objects are left out, and the items follow the sorted order of QJsonObject's keys.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it.key() == QLatin1String("__replacedParts") || !it.value().isObject())
            continue;
        QJsonObject item = it.value().toObject();
        item.insert(QStringLiteral("title"), it.key());
        items.append(item);
    }
    return items;
}

// The live list -------------------------------------------------------------------

void SupabaseIssueService::initStreams()
{
    // Runs inside the channel's listen callback, so a failure is logged and passed to the
    // listeners as an error rather than thrown at whoever began to listen.
    try {
        openStream();
    } catch (const std::exception& e) {
        Logger::error(kIssueStreamLog + QStringLiteral(": Error setting up stream: ") + Logger::errorText(e));
        if (!m_channel->isClosed())
            m_channel->addError(Logger::errorText(e));
    }
}

void SupabaseIssueService::openStream()
{
    // the first read runs after the set-up below
    QTimer::singleShot(0, this, [this] { initialFetch(); });
    // Without realtime streams the list still gets its first read, queued just above, and the
    // refreshes after this service's own changes.
    if (!m_streams) {
        Logger::warning(kIssueStreamLog +
                        QStringLiteral(": No realtime streams; the list follows this program's "
                                       "own changes only"));
        return;
    }
    m_subscription = m_streams->openTableStream(TableStreamQuery{QStringLiteral("issues")});
    connect(m_subscription.get(), &TableStreamSubscription::rowsChanged, this,
            [this](const QJsonArray& rows) { handleStreamRows(rows); });
    // A failing subscription reaches the listeners as an error, but the channel stays open and
    // later lists can still arrive.
    connect(m_subscription.get(), &TableStreamSubscription::failed, this, [this](const QString& error) {
        Logger::error(kIssueStreamLog + QStringLiteral(": Stream subscription error: ") + error);
        if (!m_channel->isClosed())
            m_channel->addError(error);
    });
    // The end of the stream is only logged; nothing here opens it again.
    connect(m_subscription.get(), &TableStreamSubscription::finished, this,
            [] { Logger::info(kIssueStreamLog + QStringLiteral(": Stream closed for issues")); });
    Logger::info(kIssueStreamLog + QStringLiteral(": Stream setup completed for issues"));
}

void SupabaseIssueService::emitList(const QList<Issue>& issues, const char* origin)
{
    // Lists arrive from reads that finish later, so the channel may have been closed in the
    // meantime. The origin appears only in this log line.
    if (m_channel->isClosed()) {
        Logger::info(kIssueStreamLog +
                     QStringLiteral(": Channel closed, list of %1 not emitted").arg(QLatin1String(origin)));
        return;
    }
    m_channel->add(issues);
}

OwnedTask<void> SupabaseIssueService::initialFetch()
{
    // The service can be destroyed while the read is under way. The guarded pointer turns null
    // then, and has to be checked after the await, before any member is touched.
    QPointer<SupabaseIssueService> self(this);
    try {
        const QJsonArray rows = co_await m_client.from(QStringLiteral("issues")).select(kDetailSelect).rows();
        if (!self)
            co_return;
        // A failed first read is only logged, so listeners get no error from it and wait for a
        // later event or refresh.
        emitList(issuesFromRows(rows), "the initial fetch");
    } catch (const std::exception& e) {
        if (self)
            Logger::error(kIssueStreamLog + QStringLiteral(": Error in initial data fetch: ") + Logger::errorText(e));
    }
}

// Each event holds the table's current rows; every row is read again with its
// technician's name before the list goes out.
OwnedTask<void> SupabaseIssueService::handleStreamRows(QJsonArray rows)
{
    // Same guard as in initialFetch, but with an await in a loop it has to be checked after each
    // pass and in the handlers too, as an exception can also arrive after the service is gone.
    QPointer<SupabaseIssueService> self(this);
    try {
        // The event's own rows are the fallback list, used if the reading below fails.
        QJsonArray current = rows;
        try {
            QJsonArray reread;
            for (const QJsonValue& row : rows) {
                const QString id = row.toObject().value(QLatin1String("id")).toString();
                // A row without an id cannot be looked up and is missing from the reread list.
                if (id.isEmpty())
                    continue;
                // The rows are read one after another, so an event with 30 rows costs 30 requests
                // before the list goes out.
                reread.append(co_await m_client.from(QStringLiteral("issues"))
                                  .select(kDetailSelect)
                                  .eq(QStringLiteral("id"), id)
                                  .single());
                if (!self)
                    co_return;
            }
            // The swap is all or nothing: if one read throws, this line is skipped and the event's
            // rows go out unmixed. When none of the rows had an id, they are used as they came as
            // well.
            if (!reread.isEmpty())
                current = reread;
        } catch (const std::exception& e) {
            if (!self)
                co_return;
            Logger::error(kIssueStreamLog + QStringLiteral(": Error enriching stream data: ") + Logger::errorText(e));
        }
        // If the event's own rows are used, those without a joined profile show no technician
        // name, because issuesFromRows sets it to null.
        emitList(issuesFromRows(current), "a stream event");
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        Logger::error(kIssueStreamLog + QStringLiteral(": Error in stream event handler: ") + Logger::errorText(e));
        if (!m_channel->isClosed())
            m_channel->addError(Logger::errorText(e));
    }
}

// Called after changes to bring the live list up to date. It returns at once and reports nothing
// to its caller.
void SupabaseIssueService::scheduleRefresh(const QString& failureLog, const QString& successLog)
{
    if (!m_liveOpened)
        return; // nobody has listened: no list to bring up to date
    try {
        // The zero timer starts the read from the event loop, after the present step has returned.
        // With this service as its context, the timer does nothing once the service is destroyed.
        QTimer::singleShot(0, this, [this, failureLog, successLog] { refreshList(failureLog, successLog); });
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error triggering stream refresh: "), e);
    }
}

// Takes its texts by value because the timer's lambda, which holds the originals, may be gone
// while the read is still waiting.
OwnedTask<void> SupabaseIssueService::refreshList(QString failureLog, QString successLog)
{
    QPointer<SupabaseIssueService> self(this);
    try {
        // Goes through getAllIssues, so a refresh has the same function-then-table path as an
        // ordinary read.
        const QList<Issue> issues = co_await getAllIssues();
        if (!self)
            co_return;
        emitList(issues, "a refresh");
        // An empty success text means the caller wants no line; otherwise the number of issues is
        // appended to it.
        if (!successLog.isEmpty())
            logInfo(successLog + QString::number(issues.size()));
    } catch (const std::exception& e) {
        if (self)
            logError(failureLog, e);
    }
}

// Reads -----------------------------------------------------------------------------

OwnedTask<QList<Issue>> SupabaseIssueService::getAllIssuesFromTable()
{
    // This select brings both joins, so both helpers are applied. The elevator fields go first,
    // though neither helper depends on the other's result.
    const QJsonArray rows = co_await m_client.from(QStringLiteral("issues")).select(kFullSelect).rows();
    co_return RowReading::readAll(
        rows, [](const QJsonObject& row) { return Issue::fromJson(withTechnicianName(withElevatorFields(row))); },
        QStringLiteral("Issue"));
}

OwnedTask<QList<Issue>> SupabaseIssueService::getAllIssues()
{
    try {
        const QJsonObject reply = co_await call(QStringLiteral("getAllIssues"), {});
        if (answered(reply, QStringLiteral("getAllIssues")))
            co_return issuesOf(reply.value(QLatin1String("issues")));
        // Awaited inside the try block, so an error of the table read is logged here as well
        // before it goes on to the caller.
        co_return co_await getAllIssuesFromTable();
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting all issues: "), e);
        throw;
    }
}

// Reads one issue and may also write: an issue raised during a maintenance and stored without
// checklist items gets them copied from that maintenance. Trouble with this copying does not fail
// the read, which then returns the issue as first found.
OwnedTask<Issue> SupabaseIssueService::getIssueByIdFromTable(QString issueId)
{
    const QJsonObject row = co_await m_client.from(QStringLiteral("issues"))
                                .select(kDetailSelect)
                                .eq(QStringLiteral("id"), issueId)
                                .single();
    const Issue issue = RowReading::readOne(
        row, [](const QJsonObject& r) { return Issue::fromJson(withTechnicianName(r)); }, QStringLiteral("Issue"));
    const QString maintenanceId = issue.detectedDuringMaintenanceId.value_or(QString());
    // Nothing to copy if the issue names no maintenance or already has items. Items that are
    // present are thus never overwritten here.
    if (maintenanceId.isEmpty() || (issue.checklistItems && !issue.checklistItems->isEmpty()))
        co_return issue;
    // raised during a maintenance and stored without its checklist: copy it from the maintenance
    try {
        const QJsonObject maintenance = co_await m_client.from(QStringLiteral("maintenances"))
                                            .select(QStringLiteral("current_checklist_state"))
                                            .eq(QStringLiteral("id"), maintenanceId)
                                            .single();
        const QJsonValue state = maintenance.value(QLatin1String("current_checklist_state"));
        // The column may be missing from the row or hold null; both mean that the maintenance has
        // no state to copy.
        if (state.isUndefined() || state.isNull())
            co_return issue;
        QJsonArray items;
        try {
            // A state of the wrong shape is logged and leaves the list empty, which the next check
            // treats as nothing to copy.
            items = checklistItemsFromState(state);
        } catch (const std::exception& e) {
            logError(QStringLiteral("Error extracting checklist items from maintenance state: "), e);
        }
        if (items.isEmpty())
            co_return issue;
        const QJsonObject columns{{QStringLiteral("checklist_items"), items}};
        // Stored with the issue so that later reads find the items and skip this step. If the
        // update fails, the handler below logs it and the issue goes back without them.
        co_await m_client.from(QStringLiteral("issues")).update(columns).eq(QStringLiteral("id"), issueId).execute();
        // the row as first read, so its own technician_name column stays
        QJsonObject recovered = row;
        recovered.insert(QStringLiteral("checklist_items"), items);
        co_return Issue::fromJson(recovered);
    } catch (const std::exception& e) {
        // Covers the maintenance read, the update and the parsing of the completed row. The issue
        // was already read in full, so it can still be returned.
        logError(QStringLiteral("Error fetching checklist items from maintenance: "), e);
    }
    co_return issue;
}

OwnedTask<Issue> SupabaseIssueService::getIssueById(QString issueId)
{
    try {
        const QJsonObject data{{QStringLiteral("issueId"), issueId}};
        const QJsonObject reply = co_await call(QStringLiteral("getIssue"), data);
        if (answered(reply, QStringLiteral("getIssueById"))) {
            const QJsonValue issue = reply.value(QLatin1String("issue"));
            // A reply that succeeded but has no issue object is an error, not a missing answer, so
            // it does not lead to the table.
            if (!issue.isObject())
                throw AppException(QStringLiteral("Invalid response format from Edge Function"));
            co_return RowReading::readOne(issue.toObject(), &Issue::fromJson, QStringLiteral("Issue"));
        }
        co_return co_await getIssueByIdFromTable(issueId);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting issue by ID: "), e);
        throw;
    }
}

// The fallback works through the building's elevators, as it matches issues on their elevator id
// and not on a building. It finds those elevators first and then filters the full list of issues.
OwnedTask<QList<Issue>> SupabaseIssueService::getIssuesByBuilding(QString buildingId)
{
    try {
        const QJsonObject data{{QStringLiteral("buildingId"), buildingId}};
        const QJsonObject reply = co_await call(QStringLiteral("getIssuesByBuilding"), data);
        if (answered(reply, QStringLiteral("getIssuesByBuilding")))
            co_return issuesOf(reply.value(QLatin1String("issues")));
        // The elevator service is an optional pointer and needed for the fallback alone, so it is
        // checked here and not in the constructor.
        if (!m_elevators)
            throw AppException(QStringLiteral("No elevator service to read the building's elevators"));
        const QList<Elevator> elevators = co_await m_elevators->getElevatorsByBuilding(buildingId);
        // No elevators means no issues can match, which saves reading the whole list.
        if (elevators.isEmpty())
            co_return QList<Issue>();
        // A set keeps the test per issue cheap. With elevators e1 and e2, an issue on e2 is kept
        // and one on e3 dropped, in the order getAllIssues gave.
        QSet<QString> ids;
        for (const Elevator& elevator : elevators)
            ids.insert(elevator.id);
        QList<Issue> issues;
        const QList<Issue> all = co_await getAllIssues();
        for (const Issue& issue : all)
            if (ids.contains(issue.elevatorId))
                issues.append(issue);
        co_return issues;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting issues for building: "), e);
        throw;
    }
}

// Shared path of the list reads whose fallback is a single table query. The action goes to the
// function, while the operation name is only for the log; errors are left to the caller, which
// logs them under its own text.
OwnedTask<QList<Issue>> SupabaseIssueService::issuesWithFallback(QString action, QJsonObject data, QString operation,
                                                                   TableRequest fallback)
{
    const QJsonObject reply = co_await call(action, data);
    if (answered(reply, operation))
        co_return issuesOf(reply.value(QLatin1String("issues")));
    // The request was only described by the caller and is sent here, so an answered call costs no
    // table query. If the result's data is not an array, toArray gives an empty one and the list
    // is empty.
    const QueryResult result = co_await runQuery(&m_client, fallback);
    co_return issuesFromRows(result.data.toArray());
}

OwnedTask<QList<Issue>> SupabaseIssueService::getIssueHistory(QString elevatorId)
{
    try {
        const QJsonObject data{{QStringLiteral("elevatorId"), elevatorId}};
        // Built before the function is asked but not executed: request() ends the chain with a
        // description of the query.
        const TableRequest fallback = m_client.from(QStringLiteral("issues"))
                                          .select(kShortSelect)
                                          .eq(QStringLiteral("elevator_id"), elevatorId)
                                          .order(QStringLiteral("reported_at"))
                                          .request();
        co_return co_await issuesWithFallback(QStringLiteral("getIssueHistory"), data,
                                              QStringLiteral("getIssueHistory"), fallback);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting issue history: "), e);
        throw;
    }
}

OwnedTask<QList<Issue>> SupabaseIssueService::getTechnicianIssues(QString technicianId)
{
    try {
        const QJsonObject data{{QStringLiteral("technicianId"), technicianId}};
        // The fallback has to spell out what the function's action stands for: the technician's
        // issues that are neither archived nor resolved.
        const TableRequest fallback = m_client.from(QStringLiteral("issues"))
                                          .select(kShortSelect)
                                          .eq(QStringLiteral("technician_id"), technicianId)
                                          .eq(QStringLiteral("is_archived"), false)
                                          .neq(QStringLiteral("status"), QStringLiteral("resolved"))
                                          .request();
        // The action and the logged operation have different names here; the first is the one the
        // server must know.
        co_return co_await issuesWithFallback(QStringLiteral("getIssuesByTechnician"), data,
                                              QStringLiteral("getTechnicianIssues"), fallback);
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting technician issues: "), e);
        throw;
    }
}

namespace {

// Shared by the resolved and the open lists. An unset or empty filter is left out of the request
// rather than sent as an empty text, while urgentOnly is always present, as true or false.
QJsonObject resolvedFilterData(const ResolvedIssueFilter& filter)
{
    QJsonObject data;
    if (filter.elevatorId && !filter.elevatorId->isEmpty())
        data.insert(QStringLiteral("elevatorId"), *filter.elevatorId);
    if (filter.technicianId && !filter.technicianId->isEmpty())
        data.insert(QStringLiteral("technicianId"), *filter.technicianId);
    if (filter.startDate)
        data.insert(QStringLiteral("startDate"), DateTimeUtils::toIso(*filter.startDate));
    if (filter.endDate)
        data.insert(QStringLiteral("endDate"), DateTimeUtils::toIso(*filter.endDate));
    data.insert(QStringLiteral("urgentOnly"), filter.urgentOnly);
    if (filter.category && !filter.category->isEmpty())
        data.insert(QStringLiteral("category"), *filter.category);
    return data;
}

// The stand-ins of the server's choices: a technician at the instants of his
// newest and oldest issue (so the oldest names him), newest first, then the
// categories in order.
std::optional<QList<Issue>> choiceRowsOf(const QJsonValue& value)
{
    // No choices object gives nullopt, which differs from an empty list: the first means the reply
    // held no choices, the second that there were none to offer.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject choices = value.toObject();
    QList<std::pair<double, Issue>> placed;
    for (const QJsonValue& entry : choices.value(QLatin1String("technicians")).toArray()) {
        // An entry is read by position: id, name, newest instant, oldest instant. A missing
        // position reads as an empty text or 0 and does not throw.
        const QJsonArray t = entry.toArray();
        Issue stand;
        stand.technicianId = t.at(0).toString();
        stand.technicianName = t.at(1).toString();
        placed.append({t.at(2).toDouble(), stand});
        // Equal instants mean one row is enough. With A at 50 and 10 and B at 30 and 30, the rows
        // placed are A50, A10 and B30, which the sort turns into A, B, A.
        if (t.at(3).toDouble() != t.at(2).toDouble())
            placed.append({t.at(3).toDouble(), stand});
    }
    // Stable, so technicians with the same instant stay in the order the server sent.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<Issue> rows;
    for (const auto& entry : std::as_const(placed))
        rows.append(entry.second);
    // Categories follow after the sort, each on a row of its own without a technician, and keep
    // the server's order.
    for (const QJsonValue& category : choices.value(QLatin1String("categories")).toArray()) {
        Issue stand;
        stand.category = category.toString();
        rows.append(stand);
    }
    return rows;
}

// The statuses the program reads as in progress (beside "paused").
QJsonArray inProgressStatuses()
{
    // Several spellings of one state are listed because the table's text is compared literally.
    // "paused" is left out since it can also be asked for alone; openIssueRange adds it where
    // needed.
    return QJsonArray{QStringLiteral("inProgress"), QStringLiteral("in_progress"), QStringLiteral("waitingParts"),
                      QStringLiteral("waiting_parts"), QStringLiteral("pendingParts"), QStringLiteral("approved")};
}

// The active list's status as the function takes it.
QString openStatusText(IssueStatus status)
{
    switch (status) {
    case IssueStatus::inProgress:
        return QStringLiteral("inProgress");
    case IssueStatus::paused:
        return QStringLiteral("paused");
    // Any status other than in progress or paused asks for the faulty list, which matches the last
    // branch of the table's query in openIssueRange.
    default:
        return QStringLiteral("faulty");
    }
}

// The statuses no open-issue list shows.
QJsonArray unlistedStatuses()
{
    return QJsonArray{QStringLiteral("resolved"), QStringLiteral("closed"), QStringLiteral("pendingApproval"),
                      QStringLiteral("PendingApproval")};
}

} // namespace

// Has no table fallback: a missing answer is an error for the caller, like a refusal.
OwnedTask<IssueListRead> SupabaseIssueService::getResolvedIssuePage(ResolvedIssuePageQuery query)
{
    try {
        QJsonObject data = resolvedFilterData(query.filter);
        EdgeReply::addRange(data, query.search, query.orderBy, query.ascending, query.offset, query.limit);
        data.insert(QStringLiteral("choices"), query.choices);
        const QJsonObject reply = co_await call(QStringLiteral("getResolvedIssues"), data);
        // The total is required as well as success, since a page without it could not be placed
        // among the others. A reply lacking a numeric totalCount is therefore treated as a
        // failure.
        if (!EdgeReply::succeeded(reply) || !reply.value(QLatin1String("totalCount")).isDouble())
            EdgeReply::throwFailure(reply, QStringLiteral("Failed to fetch resolved issues"));
        IssueListRead read;
        read.issues = issuesOf(reply.value(QLatin1String("issues")));
        read.total = reply.value(QLatin1String("totalCount")).toInt();
        read.choiceRows = choiceRowsOf(reply.value(QLatin1String("choices")));
        co_return read;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting a page of resolved issues"), e);
        throw;
    }
}

// Asks the function for one page and uses openIssueRange when there is no answer. Both ways fill
// the issues and the total, but only the function's reply supplies choice rows.
OwnedTask<IssueListRead> SupabaseIssueService::getOpenIssues(OpenIssuePageQuery query)
{
    try {
        QJsonObject data = resolvedFilterData(query.filter);
        data.insert(QStringLiteral("status"), openStatusText(query.status));
        EdgeReply::addRange(data, query.search, query.orderBy, query.ascending, query.offset, query.limit);
        data.insert(QStringLiteral("choices"), query.choices);
        const QJsonObject reply = co_await call(QStringLiteral("getOpenIssues"), data);
        if (answered(reply, QStringLiteral("getOpenIssues"))) {
            // An answered reply without a numeric total is an error and does not lead to the
            // table.
            if (!reply.value(QLatin1String("totalCount")).isDouble())
                EdgeReply::throwFailure(reply, QStringLiteral("Failed to fetch open issues"));
            IssueListRead read;
            read.issues = issuesOf(reply.value(QLatin1String("issues")));
            read.total = reply.value(QLatin1String("totalCount")).toInt();
            read.choiceRows = choiceRowsOf(reply.value(QLatin1String("choices")));
            co_return read;
        }
        const QueryResult result = co_await openIssueRange(query).execute();
        IssueListRead read;
        read.issues = RowReading::readAll(
            result.data.toArray(), [](const QJsonObject& row) { return Issue::fromJson(withTechnicianName(withElevatorFields(row))); },
            QStringLiteral("Issue"));
        // The count covers all matching rows, not just the page: with 57 matches and a page of 20
        // the total is 57. Should the result carry no count, the page's own size stands in.
        read.total = int(result.count.value_or(read.issues.size()));
        co_return read;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting open issues: "), e);
        throw;
    }
}

// The table's read of the range when the function gave no answer: the same
// rows, but the sorts by technician and building take the stored names as
// they are (an issue without one sorts last).
QueryBuilder SupabaseIssueService::openIssueRange(const OpenIssuePageQuery& query)
{
    QueryBuilder q = m_client.from(QStringLiteral("issues"))
                         .select(kFullSelect)
                         .eq(QStringLiteral("is_archived"), false)
                         .notInList(QStringLiteral("status"), unlistedStatuses());
    // The three lists split the remaining statuses. Paused issues appear in their own list and in
    // the one in progress, so "waiting_parts" and "paused" both count as in progress. The last
    // branch excludes these instead of naming its own, so a spelling not listed above falls there.
    const QJsonArray inProgress = inProgressStatuses();
    if (query.status == IssueStatus::paused)
        q.eq(QStringLiteral("status"), QStringLiteral("paused"));
    else if (query.status == IssueStatus::inProgress)
        q.inList(QStringLiteral("status"), QJsonArray(inProgress) << QStringLiteral("paused"));
    else
        q.notInList(QStringLiteral("status"), QJsonArray(inProgress) << QStringLiteral("paused"));
    const ResolvedIssueFilter& f = query.filter;
    // An empty text counts as no filter, the same rule resolvedFilterData follows for the
    // function.
    const auto set = [](const std::optional<QString>& v) { return v && !v->isEmpty(); };
    if (set(f.elevatorId))
        q.eq(QStringLiteral("elevator_id"), *f.elevatorId);
    if (set(f.technicianId))
        q.eq(QStringLiteral("technician_id"), *f.technicianId);
    if (set(f.category))
        q.eq(QStringLiteral("fault_category"), *f.category);
    if (f.startDate)
        q.gte(QStringLiteral("reported_at"), DateTimeUtils::toIso(*f.startDate));
    // The bound is moved one day on so that the end day itself is included: an end date of 30 June
    // 00:00 takes in reports up to 1 July 00:00.
    if (f.endDate)
        q.lte(QStringLiteral("reported_at"), DateTimeUtils::toIso(f.endDate->addSecs(24 * 3600)));
    if (f.urgentOnly)
        q.eq(QStringLiteral("is_urgent"), true);
    // One match in any of these columns is enough, while the filters set before still have to
    // hold.
    if (!query.search.isEmpty())
        q.or_(QueryBuilder::containsAnyOf({QStringLiteral("title"), QStringLiteral("description"),
                                           QStringLiteral("building_name"), QStringLiteral("elevator_id"),
                                           QStringLiteral("resolution_notes"), QStringLiteral("technician_name")},
                                          query.search));
    // Name sorts come first and the report date then orders the issues that share a name.
    if (query.orderBy == QLatin1String("technician"))
        q.order(QStringLiteral("technician_name"), query.ascending);
    else if (query.orderBy == QLatin1String("building"))
        q.order(QStringLiteral("building_name"), query.ascending);
    // The ascending flag applies to the date only when the date is the chosen sort. Under a
    // technician or building sort the newest issue comes first within a name, whichever way the
    // names run.
    if (query.orderBy == QLatin1String("date") && query.ascending)
        q.order(QStringLiteral("reported_at"), true);
    else
        q.order(QStringLiteral("reported_at"), false);
    // Ids break the remaining ties; without them, issues with equal dates could change places
    // between two reads and be repeated or lost across pages. The range includes both ends, hence
    // the minus one: offset 40 and limit 20 read rows 40 to 59.
    return q.order(QStringLiteral("id"), true).range(query.offset, query.offset + query.limit - 1).exactCount();
}

// Sends the same action as the page read but without range, search or choices, and returns just
// the issues. There is no table fallback here either.
OwnedTask<QList<Issue>> SupabaseIssueService::getResolvedIssuesFiltered(ResolvedIssueFilter filter)
{
    try {
        const QJsonObject data = resolvedFilterData(filter);
        const QJsonObject reply = co_await call(QStringLiteral("getResolvedIssues"), data);
        if (!EdgeReply::succeeded(reply))
            EdgeReply::throwFailure(reply, QStringLiteral("Failed to fetch resolved issues"));
        co_return issuesOf(reply.value(QLatin1String("issues")));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting resolved issues filtered"), e);
        throw;
    }
}

OwnedTask<int> SupabaseIssueService::getActiveIssueCount()
{
    try {
        const QJsonObject reply = co_await call(QStringLiteral("getActiveIssueCount"), {});
        if (answered(reply, QStringLiteral("getActiveIssueCount"))) {
            const QJsonValue count = reply.value(QLatin1String("count"));
            // A missing, textual or fractional count is refused, as toInt would quietly turn it
            // into 0.
            if (!Json::isInteger(count))
                throw AppException(QStringLiteral("Invalid response format from Edge Function"));
            co_return count.toInt();
        }
        // This excludes fewer statuses than unlistedStatuses does, so issues waiting for approval
        // are counted here though no open list shows them.
        const QJsonArray closedStates{"resolved", "closed"};
        const QJsonArray rows = co_await m_client.from(QStringLiteral("issues"))
                                    .select(QStringLiteral("*"))
                                    .eq(QStringLiteral("is_archived"), false)
                                    .notInList(QStringLiteral("status"), closedStates)
                                    .rows();
        // The rows themselves are fetched and counted, so this path costs more than the function's
        // answer.
        co_return int(rows.size());
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting active issue count: "), e);
        throw;
    }
}

// Reads the tables directly in two steps: first the links of the maintenance, then the issues they
// name.
OwnedTask<QList<Issue>> SupabaseIssueService::getIssuesLinkedToMaintenance(QString maintenanceId)
{
    try {
        const QJsonArray links = co_await m_client.from(QStringLiteral("issue_maintenance_links"))
                                     .select(QStringLiteral("*"))
                                     .eq(QStringLiteral("maintenance_id"), maintenanceId)
                                     .rows();
        // Without links there is nothing to ask for, and the second query is not sent with an
        // empty id list.
        if (links.isEmpty())
            co_return QList<Issue>();
        QJsonArray ids;
        for (const QJsonValue& link : links) {
            const QJsonValue id = link.toObject().value(QLatin1String("issue_id"));
            // One link without a text id fails the whole read, so the caller does not get a list
            // that silently lacks an issue.
            if (!id.isString())
                throw AppException(QStringLiteral("Link without an issue id: ") + Json::redactedText(link.toObject()));
            ids.append(id);
        }
        // An issue linked twice still comes back once, as the filter tests membership. No order is
        // requested, so callers should not rely on the order of the links.
        co_return issuesFromRows(co_await m_client.from(QStringLiteral("issues"))
                                     .select(kShortSelect)
                                     .inList(QStringLiteral("id"), ids)
                                     .rows());
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting issues linked to maintenance: "), e);
        throw;
    }
}

// Returns one entry for each link row, even for a row that cannot be parsed, so the length of the
// list matches the table.
OwnedTask<QList<IssueMaintenanceLink>> SupabaseIssueService::getMaintenanceLinks(QString issueId)
{
    try {
        const QJsonArray rows = co_await m_client.from(QStringLiteral("issue_maintenance_links"))
                                    .select(QStringLiteral("*"))
                                    .eq(QStringLiteral("issue_id"), issueId)
                                    .rows();
        QList<IssueMaintenanceLink> links;
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            try {
                links.append(IssueMaintenanceLink::fromJson(row));
            } catch (const std::exception& e) {
                // a placeholder keeps the link visible
                logError(QStringLiteral("Error parsing issue-maintenance link: ") + Logger::errorText(e) +
                         QStringLiteral(" ") + Json::redactedText(row));
                // The placeholder keeps whatever fields are readable. A row with no usable
                // maintenance id becomes a link from this issue to "unknown", and its type is set
                // to issueDetected whatever the row said.
                const QJsonValue id = row.value(QLatin1String("id"));
                const QJsonValue issue = row.value(QLatin1String("issue_id"));
                const QJsonValue maintenance = row.value(QLatin1String("maintenance_id"));
                IssueMaintenanceLink::Options options;
                // A made-up id is new on every read, so it must not be used to find the row again.
                options.id = id.isString() ? id.toString() : Uuid::v4();
                links.append(
                    IssueMaintenanceLink(issue.isString() ? issue.toString() : issueId,
                                         maintenance.isString() ? maintenance.toString() : QStringLiteral("unknown"),
                                         LinkType::issueDetected, options));
            }
        }
        co_return links;
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error getting maintenance links for issue: "), e);
        throw;
    }
}
