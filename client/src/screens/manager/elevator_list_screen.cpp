#include "screens/manager/elevator_list_screen.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/flow_layout.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "components/progress_dialog.h"
#include "components/question_dialog.h"
#include "components/snack_bar.h"
#include "documents/excel_export.h"
#include "documents/pdf_export.h"
#include "documents/qr_label_pdf.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/building.h"
#include "platform/core/file_facilities.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "services/building_service.h"
#include "services/cache/data_cache_service.h"
#include "services/elevator_service.h"
#include "services/periodic_maintenance_service.h"
#include "services/qr_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <limits>

namespace R = ElevatorListRules;

// The copy of the last load, shared by every instance for the process's life.
struct ElevatorListScreen::Cache {
    std::optional<QList<Elevator>> elevators;
    QHash<QString, double> fees;
    QHash<QString, QString> buildingNames;
    QHash<QString, QString> managerNames;
    QHash<QString, QString> managerPhones;
    QHash<QString, bool> periodic;
    QHash<QString, QString> technicians;
    std::optional<QDateTime> time;
    std::optional<QDateTime> periodicLoad;
};

namespace {

const QColor kGrey = QColor::fromRgba(0xFF9E9E9E);

QCoro::Task<QHash<QString, bool>> fetchPeriodicStatus(PeriodicMaintenanceService* service, int month, int year)
{
    const QList<PeriodicMaintenanceConfig> configs = co_await service->getConfigurations();
    co_return R::periodicStatusOf(configs, month, year);
}

QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Bilinmeyen hata");
    }
}

QToolButton* toolButton(const QString& name, const QString& tip)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setFixedSize(36, 36);
    b->setIconSize(QSize(22, 22));
    return b;
}

void drawIconBadge(QPainter* p, const QRect& square, const QColor& badge, const QString& letter)
{
    QPainterPath path;
    path.addRoundedRect(square, 10, 10);
    p->fillPath(path, QColor(AppColors::primary.red(), AppColors::primary.green(), AppColors::primary.blue(), 26));
    p->drawPixmap(square.adjusted(10, 10, -10, -10), AppIcons::pixmap(QStringLiteral("elevator"), AppColors::primary,
                                                                      square.width() - 20));
    const QRect dot(square.right() - 10, square.top() - 6, 18, 18);
    p->setPen(Qt::NoPen);
    p->setBrush(badge);
    p->drawEllipse(dot);
    if (!letter.isEmpty()) {
        QFont f = p->font();
        f.setPixelSize(11);
        f.setBold(true);
        p->setFont(f);
        p->setPen(Qt::white);
        p->drawText(dot, Qt::AlignCenter, letter);
    }
}

void drawTextLine(QPainter* p, const QRect& rect, const QString& text, const QColor& color, int pixelSize,
                  bool bold = false)
{
    QFont f = p->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    p->setFont(f);
    p->setPen(color);
    p->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, rect.width()));
}

QString lastMaintenanceText(const Elevator& e)
{
    return e.lastMaintenance ? e.lastMaintenance->toString(QStringLiteral("dd.MM.yyyy"))
                             : QStringLiteral("Henüz bakım yapılmadı");
}

} // namespace

ElevatorListScreen::Cache& ElevatorListScreen::cache()
{
    static Cache instance;
    return instance;
}

void ElevatorListScreen::clearScreenCache() { cache() = Cache{}; }

void ElevatorListScreen::ageScreenCache(int seconds)
{
    if (cache().time)
        cache().time = cache().time->addSecs(-seconds);
}

bool ElevatorListScreen::hasScreenCache() { return cache().elevators.has_value(); }

void ElevatorListScreen::primeScreenCache(const QList<Elevator>& elevators, const QHash<QString, bool>& periodic,
                                          const QDateTime& time)
{
    clearScreenCache();
    cache().elevators = elevators;
    cache().periodic = periodic;
    cache().time = time;
    cache().periodicLoad = time;
    for (const Elevator& e : elevators)
        cache().fees.insert(e.id, e.monthlyMaintenanceFee);
}

ElevatorListScreen::ElevatorListScreen(ElevatorListDeps deps, std::optional<QString> customerId, bool desktopLayout,
                                       const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_customerId(std::move(customerId))
    , m_desktopLayout(desktopLayout)
{
    setObjectName(QStringLiteral("elevatorListScreen"));
    for (const QString& key : R::columnKeys())
        m_columnVisibility.insert(key, true);

    ListScreenView::Options o;
    o.desktop = m_desktopLayout;
    o.searchHint = QStringLiteral("Asansör ara (İsim, Kimlik No, Bina Adı)...");
    o.searchDebounce = std::chrono::milliseconds(0);
    o.icon = QStringLiteral("elevator");
    o.title = QStringLiteral("Asansörler");
    o.countText = [](int n) { return QStringLiteral("%1 Asansör").arg(n); };
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 asansör yüklendi").arg(shown).arg(total); };
    o.empty = {QStringLiteral("elevator"), QStringLiteral("Asansör Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun asansör bulunamadı.")};
    o.mobileSearchHint = QStringLiteral("Asansör Ara...");
    o.mobileEmpty = QStringLiteral("Asansör bulunamadı");
    o.mobileEmptyFiltered = QStringLiteral("Asansör bulunamadı");
    o.withRefresh = true;
    o.refreshInPanel = true;
    o.actions = {{QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"), [this] { QCoro::connect(exportToPdf(), this, [] {}); }},
                 {QStringLiteral("Excel"), QStringLiteral("table_view"), [this] { QCoro::connect(exportToExcel(), this, [] {}); }},
                 {QStringLiteral("QR Kodları"), QStringLiteral("qr_code"), [this] { QCoro::connect(exportQRCodes(), this, [] {}); }}};
    m_list = new ListScreenView(std::move(o));
    if (m_desktopLayout)
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_list, &ListScreenView::searchChanged, this, [this](const QString& text) { setSearch(text); });
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { QCoro::connect(refreshData(), this, [] {}); });
    connect(m_list, &ListScreenView::resetRequested, this, &ElevatorListScreen::resetFilters);
    connect(m_list, &ListScreenView::modeRequested, this,
            [this](ListScreenView::Mode mode) { setListView(mode != ListScreenView::Mode::grid); });
    connect(m_list, &ListScreenView::nearEnd, this, [this] {
        // The table pages itself; the card grid grows here.
        flushRedraw();
        if (m_isListView || m_displayedCount >= m_shownTotal)
            return;
        m_displayedCount += kPage;
        redraw();
    });
    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, [this] {
            refreshSideTechnicians();
            redraw();
        });

    bindViewState();
    if (m_desktopLayout) {
        m_restoring = true;
        m_state.restore(restoredViewState());
        m_restoring = false;
        m_list->setSearchText(m_filters.search);
        Logger::info(QStringLiteral("ElevatorListScreen: State restored from navigation"));
    }
    refreshSideTechnicians();
    restoreCachedData();
    redraw();
    startLoad(false, m_isShowingCachedData);
}

ElevatorListScreen::~ElevatorListScreen() = default;

QDateTime ElevatorListScreen::now() const { return m_deps.clock ? m_deps.clock() : QDateTime::currentDateTime(); }

void ElevatorListScreen::onFirstFrame()
{
    m_state.applyScroll();
    QCoro::connect(loadTechnicians(), this, [] {});
}

// ------------------------------------------------------------- saved state

void ElevatorListScreen::bindViewState()
{
    m_state.text(QStringLiteral("searchQuery"), m_filters.search);
    m_state.optionalText(QStringLiteral("selectedDistrict"), m_filters.district);
    m_state.optionalText(QStringLiteral("selectedTechnicianId"), m_filters.technicianId);
    m_state.add({QStringLiteral("selectedLabelColor"),
                 [this] { return m_filters.label ? QVariant(int(*m_filters.label)) : QVariant(); },
                 [this](const QVariant& v) {
                     bool ok = false;
                     const int index = v.toInt(&ok);
                     if (!ok || v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::Bool)
                         return false;
                     if (index >= 0 && index <= 3)
                         m_filters.label = static_cast<LabelColor>(index);
                     return true;
                 }});
    m_state.enumeration<ElevatorSort>(QStringLiteral("sortBy"), m_filters.sortBy, R::sortNames(), ElevatorSort::name);
    m_state.enumeration<ElevatorStatusFilter>(QStringLiteral("statusFilter"), m_filters.status, R::statusNames(),
                                              ElevatorStatusFilter::active);
    m_state.enumeration<WarrantyFilter>(QStringLiteral("warrantyFilter"), m_filters.warranty, R::warrantyNames(),
                                        WarrantyFilter::all);
    m_state.enumeration<PeriodicMaintenanceFilter>(QStringLiteral("maintenanceFilter"), m_filters.maintenance,
                                                   R::maintenanceNames(), PeriodicMaintenanceFilter::all);
    m_state.flag(QStringLiteral("isListView"), m_isListView);
    m_state.flag(QStringLiteral("groupByDistrict"), m_groupByDistrict);
    m_state.flag(QStringLiteral("groupByBuilding"), m_groupByBuilding);
    m_state.add({QStringLiteral("columnVisibility"), [this] { return QVariant(m_columnVisibility); },
                 [this](const QVariant& v) {
                     if (v.metaType().id() != QMetaType::QVariantMap)
                         return false;
                     const QVariantMap saved = v.toMap();
                     for (auto it = saved.begin(); it != saved.end(); ++it)
                         if (it.value().metaType().id() != QMetaType::Bool)
                             return false;
                     m_columnVisibility = saved;
                     // Columns added since are shown; a hidden name stays hidden.
                     for (const QString& key : R::columnKeys())
                         if (key != QLatin1String("name") && !m_columnVisibility.contains(key))
                             m_columnVisibility.insert(key, true);
                     return true;
                 }});
    m_state.integer(QStringLiteral("displayedElevatorCount"), m_displayedCount);
    m_state.scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    m_state.flag(QStringLiteral("sortAscending"), m_filters.ascending);
}

QVariantMap ElevatorListScreen::viewState() const { return m_state.save(); }

void ElevatorListScreen::saveState()
{
    if (!m_desktopLayout || m_restoring || !routes() || hasLeft())
        return;
    viewStateChanged();
}

// ------------------------------------------------------------- screen cache

void ElevatorListScreen::restoreCachedData()
{
    const Cache& c = cache();
    if (!c.elevators)
        return;
    m_elevators = *c.elevators;
    m_side.fees = c.fees;
    m_buildingNames = c.buildingNames;
    m_managerNames = c.managerNames;
    m_managerPhones = c.managerPhones;
    m_side.periodicDone = c.periodic;
    m_side.technicianOf = c.technicians;
    m_lastPeriodicStatusLoad = c.periodicLoad;
    updateDistricts();
    m_isLoading = false;
    m_isShowingCachedData = true;
}

void ElevatorListScreen::cacheCurrentData()
{
    Cache& c = cache();
    c.elevators = m_elevators;
    c.fees = m_side.fees;
    c.buildingNames = m_buildingNames;
    c.managerNames = m_managerNames;
    c.managerPhones = m_managerPhones;
    c.periodic = m_side.periodicDone;
    c.technicians = m_side.technicianOf;
    c.time = now();
    c.periodicLoad = m_lastPeriodicStatusLoad;
}

void ElevatorListScreen::maybeScheduleSilentRefresh()
{
    if (m_silentRefreshScheduled)
        return;
    m_silentRefreshScheduled = true;
    QPointer<ElevatorListScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        QCoro::connect(self->loadElevators(true, true), self.data(), [self] {
            if (self)
                self->m_silentRefreshScheduled = false;
        });
    });
}

void ElevatorListScreen::updateDistricts()
{
    QSet<QString> seen;
    m_districts.clear();
    for (const Elevator& e : std::as_const(m_elevators))
        if (!seen.contains(e.district)) {
            seen.insert(e.district);
            m_districts.append(e.district);
        }
    std::sort(m_districts.begin(), m_districts.end());
}

// ------------------------------------------------------------------ loading

void ElevatorListScreen::startLoad(bool forceRefresh, bool silent)
{
    QCoro::connect(loadElevators(forceRefresh, silent), this, [] {});
}

QCoro::Task<void> ElevatorListScreen::refreshData()
{
    cache().time.reset();
    co_await loadElevators(true, false);
}

QCoro::Task<void> ElevatorListScreen::loadElevators(bool forceRefresh, bool silent)
{
    QPointer<ElevatorListScreen> self(this);
    const Cache& c = cache();
    const bool cacheValid = c.time && c.time->secsTo(now()) < kCacheSeconds && !forceRefresh;
    if (cacheValid) {
        if (m_elevators.isEmpty() && c.elevators && !c.elevators->isEmpty()) {
            restoreCachedData();
            redraw();
        }
        const bool stale = m_side.periodicDone.isEmpty() || !m_lastPeriodicStatusLoad ||
                           m_lastPeriodicStatusLoad->secsTo(now()) >= kCacheSeconds;
        if (stale && !m_elevators.isEmpty())
            QCoro::connect(loadPeriodicMaintenanceStatuses(m_elevators), this, [] {});
        maybeScheduleSilentRefresh();
        co_return;
    }
    if (!m_deps.elevators || !m_deps.cache)
        co_return; // a list without a backend (the benchmark) shows its copy only
    m_isRefreshing = true;
    if (!silent && m_elevators.isEmpty())
        m_isLoading = true;
    redraw();
    QList<Elevator> fetched;
    std::exception_ptr failure;
    try {
        ++m_backendLoads;
        if (!m_service)
            m_service = std::make_unique<ElevatorService>(*m_deps.cache, *m_deps.elevators);
        if (m_customerId)
            fetched = co_await m_service->getCustomerElevators(*m_customerId);
        else
            fetched = co_await m_service->getElevators();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_isLoading = false;
        m_isRefreshing = false;
        redraw();
        showError(QStringLiteral("Asansörler yüklenirken hata: ") + errorText(failure));
        co_return;
    }
    m_isShowingCachedData = false;
    m_elevators = fetched;
    updateDistricts();
    m_side.periodicDone.clear();
    if (!silent)
        m_isLoading = false;
    redraw();
    cacheCurrentData();
    runSupplementalLoads(fetched);
}

void ElevatorListScreen::runSupplementalLoads(QList<Elevator> elevators)
{
    if (elevators.isEmpty()) {
        m_isRefreshing = false;
        m_isLoading = false;
        redraw();
        return;
    }
    m_isRefreshing = true;
    redraw();
    QCoro::connect(supplementalLoads(std::move(elevators)), this, [] {});
}

QCoro::Task<void> ElevatorListScreen::supplementalLoads(QList<Elevator> elevators)
{
    QPointer<ElevatorListScreen> self(this);
    try {
        co_await loadElevatorCache(elevators);
        if (!self)
            co_return;
        co_await loadPeriodicMaintenanceStatuses(elevators);
        if (!self)
            co_return;
        cacheCurrentData();
    } catch (...) {
        Logger::error(QStringLiteral("ElevatorListScreen: Supplemental data load error"), std::current_exception());
    }
    if (!self)
        co_return;
    m_isRefreshing = false;
    m_isLoading = false;
    redraw();
}

QCoro::Task<void> ElevatorListScreen::loadElevatorCache(QList<Elevator> elevators)
{
    QPointer<ElevatorListScreen> self(this);
    QList<Building> buildings;
    try {
        buildings = co_await m_deps.buildings->getBuildings();
    } catch (...) {
        Logger::error(QStringLiteral("Error loading elevator cache"), std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    QHash<QString, const Building*> byId;
    for (const Building& b : buildings)
        byId.insert(b.id, &b);
    QHash<QString, QString> technicians;
    // Batches of 20; the work of one elevator is a few look-ups.
    for (qsizetype start = 0; start < elevators.size(); start += 20) {
        for (qsizetype i = start; i < std::min<qsizetype>(start + 20, elevators.size()); ++i) {
            const Elevator& e = elevators[i];
            m_side.fees.insert(e.id, e.monthlyMaintenanceFee);
            const Building* b = byId.value(e.buildingId);
            if (!b)
                continue;
            m_buildingNames.insert(b->id, b->name);
            if (!b->primaryTechnicianId.isEmpty())
                technicians.insert(e.id, b->primaryTechnicianId);
            if (b->manager) {
                m_managerNames.insert(b->id, b->manager->fullName);
                m_managerPhones.insert(b->id, b->manager->phone);
            }
        }
    }
    if (!technicians.isEmpty())
        m_side.technicianOf = technicians;
    redraw();
}

QCoro::Task<void> ElevatorListScreen::loadPeriodicMaintenanceStatuses(QList<Elevator> elevators)
{
    QPointer<ElevatorListScreen> self(this);
    if (elevators.isEmpty()) {
        m_side.periodicDone.clear();
        m_side.periodicLoading = false;
        redraw();
        co_return;
    }
    const QDate today = now().date();
    const QString key = QStringLiteral("periodic_maintenance_status_%1_%2").arg(today.year()).arg(today.month());
    m_side.periodicLoading = true;
    redraw();
    try {
        PeriodicMaintenanceService* service = m_deps.periodic;
        const int month = today.month();
        const int year = today.year();
        const QHash<QString, bool> firm = co_await m_deps.cache->getOrFetch<QHash<QString, bool>>(
            key, [service, month, year] { return fetchPeriodicStatus(service, month, year); },
            std::chrono::seconds(120));
        if (!self)
            co_return;
        QHash<QString, bool> result;
        for (const Elevator& e : elevators)
            result.insert(e.id, firm.value(e.id, false));
        m_side.periodicDone = result;
        m_lastPeriodicStatusLoad = now();
    } catch (...) {
        if (!self)
            co_return;
        Logger::error(QStringLiteral("ElevatorListScreen: Error loading periodic maintenance statuses"),
                      std::current_exception());
        m_side.periodicDone.clear();
    }
    m_side.periodicLoading = false;
    redraw();
}

QCoro::Task<void> ElevatorListScreen::loadTechnicians()
{
    TechnicianProvider* provider = m_deps.technicians;
    if (!provider || (!m_side.technicianOf.isEmpty() && provider->isLoaded()))
        co_return;
    QPointer<ElevatorListScreen> self(this);
    m_isLoadingTechnicians = true;
    redraw();
    try {
        if (!provider->isLoaded())
            co_await provider->loadTechnicians(false);
        if (!self)
            co_return;
        co_await buildElevatorTechnicianMapping();
        if (!self)
            co_return;
        refreshSideTechnicians();
    } catch (...) {
        if (!self)
            co_return;
        Logger::error(QStringLiteral("ElevatorListScreen - Error loading technicians"), std::current_exception());
        showError(QStringLiteral("Teknisyenler yüklenirken hata: ") + errorText(std::current_exception()));
    }
    m_isLoadingTechnicians = false;
    redraw();
}

QCoro::Task<void> ElevatorListScreen::buildElevatorTechnicianMapping()
{
    QPointer<ElevatorListScreen> self(this);
    QStringList ids;
    QSet<QString> seen;
    for (const Elevator& e : std::as_const(m_elevators))
        if (!seen.contains(e.buildingId)) {
            seen.insert(e.buildingId);
            ids.append(e.buildingId);
        }
    try {
        const QList<Building> buildings = co_await m_deps.buildings->getBuildingsByIds(ids);
        if (!self)
            co_return;
        QHash<QString, QString> map;
        for (const Elevator& e : std::as_const(m_elevators)) {
            const auto found = std::find_if(buildings.begin(), buildings.end(),
                                            [&e](const Building& b) { return b.id == e.buildingId; });
            if (found == buildings.end()) {
                Logger::error(QStringLiteral("Building not found for elevator %1 (buildingId: %2)").arg(e.name, e.buildingId));
                continue;
            }
            if (!found->primaryTechnicianId.isEmpty())
                map.insert(e.id, found->primaryTechnicianId);
        }
        m_side.technicianOf = map;
        redraw();
    } catch (...) {
        Logger::error(QStringLiteral("Error building elevator-technician mapping"), std::current_exception());
    }
}

void ElevatorListScreen::refreshSideTechnicians()
{
    m_side.activeTechnicians = m_deps.technicians ? m_deps.technicians->activeTechnicians() : QList<Technician>{};
}

// ------------------------------------------------------------------ filters

QList<Elevator> ElevatorListScreen::filteredElevators() const
{
    return R::filterAndSort(m_elevators, m_filters, m_side, now());
}

void ElevatorListScreen::setSearch(const QString& text)
{
    if (text == m_filters.search)
        return;
    m_filters.search = text;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void ElevatorListScreen::chooseDistrict(const std::optional<QString>& district)
{
    m_filters.district = district;
    redraw();
    saveState();
}

void ElevatorListScreen::chooseTechnician(const std::optional<QString>& technicianId)
{
    m_filters.technicianId = technicianId;
    redraw();
    saveState();
}

void ElevatorListScreen::chooseLabel(const std::optional<LabelColor>& label)
{
    m_filters.label = label;
    redraw();
    saveState();
}

void ElevatorListScreen::chooseStatus(ElevatorStatusFilter status)
{
    m_filters.status = status;
    redraw();
    saveState();
}

void ElevatorListScreen::chooseWarranty(WarrantyFilter warranty)
{
    m_filters.warranty = warranty;
    redraw();
    saveState();
}

void ElevatorListScreen::chooseMaintenance(PeriodicMaintenanceFilter maintenance)
{
    m_filters.maintenance = maintenance;
    redraw();
    saveState();
}

void ElevatorListScreen::chooseSort(ElevatorSort sort)
{
    m_filters.sortBy = sort;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void ElevatorListScreen::toggleSortDirection()
{
    m_filters.ascending = !m_filters.ascending;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void ElevatorListScreen::resetFilters()
{
    const bool hadSearch = !m_filters.search.isEmpty();
    m_filters = R::Filters{};
    m_groupByDistrict = false;
    m_groupByBuilding = false;
    m_displayedCount = kPage;
    m_list->cancelPendingSearch();
    m_list->setSearchText(QString());
    redraw();
    if (hadSearch)
        saveState();
}

void ElevatorListScreen::setListView(bool listView)
{
    m_isListView = listView;
    redraw();
}

void ElevatorListScreen::toggleGroupByDistrict()
{
    if (m_groupByDistrict) {
        m_groupByDistrict = false;
    } else {
        m_groupByDistrict = true;
        m_groupByBuilding = false;
    }
    m_displayedCount = kPage;
    redraw();
}

void ElevatorListScreen::toggleGroupByBuilding()
{
    if (m_groupByBuilding) {
        m_groupByBuilding = false;
    } else {
        m_groupByBuilding = true;
        m_groupByDistrict = false;
    }
    m_displayedCount = kPage;
    redraw();
}

void ElevatorListScreen::setColumnVisible(const QString& key, bool visible)
{
    m_columnVisibility.insert(key, visible);
    redraw();
}

void ElevatorListScreen::openElevator(const Elevator& elevator)
{
    if (routes()) {
        routes()->navigateToElevatorDetail(elevator);
        return;
    }
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.detailPage)
        return;
    QPointer<ElevatorListScreen> self(this);
    navigator->push(m_deps.detailPage(elevator), [self](const QVariant&) {
        if (self)
            self->startLoad(false, false);
    });
}

void ElevatorListScreen::handleMenuAction(const QString& value)
{
    if (value == QLatin1String("refresh"))
        QCoro::connect(refreshData(), this, [] {});
    else if (value == QLatin1String("reset_filters"))
        resetFilters();
    else if (value == QLatin1String("print"))
        QCoro::connect(exportToPdf(), this, [] {});
    else if (value == QLatin1String("export"))
        QCoro::connect(exportToExcel(), this, [] {});
}

QComboBox* ElevatorListScreen::filterBox(const QString& name) const { return m_boxes.value(name); }
CommonFilterDropdown* ElevatorListScreen::mobileDropdown(const QString& name) const { return m_dropdowns.value(name); }

// ------------------------------------------------------------------- views

namespace {

QList<RowTableModel<Elevator>::Column> tableColumns(ElevatorListScreen* screen, int month)
{
    const auto side = [screen]() -> const R::SideData& { return screen->side(); };
    using C = RowTableModel<Elevator>::Column;
    QList<C> list;
    for (const R::ColumnSpec& spec : R::columns(month)) {
        TableColumn column{spec.key, spec.title, spec.flex};
        std::function<TableCell(const Elevator&)> cell;
        const QString key = spec.key;
        if (key == "name")
            cell = [](const Elevator& e) { return TableCell::plain(R::displayName(e), QColor(), true); };
        else if (key == "building")
            cell = [](const Elevator& e) { return TableCell::plain(e.buildingName); };
        else if (key == "district")
            cell = [](const Elevator& e) { return TableCell::plain(e.district); };
        else if (key == "serialNumber")
            cell = [](const Elevator& e) { return TableCell::plain(DisplayUtils::getDisplayValue(e.serialNumber)); };
        else if (key == "label")
            cell = [](const Elevator& e) { return TableCell::dot(R::labelWord(e.labelColor), R::labelColor(e.labelColor)); };
        else if (key == "warranty")
            cell = [](const Elevator& e) {
                return TableCell::plain(e.warrantyStatus(), QColor::fromRgba(e.warrantyColor()), true);
            };
        else if (key == "lastMaintenance")
            cell = [](const Elevator& e) {
                return e.lastMaintenance
                           ? TableCell::plain(e.lastMaintenance->toString(QStringLiteral("dd.MM.yy")), QColor::fromRgba(0xFF4CAF50))
                           : TableCell::plain(QStringLiteral("Yok"), QColor::fromRgba(0xFFF44336));
            };
        else if (key == "stops")
            cell = [](const Elevator& e) {
                return TableCell::plain(e.numberOfStops == DisplayUtils::unknownValue ? QStringLiteral("?")
                                                                                       : QString::number(e.numberOfStops));
            };
        else if (key == "fee")
            cell = [side](const Elevator& e) {
                return TableCell::plain(DisplayUtils::formatMonthlyFee(R::feeOf(e, side())), QColor(), true);
            };
        else if (key == "technician")
            cell = [side](const Elevator& e) { return TableCell::plain(R::technicianName(e, side())); };
        else if (key == "periodicMaintenance")
            cell = [side](const Elevator& e) {
                const R::ColouredText t = R::periodicStatus(e.id, side());
                return TableCell::plain(t.text, t.color, true);
            };
        else if (key == "maintenanceMonths") {
            column.ownClick = true;
            cell = [](const Elevator& e) {
                return e.maintenanceMonths
                           ? TableCell::withIcon(QStringLiteral("calendar_month"), R::monthsSummary(e), AppColors::primary)
                           : TableCell::withIcon(QStringLiteral("all_inclusive"), R::monthsSummary(e), kGrey);
            };
        } else if (key == "status")
            cell = [month](const Elevator& e) {
                const R::ColouredText t = R::maintenanceStatus(e, month);
                return TableCell::plain(t.text, t.color, true);
            };
        list.append({column, cell});
    }
    return list;
}

void paintDesktopCard(QPainter* p, const QRect& card, const Elevator& e, int month)
{
    const QRect inner = card.adjusted(16, 16, -16, -16);
    drawIconBadge(p, QRect(inner.left(), inner.top() + 6, 44, 44), R::labelColor(e.labelColor), QString());
    const R::ColouredText status = R::maintenanceStatus(e, month);
    QFont f = p->font();
    f.setPixelSize(11);
    f.setBold(true);
    const int pillWidth = QFontMetrics(f).horizontalAdvance(status.text) + 20;
    const QRect pill(inner.right() - pillWidth, inner.top() + 14, pillWidth, 24);
    QPainterPath path;
    path.addRoundedRect(pill, 12, 12);
    p->fillPath(path, QColor(status.color.red(), status.color.green(), status.color.blue(), 30));
    p->setFont(f);
    p->setPen(status.color);
    p->drawText(pill, Qt::AlignCenter, status.text);
    int y = inner.top() + 62;
    const auto line = [&](const QString& text, const QColor& color, int size, bool bold, int height) {
        drawTextLine(p, QRect(inner.left(), y, inner.width(), height), text, color, size, bold);
        y += height + 4;
    };
    line(R::displayName(e), AppColors::textPrimary, 16, true, 22);
    line(e.buildingName, AppColors::textSecondary, 13, false, 18);
    line(e.province + QStringLiteral("/") + e.district, AppColors::textSecondary, 13, false, 18);
    line(QStringLiteral("Kimlik No: ") + DisplayUtils::getDisplayValue(e.serialNumber), AppColors::textSecondary, 13,
         false, 18);
    line(QStringLiteral("Etiket: ") + R::labelText(e.labelColor), R::labelColor(e.labelColor), 13, false, 18);
    line(lastMaintenanceText(e), e.lastMaintenance ? QColor::fromRgba(0xFF4CAF50) : QColor::fromRgba(0xFFF44336), 13,
         false, 18);
    line(e.warrantyStatus(), QColor::fromRgba(e.warrantyColor()), 13, true, 18);
}

void paintMobileCard(QPainter* p, const QRect& card, const Elevator& e)
{
    const QRect inner = card.adjusted(14, 12, -14, -12);
    drawIconBadge(p, QRect(inner.left(), inner.top() + 8, 48, 48), R::labelColor(e.labelColor), R::labelLetter(e.labelColor));
    const int left = inner.left() + 64;
    const int width = inner.width() - 64 - 24;
    int y = inner.top();
    const auto line = [&](const QString& text, const QColor& color, int size, bool bold, int height) {
        drawTextLine(p, QRect(left, y, width, height), text, color, size, bold);
        y += height;
    };
    line(e.name, AppColors::textPrimary, 15, true, 22);
    line(e.buildingName, AppColors::textSecondary, 12, false, 17);
    line(e.province + QStringLiteral("/") + e.district, AppColors::textSecondary, 12, false, 17);
    line(QStringLiteral("Kimlik No: ") + DisplayUtils::getDisplayValue(e.serialNumber), AppColors::textSecondary, 12,
         false, 17);
    line(QStringLiteral("Son Bakım: ") + lastMaintenanceText(e), AppColors::textSecondary, 12, false, 17);
    line(QStringLiteral("Garanti: ") + e.warrantyStatus(), QColor::fromRgba(e.warrantyColor()), 12, true, 17);
    p->drawPixmap(QRect(inner.right() - 22, card.center().y() - 11, 22, 22),
                  AppIcons::pixmap(QStringLiteral("chevron_right"), kGrey, 22));
}

} // namespace

void ElevatorListScreen::buildDesktop()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    const int month = now().date().month();

    const auto box = [this](const QString& name) {
        auto* b = new QComboBox;
        b->setObjectName(name);
        m_boxes.insert(name, b);
        return b;
    };
    QComboBox* district = box(QStringLiteral("district"));
    connect(district, &QComboBox::activated, this, [this, district](int i) {
        const QVariant v = district->itemData(i);
        chooseDistrict(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    QComboBox* technician = box(QStringLiteral("technician"));
    connect(technician, &QComboBox::activated, this, [this, technician](int i) {
        const QVariant v = technician->itemData(i);
        chooseTechnician(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    QComboBox* label = box(QStringLiteral("label"));
    connect(label, &QComboBox::activated, this, [this, label](int i) {
        const QVariant v = label->itemData(i);
        chooseLabel(v.isValid() ? std::optional<LabelColor>(static_cast<LabelColor>(v.toInt())) : std::nullopt);
    });
    QComboBox* status = box(QStringLiteral("status"));
    connect(status, &QComboBox::activated, this,
            [this, status](int i) { chooseStatus(static_cast<ElevatorStatusFilter>(status->itemData(i).toInt())); });
    QComboBox* warranty = box(QStringLiteral("warranty"));
    connect(warranty, &QComboBox::activated, this,
            [this, warranty](int i) { chooseWarranty(static_cast<WarrantyFilter>(warranty->itemData(i).toInt())); });
    QComboBox* maintenance = box(QStringLiteral("maintenance"));
    connect(maintenance, &QComboBox::activated, this, [this, maintenance](int i) {
        chooseMaintenance(static_cast<PeriodicMaintenanceFilter>(maintenance->itemData(i).toInt()));
    });
    QComboBox* sort = box(QStringLiteral("sort"));
    connect(sort, &QComboBox::activated, this,
            [this, sort](int i) { chooseSort(static_cast<ElevatorSort>(sort->itemData(i).toInt())); });
    m_directionButton = toolButton(QStringLiteral("sortDirection"), QString());
    connect(m_directionButton, &QToolButton::clicked, this, &ElevatorListScreen::toggleSortDirection);
    auto* sortRow = new QWidget;
    sortRow->setCursor(Qt::PointingHandCursor);
    auto* sortLine = new QHBoxLayout(sortRow);
    sortLine->setContentsMargins(0, 0, 0, 0);
    sortLine->setSpacing(8);
    sortLine->addWidget(sort, 1);
    sortLine->addWidget(m_directionButton);
    m_list->setFilters({{QStringLiteral("location_city"), QStringLiteral("İlçe"), district},
                        {QStringLiteral("engineering"), QStringLiteral("Teknisyen"), technician},
                        {QStringLiteral("label"), QStringLiteral("Etiket"), label},
                        {QStringLiteral("toggle_on"), QStringLiteral("Durum"), status},
                        {QStringLiteral("verified_user"), QStringLiteral("Garanti"), warranty},
                        {QStringLiteral("event_available"), QStringLiteral("Periyodik Bakım"), maintenance},
                        {QStringLiteral("sort"), QStringLiteral("Sıralama"), sortRow}});

    m_districtGroup = toolButton(QStringLiteral("groupByDistrict"), QStringLiteral("İlçeye Göre Grupla"));
    connect(m_districtGroup, &QToolButton::clicked, this, &ElevatorListScreen::toggleGroupByDistrict);
    m_buildingGroup = toolButton(QStringLiteral("groupByBuilding"), QStringLiteral("Yapıya Göre Grupla"));
    connect(m_buildingGroup, &QToolButton::clicked, this, &ElevatorListScreen::toggleGroupByBuilding);
    m_columnsButton = toolButton(QStringLiteral("columnVisibility"), QStringLiteral("Sütun Görünürlüğü"));
    m_columnsButton->setIcon(AppIcons::icon(QStringLiteral("view_column"), kGrey, 22));
    connect(m_columnsButton, &QToolButton::clicked, this, [this] { showColumnVisibilityDialog(); });
    m_list->addPanelTool(m_districtGroup);
    m_list->addPanelTool(m_buildingGroup);
    m_list->addPanelTool(m_columnsButton);

    m_tableModel = new RowTableModel<Elevator>(tableColumns(this, month), this);
    m_tableModel->setShowRowNumbers(true);
    m_tableView = new DataTableView(m_tableModel);
    m_tableView->setObjectName(QStringLiteral("elevatorTable"));
    // Copies: what a click opens must not hang on the model's rows, which the
    // next reload or filter replaces.
    connect(m_tableView, &DataTableView::rowClicked, this, [this](int row) {
        const Elevator e = m_tableModel->row(row);
        openElevator(e);
    });
    connect(m_tableView, &DataTableView::cellClicked, this, [this](int row, const QString& key) {
        if (key == QLatin1String("maintenanceMonths")) {
            const Elevator e = m_tableModel->row(row);
            showMaintenanceMonthsDialog(e);
        }
    });
    connect(m_tableModel, &DataTableModel::shownCountChanged, this, [this](int shown, int) { syncShownCount(); (void)shown; });
    m_list->setTable(m_tableView);

    m_gridModel = new RowCardModel<Elevator>([](const Elevator& e) { return e.id; }, this);
    m_gridView = new CardGridView({.cardHeight = 260, .columns = 3, .wideColumns = 4, .wideAbove = 1200}, m_gridModel);
    m_gridView->setObjectName(QStringLiteral("elevatorGrid"));
    m_gridView->setCardPainter([this, month](QPainter* p, const QRect& card, int row, bool) {
        if (const Elevator* e = m_gridModel->rowAt(row))
            paintDesktopCard(p, card, *e, month);
    });
    connect(m_gridView, &CardGridView::cardClicked, this, [this](int row) {
        if (const Elevator* e = m_gridModel->rowAt(row)) {
            const Elevator copy = *e;
            openElevator(copy);
        }
    });
    m_list->setGrid(m_gridView);

    m_grouped = new GroupedTableView;
    m_grouped->setObjectName(QStringLiteral("elevatorGroups"));
    connect(m_grouped, &GroupedTableView::rowClicked, this, [this](int group, int row) {
        if (group < m_groupRows.size() && row < m_groupRows[group].size()) {
            const Elevator e = m_groupRows[group][row];
            openElevator(e);
        }
    });
    m_list->setGrouped(m_grouped);
}

void ElevatorListScreen::buildSmallScreen()
{
    const QList<MenuEntry> menu = AppBarHelper::buildCommonMenuItems(
        {.showRefresh = true, .showResetFilters = true, .showPrint = true, .showExport = true});
    auto* appBar = new AppBarWithActions({.title = QStringLiteral("Asansörler"),
                                          .showBackButton = true,
                                          .menuItems = menu,
                                          .onMenuItemSelected = [this](const QString& key) { handleMenuAction(key); }});
    const auto dropdown = [this](const QString& name, const QString& hint, QList<FilterChoice> items,
                                 std::function<void(const QVariant&)> changed) {
        auto* d = new CommonFilterDropdown({.value = QVariant(), .hint = hint, .items = std::move(items),
                                            .onChanged = std::move(changed)});
        d->setObjectName(name);
        m_dropdowns.insert(name, d);
        return d;
    };
    QList<FilterChoice> labels{{QVariant(), QStringLiteral("Etiket")}};
    for (LabelColor c : R::labelColors())
        labels.append({int(c), R::labelText(c)});
    QList<FilterChoice> statuses, warranties, sorts;
    for (const auto& [v, n] : R::statusNames())
        statuses.append({int(v), R::label(v)});
    for (const auto& [v, n] : R::warrantyNames())
        warranties.append({int(v), R::label(v)});
    for (const auto& [v, n] : R::sortNames())
        sorts.append({int(v), R::label(v)});
    QList<QWidget*> filters{
        dropdown(QStringLiteral("district"), QStringLiteral("İlçe"), {},
                 [this](const QVariant& v) {
                     m_filters.district = v.isValid() && !v.isNull() ? std::optional<QString>(v.toString()) : std::nullopt;
                     redraw();
                 }),
        dropdown(QStringLiteral("label"), QStringLiteral("Etiket"), labels,
                 [this](const QVariant& v) {
                     m_filters.label = v.isValid() && !v.isNull() ? std::optional<LabelColor>(static_cast<LabelColor>(v.toInt()))
                                                                  : std::nullopt;
                     redraw();
                 }),
        dropdown(QStringLiteral("status"), QStringLiteral("Durum"), statuses,
                 [this](const QVariant& v) {
                     if (v.isValid())
                         m_filters.status = static_cast<ElevatorStatusFilter>(v.toInt());
                     redraw();
                 }),
        dropdown(QStringLiteral("warranty"), QStringLiteral("Garanti"), warranties,
                 [this](const QVariant& v) {
                     if (v.isValid())
                         m_filters.warranty = static_cast<WarrantyFilter>(v.toInt());
                     redraw();
                 }),
        dropdown(QStringLiteral("sort"), QStringLiteral("Sıralama"), sorts,
                 [this](const QVariant& v) {
                     if (v.isValid())
                         m_filters.sortBy = static_cast<ElevatorSort>(v.toInt());
                     redraw();
                 }),
        dropdown(QStringLiteral("technician"), QStringLiteral("Teknisyen"), {},
                 [this](const QVariant& v) {
                     m_filters.technicianId = v.isValid() && !v.isNull() ? std::optional<QString>(v.toString()) : std::nullopt;
                     redraw();
                 })};
    m_list->setMobileFilters(filters);
    m_mobileModel = new RowCardModel<Elevator>([](const Elevator& e) { return e.id; }, this);
    m_mobileList = new CardGridView({.cardHeight = 150, .columns = 1, .wideColumns = 1}, m_mobileModel);
    m_mobileList->setObjectName(QStringLiteral("elevatorCards"));
    m_mobileList->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        if (const Elevator* e = m_mobileModel->rowAt(row))
            paintMobileCard(p, card, *e);
    });
    connect(m_mobileList, &CardGridView::cardClicked, this, [this](int row) {
        if (const Elevator* e = m_mobileModel->rowAt(row)) {
            const Elevator copy = *e;
            openElevator(copy);
        }
    });
    m_list->setMobileList(m_mobileList);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, m_list));
}

void ElevatorListScreen::syncShownCount()
{
    // Only the table's own paging counts: a redraw's new rows would otherwise
    // keep an old count that a new filter or sort has just reset.
    if (m_redrawing)
        return;
    if (m_tableModel && m_isListView && !m_groupByBuilding && !m_groupByDistrict) {
        m_displayedCount = std::max(m_displayedCount, m_tableModel->shownLimit());
        m_pagedCount = m_displayedCount;
    }
    ListScreenView::State state = m_list->state();
    if (m_tableModel && state.mode == ListScreenView::Mode::table) {
        state.shown = m_tableModel->shownCount();
        state.hasMore = m_tableModel->hasMore();
        m_list->setState(state);
    }
}

void ElevatorListScreen::fillDesktopFilters()
{
    QList<std::pair<QVariant, QString>> districts{{QVariant(), QStringLiteral("Tüm İlçeler")}};
    QStringList names = m_districts;
    if (m_filters.district && !names.contains(*m_filters.district)) {
        names.append(*m_filters.district);
        std::sort(names.begin(), names.end());
    }
    for (const QString& d : names)
        districts.append({d, d});
    setComboChoices(m_boxes[QStringLiteral("district")], districts,
               m_filters.district ? QVariant(*m_filters.district) : QVariant());
    QList<std::pair<QVariant, QString>> technicians{{QVariant(), QStringLiteral("Tümü")}};
    for (const Technician& t : m_side.activeTechnicians)
        technicians.append({t.id, t.name});
    setComboChoices(m_boxes[QStringLiteral("technician")], technicians,
               m_filters.technicianId ? QVariant(*m_filters.technicianId) : QVariant());
    m_boxes[QStringLiteral("technician")]->setEnabled(!m_isLoadingTechnicians);
    QList<std::pair<QVariant, QString>> labels{{QVariant(), QStringLiteral("Tüm Etiketler")}};
    for (LabelColor c : R::labelColors())
        labels.append({int(c), R::labelText(c)});
    setComboChoices(m_boxes[QStringLiteral("label")], labels, m_filters.label ? QVariant(int(*m_filters.label)) : QVariant());
    QComboBox* labelBox = m_boxes[QStringLiteral("label")];
    for (int i = 1; i < labelBox->count(); ++i)
        labelBox->setItemIcon(i, AppIcons::icon(QStringLiteral("circle"), R::labelColor(static_cast<LabelColor>(labelBox->itemData(i).toInt())), 14));
    QList<std::pair<QVariant, QString>> statuses, warranties, maintenance, sorts;
    for (const auto& [v, n] : R::statusNames())
        statuses.append({int(v), R::label(v)});
    for (const auto& [v, n] : R::warrantyNames())
        warranties.append({int(v), R::label(v)});
    for (const auto& [v, n] : R::maintenanceNames())
        maintenance.append({int(v), R::label(v)});
    for (const auto& [v, n] : R::sortNames())
        sorts.append({int(v), R::label(v)});
    setComboChoices(m_boxes[QStringLiteral("status")], statuses, int(m_filters.status));
    setComboChoices(m_boxes[QStringLiteral("warranty")], warranties, int(m_filters.warranty));
    setComboChoices(m_boxes[QStringLiteral("maintenance")], maintenance, int(m_filters.maintenance));
    setComboChoices(m_boxes[QStringLiteral("sort")], sorts, int(m_filters.sortBy));
    m_directionButton->setIcon(AppIcons::icon(m_filters.ascending ? QStringLiteral("arrow_upward")
                                                                  : QStringLiteral("arrow_downward"),
                                              AppColors::primary, 20));
    m_directionButton->setToolTip(m_filters.ascending ? QStringLiteral("Artan Sıra") : QStringLiteral("Azalan Sıra"));
    m_districtGroup->setIcon(AppIcons::icon(QStringLiteral("location_city"), m_groupByDistrict ? AppColors::primary : kGrey, 22));
    m_buildingGroup->setIcon(AppIcons::icon(QStringLiteral("business"), m_groupByBuilding ? AppColors::primary : kGrey, 22));
    for (QWidget* w : {static_cast<QWidget*>(m_districtGroup), static_cast<QWidget*>(m_buildingGroup),
                       static_cast<QWidget*>(m_columnsButton)})
        w->setVisible(m_isListView);
}

void ElevatorListScreen::fillMobileFilters()
{
    QList<FilterChoice> districts{{QVariant(), QStringLiteral("İlçe")}};
    for (const QString& d : m_districts)
        districts.append({d, d});
    auto* district = m_dropdowns[QStringLiteral("district")];
    district->setItems(districts);
    district->setValue(m_filters.district && m_districts.contains(*m_filters.district) ? QVariant(*m_filters.district)
                                                                                         : QVariant());
    QList<FilterChoice> technicians{{QVariant(), QStringLiteral("Teknisyen")}};
    for (const Technician& t : m_side.activeTechnicians)
        technicians.append({t.id, t.name});
    auto* technician = m_dropdowns[QStringLiteral("technician")];
    technician->setItems(technicians);
    technician->setValue(m_filters.technicianId ? QVariant(*m_filters.technicianId) : QVariant());
    technician->setEnabled(!m_isLoadingTechnicians);
    m_dropdowns[QStringLiteral("label")]->setValue(m_filters.label ? QVariant(int(*m_filters.label)) : QVariant());
    m_dropdowns[QStringLiteral("status")]->setValue(int(m_filters.status));
    m_dropdowns[QStringLiteral("warranty")]->setValue(int(m_filters.warranty));
    m_dropdowns[QStringLiteral("sort")]->setValue(int(m_filters.sortBy));
}

void ElevatorListScreen::redraw()
{
    // Coalesced: one turn's handlers (a restore, a search, a sort, a load's
    // steps) change the state several times; the views are rebuilt once.
    if (m_redrawPending)
        return;
    m_redrawPending = true;
    QMetaObject::invokeMethod(this, &ElevatorListScreen::flushRedraw, Qt::QueuedConnection);
}

void ElevatorListScreen::flushRedraw()
{
    if (!m_redrawPending)
        return;
    m_redrawPending = false;
    redrawNow();
}

void ElevatorListScreen::redrawNow()
{
    // The views hold the loaded list (shared, not copied) and the order of the
    // rows they show; a reload replaces the list without touching theirs.
    const QScopedValueRollback redrawing(m_redrawing, true);
    const QList<Elevator> all = m_elevators;
    std::vector<int> order = R::filterAndSortOrder(all, m_filters, m_side, now());
    const int total = static_cast<int>(order.size());
    m_shownTotal = total;
    ListScreenView::State state;
    state.total = total;
    state.loading = m_isLoading;
    state.refreshing = m_isRefreshing;
    state.filtered = !m_filters.search.isEmpty() || m_filters.district || m_filters.label || m_filters.technicianId;
    if (!m_desktopLayout) {
        m_mobileModel->setRows(all, std::move(order));
        state.shown = total;
        fillMobileFilters();
        m_list->setState(state);
        return;
    }
    const bool grouped = m_isListView && (m_groupByBuilding || m_groupByDistrict);
    state.mode = !m_isListView ? ListScreenView::Mode::grid : grouped ? ListScreenView::Mode::grouped
                                                                        : ListScreenView::Mode::table;
    if (m_displayedCount < m_pagedCount) {
        // Back to the first page (a new filter or sort): back to the top too,
        // or a scroll left at the old end would page every row in again.
        m_list->tableScroll()->verticalScrollBar()->setValue(0);
        m_gridView->verticalScrollBar()->setValue(0);
    }
    m_tableModel->setColumnVisibility(m_columnVisibility);
    if (state.mode == ListScreenView::Mode::table) {
        m_tableModel->setRows(all, std::move(order));
        m_tableModel->setShownLimit(m_displayedCount);
        state.shown = m_tableModel->shownCount();
        state.hasMore = m_tableModel->hasMore();
    } else if (state.mode == ListScreenView::Mode::grid) {
        const int shown = std::min(m_displayedCount, total);
        order.resize(static_cast<std::size_t>(shown));
        m_gridModel->setRows(all, std::move(order), shown < total);
        state.shown = shown;
        state.hasMore = shown < total;
    } else {
        const int month = now().date().month();
        // Every row of every group is built as a table row anyway.
        QList<Elevator> filtered;
        filtered.reserve(total);
        for (int i : order)
            filtered.append(all[i]);
        QList<RowGroup<Elevator>> groups;
        if (m_groupByBuilding)
            groups = groupRows<Elevator>(
                filtered, [](const Elevator& e) { return e.buildingName + QLatin1Char('|') + e.buildingId; },
                [](const QString& key) { return key.section(QLatin1Char('|'), 0, 0); });
        else
            groups = groupRows<Elevator>(filtered, [](const Elevator& e) { return e.district; });
        m_groupRows.clear();
        for (const RowGroup<Elevator>& g : groups)
            m_groupRows.append(g.rows);
        const bool byBuilding = m_groupByBuilding;
        m_grouped->setGroups<Elevator>(
            groups, tableColumns(this, month),
            [byBuilding](const RowGroup<Elevator>& g) {
                const QString count = QStringLiteral("%1 asansör").arg(g.rows.size());
                if (byBuilding)
                    return GroupedTableView::Header{QStringLiteral("business"), g.key.section(QLatin1Char('|'), 0, 0),
                                                    g.rows.first().district, count};
                return GroupedTableView::Header{QStringLiteral("location_city"), g.key, QString(), count};
            },
            m_columnVisibility);
        state.shown = total;
    }
    m_pagedCount = m_displayedCount;
    fillDesktopFilters();
    m_list->setState(state);
    const bool exportsEnabled = !m_isLoading;
    for (QPushButton* b : m_list->actionButtons())
        b->setEnabled(exportsEnabled);
}

// ------------------------------------------------------------------ dialogs

QDialog* ElevatorListScreen::showColumnVisibilityDialog()
{
    QList<TableColumn> specs;
    for (const R::ColumnSpec& c : R::columns(now().date().month()))
        specs.append({c.key, c.title, c.flex});
    QPointer<ElevatorListScreen> self(this);
    auto* dialog = new ColumnChooserDialog(
        QStringLiteral("Sütun Görünürlüğü"), specs, m_columnVisibility,
        [self](const QVariantMap& visibility) {
            if (!self)
                return;
            self->m_columnVisibility = visibility;
            self->redraw();
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

QDialog* ElevatorListScreen::showMaintenanceMonthsDialog(const Elevator& elevator)
{
    static const QStringList monthNames{"Ocak", "Şubat", "Mart",  "Nisan", "Mayıs",  "Haziran",
                                        "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım", "Aralık"};
    auto* dialog = new AppDialog({.title = QStringLiteral("Bakım Ayları"),
                                  .icon = QStringLiteral("calendar_month"),
                                  .iconColor = AppColors::primary,
                                  .width = 350},
                                 this);
    dialog->setObjectName(QStringLiteral("maintenanceMonthsDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
        elevator.name.isEmpty() ? QStringLiteral("Asansör") : elevator.name));
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("monthsPanel"));
    panel->setStyleSheet(QStringLiteral("#monthsPanel { background: #FAFAFA; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(QStringLiteral("Bakım Yapılacak Aylar")));
    const bool withList = elevator.maintenanceMonths && !elevator.maintenanceMonths->isEmpty();
    if (!withList) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("all_inclusive"), AppColors::primary, 20));
        row->addWidget(icon);
        row->addWidget(AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(QStringLiteral("Tüm Aylarda Bakım Yapılır")), 1);
        panelColumn->addLayout(row);
    } else {
        // A wrapping row: a fixed grid cut the longer names at this width.
        auto* months = new QWidget;
        auto* flow = new FlowLayout(months, 6, 6);
        for (int m = 1; m <= 12; ++m) {
            auto* chip = new QLabel(monthNames[m - 1]);
            chip->setObjectName(QStringLiteral("month%1").arg(m));
            const bool on = elevator.maintenanceMonths->contains(m);
            chip->setProperty("chosen", on);
            chip->setAlignment(Qt::AlignCenter);
            chip->setStyleSheet(on ? QStringLiteral("background: %1; color: white; font-weight: bold; border-radius: 12px; padding: 4px 8px;")
                                         .arg(AppColors::css(AppColors::primary))
                                   : QStringLiteral("background: #EEEEEE; color: #757575; border-radius: 12px; padding: 4px 8px;"));
            flow->addWidget(chip);
        }
        panelColumn->addWidget(months);
    }
    column->addWidget(panel);
    if (withList) {
        auto* policy = new QFrame;
        policy->setObjectName(QStringLiteral("feePolicyPanel"));
        policy->setStyleSheet(QStringLiteral("#feePolicyPanel { background: #FAFAFA; border: 1px solid #E0E0E0; border-radius: 8px; }"));
        auto* policyColumn = new QVBoxLayout(policy);
        policyColumn->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(
            QStringLiteral("Bakım Dışı Aylarda Ücret Politikası")));
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel;
        const QString p = elevator.offSeasonFeePolicy.value_or(QString());
        icon->setPixmap(AppIcons::pixmap(p == QLatin1String("none")       ? QStringLiteral("money_off")
                                         : p == QLatin1String("discount") ? QStringLiteral("discount")
                                                                          : QStringLiteral("payments"),
                                         AppColors::primary, 20));
        row->addWidget(icon);
        row->addWidget(AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(R::feePolicyText(elevator.offSeasonFeePolicy)), 1);
        policyColumn->addLayout(row);
        if (p == QLatin1String("discount") && elevator.offSeasonDiscountedFee)
            policyColumn->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
                QStringLiteral("İndirimli Ücret: ") + QString::number(*elevator.offSeasonDiscountedFee, 'f', 2) +
                QStringLiteral(" ₺")));
        column->addWidget(policy);
    }
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Kapat"), AppDialog::ActionStyle::text, [dialog] { dialog->accept(); });
    dialog->openAndForget();
    return dialog;
}

// ------------------------------------------------------------------ exports

ProgressDialog* ElevatorListScreen::exportProgress() const { return m_exportDialog.data(); }

QString ElevatorListScreen::filterInfo() const { return R::filterInfo(m_filters, m_side); }

QCoro::Task<void> ElevatorListScreen::exportList(bool excel)
{
    QPointer<ElevatorListScreen> self(this);
    const QList<Elevator> elevators = filteredElevators();
    if (elevators.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Çıktı alınacak asansör bulunamadı"), SnackKind::info, 4000);
        co_return;
    }
    const QString kind = excel ? QStringLiteral("Excel") : QStringLiteral("PDF");
    QPointer<ProgressDialog> progress = ProgressDialog::open(
        this, {.title = excel ? QStringLiteral("Excel Oluşturuluyor") : QStringLiteral("PDF Oluşturuluyor"),
               .unit = QStringLiteral("asansör işlendi")});
    m_exportDialog = progress;
    progress->setTotal(static_cast<int>(elevators.size()));
    progress->setProcessed(0, QStringLiteral("Asansör verileri hazırlanıyor..."));
    try {
        const int month = now().date().month();
        QList<QStringList> rows;
        rows.reserve(elevators.size());
        for (qsizetype i = 0; i < elevators.size(); ++i) {
            if (!progress || progress->isCancelled()) {
                Logger::info(excel ? QStringLiteral("Excel export cancelled by user")
                                   : QStringLiteral("PDF export cancelled by user"));
                co_return;
            }
            try {
                rows.append(R::exportRow(elevators[i], m_side, month));
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("Error processing elevator ") + elevators[i].name, e);
                rows.append(R::errorRow(elevators[i]));
            }
            const int done = static_cast<int>(i + 1);
            if (done % 10 == 0 || done == elevators.size()) {
                progress->setProcessed(done, QStringLiteral("Asansör verileri işleniyor..."));
                co_await ProgressDialog::yield();
                if (!self)
                    co_return;
            }
        }
        if (!progress || progress->isCancelled()) {
            Logger::info(excel ? QStringLiteral("Excel export cancelled by user")
                               : QStringLiteral("PDF export cancelled by user"));
            co_return;
        }
        const QString info = filterInfo();
        const QString stem = R::fileStem(info, now().date());
        progress->setProcessed(static_cast<int>(elevators.size()),
                               excel ? QStringLiteral("Excel dosyası oluşturuluyor...")
                                     : QStringLiteral("PDF dosyası oluşturuluyor..."));
        progress->finish();
        ExportOutcome outcome;
        if (excel) {
            outcome = co_await ExcelExport::exportWithFilePicker(rows, stem, R::excelHeaders(), m_deps.exports);
        } else {
            const QString title = QStringLiteral("Asansörler Listesi") +
                                  (info.isEmpty() ? QString() : QStringLiteral(" (") + info + QStringLiteral(")"));
            QStringList lines{QStringLiteral("Toplam Asansör Sayısı: %1").arg(elevators.size()),
                              QStringLiteral("Rapor Tarihi: ") + now().toString(QStringLiteral("dd.MM.yyyy HH:mm"))};
            if (!info.isEmpty())
                lines.append(QStringLiteral("Filtreler: ") + info);
            outcome = co_await PdfExport::exportLandscapeWithFilePicker(rows, stem, lines, R::pdfHeaders(), title,
                                                                         R::pdfColumnWidths(), m_deps.exports);
        }
        if (!self)
            co_return;
        if (outcome.failed())
            throw AppException(outcome.error);
        if (outcome.written())
            SnackBar::show(this, kind + QStringLiteral(" başarıyla kaydedildi: ") + outcome.path, SnackKind::success);
        else
            SnackBar::show(this, kind + QStringLiteral(" kaydetme iptal edildi"), SnackKind::info, 4000);
    } catch (...) {
        const QString error = errorText(std::current_exception());
        if (progress)
            progress->finish();
        Logger::error(kind + QStringLiteral(" export hatası"), error);
        if (self)
            showError(kind + QStringLiteral(" export hatası: ") + error);
    }
}

QCoro::Task<void> ElevatorListScreen::exportToExcel() { co_await exportList(true); }
QCoro::Task<void> ElevatorListScreen::exportToPdf() { co_await exportList(false); }

QCoro::Task<void> ElevatorListScreen::exportQRCodes()
{
    QPointer<ElevatorListScreen> self(this);
    const bool wasLoading = m_isLoading;
    m_isLoading = true;
    redraw();
    const auto finish = [self, wasLoading] {
        if (!self)
            return;
        self->m_isLoading = wasLoading;
        self->redraw();
    };
    const QList<Elevator> elevators = filteredElevators();
    if (elevators.isEmpty()) {
        SnackBar::show(this, QStringLiteral("QR kodu oluşturulacak asansör bulunamadı"), SnackKind::info, 4000);
        finish();
        co_return;
    }
    const int count = static_cast<int>(elevators.size());
    if (count > kQrConfirmAbove) {
        const Question question{
            .title = QStringLiteral("Çok Sayıda Asansör"),
            .text = QStringLiteral("%1 asansör için QR kod oluşturulacak. Bu işlem birkaç dakika sürebilir. "
                                   "Devam etmek istiyor musunuz?")
                        .arg(count),
            .yes = QStringLiteral("Devam Et")};
        const bool go = co_await askQuestion(this, question); // named: see askQuestion
        if (!self)
            co_return;
        if (!go) {
            finish();
            co_return;
        }
    }
    QPointer<ProgressDialog> progress =
        ProgressDialog::open(this, {.title = QStringLiteral("QR Kodları"), .cancellable = false});
    m_exportDialog = progress;
    progress->setTotal(0);
    progress->setMessage(QStringLiteral("QR kodları oluşturuluyor... (0/%1)").arg(count));
    try {
        const PdfExport::Fonts fonts = QrLabelPdf::loadFonts();
        QList<QrLabelPdf::Page> pages;
        int succeeded = 0;
        int failed = 0;
        for (int i = 0; i < count; ++i) {
            const Elevator& e = elevators[i];
            QrLabelPdf::Page page;
            page.name = e.name;
            page.code = e.elevatorCode && !e.elevatorCode->isEmpty() ? *e.elevatorCode : e.id;
            page.serialNumber = DisplayUtils::getDisplayValue(e.serialNumber);
            page.buildingName = e.buildingName;
            try {
                page.payload = co_await m_deps.qr->generateQRData(e);
                QrLabelPdf::encode(page.payload);
                ++succeeded;
            } catch (...) {
                page.ok = false;
                page.error = errorText(std::current_exception());
                Logger::error(QStringLiteral("QR kod oluşturma hatası - Asansör: ") + e.name, page.error);
                ++failed;
            }
            if (!self)
                co_return;
            pages.append(page);
            const int processed = i + 1;
            if ((processed % 5 == 0 || processed == count) && progress)
                progress->setMessage(QStringLiteral("QR kodları oluşturuluyor... (%1/%2)").arg(processed).arg(count) +
                                     (failed > 0 ? QStringLiteral("\nBaşarısız: %1").arg(failed) : QString()));
        }
        if (progress)
            progress->finish();
        if (succeeded == 0) {
            SnackBar::show(this, QStringLiteral("Hiçbir QR kod oluşturulamadı"), SnackKind::error, 4000);
            finish();
            co_return;
        }
        const QByteArray bytes = QrLabelPdf::compose(pages, fonts);
        const QString fileName = QStringLiteral("Asansor_QR_Kodlari_") + now().toString(QStringLiteral("dd_MM_yyyy_HH_mm"));
        FolderDialog& folders = m_deps.folders ? *m_deps.folders : FolderDialog::shared();
        const std::optional<QString> folder =
            co_await folders.chooseFolder(QStringLiteral("QR kodları PDF kaydetme konumunu seçin"));
        if (!self)
            co_return;
        if (!folder) {
            finish();
            co_return;
        }
        const QString path = *folder + QLatin1Char('/') + fileName + QStringLiteral(".pdf");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw AppException(QStringLiteral("Dosya yazılamadı: ") + path);
        file.close();
        SnackBar::show(this,
                       QStringLiteral("QR kodları PDF başarıyla kaydedildi\nKonum: ") + path +
                           QStringLiteral("\nBaşarılı: %1, Başarısız: %2").arg(succeeded).arg(failed),
                       SnackKind::success, 5000);
        Logger::info(QStringLiteral("QR kodları PDF oluşturuldu: %1 başarılı, %2 hatalı").arg(succeeded).arg(failed));
    } catch (...) {
        const QString error = errorText(std::current_exception());
        Logger::error(QStringLiteral("QR kodları export hatası"), error);
        if (progress)
            progress->finish();
        if (self)
            showError(QStringLiteral("QR kodları oluşturulurken hata: ") + error);
    }
    finish();
}
