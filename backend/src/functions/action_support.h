#pragma once

#include "functions/function_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

// Helpers of the action handlers that act for the signed-in user: statements
// run as the caller, so the row rules of the token's role decide which rows an
// action reads or changes, and change triggers see who made the change.
namespace backend::actions {

// Rows of a plain SELECT as JSON built by PostgreSQL, read as the caller.
QJsonArray callerRows(FunctionCall& call, const QByteArray& sql, const PgParams& params = {});
std::optional<QJsonObject> callerRow(FunctionCall& call, const QByteArray& sql, const PgParams& params = {});
// Statements in one transaction as the caller; their results.
std::vector<PgResult> callerRun(FunctionCall& call, const std::vector<PgStatement>& statements);
PgResult callerExec(FunctionCall& call, const QByteArray& sql, const PgParams& params = {});

using ActionHandler = QJsonObject (*)(FunctionCall&);
struct NamedAction {
    const char* name;
    ActionHandler handler;
};
// Adds the actions, each open to the given app roles (empty: any signed-in user).
void addActions(EdgeFunction& function, std::initializer_list<NamedAction> actions, const QSet<QString>& roles = {});

// Values of call.data; a wrong kind or a missing required value is a
// FunctionError naming the key.
QString requireText(const QJsonObject& data, const char* key);
QString requireUuid(const QJsonObject& data, const char* key);
std::optional<QString> optionalText(const QJsonObject& data, const char* key);
std::optional<double> optionalNumber(const QJsonObject& data, const char* key);
std::optional<qint64> optionalWhole(const QJsonObject& data, const char* key);
bool flag(const QJsonObject& data, const char* key, bool fallback);

// A parameter: the text, or NULL.
PgParam param(const std::optional<QString>& value);
PgParam param(const std::optional<double>& value);
PgParam param(const QJsonValue& json); // JSON text of any value, NULL for null or absent

} // namespace backend::actions
