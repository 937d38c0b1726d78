#pragma once

#include "functions/caller_json.h"
#include "functions/function_registry.h"
#include "functions/parted_list.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

// Helpers the action handlers share: refusals the program shows as they
// stand, checked arguments, and SQL that answers JSON built by PostgreSQL.
namespace backend::functions {

// A refusal of the action: {success: false, error} with status 200, so the
// program receives the text itself (a non-2xx answer reaches it only as the
// client library's failure text).
[[noreturn]] void refuse(const QString& message);

// Arguments of data; a missing or wrong one is refused with a clear text.
QString requiredText(const QJsonObject& data, const char* key);
std::optional<QString> optionalText(const QJsonObject& data, const char* key);
// A UUID in its standard form.
QString requiredUuid(const QJsonObject& data, const char* key);
std::optional<QString> optionalUuid(const QJsonObject& data, const char* key);
bool requiredFlag(const QJsonObject& data, const char* key);
double requiredNumber(const QJsonObject& data, const char* key);
QJsonArray requiredList(const QJsonObject& data, const char* key);
// A list of UUIDs (lower case) under key, at most limit of them (0: any
// number); `what` names them in the refusals ("building": "At most 100
// building ids per request", "buildingIds must hold building ids").
QStringList requiredUuidList(const QJsonObject& data, const char* key, const QString& what, int limit);
bool isUuid(const QString& text);

std::optional<double> optionalNumber(const QJsonObject& data, const char* key);
// A number without fraction.
std::optional<qint64> optionalWhole(const QJsonObject& data, const char* key);
bool optionalFlag(const QJsonObject& data, const char* key, bool fallback);

// The ILIKE pattern of a list's search: the text anywhere, its %, _ and
// backslash standing for themselves.
QByteArray containsPattern(const QString& text);

// Statements run as the caller, so the row rules of the token's role decide
// what an action reads or changes and change triggers see who made it.
// callerRows: the rows of a plain SELECT as JSON built by PostgreSQL.
QJsonArray callerRows(FunctionCall& call, const QByteArray& sql, const PgParams& params = {});
std::optional<QJsonObject> callerRow(FunctionCall& call, const QByteArray& sql, const PgParams& params = {});
// In one transaction; the statements' results.
std::vector<PgResult> callerRun(FunctionCall& call, const std::vector<PgStatement>& statements);
PgResult callerExec(FunctionCall& call, const QByteArray& sql, const PgParams& params = {});
// callerExec and callerRun whose refusal by the database (a row rule, a guard trigger, a
// check: SQLSTATE 42501 and the classes 22, 23 and P0, and the PTnnn statuses below 500)
// is the action's refusal with the database's text.
PgResult callerExecOrRefuse(FunctionCall& call, const QByteArray& sql, const PgParams& params = {});
std::vector<PgResult> callerRunOrRefuse(FunctionCall& call, const std::vector<PgStatement>& statements);

// A save made from a copy of a record carries the version the copy was read
// at (data's expectedUpdatedAt); a record changed since refuses the save
// with its reason ("Bu kayıt siz düzenlerken değişti…") and nothing is
// written. No version given: no check. callerRunAtVersion runs the save's
// statements as the caller after the check, in one transaction (their
// results); requireVersion checks inside an open CallerTransaction.
std::vector<PgResult> callerRunAtVersion(FunctionCall& call, const char* table, const QString& id,
                                         std::vector<PgStatement> statements);
void requireVersion(FunctionCall& call, const char* table, const QString& id);

// A transaction in which every statement of the handler runs as the caller
// (call.db.exec as much as the caller helpers), so the row rules and guard
// triggers decide; rolled back unless committed.
class CallerTransaction {
public:
    explicit CallerTransaction(FunctionCall& call);
    ~CallerTransaction();
    CallerTransaction(const CallerTransaction&) = delete;
    CallerTransaction& operator=(const CallerTransaction&) = delete;
    void commit();

private:
    FunctionCall& m_call;
    bool m_done = false;
};

// Two sends of one create (the first's answer lost, the second its check)
// can run at once once a hung database goes on: the later one waits here, in
// its CallerTransaction, until the first's transaction ends, and then finds
// the first's row by its id instead of storing a second beside it.
void holdCreate(FunctionCall& call, const QByteArray& table, const QString& id);

// The one JSON value (any kind) the statement's first column yields, null
// when no row, read with the service rights of the function. Reads with the
// caller's rights: jsonAsCaller of caller_json.h.
QJsonValue jsonAsService(FunctionCall& call, const QByteArray& sql, const PgParams& params = {});
// The same value (any kind: a flag, a text, a map...) read as the caller.
QJsonValue valueAsCaller(FunctionCall& call, const QByteArray& sql, const PgParams& params = {});

// Building changes that managers make and, for his own building, its primary
// technician (edit, adding an elevator outside the contract, opening a block,
// handing it to another building manager): anyone else is refused.
void requireManagerOrPrimaryTechnician(FunctionCall& call, const QString& buildingId);

// Ids of a technician's buildings ($1: the technician's id): those its
// profile lists and those it is the primary technician of.
extern const QByteArray kTechnicianBuildingIds;

// An elevator row as the program reads it: the row with the name and place
// of its building and the name of its block (aliases e, b, k).
extern const QByteArray kElevatorJson;
extern const QByteArray kElevatorJoins;
// A statement yielding the list of those rows that match where.
QByteArray elevatorListSql(const QByteArray& where, const QByteArray& order = "b.name, e.custom_label, e.id");
// The same list with only the columns the program's elevator rows read (no
// id lists, no copies of the manager's contact): a firm's whole list.
QByteArray leanElevatorListSql(const QByteArray& where, const QByteArray& order = "b.name, e.custom_label, e.id");
ListQuery leanElevatorListQuery(const QByteArray& where, const QByteArray& order = "b.name, e.custom_label, e.id");
// Replies {success: true, <key>: the json the statement yields}, built by
// the database as the caller and sent as it is.
void replyAsCaller(FunctionCall& call, const char* key, const QByteArray& sql, const PgParams& params = {});
// The reply is the text the statement yields, built as the caller in the
// same way (a whole list with more beside it).
void rawReplyAsCaller(FunctionCall& call, const QByteArray& sql, const PgParams& params = {});
// The same reply for a list the database builds in slices at once on the
// workers free now (readListInParts), text for text the single read's.
void replyListInParts(FunctionCall& call, const char* key, const ListQuery& query);

// Parameters
PgParam textParam(const QString& text);
PgParam textParam(const std::optional<QString>& text);
PgParam jsonParam(const QJsonValue& value);

// The acting user's id (none for the service key).
PgParam actorParam(const FunctionCall& call);

// An action for the registry; roles empty: any signed-in user.
Action makeAction(std::function<QJsonObject(FunctionCall&)> handler, QSet<QString> roles = {});
// An action whose handler runs every statement as the caller and never reads
// call.identity's role: its statements check the account and the role.
Action callerReadAction(std::function<QJsonObject(FunctionCall&)> handler, QSet<QString> roles = {});
// Several actions open to the same roles.
struct NamedAction {
    const char* name;
    QJsonObject (*handler)(FunctionCall&);
};
void addActions(EdgeFunction& function, std::initializer_list<NamedAction> actions, const QSet<QString>& roles = {});

// Whether the caller is one of roles (the service key always is).
bool callerHasRole(const FunctionCall& call, const QSet<QString>& roles);

// The base of the storage addresses the program reads files from, as the
// request reached us: "<scheme>://<host>/storage/v1".
QString storageBase(const FunctionCall& call);

// Great-circle distance in metres on a sphere of the earth's mean radius.
double greatCircleMeters(double lat1, double lng1, double lat2, double lng2);
// The firm's limit in metres for a device's distance from a building (1000
// when none is set); a client may ask for a tighter one, never a wider one.
int firmLocationLimit(FunctionCall& call, std::optional<qint64> asked = std::nullopt);

// The roles that may call an action.
inline const QSet<QString> kManagers{QStringLiteral("manager")};
inline const QSet<QString> kStaff{QStringLiteral("manager"), QStringLiteral("technician")};

} // namespace backend::functions
