#include "screens/manager/active_buildings_screen.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "components/progress_dialog.h"
#include "components/snack_bar.h"
#include "documents/excel_export.h"
#include "documents/pdf_export.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/contract.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "services/building_service.h"
#include "services/contract_service.h"
#include "services/edge_function_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace BLR = BuildingListRules;

// The copy of the last load, shared by every instance for the process's life.
struct ActiveBuildingsScreen::Cache {
    std::optional<QList<Building>> buildings;
    std::optional<QHash<QString, double>> fees;
    QHash<QString, int> counts;
    QHash<QString, QString> managerNames;
    QHash<QString, QString> managerPhones;
    std::optional<QDateTime> time;
};

namespace {

const QColor kBuildingGrey = QColor::fromRgba(0xFF9E9E9E);
const QString kBuildingFunction = QStringLiteral("building-operations");

QToolButton* buildingToolButton(const QString& name, const QString& tip)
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

QStringList buildingIdsOf(const QList<Building>& buildings)
{
    QStringList ids;
    ids.reserve(buildings.size());
    for (const Building& b : buildings)
        ids.append(b.id);
    return ids;
}

QJsonObject buildingBatchBody(const QString& action, const QStringList& ids)
{
    return {{QStringLiteral("action"), action},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("buildingIds"), QJsonArray::fromStringList(ids)}}}};
}

void drawBuildingLine(QPainter* p, const QRect& rect, const QString& text, const QColor& color, int size, bool bold = false)
{
    QFont f = p->font();
    f.setPixelSize(size);
    f.setBold(bold);
    p->setFont(f);
    p->setPen(color);
    p->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, rect.width()));
}

void drawBuildingIconLine(QPainter* p, const QRect& rect, const QString& icon, const QString& text, const QColor& color, int size)
{
    p->drawPixmap(QRect(rect.left(), rect.center().y() - 8, 16, 16), AppIcons::pixmap(icon, kBuildingGrey, 16));
    drawBuildingLine(p, rect.adjusted(22, 0, 0, 0), text, color, size);
}

void drawBuildingPill(QPainter* p, const QRect& anchor, const BLR::ColouredText& status)
{
    QFont f = p->font();
    f.setPixelSize(11);
    f.setBold(true);
    const int width = QFontMetrics(f).horizontalAdvance(status.text) + 20;
    const QRect pill(anchor.right() - width, anchor.top(), width, 24);
    QPainterPath path;
    path.addRoundedRect(pill, 12, 12);
    p->fillPath(path, QColor(status.color.red(), status.color.green(), status.color.blue(), 30));
    p->setFont(f);
    p->setPen(status.color);
    p->drawText(pill, Qt::AlignCenter, status.text);
}

void drawBuildingIcon(QPainter* p, const QRect& square)
{
    QPainterPath path;
    path.addRoundedRect(square, 10, 10);
    p->fillPath(path, QColor(AppColors::primary.red(), AppColors::primary.green(), AppColors::primary.blue(), 26));
    p->drawPixmap(square.adjusted(9, 9, -9, -9), AppIcons::pixmap(QStringLiteral("business"), AppColors::primary,
                                                                   square.width() - 18));
}

} // namespace

ActiveBuildingsScreen::Cache& ActiveBuildingsScreen::cache()
{
    static Cache instance;
    return instance;
}

void ActiveBuildingsScreen::clearScreenCache() { cache() = Cache{}; }

void ActiveBuildingsScreen::ageScreenCache(int seconds)
{
    if (cache().time)
        cache().time = cache().time->addSecs(-seconds);
}

bool ActiveBuildingsScreen::hasScreenCache() { return cache().buildings.has_value(); }

ActiveBuildingsScreen::ActiveBuildingsScreen(BuildingListDeps deps, bool desktopLayout, const ScreenContext& context,
                                             std::optional<QString> technicianId, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_desktopLayout(desktopLayout)
    , m_argumentTechnician(std::move(technicianId))
{
    setObjectName(QStringLiteral("activeBuildingsScreen"));
    for (const QString& key : BLR::columnKeys())
        m_columnVisibility.insert(key, true);

    ListScreenView::Options o;
    o.desktop = m_desktopLayout;
    o.searchHint = QStringLiteral("Yapi ara (İsim, Adres, İlçe)...");
    o.searchDebounce = std::chrono::milliseconds(0);
    o.icon = QStringLiteral("business");
    o.title = QStringLiteral("Yapilar");
    o.countText = [](int n) { return QStringLiteral("%1 Yapi").arg(n); };
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 yapi yüklendi").arg(shown).arg(total); };
    o.empty = {QStringLiteral("business"), QStringLiteral("Yapi Bulunamadi"),
               QStringLiteral("Arama kriterlerinize uygun yapi bulunamadı.")};
    o.mobileSearchHint = QStringLiteral("Yapi Ara...");
    o.mobileEmpty = QStringLiteral("Yapi bulunamadı");
    o.mobileEmptyFiltered = QStringLiteral("Yapi bulunamadı\nFiltreleri değiştirerek daha fazla sonuç görebilirsiniz");
    o.actions = {{QStringLiteral("Haritayı Aç"), QStringLiteral("map"), [this] { openMap(); }, true},
                 {QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"), [this] { QCoro::connect(exportToPdf(), this, [] {}); }},
                 {QStringLiteral("Excel"), QStringLiteral("table_view"), [this] { QCoro::connect(exportToExcel(), this, [] {}); }}};
    m_list = new ListScreenView(std::move(o));
    if (m_desktopLayout)
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_list, &ListScreenView::searchChanged, this, [this](const QString& text) { setSearch(text); });
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { QCoro::connect(refreshData(), this, [] {}); });
    connect(m_list, &ListScreenView::resetRequested, this, &ActiveBuildingsScreen::resetFilters);
    connect(m_list, &ListScreenView::modeRequested, this, [this](ListScreenView::Mode mode) {
        setListView(mode != ListScreenView::Mode::grid);
        saveState();
    });
    connect(m_list, &ListScreenView::nearEnd, this, [this] {
        // The table pages itself; the card grid and the small-screen list grow here.
        if ((m_desktopLayout && m_isListView) || m_displayedCount >= filteredBuildings().size())
            return;
        m_displayedCount += kPage;
        redraw();
    });
    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, [this] { redraw(); });

    bindViewState();
    if (m_desktopLayout) {
        const StateReader saved = restoredViewState();
        m_restoring = true;
        if (!m_state.restore(saved))
            Logger::error(QStringLiteral("ActiveBuildingsScreen: Error restoring state"), QStringLiteral("wrong type"));
        m_restoring = false;
        m_list->setSearchText(m_filters.search);
        Logger::info(QStringLiteral("ActiveBuildingsScreen: State restored from navigation"));
    }
    restoreCachedData();
    if (m_deps.buildings) {
        QPointer<ActiveBuildingsScreen> self(this);
        m_deps.buildings->buildingStream().listen(this, [self](const QList<Building>& list) {
            if (self && !self->hasLeft())
                QCoro::connect(self->onBuildingStream(list), self.data(), [] {});
        });
    }
    redraw();
}

ActiveBuildingsScreen::~ActiveBuildingsScreen() = default;

QDateTime ActiveBuildingsScreen::now() const
{
    return m_deps.clock ? m_deps.clock() : QDateTime::currentDateTime();
}

void ActiveBuildingsScreen::onFirstFrame()
{
    std::optional<QString> technician;
    if (m_desktopLayout && routes())
        technician = routes()->selectedTechnicianId();
    if (!technician)
        technician = m_argumentTechnician;
    if (technician && !technician->isEmpty())
        m_filters.technicianId = technician;
    m_state.applyScroll();
    startLoad(false, m_isShowingCachedData);
    QCoro::connect(loadTechnicians(), this, [] {});
}

void ActiveBuildingsScreen::onArgumentsChanged(const QVariantMap&)
{
    if (!m_desktopLayout || !routes())
        return;
    const std::optional<QString> technician = routes()->selectedTechnicianId();
    if (!technician || technician == m_filters.technicianId)
        return;
    // Only a technician of the filter's list is taken; nothing is reloaded.
    const bool known = std::any_of(m_side.technicians.begin(), m_side.technicians.end(),
                                   [&technician](const Technician& t) { return t.id == *technician; });
    m_filters.technicianId = known ? technician : std::nullopt;
    redraw();
}

// ------------------------------------------------------------- saved state

void ActiveBuildingsScreen::bindViewState()
{
    m_state.text(QStringLiteral("searchQuery"), m_filters.search);
    m_state.optionalText(QStringLiteral("selectedDistrict"), m_filters.district);
    m_state.optionalText(QStringLiteral("selectedTechnicianId"), m_filters.technicianId);
    m_state.enumeration<BuildingSort>(QStringLiteral("sortBy"), m_filters.sortBy, BLR::sortNames(), BuildingSort::name);
    m_state.enumeration<BuildingStatusFilter>(QStringLiteral("statusFilter"), m_filters.status, BLR::statusNames(),
                                              BuildingStatusFilter::active);
    m_state.enumeration<PeriodicMaintenanceFilter>(QStringLiteral("maintenanceFilter"), m_filters.maintenance,
                                                   ElevatorListRules::maintenanceNames(), PeriodicMaintenanceFilter::all);
    m_state.flag(QStringLiteral("isListView"), m_isListView);
    m_state.flag(QStringLiteral("groupByDistrict"), m_groupByDistrict);
    m_state.add({QStringLiteral("columnVisibility"), [this] { return QVariant(m_columnVisibility); },
                 [this](const QVariant& v) {
                     if (v.metaType().id() != QMetaType::QVariantMap)
                         return false;
                     const QVariantMap saved = v.toMap();
                     for (auto it = saved.begin(); it != saved.end(); ++it)
                         if (it.value().metaType().id() != QMetaType::Bool)
                             return false;
                     m_columnVisibility = saved;
                     // A column the saved map does not know is shown.
                     for (const QString& key : BLR::columnKeys())
                         if (!m_columnVisibility.contains(key))
                             m_columnVisibility.insert(key, true);
                     return true;
                 }});
    m_state.integer(QStringLiteral("displayedBuildingCount"), m_displayedCount);
    m_state.flag(QStringLiteral("sortAscending"), m_filters.ascending);
    m_state.scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
}

QVariantMap ActiveBuildingsScreen::viewState() const
{
    return m_desktopLayout ? m_state.save() : QVariantMap{};
}

void ActiveBuildingsScreen::saveState()
{
    if (!m_desktopLayout || m_restoring || !routes() || hasLeft())
        return;
    viewStateChanged();
}

// ------------------------------------------------------------- screen cache

void ActiveBuildingsScreen::restoreCachedData()
{
    const Cache& c = cache();
    if (!c.buildings || !c.fees)
        return;
    m_buildings = *c.buildings;
    m_side.fees = *c.fees;
    m_side.elevatorCounts = c.counts;
    m_side.managerNames = c.managerNames;
    m_side.managerPhones = c.managerPhones;
    updateDistricts();
    m_isLoading = false;
    m_isShowingCachedData = true;
    if (!m_buildings.isEmpty())
        QCoro::connect(loadPeriodicMaintenanceSummary(m_buildings), this, [] {});
}

void ActiveBuildingsScreen::cacheCurrentData()
{
    Cache& c = cache();
    c.buildings = m_buildings;
    c.fees = m_side.fees;
    c.counts = m_side.elevatorCounts;
    c.managerNames = m_side.managerNames;
    c.managerPhones = m_side.managerPhones;
    c.time = now();
}

void ActiveBuildingsScreen::updateDistricts() { m_districts = BLR::districtsOf(m_buildings); }

// ------------------------------------------------------------------ loading

void ActiveBuildingsScreen::startLoad(bool forceRefresh, bool silent)
{
    QCoro::connect(loadData(forceRefresh, silent), this, [] {});
}

QCoro::Task<void> ActiveBuildingsScreen::refreshData()
{
    cache().time.reset();
    co_await loadData(true, false);
}

QCoro::Task<void> ActiveBuildingsScreen::loadData(bool forceRefresh, bool silent)
{
    QPointer<ActiveBuildingsScreen> self(this);
    const Cache& c = cache();
    if (!forceRefresh && c.time && c.time->secsTo(now()) < kCacheSeconds) {
        if (!m_buildings.isEmpty())
            QCoro::connect(loadPeriodicMaintenanceSummary(m_buildings), this, [] {});
        co_return;
    }
    if (!m_deps.buildings)
        co_return;
    m_isRefreshing = true;
    if (!silent && m_buildings.isEmpty())
        m_isLoading = true;
    redraw();
    QList<Building> fetched;
    std::exception_ptr failure;
    try {
        if (m_filters.technicianId && !m_filters.technicianId->isEmpty())
            fetched = co_await m_deps.buildings->getActiveBuildingsByTechnician(*m_filters.technicianId);
        else if (m_filters.status == BuildingStatusFilter::active)
            fetched = co_await m_deps.buildings->getActiveBuildings();
        else if (m_filters.status == BuildingStatusFilter::inactive)
            fetched = co_await m_deps.buildings->getBuildingsByStatus(QStringLiteral("inactive"));
        else
            fetched = co_await m_deps.buildings->getBuildings();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || hasLeft())
        co_return;
    if (failure) {
        showError(QStringLiteral("Hata: ") + Logger::errorText(failure));
        if (!silent)
            m_isLoading = false;
        m_isRefreshing = false;
        redraw();
        co_return;
    }
    m_isShowingCachedData = false;
    m_buildings = fetched;
    updateDistricts();
    if (!silent)
        m_isLoading = false;
    redraw();
    cacheCurrentData();
    runSupplementalLoads(fetched);
}

void ActiveBuildingsScreen::runSupplementalLoads(QList<Building> buildings)
{
    if (buildings.isEmpty()) {
        m_isRefreshing = false;
        m_isLoading = false;
        redraw();
        return;
    }
    m_isRefreshing = true;
    redraw();
    QCoro::connect(supplementalLoads(std::move(buildings)), this, [] {});
}

QCoro::Task<void> ActiveBuildingsScreen::supplementalLoads(QList<Building> buildings)
{
    QPointer<ActiveBuildingsScreen> self(this);
    try {
        // Both requests go out at once; the fees and the summary write their own maps.
        QCoro::Task<void> fees = loadBuildingFees(buildings);
        QCoro::Task<void> summary = loadPeriodicMaintenanceSummary(buildings);
        co_await fees;
        co_await summary;
        if (self) {
            redraw();
            cacheCurrentData();
        }
    } catch (...) {
        Logger::error(QStringLiteral("ActiveBuildingsScreen: Supplemental data load error"), std::current_exception());
    }
    if (!self)
        co_return;
    m_isRefreshing = false;
    redraw();
}

QCoro::Task<QHash<QString, QJsonObject>> ActiveBuildingsScreen::fetchBuildingFeeSnapshot(QStringList ids)
{
    QHash<QString, QJsonObject> rows;
    for (qsizetype offset = 0; offset < ids.size(); offset += kBatch) {
        const QStringList batch = ids.mid(offset, kBatch);
        const QJsonObject reply =
            co_await m_deps.functions->callFunction(kBuildingFunction, buildingBatchBody(QStringLiteral("getExportData"), batch));
        if (reply.value(QStringLiteral("success")) != QJsonValue(true) || !reply.value(QStringLiteral("data")).isArray()) {
            Logger::warning(QStringLiteral("ActiveBuildingsScreen: getExportData batch failed (offset: %1, size: %2)")
                                .arg(offset)
                                .arg(batch.size()));
            throw MessageError(QStringLiteral("Failed to fetch export data batch"));
        }
        for (const QJsonValue& v : reply.value(QStringLiteral("data")).toArray()) {
            const QJsonObject row = v.toObject();
            const QString id = row.value(QStringLiteral("buildingId")).toString();
            if (!id.isEmpty())
                rows.insert(id, row);
        }
    }
    co_return rows;
}

QCoro::Task<void> ActiveBuildingsScreen::loadBuildingFees(QList<Building> buildings)
{
    if (buildings.isEmpty() || !m_deps.functions)
        co_return;
    QPointer<ActiveBuildingsScreen> self(this);
    QHash<QString, QJsonObject> snapshot;
    bool failed = false;
    try {
        snapshot = co_await fetchBuildingFeeSnapshot(buildingIdsOf(buildings));
    } catch (...) {
        failed = true;
        if (buildings.size() > kManualFeeLimit)
            Logger::error(QStringLiteral("ActiveBuildingsScreen: Fee snapshot failed, skipping manual calc for %1 buildings")
                              .arg(buildings.size()),
                          std::current_exception());
    }
    if (!self)
        co_return;
    if (failed) {
        if (buildings.size() <= kManualFeeLimit)
            co_await calculateBuildingFeesManually(buildings);
        co_return;
    }
    QList<Building> missing;
    for (const Building& b : std::as_const(buildings)) {
        const auto row = snapshot.constFind(b.id);
        if (row != snapshot.constEnd())
            BLR::applyFeeRow(b.id, *row, m_side);
        else
            missing.append(b);
    }
    if (missing.isEmpty())
        co_return;
    if (missing.size() > kManualFeeLimit) {
        Logger::warning(QStringLiteral("ActiveBuildingsScreen: Skipping manual fee calculation for %1 buildings "
                                       "(threshold: %2)")
                            .arg(missing.size())
                            .arg(kManualFeeLimit));
        co_return;
    }
    co_await calculateBuildingFeesManually(missing);
}

QCoro::Task<void> ActiveBuildingsScreen::calculateBuildingFeesManually(QList<Building> buildings)
{
    QPointer<ActiveBuildingsScreen> self(this);
    for (qsizetype start = 0; start < buildings.size(); start += kManualFeeLimit) {
        std::vector<QCoro::Task<void>> group;
        for (qsizetype i = start; i < std::min<qsizetype>(start + kManualFeeLimit, buildings.size()); ++i)
            group.push_back(calculateOneFee(buildings[i]));
        for (QCoro::Task<void>& task : group)
            co_await task;
        if (!self)
            co_return;
    }
}

QCoro::Task<void> ActiveBuildingsScreen::calculateOneFee(Building building)
{
    QPointer<ActiveBuildingsScreen> self(this);
    double fee = 0;
    int count = 0;
    try {
        const QList<Elevator> elevators = co_await m_deps.buildings->getActiveElevatorsByBuilding(building.id);
        QList<Contract> active;
        if (m_deps.contracts)
            for (const Contract& c : co_await m_deps.contracts->getContractsByBuilding(building.id))
                if (c.status == QLatin1String("active"))
                    active.append(c);
        fee = BLR::calculateTotalPrice(elevators, active);
        count = static_cast<int>(elevators.size());
    } catch (...) {
        fee = 0;
        count = 0;
    }
    if (!self)
        co_return;
    m_side.fees.insert(building.id, fee);
    m_side.elevatorCounts.insert(building.id, count);
    if (building.manager) {
        if (!building.manager->fullName.isEmpty())
            m_side.managerNames.insert(building.id, building.manager->fullName);
        if (!building.manager->phone.isEmpty())
            m_side.managerPhones.insert(building.id, building.manager->phone);
    }
}

QCoro::Task<void> ActiveBuildingsScreen::loadPeriodicMaintenanceSummary(QList<Building> buildings)
{
    if (buildings.isEmpty() || !m_deps.functions)
        co_return;
    if (m_lastPeriodicSummaryLoad && m_lastPeriodicSummaryLoad->secsTo(now()) < kSummarySeconds &&
        !m_side.periodic.isEmpty())
        co_return;
    QPointer<ActiveBuildingsScreen> self(this);
    m_side.periodicLoading = true;
    redraw();
    QHash<QString, BLR::PeriodicCount> base;
    for (const Building& b : std::as_const(buildings))
        base.insert(b.id, {});
    try {
        const QJsonObject reply = co_await m_deps.functions->callFunction(
            kBuildingFunction, buildingBatchBody(QStringLiteral("getPeriodicSummaryForBuildings"), buildingIdsOf(buildings)));
        if (!self)
            co_return;
        const QJsonValue summaries = reply.value(QStringLiteral("summaries"));
        if (reply.value(QStringLiteral("success")) != QJsonValue(true) || !summaries.isObject()) {
            Logger::error(QStringLiteral("ActiveBuildingsScreen: Invalid periodic summary response: ") +
                          QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
            m_side.periodic = base;
        } else {
            const QJsonObject map = summaries.toObject();
            for (auto it = map.begin(); it != map.end(); ++it) {
                if (!it.value().isObject())
                    continue;
                const QJsonObject s = it.value().toObject();
                base.insert(it.key(), {s.value(QStringLiteral("completed")).toInt(), s.value(QStringLiteral("total")).toInt()});
            }
            m_side.periodic = base;
            m_lastPeriodicSummaryLoad = now();
        }
    } catch (...) {
        if (!self)
            co_return;
        Logger::error(QStringLiteral("ActiveBuildingsScreen: Error loading periodic maintenance summary"),
                      std::current_exception());
        m_side.periodic = base;
    }
    m_side.periodicLoading = false;
    redraw();
}

QCoro::Task<void> ActiveBuildingsScreen::loadTechnicians()
{
    TechnicianProvider* provider = m_deps.technicians;
    if (!provider)
        co_return;
    QPointer<ActiveBuildingsScreen> self(this);
    m_isLoadingTechnicians = true;
    redraw();
    try {
        if (!provider->isLoaded())
            co_await provider->loadTechnicians(false);
        if (!self)
            co_return;
        m_side.technicians = provider->activeTechnicians();
        if (m_filters.technicianId) {
            const QString id = *m_filters.technicianId;
            if (std::none_of(m_side.technicians.begin(), m_side.technicians.end(),
                             [&id](const Technician& t) { return t.id == id; }))
                m_filters.technicianId.reset();
        }
    } catch (...) {
        if (!self)
            co_return;
        showError(QStringLiteral("Teknisyenler yüklenirken hata: ") + Logger::errorText(std::current_exception()));
    }
    m_isLoadingTechnicians = false;
    redraw();
}

QCoro::Task<void> ActiveBuildingsScreen::onBuildingStream(QList<Building> buildings)
{
    QPointer<ActiveBuildingsScreen> self(this);
    QSet<QString> known;
    for (const Building& b : std::as_const(m_buildings))
        known.insert(b.id);
    QList<Building> added;
    for (const Building& b : std::as_const(buildings))
        if (!known.contains(b.id))
            added.append(b);
    m_buildings = buildings;
    updateDistricts();
    redraw();
    if (!added.isEmpty()) {
        co_await loadBuildingFees(added);
        if (!self)
            co_return;
        redraw();
    }
    cacheCurrentData();
}

// ------------------------------------------------------------------ filters

QList<Building> ActiveBuildingsScreen::filteredBuildings() const
{
    return BLR::filterAndSort(m_buildings, m_filters, m_side);
}

int ActiveBuildingsScreen::activeFilterCount() const
{
    return (m_filters.district ? 1 : 0) + (m_filters.technicianId ? 1 : 0) +
           (m_filters.status != BuildingStatusFilter::active ? 1 : 0) + (m_filters.search.isEmpty() ? 0 : 1);
}

void ActiveBuildingsScreen::setSearch(const QString& text)
{
    if (text == m_filters.search)
        return;
    m_filters.search = text;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void ActiveBuildingsScreen::chooseDistrict(const std::optional<QString>& district)
{
    m_filters.district = district;
    redraw();
    saveState();
}

void ActiveBuildingsScreen::chooseTechnician(const std::optional<QString>& technicianId)
{
    m_filters.technicianId = technicianId;
    redraw();
    saveState();
}

void ActiveBuildingsScreen::chooseStatus(BuildingStatusFilter status)
{
    m_filters.status = status;
    redraw();
    saveState();
    startLoad(true, false);
}

void ActiveBuildingsScreen::chooseMaintenance(PeriodicMaintenanceFilter maintenance)
{
    m_filters.maintenance = maintenance;
    redraw();
    saveState();
}

void ActiveBuildingsScreen::chooseSort(BuildingSort sort)
{
    m_filters.sortBy = sort;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void ActiveBuildingsScreen::toggleSortDirection()
{
    m_filters.ascending = !m_filters.ascending;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void ActiveBuildingsScreen::resetFilters()
{
    const bool hadSearch = !m_filters.search.isEmpty();
    m_filters = BLR::Filters{};
    m_groupByDistrict = false;
    m_displayedCount = kPage;
    m_list->cancelPendingSearch();
    m_list->setSearchText(QString());
    redraw();
    // The search field's change writes the state; nothing else does here.
    if (hadSearch)
        saveState();
    startLoad(true, false);
}

void ActiveBuildingsScreen::setListView(bool listView)
{
    m_isListView = listView;
    if (m_mobileList) {
        // Small screen: one card a row as a list, two a row as cards.
        CardGridView::Options options = m_mobileList->options();
        options.columns = options.wideColumns = listView ? 1 : 2;
        options.cardHeight = listView ? 104 : 150;
        m_mobileList->setOptions(options);
    }
    redraw();
}

void ActiveBuildingsScreen::toggleGroupByDistrict()
{
    m_groupByDistrict = !m_groupByDistrict;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void ActiveBuildingsScreen::openBuilding(const Building& building)
{
    if (m_desktopLayout && routes()) {
        routes()->navigateToBuildingDetail(building);
        return;
    }
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.detailPage)
        return;
    QPointer<ActiveBuildingsScreen> self(this);
    navigator->push(m_deps.detailPage(building), [self](const QVariant& result) {
        if (self && result.toBool())
            self->startLoad(true, true);
    });
}

void ActiveBuildingsScreen::openMap()
{
    if (m_desktopLayout && routes()) {
        routes()->navigateTo(ManagerRoute::elevatorMap);
        return;
    }
    if (PageNavigator* navigator = pages(); navigator && m_deps.mapPage)
        navigator->push(m_deps.mapPage(), [](const QVariant&) {});
}

void ActiveBuildingsScreen::handleMenuAction(const QString& value)
{
    if (value == QLatin1String("refresh"))
        QCoro::connect(refreshData(), this, [] {});
    else if (value == QLatin1String("reset_filters"))
        resetFilters();
    else if (value == QLatin1String("print"))
        QCoro::connect(exportToPdf(), this, [] {});
    else if (value == QLatin1String("export"))
        QCoro::connect(exportToExcel(), this, [] {});
    else if (value == QLatin1String("map"))
        openMap();
}

// ------------------------------------------------------------------- views

namespace {

QList<RowTableModel<Building>::Column> buildingTableColumns(ActiveBuildingsScreen* screen, int month)
{
    const auto side = [screen]() -> const BLR::SideData& { return screen->side(); };
    using C = RowTableModel<Building>::Column;
    QList<C> list;
    for (const BLR::ColumnSpec& column : BLR::columns(month)) {
        const QString key = column.key;
        std::function<TableCell(const Building&)> cell;
        if (key == "name")
            cell = [](const Building& b) { return TableCell::plain(b.name, QColor(), true); };
        else if (key == "district")
            cell = [](const Building& b) { return TableCell::plain(b.district); };
        else if (key == "address")
            cell = [](const Building& b) { return TableCell::plain(b.address); };
        else if (key == "technician")
            cell = [side](const Building& b) { return TableCell::plain(BLR::technicianName(b, side().technicians)); };
        else if (key == "periodicMaintenance")
            cell = [side](const Building& b) {
                return TableCell::plain(BLR::periodicText(b.id, side()), BLR::periodicColor(b.id, side()), true);
            };
        else if (key == "elevators")
            cell = [side](const Building& b) { return TableCell::plain(QString::number(BLR::activeElevatorCount(b, side()))); };
        else if (key == "fee")
            cell = [side](const Building& b) {
                return TableCell::plain(DisplayUtils::formatMonthlyFee(side().fees.value(b.id, 0)), QColor(), true);
            };
        else if (key == "manager")
            cell = [side](const Building& b) { return TableCell::plain(BLR::managerName(b, side())); };
        else if (key == "phone")
            cell = [side](const Building& b) { return TableCell::plain(BLR::managerPhone(b, side())); };
        else if (key == "createdAt")
            cell = [](const Building& b) { return TableCell::plain(b.createdAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"))); };
        else if (key == "status")
            cell = [](const Building& b) {
                const BLR::ColouredText t = BLR::tableStatus(b);
                return TableCell::plain(t.text, t.color, true);
            };
        list.append({TableColumn{column.key, column.title, column.flex}, cell});
    }
    return list;
}

void paintBuildingCard(QPainter* p, const QRect& card, const Building& b, const BLR::SideData& side,
                      const QList<Technician>& technicians)
{
    const QRect inner = card.adjusted(16, 16, -16, -16);
    drawBuildingIcon(p, QRect(inner.left(), inner.top(), 44, 44));
    drawBuildingPill(p, QRect(inner.left(), inner.top() + 10, inner.width(), 24), BLR::tableStatus(b));
    int y = inner.top() + 56;
    const auto line = [&](const QString& icon, const QString& text, int size, bool bold) {
        const QRect r(inner.left(), y, inner.width(), 22);
        if (icon.isEmpty())
            drawBuildingLine(p, r, text, AppColors::textPrimary, size, bold);
        else
            drawBuildingIconLine(p, r, icon, text, AppColors::textSecondary, size);
        y += 26;
    };
    line(QString(), b.name, 16, true);
    line(QStringLiteral("location_on"), b.district + QStringLiteral("/") + b.province, 13, false);
    line(QStringLiteral("home"), b.address, 13, false);
    line(QStringLiteral("engineering"), BLR::technicianName(b, technicians), 13, false);
    line(QStringLiteral("elevator"), BLR::countWithFee(b, side), 13, false);
}

void paintBuildingTile(QPainter* p, const QRect& card, const Building& b, const BLR::SideData& side, bool listTile)
{
    const QRect inner = card.adjusted(14, 12, -14, -12);
    if (!listTile && card.width() < 260) {
        // A narrow card (two a row on a small screen): the icon and the
        // status above, the texts below over the whole width.
        const BLR::ColouredText status = BLR::badgeStatus(b);
        drawBuildingIcon(p, QRect(inner.left(), inner.top(), 40, 40));
        QFont f = p->font();
        f.setPixelSize(11);
        f.setBold(true);
        const int pillWidth = QFontMetrics(f).horizontalAdvance(status.text) + 16;
        drawBuildingPill(p, QRect(inner.right() - pillWidth, inner.top() + 9, pillWidth, 22), status);
        int y = inner.top() + 48;
        drawBuildingLine(p, QRect(inner.left(), y, inner.width(), 22), b.name, AppColors::textPrimary, 14, true);
        y += 24;
        drawBuildingIconLine(p, QRect(inner.left(), y, inner.width(), 18), QStringLiteral("location_on"), b.district,
                             AppColors::textSecondary, 12);
        y += 20;
        drawBuildingIconLine(p, QRect(inner.left(), y, inner.width(), 18), QStringLiteral("elevator"),
                             BLR::countWithFee(b, side), AppColors::textSecondary, 12);
        return;
    }
    drawBuildingIcon(p, QRect(inner.left(), inner.top() + 4, 44, 44));
    const int left = inner.left() + 58;
    const int width = inner.width() - 58 - 26;
    const BLR::ColouredText status = BLR::badgeStatus(b);
    int y = inner.top();
    drawBuildingLine(p, QRect(left, y, width, 22), b.name, AppColors::textPrimary, 15, true);
    y += 22;
    if (listTile) {
        drawBuildingLine(p, QRect(left, y, width, 18), b.district + QStringLiteral("/") + b.province, AppColors::textSecondary, 12);
        y += 18;
        QString line = BLR::countWithFee(b, side);
        if (b.manager)
            line += QStringLiteral(" • ") + b.manager->fullName;
        drawBuildingLine(p, QRect(left, y, width, 18), line, AppColors::textSecondary, 12);
        y += 20;
    } else {
        drawBuildingIconLine(p, QRect(left, y, width, 18), QStringLiteral("location_on"), b.district, AppColors::textSecondary, 12);
        y += 20;
        drawBuildingIconLine(p, QRect(left, y, width, 18), QStringLiteral("elevator"), BLR::countWithFee(b, side),
                     AppColors::textSecondary, 12);
        y += 22;
    }
    QFont f = p->font();
    f.setPixelSize(11);
    f.setBold(true);
    const int pillWidth = QFontMetrics(f).horizontalAdvance(status.text) + 16;
    drawBuildingPill(p, QRect(left, y, pillWidth, 22), status);
    p->drawPixmap(QRect(inner.right() - 22, card.center().y() - 11, 22, 22),
                  AppIcons::pixmap(QStringLiteral("chevron_right"), kBuildingGrey, 22));
}

} // namespace

void ActiveBuildingsScreen::buildDesktop()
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
    QComboBox* status = box(QStringLiteral("status"));
    connect(status, &QComboBox::activated, this,
            [this, status](int i) { chooseStatus(static_cast<BuildingStatusFilter>(status->itemData(i).toInt())); });
    QComboBox* maintenance = box(QStringLiteral("maintenance"));
    connect(maintenance, &QComboBox::activated, this, [this, maintenance](int i) {
        chooseMaintenance(static_cast<PeriodicMaintenanceFilter>(maintenance->itemData(i).toInt()));
    });
    QComboBox* sort = box(QStringLiteral("sort"));
    connect(sort, &QComboBox::activated, this,
            [this, sort](int i) { chooseSort(static_cast<BuildingSort>(sort->itemData(i).toInt())); });
    m_directionButton = buildingToolButton(QStringLiteral("sortDirection"), QString());
    connect(m_directionButton, &QToolButton::clicked, this, &ActiveBuildingsScreen::toggleSortDirection);
    auto* sortRow = new QWidget;
    auto* sortLine = new QHBoxLayout(sortRow);
    sortLine->setContentsMargins(0, 0, 0, 0);
    sortLine->setSpacing(8);
    sortLine->addWidget(sort, 1);
    sortLine->addWidget(m_directionButton);
    m_list->setFilters({{QStringLiteral("location_on"), QStringLiteral("İlçe"), district},
                        {QStringLiteral("engineering"), QStringLiteral("Teknisyen"), technician},
                        {QStringLiteral("toggle_on"), QStringLiteral("Durum"), status},
                        {QStringLiteral("build"), QStringLiteral("Periyodik Bakım"), maintenance},
                        {QStringLiteral("sort"), QStringLiteral("Siralama"), sortRow}});

    m_groupButton = buildingToolButton(QStringLiteral("groupByDistrict"), QStringLiteral("İlçeye Göre Grupla"));
    connect(m_groupButton, &QToolButton::clicked, this, &ActiveBuildingsScreen::toggleGroupByDistrict);
    m_columnsButton = buildingToolButton(QStringLiteral("columnVisibility"), QStringLiteral("Sütun Görünürlüğü"));
    m_columnsButton->setIcon(AppIcons::icon(QStringLiteral("view_column"), kBuildingGrey, 22));
    connect(m_columnsButton, &QToolButton::clicked, this, [this] { showColumnVisibilityDialog(); });
    m_list->addPanelTool(m_groupButton);
    m_list->addPanelTool(m_columnsButton);

    m_tableModel = new RowTableModel<Building>(buildingTableColumns(this, month), this);
    m_tableModel->setShowRowNumbers(true);
    m_tableView = new DataTableView(m_tableModel);
    m_tableView->setObjectName(QStringLiteral("buildingTable"));
    connect(m_tableView, &DataTableView::rowClicked, this, [this](int row) { openBuilding(m_tableModel->row(row)); });
    connect(m_tableModel, &DataTableModel::shownCountChanged, this, [this](int, int) { syncShownCount(); });
    m_list->setTable(m_tableView);

    m_gridModel = new RowCardModel<Building>([](const Building& b) { return b.id; }, this);
    m_gridView = new CardGridView({.cardHeight = 220, .columns = 3, .wideColumns = 4, .wideAbove = 1200}, m_gridModel);
    m_gridView->setObjectName(QStringLiteral("buildingGrid"));
    m_gridView->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        if (const Building* b = m_gridModel->rowAt(row))
            paintBuildingCard(p, card, *b, m_side,
                             m_deps.technicians ? m_deps.technicians->technicians() : m_side.technicians);
    });
    connect(m_gridView, &CardGridView::cardClicked, this, [this](int row) {
        const Building* b = m_gridModel->rowAt(row);
        if (b && routes())
            routes()->navigateToBuildingDetail(*b);
    });
    m_list->setGrid(m_gridView);

    m_grouped = new GroupedTableView;
    m_grouped->setObjectName(QStringLiteral("buildingGroups"));
    connect(m_grouped, &GroupedTableView::rowClicked, this, [this](int group, int row) {
        if (group < m_groupRows.size() && row < m_groupRows[group].size())
            openBuilding(m_groupRows[group][row]);
    });
    m_list->setGrouped(m_grouped);
}

void ActiveBuildingsScreen::buildSmallScreen()
{
    const QList<MenuEntry> menu = AppBarHelper::buildCommonMenuItems(
        {.showRefresh = true, .showResetFilters = true, .showPrint = true, .showExport = true, .showMap = true});
    auto* appBar = new AppBarWithActions({.title = QStringLiteral("Aktif Yapilar"),
                                          .showBackButton = true,
                                          .menuItems = menu,
                                          .onMenuItemSelected = [this](const QString& key) { handleMenuAction(key); }});
    m_viewButton = buildingToolButton(QStringLiteral("viewMode"), QString());
    connect(m_viewButton, &QToolButton::clicked, this, [this] { setListView(!m_isListView); });
    m_filterButton = buildingToolButton(QStringLiteral("filterButton"), QStringLiteral("Filtreleme Seçenekleri"));
    connect(m_filterButton, &QToolButton::clicked, this, [this] { showFilterDialog(); });
    m_list->addMobileSearchTool(m_viewButton);
    m_list->addMobileSearchTool(m_filterButton);
    m_mobileModel = new RowCardModel<Building>([](const Building& b) { return b.id; }, this);
    m_mobileList = new CardGridView({.cardHeight = 104, .columns = 1, .wideColumns = 1}, m_mobileModel);
    m_mobileList->setObjectName(QStringLiteral("buildingCards"));
    m_mobileList->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        if (const Building* b = m_mobileModel->rowAt(row))
            paintBuildingTile(p, card, *b, m_side, m_isListView);
    });
    connect(m_mobileList, &CardGridView::cardClicked, this, [this](int row) {
        if (const Building* b = m_mobileModel->rowAt(row))
            openBuilding(*b);
    });
    m_list->setMobileList(m_mobileList);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, m_list));
}

void ActiveBuildingsScreen::syncShownCount()
{
    if (m_tableModel && m_isListView && !m_groupByDistrict)
        m_displayedCount = std::max(m_displayedCount, m_tableModel->shownLimit());
    ListScreenView::State state = m_list->state();
    if (m_tableModel && state.mode == ListScreenView::Mode::table) {
        state.shown = m_tableModel->shownCount();
        state.hasMore = m_tableModel->hasMore();
        m_list->setState(state);
    }
}

void ActiveBuildingsScreen::fillDesktopFilters()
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
    QList<std::pair<QVariant, QString>> technicians{{QVariant(), QStringLiteral("Tüm Teknisyenler")}};
    bool known = false;
    for (const Technician& t : std::as_const(m_side.technicians)) {
        technicians.append({t.id, t.name});
        known = known || (m_filters.technicianId && *m_filters.technicianId == t.id);
    }
    setComboChoices(m_boxes[QStringLiteral("technician")], technicians,
                    known ? QVariant(*m_filters.technicianId) : QVariant());
    m_boxes[QStringLiteral("technician")]->setEnabled(!m_isLoadingTechnicians);
    QList<std::pair<QVariant, QString>> statuses, maintenance, sorts;
    for (const auto& [v, n] : BLR::statusNames())
        statuses.append({int(v), BLR::label(v)});
    for (const auto& [v, n] : ElevatorListRules::maintenanceNames())
        maintenance.append({int(v), ElevatorListRules::label(v)});
    for (const auto& [v, n] : BLR::sortNames())
        sorts.append({int(v), BLR::label(v)});
    setComboChoices(m_boxes[QStringLiteral("status")], statuses, int(m_filters.status));
    setComboChoices(m_boxes[QStringLiteral("maintenance")], maintenance, int(m_filters.maintenance));
    setComboChoices(m_boxes[QStringLiteral("sort")], sorts, int(m_filters.sortBy));
    m_directionButton->setIcon(AppIcons::icon(m_filters.ascending ? QStringLiteral("arrow_upward")
                                                                  : QStringLiteral("arrow_downward"),
                                              AppColors::primary, 20));
    m_directionButton->setToolTip(m_filters.ascending ? QStringLiteral("Artan Sira") : QStringLiteral("Azalan Sira"));
    m_groupButton->setIcon(AppIcons::icon(QStringLiteral("location_city"), m_groupByDistrict ? AppColors::primary : kBuildingGrey, 22));
    m_groupButton->setVisible(m_isListView);
    m_columnsButton->setVisible(m_isListView);
}

void ActiveBuildingsScreen::redraw()
{
    const QList<Building> filtered = filteredBuildings();
    const int total = static_cast<int>(filtered.size());
    ListScreenView::State state;
    state.total = total;
    state.loading = m_isLoading;
    state.refreshing = m_isRefreshing;
    state.filtered = !m_filters.search.isEmpty() || m_filters.district || m_filters.technicianId;
    if (!m_desktopLayout) {
        const int shown = std::min(m_displayedCount, total);
        m_mobileModel->setRows(filtered.mid(0, shown), shown < total);
        state.shown = shown;
        state.hasMore = shown < total;
        m_viewButton->setIcon(AppIcons::icon(m_isListView ? QStringLiteral("grid_view") : QStringLiteral("view_list"),
                                             Qt::white, 22));
        m_viewButton->setToolTip(m_isListView ? QStringLiteral("Kart Görünümü") : QStringLiteral("Liste Görünümü"));
        const int active = activeFilterCount();
        m_filterButton->setIcon(AppIcons::icon(QStringLiteral("filter_list"), Qt::white, 22));
        m_filterButton->setText(active > 0 ? QString::number(active) : QString());
        m_filterButton->setToolButtonStyle(active > 0 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        m_filterButton->setFixedSize(active > 0 ? 56 : 36, 36);
        m_filterButton->setStyleSheet(active > 0 ? QStringLiteral("QToolButton { color: white; font-weight: bold; }")
                                                 : QString());
        m_list->setState(state);
        return;
    }
    const bool grouped = m_isListView && m_groupByDistrict;
    state.mode = !m_isListView ? ListScreenView::Mode::grid : grouped ? ListScreenView::Mode::grouped
                                                                        : ListScreenView::Mode::table;
    m_tableModel->setColumnVisibility(m_columnVisibility);
    if (state.mode == ListScreenView::Mode::table) {
        m_tableModel->setRows(filtered);
        m_tableModel->setShownLimit(m_displayedCount);
        state.shown = m_tableModel->shownCount();
        state.hasMore = m_tableModel->hasMore();
    } else if (state.mode == ListScreenView::Mode::grid) {
        const int shown = std::min(m_displayedCount, total);
        m_gridModel->setRows(filtered.mid(0, shown), shown < total);
        state.shown = shown;
        state.hasMore = shown < total;
    } else {
        const QList<RowGroup<Building>> groups =
            groupRows<Building>(filtered, [](const Building& b) { return b.district; });
        m_groupRows.clear();
        for (const RowGroup<Building>& g : groups)
            m_groupRows.append(g.rows);
        m_grouped->setGroups<Building>(
            groups, buildingTableColumns(this, now().date().month()),
            [](const RowGroup<Building>& g) {
                return GroupedTableView::Header{QStringLiteral("location_city"), g.key, QString(),
                                                QStringLiteral("%1 yapi").arg(g.rows.size())};
            },
            m_columnVisibility);
        state.shown = total;
    }
    fillDesktopFilters();
    m_list->setState(state);
    for (QPushButton* b : m_list->actionButtons())
        if (b->text() != QLatin1String("Haritayı Aç"))
            b->setEnabled(!m_isLoading);
}

// ------------------------------------------------------------------ dialogs

QDialog* ActiveBuildingsScreen::showColumnVisibilityDialog()
{
    const int month = now().date().month();
    QList<TableColumn> specs;
    for (auto it = m_columnVisibility.constBegin(); it != m_columnVisibility.constEnd(); ++it)
        specs.append({it.key(), BLR::columnDialogName(it.key(), month), 1});
    QPointer<ActiveBuildingsScreen> self(this);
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
    // The choice is kept for the next visit only when closed with "Kapat".
    dialog->setOnCloseButton([self] {
        if (self)
            self->saveState();
    });
    dialog->open();
    return dialog;
}

AppDialog* ActiveBuildingsScreen::showFilterDialog()
{
    // Working values: only "Uygula" hands them to the list.
    auto working = std::make_shared<BLR::Filters>(m_filters);
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 380}, this);
    dialog->setObjectName(QStringLiteral("buildingFilterDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const auto section = [column](const QString& heading, const QString& label, QComboBox* box) {
        column->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(heading));
        box->setToolTip(label);
        box->setPlaceholderText(label);
        column->addWidget(box);
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        column->addWidget(line);
    };
    const auto combo = [dialog](const QString& name, const QList<std::pair<QVariant, QString>>& items,
                                const QVariant& current) {
        auto* box = new QComboBox;
        box->setObjectName(name);
        setComboChoices(box, items, current);
        (void)dialog;
        return box;
    };
    QList<std::pair<QVariant, QString>> districts{{QVariant(), QStringLiteral("Tümü")}};
    for (const QString& d : std::as_const(m_districts))
        districts.append({d, d});
    QList<std::pair<QVariant, QString>> technicians{{QVariant(), QStringLiteral("Tümü")}};
    for (const Technician& t : std::as_const(m_side.technicians))
        technicians.append({t.id, t.name});
    QList<std::pair<QVariant, QString>> statuses, maintenance, sorts;
    for (const auto& [v, n] : BLR::statusNames())
        statuses.append({int(v), BLR::label(v)});
    for (const auto& [v, n] : ElevatorListRules::maintenanceNames())
        maintenance.append({int(v), ElevatorListRules::label(v)});
    for (const auto& [v, n] : BLR::sortNames())
        sorts.append({int(v), BLR::label(v)});
    QComboBox* district = combo(QStringLiteral("district"), districts,
                                working->district ? QVariant(*working->district) : QVariant());
    QComboBox* technician = combo(QStringLiteral("technician"), technicians,
                                  working->technicianId ? QVariant(*working->technicianId) : QVariant());
    QComboBox* status = combo(QStringLiteral("status"), statuses, int(working->status));
    QComboBox* periodic = combo(QStringLiteral("maintenance"), maintenance, int(working->maintenance));
    QComboBox* sort = combo(QStringLiteral("sort"), sorts, int(working->sortBy));
    section(QStringLiteral("İlçe"), QStringLiteral("İlçe Seçin"), district);
    section(QStringLiteral("Teknisyen"), QStringLiteral("Teknisyen Seçin"), technician);
    section(QStringLiteral("Durum"), QStringLiteral("Durum Seçin"), status);
    section(QStringLiteral("Periyodik Bakim"), QStringLiteral("Bakim Durumu Seçin"), periodic);
    section(QStringLiteral("Siralama"), QStringLiteral("Siralama Seçin"), sort);
    connect(district, &QComboBox::activated, dialog, [working, district](int i) {
        const QVariant v = district->itemData(i);
        working->district = v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
    });
    connect(technician, &QComboBox::activated, dialog, [working, technician](int i) {
        const QVariant v = technician->itemData(i);
        working->technicianId = v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
    });
    connect(status, &QComboBox::activated, dialog,
            [working, status](int i) { working->status = static_cast<BuildingStatusFilter>(status->itemData(i).toInt()); });
    connect(periodic, &QComboBox::activated, dialog, [working, periodic](int i) {
        working->maintenance = static_cast<PeriodicMaintenanceFilter>(periodic->itemData(i).toInt());
    });
    connect(sort, &QComboBox::activated, dialog,
            [working, sort](int i) { working->sortBy = static_cast<BuildingSort>(sort->itemData(i).toInt()); });
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("Iptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPointer<ActiveBuildingsScreen> self(this);
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [self, dialog, working] {
        dialog->accept();
        if (!self)
            return;
        self->m_filters.district = working->district;
        self->m_filters.technicianId = working->technicianId;
        self->m_filters.status = working->status;
        self->m_filters.maintenance = working->maintenance;
        self->m_filters.sortBy = working->sortBy;
        self->redraw();
        self->saveState();
        self->startLoad(true, false);
    });
    dialog->openAndForget();
    return dialog;
}

// ------------------------------------------------------------------ exports

QString ActiveBuildingsScreen::filterInfo() const { return BLR::filterInfo(m_filters, m_side.technicians); }

QCoro::Task<QList<QStringList>> ActiveBuildingsScreen::getExportData(QList<Building> buildings)
{
    QPointer<ActiveBuildingsScreen> self(this);
    QPointer<ProgressDialog> progress = m_exportDialog;
    const QStringList ids = buildingIdsOf(buildings);
    QList<QStringList> rows;
    try {
        for (qsizetype offset = 0; offset < ids.size(); offset += kBatch) {
            if (!progress || progress->isCancelled())
                throw MessageError(QStringLiteral("Export iptal edildi"));
            const QStringList batch = ids.mid(offset, kBatch);
            const int processed = static_cast<int>(offset + batch.size());
            progress->setProcessed(processed, QStringLiteral("Veriler alınıyor..."));
            const QJsonObject reply =
                co_await m_deps.functions->callFunction(kBuildingFunction, buildingBatchBody(QStringLiteral("getExportData"), batch));
            if (!self)
                throw MessageError(QStringLiteral("Export iptal edildi"));
            const QJsonValue data = reply.value(QStringLiteral("data"));
            if (reply.value(QStringLiteral("success")) != QJsonValue(true) || !data.isArray()) {
                // A file that silently leaves out a whole batch would be reported as saved:
                // the export stops here instead.
                const int number = static_cast<int>(offset / kBatch + 1);
                Logger::warning(QStringLiteral("Edge function failed for batch %1 (%2 buildings)").arg(number).arg(batch.size()));
                throw MessageError(QStringLiteral("%1 yapının verisi alınamadı (parti %2). Lütfen tekrar deneyin.")
                                       .arg(batch.size())
                                       .arg(number));
            }
            for (const QJsonValue& row : data.toArray())
                rows.append(BLR::exportRow(row.toObject()));
        }
        if (rows.isEmpty())
            throw MessageError(QStringLiteral("Hiçbir yapı için veri alınamadı. Lütfen tekrar deneyin."));
    } catch (...) {
        if (!progress || progress->isCancelled())
            throw;
        Logger::error(QStringLiteral("Error getting export data from edge function"), std::current_exception());
        throw MessageError(QStringLiteral("Veri alınırken hata oluştu: ") + Logger::errorText(std::current_exception()));
    }
    co_return rows;
}

QCoro::Task<void> ActiveBuildingsScreen::exportList(bool excel)
{
    QPointer<ActiveBuildingsScreen> self(this);
    const QList<Building> buildings = filteredBuildings();
    if (buildings.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Çıktı alınacak yapi bulunamadı"), SnackKind::info, 4000);
        co_return;
    }
    const int total = static_cast<int>(buildings.size());
    QPointer<ProgressDialog> progress =
        ProgressDialog::open(this, {.title = QStringLiteral("Dışa Aktarma"), .unit = QStringLiteral("yapı işlendi")});
    m_exportDialog = progress;
    progress->setTotal(total);
    progress->setProcessed(0, excel ? QStringLiteral("Excel dosyası hazırlanıyor...")
                                    : QStringLiteral("PDF dosyası hazırlanıyor..."));
    bool dialogDone = false; // closed by the export itself before the save dialog
    const auto cancelled = [&progress, &dialogDone] { return !dialogDone && (!progress || progress->isCancelled()); };
    try {
        const QList<QStringList> rows = co_await getExportData(buildings);
        if (!self)
            co_return;
        if (cancelled())
            co_return; // "İptal" while the last batch was on its way
        progress->setProcessed(total, excel ? QStringLiteral("Excel dosyası oluşturuluyor...")
                                            : QStringLiteral("PDF dosyası oluşturuluyor..."));
        const QString info = filterInfo();
        const QString stem = BLR::fileStem(info, now().date());
        ExportOutcome outcome;
        dialogDone = true;
        if (excel) {
            progress->finish();
            outcome = co_await ExcelExport::exportWithFilePicker(rows, stem, BLR::excelHeaders(), m_deps.exports);
        } else {
            const QString title = QStringLiteral("Aktif Yapilar Listesi") +
                                  (info.isEmpty() ? QString() : QStringLiteral(" (") + info + QStringLiteral(")"));
            QStringList lines{QStringLiteral("Toplam Yapi Sayisi: %1").arg(total),
                              QStringLiteral("Rapor Tarihi: ") + now().toString(QStringLiteral("dd.MM.yyyy HH:mm"))};
            if (!info.isEmpty())
                lines.append(QStringLiteral("Filtreler: ") + info);
            progress->finish();
            outcome = co_await PdfExport::exportLandscapeWithFilePicker(rows, stem, lines, BLR::pdfHeaders(), title,
                                                                         BLR::pdfColumnWidths(), m_deps.exports);
        }
        if (!self)
            co_return;
        if (outcome.failed())
            throw MessageError(outcome.error);
        if (outcome.written())
            SnackBar::show(this, excel ? QStringLiteral("Excel dosyası başarıyla kaydedildi")
                                       : QStringLiteral("PDF dosyası başarıyla kaydedildi"),
                           SnackKind::success, 4000);
        else
            SnackBar::show(this, excel ? QStringLiteral("Excel kaydetme iptal edildi")
                                       : QStringLiteral("PDF kaydetme işlemi iptal edildi"),
                           SnackKind::info, 4000);
    } catch (...) {
        const bool wasCancelled = cancelled();
        const QString error = Logger::errorText(std::current_exception());
        if (progress)
            progress->finish();
        if (!self)
            co_return;
        if (wasCancelled) {
            SnackBar::show(this, excel ? QStringLiteral("Excel dışa aktarma iptal edildi")
                                       : QStringLiteral("PDF dışa aktarma iptal edildi"),
                           SnackKind::info, 4000);
        } else {
            Logger::error(excel ? QStringLiteral("Excel export hatasi") : QStringLiteral("PDF export hatasi"), error);
            SnackBar::show(this, (excel ? QStringLiteral("Hata: ") : QStringLiteral("PDF export hatası: ")) + error,
                           SnackKind::error, 4000);
        }
    }
}

QCoro::Task<void> ActiveBuildingsScreen::exportToExcel() { co_await exportList(true); }
QCoro::Task<void> ActiveBuildingsScreen::exportToPdf() { co_await exportList(false); }
