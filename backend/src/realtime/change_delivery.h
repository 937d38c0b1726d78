#pragma once

#include "auth/identity.h"
#include "db/pg.h"
#include "realtime/change_filter.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace backend::realtime {

// What the checks read of the catalogue about each changed table, shared by
// the connections of one database: read again after a second (rules change
// only with migrations; a change of them is seen soon) or when the schema
// was reloaded, by whichever connection needs it first, for all of them.
class TableAccessCache;
std::shared_ptr<TableAccessCache> newTableAccessCache();

// A joined channel that follows the changed table, as the hub hands it to a
// database thread.
struct ChangeTarget {
    quint64 channel = 0;  // the hub's number for the channel
    QString topic;
    Identity identity;    // the channel's caller
    QList<ChangeBinding> bindings;
};

struct ChangeDelivery {
    quint64 channel = 0;
    QByteArray payload;   // the postgres_changes payload {data, ids} as JSON text
};

// Turns one notification of the change trigger into the messages its targets
// may receive: the row is checked as each target's caller against the
// table's row rules (rows sent by key are read back as that caller), then
// against the target's filters. Runs on a database thread; never throws (a
// failed check delivers nothing and is logged). Without a cache the
// catalogue's facts are kept for the calling thread alone.
QList<ChangeDelivery> deliverChange(PgConnection& db, const QJsonObject& change, const QList<ChangeTarget>& targets,
                                    TableAccessCache* cache = nullptr);
// The same for changes that came together, checked in one round trip: what
// each may send, in their order. A target's bindings of other tables are
// left out of a change's "ids".
QList<QList<ChangeDelivery>> deliverChanges(PgConnection& db, const QList<QJsonObject>& changes,
                                            const QList<ChangeTarget>& targets, TableAccessCache* cache = nullptr);

// The targets in at most parts groups of about as many callers each, every
// caller's targets in one group, for checks on as many connections at once.
// Groups are not made smaller than a few callers: each costs a round trip.
QList<QList<ChangeTarget>> splitByCaller(const QList<ChangeTarget>& targets, int parts);

} // namespace backend::realtime
