/*
 * Shows a technician one building: its data, periodic maintenance, manager, recent maintenances
 * and issues, and its elevators by block. loadBuilding() fills the members from three reads, then
 * starts loadRecentHistory(), which fills the two history lists separately so that the page need
 * not wait for them. Both only change members and call redraw(), which picks the loading, error or
 * content page and rebuilds the cards from scratch, so cards hold no state of their own. build()
 * must run once before the first redraw(). Actions open other pages through push(), and those that
 * can change the building load it again on return.
 */
#include "screens/buildings/technician_building_detail_screen.h"

#include "components/busy_button.h"

#include "components/detail_card.h"
#include "components/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "navigation/navigation_record.h"
#include "providers/auth_provider.h"
#include "screens/buildings/building_detail_parts.h"
#include "services/block_service.h"
#include "services/building_service.h"
#include "services/elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/maintenance_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace BVR = BuildingViewRules;
namespace BDP = BuildingDetailParts;

// The order matters: build() creates the app bar and the stacked pages that redraw() uses, and
// loadBuilding() redraws too. The load is connected rather than awaited because a constructor
// cannot suspend.
TechnicianBuildingDetailScreen::TechnicianBuildingDetailScreen(QString buildingId, TechnicianBuildingDetailDeps deps,
                                                               QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_buildingId(std::move(buildingId)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("technicianBuildingDetailScreen"));
    // Both dependencies are needed. Without either one the service stays null, and loadBuilding()
    // ends on the error page with "Bina servisleri yok" instead of reading.
    if (m_deps.elevators && m_deps.cache)
        m_elevatorService = std::make_unique<ElevatorService>(*m_deps.cache, *m_deps.elevators);
    build();
    redraw();
    QCoro::connect(loadBuilding(), this, [] {});
}

// Defaulted here, where ElevatorService is a complete type, which deleting it through a unique_ptr
// requires.
TechnicianBuildingDetailScreen::~TechnicianBuildingDetailScreen() = default;

// False while nobody is signed in or no building is loaded. An empty user id never counts as a
// match, even if the building's primary technician id is empty as well. The cards ask this while
// they are built, so a changed role shows only after the next redraw().
bool TechnicianBuildingDetailScreen::isPrimaryTechnician() const
{
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    return user && m_building && !user->id.isEmpty() && user->id == m_building->primaryTechnicianId;
}

// Worked out from m_elevators at each call and not stored, so a redraw after midnight already uses
// the new day.
BVR::PeriodicView TechnicianBuildingDetailScreen::periodic() const
{
    return BVR::periodicView(m_elevators, FirmTime::today(), BVR::Eligibility::blueAndGreen);
}

// Collects everything in locals and touches the members only once the three reads have ended, so a
// failed load never leaves a mix of old and new data. The first failure in await order is the one
// reported: if the blocks fail with X and the elevators with Y, the page shows X.
OwnedTask<void> TechnicianBuildingDetailScreen::loadBuilding()
{
    // Becomes null when the screen is destroyed. After a co_await it must be checked before any
    // member is used, because the screen may have been closed while the reads were running.
    QPointer<TechnicianBuildingDetailScreen> self(this);
    // Set before the first co_await, so the loading page appears at once and the pull-to-refresh
    // sees a running load. Both ways out below clear it again while the screen exists.
    m_loading = true;
    redraw();
    // A copy held by the coroutine, so the id does not depend on the screen still existing while
    // the reads run.
    const QString id = m_buildingId;
    std::optional<QString> failure;
    std::optional<Building> building;
    QList<Block> blocks;
    QList<Elevator> elevators;
    if (!m_deps.buildings || !m_deps.blocks || !m_elevatorService) {
        failure = QStringLiteral("Bina servisleri yok");
    } else {
        // the three reads start together and are awaited together
        auto details = m_deps.buildings->getBuildingDetails(id);
        auto blockRead = m_deps.blocks->getBuildingBlocks(id, true);
        auto elevatorRead = m_elevatorService->getBuildingElevators(id);
        // Each await has its own try, so one failing read does not skip awaiting the others.
        try {
            building = co_await std::move(details);
        } catch (...) {
            failure = Logger::errorText(std::current_exception());
        }
        try {
            blocks = co_await std::move(blockRead);
        } catch (...) {
            // Keeps an earlier error: the building's failure wins over the blocks', and either
            // wins over the elevators'.
            if (!failure)
                failure = Logger::errorText(std::current_exception());
        }
        try {
            elevators = co_await std::move(elevatorRead);
        } catch (...) {
            if (!failure)
                failure = Logger::errorText(std::current_exception());
        }
    }
    // Up to here only locals were written, so leaving now drops the results without touching a
    // destroyed screen.
    if (!self)
        co_return;
    // The building, blocks, elevators and groups of an earlier load stay in place, so the title
    // still shows the building's name above the error. The history is not asked for on this path.
    if (failure) {
        m_loading = false;
        m_error = true;
        m_errorMessage = *failure;
        redraw();
        SnackBar::info(this, QStringLiteral("Bina bilgileri yüklenirken hata oluştu: ") + *failure);
        co_return;
    }
    m_elevators = elevators;
    m_blocks = blocks;
    // Derived from the blocks and the elevators together, so it has to be computed again whenever
    // either list changes; elevatorSection() draws from it alone.
    m_groups = BVR::groupByBlock(blocks, elevators);
    m_building = building;
    m_loading = false;
    m_error = false;
    // The building is drawn first and the history follows. loadRecentHistory() needs m_building to
    // be set and does nothing if the read brought no building.
    redraw();
    QCoro::connect(loadRecentHistory(), this, [] {});
}

// Reads finished work for the two history cards. Calls made while a load is running return at
// once, so at most one runs at a time. A failure here does not turn the page into the error page,
// since the building itself is already shown.
OwnedTask<void> TechnicianBuildingDetailScreen::loadRecentHistory()
{
    if (m_historyLoading || !m_building || !m_deps.maintenances || !m_deps.issues)
        co_return;
    QPointer<TechnicianBuildingDetailScreen> self(this);
    m_historyLoading = true;
    // Counts loads that were started, including those that fail later; calls turned away by the
    // check above are not counted.
    ++m_historyLoads;
    redraw();
    const QString id = m_building->id;
    try {
        auto maintenanceRead = m_deps.maintenances->getMaintenancesByBuilding(id);
        auto issueRead = m_deps.issues->getIssuesByBuilding(id);
        std::optional<QList<Maintenance>> maintenances;
        // Holds a maintenance failure back until the issues have been awaited too. If both reads
        // fail, the second await throws straight to the outer catch, so the log carries the
        // issues' error and not this one.
        std::exception_ptr first;
        try {
            maintenances = co_await std::move(maintenanceRead);
        } catch (...) {
            first = std::current_exception();
        }
        const QList<Issue> issues = co_await std::move(issueRead);
        if (first)
            std::rethrow_exception(first);
        // Dereferencing is valid here: the optional is empty only if its read threw, and that was
        // rethrown just above. Both lists are cut down before any member is set, so the two cards
        // change together.
        QList<Maintenance> keptMaintenances = BVR::recentMaintenances(*maintenances);
        QList<Issue> keptIssues = BVR::recentIssues(issues);
        // Only the member updates depend on the screen; the log line after them uses locals and is
        // written even if the screen has gone.
        if (self) {
            m_recentMaintenances = keptMaintenances;
            m_recentIssues = keptIssues;
            m_historyLoading = false;
            redraw();
        }
        Logger::info(QStringLiteral("TechnicianBuildingDetailScreen - Recent history loaded: %1 maintenances, %2 issues")
                         .arg(keptMaintenances.size())
                         .arg(keptIssues.size()));
    } catch (...) {
        // Logged without a message to the user. Lists from an earlier load are kept and shown
        // again; if there are none, the cards show their empty lines.
        Logger::error(QStringLiteral("Error loading recent history"), std::current_exception());
        if (!self)
            co_return;
        m_historyLoading = false;
        redraw();
    }
}

// ------------------------------------------------------------------ actions

void TechnicianBuildingDetailScreen::push(const QString& screen, const QVariantMap& args,
                                          std::function<void(const QVariant&)> onResult)
{
    // Without a navigator around the screen, or without a page factory in the dependencies, the
    // action quietly does nothing.
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.page)
        return;
    // The callback is optional: pages that change nothing here, such as the history lists, are
    // pushed without one, and calling an empty std::function would throw.
    navigator->push(m_deps.page(screen, args), [onResult](const QVariant& result) {
        if (onResult)
            onResult(result);
    });
}

// Loads the building again only if the edit page returns true. An invalid QVariant converts to
// false, so leaving that page without a result keeps the data as it is.
void TechnicianBuildingDetailScreen::navigateToEditBuilding()
{
    if (!m_building)
        return;
    QPointer<TechnicianBuildingDetailScreen> self(this);
    push(QStringLiteral("EditBuildingScreen"),
         {{QStringLiteral("building"), NavigationRecords::wrap(*m_building)},
          {QStringLiteral("isDesktop"), false},
          {QStringLiteral("withStatus"), false}},
         [self](const QVariant& result) {
             // The callback runs only when the pushed page is left, by which time this screen may
             // have been destroyed.
             if (self && result.toBool())
                 QCoro::connect(self->loadBuilding(), self.data(), [] {});
         });
}

// The button for this is drawn only for the primary technician, but the role is checked again
// because the user or the building may have changed since the card was built, and because this
// method can be called without the button.
void TechnicianBuildingDetailScreen::reassignBuildingManager()
{
    if (!m_building)
        return;
    if (!isPrimaryTechnician()) {
        SnackBar::warning(this, QStringLiteral("Sadece birincil teknisyen yönetici değiştirebilir"), 3000);
        return;
    }
    QPointer<TechnicianBuildingDetailScreen> self(this);
    push(QStringLiteral("TechnicianReassignBuildingManagerScreen"),
         {{QStringLiteral("building"), NavigationRecords::wrap(*m_building)}}, [self](const QVariant& result) {
             if (self && result.toBool())
                 QCoro::connect(self->loadBuilding(), self.data(), [] {});
         });
}

// Returns silently for anyone but the primary technician, unlike reassignBuildingManager(), which
// warns.
void TechnicianBuildingDetailScreen::addElevator()
{
    if (!m_building || !isPrimaryTechnician())
        return;
    QPointer<TechnicianBuildingDetailScreen> self(this);
    push(QStringLiteral("AddOutsideElevatorScreen"),
         {{QStringLiteral("building"), NavigationRecords::wrap(*m_building)},
          {QStringLiteral("isDesktop"), false},
          {QStringLiteral("withStatus"), false}},
         [self](const QVariant&) {
             // Reloads whatever the result is, in contrast to the edit and manager pages, so a new
             // elevator appears even if the page reported nothing.
             if (self)
                 QCoro::connect(self->loadBuilding(), self.data(), [] {});
         });
}

// Takes the page's name, so both "Tümü" buttons share it. No result is awaited: coming back does
// not reload anything.
void TechnicianBuildingDetailScreen::openHistory(const QString& screen)
{
    if (!m_building)
        return;
    push(screen, {{QStringLiteral("buildingId"), m_building->id}, {QStringLiteral("isDesktop"), false}});
}

// -------------------------------------------------------------------- views

QPushButton* TechnicianBuildingDetailScreen::button(const QString& objectName) const
{
    // Searches the content page only, so the retry button and the app bar's buttons are not found.
    // fillContent() replaces these widgets, so look a button up again after each redraw() instead
    // of keeping the pointer.
    return m_content ? m_content->findChild<QPushButton*>(objectName) : nullptr;
}

// Texts of the page now on top of the stack; the app bar lies outside it and is left out. Labels
// come first and buttons after them, so the order is not that on screen. Empty labels are skipped,
// but buttons without text still add an empty string.
QStringList TechnicianBuildingDetailScreen::shownTexts() const
{
    QStringList texts;
    QWidget* shown = m_stack ? m_stack->currentWidget() : nullptr;
    if (!shown)
        return texts;
    // A label's "fullText" property, when set, takes the place of the text it displays.
    for (const QLabel* label : shown->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.append(label->property("fullText").isValid() ? label->property("fullText").toString() : label->text());
    for (const QPushButton* b : shown->findChildren<QPushButton*>())
        texts.append(b->text());
    return texts;
}

void TechnicianBuildingDetailScreen::build()
{
    m_appBar = new AppBarWithActions(
        {.title = QStringLiteral("Yapı Detayı"),
         .showBackButton = true,
         .menuItems = {{QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("refresh")},
                       {QStringLiteral("edit"), QStringLiteral("Düzenle"), QStringLiteral("edit")}},
         .onMenuItemSelected = [this](const QString& key) {
             // These keys must match the first string of each entry in menuItems; an unknown key
             // is ignored.
             if (key == QLatin1String("refresh"))
                 QCoro::connect(loadBuilding(), this, [] {});
             else if (key == QLatin1String("edit"))
                 navigateToEditBuilding();
         }});
    m_appBar->setObjectName(QStringLiteral("technicianBuildingDetailAppBar"));

    auto* bodyHost = new QWidget;
    m_stack = new QStackedLayout(bodyHost);
    m_loadingView = new QWidget;
    auto* loading = new QVBoxLayout(m_loadingView);
    loading->addStretch(1);
    loading->addWidget(new ElevatorLoadingIndicator(32), 0, Qt::AlignHCenter);
    loading->addStretch(1);

    m_errorView = new QWidget;
    m_errorView->setObjectName(QStringLiteral("technicianBuildingDetailError"));
    auto* error = new QVBoxLayout(m_errorView);
    error->addStretch(1);
    auto* errorIcon = new QLabel;
    errorIcon->setPixmap(AppIcons::pixmap(QStringLiteral("error_outline"), QColor(0xD3, 0x2F, 0x2F), 64));
    error->addWidget(errorIcon, 0, Qt::AlignHCenter);
    QLabel* errorTitle = AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary).label(
        QStringLiteral("Bina bilgileri yüklenirken hata oluştu"));
    errorTitle->setAlignment(Qt::AlignCenter);
    error->addWidget(errorTitle);
    // Empty until redraw() puts the failure's message in.
    m_errorText = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QString());
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    error->addWidget(m_errorText);
    auto* retry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), Qt::white, 18), QStringLiteral("Tekrar Dene"));
    retry->setObjectName(QStringLiteral("detailRetry"));
    retry->setProperty("filled", true);
    startsRequest(retry, [this] { return loadBuilding(); });
    error->addWidget(retry, 0, Qt::AlignHCenter);
    error->addStretch(1);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("technicianBuildingDetailContent"));
    m_contentColumn = new QVBoxLayout(m_content);
    m_contentColumn->setContentsMargins(16, 16, 16, 16);
    m_contentColumn->setSpacing(12);
    m_scroll = BDP::scrollPage(m_content, this);
    // The page gives way to the loading view at once; the pull lasts until
    // the building's three reads are done.
    PullToRefresh::Options pull;
    // Starts the same load as the menu and the retry button. Since loadBuilding() sets m_loading
    // before it first suspends, busy is already true when it is first asked after the start.
    pull.start = [this] { QCoro::connect(loadBuilding(), this, [] {}); };
    // m_loading is cleared before the history is requested, so slow history reads do not keep the
    // pull going.
    pull.busy = [this] { return m_loading; };
    new PullToRefresh(m_scroll, pull);
    // The first widget added to a QStackedLayout becomes the current one, so the loading view is
    // on top until redraw() chooses.
    for (QWidget* w : {m_loadingView, m_errorView, m_scroll})
        m_stack->addWidget(w);

    auto* page = BDP::greyPage(bodyHost);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(m_appBar, page));
}

// Loading comes before error and error before content, so a retry after a failure shows the
// loading view although m_error is still true. If the history arrives during a building load, its
// redraw() changes nothing visible; the lists wait in their members for the next fillContent().
void TechnicianBuildingDetailScreen::redraw()
{
    // During a reload the known name stays in the title; the general title appears only while no
    // building has been loaded.
    m_appBar->setTitle(m_building ? m_building->name : QStringLiteral("Yapı Detayı"));
    if (m_loading) {
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (m_error) {
        m_errorText->setText(m_errorMessage);
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    fillContent();
    m_stack->setCurrentWidget(m_scroll);
}

// Rebuilds the whole column from the members. The building, periodic and elevator cards are left
// out without a building, and buildingCard() would dereference an empty optional. The manager and
// history cards are added regardless, because they handle a missing building themselves.
void TechnicianBuildingDetailScreen::fillContent()
{
    BDP::clear(m_contentColumn);
    if (m_building) {
        m_contentColumn->addWidget(buildingCard());
        m_contentColumn->addWidget(periodicCard());
    }
    m_contentColumn->addWidget(managerCard());
    m_contentColumn->addWidget(maintenancesCard());
    m_contentColumn->addWidget(issuesCard());
    if (m_building)
        m_contentColumn->addWidget(elevatorSection());
    // Takes up the spare height, so a short page keeps its cards at the top instead of spreading
    // them.
    m_contentColumn->addStretch(1);
}

// Requires m_building to be set; fillContent() checks this before calling.
QWidget* TechnicianBuildingDetailScreen::buildingCard()
{
    const Building& b = *m_building;
    auto* card = new DetailCard(b.name, QStringLiteral("business"));
    card->setObjectName(QStringLiteral("detailBuildingCard"));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(BDP::statusChip(b));
    // The map is offered only when the building's coordinates count as confirmed, as the map page
    // is opened for this building's id.
    if (BVR::coordinatesConfirmed(b)) {
        auto* map = BDP::chipButton(QStringLiteral("detailMapChip"), QStringLiteral("map"), QStringLiteral("Haritada Aç"));
        QPointer<TechnicianBuildingDetailScreen> self(this);
        connect(map, &QPushButton::clicked, this, [this] {
            push(QStringLiteral("ElevatorMapScreenMobile"), {{QStringLiteral("buildingId"), m_building->id}});
        });
        chips->addWidget(map);
    }
    chips->addStretch(1);
    card->rows()->addLayout(chips);
    // The role is a plain yes or no: whoever is not the primary technician is shown as "Yardımcı
    // Teknisyen", without the green colour.
    const bool primary = isPrimaryTechnician();
    QList<InfoRowSpec> rows{
        {QString(), QStringLiteral("Bina Tipi"), BVR::buildingTypeName(b.type)},
        {QString(), QStringLiteral("İl/İlçe"), b.province + QStringLiteral("/") + b.district},
        {QString(), QStringLiteral("Adres"), b.address},
        {QString(), QStringLiteral("Blok Sayısı"), QString::number(blockCount())},
        {QString(), QStringLiteral("Teknisyen Rolü"),
         primary ? QStringLiteral("Birincil Teknisyen") : QStringLiteral("Yardımcı Teknisyen"),
         {primary ? QColor(0x38, 0x8E, 0x3C) : QColor(), primary}},
        {QString(), QStringLiteral("Bakım Numarası"), b.maintenanceNumber}};
    // Tax data is optional, so a missing value and an empty one both leave the row out. The rows
    // above are always present, even when their text is empty.
    if (b.taxNumber && !b.taxNumber->isEmpty())
        rows.append({QString(), QStringLiteral("Vergi No"), *b.taxNumber});
    if (b.taxOffice && !b.taxOffice->isEmpty())
        rows.append({QString(), QStringLiteral("Vergi Dairesi"), *b.taxOffice});
    card->addRows(rows);
    return card;
}

QWidget* TechnicianBuildingDetailScreen::periodicCard()
{
    return BDP::periodicCard(periodic(), true);
}

// With no building or no manager the card holds a single grey line. That return comes before the
// change button is made, so the button needs both an assigned manager and the primary technician.
QWidget* TechnicianBuildingDetailScreen::managerCard()
{
    auto* card = new DetailCard(QStringLiteral("Yönetici Bilgileri"), QStringLiteral("person"));
    card->setObjectName(QStringLiteral("detailManagerCard"));
    if (!m_building || !m_building->manager) {
        card->rows()->addWidget(BDP::greyItalic(QStringLiteral("Bu binaya henüz bir yönetici atanmamış")));
        return card;
    }
    if (isPrimaryTechnician()) {
        QPushButton* change = detailHeaderButton(QStringLiteral("Değiştir"), QStringLiteral("swap_horiz"), AppColors::primary);
        change->setObjectName(QStringLiteral("detailChangeManager"));
        connect(change, &QPushButton::clicked, this, &TechnicianBuildingDetailScreen::reassignBuildingManager);
        card->addHeaderWidget(change);
    }
    const Customer& m = *m_building->manager;
    QList<InfoRowSpec> rows{{QString(), QStringLiteral("Ad Soyad"), m.fullName},
                            {QString(), QStringLiteral("Telefon"), m.phone}};
    // An empty e-mail drops its row, whereas the identity number keeps its row and goes through
    // getDisplayValue() instead.
    if (!m.email.isEmpty())
        rows.append({QString(), QStringLiteral("E-posta"), m.email});
    rows.append({QString(), QStringLiteral("TC Kimlik No"), DisplayUtils::getDisplayValue(m.identityNumber)});
    rows.append({QString(), QStringLiteral("Müşteri Kodu"), m.customerCode});
    card->addRows(rows);
    return card;
}

// Has three states, checked in this order: loading, nothing to show, rows. While a reload runs,
// the spinner replaces the rows although the earlier list is still held in the member.
QWidget* TechnicianBuildingDetailScreen::maintenancesCard()
{
    auto* card = new DetailCard(QStringLiteral("Son Bakımlar"), QStringLiteral("build_circle"));
    card->setObjectName(QStringLiteral("detailMaintenancesCard"));
    QPushButton* all = detailHeaderButton(QStringLiteral("Tümü"), QStringLiteral("arrow_forward"), AppColors::primary);
    all->setObjectName(QStringLiteral("detailAllMaintenances"));
    // openHistory() needs the building's id, so the button is disabled when there is none.
    all->setEnabled(m_building.has_value());
    connect(all, &QPushButton::clicked, this, [this] { openHistory(QStringLiteral("BuildingMaintenanceHistoryScreen")); });
    card->addHeaderWidget(all);
    if (m_historyLoading) {
        card->rows()->addWidget(new CircularProgress(24, AppColors::primary), 0, Qt::AlignHCenter);
        return card;
    }
    // An unset list (never loaded, or the first load failed) and an empty one give the same line.
    if (!m_recentMaintenances || m_recentMaintenances->isEmpty()) {
        card->rows()->addWidget(BDP::emptyLine(QStringLiteral("history"), QStringLiteral("Henüz tamamlanmış bakım yok")));
        return card;
    }
    // std::as_const keeps the range-for from detaching, and so deep-copying, a shared Qt list.
    for (const Maintenance& m : std::as_const(*m_recentMaintenances)) {
        QStringList lines{m.date.toString(QStringLiteral("dd.MM.yyyy"))};
        if (m.technicianName)
            lines.append(*m.technicianName);
        QWidget* row = BDP::historyRow(m.isPeriodic ? QStringLiteral("event_repeat") : QStringLiteral("build"),
                                       m.isPeriodic ? AppColors::primary : QColor(0xF5, 0x7C, 0x00),
                                       m.isPeriodic ? QStringLiteral("Periyodik Bakım") : QStringLiteral("Ek Bakım"),
                                       lines, nullptr);
        // Copied for the click handler, because the list element may be replaced by a later load
        // before the row is clicked. A row with an empty id is still shown, but cannot be opened.
        const QString id = m.id;
        if (!id.isEmpty())
            BDP::onClick(row, this, [this, id] {
                push(QStringLiteral("MaintenanceDetailScreen"),
                     {{QStringLiteral("maintenanceId"), id}, {QStringLiteral("isDesktop"), false}});
            });
        card->rows()->addWidget(row);
    }
    return card;
}

// Follows the same three states as maintenancesCard(), with its own list, while the loading flag
// is shared: both cards show their spinners and lose them together.
QWidget* TechnicianBuildingDetailScreen::issuesCard()
{
    auto* card = new DetailCard(QStringLiteral("Son Arızalar"), QStringLiteral("warning"));
    card->setObjectName(QStringLiteral("detailIssuesCard"));
    QPushButton* all = detailHeaderButton(QStringLiteral("Tümü"), QStringLiteral("arrow_forward"), AppColors::primary);
    all->setObjectName(QStringLiteral("detailAllIssues"));
    all->setEnabled(m_building.has_value());
    connect(all, &QPushButton::clicked, this, [this] { openHistory(QStringLiteral("BuildingIssueHistoryScreen")); });
    card->addHeaderWidget(all);
    if (m_historyLoading) {
        card->rows()->addWidget(new CircularProgress(24, AppColors::primary), 0, Qt::AlignHCenter);
        return card;
    }
    if (!m_recentIssues || m_recentIssues->isEmpty()) {
        card->rows()->addWidget(BDP::emptyLine(QStringLiteral("check_circle"), QStringLiteral("Henüz çözülmüş arıza yok")));
        return card;
    }
    for (const Issue& i : std::as_const(*m_recentIssues)) {
        // The end time is preferred. An issue reported at 09:10 and ended at 14:30 shows 14:30;
        // without an end time it shows 09:10.
        QStringList lines{i.endTime.value_or(i.reportTime).toString(QStringLiteral("dd.MM.yyyy HH:mm"))};
        if (i.technicianName)
            lines.append(*i.technicianName);
        // Stays null for an issue that is not urgent, which historyRow() takes as no badge, as in
        // the maintenance rows.
        QLabel* urgent = nullptr;
        if (i.isUrgent) {
            urgent = AppTypography::labelSmall().withWeight(700).withColor(AppColors::white).label(QStringLiteral("ACİL"));
            urgent->setObjectName(QStringLiteral("detailUrgentBadge"));
            urgent->setStyleSheet(QStringLiteral("QLabel { background: #D32F2F; border-radius: 6px; padding: 2px 6px; }"));
        }
        QWidget* row = BDP::historyRow(i.isUrgent ? QStringLiteral("priority_high") : QStringLiteral("build"),
                                       i.isUrgent ? QColor(0xD3, 0x2F, 0x2F) : AppColors::primary, i.title, lines, urgent);
        // The id is optional here, so both an unset and an empty one leave the row without a
        // click.
        if (i.id && !i.id->isEmpty()) {
            const QString id = *i.id;
            BDP::onClick(row, this, [this, id] {
                push(QStringLiteral("IssueDetailScreen"), {{QStringLiteral("issueId"), id},
                                                           {QStringLiteral("onSite"), false},
                                                           {QStringLiteral("isDesktop"), false}});
            });
        }
        card->rows()->addWidget(row);
    }
    return card;
}

// Draws the groups made by the last successful loadBuilding(). The add button is placed before the
// check for an empty list, so the primary technician can add the first elevator too.
QWidget* TechnicianBuildingDetailScreen::elevatorSection()
{
    auto* card = new DetailCard(QStringLiteral("Asansörler"), QStringLiteral("elevator"));
    card->setObjectName(QStringLiteral("detailElevatorSection"));
    if (isPrimaryTechnician()) {
        QPushButton* add = detailHeaderButton(QStringLiteral("Ekle"), QStringLiteral("add"), AppColors::primary);
        add->setObjectName(QStringLiteral("detailAddElevator"));
        connect(add, &QPushButton::clicked, this, &TechnicianBuildingDetailScreen::addElevator);
        card->addHeaderWidget(add);
    }
    if (!m_groups || m_groups->isEmpty()) {
        card->rows()->addWidget(BDP::emptyBlock(QStringLiteral("Asansör Bulunamadı"),
                                                QStringLiteral("Bu binada henüz asansör bulunmuyor.")));
        return card;
    }
    // A group without elevators still gets its title. Given block A with two elevators and block B
    // with none, the card shows A's title, two elevator cards, B's title and the grey line.
    for (const BVR::ElevatorGroup& group : std::as_const(*m_groups)) {
        card->rows()->addWidget(BDP::groupTitle(BVR::groupTitle(group)));
        if (group.elevators.isEmpty())
            card->rows()->addWidget(BDP::greyItalic(QStringLiteral("Bu blokta asansör bulunmuyor")));
        for (const Elevator& e : group.elevators)
            card->rows()->addWidget(elevatorCard(e));
    }
    return card;
}

// The label colour tints both the icon and the fee, so the elevator's label can be read from
// either.
QWidget* TechnicianBuildingDetailScreen::elevatorCard(const Elevator& e)
{
    const QColor label = BVR::labelColour(e.labelColor);
    auto* box = new QFrame;
    // The style sheet below selects by this name, which keeps the border and background on the box
    // and off the labels inside it. Renaming the object without changing the selector would lose
    // the style.
    box->setObjectName(QStringLiteral("detailElevatorCard"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#detailElevatorCard { background: #FAFAFA; border: 1px solid #EEEEEE; "
                                      "border-radius: 10px; }"));
    box->setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* first = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("elevator"), label, 28));
    first->addWidget(icon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(AppTypography::bodyMedium().withWeight(600).withColor(AppColors::textPrimary).label(
        BVR::elevatorTitle(e, true)));
    names->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        QStringLiteral("Kimlik: ") + DisplayUtils::getDisplayValue(e.serialNumber)));
    first->addLayout(names, 1);
    // A fee of zero or less leaves out both amounts, so no "0" price is shown; the names then take
    // the full width.
    if (e.monthlyMaintenanceFee > 0) {
        auto* fees = new QVBoxLayout;
        fees->setSpacing(2);
        QLabel* fee = AppTypography::bodyMedium().withWeight(700).withColor(label).label(
            DisplayUtils::formatMonthlyFee(e.monthlyMaintenanceFee));
        fee->setObjectName(QStringLiteral("detailElevatorFee"));
        fee->setAlignment(Qt::AlignRight);
        fees->addWidget(fee);
        QLabel* vat = AppTypography::labelSmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("KDV Dahil: ") + DisplayUtils::formatMonthlyFeeWithVAT(e.monthlyMaintenanceFee));
        vat->setAlignment(Qt::AlignRight);
        fees->addWidget(vat);
        first->addLayout(fees);
    }
    column->addLayout(first);
    // The warranty is judged at the moment of drawing, so the chip changes with time only when the
    // page is redrawn.
    const BVR::Chip warranty = BVR::warrantyChip(e, FirmTime::now());
    column->addWidget(BDP::chipRow({{displayName(e.type), QColor(0x61, 0x61, 0x61)},
                                    {DisplayUtils::getDisplayValueForCapacity(e.capacity), QColor(0x61, 0x61, 0x61)},
                                    {DisplayUtils::getDisplayValueForSpeed(e.speed), QColor(0x61, 0x61, 0x61)},
                                    {DisplayUtils::getDisplayValueForStops(e.numberOfStops), QColor(0x61, 0x61, 0x61)},
                                    {warranty.text, warranty.color}}));
    // An elevator outside the maintenance scope remains in the list and is only marked.
    if (!e.includeInMaintenance) {
        QLabel* out = AppTypography::labelSmall().withWeight(600).withColor(QColor(0xE6, 0x51, 0x00)).label(
            QStringLiteral("Bakım kapsamında değil"));
        out->setStyleSheet(QStringLiteral("QLabel { background: #FFF3E0; border-radius: 6px; padding: 4px 8px; }"));
        column->addWidget(out);
    }
    if (e.lastMaintenance) {
        auto* line = new QHBoxLayout;
        auto* calendar = new QLabel;
        calendar->setPixmap(AppIcons::pixmap(QStringLiteral("calendar_today"), QColor(0x9E, 0x9E, 0x9E), 14));
        line->addWidget(calendar);
        // The colour follows needsMaintenance and not the date itself: a date of last week is
        // still bold red if the flag is set, and an old one is green if it is not.
        QLabel* date = (e.needsMaintenance ? AppTypography::bodySmall().withWeight(700).withColor(QColor(0xD3, 0x2F, 0x2F))
                                           : AppTypography::bodySmall().withColor(QColor(0x38, 0x8E, 0x3C)))
                           .label(QStringLiteral("Son Bakım: ") + e.lastMaintenance->toString(QStringLiteral("dd.MM.yyyy")));
        line->addWidget(date, 1);
        column->addLayout(line);
    }
    // A copy, because e refers into m_groups, which the next load replaces while this handler may
    // still be attached. The detail page therefore gets the elevator as it was when the card was
    // drawn, and returning from it does not reload.
    const Elevator elevator = e;
    BDP::onClick(box, this, [this, elevator] {
        push(QStringLiteral("elevator/ElevatorDetailScreen"), {{QStringLiteral("elevator"), NavigationRecords::wrap(elevator)}});
    });
    return box;
}
