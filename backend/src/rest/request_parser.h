#pragma once

#include "http/http_types.h"
#include "rest/read_request.h"

namespace backend::rest {

// Turns the query string and headers of /rest/v1/<table> into a typed
// request. Throws ApiError (code PGRST100 and friends) for text it cannot read.
TableRequest parseTableRequest(const QString& table, const HttpRequest& request);

// The pieces, exposed for the procedure interface and for tests.
QList<SelectItem> parseSelect(const QString& text);
Condition parseFilter(const QString& column, const QString& text);
QList<Condition> parseLogicTree(const QString& text);  // body of or=(...) / and=(...)
QList<OrderTerm> parseOrder(const QString& text);

} // namespace backend::rest
