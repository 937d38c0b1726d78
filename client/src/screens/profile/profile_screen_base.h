#pragma once

#include "layouts/screen.h"
#include "models/user_settings.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <optional>

class AuthProvider;
class BusyButton;
class FormTextField;
class IAuthService;
class QLabel;
class QStackedLayout;
class UserSettingsService;

// What the manager and customer profiles share: the signed-in user's id
// taken once, the settings asked anew after every action (a progress panel
// until the first answer, the error instead when it fails), the password
// change and the one busy flag of all actions.
class ProfileScreenBase : public Screen {
    Q_OBJECT
public:
    bool isBusy() const { return m_busy; }
    bool hasSettings() const { return m_settings.has_value(); }

    FormTextField* currentPasswordField() const { return m_currentPassword; }
    FormTextField* newPasswordField() const { return m_newPassword; }
    FormTextField* repeatPasswordField() const { return m_repeatPassword; }
    BusyButton* passwordButton() const { return m_passwordButton; }

    OwnedTask<void> changePassword();

protected:
    struct Base {
        AuthProvider& auth;
        UserSettingsService& settings;
        IAuthService& authService;
        QString screenName; // the log lines' prefix
    };
    ProfileScreenBase(Base base, const ScreenContext& context, QWidget* parent);

    // The three states of the settings section around the panels.
    QWidget* buildSettingsStates(QWidget* panels);
    // The password fields (with the manager form's hints when asked) and the button.
    void buildPasswordFields(bool withHints);
    OwnedTask<void> loadSettings();
    virtual void applySettings(const UserSettings& settings) = 0;
    virtual void setBusy(bool busy);

    AuthProvider& m_auth;
    UserSettingsService& m_settingsService;
    IAuthService& m_authService;
    QString m_screenName;
    std::optional<QString> m_userId;
    std::optional<UserSettings> m_settings;
    bool m_busy = false;

private:
    QStackedLayout* m_settingsStack = nullptr;
    QLabel* m_settingsError = nullptr;
    FormTextField* m_currentPassword = nullptr;
    FormTextField* m_newPassword = nullptr;
    FormTextField* m_repeatPassword = nullptr;
    BusyButton* m_passwordButton = nullptr;
};
