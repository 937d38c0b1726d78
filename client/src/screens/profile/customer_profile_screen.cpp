/*
 * Shows a customer's own profile and lets him change his contact e-mail, password and notification
 * switches. The constructor builds the page with a loading message, and onFirstFrame() starts
 * loading the profile and the settings. Profile data goes through m_customer into showCustomer(),
 * which replaces the card; settings reach the controls through applySettings(). Requests share the
 * base class's busy state: an e-mail or switch change is refused while it is set, and the settings
 * are loaded again once it is cleared. Without a user id no controls exist, so the loading and
 * changing methods return at once.
 */
#include "screens/profile/customer_profile_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/form_field.h"
#include "layouts/icon_widgets.h"
#include "components/simple_views.h"
#include "layouts/snack_bar.h"
#include "components/toggle_switch.h"
#include "layouts/page_scaffold.h"
#include "layouts/page_routes.h"
#include "providers/auth_provider.h"
#include "screens/profile/profile_panels.h"
#include "services/customer_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/user_settings_service.h"
#include "theme/app_colors.h"
#include "theme/app_spacing.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "utils/text_limits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// These texts are shown in place of the exception's own, which goes to the log.
const QString kEmailUpdateFailed = QStringLiteral("E-posta adresi güncellenirken bir hata oluştu");
const QString kProfileLoadFailed = QStringLiteral("Profil bilgileri yüklenirken bir hata oluştu");
} // namespace

// The label is kept without the colon that is added for display, so lookups use "E-posta", not
// "E-posta:".
InfoItem::InfoItem(const QString& icon, const QString& label, const QString& value, const QColor& valueColor,
                   QWidget* parent)
    : QWidget(parent), m_label(label), m_color(valueColor)
{
    auto* row = Box::row(this, {0, 4, 0, 4}, 12);
    row->addWidget(new IconView(icon, AppColors::primary, 20));
    row->addWidget(AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(label + QLatin1Char(':')), 1);
    TextStyle style = AppTypography::bodyMedium().withWeight(700);
    // An invalid colour means the normal text colour; m_color still keeps the colour as it was
    // given.
    style = style.withColor(valueColor.isValid() ? valueColor : AppColors::textPrimary);
    // a long address must not widen the page: it wraps after its "@" and dots
    QString shown = value;
    shown.replace(QLatin1Char('@'), QStringLiteral("@\u200B")).replace(QLatin1Char('.'), QStringLiteral(".\u200B"));
    m_value = style.label(shown);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_value->setWordWrap(true);
    // Ignored makes the layout disregard the text's own width, so a long value cannot push the row
    // wider. The stretch factors, 1 for the label and 2 for the value, then share out the space.
    m_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Also the store that value() reads; changing the tooltip to some other text would change what
    // value() returns.
    m_value->setToolTip(value);
    row->addWidget(m_value, 2);
}

// Read from the tooltip because the label's text holds the inserted zero-width spaces and would
// not compare equal to the original.
QString InfoItem::value() const { return m_value->toolTip(); }

CustomerProfileScreen::CustomerProfileScreen(AuthProvider& auth, Services services, QWidget* parent)
    : ProfileScreenBase({auth, services.settings, services.authService, QStringLiteral("CustomerProfileScreen")},
                        ScreenContext::page(), parent)
    , m_customers(services.customers)
{
    auto* layout = Box::column(this, {0, 0, 0, 0});
    // On this path the profile holder, the e-mail button and the switches are never created. Any
    // method that touches them, setBusy() included, must therefore not run without a user id.
    if (!m_userId) {
        QLabel* missing = AppTypography::bodyLarge().withColor(AppColors::textSecondary)
                              .label(QStringLiteral("Kullanıcı bilgisi bulunamadı"));
        missing->setAlignment(Qt::AlignCenter);
        layout->addWidget(missing);
        return;
    }

    CustomAppBar::Options bar;
    bar.title = QStringLiteral("Profil Ayarları");
    auto* logoutButton = new IconButton(QStringLiteral("logout"), AppColors::white, QStringLiteral("Çıkış Yap"), 24);
    logoutButton->setOnPrimary(true);
    connect(logoutButton, &QToolButton::clicked, this, &CustomerProfileScreen::logout);
    bar.actions = {logoutButton};

    auto* content = new QWidget;
    auto* column = Box::column(content, {16, 16, 16, 24}, 16);
    // A layout of its own above the settings cards, so that showCustomer() can add a new card
    // later without disturbing the order of the page.
    m_profileHolder = new QVBoxLayout;
    column->addLayout(m_profileHolder);
    column->addWidget(buildSettingsCards());
    column->addStretch(1);
    layout->addWidget(new PageScaffold(new CustomAppBar(bar), ProfilePanels::scrollingSurface(content, nullptr)));
    // Needs m_profileHolder in place; with no customer loaded yet it puts up the loading message.
    showCustomer();
}

QWidget* CustomerProfileScreen::buildSettingsCards()
{
    auto* cards = new QWidget;
    auto* column = Box::column(cards, {0, 0, 0, 0}, 16);

    // Each panel() call points this at the new panel's layout, so a panel's widgets must be added
    // before the next panel is made.
    QVBoxLayout* body = nullptr;
    column->addWidget(ProfilePanels::panel(QStringLiteral("email"), QStringLiteral("E-posta Güncelleme"),
                                           AppColors::info, &body));
    m_newEmail = new FormTextField({.label = QStringLiteral("Yeni E-posta Adresi"), .icon = QStringLiteral("email"),
                                    .inputHints = Qt::ImhEmailCharactersOnly, .maxLength = TextLimits::email});
    body->addWidget(m_newEmail);
    m_emailButton = new BusyButton(QStringLiteral("E-posta Adresini Güncelle"));
    m_emailButton->setFixedHeight(44);
    startsRequest(m_emailButton, [this] { return updateEmail(); });
    body->addWidget(m_emailButton);

    column->addWidget(
        ProfilePanels::panel(QStringLiteral("lock"), QStringLiteral("Şifre Değiştir"), AppColors::warning, &body));
    buildPasswordFields(false);
    body->addWidget(currentPasswordField());
    body->addWidget(newPasswordField());
    body->addWidget(repeatPasswordField());
    passwordButton()->setFixedHeight(44);
    body->addWidget(passwordButton());

    column->addWidget(ProfilePanels::panel(QStringLiteral("notifications"), QStringLiteral("Bildirim Ayarları"),
                                           AppColors::success, &body));
    // Copies `body` at this point, so it must stay below the notifications panel; defined earlier,
    // it would add the switches to the password panel.
    const auto addSwitch = [body](const QString& title, const QString& subtitle) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(AppTypography::bodyLarge().withWeight(500).withColor(AppColors::textPrimary).label(title));
        QLabel* sub = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(subtitle);
        sub->setWordWrap(true);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        auto* toggle = new ToggleSwitch;
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        body->addLayout(row);
        return toggle;
    };
    m_sms = addSwitch(QStringLiteral("SMS Bildirimleri"), QStringLiteral("Önemli bildirimleri SMS olarak al"));
    m_emailNotifications =
        addSwitch(QStringLiteral("E-posta Bildirimleri"), QStringLiteral("Bildirimleri e-posta olarak al"));
    // The switch is read when the request starts, so the value sent is the state the user has just
    // chosen.
    startsRequest(m_sms, [this] { return setSmsNotifications(m_sms->isChecked()); });
    startsRequest(m_emailNotifications, [this] { return setEmailNotifications(m_emailNotifications->isChecked()); });
    return buildSettingsStates(cards);
}

// Called once for the loading message and again after each successful load; it draws whatever
// m_customer holds at the time.
void CustomerProfileScreen::showCustomer()
{
    // deleteLater() removes the old card only once control is back in the event loop, so code
    // still working with it in this call is not left with a dangling pointer. m_profileCard is
    // given the new card below, and lookups see that one.
    if (m_profileCard)
        m_profileCard->deleteLater();
    if (!m_customer) {
        m_profileCard = ProfilePanels::messagePanel(QStringLiteral("Profil bilgileri yükleniyor..."), nullptr);
    } else {
        const Customer& customer = *m_customer;
        // Sums the ids over all buildings: three buildings with 2, 0 and 3 elevators give 5. An id
        // listed under two buildings counts twice.
        int elevators = 0;
        for (const Building& building : customer.buildings)
            elevators += int(building.elevatorIds.size());
        // Handed to the account status row alone; the other rows use the normal text colour.
        const QColor status = customer.isActive ? AppColors::success : AppColors::error;
        m_profileCard = new InfoCard(
            QStringLiteral("Profil Bilgileri"),
            {new InfoItem(QStringLiteral("person"), QStringLiteral("İsim"), customer.fullName),
             new InfoItem(QStringLiteral("email"), QStringLiteral("E-posta"), customer.email),
             new InfoItem(QStringLiteral("phone"), QStringLiteral("Telefon"), customer.phone),
             new InfoItem(QStringLiteral("badge"), QStringLiteral("Müşteri Kodu"),
                          customer.customerCode.isEmpty() ? QStringLiteral("Atanmamış") : customer.customerCode),
             new InfoItem(QStringLiteral("apartment"), QStringLiteral("Toplam Bina"),
                          QString::number(customer.buildings.size())),
             new InfoItem(QStringLiteral("elevator"), QStringLiteral("Toplam Asansör"), QString::number(elevators)),
             new InfoItem(QStringLiteral("verified_user"), QStringLiteral("Hesap Durumu"),
                          customer.isActive ? QStringLiteral("Aktif") : QStringLiteral("Pasif"), status)});
    }
    m_profileHolder->addWidget(m_profileCard);
}

// Searches the current card only and returns the first row with exactly this label. The result is
// valid until showCustomer() next replaces the card, so it should not be kept.
InfoItem* CustomerProfileScreen::infoItem(const QString& label) const
{
    if (!m_profileCard)
        return nullptr;
    for (InfoItem* item : m_profileCard->findChildren<InfoItem*>())
        if (item->label() == label)
            return item;
    return nullptr;
}

// Gives the full text without the break characters, or a null string when there is no such row, as
// while the profile is loading.
QString CustomerProfileScreen::infoValue(const QString& label) const
{
    InfoItem* item = infoItem(label);
    return item ? item->value() : QString();
}

// A row that is not there gives an invalid colour.
QColor CustomerProfileScreen::infoColor(const QString& label) const
{
    InfoItem* item = infoItem(label);
    return item ? item->valueColor() : QColor();
}

// The two loads are started side by side and neither waits for the other, so the card and the
// settings may fill in either order.
void CustomerProfileScreen::onFirstFrame()
{
    if (!m_userId)
        return;
    QCoro::connect(loadCustomerProfile(), this, [] {});
    QCoro::connect(loadSettings(), this, [] {});
}

OwnedTask<void> CustomerProfileScreen::loadCustomerProfile()
{
    if (!m_userId)
        co_return;
    // The page can be closed during the await, so `self` is tested before any member is touched
    // again.
    QPointer<CustomerProfileScreen> self(this);
    // Does not test m_busy first, because updateEmail() awaits this method while it holds the busy
    // state itself.
    setBusy(true);
    try {
        const Customer customer = co_await m_customers.getCustomer(*m_userId);
        if (!self)
            co_return;
        // Stored before showCustomer(), which reads the member. If the load fails neither line
        // runs, and the card keeps the earlier customer or the loading message.
        m_customer = customer;
        showCustomer();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("CustomerProfileScreen - Error loading customer profile"), e);
        if (self)
            showError(kProfileLoadFailed);
    }
    if (self)
        setBusy(false);
}

void CustomerProfileScreen::applySettings(const UserSettings& settings)
{
    // The current address is set as the hint, not as text: the field stays empty, and
    // updateEmail() does not take the old address for a new one.
    m_newEmail->setHint(settings.email);
    m_sms->setChecked(settings.smsNotificationsEnabled);
    m_emailNotifications->setChecked(settings.emailNotificationsEnabled);
}

// Covers the base class's controls and this page's own, so that no second change can be started
// from either while a request runs.
void CustomerProfileScreen::setBusy(bool busy)
{
    ProfileScreenBase::setBusy(busy);
    m_emailButton->setBusy(busy);
    m_sms->setEnabled(!busy);
    m_emailNotifications->setEnabled(!busy);
}

OwnedTask<void> CustomerProfileScreen::updateEmail()
{
    // Drops a second request that arrives while one is running.
    if (!m_userId || m_busy)
        co_return;
    const QString email = m_newEmail->text();
    // Tested before setBusy(true), so this early return has no busy state to undo.
    if (email.isEmpty()) {
        showWarning(QStringLiteral("Lütfen e-posta adresi giriniz"));
        co_return;
    }
    setBusy(true);
    // the service outlives the page; the change goes on if it closes meanwhile
    UserSettingsService& settings = m_settingsService;
    const QString userId = *m_userId;
    // Carries the outcome out of the try block. The message and the reload then run outside it,
    // and trouble there cannot be reported as a failed update.
    bool updated = false;
    try {
        // The contact address only: the customer signs in with his phone,
        // whose sign-in address stays as it is.
        co_await settings.updateEmail(userId, email);
        updated = true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("CustomerProfileScreen - Error updating email"), e);
    }
    if (updated) {
        showSuccess(QStringLiteral("E-posta adresi güncellendi"));
        // Emptied only on success; after a failure the typed address stays for another attempt.
        m_newEmail->clear();
        co_await loadCustomerProfile();
    } else {
        showError(kEmailUpdateFailed);
    }
    // After a success loadCustomerProfile() has already cleared the busy state and this changes
    // nothing; after a failure this is the line that clears it.
    setBusy(false);
    co_await loadSettings();
}

OwnedTask<void> CustomerProfileScreen::setSmsNotifications(bool enabled) { co_await setNotifications(true, enabled); }

OwnedTask<void> CustomerProfileScreen::setEmailNotifications(bool enabled)
{
    co_await setNotifications(false, enabled);
}

// One path for both switches: `sms` picks the service call and the texts, `enabled` is the wanted
// state. With sms true and enabled false the message reads "SMS bildirimleri kapatıldı".
OwnedTask<void> CustomerProfileScreen::setNotifications(bool sms, bool enabled)
{
    if (!m_userId || m_busy)
        co_return;
    QPointer<CustomerProfileScreen> self(this);
    setBusy(true);
    try {
        if (sms)
            co_await m_settingsService.updateSmsNotifications(*m_userId, enabled);
        else
            co_await m_settingsService.updateEmailNotifications(*m_userId, enabled);
        if (self)
            showSuccess((sms ? QStringLiteral("SMS bildirimleri ") : QStringLiteral("E-posta bildirimleri ")) +
                        (enabled ? QStringLiteral("açıldı") : QStringLiteral("kapatıldı")));
    } catch (const std::exception& e) {
        // Logged even when the page is gone, since this uses nothing of the page; only the message
        // to the user needs `self`.
        Logger::error(sms ? QStringLiteral("CustomerProfileScreen - Error updating SMS notifications")
                          : QStringLiteral("CustomerProfileScreen - Error updating email notifications"),
                      e);
        if (self)
            showError(sms ? QStringLiteral("SMS bildirim ayarı güncellenirken bir hata oluştu")
                          : QStringLiteral("E-posta bildirim ayarı güncellenirken bir hata oluştu"));
    }
    if (!self)
        co_return;
    setBusy(false);
    // Runs after a failure as well: the switch already shows the state the user asked for, and
    // applySettings() is what sets it from the stored settings.
    co_await loadSettings();
}

// The logout task is tied to m_auth, not to this page, because resetTo() takes the page away while
// the request may still be running. The move to the sign-in page does not wait for its result.
void CustomerProfileScreen::logout()
{
    // signed out in the background; the sign-in page becomes the only page at once
    QCoro::connect(m_auth.logout(), &m_auth, [] {});
    PageRoutes::shared().resetTo(this, QString::fromLatin1(PageRoutes::login));
}
