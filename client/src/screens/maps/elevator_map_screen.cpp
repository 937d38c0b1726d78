/*
 * Runs the building map: it loads buildings, maintenance summaries and technicians, filters and
 * searches the markers, and keeps the map's view on them. Two stores hold the loaded data, one for
 * buildings and their statuses and one for live technician positions, while the screen keeps the
 * filter choices and the filtered markers. The first frame starts the loading, in a different
 * order for desktop and small screen. Filter changes pass through applyFilters(), which recomputes
 * the markers and redraws. Code that resumes after an await on the technicians first checks that
 * the screen still exists.
 */
#include "screens/maps/elevator_map_screen.h"

#include "layouts/box_layouts.h"
#include "layouts/snack_bar.h"
#include "components/tile_map_view.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/auth_provider.h"
#include "providers/technician_provider.h"
#include "services/technician_location_service.h"
#include "theme/app_colors.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QLineEdit>
#include <QStackedLayout>
#include <QTimer>

namespace {

namespace Rules = BuildingMapRules;

QString mapPrefix(bool desktop)
{
    return desktop ? QStringLiteral("Bina haritası: ") : QStringLiteral("Bina haritası (Mobile): ");
}

} // namespace

ElevatorMapScreen::ElevatorMapScreen(Deps deps, const ScreenContext& context, std::optional<QString> buildingId,
                                     QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps)), m_buildingId(std::move(buildingId))
{
    // The layout is fixed at construction: object name, position store and page frame all depend
    // on it here.
    setObjectName(isDesktop() ? QStringLiteral("elevatorMapScreen") : QStringLiteral("elevatorMapScreenMobile"));
    m_buildings = new BuildingMapStore({.client = m_deps.client, .functions = m_deps.functions}, this);
    m_positions = new TechnicianPositionStore(
        {.client = m_deps.client, .realtime = m_deps.realtime, .supervisor = m_deps.supervisor}, isDesktop(), this);
    connect(m_positions, &TechnicianPositionStore::changed, this, &ElevatorMapScreen::refresh);
    auto* outer = Box::column(this, {0, 0, 0, 0});
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("elevatorMapBody"));
    holder->setStyleSheet(QStringLiteral("#elevatorMapBody { background: %1; }").arg(AppColors::background.name()));
    m_views = new QStackedLayout(holder);
    // The order of adding sets the indexes that currentView() reports: 0 is loading, 1 is empty, 2
    // is the map.
    m_views->addWidget(buildLoadingView());
    m_views->addWidget(buildEmptyView());
    m_views->addWidget(buildMapView());
    if (isDesktop()) {
        outer->addWidget(holder);
    } else {
        auto* bar = new CustomAppBar({.title = QStringLiteral("Yapı Haritası")});
        outer->addWidget(new PageScaffold(bar, holder));
    }
    refresh();
}

ElevatorMapScreen::~ElevatorMapScreen() = default;

QString ElevatorMapScreen::channelName() const { return m_positions->channelName(); }

// Gives nullopt without an auth provider or a signed-in user, which checkUserRoleAndLoad() treats
// as a refusal.
std::optional<UserRole> ElevatorMapScreen::role() const
{
    if (!m_deps.auth || !m_deps.auth->currentUser())
        return std::nullopt;
    return m_deps.auth->currentUser()->role;
}

QString ElevatorMapScreen::userId() const
{
    return m_deps.auth && m_deps.auth->currentUser() ? m_deps.auth->currentUser()->id : QString();
}

QDateTime ElevatorMapScreen::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

Rules::FilterState ElevatorMapScreen::filters() const
{
    return {isDesktop(), m_buildingStatusFilter, m_selectedDistrict, m_selectedTechnicianId,
            m_periodicMaintenanceFilter, m_buildings->isLoadingStatuses()};
}

int ElevatorMapScreen::currentView() const { return m_views->currentIndex(); }

// ---------------------------------------------------------------- start-up

void ElevatorMapScreen::onFirstFrame()
{
    if (isDesktop())
        initializeDesktop();
    else
        checkUserRoleAndLoad();
}

// Technicians are awaited first, so the position store knows them before tracking starts.
// Buildings follow even if loading the technicians failed, because loadTechnicians() catches its
// errors.
OwnedTask<void> ElevatorMapScreen::initializeDesktop()
{
    QPointer<ElevatorMapScreen> self(this);
    co_await loadTechnicians();
    if (!self)
        co_return;
    startLocationTracking();
    loadBuildings();
}

// Leaves the screen with a message when there is a page to return to, otherwise shows the message
// here.
void ElevatorMapScreen::closeRefused(const QString& message)
{
    PageNavigator* nav = pages();
    if (nav && nav->count() > 1) {
        // Found before the pop, while the indexes still count this page: with three pages the one
        // below has index 1. The message is attached to that page because this one is being
        // removed.
        QWidget* below = nav->widget(nav->count() - 2);
        nav->pop();
        SnackBar::error(below, message, 4000);
    } else {
        showError(message);
    }
}

OwnedTask<void> ElevatorMapScreen::checkUserRoleAndLoad()
{
    if (!role()) {
        closeRefused(QStringLiteral("Kullanıcı bilgisi bulunamadı"));
        co_return;
    }
    if (!isManager() && !isTechnician()) {
        closeRefused(QStringLiteral("Bu ekrana erişim yetkiniz yok"));
        co_return;
    }
    // Not awaited, so the technicians load alongside the buildings and neither delays the other.
    loadBuildings();
    afterFirstFrame();
}

// A technician has his own position sent and a manager starts following the others. Tracking waits
// for the technician list, as on the desktop.
OwnedTask<void> ElevatorMapScreen::afterFirstFrame()
{
    QPointer<ElevatorMapScreen> self(this);
    if (isTechnician() && m_deps.locations)
        m_deps.locations->triggerLocationUpdate(userId());
    co_await loadTechnicians();
    if (!self)
        co_return;
    if (isManager())
        startLocationTracking();
}

// ---------------------------------------------------------------- buildings

OwnedTask<void> ElevatorMapScreen::loadBuildings()
{
    // the store is loading from the call on: the waiting view shows while it reads
    OwnedTask<BuildingMapStore::Outcome> load = m_buildings->load(isDesktop(), role(), m_buildingId);
    refresh();
    const BuildingMapStore::Outcome outcome = co_await load;
    // Any result other than shown ends here, so statuses are not requested. Only failed brings up
    // an error.
    if (outcome != BuildingMapStore::Outcome::shown) {
        refresh();
        if (outcome == BuildingMapStore::Outcome::failed)
            showError(QStringLiteral("Binalar yüklenirken bir hata oluştu: ") + m_buildings->failure());
        co_return;
    }
    if (isDesktop()) {
        applyFilters();
    } else {
        // The small screen first shows all loaded markers, and the filters apply once the statuses
        // have arrived.
        m_filteredMarkers = m_buildings->markers();
        refresh();
    }
    // The timer is tied to this screen and is dropped if the screen is destroyed first. On the
    // small screen a focused building takes precedence over fitting all markers.
    QTimer::singleShot(Rules::kFitDelayMs, this, [this] {
        if (!isDesktop() && m_buildings->focused())
            focusOnBuilding(*m_buildings->focused());
        else
            fitBounds();
    });
    loadMaintenanceStatuses();
}

OwnedTask<void> ElevatorMapScreen::loadMaintenanceStatuses()
{
    if (m_buildings->markers().isEmpty())
        co_return;
    OwnedTask<bool> load = m_buildings->loadStatuses(isDesktop());
    refreshFilterCard();
    // the markers carry their summaries now
    if (co_await load)
        applyFilters(isDesktop());
    else
        refreshFilterCard();
}

// Filters the store's full list each time and not the previous result, so loosening a filter
// brings markers back. The desktop refits whenever there is something to show, the small screen
// only when asked.
void ElevatorMapScreen::applyFilters(bool shouldFitBounds)
{
    m_filteredMarkers = Rules::applyFilters(m_buildings->markers(), filters(), m_buildings->statuses());
    const bool anything = !m_filteredMarkers.isEmpty() || (m_showTechnicians && !m_positions->markers().isEmpty());
    if (anything && (isDesktop() || shouldFitBounds))
        scheduleFit();
    // The desktop search runs over the filtered markers, so open results would be out of date
    // after a filter change.
    if (isDesktop() && m_showSearchResults && !m_searchField->text().isEmpty())
        performSearch(m_searchField->text());
    refresh();
}

void ElevatorMapScreen::scheduleFit()
{
    QTimer::singleShot(Rules::kFitDelayMs, this, [this] { fitBounds(); });
}

void ElevatorMapScreen::fitBounds()
{
    QList<GeoPoint> points;
    for (const BuildingMapMarker& m : m_filteredMarkers)
        points.append({m.latitude, m.longitude});
    // Technician positions widen the view only on the desktop, and only while they are shown.
    if (isDesktop() && m_showTechnicians)
        for (const TechnicianLocationMarker& t : m_positions->markers())
            points.append({t.latitude, t.longitude});
    m_map->fitBounds(points, isDesktop() ? 100 : 50);
}

void ElevatorMapScreen::focusOnBuilding(const BuildingMapMarker& marker)
{
    m_map->moveTo({marker.latitude, marker.longitude}, 15);
}

// ---------------------------------------------------------------- filters and search

void ElevatorMapScreen::setStatusFilter(BuildingMapRules::BuildingStatusFilter value)
{
    m_buildingStatusFilter = value;
    applyFilters();
}

void ElevatorMapScreen::setDistrict(const std::optional<QString>& district)
{
    m_selectedDistrict = district;
    applyFilters();
}

void ElevatorMapScreen::setTechnicianFilter(const std::optional<QString>& technicianId)
{
    m_selectedTechnicianId = technicianId;
    applyFilters();
}

void ElevatorMapScreen::setPeriodicFilter(BuildingMapRules::PeriodicMaintenanceFilter value)
{
    m_periodicMaintenanceFilter = value;
    applyFilters();
}

void ElevatorMapScreen::setShowTechnicians(bool show)
{
    m_showTechnicians = show;
    refresh();
    fitBounds();
}

// Returns the filters to their defaults and applies them once. The building status is reset only
// on the desktop, so the small screen keeps its value.
void ElevatorMapScreen::clearFilters()
{
    m_selectedDistrict.reset();
    m_selectedTechnicianId.reset();
    m_periodicMaintenanceFilter = BuildingMapRules::PeriodicMaintenanceFilter::all;
    if (isDesktop())
        m_buildingStatusFilter = BuildingMapRules::BuildingStatusFilter::active;
    m_showTechnicians = true;
    applyFilters();
}

void ElevatorMapScreen::toggleFilterPanel()
{
    m_isFilterPanelExpanded = !m_isFilterPanelExpanded;
    refreshFilterCard();
    placeOverlays();
}

// Closing the search also drops its text and results, so it opens empty the next time.
void ElevatorMapScreen::toggleSearch()
{
    m_showSearchResults = !m_showSearchResults;
    if (!m_showSearchResults) {
        m_searchField->clear();
        m_searchResults.clear();
    }
    refreshSearchBox();
    if (m_showSearchResults)
        m_searchField->setFocus();
}

void ElevatorMapScreen::performSearch(const QString& text)
{
    // Text made up only of spaces counts as empty and closes the result list.
    if (text.trimmed().isEmpty()) {
        m_searchResults.clear();
        m_showSearchResults = false;
    } else {
        m_searchResults = Rules::search(isDesktop() ? m_filteredMarkers : m_buildings->markers(), text);
        m_showSearchResults = true;
    }
    refreshSearchBox();
}

void ElevatorMapScreen::onSearchResultTapped(const BuildingMapMarker& marker)
{
    m_showSearchResults = false;
    {
        // Clearing the field would otherwise emit its change signals to whatever listens to the
        // field. The inner scope lifts the block before the box is refreshed.
        const QSignalBlocker block(m_searchField);
        m_searchField->clear();
    }
    refreshSearchBox();
    m_map->moveTo({marker.latitude, marker.longitude}, 15);
    // The map moves first and the tap is handled half a second later. The marker is captured by
    // value because the reference may not last that long.
    QTimer::singleShot(500, this, [this, marker] { onMarkerTapped(marker); });
}

// ---------------------------------------------------------------- technicians

OwnedTask<void> ElevatorMapScreen::loadTechnicians()
{
    if (!m_deps.technicians)
        co_return;
    QPointer<ElevatorMapScreen> self(this);
    m_isLoadingTechnicians = true;
    refreshFilterCard();
    try {
        // A list the provider already holds is reused without another request.
        if (!m_deps.technicians->isLoaded())
            co_await m_deps.technicians->loadTechnicians(false);
        if (!self)
            co_return;
        QList<Technician> active;
        for (const Technician& t : m_deps.technicians->technicians())
            if (t.isActive)
                active.append(t);
        // The screen and the position store receive the same list, with inactive technicians left
        // out. After a failure both keep what they had.
        m_technicians = active;
        m_positions->setKnownTechnicians(active);
    } catch (...) {
        Logger::error(mapPrefix(isDesktop()) + QStringLiteral("Teknisyenler yüklenirken hata"), std::current_exception());
        if (!self)
            co_return;
    }
    // Reached after success and failure alike, so the filter card does not stay in its loading
    // state.
    m_isLoadingTechnicians = false;
    refreshFilterCard();
}

// Does nothing unless the user is a manager and a realtime connection was supplied, so callers
// need not check the latter.
void ElevatorMapScreen::startLocationTracking()
{
    if (!isManager() || !m_deps.realtime)
        return;
    m_positions->startTracking();
}

void ElevatorMapScreen::handleLocationUpdate(const QJsonObject& row) { m_positions->takeUpdate(row); }
