/*
 * Turns a write into one process-wide signal. The snapshots are unstamped and the cached reads
 * cleared before the emit, because a follower rereads from inside the signal and would otherwise
 * be served the old data.
 */
#include "services/cache/record_changes.h"

#include "services/cache/data_cache_service.h"
#include "services/cache/list_snapshot.h"

RecordChanges& RecordChanges::instance()
{
    static RecordChanges changes;
    return changes;
}

void RecordChanges::announce(Kinds kinds)
{
    if (!kinds)
        return;
    // the copies stay on show until the reads replace them
    ListSnapshots::unstampAll();
    DataCacheService::instance().clearAll();
    emit instance().changed(kinds);
}

void RecordChanges::follow(QObject* context, Kinds kinds, std::function<void()> reread)
{
    // With `context` as receiver, the connection ends when that object is destroyed, so `reread`
    // does not run for a closed list.
    QObject::connect(&instance(), &RecordChanges::changed, context, [kinds, reread = std::move(reread)](Kinds changed) {
        if (changed & kinds)
            reread();
    });
}
