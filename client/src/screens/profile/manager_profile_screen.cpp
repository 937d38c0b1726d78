/*
 * Builds the managers' profile page and runs its phone and e-mail changes. The constructor takes
 * the signed-in user from the holder, lays out three panels and fills the first from that user.
 * After the first frame the base's loadSettings reads the settings and hands them to
 * applySettings, which shows the current contacts as hints. A contact change marks the page busy,
 * sends the new value, on success takes the user from the holder again, then releases the page and
 * reloads the settings. Without a user id the panels are never built and the request methods
 * return at once.
 */
#include "screens/profile/manager_profile_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/form_field.h"
#include "layouts/icon_widgets.h"
#include "components/password_prompt.h"
#include "layouts/snack_bar.h"
#include "providers/auth_provider.h"
#include "screens/profile/profile_panels.h"
#include "services/interfaces/i_auth_service.h"
#include "services/user_settings_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_spacing.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/text_limits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Stands in for an empty name or phone; the e-mail is shown as it is, even when empty.
const QString kNotGiven = QStringLiteral("Belirtilmemiş");
}

// The day is taken after the conversion to the firm's zone, so it can differ from the UTC day:
// were the zone at UTC+3, 4 March 2025 22:30 UTC would be 01:30 on the 5th and give "5/3/2025".
QString ManagerProfileScreen::formatDate(const QDateTime& time)
{
    const QDate date = time.toTimeZone(FirmTime::zone()).date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

ManagerProfileScreen::ManagerProfileScreen(AuthProvider& auth, UserSettingsService& settings,
                                           IAuthService& authService, const ScreenContext& context, QWidget* parent)
    : ProfileScreenBase({auth, settings, authService, QStringLiteral("ManagerProfileScreen")}, context, parent)
{
    // taken once; replaced after each successful change of phone or e-mail
    if (m_userId)
        m_user = m_auth.currentUser();

    auto* layout = Box::column(this, {0, 0, 0, 0});
    auto* content = new QWidget;
    auto* column = Box::column(content, {24, 24, 24, 24}, 20);
    layout->addWidget(ProfilePanels::scrollingSurface(content, this));
    // Returning here leaves the field and button pointers null and m_infoValues empty. setBusy and
    // applySettings dereference those pointers, so whatever leads to them has to check m_userId
    // first, as the update methods, changePassword and loadSettings do.
    if (!m_userId) {
        QLabel* missing = AppTypography::bodyLarge().withColor(AppColors::textSecondary)
                              .label(QStringLiteral("Kullanıcı bilgisi bulunamadı"));
        missing->setAlignment(Qt::AlignCenter);
        column->addWidget(missing, 1);
        return;
    }

    // The panels get no parent here; buildSettingsStates puts them in its stack, where they stay
    // hidden until the settings have been read.
    auto* panels = new QWidget;
    auto* panelColumn = Box::column(panels, {0, 0, 0, 0}, 20);
    panelColumn->addWidget(buildProfilePanel());
    panelColumn->addWidget(buildContactPanel());
    panelColumn->addWidget(buildPasswordPanel());
    column->addWidget(buildSettingsStates(panels));
    column->addStretch(1);
    // Has to follow buildProfilePanel, which fills m_infoValues: showUser looks its labels up
    // there and uses the pointers unchecked.
    showUser();
}

// The label text doubles as the key of the value in m_infoValues, so a changed text must change in
// showUser too. Two rows with the same label would leave only the later one reachable.
QWidget* ManagerProfileScreen::buildDesktopInfoItem(const QString& icon, const QString& label)
{
    auto* item = new QWidget;
    auto* row = Box::row(item, {0, 4, 0, 4}, 12);
    row->addWidget(new IconView(icon, AppColors::textSecondary, 22), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(label));
    QLabel* value = AppTypography::bodyLarge().withWeight(600).withColor(AppColors::textPrimary).label(QString());
    value->setWordWrap(true);
    texts->addWidget(value);
    row->addLayout(texts, 1);
    m_infoValues.insert(label, value);
    return item;
}

QWidget* ManagerProfileScreen::buildProfilePanel()
{
    QVBoxLayout* body = nullptr;
    QFrame* panel = ProfilePanels::panel(QStringLiteral("person"), QStringLiteral("Profil Bilgileri"),
                                         AppColors::primary, &body);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(32);
    grid->setVerticalSpacing(12);
    const QList<std::pair<QString, QString>> left{{QStringLiteral("person_outline"), QStringLiteral("İsim")},
                                                  {QStringLiteral("email"), QStringLiteral("E-posta")},
                                                  {QStringLiteral("phone"), QStringLiteral("Telefon")}};
    const QList<std::pair<QString, QString>> right{{QStringLiteral("badge"), QStringLiteral("Rol")},
                                                   {QStringLiteral("verified_user"), QStringLiteral("Hesap Durumu")},
                                                   {QStringLiteral("calendar_today"), QStringLiteral("Hesap Oluşturma")}};
    // Both lists need at least three entries, as the loop bound is fixed. Each pass fills one grid
    // row: i = 1 puts the e-mail in column 0 and the account status in column 1.
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(buildDesktopInfoItem(left[i].first, left[i].second), i, 0);
        grid->addWidget(buildDesktopInfoItem(right[i].first, right[i].second), i, 1);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    body->addLayout(grid);
    return panel;
}

QWidget* ManagerProfileScreen::buildContactPanel()
{
    QVBoxLayout* body = nullptr;
    QFrame* panel = ProfilePanels::panel(QStringLiteral("contact_phone"),
                                         QStringLiteral("İletişim Bilgileri Güncelleme"), AppColors::info, &body);
    // The field and the button have no parent until addLayout attaches the row to the panel's
    // layout, which then gives them to the panel.
    const auto addRow = [this, body](FormTextField* field, BusyButton* button) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(field, 1);
        button->setButtonIcon(AppIcons::icon(QStringLiteral("update"), AppColors::white, 18));
        button->setMinimumWidth(130);
        row->addWidget(button, 0, Qt::AlignBottom);
        body->addLayout(row);
    };
    m_newPhone = new FormTextField({.label = QStringLiteral("Telefon Numarası"), .icon = QStringLiteral("phone"),
                                    .inputHints = Qt::ImhDialableCharactersOnly, .maxLength = TextLimits::phoneText});
    m_phoneButton = new BusyButton(QStringLiteral("Güncelle"), BusyButton::Spinner::replacesIcon);
    startsRequest(m_phoneButton, [this] { return updatePhoneNumber(); });
    addRow(m_newPhone, m_phoneButton);
    m_newEmail = new FormTextField({.label = QStringLiteral("E-posta Adresi"), .icon = QStringLiteral("email"),
                                    .inputHints = Qt::ImhEmailCharactersOnly, .maxLength = TextLimits::email});
    m_emailButton = new BusyButton(QStringLiteral("Güncelle"), BusyButton::Spinner::replacesIcon);
    startsRequest(m_emailButton, [this] { return updateEmail(); });
    addRow(m_newEmail, m_emailButton);
    return panel;
}

QWidget* ManagerProfileScreen::buildPasswordPanel()
{
    QVBoxLayout* body = nullptr;
    QFrame* panel =
        ProfilePanels::panel(QStringLiteral("lock"), QStringLiteral("Şifre Değiştir"), AppColors::warning, &body);
    // Creates the three fields and the button that the getters below return, so it has to run
    // before them.
    buildPasswordFields(true);
    body->addWidget(currentPasswordField());
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(newPasswordField(), 1);
    row->addWidget(repeatPasswordField(), 1);
    body->addLayout(row);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    passwordButton()->setButtonIcon(AppIcons::icon(QStringLiteral("lock_reset"), AppColors::white, 18));
    passwordButton()->setMinimumWidth(190);
    buttonRow->addWidget(passwordButton());
    body->addLayout(buttonRow);
    return panel;
}

void ManagerProfileScreen::showUser()
{
    // The labels keep their empty text when the holder had no user to copy.
    if (!m_user)
        return;
    const User& user = *m_user;
    m_infoValues[QStringLiteral("İsim")]->setText(user.name.isEmpty() ? kNotGiven : user.name);
    m_infoValues[QStringLiteral("E-posta")]->setText(user.email);
    m_infoValues[QStringLiteral("Telefon")]->setText(user.phone.isEmpty() ? kNotGiven : user.phone);
    m_infoValues[QStringLiteral("Rol")]->setText(userRoleLabel(user.role));
    // The colour goes into the style sheet for display and into the "valueColor" property for
    // infoColor, which cannot easily read it back from the style sheet.
    QLabel* status = m_infoValues[QStringLiteral("Hesap Durumu")];
    status->setText(user.isActive ? QStringLiteral("Aktif") : QStringLiteral("Pasif"));
    const QColor statusColor = user.isActive ? AppColors::success : AppColors::error;
    status->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(statusColor)));
    status->setProperty("valueColor", statusColor);
    m_infoValues[QStringLiteral("Hesap Oluşturma")]->setText(formatDate(user.createdAt));
}

QString ManagerProfileScreen::infoValue(const QString& label) const
{
    // value() gives null for an unknown label without adding an entry, whereas operator[] would
    // insert one; the result is then an empty string.
    QLabel* value = m_infoValues.value(label);
    return value ? value->text() : QString();
}

QColor ManagerProfileScreen::infoColor(const QString& label) const
{
    QLabel* value = m_infoValues.value(label);
    if (!value)
        return {};
    // Only the status row sets the property; the other rows fall back to the colour they were
    // built with.
    const QVariant own = value->property("valueColor");
    return own.isValid() ? own.value<QColor>() : AppColors::textPrimary;
}

// The base's constructor sets m_userId, and without it there is no settings stack to fill. The
// empty callback is enough because loadSettings shows its own result and its failures.
void ManagerProfileScreen::onFirstFrame()
{
    if (m_userId)
        QCoro::connect(loadSettings(), this, [] {});
}

// The current contacts appear as hints, not as text, so an untouched field still reads as empty
// and the update methods can tell that nothing was typed.
void ManagerProfileScreen::applySettings(const UserSettings& settings)
{
    m_newPhone->setHint(settings.phoneNumber);
    m_newEmail->setHint(settings.email);
}

// The base records m_busy and handles the password button; this adds the five fields and the two
// contact buttons, so nothing can be typed while a request runs. The panels must have been built.
void ManagerProfileScreen::setBusy(bool busy)
{
    ProfileScreenBase::setBusy(busy);
    for (FormTextField* field :
         {m_newPhone, m_newEmail, currentPasswordField(), newPasswordField(), repeatPasswordField()})
        field->setEnabled(!busy);
    for (BusyButton* button : {m_phoneButton, m_emailButton})
        button->setBusy(busy);
}

// The phone is what the account signs in and resets its password with: it
// changes on the account, with the current password as proof, and the profile
// and the sign-in address follow it.
OwnedTask<void> ManagerProfileScreen::updatePhoneNumber()
{
    // A second call while another request of the page runs does nothing; m_busy is shared by the
    // phone, e-mail and password changes.
    if (!m_userId || m_busy)
        co_return;
    const QString text = m_newPhone->text();
    if (text.isEmpty()) {
        showWarning(QStringLiteral("Lütfen telefon numarası giriniz"));
        co_return;
    }
    // The page can be destroyed while a co_await is pending, so self is tested after the waits
    // before a member is used again.
    QPointer<ManagerProfileScreen> self(this);
    const std::optional<QString> password = co_await PasswordPrompt::ask(
        this, QStringLiteral("Telefon numaranız girişte ve şifre sıfırlamada kullanılır. Değiştirmek için mevcut "
                             "şifrenizi girin."));
    // No password means that the prompt gave no answer: the method ends silently, with the typed
    // number still in the field and the page never marked busy.
    if (!self || !password)
        co_return;
    setBusy(true);
    try {
        // Passes pointers and copies only, so the static task needs nothing from the page once it
        // has started.
        co_await changePhone(&m_authService, &m_auth, &m_settingsService, *m_userId, text, *password);
        if (!self)
            co_return;
        showSuccess(QStringLiteral("Telefon numarası güncellendi"));
        m_newPhone->clear();
        // The old copy stays when the holder has no user, so the panel is not left without data.
        if (const std::optional<User> user = m_auth.currentUser())
            m_user = user;
        showUser();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ManagerProfileScreen - Error updating phone number"), e);
        if (!self)
            co_return;
        // The failure's own text is shown only if SignInMessages accepts it as a reason; otherwise
        // the general message appears. The typed number stays in the field for another try.
        const QString reason = userTextOf(e);
        showError(SignInMessages::tellsTheReason(reason) ? reason
                                                         : QStringLiteral("Telefon numarası güncellenirken bir hata oluştu"));
    }
    // Reached after success and failure alike. The page is released before the settings are read,
    // so the fields work again during that read.
    setBusy(false);
    co_await loadSettings();
}

// Strings are taken by value because a coroutine keeps its parameters in its own frame; references
// into the page would dangle once the page is gone.
QCoro::Task<void> ManagerProfileScreen::changePhone(IAuthService* authService, AuthProvider* auth,
                                                    UserSettingsService* settings, QString userId, QString phone,
                                                    QString password)
{
    co_await authService->changePhone(phone, password);
    // the settings hold the phone too: read anew
    settings->forget(userId);
    // The phone has already changed at this point, so a failed refresh is only logged and the
    // caller still reports success. An exception from the change itself is not caught here and
    // reaches the caller.
    try {
        co_await auth->refreshUser();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ManagerProfileScreen - Error refreshing the user"), e);
    }
}

// Goes through the settings service, unlike changePhone, which uses the sign-in service and
// therefore has to call forget on the settings itself. The strings are copies for the same reason
// as there.
QCoro::Task<void> ManagerProfileScreen::changeEmail(UserSettingsService* settings, AuthProvider* auth, QString userId,
                                                    QString text)
{
    co_await settings->updateEmail(userId, text);
    // the shown and remembered user follows the new contact
    try {
        // As with the phone, a failed refresh must not make a completed change look like an error.
        co_await auth->refreshUser();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ManagerProfileScreen - Error refreshing the user"), e);
    }
}

// Asks for no password, unlike updatePhoneNumber, and sends the text as typed: only an empty field
// is turned away here.
OwnedTask<void> ManagerProfileScreen::updateEmail()
{
    if (!m_userId || m_busy)
        co_return;
    const QString text = m_newEmail->text();
    if (text.isEmpty()) {
        showWarning(QStringLiteral("Lütfen e-posta adresi giriniz"));
        co_return;
    }
    setBusy(true);
    try {
        co_await changeEmail(&m_settingsService, &m_auth, *m_userId, text);
        showSuccess(QStringLiteral("E-posta adresi güncellendi"));
        m_newEmail->clear();
        if (const std::optional<User> user = m_auth.currentUser())
            m_user = user;
        showUser();
    } catch (const std::exception& e) {
        // The exception goes to the log, while the user sees a fixed text whatever the cause.
        Logger::error(QStringLiteral("ManagerProfileScreen - Error updating email"), e);
        showError(QStringLiteral("E-posta adresi güncellenirken bir hata oluştu"));
    }
    setBusy(false);
    // Renews the hints, so the emptied field shows the address that the settings now hold.
    co_await loadSettings();
}
