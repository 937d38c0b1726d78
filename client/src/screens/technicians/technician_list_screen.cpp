#include "screens/technicians/technician_list_screen.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/card_painting.h"
#include "components/data_table.h"
#include "components/grouped_table.h"
#include "components/list_export.h"
#include "components/list_filter_dialog.h"
#include "components/list_presenter.h"
#include "components/progress_dialog.h"
#include "components/snack_bar.h"
#include "documents/excel_export.h"
#include "documents/pdf_export.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/building.h"
#include "models/elevator.h"
#include "navigation/navigation_record.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QComboBox>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace TLR = TechnicianListRules;

// The figures and the load times, shared by every instance for the process's life.
struct TechnicianListScreen::Store {
    TLR::Statistics stats;
    std::optional<QDateTime> technicianLoadTime;
    std::optional<QDateTime> statisticsLoadTime;
    bool statisticsLoaded = false;
    int passes = 0; // statistics passes running
};

namespace {

const QColor kTechnicianGrey = QColor::fromRgba(0xFF9E9E9E);

bool technicianFresh(const std::optional<QDateTime>& time, const QDateTime& now)
{
    return time && time->secsTo(now) < TechnicianListScreen::kCacheSeconds;
}

// The desktop card: avatar and status, name, e-mail, phone and the four figures.
void paintTechnicianCard(QPainter* p, const QRect& card, const Technician& t, const TLR::Statistics& s)
{
    const QRect inner = card.adjusted(16, 14, -16, -12);
    CardPaint::avatar(p, QRect(inner.left(), inner.top(), 40, 40), t.name, QStringLiteral("T"));
    CardPaint::pill(p, QRect(inner.left(), inner.top() + 8, inner.width(), 24), TLR::statusText(t), TLR::statusColor(t));
    int y = inner.top() + 46;
    CardPaint::text(p, QRect(inner.left(), y, inner.width(), 22), t.name, AppColors::textPrimary, 15, true);
    y += 24;
    const auto line = [&](const QString& icon, const QColor& iconColor, const QString& text, bool bold = false) {
        CardPaint::iconText(p, QRect(inner.left(), y, inner.width(), 18), icon, iconColor, text, AppColors::textSecondary,
                            12, bold);
        y += 20;
    };
    line(QStringLiteral("email"), kTechnicianGrey, t.email);
    line(QStringLiteral("phone"), kTechnicianGrey, t.phone);
    line(QStringLiteral("build"), kTechnicianGrey,
         QStringLiteral("Periyodik Bakım: ") + TLR::statisticText(s, s.completed, t.id) + QStringLiteral(" / ") +
             TLR::statisticText(s, s.due, t.id));
    line(QStringLiteral("block"), AppColors::warning, QStringLiteral("Bakım Dışı: ") + TLR::statisticText(s, s.excluded, t.id));
    line(QStringLiteral("elevator"), AppColors::primary,
         QStringLiteral("Toplam Asansör: %1").arg(TLR::totalElevators(s, t.id)), true);
    line(QStringLiteral("business"), kTechnicianGrey, QStringLiteral("Toplam Yapı: ") + TLR::statisticText(s, s.buildings, t.id));
}

// The small-screen tile: avatar, name, the month's remaining maintenances and
// the buildings, the status above a chevron.
void paintTechnicianTile(QPainter* p, const QRect& card, const Technician& t, const TLR::Statistics& s)
{
    const QRect inner = card.adjusted(14, 12, -14, -12);
    CardPaint::avatar(p, QRect(inner.left(), card.center().y() - 22, 44, 44), t.name, QStringLiteral("T"));
    const int left = inner.left() + 58;
    const int width = inner.width() - 58 - 80;
    int y = inner.top();
    CardPaint::text(p, QRect(left, y, width, 22), t.name, AppColors::textPrimary, 15, true);
    y += 24;
    CardPaint::text(p, QRect(left, y, width, 18), QStringLiteral("Bu Ay Kalan: ") + TLR::remainingText(s, t.id),
                    AppColors::textSecondary, 12);
    y += 20;
    CardPaint::text(p, QRect(left, y, width, 18), QStringLiteral("Toplam Yapı: ") + TLR::statisticText(s, s.buildings, t.id),
                    AppColors::textSecondary, 12);
    CardPaint::pill(p, QRect(inner.left(), card.center().y() - 24, inner.width(), 24), TLR::statusText(t), TLR::statusColor(t));
    p->drawPixmap(QRect(inner.right() - 30, card.center().y() + 4, 20, 20),
                  AppIcons::pixmap(QStringLiteral("chevron_right"), kTechnicianGrey, 20));
}

} // namespace

TechnicianListScreen::Store& TechnicianListScreen::store()
{
    static Store instance;
    return instance;
}

void TechnicianListScreen::clearScreenCache() { store() = Store{}; }

void TechnicianListScreen::ageScreenCache(int seconds)
{
    Store& s = store();
    if (s.technicianLoadTime)
        s.technicianLoadTime = s.technicianLoadTime->addSecs(-seconds);
    if (s.statisticsLoadTime)
        s.statisticsLoadTime = s.statisticsLoadTime->addSecs(-seconds);
}

const TLR::Statistics& TechnicianListScreen::statistics() { return store().stats; }

bool TechnicianListScreen::isStatisticsLoading() const { return store().stats.loading; }

TechnicianListScreen::TechnicianListScreen(TechnicianScreenDeps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("technicianListScreen"));

    ListScreenView::Options o;
    o.desktop = isDesktop();
    o.searchHint = QStringLiteral("Teknisyen ara (İsim, Email, Telefon)...");
    o.searchDebounce = std::chrono::milliseconds(0);
    o.icon = QStringLiteral("engineering");
    o.title = QStringLiteral("Teknisyenler");
    o.withRefresh = false;
    o.countText = [](int n) { return QStringLiteral("%1 Teknisyen").arg(n); };
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 teknisyen yüklendi").arg(shown).arg(total); };
    o.empty = {QStringLiteral("engineering"), QStringLiteral("Teknisyen Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun teknisyen bulunamadı.")};
    o.mobileSearchHint = QStringLiteral("Teknisyen Ara...");
    o.mobileEmpty = QStringLiteral("Teknisyen bulunamadı");
    o.mobileEmptyFiltered = QStringLiteral("Teknisyen bulunamadı");
    o.mobileEmptyIcon = QStringLiteral("engineering");
    o.actions = {{QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"), [this] { QCoro::connect(exportToPdf(), this, [] {}); }},
                 {QStringLiteral("Excel"), QStringLiteral("table_view"), [this] { QCoro::connect(exportToExcel(), this, [] {}); }},
                 {QStringLiteral("Teknisyen Ekle"), QStringLiteral("person_add"), [this] { addTechnician(); }, true}};
    m_list = new ListScreenView(std::move(o));

    declareList();
    m_views = new ListPresenter<Technician>(
        m_model, m_list,
        {.id = [](const Technician& t) { return t.id; },
         .open = [this](Technician t) { openTechnician(t); },
         .tableName = QStringLiteral("technicianTable"),
         .gridName = QStringLiteral("technicianGrid"),
         .grid = {.cardHeight = 218, .columns = 3, .wideColumns = 4, .wideAbove = 1200},
         .gridPainter = [this](QPainter* p, const QRect& card, int row, bool) {
             if (const Technician* t = m_views->gridModel()->rowAt(row))
                 paintTechnicianCard(p, card, *t, store().stats);
         },
         .groupedName = QStringLiteral("technicianGroups"),
         .mobileName = QStringLiteral("technicianCards"),
         .mobile = {.cardHeight = 96, .columns = 1, .wideColumns = 1},
         .mobilePainter = [this](QPainter* p, const QRect& card, int row, bool) {
             if (const Technician* t = m_views->mobileModel()->rowAt(row))
                 paintTechnicianTile(p, card, *t, store().stats);
         },
         .mobilePaged = true,
         .adjustState = [this](ListScreenView::State& state) {
             state.loading = m_deps.technicians && m_deps.technicians->isLoading() && state.total == 0;
             state.filtered = !m_filters.search.isEmpty();
         }},
        this);
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_model, &ListModelCore::saveRequested, this, &TechnicianListScreen::saveState);
    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, [this] {
            if (!hasLeft())
                showTechnicians();
        });

    if (isDesktop()) {
        const StateReader saved = restoredViewState();
        if (!saved.isEmpty()) {
            if (!m_model->restore(saved))
                Logger::error(QStringLiteral("TechnicianListScreen: Error restoring state"), QStringLiteral("wrong type"));
            else
                Logger::info(QStringLiteral("TechnicianListScreen: State restored from navigation"));
        }
    }
    m_views->bindSearch(m_search);
    showTechnicians();
}

TechnicianListScreen::~TechnicianListScreen() = default;

QDateTime TechnicianListScreen::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

void TechnicianListScreen::onFirstFrame()
{
    m_model->state().applyScroll();
    QCoro::connect(loadTechnicians(false), this, [] {});
}

// ------------------------------------------------------------- the list

void TechnicianListScreen::declareList()
{
    m_model = new ListModel<Technician>({.pageSize = kPage}, this);
    m_model->setColumns(listColumns());
    // Every saved key, in the order the restore reads them.
    m_search = m_model->text({.key = QStringLiteral("searchQuery"), .resetsPage = true, .skipsSame = true}, m_filters.search);
    m_sort = m_model->enumeration<TechnicianSort>(
        {.key = QStringLiteral("sortBy"), .name = QStringLiteral("sort"), .resetsPage = true}, m_filters.sortBy,
        TLR::sortNames(), TechnicianSort::nameAsc, [](TechnicianSort v) { return TLR::label(v); });
    m_status = m_model->enumeration<TechnicianStatusFilter>(
        {.key = QStringLiteral("statusFilter"), .name = QStringLiteral("status"), .icon = QStringLiteral("toggle_on"),
         .caption = QStringLiteral("Durum")},
        m_filters.status, TLR::statusNames(), TechnicianStatusFilter::active,
        [](TechnicianStatusFilter v) { return TLR::label(v); });
    m_model->listView({.key = QStringLiteral("isListView"), .saves = true});
    m_model->grouping({.key = QStringLiteral("groupByStatus"), .saves = true},
                      {.key = [](const Technician& t) { return t.isActive ? QStringLiteral("0") : QStringLiteral("1"); },
                       .header = [](const RowGroup<Technician>& g) {
                           const bool active = g.key == QLatin1String("0");
                           return GroupedTableView::Header{
                               QStringLiteral("people"),
                               active ? QStringLiteral("Aktif Teknisyenler") : QStringLiteral("Pasif Teknisyenler"), QString(),
                               QStringLiteral("%1 teknisyen").arg(g.rows.size())};
                       }});
    m_model->columnVisibility({});
    m_model->paging({.key = QStringLiteral("displayedTechnicianCount")});
    m_model->scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    m_ascending = m_model->flag({.key = QStringLiteral("sortAscending"), .resetsPage = true}, m_filters.ascending);
    // The provider holds the list and changes it in place: each redraw reads it.
    m_model->setRowSource([this] { return m_deps.technicians ? m_deps.technicians->technicians() : QList<Technician>{}; });
    m_model->setFiltered([this](const QList<Technician>& rows) { return TLR::filterAndSort(rows, m_filters); });
}

QList<ListColumn<Technician>> TechnicianListScreen::listColumns() const
{
    const TLR::Statistics* s = &store().stats;
    QList<ListColumn<Technician>> list;
    for (const TLR::ColumnSpec& column : TLR::columns()) {
        const QString key = column.key;
        std::function<TableCell(const Technician&)> cell;
        if (key == "name")
            cell = [](const Technician& t) { return TableCell::plain(t.name, QColor(), true); };
        else if (key == "email")
            cell = [](const Technician& t) { return TableCell::plain(t.email); };
        else if (key == "phone")
            cell = [](const Technician& t) { return TableCell::plain(t.phone); };
        else if (key == "status")
            cell = [](const Technician& t) { return TableCell::plain(TLR::statusText(t), TLR::statusColor(t), true); };
        else if (key == "maintenance")
            cell = [s](const Technician& t) {
                return TableCell::plain(
                    QStringLiteral("%1 / %2").arg(s->completed.value(t.id, 0)).arg(s->due.value(t.id, 0)), QColor(), true);
            };
        else if (key == "excluded")
            cell = [s](const Technician& t) {
                const int n = s->excluded.value(t.id, 0);
                return TableCell::plain(QString::number(n), n >= 1 ? AppColors::warning : QColor::fromRgba(0xFF616161),
                                        n >= 1);
            };
        else if (key == "total")
            cell = [s](const Technician& t) { return TableCell::plain(QString::number(TLR::totalElevators(*s, t.id)), QColor(), true); };
        else if (key == "buildings")
            cell = [s](const Technician& t) { return TableCell::plain(QString::number(s->buildings.value(t.id, 0))); };
        list.append({.table = TableColumn{column.key, column.header, column.weight}, .cell = cell,
                     .chooserTitle = column.dialogName});
    }
    return list;
}

// The provider's list or the month's figures changed: the views read them again.
void TechnicianListScreen::showTechnicians() { m_model->changed(); }

QVariantMap TechnicianListScreen::viewState() const { return isDesktop() ? m_model->save() : QVariantMap{}; }

void TechnicianListScreen::saveState()
{
    if (!isDesktop() || m_model->isRestoring() || !routes() || hasLeft())
        return;
    viewStateChanged();
}

// ------------------------------------------------------------------ loading

OwnedTask<void> TechnicianListScreen::loadTechnicians(bool forceRefresh)
{
    if (!m_deps.technicians)
        co_return;
    Store& s = store();
    TechnicianProvider* provider = m_deps.technicians;
    if (!forceRefresh && technicianFresh(s.technicianLoadTime, now()) && !provider->technicians().isEmpty()) {
        Logger::info(QStringLiteral("TechnicianListScreen - Using cached technician data (valid for 30 minutes)"));
        if (technicianFresh(s.statisticsLoadTime, now()) && s.statisticsLoaded && !s.stats.due.isEmpty())
            co_return;
        co_await loadTechnicianStatistics(provider->technicians());
        co_return;
    }
    Logger::info(QStringLiteral("TechnicianListScreen - Loading fresh technician data from server"));
    m_busy = true;
    showTechnicians();
    const bool loaded = co_await provider->loadTechnicians();
    m_busy = false;
    // A failed load is not remembered as a load.
    if (loaded && !provider->technicians().isEmpty())
        s.technicianLoadTime = now();
    showTechnicians();
    if (!forceRefresh && technicianFresh(s.statisticsLoadTime, now()) && s.statisticsLoaded &&
        provider->technicians().size() == s.stats.due.size())
        co_return;
    co_await loadTechnicianStatistics(provider->technicians());
}

OwnedTask<void> TechnicianListScreen::loadTechnicianStatistics(QList<Technician> technicians)
{
    Store& s = store();
    if (technicianFresh(s.statisticsLoadTime, now()) && s.statisticsLoaded && technicians.size() == s.stats.due.size() &&
        !technicians.isEmpty())
        co_return;
    co_await statisticsPasses(m_deps, this, technicians);
    if (!hasLeft())
        showTechnicians();
}

// The figures are every list's, not this screen's: a pass runs on to its end
// when the screen that started it is gone, and redraws a screen only while
// that screen is there.
QCoro::Task<void> TechnicianListScreen::statisticsPasses(TechnicianScreenDeps deps, QPointer<TechnicianListScreen> screen,
                                                         QList<Technician> technicians)
{
    Store& s = store();
    ++s.passes;
    s.stats.loading = true;
    if (screen && !screen->hasLeft())
        screen->showTechnicians();
    Logger::info(QStringLiteral("Loading statistics for %1 technicians using client-side calculation").arg(technicians.size()));
    std::exception_ptr failure;
    try {
        co_await runStatisticsPass(deps, screen, technicians);
    } catch (...) {
        Logger::error(QStringLiteral("Error loading technician statistics"), std::current_exception());
        failure = std::current_exception();
    }
    if (failure) {
        failure = nullptr;
        try {
            co_await runStatisticsPass(deps, screen, technicians);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (--s.passes <= 0) {
        s.passes = 0;
        s.stats.loading = false;
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> TechnicianListScreen::runStatisticsPass(TechnicianScreenDeps deps, QPointer<TechnicianListScreen> screen,
                                                          QList<Technician> technicians)
{
    Logger::warning(QStringLiteral("Using fallback method for technician statistics"));
    Store& s = store();
    const auto now = [&deps] { return deps.clock ? deps.clock() : FirmTime::now(); };
    const QDate today = FirmTime::dateOf(now());
    const int month = today.month();
    const auto [from, to] = TLR::monthBounds(today);
    // The services and the client outlive the screen.
    IElevatorService* elevators = deps.elevators;
    IBuildingService* buildings = deps.buildings;
    BackendClient* client = deps.client;
    try {
        for (const Technician& t : std::as_const(technicians)) {
            try {
                if (!elevators || !buildings || !client)
                    throw AppException(QStringLiteral("services missing"));
                const QList<Elevator> list = co_await elevators->getElevatorsByTechnician(t.id);
                int due = 0;
                int excluded = 0;
                for (const Elevator& e : list) {
                    if (!e.includeInMaintenance)
                        continue;
                    const bool flagged = e.labelColor == LabelColor::red || e.labelColor == LabelColor::yellow;
                    if (!flagged && e.isMaintenanceMonth(month))
                        ++due;
                    else
                        ++excluded;
                }
                const int buildingCount = static_cast<int>((co_await buildings->getBuildingsByTechnician(t.id)).size());
                QueryBuilder query = client->from(QStringLiteral("maintenances"));
                query.select(QStringLiteral("id"))
                    .eq(QStringLiteral("technician_id"), t.id)
                    .eq(QStringLiteral("is_periodic"), true)
                    .eq(QStringLiteral("status"), QStringLiteral("completed"))
                    .gte(QStringLiteral("date"), from)
                    .lt(QStringLiteral("date"), to);
                const int completed = static_cast<int>((co_await query.rows()).size());
                s.stats.store(t.id, due, completed, excluded, buildingCount);
            } catch (...) {
                Logger::error(QStringLiteral("Error loading statistics for technician ") + t.name, std::current_exception());
                s.stats.store(t.id, 0, 0, 0, 0);
            }
            if (screen && !screen->hasLeft())
                screen->showTechnicians();
        }
        s.statisticsLoadTime = now();
        s.statisticsLoaded = true;
    } catch (...) {
        Logger::error(QStringLiteral("Error in fallback statistics loading"), std::current_exception());
        s.stats.clear();
    }
}

// ------------------------------------------------------------------ filters

QList<Technician> TechnicianListScreen::filteredTechnicians() const
{
    return m_deps.technicians ? TLR::filterAndSort(m_deps.technicians->technicians(), m_filters) : QList<Technician>{};
}

void TechnicianListScreen::setSearch(const QString& text) { m_search->set(text); }
void TechnicianListScreen::chooseStatus(TechnicianStatusFilter status) { m_status->set(status); }
void TechnicianListScreen::chooseSort(TechnicianSort sort) { m_sort->set(sort); }
void TechnicianListScreen::toggleSortDirection() { m_ascending->set(!m_filters.ascending); }
void TechnicianListScreen::resetFilters() { m_model->reset(); }
void TechnicianListScreen::setListView(bool listView) { m_model->setListView(listView); }
void TechnicianListScreen::toggleGroupByStatus() { m_model->toggleGrouping(QStringLiteral("groupByStatus")); }

bool TechnicianListScreen::isListView() const { return m_model->isListView(); }
bool TechnicianListScreen::groupByStatus() const { return m_model->isGrouped(QStringLiteral("groupByStatus")); }
int TechnicianListScreen::displayedCount() const { return m_model->displayedCount(); }
const QVariantMap& TechnicianListScreen::columnVisibility() const { return m_model->columnVisibility(); }
RowTableModel<Technician>* TechnicianListScreen::tableModel() const { return m_views->tableModel(); }
DataTableView* TechnicianListScreen::tableView() const { return m_views->tableView(); }
CardGridView* TechnicianListScreen::gridView() const { return m_views->gridView(); }
RowCardModel<Technician>* TechnicianListScreen::gridModel() const { return m_views->gridModel(); }
GroupedTableView* TechnicianListScreen::groupedView() const { return m_views->groupedView(); }
CardGridView* TechnicianListScreen::mobileList() const { return m_views->mobileList(); }
RowCardModel<Technician>* TechnicianListScreen::mobileModel() const { return m_views->mobileModel(); }
QComboBox* TechnicianListScreen::filterBox(const QString& name) const { return m_views->filterBox(name); }
QToolButton* TechnicianListScreen::directionButton() const { return m_views->directionButton(); }
QToolButton* TechnicianListScreen::groupButton() const { return m_views->groupingButton(QStringLiteral("groupByStatus")); }
QToolButton* TechnicianListScreen::columnsButton() const { return m_views->columnsButton(); }

void TechnicianListScreen::openTechnician(const Technician& technician)
{
    if (isDesktop()) {
        if (routes())
            routes()->navigateToTechnicianDetail(technician);
        return;
    }
    if (PageNavigator* navigator = pages(); navigator && m_deps.page)
        navigator->push(m_deps.page(QStringLiteral("TechnicianDetailScreen"),
                                    {{QStringLiteral("technicianId"), technician.id},
                                     {QStringLiteral("technician"), NavigationRecords::wrap(technician)},
                                     {QStringLiteral("isDesktop"), false}}));
}

void TechnicianListScreen::addTechnician()
{
    if (isDesktop() && routes())
        routes()->navigateToTechnicianForm();
}

void TechnicianListScreen::handleMenuAction(const QString& action)
{
    if (action == QLatin1String("reset_filters")) {
        resetFilters();
    } else if (action == QLatin1String("refresh")) {
        if (m_deps.technicians)
            m_deps.technicians->clearCache();
        Store& s = store();
        s.stats.clear();
        s.technicianLoadTime.reset();
        s.statisticsLoadTime.reset();
        s.statisticsLoaded = false;
        s.stats.loading = false;
        showTechnicians();
        QPointer<TechnicianListScreen> self(this);
        QCoro::connect(
            [](QPointer<TechnicianListScreen> screen) -> QCoro::Task<void> {
                try {
                    if (screen)
                        co_await screen->loadTechnicians(true);
                    Logger::info(QStringLiteral("TechnicianListScreen - Refresh completed successfully"));
                } catch (...) {
                    Logger::error(QStringLiteral("TechnicianListScreen - Error during refresh"), std::current_exception());
                }
            }(self),
            this, [] {});
    } else if (action == QLatin1String("print")) {
        QCoro::connect(exportToPdf(), this, [] {});
    } else if (action == QLatin1String("export")) {
        QCoro::connect(exportToExcel(), this, [] {});
    }
}

// ------------------------------------------------------------------- views

void TechnicianListScreen::buildDesktop()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setFilters({m_views->control(m_status), m_views->sortControl(m_sort, m_ascending)});
    m_views->groupingTool(QStringLiteral("groupByStatus"),
                          {.icon = QStringLiteral("people"), .tip = QStringLiteral("Duruma Göre Grupla"),
                           .color = kTechnicianGrey});
    m_views->columnsTool({.icon = QStringLiteral("view_column"), .tip = QStringLiteral("Sütun Görünürlüğü"),
                          .color = AppColors::primary});
}

void TechnicianListScreen::buildSmallScreen()
{
    const QList<MenuEntry> menu = AppBarHelper::buildCommonMenuItems(
        {.showRefresh = true, .showResetFilters = true, .showPrint = true, .showExport = true});
    auto* appBar = new AppBarWithActions({.title = QStringLiteral("Teknisyenler"),
                                          .showBackButton = true,
                                          .menuItems = menu,
                                          .onMenuItemSelected = [this](const QString& key) { handleMenuAction(key); }});
    m_filterButton = m_views->addMobileFilterButton([this] { showFilterDialog(); },
                                                    [this] { return TLR::activeFilterCount(m_filters); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, m_list));
}

// ------------------------------------------------------------------ dialogs

QDialog* TechnicianListScreen::showColumnVisibilityDialog()
{
    // The choice is kept for the next visit only when closed with "Kapat".
    QPointer<TechnicianListScreen> self(this);
    return m_views->openColumnChooser(this, [self] {
        if (self)
            self->saveState();
    });
}

AppDialog* TechnicianListScreen::showFilterDialog()
{
    // A value picked applies at once; both buttons only close the dialog.
    return openListFilterDialog(this, {.objectName = QStringLiteral("technicianFilterDialog"),
                                       .sections = {{m_status, QStringLiteral("Durum"), QStringLiteral("Durum Seçin")},
                                                    {m_sort, QStringLiteral("Sıralama"), QStringLiteral("Sıralama Seçin")}},
                                       .hintAsPlaceholder = false,
                                       .lineAfterLast = false,
                                       .immediate = true,
                                       .model = m_model});
}

// ------------------------------------------------------------------ exports

OwnedTask<void> TechnicianListScreen::exportList(bool excel)
{
    const QList<Technician> technicians = filteredTechnicians();
    const int total = static_cast<int>(technicians.size());
    const QString info = TLR::filterInfo(m_filters);
    const QDateTime stamp = now();
    const TLR::Statistics stats = store().stats;
    const bool batch = total > PdfExport::kBatchSize;
    // Built first: a braced job inside the co_await is miscompiled by GCC 12.
    ListExportJob job{
        .count = total,
        .emptyText = QStringLiteral("Çıktı alınacak teknisyen bulunamadı"),
        .progress = {.title = excel ? QStringLiteral("Excel Oluşturuluyor") : QStringLiteral("PDF Oluşturuluyor"),
                     .unit = QStringLiteral("teknisyen işlendi")},
        .processing = QStringLiteral("Teknisyen verileri işleniyor..."),
        .chunk = 20,
        .row = [technicians, stats, excel](int i) {
            return excel ? TLR::excelRow(technicians[i], stats) : TLR::pdfRow(technicians[i], stats);
        },
        .write = [this, excel, batch, info, stamp, total](QList<QStringList> rows) {
            if (excel)
                return ExcelExport::exportList(rows, TLR::excelFileStem(info, stamp.date()), TLR::excelHeaders(), m_deps.exports);
            const QStringList lines = TLR::pdfInfoLines(total, info, stamp);
            const QString stem = TLR::pdfFileStem(info, stamp.date());
            if (!batch)
                return PdfExport::exportLandscape(rows, stem, lines, TLR::pdfHeaders(), TLR::pdfTitle(info), m_deps.exports);
            Logger::info(QStringLiteral("Using batch export for %1 rows").arg(total));
            return PdfExport::exportLandscapeBatch(rows, stem, lines, TLR::pdfHeaders(), TLR::pdfTitle(info), m_deps.exports);
        },
        .done = [this, excel, batch](const ExportOutcome& outcome) {
            // The file is written into the export folder; nothing is shared.
            if (excel)
                SnackBar::show(this, QStringLiteral("Excel dosyası başarıyla oluşturuldu"), SnackKind::success, 4000);
            else if (!batch)
                SnackBar::show(this, QStringLiteral("PDF dosyası başarıyla kaydedildi"), SnackKind::success, 4000);
            else
                SnackBar::show(this, QStringLiteral("PDF dosyaları başarıyla kaydedildi (%1 adet)").arg(outcome.paths.size()),
                               SnackKind::success, 4000);
        },
        .failed = [this, excel](const QString& error) {
            Logger::error(excel ? QStringLiteral("Excel export hatası") : QStringLiteral("PDF export hatası"), error);
            SnackBar::show(this, (excel ? QStringLiteral("Hata: ") : QStringLiteral("PDF export hatası: ")) + error,
                           SnackKind::error, 4000);
        },
        .dialog = &m_exportDialog};
    co_await runListExport(this, std::move(job));
}

OwnedTask<void> TechnicianListScreen::exportToExcel() { co_await exportList(true); }
OwnedTask<void> TechnicianListScreen::exportToPdf() { co_await exportList(false); }
