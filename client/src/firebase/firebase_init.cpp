/*
 * Answers from the shared flag whether push messaging is ready; both paths finish without
 * suspending the caller.
 */
#include "firebase/firebase_init.h"

#include "utils/logger.h"

QCoro::Task<bool> FirebaseInit::initializeFirebase()
{
    if (s_initialized) {
        Logger::info(QStringLiteral("FirebaseInit - Firebase already initialized"));
        co_return true;
    }
    Logger::info(QStringLiteral("FirebaseInit - Skipping Firebase initialization on desktop platform"));
    co_return false;
}
