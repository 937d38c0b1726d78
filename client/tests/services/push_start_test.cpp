#include "firebase/firebase_init.h"
#include "firebase/firebase_messaging_service.h"
#include "support/wait_for.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

namespace {

TEST(PushStartTest, PushPlatformStaysInert)
{
    LogCapture log;
    EXPECT_FALSE(test::waitFor(FirebaseInit::initializeFirebase()));
    EXPECT_FALSE(FirebaseInit::isInitialized());

    FirebaseMessagingService messaging;
    test::waitFor(messaging.initialize());
    EXPECT_FALSE(messaging.isInitialized());
    EXPECT_FALSE(test::waitFor(messaging.getToken()).has_value());
    EXPECT_EQ(log.lines(), (QStringList{"[INFO] FirebaseInit - Skipping Firebase initialization on desktop platform",
                                        "[INFO] FirebaseMessagingService - Skipping initialization on desktop platform",
                                        "[INFO] FirebaseMessagingService - FCM not available on desktop platform"}));
}

} // namespace
