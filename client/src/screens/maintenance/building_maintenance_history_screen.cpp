/*
 * Shows the completed maintenances of one building as a table or cards, with search, filters,
 * sorting and an Excel export. The filter values live in m_filters, and the list model is declared
 * over them, so a control, a dialog and a restored state all end up in the same fields.
 * Technician, type and dates are part of the query sent through the store, while search and sort
 * work on the rows already loaded. load() takes a ticket from the model's gate for each request
 * and hands over only the newest answer. The presenter then redraws and calls back to refresh the
 * filter bar on desktop or the header lines on small screens.
 */
#include "screens/maintenance/building_maintenance_history_screen.h"
#include "layouts/box_layouts.h"
#include "screens/maintenance/maintenance_date_tiles.h"
#include "providers/lists/maintenance_history_rules.h"

#include "components/app_dialog.h"
#include "components/card_painting.h"
#include "components/list_columns.h"
#include "components/list_screen.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/excel_list_file.h"
#include "components/filter_widgets.h"
#include "components/list_header_tools.h"
#include "components/list_presenter.h"
#include "components/pull_to_refresh.h"
#include "documents/excel_export.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "screens/issues/issue_list_views.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "providers/lists/building_maintenance_history_store.h"
#include "services/maintenance_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace BMR = BuildingMaintenanceRules;

namespace {

// The card of the desktop grid and of the small-screen card view.
void bmhPaintCard(QPainter* p, const QRect& card, const Maintenance& m, const QString& elevator)
{
    using namespace IssueViews;
    // The half-pixel inset puts a one-pixel outline on pixel centres, so it is drawn sharp and
    // stays inside the card.
    CardPaint::outlined(p, QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, CardPaint::tint(AppColors::primary, 26));
    const QRect inner = card.adjusted(14, 12, -14, -10);
    CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 34, 34), QStringLiteral("build"), 8, AppColors::primary, 30, true);
    CardPaint::pill(p, QRect(inner.left(), inner.top() + 5, inner.width(), 24), QStringLiteral("Tamamlandı"), Shades::green500, 51);
    // Shared shape of the detail rows: 18 high with an advance of 20, which leaves two pixels
    // between neighbours.
    const auto line = [](const QString& icon, const QString& text) {
        return CardPaint::Row{.icon = icon, .text = text, .color = Shades::grey600, .height = 18, .advance = 20, .iconSize = 16,
                              .optional = true, .iconColor = Shades::grey600};
    };
    // The name is an optional string, and a stored but empty one counts as missing too. This card
    // then passes an empty text for the row, where the compact row writes "Bilinmeyen".
    const bool named = m.technicianName && !m.technicianName->isEmpty();
    // The rows start 44 below the inner top, clear of the 34 high icon. In the 176 high
    // small-screen card they begin at 56, 82, 102 and 122, so the last one ends at 140, above the
    // inner edge at 166. The id is cut to eight characters; a shorter one is shown whole.
    CardPaint::rows(p, inner.left(), inner.top() + 44, inner.width(),
                    {{.text = QStringLiteral("Bakım #") + m.id.left(8), .color = AppColors::textPrimary, .pixelSize = 14,
                      .weight = QFont::DemiBold, .height = 22, .advance = 26},
                     line(QStringLiteral("calendar_today"), m.date.toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
                     line(QStringLiteral("elevator"), QStringLiteral("Asansör: ") + elevator),
                     line(QStringLiteral("engineering"), named ? QStringLiteral("Teknisyen: ") + *m.technicianName : QString())});
}

// The compact row of the small-screen list.
void bmhPaintRow(QPainter* p, const QRect& card, const Maintenance& m, const QString& elevator)
{
    using namespace IssueViews;
    CardPaint::outlined(p, QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, CardPaint::tint(Shades::green500, 77));
    const QRect inner = card.adjusted(12, 8, -12, -8);
    CardPaint::iconSquare(p, QRect(inner.left(), inner.center().y() - 18, 36, 36), QStringLiteral("build"), 9, AppColors::primary, 30, false);
    const int right = 90;
    const int left = inner.left() + 48;
    // Leaves room for the icon on the left and the date column on the right. In a card 360 wide
    // the inner width is 336, so the text gets 336 - 48 - 90 - 8 = 190 pixels and long names
    // cannot run into the date.
    const int width = inner.width() - 48 - right - 8;
    CardPaint::rows(p, left, inner.top() + 6, width,
                    {{.text = elevator, .color = AppColors::textPrimary, .pixelSize = 14, .weight = QFont::DemiBold,
                      .height = 22, .advance = 26},
                     {.icon = QStringLiteral("person"),
                      .text = m.technicianName && !m.technicianName->isEmpty() ? *m.technicianName : QStringLiteral("Bilinmeyen"),
                      .color = Shades::grey700, .height = 18, .iconSize = 16, .iconColor = Shades::grey600}});
    const QRect side(inner.right() - right, inner.top(), right, inner.height());
    const Qt::Alignment atRight = Qt::AlignRight | Qt::AlignVCenter;
    CardPaint::text(p, QRect(side.left(), side.top() + 2, side.width(), 18), m.date.toString(QStringLiteral("dd.MM.yyyy")),
                    AppColors::textPrimary, 12, QFont::Normal, 1, atRight);
    CardPaint::text(p, QRect(side.left(), side.top() + 20, side.width(), 18), m.date.toString(QStringLiteral("HH:mm")),
                    Shades::grey600, 12, QFont::Normal, 1, atRight);
    // Sits under the two 18 high date lines. With a card height of 76 the inner area is 60 high,
    // and 40 + 20 fills it exactly, so a lower card or a taller chip would push it over the edge.
    const QRect chip(side.right() - 26, side.top() + 40, 26, 20);
    QPainterPath chipPath;
    chipPath.addRoundedRect(chip, 10, 10);
    p->fillPath(chipPath, CardPaint::tint(Shades::green500, 40));
    // The insets turn the 26 by 20 chip into a 14 by 14 square, the size the icon is requested in,
    // so it is not stretched.
    p->drawPixmap(chip.adjusted(6, 3, -6, -3), AppIcons::pixmap(QStringLiteral("check_circle"), Shades::green500, 14));
}

} // namespace

// The store is built from the members because the parameters have been moved from by then, which
// requires m_buildingId and m_deps to be declared before m_store. The body also depends on its
// order: list view, model, presenter, page widgets, restored state, first redraw, first load.
BuildingMaintenanceHistoryScreen::BuildingMaintenanceHistoryScreen(QString buildingId, MaintenanceHistoryDeps deps,
                                                                   const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_buildingId(std::move(buildingId)), m_deps(std::move(deps)),
      m_store(new BuildingMaintenanceHistoryStore(m_buildingId, {m_deps.maintenances, m_deps.users, m_deps.elevators}, this))
{
    setObjectName(QStringLiteral("buildingMaintenanceHistoryScreen"));
    ListScreenView::Options o;
    o.desktop = isDesktop();
    o.searchHint = QStringLiteral("Bakım ara (Teknisyen, Not)...");
    // Search filters the rows in memory and sends no request, so there is nothing to save by
    // waiting between keystrokes.
    o.searchDebounce = std::chrono::milliseconds(0);
    o.withRefresh = false;
    o.icon = QStringLiteral("build");
    o.title = QStringLiteral("Yapı Bakımları");
    o.countText = [](int n) { return QStringLiteral("Toplam %1 bakım").arg(n); };
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 bakım yüklendi").arg(shown).arg(total); };
    o.empty = {QStringLiteral("engineering"), QStringLiteral("Bakım geçmişi bulunamadı"), QString()};
    o.mobileSearchHint = QStringLiteral("Bakım Ara...");
    o.mobileEmpty = QStringLiteral("Bakım geçmişi bulunamadı");
    o.mobileEmptyIcon = QStringLiteral("engineering");
    m_list = new ListScreenView(std::move(o));

    // Creates m_model and the filter values, which the presenter below and the build functions
    // take as given.
    declareList();
    m_views = new ListPresenter<Maintenance>(
        m_model, m_list,
        {.id = [](const Maintenance& m) { return m.id; },
         .open = [this](Maintenance m) { openMaintenance(m); },
         .tableName = QStringLiteral("buildingMaintenanceTable"),
         .gridName = QStringLiteral("buildingMaintenanceGrid"),
         .grid = {.cardHeight = 185, .columns = 4, .wideColumns = 4},
         .gridCard = [this](QPainter* p, const QRect& card, const Maintenance& m, int, bool) {
             // The name is looked up at paint time, so a name that arrives after the rows is shown
             // by a plain redraw.
             bmhPaintCard(p, card, m, elevatorName(m.elevatorId));
         },
         .gridPaged = false,
         .mobileName = QStringLiteral("buildingMaintenanceList"),
         .mobile = {.cardHeight = 76, .columns = 1, .wideColumns = 1, .gap = 8},
         .mobileCard = [this](QPainter* p, const QRect& card, const Maintenance& m, int, bool listView) {
             (listView ? bmhPaintRow : bmhPaintCard)(p, card, m, elevatorName(m.elevatorId));
         },
         .mobileCards = CardGridView::Options{.cardHeight = 176, .columns = 1, .wideColumns = 1, .gap = 8},
         .wireReset = false,
         // The direction button shows its arrow only.
         .ascendingTip = QString(),
         .descendingTip = QString(),
         .afterRedraw = [this] {
             // Runs after each redraw and uses widgets made by buildDesktop() or
             // buildSmallScreen(). For that reason the first changed() in this constructor comes
             // after both.
             if (isDesktop())
                 fillDesktopFilters();
             else
                 fillMobileHeader();
         }},
        this);
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    // A reset from the list view goes through the model. Its policy then asks for a reload, which
    // arrives at loadMaintenances() through the next connection.
    connect(m_list, &ListScreenView::resetRequested, this, &BuildingMaintenanceHistoryScreen::clearFilters);
    connect(m_model, &ListModelCore::reloadRequested, this, &BuildingMaintenanceHistoryScreen::loadMaintenances);
    restoreState();
    m_views->bindSearch(m_search);
    // a name answered: the rows show it
    connect(m_store, &ListStore::changed, m_model, [this] {
        if (!hasLeft())
            m_model->changed();
    });
    // Draws the page once with the restored filters, before any row has been read.
    m_model->changed();
    QCoro::connect(loadInitial(), this, [] {});
}

// Declares everything the model knows: columns, saved values, filters, sort and paging. The values
// are tied to fields of m_filters, so code may also change a field directly, but then it has to
// call changed() itself and start a load where one is needed.
void BuildingMaintenanceHistoryScreen::declareList()
{
    m_model = new ListModel<Maintenance>({.pageSize = kPage}, this);
    ListColumns<Maintenance> columns;
    columns.add("elevator", QStringLiteral("Asansör"), 14,
                [this](const Maintenance& m) { return TableCell::plain(elevatorName(m.elevatorId)); });
    columns.add("date", QStringLiteral("Tarih & Saat"), 14, [](const Maintenance& m) {
        return TableCell::plain(m.date.toString(QStringLiteral("dd.MM.yyyy HH:mm")), QColor(), true);
    });
    // The text is fixed and does not look at the record: every row in this history is shown as
    // completed.
    columns.add("status", QStringLiteral("Durum"), 8,
                [](const Maintenance&) { return TableCell::plain(QStringLiteral("Tamamlandı"), Shades::green500, true); });
    columns.add("technician", QStringLiteral("Teknisyen"), 14, [](const Maintenance& m) {
        return TableCell::plain(m.technicianName && !m.technicianName->isEmpty() ? *m.technicianName
                                                                                 : QStringLiteral("Bilinmeyen"));
    });
    // Only isPeriodic decides between the two labels. They belong to the same two kinds that the
    // type filter calls "periodic" and "repair".
    columns.add("type", QStringLiteral("Tür"), 8, [](const Maintenance& m) {
        return m.isPeriodic ? TableCell::plain(QStringLiteral("Periyodik"), Shades::blue700, true)
                            : TableCell::plain(QStringLiteral("Ek Bakım"), Shades::orange700, true);
    });
    m_model->setColumns(columns);
    // Every saved key, in the order the restore reads them; nothing asks for
    // a save before leaving. The technician, the dates and the type are the
    // backend's filters: a change loads again.
    m_search = m_model->text({.key = QStringLiteral("searchText"), .saves = false, .resetsPage = true}, m_filters.search);
    // Text that is no instant gives no date.
    m_model->instant({.key = QStringLiteral("startDate"), .saves = false}, m_filters.startDate, false);
    // The dates are declared without a reload of their own. setDates() changes both and then loads
    // once, instead of once per date.
    m_model->instant({.key = QStringLiteral("endDate"), .saves = false}, m_filters.endDate, false);
    // A change here loads again, as the store's query carries the technician. The choices come
    // from a callback, so technicians that arrive after the page was built still appear.
    m_technician = m_model->optionalText(
        {.name = QStringLiteral("technician"), .icon = QStringLiteral("person"), .caption = QStringLiteral("Teknisyen"),
         .saves = false, .reloads = true,
         .choices = [this] {
             return ListChoices::records<User>(QStringLiteral("Tümü"), technicians(), [](const User& u) { return u.id; },
                                               [](const User& u) { return u.name; });
         }},
        m_filters.technicianId);
    // saved for the record; a technician is never taken back
    m_model->addState({QStringLiteral("selectedTechnicianId"),
                       [this] { return m_filters.technicianId ? QVariant(*m_filters.technicianId) : QVariant(); },
                       [](const QVariant&) { return true; }});
    // none and "all" both mean every type: one "Tümü"
    ListCodec<std::optional<QString>> type = ListCodecs::optionalText();
    // Maps "all" to an empty value, the same one the first choice carries. Thus nullopt and "all"
    // both select "Tümü", while "repair" passes through unchanged.
    type.toData = [](const std::optional<QString>& v) { return v && *v != QLatin1String("all") ? QVariant(*v) : QVariant(); };
    m_type = m_model->value<std::optional<QString>>(
        {.key = QStringLiteral("maintenanceTypeFilter"), .name = QStringLiteral("type"), .icon = QStringLiteral("build"),
         .caption = QStringLiteral("Bakım Türü"), .saves = false, .reloads = true,
         .choices = [] {
             return QList<ListChoice>{{QVariant(), QStringLiteral("Tümü"), {}},
                                      {QStringLiteral("periodic"), QStringLiteral("Periyodik Bakım"), {}},
                                      {QStringLiteral("repair"), QStringLiteral("Ek Bakım"), {}}};
         }},
        m_filters.maintenanceType, type);
    // After a reset the field holds "all" rather than nothing. The codec above shows it as "Tümü",
    // and the filter dialog marks its first chip for it.
    m_type->setResetValue(QStringLiteral("all"));
    // The reset leaves the parts filter, the sort, its direction and the view.
    m_model->optionalText({.key = QStringLiteral("partsReplacedFilter"), .saves = false, .resettable = false},
                          m_filters.partsReplaced);
    // Sorting works on the loaded rows, so no reload is declared, but the list goes back to its
    // first page because the order of all rows changes.
    m_sort = m_model->text(
        {.key = QStringLiteral("sortBy"), .name = QStringLiteral("sort"), .saves = false, .resetsPage = true,
         .resettable = false,
         .choices = [] {
             return QList<ListChoice>{{QStringLiteral("date"), QStringLiteral("Tarihe Göre"), {}},
                                      {QStringLiteral("technician"), QStringLiteral("Teknisyene Göre"), {}},
                                      {QStringLiteral("elevator"), QStringLiteral("Asansöre Göre"), {}}};
         },
         .blankWhenUnknown = true},
        m_filters.sortBy);
    m_ascending = m_model->flag({.key = QStringLiteral("sortAscending"), .saves = false, .resettable = false},
                                m_filters.sortAscending);
    m_model->listView({.key = QStringLiteral("isListView")});
    m_model->paging({.key = QStringLiteral("displayedMaintenanceCount")});
    // The scroll bar is fetched when needed, not stored, so the declaration does not depend on
    // which view is in use.
    m_model->scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    // The building's id is kept with the state, and restoreState() passes the same key and id,
    // which ties the saved filters to this building.
    keepRecordId(QStringLiteral("buildingId"), m_buildingId);
    // Resetting starts a new load, as three of the cleared filters belong to the query, but it
    // does not ask for the state to be saved.
    m_model->setResetPolicy({.save = ListModelCore::ResetPolicy::Save::never, .reloads = true});
    // The callback reads m_filters through the screen at each call, so it works with the current
    // search text and sort, not with a copy from construction.
    m_model->setFiltered([this](const QList<Maintenance>& rows) { return BMR::shown(rows, m_filters); });
}

// The injected clock comes first, so "today" in the date dialogs and the export's file name can be
// fixed from outside. Without one the firm's time is used.
QDateTime BuildingMaintenanceHistoryScreen::now() const
{
    return m_deps.clock ? m_deps.clock() : FirmTime::now();
}

// Mirrors viewState(), which returns an empty map on small screens: there is nothing to restore
// there, and the page opens with default filters.
void BuildingMaintenanceHistoryScreen::restoreState()
{
    if (!isDesktop())
        return;
    restoreRecordState(restoredViewState(), QStringLiteral("buildingId"), m_buildingId,
                       QStringLiteral("BuildingMaintenanceHistoryScreen"));
}

// The scroll position is left out of restoreState() and applied at the first frame, when the list
// is on screen.
void BuildingMaintenanceHistoryScreen::onFirstFrame() { m_model->state().applyScroll(); }

QVariantMap BuildingMaintenanceHistoryScreen::viewState() const { return isDesktop() ? m_model->save() : QVariantMap{}; }

// ----------------------------------------------------------------- loading

OwnedTask<void> BuildingMaintenanceHistoryScreen::loadInitial()
{
    // One loading phase spans both requests. load() catches the errors of its own read and returns
    // normally, so a failed list still reaches the line that ends the phase.
    m_model->setLoading(true);
    // Awaited before the rows, so the technician choices are there when the first list is drawn.
    co_await m_store->loadTechnicians();
    co_await load(true);
    m_model->setLoading(false);
    m_model->changed();
}

// Entry point for refresh, pull, reset and changed filters. It does not wait for a running load;
// the ticket check in load() sorts out overlapping answers.
void BuildingMaintenanceHistoryScreen::loadMaintenances() { QCoro::connect(load(false), this, [] {}); }

// Reads the list for the current filters. The flag changes only the wording of the log and the
// message. On failure the rows already shown stay as they are.
OwnedTask<void> BuildingMaintenanceHistoryScreen::load(bool initial)
{
    LoadGate& gate = m_model->gate();
    // Taken before the wait. If the user picks technician A and then B, the request for B makes
    // A's ticket outdated, and A's rows are dropped even when they arrive last.
    const LoadGate::Ticket ticket = gate.begin();
    // Made first: a braced argument inside the co_await is destroyed twice by GCC 12.
    const BuildingMaintenanceHistoryStore::Query query{m_filters.technicianId, m_filters.startDate, m_filters.endDate,
                                                       m_filters.maintenanceType, m_filters.partsReplaced};
    QList<Maintenance> list;
    try {
        // The query is a copy of the filters at the start of the request, so changes made during
        // the wait affect only later loads.
        list = co_await m_store->read(query);
    } catch (const std::exception& e) {
        if (initial)
            Logger::error(QStringLiteral("Veriler yüklenirken hata"), e);
        else
            Logger::error(QStringLiteral("Bakım geçmişi yüklenirken hata: ") + Logger::errorText(e));
        // An outdated failure is logged but not shown, because a newer request is still due to
        // answer. The ticket is ended before the message, so the gate no longer counts this
        // request as running.
        if (!hasLeft() && gate.isCurrent(ticket)) {
            gate.end(ticket);
            showError(initial ? QStringLiteral("Hata: ") + Logger::errorText(e)
                              : QStringLiteral("Bakım geçmişi yüklenirken hata oluştu"));
        }
        co_return;
    }
    // a list behind a newer request is dropped: the rows always match the newest filters
    if (hasLeft() || !gate.isCurrent(ticket))
        co_return;
    gate.end(ticket);
    Logger::info(QStringLiteral("BuildingMaintenanceHistoryScreen - Server-filtered maintenances: %1 adet").arg(list.size()));
    // Back to the first page before the new rows go in, so a long expanded list does not carry its
    // count over to a different result.
    m_model->firstPage();
    m_model->setRows(list);
}

QString BuildingMaintenanceHistoryScreen::elevatorName(const QString& elevatorId) const
{
    return m_store->elevatorName(elevatorId);
}

// ---------------------------------------------------------------- controls

QList<Maintenance> BuildingMaintenanceHistoryScreen::filteredMaintenances() const { return m_model->filteredRows(); }

// These setters go through the model's values, so each one brings the effects declared for it:
// type and technician load again, search and sort return to the first page.
void BuildingMaintenanceHistoryScreen::setSearch(const QString& text) { m_search->set(text); }
void BuildingMaintenanceHistoryScreen::chooseTechnician(const std::optional<QString>& technicianId) { m_technician->set(technicianId); }
void BuildingMaintenanceHistoryScreen::chooseType(const std::optional<QString>& type) { m_type->set(type); }
void BuildingMaintenanceHistoryScreen::chooseSort(const QString& sortBy) { m_sort->set(sortBy); }
// Reads the field the flag is tied to, so it flips whatever was set last, whether by a button or
// by a restored state.
void BuildingMaintenanceHistoryScreen::toggleSortDirection() { m_ascending->set(!m_filters.sortAscending); }
// The parts filter, the sort and the view stay; the list loads again.
void BuildingMaintenanceHistoryScreen::clearFilters() { m_model->reset(); }

// Sets both ends together, then redraws so the date text changes at once, and loads a single time.
// An empty optional leaves that side open.
void BuildingMaintenanceHistoryScreen::setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    m_filters.startDate = start;
    m_filters.endDate = end;
    m_model->changed();
    loadMaintenances();
}

const QList<Maintenance>& BuildingMaintenanceHistoryScreen::maintenances() const { return m_model->rows(); }
const QList<User>& BuildingMaintenanceHistoryScreen::technicians() const { return m_store->technicians(); }
int BuildingMaintenanceHistoryScreen::loads() const { return m_store->loads(); }
const QHash<QString, Elevator>& BuildingMaintenanceHistoryScreen::elevatorCache() const { return m_store->elevators(); }
int BuildingMaintenanceHistoryScreen::displayedMaintenanceCount() const { return m_model->displayedCount(); }

// The key must match the one given to the menu in buildSmallScreen(); any other value does
// nothing.
void BuildingMaintenanceHistoryScreen::handleMenuSelection(const QString& value)
{
    if (value == QLatin1String("export_excel"))
        QCoro::connect(exportToExcel(), this, [] {});
}

// Desktop changes the route, a small screen pushes a page over the list. If the route provider,
// the navigator or the page factory is missing, the tap has no effect.
void BuildingMaintenanceHistoryScreen::openMaintenance(const Maintenance& maintenance)
{
    if (isDesktop()) {
        if (routes())
            routes()->navigateToBuildingMaintenanceDetail(maintenance.id);
        return;
    }
    if (PageNavigator* navigator = pages(); navigator && m_deps.detailPage)
        navigator->push(m_deps.detailPage(maintenance.id), [](const QVariant&) {});
}

OwnedTask<void> BuildingMaintenanceHistoryScreen::exportToExcel()
{
    co_await writeExcelList(this, excelFile(), m_deps.exports, QStringLiteral("Excel oluşturulurken hata: "));
}

// Exports every loaded row, not just those matching the search, which filteredMaintenances() would
// give. The server-side filters still apply, since they decided what was loaded.
OwnedTask<ExcelListFile> BuildingMaintenanceHistoryScreen::excelFile()
{
    // A copy is kept across the wait, so a reload that finishes meanwhile cannot change the rows
    // being exported.
    const QList<Maintenance> loaded = m_model->rows();
    // Must finish before the rows are made, because they take the elevator names from the store's
    // cache.
    co_await m_store->completeNames(loaded);
    // Milliseconds since the epoch give exports made at different moments different names.
    const QString name = QStringLiteral("yapi_bakim_gecmisi_") + QString::number(now().toMSecsSinceEpoch());
    ExcelListFile file{BMR::excelRows(loaded, m_store->elevators()), name, BMR::excelHeaders()};
    co_return file;
}

// -------------------------------------------------------------------- views

void BuildingMaintenanceHistoryScreen::buildDesktop()
{
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(m_list);

    // The date range is no model control but a plain button that opens a dialog. It starts without
    // a text; fillDesktopFilters() writes the summary at each redraw.
    m_dateButton = new FilterBoxButton;
    m_dateButton->setObjectName(QStringLiteral("dateRange"));
    connect(m_dateButton, &QPushButton::clicked, this, [this] { showDateRangeDialog(); });
    const ListFilterControl technician = m_views->control(m_technician);
    const ListFilterControl type = m_views->control(m_type);
    technician.control->setCursor(Qt::PointingHandCursor);
    type.control->setCursor(Qt::PointingHandCursor);
    m_views->box(m_sort)->setCursor(Qt::PointingHandCursor);
    // Has to run before the technician control's parent is stored below: that parent is the host
    // fillDesktopFilters() hides, caption included, and it is known only once the control has been
    // placed.
    m_list->setFilters({{QStringLiteral("calendar_today"), QStringLiteral("Tarih Aralığı"), m_dateButton}, technician, type,
                        m_views->sortControl(m_sort, m_ascending)});
    // the technician box shows only once there are technicians to choose
    m_hosts.insert(QStringLiteral("technician"), technician.control->parentWidget());
}

// Puts the export and the refresh into the app bar and moves the filters into a dialog. The two
// header lines tell which dates and technician are active while that dialog is closed.
void BuildingMaintenanceHistoryScreen::buildSmallScreen()
{
    auto* appBar = new CustomAppBar(
        {.title = QStringLiteral("Yapı Bakım Geçmişi"),
         .menuItems = {{QStringLiteral("export_excel"), QStringLiteral("Excel'e Aktar"), QStringLiteral("download")}},
         .onMenuItemSelected = [this](const QString& key) { handleMenuSelection(key); },
         .onRefresh = [this] { loadMaintenances(); },
         .backgroundColor = AppColors::primary});
    QToolButton* viewButton = ListScreenView::panelToolButton(QStringLiteral("viewMode"), QString());
    m_views->bindMobileViewSwitch(viewButton, [this](bool listView) { setListView(listView); });
    QToolButton* filterButton =
        headerPanelTool(QStringLiteral("filterButton"), QStringLiteral("filter_list"), QStringLiteral("Filtreleme Seçenekleri"));
    connect(filterButton, &QToolButton::clicked, this, [this] { showFilterDialog(); });
    // The count is a callback over m_filters, so the badge also follows changes the filter dialog
    // makes directly in the fields.
    m_views->bindFilterBadge(headerFilterBadge(filterButton, {20, 0}), [this] { return BMR::activeFilterCount(m_filters); });
    m_list->addMobileSearchTool(viewButton);
    m_list->addMobileSearchTool(filterButton);
    m_dateLine = AppTypography::bodySmall().withColor(AppColors::white).label(QString());
    m_dateLine->setObjectName(QStringLiteral("dateLine"));
    // Both header lines start hidden, as no filter is known yet; fillMobileHeader() shows them
    // when there is something to say.
    m_dateLine->hide();
    m_list->addMobileHeaderRow(m_dateLine);
    m_technicianLine = AppTypography::bodySmall().withColor(AppColors::white).label(QString());
    m_technicianLine->setObjectName(QStringLiteral("technicianLine"));
    m_technicianLine->hide();
    m_list->addMobileHeaderRow(m_technicianLine);
    m_list->setMobileLoadingView(IssueViews::issueLoadingView(QString()));

    // the shown list can be pulled, not the empty state
    new PullToRefresh(m_views->mobileList(),
                      {[this] { loadMaintenances(); }, [this] { return m_model->gate().isLoading(); }, QColor()});
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, m_list));
}

void BuildingMaintenanceHistoryScreen::fillDesktopFilters()
{
    // Done at each redraw, so the button is right after a dialog, a reset and a restored state
    // alike.
    m_dateButton->setText(MaintenanceHistoryRules::dateRangeSummary(m_filters.startDate, m_filters.endDate) +
                          QStringLiteral("  ▾"));
    // A missing entry gives a null pointer, so the lookup does no harm before the host is stored.
    // Visibility is set both ways, and the box appears as soon as the technicians have arrived.
    if (QWidget* host = m_hosts.value(QStringLiteral("technician")))
        host->setVisible(!technicians().isEmpty());
}

void BuildingMaintenanceHistoryScreen::fillMobileHeader()
{
    const QString dates = maintenanceDateSpan(m_filters.startDate, m_filters.endDate);
    m_dateLine->setVisible(!dates.isEmpty());
    if (!dates.isEmpty())
        m_dateLine->setText(dates);
    QString technician;
    // The filter keeps only the id, so the name is looked up among the loaded technicians at each
    // redraw.
    for (const User& u : technicians())
        if (m_filters.technicianId && u.id == *m_filters.technicianId)
            technician = u.name;
    m_technicianLine->setVisible(m_filters.technicianId.has_value());
    m_technicianLine->setText(technician);
}

// ------------------------------------------------------------------ dialogs

namespace {

// Makes a working copy of the filter dates, reduced to calendar days. It is shared because the
// date tiles and the "Uygula" action both hold it and need it for as long as the dialog lives.
std::shared_ptr<MaintenanceDateWork> bmhWork(const BMR::Filters& f)
{
    auto work = std::make_shared<MaintenanceDateWork>();
    if (f.startDate)
        work->start = f.startDate->date();
    if (f.endDate)
        work->end = f.endDate->date();
    return work;
}

} // namespace

AppDialog* BuildingMaintenanceHistoryScreen::showDateRangeDialog()
{
    // Takes the day from now(), so an injected clock also decides what the dialog regards as
    // today.
    const QDate today = FirmTime::dateOf(now());
    return openMaintenanceDateRangeDialog(this,
                                          maintenanceDatesOf(m_filters.startDate, m_filters.endDate, today, today,
                                                             [this](const auto& start, const auto& end) { setDates(start, end); }),
                                          {.withClear = true});
}

// Chips and technician box write into m_filters directly instead of using chooseType() and
// chooseTechnician(), whose values would load at each click. The dates stay in the working copy
// until "Uygula".
AppDialog* BuildingMaintenanceHistoryScreen::showFilterDialog()
{
    // The type and technician apply at once (the badge follows); the list changes with "Uygula".
    auto work = bmhWork(m_filters);
    auto* dialog = new AppDialog({.title = QStringLiteral("Filtreleme Seçenekleri"), .width = 380}, this);
    dialog->setObjectName(QStringLiteral("buildingMaintenanceFilterDialog"));
    QVBoxLayout* column = dialog->contentColumn(10);
    const auto heading = [column](const QString& text) {
        column->addWidget(AppTypography::titleSmall().withWeight(700).withColor(AppColors::textPrimary).label(text));
    };
    const auto divider = [column] {
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        column->addWidget(line);
    };
    // The dialog's callbacks check this pointer before they use the screen, as they may fire when
    // it no longer exists.
    QPointer<BuildingMaintenanceHistoryScreen> self(this);
    heading(QStringLiteral("Bakım Türü"));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // The first value equals the type filter's reset value, and the other two are the values the
    // model's own choices use.
    const QList<std::pair<QString, QString>> types{{QStringLiteral("all"), QStringLiteral("Tümü")},
                                                   {QStringLiteral("periodic"), QStringLiteral("Periyodik")},
                                                   {QStringLiteral("repair"), QStringLiteral("Ek Bakım")}};
    QList<QPushButton*> buttons;
    for (const auto& [value, label] : types) {
        auto* chip = new QPushButton(label);
        chip->setObjectName(QStringLiteral("type_") + value);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #BDBDBD; border-radius: 14px; padding: 4px 12px; "
                                           "background: white; } QPushButton:checked { background: %1; color: white; "
                                           "border-color: %1; }")
                                .arg(AppColors::css(AppColors::primary)));
        chips->addWidget(chip);
        buttons.append(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    // Sets every chip from the filter instead of trusting the buttons' own toggling, so exactly
    // one is checked. No type counts as "all".
    const auto showTypes = [self, buttons, types] {
        if (!self)
            return;
        const QString current = self->m_filters.maintenanceType.value_or(QStringLiteral("all"));
        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setChecked(types[i].first == current);
    };
    // With "periodic" active, clicking it again stores "all" and checks "Tümü". Clicking a checked
    // "Tümü" stores no type, and showTypes() checks the same chip again, so the row never ends up
    // without a selection.
    for (int i = 0; i < buttons.size(); ++i)
        connect(buttons[i], &QPushButton::clicked, dialog, [self, i, types, showTypes](bool on) {
            if (!self)
                return;
            // unselecting "Tümü" leaves no type; unselecting another leaves "all"
            self->m_filters.maintenanceType =
                on ? std::optional<QString>(types[i].first)
                   : (i == 0 ? std::nullopt : std::optional<QString>(QStringLiteral("all")));
            showTypes();
            self->m_model->changed();
        });
    showTypes();
    divider();
    // Without technicians the heading, the box and its divider are all left out, so no empty
    // section appears.
    if (!technicians().isEmpty()) {
        heading(QStringLiteral("Teknisyen"));
        QList<std::pair<QString, QString>> technicians;
        // The local list hides the method of the same name from here on, hence the explicit this.
        for (const User& u : this->technicians())
            technicians.append({u.id, u.name});
        column->addWidget(optionalChoiceBox(QStringLiteral("technicianChoice"), QStringLiteral("Teknisyen Seçin"),
                                            technicians, m_filters.technicianId, dialog,
                                            [self](std::optional<QString> id) {
                                                if (!self)
                                                    return;
                                                self->m_filters.technicianId = std::move(id);
                                                // Redraws so the badge counts the new choice; the
                                                // rows keep matching the old query until a load
                                                // runs.
                                                self->m_model->changed();
                                            }));
        divider();
    }
    heading(QStringLiteral("Tarih Aralığı"));
    // The tiles work on the shared copy, so closing the dialog without "Uygula" leaves the dates
    // in m_filters untouched.
    wireMaintenanceDateTiles(dialog, column, work, FirmTime::dateOf(now()), FirmTime::dateOf(now()), nullptr);
    // Clears just what this dialog offers: dates, technician and type. The search text, the parts
    // filter and the sort keep their values.
    dialog->addAction(QStringLiteral("Temizle"), AppDialog::ActionStyle::text, [self, dialog] {
        if (self) {
            self->m_filters.startDate.reset();
            self->m_filters.endDate.reset();
            self->m_filters.technicianId.reset();
            self->m_filters.maintenanceType = QStringLiteral("all");
            self->m_model->changed();
        }
        dialog->accept();
    });
    // Setting the dates is what starts the load, and its query also picks up the type and
    // technician chosen earlier in the dialog. That is why it runs even when the dates did not
    // change.
    dialog->addAction(QStringLiteral("Uygula"), AppDialog::ActionStyle::filled, [self, dialog, work] {
        dialog->accept();
        if (self)
            self->setDates(maintenanceDayStart(work->start), maintenanceDayStart(work->end));
    });
    dialog->openAndForget();
    return dialog;
}
