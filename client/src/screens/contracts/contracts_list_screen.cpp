/*
 * Shows the contracts of a store as a table or grid on the desktop and as cards on a small screen.
 * declareList ties the pieces together: the store feeds a list model, the model's named values put
 * the user's choices into m_filters, and filterAndSort reads them to give the rows that are drawn.
 * Loads and refreshes go through the store and reach the views by its change signal, not by the
 * coroutine that asked for them. Creating a contract is open to the manager role only, and the
 * return from an opened page loads the list again.
 */
#include "screens/contracts/contracts_list_screen.h"

#include "layouts/box_layouts.h"
#include "components/list_header_tools.h"
#include "components/card_grid.h"
#include "components/card_painting.h"
#include "components/data_table.h"
#include "components/detail_sections.h"
#include "components/list_columns.h"
#include "components/floating_button.h"
#include "components/list_filter_dialog.h"
#include "layouts/icon_widgets.h"
#include "components/list_presenter.h"
#include "components/list_texts.h"
#include "components/mobile_required_dialog.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "navigation/navigation_record.h"
#include "providers/route_provider.h"
#include "screens/contracts/contract_card.h"
#include "screens/contracts/contract_card_list.h"
#include "services/cache/record_changes.h"
#include "services/contract_service.h"
#include "providers/lists/contract_list_store.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "theme/app_colors.h"
#include "utils/logger.h"
#include "utils/metadata_role.h"
#include "components/app_bars.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>


namespace ContractsLR = ContractsListRules;

namespace {

const QColor kContractsGrey = QColor::fromRgba(0xFF9E9E9E);
const QColor kContractsGreen = QColor::fromRgba(0xFF388E3C);
const QColor kContractsRed = QColor::fromRgba(0xFFD32F2F);

// The desktop grid cell of one contract.
void paintContractCard(QPainter* p, const QRect& card, const Contract& c)
{
    // All positions below hang on this padded rectangle. buildDesktop makes a grid card 280 high,
    // so 280 - 2 * 16 = 248 are left for what is painted here, and a further row has to fit into
    // that.
    const QRect inner = card.adjusted(16, 16, -16, -16);
    const QColor status = ContractsLR::statusColor(c);
    CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 40, 40), QStringLiteral("description"), 9);
    // 8 down and 24 high, so it is centred on the icon square beside it: 8 + 24 + 8 = 40.
    CardPaint::pill(p, QRect(inner.left(), inner.top() + 8, inner.width(), 24), c.statusDisplay(), status, 31);
    const QColor& grey = kContractsGrey;
    const QColor& secondary = AppColors::textSecondary;
    // The flag alone settles the colour, the icon and the text of the last row; the end of the
    // warranty plays no part here.
    const QColor warranty = c.hasWarranty ? kContractsGreen : kContractsRed;
    // The rows begin at 54: the 40 of the icon square and a gap of 14.
    CardPaint::rows(
        p, inner.left(), inner.top() + 54, inner.width(),
        {{.text = c.title, .color = AppColors::textPrimary, .pixelSize = 16, .weight = QFont::Bold, .height = 24, .advance = 32},
         CardPaint::iconRow(QStringLiteral("business"), grey, c.buildingName, secondary, 20, 24),
         CardPaint::iconRow(QStringLiteral("person"), grey, c.customerName, secondary, 20, 24),
         CardPaint::iconRow(QStringLiteral("numbers"), grey, QStringLiteral("Belge No: ") + c.documentNumber, secondary, 20, 24),
         CardPaint::iconRow(QStringLiteral("date_range"), grey,
                            ContractsLR::tableDate(c.contractStartDate) + QStringLiteral(" - ") +
                                ContractsLR::tableDate(c.contractEndDate),
                            secondary, 20, 24),
         CardPaint::iconRow(QStringLiteral("payments"), grey, QStringLiteral("Aylık: ") + ContractsLR::fee(c.monthlyMaintenanceFee),
                            AppColors::textPrimary, 20, 28, QFont::Bold),
         CardPaint::iconRow(c.hasWarranty ? QStringLiteral("verified") : QStringLiteral("cancel"), warranty,
                            c.hasWarranty ? QStringLiteral("Garantili") : QStringLiteral("Garantisiz"), warranty, 20, 0,
                            QFont::Bold)});
}

// A column is a key, a heading and a function that makes the cell from one contract. Dates, fee
// and status colour come from the same rules as on the grid card, so the table and the grid show a
// contract alike.
QList<ListColumn<Contract>> contractTableColumns()
{
    using C = const Contract&;
    ListColumns<Contract> c;
    c.add("documentNumber", "Belge No", 1, [](C c) { return TableCell::plain(c.documentNumber); });
    c.add("title", "Başlık", 2, [](C c) { return TableCell::plain(c.title, QColor(), true); });
    c.add("customer", "Müşteri", 2, [](C c) { return TableCell::plain(c.customerName); });
    c.add("building", "Bina", 2, [](C c) { return TableCell::plain(c.buildingName); });
    c.add("status", "Durum", 1, [](C c) { return TableCell::plain(c.statusDisplay(), ContractsLR::statusColor(c), true); });
    c.add("start", "Başlangıç", 1, [](C c) { return TableCell::plain(ContractsLR::tableDate(c.contractStartDate)); });
    c.add("end", "Bitiş", 1, [](C c) { return TableCell::plain(ContractsLR::tableDate(c.contractEndDate)); });
    c.add("fee", "Aylık Ücret", 1,
          [](C c) { return TableCell::plain(ContractsLR::fee(c.monthlyMaintenanceFee), QColor(), true); });
    c.add("warranty", "Garanti", 1, [](C c) {
        return c.hasWarranty ? TableCell::plain(QStringLiteral("Var"), kContractsGreen, true)
                             : TableCell::plain(QStringLiteral("Yok"), kContractsRed, true);
    });
    return c;
}

// Saved by its name, restored by its name or its label.
template <typename E>
ListCodec<E> contractsCodec(const QList<std::pair<E, QString>>& names, E fallback)
{
    // E also picks the overload of label, so an enumeration used here needs both a list of names
    // and a label function in ContractsListRules.
    return ListCodecs::labelledEnumeration<E>(names, fallback, [](E value) { return ContractsLR::label(value); });
}

} // namespace

// The store is made from m_deps and not from deps, which has been moved from by then; m_deps
// therefore has to be declared ahead of m_store, as members are initialised in the order of their
// declaration.
ContractsListScreen::ContractsListScreen(ContractsListDeps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_store(new ContractListStore(m_deps.contracts, this))
{
    setObjectName(QStringLiteral("contractsListScreen"));
    // Comes before the views, which take the model and its value handles while they are being
    // built.
    declareList();
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    // Connected ahead of the restore; saveState turns down the requests that come while values are
    // being put back.
    connect(m_model, &ListModelCore::saveRequested, this, &ContractsListScreen::saveState);
    // a contract just imported, created or handed on shows without a refresh
    RecordChanges::follow(this, RecordChanges::contracts, [this] { QCoro::connect(refreshData(), this, [] {}); });
    // Runs once the views exist, and before the search is bound and the list first drawn, so both
    // meet the restored values.
    restoreKeptState(restoredViewState(), QStringLiteral("ContractsListScreen"));
    // m_views is made on the desktop only; the small screen connects its own search field in
    // buildSmallScreen.
    if (m_views)
        m_views->bindSearch(m_search);
    // Read before the first drawing, because the redraw of either layout decides by the role
    // whether the add button is shown.
    loadCurrentUserRole();
    m_model->changed();
}

ContractsListScreen::~ContractsListScreen() = default;

void ContractsListScreen::onFirstFrame()
{
    // Not forced, unlike the retry, the pull and the return from an opened page, which pass true.
    startLoad(false);
}

// ------------------------------------------------------------- saved state

void ContractsListScreen::declareList()
{
    m_model = new ListModel<Contract>({.pageSize = kPage}, this);
    m_model->setColumns(contractTableColumns());
    // Every saved key, in the order the restore reads them; every change of
    // the search, a filter or the sort starts again at the first page. An
    // enumeration is saved by its name and taken back by its name or label.
    m_search = m_model->text({.key = QStringLiteral("searchText"), .resetsPage = true, .skipsSame = true}, m_filters.search);
    // The handles made here write through to m_filters, which the filter function, the count of
    // active filters and toggleSortDirection read directly. The three enumerations also need a
    // codec, as they are saved as text.
    m_status = m_model->value<ContractsLR::ContractStatusFilter>(
        {.key = QStringLiteral("statusFilter"), .name = QStringLiteral("status"), .icon = QStringLiteral("toggle_on"),
         .caption = QStringLiteral("Durum"), .resetsPage = true},
        m_filters.status, contractsCodec(ContractsLR::statusNames(), ContractsLR::ContractStatusFilter::all));
    m_warranty = m_model->value<ContractsLR::WarrantyFilter>(
        {.key = QStringLiteral("warrantyFilter"), .name = QStringLiteral("warranty"), .icon = QStringLiteral("verified"),
         .caption = QStringLiteral("Garanti"), .resetsPage = true},
        m_filters.warranty, contractsCodec(ContractsLR::warrantyNames(), ContractsLR::WarrantyFilter::all));
    m_sort = m_model->value<ContractsLR::ContractSort>(
        {.key = QStringLiteral("sortBy"), .name = QStringLiteral("sort"), .resetsPage = true},
        m_filters.sort, contractsCodec(ContractsLR::sortNames(), ContractsLR::ContractSort::createdAt));
    m_ascending = m_model->flag({.key = QStringLiteral("sortAscending"), .resetsPage = true}, m_filters.ascending);
    m_model->listView({.key = QStringLiteral("isListView"), .saves = true});
    m_model->paging({.key = QStringLiteral("displayedContractCount"), .positiveOnly = true});
    // Asked for when it is needed and not now, since m_list is still null here. On a small screen
    // it stays null, so there is no bar to read or move.
    m_model->scroll(QStringLiteral("scrollOffset"), [this] { return m_list ? m_list->scrollBar() : nullptr; });
    // Reads m_filters anew at each call, so a changed choice needs no new function.
    m_model->setFiltered([this](const QList<Contract>& rows) { return ContractsLR::filterAndSort(rows, m_filters); });
    // The store's message first, so that the redraw of its change shows it.
    connect(m_store, &ListStore::changed, this, [this] { m_model->setError(m_store->error()); });
    // Has to stay below the connection above: Qt runs the slots of a signal in the order they were
    // connected, and a follower connected first would redraw with the previous message.
    m_model->follow(m_store, [this] { return m_store->rows(); });
}

QVariantMap ContractsListScreen::viewState() const { return m_model->save(); }

void ContractsListScreen::saveState()
{
    // Three cases in which nothing may be saved: while a reset clears the search field, while the
    // restore is still putting values back one by one, and after the screen has been left.
    if (m_quiet || m_model->isRestoring() || hasLeft())
        return;
    // A failed save is logged and goes no further, so the search, filter or refresh that led to it
    // carries on.
    try {
        viewStateChanged();
    } catch (...) {
        Logger::error(QStringLiteral("ContractsListScreen: Error saving state: ") +
                      Logger::errorText(std::current_exception()));
    }
}

// ------------------------------------------------------------------ loading

void ContractsListScreen::startLoad(bool forceRefresh)
{
    // Returns at once while the load goes on. The continuation is empty because the rows arrive
    // through the store's signal, and it is tied to this screen as its context.
    QCoro::connect(loadContracts(forceRefresh), this, [] {});
}

OwnedTask<void> ContractsListScreen::loadContracts(bool forceRefresh)
{
    // The screen may be left during this wait, which is why hasLeft is asked after it and not
    // before.
    co_await m_store->load(forceRefresh);
    // A saved position, once the rows it belongs to are shown (the first load only).
    if (!hasLeft())
        m_model->state().applyScroll();
}

OwnedTask<void> ContractsListScreen::refreshData()
{
    // Waits for the store to finish before the state is saved, and a screen left in the meantime
    // saves nothing.
    co_await m_store->refresh();
    if (!hasLeft())
        saveState();
}

// Without a client or a session the role stays as it was. A role other than "manager" keeps the
// add buttons hidden and makes createNewContract return at once.
void ContractsListScreen::loadCurrentUserRole()
{
    // the role the user's own metadata names
    if (const std::optional<BackendSession> session = m_deps.client ? m_deps.client->auth().currentSession() : std::nullopt)
        m_role = metadataRole(session->user.userMetadata);
}

// ------------------------------------------------------------------ filters

QList<Contract> ContractsListScreen::filteredContracts() const { return m_model->filteredRows(); }

// These go through the model's handles rather than into m_filters, because the handle is what
// returns the list to its first page. An assignment to m_filters alone would change the filter and
// tell the model nothing.
void ContractsListScreen::setSearch(const QString& text) { m_search->set(text); }
void ContractsListScreen::chooseStatus(ContractsLR::ContractStatusFilter status) { m_status->set(status); }
void ContractsListScreen::chooseWarranty(ContractsLR::WarrantyFilter warranty) { m_warranty->set(warranty); }
void ContractsListScreen::chooseSort(ContractsLR::ContractSort sort) { m_sort->set(sort); }
void ContractsListScreen::toggleSortDirection() { m_ascending->set(!m_filters.ascending); }

const QList<Contract>& ContractsListScreen::contracts() const { return m_model->rows(); }
const std::optional<QString>& ContractsListScreen::errorMessage() const { return m_model->error(); }

AppDialog* ContractsListScreen::showFilterDialog()
{
    // Working values: only "Uygula" hands them to the list.
    return openListFilterDialog(this, {.objectName = QStringLiteral("contractFilterDialog"),
                                       .sections = {{m_status, QStringLiteral("Durum"), QStringLiteral("Durum Seçin")},
                                                    {m_warranty, QStringLiteral("Garanti"), QStringLiteral("Garanti Durumu Seçin")},
                                                    {m_sort, QStringLiteral("Sıralama"), QStringLiteral("Sıralama Seçin")}},
                                       .lineAfterLast = false,
                                       .applied = [this] {
                                           // The page is set back before the redraw and the save,
                                           // so both already see the list at its start.
                                           m_model->firstPage();
                                           m_model->changed();
                                           saveState();
                                       }});
}

// ----------------------------------------------------------------- actions

void ContractsListScreen::viewContract(const Contract& contract)
{
    // The contract is captured by value, so the route does not depend on the caller's reference
    // still being there. The target is given in two forms, as a route call and as a page name with
    // arguments. On return the load is forced, since the contract may have been changed on the
    // page.
    openDetailTarget(this,
                     {.route = [contract](RouteProvider& routes) { routes.navigateToContractDetail(contract); },
                      .page = QStringLiteral("ContractDetailsScreen"),
                      .args = {{QStringLiteral("contract"), NavigationRecords::wrap(contract)}, {QStringLiteral("isDesktop"), false}},
                      .returned = [this](const QVariant&) { startLoad(true); }},
                     m_deps.page);
}

void ContractsListScreen::createNewContract()
{
    // Asked here as well as through the hidden buttons, so a call by another way is turned down
    // too, without a message.
    if (m_role != QStringLiteral("manager"))
        return;
    // Comes before the session check: the desktop only points to the mobile app and opens no
    // wizard, so it needs no user id.
    if (isDesktop()) {
        openMobileRequiredDialog(
            this, QStringLiteral("Yeni müşteri sözleşmesi oluşturma işlemi sadece mobil cihazlar üzerinden gerçekleştirilebilir."),
            QStringLiteral("Bu işlem dijital imza gerektirdiği için mobil uygulama kullanılmalıdır."));
        return;
    }
    // Read again at the click because the wizard needs the user's id, which m_role does not carry.
    // The id is passed on as technicianId, so an empty one must not get past this point.
    const std::optional<BackendSession> session =
        m_deps.client ? m_deps.client->auth().currentSession() : std::nullopt;
    if (!session || session->user.id.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Kullanıcı oturumu bulunamadı!"), SnackKind::info, 4000);
        return;
    }
    // The wizard's page holds its own new contract form for as long as it is open.
    openDetailTarget(this,
                     {.page = QStringLiteral("ContractStepperScreen"),
                      .args = {{QStringLiteral("existingCustomerId"), QVariant()},
                               {QStringLiteral("isExistingCustomer"), false},
                               {QStringLiteral("technicianId"), session->user.id},
                               {QStringLiteral("withContractFormProvider"), true}},
                      .returned = [this](const QVariant&) { startLoad(true); }},
                     m_deps.page);
}

// ------------------------------------------------------------------- views

void ContractsListScreen::redrawMobile()
{
    // The role is applied at each redraw to the button in the app bar and the floating one alike,
    // so the two appear and vanish together.
    const bool manager = m_role == QStringLiteral("manager");
    m_addButton->setVisible(manager);
    m_fab->setVisible(manager);
    // The sort is chosen in the same dialog but not counted: status active with a sort by title
    // shows 1. At 0 the badge is hidden.
    const int active = ContractsLR::activeFilterCount(m_filters);
    m_filterBadge->setText(QString::number(active));
    m_filterBadge->setVisible(active > 0);
    // Loading goes before an error and an error before the rows, so a retry shows the loading view
    // in place of the old message, and an error hides rows that are still held.
    if (m_model->isLoading())
        m_body->showLoading();
    else if (m_model->error())
        m_body->showError(*m_model->error());
    else
        m_body->showContracts(m_model->filteredRows());
}

void ContractsListScreen::buildDesktop()
{
    ListScreenView::Options o;
    o.desktop = true;
    o.searchHint = QStringLiteral("Sözleşme ara (Başlık, Belge No, Müşteri, Bina)...");
    // No delay is needed, as the search narrows rows already in memory and sends no request.
    o.searchDebounce = std::chrono::milliseconds(0);
    o.icon = QStringLiteral("description");
    o.title = QStringLiteral("Sözleşmeler");
    o.refreshInPanel = true;
    o.wideAbove = 1000;
    o.narrowColumns = 2;
    nameListRows(o, QStringLiteral("Sözleşme"), QStringLiteral("description"));
    o.actions = {{QStringLiteral("Yeni Sözleşme"), QStringLiteral("add"), [this] { createNewContract(); }, true}};
    m_list = new ListScreenView(std::move(o));
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(m_list);
    if (!m_list->actionButtons().isEmpty()) {
        m_newContract = m_list->actionButtons().first();
        m_newContract->setObjectName(QStringLiteral("newContractButton"));
        // Hidden until afterRedraw finds the manager role, so it does not show up briefly for
        // others.
        m_newContract->setVisible(false);
    }

    // The presenter carries the model's rows into m_list; the screen adds what is particular to
    // contracts. open takes its contract by value, so rows replaced during the call cannot pull it
    // away.
    m_views = new ListPresenter<Contract>(
        m_model, m_list,
        {.id = [](const Contract& c) { return c.id; },
         .open = [this](Contract c) { viewContract(c); },
         .tableName = QStringLiteral("contractTable"),
         .gridName = QStringLiteral("contractGrid"),
         .grid = {.cardHeight = 280, .columns = 3, .wideColumns = 4, .wideAbove = 1200, .gap = 12},
         .gridCard = paintContractCard,
         .adjustState = [this](ListScreenView::State& state) {
             // A refresh does not count as loading here, so the rows stay in sight while new ones
             // are fetched.
             state.loading = m_model->isLoading() && !m_model->isRefreshing();
             // A search, a status or a warranty choice makes the list count as filtered; another
             // sort does not.
             state.filtered = ContractsLR::activeFilterCount(m_filters) > 0;
         },
         .afterRedraw = [this] {
             if (m_newContract)
                 m_newContract->setVisible(m_role == QStringLiteral("manager"));
         }},
        this);
    m_views->tableModel()->setRowNumberStyle(AppColors::withOpacity(AppColors::primary, 70), true);
    // The controls are bound to the handles from declareList, so a choice made here takes the same
    // path as chooseStatus and the other setters.
    m_list->setFilters({m_views->control(m_status), m_views->control(m_warranty), m_views->sortControl(m_sort, m_ascending)});
    // The desktop goes through refreshData, which also saves the state when it is done, where the
    // small screen's refresh is a forced load.
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { QCoro::connect(refreshData(), this, [] {}); });
}

void ContractsListScreen::buildSmallScreen()
{
    // Made for every role; redrawMobile decides whether it is seen.
    m_addButton = headerPanelTool(QStringLiteral("contractsAdd"), QStringLiteral("add"), QStringLiteral("Yeni Sözleşme"));
    connect(m_addButton, &QToolButton::clicked, this, &ContractsListScreen::createNewContract);
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Sözleşmeler"),
                                     .onRefresh = [this] { startLoad(true); },
                                     .actions = {m_addButton}});

    auto* page = new ContractsPageGround(200);
    page->setObjectName(QStringLiteral("contractsListPage"));
    auto* centred = new QWidget;
    centred->setMaximumWidth(1200);
    auto* column = Box::column(centred, {0, 0, 0, 0}, 8);

    const BrandHeader header = brandHeader(QStringLiteral("contractsSearchHeader"), {16, 10, 12, 25});
    // The height is the sum of the parts: 10 above, 40 for the search field and 25 below make 75.
    // A change to the margins or the field's height has to be made here too.
    header.frame->setFixedHeight(75);
    m_mobileSearch = new CustomSearchBar({.hintText = QStringLiteral("Sözleşme ara..."),
                                          .backgroundColor = QColor(255, 255, 255, 40),
                                          .textColor = Qt::white,
                                          .borderColor = QColor(255, 255, 255, 90),
                                          .elevation = 0,
                                          .height = 40});
    m_mobileSearch->setObjectName(QStringLiteral("contractsSearch"));
    // Every change of the field's text is a search, a cleared field too.
    connect(m_mobileSearch->field(), &QLineEdit::textChanged, this, [this](const QString& text) { setSearch(text); });
    header.row->addWidget(m_mobileSearch, 1);
    // A host of fixed size without a layout, so that the badge can overlap the button: the button
    // sits at 0, 2 and the badge at 24, 0. The badge is made after the button because Qt stacks a
    // later child above an earlier one.
    auto* filterHost = new QWidget;
    filterHost->setFixedSize(42, 40);
    QToolButton* filter = headerPanelTool(QStringLiteral("contractsFilterButton"), QStringLiteral("filter_list"),
                                          QStringLiteral("Filtreleme Seçenekleri"));
    filter->setParent(filterHost);
    filter->move(0, 2);
    connect(filter, &QToolButton::clicked, this, [this] { showFilterDialog(); });
    m_filterBadge = headerFilterBadge(filterHost, {24, 0}, QStringLiteral("contractsFilterBadge"));
    header.row->addWidget(filterHost);
    column->addWidget(header.frame);

    // The body shows one of its views at a time, as redrawMobile asks. Its cards and its empty
    // view are used right below, so both have to exist once the constructor is through.
    m_body = new ContractListBody({.emptyTitle = QStringLiteral("Sözleşme bulunamadı"),
                                   .emptyHint = QStringLiteral("Arama kriterlerinize uygun sözleşme bulunamadı."),
                                   .onRetry = [this] { startLoad(true); },
                                   .onView = [this](const Contract& c) { viewContract(c); }});
    column->addWidget(m_body, 1);
    // the list and the empty message in its place can be pulled, not the loading or error views
    for (QWidget* surface : {static_cast<QWidget*>(m_body->cards()), m_body->emptyView()})
        new PullToRefresh(surface, {.run = [this] { return loadContracts(true); }});
    Box::row(page, {0, 0, 0, 0})->addWidget(centred, 1);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, page));

    // Has the screen as its parent and is not added to the layout, so it takes no room from the
    // page. It is made after the scaffold in order to lie above it.
    m_fab = ::floatingAddButton(this, QStringLiteral("contractsFab"), QStringLiteral("Yeni Sözleşme"));
    connect(m_fab, &QToolButton::clicked, this, &ContractsListScreen::createNewContract);
    // The desktop leaves drawing to its presenter; without one, this connection is what fills the
    // small screen's body.
    connect(m_model, &ListModelCore::redrawRequested, this, &ContractsListScreen::redrawMobile);
    // The reset empties the field without a search of its own.
    connect(m_model, &ListModelCore::resetDone, this, [this] {
        // Clearing the field still emits textChanged and so calls setSearch with an empty text.
        // While m_quiet is true saveState returns at once, and the rollback puts the former value
        // back at the end of the block, even after an exception.
        const QScopedValueRollback quiet(m_quiet, true);
        m_mobileSearch->field()->clear();
    });
}
