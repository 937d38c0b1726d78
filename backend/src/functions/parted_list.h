#pragma once

#include "auth/identity.h"
#include "db/pg.h"

namespace backend {
class DbPool;
}

namespace backend::functions {

// A whole list the database turns into json as the caller: the rows r of
// `from` (its joins, its lateral r and its WHERE), in `order`, which must end
// in a unique key so that every reading of it puts the rows in one order.
struct ListQuery {
    QByteArray from;   // " FROM ... CROSS JOIN LATERAL (SELECT ...) r WHERE ..."
    QByteArray order;  // "b.name, e.custom_label, e.id"
    PgParams params;
};

// The settings of a whole list's transaction: no compiling (it costs more
// than it saves on rows turned into json) and its sort in memory.
extern const QByteArray kWholeListSettings;

// The json array of the list as one statement builds it.
QByteArray singleListSql(const ListQuery& query);

struct PartedList {
    QByteArray json;  // the array, byte for byte the single statement's
    int parts = 1;    // the readings it was built in
};

// Builds the list in up to maxParts slices at once: this connection reads
// the first in a repeatable-read transaction whose snapshot the others take
// over, each on a worker of the pool that is free now, as the same caller;
// a slice no worker took up is read here. With no worker free, or fewer than
// minRowsPerPart rows a slice, it is the single read. Throws DbError.
PartedList readListInParts(PgConnection& db, const Identity& identity, const QByteArray& path, DbPool* pool,
                           const ListQuery& query, int maxParts, int minRowsPerPart);

} // namespace backend::functions
