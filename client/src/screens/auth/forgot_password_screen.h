#pragma once

#include "layouts/screen.h"
#include "utils/owned_task.h"

#include <QCoroTask>

class AppDialog;
class AuthProvider;
class BusyButton;
class FormTextField;
class QPushButton;

// A new password by SMS for whoever forgot theirs: the backend sets it and
// sends it to the mobile number on file. Pushed over the sign-in page.
class ForgotPasswordScreen : public Screen {
    Q_OBJECT
public:
    // The form's rule for the number (empty: accepted); landlines get a two-line message.
    static QString validateMobile(const QString& phone);

    explicit ForgotPasswordScreen(AuthProvider& auth, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    FormTextField* phoneField() const { return m_phone; }
    QPushButton* resetButton() const;
    QPushButton* backToLoginButton() const { return m_back; }
    AppDialog* successDialog() const { return m_success; }

    OwnedTask<void> handleResetPassword();

private:
    QWidget* buildFormContainer();
    void showSuccessDialog();
    void showError(const QString& message);
    void setLoading(bool loading);
    void closeScreen();

    AuthProvider& m_auth;
    bool m_loading = false;
    FormTextField* m_phone = nullptr;
    BusyButton* m_reset = nullptr;
    QPushButton* m_back = nullptr;
    QPointer<AppDialog> m_success;
};
