/*
 * Shows grouped menu cards and opens the tool behind the one that is clicked. The entries are
 * static tables that pair a screen name with a route function, and one optional index records
 * which group is open. A change of that index rebuilds the whole list from the tables instead of
 * altering single cards. A click on an entry goes through one dispatcher, which calls the route
 * function on the desktop and pushes a page made by the injected factory elsewhere. The contract
 * import takes its own path, because it needs a role and a session first.
 */
#include "screens/import/system_tools_modules_screen.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "components/layout_clearing.h"
#include "components/menu_entry_card.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/role_utils.h"
#include "components/app_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

// The table is built on the first call and lives until the program ends, so references to its
// modules stay valid; the click handlers in rebuild depend on that. A group is identified by its
// position here, which is the index toggleGroup takes.
const QList<SystemToolsModulesScreen::Group>& SystemToolsModulesScreen::groups()
{
    using R = RouteProvider;
    // Each module names its target twice, as a screen for the page factory and as a route for the
    // desktop, and the two must be kept in step. The screen name of the contract import is also
    // compared in openModule: changing it here alone would bypass the role and session checks.
    static const QList<Group> list{
        {QStringLiteral("İçe Aktarım İşlemleri"),
         QStringLiteral("upload_file"),
         {{QStringLiteral("Sisteme Sözleşme Aktar"), QStringLiteral("Fiziksel sözleşmeleri fotoğraf çekerek sisteme aktarın"),
           QStringLiteral("document_scanner"), QStringLiteral("CustomerSelectionImportScreen"),
           [](R& r) { r.navigateToContractImport(); }},
          {QStringLiteral("Excel Tek Asansörlü Yapı Aktarımı"),
           QStringLiteral("Excel dosyasından tek asansörlü yapıları toplu olarak içe aktar"), QStringLiteral("table_view"),
           QStringLiteral("ExcelBulkImportScreen"), [](R& r) { r.navigateToExcelBulkImport(); }},
          {QStringLiteral("Excel Çok Asansörlü Yapı Aktarımı"),
           QStringLiteral("Birden fazla asansörü olan yapıları Excel dosyasından toplu olarak içe aktar"),
           QStringLiteral("grid_on"), QStringLiteral("ExcelMultiImportScreen"),
           [](R& r) { r.navigateToExcelMultiImport(); }}}},
        {QStringLiteral("QR Kod İşlemleri"),
         QStringLiteral("qr_code_2"),
         {{QStringLiteral("Koordinat Durumları"),
           QStringLiteral("Yapı koordinatları yönetimi, toplu geocoding ve konum doğrulama"), QStringLiteral("location_on"),
           QStringLiteral("GeocodingDashboardScreen"), [](R& r) { r.navigateToGeocodingDashboard(); }},
          {QStringLiteral("QR Kod İşlem Geçmişi"),
           QStringLiteral("QR kod konum doğrulama, geçmiş takibi ve güvenlik analizi"), QStringLiteral("history"),
           QStringLiteral("QRLocationIntelligenceScreen"), [](R& r) { r.navigateToQRLocationIntelligence(); }}}},
        {QStringLiteral("Bildirim ve İletişim İşlemleri"),
         QStringLiteral("campaign"),
         {{QStringLiteral("SMS İşlemleri"), QStringLiteral("SMS gönderim ayarları ve bildirim türleri"),
           QStringLiteral("sms"), QStringLiteral("SmsOperationsScreen"), [](R& r) { r.navigateToSmsOperations(); }},
          {QStringLiteral("E-Posta İşlemleri"), QStringLiteral("E-posta gönderim ayarları ve bildirim türleri"),
           QStringLiteral("email"), QStringLiteral("EmailOperationsScreen"), [](R& r) { r.navigateToEmailOperations(); }},
          {QStringLiteral("İletişim ve IBAN Bilgileri"),
           QStringLiteral("Şirket iletişim bilgileri ve banka hesapları yönetimi"), QStringLiteral("account_balance"),
           QStringLiteral("ContactInfoScreen"), [](R& r) { r.navigateToContactInfo(); }}}},
    };
    return list;
}

// Static for the same reason as the groups: its card keeps a reference to the module. It stands
// outside the groups, so it stays visible whichever of them is open.
const SystemToolsModulesScreen::Module& SystemToolsModulesScreen::notificationModule()
{
    static const Module module{QStringLiteral("Bildirim Gönder"), QStringLiteral("Teknisyenlere bildirim gönder"),
                               QStringLiteral("notifications_active"), QStringLiteral("SendTechnicianNotificationScreen"),
                               [](RouteProvider& r) { r.navigateToSendTechnicianNotification(); }};
    return module;
}

// Both functions may be left empty. Without `page` a click on a small screen does nothing, and
// without `sessionUser` the contract import reports an invalid session.
SystemToolsModulesScreen::SystemToolsModulesScreen(const ScreenContext& context, PageFactory page,
                                                   SessionUser sessionUser, QWidget* parent)
    : Screen(context, parent), m_page(std::move(page)), m_sessionUser(std::move(sessionUser))
{
    setObjectName(QStringLiteral("systemToolsModulesScreen"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("systemToolsContent"));
    content->setStyleSheet(QStringLiteral("#systemToolsContent { background: %1; }").arg(AppColors::background.name()));
    // rebuild fills this layout, so it has to exist before the call at the end of the constructor.
    m_list = Box::column(content, {16, 16, 16, 32}, 12);
    QScrollArea* scroll = verticalScrollArea(content, this);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    // The desktop gets the bare scroll area; elsewhere a scaffold adds an app bar with the title.
    if (isDesktop())
        layout->addWidget(scroll);
    else
        layout->addWidget(new PageScaffold(new CustomAppBar({.title = QStringLiteral("Sistem ve Araçlar")}), scroll));
    rebuild();
}

void SystemToolsModulesScreen::toggleGroup(int index)
{
    // One optional index allows one open group at most. With group 1 open, a click on 1 closes it,
    // while a click on 2 closes 1 and opens 2 in a single step.
    m_expandedGroupIndex = m_expandedGroupIndex == index ? std::nullopt : std::optional<int>(index);
    rebuild();
}

// Empties the list and builds it again from the tables and the open index, so no card has to be
// kept in line with the state. Pointers to cards from an earlier build must not be kept.
void SystemToolsModulesScreen::rebuild()
{
    clearAtOnce(m_list);
    const auto entryCard = [this](const Module& module) {
        ClickableFrame* card = menuEntryCard({.icon = module.icon, .title = module.title,
                                              .description = module.description, .iconBox = 44});
        card->setProperty("moduleTitle", module.title);
        // The module is captured by reference, so entryCard may only be given modules that outlive
        // the card, such as those in the static tables. A temporary would leave the handler with a
        // dangling reference.
        connect(card, &ClickableFrame::clicked, this, [this, &module] { openModule(module); });
        return card;
    };
    for (int g = 0; g < groups().size(); ++g) {
        const Group& group = groups()[g];
        // An empty optional compares unequal to any number, so with nothing expanded each group is
        // drawn closed.
        const bool open = m_expandedGroupIndex == g;
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("systemToolsGroup"));
        card->setStyleSheet(QStringLiteral("#systemToolsGroup { background: white; border: 1px solid %1; "
                                           "border-radius: 12px; }")
                                .arg(AppColors::border.name()));
        auto* column = Box::column(card, {8, 8, 8, 8});
        auto* header = new ClickableFrame;
        header->setProperty("groupTitle", group.title);
        auto* line = Box::row(header, {8, 8, 8, 8});
        line->addWidget(new IconBox(group.icon, AppColors::primary, QColor(151, 0, 31, 26), 40, 22, 10));
        line->addWidget(AppTypography::titleMedium().withColor(AppColors::textPrimary).label(group.title), 1);
        line->addWidget(new IconView(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                     AppColors::textSecondary, 24));
        // The index is captured by value, because the loop variable is gone when the click comes.
        connect(header, &ClickableFrame::clicked, this, [this, g] { toggleGroup(g); });
        column->addWidget(header);
        // A closed group creates no module cards at all; they aren't built and then hidden.
        if (open)
            for (const Module& module : group.modules)
                column->addWidget(entryCard(module));
        m_list->addWidget(card);
    }
    m_list->addWidget(entryCard(notificationModule()));
    // Takes up the spare height, so that a short list stays at the top instead of being spread
    // over the page.
    m_list->addStretch(1);
}

// Sends a click to its target. If the provider, the navigator or the page factory is missing, the
// click has no effect and no message appears.
void SystemToolsModulesScreen::openModule(const Module& module)
{
    // Tested before the desktop branch, so the role and session checks hold for both ways of
    // opening. The general path would also push the page without the arguments it is given below.
    if (module.screen == u"CustomerSelectionImportScreen") {
        openContractImport();
        return;
    }
    if (isDesktop()) {
        if (RouteProvider* provider = routes())
            module.route(*provider);
        return;
    }
    // The factory is called only once a navigator is known to exist, so no page is created that
    // nobody would own.
    if (PageNavigator* navigator = pages(); navigator && m_page)
        navigator->push(m_page(module.screen, {}));
}

// The role comes first and the session second, each with its own message, and nothing opens unless
// both pass.
void SystemToolsModulesScreen::openContractImport()
{
    if (!RoleUtils::hasRole(QStringLiteral("manager"))) {
        showError(QStringLiteral("Bu işlem için yönetici yetkisi gereklidir"));
        return;
    }
    // The session is asked at the moment of the click, so a sign-out after the screen was built is
    // noticed. A missing function, no user and an empty id all end in the same message.
    const std::optional<QString> user = m_sessionUser ? m_sessionUser() : std::nullopt;
    if (!user || user->isEmpty()) {
        showError(QStringLiteral("Oturum geçersiz, lütfen tekrar giriş yapın"));
        return;
    }
    // The desktop route takes no arguments: there the user id serves as a check and isn't passed
    // on.
    if (isDesktop()) {
        if (RouteProvider* provider = routes())
            provider->navigateToContractImport();
        return;
    }
    // The pushed page receives the checked user id as managerId. isDesktop is a fixed false
    // because this point isn't reached on the desktop.
    if (PageNavigator* navigator = pages(); navigator && m_page)
        navigator->push(m_page(QStringLiteral("CustomerSelectionImportScreen"),
                               {{QStringLiteral("managerId"), *user}, {QStringLiteral("isDesktop"), false}}));
}
