#pragma once

#include "services/core/base_service.h"

class BackendClient;
class MaintenanceHistoryService;

// Registered beside the media upload for the screens that attach photos;
// it offers no operations of its own: every upload goes through
// MediaUploadService and the backend's media function.
class PhotoUploadService : public BaseService {
public:
    PhotoUploadService(BackendClient& client, MaintenanceHistoryService& history) : m_client(client), m_history(history) {}

    BackendClient& client() const { return m_client; }
    MaintenanceHistoryService& history() const { return m_history; }

private:
    BackendClient& m_client;
    MaintenanceHistoryService& m_history;
};

// The device's media store entry of the registry; no operations in this
// program (picked files come through the media picker).
class MediaStoreService {
public:
    static MediaStoreService& instance();
};
