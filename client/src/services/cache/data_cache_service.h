#pragma once

#include "services/core/base_service.h"
#include "utils/app_exception.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <any>
#include <chrono>
#include <functional>
#include <list>
#include <optional>
#include <type_traits>

// One cached value with its own expiry. Times are milliseconds of the local clock.
struct CacheEntry {
    std::any value; // empty when "nothing" was stored
    qint64 expiresAtMs = 0;
    qint64 lastAccessedMs = 0;

    bool isExpired(qint64 nowMs) const { return nowMs > expiresAtMs; }
    void markAccessed(qint64 nowMs) { lastAccessedMs = nowMs; }
};

// A read asked for another type than the one stored under the key.
class CacheTypeMismatch : public AppException {
public:
    using AppException::AppException;
};

// The program's shared in-memory cache: text key -> value with expiry. At 4,500
// entries a write first drops the least recently read fifth.
//
// Entries are kept in a list ordered by last access (oldest first), so the
// eviction takes the front of the list instead of sorting the whole map.
class DataCacheService : public BaseService {
public:
    static constexpr int kNominalCapacity = 5000;
    static constexpr int kEvictionThreshold = 4500;

    // Without a clock the system clock is read directly (cheaper than a QDateTime).
    explicit DataCacheService(ClockFn clock = {});
    DataCacheService(const DataCacheService&) = delete;
    DataCacheService& operator=(const DataCacheService&) = delete;

    // The process-wide instance.
    static DataCacheService& instance();

    template <typename T>
    void set(const QString& key, T value, std::chrono::milliseconds ttl)
    {
        if constexpr (IsOptional<T>::value) {
            if (!value) {
                store(key, std::any(), ttl);
                return;
            }
            store(key, std::any(std::move(*value)), ttl);
        } else {
            store(key, std::any(std::move(value)), ttl);
        }
    }

    // The value, or nothing for a missing, expired (then removed) or "nothing" entry.
    // A value of another type throws CacheTypeMismatch.
    template <typename T>
    std::optional<T> get(const QString& key)
    {
        const std::any* stored = lookup(key);
        if (!stored || !stored->has_value())
            return std::nullopt;
        if (const T* typed = std::any_cast<T>(stored))
            return *typed;
        throw CacheTypeMismatch(QStringLiteral("Cached value of %1 has another type").arg(key));
    }

    // The cached value, else the fetched one (stored for ttl). A failing fetch
    // reaches the caller and stores nothing.
    template <typename T>
    QCoro::Task<T> getOrFetch(QString key, std::function<QCoro::Task<T>()> fetch, std::chrono::milliseconds ttl)
    {
        if constexpr (IsOptional<T>::value) {
            using Inner = typename T::value_type;
            if (std::optional<Inner> hit = get<Inner>(key))
                co_return hit;
        } else {
            if (std::optional<T> hit = get<T>(key))
                co_return std::move(*hit);
        }
        T fetched = co_await fetch();
        set(key, fetched, ttl);
        co_return fetched;
    }

    void remove(const QString& key);
    // Removes every key that starts with prefix (case-sensitive).
    void clearCacheByPattern(const QString& prefix);
    void clearAll();

    int size() const { return int(m_index.size()); }
    bool contains(const QString& key) const { return m_index.contains(key); }

private:
    template <typename T>
    struct IsOptional : std::false_type {};
    template <typename T>
    struct IsOptional<std::optional<T>> : std::true_type {};

    struct Node {
        QString key;
        CacheEntry entry;
    };
    using Order = std::list<Node>;

    qint64 nowMs() const
    {
        return m_clock ? m_clock().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    }
    void store(const QString& key, std::any value, std::chrono::milliseconds ttl);
    const std::any* lookup(const QString& key);
    void erase(QHash<QString, Order::iterator>::iterator it);
    void removeWhere(const std::function<bool(const Node&)>& matches);
    void evictLeastRecentlyUsed();
    void clearExpiredEntries();

    ClockFn m_clock;
    Order m_order; // front: least recently read
    QHash<QString, Order::iterator> m_index;
};
