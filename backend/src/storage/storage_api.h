#pragma once

#include "auth/identity.h"
#include "db/pg.h"
#include "http/http_types.h"
#include "storage/object_store.h"

namespace backend::storage {

// /storage/v1/...: upload (POST, PUT; x-upsert, cache-control), download,
// delete, list, public reads and signed addresses. Runs on a database thread.
HttpReply handleStorage(const ObjectStore& store, const IdentityResolver& identities, const HttpRequest& request,
                        PgConnection& db, qint64 now);

} // namespace backend::storage
