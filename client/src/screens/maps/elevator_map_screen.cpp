#include "screens/maps/elevator_map_screen.h"

#include "components/app_dialog.h"
#include "components/bottom_sheet.h"
#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "components/tile_map_view.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "navigation/navigation_record.h"
#include "providers/auth_provider.h"
#include "screens/maps/map_view_parts.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/core/realtime_change_channels.h"
#include "services/edge_function_service.h"
#include "services/maps/map_utils.h"
#include "services/realtime_connection_manager.h"
#include "services/technician_location_service.h"
#include "platform/core/file_facilities.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/date_formatter.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "theme/shades.h"

#include <QComboBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

namespace Rules = BuildingMapRules;

const QString kMapEmptyTitle = QStringLiteral("Koordinatları Doğrulanmış Bina Bulunamadı");
const QString kMapNoConfirmed = QStringLiteral("Koordinatları doğrulanmış bina bulunamadı");
const QString kMapUnknownTechnician = QStringLiteral("Bilinmeyen Teknisyen");

QString mapPrefix(bool desktop)
{
    return desktop ? QStringLiteral("Bina haritası: ") : QStringLiteral("Bina haritası (Mobile): ");
}

QPushButton* mapActionButton(const QString& text, const QString& icon, const QColor& color)
{
    auto* b = new QPushButton(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(AppIcons::icon(icon, Qt::white, 18));
    b->setMinimumHeight(40);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                    " padding: 0 14px; font-weight: 600; }")
                         .arg(AppColors::css(color)));
    return b;
}

QString mapErrorText(const std::exception_ptr& e) { return Logger::errorText(e); }

// Request bodies are built outside the coroutines (the compiler mishandles
// literal initialiser lists inside them).
QJsonObject mapActionBody(const QString& action) { return {{"action", action}}; }
QJsonObject mapSummaryBody(const QJsonArray& ids)
{
    return {{"action", "getPeriodicSummaryForBuildings"}, {"data", QJsonObject{{"buildingIds", ids}}}};
}
QJsonObject mapFailureReply(const QString& error) { return {{"success", false}, {"error", error}}; }

} // namespace

ElevatorMapScreen::ElevatorMapScreen(Deps deps, const ScreenContext& context, std::optional<QString> buildingId,
                                     QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps)), m_buildingId(std::move(buildingId))
{
    setObjectName(isDesktop() ? QStringLiteral("elevatorMapScreen") : QStringLiteral("elevatorMapScreenMobile"));
    auto* outer = Box::column(this, {0, 0, 0, 0});
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("elevatorMapBody"));
    holder->setStyleSheet(QStringLiteral("#elevatorMapBody { background: %1; }").arg(AppColors::background.name()));
    m_views = new QStackedLayout(holder);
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

ElevatorMapScreen::~ElevatorMapScreen()
{
    *m_alive = false;
    if (m_locationChannel) {
        m_locationChannel->unsubscribe();
        m_locationChannel.reset();
    }
    // also without a channel of its own (a technician's map): a name not
    // registered is ignored, and the other form's name stays
    if (m_deps.supervisor)
        m_deps.supervisor->unregisterChannel(channelName());
}

QString ElevatorMapScreen::channelName() const
{
    return isDesktop() ? QStringLiteral("technician_locations") : QStringLiteral("technician_locations_mobile");
}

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
            m_periodicMaintenanceFilter, m_isLoadingMaintenance};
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

OwnedTask<void> ElevatorMapScreen::initializeDesktop()
{
    QPointer<ElevatorMapScreen> self(this);
    co_await loadTechnicians();
    if (!self)
        co_return;
    startLocationTracking();
    loadBuildings();
}

void ElevatorMapScreen::closeRefused(const QString& message)
{
    PageNavigator* nav = pages();
    if (nav && nav->count() > 1) {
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
    loadBuildings();
    afterFirstFrame();
}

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
    QPointer<ElevatorMapScreen> self(this);
    m_isLoading = true;
    refresh();
    QList<BuildingMapMarker> markers;
    try {
        if (isDesktop()) {
            const QJsonArray rows = co_await m_deps.client->from(QStringLiteral("buildings"))
                                        .select(QStringLiteral("id, name, address, latitude, longitude, district, "
                                                               "province, is_confirmed, primary_technician_id, is_active"))
                                        .isNotNull(QStringLiteral("latitude"))
                                        .isNotNull(QStringLiteral("longitude"))
                                        .eq(QStringLiteral("is_confirmed"), true)
                                        .order(QStringLiteral("name"), true)
                                        .rows();
            if (!self)
                co_return;
            if (rows.isEmpty()) {
                Logger::warning(kMapNoConfirmed);
                m_isLoading = false;
                refresh();
                co_return;
            }
            for (const QJsonValue& row : rows)
                if (const auto m = Rules::markerFromRow(row.toObject()))
                    markers.append(*m);
            if (markers.isEmpty()) {
                endEmptyLoad(kMapNoConfirmed, true);
                co_return;
            }
            m_center = Rules::meanCenter(markers);
            m_buildingMarkers = markers;
            m_districts = Rules::districts(m_buildingMarkers);
            m_isLoading = false;
            applyFilters();
        } else {
            if (!role()) {
                m_isLoading = false;
                refresh();
                co_return;
            }
            QList<Building> buildings;
            if (isTechnician()) {
                QJsonObject reply;
                try {
                    reply = co_await m_deps.functions->callFunction(QStringLiteral("building-operations"),
                                                                    mapActionBody(QStringLiteral("getAllBuildings")));
                } catch (const std::exception& e) {
                    reply = mapFailureReply(QString::fromUtf8(e.what()));
                }
                if (!self)
                    co_return;
                if (reply.value("success").toBool() && reply.value("buildings").isArray()) {
                    for (const QJsonValue& row : reply.value("buildings").toArray()) {
                        try {
                            const Building b = Building::fromJson(row.toObject());
                            if (b.latitude && b.longitude && b.isConfirmed.value_or(false) && b.isActive)
                                buildings.append(b);
                        } catch (...) {
                        }
                    }
                } else {
                    const QString error = reply.value("error").toString();
                    Logger::warning(QStringLiteral("Bina haritası (Mobile): Edge function başarısız veya veri yok - ") +
                                    (error.isEmpty() ? QStringLiteral("bilinmeyen hata") : error));
                }
            } else if (isManager()) {
                const QJsonArray rows = co_await m_deps.client->from(QStringLiteral("buildings"))
                                            .select(QStringLiteral("*"))
                                            .eq(QStringLiteral("is_active"), true)
                                            .order(QStringLiteral("name"), true)
                                            .rows();
                if (!self)
                    co_return;
                for (const QJsonValue& row : rows)
                    buildings.append(Building::fromJson(row.toObject()));
            } else {
                m_isLoading = false;
                refresh();
                co_return;
            }
            if (buildings.isEmpty()) {
                Logger::warning(QStringLiteral("Bina bulunamadı"));
                m_isLoading = false;
                refresh();
                co_return;
            }
            for (const Building& b : buildings)
                if (const auto m = Rules::markerFromBuilding(b))
                    markers.append(*m);
            if (markers.isEmpty()) {
                endEmptyLoad(kMapNoConfirmed, true);
                co_return;
            }
            m_focused.reset();
            if (m_buildingId)
                for (const BuildingMapMarker& m : markers)
                    if (m.id == *m_buildingId) {
                        m_focused = m;
                        break;
                    }
            m_center = m_focused ? GeoPoint{m_focused->latitude, m_focused->longitude} : *Rules::meanCenter(markers);
            m_buildingMarkers = markers;
            m_filteredMarkers = markers;
            m_isLoading = false;
            m_districts = Rules::districts(m_buildingMarkers);
            refresh();
        }
    } catch (const std::exception& e) {
        Logger::error(isDesktop() ? QStringLiteral("Bina haritası yüklenirken hata")
                                  : QStringLiteral("Bina haritası (Mobile) yüklenirken hata"),
                      e);
        if (!self)
            co_return;
        m_isLoading = false;
        refresh();
        showError(QStringLiteral("Binalar yüklenirken bir hata oluştu: ") + Logger::errorText(e));
        co_return;
    }
    if (m_buildingMarkers.isEmpty())
        co_return;
    QTimer::singleShot(Rules::kFitDelayMs, this, [this] {
        if (!isDesktop() && m_focused)
            focusOnBuilding(*m_focused);
        else
            fitBounds();
    });
    loadMaintenanceStatuses();
}

OwnedTask<void> ElevatorMapScreen::loadMaintenanceStatuses()
{
    if (m_buildingMarkers.isEmpty())
        co_return;
    QPointer<ElevatorMapScreen> self(this);
    m_isLoadingMaintenance = true;
    refreshFilterCard();
    QJsonArray ids;
    for (const BuildingMapMarker& m : m_buildingMarkers)
        ids.append(m.id);
    try {
        const QJsonObject reply =
            co_await m_deps.functions->callFunction(QStringLiteral("building-operations"), mapSummaryBody(ids));
        if (!self)
            co_return;
        if (reply.value("success").toBool() && reply.value("summaries").isObject()) {
            m_maintenanceStatuses = Rules::parseSummaries(reply.value("summaries").toObject());
            m_isLoadingMaintenance = false;
            updateBuildingMarkersWithMaintenance();
            co_return;
        }
    } catch (...) {
        Logger::error(mapPrefix(isDesktop()) + QStringLiteral("Bakım durumları yüklenirken hata"),
                      std::current_exception());
        if (!self)
            co_return;
    }
    m_isLoadingMaintenance = false;
    refreshFilterCard();
}

void ElevatorMapScreen::endEmptyLoad(const QString& warning, bool fallbackCenter)
{
    if (!warning.isEmpty())
        Logger::warning(warning);
    if (fallbackCenter)
        m_center = Rules::kFallbackCenter;
    m_isLoading = false;
    refresh();
}

void ElevatorMapScreen::updateBuildingMarkersWithMaintenance()
{
    m_buildingMarkers = Rules::withMaintenance(m_buildingMarkers, m_maintenanceStatuses);
    applyFilters(isDesktop());
}

void ElevatorMapScreen::applyFilters(bool shouldFitBounds)
{
    m_filteredMarkers = Rules::applyFilters(m_buildingMarkers, filters(), m_maintenanceStatuses);
    const bool anything = !m_filteredMarkers.isEmpty() || (m_showTechnicians && !m_technicianMarkers.isEmpty());
    if (anything && (isDesktop() || shouldFitBounds))
        scheduleFit();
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
    if (isDesktop() && m_showTechnicians)
        for (const TechnicianLocationMarker& t : m_technicianMarkers)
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
    if (text.trimmed().isEmpty()) {
        m_searchResults.clear();
        m_showSearchResults = false;
    } else {
        m_searchResults = Rules::search(isDesktop() ? m_filteredMarkers : m_buildingMarkers, text);
        m_showSearchResults = true;
    }
    refreshSearchBox();
}

void ElevatorMapScreen::onSearchResultTapped(const BuildingMapMarker& marker)
{
    m_showSearchResults = false;
    {
        const QSignalBlocker block(m_searchField);
        m_searchField->clear();
    }
    refreshSearchBox();
    m_map->moveTo({marker.latitude, marker.longitude}, 15);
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
        if (!m_deps.technicians->isLoaded())
            co_await m_deps.technicians->loadTechnicians(false);
        if (!self)
            co_return;
        QList<Technician> active;
        for (const Technician& t : m_deps.technicians->technicians())
            if (t.isActive)
                active.append(t);
        m_technicians = active;
    } catch (...) {
        Logger::error(mapPrefix(isDesktop()) + QStringLiteral("Teknisyenler yüklenirken hata"), std::current_exception());
        if (!self)
            co_return;
    }
    m_isLoadingTechnicians = false;
    refreshFilterCard();
}

void ElevatorMapScreen::startLocationTracking()
{
    if (!isManager() || !m_deps.realtime)
        return;
    PostgresChangesFilter changes;
    changes.table = QStringLiteral("technician_locations");
    QPointer<ElevatorMapScreen> self(this);
    if (m_locationChannel)
        m_locationChannel->unsubscribe();
    m_locationChannel = m_deps.realtime->subscribeToChanges(channelName(), changes, [self](const QJsonObject& payload) {
        if (!self)
            return;
        const QString event = payload.value("eventType").toString();
        if (event == QLatin1String("INSERT") || event == QLatin1String("UPDATE"))
            self->handleLocationUpdate(payload.value("new").toObject());
    });
    if (m_deps.supervisor) {
        const bool desktop = isDesktop();
        m_deps.supervisor->registerChannel(channelName(), [self, desktop] {
            if (!self) {
                Logger::warning(desktop ? QStringLiteral("ElevatorMapScreen: Widget unmounted, skipping technician "
                                                         "locations reconnection")
                                        : QStringLiteral("ElevatorMapScreenMobile: Widget unmounted, skipping technician "
                                                         "locations reconnection"));
                return;
            }
            Logger::info(desktop ? QStringLiteral("Reinitializing technician locations realtime subscription")
                                 : QStringLiteral("Reinitializing technician locations realtime subscription (mobile)"));
            self->startLocationTracking();
        });
    }
    loadTechnicianLocations();
}

OwnedTask<void> ElevatorMapScreen::loadTechnicianLocations()
{
    if (!isDesktop() && !isManager())
        co_return;
    QPointer<ElevatorMapScreen> self(this);
    try {
        const QJsonArray rows = co_await m_deps.client->from(QStringLiteral("technician_locations")).select().rows();
        if (!self)
            co_return;
        if (rows.isEmpty()) {
            m_technicianMarkers.clear();
            refresh();
            co_return;
        }
        if (isDesktop()) {
            QHash<QString, QString> known;
            for (const Technician& t : m_technicians)
                known.insert(t.id, t.name);
            for (const QJsonValue& row : rows) {
                const QString id = row.toObject().value("technician_id").toString();
                if (known.contains(id))
                    m_technicianNames.insert(id, known.value(id));
                else
                    Logger::warning(QStringLiteral("Bina haritası: Teknisyen bulunamadı - ") + id);
            }
        } else {
            QJsonArray ids;
            QSet<QString> seen;
            for (const QJsonValue& row : rows) {
                const QString id = row.toObject().value("technician_id").toString();
                if (!seen.contains(id)) {
                    seen.insert(id);
                    ids.append(id);
                }
            }
            const QJsonArray profiles = co_await m_deps.client->from(QStringLiteral("profiles"))
                                            .select(QStringLiteral("id, name"))
                                            .inList(QStringLiteral("id"), ids)
                                            .rows();
            if (!self)
                co_return;
            for (const QString& id : seen)
                m_technicianNames.insert(id, QStringLiteral("Teknisyen"));
            for (const QJsonValue& p : profiles) {
                const QString name = p.toObject().value("name").toString();
                m_technicianNames.insert(p.toObject().value("id").toString(),
                                         name.isEmpty() ? QStringLiteral("Teknisyen") : name);
            }
        }
        QList<TechnicianLocationMarker> markers;
        for (const QJsonValue& row : rows) {
            const QString id = row.toObject().value("technician_id").toString();
            const auto m = Rules::locationFromRow(row.toObject(), m_technicianNames.value(id, QStringLiteral("Teknisyen")));
            if (!m)
                throw std::runtime_error("Geçersiz konum satırı: " + id.toStdString());
            markers.append(*m);
        }
        m_technicianMarkers = markers;
    } catch (...) {
        Logger::error(mapPrefix(isDesktop()) + QStringLiteral("Teknisyen konumları yüklenirken hata"),
                      std::current_exception());
        Logger::error(mapPrefix(isDesktop()) + QStringLiteral("Stack trace"));
        if (!self)
            co_return;
        m_technicianMarkers.clear();
    }
    refresh();
}

void ElevatorMapScreen::handleLocationUpdate(const QJsonObject& row)
{
    const QString id = row.value("technician_id").toString();
    if (id.isEmpty())
        return;
    QString name = m_technicianNames.value(id, QStringLiteral("Teknisyen"));
    if (!m_technicianNames.contains(id)) {
        if (isDesktop()) {
            for (const Technician& t : m_technicians)
                if (t.id == id) {
                    name = t.name;
                    m_technicianNames.insert(id, name);
                    break;
                }
        } else {
            lookUpTechnicianName(id);
        }
    }
    // A row without readable coordinates or time leaves the list as it was.
    std::optional<TechnicianLocationMarker> marker = Rules::locationFromRow(row, name);
    if (!marker) {
        Logger::warning(QStringLiteral("ElevatorMapScreen: Unreadable technician location update for ") + id);
        return;
    }
    if (!isDesktop())
        marker->accuracy.reset();
    QList<TechnicianLocationMarker> next;
    for (const TechnicianLocationMarker& m : m_technicianMarkers)
        if (m.technicianId != id)
            next.append(m);
    next.append(*marker);
    m_technicianMarkers = next;
    refresh();
}

OwnedTask<void> ElevatorMapScreen::lookUpTechnicianName(QString technicianId)
{
    QPointer<ElevatorMapScreen> self(this);
    try {
        const QJsonArray rows = co_await m_deps.client->from(QStringLiteral("profiles"))
                                    .select(QStringLiteral("name"))
                                    .eq(QStringLiteral("id"), technicianId)
                                    .rows();
        if (!self || rows.isEmpty())
            co_return;
        const QString name = rows.first().toObject().value("name").toString();
        m_technicianNames.insert(technicianId, name.isEmpty() ? QStringLiteral("Teknisyen") : name);
        for (TechnicianLocationMarker& m : m_technicianMarkers)
            if (m.technicianId == technicianId)
                m.name = m_technicianNames.value(technicianId);
        refresh();
    } catch (...) {
        Logger::warning(QStringLiteral("ElevatorMapScreenMobile: Error fetching technician name for realtime update: ") +
                        mapErrorText(std::current_exception()));
    }
}

void ElevatorMapScreen::onTechnicianLocationTapped(const TechnicianLocationMarker& marker)
{
    if (!isDesktop()) {
        auto* sheet = new BottomSheet(this);
        sheet->setObjectName(QStringLiteral("technicianLocationSheet"));
        auto* row = new QHBoxLayout;
        row->addWidget(new IconView(QStringLiteral("person_pin"), Shades::blue500, 28));
        row->addWidget(AppTypography::titleMedium().withWeight(700).label(marker.name), 1);
        auto* close = MapViewParts::iconButton(QStringLiteral("close"), QStringLiteral("sheetClose"));
        connect(close, &QPushButton::clicked, sheet, &QDialog::reject);
        row->addWidget(close);
        sheet->body()->addLayout(row);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->present();
        return;
    }
    QVBoxLayout* rows = nullptr;
    AppDialog* dialog = MapViewParts::dialog(QStringLiteral("technicianLocationDialog"), marker.name,
                                             QStringLiteral("person_pin"), Shades::blue500, 500, this, &rows);
    const auto addRow = [rows](const QString& label, const QString& value) {
        MapViewParts::infoRow(rows, {}, label, value, 120);
    };
    addRow(QStringLiteral("Teknisyen"), marker.name);
    addRow(QStringLiteral("Son Güncelleme"), DateFormatter::getRelativeTime(marker.timestamp, now()));
    addRow(QStringLiteral("Enlem"), QString::number(marker.latitude, 'f', 6));
    addRow(QStringLiteral("Boylam"), QString::number(marker.longitude, 'f', 6));
    if (marker.accuracy)
        addRow(QStringLiteral("Doğruluk"), QString::number(qRound(*marker.accuracy)) + QStringLiteral(" m"));
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    const QString technicianId = marker.technicianId;
    QPointer<RouteProvider> routes = this->routes();
    dialog->addAction(QStringLiteral("Detayları Gör"), AppDialog::ActionStyle::filled, [dialog, routes, technicianId] {
        dialog->accept();
        if (routes)
            routes->navigateToTechnicianDetail(technicianId);
    });
    dialog->openAndForget();
}

// ---------------------------------------------------------------- building details and routes

void ElevatorMapScreen::onMarkerTapped(const BuildingMapMarker& marker)
{
    if (isDesktop()) {
        if (isTechnician())
            openNavigationForBuilding(marker, false);
        else
            showDesktopBuildingDialog(marker);
    } else {
        showMobileBuildingDialog(marker);
    }
}

void ElevatorMapScreen::showDesktopBuildingDialog(const BuildingMapMarker& marker)
{
    QVBoxLayout* rows = nullptr;
    AppDialog* dialog = MapViewParts::dialog(QStringLiteral("buildingMapDialog"), marker.name, QStringLiteral("business"),
                                             AppColors::primary, 500, this, &rows);
    const auto addRow = [rows](const QString& label, const QString& value) {
        MapViewParts::infoRow(rows, {}, label, value, 120);
    };
    addRow(QStringLiteral("Adres"), marker.address);
    addRow(QStringLiteral("İlçe"), marker.district);
    addRow(QStringLiteral("Şehir"), marker.province);
    addRow(QStringLiteral("Enlem"), QString::number(marker.latitude, 'f', 6));
    addRow(QStringLiteral("Boylam"), QString::number(marker.longitude, 'f', 6));
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPointer<ElevatorMapScreen> self(this);
    if (isTechnician()) {
        QPushButton* route = dialog->addAction(QStringLiteral("Rota Çiz"), AppDialog::ActionStyle::filled,
                                               [dialog, self, marker] {
                                                   dialog->accept();
                                                   if (self)
                                                       self->openNavigationForBuilding(marker, true);
                                               });
        route->setIcon(AppIcons::icon(QStringLiteral("directions"), Qt::white, 18));
    } else {
        QPushButton* detail = dialog->addAction(QStringLiteral("Bina Detayları"), AppDialog::ActionStyle::filled,
                                                [dialog, self, id = marker.id] {
                                                    dialog->accept();
                                                    if (self)
                                                        self->navigateToBuildingDetail(id);
                                                });
        detail->setIcon(AppIcons::icon(QStringLiteral("info"), Qt::white, 18));
    }
    dialog->openAndForget();
}

void ElevatorMapScreen::showMobileBuildingDialog(const BuildingMapMarker& marker)
{
    const bool technician = isTechnician();
    QString technicianName = kMapUnknownTechnician;
    for (const Technician& t : m_technicians)
        if (!marker.primaryTechnicianId.isEmpty() && t.id == marker.primaryTechnicianId) {
            technicianName = t.name;
            break;
        }
    QVBoxLayout* rows = nullptr;
    AppDialog* dialog = MapViewParts::dialog(QStringLiteral("buildingMapDialog"), marker.name, QStringLiteral("business"),
                                             AppColors::primary, std::min(400, std::max(300, width() - 32)), this, &rows);
    const auto addRow = [rows](const QString& icon, const QString& label, const QString& value) {
        // "Periyodik Bakım:" needs more than 100 at the theme's type size
        MapViewParts::infoRow(rows, icon, label, value, 120);
    };
    const auto summary = m_maintenanceStatuses.constFind(marker.id);
    addRow(QStringLiteral("location_on"), QStringLiteral("Adres"), marker.address);
    addRow(QStringLiteral("location_city"), QStringLiteral("İlçe"), marker.district);
    addRow(QStringLiteral("map"), QStringLiteral("Şehir"), marker.province);
    addRow(QStringLiteral("person"), QStringLiteral("Teknisyen"), technicianName);
    addRow(QStringLiteral("calendar_today"), QStringLiteral("Periyodik Bakım"),
           Rules::periodicMaintenanceText(summary == m_maintenanceStatuses.constEnd()
                                              ? std::nullopt
                                              : std::optional<MaintenanceSummary>(*summary),
                                          m_isLoadingMaintenance));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    rows->addWidget(divider);
    auto* actions = new QHBoxLayout;
    QPointer<ElevatorMapScreen> self(this);
    if (technician) {
        auto* detail = mapActionButton(QStringLiteral("Detay"), QStringLiteral("info"), AppColors::primary);
        auto* route = mapActionButton(QStringLiteral("Rota"), QStringLiteral("directions"), Shades::green500);
        connect(detail, &QPushButton::clicked, dialog, [dialog, self, id = marker.id] {
            dialog->accept();
            if (self && self->m_deps.page && self->pages())
                if (QWidget* page = self->m_deps.page(QStringLiteral("TechnicianBuildingDetailScreen"),
                                                      {{QStringLiteral("buildingId"), id}}))
                    self->pages()->push(page);
        });
        connect(route, &QPushButton::clicked, dialog, [dialog, self, marker] {
            dialog->accept();
            if (self)
                self->openRouteInGoogleMaps(marker);
        });
        actions->addWidget(detail, 1);
        actions->addWidget(route, 1);
    } else {
        auto* detail = mapActionButton(QStringLiteral("Bina Detayları"), QStringLiteral("info"), AppColors::primary);
        connect(detail, &QPushButton::clicked, dialog, [dialog, self, id = marker.id] {
            dialog->accept();
            if (self)
                self->navigateToBuildingDetail(id);
        });
        actions->addWidget(detail, 1);
    }
    rows->addLayout(actions);
    dialog->openAndForget();
}

OwnedTask<void> ElevatorMapScreen::openNavigationForBuilding(BuildingMapMarker marker, bool fromDialog)
{
    QPointer<ElevatorMapScreen> self(this);
    try {
        co_await MapUtils::openGoogleMapsNavigationWithCoordinates(marker.latitude, marker.longitude);
        if (self)
            self->showSuccess(fromDialog ? QStringLiteral("Harita açıldı") : QStringLiteral("Rota açıldı"));
    } catch (...) {
        const QString text = mapErrorText(std::current_exception());
        Logger::error(fromDialog ? QStringLiteral("Harita açılırken hata") : QStringLiteral("Rota açılırken hata"), text);
        if (self)
            self->showError((fromDialog ? QStringLiteral("Harita açılamadı: ") : QStringLiteral("Rota açılamadı: ")) +
                            text);
    }
}

OwnedTask<void> ElevatorMapScreen::navigateToBuildingDetail(QString buildingId)
{
    QPointer<ElevatorMapScreen> self(this);
    try {
        const std::optional<QJsonObject> row = co_await m_deps.client->from(QStringLiteral("buildings"))
                                                   .select(QStringLiteral("*"))
                                                   .eq(QStringLiteral("id"), buildingId)
                                                   .maybeSingle();
        if (!self)
            co_return;
        if (!row || row->isEmpty()) {
            showError(QStringLiteral("Bina bulunamadı"));
            co_return;
        }
        const Building building = Building::fromJson(*row);
        if (isDesktop()) {
            if (routes())
                routes()->navigateToBuildingDetail(building);
        } else if (m_deps.page && pages()) {
            if (QWidget* page = m_deps.page(QStringLiteral("BuildingDetailScreen"),
                                            {{QStringLiteral("building"), NavigationRecords::wrap(building)},
                                             {QStringLiteral("isDesktop"), false}}))
                pages()->push(page);
        }
    } catch (...) {
        const QString text = mapErrorText(std::current_exception());
        Logger::error(QStringLiteral("Bina detayına gidilirken hata"), text);
        if (self)
            self->showError(QStringLiteral("Bina detayı yüklenirken hata: ") + text);
    }
}

OwnedTask<void> ElevatorMapScreen::openRouteInGoogleMaps(BuildingMapMarker marker)
{
    for (const QUrl& url : Rules::routeLinks(marker.latitude, marker.longitude)) {
        if (UrlOpener::shared().open(url)) {
            showSuccess(marker.name + QStringLiteral(" için rota açıldı"));
            co_return;
        }
    }
    Logger::error(QStringLiteral("ElevatorMapScreenMobile: Error opening Google Maps route"),
                  QStringLiteral("Google Maps açılamadı"));
    showError(QStringLiteral("Google Maps açılırken hata oluştu"));
}
