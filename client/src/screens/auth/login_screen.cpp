/*
 * Runs the sign-in page, which shows either a phone and password form or a panel for a remembered
 * account, both in one card. Either way in ends at navigateToHome, with a forced password change
 * in between when the provider asks for one. The saved-account state comes from AuthProvider
 * through its changed signal, so nothing here switches the card by hand after loading or clearing
 * it. m_loading is the shared guard: it blocks a second sign-in, drives the cover and tells a late
 * saved sign-in whether the page still waits for it. Coroutines hold a QPointer to the page, since
 * it can be destroyed while they are suspended.
 */
#include "screens/auth/login_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/entrance.h"
#include "components/form_field.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "firebase/firebase_messaging_service.h"
#include "layouts/page_navigator.h"
#include "layouts/page_routes.h"
#include "platform/core/app_version.h"
#include "providers/auth_provider.h"
#include "screens/auth/brand_page.h"
#include "screens/auth/forgot_password_screen.h"
#include "screens/contact/contact_screen.h"
#include "services/interfaces/i_auth_service.h"
#include "services/simplified_device_token_service.h"
#include "theme/app_colors.h"
#include "theme/app_spacing.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "utils/async_timeout.h"
#include "utils/logger.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const QString kNoUserData = QStringLiteral("Kullanıcı bilgileri alınamadı. Lütfen tekrar deneyin.");
// Starts with a space because showSavedSession appends it directly to a finished sentence or to a
// closing bracket.
const QString kOneTap = QStringLiteral(" İnternet bağlantınız olduğunda tek dokunuşla giriş yapabilirsiniz.");

// The text is handed over as its own fallback too, so where messageOf resorts to the fallback the
// user still sees the original wording and not a generic one.
QString loginWithoutExceptionPrefix(const QString& text)
{
    return SnackBar::messageOf(text, text);
}

} // namespace

QString LoginScreen::maskIdentifier(const QString& identifier, bool isPhone)
{
    const QString trimmed = identifier.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("kayıtlı hesap");
    const QString stars = QStringLiteral("***");
    // Phone numbers are reduced to digits first, so spaces or brackets in the stored form neither
    // count towards the length nor show up in the result.
    if (isPhone) {
        QString digits;
        for (const QChar c : trimmed)
            if (c.isDigit())
                digits.append(c);
        // Five is the least length at which the first three and last two digits do not overlap.
        // Shorter numbers keep two leading digits (1234 gives 12***), a single digit stays before
        // the stars, and text without digits leaves the stars alone.
        if (digits.size() >= 5)
            return digits.left(3) + stars + digits.right(2);
        if (digits.size() >= 2)
            return digits.left(2) + stars;
        return digits + stars;
    }
    if (trimmed.size() < 5)
        return trimmed.left(1) + stars;
    return trimmed.left(2) + stars + trimmed.right(2);
}

// Returns the error to show, or an empty string when the number is accepted. Separators are
// ignored: 0532 123 45 67 counts as 11 digits starting with 0 and passes, while +90 532 123 45 67
// gives 12 digits starting with 9 and fails, as does 532 123 45 67 with its missing 0.
QString LoginScreen::validatePhone(const QString& phone)
{
    // Tests the raw text, so input made of spaces gets past this line and receives the format
    // message below instead of the "required" one.
    if (phone.isEmpty())
        return QStringLiteral("Telefon numarası gerekli");
    QString digits;
    for (const QChar c : phone)
        if (c.isDigit())
            digits.append(c);
    // Static, so the pattern is compiled on the first call and reused; the form's field holds this
    // function as its validator.
    static const QRegularExpression national(QStringLiteral("^0\\d{10}$"));
    if (!national.match(digits).hasMatch())
        return QStringLiteral("Geçerli bir Türk telefon numarası girin (0xxxxxxxxxx)");
    return QString();
}

// Follows the same contract as validatePhone: empty means accepted. It serves the sign-in field as
// well as the temporary and new password fields of the dialog, so a changed minimum length applies
// to all three. Five characters are refused, six pass.
QString LoginScreen::validatePassword(const QString& password)
{
    if (password.isEmpty())
        return QStringLiteral("Şifre gerekli");
    if (password.size() < 6)
        return QStringLiteral("Şifre en az 6 karakter olmalı");
    return QString();
}

// Builds both card bodies at once and lets showSavedSession hide one of them. The widgets must
// exist before that final call and before any setLoading, because both use the member pointers
// without checking them.
LoginScreen::LoginScreen(AuthProvider& auth, LoginScreenServices services, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_auth(auth), m_services(services)
{
    // the card is as tall as what it shows: the form or the saved account
    auto* cards = new QWidget;
    auto* cardColumn = Box::column(cards, {0, 0, 0, 0});
    m_form = buildSignInForm();
    m_savedPanel = buildSavedSessionContent();
    cardColumn->addWidget(m_form);
    cardColumn->addWidget(m_savedPanel);
    m_page = new AuthBrandPage({.narrowLogoSize = 280, .tagline = QStringLiteral("Asansör bakım ve arıza takip sistemi")},
                               cards);
    // the transparent bar: only the contact page
    m_page->bar()->addStretch(1);
    auto* contact = new IconButton(QStringLiteral("support_agent"), AppColors::withOpacity(AppColors::white, 50),
                                   QStringLiteral("İletişim"), 24);
    contact->setOnPrimary(true);
    connect(contact, &QToolButton::clicked, this, &LoginScreen::showContact);
    m_page->bar()->addWidget(contact);

    auto* column = Box::column(this, {0, 0, 0, 0});
    column->addWidget(m_page);

    // A child of the page but not in its layout, so it floats over the brand page and
    // placeOverlays has to position it. The text is a placeholder until onFirstFrame calls
    // loadAppVersion.
    m_version = AppTypography::bodySmall().withSize(11).withWeight(300)
                    .withColor(AppColors::withOpacity(AppColors::white, 50))
                    .label(QStringLiteral("Loading..."), this);
    m_version->setObjectName(QStringLiteral("loginVersion"));
    m_version->setAlignment(Qt::AlignCenter);

    // Also kept out of the layout: it has to cover the entire page, form and bar included, and so
    // take the clicks meant for the widgets below while a sign-in runs.
    m_overlay = new QWidget(this);
    m_overlay->setObjectName(QStringLiteral("loginOverlay"));
    m_overlay->setAttribute(Qt::WA_StyledBackground);
    m_overlay->setStyleSheet(QStringLiteral("#loginOverlay { background: %1; }")
                                 .arg(AppColors::css(AppColors::withOpacity(AppColors::black, 54))));
    auto* overlayLayout = new QVBoxLayout(m_overlay);
    overlayLayout->addWidget(new ElevatorLoadingIndicator(48, AppColors::white), 0, Qt::AlignCenter);
    m_overlay->hide();

    // The provider's signal can report other changes too, so the card is touched just when the
    // saved session differs from the one on show. This connection is also what brings the form
    // back after handleClearSavedSession.
    connect(&m_auth, &AuthProvider::changed, this, [this] {
        if (m_auth.savedSessionInfo() != m_shownSession)
            showSavedSession(m_auth.savedSessionInfo());
    });
    // Needed even without a saved session: until this call neither card body has been hidden, and
    // the comparison in the handler above would see no difference to act on.
    showSavedSession(m_auth.savedSessionInfo());
}

QWidget* LoginScreen::buildSignInForm()
{
    auto* form = new QWidget;
    auto* column = Box::column(form, {28, 28, 28, 28}, 16);
    QLabel* title = AppTypography::headlineSmall().withWeight(700).withColor(AppColors::primary)
                        .label(QStringLiteral("Hoş Geldiniz"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    m_phone = new FormTextField({.label = QStringLiteral("Telefon Numarası"),
                                 .hint = QStringLiteral("0xxx xxx xx xx"),
                                 .icon = QStringLiteral("phone"),
                                 .validator = &LoginScreen::validatePhone,
                                 .inputHints = Qt::ImhDialableCharactersOnly});
    m_password = new FormTextField({.label = QStringLiteral("Şifre"),
                                    .icon = QStringLiteral("lock"),
                                    .obscured = true,
                                    .validator = &LoginScreen::validatePassword});
    m_phone->setObjectName(QStringLiteral("loginPhone"));
    m_password->setObjectName(QStringLiteral("loginPassword"));
    // Enter in the password field takes the same route as the button. A second submission while
    // the first is running is dropped by the m_loading check at the top of handleLogin.
    connect(m_password, &FormTextField::submitted, this, [this] { QCoro::connect(handleLogin(), this, [] {}); });
    column->addWidget(m_phone);
    column->addWidget(m_password);

    auto* row = new QHBoxLayout;
    m_remember = new QCheckBox(QStringLiteral("Beni Hatırla"));
    m_remember->setObjectName(QStringLiteral("loginRememberMe"));
    row->addWidget(m_remember);
    row->addStretch(1);
    m_forgot = new QPushButton(QStringLiteral("Şifremi Unuttum"));
    m_forgot->setObjectName(QStringLiteral("loginForgotPassword"));
    m_forgot->setProperty("variant", QStringLiteral("text"));
    connect(m_forgot, &QPushButton::clicked, this, &LoginScreen::showForgotPassword);
    row->addWidget(m_forgot);
    column->addLayout(row);

    m_signIn = new BusyButton(QStringLiteral("Giriş Yap"));
    m_signIn->setFixedHeight(44);
    Entrance::scaleIn(m_signIn, 400, 600);
    startsRequest(m_signIn, [this] { return handleLogin(); });
    column->addWidget(m_signIn);
    return form;
}

// Lays out the panel with empty labels; showSavedSession fills them in before it makes the panel
// visible, since the wording depends on the account.
QWidget* LoginScreen::buildSavedSessionContent()
{
    auto* panel = new QWidget;
    auto* column = Box::column(panel, {28, 28, 28, 28}, 16);
    m_savedHeading = AppTypography::headlineSmall().withWeight(700).withColor(AppColors::primary).label(QString());
    m_savedHeading->setAlignment(Qt::AlignCenter);
    m_savedHeading->setWordWrap(true);
    m_savedText = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QString());
    m_savedText->setAlignment(Qt::AlignCenter);
    m_savedText->setWordWrap(true);
    column->addWidget(m_savedHeading);
    column->addWidget(m_savedText);
    m_savedSignIn = new BusyButton(QStringLiteral("Giriş Yap"));
    m_savedSignIn->setFixedHeight(44);
    startsRequest(m_savedSignIn, [this] { return attemptSavedSessionLogin(); });
    column->addWidget(m_savedSignIn);
    m_clearSaved = new QPushButton(QStringLiteral("Oturum açan siz değil misiniz?"));
    m_clearSaved->setObjectName(QStringLiteral("loginClearSaved"));
    m_clearSaved->setProperty("variant", QStringLiteral("text"));
    startsRequest(m_clearSaved, [this] { return handleClearSavedSession(); });
    column->addWidget(m_clearSaved, 0, Qt::AlignHCenter);
    return panel;
}

// Swaps the card between form and saved account. A usable display name is greeted directly;
// without one the masked identifier tells the user which account is meant, for example
// "(053***67)" for a phone login.
void LoginScreen::showSavedSession(const std::optional<SavedSessionInfo>& info)
{
    // Stored before anything else, on both branches, because the changed handler compares against
    // it to decide whether the card is out of date.
    m_shownSession = info;
    if (!info) {
        m_savedPanel->hide();
        m_form->show();
        return;
    }
    const QString name = info->displayName.value_or(QString());
    // Trimmed for the test, so a name made of blanks counts as missing and falls through to the
    // masked identifier.
    if (!name.trimmed().isEmpty()) {
        m_savedHeading->setText(QStringLiteral("Hoş geldiniz, ") + name);
        m_savedText->setText(QStringLiteral("Kayıtlı hesabınız giriş yapmaya hazır.") + kOneTap);
    } else {
        const bool phone = info->isPhoneLogin();
        m_savedHeading->setText(QStringLiteral("Hoş geldiniz"));
        m_savedText->setText(QStringLiteral("Kayıtlı hesabınız giriş yapmaya hazır. (") +
                             maskIdentifier(info->identifier, phone) + QStringLiteral(")") + kOneTap);
    }
    m_form->hide();
    m_savedPanel->show();
}

bool LoginScreen::rememberMe() const { return m_remember->isChecked(); }
// Asks isHidden and not isVisible: a child of a window that is not on screen yet reports
// isVisible() as false, whereas isHidden() reflects the choice showSavedSession made.
bool LoginScreen::showsSavedAccount() const { return !m_savedPanel->isHidden(); }
QString LoginScreen::versionText() const { return m_version->text(); }
QPushButton* LoginScreen::signInButton() const { return m_signIn; }
QPushButton* LoginScreen::savedSignInButton() const { return m_savedSignIn; }

// Work that waits until the page is on screen. The saved session is loaded without being awaited,
// so the denied check below runs without waiting for its end.
void LoginScreen::onFirstFrame()
{
    loadAppVersion();
    QCoro::connect(loadSavedSessionInfo(), this, [] {});
    if (m_deniedAtOpen) {
        const std::optional<User>& user = m_auth.currentUser();
        if (user && user->role != UserRole::manager) {
            Logger::warning(QStringLiteral("LoginScreen - Non-manager tried to login on desktop/web: ") +
                            enumName(user->role));
            // The user is already signed in here, so the page stays covered until
            // closeAccessDenied has signed him out and lifts the cover.
            setLoading(true);
            showDesktopAccessDeniedDialog(user->role);
        }
    }
}

// Puts the version at the foot of the page: version 1.4.0 with build 27 reads v1.4.0+27. If it
// can't be read, the built-in fallback replaces the placeholder, so "Loading..." does not stay
// there.
void LoginScreen::loadAppVersion()
{
    const std::optional<AppVersionInfo> version = AppVersion::read();
    if (!version) {
        Logger::error(QStringLiteral("LoginScreen - Failed to load app version"),
                      QStringLiteral("the program's version is not known"));
        m_version->setText(QString::fromLatin1(fallbackVersion));
        return;
    }
    m_version->setText(QStringLiteral("v") + version->version + QLatin1Char('+') + version->buildNumber);
}

// Starts the provider's load and returns nothing itself; the outcome reaches the card through the
// changed signal. A failure is logged without a message to the user, and the card stays as it was.
OwnedTask<void> LoginScreen::loadSavedSessionInfo()
{
    try {
        co_await m_auth.loadSavedSessionInfo();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("LoginScreen - Failed to load saved session info"), e);
    }
}

// Signs in with the form's phone and password. On success it goes to the password dialog or to the
// home; the other outcomes end in showError, which also takes the page out of its loading state.
OwnedTask<void> LoginScreen::handleLogin()
{
    if (m_loading)
        co_return;
    // Both results are taken before they are tested. Joined directly with ||, a bad phone would
    // skip the password check and the user would see his mistakes one at a time.
    const bool phoneOk = m_phone->validate();
    const bool passwordOk = m_password->validate();
    if (!phoneOk || !passwordOk)
        co_return;
    // The page may be deleted while the provider is answering. The QPointer then turns null, and
    // the checks after the await keep the coroutine from touching members of a destroyed object.
    QPointer<LoginScreen> self(this);
    setLoading(true);
    try {
        const bool signedIn =
            co_await m_auth.loginWithPhone(m_phone->text().trimmed(), m_password->text().trimmed(), rememberMe());
        if (!self)
            co_return;
        if (signedIn) {
            // Takes a copy, so the user's data does not depend on what the provider holds during
            // the later awaits.
            if (const std::optional<User> user = m_auth.currentUser()) {
                Logger::info(QStringLiteral("LoginScreen - Login successful for user: ") + user->email +
                             QStringLiteral(" with role: ") + enumName(user->role));
                // Comes before any navigation, so an account with a temporary password can't reach
                // its home until saveOwnPassword has succeeded.
                if (m_auth.mustChangePassword()) {
                    askForOwnPassword(*user, m_password->text().trimmed());
                    co_return;
                }
                co_await navigateToHome(*user);
            } else {
                Logger::info(QStringLiteral("LoginScreen - Login succeeded but no user data available"));
                showError(kNoUserData);
            }
            co_return;
        }
        const QString message = m_auth.errorMessage().value_or(QString());
        Logger::error(QStringLiteral("LoginScreen - Login failed with provider error: ") + message);
        showError(SnackBar::messageOf(message, QStringLiteral("Giriş başarısız. Lütfen bilgilerinizi kontrol edin.")));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("LoginScreen - Unexpected error during login"), e);
        if (self)
            showError(QStringLiteral("Bir hata oluştu. Lütfen tekrar deneyin."));
    }
}

// Opens the dialog for replacing a temporary password. signedInWith is the password just typed in
// the form, or empty after a saved sign-in, in which case an extra field asks for the temporary
// one.
void LoginScreen::askForOwnPassword(User user, QString signedInWith)
{
    setLoading(false);
    // the new password goes with the one he signed in with, the backend's proof;
    // a remembered sign-in asks him for it
    m_signedInWith = signedInWith;
    auto* dialog = new AppDialog({.title = QStringLiteral("Yeni Şifre Belirleyin"),
                                  .icon = QStringLiteral("lock"),
                                  .dismissible = false,
                                  .width = 440},
                                 this);
    m_newPassword = dialog;
    QVBoxLayout* column = dialog->contentColumn(12);
    QLabel* why = AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                      .label(QStringLiteral("Size gönderilen geçici şifre ile giriş yaptınız. Devam etmek için kendi "
                                            "şifrenizi belirleyin."));
    why->setWordWrap(true);
    column->addWidget(why);
    // Reset for each dialog, because saveOwnPassword reads this pointer to decide where the proof
    // comes from; a pointer left from an earlier dialog would send it to a field that belongs to
    // that one.
    m_temporaryPasswordField = nullptr;
    if (signedInWith.isEmpty()) {
        m_temporaryPasswordField = new FormTextField({.label = QStringLiteral("Geçici Şifre"),
                                                      .hint = QStringLiteral("Size gönderilen geçici şifre"),
                                                      .obscured = true,
                                                      .validator = &LoginScreen::validatePassword});
        m_temporaryPasswordField->setObjectName(QStringLiteral("loginTemporaryPassword"));
        column->addWidget(m_temporaryPasswordField);
    }
    m_newPasswordField = new FormTextField(
        {.label = QStringLiteral("Yeni Şifre"), .obscured = true, .validator = &LoginScreen::validatePassword});
    // Has no validator of its own: saveOwnPassword compares it with the new password and sets the
    // error here.
    m_newPasswordRepeat = new FormTextField({.label = QStringLiteral("Yeni Şifre (Tekrar)"), .obscured = true});
    m_newPasswordField->setObjectName(QStringLiteral("loginNewPassword"));
    m_newPasswordRepeat->setObjectName(QStringLiteral("loginNewPasswordRepeat"));
    column->addWidget(m_newPasswordField);
    column->addWidget(m_newPasswordRepeat);
    // Declining the change ends the session, since the user is already signed in with the
    // temporary password at this point.
    dialog->addAction(QStringLiteral("Çıkış Yap"), AppDialog::ActionStyle::text, [this, dialog] {
        dialog->reject();
        QCoro::connect(m_auth.logout(), this, [] {});
    });
    dialog->addAction(QStringLiteral("Şifreyi Kaydet"), AppDialog::ActionStyle::filled,
                      [this, user] { QCoro::connect(saveOwnPassword(user), this, [] {}); });
    dialog->open();
}

// Checks the dialog's fields, sends the new password with its proof and moves on to the home. On a
// failure the dialog stays open with the reason under a field, so the user can try again.
OwnedTask<void> LoginScreen::saveOwnPassword(User user)
{
    if (!m_newPassword)
        co_return;
    const bool temporaryOk = !m_temporaryPasswordField || m_temporaryPasswordField->validate();
    // The temporary field was validated above and the new one comes first in this condition, so
    // both show their errors in one go.
    if (!m_newPasswordField->validate() || !temporaryOk)
        co_return;
    const QString proof = m_temporaryPasswordField ? m_temporaryPasswordField->text() : m_signedInWith;
    const QString password = m_newPasswordField->text();
    const QString mismatch = password == m_newPasswordRepeat->text() ? QString()
                                                                       : QStringLiteral("Yeni şifreler eşleşmiyor");
    // Set on a match as well, with an empty text, so that a mismatch message from an earlier
    // attempt does not remain under the field.
    m_newPasswordRepeat->setErrorText(mismatch);
    if (!mismatch.isEmpty())
        co_return;
    QPointer<LoginScreen> self(this);
    const bool changed = co_await m_auth.changePassword(password, proof);
    // Either the page or the dialog can be gone after the await. The fields used below live in the
    // dialog, so its pointer has to be checked too.
    if (!self || !m_newPassword)
        co_return;
    if (!changed) {
        const QString reason = SnackBar::messageOf(m_auth.errorMessage().value_or(QString()),
                                                   QStringLiteral("Şifre değiştirilirken bir hata oluştu"));
        // a wrong temporary password stands under its own field
        FormTextField* at = m_temporaryPasswordField && reason == SignInMessages::wrongCurrentPassword
                                ? m_temporaryPasswordField
                                : m_newPasswordField;
        at->setErrorText(reason);
        co_return;
    }
    // The typed password is needed just as proof for this change, so it is dropped once the
    // backend has accepted the new one.
    m_signedInWith.clear();
    m_newPassword->accept();
    // askForOwnPassword had lifted the cover for the dialog; it goes back up for the time
    // navigateToHome takes.
    setLoading(true);
    co_await navigateToHome(user);
}

// Opens the home that belongs to the role, or the denial dialog where the role has none in this
// form of the app. The role is settled first, so a refused user triggers no push set-up.
OwnedTask<void> LoginScreen::navigateToHome(User user)
{
    QPointer<LoginScreen> self(this);
    const std::optional<QString> home = homeRouteFor(user.role, m_services.form);
    if (!home) {
        Logger::warning(QStringLiteral("LoginScreen - Non-manager tried to login on desktop/web: ") + enumName(user.role));
        showDesktopAccessDeniedDialog(user.role);
        co_return;
    }
    // push messaging starts for the managers only
    if (user.role == UserRole::manager) {
        // Push set-up is optional for signing in: either service may be null, and an exception is
        // logged as a warning while the way to the home continues. If messaging throws, the token
        // service is not started in this round.
        try {
            if (m_services.messaging) {
                co_await m_services.messaging->initialize();
                Logger::info(QStringLiteral("LoginScreen - Firebase messaging service initialized"));
            }
            if (m_services.deviceTokens) {
                co_await m_services.deviceTokens->initialize();
                Logger::info(QStringLiteral("LoginScreen - Simplified token service initialized"));
            }
        } catch (const std::exception& e) {
            Logger::warning(QStringLiteral("LoginScreen - Token service initialization failed: ") + Logger::errorText(e));
        }
    }
    if (!self)
        co_return;
    // the loading cover stays until the home has taken the page's place
    if (!PageRoutes::shared().replaceWith(this, *home, true))
        Logger::error(QStringLiteral("LoginScreen - The home could not be opened: ") + *home);
}

// Maps role and app form to a route; nullopt means no access. A manager gets his home on any form,
// a technician gets his own except on desktop, where the answer is nullopt.
std::optional<QString> LoginScreen::homeRouteFor(UserRole role, AppForm form)
{
    if (role == UserRole::manager)
        return QString::fromLatin1(PageRoutes::managerHome);
    if (form == AppForm::desktop)
        return std::nullopt;
    switch (role) {
    case UserRole::technician:
        return QString::fromLatin1(PageRoutes::technicianHome);
    case UserRole::buildingManager:
        return QString::fromLatin1(PageRoutes::buildingManagerHome);
    // Managers have returned above. Naming the role here keeps the switch free of a default, so
    // compilers that warn about unhandled enumerators can point to a newly added role.
    case UserRole::manager:
        break;
    }
    return std::nullopt;
}

// Tells a signed-in user that his role has no place in the desktop app. Its single button leads to
// closeAccessDenied, so acknowledging the message also signs him out.
void LoginScreen::showDesktopAccessDeniedDialog(UserRole role)
{
    const QColor orange = AppColors::warning;
    auto* dialog = new AppDialog({.title = QStringLiteral("Erişim Kısıtlı"),
                                  .icon = QStringLiteral("desktop_access_disabled"),
                                  .iconColor = orange,
                                  .titleColor = AppColors::primary,
                                  .dismissible = false,
                                  .width = 460},
                                 this);
    QVBoxLayout* column = dialog->contentColumn(12);
    auto* box = new TintedBox(orange);
    QLabel* notice = AppTypography::bodyMedium().withWeight(500).withColor(AppColors::textPrimary)
                         .label(QStringLiteral("Bu masaüstü uygulaması sadece yöneticiler için tasarlanmıştır."));
    notice->setWordWrap(true);
    box->rows()->addWidget(notice);
    auto* who = new QHBoxLayout;
    who->setSpacing(8);
    who->addWidget(new IconView(QStringLiteral("account_circle"), orange, 20));
    who->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary)
                       .label(QStringLiteral("Giriş yapan: ") + userRoleLabel(role)));
    who->addStretch(1);
    box->rows()->addLayout(who);
    column->addWidget(box);
    QLabel* advice = AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                         .label(QStringLiteral("Mobil uygulamayı kullanarak sistemin size uygun olan bölümlerine "
                                               "erişebilirsiniz."));
    advice->setWordWrap(true);
    column->addWidget(advice);
    dialog->addAction(QStringLiteral("Tamam"), AppDialog::ActionStyle::filled, [this, dialog] {
        dialog->accept();
        QCoro::connect(closeAccessDenied(), this, [] {});
    });
    dialog->openAndForget();
}

// Ends the refused session and frees the page for another account. A failed sign-out is logged,
// and the cover is lifted all the same, or the page would stay blocked.
OwnedTask<void> LoginScreen::closeAccessDenied()
{
    QPointer<LoginScreen> self(this);
    try {
        co_await m_auth.logout();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("LoginScreen - Sign-out after the access check failed"), e);
    }
    if (self)
        setLoading(false);
}

// Signs in with the remembered account, waiting no longer than the configured limit. Unlike
// handleLogin it lifts the loading state at the end on every path where the page still exists,
// which also covers a password dialog having been opened.
OwnedTask<void> LoginScreen::attemptSavedSessionLogin()
{
    if (m_loading)
        co_return;
    QPointer<LoginScreen> self(this);
    setLoading(true);
    try {
        // the sign-in goes on after the limit (see savedSignIn)
        QCoro::Task<bool> check = savedSignIn();
        const bool restored = co_await Async::withTimeout(std::move(check), m_services.savedSignInLimit,
                                                          QStringLiteral("Saved session sign-in timed out"));
        if (!self)
            co_return;
        if (restored) {
            if (m_auth.currentUser())
                co_await goOnSignedIn();
            else
                showError(kNoUserData);
        } else {
            // a deactivated or held account is told why; anything else may be the connection
            const QString reason = m_auth.errorMessage().value_or(QString());
            showError(SignInMessages::tellsTheReason(reason)
                          ? reason
                          : QStringLiteral("Otomatik giriş yapılamadı. Lütfen bağlantınızı kontrol edin."));
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("LoginScreen - Saved session login failed"), e);
        if (self)
            showError(QStringLiteral("Otomatik giriş şu anda yapılamadı. Lütfen bağlantınızı kontrol edin."));
    }
    if (self)
        setLoading(false);
}

// Does the provider check and handles an answer that outlasts the wait. Take a limit of 10
// seconds: an answer after 4 finds m_loading set and is just returned to the waiting caller; one
// after 14 finds it cleared and continues to the home from here.
OwnedTask<bool> LoginScreen::savedSignIn()
{
    const bool restored = co_await m_auth.checkSavedSession();
    // On time the page is still busy with this sign-in and goes on itself.
    // An answer that came after it stopped waiting has signed the user in
    // all the same: he goes on from the message that said it failed, unless
    // he has started another sign-in meanwhile (its own outcome leads).
    if (restored && !m_loading && m_auth.currentUser()) {
        Logger::info(QStringLiteral("LoginScreen - The saved session signed in after the wait ended"));
        setLoading(true);
        co_await goOnSignedIn();
    }
    co_return restored;
}

// The shared next step for a saved sign-in, on time or late. No password was typed on this route,
// so the empty one passed on makes the dialog ask for the temporary password.
OwnedTask<void> LoginScreen::goOnSignedIn()
{
    const std::optional<User> user = m_auth.currentUser();
    if (!user)
        co_return;
    if (m_auth.mustChangePassword())
        askForOwnPassword(*user, {});
    else
        co_await navigateToHome(*user);
}

// Forgets the remembered account and empties the form, so whoever signs in next does not find the
// previous entries or a ticked "remember me". The form itself returns through the changed signal.
OwnedTask<void> LoginScreen::handleClearSavedSession()
{
    QPointer<LoginScreen> self(this);
    try {
        m_auth.clearRememberedSession();
        if (!self)
            co_return;
        m_remember->setChecked(false);
        m_phone->clear();
        m_password->clear();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("LoginScreen - Failed to clear saved session"), e);
        if (self)
            showError(QStringLiteral("Kayıtlı oturum temizlenemedi. Lütfen tekrar deneyin."));
    }
}

// Shows the message and ends the loading state in one step, so callers that fail need no
// setLoading(false) of their own. The page must still exist, hence the self checks before the
// calls in the catch blocks.
void LoginScreen::showError(const QString& message)
{
    SnackBar::error(this, loginWithoutExceptionPrefix(message));
    setLoading(false);
}

// Does nothing without a contact service or a navigator, because ContactScreen takes the service
// by reference and needs something to be pushed onto.
void LoginScreen::showContact()
{
    if (!m_services.contacts || !pages())
        return;
    pages()->push(new ContactScreen(*m_services.contacts));
}

void LoginScreen::showForgotPassword()
{
    if (pages())
        pages()->push(new ForgotPasswordScreen(m_auth));
}

// Keeps the flag, the buttons and the cover in step; setting m_loading directly would leave them
// disagreeing. The cover is raised on showing because placeOverlays lifts the version label to the
// top.
void LoginScreen::setLoading(bool loading)
{
    m_loading = loading;
    m_signIn->setBusy(loading);
    m_savedSignIn->setBusy(loading);
    m_clearSaved->setEnabled(!loading);
    m_overlay->setVisible(loading);
    if (loading)
        m_overlay->raise();
}

void LoginScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    placeOverlays();
}

// Positions the two widgets that no layout manages, so it has to run on every resize. The label
// spans the full width and sits 16 pixels above the bottom edge: in a page 800 high, a label 14
// high starts at 770.
void LoginScreen::placeOverlays()
{
    const int versionHeight = m_version->sizeHint().height();
    m_version->setGeometry(0, height() - 16 - versionHeight, width(), versionHeight);
    m_version->raise();
    m_overlay->setGeometry(rect());
    // The label was raised just before, so a cover in use has to go back on top of it.
    if (m_overlay->isVisible())
        m_overlay->raise();
}
