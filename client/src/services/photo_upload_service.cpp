/*
 * Creates the one shared MediaStoreService on the first instance() call.
 */
#include "services/photo_upload_service.h"

MediaStoreService& MediaStoreService::instance()
{
    static MediaStoreService store;
    return store;
}
