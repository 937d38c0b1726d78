/*
 * Holds what the profile pages share: the user id, the password change and the reading of the
 * settings. A page builds its panels, wraps them with buildSettingsStates and calls
 * buildPasswordFields; loadSettings then switches between progress, error and panels. Both steps
 * must precede any request, because loadSettings uses the stack and setBusy the password button.
 */
#include "screens/profile/profile_screen_base.h"

#include "components/busy_button.h"
#include "components/form_field.h"
#include "providers/auth_provider.h"
#include "screens/profile/profile_panels.h"
#include "screens/profile/profile_password.h"
#include "services/user_settings_service.h"
#include "utils/logger.h"

#include <QLabel>
#include <QStackedLayout>

ProfileScreenBase::ProfileScreenBase(Base base, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_auth(base.auth)
    , m_settingsService(base.settings)
    , m_authService(base.authService)
    , m_screenName(base.screenName)
{
    // Read once, so the page stays tied to this user; an empty id counts as nobody signed in.
    if (const std::optional<User> user = m_auth.currentUser(); user && !user->id.isEmpty())
        m_userId = user->id;
}

// The order of adding fixes the indexes loadSettings uses: 0 progress, 1 error, 2 panels. A
// stacked layout starts with its first widget, so progress shows at the beginning.
QWidget* ProfileScreenBase::buildSettingsStates(QWidget* panels)
{
    auto* states = new QWidget;
    m_settingsStack = new QStackedLayout(states);
    m_settingsStack->addWidget(ProfilePanels::progressPanel());
    QWidget* errorLabel = nullptr;
    m_settingsStack->addWidget(ProfilePanels::messagePanel(QString(), &errorLabel));
    m_settingsError = static_cast<QLabel*>(errorLabel);
    m_settingsStack->addWidget(panels);
    return states;
}

void ProfileScreenBase::buildPasswordFields(bool withHints)
{
    m_currentPassword = new FormTextField({.label = QStringLiteral("Mevcut Şifre"),
                                           .hint = withHints ? QStringLiteral("Mevcut şifrenizi girin") : QString(),
                                           .icon = QStringLiteral("lock_outline"),
                                           .obscured = true});
    m_newPassword = new FormTextField({.label = QStringLiteral("Yeni Şifre"),
                                       .hint = withHints ? QStringLiteral("Yeni şifrenizi girin") : QString(),
                                       .icon = QStringLiteral("lock"),
                                       .obscured = true});
    m_repeatPassword = new FormTextField({.label = QStringLiteral("Yeni Şifre (Tekrar)"),
                                          .hint = withHints ? QStringLiteral("Yeni şifrenizi tekrar girin") : QString(),
                                          .icon = QStringLiteral("lock"),
                                          .obscured = true});
    // The button's spinner depends on withHints too: it replaces the icon with hints and the text
    // without them.
    m_passwordButton = new BusyButton(QStringLiteral("Şifreyi Değiştir"), withHints ? BusyButton::Spinner::replacesIcon
                                                                                   : BusyButton::Spinner::replacesText);
    startsRequest(m_passwordButton, [this] { return changePassword(); });
}

OwnedTask<void> ProfileScreenBase::loadSettings()
{
    if (!m_userId)
        co_return;
    QPointer<ProfileScreenBase> self(this);
    // the panels stay while a later read runs; the first read shows its progress
    if (!m_settings)
        m_settingsStack->setCurrentIndex(0);
    std::optional<UserSettings> read;
    QString failure;
    try {
        read = co_await m_settingsService.getUserSettings(*m_userId);
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
        Logger::error(m_screenName + QStringLiteral(" - Stream error"), e);
    }
    if (!self)
        co_return;
    if (!read) {
        m_settings.reset();
        m_settingsError->setText(QStringLiteral("Ayarlar yüklenirken hata: ") + failure);
        m_settingsStack->setCurrentIndex(1);
        co_return;
    }
    m_settings = read;
    // Applied before the switch, so the panels appear with their values already in place.
    applySettings(*read);
    m_settingsStack->setCurrentIndex(2);
}

// Virtual: calls from this class reach the page's override, which has to call this version to keep
// m_busy right.
void ProfileScreenBase::setBusy(bool busy)
{
    m_busy = busy;
    m_passwordButton->setBusy(busy);
}

OwnedTask<void> ProfileScreenBase::changePassword()
{
    if (!m_userId || m_busy)
        co_return;
    // Checks only the new password and its repetition; an empty current one is turned down by
    // ProfilePassword::change.
    const QString refusal = ProfilePassword::checkNewPassword(m_newPassword->text(), m_repeatPassword->text());
    if (!refusal.isEmpty()) {
        showWarning(refusal);
        co_return;
    }
    QPointer<ProfileScreenBase> self(this);
    setBusy(true);
    const ProfilePassword::Outcome outcome =
        co_await ProfilePassword::change(m_auth, m_currentPassword->text(), m_newPassword->text(),
                                         m_screenName + QStringLiteral(" - Error changing password"));
    if (!self)
        co_return;
    if (outcome.changed) {
        showSuccess(outcome.message);
        // Cleared only on success; after a failure the entries stay for another try.
        m_currentPassword->clear();
        m_newPassword->clear();
        m_repeatPassword->clear();
    } else {
        showError(outcome.message);
    }
    setBusy(false);
    co_await loadSettings();
}
