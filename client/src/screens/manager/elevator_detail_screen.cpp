/*
 * Runs the detail page of one elevator: coroutines load its building, contract dates, fault
 * counters, history, QR payload and block name, and the page is redrawn as results come in. The
 * loaders write to members, and rebuild() creates the cards for desktop or phone from what those
 * members hold at that moment. Actions go through dialogs or other screens; m_actionRunning keeps
 * a second dialog action from starting, and m_deactivated locks the changing actions once the
 * building has been deactivated. After an accepted maintenance, months or price dialog the
 * elevator is fetched again, so the cards show the service's record and not an assumed result.
 */
#include "screens/manager/elevator_detail_screen.h"

#include "layouts/box_layouts.h"
#include "layouts/screen_host.h"
#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/detail_page.h"
#include "components/detail_sections.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "documents/qr_label_pdf.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "providers/route_provider.h"
#include "screens/manager/elevator_detail_rules.h"
#include "services/block_service.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/elevator_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_contract_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/maintenance_service.h"
#include "services/qr_service.h"
#include "models/block.h"
#include "models/contract.h"
#include "models/customer.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/date_formatter.h"
#include "utils/date_time_utils.h"
#include "utils/display_utils.h"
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace DR = ElevatorDetailRules;

namespace {

// One source shared by all screens of the process. As a static inside the function it is created
// at first use, so it does not depend on the initialization order of other files. An empty
// function means the real date.
std::function<QDate()>& ds_todaySource()
{
    static std::function<QDate()> source;
    return source;
}

QDate ds_today() { return ds_todaySource() ? ds_todaySource()() : FirmTime::today(); }

// Gives an empty string for a missing or invalid time, which callers test to show their "no
// maintenance yet" text. The day is that of the firm's zone, so it can differ from the stored UTC
// day.
QString ds_dayText(const std::optional<QDateTime>& time)
{
    return time && time->isValid() ? time->toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString ds_minuteText(const QDateTime& time) { return time.toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

QPushButton* ds_filledButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    // The :disabled rule is needed because the first rule also matches a disabled button and would
    // keep it in the active colour.
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 8px; "
                                         "padding: 6px 12px; font-weight: 600; }"
                                         "QPushButton:disabled { background: #BDBDBD; }")
                              .arg(AppColors::css(AppColors::primary)));
    return button;
}

QWidget* ds_qrImage(const QString& payload, int size)
{
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("qrImage"));
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    // A payload that cannot be drawn leaves an empty label of the same fixed size. Without the
    // catch, the exception would leave rebuild() halfway and the other cards would not be shown.
    try {
        // scaled() uses Qt's fast transformation by default, which does not blend pixels, so the
        // edges between dark and light squares stay hard for a scanner.
        label->setPixmap(QPixmap::fromImage(QrLabelPdf::image(payload, 6).scaled(size, size, Qt::KeepAspectRatio)));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error drawing QR code"), e);
    }
    return label;
}

QWidget* ds_spinnerBox(int size, int spinner = 32)
{
    auto* box = new QWidget;
    box->setFixedSize(size, size);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new CircularProgress(spinner, AppColors::primary), 0, Qt::AlignCenter);
    return box;
}

} // namespace

// Replaces the source of the day for all instances; an empty function brings back
// FirmTime::today(). A page already drawn keeps its texts until its next rebuild().
void ElevatorDetailScreen::setToday(std::function<QDate()> source) { ds_todaySource() = std::move(source); }

ElevatorDetailScreen::ElevatorDetailScreen(Elevator elevator, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_elevator(std::move(elevator))
{
    setObjectName(QStringLiteral("ElevatorDetailScreen"));
    // The page must exist before the next two calls, since restoring the scroll position and
    // rebuild() both work on m_page.
    m_page = new DetailPage({.name = QStringLiteral("elevatorDetail"),
                             .desktop = isDesktop(),
                             .loading = [] { return new ElevatorLoadingIndicator(32); },
                             .appBar = {.title = DR::elevatorName(m_elevator)}},
                            this);
    restoreStateFromNavigation();
    rebuild();
    // The loaders started from here on do not wait for one another and may finish in any order.
    // This works because rebuild() copes with each member being unset and each loader redraws
    // after setting its own.
    start(loadBuildingData());
    start(loadElevatorHistory());
    // the label's payload is the label printers' (managers'), as is the section that shows it
    if (isManager())
        start(loadQRData());
    else
        m_qrDone = true;
    start(loadBlockName());
}

ElevatorDetailScreen::~ElevatorDetailScreen() = default;

void ElevatorDetailScreen::start(QCoro::Task<void> task)
{
    // each loader catches its own failures; this only keeps an escape off the event loop
    QCoro::connect(std::move(task), this, [] {});
}

bool ElevatorDetailScreen::isManager() const { return RoleUtils::hasRole(QStringLiteral("manager")); }

// True when no loader and no dialog action is pending. Failures count as finished too: the block
// name then holds a text, and the QR flag is set without a payload. The fault counters are asked
// for only when there is a building, because a failed building request ends loadBuildingData()
// before they are loaded, and waiting for them would never end.
bool ElevatorDetailScreen::isSettled() const
{
    return !m_isLoading && !m_isLoadingHistory && m_qrDone && m_blockName.has_value() &&
           (m_faultCounters.has_value() || !m_building.has_value()) && !m_actionRunning;
}

// Loading -----------------------------------------------------------------------

OwnedTask<void> ElevatorDetailScreen::loadBuildingData()
{
    // The flag and the redraw put the loading page up at once. rebuild() also gives up the photo
    // section in this state, so a second call from the months dialog shows the cards with a new
    // one.
    m_isLoading = true;
    rebuild();
    try {
        Building building = co_await context().service<BuildingService>().getBuilding(m_elevator.buildingId);
        // The building stays in a local until contract and counters are there, and m_isLoading is
        // cleared last. The rebuild() inside loadFaultCounters() therefore still draws the loading
        // page, and the cards appear in one step. Both helpers catch their own request failures,
        // so a failed contract or counter request does not end in the error message below.
        co_await loadActiveContract();
        co_await loadFaultCounters();
        m_building = std::move(building);
        m_isLoading = false;
        rebuild();
    } catch (const std::exception& e) {
        // The flag is cleared on failure too, or the page would stay on the loading indicator. The
        // cards are then drawn without a new building record; on a first load, address, province
        // and district come from the elevator itself.
        m_isLoading = false;
        rebuild();
        showError(QStringLiteral("Bina bilgileri yüklenirken hata oluştu: ") + SnackBar::messageOf(e, QString()));
    }
}

OwnedTask<void> ElevatorDetailScreen::loadActiveContract()
{
    try {
        const QList<Contract> contracts =
            co_await context().service<IContractService>().getContractsByElevator(m_elevator.id);
        // An empty list is turned into an exception so that it takes the same path as a failed
        // request: both end in the catch below, which uses the contract dates stored on the
        // elevator.
        if (contracts.isEmpty())
            throw std::runtime_error("No contracts found");
        auto active = std::find_if(contracts.begin(), contracts.end(),
                                   [](const Contract& c) { return c.status == QLatin1String("active"); });
        // The first active contract wins; if none is active, the first one in the order the
        // service returned is shown. With the statuses "ended", "active", "active" the second
        // entry is chosen. The list is not empty here, so first() is valid.
        const Contract& chosen = active != contracts.end() ? *active : contracts.first();
        m_activeContractStartDate = chosen.contractStartDate;
        m_activeContractEndDate = chosen.contractEndDate;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading active contract for elevator ") + m_elevator.id, e);
        m_activeContractStartDate = m_elevator.contractStart;
        m_activeContractEndDate = m_elevator.contractEnd;
    }
}

OwnedTask<void> ElevatorDetailScreen::loadFaultCounters()
{
    try {
        FaultCounters counters =
            co_await context().service<ElevatorPersistentIssueService>().getFaultCountersForElevator(m_elevator.id);
        m_faultCounters = std::move(counters);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading fault counters for elevator ") + m_elevator.id, e);
        // An empty record is stored instead of leaving the member unset, because unset means
        // "still loading": the card would keep its spinner and isSettled() would stay false once
        // the building is there.
        m_faultCounters = FaultCounters{};
    }
    rebuild();
}

OwnedTask<void> ElevatorDetailScreen::loadElevatorHistory()
{
    // A call made while a load is running returns at once, so two loads cannot overwrite each
    // other's lists or clear the flag too early.
    if (m_isLoadingHistory)
        co_return;
    m_isLoadingHistory = true;
    rebuild();
    try {
        // both requests in flight together
        auto maintenancesTask = context().service<MaintenanceService>().getMaintenancesByElevator(m_elevator.id);
        auto issuesTask = context().service<IIssueService>().getIssueHistory(m_elevator.id);
        // Awaiting one after the other does not put the requests in sequence, as both were already
        // created above. The members are assigned after both results have arrived, so a failure of
        // either leaves both histories as they were.
        QList<Maintenance> maintenances = co_await std::move(maintenancesTask);
        QList<Issue> issues = co_await std::move(issuesTask);
        // The card is a record of finished work: open or planned maintenances are dropped here and
        // unresolved issues below. The lists are sorted newest first, and the stable sort keeps
        // the service's order for equal times.
        maintenances.removeIf([](const Maintenance& m) { return m.status != MaintenanceStatus::COMPLETED; });
        std::stable_sort(maintenances.begin(), maintenances.end(),
                         [](const Maintenance& a, const Maintenance& b) { return a.date > b.date; });
        issues.removeIf([](const Issue& i) { return i.status != IssueStatus::resolved; });
        // An issue is placed by its end time, or by its report time if it has none. One reported
        // on 3 May and ended on 9 May comes above one ended on 7 May. buildHistoryCard() prints
        // the same value, so the visible times match the order; a change here must be made there
        // too.
        const auto ended = [](const Issue& i) { return i.endTime.value_or(i.reportTime); };
        std::stable_sort(issues.begin(), issues.end(),
                         [&](const Issue& a, const Issue& b) { return ended(a) > ended(b); });
        m_maintenanceHistory = std::move(maintenances);
        m_issueHistory = std::move(issues);
        m_isLoadingHistory = false;
        rebuild();
        // The counts come from the members, because the local lists have been moved from by now.
        Logger::info(QStringLiteral("ElevatorDetailScreen - History loaded: %1 maintenances, %2 issues")
                         .arg(m_maintenanceHistory->size())
                         .arg(m_issueHistory->size()));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading elevator history"), e);
        m_isLoadingHistory = false;
        rebuild();
    }
}

OwnedTask<void> ElevatorDetailScreen::loadQRData()
{
    try {
        QString payload = co_await context().service<QRService>().generateQRData(m_elevator);
        m_qrData = std::move(payload);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading QR data"), e);
    }
    // Set after success and failure alike. Done without a payload is how the phone section
    // recognizes a failed load and shows the error icon in place of the spinner.
    m_qrDone = true;
    rebuild();
}

OwnedTask<void> ElevatorDetailScreen::loadBlockName()
{
    // Without a block id there is nothing to request, so the text is set at once. The redraw is
    // needed on this path too, since the early return skips the one at the end.
    if (!m_elevator.blockId || m_elevator.blockId->isEmpty()) {
        m_blockName = QStringLiteral("Blok atanmamış");
        rebuild();
        co_return;
    }
    try {
        const Block block = co_await context().service<BlockService>().getBlock(*m_elevator.blockId);
        m_blockName = block.name;
    } catch (const std::exception&) {
        // The failure text is stored as if it were the name. A set value is what ends the
        // "Yükleniyor..." texts and lets isSettled() become true, so the member must not stay
        // empty after a failure.
        m_blockName = QStringLiteral("Blok bilgisi alınamadı");
    }
    rebuild();
}

// Saved view state ---------------------------------------------------------------

void ElevatorDetailScreen::restoreStateFromNavigation()
{
    // View state is kept for the desktop layout with a route provider; elsewhere nothing is read.
    // A missing navigation state becomes an empty map, and without a saved offset the page keeps
    // its initial position.
    if (!isDesktop() || !routes())
        return;
    if (const std::optional<double> offset = savedDetailScroll(StateReader(routes()->getCurrentNavigationState().value_or(QVariantMap())),
                                                                {.idKey = QStringLiteral("elevatorId"), .id = m_elevator.id,
                                                                 .screen = QStringLiteral("ElevatorDetailScreen")}))
        m_page->restoreScroll(*offset);
}

void ElevatorDetailScreen::onFirstFrame() {}

void ElevatorDetailScreen::saveStateToNavigation()
{
    if (!isDesktop() || !routes())
        return;
    // Called on leaving the screen. A failed save is logged and swallowed, because losing the
    // scroll position must not get in the way of leaving.
    try {
        // The state is stored under the elevators route, together with the elevator's id and the
        // current offset, so that it can be matched to this elevator on return.
        routes()->updateStateForRoute(ManagerRoute::elevators,
                                      detailScrollState(QStringLiteral("elevatorId"), m_elevator.id, m_page->scrollOffset()));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ElevatorDetailScreen: Error saving state"), e);
    }
}

void ElevatorDetailScreen::onLeave() { saveStateToNavigation(); }

// Building the view ----------------------------------------------------------------

void ElevatorDetailScreen::rebuild()
{
    // The photo section is the one widget that lives on from one rebuild to the next, while the
    // cards are created anew. deleteLater() defers its destruction to the event loop, so code of
    // the section that is still on the call stack can finish, and the null pointer makes
    // buildPhotos() create a new one.
    if (m_photos && m_isLoading) {
        // the months save shows the loading page; the content then comes anew with its photos
        m_photos->deleteLater();
        m_photos = nullptr;
    }
    // The section is taken out of its old parent before the columns are replaced. As a child it
    // would be destroyed along with that parent, and m_photos would point to a dead widget.
    if (m_photos)
        m_photos->setParent(nullptr);
    // A null entry in the lists below stands for a card that this role or state does not have,
    // such as the QR section without the manager role. The phone layout leaves out the fault card
    // until counters with at least one fault are there; the desktop layout keeps it in all states,
    // including its spinner and its "nothing found" text.
    if (m_isLoading)
        m_page->showLoading();
    else if (isDesktop())
        m_page->showColumns({{{buildInfoGrid(), buildTechnicalSpecs(true), buildHistoryCard()}, 2},
                             {{isManager() ? buildDesktopQRSection() : nullptr, buildMonthsCard(), buildDesktopContractCard(),
                               buildFaultCountersCard(true), buildPhotos()},
                              1}},
                            {.margins = {24, 24, 24, 24}, .spacing = 24, .cardSpacing = 24});
    else
        m_page->showColumns({{{isManager() ? buildMobileQRSection() : nullptr, buildBasicInfoCard(), buildTechnicalSpecs(false),
                               buildLocationInfoCard(),
                               m_faultCounters && m_faultCounters->totalFaults > 0 ? buildFaultCountersCard(false) : nullptr,
                               buildMaintenanceInfoCard(), buildMobileContractCard(), buildPhotos()}}},
                            {.margins = {16, 16, 16, 16}, .endSpace = 32});
    // Sent after each rebuild, also when that only showed the loading page. The signal alone
    // therefore does not mean that loading has ended; isSettled() answers that.
    emit rebuilt();
}

QScrollArea* ElevatorDetailScreen::scrollArea() const { return m_page->scrollArea(); }

QWidget* ElevatorDetailScreen::buildPhotos()
{
    // Creates the section at first use, without a parent, and returns the same widget on later
    // calls, so the redraw after each loader does not start the photos over. The layout that
    // receives it becomes responsible for it until rebuild() detaches it again.
    if (!m_photos)
        m_photos = new ElevatorPhotosSection(m_elevator.id, context());
    return m_photos;
}

QList<DetailRow> ElevatorDetailScreen::identityRows() const
{
    return {{QStringLiteral("badge"), QStringLiteral("Asansör Adı"), DR::elevatorName(m_elevator), {.valueBold = true}},
            {QStringLiteral("numbers"), QStringLiteral("Kimlik No"), DisplayUtils::getDisplayValue(m_elevator.serialNumber)},
            {QStringLiteral("business"), QStringLiteral("Marka/Model"),
             DisplayUtils::getDisplayValue(m_elevator.brand) + QLatin1Char(' ') + DisplayUtils::getDisplayValue(m_elevator.model)}};
}

DetailRow ElevatorDetailScreen::capacityRow() const
{
    return {QStringLiteral("scale"), QStringLiteral("Kapasite"), DisplayUtils::getDisplayValueForCapacity(m_elevator.capacity)};
}

DetailRow ElevatorDetailScreen::labelColorRow() const
{
    return {QStringLiteral("label"), QStringLiteral("Etiket Rengi"), displayName(m_elevator.labelColor),
            {.valueColor = DR::labelTextColor(m_elevator.labelColor), .valueBold = true}};
}

DetailRow ElevatorDetailScreen::provinceRow() const
{
    // Province and district are both taken from the building record or both from the elevator, so
    // the row does not pair values of two records.
    const QString province = m_building ? m_building->province : m_elevator.province;
    const QString district = m_building ? m_building->district : m_elevator.district;
    return {QStringLiteral("location_city"), QStringLiteral("İl/İlçe"), province + QLatin1Char('/') + district};
}

QList<DetailRow> ElevatorDetailScreen::contractDateRows(const QString& startLabel, const QString& endLabel) const
{
    // Each date falls back to the elevator's own value by itself: if the chosen contract gave a
    // start but no end, the start is the contract's and the end the elevator's. A date missing in
    // both places gives an empty text.
    return {{QStringLiteral("event"), startLabel,
             ds_dayText(m_activeContractStartDate ? m_activeContractStartDate : m_elevator.contractStart)},
            {QStringLiteral("event_busy"), endLabel,
             ds_dayText(m_activeContractEndDate ? m_activeContractEndDate : m_elevator.contractEnd)}};
}

QList<DetailRow> ElevatorDetailScreen::warrantyRows(bool iconByStatusText) const
{
    const QString warranty = m_elevator.warrantyStatus();
    // The two layouts choose the icon differently. The phone card passes true and shows "verified"
    // for the exact status "Garantili"; the desktop card passes false and goes by hasWarranty. An
    // elevator with the flag set and another status text thus gets "cancel" on the phone and
    // "verified" on the desktop.
    const bool covered = iconByStatusText ? warranty == QLatin1String("Garantili") : m_elevator.hasWarranty;
    QList<DetailRow> rows{{covered ? QStringLiteral("verified") : QStringLiteral("cancel"), QStringLiteral("Garanti Durumu"),
                             warranty, {.valueColor = QColor::fromRgba(m_elevator.warrantyColor()), .valueBold = true}}};
    // The end date needs both the flag and a stored date, so a leftover date on an elevator
    // without warranty is not shown. Orange marks a warranty that is no longer active.
    if (m_elevator.hasWarranty && m_elevator.warrantyEnd)
        rows.append({QStringLiteral("event_available"), QStringLiteral("Garanti Bitiş"), ds_dayText(m_elevator.warrantyEnd),
                     {.valueColor = m_elevator.isWarrantyActive() ? Shades::green500 : Shades::orange500}});
    return rows;
}

QWidget* ElevatorDetailScreen::buildInfoGrid()
{
    auto* edit = detailHeaderButton(QStringLiteral("Düzenle"), QStringLiteral("edit"), AppColors::primary);
    edit->setObjectName(QStringLiteral("editElevatorButton"));
    // The button is shown to all roles; editElevator() checks the role on the click and answers
    // with a message if it does not fit.
    connect(edit, &QPushButton::clicked, this, &ElevatorDetailScreen::editElevator);
    const bool included = m_elevator.includeInMaintenance;
    auto* toggle = detailHeaderButton(included ? QStringLiteral("Bakımdan Çıkar") : QStringLiteral("Bakıma Ekle"),
                                      included ? QStringLiteral("remove_circle_outline") : QStringLiteral("add_circle_outline"),
                                      AppColors::primary);
    toggle->setObjectName(QStringLiteral("toggleMaintenanceButton"));
    // The task is returned to startsRequest() and not started here. The permission check sits
    // inside runToggle(), so this button and toggleElevatorMaintenance() both pass it.
    startsRequest(toggle, [this] { return runToggle(); });
    edit->setEnabled(!m_deactivated);
    toggle->setEnabled(!m_deactivated);

    // The day is read once for both status texts. Two readings around midnight at the end of a
    // month could put the rows of one card in different months.
    const QDate day = ds_today();
    const auto status = DR::maintenanceStatus(m_elevator, day);
    const auto periodic = DR::periodicMaintenanceStatus(m_elevator, day);
    // The building and block row waits for the block name, since it joins both: a building text
    // "Park, 5 Katlı" and a block "A" give "Park, 5 Katlı + A". The address row does not wait and
    // uses the elevator's own address until a building is there.
    return detailSection(
        {.title = QStringLiteral("Asansör Bilgileri"),
         .icon = QStringLiteral("elevator"),
         .actions = {edit, toggle},
         .actionsInHeader = true,
         .rows = identityRows() +
                 QList<DetailRow>{{QStringLiteral("category"), QStringLiteral("Tip"), displayName(m_elevator.type)},
                                  capacityRow(),
                                  provinceRow(),
                                  {QStringLiteral("build"), QStringLiteral("Bakım Durumu"), status.text,
                                   {.valueColor = status.color, .valueBold = true}},
                                  {QStringLiteral("event_repeat"), QStringLiteral("Aylık Periyodik Bakım"), periodic.text,
                                   {.valueColor = periodic.color, .valueBold = true}},
                                  {QStringLiteral("location_on"), QStringLiteral("Açık Adres"),
                                   m_building ? m_building->address : m_elevator.address},
                                  {QStringLiteral("apartment"), QStringLiteral("Bina + Blok"),
                                   m_blockName ? DR::buildingInfo(m_elevator, m_building) + QStringLiteral(" + ") + *m_blockName
                                               : QStringLiteral("Yükleniyor...")},
                                  labelColorRow()}},
        isDesktop());
}

QWidget* ElevatorDetailScreen::buildTechnicalSpecs(bool desktop)
{
    // Empty means that no valid maintenance date is stored; the row then shows the fixed text in
    // red. With a date the row gets an invalid QColor, that is, no colour of its own.
    const QString last = ds_dayText(m_elevator.lastMaintenance);
    return detailSection(
        {.title = QStringLiteral("Teknik Özellikler"),
         .icon = QStringLiteral("settings"),
         .rows = {{QStringLiteral("stairs"), QStringLiteral("Durak Sayısı"), DisplayUtils::getDisplayValueForStops(m_elevator.numberOfStops)},
                  {QStringLiteral("speed"), QStringLiteral("Hız"), DisplayUtils::getDisplayValueForSpeed(m_elevator.speed)},
                  {QStringLiteral("settings"), QStringLiteral("Dişli"), DisplayUtils::formatHasGearForDisplay(m_elevator.hasGear)},
                  {QStringLiteral("straighten"), QStringLiteral("Halat Ölçüsü"), m_elevator.ropeSize},
                  {QStringLiteral("electric_bolt"), QStringLiteral("Mot"), DisplayUtils::formatHasMotorForDisplay(m_elevator.hasMotor)},
                  {QStringLiteral("event"), QStringLiteral("Son Bakım"), last.isEmpty() ? QStringLiteral("Henüz bakım yapılmadı") : last,
                   {.valueColor = last.isEmpty() ? Shades::red500 : QColor()}, desktop}}},
        desktop);
}

QWidget* ElevatorDetailScreen::buildHistoryCard()
{
    // The caption dereferences the history, so it may be called only after the history has loaded.
    // Rows exist only then: while the member is unset, the loop below runs over an empty list and
    // adds none.
    DetailRelatedGroup maintenances{.caption = [this] {
        return AppTypography::titleSmall().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(
            QStringLiteral("Bakımlar (%1)").arg(m_maintenanceHistory->size()));
    }};
    for (const Maintenance& m : m_maintenanceHistory.value_or(QList<Maintenance>{})) {
        // The id is copied because the handler runs long after the loop, when the item and even
        // the whole history list may have been replaced by a reload.
        const QString id = m.id;
        maintenances.rows.append(
            {.icon = m.isPeriodic ? QStringLiteral("event_repeat") : QStringLiteral("build"),
             .iconColor = m.isPeriodic ? AppColors::primary : Shades::orange700,
             .title = m.isPeriodic ? QStringLiteral("Periyodik Bakım") : QStringLiteral("Ek Bakım"),
             .lines = {ds_minuteText(m.date), m.technicianName.value_or(QString())},
             .open = [this, id] {
                 // The target is described twice, as a route call and as a named page with
                 // arguments, so it can be opened with or without a route provider. The argument
                 // key must match the one the target page reads.
                 openDetailTarget(this,
                                  {.route = [id](RouteProvider& r) { r.navigateToMaintenanceDetail(id); },
                                   .page = QStringLiteral("MaintenanceDetailScreen"),
                                   .args = {{QStringLiteral("maintenanceId"), id}}},
                                  ScreenHost::pageMaker());
             }});
    }
    DetailRelatedGroup issues{.caption = [this] {
                                  auto* heading = new QWidget;
                                  auto* line = Box::row(heading, {0, 0, 0, 0});
                                  line->addWidget(new IconView(QStringLiteral("warning"), Shades::red500, 18));
                                  line->addWidget(AppTypography::titleSmall().withColor(Shades::red500).withWeight(QFont::DemiBold).label(
                                                      QStringLiteral("Arızalar (%1)").arg(m_issueHistory->size())),
                                                  1);
                                  return heading;
                              },
                              .spaceBefore = 16};
    for (const Issue& i : m_issueHistory.value_or(QList<Issue>{})) {
        // An issue may have no id. It still gets its row, and the empty id makes the click handler
        // below do nothing instead of opening a detail with no key.
        const QString id = i.id.value_or(QString());
        issues.rows.append({.icon = i.isUrgent ? QStringLiteral("priority_high") : QStringLiteral("build"),
                            .iconColor = i.isUrgent ? Shades::red500 : AppColors::primary,
                            .title = i.title,
                            .lines = {ds_minuteText(i.endTime.value_or(i.reportTime)), i.technicianName.value_or(QString())},
                            .badge = i.isUrgent ? QStringLiteral("ACİL") : QString(),
                            .open = [this, id] {
                                if (!id.isEmpty())
                                    openDetailTarget(this, {.route = [id](RouteProvider& r) { r.navigateToIssueDetail(id); }}, {});
                            }});
    }
    return detailRelatedList(
        {.title = QStringLiteral("Bakım ve Arıza Geçmişi"),
         .icon = QStringLiteral("history"),
         .loading = m_isLoadingHistory,
         .spinnerSize = 28,
         .groups = {maintenances, issues},
         .empty = {QStringLiteral("Henüz kayıt bulunmuyor"), {.margin = 0, .icon = QStringLiteral("history")}},
         .look = {.rowStyle = QStringLiteral("#historyRow { border-bottom: 1px solid #EEEEEE; }"),
                  .margins = {4, 6, 4, 6},
                  .iconOnTop = false,
                  .elideTitle = false,
                  .lineSeparator = QStringLiteral(" • "),
                  .badge = [](const QString& text) {
                      QLabel* badge = AppTypography::labelSmall().withColor(Qt::white).withWeight(QFont::Bold).label(text);
                      badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; padding: 2px 6px;").arg(AppColors::css(Shades::red500)));
                      return badge;
                  },
                  .chevron = true}},
        isDesktop());
}

// Built for managers only, as rebuild() puts a null entry here for other roles; the constructor
// likewise requests the payload for managers alone. The two conditions belong together: with the
// card but no request, the payload would never arrive.
QWidget* ElevatorDetailScreen::buildDesktopQRSection()
{
    auto* card = new DetailCard(QStringLiteral("QR Kod"), QStringLiteral("qr_code"));
    auto* view = detailHeaderButton(QStringLiteral("Görüntüle"), QStringLiteral("visibility"), AppColors::primary);
    view->setObjectName(QStringLiteral("showQrButton"));
    connect(view, &QPushButton::clicked, this, &ElevatorDetailScreen::showQrCode);
    card->addHeaderWidget(view);
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("qrPanel"));
    panel->setStyleSheet(QStringLiteral("#qrPanel { background: #FAFAFA; border-radius: 8px; }"));
    auto* pl = new QVBoxLayout(panel);
    pl->addWidget(m_qrData ? ds_qrImage(*m_qrData, 220) : ds_spinnerBox(220), 0, Qt::AlignCenter);
    card->rows()->addWidget(panel, 0, Qt::AlignCenter);
    card->rows()->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                                QStringLiteral("Asansör Kodu")),
                            0, Qt::AlignCenter);
    auto* code = AppTypography::bodyMedium().withWeight(QFont::Bold).label(DR::elevatorCode(m_elevator));
    code->setObjectName(QStringLiteral("elevatorCode"));
    // Makes the code selectable with the mouse, so it can be copied. DR::elevatorCode() gives the
    // elevator's id if no code is stored.
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->rows()->addWidget(code, 0, Qt::AlignCenter);
    return card;
}

QWidget* ElevatorDetailScreen::buildMobileQRSection()
{
    auto* section = new QFrame;
    // The name ties the style to this frame. Labels are frames too, and a rule for the bare type
    // would give each of them the border.
    section->setObjectName(QStringLiteral("mobileQrSection"));
    section->setStyleSheet(QStringLiteral("#mobileQrSection { background: white; border: 1px solid %1; border-radius: 12px; }")
                               .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 40))));
    auto* l = Box::column(section, {16, 16, 16, 16});
    // The order matters: m_qrDone is also true after a successful load, so testing it first would
    // show the error icon over a valid payload. No payload and done means the load failed; no
    // payload and not done means it is still running. The three variants share the size 200, so
    // the section does not jump.
    if (m_qrData)
        l->addWidget(ds_qrImage(*m_qrData, 200), 0, Qt::AlignCenter);
    else if (m_qrDone) {
        auto* box = new QWidget;
        box->setFixedSize(200, 200);
        auto* bl = new QVBoxLayout(box);
        bl->addWidget(new IconView(QStringLiteral("error"), Shades::red500, 48), 0, Qt::AlignCenter);
        l->addWidget(box, 0, Qt::AlignCenter);
    } else
        l->addWidget(ds_spinnerBox(200), 0, Qt::AlignCenter);
    l->addWidget(AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(QStringLiteral("Asansör Kodu: ") +
                                                                                 DR::elevatorCode(m_elevator)),
                 0, Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    auto* show = ds_filledButton(QStringLiteral("QR Kodu Göster"));
    show->setIcon(AppIcons::icon(QStringLiteral("qr_code"), Qt::white, 18));
    connect(show, &QPushButton::clicked, this, &ElevatorDetailScreen::showQrCode);
    buttons->addWidget(show, 1);
    // two square buttons beside it, enabled and without an action
    buttons->addWidget(new IconButton(QStringLiteral("refresh"), AppColors::textSecondary, QString(), 22));
    buttons->addWidget(new IconButton(QStringLiteral("remove_circle"), Shades::red500, QString(), 22));
    l->addLayout(buttons);
    return section;
}

QWidget* ElevatorDetailScreen::buildMonthsCard()
{
    const QDate day = ds_today();
    // One answer drives the icon tint, the subtitle and the note at the bottom, so they agree with
    // each other.
    const bool inSeason = DR::isMaintenanceMonth(m_elevator, day);
    auto* card = new DetailCard(QStringLiteral("Bakım Ayları"), QStringLiteral("calendar_month"));
    card->setIconTint(inSeason ? Shades::green500 : AppColors::primary);
    card->setSubtitle(inSeason ? QStringLiteral("Bakım sezonunda") : QStringLiteral("Bakım ayı dışında"),
                      inSeason ? Shades::green500 : AppColors::textSecondary);
    auto* edit = detailHeaderButton(QStringLiteral("Düzenle"), QStringLiteral("edit"), AppColors::primary);
    edit->setObjectName(QStringLiteral("editMonthsButton"));
    edit->setEnabled(!m_deactivated);
    connect(edit, &QPushButton::clicked, this, &ElevatorDetailScreen::showMaintenanceMonthsDialog);
    card->addHeaderWidget(edit);
    const std::optional<QList<int>>& months = m_elevator.maintenanceMonths;
    // A missing list and an empty one mean the same: no restriction to certain months. The card
    // then ends with one line and has neither the grid nor the off-season note.
    if (!months || months->isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addWidget(new IconView(QStringLiteral("all_inclusive"), AppColors::primary, 20));
        row->addWidget(AppTypography::bodyMedium().withColor(AppColors::primary).withWeight(QFont::DemiBold).label(
                           QStringLiteral("Tüm Aylarda Bakım Yapılır")),
                       1);
        card->rows()->addLayout(row);
        return card;
    }
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            // Counts the months row by row from 1: row 0, column 0 is month 1, row 1, column 0 is
            // month 5 and row 2, column 3 is month 12.
            const int month = r * 4 + c + 1;
            const bool chosen = months->contains(month);
            const bool current = month == day.month();
            auto* cell = new QLabel(DateFormatter::monthName(month));
            cell->setObjectName(QStringLiteral("monthCell%1").arg(month));
            cell->setAlignment(Qt::AlignCenter);
            cell->setMinimumHeight(32);
            // Fill shows the choice and border shows today. A chosen month is green if it is the
            // current one and otherwise in the primary colour; a month not chosen is grey, with an
            // outline if it is the current one. In July with months 4 to 6, month 5 is filled,
            // month 7 is grey with an outline and month 9 is plain grey.
            QString fill = chosen ? AppColors::css(current ? Shades::green500 : AppColors::primary) : QStringLiteral("#EEEEEE");
            QString border = !chosen && current ? QStringLiteral("2px solid %1").arg(AppColors::css(AppColors::primary))
                                                : QStringLiteral("none");
            cell->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: %3; border-radius: 6px; "
                                               "font-weight: %4; }")
                                    .arg(fill, chosen ? QStringLiteral("white") : QStringLiteral("#757575"), border,
                                         chosen || current ? QStringLiteral("bold") : QStringLiteral("normal")));
            // Keeps the choice readable as a property, so it can be queried without taking the
            // style text apart.
            cell->setProperty("chosen", chosen);
            grid->addWidget(cell, r, c);
        }
    card->rows()->addLayout(grid);
    // Reached only with a non-empty month list. The note names the current month and tells which
    // fee policy applies to it.
    if (!inSeason) {
        auto* note = new QFrame;
        note->setObjectName(QStringLiteral("offSeasonNote"));
        note->setStyleSheet(QStringLiteral("#offSeasonNote { background: #F5F5F5; border-radius: 8px; }"));
        auto* nl = new QHBoxLayout(note);
        nl->addWidget(new IconView(QStringLiteral("info"), AppColors::textSecondary, 18));
        auto* text = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("Bu ay (") + DateFormatter::monthName(day.month()) + QStringLiteral(") bakım ayı değil. Politika: ") +
            DR::offSeasonPolicyText(m_elevator));
        text->setObjectName(QStringLiteral("offSeasonNoteText"));
        text->setWordWrap(true);
        nl->addWidget(text, 1);
        card->rows()->addWidget(note);
    }
    return card;
}

QWidget* ElevatorDetailScreen::buildDesktopContractCard()
{
    const QDate day = ds_today();
    auto* card = new DetailCard(QStringLiteral("Sözleşme"), QStringLiteral("description"));
    // Other roles see the contract data without the button. The button is locked after a
    // deactivation, and runPriceDialog() checks role and lock again.
    if (isManager()) {
        auto* price = detailHeaderButton(QStringLiteral("₺ Fiyat Güncelle"), QString(), AppColors::primary);
        price->setObjectName(QStringLiteral("updatePriceButton"));
        price->setEnabled(!m_deactivated);
        startsRequest(price, [this] { return runPriceDialog(); });
        card->addHeaderWidget(price);
    }
    auto* r = card->rows();
    const bool inSeason = DR::isMaintenanceMonth(m_elevator, day);
    // The season row needs a month list; an elevator serviced all year has no season to report.
    if (m_elevator.maintenanceMonths && !m_elevator.maintenanceMonths->isEmpty())
        addDetailRows(card, {{QStringLiteral("wb_sunny"), QStringLiteral("Bakım Sezonu"),
                        inSeason ? QStringLiteral("Aktif (Sezon İçi)")
                                 : QStringLiteral("Sezon Dışı - ") + DR::offSeasonPolicyText(m_elevator),
                        {.valueColor = inSeason ? Shades::green500 : AppColors::primary, .valueBold = true}}});
    addDetailRows(card, contractDateRows(QStringLiteral("Başlangıç"), QStringLiteral("Bitiş")));
    const double stored = m_elevator.monthlyMaintenanceFee;
    const double effective = DR::effectiveMonthlyFee(m_elevator, day);
    // Decides for both amount rows at once whether they show one price or the stored price struck
    // through beside this month's.
    const bool season = DR::showsSeasonPricing(m_elevator, day);
    // Without season pricing the row shows the stored amount alone. With it, a stored 1000 and an
    // effective 500 give "1000.00 TL (500.00 TL)", the first part struck through. The brand flag
    // colours and emboldens the plain form only; the season form carries its own colours in the
    // markup.
    const auto amountRow = [&](const QString& icon, const QString& label, double full, double now, bool brand) {
        if (!season)
            return new InfoRow(icon, label, DR::amount(full),
                               {.valueColor = brand ? AppColors::primary : QColor(), .valueBold = brand});
        auto* row = new InfoRow(icon, label, DR::amount(full) + QStringLiteral(" (") + DR::amount(now) + QLatin1Char(')'));
        // The row is created with plain text and then switched to rich text, since a
        // strike-through over part of a label needs markup. The explicit format keeps Qt from
        // having to guess whether the text is HTML.
        row->valueLabel()->setTextFormat(Qt::RichText);
        row->valueLabel()->setText(QStringLiteral("<s style='color:#BDBDBD'>%1</s> <b style='color:%2'>(%3)</b>")
                                       .arg(DR::amount(full), AppColors::css(AppColors::primary), DR::amount(now)));
        return row;
    };
    r->addWidget(amountRow(QStringLiteral("payments"), QStringLiteral("Aylık Ücret"), stored, effective, false));
    // Adds 20 percent VAT to both amounts: 1000 becomes 1200.00 TL and 500 becomes 600.00 TL. The
    // factor is written here, while the phone card gets its VAT price from DisplayUtils, so a new
    // rate has to be checked in both places.
    r->addWidget(amountRow(QStringLiteral("receipt"), QStringLiteral("KDV Dahil Fiyat"), stored * 1.2, effective * 1.2, true));
    addDetailRows(card, warrantyRows(false));
    return card;
}

QWidget* ElevatorDetailScreen::buildFaultCountersCard(bool desktop)
{
    auto* card = new DetailCard(QStringLiteral("Arızalı Maddeler"), QStringLiteral("warning"));
    const QColor accent = desktop ? AppColors::primary : Shades::orange500;
    if (!desktop) {
        card->setTitleColor(Shades::orange500);
        card->setIconTint(Shades::orange500);
    }
    auto* r = card->rows();
    // Three states follow in order: unset counters show a spinner line, zero faults a green
    // confirmation, and anything else the totals and the list. The first test guards the
    // dereference below it. In the phone layout rebuild() asks for this card only with at least
    // one fault, so the first two states belong to the desktop.
    if (!m_faultCounters) {
        auto* row = new QHBoxLayout;
        row->addWidget(new CircularProgress(18, AppColors::primary));
        row->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                           QStringLiteral("Arızalı maddeler yükleniyor...")),
                       1);
        r->addLayout(row);
        return card;
    }
    const FaultCounters& f = *m_faultCounters;
    if (f.totalFaults == 0) {
        r->addWidget(new IconView(QStringLiteral("check_circle"), Shades::green500, 48), 0, Qt::AlignCenter);
        r->addWidget(AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(QStringLiteral("Arızalı madde bulunamadı")),
                     0, Qt::AlignCenter);
        r->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                         QStringLiteral("Bu asansörde henüz arızalı madde tespit edilmemiş")),
                     0, Qt::AlignCenter);
        return card;
    }
    addDetailRows(card, {{QStringLiteral("error_outline"), QStringLiteral("Toplam Arızalı Madde"), QString::number(f.totalFaults),
                    {.valueColor = f.totalFaults < 1 ? Shades::green500 : Shades::red500, .valueBold = true}},
                   {QStringLiteral("search"), QStringLiteral("Toplam Tespit Sayısı"), QString::number(f.totalDetections),
                    {.valueColor = f.totalDetections < 1 ? Shades::green500 : Shades::orange500, .valueBold = true}}});
    if (!f.persistentIssues.isEmpty()) {
        r->addWidget(AppTypography::bodyMedium().withWeight(QFont::DemiBold).label(QStringLiteral("En Sık Arızalı Maddeler")));
        // Shows at most three entries, in the order the service delivered them, as nothing is
        // sorted here. The template argument is spelled out because the literal 3 is an int and
        // size() a qsizetype, which std::min does not accept together.
        for (int i = 0; i < std::min<qsizetype>(3, f.persistentIssues.size()); ++i) {
            const ElevatorPersistentIssue& issue = f.persistentIssues.at(i);
            auto* row = new QHBoxLayout;
            auto* dot = new QLabel;
            dot->setFixedSize(8, 8);
            dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppColors::css(accent)));
            row->addWidget(dot);
            auto* title = AppTypography::bodySmall().label(issue.checklistItemTitle);
            title->setObjectName(QStringLiteral("faultTitle"));
            title->setWordWrap(true);
            // Limits a wrapped title to about two lines: with a line spacing of 15 pixels the
            // maximum is 15 * 2 + 2 = 32. Longer titles are cut off, so one entry cannot stretch
            // the list.
            title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
            row->addWidget(title, 1);
            auto* badge = AppTypography::labelSmall().withColor(Qt::white).withWeight(QFont::Bold).label(
                QString::number(issue.detectionCount) + QLatin1Char('x'));
            badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 6px;").arg(AppColors::css(Shades::red500)));
            row->addWidget(badge);
            r->addLayout(row);
        }
    }
    return card;
}

QWidget* ElevatorDetailScreen::buildBasicInfoCard()
{
    // The status follows the flag alone, without the season. The desktop card uses
    // DR::maintenanceStatus, so outside the season the same elevator reads "Bakım Kapsamında" on
    // the phone and "Bakım Ayı Dışında" on the desktop.
    const bool included = m_elevator.includeInMaintenance;
    return detailSection({.title = QStringLiteral("Temel Bilgiler"),
                          .icon = QStringLiteral("info"),
                          .rows = identityRows() + QList<DetailRow>{{QStringLiteral("category"), QStringLiteral("Cinsi"), displayName(m_elevator.type)},
                                                                    capacityRow(),
                                                                    labelColorRow(),
                                                                    {QStringLiteral("build"), QStringLiteral("Bakım Durumu"),
                                                                     included ? QStringLiteral("Bakım Kapsamında") : QStringLiteral("Bakım Dışı"),
                                                                     {.valueColor = included ? Shades::green500 : Shades::red500, .valueBold = true}}}},
                         isDesktop());
}

QWidget* ElevatorDetailScreen::buildLocationInfoCard()
{
    // Works before the building and block are known: address and province fall back to the
    // elevator's own data, and the block row shows a loading text until loadBlockName() has stored
    // a name or a failure text.
    return detailSection(
        {.title = QStringLiteral("Konum Bilgileri"),
         .icon = QStringLiteral("location_on"),
         .rows = {provinceRow(),
                  {QStringLiteral("home"), QStringLiteral("Açık Adres"), m_building ? m_building->address : m_elevator.address},
                  {QStringLiteral("apartment"), QStringLiteral("Apartman Bilgisi"), DR::buildingInfo(m_elevator, m_building)},
                  {QStringLiteral("domain"), QStringLiteral("Blok"), m_blockName.value_or(QStringLiteral("Yükleniyor..."))}}},
        isDesktop());
}

QWidget* ElevatorDetailScreen::buildMaintenanceInfoCard()
{
    const QString last = ds_dayText(m_elevator.lastMaintenance);
    // Compares months and not elapsed days: a maintenance on 31 March is no longer "this month" on
    // 1 April, although its date still stands in the row above. lastPeriodicControl counts as
    // well, so the flag can be true while the shown date is older.
    const bool done = DR::periodicMaintenanceDoneThisMonth(m_elevator, ds_today());
    return detailSection(
        {.title = QStringLiteral("Bakım Bilgileri"),
         .icon = QStringLiteral("build"),
         .rows = {{QStringLiteral("event"), QStringLiteral("Son Bakım"), last.isEmpty() ? QStringLiteral("Henüz bakım yapılmadı") : last},
                  {QStringLiteral("event_repeat"), QStringLiteral("Bu Ay Periyodik Bakım"),
                   done ? QStringLiteral("Tamamlandı") : QStringLiteral("Tamamlanmadı"),
                   {.valueColor = done ? Shades::green500 : Shades::red500, .valueBold = true}}}},
        isDesktop());
}

QWidget* ElevatorDetailScreen::buildMobileContractCard()
{
    auto* card = new DetailCard(QStringLiteral("Sözleşme Bilgileri"), QStringLiteral("description"));
    auto* r = card->rows();
    if (isManager()) {
        auto* price = ds_filledButton(QStringLiteral("₺ Fiyat Güncelle"));
        price->setObjectName(QStringLiteral("updatePriceButton"));
        price->setEnabled(!m_deactivated);
        startsRequest(price, [this] { return runPriceDialog(); });
        r->addWidget(price);
    }
    addDetailRows(card, contractDateRows(QStringLiteral("Sözleşme Başlangıç"), QStringLiteral("Sözleşme Bitiş")));
    // the fee charged this month, by the one rule of the domain model
    const double fee = DR::effectiveMonthlyFee(m_elevator, ds_today());
    // Both prices come from this month's fee, so the phone card shows one amount per row, where
    // the desktop card sets the stored fee beside it in season pricing.
    addDetailRows(card, {{QStringLiteral("payments"), QStringLiteral("Aylık Bakım Ücreti"), DisplayUtils::formatMonthlyFee(fee)},
                   {QStringLiteral("receipt"), QStringLiteral("KDV Dahil Fiyat"), DisplayUtils::formatMonthlyFeeWithVAT(fee),
                    {.valueColor = AppColors::primary, .valueBold = true}}});
    addDetailRows(card, warrantyRows(true));
    return card;
}

// This lookup and rowValue() go by the visible Turkish titles and labels, so changing a text in a
// card also changes the key its callers must use.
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
    // Technicians may open the editor too, unlike the actions guarded by managerMayAct(). What
    // they may change there is decided by the edit screen.
    if (!RoleUtils::hasRole(QStringLiteral("manager")) && !RoleUtils::hasRole(QStringLiteral("technician"))) {
        showError(QStringLiteral("Bu işlem için yetkiniz bulunmamaktadır"));
        return;
    }
    // The elevator is wrapped into the page arguments as a record, while the route call takes it
    // directly. The returned handler passes through whenSaved(), and the reload then brings the
    // saved values into this page.
    openDetailTarget(this,
                     {.route = [this](RouteProvider& r) { r.navigateToEditElevator(m_elevator); },
                      .page = QStringLiteral("EditElevatorScreen"),
                      .args = {{QStringLiteral("elevator"), NavigationRecords::wrap(m_elevator)}, {QStringLiteral("isDesktop"), false}},
                      .returned = whenSaved([this] { start(reloadElevator()); })},
                     ScreenHost::pageMaker());
}

void ElevatorDetailScreen::showQrCode()
{
    // There is no role check here, because both QR sections that hold the button are built for
    // managers only. A new caller outside them would need its own check.
    Logger::info(QStringLiteral("QR kod ekranı açılıyor..."));
    try {
        openDetailTarget(this,
                         {.route = [this](RouteProvider& r) { r.navigateToQRPrint(m_elevator); },
                          .page = QStringLiteral("QRPrintScreen"),
                          .args = {{QStringLiteral("elevator"), NavigationRecords::wrap(m_elevator)}}},
                         ScreenHost::pageMaker());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("QR kod ekranı açılırken hata"), e);
        showError(QStringLiteral("QR kod ekranı açılırken bir hata oluştu"));
    }
}

OwnedTask<void> ElevatorDetailScreen::reloadElevator()
{
    // The service object is a local of the coroutine, so it stays alive across the co_await that
    // uses it.
    ElevatorService elevators(context().service<DataCacheService>(), context().service<IElevatorService>());
    Elevator fresh = co_await elevators.getElevator(m_elevator.id);
    // The record is replaced only after the request has succeeded; a failure leaves the old one on
    // screen and passes the exception to the caller. The dialog actions that call this catch it
    // themselves.
    m_elevator = std::move(fresh);
    rebuild();
}

bool ElevatorDetailScreen::managerMayAct()
{
    // A locked or busy screen refuses without a message, while a missing role is explained to the
    // user. The function sets no flag itself: a caller that gets true has to set m_actionRunning
    // before its first co_await, or a second click could pass this test as well.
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
        // Removing an elevator from maintenance first asks whether it is the last active one of
        // its building, which may lead to a different dialog. Adding it back cannot raise that
        // question and goes straight to the normal dialog.
        if (m_elevator.includeInMaintenance)
            co_await checkAndHandleLastElevatorDeactivation();
        else
            co_await showNormalMaintenanceToggleDialog();
    } catch (const std::exception& e) {
        showError(QStringLiteral("Hata: ") + SnackBar::messageOf(e, QString()));
    }
    // Cancelled dialogs and caught errors come through here as well. If the flag stayed set,
    // managerMayAct() would refuse all later actions and isSettled() would stay false.
    m_actionRunning = false;
}

OwnedTask<void> ElevatorDetailScreen::checkAndHandleLastElevatorDeactivation()
{
    const QList<Elevator> active =
        co_await context().service<IElevatorService>().getActiveElevatorsByBuilding(m_elevator.buildingId);
    // The building dialog opens only if exactly one elevator is active and it is this one. With
    // two active elevators, or one with another id, the building still has an elevator in service
    // and the normal dialog is used. A failed request ends in the catch of runToggle(), and no
    // dialog opens.
    if (active.size() == 1 && active.first().id == m_elevator.id)
        co_await showBuildingDeactivationDialog();
    else
        co_await showNormalMaintenanceToggleDialog();
}

OwnedTask<void> ElevatorDetailScreen::showNormalMaintenanceToggleDialog()
{
    // The current state is passed in so that the dialog knows the direction of the change. A
    // dialog closed without acceptance leaves the page untouched.
    auto* dialog = new ElevatorMaintenanceToggleDialog(m_elevator, m_elevator.includeInMaintenance,
                                                       context().service<IElevatorService>(), this);
    const int result = co_await runDialog(dialog);
    if (result != QDialog::Accepted)
        co_return;
    ElevatorService elevators(context().service<DataCacheService>(), context().service<IElevatorService>());
    Elevator fresh = co_await elevators.getElevator(m_elevator.id);
    m_elevator = std::move(fresh);
    rebuild();
    // The message follows the freshly fetched record and not the assumed opposite of the old
    // state, so it tells what is really stored.
    if (m_elevator.includeInMaintenance)
        SnackBar::success(this, QStringLiteral("Asansör bakıma alındı"));
    else
        SnackBar::warning(this, QStringLiteral("Asansör bakım dışı bırakıldı"));
}

OwnedTask<void> ElevatorDetailScreen::showBuildingDeactivationDialog()
{
    // Shown when the building has no manager on record, when the name is empty or when the request
    // fails. The name is only information for the dialog, so a failure is logged and the
    // deactivation can go on.
    QString customer = QStringLiteral("Belirtilmemiş");
    try {
        const std::optional<Customer> manager =
            co_await context().service<IBuildingService>().getBuildingManager(m_elevator.buildingId);
        if (manager && !manager->fullName.isEmpty())
            customer = manager->fullName;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting customer name for building deactivation dialog"), e);
    }
    auto* dialog = new BuildingDeactivationFromElevatorDialog(m_elevator, m_elevator.buildingName, customer,
                                                              context().service<IBuildingService>(), this);
    const int result = co_await runDialog(dialog);
    if (result != QDialog::Accepted)
        co_return;
    SnackBar::success(this, QStringLiteral("Yapı ve asansör başarıyla deaktif edildi"));
    // nothing may act on the deactivated elevator any more
    m_deactivated = true;
    // The flag is changed locally, without a new request, so that the redraw shows the elevator as
    // excluded. m_deactivated must be set before that redraw, since the cards read it to lock
    // their buttons.
    m_elevator.includeInMaintenance = false;
    rebuild();
    // Returns to the event loop for a tenth of a second, so the message and the locked page can be
    // painted before the screen is left.
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (isDesktop() && routes()) {
        routes()->navigateBack();
        co_return;
    }
    // Outside the desktop routes the screen is closed by taking it off the page stack. The count
    // is checked so that the last page is not removed, which would leave nothing to show.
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
    // The screen can be destroyed while the dialog is open, and `this` would then dangle. The
    // guarded pointer turns null in that case and is tested after the waits. This function does
    // not check the role or the running flag, so it has to be entered through
    // showMaintenanceMonthsDialog().
    QPointer<ElevatorDetailScreen> self(this);
    m_actionRunning = true;
    auto* dialog = new MaintenanceMonthsDialog(
        m_elevator, context().service<DataCacheService>(), context().service<IElevatorService>(),
        [self] {
            // The dialog calls this back on its own schedule, hence the test. The load puts up the
            // loading page and fetches building, contract and counters again, independently of the
            // reload below.
            if (self)
                self->start(self->loadBuildingData());
        },
        this);
    const int result = co_await runDialog(dialog);
    // Leaves before touching a member, since the screen is gone; its running flag went with it.
    if (!self)
        co_return;
    if (result == QDialog::Accepted) {
        try {
            co_await reloadElevator();
        } catch (const std::exception& e) {
            // A failed refresh is only logged: the dialog has already been accepted, and an error
            // message here would read as if the months had not been saved. The page keeps the
            // record it had.
            Logger::error(QStringLiteral("Error refreshing elevator after maintenance months update"), e);
        }
    }
    // Tested again because the reload above waited once more, and the screen may have been closed
    // meanwhile.
    if (self)
        m_actionRunning = false;
}

void ElevatorDetailScreen::updateElevatorPrice() { start(runPriceDialog()); }

OwnedTask<void> ElevatorDetailScreen::runPriceDialog()
{
    // Checked before the guarded pointer and the flag are set up. Nothing waits between this test
    // and setting the flag, so a second click cannot slip in between.
    if (!managerMayAct())
        co_return;
    QPointer<ElevatorDetailScreen> self(this);
    m_actionRunning = true;
    try {
        auto* dialog = new ElevatorPriceUpdateDialog(m_elevator, context().service<DataCacheService>(),
                                                     context().service<IElevatorService>(), this);
        const int result = co_await runDialog(dialog);
        if (self && result == QDialog::Accepted) {
            // The elevator comes first, because loadActiveContract() uses its id and, as a
            // fallback, its contract dates. That loader does not redraw by itself, so the explicit
            // rebuild() afterwards is what brings new contract dates onto the page. The pointer is
            // tested between the steps because each of them waits.
            co_await reloadElevator();
            if (self)
                co_await loadActiveContract();
            if (self)
                rebuild();
        }
    } catch (const std::exception& e) {
        // Both the dialog and the reload can fail into this branch. The message needs a living
        // screen, so without one the error is dropped.
        if (self)
            showError(QStringLiteral("Hata: ") + SnackBar::messageOf(e, QString()));
    }
    // Releases the lock after success, cancellation and a caught error alike, provided the screen
    // still exists.
    if (self)
        m_actionRunning = false;
}
