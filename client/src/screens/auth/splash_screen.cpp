/*
 * Draws the brand and, from a timer started at creation, works out which page follows. The path
 * runs from the first wait through the optional update check to the onboarding, the login page or
 * the home of the user's role. Every way on ends in open, which lets only the first choice
 * through. Meanwhile the role of a remembered session may let the home be prepared after the first
 * paint. The steps are coroutines, so they check that the screen still exists after each wait
 * before they use it.
 */
#include "screens/auth/splash_screen.h"

#include "components/brand_logo.h"
#include "layouts/loading_indicators.h"
#include "platform/core/preferences.h"
#include "providers/auth_provider.h"
#include "providers/remembered_session_store.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/async_sleep.h"
#include "utils/async_timeout.h"
#include "utils/logger.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

// The callbacks and limits arrive in the options, which are moved into the member and read from
// there by the later steps.
SplashScreen::SplashScreen(Options options, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("splashScreen"));
    // The background comes from the palette's Window colour, which Qt fills in only with this flag
    // set.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColors::primary);
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(24);
    column->addStretch(1);
    auto* logo = new BrandLogo(150, false, this);
    logo->setObjectName(QStringLiteral("splashLogo"));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    QLabel* title = AppTypography::headlineMedium().withWeight(700).withColor(Qt::white)
                        .label(QStringLiteral("Q&ORIN Asansör"), this);
    title->setObjectName(QStringLiteral("splashTitle"));
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* progress = new CircularProgress(30, Qt::white, this);
    progress->setObjectName(QStringLiteral("splashProgress"));
    column->addWidget(progress, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The way on is chosen from creation, whether or not a frame was drawn.
    QTimer::singleShot(0, this, [this] { checkFirstLaunch(); });
}

// A pure mapping without side effects except for the warning, so it serves both the real
// navigation and the early preparation. A technician gets the login page with the access-denied
// argument on the desktop form, but the technician home on the other form.
StartTarget SplashScreen::homeFor(UserRole role, AppForm form)
{
    if (form == AppForm::desktop && role != UserRole::manager) {
        StartTarget denied = loginTarget();
        denied.args.insert(QString::fromLatin1(accessDeniedArgument), true);
        return denied;
    }
    // There is no default branch: a value outside the three named roles drops through to the
    // warning and the manager home below. On the desktop form such a value has already been turned
    // away above.
    switch (role) {
    case UserRole::technician:
        return {QString::fromLatin1(technicianHomeScreen), {}, true};
    case UserRole::manager:
        return {QString::fromLatin1(managerHomeScreen), {}, true};
    case UserRole::buildingManager:
        return {QString::fromLatin1(buildingManagerHomeScreen), {}, true};
    }
    Logger::warning(QStringLiteral("SplashScreen - Unknown user role: %1, defaulting to manager home").arg(int(role)));
    return {QString::fromLatin1(managerHomeScreen), {}, true};
}

OwnedTask<void> SplashScreen::checkFirstLaunch()
{
    // A guarded pointer, as the screen can be destroyed during a wait. It lives in the coroutine's
    // frame and so can still be asked afterwards.
    QPointer<SplashScreen> self(this);
    {
        // The remembered session is decrypted and the backend connected while
        // the splash waits; the sign-in itself comes in its place below.
        Preferences& preferences = m_options.preferences ? *m_options.preferences : Preferences::instance();
        const bool seenOnboarding =
            preferences.getBool(QString::fromLatin1(RememberedSessionStore::onboardingSeenKey)).value_or(false);
        // Nothing is prepared before the onboarding was seen or when a user is already signed in.
        // The role found here only lets paintEvent prepare a home; it does not sign anyone in.
        if (seenOnboarding && m_options.auth && !m_options.auth->currentUser())
            m_rememberedRole = m_options.auth->prepareSavedSession();
    }
    co_await Async::sleep(m_options.firstWait);
    if (!self)
        co_return;
    std::exception_ptr failure;
    try {
        if (m_options.silentUpdateCheck) {
            const bool dialogShown = co_await m_options.silentUpdateCheck(this);
            if (!self)
                co_return;
            // The update dialog decides from here on, so no page is chosen and m_chosen stays
            // empty.
            if (dialogShown) {
                Logger::info(QStringLiteral("SplashScreen - Update dialog shown, stopping navigation"));
                co_return;
            }
        }
        Preferences& preferences = m_options.preferences ? *m_options.preferences : Preferences::instance();
        // Read again after the waits, so that the choice rests on the value stored now and not on
        // the one from before them.
        const bool seenOnboarding =
            preferences.getBool(QString::fromLatin1(RememberedSessionStore::onboardingSeenKey)).value_or(false);
        if (seenOnboarding)
            co_await checkAuthenticationAndNavigate();
        else
            open(onboardingTarget());
    } catch (...) {
        // Kept for the code after the try block, where the error is logged and the login page
        // serves as the fallback.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    Logger::error(QStringLiteral("SplashScreen - Error checking first launch"), failure);
    if (self)
        navigateToLoginScreen();
}

// Deals with its own failures, so checkFirstLaunch gets none of them from here: whatever goes
// wrong leads to the login page while the screen still exists.
OwnedTask<void> SplashScreen::checkAuthenticationAndNavigate()
{
    QPointer<SplashScreen> self(this);
    std::exception_ptr failure;
    try {
        AuthProvider* auth = m_options.auth;
        if (!auth)
            throw AppException(QStringLiteral("No authentication state holder"));
        // A user already signed in goes straight home, with no session check and no wait for its
        // limit.
        if (auth->currentUser()) {
            navigateToHomeScreen(*auth->currentUser());
            co_return;
        }
        bool restored = false;
        try {
            // The sign-in goes on after the limit; only the answer is not
            // waited for.
            QCoro::Task<bool> check = auth->checkSavedSession();
            // A timeout or a standard exception leaves restored false and leads to the login page.
            // Anything else thrown goes to the outer catch, which ends there too.
            restored = co_await Async::withTimeout(std::move(check), m_options.sessionCheckLimit,
                                                   QStringLiteral("Session check timed out"));
        } catch (const Async::TimeoutException&) {
            // The limit is in milliseconds and the text in whole seconds: 8000 is logged as 8s.
            Logger::warning(QStringLiteral("SplashScreen - Session check timed out after %1s")
                                .arg(m_options.sessionCheckLimit.count() / 1000));
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("SplashScreen - Session check failed"), e);
        }
        if (!self)
            co_return;
        // Both are needed: a check that reports success without a current user has no role to
        // choose a home by.
        if (restored && auth->currentUser()) {
            navigateToHomeScreen(*auth->currentUser());
        } else {
            if (restored)
                Logger::warning(QStringLiteral("SplashScreen - Session restored but no user data available"));
            navigateToLoginScreen();
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("SplashScreen - Error checking authentication"), failure);
    if (self)
        navigateToLoginScreen();
}

// Only the first paint queues the preparation; m_drawn keeps later repaints from doing it again.
void SplashScreen::paintEvent(QPaintEvent* event)
{
    Screen::paintEvent(event);
    if (m_drawn)
        return;
    m_drawn = true;
    // Once the splash is drawn, so that building the home does not hold its
    // first frame back; the login page's paths are built when they open, as
    // its access-denied dialog shows when it is built.
    QTimer::singleShot(0, this, [this] {
        // Checked when the timer fires, not when it is queued: by then a page may have been
        // chosen, and preparing one would be wasted.
        if (!m_rememberedRole || m_chosen || !m_options.prepare)
            return;
        const StartTarget home = homeFor(*m_rememberedRole, m_options.form);
        // slideIn marks the real homes. A remembered technician on the desktop form maps to the
        // login page, where it is false, and so nothing is prepared.
        if (home.slideIn)
            m_options.prepare(home);
    });
}

void SplashScreen::navigateToHomeScreen(const User& user)
{
    Logger::info(QStringLiteral("SplashScreen - Navigating to home screen for role: ") + enumTextForm(user.role));
    const StartTarget target = homeFor(user.role, m_options.form);
    // The target tells whether the role was turned away; the warning is only for the log and the
    // navigation goes on.
    if (target.screen == QLatin1String(loginScreen))
        Logger::warning(QStringLiteral("SplashScreen - The desktop program admits managers only: ") +
                        enumTextForm(user.role) + QStringLiteral(" goes to the login screen's access-denied path"));
    open(target);
}

void SplashScreen::navigateToLoginScreen()
{
    open(loginTarget());
}

void SplashScreen::open(const StartTarget& target)
{
    // One way on per start.
    if (m_chosen)
        return;
    // Recorded before the callback runs, so a second attempt made during or after it finds a
    // choice and returns. The callback comes last because it may replace this screen.
    m_chosen = target;
    if (m_options.open)
        m_options.open(target);
}
