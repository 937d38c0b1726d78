/*
 * Shows elevators as a table, cards or groups, lets the user filter and sort them, and exports the
 * filtered rows. The rows and their side data live in the store; the model follows it, keeps the
 * chosen values in m_filters and gets its order from filterAndSortOrder. The presenter ties that
 * model to the list view, the card painters and the controls. The constructor builds these in a
 * fixed order: list view, store, model, presenter, layout, kept state, and last the first load.
 * The desktop and the small screen share this chain and differ in their controls, their cards and
 * in whether the view state is kept.
 */
#include "screens/manager/elevator_list_screen.h"

#include "layouts/box_layouts.h"
#include "components/card_grid.h"
#include "components/card_painting.h"
#include "components/data_table.h"
#include "components/detail_sections.h"
#include "components/grouped_table.h"
#include "components/info_dialog.h"
#include "components/list_columns.h"
#include "components/list_export.h"
#include "components/list_page.h"
#include "components/list_presenter.h"
#include "components/list_texts.h"
#include "components/month_chips.h"
#include "components/qr_label_export.h"
#include "providers/route_provider.h"
#include "services/cache/record_changes.h"
#include "screens/manager/elevator_labels.h"
#include "theme/app_colors.h"
#include "theme/shades.h"
#include "utils/display_utils.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"

#include <QPainter>

#include <utility>

namespace R = ElevatorListRules;

namespace {

// The badge sits over the icon's upper right corner and sticks out of `square`. For a 44 px square
// at x = 0, right() is 43, so the dot covers x 33 to 50, 7 px past the edge, and starts 6 px above
// the top. Callers must leave that room.
void drawIconBadge(QPainter* p, const QRect& square, const QColor& badge, const QString& letter)
{
    CardPaint::iconSquare(p, square, QStringLiteral("elevator"), 10);
    CardPaint::dot(p, QRect(square.right() - 10, square.top() - 6, 18, 18), badge, letter);
}

// The heights here are tied to the grid's cardHeight of 260. The inner area is 228 high; the rows
// start at 62, the name steps 26 and the next five 22 each, so the seventh row runs from 198 to
// 216. One more row of 18 would end at 238 and no longer fit.
void paintDesktopCard(QPainter* p, const QRect& card, const Elevator& e, int month)
{
    const QRect inner = card.adjusted(16, 16, -16, -16);
    // The badge gets no letter here, since one of the rows below spells the label out.
    drawIconBadge(p, QRect(inner.left(), inner.top() + 6, 44, 44), R::labelColor(e.labelColor), QString());
    const R::ColouredText status = R::maintenanceStatus(e, month);
    CardPaint::pill(p, QRect(inner.left(), inner.top() + 14, inner.width(), 24), status.text, status.color);
    // The step to the next row is the row's height plus a gap of 4, so changing a height moves the
    // rows under it too.
    const auto row = [](const QString& text, const QColor& color, int size, bool bold, int height) {
        return CardPaint::Row{.text = text, .color = color, .pixelSize = size,
                              .weight = bold ? QFont::Bold : QFont::Normal, .height = height, .advance = height + 4};
    };
    CardPaint::rows(p, inner.left(), inner.top() + 62, inner.width(),
                    {row(R::displayName(e), AppColors::textPrimary, 16, true, 22),
                     row(e.buildingName, AppColors::textSecondary, 13, false, 18),
                     row(e.province + QStringLiteral("/") + e.district, AppColors::textSecondary, 13, false, 18),
                     row(QStringLiteral("Kimlik No: ") + DisplayUtils::getDisplayValue(e.serialNumber),
                         AppColors::textSecondary, 13, false, 18),
                     row(QStringLiteral("Etiket: ") + R::labelText(e.labelColor), R::labelColor(e.labelColor), 13, false, 18),
                     row(R::lastMaintenanceText(e), e.lastMaintenance ? Shades::green500 : Shades::red500,
                         13, false, 18),
                     row(e.warrantyStatus(), QColor::fromRgba(e.warrantyColor()), 13, true, 18)});
}

// Sized for the small screen's cardHeight of 150, which leaves 126 inside the margins; the six
// rows are 22 + 5 * 17 = 107 high in total.
void paintMobileCard(QPainter* p, const QRect& card, const Elevator& e)
{
    const QRect inner = card.adjusted(14, 12, -14, -12);
    // With no row for the label on this card, the letter in the badge tells the colours apart.
    drawIconBadge(p, QRect(inner.left(), inner.top() + 8, 48, 48), R::labelColor(e.labelColor), R::labelLetter(e.labelColor));
    const int left = inner.left() + 64;
    // 64 is the 48 px icon and a gap of 16, and 24 is kept for the chevron at the right edge. A
    // card 360 wide has 332 inside, so the texts get 244 and long names don't run under the arrow.
    const int width = inner.width() - 64 - 24;
    // The defaults suit the plain grey rows; only the warranty row passes its own colour and bold
    // type.
    const auto row = [](const QString& text, const QColor& color = AppColors::textSecondary, bool bold = false) {
        return CardPaint::Row{.text = text, .color = color, .weight = bold ? QFont::Bold : QFont::Normal, .height = 17};
    };
    CardPaint::rows(p, left, inner.top(), width,
                    {{.text = e.name, .color = AppColors::textPrimary, .pixelSize = 15, .weight = QFont::Bold, .height = 22},
                     row(e.buildingName), row(e.province + QStringLiteral("/") + e.district),
                     row(QStringLiteral("Kimlik No: ") + DisplayUtils::getDisplayValue(e.serialNumber)),
                     row(QStringLiteral("Son Bakım: ") + R::lastMaintenanceText(e)),
                     row(QStringLiteral("Garanti: ") + e.warrantyStatus(), QColor::fromRgba(e.warrantyColor()), true)});
    CardPaint::chevron(p, inner.right(), card.center().y());
}

} // namespace

ElevatorListScreen::ElevatorListScreen(ElevatorListDeps deps, std::optional<QString> customerId, bool desktopLayout,
                                       const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_customerId(std::move(customerId))
    , m_desktopLayout(desktopLayout)
{
    setObjectName(QStringLiteral("elevatorListScreen"));

    // The view takes its options when it is made, so they must be complete, export and QR actions
    // included, before the move below.
    ListScreenView::Options o;
    o.desktop = m_desktopLayout;
    o.searchHint = QStringLiteral("Asansör ara (İsim, Kimlik No, Bina Adı)...");
    o.searchDebounce = std::chrono::milliseconds(0);
    o.icon = QStringLiteral("elevator");
    o.title = QStringLiteral("Asansörler");
    nameListRows(o, QStringLiteral("Asansör"), QStringLiteral("elevator"));
    o.withRefresh = true;
    o.refreshInPanel = true;
    // The actions start a coroutine and return at once. Its end has an empty handler because the
    // exports report through their own dialog.
    o.actions = exportActions([this](bool excel) { QCoro::connect(exportList(excel), this, [] {}); });
    o.actions.append({QStringLiteral("QR Kodları"), QStringLiteral("qr_code"), [this] { QCoro::connect(exportQRCodes(), this, [] {}); }});
    m_list = new ListScreenView(std::move(o));

    // The store must exist before declareList(), whose model follows it at once. It gets the
    // screen's own clock, so both work from the same source of time when one is given.
    m_store = new ElevatorListStore({.elevators = m_deps.elevators, .cache = m_deps.cache, .buildings = m_deps.buildings,
                                     .periodic = m_deps.periodic, .technicians = m_deps.technicians, .clock = m_deps.clock},
                                    m_customerId, this);
    // Connected before start(), so that a failure of the first load is shown as well.
    connect(m_store, &ListStore::failed, this, [this](const QString& message) { showError(message); });
    declareList();
    // Needs both m_model and m_list, and is itself needed by the two build functions, which take
    // their controls from it.
    m_views = new ListPresenter<Elevator>(
        m_model, m_list,
        {.id = [](const Elevator& e) { return e.id; },
         .open = [this](Elevator e) { openElevator(e); },
         .tableName = QStringLiteral("elevatorTable"),
         .gridName = QStringLiteral("elevatorGrid"),
         .grid = {.cardHeight = 260, .columns = 3, .wideColumns = 4, .wideAbove = 1200},
         .gridCard = [this](QPainter* p, const QRect& card, const Elevator& e) {
             // The month is asked for at each painting, so the status pill follows the firm's
             // current month.
             paintDesktopCard(p, card, e, FirmTime::dateOf(now()).month());
         },
         .groupedName = QStringLiteral("elevatorGroups"),
         .mobileName = QStringLiteral("elevatorCards"),
         .mobile = {.cardHeight = 150, .columns = 1, .wideColumns = 1},
         .mobileCard = paintMobileCard,
         .topOnFirstPage = true},
        this);
    if (m_desktopLayout)
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { QCoro::connect(refreshData(), this, [] {}); });
    // A change to one of these three kinds of record refreshes the whole list, because the rows
    // show building names and the side data holds technicians beside the elevators themselves.
    RecordChanges::follow(this, RecordChanges::elevators | RecordChanges::buildings | RecordChanges::technicians,
                          [this] { QCoro::connect(refreshData(), this, [] {}); });
    connect(m_model, &ListModelCore::saveRequested, this, &ElevatorListScreen::saveState);

    // Restoring needs the keys from declareList() and comes after the controls are built. It also
    // comes before start(), so the first load meets the kept filters and not the initial ones. The
    // small screen starts afresh, just as saveState() writes nothing for it.
    if (m_desktopLayout)
        restoreKeptState(restoredViewState(), QStringLiteral("ElevatorListScreen"));
    m_views->bindSearch(m_search);
    m_store->start();
}

ElevatorListScreen::~ElevatorListScreen() = default;

// The one source of time in this screen: the month of the status, the order of the rows and the
// dates in export names and headings come from here. A clock in the dependencies replaces the
// firm's time for all of them.
QDateTime ElevatorListScreen::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

void ElevatorListScreen::onFirstFrame()
{
    // The kept scroll position waits for the first frame, because a scroll bar has no useful range
    // until the content has been laid out.
    m_model->state().applyScroll();
    // Technicians are loaded apart from start(). Until they arrive the technician filter is
    // disabled by its `enabled` test.
    QCoro::connect(m_store->loadTechnicians(), this, [] {});
}

// ------------------------------------------------------------- the list

void ElevatorListScreen::declareList()
{
    // The items of an enumeration: its values with their labels.
    const auto label = [](auto value) { return R::label(value); };
    // Each value declared below is bound to a field of m_filters: a handle's set() changes the
    // field, and the order function at the end reads it. The key strings are the names in the
    // saved state, so renaming one loses what users have kept under it.
    m_model = new ListModel<Elevator>({.pageSize = kPage, .coalesce = true}, this);
    m_model->follow(m_store, [this] { return m_store->elevators(); });
    m_model->setColumns(listColumns());
    // Every saved key, in the order the restore reads them.
    m_search = m_model->text({.key = QStringLiteral("searchQuery"), .resetsPage = true, .counted = true, .skipsSame = true},
                             m_filters.search);
    // Only the desktop choices are given the chosen district as well, since a kept district can be
    // restored before the store has any districts to list.
    m_district = m_model->optionalText(
        {.key = QStringLiteral("selectedDistrict"), .name = QStringLiteral("district"), .icon = QStringLiteral("location_city"),
         .caption = QStringLiteral("İlçe"), .counted = true,
         .choices = [this] { return districtChoices(QStringLiteral("Tüm İlçeler"), true); },
         .mobileChoices = [this] { return districtChoices(QStringLiteral("İlçe"), false); },
         .mobileHint = QStringLiteral("İlçe")},
        m_filters.district);
    // The value is the technician's id, not the name, so a renamed technician stays chosen.
    m_technician = m_model->optionalText(
        {.key = QStringLiteral("selectedTechnicianId"), .name = QStringLiteral("technician"),
         .icon = QStringLiteral("engineering"), .caption = QStringLiteral("Teknisyen"), .counted = true,
         .choices = [this] { return technicianChoices(QStringLiteral("Tümü")); },
         .mobileChoices = [this] { return technicianChoices(QStringLiteral("Teknisyen")); },
         .mobileHint = QStringLiteral("Teknisyen"),
         .enabled = [this] { return !m_store->isLoadingTechnicians(); }},
        m_filters.technicianId);
    // The colour is saved as its index, and 3 is the highest one accepted: 0 to 3 for four
    // colours. A fifth colour needs this bound raised, or its choice would not survive a restore.
    m_label = m_model->value<std::optional<LabelColor>>(
        {.key = QStringLiteral("selectedLabelColor"), .name = QStringLiteral("label"), .icon = QStringLiteral("label"),
         .caption = QStringLiteral("Etiket"), .counted = true,
         .choices = [] { return labelChoices(QStringLiteral("Tüm Etiketler")); },
         .mobileChoices = [] { return labelChoices(QStringLiteral("Etiket")); },
         .mobileHint = QStringLiteral("Etiket")},
        m_filters.label, ListCodecs::optionalIndex<LabelColor>(3)); // the four colours
    // A new order moves other rows to the front, so sorting, like the search and the direction,
    // goes back to the first page.
    m_sort = m_model->enumeration<ElevatorSort>({.key = QStringLiteral("sortBy"), .name = QStringLiteral("sort"),
                                                 .resetsPage = true, .mobileHint = QStringLiteral("Sıralama")},
                                                m_filters.sortBy, R::sortNames(), ElevatorSort::name, label);
    // The default given here is `active`, while warranty and periodic maintenance have `all`. The
    // list therefore hides some elevators even with no filter touched.
    m_status = m_model->enumeration<ElevatorStatusFilter>(
        {.key = QStringLiteral("statusFilter"), .name = QStringLiteral("status"), .icon = QStringLiteral("toggle_on"),
         .caption = QStringLiteral("Durum"), .mobileHint = QStringLiteral("Durum")},
        m_filters.status, R::statusNames(), ElevatorStatusFilter::active, label);
    m_warranty = m_model->enumeration<WarrantyFilter>(
        {.key = QStringLiteral("warrantyFilter"), .name = QStringLiteral("warranty"), .icon = QStringLiteral("verified_user"),
         .caption = QStringLiteral("Garanti"), .mobileHint = QStringLiteral("Garanti")},
        m_filters.warranty, R::warrantyNames(), WarrantyFilter::all, label);
    // There is no mobile hint because buildSmallScreen() makes no dropdown for this filter.
    m_maintenance = m_model->enumeration<PeriodicMaintenanceFilter>(
        {.key = QStringLiteral("maintenanceFilter"), .name = QStringLiteral("maintenance"),
         .icon = QStringLiteral("event_available"), .caption = QStringLiteral("Periyodik Bakım")},
        m_filters.maintenance, R::maintenanceNames(), PeriodicMaintenanceFilter::all, label);
    m_model->listView({.key = QStringLiteral("isListView")});
    m_model->grouping({.key = QStringLiteral("groupByDistrict")},
                      {.key = [](const Elevator& e) { return e.district; },
                       .header = countedGroupHeader<Elevator>(QStringLiteral("location_city"), QStringLiteral("asansör"))});
    // The group key joins name and id, and this cuts it back to the name: "A Blok|b12" gives "A
    // Blok". Two buildings both called A Blok stay separate groups, since their ids differ, yet
    // sort and read by name.
    const auto buildingOf = [](const QString& key) { return key.section(QLatin1Char('|'), 0, 0); };
    m_model->grouping({.key = QStringLiteral("groupByBuilding")},
                      {.key = [](const Elevator& e) { return e.buildingName + QLatin1Char('|') + e.buildingId; },
                       .order = buildingOf,
                       .header = countedGroupHeader<Elevator>(QStringLiteral("business"), QStringLiteral("asansör"), buildingOf,
                                                              [](const Elevator& e) { return e.district; })});
    // Columns added since are shown; a hidden name stays hidden.
    m_model->columnVisibility({.notAddedBack = {QStringLiteral("name")}});
    m_model->paging({.key = QStringLiteral("displayedElevatorCount")});
    // The scroll bar is looked up when it is needed rather than stored now, as the layout is not
    // built yet.
    m_model->scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    m_ascending = m_model->flag({.key = QStringLiteral("sortAscending"), .resetsPage = true}, m_filters.ascending);
    m_model->setResetPolicy({.save = ListModelCore::ResetPolicy::Save::whenSearchWasSet,
                             .searchKey = QStringLiteral("searchQuery")});
    // Filters, side data and time are read at each run, not captured here, so the same function
    // serves every later change of them.
    m_model->setOrder([this](const QList<Elevator>& rows) { return R::filterAndSortOrder(rows, m_filters, side(), now()); });
}

// The first choice carries an invalid QVariant, which stands for no colour. The others carry the
// colour's number, the same form the codec in declareList() saves.
QList<ListChoice> ElevatorListScreen::labelChoices(const QString& none)
{
    QList<ListChoice> choices{{QVariant(), none, {}}};
    for (LabelColor c : R::labelColors())
        choices.append({int(c), R::labelText(c), R::labelColor(c)});
    return choices;
}

QList<ListChoice> ElevatorListScreen::districtChoices(const QString& none, bool withChosen) const
{
    return ListChoices::texts(none, m_store->districts(), withChosen ? m_filters.district : std::nullopt);
}

QList<ListChoice> ElevatorListScreen::technicianChoices(const QString& none) const
{
    // Only active technicians are offered, although the rows may still name others.
    return ListChoices::records<Technician>(none, side().activeTechnicians, &Technician::id, &Technician::name);
}

QVariantMap ElevatorListScreen::viewState() const { return m_model->save(); }

void ElevatorListScreen::saveState()
{
    // Nothing is saved for the small screen, without a router, or once the screen has been left,
    // so a late save request cannot write state for a page the user is no longer on.
    if (!m_desktopLayout || !routes() || hasLeft())
        return;
    viewStateChanged();
}

// ------------------------------------------------------------------ filters

void ElevatorListScreen::setSearch(const QString& text) { m_search->set(text); }
// These handlers only set the declared value; the model then does the reordering, paging and
// saving, so no handler has to refresh the list itself.
void ElevatorListScreen::chooseDistrict(const std::optional<QString>& district) { m_district->set(district); }
void ElevatorListScreen::chooseTechnician(const std::optional<QString>& technicianId) { m_technician->set(technicianId); }
void ElevatorListScreen::chooseLabel(const std::optional<LabelColor>& label) { m_label->set(label); }
void ElevatorListScreen::chooseStatus(ElevatorStatusFilter status) { m_status->set(status); }
void ElevatorListScreen::chooseWarranty(WarrantyFilter warranty) { m_warranty->set(warranty); }
void ElevatorListScreen::chooseMaintenance(PeriodicMaintenanceFilter maintenance) { m_maintenance->set(maintenance); }
void ElevatorListScreen::chooseSort(ElevatorSort sort) { m_sort->set(sort); }
void ElevatorListScreen::toggleSortDirection() { m_ascending->set(!m_filters.ascending); }

const QList<Elevator>& ElevatorListScreen::elevators() const { return m_store->elevators(); }
const ElevatorListRules::SideData& ElevatorListScreen::side() const { return m_store->side(); }
OwnedTask<void> ElevatorListScreen::refreshData() { co_await m_store->refresh(); }

// Inside the desktop frame the router opens the detail. Without one the page from the dependencies
// is pushed, and with neither the call does nothing.
void ElevatorListScreen::openElevator(const Elevator& elevator)
{
    if (routes()) {
        routes()->navigateToElevatorDetail(elevator);
        return;
    }
    // The list is loaded again when the page closes, so that changes made in the detail show up in
    // it.
    if (m_deps.detailPage)
        pushPage(this, [&] { return m_deps.detailPage(elevator); },
                 [this](const QVariant&) { QCoro::connect(m_store->load(false, false), this, [] {}); });
}


// ------------------------------------------------------------------- views

QList<ListColumn<Elevator>> ElevatorListScreen::listColumns()
{
    // Read once, when the columns are declared; the periodic column's title and the status cells
    // both use this month.
    const int month = FirmTime::dateOf(now()).month();
    const auto coloured = [](const R::ColouredText& t) { return TableCell::plain(t.text, t.color, true); };
    using E = const Elevator&;
    ListColumns<Elevator> c;
    // columnVisibility() in declareList() refers to this column by its key "name", so the two must
    // be renamed together.
    c.add("name", "Asansör Adı", 12, [](E e) { return TableCell::plain(R::displayName(e), QColor(), true); });
    c.add("building", "Bina", 13, [](E e) { return TableCell::plain(e.buildingName); });
    c.add("district", "İlçe", 8, [](E e) { return TableCell::plain(e.district); });
    c.add("serialNumber", "Kimlik No", 9, [](E e) { return TableCell::plain(DisplayUtils::getDisplayValue(e.serialNumber)); });
    c.add("label", "Etiket", 6, [](E e) { return TableCell::dot(R::labelWord(e.labelColor), R::labelColor(e.labelColor)); });
    c.add("warranty", "Garanti", 9,
          [](E e) { return TableCell::plain(e.warrantyStatus(), QColor::fromRgba(e.warrantyColor()), true); });
    c.add("lastMaintenance", "Son Bakım", 9, [](E e) {
        return e.lastMaintenance
                   ? TableCell::plain(e.lastMaintenance->toString(QStringLiteral("dd.MM.yy")), Shades::green500)
                   : TableCell::plain(QStringLiteral("Yok"), Shades::red500);
    });
    // An unknown number of stops is stored as a marker value, not as null, and must be caught here
    // or the marker itself would be printed.
    c.add("stops", "Durak", 5, [](E e) {
        const bool unknown = e.numberOfStops == DisplayUtils::unknownValue;
        return TableCell::plain(unknown ? QStringLiteral("?") : QString::number(e.numberOfStops));
    });
    // Fee, technician and periodic cells ask side() each time they are drawn, so data that arrives
    // after the rows appears without new columns being declared.
    c.add("fee", "Ücret", 8,
          [this](E e) { return TableCell::plain(DisplayUtils::formatMonthlyFee(R::feeOf(e, side())), QColor(), true); });
    c.add("technician", "Teknisyen", 10, [this](E e) { return TableCell::plain(R::technicianName(e, side())); });
    c.add("periodicMaintenance", R::periodicColumnTitle(month), 11,
          [this, coloured](E e) { return coloured(R::periodicStatus(e.id, side())); });
    // The last argument is the cell's action: it opens the dialog with the months and the fee
    // policy, for which the column has no room.
    c.add("maintenanceMonths", "Bakım Ayları", 9, [](E e) {
        return e.maintenanceMonths ? TableCell::withIcon(QStringLiteral("calendar_month"), R::monthsSummary(e), AppColors::primary)
                                   : TableCell::withIcon(QStringLiteral("all_inclusive"), R::monthsSummary(e), Shades::grey500);
    }, [this](E e) { showMaintenanceMonthsDialog(e); });
    c.add("status", "Durum", 9, [month, coloured](E e) { return coloured(R::maintenanceStatus(e, month)); });
    return c;
}

void ElevatorListScreen::buildDesktop()
{
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(m_list);
    // The controls appear in this order. The sort control joins two values, the field and its
    // direction.
    m_list->setFilters({m_views->control(m_district), m_views->control(m_technician), m_views->control(m_label),
                        m_views->control(m_status), m_views->control(m_warranty), m_views->control(m_maintenance),
                        m_views->sortControl(m_sort, m_ascending)});
    // The tool finds its grouping by key, so these strings must match the ones in declareList().
    m_views->groupingTool(QStringLiteral("groupByDistrict"),
                          {.icon = QStringLiteral("location_city"), .tip = QStringLiteral("İlçeye Göre Grupla")});
    m_views->groupingTool(QStringLiteral("groupByBuilding"),
                          {.icon = QStringLiteral("business"), .tip = QStringLiteral("Yapıya Göre Grupla")});
    m_views->columnsTool({.icon = QStringLiteral("view_column"), .tip = QStringLiteral("Sütun Görünürlüğü"), .colorOn = Shades::grey500});
}

void ElevatorListScreen::buildSmallScreen()
{
    // Six dropdowns: the direction of the sort and the periodic maintenance filter have no control
    // here and keep their values.
    m_list->setMobileFilters({m_views->dropdown(m_district), m_views->dropdown(m_label), m_views->dropdown(m_status),
                              m_views->dropdown(m_warranty), m_views->dropdown(m_sort), m_views->dropdown(m_technician)});
    addListPage(this, QStringLiteral("Asansörler"), m_list,
                {.refresh = [this] { QCoro::connect(refreshData(), this, [] {}); },
                 .resetFilters = [this] { resetFilters(); },
                 .exports = [this](bool excel) { QCoro::connect(exportList(excel), this, [] {}); }});
}

// ------------------------------------------------------------------ dialogs


QDialog* ElevatorListScreen::showMaintenanceMonthsDialog(const Elevator& elevator)
{
    // Unset and empty months mean the same: maintenance in every month. There are then no off
    // months, so the dialog shows a single panel and leaves the fee policy out.
    const bool withList = elevator.maintenanceMonths && !elevator.maintenanceMonths->isEmpty();
    InfoDialog info{.objectName = QStringLiteral("maintenanceMonthsDialog"), .title = QStringLiteral("Bakım Ayları"),
                    .icon = QStringLiteral("calendar_month"), .width = 350,
                    .lead = elevator.name.isEmpty() ? QStringLiteral("Asansör") : elevator.name};
    if (!withList) {
        info.panels.append({.objectName = QStringLiteral("monthsPanel"), .heading = QStringLiteral("Bakım Yapılacak Aylar"),
                            .icon = QStringLiteral("all_inclusive"), .text = QStringLiteral("Tüm Aylarda Bakım Yapılır")});
        return openInfoDialog(this, std::move(info));
    }
    // A missing policy becomes an empty text, which matches neither name below and so gets the
    // payments icon, as does any other policy.
    const QString p = elevator.offSeasonFeePolicy.value_or(QString());
    // The note needs both the discount policy and a fee: 1250.5 gives "İndirimli Ücret: 1250.50
    // ₺". A fee left over under another policy is not shown. Dereferencing the months is allowed
    // because withList was checked above.
    info.panels = {{.objectName = QStringLiteral("monthsPanel"), .heading = QStringLiteral("Bakım Yapılacak Aylar"),
                    .body = monthChips(*elevator.maintenanceMonths)},
                   {.objectName = QStringLiteral("feePolicyPanel"),
                    .heading = QStringLiteral("Bakım Dışı Aylarda Ücret Politikası"),
                    .icon = p == QLatin1String("none")       ? QStringLiteral("money_off")
                            : p == QLatin1String("discount") ? QStringLiteral("discount")
                                                             : QStringLiteral("payments"),
                    .text = R::feePolicyText(elevator.offSeasonFeePolicy),
                    .note = p == QLatin1String("discount") && elevator.offSeasonDiscountedFee
                                ? QStringLiteral("İndirimli Ücret: ") + QString::number(*elevator.offSeasonDiscountedFee, 'f', 2) +
                                      QStringLiteral(" ₺")
                                : QString()}};
    return openInfoDialog(this, std::move(info));
}

// ------------------------------------------------------------------ exports

QString ElevatorListScreen::filterInfo() const { return R::filterInfo(m_filters, side()); }

// Gathers rows, side data, month and filter text before the first suspension, so the file
// describes one moment even if the store loads again while it is written.
OwnedTask<void> ElevatorListScreen::exportList(bool excel)
{
    const int month = FirmTime::dateOf(now()).month();
    const QString info = filterInfo();
    ListExport<Elevator> file;
    file.excelOrPdf(excel, R::excelHeaders(), R::pdfHeaders(), R::pdfColumnWidths());
    file.rows = filteredRows();
    // The side data is copied into the callback rather than read through the screen, which keeps
    // the cells of all rows consistent with each other.
    file.cells = [side = side(), month](const Elevator& e) { return R::exportRow(e, side, month); };
    file.errorRow = R::errorRow;
    file.errorLog = [](const Elevator& e) { return QStringLiteral("Error processing elevator ") + e.name; };
    nameExportRows(file, QStringLiteral("Asansör"));
    file.fileStem = R::fileStem(info, FirmTime::dateOf(now()));
    file.title = listReportTitle(QStringLiteral("Asansörler Listesi"), info);
    // The total is taken from file.rows, so the rows must be set before this line.
    file.lines = listReportLines(QStringLiteral("Toplam Asansör Sayısı: %1").arg(file.rows.size()), info, now());
    file.env = m_deps.exports;
    file.outcomeFailure = [](const QString& error) { return AppException(error).toString(); };
    // The QR export uses the same dialog member, so both kinds of export are tracked in one place.
    file.dialog = &m_exportDialog;
    co_await runListExport(this, std::move(file));
}

OwnedTask<void> ElevatorListScreen::exportToExcel() { co_await exportList(true); }
OwnedTask<void> ElevatorListScreen::exportToPdf() { co_await exportList(false); }

OwnedTask<void> ElevatorListScreen::exportQRCodes()
{
    // Must be read before the export sets the flag itself. If the list was idle, busy(true) and
    // busy(false) give true and then false; if it was already loading, both give true and the end
    // of the export doesn't hide that load.
    const bool wasLoading = m_model->isLoading();
    // elevatorLabels() fills in the labels, payloads and texts; the lines after it add what
    // belongs to this screen: the limit of 50 for the question, the folder dialog, the busy
    // display and the dialog pointer.
    QrLabelJob job = elevatorLabels(filteredRows(), m_deps.qr, now());
    job.confirmAbove = kQrConfirmAbove;
    job.folders = m_deps.folders;
    job.busy = [this, wasLoading](bool busy) { m_model->setLoading(busy || wasLoading); };
    job.dialog = &m_exportDialog;
    co_await runQrLabelExport(this, std::move(job));
}
