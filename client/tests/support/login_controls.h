#pragma once

// The sign-in page's controls as a test finds them, by their names (shown or
// not: a test may check which are shown), for every test that signs in
// through the page.

#include "components/form_field.h"
#include "support/widget_finders.h"

#include <QCheckBox>
#include <QPushButton>

namespace test::login {

inline FormTextField* phone(const auto& page) { return named<FormTextField>(page, "loginPhone"); }
inline FormTextField* password(const auto& page) { return named<FormTextField>(page, "loginPassword"); }
inline QCheckBox* rememberMe(const auto& page) { return named<QCheckBox>(page, "loginRememberMe"); }
inline QPushButton* forgotPassword(const auto& page) { return named<QPushButton>(page, "loginForgotPassword"); }
inline QPushButton* clearSaved(const auto& page) { return named<QPushButton>(page, "loginClearSaved"); }
inline QWidget* loadingOverlay(const auto& page) { return named<QWidget>(page, "loginOverlay"); }
// The own-password dialog's two fields.
inline FormTextField* newPassword(const auto& page) { return named<FormTextField>(page, "loginNewPassword"); }
inline FormTextField* newPasswordRepeat(const auto& page) { return named<FormTextField>(page, "loginNewPasswordRepeat"); }
// The temporary password it asks for after a remembered sign-in.
inline FormTextField* temporaryPassword(const auto& page) { return named<FormTextField>(page, "loginTemporaryPassword"); }

} // namespace test::login
