#pragma once

#include "enums/user_role.h"
#include "layouts/app_form.h"
#include "layouts/screen.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <optional>

class AuthProvider;
class Preferences;

// A start page the splash replaces itself with: the screen's class name and
// its arguments.
struct StartTarget {
    QString screen;
    QVariantMap args;
    // Homes slide in from the right; the login and onboarding pages appear
    // with the default transition.
    bool slideIn = false;

    bool operator==(const StartTarget&) const = default;
};

struct SplashScreenOptions {
    AuthProvider* auth = nullptr;
    // Null: the program's preferences.
    Preferences* preferences = nullptr;
    AppForm form = AppForm::desktop;
    // Replaces the splash by the chosen page.
    std::function<void(const StartTarget&)> open;
    // Builds, hidden, the home of the role the remembered session names while
    // the splash waits, for open to show should the sign-in choose it.
    // Empty: open builds it.
    std::function<void(const StartTarget&)> prepare;
    // The silent update check; true when an update dialog now decides and the
    // splash must stay (an optional dialog closed with "Daha Sonra" gives
    // false once it is closed). Empty: no update check in this build.
    std::function<QCoro::Task<bool>(QWidget* context)> silentUpdateCheck;
    std::chrono::milliseconds firstWait{300};
    std::chrono::milliseconds sessionCheckLimit{8000};
};

// The first page of every start: the brand while the update check runs, then
// the way on: the onboarding on the first start, the home of the signed-in or
// remembered user's role, or the login page. It replaces itself, so back never
// returns to it.
class SplashScreen : public Screen {
    Q_OBJECT
public:
    using Options = SplashScreenOptions;

    static constexpr const char* onboardingScreen = "OnboardingScreen";
    static constexpr const char* loginScreen = "LoginScreen";
    static constexpr const char* managerHomeScreen = "ManagerHomeScreen";
    static constexpr const char* technicianHomeScreen = "TechnicianHomeScreen";
    static constexpr const char* buildingManagerHomeScreen = "BuildingAdminHomeScreen";
    // The login page's argument that opens its access-denied dialog at once.
    static constexpr const char* accessDeniedArgument = "accessDenied";

    explicit SplashScreen(Options options, QWidget* parent = nullptr);

    // The home of a role in a form of the program. The desktop form admits
    // managers only: other roles go to the login page's access-denied path.
    static StartTarget homeFor(UserRole role, AppForm form);
    static StartTarget loginTarget() { return {QString::fromLatin1(loginScreen), {}, false}; }
    static StartTarget onboardingTarget() { return {QString::fromLatin1(onboardingScreen), {}, false}; }

    // Where the splash went, once it has chosen.
    const std::optional<StartTarget>& chosenTarget() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OwnedTask<void> checkFirstLaunch();
    OwnedTask<void> checkAuthenticationAndNavigate();
    void navigateToHomeScreen(const User& user);
    void navigateToLoginScreen();
    void open(const StartTarget& target);

    Options m_options;
    std::optional<StartTarget> m_chosen;
    // the role of the remembered session, read while the splash waits
    std::optional<UserRole> m_rememberedRole;
    bool m_drawn = false;
};
