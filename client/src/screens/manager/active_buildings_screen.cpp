/*
 * Shows the active buildings as a table, cards or groups by district, with search, filters,
 * sorting, a column choice and export to Excel or PDF. The store loads rows for a technician and
 * status; the model narrows them by m_filters and the presenter draws the result. The model's
 * fields are bound to members of m_filters, so code that writes those members directly must call
 * changed() afterwards. Construction runs in a fixed order: list widget, store, model, presenter,
 * layout, then saved state and cached rows. Loading starts with the first frame, once the
 * technician from the route or the caller is known.
 */
#include "screens/manager/active_buildings_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/card_grid.h"
#include "components/card_painting.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "components/list_columns.h"
#include "components/list_export.h"
#include "components/list_filter_dialog.h"
#include "components/list_presenter.h"
#include "components/list_texts.h"
#include "components/progress_dialog.h"
#include "layouts/snack_bar.h"
#include "documents/excel_export.h"
#include "documents/pdf_export.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "services/building_service.h"
#include "services/cache/record_changes.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/shades.h"
#include "utils/app_exception.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace BLR = BuildingListRules;

namespace {

// A line of a grey icon before a secondary text.
CardPaint::Row iconLine(const QString& icon, const QString& text, int pixelSize, int height, int advance)
{
    // The icon's size and grey are fixed, so lines of different text sizes still have icons that
    // match; only the text, its box and the step to the next line vary by caller.
    return {.icon = icon, .text = text, .color = AppColors::textSecondary, .pixelSize = pixelSize, .height = height,
            .advance = advance, .iconSize = 16, .iconColor = Shades::grey500};
}

CardPaint::Row nameLine(const QString& name, int pixelSize, int advance)
{
    return {.text = name, .color = AppColors::textPrimary, .pixelSize = pixelSize, .weight = QFont::Bold, .height = 22,
            .advance = advance};
}

// Draws the large card of the desktop grid. The technicians come as a separate list because the
// one in the side data lacks deactivated people, whose names still have to appear on their
// buildings.
void paintBuildingCard(QPainter* p, const QRect& card, const Building& b, const BLR::SideData& side,
                       const QList<Technician>& technicians)
{
    // At the grid's card height of 220 the inner box is 188 high. The rows start 56 down and take
    // five steps of 26, so they end at 186; a sixth row needs a taller card in the constructor's
    // grid options.
    const QRect inner = card.adjusted(16, 16, -16, -16);
    CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 44, 44), QStringLiteral("business"), 9);
    const BLR::ColouredText status = BLR::tableStatus(b);
    // The offset of 10 centres the 24 high pill on the 44 high icon: (44 - 24) / 2 = 10.
    CardPaint::pill(p, QRect(inner.left(), inner.top() + 10, inner.width(), 24), status.text, status.color);
    CardPaint::rows(p, inner.left(), inner.top() + 56, inner.width(),
                    {nameLine(b.name, 16, 26),
                     iconLine(QStringLiteral("location_on"), b.district + QStringLiteral("/") + b.province, 13, 22, 26),
                     iconLine(QStringLiteral("home"), b.address, 13, 22, 26),
                     iconLine(QStringLiteral("engineering"), BLR::technicianName(b, technicians), 13, 22, 26),
                     iconLine(QStringLiteral("elevator"), BLR::countWithFee(b, side), 13, 22, 26)});
}

// Draws the small screen's entry in one of three shapes: a list tile, a wide card with the text
// beside the icon, or a narrow card with the text below it. The presenter uses it for both its
// list and its two-column view.
void paintBuildingTile(QPainter* p, const QRect& card, const Building& b, const BLR::SideData& side, bool listTile)
{
    const QRect inner = card.adjusted(14, 12, -14, -12);
    const BLR::ColouredText status = BLR::badgeStatus(b);
    // Measures the status in the pill's small bold type and adds 16 for the room around it, so a
    // text 50 wide gives a pill of 66. The font is a copy, which leaves the painter's own font as
    // it was.
    const auto pillWidth = [p, &status] {
        QFont f = p->font();
        f.setPixelSize(11);
        f.setBold(true);
        return QFontMetrics(f).horizontalAdvance(status.text) + 16;
    };
    const QString elevators = BLR::countWithFee(b, side);
    // Only cards can turn narrow: a card 180 wide takes this branch, while a list tile of the same
    // width keeps its text beside the icon.
    if (!listTile && card.width() < 260) {
        // A narrow card (two a row on a small screen): the icon and the
        // status above, the texts below over the whole width.
        CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 40, 40), QStringLiteral("business"), 9);
        const int width = pillWidth();
        // Counts back from the right edge by the measured width, so a longer status grows to the
        // left, towards the icon. The offset of 9 centres the 22 high pill on the 40 high icon.
        CardPaint::pill(p, QRect(inner.right() - width, inner.top() + 9, width, 22), status.text, status.color);
        CardPaint::rows(p, inner.left(), inner.top() + 48, inner.width(),
                        {nameLine(b.name, 14, 24), iconLine(QStringLiteral("location_on"), b.district, 12, 18, 20),
                         iconLine(QStringLiteral("elevator"), elevators, 12, 18, 20)});
        return;
    }
    CardPaint::iconSquare(p, QRect(inner.left(), inner.top() + 4, 44, 44), QStringLiteral("business"), 9);
    // 44 for the icon and 14 of space. The same 58 is taken off the row width below, so the two
    // must change together.
    const int left = inner.left() + 58;
    QList<CardPaint::Row> lines{nameLine(b.name, 15, 22)};
    // The list tile has no icons before its lines and adds the manager's name after the elevators;
    // a building without a manager shows the elevators alone, with no trailing dot.
    if (listTile)
        lines += {{.text = b.district + QStringLiteral("/") + b.province, .color = AppColors::textSecondary, .height = 18},
                  {.text = b.manager ? elevators + QStringLiteral(" • ") + b.manager->fullName : elevators,
                   .color = AppColors::textSecondary, .height = 18, .advance = 20}};
    else
        lines += {iconLine(QStringLiteral("location_on"), b.district, 12, 18, 20),
                  iconLine(QStringLiteral("elevator"), elevators, 12, 18, 22)};
    // The 26 keeps long texts clear of the chevron at the right edge: a card 400 wide has 372
    // inside, which leaves 288 for the text. The pill starts at the returned y, so it follows the
    // lines above it.
    const int y = CardPaint::rows(p, left, inner.top(), inner.width() - 58 - 26, lines);
    CardPaint::pill(p, QRect(left, y, pillWidth(), 22), status.text, status.color);
    CardPaint::chevron(p, inner.right(), card.center().y());
}

} // namespace

// Either layout shares the list, store, model and presenter built here; m_desktopLayout decides
// which one is put around them. The technician is only kept at this point and becomes a filter in
// onFirstFrame().
ActiveBuildingsScreen::ActiveBuildingsScreen(BuildingListDeps deps, bool desktopLayout, const ScreenContext& context,
                                             std::optional<QString> technicianId, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_desktopLayout(desktopLayout)
    , m_argumentTechnician(std::move(technicianId))
{
    setObjectName(QStringLiteral("activeBuildingsScreen"));

    ListScreenView::Options o;
    o.desktop = m_desktopLayout;
    o.searchHint = QStringLiteral("Yapı ara (İsim, Adres, İlçe)...");
    // Searching goes over rows that are already loaded and the text is not part of query(), so
    // there is no request to hold back while the user types.
    o.searchDebounce = std::chrono::milliseconds(0);
    o.icon = QStringLiteral("business");
    o.title = QStringLiteral("Yapılar");
    o.countText = [](int n) { return QStringLiteral("%1 Yapı").arg(n); };
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 yapı yüklendi").arg(shown).arg(total); };
    o.empty = {QStringLiteral("business"), QStringLiteral("Yapı Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun yapi bulunamadı.")};
    o.mobileSearchHint = QStringLiteral("Yapı Ara...");
    o.mobileEmpty = QStringLiteral("Yapı bulunamadı");
    o.mobileEmptyFiltered = QStringLiteral("Yapı bulunamadı\nFiltreleri değiştirerek daha fazla sonuç görebilirsiniz");
    o.actions = {{QStringLiteral("Haritayı Aç"), QStringLiteral("map"), [this] { openMap(); }, true}};
    // A click handler cannot await, so the coroutine is handed to QCoro::connect with an empty
    // callback. The other loads and exports started from plain functions here do the same.
    o.actions.append(exportActions([this](bool excel) { QCoro::connect(exportList(excel), this, [] {}); }));
    // Has no parent yet; buildDesktop() puts it into the screen's layout and buildSmallScreen()
    // into the page scaffold.
    m_list = new ListScreenView(std::move(o));

    // inView lets the store ask, at the moment it matters, whether the user has left this screen.
    m_store = new BuildingListStore({.buildings = m_deps.buildings, .functions = m_deps.functions, .contracts = m_deps.contracts,
                                     .technicians = m_deps.technicians, .clock = m_deps.clock,
                                     .inView = [this] { return !hasLeft(); }},
                                    this);
    connect(m_store, &ListStore::failed, this, [this](const QString& message) { showError(message); });
    // Needs m_store, which the model follows, and must run before the presenter, which takes the
    // finished model and its fields.
    declareList();
    m_views = new ListPresenter<Building>(
        m_model, m_list,
        {.id = [](const Building& b) { return b.id; },
         .open = [this](Building b) { openBuilding(b); },
         .tableName = QStringLiteral("buildingTable"),
         .gridName = QStringLiteral("buildingGrid"),
         .grid = {.cardHeight = 220, .columns = 3, .wideColumns = 4, .wideAbove = 1200},
         .gridCard = [this](QPainter* p, const QRect& card, const Building& b) {
             // Side data and technicians are fetched while painting, not captured, so a repaint
             // after a load shows the new fees and names.
             paintBuildingCard(p, card, b, side(), everyTechnician());
         },
         .groupedName = QStringLiteral("buildingGroups"),
         .mobileName = QStringLiteral("buildingCards"),
         // one card a row as a list, two a row as cards
         .mobile = {.cardHeight = 104, .columns = 1, .wideColumns = 1},
         .mobileCard = [this](QPainter* p, const QRect& card, const Building& b) {
             paintBuildingTile(p, card, b, side(), m_model->isListView());
         },
         .mobilePaged = true,
         .mobileCards = CardGridView::Options{.cardHeight = 150, .columns = 2, .wideColumns = 2},
         .ascendingTip = QStringLiteral("Artan Sira"),
         .descendingTip = QStringLiteral("Azalan Sira"),
         .afterRedraw = [this] { redrawTools(); }},
        this);
    // Both builders take controls or buttons from m_views, so they come after the presenter.
    if (m_desktopLayout)
        buildDesktop();
    else
        buildSmallScreen();
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { QCoro::connect(refreshData(), this, [] {}); });
    // a building just imported, created or handed on shows without a refresh
    RecordChanges::follow(this, RecordChanges::buildings | RecordChanges::elevators | RecordChanges::technicians,
                          [this] { startLoad(true, true); });
    connect(m_model, &ListModelCore::saveRequested, this, &ActiveBuildingsScreen::saveState);
    // A changed filter that is part of the query needs other rows than those loaded, hence a
    // forced load that is not silent.
    connect(m_model, &ListModelCore::reloadRequested, this, [this] { startLoad(true, false); });

    // Saved filters go in before the search box is bound and the cached rows are put up, so both
    // start from the restored state. The small screen has nothing to restore, as its viewState()
    // is empty.
    if (m_desktopLayout)
        restoreKeptState(restoredViewState(), QStringLiteral("ActiveBuildingsScreen"));
    m_views->bindSearch(m_search);
    // Rows from the kept copy can show before the first request; onFirstFrame() then asks
    // isShowingCachedData() and loads silently behind them.
    m_store->restoreCopy();
    if (m_deps.buildings) {
        // The stream may deliver when the screen is gone or no longer in view. The pointer covers
        // the first case and hasLeft() the second; either way the list is dropped.
        QPointer<ActiveBuildingsScreen> self(this);
        m_deps.buildings->buildingStream().listen(this, [self](const QList<Building>& list) {
            if (self && !self->hasLeft())
                QCoro::connect(self->m_store->takeStreamed(list), self.data(), [] {});
        });
    }
}

ActiveBuildingsScreen::~ActiveBuildingsScreen() = default;

// The injected clock wins over the firm's time. Column title, report date and file name take the
// time from here, so a fixed clock fixes all three.
QDateTime ActiveBuildingsScreen::now() const
{
    return m_deps.clock ? m_deps.clock() : FirmTime::now();
}

// Settles the technician filter before the first load, since the load's query carries it. On the
// desktop the route's choice comes first, then the one given to the constructor; with neither, a
// restored filter stays.
void ActiveBuildingsScreen::onFirstFrame()
{
    std::optional<QString> technician;
    if (m_desktopLayout && routes())
        technician = routes()->selectedTechnicianId();
    if (!technician)
        technician = m_argumentTechnician;
    // An empty id counts as no choice and leaves the filter alone. An empty id from the route also
    // keeps the constructor's one from being used, because the fallback above looks only at a
    // missing value.
    if (technician && !technician->isEmpty())
        m_filters.technicianId = technician;
    // Done before the load, so the saved position is applied to the rows already on show.
    m_model->state().applyScroll();
    // Not forced, and silent only if cached rows are visible; with nothing on screen the user
    // should see that loading is under way.
    startLoad(false, m_store->isShowingCachedData());
    QCoro::connect(loadTechnicians(), this, [] {});
}

// The desktop route can change while the screen stays open. The map is ignored, as the technician
// is read from the route provider itself.
void ActiveBuildingsScreen::onArgumentsChanged(const QVariantMap&)
{
    if (!m_desktopLayout || !routes())
        return;
    const std::optional<QString> technician = routes()->selectedTechnicianId();
    // A route without a technician keeps the current filter, and one naming the filter's own
    // technician has nothing to change.
    if (!technician || technician == m_filters.technicianId)
        return;
    // Only a technician of the filter's list is taken; nothing is reloaded.
    m_filters.technicianId = m_store->isListedTechnician(*technician) ? technician : std::nullopt;
    // The filter was written directly, past m_technician, so the model has to be told to filter
    // and draw again.
    m_model->changed();
}

// ------------------------------------------------------------- the list

void ActiveBuildingsScreen::declareList()
{
    // Declares the model's rows, columns and saved fields. Each filter field is given its member
    // of m_filters as storage, which is how a choice in a control reaches filterAndSort() and
    // query(). The key strings are what saved states are stored under, so renaming one loses the
    // values kept under the old name.
    m_model = new ListModel<Building>({.pageSize = kPage}, this);
    m_model->follow(m_store, [this] { return m_store->buildings(); });
    m_model->setColumns(listColumns());
    // Every saved key, in the order the restore reads them.
    m_search = m_model->text({.key = QStringLiteral("searchQuery"), .resetsPage = true, .counted = true, .skipsSame = true},
                             m_filters.search);
    // The choices are a function because the districts come from the store and are not known until
    // rows have loaded.
    m_district = m_model->optionalText(
        {.key = QStringLiteral("selectedDistrict"), .name = QStringLiteral("district"), .icon = QStringLiteral("location_on"),
         .caption = QStringLiteral("İlçe"), .counted = true, .choices = [this] { return districtChoices(QStringLiteral("Tüm İlçeler"), true); }},
        m_filters.district);
    // Disabled while the technicians load, since the choices would be incomplete until then.
    m_technician = m_model->optionalText(
        {.key = QStringLiteral("selectedTechnicianId"), .name = QStringLiteral("technician"),
         .icon = QStringLiteral("engineering"), .caption = QStringLiteral("Teknisyen"), .counted = true,
         .choices = [this] { return technicianChoices(QStringLiteral("Tüm Teknisyenler")); },
         .enabled = [this] { return !m_store->isLoadingTechnicians(); }},
        m_filters.technicianId);
    m_sort = m_model->enumeration<BuildingSort>({.key = QStringLiteral("sortBy"), .name = QStringLiteral("sort"), .resetsPage = true},
                                                m_filters.sortBy, BLR::sortNames(), BuildingSort::name,
                                                [](BuildingSort v) { return BLR::label(v); });
    // The status is part of query(), so a change has to fetch other rows and is marked to reload.
    // Its default is active, the value that activeFilterCount() treats as no filter.
    m_status = m_model->enumeration<BuildingStatusFilter>(
        {.key = QStringLiteral("statusFilter"), .name = QStringLiteral("status"), .icon = QStringLiteral("toggle_on"),
         .caption = QStringLiteral("Durum"), .reloads = true},
        m_filters.status, BLR::statusNames(), BuildingStatusFilter::active, [](BuildingStatusFilter v) { return BLR::label(v); });
    m_maintenance = m_model->enumeration<PeriodicMaintenanceFilter>(
        {.key = QStringLiteral("maintenanceFilter"), .name = QStringLiteral("maintenance"), .icon = QStringLiteral("build"),
         .caption = QStringLiteral("Periyodik Bakım")},
        m_filters.maintenance, ElevatorListRules::maintenanceNames(), PeriodicMaintenanceFilter::all,
        [](PeriodicMaintenanceFilter v) { return ElevatorListRules::label(v); });
    m_model->listView({.key = QStringLiteral("isListView"), .saves = true});
    // The district serves as the group's key, so buildings with the same district text fall under
    // one header that shows their number.
    m_model->grouping({.key = QStringLiteral("groupByDistrict"), .saves = true},
                      {.key = [](const Building& b) { return b.district; },
                       .header = countedGroupHeader<Building>(QStringLiteral("location_city"), QStringLiteral("yapı"))});
    // A column the saved map does not know is shown.
    m_model->columnVisibility({});
    m_model->paging({.key = QStringLiteral("displayedBuildingCount")});
    m_ascending = m_model->flag({.key = QStringLiteral("sortAscending"), .resetsPage = true}, m_filters.ascending);
    // The bar is asked for when needed, not stored, so the position is read from whatever the list
    // widget offers at that time.
    m_model->scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    // The search field's change writes the state; nothing else does here.
    m_model->setResetPolicy({.save = ListModelCore::ResetPolicy::Save::whenSearchWasSet, .reloads = true,
                             .searchKey = QStringLiteral("searchQuery")});
    // Runs on the store's full list and reads m_filters and the side data at the time of the call.
    // Search, district, maintenance and sort therefore take effect on loaded rows without a
    // request.
    m_model->setFiltered([this](const QList<Building>& rows) { return BLR::filterAndSort(rows, m_filters, side()); });
}

// With withChosen the current district is passed along as well, since a restored one may be absent
// from the loaded districts. The panel's control asks for that; the filter dialog does not.
QList<ListChoice> ActiveBuildingsScreen::districtChoices(const QString& none, bool withChosen) const
{
    return ListChoices::texts(none, m_store->districts(), withChosen ? m_filters.district : std::nullopt);
}

// Offers the side data's technicians and not everyTechnician(), so a deactivated technician can be
// named on a building but not picked as a filter.
QList<ListChoice> ActiveBuildingsScreen::technicianChoices(const QString& none) const
{
    return ListChoices::records<Technician>(none, side().technicians, &Technician::id, &Technician::name);
}

QVariantMap ActiveBuildingsScreen::viewState() const
{
    return m_desktopLayout ? m_model->save() : QVariantMap{};
}

// Into the current entry, on the desktop only (viewState() is empty elsewhere).
void ActiveBuildingsScreen::saveState() { viewStateChanged(); }

// ------------------------------------------------------------------ loading

BuildingListStore::Query ActiveBuildingsScreen::query() const { return {m_filters.technicianId, m_filters.status}; }

// Callers combine the two flags by situation: the first load is not forced, a change of records or
// an edited building is forced but silent, and a new query or an applied filter dialog is forced
// and visible.
void ActiveBuildingsScreen::startLoad(bool forceRefresh, bool silent)
{
    QCoro::connect(m_store->load(query(), forceRefresh, silent), this, [] {});
}

OwnedTask<void> ActiveBuildingsScreen::refreshData() { co_await m_store->refresh(query()); }

OwnedTask<void> ActiveBuildingsScreen::loadTechnicians()
{
    // The filter can be checked only after this wait, because it may name a technician from a
    // saved state or the route that the fresh list no longer holds.
    co_await m_store->loadTechnicians();
    // A technician the filter names that is no longer active is no filter.
    if (m_filters.technicianId && !m_store->isListedTechnician(*m_filters.technicianId))
        m_filters.technicianId.reset();
    // Called even if the filter stays, since the technician choices and the names on the rows may
    // have changed with the list.
    m_model->changed();
}

// ------------------------------------------------------------------ filters

QList<Building> ActiveBuildingsScreen::filteredBuildings() const { return m_model->filteredRows(); }

// Gives the number on the small screen's filter button, from 0 to 4. A chosen district plus a
// search text gives 2, while the default active status adds nothing.
int ActiveBuildingsScreen::activeFilterCount() const
{
    return (m_filters.district ? 1 : 0) + (m_filters.technicianId ? 1 : 0) +
           (m_filters.status != BuildingStatusFilter::active ? 1 : 0) + (m_filters.search.isEmpty() ? 0 : 1);
}

// These setters go through the model's fields and not straight to m_filters, so the field's own
// options, such as going back to the first page or reloading, apply to changes from code as they
// do to those from a control.
void ActiveBuildingsScreen::setSearch(const QString& text) { m_search->set(text); }
void ActiveBuildingsScreen::chooseDistrict(const std::optional<QString>& district) { m_district->set(district); }
void ActiveBuildingsScreen::chooseTechnician(const std::optional<QString>& technicianId) { m_technician->set(technicianId); }
void ActiveBuildingsScreen::chooseStatus(BuildingStatusFilter status) { m_status->set(status); }
void ActiveBuildingsScreen::chooseMaintenance(PeriodicMaintenanceFilter maintenance) { m_maintenance->set(maintenance); }
void ActiveBuildingsScreen::chooseSort(BuildingSort sort) { m_sort->set(sort); }
void ActiveBuildingsScreen::toggleSortDirection() { m_ascending->set(!m_filters.ascending); }

// Both accessors return references into the store, whose contents change with a load. Code that
// waits in between should take a copy, as exportList() does with its rows.
const QList<Building>& ActiveBuildingsScreen::buildings() const { return m_store->buildings(); }
const BuildingListRules::SideData& ActiveBuildingsScreen::side() const { return m_store->side(); }

// The desktop changes the route and is done. Otherwise the detail page is pushed over this screen,
// and without a navigator or a page factory nothing happens.
void ActiveBuildingsScreen::openBuilding(const Building& building)
{
    if (m_desktopLayout && routes()) {
        routes()->navigateToBuildingDetail(building);
        return;
    }
    PageNavigator* navigator = pages();
    if (!navigator || !m_deps.detailPage)
        return;
    // The detail page may report back after this screen has been destroyed, so the callback holds
    // a guarded pointer.
    QPointer<ActiveBuildingsScreen> self(this);
    // A true result means the list may be out of date and reloads it silently. An empty result
    // reads as false and costs no request.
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

// Takes the keys of the menu built in buildSmallScreen(). Here print stands for the PDF and export
// for the Excel file; an unknown key is ignored.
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


QList<ListColumn<Building>> ActiveBuildingsScreen::listColumns()
{
    // The return type is spelled out because a lambda would otherwise return a copy, and the whole
    // side data would be copied for each cell that uses it.
    const auto side = [this]() -> const BLR::SideData& { return m_store->side(); };
    // Read once, when the columns are declared, so the title keeps this month for the life of the
    // screen.
    const int month = FirmTime::dateOf(now()).month();
    using B = const Building&;
    // The first argument of each column is its key in the saved visibility map and the column
    // chooser. A changed key is unknown to the saved map and shows the column again; titles can be
    // changed freely.
    ListColumns<Building> c;
    c.add("name", "Yapı Adı", 12, [](B b) { return TableCell::plain(b.name, QColor(), true); });
    c.add("district", "İlçe", 6, [](B b) { return TableCell::plain(b.district); });
    c.add("address", "Adres", 12, [](B b) { return TableCell::plain(b.address); });
    // Looks in the full technician list, so a building keeps its technician's name after that
    // person is deactivated.
    c.add("technician", "Teknisyen", 10,
          [this](B b) { return TableCell::plain(BLR::technicianName(b, everyTechnician())); });
    c.add("periodicMaintenance", BLR::periodicColumnTitle(month), 9,
          [side](B b) { return TableCell::plain(BLR::periodicText(b.id, side()), BLR::periodicColor(b.id, side()), true); });
    c.add("elevators", "Asansör", 5, [side](B b) { return TableCell::plain(QString::number(BLR::activeElevatorCount(b, side()))); },
          {.chooserTitle = "Asansör Sayısı"});
    // A building without an entry in the fees is shown with a fee of 0 and not with an empty cell.
    c.add("fee", "Ücret", 7,
          [side](B b) { return TableCell::plain(DisplayUtils::formatMonthlyFee(side().fees.value(b.id, 0)), QColor(), true); },
          {.chooserTitle = "Toplam Ücret"});
    c.add("manager", "Yönetici", 10, [side](B b) { return TableCell::plain(BLR::managerName(b, side())); });
    c.add("phone", "Telefon", 7, [side](B b) { return TableCell::plain(BLR::managerPhone(b, side())); });
    // Converted to the firm's zone before the time is cut off, as the day can differ: 22:30 UTC on
    // 31 March is already 1 April in a zone three hours ahead.
    c.add("createdAt", "Eklenme Tarihi", 8, [](B b) {
        return TableCell::plain(b.createdAt.toTimeZone(FirmTime::zone()).toString(QStringLiteral("dd.MM.yyyy")));
    });
    c.add("status", "Durum", 6, [](B b) {
        const BLR::ColouredText t = BLR::tableStatus(b);
        return TableCell::plain(t.text, t.color, true);
    });
    return c;
}

// Puts the filter controls above the list and adds the grouping and column tools. The controls are
// made from the model's fields, so they need no signal handling here.
void ActiveBuildingsScreen::buildDesktop()
{
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(m_list);
    m_list->setFilters({m_views->control(m_district), m_views->control(m_technician), m_views->control(m_status),
                        m_views->control(m_maintenance),
                        m_views->sortControl(m_sort, m_ascending, QStringLiteral("sort"), QStringLiteral("Siralama"))});
    m_views->groupingTool(QStringLiteral("groupByDistrict"),
                          {.icon = QStringLiteral("location_city"), .tip = QStringLiteral("İlçeye Göre Grupla"),
                           .color = Shades::grey500});
    auto* columns = ListScreenView::panelToolButton(QStringLiteral("columnVisibility"), QStringLiteral("Sütun Görünürlüğü"));
    columns->setIcon(AppIcons::icon(QStringLiteral("view_column"), Shades::grey500, 22));
    connect(columns, &QToolButton::clicked, this, [this] { showColumnVisibilityDialog(); });
    m_list->addPanelTool(columns);
    // Kept for redrawTools(). The small screen never sets it, which is why that method checks it
    // first.
    m_columnsButton = columns;
}

// Wraps the same list in a page with an app bar. Filters move from a panel into a dialog behind a
// button, and the exports and the map are reached through the bar's menu.
void ActiveBuildingsScreen::buildSmallScreen()
{
    const QList<MenuEntry> menu = AppBarHelper::buildCommonMenuItems(
        {.showRefresh = true, .showResetFilters = true, .showPrint = true, .showExport = true, .showMap = true});
    auto* appBar = new AppBarWithActions({.title = QStringLiteral("Aktif Yapılar"),
                                          .showBackButton = true,
                                          .menuItems = menu,
                                          .onMenuItemSelected = [this](const QString& key) { handleMenuAction(key); }});
    m_views->addMobileViewSwitch([this](bool listView) { setListView(listView); });
    m_views->addMobileFilterButton([this] { showFilterDialog(); }, [this] { return activeFilterCount(); });
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, m_list));
}

// Called by the presenter after it redraws, so a switch between table and cards also updates the
// button.
void ActiveBuildingsScreen::redrawTools()
{
    // The columns tool shows over the table only, as the grouping's does.
    if (m_columnsButton)
        m_columnsButton->setVisible(m_model->isListView());
}

// ------------------------------------------------------------------ dialogs

QDialog* ActiveBuildingsScreen::showColumnVisibilityDialog()
{
    // Uses the longer chooser title where there is one: elevators is listed as "Asansör Sayısı",
    // while district has none and keeps its table title.
    QHash<QString, QString> names;
    for (const ListColumn<Building>& c : m_model->columns())
        names.insert(c.table.key, c.chooserTitle.isEmpty() ? c.table.title : c.chooserTitle);
    QList<TableColumn> specs;
    // The visibility map decides what is listed. A key in it that no column has is shown under the
    // key itself.
    for (auto it = m_model->columnVisibility().constBegin(); it != m_model->columnVisibility().constEnd(); ++it)
        specs.append({it.key(), names.value(it.key(), it.key()), 1});
    // The chooser's callback may run after the model is gone, so it holds a guarded pointer. The
    // choice takes effect through the model; saving is a separate step below.
    QPointer<ListModel<Building>> model(m_model);
    ColumnChooserDialog* dialog = ListScreenView::openColumnChooser(this, specs, m_model->columnVisibility(),
                                                                    [model](const QVariantMap& visibility) {
                                                                        if (model)
                                                                            model->setColumnVisibility(visibility);
                                                                    });
    // The choice is kept for the next visit only when closed with "Kapat".
    QPointer<ActiveBuildingsScreen> self(this);
    dialog->setOnCloseButton([self] {
        if (self)
            self->saveState();
    });
    return dialog;
}

// Edits the same model fields as the desktop's controls. District and technician bring their own
// choices to get a shorter first entry; the other sections rely on those of their field.
AppDialog* ActiveBuildingsScreen::showFilterDialog()
{
    return openListFilterDialog(
        this, {.objectName = QStringLiteral("buildingFilterDialog"),
               .sections = {{m_district, QStringLiteral("İlçe"), QStringLiteral("İlçe Seçin"),
                             [this] { return districtChoices(QStringLiteral("Tümü"), false); }},
                            {m_technician, QStringLiteral("Teknisyen"), QStringLiteral("Teknisyen Seçin"),
                             [this] { return technicianChoices(QStringLiteral("Tümü")); }},
                            {m_status, QStringLiteral("Durum"), QStringLiteral("Durum Seçin")},
                            {m_maintenance, QStringLiteral("Periyodik Bakim"), QStringLiteral("Bakim Durumu Seçin")},
                            {m_sort, QStringLiteral("Siralama"), QStringLiteral("Siralama Seçin")}},
               .cancelText = QStringLiteral("Iptal"),
               .applied = [this] {
                   // The rows on hand are filtered first, so the list responds at once. The single
                   // load after it then covers whatever the dialog changed in the query,
                   // technician or status.
                   m_model->changed();
                   saveState();
                   startLoad(true, false);
               }});
}

// ------------------------------------------------------------------ exports

// The names of the buildings' technicians: deactivated ones too, shown as such.
QList<Technician> ActiveBuildingsScreen::everyTechnician() const
{
    // Without a technician provider the side data's list is all there is, and names missing from
    // it cannot be looked up.
    return m_deps.technicians ? m_deps.technicians->technicians() : side().technicians;
}

QString ActiveBuildingsScreen::filterInfo() const { return BLR::filterInfo(m_filters, side().technicians); }

// Takes the buildings by value, because a coroutine's reference parameter could dangle once the
// caller has moved on during a wait. Relies on exportList() having set m_exportDialog beforehand.
OwnedTask<QList<QStringList>> ActiveBuildingsScreen::getExportData(QList<Building> buildings)
{
    QPointer<ProgressDialog> progress = m_exportDialog;
    // Made first: a lambda inside the co_await is miscompiled by GCC 12.
    const std::function<bool(int)> goOn = [progress](int processed) {
        // Returning false tells the store to stop. A dialog that has been destroyed counts as
        // cancelled, as there is nobody left to report to.
        if (!progress || progress->isCancelled())
            return false;
        progress->setProcessed(processed, QStringLiteral("Veriler alınıyor..."));
        return true;
    };
    try {
        QList<QStringList> rows = co_await m_store->exportRows(buildings, goOn);
        co_return rows;
    } catch (...) {
        // A cancelled export passes the exception on unchanged and unlogged; exportList()
        // recognises the cancellation by the dialog and shows a notice in place of an error.
        if (!progress || progress->isCancelled())
            throw;
        Logger::error(QStringLiteral("Error getting export data from edge function"), std::current_exception());
        // Turns the failure into a message fit for the user. For Excel, exportList() puts "Hata: "
        // in front of this text before showing it.
        throw MessageError(QStringLiteral("Veri alınırken hata oluştu: ") + Logger::errorText(std::current_exception()));
    }
}

// Runs an export from start to finish: fetch the rows under a progress dialog, close it, let the
// user pick a file, then report. After each wait the screen may be gone, so self is tested before
// any member is used again.
OwnedTask<void> ActiveBuildingsScreen::exportList(bool excel)
{
    QPointer<ActiveBuildingsScreen> self(this);
    // A copy taken at the start, so filters changed or rows reloaded during the export affect
    // neither the output nor the total.
    const QList<Building> buildings = filteredBuildings();
    if (buildings.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Çıktı alınacak yapi bulunamadı"), SnackKind::info, 4000);
        co_return;
    }
    const int total = static_cast<int>(buildings.size());
    QPointer<ProgressDialog> progress =
        ProgressDialog::open(this, {.title = QStringLiteral("Dışa Aktarma"), .unit = QStringLiteral("yapı işlendi")});
    // Must be set before getExportData() starts, which picks the dialog up from this member.
    m_exportDialog = progress;
    progress->setTotal(total);
    const QString kind = listExportKindName(excel ? ListExportKind::excel : ListExportKind::landscapePdf);
    progress->setProcessed(0, kind + QStringLiteral(" dosyası hazırlanıyor..."));
    bool dialogDone = false; // closed by the export itself before the save dialog
    // A missing dialog means cancelled only while the export still needs it. Once dialogDone is
    // set the answer is always false, since the export closed the dialog itself.
    const auto cancelled = [&progress, &dialogDone] { return !dialogDone && (!progress || progress->isCancelled()); };
    try {
        const QList<QStringList> rows = co_await getExportData(buildings);
        if (!self || cancelled())
            co_return; // gone, or "İptal" while the last batch was on its way
        progress->setProcessed(total, kind + QStringLiteral(" dosyası oluşturuluyor..."));
        const QString info = filterInfo();
        const QString stem = BLR::fileStem(info, FirmTime::dateOf(now()));
        ExportOutcome outcome;
        // Set before either finish() below. Otherwise a failure while writing the file would find
        // the dialog gone and be reported as a cancellation.
        dialogDone = true;
        if (excel) {
            progress->finish();
            outcome = co_await ExcelExport::exportWithFilePicker(rows, stem, BLR::excelHeaders(), m_deps.exports);
        } else {
            // With no filter text the title stays bare; with the text X it becomes "Aktif Yapılar
            // Listesi (X)", and the same text gets its own line in the report.
            const QString title = QStringLiteral("Aktif Yapılar Listesi") +
                                  (info.isEmpty() ? QString() : QStringLiteral(" (") + info + QStringLiteral(")"));
            QStringList lines{QStringLiteral("Toplam Yapı Sayısı: %1").arg(total),
                              QStringLiteral("Rapor Tarihi: ") + now().toString(QStringLiteral("dd.MM.yyyy HH:mm"))};
            if (!info.isEmpty())
                lines.append(QStringLiteral("Filtreler: ") + info);
            // Closed before the file picker opens, so the progress dialog does not stand in its
            // way.
            progress->finish();
            outcome = co_await PdfExport::exportLandscapeWithFilePicker(rows, stem, lines, BLR::pdfHeaders(), title,
                                                                         BLR::pdfColumnWidths(), m_deps.exports);
        }
        if (!self)
            co_return;
        // Thrown into the handler below, so a failed write and a failed fetch are logged and shown
        // in the same way.
        if (outcome.failed())
            throw MessageError(outcome.error);
        // Neither failed nor written leaves one case: the user closed the file picker without
        // saving.
        if (outcome.written())
            SnackBar::show(this, kind + QStringLiteral(" dosyası başarıyla kaydedildi"), SnackKind::success, 4000);
        else
            SnackBar::show(this, excel ? QStringLiteral("Excel kaydetme iptal edildi")
                                       : QStringLiteral("PDF kaydetme işlemi iptal edildi"),
                           SnackKind::info, 4000);
    } catch (...) {
        // Asked before finish() closes the dialog, because a dialog that has gone would make a
        // real failure look like a cancellation.
        const bool wasCancelled = cancelled();
        const QString error = Logger::errorText(std::current_exception());
        // The dialog is closed before self is tested, so it does not stay open if the screen was
        // left. The pointer is null if the dialog has already been destroyed.
        if (progress)
            progress->finish();
        if (!self)
            co_return;
        if (wasCancelled) {
            SnackBar::show(this, kind + QStringLiteral(" dışa aktarma iptal edildi"), SnackKind::info, 4000);
        } else {
            Logger::error(kind + QStringLiteral(" export hatasi"), error);
            SnackBar::show(this, (excel ? QStringLiteral("Hata: ") : QStringLiteral("PDF export hatası: ")) + error,
                           SnackKind::error, 4000);
        }
    }
}

// These two give the menu's export and print entries a name each; the work and the error handling
// are all in exportList().
OwnedTask<void> ActiveBuildingsScreen::exportToExcel() { co_await exportList(true); }
OwnedTask<void> ActiveBuildingsScreen::exportToPdf() { co_await exportList(false); }
