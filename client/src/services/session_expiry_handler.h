#pragma once

#include "utils/owned_task.h"

// Ends the user's session when the session monitor gives it up: signs the user
// out without keeping the remembered session and tells them why. Implemented by
// the authentication state holder.
class ISessionExpiryHandler {
public:
    virtual ~ISessionExpiryHandler() = default;
    virtual OwnedTask<void> handleSessionExpiry() = 0;
};
