#pragma once

#include "services/core/base_service.h"

#include <QString>

class DataCacheService;
class IDataPreloader;

// Knows which cache keys hold copies of which kind of record and drops them
// when such a record changes; empties every cache at logout.
class CacheManagerService : public BaseService {
public:
    // The preloader may be absent until it is registered (see setPreloader).
    explicit CacheManagerService(DataCacheService& cache, IDataPreloader* preloader = nullptr);

    void setPreloader(IDataPreloader* preloader) { m_preloader = preloader; }

    void clearAllCaches();
    void invalidateEntityCache(const QString& entityType, const QString& entityId);

private:
    DataCacheService& m_cache;
    IDataPreloader* m_preloader;
};
