#pragma once

#include "enums/user_role.h"
#include "models/user.h"
#include "services/core/backend_session.h"
#include "services/core/base_service.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QString>

#include <algorithm>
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
    // The signed-in account's own phone (which it signs in and gets its
    // password resets with), changed with the current password as proof.
    virtual OwnedTask<void> changePhone(QString newPhone, QString currentPassword) = 0;
};

// What a sign-in or a password change that failed tells the user, in his words.
namespace SignInMessages {
inline const QString deactivated =
    QStringLiteral("Hesabınız pasif durumdadır. Lütfen yöneticinizle iletişime geçin.");
inline const QString wrongCurrentPassword = QStringLiteral("Mevcut şifre hatalı.");
// A proof the backend asks for before it changes a phone, an e-mail or a password.
inline const QString proofNeeded = QStringLiteral("Bu değişiklik için mevcut şifrenizi girmeniz gerekiyor.");
inline const QString throttledHead = QStringLiteral("Çok fazla deneme yapıldı.");
// Held back after too many attempts: the whole minutes to wait, at least one.
inline QString throttled(qint64 retryAfterSeconds)
{
    const qint64 minutes = std::max<qint64>(1, (retryAfterSeconds + 59) / 60);
    return throttledHead + QStringLiteral(" Lütfen %1 dakika sonra tekrar deneyin.").arg(minutes);
}
// The text is one of the reasons above that the user can act on.
inline bool tellsTheReason(const QString& text)
{
    return text.contains(deactivated) || text.contains(throttledHead) || text.contains(wrongCurrentPassword) ||
           text.contains(proofNeeded);
}
} // namespace SignInMessages
