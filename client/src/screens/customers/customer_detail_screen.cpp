/*
 * Draws the detail page of one customer, with a card of personal data and a card of buildings,
 * both built from m_customer. The constructor draws the record it was given; onFirstFrame() then
 * has loadCustomer() fetch it again through the service, swap m_customer and call rebuild(). A
 * click on a building, the edit button or the new-building button opens another page, whose return
 * leads back into loadCustomer(). Layout, saved scroll position and the way to a new contract
 * depend on isDesktop(), and the edit and new-building buttons on mayEdit().
 */
#include "screens/customers/customer_detail_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/mobile_required_dialog.h"
#include "components/detail_card.h"
#include "components/detail_page.h"
#include "components/detail_sections.h"
#include "layouts/loading_indicators.h"
#include "components/simple_views.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "models/building.h"
#include "navigation/navigation_record.h"
#include "providers/route_provider.h"
#include "services/customer_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "utils/role_utils.h"
#include "components/app_bars.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One building of the list: icon with the elevator count, name, place, address.
QWidget* customerDetailBuildingTile(const DetailRelatedRow& b)
{
    // The whole row is one button without text of its own; icon, texts and chevron sit in a layout
    // inside it.
    auto* tile = new QPushButton;
    tile->setObjectName(QStringLiteral("buildingTile"));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setFlat(true);
    tile->setStyleSheet(QStringLiteral("QPushButton#buildingTile { text-align: left; background: white; border: none; "
                                       "border-bottom: 1px solid #EEEEEE; border-radius: 0; padding: 8px; } QPushButton#buildingTile:hover { background: #FBF2F4; }"));
    auto* row = Box::row(tile, {8, 8, 8, 8});
    auto* icon = new QLabel;
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppIcons::pixmap(b.icon, b.iconColor, 26));
    icon->setStyleSheet(QStringLiteral("QLabel { background: #F6E5E9; border-radius: 8px; }"));
    // The badge is a child of the icon and placed by hand, outside any layout: x 26 plus its width
    // of 18 gives 44, so it ends flush with the icon's right edge. The radius of 9 is half its
    // size and makes it a circle. An empty badge text, as for a building without elevators, gives
    // no badge at all.
    if (!b.badge.isEmpty()) {
        auto* badge = new QLabel(b.badge, icon);
        badge->setObjectName(QStringLiteral("elevatorBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(18, 18);
        badge->move(26, 0);
        // The icon's own QLabel rule reaches its children too; this sheet sets background and
        // radius again so that the badge does not take the icon's look.
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 9px; font-size: 10px; "
                                            "font-weight: bold; }")
                                 .arg(AppColors::primary.name()));
    }
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(AppTypography::bodyLarge().withColor(AppColors::textPrimary).withWeight(QFont::Bold).label(b.title));
    for (const QString& line : b.lines)
        texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(line));
    // The stretch gives the texts all spare width and keeps the chevron at the right edge.
    row->addLayout(texts, 1);
    auto* chevron = new QLabel;
    chevron->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), AppColors::textSecondary, 20));
    row->addWidget(chevron);
    // A QPushButton takes its size hint from its own text and icon, not from the layout inside it,
    // so without this height the row could be squeezed below its content.
    tile->setMinimumHeight(72);
    // The connection holds its own copy of b.open, so the tile does not need the row `b` after
    // this function.
    QObject::connect(tile, &QPushButton::clicked, tile, b.open);
    return tile;
}

QPushButton* customerDetailHeaderButton(const QString& text, const QString& icon)
{
    auto* b = new QPushButton(AppIcons::icon(icon, Qt::white, 16), text);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px; padding: 4px 10px; }")
                         .arg(AppColors::primary.name()));
    return b;
}

} // namespace

// The arguments are moved into the members, so the body must read m_deps and m_customer, not the
// parameters.
CustomerDetailScreen::CustomerDetailScreen(CustomerScreenDeps deps, Customer customer, QString technicianId,
                                           const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_customer(std::move(customer))
    , m_technicianId(std::move(technicianId))
{
    setObjectName(QStringLiteral("customerDetailScreen"));
    // The service needs all three dependencies. If one is null, m_service stays empty and
    // loadCustomer() returns at once, leaving the customer passed in on the page.
    if (m_deps.customers && m_deps.functions && m_deps.cache)
        m_service = keptByItsTasks<CustomerService>(*m_deps.customers, *m_deps.functions, *m_deps.cache);
    m_page = new DetailPage({.name = QStringLiteral("customerDetail"),
                             .desktop = isDesktop(),
                             .loading = [] { return new LoadingIndicator; },
                             .appBar = detailAppBar(QStringLiteral("Müşteri Detay"), menu()),
                             .plainScroll = true},
                            this);
    // Counterpart of viewState(): the key "customerId" and the customer's id must stay the same in
    // both, or a saved offset no longer fits this page.
    if (isDesktop())
        if (const std::optional<double> offset =
                savedDetailScroll(restoredViewState(), {.idKey = QStringLiteral("customerId"), .id = m_customer.id,
                                                        .screen = QStringLiteral("CustomerDetailScreen")}))
            m_page->restoreScroll(*offset);
    rebuild();
}

CustomerDetailScreen::~CustomerDetailScreen() = default;

bool CustomerDetailScreen::mayEdit() const { return RoleUtils::hasRole(QStringLiteral("manager")); }

// Builds a new list on each call. The app bar gets one in the constructor and handleMenuAction()
// looks its value up in another, so the ids "refresh" and "edit" have to stay stable. The edit
// entry carries mayEdit() as a function, not as a result fixed when the menu is built.
QList<DetailMenuEntry> CustomerDetailScreen::menu()
{
    // Editing a customer is for managers: the others get no entry that would be refused.
    return {{QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("refresh"), {},
             [this] { QCoro::connect(loadCustomer(true), this, [] {}); }},
            {QStringLiteral("edit"), QStringLiteral("Düzenle"), QStringLiteral("edit"), [this] { return mayEdit(); },
             [this] { QCoro::connect(navigateToEditCustomer(), this, [] {}); }}};
}

// The record handed to the constructor may be older than the stored one, so the first load
// bypasses the cache.
void CustomerDetailScreen::onFirstFrame()
{
    QCoro::connect(loadCustomer(true), this, [] {});
}

// An empty map on mobile means no scroll position is kept there; the constructor likewise asks for
// one on desktop only.
QVariantMap CustomerDetailScreen::viewState() const
{
    if (!isDesktop())
        return {};
    return detailScrollState(QStringLiteral("customerId"), m_customer.id, m_page->scrollOffset());
}

OwnedTask<void> CustomerDetailScreen::loadCustomer(bool forceReload)
{
    // Has to come before m_isLoading is set: nothing after this return would clear the flag, and
    // rebuild() would show the loading view for good.
    if (!m_service)
        co_return;
    m_isLoading = true;
    m_page->showLoading();
    // Must precede getCustomer(), which could otherwise answer from the cached record. With
    // forceReload false the entry is left alone.
    if (forceReload)
        m_service->clearCustomerCache(m_customer.id);
    try {
        const Customer loaded = co_await m_service->getCustomer(m_customer.id);
        // Assigned only once the fetch has succeeded. If getCustomer() throws, m_customer keeps
        // its former value and the catch branch draws that again before it shows the error.
        m_customer = loaded;
        // Cleared before rebuild(), which would otherwise choose the loading view over the cards.
        m_isLoading = false;
        rebuild();
    } catch (...) {
        Logger::error(QStringLiteral("_loadCustomer: Error loading customer"), std::current_exception());
        m_isLoading = false;
        rebuild();
        showError(QStringLiteral("Hata: ") + Logger::errorText(std::current_exception()));
    }
}

// Builds both cards anew from m_customer, so it has to run after each change of that record.
// Desktop gets two columns with weights 1 and 2, the buildings having the larger; mobile gets a
// single column with the customer's data above the buildings.
void CustomerDetailScreen::rebuild()
{
    if (m_isLoading)
        m_page->showLoading();
    else if (isDesktop())
        m_page->showColumns({{{buildCustomerInfo()}, 1}, {{buildBuildings()}, 2}}, {.margins = {20, 20, 20, 20}, .spacing = 20});
    else
        m_page->showColumns({{{buildCustomerInfo(), buildBuildings()}}}, {.margins = {12, 12, 12, 12}, .cardSpacing = 12});
}

QScrollArea* CustomerDetailScreen::scrollArea() const { return m_page->scrollArea(); }

QWidget* CustomerDetailScreen::buildCustomerInfo()
{
    QList<QWidget*> actions;
    if (mayEdit()) {
        QPushButton* edit = customerDetailHeaderButton(QStringLiteral("Düzenle"), QStringLiteral("edit"));
        edit->setObjectName(QStringLiteral("editCustomer"));
        connect(edit, &QPushButton::clicked, this, [this] { QCoro::connect(navigateToEditCustomer(), this, [] {}); });
        actions.append(edit);
    }
    const Customer& c = m_customer;
    // Identity number, company name and e-mail carry a condition as their last value. A private
    // customer with a company name still on record fails the company condition, because isCompany
    // must hold as well. An empty title reads "Site Yöneticisi", and an invalid creation date
    // gives an empty text.
    return detailSection(
        {.title = QStringLiteral("Müşteri Bilgileri"),
         .icon = QStringLiteral("person"),
         .name = QStringLiteral("customerInfoCard"),
         .actions = actions,
         .actionsInHeader = true,
         .rows = {{QStringLiteral("person"), QStringLiteral("Ad Soyad"), c.fullName},
                  {QStringLiteral("work"), QStringLiteral("Ünvan"), c.title.isEmpty() ? QStringLiteral("Site Yöneticisi") : c.title},
                  {QStringLiteral("badge"), QStringLiteral("Müşteri Kodu"), c.customerCode},
                  {QStringLiteral("fingerprint"), QStringLiteral("TC Kimlik No"), DisplayUtils::getDisplayValue(c.identityNumber), {},
                   !c.identityNumber.isEmpty()},
                  {QStringLiteral("business"), QStringLiteral("Firma Adı"), DisplayUtils::getDisplayValue(c.companyName), {},
                   c.isCompany && !c.companyName.isEmpty()},
                  {QStringLiteral("phone"), QStringLiteral("Telefon"), c.phone},
                  {QStringLiteral("email"), QStringLiteral("E-posta"), c.email, {}, !c.email.isEmpty()},
                  {QStringLiteral("notifications"), QStringLiteral("SMS Bildirimi"),
                   c.smsNotification ? QStringLiteral("Açık") : QStringLiteral("Kapalı")},
                  {QStringLiteral("calendar_today"), QStringLiteral("Kayıt Tarihi"), c.createdAt.toString(QStringLiteral("dd.MM.yyyy"))},
                  {QStringLiteral("account_circle"), QStringLiteral("Hesap Durumu"), c.isActive ? QStringLiteral("Aktif") : QStringLiteral("Pasif"),
                   {.valueColor = c.isActive ? AppColors::success : AppColors::error}}}},
        isDesktop());
}

QWidget* CustomerDetailScreen::buildBuildings()
{
    QList<QWidget*> actions;
    if (mayEdit()) {
        QPushButton* add = customerDetailHeaderButton(QStringLiteral("Yeni Yapı"), QStringLiteral("add"));
        add->setObjectName(QStringLiteral("newBuilding"));
        connect(add, &QPushButton::clicked, this, [this] { QCoro::connect(addNewBuildingContract(), this, [] {}); });
        actions.append(add);
    }
    DetailRelatedGroup buildings;
    // Each row's `open` captures the building by value, since loadCustomer() replaces m_customer
    // and with it the list this loop refers to. Three elevators give the badge "3"; none gives an
    // empty string rather than "0", which the tile takes as no badge.
    for (const Building& b : std::as_const(m_customer.buildings))
        buildings.rows.append({.icon = QStringLiteral("business"),
                               .iconColor = AppColors::primary,
                               .title = b.name,
                               .lines = {b.district + QStringLiteral("/") + b.province, b.address},
                               .badge = b.elevatorIds.isEmpty() ? QString() : QString::number(b.elevatorIds.size()),
                               .open = [this, b] { openBuildingDetail(b); }});
    DetailCard* card = detailRelatedList(
        {.title = QStringLiteral("Yapılar"),
         .icon = QStringLiteral("business"),
         .actions = actions,
         .actionsInHeader = true,
         .groups = {buildings},
         .emptyView = [] { return new EmptyState(QStringLiteral("Henüz yapı kaydı bulunmuyor"), QStringLiteral("business")); },
         .look = {.paint = customerDetailBuildingTile}},
        isDesktop());
    card->setObjectName(QStringLiteral("customerBuildingsCard"));
    return card;
}

void CustomerDetailScreen::openBuildingDetail(const Building& building)
{
    // Describes the target twice, as a route and as a page name with arguments for the m_deps.page
    // factory; openDetailTarget() picks between them. The route captures the building by value
    // because the parameter is only a reference. On return the customer is loaded past the cache,
    // as the building may have changed meanwhile.
    openDetailTarget(this,
                     {.route = [building](RouteProvider& r) { r.navigateToBuildingDetail(building); },
                      .page = QStringLiteral("BuildingDetailScreen"),
                      .args = {{QStringLiteral("building"), NavigationRecords::wrap(building)}, {QStringLiteral("isDesktop"), false}},
                      .returned = [this](const QVariant&) { QCoro::connect(loadCustomer(true), this, [] {}); }},
                     m_deps.page);
}

OwnedTask<void> CustomerDetailScreen::addNewBuildingContract()
{
    // Contracts need a digital signature, so on desktop this ends with a notice, before the
    // technician id is looked at.
    if (isDesktop()) {
        openMobileRequiredDialog(
            this, QStringLiteral("Yeni yapı sözleşmesi oluşturma işlemi sadece mobil cihazlar üzerinden gerçekleştirilebilir."),
            QStringLiteral("Bu işlem dijital imza gerektirdiği için mobil uygulama kullanılmalıdır."));
        co_return;
    }
    if (m_technicianId.isEmpty()) {
        Logger::error(QStringLiteral("CustomerDetailScreen: Technician ID not found in widget."));
        SnackBar::show(this, QStringLiteral("Teknisyen oturumu bulunamadı!"), SnackKind::info, 4000);
        co_return;
    }
    PageNavigator* navigator = pages();
    // Without a navigator or a page factory nothing is opened and no message appears; both are
    // used right below.
    if (!navigator || !m_deps.page)
        co_return;
    // The callback runs when the pushed page returns, by which time this screen may be gone. The
    // QPointer turns null then and the reload is skipped.
    QPointer<CustomerDetailScreen> self(this);
    navigator->push(m_deps.page(QStringLiteral("ExistingCustomerContractScreen"),
                                {{QStringLiteral("customerId"), m_customer.id}, {QStringLiteral("technicianId"), m_technicianId}}),
                    [self](const QVariant&) {
                        if (self)
                            QCoro::connect(self->loadCustomer(false), self.data(), [] {});
                    });
}

OwnedTask<void> CustomerDetailScreen::navigateToEditCustomer()
{
    // The route reads m_customer when it runs, while the page arguments wrap the record as it is
    // now. The reload goes through whenSaved(), unlike the one after a building page, which
    // follows each return.
    openDetailTarget(this,
                     {.route = [this](RouteProvider& r) { r.navigateToEditCustomer(m_customer); },
                      .page = QStringLiteral("EditCustomerScreen"),
                      .args = {{QStringLiteral("customer"), NavigationRecords::wrap(m_customer)}, {QStringLiteral("isDesktop"), false}},
                      .returned = whenSaved([this] { QCoro::connect(loadCustomer(true), this, [] {}); })},
                     m_deps.page);
    // Nothing is awaited here: the task ends once the page is requested, not when editing is done.
    // The co_return is what makes this function a coroutine and gives the caller its task.
    co_return;
}

void CustomerDetailScreen::handleMenuAction(const QString& value) { runDetailMenu(menu(), value); }
