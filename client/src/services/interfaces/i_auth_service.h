#pragma once

#include "enums/user_role.h"
#include "models/user.h"
#include "services/core/backend_session.h"
#include "services/core/base_service.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Sign-in and the signed-in account.
class IAuthService : public BaseService {
public:
    virtual OwnedTask<User> login(QString email, QString password) = 0;
    virtual OwnedTask<User> loginWithPhone(QString phone, QString password) = 0;
    virtual OwnedTask<void> logout() = 0;
    // Signs in again with the refresh token of a remembered session (the token
    // is used up; the new session holds the next one), with the profile and
    // the inactive-account rule of login. A token the backend refuses fails
    // with AuthException carrying the backend's status.
    virtual OwnedTask<User> loginWithRefreshToken(QString refreshToken) = 0;
    // Ends the session on this device only; the backend keeps it.
    virtual void endLocalSession() = 0;
    // Nothing when nobody is signed in or the profile cannot be read.
    virtual OwnedTask<std::optional<User>> getCurrentUser() = 0;
    virtual std::optional<BackendSession> getCurrentSession() = 0;
    // The new account's id; a taken e-mail of an account with the same role yields that account's id.
    virtual OwnedTask<std::optional<QString>> createUser(QString email, QString name, QString password, QString phone,
                                                           UserRole role) = 0;
    virtual OwnedTask<bool> resetPasswordWithPhone(QString phone) = 0;
    // The backend takes a new password with proof: the current password when
    // given, else only right after a sign-in.
    virtual OwnedTask<void> changePassword(QString newPassword, QString currentPassword = {}) = 0;
    virtual OwnedTask<void> updateUserEmail(QString newEmail) = 0;
    // Whether the password is the signed-in account's; the signed-in session
    // stays as it is. False when it cannot be checked.
    virtual OwnedTask<bool> verifyCurrentPassword(QString password) = 0;
};
