#include "screens/customers/customer_list_screen.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/card_painting.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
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
#include "navigation/navigation_record.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "services/customer_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "widgets/app_bars.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace CLR = CustomerListRules;

// The copy of the last accepted list, shared by every instance for the process's life.
struct CustomerListScreen::Cache {
    std::optional<QList<Customer>> customers;
    std::optional<QDateTime> time;
};

namespace {

const QColor kCustomerGrey = QColor::fromRgba(0xFF9E9E9E);

// The desktop card: avatar and status, the name, code, buildings and elevators.
void paintCustomerCard(QPainter* p, const QRect& card, const Customer& c)
{
    const QRect inner = card.adjusted(16, 16, -16, -16);
    CardPaint::avatar(p, QRect(inner.left(), inner.top(), 40, 40), c.fullName, QStringLiteral("M"));
    CardPaint::pill(p, QRect(inner.left(), inner.top() + 8, inner.width(), 24), CLR::statusText(c), CLR::statusColor(c));
    int y = inner.top() + 50;
    CardPaint::text(p, QRect(inner.left(), y, inner.width(), 22), c.fullName, AppColors::textPrimary, 15, true);
    y += 26;
    CardPaint::iconText(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("badge"), kCustomerGrey, QStringLiteral("Kod: ") + c.customerCode, AppColors::textSecondary, 12);
    y += 22;
    CardPaint::iconText(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("business"), kCustomerGrey, QStringLiteral("%1 Yapı").arg(c.buildings.size()), AppColors::textSecondary, 12);
    y += 22;
    CardPaint::iconText(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("elevator"), kCustomerGrey, QStringLiteral("%1 Asansör").arg(CLR::elevatorCount(c)), AppColors::textSecondary, 12);
}

QString customerBuildingsLine(const Customer& c)
{
    QStringList parts;
    for (const Building& b : c.buildings)
        parts.append(QStringLiteral("%1 (%2)").arg(b.name, b.district));
    return QStringLiteral("Yapılar: ") + parts.join(QStringLiteral(", "));
}

// The small-screen list item or card.
void paintCustomerTile(QPainter* p, const QRect& card, const Customer& c, bool listTile)
{
    const QRect inner = card.adjusted(14, 12, -14, -12);
    if (!listTile) {
        CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 36, 36), QStringLiteral("business"), 9);
        CardPaint::pill(p, QRect(inner.left(), inner.top() + 6, inner.width(), 24), CLR::statusText(c), CLR::statusColor(c));
        int y = inner.top() + 44;
        CardPaint::text(p, QRect(inner.left(), y, inner.width(), 40), c.fullName, AppColors::textPrimary, 14, true, 2);
        y += 44;
        CardPaint::iconText(p, QRect(inner.left(), y, inner.width(), 18), QStringLiteral("badge"), kCustomerGrey, c.customerCode, AppColors::textSecondary, 12);
        y += 20;
        CardPaint::iconText(p, QRect(inner.left(), y, inner.width(), 18), QStringLiteral("business"), kCustomerGrey, QStringLiteral("%1 Yapı").arg(c.buildings.size()), AppColors::textSecondary, 12);
        return;
    }
    CardPaint::iconSquare(p, QRect(inner.left(), inner.top() + 4, 44, 44), QStringLiteral("business"), 11);
    const int left = inner.left() + 58;
    const int width = inner.width() - 58 - 28;
    int y = inner.top();
    CardPaint::text(p, QRect(left, y, width, 22), c.fullName, AppColors::textPrimary, 15, true);
    y += 22;
    CardPaint::text(p, QRect(left, y, width, 18), QStringLiteral("Müşteri Kodu: ") + c.customerCode,
                     AppColors::textSecondary, 12);
    y += 20;
    if (!c.buildings.isEmpty())
        CardPaint::text(p, QRect(left, y, width, 34), customerBuildingsLine(c), AppColors::textSecondary, 12, false, 2);
    p->drawPixmap(QRect(inner.right() - 22, card.center().y() - 11, 22, 22),
                  AppIcons::pixmap(QStringLiteral("chevron_right"), kCustomerGrey, 22));
}


} // namespace

CustomerListScreen::Cache& CustomerListScreen::cache()
{
    static Cache instance;
    return instance;
}

void CustomerListScreen::clearScreenCache() { cache() = Cache{}; }

void CustomerListScreen::ageScreenCache(int seconds)
{
    if (cache().time)
        cache().time = cache().time->addSecs(-seconds);
}

bool CustomerListScreen::hasScreenCache() { return cache().customers.has_value(); }

CustomerListScreen::CustomerListScreen(CustomerScreenDeps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("customerListScreen"));
    if (m_deps.customers && m_deps.functions && m_deps.cache)
        m_service = std::make_unique<CustomerService>(*m_deps.customers, *m_deps.functions, *m_deps.cache);

    ListScreenView::Options o;
    o.desktop = isDesktop();
    o.searchHint = QStringLiteral("Müşteri ara (İsim, Kod, İlçe)...");
    o.searchDebounce = std::chrono::milliseconds(0);
    o.icon = QStringLiteral("people");
    o.title = QStringLiteral("Müşteriler");
    o.refreshInPanel = true;
    o.countText = [](int n) { return QStringLiteral("%1 Müşteri").arg(n); };
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 müşteri yüklendi").arg(shown).arg(total); };
    o.loadingPanelText = QStringLiteral("Veriler yükleniyor, mevcut kayıtlar birazdan gelecek...");
    o.empty = {QStringLiteral("people_outline"), QStringLiteral("Müşteri Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun müşteri bulunamadı.")};
    o.mobileSearchHint = QStringLiteral("Müşteri Ara...");
    o.mobileEmpty = QStringLiteral("Müşteri bulunamadı");
    o.mobileEmptyFiltered = QStringLiteral("Müşteri bulunamadı\nFiltreleri değiştirerek daha fazla sonuç görebilirsiniz");
    o.actions = {{QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"), [this] { QCoro::connect(exportToPdf(), this, [] {}); }},
                 {QStringLiteral("Excel"), QStringLiteral("table_view"), [this] { QCoro::connect(exportToExcel(), this, [] {}); }},
                 {QStringLiteral("Müşteri Ekle"), QStringLiteral("person_add"), [this] { addCustomer(); }, true}};
    m_list = new ListScreenView(std::move(o));

    declareList();
    m_views = new ListPresenter<Customer>(
        m_model, m_list,
        {.id = [](const Customer& c) { return c.id; },
         .open = [this](Customer c) { showCustomerDetails(c); },
         .tableName = QStringLiteral("customerTable"),
         .gridName = QStringLiteral("customerGrid"),
         .grid = {.cardHeight = 185, .columns = 3, .wideColumns = 4, .wideAbove = 1200},
         .gridPainter = [this](QPainter* p, const QRect& card, int row, bool) {
             if (const Customer* c = m_views->gridModel()->rowAt(row))
                 paintCustomerCard(p, card, *c);
         },
         .groupedName = QStringLiteral("customerGroups"),
         .mobileName = QStringLiteral("customerCards"),
         .mobile = {.cardHeight = 104, .columns = 1, .wideColumns = 1},
         .mobilePainter = [this](QPainter* p, const QRect& card, int row, bool) {
             if (const Customer* c = m_views->mobileModel()->rowAt(row))
                 paintCustomerTile(p, card, *c, m_model->isListView());
         },
         .mobilePaged = true,
         .adjustState = [this](ListScreenView::State& state) {
             // Nothing loaded yet and a load on its way: the loading view, not the empty one.
             const bool nothing = m_model->rows().isEmpty();
             state.loading = isDesktop() ? m_model->isLoading() || (nothing && m_model->isRefreshing())
                                         : nothing && (m_model->isLoading() || m_model->isRefreshing());
         }},
        this);
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { QCoro::connect(refreshData(), this, [] {}); });
    connect(m_model, &ListModelCore::saveRequested, this, &CustomerListScreen::saveState);

    if (isDesktop()) {
        const StateReader saved = restoredViewState();
        if (!saved.isEmpty()) {
            if (!m_model->restore(saved))
                Logger::error(QStringLiteral("CustomerListScreen: Error restoring state"), QStringLiteral("wrong type"));
            Logger::info(QStringLiteral("CustomerListScreen: State restored from navigation"));
        }
    }
    m_views->bindSearch(m_search);
    restoreCachedData();
    if (m_service) {
        QPointer<CustomerListScreen> self(this);
        m_service->customerStream().listen(this, [self](const QList<Customer>& list) {
            if (!self || self->hasLeft())
                return;
            self->setCustomers(list);
            self->cacheCurrentData();
            QCoro::connect(self->hydrateCustomerJoins(list), self.data(), [] {});
        });
    }
    m_model->changed();
}

CustomerListScreen::~CustomerListScreen() = default;

QDateTime CustomerListScreen::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

void CustomerListScreen::onFirstFrame()
{
    m_model->state().applyScroll();
    startLoad(true, false, m_showingCachedData);
}

void CustomerListScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    if (m_addButton) {
        m_addButton->move(width() - m_addButton->width() - 20, height() - m_addButton->height() - 20);
        m_addButton->raise();
    }
}

// ------------------------------------------------------------- the list

void CustomerListScreen::declareList()
{
    m_model = new ListModel<Customer>({.pageSize = kPage}, this);
    m_model->setColumns(listColumns());
    // Every saved key, in the order the restore reads them.
    m_search = m_model->text({.key = QStringLiteral("searchQuery"), .resetsPage = true, .counted = true, .skipsSame = true},
                             m_filters.search);
    m_district = m_model->optionalText(
        {.key = QStringLiteral("selectedDistrict"), .name = QStringLiteral("district"), .icon = QStringLiteral("location_on"),
         .caption = QStringLiteral("İlçe"), .counted = true,
         .choices = [this] { return ListChoices::texts(QStringLiteral("Tüm İlçeler"), m_districts, m_filters.district); }},
        m_filters.district);
    m_sort = m_model->enumeration<CustomerSort>({.key = QStringLiteral("sortBy"), .name = QStringLiteral("sort"), .resetsPage = true},
                                                m_filters.sortBy, CLR::sortNames(), CustomerSort::nameAsc,
                                                [](CustomerSort v) { return CLR::label(v); });
    m_status = m_model->enumeration<CustomerStatusFilter>(
        {.key = QStringLiteral("statusFilter"), .name = QStringLiteral("status"), .icon = QStringLiteral("toggle_on"),
         .caption = QStringLiteral("Durum")},
        m_filters.status, CLR::statusNames(), CustomerStatusFilter::active, [](CustomerStatusFilter v) { return CLR::label(v); });
    m_model->listView({.key = QStringLiteral("isListView"), .saves = true});
    m_model->grouping({.key = QStringLiteral("groupByDistrict"), .saves = true},
                      {.key = [](const Customer& c) { return CLR::groupKey(c); },
                       .header = [](const RowGroup<Customer>& g) {
                           return GroupedTableView::Header{QStringLiteral("location_city"), g.key, QString(),
                                                           QStringLiteral("%1 müşteri").arg(g.rows.size())};
                       }});
    m_model->columnVisibility({});
    m_model->paging({.key = QStringLiteral("displayedCustomerCount")});
    m_model->scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    m_ascending = m_model->flag({.key = QStringLiteral("sortAscending"), .resetsPage = true}, m_filters.ascending);
    // Emptying the search field writes the state; nothing else does here.
    m_model->setResetPolicy({.save = ListModelCore::ResetPolicy::Save::whenSearchWasSet,
                             .searchKey = QStringLiteral("searchQuery")});
    m_model->setFiltered([this](const QList<Customer>& rows) { return CLR::filterAndSort(rows, m_filters); });
}

QVariantMap CustomerListScreen::viewState() const { return isDesktop() ? m_model->save() : QVariantMap{}; }

void CustomerListScreen::saveState()
{
    if (!isDesktop() || !routes() || hasLeft())
        return;
    viewStateChanged();
}

// ------------------------------------------------------------- screen cache

void CustomerListScreen::restoreCachedData()
{
    const Cache& c = cache();
    if (!c.customers)
        return;
    setCustomers(*c.customers);
    m_model->setLoading(false);
    m_showingCachedData = true;
}

void CustomerListScreen::cacheCurrentData()
{
    Cache& c = cache();
    // A list of customers is never replaced by an empty one.
    if (m_model->rows().isEmpty() && c.customers && !c.customers->isEmpty())
        return;
    c.customers = m_model->rows();
    c.time = now();
}

void CustomerListScreen::setCustomers(QList<Customer> customers)
{
    // The districts first: the redraw fills the district drop-down from them.
    m_districts = CLR::districtsOf(customers);
    m_model->setRows(std::move(customers));
}

// ------------------------------------------------------------------ loading

void CustomerListScreen::startLoad(bool allowRetry, bool forceRefresh, bool silent)
{
    QCoro::connect(loadCustomers(allowRetry, forceRefresh, silent), this, [] {});
}

void CustomerListScreen::scheduleSilentRefresh()
{
    if (m_silentRefreshScheduled)
        return;
    m_silentRefreshScheduled = true;
    QPointer<CustomerListScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        QCoro::connect(self->loadCustomers(false, true, true), self.data(), [self] {
            if (self)
                self->m_silentRefreshScheduled = false;
        });
    });
}

OwnedTask<void> CustomerListScreen::refreshData()
{
    cache().time.reset();
    co_await loadCustomers(true, true, false);
}

OwnedTask<void> CustomerListScreen::loadCustomers(bool allowRetry, bool forceRefresh, bool silent)
{
    QPointer<CustomerListScreen> self(this);
    Cache& c = cache();
    const bool fresh = !forceRefresh && c.time && c.time->secsTo(now()) < kCacheSeconds;
    const bool cacheHolds = c.customers && !c.customers->isEmpty();
    if (fresh) {
        if (m_model->rows().isEmpty() && cacheHolds) {
            setCustomers(*c.customers);
            m_model->setLoading(false);
        }
        scheduleSilentRefresh();
        co_return;
    }
    if (hasLeft() || !m_service)
        co_return;
    m_model->setRefreshing(true);
    if (!silent)
        m_model->setLoading(m_model->rows().isEmpty());
    try {
        // A forced load (the silent refresh, "Yenile") reaches the backend past the facade's copy.
        if (forceRefresh)
            m_service->clearAllCustomerCache();
        QList<Customer> fetched = co_await m_service->getCustomers();
        if (fetched.isEmpty() && allowRetry) {
            Logger::warning(QStringLiteral("CustomerListScreen: Empty response, clearing caches and retrying..."));
            m_service->clearAllCustomerCache();
            try {
                fetched = co_await m_service->getCustomers();
            } catch (...) {
                Logger::error(QStringLiteral("CustomerListScreen: Retry after cache clear failed"), std::current_exception());
            }
        }
        if (!self)
            co_return;
        m_showingCachedData = false;
        const bool keepCache = fetched.isEmpty() && c.customers && !c.customers->isEmpty();
        if (!hasLeft()) {
            if (keepCache)
                Logger::warning(QStringLiteral("CustomerListScreen: Empty response, keeping cached customers"));
            setCustomers(keepCache ? *c.customers : fetched);
            if (!silent)
                m_model->setLoading(false);
        }
        if (!keepCache) {
            if (hasLeft()) {
                // Closed during the fetch: the copy for the next opening is still written.
                if (!(fetched.isEmpty() && c.customers && !c.customers->isEmpty())) {
                    c.customers = fetched;
                    c.time = now();
                }
            } else {
                cacheCurrentData();
                QCoro::connect(hydrateCustomerJoins(fetched), this, [] {});
            }
        }
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        if (!self)
            co_return;
        if (!hasLeft()) {
            const bool usable = c.customers && !c.customers->isEmpty();
            if (!usable) {
                showError(QStringLiteral("Hata: ") + error);
                if (!silent)
                    m_model->setLoading(false);
            } else {
                Logger::warning(QStringLiteral("CustomerListScreen: Error loading customers, using cached data: ") + error);
                setCustomers(*c.customers);
                if (!silent)
                    m_model->setLoading(false);
            }
            m_model->changed();
        }
    }
    if (!self)
        co_return;
    if (!hasLeft())
        m_model->setRefreshing(false);
}

OwnedTask<void> CustomerListScreen::hydrateCustomerJoins(QList<Customer> customers)
{
    if (m_isHydrating || !m_service)
        co_return;
    // Every customer that came without buildings gets them: in one request
    // per 2,000 customers, or one after the other where the backend answers
    // only for one customer at a time.
    QList<Customer> missing;
    for (const Customer& c : std::as_const(customers))
        if (c.buildings.isEmpty())
            missing.append(c);
    if (missing.isEmpty())
        co_return;
    QPointer<CustomerListScreen> self(this);
    m_isHydrating = true;
    QList<Customer> completed;
    QList<Customer> oneByOne;
    constexpr qsizetype kAtOnce = 2000;
    for (qsizetype start = 0; start < missing.size(); start += kAtOnce) {
        const QList<Customer> part = missing.mid(start, kAtOnce);
        QStringList ids;
        for (const Customer& c : part)
            ids.append(c.id);
        std::optional<QHash<QString, QList<Building>>> found;
        QString failure;
        try {
            found = co_await m_service->getBuildingsOfCustomers(ids);
        } catch (...) {
            failure = Logger::errorText(std::current_exception());
        }
        if (!self)
            co_return;
        if (!failure.isEmpty()) {
            for (const Customer& c : part)
                Logger::warning(
                    QStringLiteral("CustomerListScreen: Failed to hydrate buildings for %1: %2").arg(c.id, failure));
            continue;
        }
        if (!found) {
            oneByOne.append(part);
            continue;
        }
        for (const Customer& c : part) {
            const QList<Building> buildings = found->value(c.id);
            if (!buildings.isEmpty()) {
                Customer copy = c;
                copy.buildings = buildings;
                completed.append(copy);
            }
        }
    }
    for (const Customer& c : std::as_const(oneByOne)) {
        try {
            const QList<Building> buildings = co_await m_service->getCustomerBuildings(c.id);
            if (!self)
                co_return;
            if (!buildings.isEmpty()) {
                Customer copy = c;
                copy.buildings = buildings;
                completed.append(copy);
            }
        } catch (...) {
            if (!self)
                co_return;
            Logger::warning(QStringLiteral("CustomerListScreen: Failed to hydrate buildings for %1: %2")
                                .arg(c.id, Logger::errorText(std::current_exception())));
        }
    }
    m_isHydrating = false;
    if (completed.isEmpty() || hasLeft())
        co_return;
    QList<Customer> updated = m_model->rows();
    for (const Customer& done : std::as_const(completed)) {
        auto it = std::find_if(updated.begin(), updated.end(), [&done](const Customer& c) { return c.id == done.id; });
        if (it != updated.end())
            *it = done;
        else
            updated.append(done);
    }
    setCustomers(updated);
    cacheCurrentData();
}

// ------------------------------------------------------------------ filters

QList<Customer> CustomerListScreen::filteredCustomers() const { return m_model->filteredRows(); }

void CustomerListScreen::setSearch(const QString& text) { m_search->set(text); }
void CustomerListScreen::chooseDistrict(const std::optional<QString>& district) { m_district->set(district); }
void CustomerListScreen::chooseStatus(CustomerStatusFilter status) { m_status->set(status); }
void CustomerListScreen::chooseSort(CustomerSort sort) { m_sort->set(sort); }
void CustomerListScreen::toggleSortDirection() { m_ascending->set(!m_filters.ascending); }
void CustomerListScreen::resetFilters() { m_model->reset(); }
void CustomerListScreen::toggleGroupByDistrict() { m_model->toggleGrouping(QStringLiteral("groupByDistrict")); }

void CustomerListScreen::setListView(bool listView)
{
    if (CardGridView* cards = m_views->mobileList()) {
        CardGridView::Options options = cards->options();
        options.columns = options.wideColumns = listView ? 1 : 2;
        options.cardHeight = listView ? 104 : 180;
        cards->setOptions(options);
    }
    m_model->setListView(listView);
}

const QList<Customer>& CustomerListScreen::customers() const { return m_model->rows(); }
bool CustomerListScreen::isLoading() const { return m_model->isLoading(); }
bool CustomerListScreen::isRefreshing() const { return m_model->isRefreshing(); }
bool CustomerListScreen::isListView() const { return m_model->isListView(); }
bool CustomerListScreen::groupByDistrict() const { return m_model->isGrouped(QStringLiteral("groupByDistrict")); }
int CustomerListScreen::displayedCount() const { return m_model->displayedCount(); }
const QVariantMap& CustomerListScreen::columnVisibility() const { return m_model->columnVisibility(); }
RowTableModel<Customer>* CustomerListScreen::tableModel() const { return m_views->tableModel(); }
DataTableView* CustomerListScreen::tableView() const { return m_views->tableView(); }
CardGridView* CustomerListScreen::gridView() const { return m_views->gridView(); }
RowCardModel<Customer>* CustomerListScreen::gridModel() const { return m_views->gridModel(); }
GroupedTableView* CustomerListScreen::groupedView() const { return m_views->groupedView(); }
CardGridView* CustomerListScreen::mobileList() const { return m_views->mobileList(); }
RowCardModel<Customer>* CustomerListScreen::mobileModel() const { return m_views->mobileModel(); }
QComboBox* CustomerListScreen::filterBox(const QString& name) const { return m_views->filterBox(name); }
QToolButton* CustomerListScreen::directionButton() const { return m_views->directionButton(); }
QToolButton* CustomerListScreen::groupButton() const { return m_views->groupingButton(QStringLiteral("groupByDistrict")); }
QToolButton* CustomerListScreen::columnsButton() const { return m_views->columnsButton(); }

void CustomerListScreen::showCustomerDetails(const Customer& customer)
{
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    if (!user) {
        Logger::error(QStringLiteral("CustomerListScreen: Technician ID not found in AuthProvider."));
        SnackBar::show(this, QStringLiteral("Teknisyen oturumu bulunamadı!"), SnackKind::info, 4000);
        return;
    }
    if (isDesktop()) {
        if (routes())
            routes()->navigateToCustomerDetail(customer, user->id);
        return;
    }
    if (PageNavigator* navigator = pages(); navigator && m_deps.page)
        navigator->push(m_deps.page(QStringLiteral("CustomerDetailScreen"),
                                    {{QStringLiteral("customer"), NavigationRecords::wrap(customer)},
                                     {QStringLiteral("technicianId"), user->id},
                                     {QStringLiteral("isDesktop"), false}}));
}

void CustomerListScreen::addCustomer()
{
    if (isDesktop()) {
        if (routes())
            routes()->navigateToAddCustomer(false);
        return;
    }
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.page)
        return;
    QPointer<CustomerListScreen> self(this);
    navigator->push(m_deps.page(QStringLiteral("AddCustomerScreen"),
                                {{QStringLiteral("returnAfterAdd"), true}, {QStringLiteral("isDesktop"), false}}),
                    [self](const QVariant& result) {
                        if (self && result.isValid() && !result.isNull())
                            self->startLoad(true, false, false);
                    });
}

void CustomerListScreen::handleMenuAction(const QString& value)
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

// ------------------------------------------------------------------- views

QList<ListColumn<Customer>> CustomerListScreen::listColumns()
{
    const auto yesNo = [](bool on) {
        return on ? TableCell::withIcon(QStringLiteral("check_circle"), QStringLiteral("Evet"), AppColors::success)
                  : TableCell::withIcon(QStringLiteral("cancel"), QStringLiteral("Hayır"), AppColors::error);
    };
    QList<ListColumn<Customer>> list;
    for (const CLR::ColumnSpec& column : CLR::columns()) {
        const QString key = column.key;
        std::function<TableCell(const Customer&)> cell;
        if (key == "name")
            cell = [](const Customer& c) { return TableCell::plain(c.fullName, QColor(), true); };
        else if (key == "code")
            cell = [](const Customer& c) { return TableCell::plain(c.customerCode); };
        else if (key == "phone")
            cell = [](const Customer& c) { return TableCell::plain(c.phone.isEmpty() ? QStringLiteral("-") : c.phone); };
        else if (key == "email")
            cell = [](const Customer& c) { return TableCell::plain(CLR::emailCell(c.email)); };
        else if (key == "sms")
            cell = [yesNo](const Customer& c) { return yesNo(c.smsNotification); };
        else if (key == "emailPref")
            cell = [yesNo](const Customer& c) { return yesNo(c.emailNotification); };
        else if (key == "district")
            cell = [](const Customer& c) { return TableCell::plain(CLR::districtText(c)); };
        else if (key == "buildings")
            cell = [](const Customer& c) { return TableCell::plain(QString::number(c.buildings.size())); };
        else if (key == "elevators")
            cell = [](const Customer& c) { return TableCell::plain(QString::number(CLR::elevatorCount(c))); };
        else if (key == "status")
            cell = [](const Customer& c) { return TableCell::plain(CLR::statusText(c), CLR::statusColor(c), true); };
        list.append({.table = TableColumn{column.key, column.header, column.weight}, .cell = cell, .chooserTitle = column.dialogName});
    }
    return list;
}

void CustomerListScreen::buildDesktop()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setFilters({m_views->control(m_district), m_views->control(m_status), m_views->sortControl(m_sort, m_ascending)});
    m_views->groupingTool(QStringLiteral("groupByDistrict"),
                          {.icon = QStringLiteral("location_city"), .tip = QStringLiteral("İlçeye Göre Grupla"),
                           .color = kCustomerGrey});
    m_views->columnsTool({.icon = QStringLiteral("view_column"), .tip = QStringLiteral("Sütun Görünürlüğü"),
                          .color = AppColors::primary});
}

void CustomerListScreen::buildSmallScreen()
{
    const QList<MenuEntry> menu = AppBarHelper::buildCommonMenuItems(
        {.showRefresh = true, .showResetFilters = true, .showPrint = true, .showExport = true});
    auto* appBar = new AppBarWithActions({.title = QStringLiteral("Müşteriler"),
                                          .showBackButton = true,
                                          .menuItems = menu,
                                          .onMenuItemSelected = [this](const QString& key) { handleMenuAction(key); }});
    m_viewButton = m_views->addMobileViewSwitch([this](bool listView) { setListView(listView); });
    m_filterButton = m_views->addMobileFilterButton([this] { showFilterDialog(); }, [this] { return CLR::activeFilterCount(m_filters); });
    m_list->setMobileLoadingView(ListScreenView::loadingNote(
        {QStringLiteral("Veriler yükleniyor..."), QStringLiteral("Liste hazır olur olmaz güncellenecek.")}));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(appBar, m_list));
    // The add button floats over the list's lower right corner.
    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("addCustomerButton"));
    m_addButton->setToolTip(QStringLiteral("Müşteri Ekle"));
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setFixedSize(56, 56);
    m_addButton->setIconSize(QSize(28, 28));
    m_addButton->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white, 28));
    m_addButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 28px; }")
                                   .arg(AppColors::primary.name()));
    connect(m_addButton, &QToolButton::clicked, this, &CustomerListScreen::addCustomer);
}

// ------------------------------------------------------------------ dialogs

QDialog* CustomerListScreen::showColumnVisibilityDialog()
{
    // The choice is kept for the next visit only when closed with "Kapat".
    QPointer<CustomerListScreen> self(this);
    return m_views->openColumnChooser(this, [self] {
        if (self)
            self->saveState();
    });
}

AppDialog* CustomerListScreen::showFilterDialog()
{
    return openListFilterDialog(
        this, {.objectName = QStringLiteral("customerFilterDialog"),
               .sections = {{m_district, QStringLiteral("İlçe"), QStringLiteral("İlçe Seçin"),
                             [this] { return ListChoices::texts(QStringLiteral("Tümü"), m_districts); }},
                            {m_status, QStringLiteral("Durum"), QStringLiteral("Durum Seçin")},
                            {m_sort, QStringLiteral("Sıralama"), QStringLiteral("Sıralama Seçin")}},
               .applied = [this] {
                   m_model->changed();
                   saveState();
               }});
}

// ------------------------------------------------------------------ exports

OwnedTask<void> CustomerListScreen::exportList(bool excel)
{
    const QList<Customer> customers = filteredCustomers();
    const QString info = CLR::filterInfo(m_filters);
    const QString stem = CLR::fileStem(info, FirmTime::dateOf(now()));
    const QStringList summary = CLR::pdfSummary(customers, info, now());
    const QString kind = excel ? QStringLiteral("Excel") : QStringLiteral("PDF");
    // Built first: a braced job inside the co_await is miscompiled by GCC 12.
    ListExportJob job{
         .count = static_cast<int>(customers.size()),
         .emptyText = QStringLiteral("Çıktı alınacak müşteri bulunamadı"),
         .progress = {.title = kind + QStringLiteral(" Oluşturuluyor"), .unit = QStringLiteral("müşteri işlendi")},
         .preparing = QStringLiteral("Müşteri verileri hazırlanıyor..."),
         .processing = QStringLiteral("Müşteri verileri işleniyor..."),
         .writing = kind + QStringLiteral(" dosyası oluşturuluyor..."),
         .cancelLog = kind + QStringLiteral(" export cancelled by user"),
         .row = [customers, excel](int i) { return excel ? CLR::excelRow(customers[i]) : CLR::pdfRow(customers[i]); },
         .write = [this, excel, stem, summary, info](QList<QStringList> rows) {
             if (excel)
                 return ExcelExport::exportWithFilePicker(rows, stem, CLR::excelHeaders(), m_deps.exports);
             return PdfExport::exportLandscapeWithFilePicker(rows, stem, summary, CLR::pdfHeaders(), CLR::pdfTitle(info),
                                                             CLR::pdfColumnWidths(), m_deps.exports);
         },
         .done = [this, kind](const ExportOutcome& outcome) {
             if (outcome.written())
                 SnackBar::show(this, kind + QStringLiteral(" başarıyla kaydedildi: ") + outcome.path, SnackKind::success, 4000);
             else
                 SnackBar::show(this, kind + QStringLiteral(" kaydetme iptal edildi"), SnackKind::info, 4000);
         },
         .failed = [this, kind](const QString& error) {
             Logger::error(kind + QStringLiteral(" export hatası"), error);
             SnackBar::show(this, kind + QStringLiteral(" export hatası: ") + error, SnackKind::error, 4000);
         },
         .dialog = &m_exportDialog};
    co_await runListExport(this, std::move(job));
}

OwnedTask<void> CustomerListScreen::exportToExcel() { co_await exportList(true); }
OwnedTask<void> CustomerListScreen::exportToPdf() { co_await exportList(false); }
