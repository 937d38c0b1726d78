#pragma once

#include "utils/owned_task.h"

#include <QCoroTask>
#include <QString>

class AuthProvider;

// The password change that the manager and customer profiles share.
namespace ProfilePassword {

// Why a new password and its repetition cannot be sent; empty when they can.
// There is no rule on length or content: the backend has its own.
QString checkNewPassword(const QString& password, const QString& repeat);

struct Outcome {
    QString message;
    bool changed = false;
};

// Changes the password through the holder, which also renews a remembered
// session, with the current password as the proof the backend checks (the
// session stays as it is). Failures become the outcome's message; an exception
// on the way is logged with failureLog. The holder outlives the page, so
// the change finishes when the page is left.
OwnedTask<Outcome> change(AuthProvider& auth, QString currentPassword, QString newPassword, QString failureLog);

} // namespace ProfilePassword
