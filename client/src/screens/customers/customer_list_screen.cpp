/*
 * Shows the customers as a list that can be searched, filtered, sorted, grouped and exported, with
 * one layout for the desktop and one for small screens. Rows flow from the store into the model,
 * which applies m_filters, and the presenter puts the result into the list view. User choices go
 * through the model's handles, so the table, the cards and the exports all work from the same
 * filtered rows. The constructor depends on its order: store and list view, model, presenter,
 * layout, restored state, then the store's start; loading itself begins with the first frame.
 */
#include "screens/customers/customer_list_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/card_grid.h"
#include "components/card_painting.h"
#include "components/data_table.h"
#include "components/detail_sections.h"
#include "components/floating_button.h"
#include "components/grouped_table.h"
#include "components/list_columns.h"
#include "components/list_export.h"
#include "components/list_filter_dialog.h"
#include "components/list_page.h"
#include "components/list_presenter.h"
#include "components/list_texts.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "services/cache/record_changes.h"
#include "theme/app_colors.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>


namespace CLR = CustomerListRules;

namespace {

const QColor kCustomerGrey = QColor::fromRgba(0xFF9E9E9E);

// The desktop card: avatar and status, the name, code, buildings and elevators.
void paintCustomerCard(QPainter* p, const QRect& card, const Customer& c)
{
    const QRect inner = card.adjusted(16, 16, -16, -16);
    CardPaint::avatar(p, QRect(inner.left(), inner.top(), 40, 40), c.fullName, QStringLiteral("M"));
    // An offset of 8 with a height of 24 puts the pill's centre at 20, the middle of the 40-pixel
    // avatar.
    CardPaint::pill(p, QRect(inner.left(), inner.top() + 8, inner.width(), 24), CLR::statusText(c), CLR::statusColor(c));
    const QColor& grey = kCustomerGrey;
    const QColor& secondary = AppColors::textSecondary;
    // The rows start at 50, ten pixels below the avatar.
    CardPaint::rows(p, inner.left(), inner.top() + 50, inner.width(),
                    {{.text = c.fullName, .color = AppColors::textPrimary, .pixelSize = 15, .weight = QFont::Bold,
                      .height = 22, .advance = 26},
                     CardPaint::iconRow(QStringLiteral("badge"), grey, QStringLiteral("Kod: ") + c.customerCode, secondary, 20, 22),
                     CardPaint::iconRow(QStringLiteral("business"), grey, QStringLiteral("%1 Yapı").arg(c.buildings.size()),
                                        secondary, 20, 22),
                     CardPaint::iconRow(QStringLiteral("elevator"), grey,
                                        QStringLiteral("%1 Asansör").arg(CLR::elevatorCount(c)), secondary)});
}

// Two buildings give "Yapılar: A (X), B (Y)". With none, only the prefix would remain, so the
// caller tests for an empty list first. Passing both values to one arg() call keeps a "%2" inside
// a building name from being replaced.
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
    // The card form has its own layout and returns; everything after this block belongs to the
    // list form.
    if (!listTile) {
        CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 36, 36), QStringLiteral("business"), 9);
        // Centred on the 36-pixel icon square: 6 + 24 / 2 = 18.
        CardPaint::pill(p, QRect(inner.left(), inner.top() + 6, inner.width(), 24), CLR::statusText(c), CLR::statusColor(c));
        CardPaint::rows(p, inner.left(), inner.top() + 44, inner.width(),
                        {{.text = c.fullName, .color = AppColors::textPrimary, .pixelSize = 14, .weight = QFont::Bold,
                          .height = 40, .advance = 44, .lines = 2},
                         CardPaint::iconRow(QStringLiteral("badge"), kCustomerGrey, c.customerCode, AppColors::textSecondary, 18, 20),
                         CardPaint::iconRow(QStringLiteral("business"), kCustomerGrey,
                                            QStringLiteral("%1 Yapı").arg(c.buildings.size()), AppColors::textSecondary, 18)});
        return;
    }
    CardPaint::iconSquare(p, QRect(inner.left(), inner.top() + 4, 44, 44), QStringLiteral("business"), 11);
    // 58 is the 44-pixel icon square plus a gap of 14.
    const int left = inner.left() + 58;
    // The further 28 pixels stay free for the chevron. A card 360 wide has an inner width of 332,
    // which leaves 332 - 58 - 28 = 246 for the text.
    const int width = inner.width() - 58 - 28;
    CardPaint::rows(p, left, inner.top(), width,
                    {{.text = c.fullName, .color = AppColors::textPrimary, .pixelSize = 15, .weight = QFont::Bold, .height = 22},
                     {.text = QStringLiteral("Müşteri Kodu: ") + c.customerCode, .color = AppColors::textSecondary,
                      .height = 18, .advance = 20},
                     {.text = c.buildings.isEmpty() ? QString() : customerBuildingsLine(c), .color = AppColors::textSecondary,
                      .height = 34, .optional = true, .lines = 2}});
    CardPaint::chevron(p, inner.right(), card.center().y());
}


} // namespace

CustomerListScreen::CustomerListScreen(CustomerScreenDeps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("customerListScreen"));
    // The store receives inView as a callback, so it can ask at any moment whether the user is
    // still on this screen instead of relying on a value from construction time.
    m_store = new CustomerListStore({.customers = m_deps.customers, .functions = m_deps.functions, .cache = m_deps.cache,
                                     .clock = m_deps.clock, .inView = [this] { return !hasLeft(); }},
                                    this);
    connect(m_store, &ListStore::failed, this, [this](const QString& message) { showError(message); });

    ListScreenView::Options o;
    o.desktop = isDesktop();
    o.searchHint = QStringLiteral("Müşteri ara (İsim, Kod, İlçe)...");
    // Zero delay: the search works on rows already in memory, through the model's filter, and does
    // not ask the backend.
    o.searchDebounce = std::chrono::milliseconds(0);
    o.icon = QStringLiteral("people");
    o.title = QStringLiteral("Müşteriler");
    o.refreshInPanel = true;
    nameListRows(o, QStringLiteral("Müşteri"), QStringLiteral("people_outline"));
    o.loadingPanelText = QStringLiteral("Veriler yükleniyor, mevcut kayıtlar birazdan gelecek...");
    o.mobileEmptyFiltered = QStringLiteral("Müşteri bulunamadı\nFiltreleri değiştirerek daha fazla sonuç görebilirsiniz");
    o.actions = exportActions([this](bool excel) { QCoro::connect(exportList(excel), this, [] {}); });
    o.actions.append({QStringLiteral("Müşteri Ekle"), QStringLiteral("person_add"), [this] { addCustomer(); }, true});
    // Created without a parent; buildDesktop() or buildSmallScreen() places it in the screen. It
    // must exist before declareList(), whose scroll entry refers to it.
    m_list = new ListScreenView(std::move(o));

    // Creates m_model and the filter handles. The presenter, both build functions and bindSearch()
    // below use them, so this can't move further down.
    declareList();
    m_views = new ListPresenter<Customer>(
        m_model, m_list,
        {.id = [](const Customer& c) { return c.id; },
         .open = [this](Customer c) { showCustomerDetails(c); },
         .tableName = QStringLiteral("customerTable"),
         .gridName = QStringLiteral("customerGrid"),
         .grid = {.cardHeight = 185, .columns = 3, .wideColumns = 4, .wideAbove = 1200},
         .gridCard = paintCustomerCard,
         .groupedName = QStringLiteral("customerGroups"),
         .mobileName = QStringLiteral("customerCards"),
         .mobile = {.cardHeight = 104, .columns = 1, .wideColumns = 1},
         .mobileCard = [this](QPainter* p, const QRect& card, const Customer& c) {
             // Asks the model at each paint, so switching between list and cards needs no new
             // paint function.
             paintCustomerTile(p, card, c, m_model->isListView());
         },
         .mobilePaged = true,
         .adjustState = [this](ListScreenView::State& state) {
             // Nothing loaded yet and a load on its way: the loading view, not the empty one.
             const bool nothing = m_model->rows().isEmpty();
             // The desktop shows the loading view during every load, but during a refresh only
             // while there are no rows. A small screen keeps existing rows visible in both cases.
             // With 20 rows and isLoading() true, the desktop shows loading and the small screen
             // shows the 20 rows.
             state.loading = isDesktop() ? m_model->isLoading() || (nothing && m_model->isRefreshing())
                                         : nothing && (m_model->isLoading() || m_model->isRefreshing());
         }},
        this);
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    // The task is tied to this screen as its context; the empty callback says that nothing is left
    // to do here when it ends.
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { QCoro::connect(refreshData(), this, [] {}); });
    // Buildings are followed as well as customers because the rows show building counts, districts
    // and elevators. The reload is forced, since the change makes earlier data outdated, and
    // silent, since the user did not ask for it.
    RecordChanges::follow(this, RecordChanges::customers | RecordChanges::buildings,
                          [this] { startLoad(false, true, true); });
    connect(m_model, &ListModelCore::saveRequested, this, &CustomerListScreen::saveState);

    // Matches viewState(), which gives an empty map on small screens, so there is nothing to
    // restore there.
    if (isDesktop())
        restoreKeptState(restoredViewState(), QStringLiteral("CustomerListScreen"));
    m_views->bindSearch(m_search);
    // Started last, when the model already follows the store and the error handler is connected,
    // so early results and failures find their receivers.
    m_store->start();
}

CustomerListScreen::~CustomerListScreen() = default;

// The injected clock wins when there is one; exports take their dates from here, so a fixed clock
// gives repeatable file names.
QDateTime CustomerListScreen::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

void CustomerListScreen::onFirstFrame()
{
    // The restored scroll position is applied here and not in the constructor, because the views
    // have no final size before the first frame.
    m_model->state().applyScroll();
    // Silent when cached rows are already on screen; without them the load is a visible one.
    startLoad(true, false, m_store->isShowingCachedData());
}

// ------------------------------------------------------------- the list

void CustomerListScreen::declareList()
{
    // The items of an enumeration: its values with their labels.
    const auto label = [](auto value) { return CLR::label(value); };
    m_model = new ListModel<Customer>({.pageSize = kPage}, this);
    // The rows are fetched through the callback, so the model reads the store's current list and
    // not a copy made here.
    m_model->follow(m_store, [this] { return m_store->customers(); });
    m_model->setColumns(listColumns());
    // Every saved key, in the order the restore reads them.
    m_search = m_model->text({.key = QStringLiteral("searchQuery"), .resetsPage = true, .counted = true, .skipsSame = true},
                             m_filters.search);
    // The choices are built on demand, because the districts depend on the customers loaded by
    // then. The current district is passed along with them.
    m_district = m_model->optionalText(
        {.key = QStringLiteral("selectedDistrict"), .name = QStringLiteral("district"), .icon = QStringLiteral("location_on"),
         .caption = QStringLiteral("İlçe"), .counted = true,
         .choices = [this] { return ListChoices::texts(QStringLiteral("Tüm İlçeler"), m_store->districts(), m_filters.district); }},
        m_filters.district);
    m_sort = m_model->enumeration<CustomerSort>({.key = QStringLiteral("sortBy"), .name = QStringLiteral("sort"), .resetsPage = true},
                                                m_filters.sortBy, CLR::sortNames(), CustomerSort::nameAsc, label);
    m_status = m_model->enumeration<CustomerStatusFilter>(
        {.key = QStringLiteral("statusFilter"), .name = QStringLiteral("status"), .icon = QStringLiteral("toggle_on"),
         .caption = QStringLiteral("Durum")},
        m_filters.status, CLR::statusNames(), CustomerStatusFilter::active, label);
    m_model->listView({.key = QStringLiteral("isListView"), .saves = true});
    // The group key and header apply to customers, not buildings: each customer is placed by the
    // single key that CLR::groupKey() returns.
    m_model->grouping({.key = QStringLiteral("groupByDistrict"), .saves = true},
                      {.key = [](const Customer& c) { return CLR::groupKey(c); },
                       .header = countedGroupHeader<Customer>(QStringLiteral("location_city"), QStringLiteral("müşteri"))});
    m_model->columnVisibility({});
    m_model->paging({.key = QStringLiteral("displayedCustomerCount")});
    // The scroll bar is looked up through a callback when needed, so m_list has to outlive the
    // model's use of it.
    m_model->scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    // Belongs with the sort but is declared last; moving it up would change the restore order
    // given above.
    m_ascending = m_model->flag({.key = QStringLiteral("sortAscending"), .resetsPage = true}, m_filters.ascending);
    // Emptying the search field writes the state; nothing else does here.
    m_model->setResetPolicy({.save = ListModelCore::ResetPolicy::Save::whenSearchWasSet,
                             .searchKey = QStringLiteral("searchQuery")});
    // Captures the screen and reads m_filters on each run, so a changed filter takes effect at the
    // next evaluation without setting the function again.
    m_model->setFiltered([this](const QList<Customer>& rows) { return CLR::filterAndSort(rows, m_filters); });
}

QVariantMap CustomerListScreen::viewState() const { return isDesktop() ? m_model->save() : QVariantMap{}; }

void CustomerListScreen::saveState()
{
    // Nothing is kept on small screens, without a route provider, or once the user has left; a
    // late signal from the model then has no effect.
    if (!isDesktop() || !routes() || hasLeft())
        return;
    viewStateChanged();
}

// ------------------------------------------------------------------ loading

void CustomerListScreen::startLoad(bool allowRetry, bool forceRefresh, bool silent)
{
    // The three flags are positional and easy to swap. The first frame passes (true, false, cached
    // rows shown), a record change (false, true, true) and a return from adding a customer (true,
    // false, false).
    QCoro::connect(m_store->load(allowRetry, forceRefresh, silent), this, [] {});
}

// Unlike startLoad(), this can be awaited, so a caller learns when the refresh has ended.
OwnedTask<void> CustomerListScreen::refreshData() { co_await m_store->refresh(); }

// ------------------------------------------------------------------ filters

QList<Customer> CustomerListScreen::filteredCustomers() const { return m_model->filteredRows(); }

// This and the setters below go through the handles and not straight to m_filters, so the options
// declared for each handle, such as returning to the first page, are applied.
void CustomerListScreen::setSearch(const QString& text) { m_search->set(text); }
void CustomerListScreen::chooseDistrict(const std::optional<QString>& district) { m_district->set(district); }
void CustomerListScreen::chooseStatus(CustomerStatusFilter status) { m_status->set(status); }
void CustomerListScreen::chooseSort(CustomerSort sort) { m_sort->set(sort); }
// Computes the new direction from m_filters, the same value the filter function sorts by.
void CustomerListScreen::toggleSortDirection() { m_ascending->set(!m_filters.ascending); }

void CustomerListScreen::setListView(bool listView)
{
    // There may be no mobile list, as on the desktop; then only the model's setting changes.
    if (CardGridView* cards = m_views->mobileList()) {
        CardGridView::Options options = cards->options();
        // Both column counts get the same value, so the width of the screen makes no difference:
        // one column as a list, two as cards.
        options.columns = options.wideColumns = listView ? 1 : 2;
        // 104 repeats the height given to the presenter in the constructor; change the two
        // together, or the list would change its height after switching there and back.
        options.cardHeight = listView ? 104 : 180;
        // Applied before the model switches, so the cells already have their new size when
        // paintCustomerTile() starts drawing the other form.
        cards->setOptions(options);
    }
    m_model->setListView(listView);
}

const QList<Customer>& CustomerListScreen::customers() const { return m_store->customers(); }

void CustomerListScreen::showCustomerDetails(const Customer& customer)
{
    // The detail screen needs a technician id, so without a signed-in user the method logs, tells
    // the user and opens nothing. A missing auth provider is treated the same way.
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    if (!user) {
        Logger::error(QStringLiteral("CustomerListScreen: Technician ID not found in AuthProvider."));
        SnackBar::show(this, QStringLiteral("Teknisyen oturumu bulunamadı!"), SnackKind::info, 4000);
        return;
    }
    // Describes the target twice, as a route call and as a page name with arguments. Both must
    // carry the same customer and id. The route callback holds copies, because the reference
    // passed in may point to a row that a reload replaces.
    openDetailTarget(this,
                     {.route = [customer, id = user->id](RouteProvider& routes) { routes.navigateToCustomerDetail(customer, id); },
                      .page = QStringLiteral("CustomerDetailScreen"),
                      .args = {{QStringLiteral("customer"), NavigationRecords::wrap(customer)},
                               {QStringLiteral("technicianId"), user->id},
                               {QStringLiteral("isDesktop"), false}}},
                     m_deps.page);
}

void CustomerListScreen::addCustomer()
{
    openDetailTarget(this,
                     {.route = [](RouteProvider& routes) { routes.navigateToAddCustomer(false); },
                      .page = QStringLiteral("AddCustomerScreen"),
                      .args = {{QStringLiteral("returnAfterAdd"), true}, {QStringLiteral("isDesktop"), false}},
                      .returned = [this](const QVariant& result) {
                          // An empty result means that the form was closed without adding anyone,
                          // so the list stays as it is. Otherwise a visible, unforced load
                          // follows.
                          if (result.isValid() && !result.isNull())
                              startLoad(true, false, false);
                      }},
                     m_deps.page);
}


// ------------------------------------------------------------------- views

QList<ListColumn<Customer>> CustomerListScreen::listColumns()
{
    // The column functions capture this helper by value, because they stay in use after
    // listColumns() has returned.
    const auto yesNo = [](bool on) {
        return on ? TableCell::withIcon(QStringLiteral("check_circle"), QStringLiteral("Evet"), AppColors::success)
                  : TableCell::withIcon(QStringLiteral("cancel"), QStringLiteral("Hayır"), AppColors::error);
    };
    using C = const Customer&;
    ListColumns<Customer> c;
    c.add("name", "Müşteri Adı", 14, [](C c) { return TableCell::plain(c.fullName, QColor(), true); });
    // The chooser title gives the full name where the heading is shortened to fit a narrow column.
    c.add("code", "Kod", 5, [](C c) { return TableCell::plain(c.customerCode); }, {.chooserTitle = "Müşteri Kodu"});
    // A missing phone number shows as "-" so that the cell does not look unloaded.
    c.add("phone", "Telefon", 7, [](C c) { return TableCell::plain(c.phone.isEmpty() ? QStringLiteral("-") : c.phone); });
    c.add("email", "E-posta", 14, [](C c) { return TableCell::plain(CLR::emailCell(c.email)); });
    c.add("sms", "SMS", 6, [yesNo](C c) { return yesNo(c.smsNotification); }, {.chooserTitle = "SMS Tercihi"});
    // Shares its heading with the address column above; the separate key and chooser title tell
    // the two apart.
    c.add("emailPref", "E-posta", 6, [yesNo](C c) { return yesNo(c.emailNotification); }, {.chooserTitle = "E-posta Tercihi"});
    c.add("district", "İlçe", 7, [](C c) { return TableCell::plain(CLR::districtText(c)); });
    c.add("buildings", "Yapı", 5, [](C c) { return TableCell::plain(QString::number(c.buildings.size())); },
          {.chooserTitle = "Yapı Sayısı"});
    c.add("elevators", "Asansör", 5, [](C c) { return TableCell::plain(QString::number(CLR::elevatorCount(c))); },
          {.chooserTitle = "Asansör Sayısı"});
    c.add("status", "Durum", 7, [](C c) { return TableCell::plain(CLR::statusText(c), CLR::statusColor(c), true); });
    // ListColumns is only the builder; the return converts it to the plain list that setColumns()
    // takes.
    return c;
}

void CustomerListScreen::buildDesktop()
{
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(m_list);
    // The controls are made from the handles, so declareList() must have run. Sort field and
    // direction share one control.
    m_list->setFilters({m_views->control(m_district), m_views->control(m_status), m_views->sortControl(m_sort, m_ascending)});
    // The name is the key under which declareList() declared the grouping; keep the two equal.
    m_views->groupingTool(QStringLiteral("groupByDistrict"),
                          {.icon = QStringLiteral("location_city"), .tip = QStringLiteral("İlçeye Göre Grupla"),
                           .color = kCustomerGrey});
    m_views->columnsTool({.icon = QStringLiteral("view_column"), .tip = QStringLiteral("Sütun Görünürlüğü"),
                          .color = AppColors::primary});
}

void CustomerListScreen::buildSmallScreen()
{
    // Goes through the screen's setListView() and not the model's, because the card size and
    // column count have to change as well.
    m_views->addMobileViewSwitch([this](bool listView) { setListView(listView); });
    // The count is a callback, so the button can show the number of filters active at that moment.
    m_views->addMobileFilterButton([this] { showFilterDialog(); }, [this] { return CLR::activeFilterCount(m_filters); });
    m_list->setMobileLoadingView(ListScreenView::loadingNote(
        {QStringLiteral("Veriler yükleniyor..."), QStringLiteral("Liste hazır olur olmaz güncellenecek.")}));
    // Refresh, reset and both exports are handed to the page here, since the small screen has no
    // desktop toolbar; they call the same methods as the desktop.
    addListPage(this, QStringLiteral("Müşteriler"), m_list,
                {.refresh = [this] { QCoro::connect(refreshData(), this, [] {}); },
                 .resetFilters = [this] { resetFilters(); },
                 .exports = [this](bool excel) { QCoro::connect(exportList(excel), this, [] {}); }});
    QToolButton* add = floatingAddButton(this, QStringLiteral("addCustomerButton"), QStringLiteral("Müşteri Ekle"));
    connect(add, &QToolButton::clicked, this, &CustomerListScreen::addCustomer);
}

// ------------------------------------------------------------------ dialogs

QDialog* CustomerListScreen::showColumnVisibilityDialog()
{
    // The choice is kept for the next visit only when closed with "Kapat".
    QPointer<CustomerListScreen> self(this);
    // The callback may run after the screen is gone, so it holds a QPointer and tests it before
    // saving.
    return m_views->openColumnChooser(this, [self] {
        if (self)
            self->saveState();
    });
}

AppDialog* CustomerListScreen::showFilterDialog()
{
    // The sections use the same handles as the desktop controls, so both layouts change one set of
    // filters. The district choices are again read from the store when asked for.
    return openListFilterDialog(
        this, {.objectName = QStringLiteral("customerFilterDialog"),
               .sections = {{m_district, QStringLiteral("İlçe"), QStringLiteral("İlçe Seçin"),
                             [this] { return ListChoices::texts(QStringLiteral("Tümü"), m_store->districts()); }},
                            {m_status, QStringLiteral("Durum"), QStringLiteral("Durum Seçin")},
                            {m_sort, QStringLiteral("Sıralama"), QStringLiteral("Sıralama Seçin")}},
               .applied = [this] {
                   // The model is updated before saving, so the state that is written belongs to
                   // the new filters. On small screens saveState() returns at once.
                   m_model->changed();
                   saveState();
               }});
}

// ------------------------------------------------------------------ exports

OwnedTask<void> CustomerListScreen::exportList(bool excel)
{
    // Taken once and used for the file name, title and summary, so all three describe the same
    // filters.
    const QString info = CLR::filterInfo(m_filters);
    ListExport<Customer> file;
    file.excelOrPdf(excel, CLR::excelHeaders(), CLR::pdfHeaders(), CLR::pdfColumnWidths());
    // Takes the filtered rows and not just the page on display. The list is a copy made before the
    // wait, so a reload during the export does not change the file.
    file.rows = filteredCustomers();
    // Must follow the same flag as the headers above, or the cells would no longer match their
    // columns.
    file.cells = excel ? CLR::excelRow : CLR::pdfRow;
    nameExportRows(file, QStringLiteral("Müşteri"));
    file.fileStem = CLR::fileStem(info, FirmTime::dateOf(now()));
    file.title = CLR::pdfTitle(info);
    // Reads file.rows, so the rows have to be set before this.
    file.lines = CLR::pdfSummary(file.rows, info, now());
    file.env = m_deps.exports;
    // Passed by address, so the member must stay valid while the export is running.
    file.dialog = &m_exportDialog;
    // The description is moved away here; nothing may read `file` after this line.
    co_await runListExport(this, std::move(file));
}

OwnedTask<void> CustomerListScreen::exportToExcel() { co_await exportList(true); }
OwnedTask<void> CustomerListScreen::exportToPdf() { co_await exportList(false); }
