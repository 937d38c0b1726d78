#include "screens/customers/customer_list_screen.h"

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
#include "navigation/navigation_record.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "services/customer_service.h"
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

QToolButton* customerToolButton(const QString& name, const QString& tip)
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

void drawCustomerLine(QPainter* p, const QRect& rect, const QString& text, const QColor& color, int size, bool bold = false,
                      int lines = 1)
{
    CardPaint::text(p, rect, text, color, size, bold, lines);
}

void drawCustomerIconLine(QPainter* p, const QRect& rect, const QString& icon, const QString& text, int size)
{
    p->drawPixmap(QRect(rect.left(), rect.center().y() - 8, 16, 16), AppIcons::pixmap(icon, kCustomerGrey, 16));
    drawCustomerLine(p, rect.adjusted(22, 0, 0, 0), text, AppColors::textSecondary, size);
}

void drawCustomerPill(QPainter* p, const QRect& anchor, const Customer& c)
{
    CardPaint::pill(p, anchor, CLR::statusText(c), CLR::statusColor(c));
}

void drawCustomerSquare(QPainter* p, const QRect& square, const QString& icon)
{
    QPainterPath path;
    path.addRoundedRect(square, 10, 10);
    p->fillPath(path, QColor(AppColors::primary.red(), AppColors::primary.green(), AppColors::primary.blue(), 26));
    p->drawPixmap(square.adjusted(square.width() / 4, square.width() / 4, -square.width() / 4, -square.width() / 4),
                  AppIcons::pixmap(icon, AppColors::primary, square.width() / 2));
}

void drawCustomerAvatar(QPainter* p, const QRect& circle, const QString& name)
{
    CardPaint::avatar(p, circle, name, QStringLiteral("M"));
}

// The desktop card: avatar and status, the name, code, buildings and elevators.
void paintCustomerCard(QPainter* p, const QRect& card, const Customer& c)
{
    const QRect inner = card.adjusted(16, 16, -16, -16);
    drawCustomerAvatar(p, QRect(inner.left(), inner.top(), 40, 40), c.fullName);
    drawCustomerPill(p, QRect(inner.left(), inner.top() + 8, inner.width(), 24), c);
    int y = inner.top() + 50;
    drawCustomerLine(p, QRect(inner.left(), y, inner.width(), 22), c.fullName, AppColors::textPrimary, 15, true);
    y += 26;
    drawCustomerIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("badge"),
                         QStringLiteral("Kod: ") + c.customerCode, 12);
    y += 22;
    drawCustomerIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("business"),
                         QStringLiteral("%1 Yapı").arg(c.buildings.size()), 12);
    y += 22;
    drawCustomerIconLine(p, QRect(inner.left(), y, inner.width(), 20), QStringLiteral("elevator"),
                         QStringLiteral("%1 Asansör").arg(CLR::elevatorCount(c)), 12);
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
        drawCustomerSquare(p, QRect(inner.left(), inner.top(), 36, 36), QStringLiteral("business"));
        drawCustomerPill(p, QRect(inner.left(), inner.top() + 6, inner.width(), 24), c);
        int y = inner.top() + 44;
        drawCustomerLine(p, QRect(inner.left(), y, inner.width(), 40), c.fullName, AppColors::textPrimary, 14, true, 2);
        y += 44;
        drawCustomerIconLine(p, QRect(inner.left(), y, inner.width(), 18), QStringLiteral("badge"), c.customerCode, 12);
        y += 20;
        drawCustomerIconLine(p, QRect(inner.left(), y, inner.width(), 18), QStringLiteral("business"),
                             QStringLiteral("%1 Yapı").arg(c.buildings.size()), 12);
        return;
    }
    drawCustomerSquare(p, QRect(inner.left(), inner.top() + 4, 44, 44), QStringLiteral("business"));
    const int left = inner.left() + 58;
    const int width = inner.width() - 58 - 28;
    int y = inner.top();
    drawCustomerLine(p, QRect(left, y, width, 22), c.fullName, AppColors::textPrimary, 15, true);
    y += 22;
    drawCustomerLine(p, QRect(left, y, width, 18), QStringLiteral("Müşteri Kodu: ") + c.customerCode,
                     AppColors::textSecondary, 12);
    y += 20;
    if (!c.buildings.isEmpty())
        drawCustomerLine(p, QRect(left, y, width, 34), customerBuildingsLine(c), AppColors::textSecondary, 12, false, 2);
    p->drawPixmap(QRect(inner.right() - 22, card.center().y() - 11, 22, 22),
                  AppIcons::pixmap(QStringLiteral("chevron_right"), kCustomerGrey, 22));
}

QList<RowTableModel<Customer>::Column> customerTableColumns()
{
    using C = RowTableModel<Customer>::Column;
    const auto yesNo = [](bool on) {
        return on ? TableCell::withIcon(QStringLiteral("check_circle"), QStringLiteral("Evet"), AppColors::success)
                  : TableCell::withIcon(QStringLiteral("cancel"), QStringLiteral("Hayır"), AppColors::error);
    };
    QList<C> list;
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
        list.append({TableColumn{column.key, column.header, column.weight}, cell});
    }
    return list;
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
    for (const QString& key : CLR::columnKeys())
        m_columnVisibility.insert(key, true);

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
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_list, &ListScreenView::searchChanged, this, [this](const QString& text) { setSearch(text); });
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { QCoro::connect(refreshData(), this, [] {}); });
    connect(m_list, &ListScreenView::resetRequested, this, &CustomerListScreen::resetFilters);
    connect(m_list, &ListScreenView::modeRequested, this, [this](ListScreenView::Mode mode) {
        setListView(mode != ListScreenView::Mode::grid);
        saveState();
    });
    connect(m_list, &ListScreenView::nearEnd, this, [this] {
        // The table pages itself; the card grid and the small-screen views grow here.
        if ((isDesktop() && m_isListView) || m_displayedCount >= filteredCustomers().size())
            return;
        m_displayedCount += kPage;
        redraw();
    });

    bindViewState();
    if (isDesktop()) {
        const StateReader saved = restoredViewState();
        if (!saved.isEmpty()) {
            m_restoring = true;
            if (!m_state.restore(saved))
                Logger::error(QStringLiteral("CustomerListScreen: Error restoring state"), QStringLiteral("wrong type"));
            m_restoring = false;
            m_list->setSearchText(m_filters.search);
            Logger::info(QStringLiteral("CustomerListScreen: State restored from navigation"));
        }
    }
    restoreCachedData();
    if (m_service) {
        QPointer<CustomerListScreen> self(this);
        m_service->customerStream().listen(this, [self](const QList<Customer>& list) {
            if (!self || self->hasLeft())
                return;
            self->m_customers = list;
            self->updateDistricts();
            self->redraw();
            self->cacheCurrentData();
            QCoro::connect(self->hydrateCustomerJoins(list), self.data(), [] {});
        });
    }
    redraw();
}

CustomerListScreen::~CustomerListScreen() = default;

QDateTime CustomerListScreen::now() const { return m_deps.clock ? m_deps.clock() : QDateTime::currentDateTime(); }

void CustomerListScreen::onFirstFrame()
{
    m_state.applyScroll();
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

// ------------------------------------------------------------- saved state

void CustomerListScreen::bindViewState()
{
    m_state.text(QStringLiteral("searchQuery"), m_filters.search);
    m_state.optionalText(QStringLiteral("selectedDistrict"), m_filters.district);
    m_state.enumeration<CustomerSort>(QStringLiteral("sortBy"), m_filters.sortBy, CLR::sortNames(), CustomerSort::nameAsc);
    m_state.enumeration<CustomerStatusFilter>(QStringLiteral("statusFilter"), m_filters.status, CLR::statusNames(),
                                              CustomerStatusFilter::active);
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
                     for (const QString& key : CLR::columnKeys())
                         if (!m_columnVisibility.contains(key))
                             m_columnVisibility.insert(key, true);
                     return true;
                 }});
    m_state.integer(QStringLiteral("displayedCustomerCount"), m_displayedCount);
    m_state.scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    m_state.flag(QStringLiteral("sortAscending"), m_filters.ascending);
}

QVariantMap CustomerListScreen::viewState() const { return isDesktop() ? m_state.save() : QVariantMap{}; }

void CustomerListScreen::saveState()
{
    if (!isDesktop() || m_restoring || !routes() || hasLeft())
        return;
    viewStateChanged();
}

// ------------------------------------------------------------- screen cache

void CustomerListScreen::restoreCachedData()
{
    const Cache& c = cache();
    if (!c.customers)
        return;
    m_customers = *c.customers;
    updateDistricts();
    m_isLoading = false;
    m_showingCachedData = true;
}

void CustomerListScreen::cacheCurrentData()
{
    Cache& c = cache();
    // A list of customers is never replaced by an empty one.
    if (m_customers.isEmpty() && c.customers && !c.customers->isEmpty())
        return;
    c.customers = m_customers;
    c.time = now();
}

void CustomerListScreen::updateDistricts() { m_districts = CLR::districtsOf(m_customers); }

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

QCoro::Task<void> CustomerListScreen::refreshData()
{
    cache().time.reset();
    co_await loadCustomers(true, true, false);
}

QCoro::Task<void> CustomerListScreen::loadCustomers(bool allowRetry, bool forceRefresh, bool silent)
{
    QPointer<CustomerListScreen> self(this);
    Cache& c = cache();
    const bool fresh = !forceRefresh && c.time && c.time->secsTo(now()) < kCacheSeconds;
    const bool cacheHolds = c.customers && !c.customers->isEmpty();
    if (fresh) {
        if (m_customers.isEmpty() && cacheHolds) {
            m_customers = *c.customers;
            updateDistricts();
            m_isLoading = false;
            redraw();
        }
        scheduleSilentRefresh();
        co_return;
    }
    if (hasLeft() || !m_service)
        co_return;
    m_isRefreshing = true;
    if (!silent)
        m_isLoading = m_customers.isEmpty();
    redraw();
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
            if (keepCache) {
                Logger::warning(QStringLiteral("CustomerListScreen: Empty response, keeping cached customers"));
                m_customers = *c.customers;
            } else {
                m_customers = fetched;
            }
            updateDistricts();
            if (!silent)
                m_isLoading = false;
            redraw();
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
                    m_isLoading = false;
            } else {
                Logger::warning(QStringLiteral("CustomerListScreen: Error loading customers, using cached data: ") + error);
                m_customers = *c.customers;
                updateDistricts();
                if (!silent)
                    m_isLoading = false;
            }
            redraw();
        }
    }
    if (!self)
        co_return;
    if (!hasLeft()) {
        m_isRefreshing = false;
        redraw();
    }
}

QCoro::Task<void> CustomerListScreen::hydrateCustomerJoins(QList<Customer> customers)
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
    for (const Customer& done : std::as_const(completed)) {
        auto it = std::find_if(m_customers.begin(), m_customers.end(), [&done](const Customer& c) { return c.id == done.id; });
        if (it != m_customers.end())
            *it = done;
        else
            m_customers.append(done);
    }
    updateDistricts();
    redraw();
    cacheCurrentData();
}

// ------------------------------------------------------------------ filters

QList<Customer> CustomerListScreen::filteredCustomers() const { return CLR::filterAndSort(m_customers, m_filters); }

void CustomerListScreen::setSearch(const QString& text)
{
    if (text == m_filters.search)
        return;
    m_filters.search = text;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void CustomerListScreen::chooseDistrict(const std::optional<QString>& district)
{
    m_filters.district = district;
    redraw();
    saveState();
}

void CustomerListScreen::chooseStatus(CustomerStatusFilter status)
{
    m_filters.status = status;
    redraw();
    saveState();
}

void CustomerListScreen::chooseSort(CustomerSort sort)
{
    m_filters.sortBy = sort;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void CustomerListScreen::toggleSortDirection()
{
    m_filters.ascending = !m_filters.ascending;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

void CustomerListScreen::resetFilters()
{
    const bool hadSearch = !m_filters.search.isEmpty();
    m_filters = CLR::Filters{};
    m_groupByDistrict = false;
    m_displayedCount = kPage;
    m_list->cancelPendingSearch();
    m_list->setSearchText(QString());
    redraw();
    // Emptying the search field writes the state; nothing else does here.
    if (hadSearch)
        saveState();
}

void CustomerListScreen::setListView(bool listView)
{
    m_isListView = listView;
    if (m_mobileList) {
        CardGridView::Options options = m_mobileList->options();
        options.columns = options.wideColumns = listView ? 1 : 2;
        options.cardHeight = listView ? 104 : 180;
        m_mobileList->setOptions(options);
    }
    redraw();
}

void CustomerListScreen::toggleGroupByDistrict()
{
    m_groupByDistrict = !m_groupByDistrict;
    m_displayedCount = kPage;
    redraw();
    saveState();
}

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

void CustomerListScreen::buildDesktop()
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
    QComboBox* district = box(QStringLiteral("district"));
    connect(district, &QComboBox::activated, this, [this, district](int i) {
        const QVariant v = district->itemData(i);
        chooseDistrict(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    QComboBox* status = box(QStringLiteral("status"));
    connect(status, &QComboBox::activated, this,
            [this, status](int i) { chooseStatus(static_cast<CustomerStatusFilter>(status->itemData(i).toInt())); });
    QComboBox* sort = box(QStringLiteral("sort"));
    connect(sort, &QComboBox::activated, this,
            [this, sort](int i) { chooseSort(static_cast<CustomerSort>(sort->itemData(i).toInt())); });
    m_directionButton = customerToolButton(QStringLiteral("sortDirection"), QString());
    connect(m_directionButton, &QToolButton::clicked, this, &CustomerListScreen::toggleSortDirection);
    auto* sortRow = new QWidget;
    auto* sortLine = new QHBoxLayout(sortRow);
    sortLine->setContentsMargins(0, 0, 0, 0);
    sortLine->setSpacing(8);
    sortLine->addWidget(sort, 1);
    sortLine->addWidget(m_directionButton);
    m_list->setFilters({{QStringLiteral("location_on"), QStringLiteral("İlçe"), district},
                        {QStringLiteral("toggle_on"), QStringLiteral("Durum"), status},
                        {QStringLiteral("sort"), QStringLiteral("Sıralama"), sortRow}});

    m_groupButton = customerToolButton(QStringLiteral("groupByDistrict"), QStringLiteral("İlçeye Göre Grupla"));
    connect(m_groupButton, &QToolButton::clicked, this, &CustomerListScreen::toggleGroupByDistrict);
    m_columnsButton = customerToolButton(QStringLiteral("columnVisibility"), QStringLiteral("Sütun Görünürlüğü"));
    m_columnsButton->setIcon(AppIcons::icon(QStringLiteral("view_column"), AppColors::primary, 22));
    connect(m_columnsButton, &QToolButton::clicked, this, [this] { showColumnVisibilityDialog(); });
    m_list->addPanelTool(m_groupButton);
    m_list->addPanelTool(m_columnsButton);

    m_tableModel = new RowTableModel<Customer>(customerTableColumns(), this);
    m_tableModel->setShowRowNumbers(true);
    m_tableView = new DataTableView(m_tableModel);
    m_tableView->setObjectName(QStringLiteral("customerTable"));
    connect(m_tableView, &DataTableView::rowClicked, this, [this](int row) { showCustomerDetails(m_tableModel->row(row)); });
    connect(m_tableModel, &DataTableModel::shownCountChanged, this, [this](int, int) { syncShownCount(); });
    m_list->setTable(m_tableView);

    m_gridModel = new RowCardModel<Customer>([](const Customer& c) { return c.id; }, this);
    m_gridView = new CardGridView({.cardHeight = 185, .columns = 3, .wideColumns = 4, .wideAbove = 1200}, m_gridModel);
    m_gridView->setObjectName(QStringLiteral("customerGrid"));
    m_gridView->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        if (const Customer* c = m_gridModel->rowAt(row))
            paintCustomerCard(p, card, *c);
    });
    connect(m_gridView, &CardGridView::cardClicked, this, [this](int row) {
        if (const Customer* c = m_gridModel->rowAt(row))
            showCustomerDetails(*c);
    });
    m_list->setGrid(m_gridView);

    m_grouped = new GroupedTableView;
    m_grouped->setObjectName(QStringLiteral("customerGroups"));
    connect(m_grouped, &GroupedTableView::rowClicked, this, [this](int group, int row) {
        if (group < m_groupRows.size() && row < m_groupRows[group].size())
            showCustomerDetails(m_groupRows[group][row]);
    });
    m_list->setGrouped(m_grouped);
}

void CustomerListScreen::buildSmallScreen()
{
    const QList<MenuEntry> menu = AppBarHelper::buildCommonMenuItems(
        {.showRefresh = true, .showResetFilters = true, .showPrint = true, .showExport = true});
    auto* appBar = new AppBarWithActions({.title = QStringLiteral("Müşteriler"),
                                          .showBackButton = true,
                                          .menuItems = menu,
                                          .onMenuItemSelected = [this](const QString& key) { handleMenuAction(key); }});
    m_viewButton = customerToolButton(QStringLiteral("viewMode"), QString());
    connect(m_viewButton, &QToolButton::clicked, this, [this] { setListView(!m_isListView); });
    m_filterButton = customerToolButton(QStringLiteral("filterButton"), QStringLiteral("Filtreleme Seçenekleri"));
    connect(m_filterButton, &QToolButton::clicked, this, [this] { showFilterDialog(); });
    m_list->addMobileSearchTool(m_viewButton);
    m_list->addMobileSearchTool(m_filterButton);
    m_mobileModel = new RowCardModel<Customer>([](const Customer& c) { return c.id; }, this);
    m_mobileList = new CardGridView({.cardHeight = 104, .columns = 1, .wideColumns = 1}, m_mobileModel);
    m_mobileList->setObjectName(QStringLiteral("customerCards"));
    m_mobileList->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        if (const Customer* c = m_mobileModel->rowAt(row))
            paintCustomerTile(p, card, *c, m_isListView);
    });
    connect(m_mobileList, &CardGridView::cardClicked, this, [this](int row) {
        if (const Customer* c = m_mobileModel->rowAt(row))
            showCustomerDetails(*c);
    });
    m_list->setMobileList(m_mobileList);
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

void CustomerListScreen::syncShownCount()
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

void CustomerListScreen::fillDesktopFilters()
{
    QList<std::pair<QVariant, QString>> districts{{QVariant(), QStringLiteral("Tüm İlçeler")}};
    QStringList names = m_districts;
    if (m_filters.district && !names.contains(*m_filters.district)) {
        names.append(*m_filters.district);
        std::sort(names.begin(), names.end());
    }
    for (const QString& d : std::as_const(names))
        districts.append({d, d});
    setComboChoices(m_boxes[QStringLiteral("district")], districts,
                    m_filters.district ? QVariant(*m_filters.district) : QVariant());
    QList<std::pair<QVariant, QString>> statuses, sorts;
    for (const auto& [v, n] : CLR::statusNames())
        statuses.append({int(v), CLR::label(v)});
    for (const auto& [v, n] : CLR::sortNames())
        sorts.append({int(v), CLR::label(v)});
    setComboChoices(m_boxes[QStringLiteral("status")], statuses, int(m_filters.status));
    setComboChoices(m_boxes[QStringLiteral("sort")], sorts, int(m_filters.sortBy));
    m_directionButton->setIcon(AppIcons::icon(m_filters.ascending ? QStringLiteral("arrow_upward")
                                                                  : QStringLiteral("arrow_downward"),
                                              AppColors::primary, 20));
    m_directionButton->setToolTip(m_filters.ascending ? QStringLiteral("Artan Sıra") : QStringLiteral("Azalan Sıra"));
    m_groupButton->setIcon(
        AppIcons::icon(QStringLiteral("location_city"), m_groupByDistrict ? AppColors::primary : kCustomerGrey, 22));
    m_groupButton->setVisible(m_isListView);
    m_columnsButton->setVisible(m_isListView);
}

void CustomerListScreen::redraw()
{
    const QList<Customer> filtered = filteredCustomers();
    const int total = static_cast<int>(filtered.size());
    ListScreenView::State state;
    state.total = total;
    // Nothing loaded yet and a load on its way: the loading view, not the empty one.
    state.loading = m_isLoading || (m_customers.isEmpty() && m_isRefreshing);
    state.refreshing = m_isRefreshing;
    state.filtered = !m_filters.search.isEmpty() || m_filters.district;
    if (!isDesktop()) {
        // the loading view only while nothing is there to show
        state.loading = m_customers.isEmpty() && (m_isLoading || m_isRefreshing);
        const int shown = std::min(m_displayedCount, total);
        m_mobileModel->setRows(filtered.mid(0, shown), shown < total);
        state.shown = shown;
        state.hasMore = shown < total;
        m_viewButton->setIcon(AppIcons::icon(m_isListView ? QStringLiteral("grid_view") : QStringLiteral("view_list"),
                                             Qt::white, 22));
        m_viewButton->setToolTip(m_isListView ? QStringLiteral("Kart Görünümü") : QStringLiteral("Liste Görünümü"));
        const int active = CLR::activeFilterCount(m_filters);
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
        const QList<RowGroup<Customer>> groups = groupRows<Customer>(filtered, [](const Customer& c) { return CLR::groupKey(c); });
        m_groupRows.clear();
        for (const RowGroup<Customer>& g : groups)
            m_groupRows.append(g.rows);
        m_grouped->setGroups<Customer>(
            groups, customerTableColumns(),
            [](const RowGroup<Customer>& g) {
                return GroupedTableView::Header{QStringLiteral("location_city"), g.key, QString(),
                                                QStringLiteral("%1 müşteri").arg(g.rows.size())};
            },
            m_columnVisibility);
        state.shown = total;
    }
    fillDesktopFilters();
    m_list->setState(state);
    for (QPushButton* b : m_list->actionButtons())
        if (b->text() != QLatin1String("Müşteri Ekle"))
            b->setEnabled(!m_isLoading);
}

// ------------------------------------------------------------------ dialogs

QDialog* CustomerListScreen::showColumnVisibilityDialog()
{
    QList<TableColumn> specs;
    for (const QString& key : CLR::columnKeys())
        specs.append({key, CLR::columnDisplayName(key), 1});
    QPointer<CustomerListScreen> self(this);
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

AppDialog* CustomerListScreen::showFilterDialog()
{
    // Working values: only "Uygula" hands them to the list.
    auto working = std::make_shared<CLR::Filters>(m_filters);
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 380}, this);
    dialog->setObjectName(QStringLiteral("customerFilterDialog"));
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
    const auto combo = [](const QString& name, const QList<std::pair<QVariant, QString>>& items, const QVariant& current) {
        auto* box = new QComboBox;
        box->setObjectName(name);
        setComboChoices(box, items, current);
        return box;
    };
    QList<std::pair<QVariant, QString>> districts{{QVariant(), QStringLiteral("Tümü")}};
    for (const QString& d : std::as_const(m_districts))
        districts.append({d, d});
    QList<std::pair<QVariant, QString>> statuses, sorts;
    for (const auto& [v, n] : CLR::statusNames())
        statuses.append({int(v), CLR::label(v)});
    for (const auto& [v, n] : CLR::sortNames())
        sorts.append({int(v), CLR::label(v)});
    QComboBox* district = combo(QStringLiteral("district"), districts,
                                working->district ? QVariant(*working->district) : QVariant());
    QComboBox* status = combo(QStringLiteral("status"), statuses, int(working->status));
    QComboBox* sort = combo(QStringLiteral("sort"), sorts, int(working->sortBy));
    section(QStringLiteral("İlçe"), QStringLiteral("İlçe Seçin"), district);
    section(QStringLiteral("Durum"), QStringLiteral("Durum Seçin"), status);
    section(QStringLiteral("Sıralama"), QStringLiteral("Sıralama Seçin"), sort);
    connect(district, &QComboBox::activated, dialog, [working, district](int i) {
        const QVariant v = district->itemData(i);
        working->district = v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
    });
    connect(status, &QComboBox::activated, dialog, [working, status](int i) {
        working->status = static_cast<CustomerStatusFilter>(status->itemData(i).toInt());
    });
    connect(sort, &QComboBox::activated, dialog,
            [working, sort](int i) { working->sortBy = static_cast<CustomerSort>(sort->itemData(i).toInt()); });
    dialog->setContent(content);
    dialog->addAction(QStringLiteral("İptal"), AppDialog::ActionStyle::text, [dialog] { dialog->reject(); });
    QPointer<CustomerListScreen> self(this);
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [self, dialog, working] {
        dialog->accept();
        if (!self)
            return;
        self->m_filters.district = working->district;
        self->m_filters.status = working->status;
        self->m_filters.sortBy = working->sortBy;
        self->redraw();
        self->saveState();
    });
    dialog->openAndForget();
    return dialog;
}

// ------------------------------------------------------------------ exports

QCoro::Task<void> CustomerListScreen::exportList(bool excel)
{
    QPointer<CustomerListScreen> self(this);
    const QList<Customer> customers = filteredCustomers();
    if (customers.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Çıktı alınacak müşteri bulunamadı"), SnackKind::info, 4000);
        co_return;
    }
    const int total = static_cast<int>(customers.size());
    QPointer<ProgressDialog> progress = ProgressDialog::open(
        this, {.title = excel ? QStringLiteral("Excel Oluşturuluyor") : QStringLiteral("PDF Oluşturuluyor"),
               .unit = QStringLiteral("müşteri işlendi")});
    m_exportDialog = progress;
    progress->setTotal(total);
    const QString info = CLR::filterInfo(m_filters);
    const QString stem = CLR::fileStem(info, now().date());
    const QStringList summary = CLR::pdfSummary(customers, info, now());
    try {
        progress->setProcessed(0, QStringLiteral("Müşteri verileri hazırlanıyor..."));
        QList<QStringList> rows;
        rows.reserve(total);
        for (int i = 0; i < total; ++i) {
            if (!progress || progress->isCancelled()) {
                Logger::info(excel ? QStringLiteral("Excel export cancelled by user") : QStringLiteral("PDF export cancelled by user"));
                co_return;
            }
            rows.append(excel ? CLR::excelRow(customers[i]) : CLR::pdfRow(customers[i]));
            if ((i + 1) % 10 == 0 || i + 1 == total) {
                progress->setProcessed(i + 1, QStringLiteral("Müşteri verileri işleniyor..."));
                co_await ProgressDialog::yield();
                if (!self)
                    co_return;
            }
        }
        // "İptal" pressed while the last rows were built still stops the export.
        if (!progress || progress->isCancelled()) {
            Logger::info(excel ? QStringLiteral("Excel export cancelled by user") : QStringLiteral("PDF export cancelled by user"));
            co_return;
        }
        progress->setProcessed(total, excel ? QStringLiteral("Excel dosyası oluşturuluyor...")
                                            : QStringLiteral("PDF dosyası oluşturuluyor..."));
        progress->finish();
        ExportOutcome outcome;
        if (excel)
            outcome = co_await ExcelExport::exportWithFilePicker(rows, stem, CLR::excelHeaders(), m_deps.exports);
        else
            outcome = co_await PdfExport::exportLandscapeWithFilePicker(rows, stem, summary, CLR::pdfHeaders(),
                                                                         CLR::pdfTitle(info), CLR::pdfColumnWidths(),
                                                                         m_deps.exports);
        if (!self)
            co_return;
        if (outcome.failed())
            throw MessageError(outcome.error);
        if (outcome.written())
            SnackBar::show(this,
                           (excel ? QStringLiteral("Excel başarıyla kaydedildi: ") : QStringLiteral("PDF başarıyla kaydedildi: ")) +
                               outcome.path,
                           SnackKind::success, 4000);
        else
            SnackBar::show(this, excel ? QStringLiteral("Excel kaydetme iptal edildi") : QStringLiteral("PDF kaydetme iptal edildi"),
                           SnackKind::info, 4000);
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        if (progress)
            progress->finish();
        Logger::error(excel ? QStringLiteral("Excel export hatası") : QStringLiteral("PDF export hatası"), error);
        if (self)
            SnackBar::show(this, (excel ? QStringLiteral("Excel export hatası: ") : QStringLiteral("PDF export hatası: ")) + error,
                           SnackKind::error, 4000);
    }
}

QCoro::Task<void> CustomerListScreen::exportToExcel() { co_await exportList(true); }
QCoro::Task<void> CustomerListScreen::exportToPdf() { co_await exportList(false); }
