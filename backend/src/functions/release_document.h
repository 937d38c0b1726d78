#pragma once

#include "db/pg.h"
#include "http/http_types.h"

namespace backend::functions {

// GET /repos/<owner>/<repo>/releases/latest: the newest published release
// that is neither a draft nor a pre-release, in the release interface's
// shape ({tag_name, name, body, draft, prerelease, published_at, assets}),
// or 404 {"message": "Not Found"}. Runs on a database thread.
bool isReleaseRequest(const HttpRequest& request);
HttpReply handleReleaseRequest(const HttpRequest& request, PgConnection& db);

} // namespace backend::functions
