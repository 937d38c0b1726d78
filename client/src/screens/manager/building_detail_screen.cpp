#include "screens/manager/building_detail_screen.h"

namespace BDR = BuildingDetailRules;

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/app_dialog.h"
#include "components/detail_card.h"
#include "components/detail_page.h"
#include "components/detail_sections.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "screens/manager/building_detail_sections.h"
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
#include "components/app_bars.h"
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

// The text of the raised error as the snack bars show it.
QString bdErrorText(const std::exception_ptr& error) { return SnackBar::messageOf(Logger::errorText(error), QString()); }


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

    m_actions = {.deactivate = [this] { return showDeactivateDialog(); },
                 .edit = [this] { editBuilding(); },
                 .openAddress = [this] { QCoro::connect(openAddressNavigation(), this, [] {}); },
                 .showCalendar = [this] { QCoro::connect(showPeriodicMaintenanceCalendar(), this, [] {}); },
                 .reassignManager = [this] { reassignManager(); },
                 .openManager = [this] { navigateToCustomerDetail(); },
                 .assignTechnician = [this] { navigateToBuildingAssignment(); },
                 .removeTechnician = [this] { return removeTechnician(); },
                 .openMaintenanceHistory = [this] { openMaintenanceHistory(); },
                 .openIssueHistory = [this] { openIssueHistory(); }};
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
    const BuildingDetailSections s(*m_store, this, m_actions, {.desktop = isDesktop(), .manager = isManager(), .today = today()});
    if (isDesktop()) {
        // Six equal columns: two thirds and a third, or halves, line up row under row.
        m_page->showGrid({{s.buildingInfoCard(), 0, 0, 4},
                          {s.periodicCard(), 0, 4, 2},
                          {s.managerCard(), 1, 0, 4},
                          {s.technicianSection(), 1, 4, 2},
                          {s.historyCard(true), 2, 0, 3},
                          {s.historyCard(false), 2, 3, 3},
                          {elevatorSection(), 3, 0, 6}},
                         6, {.margins = {24, 24, 24, 24}, .spacing = 24});
        return;
    }
    m_page->showColumns({{{s.buildingInfoCard(), s.periodicCard(), s.managerCard(), s.technicianSection(), s.historyCard(true),
                           s.historyCard(false), elevatorSection()}}},
                        {.margins = {16, 16, 16, 32}});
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
