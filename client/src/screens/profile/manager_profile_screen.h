#pragma once

#include "models/user.h"
#include "screens/profile/profile_screen_base.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <optional>

class AuthProvider;
class BusyButton;
class FormTextField;
class IAuthService;
class QLabel;
class UserSettingsService;

// The managers' own profile inside the desktop frame: the account's data,
// replacing the phone and e-mail of the profile row, and the password change.
// Signing out is the frame's.
class ManagerProfileScreen : public ProfileScreenBase {
    Q_OBJECT
public:
    // day/month/year without leading zeros: "5/3/2025"
    static QString formatDate(const QDateTime& time);

    ManagerProfileScreen(AuthProvider& auth, UserSettingsService& settings, IAuthService& authService,
                         const ScreenContext& context, QWidget* parent = nullptr);

    const std::optional<User>& shownUser() const { return m_user; }

    FormTextField* phoneField() const { return m_newPhone; }
    FormTextField* emailField() const { return m_newEmail; }
    BusyButton* phoneButton() const { return m_phoneButton; }
    BusyButton* emailButton() const { return m_emailButton; }
    // The value shown beside a label of the profile panel.
    QString infoValue(const QString& label) const;
    QColor infoColor(const QString& label) const;

    OwnedTask<void> updateEmail();
    OwnedTask<void> updatePhoneNumber();

protected:
    void onFirstFrame() override;

private:
    QWidget* buildProfilePanel();
    QWidget* buildContactPanel();
    QWidget* buildPasswordPanel();
    QWidget* buildDesktopInfoItem(const QString& icon, const QString& label);
    void showUser();
    // The change, then the signed-in user read again: both run to their end
    // when the page goes meanwhile (the services and the holder outlive it).
    static QCoro::Task<void> changeEmail(UserSettingsService* settings, AuthProvider* auth, QString userId,
                                         QString text);
    static QCoro::Task<void> changePhone(IAuthService* authService, AuthProvider* auth, UserSettingsService* settings,
                                         QString userId, QString phone, QString password);
    void applySettings(const UserSettings& settings) override;
    void setBusy(bool busy) override;

    std::optional<User> m_user;
    QHash<QString, QLabel*> m_infoValues;
    FormTextField* m_newPhone = nullptr;
    FormTextField* m_newEmail = nullptr;
    BusyButton* m_phoneButton = nullptr;
    BusyButton* m_emailButton = nullptr;
};
