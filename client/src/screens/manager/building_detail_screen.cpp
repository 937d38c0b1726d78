#include "screens/manager/building_detail_screen.h"

namespace BDR = BuildingDetailRules;

#include "components/box_layouts.h"
#include "components/busy_button.h"

#include "components/app_dialog.h"
#include "components/detail_card.h"
#include "components/detail_page.h"
#include "components/detail_sections.h"
#include "components/icon_widgets.h"
#include "components/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "components/question_dialog.h"
#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "screens/manager/building_elevator_cards.h"
#include "screens/manager/periodic_calendar_dialog.h"
#include "services/details/building_detail_store.h"
#include "services/building_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/maintenance_service.h"
#include "services/maps/map_utils.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/role_utils.h"
#include "widgets/app_bars.h"
#include "components/text_limit.h"
#include "utils/text_limits.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The same note as a card's note, optionally under a large icon.
DetailCard::Note bdNote(const QString& name = {}, bool italic = false, const QString& icon = {}, int iconSize = 0)
{
    return {.name = name, .italic = italic, .color = Shades::grey500, .margin = 0, .icon = icon, .iconSize = iconSize,
            .iconColor = Shades::grey500};
}

// The text of the raised error as the snack bars show it.
QString bdErrorText(const std::exception_ptr& error) { return SnackBar::messageOf(Logger::errorText(error), QString()); }

QString bdDateTime(const QDateTime& t) { return t.toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

} // namespace

BuildingDetailScreen::BuildingDetailScreen(Building building, BuildingDetailDeps deps, const ScreenContext& context,
                                           QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("buildingDetailScreen"));
    m_store = new BuildingDetailStore(std::move(building),
                                      {.buildings = m_deps.buildings, .maintenances = m_deps.maintenances, .issues = m_deps.issues},
                                      this);
    connect(m_store, &BuildingDetailStore::changed, this, [this] {
        m_groups = BuildingViewRules::groupByBlock(m_store->blocks().value_or(QList<Block>{}),
                                                   m_store->elevators().value_or(QList<Elevator>{}));
        redraw();
    });
    connect(m_store, &BuildingDetailStore::failed, this, [this](const QString& error) {
        SnackBar::show(this, QStringLiteral("Bina yuklenirken hata olustu: ") + SnackBar::messageOf(error, QString()),
                       SnackKind::error, 4000);
    });
    m_page = new DetailPage({.name = QStringLiteral("buildingDetail"),
                             .desktop = isDesktop(),
                             .loading = [] { return new ElevatorLoadingIndicator(32); },
                             .appBar = detailAppBar(m_store->building().name,
                                                    {{QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("refresh"), {},
                                                      [this] { QCoro::connect(loadBuilding(), this, [] {}); }}})},
                            this);
    PullToRefresh::Options pull;
    // A load rebuilds the content under the finger, so it starts once the
    // release that ended the pull has been handled.
    pull.start = [this] { QTimer::singleShot(0, this, [this] { QCoro::connect(loadBuilding(), this, [] {}); }); };
    pull.busy = [this] { return m_store->isLoading() || m_store->isRefreshing(); };
    new PullToRefresh(m_page->scrollArea(), pull);
    m_busy = new QLabel(m_page->body());
    m_busy->setObjectName(QStringLiteral("refreshBadge"));
    m_busy->setText(QStringLiteral("Güncelleniyor..."));
    m_busy->setStyleSheet(QStringLiteral("#refreshBadge { background: white; color: %1; border-radius: 12px; "
                                         "padding: 4px 12px; border: 1px solid #E0E0E0; }")
                              .arg(AppColors::css(AppColors::primary)));
    m_busy->hide();

    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, [this] { redraw(); });
    restoreStateFromNavigation();
    redraw();
    QCoro::connect(m_store->loadCached(), this, [] {});
    QCoro::connect(m_store->loadFirst(), this, [] {});
    QCoro::connect(loadRecentHistory(), this, [] {});
}

QDate BuildingDetailScreen::today() const
{
    return (m_deps.clock ? m_deps.clock() : FirmTime::now()).date();
}

bool BuildingDetailScreen::isManager() const { return RoleUtils::hasRole(QStringLiteral("manager")); }

void BuildingDetailScreen::onFirstFrame()
{
    if (m_deps.technicians && !m_deps.technicians->isLoaded())
        QCoro::connect(m_deps.technicians->loadTechnicians(true), this, [](bool) {});
}

// --------------------------------------------------------------- loading

const Building& BuildingDetailScreen::building() const { return m_store->building(); }
bool BuildingDetailScreen::isLoadingData() const { return m_store->isLoading(); }
bool BuildingDetailScreen::isRefreshing() const { return m_store->isRefreshing(); }
bool BuildingDetailScreen::isLoadingHistory() const { return m_store->isLoadingHistory(); }
const std::optional<QList<Elevator>>& BuildingDetailScreen::elevators() const { return m_store->elevators(); }
const std::optional<QList<Block>>& BuildingDetailScreen::blocks() const { return m_store->blocks(); }
const std::optional<QList<Maintenance>>& BuildingDetailScreen::recentMaintenances() const
{
    return m_store->recentMaintenances();
}
const std::optional<QList<Issue>>& BuildingDetailScreen::recentIssues() const { return m_store->recentIssues(); }

OwnedTask<bool> BuildingDetailScreen::refreshBuildingData(bool useCache) { return m_store->refresh(useCache); }

OwnedTask<void> BuildingDetailScreen::loadBuilding()
{
    co_await m_store->refresh(false);
}

OwnedTask<void> BuildingDetailScreen::loadRecentHistory() { return m_store->loadRecentHistory(); }

// ---------------------------------------------------------------- actions

void BuildingDetailScreen::open(DetailTarget target, bool reloads, bool onlyOnTrue)
{
    const auto reload = [this] { QCoro::connect(loadBuilding(), this, [] {}); };
    if (reloads)
        target.returned = onlyOnTrue ? whenSaved(reload) : [reload](const QVariant&) { reload(); };
    openDetailTarget(this, target, m_deps.page);
}

QVariantMap BuildingDetailScreen::buildingArgs(bool withForm) const
{
    QVariantMap args{{QStringLiteral("building"), NavigationRecords::wrap(building())}};
    if (withForm)
        args.insert(QStringLiteral("isDesktop"), false);
    return args;
}

void BuildingDetailScreen::editBuilding()
{
    open({.route = [this](RouteProvider& r) { r.navigateToEditBuilding(building()); },
          .page = QStringLiteral("EditBuildingScreen"),
          .args = buildingArgs(false)},
         true, true);
}

void BuildingDetailScreen::reassignManager()
{
    open({.route = [this](RouteProvider& r) { r.navigateToReassignBuildingManager(building()); },
          .page = QStringLiteral("ReassignBuildingManagerScreen"),
          .args = buildingArgs(false)},
         true, true);
}

void BuildingDetailScreen::navigateToCustomerDetail()
{
    if (!building().manager)
        return;
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    const QString userId = user ? user->id : QString();
    const Customer manager = *building().manager;
    open({.route = [manager, userId](RouteProvider& r) { r.navigateToCustomerDetail(manager, userId); },
          .page = QStringLiteral("CustomerDetailScreen"),
          .args = {{QStringLiteral("customer"), NavigationRecords::wrap(manager)},
                   {QStringLiteral("technicianId"), userId},
                   {QStringLiteral("isDesktop"), false}}});
}

void BuildingDetailScreen::navigateToBuildingAssignment()
{
    open({.route = [this](RouteProvider& r) { r.navigateToBuildingAssignment(building().primaryTechnicianId, building().id); },
          .page = QStringLiteral("BuildingAssignmentScreen"),
          .args = {{QStringLiteral("technicianId"), building().primaryTechnicianId},
                   {QStringLiteral("buildingId"), building().id},
                   {QStringLiteral("isDesktop"), false}}},
         true);
}

void BuildingDetailScreen::addElevator()
{
    open({.route = [this](RouteProvider& r) { r.navigateToAddOutsideElevator(building()); },
          .page = QStringLiteral("AddOutsideElevatorScreen"),
          .args = buildingArgs(true)},
         true);
}

void BuildingDetailScreen::openElevator(const Elevator& elevator)
{
    // The pushed page has its own bar: the elevator detail's page form.
    open({.route = [elevator](RouteProvider& r) { r.navigateToElevatorDetail(elevator); },
          .page = QStringLiteral("ElevatorDetailScreen"),
          .args = {{QStringLiteral("elevator"), NavigationRecords::wrap(elevator)}, {QStringLiteral("isDesktop"), false}}});
}

void BuildingDetailScreen::openMaintenanceHistory()
{
    open({.route = [this](RouteProvider& r) { r.navigateToBuildingMaintenanceHistory(building()); },
          .page = QStringLiteral("BuildingMaintenanceHistoryScreen"),
          .args = {{QStringLiteral("buildingId"), building().id}, {QStringLiteral("isDesktop"), false}}});
}

void BuildingDetailScreen::openIssueHistory()
{
    open({.route = [this](RouteProvider& r) { r.navigateToBuildingIssueHistory(building()); },
          .page = QStringLiteral("BuildingIssueHistoryScreen"),
          .args = {{QStringLiteral("buildingId"), building().id}, {QStringLiteral("isDesktop"), false}}});
}

OwnedTask<void> BuildingDetailScreen::showDeactivateDialog()
{
    QPointer<BuildingDetailScreen> self(this);
    auto* dialog = new AppDialog({.title = QStringLiteral("Binayı Deaktif Et"), .titleColor = AppColors::primary,
                                  .width = 440},
                                 this);
    dialog->setObjectName(QStringLiteral("deactivateDialog"));
    QVBoxLayout* column = dialog->contentColumn();
    QLabel* text = AppTypography::bodyMedium().label(
        QStringLiteral("Bu bina ve içindeki tüm asansörleri deaktif hale getirmek istediğinize emin misiniz?"));
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(8);
    column->addWidget(AppTypography::bodyMedium().withWeight(600).label(QStringLiteral("Deaktivasyon Sebebi:")));
    auto* reasonField = new QPlainTextEdit;
    TextLimit::apply(reasonField, TextLimits::deactivationReason, QStringLiteral("Deaktivasyon sebebi"));
    reasonField->setObjectName(QStringLiteral("deactivationReason"));
    reasonField->setPlaceholderText(QStringLiteral("Deaktivasyon sebebini giriniz"));
    reasonField->setFixedHeight(reasonField->fontMetrics().lineSpacing() * 2 + 20);
    column->addWidget(reasonField);
    auto reason = std::make_shared<QString>();
    QPushButton* cancel = dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(QStringLiteral("Deaktif Et"), AppDialog::ActionStyle::danger,
                      [self, dialog, reasonField, reason, cancel] {
                          const QString typed = reasonField->toPlainText().trimmed();
                          if (typed.isEmpty()) {
                              if (self)
                                  SnackBar::error(self, QStringLiteral("Lütfen deaktivasyon sebebi giriniz"), 4000);
                              return;
                          }
                          // submitting: neither button takes another press
                          *reason = typed;
                          cancel->setEnabled(false);
                          if (QPushButton* confirm = dialog->action(QStringLiteral("Deaktif Et")))
                              confirm->setEnabled(false);
                          dialog->accept();
                      });
    const int result = co_await runDialog(dialog);
    if (!self || result != QDialog::Accepted || reason->isEmpty())
        co_return;
    co_await deactivate(*reason);
}

OwnedTask<void> BuildingDetailScreen::deactivate(QString reason)
{
    if (!m_deps.buildings)
        co_return;
    m_store->setLoading(true);
    try {
        co_await m_store->deactivate(reason);
        SnackBar::success(this, QStringLiteral("Bina başarıyla deaktif edildi"), 4000);
        co_await loadBuilding();
    } catch (...) {
        const QString error = bdErrorText(std::current_exception());
        SnackBar::error(this, QStringLiteral("Bina deaktif edilirken hata oluştu: ") + error, 4000);
    }
    m_store->setLoading(false);
}

OwnedTask<void> BuildingDetailScreen::removeTechnician()
{
    if (!m_deps.technicians || building().primaryTechnicianId.isEmpty())
        co_return;
    TechnicianProvider* provider = m_deps.technicians;
    try {
        co_await provider->removeFromBuilding(building().primaryTechnicianId, building().id);
        co_await loadBuilding();
        SnackBar::success(this, QStringLiteral("Teknisyen başarıyla kaldırıldı"), 4000);
    } catch (...) {
        const QString error = bdErrorText(std::current_exception());
        SnackBar::error(this, QStringLiteral("Hata: ") + error, 4000);
    }
}

OwnedTask<void> BuildingDetailScreen::openAddressNavigation()
{
    const Building b = building();
    const bool coordinates = b.latitude && b.longitude;
    Logger::info(QStringLiteral("BuildingDetail: Navigasyon başlatılıyor - ") + b.name);
    try {
        if (coordinates)
            co_await MapUtils::openGoogleMapsNavigationWithCoordinates(*b.latitude, *b.longitude);
        else
            co_await MapUtils::openGoogleMapsNavigation(b.address, b.province);
        Logger::info(QStringLiteral("BuildingDetail: Harita açıldı - ") + b.name);
        SnackBar::success(this,
                          b.name + QLatin1Char(' ') +
                              (coordinates ? QStringLiteral("koordinatları") : QStringLiteral("adresi")) +
                              QStringLiteral(" Google Maps'te açıldı"),
                          2000);
    } catch (...) {
        const QString error = bdErrorText(std::current_exception());
        Logger::error(QStringLiteral("BuildingDetail: Navigasyon hatası"), error);
        SnackBar::error(this, QStringLiteral("Navigasyon başlatılırken hata oluştu: ") + error, 3000);
    }
}

OwnedTask<void> BuildingDetailScreen::showPeriodicMaintenanceCalendar()
{
    if (!m_deps.maintenances)
        co_return;
    QList<PeriodicCalendarMonth> months;
    int counted = 0;
    try {
        const QList<Maintenance> records = co_await m_deps.maintenances->getMaintenancesByBuilding(building().id);
        for (const Elevator& e : m_store->elevators().value_or(QList<Elevator>{}))
            counted += e.includeInMaintenance ? 1 : 0;
        months = BDR::periodicCalendar(records, counted, today());
    } catch (...) {
        const QString error = bdErrorText(std::current_exception());
        Logger::error(QStringLiteral("Periyodik bakım takvimi yüklenirken hata"), error);
        SnackBar::error(this, QStringLiteral("Takvim yüklenirken hata oluştu: ") + error, 4000);
        co_return;
    }
    co_await runDialog(periodicCalendarDialog(months, isDesktop(), this));
}

// ----------------------------------------------------------- saved state

QVariantMap BuildingDetailScreen::viewState() const
{
    if (!isDesktop())
        return {};
    return detailScrollState(QStringLiteral("buildingId"), building().id, m_page->scrollOffset());
}

void BuildingDetailScreen::restoreStateFromNavigation()
{
    if (!isDesktop() || !routes())
        return;
    if (const std::optional<double> offset = savedDetailScroll(StateReader(routes()->getCurrentNavigationState().value_or(QVariantMap())),
                                                                {.idKey = QStringLiteral("buildingId"), .id = building().id,
                                                                 .screen = QStringLiteral("BuildingDetailScreen")}))
        m_page->restoreScroll(*offset);
}

// ----------------------------------------------------------------- views

void BuildingDetailScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    placeBusyBadge();
    // The elevator grid: 4 tiles a row only above 1200 of room for it.
    const int room = m_page->scrollArea()->viewport()->width() - 2 * 24 - 2 * 16;
    const int columns = room > 1200 ? 4 : 3;
    if (isDesktop() && columns != m_gridColumns) {
        m_gridColumns = columns;
        redraw();
    }
}

void BuildingDetailScreen::placeBusyBadge()
{
    m_busy->setVisible(m_store->isRefreshing() && !m_store->isLoading());
    m_busy->adjustSize();
    QWidget* host = m_busy->parentWidget();
    m_busy->move(std::max(0, host->width() - m_busy->width() - 8), 8);
    m_busy->raise();
}

void BuildingDetailScreen::redraw()
{
    placeBusyBadge();
    if (m_store->isLoading()) {
        m_page->showLoading();
        return;
    }
    if (isDesktop()) {
        // Six equal columns: two thirds and a third, or halves, line up row under row.
        m_page->showGrid({{buildingInfoCard(), 0, 0, 4},
                          {periodicCard(), 0, 4, 2},
                          {managerCard(), 1, 0, 4},
                          {technicianSection(), 1, 4, 2},
                          {historyCard(true), 2, 0, 3},
                          {historyCard(false), 2, 3, 3},
                          {elevatorSection(), 3, 0, 6}},
                         6, {.margins = {24, 24, 24, 24}, .spacing = 24});
        return;
    }
    m_page->showColumns({{{buildingInfoCard(), periodicCard(), managerCard(), technicianSection(), historyCard(true),
                           historyCard(false), elevatorSection()}}},
                        {.margins = {16, 16, 16, 32}});
}

QWidget* BuildingDetailScreen::buildingInfoCard()
{
    const Building& b = building();
    const bool active = BDR::isActiveBuilding(b);
    QList<QWidget*> actions;
    if (isManager()) {
        if (active) {
            QPushButton* off = detailHeaderButton(QStringLiteral("Bakımdan Çıkar"), QStringLiteral("block"), Shades::red500);
            off->setObjectName(QStringLiteral("deactivateButton"));
            startsRequest(off, [this] { return showDeactivateDialog(); });
            actions.append(off);
        }
        QPushButton* edit = detailHeaderButton(QStringLiteral("Düzenle"), QStringLiteral("edit"), AppColors::primary);
        edit->setObjectName(QStringLiteral("editButton"));
        connect(edit, &QPushButton::clicked, this, &BuildingDetailScreen::editBuilding);
        actions.append(edit);
    }
    const QString office = b.taxOffice.value_or(QString()).trimmed();
    const bool navigates = RoleUtils::hasRole(QStringLiteral("manager")) || RoleUtils::hasRole(QStringLiteral("technician"));
    return detailSection(
        {.title = b.name,
         .icon = QStringLiteral("business"),
         .actions = actions,
         .rows = {{QStringLiteral("toggle_on"), QStringLiteral("Bina Durumu"), active ? QStringLiteral("Aktif") : QStringLiteral("Pasif"),
                   {.valueColor = active ? Shades::green500 : Shades::red500}},
                  {QStringLiteral("category"), QStringLiteral("Bina Tipi"), displayName(b.type)},
                  {QStringLiteral("location_city"), QStringLiteral("İl/İlçe"), b.province + QLatin1Char('/') + b.district},
                  {.icon = QStringLiteral("location_on"),
                   .label = QStringLiteral("Adres"),
                   .value = b.address,
                   .tap = navigates ? std::function<void()>([this] { QCoro::connect(openAddressNavigation(), this, [] {}); })
                                    : std::function<void()>(),
                   .tapIcon = BDR::navigationIconColor(b),
                   .name = QStringLiteral("addressRow")},
                  {QStringLiteral("apartment"), QStringLiteral("Blok Sayısı"), QString::number(m_store->blocks() ? m_store->blocks()->size() : 0)},
                  {QStringLiteral("tag"), QStringLiteral("Bakım Numarası"), b.maintenanceNumber},
                  {QStringLiteral("receipt_long"), QStringLiteral("Vergi No"), BDR::taxNumberText(b)},
                  {QStringLiteral("account_balance"), QStringLiteral("Vergi Dairesi"), office, {},
                   !office.isEmpty() && office != QLatin1String("Vergi Dairesi")}},
         .stretch = true},
        isDesktop());
}

QWidget* BuildingDetailScreen::periodicCard()
{
    const PeriodicBadge badge = BDR::periodicBadge(m_store->elevators(), today());
    QWidget* badgeWidget = nullptr;
    if (badge.loading) {
        badgeWidget = new CircularProgress(24, AppColors::primary);
        badgeWidget->setObjectName(QStringLiteral("periodicBadgeLoading"));
    } else {
        badgeWidget = detailChip(badge.icon, badge.text, badge.color);
        badgeWidget->setObjectName(QStringLiteral("periodicBadge"));
    }
    auto* calendar = new IconButton(QStringLiteral("calendar_view_month"), AppColors::primary,
                                    QStringLiteral("Periyodik Bakım Takvimi"), 22);
    calendar->setObjectName(QStringLiteral("calendarButton"));
    connect(calendar, &QToolButton::clicked, this,
            [this] { QCoro::connect(showPeriodicMaintenanceCalendar(), this, [] {}); });
    const std::optional<QList<BuildingInfoRow>> info = BDR::maintenanceInfo(m_store->elevators(), today());
    QList<DetailRow> rows;
    if (info && info->size() > 1)
        for (const BuildingInfoRow& row : *info)
            rows.append({row.icon, row.label, row.value, {.valueColor = row.valueColor}});
    DetailCard* card = detailSection({.title = QStringLiteral("Periyodik Bakım Bilgisi"),
                                      .icon = QStringLiteral("calendar_month"),
                                      .chips = {badgeWidget},
                                      .actions = {calendar},
                                      .actionsInHeader = true,
                                      .rows = rows},
                                     isDesktop());
    QVBoxLayout* r = card->rows();
    if (!info) {
        r->addWidget(new CircularProgress(20, AppColors::primary), 0, Qt::AlignCenter);
    } else if (info->size() == 1) {
        QLabel* text = AppTypography::bodyMedium().withColor(Shades::grey500).withItalic().label(info->first().value);
        text->setObjectName(QStringLiteral("maintenanceText"));
        r->addWidget(text);
    }
    r->addStretch(1);
    return card;
}

QWidget* BuildingDetailScreen::managerCard()
{
    const std::optional<Customer>& manager = building().manager;
    QList<QWidget*> actions;
    if (BDR::isActiveBuilding(building())) {
        QPushButton* change = manager ? detailHeaderButton(QStringLiteral("Değiştir"), QStringLiteral("swap_horiz"),
                                                           AppColors::primary)
                                      : detailHeaderButton(QStringLiteral("Yönetici Ata"), QStringLiteral("person_add"),
                                                           AppColors::primary);
        change->setObjectName(QStringLiteral("reassignButton"));
        connect(change, &QPushButton::clicked, this, &BuildingDetailScreen::reassignManager);
        actions.append(change);
    }
    DetailSection section{.title = QStringLiteral("Yönetici Bilgileri"), .icon = QStringLiteral("person"), .actions = actions, .stretch = true};
    if (!manager) {
        section.note = DetailNote{QStringLiteral("Bu binaya henüz bir yönetici atanmamış"), bdNote(QStringLiteral("noManager"))};
        return detailSection(section, isDesktop());
    }
    section.rows = {{.icon = QStringLiteral("person"),
                     .label = QStringLiteral("Ad Soyad"),
                     .value = manager->fullName,
                     .options = {.valueColor = AppColors::primary, .valueBold = true},
                     .tap = [this] { navigateToCustomerDetail(); },
                     .name = QStringLiteral("managerNameRow")},
                    {QStringLiteral("phone"), QStringLiteral("Telefon"), manager->phone},
                    {QStringLiteral("email"), QStringLiteral("E-posta"), manager->email, {}, !manager->email.isEmpty()},
                    {QStringLiteral("badge"), QStringLiteral("TC Kimlik No"), DisplayUtils::getDisplayValue(manager->identityNumber)},
                    {QStringLiteral("qr_code"), QStringLiteral("Müşteri Kodu"), manager->customerCode}};
    return detailSection(section, isDesktop());
}

QWidget* BuildingDetailScreen::technicianSection()
{
    const std::optional<QJsonObject> technician = BDR::assignedTechnician(building());
    DetailSection section{.title = QStringLiteral("Teknisyen Bilgileri"), .icon = QStringLiteral("engineering"), .stretch = true};
    if (BDR::isActiveBuilding(building())) {
        QPushButton* assign = technician ? detailHeaderButton(QStringLiteral("Değiştir"), QStringLiteral("swap_horiz"),
                                                              AppColors::primary)
                                         : detailHeaderButton(QStringLiteral("Teknisyen Ata"),
                                                              QStringLiteral("person_add"), AppColors::primary);
        assign->setObjectName(QStringLiteral("assignTechnicianButton"));
        connect(assign, &QPushButton::clicked, this, &BuildingDetailScreen::navigateToBuildingAssignment);
        section.actions = {assign};
    }
    if (!technician) {
        section.note = DetailNote{QStringLiteral("Bu binaya henüz teknisyen atanmamış"), bdNote(QStringLiteral("noTechnician"), true)};
        return detailSection(section, isDesktop());
    }
    auto* tile = new QFrame;
    tile->setObjectName(QStringLiteral("technicianTile"));
    tile->setStyleSheet(QStringLiteral("#technicianTile { background: #FAFAFA; border-radius: 8px; }"));
    auto* line = Box::row(tile, {12, 10, 8, 10});
    QColor tint = AppColors::primary;
    tint.setAlphaF(0.1);
    line->addWidget(new IconBox(QStringLiteral("engineering"), AppColors::primary, tint, 40, 22, 20));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    const QString name = technician->value(QStringLiteral("name")).toString();
    const QString phone = technician->value(QStringLiteral("phone")).toString();
    // still the building's technician after his deactivation, shown as such
    const bool deactivated = technician->value(QStringLiteral("is_active")) == QJsonValue(false);
    QLabel* nameLabel = AppTypography::titleSmall()
                            .withColor(AppColors::textPrimary)
                            .label((name.isEmpty() ? QStringLiteral("Bilinmeyen Teknisyen") : name) +
                                   (deactivated ? QStringLiteral(" (Pasif)") : QString()));
    nameLabel->setObjectName(QStringLiteral("technicianName"));
    text->addWidget(nameLabel);
    text->addWidget(AppTypography::bodySmall().withColor(AppColors::primary).label(QStringLiteral("Birincil Teknisyen")));
    text->addWidget(AppTypography::bodySmall()
                        .withColor(AppColors::textSecondary)
                        .label(phone.isEmpty() ? QStringLiteral("Telefon bilgisi yok") : phone));
    line->addLayout(text, 1);
    auto* remove = new IconButton(QStringLiteral("person_remove"), Shades::red500, QStringLiteral("Kaldır"), 22);
    remove->setObjectName(QStringLiteral("removeTechnicianButton"));
    startsRequest(remove, [this] { return removeTechnician(); });
    line->addWidget(remove);
    section.content = {tile};
    return detailSection(section, isDesktop());
}

QWidget* BuildingDetailScreen::historyCard(bool maintenances)
{
    auto* all = new QPushButton(QStringLiteral("Tümünü Gör"));
    all->setObjectName(QStringLiteral("seeAllButton"));
    all->setLayoutDirection(Qt::RightToLeft);
    all->setIcon(AppIcons::icon(QStringLiteral("arrow_forward"), AppColors::primary, 16));
    all->setCursor(Qt::PointingHandCursor);
    all->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 4px; }")
                           .arg(AppColors::css(AppColors::primary)));
    connect(all, &QPushButton::clicked, this,
            maintenances ? &BuildingDetailScreen::openMaintenanceHistory : &BuildingDetailScreen::openIssueHistory);
    DetailRelatedGroup records;
    if (maintenances) {
        for (const Maintenance& m : m_store->recentMaintenances().value_or(QList<Maintenance>{}))
            records.rows.append({.icon = m.isPeriodic ? QStringLiteral("repeat") : QStringLiteral("build"),
                                 .iconColor = m.isPeriodic ? AppColors::primary : Shades::orange700,
                                 .title = m.isPeriodic ? QStringLiteral("Periyodik Bakım") : QStringLiteral("Ek Bakım"),
                                 .lines = {bdDateTime(m.date), m.technicianName.value_or(QString())}});
    } else {
        for (const Issue& i : m_store->recentIssues().value_or(QList<Issue>{}))
            records.rows.append({.icon = i.isUrgent ? QStringLiteral("priority_high") : QStringLiteral("build"),
                                 .iconColor = i.isUrgent ? Shades::red500 : AppColors::primary,
                                 .title = i.title,
                                 .lines = {bdDateTime(i.endTime.value_or(i.reportTime)), i.technicianName.value_or(QString())},
                                 .badge = i.isUrgent ? QStringLiteral("ACİL") : QString()});
    }
    return detailRelatedList(
        {.title = maintenances ? QStringLiteral("Son Bakımlar") : QStringLiteral("Son Arızalar"),
         .icon = maintenances ? QStringLiteral("home_repair_service") : QStringLiteral("warning"),
         .actions = {all},
         .actionsInHeader = true,
         .loading = m_store->isLoadingHistory(),
         .groups = {records},
         .empty = {maintenances ? QStringLiteral("Henüz tamamlanmış bakım yok") : QStringLiteral("Henüz çözülmüş arıza yok"),
                   bdNote({}, false, maintenances ? QStringLiteral("history") : QStringLiteral("check_circle"), 36)},
         .look = {.rowStyle = QStringLiteral("#historyRow { background: #F5F5F5; border-radius: 8px; }"),
                  .textSpacing = 2,
                  .titleWeight = maintenances ? 500 : 600,
                  .titleColor = AppColors::textPrimary,
                  .badge = [](const QString& text) {
                      auto* badge = new QLabel(text);
                      badge->setObjectName(QStringLiteral("urgentBadge"));
                      badge->setStyleSheet(QStringLiteral("#urgentBadge { background: %1; color: white; border-radius: 6px; "
                                                          "padding: 2px 6px; font-weight: 600; }")
                                               .arg(Shades::red500.name()));
                      return badge;
                  },
                  .badgeAlignment = Qt::AlignTop},
         .stretch = true},
        isDesktop());
}

QWidget* BuildingDetailScreen::elevatorSection()
{
    QPushButton* add = nullptr;
    if (isManager() && BDR::isActiveBuilding(building())) {
        add = detailHeaderButton(QStringLiteral("Ekle"), QStringLiteral("add"), AppColors::primary);
        add->setObjectName(QStringLiteral("addElevatorButton"));
        connect(add, &QPushButton::clicked, this, &BuildingDetailScreen::addElevator);
    }
    return buildingElevatorSection({.elevators = m_store->elevators(),
                                    .groups = m_groups,
                                    .desktop = isDesktop(),
                                    .gridColumns = m_gridColumns,
                                    .add = add,
                                    .open = [this](const Elevator& e) { openElevator(e); }});
}
