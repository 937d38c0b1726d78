/*
 * Checks a new password on the client and turns a change through the holder into a message with a
 * success flag, so that pages need not handle exceptions.
 */
#include "screens/profile/profile_password.h"

#include "layouts/snack_bar.h"
#include "providers/auth_provider.h"
#include "utils/logger.h"

namespace {
const QString kPasswordChangeFailed = QStringLiteral("Şifre değiştirilirken bir hata oluştu");
}

QString ProfilePassword::checkNewPassword(const QString& password, const QString& repeat)
{
    // Emptiness is tested first: "" with "abc" asks for both entries, while "Abc1" with "abc1" is
    // a mismatch because the comparison is case-sensitive.
    if (password.isEmpty() || repeat.isEmpty())
        return QStringLiteral("Lütfen yeni şifre ve tekrarını giriniz");
    if (password != repeat)
        return QStringLiteral("Yeni şifreler eşleşmiyor");
    return QString();
}

OwnedTask<ProfilePassword::Outcome> ProfilePassword::change(AuthProvider& auth, QString currentPassword,
                                                              QString newPassword, QString failureLog)
{
    try {
        // An empty current password ends here with the general failure text, without a request.
        if (currentPassword.isEmpty())
            co_return Outcome{kPasswordChangeFailed, false};
        // the backend checks the current password itself with the change (no
        // sign-in of its own, no session ended) and says why it refused
        const bool changed = co_await auth.changePassword(newPassword, currentPassword);
        if (changed)
            co_return Outcome{QStringLiteral("Şifre başarıyla değiştirildi"), true};
        // A refusal is no exception: its text comes from the holder, with the general text as the
        // fallback.
        co_return Outcome{SnackBar::messageOf(auth.errorMessage().value_or(QString()), kPasswordChangeFailed), false};
    } catch (const std::exception& e) {
        Logger::error(failureLog, e);
    }
    // Reached only after a logged exception.
    co_return Outcome{kPasswordChangeFailed, false};
}
