/*
 * Holds the entries in a list ordered by last access and a hash from key to list position, so
 * finding, reordering and removing one entry never walks the list. Both must change together: a
 * write appends at the back, a successful read moves its entry there, and eviction takes from the
 * front.
 */
#include "services/cache/data_cache_service.h"

#include <QStringList>

DataCacheService::DataCacheService(ClockFn clock) : m_clock(std::move(clock))
{
    m_index.reserve(kNominalCapacity);
}

DataCacheService& DataCacheService::instance()
{
    static DataCacheService shared;
    return shared;
}

void DataCacheService::store(const QString& key, std::any value, std::chrono::milliseconds ttl)
{
    // Runs before the key is looked up, so overwriting an existing key can evict too. At 4500
    // entries (4500 + 4) / 5 = 900 go, leaving 3600 before this write.
    if (m_index.size() >= kEvictionThreshold)
        evictLeastRecentlyUsed();
    const qint64 now = nowMs();
    // Without this the old node would stay in the list with no index entry pointing to it.
    if (auto it = m_index.find(key); it != m_index.end())
        erase(it);
    m_order.push_back(Node{key, CacheEntry{std::move(value), now + ttl.count(), now}});
    m_index.insert(key, std::prev(m_order.end()));
}

const std::any* DataCacheService::lookup(const QString& key)
{
    auto it = m_index.find(key);
    if (it == m_index.end())
        return nullptr;
    const qint64 now = nowMs();
    Order::iterator node = it.value();
    // An entry is still served in the exact millisecond of its expiry.
    if (node->entry.isExpired(now)) {
        erase(it);
        return nullptr;
    }
    node->entry.markAccessed(now);
    // The most recently read entry goes last in the eviction order.
    m_order.splice(m_order.end(), m_order, node);
    // Points into the list node, so it holds only until the entry is replaced or removed; get
    // copies the value out at once.
    return &node->entry.value;
}

void DataCacheService::erase(QHash<QString, Order::iterator>::iterator it)
{
    m_order.erase(it.value());
    m_index.erase(it);
}

void DataCacheService::remove(const QString& key)
{
    if (auto it = m_index.find(key); it != m_index.end())
        erase(it);
}

void DataCacheService::removeWhere(const std::function<bool(const Node&)>& matches)
{
    // collect first, then remove
    QStringList keys;
    // Removing inside this loop would destroy the node it stands on; the keys are copied because
    // the nodes die.
    for (const Node& node : m_order)
        if (matches(node))
            keys.append(node.key);
    for (const QString& key : keys)
        remove(key);
}

void DataCacheService::clearCacheByPattern(const QString& prefix)
{
    removeWhere([&prefix](const Node& node) { return node.key.startsWith(prefix); });
}

void DataCacheService::clearAll()
{
    m_index.clear();
    m_order.clear();
}

void DataCacheService::evictLeastRecentlyUsed()
{
    const int count = size();
    logWarning(QStringLiteral("Cache near capacity (%1/%2), evicting old entries").arg(count).arg(kNominalCapacity));
    try {
        // ceil(0.2 * count)
        const int toRemove = (count + 4) / 5;
        for (int i = 0; i < toRemove && !m_order.empty(); ++i) {
            m_index.remove(m_order.front().key);
            m_order.pop_front();
        }
        logInfo(QStringLiteral("Evicted %1 entries, cache size now: %2").arg(toRemove).arg(size()));
    } catch (const std::exception& e) {
        logError(QStringLiteral("Error during cache eviction"), e);
        clearExpiredEntries();
    }
}

void DataCacheService::clearExpiredEntries()
{
    const qint64 now = nowMs();
    removeWhere([now](const Node& node) { return node.entry.isExpired(now); });
}
