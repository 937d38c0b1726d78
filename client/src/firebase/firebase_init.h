#pragma once

#include <QCoroTask>

// Push-messaging start-up. This build registers for no pushes, so the
// platform is never initialised; start-up only logs that it is skipped.
class FirebaseInit {
public:
    static QCoro::Task<bool> initializeFirebase();
    static bool isInitialized() { return s_initialized; }

private:
    static inline bool s_initialized = false;
};
