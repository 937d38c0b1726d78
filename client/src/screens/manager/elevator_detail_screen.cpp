#include "screens/manager/elevator_detail_screen.h"

#include "layouts/screen_host.h"
#include "components/detail_card.h"
#include "components/detail_page.h"
#include "components/detail_sections.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "layouts/loading_indicators.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "providers/route_provider.h"
#include "screens/manager/elevator_detail_rules.h"
#include "screens/manager/elevator_detail_sections.h"
#include "services/details/elevator_detail_store.h"
#include "services/cache/data_cache_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "models/customer.h"
#include "theme/app_colors.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/role_utils.h"
#include "components/app_bars.h"
#include "widgets/building_deactivation_from_elevator_dialog.h"
#include "widgets/elevator_maintenance_toggle_dialog.h"
#include "widgets/elevator_photos_section.h"
#include "widgets/elevator_price_update_dialog.h"
#include "widgets/maintenance_months_dialog.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QScrollArea>

#include <algorithm>

namespace DR = ElevatorDetailRules;

namespace {

std::function<QDate()>& ds_todaySource()
{
    static std::function<QDate()> source;
    return source;
}

QDate ds_today() { return ds_todaySource() ? ds_todaySource()() : FirmTime::today(); }

} // namespace

void ElevatorDetailScreen::setToday(std::function<QDate()> source) { ds_todaySource() = std::move(source); }

ElevatorDetailScreen::ElevatorDetailScreen(Elevator elevator, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
{
    setObjectName(QStringLiteral("ElevatorDetailScreen"));
    m_store = new ElevatorDetailStore(std::move(elevator), context.services, this);
    connect(m_store, &ElevatorDetailStore::changed, this, &ElevatorDetailScreen::rebuild);
    connect(m_store, &ElevatorDetailStore::failed, this, [this](const QString& message) {
        showError(QStringLiteral("Bina bilgileri yüklenirken hata oluştu: ") + message);
    });
    m_actions = {.edit = [this] { editElevator(); },
                 .toggleMaintenance = [this] { return runToggle(); },
                 .editMonths = [this] { showMaintenanceMonthsDialog(); },
                 .updatePrice = [this] { return runPriceDialog(); },
                 .showQr = [this] { showQrCode(); }};
    m_page = new DetailPage({.name = QStringLiteral("elevatorDetail"),
                             .desktop = isDesktop(),
                             .loading = [] { return new ElevatorLoadingIndicator(32); },
                             .appBar = {.title = DR::elevatorName(m_store->elevator())}},
                            this);
    restoreStateFromNavigation();
    rebuild();
    start(m_store->loadBuildingData());
    start(m_store->loadElevatorHistory());
    // the label's payload is the label printers' (managers'), as is the section that shows it
    if (isManager())
        start(m_store->loadQRData());
    else
        m_store->skipQRData();
    start(m_store->loadBlockName());
}

ElevatorDetailScreen::~ElevatorDetailScreen() = default;

void ElevatorDetailScreen::start(QCoro::Task<void> task)
{
    // each loader catches its own failures; this only keeps an escape off the event loop
    QCoro::connect(std::move(task), this, [] {});
}

bool ElevatorDetailScreen::isManager() const { return RoleUtils::hasRole(QStringLiteral("manager")); }

bool ElevatorDetailScreen::isSettled() const
{
    return !m_store->isLoading() && !m_store->isLoadingHistory() && m_store->qrDone() && m_store->blockName().has_value() &&
           (m_store->faultCounters().has_value() || !m_store->building().has_value()) && !m_actionRunning;
}

const Elevator& ElevatorDetailScreen::elevator() const { return m_store->elevator(); }
const std::optional<Building>& ElevatorDetailScreen::building() const { return m_store->building(); }
bool ElevatorDetailScreen::isLoading() const { return m_store->isLoading(); }
bool ElevatorDetailScreen::isLoadingHistory() const { return m_store->isLoadingHistory(); }
const std::optional<FaultCounters>& ElevatorDetailScreen::faultCounters() const { return m_store->faultCounters(); }
const std::optional<QList<Maintenance>>& ElevatorDetailScreen::maintenanceHistory() const
{
    return m_store->maintenanceHistory();
}
const std::optional<QList<Issue>>& ElevatorDetailScreen::issueHistory() const { return m_store->issueHistory(); }
const std::optional<QString>& ElevatorDetailScreen::qrData() const { return m_store->qrData(); }
const std::optional<QString>& ElevatorDetailScreen::blockName() const { return m_store->blockName(); }
const std::optional<QDateTime>& ElevatorDetailScreen::activeContractStart() const { return m_store->activeContractStart(); }
const std::optional<QDateTime>& ElevatorDetailScreen::activeContractEnd() const { return m_store->activeContractEnd(); }

// Saved view state ---------------------------------------------------------------

void ElevatorDetailScreen::restoreStateFromNavigation()
{
    if (!isDesktop() || !routes())
        return;
    if (const std::optional<double> offset = savedDetailScroll(StateReader(routes()->getCurrentNavigationState().value_or(QVariantMap())),
                                                                {.idKey = QStringLiteral("elevatorId"), .id = elevator().id,
                                                                 .screen = QStringLiteral("ElevatorDetailScreen")}))
        m_page->restoreScroll(*offset);
}

void ElevatorDetailScreen::onFirstFrame() {}

void ElevatorDetailScreen::saveStateToNavigation()
{
    if (!isDesktop() || !routes())
        return;
    try {
        routes()->updateStateForRoute(ManagerRoute::elevators,
                                      detailScrollState(QStringLiteral("elevatorId"), elevator().id, m_page->scrollOffset()));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ElevatorDetailScreen: Error saving state"), e);
    }
}

void ElevatorDetailScreen::onLeave() { saveStateToNavigation(); }

// Building the view ----------------------------------------------------------------

void ElevatorDetailScreen::rebuild()
{
    if (m_photos && m_store->isLoading()) {
        // the months save shows the loading page; the content then comes anew with its photos
        m_photos->deleteLater();
        m_photos = nullptr;
    }
    if (m_photos)
        m_photos->setParent(nullptr);
    const ElevatorDetailSections s(*m_store, this, m_actions,
                                   {.desktop = isDesktop(), .manager = isManager(), .deactivated = m_deactivated, .today = ds_today()});
    const std::optional<FaultCounters>& faults = m_store->faultCounters();
    if (m_store->isLoading())
        m_page->showLoading();
    else if (isDesktop())
        m_page->showColumns({{{s.infoGrid(), s.technicalSpecs(), s.historyCard()}, 2},
                             {{isManager() ? s.desktopQrSection() : nullptr, s.monthsCard(), s.desktopContractCard(),
                               s.faultCountersCard(), buildPhotos()},
                              1}},
                            {.margins = {24, 24, 24, 24}, .spacing = 24, .cardSpacing = 24});
    else
        m_page->showColumns({{{isManager() ? s.mobileQrSection() : nullptr, s.basicInfoCard(), s.technicalSpecs(),
                               s.locationInfoCard(), faults && faults->totalFaults > 0 ? s.faultCountersCard() : nullptr,
                               s.maintenanceInfoCard(), s.mobileContractCard(), buildPhotos()}}},
                            {.margins = {16, 16, 16, 16}, .endSpace = 32});
    emit rebuilt();
}

QScrollArea* ElevatorDetailScreen::scrollArea() const { return m_page->scrollArea(); }

QWidget* ElevatorDetailScreen::buildPhotos()
{
    if (!m_photos)
        m_photos = new ElevatorPhotosSection(elevator().id, context());
    return m_photos;
}

DetailCard* ElevatorDetailScreen::card(const QString& title) const { return m_page->card(title); }

QString ElevatorDetailScreen::rowValue(const QString& cardTitle, const QString& label) const
{
    return m_page->rowValue(cardTitle, label);
}

// Actions --------------------------------------------------------------------------

void ElevatorDetailScreen::editElevator()
{
    if (m_deactivated)
        return;
    if (!RoleUtils::hasRole(QStringLiteral("manager")) && !RoleUtils::hasRole(QStringLiteral("technician"))) {
        showError(QStringLiteral("Bu işlem için yetkiniz bulunmamaktadır"));
        return;
    }
    openDetailTarget(this,
                     {.route = [this](RouteProvider& r) { r.navigateToEditElevator(elevator()); },
                      .page = QStringLiteral("EditElevatorScreen"),
                      .args = {{QStringLiteral("elevator"), NavigationRecords::wrap(elevator())}, {QStringLiteral("isDesktop"), false}},
                      .returned = whenSaved([this] { start(m_store->reloadElevator()); })},
                     ScreenHost::pageMaker());
}

void ElevatorDetailScreen::showQrCode()
{
    Logger::info(QStringLiteral("QR kod ekranı açılıyor..."));
    try {
        openDetailTarget(this,
                         {.route = [this](RouteProvider& r) { r.navigateToQRPrint(elevator()); },
                          .page = QStringLiteral("QRPrintScreen"),
                          .args = {{QStringLiteral("elevator"), NavigationRecords::wrap(elevator())}}},
                         ScreenHost::pageMaker());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("QR kod ekranı açılırken hata"), e);
        showError(QStringLiteral("QR kod ekranı açılırken bir hata oluştu"));
    }
}

bool ElevatorDetailScreen::managerMayAct()
{
    if (m_deactivated || m_actionRunning)
        return false;
    if (!RoleUtils::hasRole(QStringLiteral("manager"))) {
        showInfo(QStringLiteral("Bu işlem için yetkiniz bulunmamaktadır"));
        return false;
    }
    return true;
}

void ElevatorDetailScreen::toggleElevatorMaintenance() { start(runToggle()); }

OwnedTask<void> ElevatorDetailScreen::runToggle()
{
    if (!managerMayAct())
        co_return;
    m_actionRunning = true;
    try {
        if (elevator().includeInMaintenance)
            co_await checkAndHandleLastElevatorDeactivation();
        else
            co_await showNormalMaintenanceToggleDialog();
    } catch (const std::exception& e) {
        showError(QStringLiteral("Hata: ") + SnackBar::messageOf(e, QString()));
    }
    m_actionRunning = false;
}

OwnedTask<void> ElevatorDetailScreen::checkAndHandleLastElevatorDeactivation()
{
    const QList<Elevator> active =
        co_await context().service<IElevatorService>().getActiveElevatorsByBuilding(elevator().buildingId);
    if (active.size() == 1 && active.first().id == elevator().id)
        co_await showBuildingDeactivationDialog();
    else
        co_await showNormalMaintenanceToggleDialog();
}

OwnedTask<void> ElevatorDetailScreen::showNormalMaintenanceToggleDialog()
{
    auto* dialog = new ElevatorMaintenanceToggleDialog(elevator(), elevator().includeInMaintenance,
                                                       context().service<IElevatorService>(), this);
    const int result = co_await runDialog(dialog);
    if (result != QDialog::Accepted)
        co_return;
    co_await m_store->reloadElevator();
    if (elevator().includeInMaintenance)
        SnackBar::success(this, QStringLiteral("Asansör bakıma alındı"));
    else
        SnackBar::warning(this, QStringLiteral("Asansör bakım dışı bırakıldı"));
}

OwnedTask<void> ElevatorDetailScreen::showBuildingDeactivationDialog()
{
    QString customer = QStringLiteral("Belirtilmemiş");
    try {
        const std::optional<Customer> manager =
            co_await context().service<IBuildingService>().getBuildingManager(elevator().buildingId);
        if (manager && !manager->fullName.isEmpty())
            customer = manager->fullName;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting customer name for building deactivation dialog"), e);
    }
    auto* dialog = new BuildingDeactivationFromElevatorDialog(elevator(), elevator().buildingName, customer,
                                                              context().service<IBuildingService>(), this);
    const int result = co_await runDialog(dialog);
    if (result != QDialog::Accepted)
        co_return;
    SnackBar::success(this, QStringLiteral("Yapı ve asansör başarıyla deaktif edildi"));
    // nothing may act on the deactivated elevator any more
    m_deactivated = true;
    m_store->markOutOfService();
    rebuild();
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (isDesktop() && routes()) {
        routes()->navigateBack();
        co_return;
    }
    if (pages() && pages()->count() > 1)
        pages()->pop();
}

void ElevatorDetailScreen::showMaintenanceMonthsDialog()
{
    // managers only: a customer does not set his own billing
    if (managerMayAct())
        start(runMonthsDialog());
}

OwnedTask<void> ElevatorDetailScreen::runMonthsDialog()
{
    QPointer<ElevatorDetailScreen> self(this);
    m_actionRunning = true;
    auto* dialog = new MaintenanceMonthsDialog(
        elevator(), context().service<DataCacheService>(), context().service<IElevatorService>(),
        [self] {
            if (self)
                self->start(self->m_store->loadBuildingData());
        },
        this);
    const int result = co_await runDialog(dialog);
    if (!self)
        co_return;
    if (result == QDialog::Accepted) {
        try {
            co_await m_store->reloadElevator();
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error refreshing elevator after maintenance months update"), e);
        }
    }
    if (self)
        m_actionRunning = false;
}

void ElevatorDetailScreen::updateElevatorPrice() { start(runPriceDialog()); }

OwnedTask<void> ElevatorDetailScreen::runPriceDialog()
{
    if (!managerMayAct())
        co_return;
    QPointer<ElevatorDetailScreen> self(this);
    m_actionRunning = true;
    try {
        auto* dialog = new ElevatorPriceUpdateDialog(elevator(), context().service<DataCacheService>(),
                                                     context().service<IElevatorService>(), this);
        const int result = co_await runDialog(dialog);
        if (self && result == QDialog::Accepted) {
            co_await m_store->reloadElevator();
            if (self)
                co_await m_store->loadActiveContract();
            if (self)
                rebuild();
        }
    } catch (const std::exception& e) {
        if (self)
            showError(QStringLiteral("Hata: ") + SnackBar::messageOf(e, QString()));
    }
    if (self)
        m_actionRunning = false;
}
