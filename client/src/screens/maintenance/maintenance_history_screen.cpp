/*
 * Shows past maintenances as a table, cards or building groups, and lets the user search, filter,
 * sort, export and open them. The store reads the rows, technicians and elevators; the model holds
 * rows, columns and the declared values; the presenter turns them into widgets and calls the paint
 * functions below. The filters are one shared struct: the model's handles write into it, the store
 * reads it through a pointer, and a change ends in a reload of the store. The constructor's order
 * matters: the values are declared before the views that show them, and the saved state is
 * restored before the first load. The desktop and small-screen layouts build different widgets, so
 * code that touches one of them first checks which layout is in use.
 */
#include "screens/maintenance/maintenance_history_screen.h"
#include "layouts/box_layouts.h"
#include "screens/maintenance/maintenance_date_tiles.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/card_painting.h"
#include "components/data_table.h"
#include "components/excel_list_file.h"
#include "components/filter_widgets.h"
#include "components/grouped_table.h"
#include "components/list_columns.h"
#include "components/list_header_tools.h"
#include "components/list_presenter.h"
#include "components/pull_to_refresh.h"
#include "documents/excel_export.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "providers/lists/maintenance_history_store.h"
#include "services/maintenance_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <algorithm>

#include <QFontMetrics>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace MHR = MaintenanceHistoryRules;

namespace {

// The table's columns and the cards.
QList<ListColumn<Maintenance>> mhColumns(const MaintenanceHistoryScreen* screen)
{
    // Called anew for each cell instead of being stored once, because the columns are declared
    // while the store may still have no technicians or elevators. Names then appear as soon as a
    // later redraw finds them.
    const auto look = [screen] { return MHR::Lookups{&screen->technicians(), &screen->elevatorCache()}; };
    ListColumns<Maintenance> list;
    // The chooser title comes from the key, not from the header, so a column without header text
    // can still be named in the column chooser.
    const auto add = [&list](const TableColumn& column, ListColumns<Maintenance>::Cell cell) {
        list.add(column, std::move(cell), {.chooserTitle = MHR::columnDialogName(column.key)});
    };
    // The last number is the column's flexible share of the width: building, elevator and date
    // with 12 each get twice the share of status and duration with 6.
    const auto titled = [](const QString& key, int flex) { return TableColumn{key, MHR::columnTitle(key), flex}; };
    add(titled(QStringLiteral("building"), 12),
        [look](const Maintenance& m) { return TableCell::plain(MHR::buildingCell(m, look())); });
    add(titled(QStringLiteral("elevator"), 12), [look](const Maintenance& m) {
        // The dash is shown only when the row carries no elevator name of its own and the elevator
        // is not cached either. If one of the two exists, elevatorName decides the text.
        const MHR::Lookups l = look();
        if (!m.elevatorName && !MHR::elevatorCached(m, l))
            return TableCell::plain(QStringLiteral("-"));
        return TableCell::plain(MHR::elevatorName(m, l));
    });
    add(titled(QStringLiteral("date"), 12),
        [](const Maintenance& m) { return TableCell::plain(MHR::dateTimeCell(m), QColor(), true); });
    add(titled(QStringLiteral("status"), 6),
        [](const Maintenance& m) { return TableCell::plain(MHR::statusLabel(m), MHR::statusColor(m), true); });
    add(titled(QStringLiteral("technician"), 10),
        [look](const Maintenance& m) { return TableCell::plain(MHR::technicianCell(m.technicianId, look())); });
    add(titled(QStringLiteral("duration"), 6), [](const Maintenance& m) { return TableCell::plain(MHR::durationText(m)); });
    // The flag alone decides the text and the colour: a maintenance that is not periodic is shown
    // as "Arıza".
    add(titled(QStringLiteral("type"), 8), [](const Maintenance& m) {
        return m.isPeriodic ? TableCell::plain(QStringLiteral("Periyodik"), QColor(0x19, 0x76, 0xD2), true)
                            : TableCell::plain(QStringLiteral("Arıza"), QColor(0xF5, 0x7C, 0x00), true);
    });
    // This column has an icon in place of a title and no flexible share. Zero photos give a plain
    // dash, so the camera icon stands only beside a real count.
    TableColumn photos{QStringLiteral("photos"), QString(), 0, 60};
    photos.alignment = Qt::AlignCenter;
    photos.headerIcon = QStringLiteral("photo_library");
    photos.headerIconColor = Shades::grey600;
    add(photos, [](const Maintenance& m) {
        const int n = MHR::photosCount(m);
        return n == 0 ? TableCell::plain(QStringLiteral("-"))
                      : TableCell::withIcon(QStringLiteral("photo_camera"), QString::number(n), AppColors::primary);
    });
    return list;
}

// Paints at fixed offsets from the card's top left, so it relies on the card height given to the
// grid in the constructor. The technician's name arrives ready resolved, while the building and
// elevator names are looked up here.
void mhPaintDesktopCard(QPainter* p, const QRect& card, const Maintenance& m, const MHR::Lookups& l,
                        const QString& technician)
{
    p->setFont(AppTypography::bodyMedium().font());
    const QRect inner = card.adjusted(16, 14, -16, -12);
    CardPaint::iconSquare(p, QRect(inner.left(), inner.top(), 40, 40), QStringLiteral("build"), 9, AppColors::primary,
                          AppColors::withOpacity(AppColors::primary, 12).alpha(), true);
    const QString status = MHR::statusLabel(m);
    QFont f = AppTypography::labelSmall().font();
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    // The pill grows with its text: a label 50 pixels wide gives 70, ten spare on each side. It is
    // measured with the same size and weight as it is painted with below; changing only one of
    // them would let the text outgrow the pill.
    const int w = QFontMetrics(f).horizontalAdvance(status) + 20;
    const QRect pill(inner.right() - w, inner.top() + 8, w, 24);
    CardPaint::roundedFill(p, pill, AppColors::withOpacity(MHR::statusColor(m), 15), 12);
    CardPaint::text(p, pill, status, MHR::statusColor(m), 11, QFont::DemiBold, 1, Qt::AlignCenter);
    const QString building = MHR::buildingCell(m, l);
    const QString elevator = MHR::elevatorName(m, l);
    // The elevator's prefix is added only when there is a name. Otherwise the text stays empty and
    // the row, marked optional, can be left out instead of showing "Asansör: " alone.
    CardPaint::rows(
        p, inner.left(), inner.top() + 50, inner.width(),
        {{.text = building, .color = AppColors::textPrimary, .pixelSize = 16, .weight = QFont::DemiBold, .height = 24,
          .advance = 30},
         {.icon = QStringLiteral("elevator"), .text = elevator.isEmpty() ? QString() : QStringLiteral("Asansör: ") + elevator,
          .color = Shades::grey600, .advance = 24, .optional = true},
         {.icon = QStringLiteral("calendar_today"), .text = m.date.toString(QStringLiteral("dd.MM.yyyy")), .color = Shades::grey600,
          .advance = 24},
         {.icon = QStringLiteral("engineering"), .text = QStringLiteral("Teknisyen: ") + technician, .color = Shades::grey600}});
}

// Laid out for the 84 pixel list card. The margins leave 68 inside, and the right column needs 58
// of them: 18 for the date, 16 for the time, then the badge from 36 to 58.
void mhPaintCompactRow(QPainter* p, const QRect& card, const Maintenance& m, const MHR::Lookups& l)
{
    p->setFont(AppTypography::bodyMedium().font());
    const QColor status = MHR::statusColor(m);
    CardPaint::outlined(p, QRectF(card), 8, AppColors::withOpacity(status, 30));
    const QRect inner = card.adjusted(12, 8, -12, -8);
    // Centred by hand: half of the 36 pixel square is taken off the middle line, so changing the
    // size means changing the 18 too.
    const QRect square(inner.left(), inner.center().y() - 18, 36, 36);
    CardPaint::iconSquare(p, square, QStringLiteral("build"), 8, AppColors::primary,
                          AppColors::withOpacity(AppColors::primary, 15).alpha(), false, 8);
    const int left = square.right() + 12;
    // The side column is 90 pixels wide. Stopping the text at 96 keeps a gap of 6, so a long
    // building name does not run into the date.
    const int right = inner.right() - 96;
    // The returned position is where the technician line starts, so that line follows the rows
    // above it, whether or not there is an elevator name. A building name that is not known yet
    // reads as still loading here.
    const int y = CardPaint::rows(p, left, inner.top(), right - left,
                                  {{.text = MHR::buildingName(m, l).value_or(QStringLiteral("Yükleniyor...")),
                                    .color = AppColors::textPrimary, .pixelSize = 13, .weight = QFont::DemiBold},
                                   {.text = MHR::elevatorName(m, l), .color = Shades::grey600, .height = 17, .optional = true}});
    p->drawPixmap(QRect(left, y + 3, 12, 12), AppIcons::pixmap(QStringLiteral("person"), Shades::grey600, 12));
    CardPaint::text(p, QRect(left + 16, y, right - left - 16, 17), MHR::technicianName(m.technicianId, l), Shades::grey700,
                    11, QFont::Normal);
    const QRect side(inner.right() - 90, inner.top(), 90, inner.height());
    CardPaint::text(p, QRect(side.left(), side.top(), side.width(), 18), m.date.toString(QStringLiteral("dd.MM.yyyy")),
                    AppColors::textPrimary, 12, QFont::Medium, 1, Qt::AlignRight | Qt::AlignVCenter);
    CardPaint::text(p, QRect(side.left(), side.top() + 18, side.width(), 16), m.date.toString(QStringLiteral("HH:mm")),
                    Shades::grey600, 12, QFont::Normal, 1, Qt::AlignRight | Qt::AlignVCenter);
    // The icon knows two cases: COMPLETED gets the check mark, every other status the pause sign.
    // The colour comes from statusColor and is shared with the card's border.
    const QRect badge(side.right() - 24, side.top() + 36, 24, 22);
    CardPaint::roundedFill(p, badge, AppColors::withOpacity(status, 20), 4);
    p->drawPixmap(QRect(badge.left() + 4, badge.top() + 3, 16, 16),
                  AppIcons::pixmap(m.status == MaintenanceStatus::COMPLETED ? QStringLiteral("check_circle")
                                                                            : QStringLiteral("pause_circle"),
                                   status, 16));
}

// The small-screen card's description and notes: up to three lines each.
constexpr int kMhNoteLines = 3;
// Pixels for one line of a note. The painter below and the mobile card height in the constructor
// both use it, together with the line count: 120 + 2 * 3 * 20 + 8 gives 248. Changing either
// constant moves both at once; a new row in the head needs the 120 raised by hand.
constexpr int kMhNoteLine = 20;

// Paints the head first, then the description and notes across the full width from where the head
// ended. The head rows advance by 24, 20, 20 and 28, which is 92 below the inner top.
void mhPaintMobileCard(QPainter* p, const QRect& card, const Maintenance& m, const MHR::Lookups& l)
{
    p->setFont(AppTypography::bodyMedium().font());
    const QColor status = MHR::statusColor(m);
    CardPaint::outlined(p, QRectF(card), 16, AppColors::withOpacity(status, 30));
    const QRect inner = card.adjusted(14, 14, -14, -12);
    const QRect box(inner.left(), inner.top(), 44, 44);
    CardPaint::iconSquare(p, box, QStringLiteral("build"), 10, AppColors::primary,
                          AppColors::withOpacity(AppColors::primary, 15).alpha(), false, 10);
    const QRect badge(inner.right() - 32, inner.top(), 32, 32);
    CardPaint::iconSquare(p, badge,
                          m.status == MaintenanceStatus::COMPLETED ? QStringLiteral("check_circle")
                                                                   : QStringLiteral("pause_circle"),
                          6, status, AppColors::withOpacity(status, 20).alpha(), false, 8);
    const int left = box.right() + 12;
    // What is left between the icon square and the badge, less a gap of 8 before the badge. The
    // head rows must stay inside it; the notes further down may use the whole inner width.
    const int width = badge.left() - 8 - left;
    // Building and elevator share one row, and the dash between them is added only with an
    // elevator name. A missing building name reads as unknown here, not as loading as in the
    // compact row.
    QString building = QStringLiteral("Yapı: ") + MHR::buildingName(m, l).value_or(QStringLiteral("Bilinmeyen Yapı"));
    const QString elevator = MHR::elevatorName(m, l);
    if (!elevator.isEmpty())
        building += QStringLiteral(" - ") + elevator;
    const int y = CardPaint::rows(
        p, left, inner.top(), width,
        {{.text = QStringLiteral("Bakım #") + m.id.left(8), .color = AppColors::textPrimary, .pixelSize = 14,
          .weight = QFont::DemiBold, .height = 22, .advance = 24},
         {.icon = QStringLiteral("calendar_today"), .text = m.date.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
          .color = Shades::grey700, .weight = QFont::Medium, .height = 18, .advance = 20},
         {.icon = QStringLiteral("business"), .text = building, .color = Shades::grey700, .weight = QFont::Medium, .height = 18,
          .advance = 20},
         {.icon = QStringLiteral("person"), .text = QStringLiteral("Teknisyen: ") + MHR::technicianName(m.technicianId, l),
          .color = Shades::grey700, .weight = QFont::Medium, .height = 18, .advance = 28}});
    // A missing or empty text gives an empty string without its label, so the optional row below
    // has nothing to show and no bare "Not: " is left on the card.
    const auto note = [](const QString& label, const std::optional<QString>& text) {
        return text && !text->isEmpty() ? label + *text : QString();
    };
    // each note on as many lines as it needs, three at most
    QFont noteFont = p->font();
    // Must equal the pixel size of the two note rows below. If they differ, the line count is
    // measured for another font and the text is cut off or leaves a gap.
    noteFont.setPixelSize(13);
    const QFontMetrics noteMetrics(noteFont);
    // Wraps the text in a rectangle of practically unlimited height and divides the result by the
    // line spacing. With a spacing of 16, a height of 32 gives 2 lines, and 80 gives 5, which is
    // cut to 3. The result is at least 1, even for an empty text, and the inner max keeps the
    // division from ever being by zero.
    const auto lines = [&](const QString& text) {
        const QRect wrapped = noteMetrics.boundingRect(QRect(0, 0, inner.width(), 10000), Qt::TextWordWrap, text);
        return std::clamp(wrapped.height() / std::max(1, noteMetrics.lineSpacing()), 1, kMhNoteLines);
    };
    const QString description = note(QStringLiteral("Açıklama: "), m.description);
    const QString notes = note(QStringLiteral("Not: "), m.notes);
    // The height and the advance follow the measured lines: a description of two lines is 40 high,
    // and the notes start 44 below it. A short description therefore pulls the notes up.
    CardPaint::rows(p, inner.left(), y, inner.width(),
                    {{.text = description, .color = AppColors::textPrimary, .pixelSize = 13,
                      .height = kMhNoteLine * lines(description), .advance = kMhNoteLine * lines(description) + 4,
                      .optional = true, .lines = kMhNoteLines},
                     {.text = notes, .color = AppColors::textPrimary, .pixelSize = 13, .height = kMhNoteLine * lines(notes),
                      .optional = true, .lines = kMhNoteLines}});
}

} // namespace

MaintenanceHistoryScreen::MaintenanceHistoryScreen(MaintenanceHistoryDeps deps, const ScreenContext& context,
                                                   QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps)),
      m_store(new MaintenanceHistoryStore({m_deps.maintenances, m_deps.users, m_deps.elevators}, this))
{
    setObjectName(QStringLiteral("maintenanceHistoryScreen"));
    // The saved state is read from and written to this entry throughout, so two openings of the
    // same screen do not mix up their states.
    m_ownEntry = OwnEntry(this);

    ListScreenView::Options o;
    o.desktop = isDesktop();
    o.searchHint = QStringLiteral("Bakım ara (Açıklama, Not, Teknisyen, Asansör)...");
    // No delay of its own for the search: a typed text is passed on at once.
    o.searchDebounce = std::chrono::milliseconds(0);
    o.icon = QStringLiteral("engineering");
    o.title = QStringLiteral("Bakım Geçmişi");
    o.countText = [](int n) { return QStringLiteral("%1 Bakım").arg(n); };
    o.loadingText = [](int shown, int total) { return QStringLiteral("%1 / %2 bakım yüklendi").arg(shown).arg(total); };
    o.empty = {QStringLiteral("engineering"), QStringLiteral("Geçmiş Bakım Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun tamamlanmış veya duraklatılmış bakım bulunamadı.")};
    o.refreshInPanel = true;
    o.wideAbove = 900;
    o.narrowColumns = 3;
    o.mobileSearchHint = QStringLiteral("Bakım Ara...");
    o.mobileEmpty = QStringLiteral("Bakım geçmişi bulunamadı");
    o.mobileEmptyIcon = QStringLiteral("engineering_outlined");
    o.mobileEmptyHint = QStringLiteral("Filtreleri değiştirerek daha fazla sonuç görebilirsiniz");
    m_list = new ListScreenView(std::move(o));

    // Has to come before the presenter and the layout: the presenter is given the model, and the
    // layouts ask for controls of the handles that are set here.
    declareList();
    m_views = new ListPresenter<Maintenance>(
        m_model, m_list,
        {.id = [](const Maintenance& m) { return m.id; },
         .open = [this](Maintenance m) { openMaintenance(m); },
         .tableName = QStringLiteral("maintenanceHistoryTable"),
         .gridName = QStringLiteral("maintenanceHistoryGrid"),
         .grid = {.cardHeight = 185 + 12, .columns = 4, .wideColumns = 4},
         .gridCard = [this](QPainter* p, const QRect& card, const Maintenance& m, int, bool) {
             // The lookups are fetched at each paint, so a card shows a technician or elevator
             // that was loaded after the row.
             mhPaintDesktopCard(p, card, m, lookups(), MHR::technicianName(m.technicianId, lookups()));
         },
         .gridPaged = false,
         .groupedName = QStringLiteral("maintenanceHistoryGroups"),
         .mobileName = QStringLiteral("maintenanceHistoryList"),
         .mobile = {.cardHeight = 84, .columns = 1, .wideColumns = 1, .gap = 8},
         .mobileCard = [this](QPainter* p, const QRect& card, const Maintenance& m, int, bool listView) {
             (listView ? mhPaintCompactRow : mhPaintMobileCard)(p, card, m, lookups());
         },
         // the head's rows, then three lines of description and three of notes
         .mobileCards = CardGridView::Options{.cardHeight = 120 + 2 * kMhNoteLines * kMhNoteLine + 8, .columns = 1,
                                              .wideColumns = 1, .gap = 8},
         .wireReset = false,
         .adjustState = [this](ListScreenView::State& state) {
             // Only an empty list counts as loading. When a reload runs over existing rows, they
             // stay on screen instead of giving way to the loading view.
             state.loading = m_model->isLoading() && m_model->rows().isEmpty();
             state.filtered = !m_filters.search.isEmpty() || m_filters.technicianId || m_filters.startDate;
         },
         .afterRedraw = [this] {
             // Runs after each redraw and updates the widgets the model does not know as declared
             // values. The two fill functions touch widgets built for one layout only, so the
             // check here must match the one that chooses the layout below.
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

    // The task is started without waiting for it. The screen is its context, so the empty
    // follow-up is not called once the screen is gone.
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { QCoro::connect(refreshData(), this, [] {}); });
    connect(m_list, &ListScreenView::resetRequested, this, &MaintenanceHistoryScreen::clearFilters);
    connect(m_model, &ListModelCore::saveRequested, this, &MaintenanceHistoryScreen::saveState);
    // Values declared with reloads end up here when they change. Code that writes into the filters
    // directly does not, and has to call reload itself, as setDates and filtersCleared do.
    connect(m_model, &ListModelCore::reloadRequested, this, [this] { QCoro::connect(m_store->reload(), this, [] {}); });

    // Start: the saved view state, the shared list, then the load.
    if (const std::optional<QVariantMap> saved = m_ownEntry.state(); saved && !saved->isEmpty()) {
        // Runs before the store is bound and loads, so the first read already uses the saved
        // search, dates, type and parts. A value of the wrong type is logged and the screen opens
        // all the same.
        if (!m_model->restore(*saved))
            Logger::error(QStringLiteral("MaintenanceHistoryScreen: Error restoring state"),
                          QStringLiteral("a saved value of the wrong type"));
        // the technician is restored once the technicians are loaded
        m_filters.technicianId.reset();
    }
    m_views->bindSearch(m_search);
    // The store gets the address of the filters, not a copy. A change in place is therefore seen
    // by its next read, and no separate handover is needed.
    m_store->bind({.filters = &m_filters,
                   .gate = &m_model->gate(),
                   .savedTechnician = [this] {
                       // Read from the entry when the store asks, because the filter itself was
                       // emptied after the restore. Without a saved state this yields an invalid
                       // value.
                       return m_ownEntry.state().value_or(QVariantMap()).value(QStringLiteral("selectedTechnicianId"));
                   },
                   .now = [this] { return now(); }});
    m_model->followLoadState(m_store);
    connect(m_store, &ListStore::failed, this, [this](const QString& message) { showError(message); });
    // The paging goes back to its start before the new rows are set. In the other order the rows
    // would be set while the paging still stood where the old list had left it.
    connect(m_store, &MaintenanceHistoryStore::firstPageRead, m_model, [this](const RowPage<Maintenance>& page) {
        m_model->firstPage();
        m_model->setPage(page);
    });
    // Rows that are already at hand are shown at once, before the load at the end answers. This
    // needs the bound store and the connections above.
    if (const std::optional<RowPage<Maintenance>> copy = m_store->takeCopy())
        m_model->setPage(*copy);
    m_model->changed();
    // Last step, after everything the load can report to is connected. The load is silent when the
    // store was filled from the cache, since the user then already sees rows.
    QCoro::connect(loadInitialData(false, m_store->restoredFromCache()), this, [] {});
}

MaintenanceHistoryScreen::~MaintenanceHistoryScreen() = default;

QDateTime MaintenanceHistoryScreen::now() const
{
    // A given clock replaces the firm's time for everything here that depends on today: the date
    // dialogs, the store and the export's file name.
    return m_deps.clock ? m_deps.clock() : FirmTime::now();
}

// Only two pointers into the store's own lists, so it is cheap enough to build for every cell. Use
// it at once and don't keep it: it is valid only as long as the store.
MHR::Lookups MaintenanceHistoryScreen::lookups() const { return {&m_store->technicians(), &m_store->elevators()}; }
const QList<User>& MaintenanceHistoryScreen::technicians() const { return m_store->technicians(); }
const QHash<QString, Elevator>& MaintenanceHistoryScreen::elevatorCache() const { return m_store->elevators(); }
int MaintenanceHistoryScreen::backendLoads() const { return m_store->backendLoads(); }
bool MaintenanceHistoryScreen::isPrefetching() const { return m_store->isPrefetching(); }

QList<Maintenance> MaintenanceHistoryScreen::filteredMaintenances() const { return m_model->filteredRows(); }

// ------------------------------------------------------------- saved state

void MaintenanceHistoryScreen::declareList()
{
    m_model = new ListModel<Maintenance>({.pageSize = MHR::kPage}, this);
    m_model->setColumns(mhColumns(this));
    // Every saved key, in the order the restore reads them.
    // The server filters, searches and sorts: each change reads the list again.
    m_search = m_model->text({.key = QStringLiteral("searchText"), .resetsPage = true, .reloads = true, .skipsSame = true},
                             m_filters.search);
    // A text that is no instant leaves the date as it is.
    m_model->instant({.key = QStringLiteral("startDate")}, m_filters.startDate, false);
    // Neither date is declared with reloads, unlike the filters that follow. The two are set as a
    // pair, and setDates then reads the list once instead of twice.
    m_model->instant({.key = QStringLiteral("endDate")}, m_filters.endDate, false);
    // The technician is saved, but taken back only once the technicians are loaded.
    m_technician = m_model->optionalText(
        {.name = QStringLiteral("technician"), .icon = QStringLiteral("engineering"), .caption = QStringLiteral("Teknisyen"),
         .reloads = true,
         .choices = [this] {
             // Built when the choices are asked for, because the technicians arrive after this
             // declaration. The filter holds the id while the user sees the name, so two
             // technicians with the same name stay distinct.
             return ListChoices::records<User>(QStringLiteral("Tüm Teknisyenler"), technicians(),
                                               [](const User& u) { return u.id; }, [](const User& u) { return u.name; });
         }},
        m_filters.technicianId);
    // Saves the id, but on restore only checks that the value is a string and stores nothing. The
    // id gets back into the filter through savedTechnician, which the store is given in the
    // constructor.
    m_model->addState({QStringLiteral("selectedTechnicianId"),
                       [this] { return m_filters.technicianId ? QVariant(*m_filters.technicianId) : QVariant(); },
                       [](const QVariant& v) { return v.metaType().id() == QMetaType::QString; }});
    // "Tümü" (or a stored "all") is no filter; an empty item is none.
    ListCodec<std::optional<QString>> choice = ListCodecs::optionalText();
    // Both no choice and "all" turn into an invalid value, so the two are the same to whoever
    // reads the data. Any other text is passed on unchanged.
    choice.toData = [](const std::optional<QString>& v) { return v && *v != QLatin1String("all") ? QVariant(*v) : QVariant(); };
    // An invalid or empty value becomes no choice. A stored "all" is kept as that text, which is
    // why toData has to test for it.
    choice.fromData = [](const QVariant& v) {
        return v.isValid() && !v.toString().isEmpty() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    m_type = m_model->value<std::optional<QString>>(
        {.key = QStringLiteral("maintenanceTypeFilter"), .name = QStringLiteral("type"), .icon = QStringLiteral("build"),
         .caption = QStringLiteral("Bakım Türü"), .reloads = true, .choices = MHR::typeChoices},
        m_filters.maintenanceType, choice);
    m_parts = m_model->value<std::optional<QString>>(
        {.key = QStringLiteral("partsReplacedFilter"), .name = QStringLiteral("parts"), .icon = QStringLiteral("settings"),
         .caption = QStringLiteral("Parça Değişimi"), .reloads = true, .choices = MHR::partsChoices},
        m_filters.partsReplaced, choice);
    // A new order can put different rows on the first page, so sort and direction both go back to
    // it and read again. Both have saves switched off, unlike the filters above.
    m_sort = m_model->text({.key = QStringLiteral("sortBy"), .name = QStringLiteral("sort"), .saves = false, .resetsPage = true,
                            .reloads = true, .choices = MHR::sortChoices},
                           m_filters.sortBy);
    m_ascending = m_model->flag({.key = QStringLiteral("sortAscending"), .saves = false, .resetsPage = true, .reloads = true},
                                m_filters.sortAscending);
    m_model->grouping({.key = QStringLiteral("groupByBuilding")},
                      {.key = [this](const Maintenance& m) {
                           // Groups are formed by the building's name, not by an id: buildings
                           // with equal names share a group, and rows without a known name gather
                           // under "Bilinmeyen Yapı". The name is looked up at grouping time, so a
                           // later lookup can move a row to its proper group.
                           return MHR::buildingName(m, lookups()).value_or(QStringLiteral("Bilinmeyen Yapı"));
                       },
                       .header = [](const RowGroup<Maintenance>& g) {
                           return GroupedTableView::Header{QStringLiteral("business"), g.key, QString(),
                                                           QStringLiteral("%1 bakım").arg(g.rows.size())};
                       }});
    m_model->listView({.key = QStringLiteral("isListView")});
    // the saved map replaces the defaults whole
    m_model->columnVisibility({.restore = ColumnRestore::replace});
    m_model->paging({.key = QStringLiteral("displayedMaintenanceCount")});
    m_model->scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    // The model asks by offset and limit, and the store adds the filters. The lambda only passes
    // on the store's task and is not a coroutine itself. With a co_await inside, its captured
    // pointer would have to outlive each suspension along with the lambda.
    m_model->setPageLoader([this](int offset, int limit) -> QCoro::Task<RowPage<Maintenance>> {
        return m_store->nextPage(offset, limit);
    });
}

QVariantMap MaintenanceHistoryScreen::viewState() const
{
    // After leaving, the screen has written its own entry (onLeave); the frame's
    // save into the newest entry of the route would land in another screen's.
    return isDesktop() && !hasLeft() ? m_model->save() : QVariantMap{};
}

void MaintenanceHistoryScreen::saveState()
{
    // Nothing is written while a restore is running, since that would replace the saved state with
    // a half-restored one. After leaving, the last state has already been written by onLeave.
    if (isDesktop() && !m_model->isRestoring() && !hasLeft())
        m_ownEntry.save(m_model->save(), true, QStringLiteral("MaintenanceHistoryScreen"));
}

void MaintenanceHistoryScreen::onLeave()
{
    // Writes directly and not through saveState, which refuses once the screen has left. Without
    // an entry id there is nowhere to save.
    if (m_ownEntry.id())
        m_ownEntry.save(m_model->save(), false, QStringLiteral("MaintenanceHistoryScreen"));
}

// The scroll position waits for the first frame because a scroll bar has no usable range until its
// content has been laid out; set earlier, the value would be cut back.
void MaintenanceHistoryScreen::onFirstFrame() { m_model->state().applyScroll(); }

// ------------------------------------------------------------------ loading

OwnedTask<void> MaintenanceHistoryScreen::loadInitialData(bool forceRefresh, bool silent)
{
    co_await m_store->loadInitial(forceRefresh, silent);
}

OwnedTask<void> MaintenanceHistoryScreen::refreshData() { co_await m_store->refresh(); }

// ------------------------------------------------------------------ controls

void MaintenanceHistoryScreen::setSearch(const QString& text) { m_search->set(text); }

// Takes calendar days and turns both into the start of their day. Two empty values remove the
// range, which is how the date chip clears it.
void MaintenanceHistoryScreen::applyDateRange(std::optional<QDate> start, std::optional<QDate> end)
{
    setDates(maintenanceDayStart(start), maintenanceDayStart(end));
}

void MaintenanceHistoryScreen::setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    // Both ends are written straight into the filters, past the model. The three calls below do by
    // hand what a declared value does when it changes: redraw, save, read again.
    m_filters.startDate = start;
    m_filters.endDate = end;
    m_model->changed();
    saveState();
    QCoro::connect(m_store->reload(), this, [] {});
}

// These setters go through the handles and not into the filters, so the effects declared with each
// value, such as the reload, happen on their own.
void MaintenanceHistoryScreen::chooseTechnician(const std::optional<QString>& technicianId) { m_technician->set(technicianId); }
void MaintenanceHistoryScreen::chooseType(const std::optional<QString>& type) { m_type->set(type); }
void MaintenanceHistoryScreen::chooseParts(const std::optional<QString>& parts) { m_parts->set(parts); }
void MaintenanceHistoryScreen::chooseSort(const QString& sortBy) { m_sort->set(sortBy); }
void MaintenanceHistoryScreen::toggleSortDirection() { m_ascending->set(!m_filters.sortAscending); }
void MaintenanceHistoryScreen::toggleGroupByBuilding() { m_model->toggleGrouping(QStringLiteral("groupByBuilding")); }

void MaintenanceHistoryScreen::clearFilters()
{
    // The sort and the grouping stay; the first page only when a search goes.
    const bool hadSearch = !m_filters.search.isEmpty();
    // Assigns a whole new struct, so each filter not named here falls back to its default,
    // including one added later. The right side is built completely before the assignment, which
    // is why it can still read the old sort.
    m_filters = {.sortBy = m_filters.sortBy, .sortAscending = m_filters.sortAscending};
    if (hadSearch)
        m_model->firstPage();
    filtersCleared();
}

// The search field follows, the state is saved and the list read again.
void MaintenanceHistoryScreen::filtersCleared()
{
    // A text still waiting in the search field must go first; otherwise it could arrive after the
    // clearing and set the old search again. The single reload at the end covers all cleared
    // values.
    m_list->cancelPendingSearch();
    m_list->setSearchText(QString());
    m_model->changed();
    saveState();
    QCoro::connect(m_store->reload(), this, [] {});
}

void MaintenanceHistoryScreen::resetFilters()
{
    // Goes further than clearFilters: sort and direction return to their defaults as well, the
    // grouping is switched off, and the paging starts over even if there was no search.
    m_filters = MHR::Filters{};
    m_model->setGrouped(QStringLiteral("groupByBuilding"), false);
    m_model->firstPage();
    filtersCleared();
}

const QList<Maintenance>& MaintenanceHistoryScreen::maintenances() const { return m_model->rows(); }
bool MaintenanceHistoryScreen::groupByBuilding() const { return m_model->isGrouped(QStringLiteral("groupByBuilding")); }

void MaintenanceHistoryScreen::handleMenuAction(const QString& value)
{
    // Serves the app bar menu of the small screen. A key that matches none of these does nothing.
    if (value == QLatin1String("reset_filters"))
        resetFilters();
    else if (value == QLatin1String("refresh"))
        QCoro::connect(refreshData(), this, [] {});
    else if (value == QLatin1String("export"))
        QCoro::connect(exportToExcel(), this, [] {});
    // "print": the history has no printed form
}

void MaintenanceHistoryScreen::openMaintenance(const Maintenance& maintenance)
{
    if (isDesktop()) {
        if (routes())
            routes()->navigateToMaintenanceDetail(maintenance.id);
        // Returns even when there are no routes, so the desktop never pushes a page as the small
        // screen does below. That path in turn needs both a navigator and a detail page factory,
        // or the tap has no effect.
        return;
    }
    if (PageNavigator* navigator = pages(); navigator && m_deps.detailPage)
        navigator->push(m_deps.detailPage(maintenance.id));
}

OwnedTask<void> MaintenanceHistoryScreen::exportToExcel()
{
    co_await writeExcelList(this, excelFile(), m_deps.exports, QStringLiteral("Hata: "));
}

OwnedTask<ExcelListFile> MaintenanceHistoryScreen::excelFile()
{
    // every maintenance the load's technician and dates give
    const QList<Maintenance> all = co_await m_store->everyRow();
    // The lookups are taken after the rows have arrived, so names loaded during the wait are
    // already in the sheet. The date in the file name is the firm's day, not the computer's.
    ExcelListFile file{MHR::excelRows(all, lookups()), MHR::excelFileStem(FirmTime::dateOf(now())), MHR::excelHeaders()};
    co_return file;
}

// ------------------------------------------------------------------- views

void MaintenanceHistoryScreen::buildDesktop()
{
    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    // Starts hidden; fillDesktopFilters shows it while a load runs with no rows to display, and
    // hides it again afterwards.
    m_loadingLine = AppTypography::bodyMedium().withColor(Shades::grey600).label(QStringLiteral("Veriler yükleniyor..."));
    m_loadingLine->setObjectName(QStringLiteral("historyLoadingLine"));
    m_loadingLine->setContentsMargins(24, 12, 24, 0);
    m_loadingLine->hide();
    layout->addWidget(m_loadingLine);
    layout->addWidget(m_list, 1);

    m_dateButton = maintenanceDateBox(QStringLiteral("dateRange"), [this] { showDateRangeDialog(); });

    // Only the three declared filters are in the list while the loop sets the cursor. The date box
    // and the sort join later, which gives the order date, technician, type, parts, sort; the
    // sort's box gets its cursor separately.
    QList<ListFilterControl> controls{m_views->control(m_technician), m_views->control(m_type), m_views->control(m_parts)};
    for (const ListFilterControl& c : controls)
        c.control->setCursor(Qt::PointingHandCursor);
    m_views->box(m_sort)->setCursor(Qt::PointingHandCursor);
    controls.prepend({QStringLiteral("calendar_today"), QStringLiteral("Tarih Aralığı"), m_dateButton});
    controls.append(m_views->sortControl(m_sort, m_ascending));
    m_list->setFilters(controls);
    m_views->groupingTool(QStringLiteral("groupByBuilding"),
                          {.icon = QStringLiteral("business"), .tip = QStringLiteral("Yapıya Göre Grupla"), .color = Shades::grey600});
    m_views->columnsTool({.icon = QStringLiteral("view_column"), .tip = QStringLiteral("Sütun Görünürlüğü"),
                          .color = AppColors::primary});
}

void MaintenanceHistoryScreen::buildSmallScreen()
{
    const QList<MenuEntry> menu = AppBarHelper::buildCommonMenuItems(
        {.showRefresh = true, .showResetFilters = true, .showPrint = true, .showExport = true});
    auto* appBar = new AppBarWithActions({.title = QStringLiteral("Bakım Geçmişi"),
                                          .showBackButton = true,
                                          .menuItems = menu,
                                          .onMenuItemSelected = [this](const QString& key) { handleMenuAction(key); }});
    QToolButton* viewToggle = headerToolButton(QStringLiteral("viewToggle"), QStringLiteral("grid_view"), QStringLiteral("Kart Görünümü"));
    m_views->bindMobileViewSwitch(viewToggle, [this](bool listView) { setListView(listView); });
    QLabel* badge = nullptr;
    // Fills in the badge pointer as well as returning the button, so it has to run before
    // bindFilterBadge, which would otherwise be given the null from above.
    QToolButton* filterButton = headerFilterButton([this] { showFilterDialog(); }, &badge);
    m_views->bindFilterBadge(badge, [this] { return MHR::activeFilterCount(m_filters); });
    m_list->addMobileSearchTool(viewToggle);
    m_list->addMobileSearchTool(filterButton);

    // Each chip is added once with the action that removes its filter. Whether it shows, and with
    // what text, is decided on each redraw by fillMobileHeader.
    m_mobileHeaderHost = new HeaderChips;
    m_mobileHeaderHost->add(QStringLiteral("dateChip"), QStringLiteral("calendar_today"), [this] { applyDateRange({}, {}); });
    m_mobileHeaderHost->add(QStringLiteral("technicianChip"), QStringLiteral("person"),
                            [this] { chooseTechnician(std::nullopt); });
    m_list->setMobileFilters({m_mobileHeaderHost});
    // Found by object name inside the list view. If that name changes there, this and the lookup
    // in fillMobileHeader are silently skipped.
    if (auto* scroll = m_list->findChild<QScrollArea*>(QStringLiteral("listFilterScroll")))
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // the shown list can be pulled, not the empty state
    new PullToRefresh(m_views->mobileList(), {.run = [this] { return refreshData(); }});
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, m_list));
}

// The controls that are not declared values.
void MaintenanceHistoryScreen::fillDesktopFilters()
{
    // The date box looks like the other filter boxes, but its single shown item is only a label:
    // the range is written over item 0 instead of being selected.
    m_dateButton->setItemText(0, MHR::dateRangeSummary(m_filters.startDate, m_filters.endDate));
    m_loadingLine->setVisible(m_model->isLoading() && m_model->rows().isEmpty());
}

void MaintenanceHistoryScreen::fillMobileHeader()
{
    const QString dates = maintenanceDateSpan(m_filters.startDate, m_filters.endDate);
    // An empty span hides the chip, so the text also serves as the test for whether a range is
    // set.
    m_mobileHeaderHost->setChip(QStringLiteral("dateChip"), !dates.isEmpty(), dates);
    m_mobileHeaderHost->setChip(QStringLiteral("technicianChip"), m_filters.technicianId.has_value(),
                                QStringLiteral("Teknisyen: ") + MHR::technicianName(m_filters.technicianId, lookups()));
    // the header grows for the chips once a start date or a technician is chosen
    if (auto* scroll = m_list->findChild<QScrollArea*>(QStringLiteral("listFilterScroll")))
        scroll->setVisible(m_filters.startDate || m_filters.technicianId);
}

// ------------------------------------------------------------------ dialogs

MaintenanceDates MaintenanceHistoryScreen::dialogDates()
{
    const QDate today = FirmTime::dateOf(now());
    // The dialogs start from the current range and hand their result to setDates, which redraws,
    // saves and reloads. Both dialogs below get their dates from here and so behave alike.
    return maintenanceDatesOf(m_filters.startDate, m_filters.endDate, today, today,
                              [this](const auto& start, const auto& end) { setDates(start, end); });
}

AppDialog* MaintenanceHistoryScreen::showDateRangeDialog() { return openMaintenanceDateRangeDialog(this, dialogDates(), {.withClear = true}); }

AppDialog* MaintenanceHistoryScreen::showFilterDialog()
{
    QList<std::pair<QString, QString>> choices;
    for (const User& u : technicians())
        choices.append({u.id, u.name});
    // There is one choice row, so chosen[0] is the technician, and an empty value means none. It
    // is written straight into the filter without the reload that chooseTechnician brings; the
    // redraw, save and read belong to setDates, which is passed along in dialogDates.
    return openMaintenanceFilterDialog(
        this, QStringLiteral("historyFilterDialog"),
        {{QStringLiteral("Teknisyen"), QStringLiteral("technicianChoice"), QStringLiteral("Teknisyen Seçin"), choices,
          m_filters.technicianId}},
        dialogDates(), [this](const QList<std::optional<QString>>& chosen) { m_filters.technicianId = chosen[0]; });
}

QDialog* MaintenanceHistoryScreen::showColumnVisibilityDialog() { return m_views->openColumnChooser(this); }
