#pragma once

// What the cache invalidation needs of the data preloader: forget what it has
// preloaded, so the next sign-in preloads again at once.
class IDataPreloader {
public:
    virtual ~IDataPreloader() = default;
    virtual void clearCache() = 0;
};
