#pragma once

#include "functions/function_registry.h"

#include <QJsonValue>

namespace backend {

// The JSON value (object or list) that the first column of a statement yields
// as text, read with the caller's own rights: the row rules decide what the
// caller sees. Null when the statement yields no row or null.
QJsonValue jsonAsCaller(FunctionCall& call, const QByteArray& sql, const PgParams& params = {});

// JSON text read as an object or a list; null for anything else.
QJsonValue parsedJson(const QByteArray& text);

} // namespace backend
