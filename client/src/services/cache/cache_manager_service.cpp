/*
 * Turns the change of one record into the removal of the cached copies that may hold it. A
 * constant table pairs lower-case type names with exact keys and key prefixes;
 * invalidateEntityCache picks the row of the changed type, appends the id where the row asks for
 * it and removes the keys from the shared DataCacheService. Clearing everything bypasses the table
 * and also reaches the preloader, when one is set.
 */
#include "services/cache/cache_manager_service.h"

#include "services/cache/data_cache_service.h"
#include "services/cache/data_preloader_interface.h"

#include <initializer_list>

namespace {

// One removal of an invalidation row: an exact key or a key prefix, either
// with the entity id appended.
struct CacheDrop {
    enum Kind { Exact, Prefix } kind;
    const char* key;
    bool withId;
};

// The types of a row share its removals; the label serves only the log line. The lists do not own
// their elements, which live as long as the table because its braces initialise them in place.
struct InvalidationRow {
    std::initializer_list<const char*> types;
    const char* label;
    std::initializer_list<CacheDrop> drops;
};

using D = CacheDrop;

// Removals without the id cover copies whose key cannot be built from the changed record: an
// elevator's id does not tell its building, so every building_elevators_ key goes, while building
// b1 drops just building_elevators_b1. A new kind of key that holds one of these records needs an
// entry here, or a change leaves its old copy in the cache.
const InvalidationRow kInvalidationRows[] = {
    {{"building"},
     "Building",
     {{D::Exact, "building_details_", true},
      {D::Exact, "building_blocks_", true},
      {D::Exact, "building_elevators_", true},
      {D::Prefix, "elevators_building_", true},
      {D::Exact, "all_active_buildings", false},
      {D::Prefix, "buildings_customer_", false},
      {D::Prefix, "buildings_technician_", false},
      {D::Prefix, "preload_buildings_user_", false}}},
    {{"elevator"},
     "Elevator",
     {{D::Exact, "elevator_", true},
      {D::Prefix, "building_elevators_", false},
      {D::Prefix, "elevators_building_", false},
      {D::Exact, "all_elevators", false}}},
    {{"user", "technician", "building_manager"},
     "User",
     {{D::Exact, "user_profile_", true},
      {D::Exact, "technician_", true},
      {D::Exact, "preload_all_technicians", false},
      {D::Exact, "preload_all_building_managers", false},
      {D::Exact, "all_users", false},
      {D::Prefix, "users_role_", false}}},
    {{"customer"},
     "Customer",
     {{D::Exact, "customer_", true},
      {D::Prefix, "buildings_customer_", true},
      {D::Prefix, "customer_buildings_", true},
      {D::Exact, "preload_all_active_customers", false},
      {D::Exact, "all_customers", false}}},
    {{"issue"},
     "Issue",
     {{D::Exact, "issue_", true},
      {D::Prefix, "issues_", false},
      {D::Exact, "active_issues", false},
      {D::Exact, "pending_issues", false}}},
    {{"maintenance"},
     "Maintenance",
     {{D::Exact, "maintenance_", true},
      {D::Prefix, "maintenances_", false},
      {D::Exact, "pending_maintenances", false},
      {D::Exact, "completed_maintenances", false}}},
    {{"contract"},
     "Contract",
     {{D::Exact, "contract_", true},
      {D::Prefix, "contracts_customer_", false},
      {D::Exact, "all_contracts", false},
      {D::Exact, "active_contracts", false},
      {D::Exact, "expired_contracts", false}}},
};

} // namespace

CacheManagerService::CacheManagerService(DataCacheService& cache, IDataPreloader* preloader)
    : m_cache(cache), m_preloader(preloader)
{
}

void CacheManagerService::clearAllCaches()
{
    logWarning(QStringLiteral("Clearing ALL caches"));
    m_cache.clearAll();
    if (m_preloader)
        m_preloader->clearCache();
    logInfo(QStringLiteral("All caches cleared"));
}

// Letter case of the type does not matter. With an empty id, a prefix removal that wants the id
// widens to every key of that prefix, while an exact one looks for the bare key.
void CacheManagerService::invalidateEntityCache(const QString& entityType, const QString& entityId)
{
    const QString type = entityType.toLower();
    for (const InvalidationRow& row : kInvalidationRows) {
        bool matches = false;
        for (const char* candidate : row.types)
            matches = matches || type == QLatin1String(candidate);
        if (!matches)
            continue;
        for (const CacheDrop& drop : row.drops) {
            const QString key = QLatin1String(drop.key) + (drop.withId ? entityId : QString());
            if (drop.kind == CacheDrop::Exact)
                m_cache.remove(key);
            else
                m_cache.clearCacheByPattern(key);
        }
        logInfo(QStringLiteral("%1 cache invalidated: %2").arg(QLatin1String(row.label), entityId));
        // The first row that has the type ends the search, so a type listed in two rows would get
        // only the first one's removals.
        return;
    }
    logWarning(QStringLiteral("Unknown entity type: ") + entityType);
}
