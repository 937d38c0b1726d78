/*
 * Push messaging without a platform behind it: callers of getToken() must treat an absent token as
 * normal.
 */
#include "firebase/firebase_messaging_service.h"

QCoro::Task<void> FirebaseMessagingService::initialize()
{
    logInfo(QStringLiteral("Skipping initialization on desktop platform"));
    m_initialized = false;
    co_return;
}

QCoro::Task<std::optional<QString>> FirebaseMessagingService::getToken()
{
    logInfo(QStringLiteral("FCM not available on desktop platform"));
    co_return std::nullopt;
}
