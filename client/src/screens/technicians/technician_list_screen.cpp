#include "screens/technicians/technician_list_screen.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/card_painting.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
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
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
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

QToolButton* technicianToolButton(const QString& name, const QString& tip)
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

bool technicianFresh(const std::optional<QDateTime>& time, const QDateTime& now)
{
    return time && time->secsTo(now) < TechnicianListScreen::kCacheSeconds;
}

QList<RowTableModel<Technician>::Column> technicianTableColumns(const TLR::Statistics* s)
{
    using C = RowTableModel<Technician>::Column;
    QList<C> list;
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
        list.append({TableColumn{column.key, column.header, column.weight}, cell});
    }
    return list;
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
    for (const QString& key : TLR::columnKeys())
        m_columnVisibility.insert(key, true);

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
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_list, &ListScreenView::searchChanged, this, [this](const QString& text) { setSearch(text); });
    connect(m_list, &ListScreenView::resetRequested, this, &TechnicianListScreen::resetFilters);
    connect(m_list, &ListScreenView::modeRequested, this,
            [this](ListScreenView::Mode mode) { setListView(mode != ListScreenView::Mode::grid); });
    connect(m_list, &ListScreenView::nearEnd, this, [this] {
        // The table pages itself; the card grid and the small-screen list grow here.
        if ((isDesktop() && m_isListView) || m_displayedCount >= filteredTechnicians().size())
            return;
        m_displayedCount += kPage;
        redraw();
    });
    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, [this] {
            if (!hasLeft())
                redraw();
        });

    bindViewState();
    if (isDesktop()) {
        const StateReader saved = restoredViewState();
        if (!saved.isEmpty()) {
            m_restoring = true;
            if (!m_state.restore(saved))
                Logger::error(QStringLiteral("TechnicianListScreen: Error restoring state"), QStringLiteral("wrong type"));
            else
                Logger::info(QStringLiteral("TechnicianListScreen: State restored from navigation"));
            m_restoring = false;
            // Columns the saved map does not name are shown.
            for (const QString& key : TLR::columnKeys())
                if (!m_columnVisibility.contains(key))
                    m_columnVisibility.insert(key, true);
            m_list->setSearchText(m_filters.search);
        }
    }
    redraw();
}

TechnicianListScreen::~TechnicianListScreen() = default;

QDateTime TechnicianListScreen::now() const { return m_deps.clock ? m_deps.clock() : QDateTime::currentDateTime(); }

void TechnicianListScreen::onFirstFrame()
{
    m_state.applyScroll();
    QCoro::connect(loadTechnicians(false), this, [] {});
}

// ------------------------------------------------------------- saved state

void TechnicianListScreen::bindViewState()
{
    m_state.text(QStringLiteral("searchQuery"), m_filters.search);
    m_state.enumeration<TechnicianSort>(QStringLiteral("sortBy"), m_filters.sortBy, TLR::sortNames(), TechnicianSort::nameAsc);
    m_state.enumeration<TechnicianStatusFilter>(QStringLiteral("statusFilter"), m_filters.status, TLR::statusNames(),
                                                TechnicianStatusFilter::active);
    m_state.flag(QStringLiteral("isListView"), m_isListView);
    m_state.flag(QStringLiteral("groupByStatus"), m_groupByStatus);
    m_state.flagMap(QStringLiteral("columnVisibility"), m_columnVisibility);
    m_state.integer(QStringLiteral("displayedTechnicianCount"), m_displayedCount);
    m_state.scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    m_state.flag(QStringLiteral("sortAscending"), m_filters.ascending);
}

QVariantMap TechnicianListScreen::viewState() const { return isDesktop() ? m_state.save() : QVariantMap{}; }

void TechnicianListScreen::saveState()
{
    if (!isDesktop() || m_restoring || !routes() || hasLeft())
        return;
    viewStateChanged();
}

// ------------------------------------------------------------------ loading

QCoro::Task<void> TechnicianListScreen::loadTechnicians(bool forceRefresh)
{
    if (!m_deps.technicians)
        co_return;
    QPointer<TechnicianListScreen> self(this);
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
    redraw();
    const bool loaded = co_await provider->loadTechnicians();
    if (!self)
        co_return;
    m_busy = false;
    // A failed load is not remembered as a load.
    if (loaded && !provider->technicians().isEmpty())
        s.technicianLoadTime = now();
    redraw();
    if (!forceRefresh && technicianFresh(s.statisticsLoadTime, now()) && s.statisticsLoaded &&
        provider->technicians().size() == s.stats.due.size())
        co_return;
    co_await loadTechnicianStatistics(provider->technicians());
}

QCoro::Task<void> TechnicianListScreen::loadTechnicianStatistics(QList<Technician> technicians)
{
    Store& s = store();
    if (technicianFresh(s.statisticsLoadTime, now()) && s.statisticsLoaded && technicians.size() == s.stats.due.size() &&
        !technicians.isEmpty())
        co_return;
    QPointer<TechnicianListScreen> self(this);
    ++s.passes;
    s.stats.loading = true;
    redraw();
    Logger::info(QStringLiteral("Loading statistics for %1 technicians using client-side calculation").arg(technicians.size()));
    std::exception_ptr failure;
    try {
        co_await runStatisticsPass(technicians);
    } catch (...) {
        Logger::error(QStringLiteral("Error loading technician statistics"), std::current_exception());
        failure = std::current_exception();
    }
    if (failure) {
        failure = nullptr;
        try {
            co_await runStatisticsPass(technicians);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (--s.passes <= 0) {
        s.passes = 0;
        s.stats.loading = false;
    }
    if (self && !hasLeft())
        redraw();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> TechnicianListScreen::runStatisticsPass(QList<Technician> technicians)
{
    Logger::warning(QStringLiteral("Using fallback method for technician statistics"));
    QPointer<TechnicianListScreen> self(this);
    Store& s = store();
    const QDate today = now().date();
    const int month = today.month();
    const auto [from, to] = TLR::monthBounds(today);
    // The services and the client outlive the screen: a pass goes on after it closes.
    IElevatorService* elevators = m_deps.elevators;
    IBuildingService* buildings = m_deps.buildings;
    BackendClient* client = m_deps.client;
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
            if (self && !self->hasLeft())
                self->redraw();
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

void TechnicianListScreen::setSearch(const QString& text)
{
    if (text == m_filters.search)
        return;
    m_filters.search = text;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void TechnicianListScreen::chooseStatus(TechnicianStatusFilter status)
{
    m_filters.status = status;
    redraw();
    saveState();
}

void TechnicianListScreen::chooseSort(TechnicianSort sort)
{
    m_filters.sortBy = sort;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void TechnicianListScreen::toggleSortDirection()
{
    m_filters.ascending = !m_filters.ascending;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void TechnicianListScreen::resetFilters()
{
    m_filters = TLR::Filters{};
    m_groupByStatus = false;
    m_displayedCount = kPage;
    m_list->cancelPendingSearch();
    m_list->setSearchText(QString());
    redraw();
    saveState();
}

void TechnicianListScreen::setListView(bool listView)
{
    m_isListView = listView;
    redraw();
    saveState();
}

void TechnicianListScreen::toggleGroupByStatus()
{
    m_groupByStatus = !m_groupByStatus;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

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
        redraw();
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
    const auto box = [this](const QString& name) {
        auto* b = new QComboBox;
        b->setObjectName(name);
        m_boxes.insert(name, b);
        return b;
    };
    QComboBox* status = box(QStringLiteral("status"));
    connect(status, &QComboBox::activated, this,
            [this, status](int i) { chooseStatus(static_cast<TechnicianStatusFilter>(status->itemData(i).toInt())); });
    QComboBox* sort = box(QStringLiteral("sort"));
    connect(sort, &QComboBox::activated, this,
            [this, sort](int i) { chooseSort(static_cast<TechnicianSort>(sort->itemData(i).toInt())); });
    m_directionButton = technicianToolButton(QStringLiteral("sortDirection"), QString());
    connect(m_directionButton, &QToolButton::clicked, this, &TechnicianListScreen::toggleSortDirection);
    auto* sortRow = new QWidget;
    sortRow->setCursor(Qt::PointingHandCursor);
    auto* sortLine = new QHBoxLayout(sortRow);
    sortLine->setContentsMargins(0, 0, 0, 0);
    sortLine->setSpacing(8);
    sortLine->addWidget(sort, 1);
    sortLine->addWidget(m_directionButton);
    m_list->setFilters({{QStringLiteral("toggle_on"), QStringLiteral("Durum"), status},
                        {QStringLiteral("sort"), QStringLiteral("Sıralama"), sortRow}});

    m_groupButton = technicianToolButton(QStringLiteral("groupByStatus"), QStringLiteral("Duruma Göre Grupla"));
    connect(m_groupButton, &QToolButton::clicked, this, &TechnicianListScreen::toggleGroupByStatus);
    m_columnsButton = technicianToolButton(QStringLiteral("columnVisibility"), QStringLiteral("Sütun Görünürlüğü"));
    m_columnsButton->setIcon(AppIcons::icon(QStringLiteral("view_column"), AppColors::primary, 22));
    connect(m_columnsButton, &QToolButton::clicked, this, [this] { showColumnVisibilityDialog(); });
    m_list->addPanelTool(m_groupButton);
    m_list->addPanelTool(m_columnsButton);

    m_tableModel = new RowTableModel<Technician>(technicianTableColumns(&store().stats), this);
    m_tableModel->setShowRowNumbers(true);
    m_tableView = new DataTableView(m_tableModel);
    m_tableView->setObjectName(QStringLiteral("technicianTable"));
    connect(m_tableView, &DataTableView::rowClicked, this, [this](int row) { openTechnician(m_tableModel->row(row)); });
    connect(m_tableModel, &DataTableModel::shownCountChanged, this, [this](int, int) { syncShownCount(); });
    m_list->setTable(m_tableView);

    m_gridModel = new RowCardModel<Technician>([](const Technician& t) { return t.id; }, this);
    m_gridView = new CardGridView({.cardHeight = 218, .columns = 3, .wideColumns = 4, .wideAbove = 1200}, m_gridModel);
    m_gridView->setObjectName(QStringLiteral("technicianGrid"));
    m_gridView->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        if (const Technician* t = m_gridModel->rowAt(row))
            paintTechnicianCard(p, card, *t, store().stats);
    });
    connect(m_gridView, &CardGridView::cardClicked, this, [this](int row) {
        if (const Technician* t = m_gridModel->rowAt(row))
            openTechnician(*t);
    });
    m_list->setGrid(m_gridView);

    m_grouped = new GroupedTableView;
    m_grouped->setObjectName(QStringLiteral("technicianGroups"));
    connect(m_grouped, &GroupedTableView::rowClicked, this, [this](int group, int row) {
        if (group < m_groupRows.size() && row < m_groupRows[group].size())
            openTechnician(m_groupRows[group][row]);
    });
    m_list->setGrouped(m_grouped);
}

void TechnicianListScreen::buildSmallScreen()
{
    const QList<MenuEntry> menu = AppBarHelper::buildCommonMenuItems(
        {.showRefresh = true, .showResetFilters = true, .showPrint = true, .showExport = true});
    auto* appBar = new AppBarWithActions({.title = QStringLiteral("Teknisyenler"),
                                          .showBackButton = true,
                                          .menuItems = menu,
                                          .onMenuItemSelected = [this](const QString& key) { handleMenuAction(key); }});
    m_filterButton = technicianToolButton(QStringLiteral("filterButton"), QStringLiteral("Filtreleme Seçenekleri"));
    connect(m_filterButton, &QToolButton::clicked, this, [this] { showFilterDialog(); });
    m_list->addMobileSearchTool(m_filterButton);
    m_mobileModel = new RowCardModel<Technician>([](const Technician& t) { return t.id; }, this);
    m_mobileList = new CardGridView({.cardHeight = 96, .columns = 1, .wideColumns = 1}, m_mobileModel);
    m_mobileList->setObjectName(QStringLiteral("technicianCards"));
    m_mobileList->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        if (const Technician* t = m_mobileModel->rowAt(row))
            paintTechnicianTile(p, card, *t, store().stats);
    });
    connect(m_mobileList, &CardGridView::cardClicked, this, [this](int row) {
        if (const Technician* t = m_mobileModel->rowAt(row))
            openTechnician(*t);
    });
    m_list->setMobileList(m_mobileList);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, m_list));
}

void TechnicianListScreen::syncShownCount()
{
    if (m_tableModel && m_isListView && !m_groupByStatus)
        m_displayedCount = std::max(m_displayedCount, m_tableModel->shownLimit());
    ListScreenView::State state = m_list->state();
    if (m_tableModel && state.mode == ListScreenView::Mode::table) {
        state.shown = m_tableModel->shownCount();
        state.hasMore = m_tableModel->hasMore();
        m_list->setState(state);
    }
}

void TechnicianListScreen::fillDesktopFilters()
{
    QList<std::pair<QVariant, QString>> statuses, sorts;
    for (const auto& [v, n] : TLR::statusNames())
        statuses.append({int(v), TLR::label(v)});
    for (const auto& [v, n] : TLR::sortNames())
        sorts.append({int(v), TLR::label(v)});
    setComboChoices(m_boxes[QStringLiteral("status")], statuses, int(m_filters.status));
    setComboChoices(m_boxes[QStringLiteral("sort")], sorts, int(m_filters.sortBy));
    m_directionButton->setIcon(AppIcons::icon(m_filters.ascending ? QStringLiteral("arrow_upward")
                                                                  : QStringLiteral("arrow_downward"),
                                              AppColors::primary, 20));
    m_directionButton->setToolTip(m_filters.ascending ? QStringLiteral("Artan Sıra") : QStringLiteral("Azalan Sıra"));
    m_groupButton->setIcon(AppIcons::icon(QStringLiteral("people"), m_groupByStatus ? AppColors::primary : kTechnicianGrey, 22));
    m_groupButton->setVisible(m_isListView);
    m_columnsButton->setVisible(m_isListView);
}

void TechnicianListScreen::redraw()
{
    const QList<Technician> filtered = filteredTechnicians();
    const int total = static_cast<int>(filtered.size());
    ListScreenView::State state;
    state.total = total;
    state.loading = m_deps.technicians && m_deps.technicians->isLoading() && filtered.isEmpty();
    state.filtered = !m_filters.search.isEmpty();
    if (!isDesktop()) {
        const int shown = std::min(m_displayedCount, total);
        m_mobileModel->setRows(filtered.mid(0, shown), shown < total);
        state.shown = shown;
        state.hasMore = shown < total;
        const int active = TLR::activeFilterCount(m_filters);
        m_filterButton->setIcon(AppIcons::icon(QStringLiteral("filter_list"), Qt::white, 22));
        m_filterButton->setText(active > 0 ? QString::number(active) : QString());
        m_filterButton->setToolButtonStyle(active > 0 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        m_filterButton->setFixedSize(active > 0 ? 56 : 36, 36);
        m_filterButton->setStyleSheet(active > 0 ? QStringLiteral("QToolButton { color: white; font-weight: bold; }")
                                                 : QString());
        m_list->setState(state);
        return;
    }
    const bool grouped = m_isListView && m_groupByStatus;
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
        const QList<RowGroup<Technician>> groups = groupRows<Technician>(
            filtered, [](const Technician& t) { return t.isActive ? QStringLiteral("0") : QStringLiteral("1"); });
        m_groupRows.clear();
        for (const RowGroup<Technician>& g : groups)
            m_groupRows.append(g.rows);
        m_grouped->setGroups<Technician>(
            groups, technicianTableColumns(&store().stats),
            [](const RowGroup<Technician>& g) {
                const bool active = g.key == QLatin1String("0");
                return GroupedTableView::Header{QStringLiteral("people"),
                                                active ? QStringLiteral("Aktif Teknisyenler") : QStringLiteral("Pasif Teknisyenler"),
                                                QString(), QStringLiteral("%1 teknisyen").arg(g.rows.size())};
            },
            m_columnVisibility);
        state.shown = total;
    }
    fillDesktopFilters();
    m_list->setState(state);
    if (m_gridView)
        m_gridView->viewport()->update();
}

// ------------------------------------------------------------------ dialogs

QDialog* TechnicianListScreen::showColumnVisibilityDialog()
{
    QList<TableColumn> specs;
    for (const QString& key : TLR::columnKeys())
        specs.append({key, TLR::columnDisplayName(key), 1});
    QPointer<TechnicianListScreen> self(this);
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
    dialog->setOnCloseButton([self] {
        if (self)
            self->saveState();
    });
    dialog->open();
    return dialog;
}

AppDialog* TechnicianListScreen::showFilterDialog()
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 380}, this);
    dialog->setObjectName(QStringLiteral("technicianFilterDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QList<std::pair<QVariant, QString>> statuses, sorts;
    for (const auto& [v, n] : TLR::statusNames())
        statuses.append({int(v), TLR::label(v)});
    for (const auto& [v, n] : TLR::sortNames())
        sorts.append({int(v), TLR::label(v)});
    auto* status = new QComboBox;
    status->setObjectName(QStringLiteral("status"));
    status->setToolTip(QStringLiteral("Durum Seçin"));
    setComboChoices(status, statuses, int(m_filters.status));
    auto* sort = new QComboBox;
    sort->setObjectName(QStringLiteral("sort"));
    sort->setToolTip(QStringLiteral("Sıralama Seçin"));
    setComboChoices(sort, sorts, int(m_filters.sortBy));
    column->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(QStringLiteral("Durum")));
    column->addWidget(status);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(line);
    column->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(QStringLiteral("Sıralama")));
    column->addWidget(sort);
    // A value picked applies at once; both buttons only close the dialog.
    QPointer<TechnicianListScreen> self(this);
    connect(status, &QComboBox::activated, dialog, [self, status](int i) {
        if (self) {
            self->m_filters.status = static_cast<TechnicianStatusFilter>(status->itemData(i).toInt());
            self->redraw();
        }
    });
    connect(sort, &QComboBox::activated, dialog, [self, sort](int i) {
        if (self) {
            self->m_filters.sortBy = static_cast<TechnicianSort>(sort->itemData(i).toInt());
            self->redraw();
        }
    });
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    dialog->openAndForget();
    return dialog;
}

// ------------------------------------------------------------------ exports

QCoro::Task<void> TechnicianListScreen::exportList(bool excel)
{
    QPointer<TechnicianListScreen> self(this);
    const QList<Technician> technicians = filteredTechnicians();
    if (technicians.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Çıktı alınacak teknisyen bulunamadı"), SnackKind::info, 4000);
        co_return;
    }
    const int total = static_cast<int>(technicians.size());
    QPointer<ProgressDialog> progress = ProgressDialog::open(
        this, {.title = excel ? QStringLiteral("Excel Oluşturuluyor") : QStringLiteral("PDF Oluşturuluyor"),
               .unit = QStringLiteral("teknisyen işlendi")});
    m_exportDialog = progress;
    progress->setTotal(total);
    const QString info = TLR::filterInfo(m_filters);
    const QDateTime stamp = now();
    const TLR::Statistics stats = store().stats;
    try {
        QList<QStringList> rows;
        rows.reserve(total);
        for (int i = 0; i < total; ++i) {
            if (!progress || progress->isCancelled())
                co_return;
            rows.append(excel ? TLR::excelRow(technicians[i], stats) : TLR::pdfRow(technicians[i], stats));
            if ((i + 1) % 20 == 0 || i + 1 == total) {
                progress->setProcessed(i + 1, QStringLiteral("Teknisyen verileri işleniyor..."));
                co_await ProgressDialog::yield();
                if (!self)
                    co_return;
            }
        }
        if (!progress || progress->isCancelled())
            co_return;
        progress->finish();
        if (excel) {
            const ExportOutcome outcome =
                co_await ExcelExport::exportList(rows, TLR::excelFileStem(info, stamp.date()), TLR::excelHeaders(), m_deps.exports);
            if (!self)
                co_return;
            if (outcome.failed())
                throw MessageError(outcome.error);
            // The file is written into the export folder; nothing is shared.
            SnackBar::show(this, QStringLiteral("Excel dosyası başarıyla oluşturuldu"), SnackKind::success, 4000);
            co_return;
        }
        const QStringList lines = TLR::pdfInfoLines(total, info, stamp);
        const QString stem = TLR::pdfFileStem(info, stamp.date());
        if (total <= PdfExport::kBatchSize) {
            const ExportOutcome outcome =
                co_await PdfExport::exportLandscape(rows, stem, lines, TLR::pdfHeaders(), TLR::pdfTitle(info), m_deps.exports);
            if (!self)
                co_return;
            if (outcome.failed())
                throw MessageError(outcome.error);
            SnackBar::show(this, QStringLiteral("PDF dosyası başarıyla kaydedildi"), SnackKind::success, 4000);
        } else {
            Logger::info(QStringLiteral("Using batch export for %1 rows").arg(total));
            const ExportOutcome outcome = co_await PdfExport::exportLandscapeBatch(rows, stem, lines, TLR::pdfHeaders(),
                                                                                  TLR::pdfTitle(info), m_deps.exports);
            if (!self)
                co_return;
            if (outcome.failed())
                throw MessageError(outcome.error);
            SnackBar::show(this, QStringLiteral("PDF dosyaları başarıyla kaydedildi (%1 adet)").arg(outcome.paths.size()),
                           SnackKind::success, 4000);
        }
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        if (progress)
            progress->finish();
        Logger::error(excel ? QStringLiteral("Excel export hatası") : QStringLiteral("PDF export hatası"), error);
        if (self)
            SnackBar::show(this, (excel ? QStringLiteral("Hata: ") : QStringLiteral("PDF export hatası: ")) + error,
                           SnackKind::error, 4000);
    }
}

QCoro::Task<void> TechnicianListScreen::exportToExcel() { co_await exportList(true); }
QCoro::Task<void> TechnicianListScreen::exportToPdf() { co_await exportList(false); }
