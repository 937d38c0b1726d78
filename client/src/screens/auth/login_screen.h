#pragma once

#include "components/app_dialog.h"
#include "layouts/app_form.h"
#include "layouts/screen.h"
#include "models/user.h"
#include "providers/saved_session_info.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

class AuthProvider;
class BusyButton;
class ContactService;
class FirebaseMessagingService;
class FormTextField;
class QCheckBox;
class QLabel;
class QPushButton;
class SimplifiedDeviceTokenService;

// What the sign-in page needs besides the authentication holder.
struct LoginScreenServices {
    ContactService* contacts = nullptr; // the contact page pushed from the bar
    FirebaseMessagingService* messaging = nullptr;
    SimplifiedDeviceTokenService* deviceTokens = nullptr;
    // The desktop form admits managers only; the small-screen form every
    // role, each to its own home.
    AppForm form = AppForm::desktop;
    // How long the saved account's one-tap sign-in may wait for the backend,
    // as the start's own session check: a backend that takes the request
    // and never answers must not leave the button busy for good.
    std::chrono::milliseconds savedSignInLimit{8000};
};

// Sign-in by phone number and password (optionally remembered), or with one
// tap on the account remembered on this device. The desktop form admits
// managers only: other roles see the access-denied dialog and are signed out.
// The small-screen form opens the home of every role.
class LoginScreen : public Screen {
    Q_OBJECT
public:
    // "kayıtlı hesap" for an empty identifier; phones keep their first three
    // and last two digits, e-mail addresses their first and last two characters.
    static QString maskIdentifier(const QString& identifier, bool isPhone);
    // The sign-in form's rules (an empty text: accepted).
    static QString validatePhone(const QString& phone);
    static QString validatePassword(const QString& password);
    // Shown when the program's version cannot be read.
    static constexpr const char* fallbackVersion = "v1.1.2+31";
    // The named page of the role's home in the form, or none when the form
    // does not admit the role.
    static std::optional<QString> homeRouteFor(UserRole role, AppForm form);

    LoginScreen(AuthProvider& auth, LoginScreenServices services, QWidget* parent = nullptr);

    // The start routing brought a signed-in user of another role here: the
    // access-denied dialog opens with the first frame.
    void openWithAccessDenied() { m_deniedAtOpen = true; }

    bool isLoading() const { return m_loading; }
    bool rememberMe() const;
    // The saved-account panel is shown instead of the form.
    bool showsSavedAccount() const;
    QString versionText() const;

    QPushButton* signInButton() const;
    QPushButton* savedSignInButton() const;
    // Asks an account still on its random first password for one of its own.
    AppDialog* newPasswordDialog() const { return m_newPassword; }

    OwnedTask<void> handleLogin();
    OwnedTask<void> attemptSavedSessionLogin();
    OwnedTask<void> handleClearSavedSession();

protected:
    void onFirstFrame() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildSignInForm();
    QWidget* buildSavedSessionContent();
    void showSavedSession(const std::optional<SavedSessionInfo>& info);
    void loadAppVersion();
    OwnedTask<void> loadSavedSessionInfo();
    OwnedTask<void> navigateToHome(User user);
    // The saved account's sign-in; one that succeeds after the page gave up
    // waiting for it still takes the user on.
    OwnedTask<bool> savedSignIn();
    // His own password asked for when he signed in with the random first one, else his home.
    OwnedTask<void> goOnSignedIn();
    void showDesktopAccessDeniedDialog(UserRole role);
    // signedInWith: the password just typed (the proof the change goes with); none after a remembered sign-in
    void askForOwnPassword(User user, QString signedInWith);
    OwnedTask<void> saveOwnPassword(User user);
    OwnedTask<void> closeAccessDenied();
    void showError(const QString& message);
    void showContact();
    void showForgotPassword();
    void setLoading(bool loading);
    void placeOverlays();

    AuthProvider& m_auth;
    LoginScreenServices m_services;
    bool m_loading = false;
    bool m_deniedAtOpen = false;
    std::optional<SavedSessionInfo> m_shownSession;

    class AuthBrandPage* m_page = nullptr;
    QWidget* m_form = nullptr;
    QWidget* m_savedPanel = nullptr;
    FormTextField* m_phone = nullptr;
    FormTextField* m_password = nullptr;
    QCheckBox* m_remember = nullptr;
    QPushButton* m_forgot = nullptr;
    BusyButton* m_signIn = nullptr;
    QLabel* m_savedHeading = nullptr;
    QLabel* m_savedText = nullptr;
    BusyButton* m_savedSignIn = nullptr;
    QPushButton* m_clearSaved = nullptr;
    QPointer<AppDialog> m_newPassword;
    QString m_signedInWith;
    FormTextField* m_temporaryPasswordField = nullptr;
    FormTextField* m_newPasswordField = nullptr;
    FormTextField* m_newPasswordRepeat = nullptr;
    QLabel* m_version = nullptr;
    QWidget* m_overlay = nullptr;
};
