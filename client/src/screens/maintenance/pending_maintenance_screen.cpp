/*
 * Shows the maintenances that wait for a technician or for their visit as cards, in a desktop body
 * and in a small-screen page. The model holds the rows, the search and the filter values; the
 * presenter draws them and the store fetches the rows and looks up elevators and buildings. A
 * changed search or filter, a pull, a change signal or the return from a pushed page leads to
 * loadMaintenances, where a ticket lets only the newest load write its result. The constructor's
 * order matters: the model is declared first, then come the presenter, the controls, the restored
 * state and at last the first load.
 */
#include "screens/maintenance/pending_maintenance_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/excel_list_file.h"
#include "components/card_menu.h"
#include "components/card_painting.h"
#include "components/filter_widgets.h"
#include "layouts/icon_widgets.h"
#include "components/list_header_tools.h"
#include "components/list_presenter.h"
#include "components/pull_to_refresh.h"
#include "documents/excel_export.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "screens/maintenance/maintenance_date_tiles.h"
#include "providers/lists/pending_maintenance_store.h"
#include "services/interfaces/i_maintenance_service.h"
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
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace PMR = PendingMaintenanceRules;

namespace {

// The name the list's change channel has with the realtime supervisor.

QColor pmStatusColor(const Maintenance& m) { return m.status == MaintenanceStatus::PENDING ? Shades::orange500 : Shades::green500; }
// Two ways only, as in pmStatusColor: every status other than PENDING gets the engineer icon and
// green.
QString pmStatusIcon(const Maintenance& m)
{
    return m.status == MaintenanceStatus::PENDING ? QStringLiteral("schedule") : QStringLiteral("engineering");
}

} // namespace

// The store is built from m_deps and not from the parameter, which has been moved from by then.
// Members are initialised in the order of their declaration, so m_deps has to stay declared before
// m_store.
PendingMaintenanceScreen::PendingMaintenanceScreen(PendingMaintenanceDeps deps, const ScreenContext& context,
                                                   QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps)),
      m_store(new PendingMaintenanceStore(
          {m_deps.maintenances, m_deps.elevators, m_deps.buildings, m_deps.realtime, m_deps.supervisor, m_deps.pages}, this))
{
    setObjectName(QStringLiteral("pendingMaintenanceScreen"));
    ListScreenView::Options o;
    o.desktop = isDesktop();
    o.searchHint = QStringLiteral("Bakım ara (Açıklama, Not, Teknisyen, Asansör ID)...");
    o.searchDebounce = std::chrono::milliseconds(0);
    // There is nothing to switch to: declareList turns the list view off and the cards are the
    // only form.
    o.withViewSwitch = false;
    o.withRefresh = false;
    o.wideAbove = 800;
    o.narrowColumns = 2;
    o.icon = QStringLiteral("pending_actions");
    o.title = QStringLiteral("Bekleyen Bakımlar");
    o.countText = [](int n) { return QStringLiteral("%1 Bakım").arg(n); };
    o.empty = {QStringLiteral("pending_actions"), QStringLiteral("Bekleyen Bakım Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun bekleyen bakım bulunamadı.")};
    o.mobileSearchHint = QStringLiteral("Bakım Ara...");
    o.mobileEmpty = QStringLiteral("Bekleyen bakım bulunamadı");
    o.mobileEmptyIcon = QStringLiteral("assignment_late");
    o.mobileEmptyHint = QStringLiteral("Filtreleri değiştirerek daha fazla sonuç görebilirsiniz");
    m_list = new ListScreenView(std::move(o));

    // Creates m_model and the filter values. The presenter below takes the model, and the build
    // methods ask it for the controls, so this has to run before both.
    declareList();
    // One painter serves both forms. It asks cardModel() at paint time because m_views is not
    // assigned yet when the lambda is made, and it skips a row the model no longer has.
    const CardGridView::CardPainter painter = [this](QPainter* p, const QRect& card, int row, bool) {
        if (const Maintenance* m = cardModel()->rowAt(row))
            paintCard(p, card, *m);
    };
    m_views = new ListPresenter<Maintenance>(
        m_model, m_list,
        {.id = [](const Maintenance& m) { return m.id; },
         .open = [this](Maintenance m) { openMaintenance(m); },
         .gridName = QStringLiteral("pendingGrid"),
         .grid = {.cardHeight = 190, .columns = 2, .wideColumns = 3, .wideAbove = 1200, .gap = 12},
         .gridPainter = painter,
         .gridPaged = false,
         .mobileName = QStringLiteral("pendingList"),
         .mobile = {.cardHeight = 150, .columns = 1, .wideColumns = 1, .gap = 16},
         .mobilePainter = painter,
         .adjustState = [this](ListScreenView::State& state) {
             // The loading flag comes from the model and not from the gate, so it is the one that
             // loadMaintenances clears after an answer or an error. A reload over a shown list
             // does not set it again.
             state.loading = m_model->isLoading();
             state.filtered = !m_searchText.isEmpty() || m_filters.district || m_filters.status || m_filters.startDate;
         },
         .afterRedraw = [this] { fillControls(); }},
        this);
    // Both build methods use m_views, and they create the widgets that fillControls writes to, so
    // they come before the first changed() below.
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    takeCardMenuTaps(this, cards(), &PendingMaintenanceScreen::menuRect, [this](int row) -> QList<CardMenuEntry> {
        const Maintenance* m = cardModel()->rowAt(row);
        if (!m)
            return {};
        // The menu entry keeps its own copy: the pointer belongs to the model, and a load that
        // ends while the menu is open replaces the rows behind it.
        const Maintenance copy = *m;
        return {{.label = QStringLiteral("Teknisyen Ata"), .icon = QStringLiteral("assignment_ind"),
                 .iconColor = AppColors::primary, .chosen = [this, copy] { assignMaintenance(copy); }}};
    });
    connect(m_model, &ListModelCore::saveRequested, this, &PendingMaintenanceScreen::saveState);
    connect(m_model, &ListModelCore::reloadRequested, this, [this] { QCoro::connect(loadMaintenances(), this, [] {}); });
    // the saved state first, so the first load runs with it
    if (isDesktop()) {
        // Only the desktop form restores, just as only it saves in saveState and onLeave. A value
        // that cannot be read is logged and the screen goes on to its first load.
        const StateReader saved = restoredViewState();
        if (!saved.isEmpty()) {
            if (!m_model->restore(saved))
                Logger::error(QStringLiteral("PendingMaintenanceScreen: Error restoring state"),
                              QStringLiteral("a saved value of the wrong kind"));
            else
                Logger::info(QStringLiteral("PendingMaintenanceScreen: State restored"));
        }
    }
    // Bound after the restore, when m_searchText already holds the saved text.
    m_views->bindSearch(m_search);
    m_model->changed();
    QCoro::connect(loadMaintenances(), this, [] {});
    // a lookup answered: the cards show its names
    connect(m_store, &ListStore::changed, this, [this] {
        // A repaint is enough, since paintCard reads the elevator from the store each time and the
        // rows themselves have not changed.
        if (CardGridView* list = cards())
            list->viewport()->update();
    });
    connect(m_store, &PendingMaintenanceStore::reloadWanted, this, [this] { QCoro::connect(followUp(), this, [] {}); });
    // Started last, when reloadWanted is already connected, so that no early change signal is
    // lost.
    m_store->follow();
}

PendingMaintenanceScreen::~PendingMaintenanceScreen() = default;

// -------------------------------------------------------------- the live list

// One load at a time for the changes; changes during it make one more.
OwnedTask<void> PendingMaintenanceScreen::followUp()
{
    // A call during a running load only leaves a mark and returns. With three signals during one
    // load, each sets m_followAgain to true, and the loop then runs once more, not three times.
    if (m_followingUp) {
        m_followAgain = true;
        co_return;
    }
    m_followingUp = true;
    do {
        // Cleared before the load and not after it, otherwise a change that arrives while the load
        // runs would be forgotten.
        m_followAgain = false;
        co_await loadMaintenances(true);
    } while (m_followAgain);
    // Reached after a failed load too, because loadMaintenances catches the exception and shows
    // it. If it let the exception through, the flag would stay set and later signals would never
    // load again.
    m_followingUp = false;
}

QDateTime PendingMaintenanceScreen::now() const
{
    // A clock in the dependencies replaces the firm's time, which makes the export's file name and
    // the dialog's date range predictable.
    return m_deps.clock ? m_deps.clock() : FirmTime::now();
}

QList<Maintenance> PendingMaintenanceScreen::filteredMaintenances() const { return m_model->filteredRows(); }
const QList<Maintenance>& PendingMaintenanceScreen::maintenances() const { return m_model->rows(); }
bool PendingMaintenanceScreen::isBusy() const { return m_model->gate().isLoading(); }
// Has to choose by the same test as cardModel(), because a row number from this view is looked up
// in that model.
CardGridView* PendingMaintenanceScreen::cards() const { return isDesktop() ? m_views->gridView() : m_views->mobileList(); }
RowCardModel<Maintenance>* PendingMaintenanceScreen::cardModel() const
{
    return isDesktop() ? m_views->gridModel() : m_views->mobileModel();
}
QComboBox* PendingMaintenanceScreen::districtBox() const { return m_views->filterBox(QStringLiteral("districtFilter")); }

// ------------------------------------------------------------- the list

void PendingMaintenanceScreen::declareList()
{
    m_model = new ListModel<Maintenance>({}, this);
    // Cards only, every row at once.
    m_model->setListView(false);
    // Every saved key, in the order the restore reads them. The server
    // applies the search, the district and the status: a change loads again.
    m_search = m_model->text({.key = QStringLiteral("searchText"), .resetsPage = true, .reloads = true, .skipsSame = true},
                             m_searchText);
    // "Tümü" (an empty value) is no filter.
    ListCodec<std::optional<QString>> choice = ListCodecs::optionalText();
    // The first choice of each box carries an empty QVariant, which turns into no value here;
    // "PENDING" stays "PENDING". Without this an empty text would count as a chosen filter and go
    // to the server.
    choice.fromData = [](const QVariant& v) {
        return v.isValid() && !v.toString().isEmpty() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    // The value lives in m_filters.district: a choice in the box writes there, and the load reads
    // it from there.
    m_district = m_model->value<std::optional<QString>>(
        {.key = QStringLiteral("selectedDistrict"), .name = QStringLiteral("districtFilter"),
         .icon = QStringLiteral("location_city"), .caption = QStringLiteral("İlçe"), .saves = false, .reloads = true,
         .choices = [] {
             QList<ListChoice> items{{QVariant(), QStringLiteral("Tüm İlçeler"), {}}};
             for (const QString& d : PMR::kDistricts)
                 items.append({d, d, {}});
             return items;
         }},
        m_filters.district, choice);
    // The codes PENDING and ASSIGNED are what is stored and sent; statusLabel only supplies the
    // text shown for them.
    m_status = m_model->value<std::optional<QString>>(
        {.key = QStringLiteral("selectedStatus"), .name = QStringLiteral("statusFilter"), .icon = QStringLiteral("info"),
         .caption = QStringLiteral("Durum"), .saves = false, .reloads = true,
         .choices = [] {
             return QList<ListChoice>{{QVariant(), QStringLiteral("Tüm Durumlar"), {}},
                                      {QStringLiteral("PENDING"), PMR::statusLabel(QStringLiteral("PENDING")), {}},
                                      {QStringLiteral("ASSIGNED"), PMR::statusLabel(QStringLiteral("ASSIGNED")), {}}};
         }},
        m_filters.status, choice);
    // A text that is no date stops the restore here.
    m_model->instant({.key = QStringLiteral("startDate"), .saves = false}, m_filters.startDate);
    // The dates are declared without the reloads option that the district and the status have, so
    // whoever changes them has to start the load. setDates does so.
    m_model->instant({.key = QStringLiteral("endDate"), .saves = false}, m_filters.endDate);
    // The scroll bar is fetched through a function when it is needed.
    m_model->scroll(QStringLiteral("scrollOffset"), [this] { return m_list->scrollBar(); });
    m_model->setResetPolicy({.reloads = true});
    // Later pages use the filters and the search text as they are at the time of the call, so they
    // fit the list that those same values loaded.
    m_model->setPageLoader([this](int offset, int limit) -> QCoro::Task<RowPage<Maintenance>> {
        return m_store->waitingPage(m_filters, m_searchText, offset, limit);
    });
    // Loading until the first list.
    m_model->setLoading(true);
}

QVariantMap PendingMaintenanceScreen::viewState() const
{
    // Empty on the small screen and after the screen was left, when onLeave has already handed its
    // state over.
    if (!isDesktop() || hasLeft())
        return {};
    return m_model->save();
}

void PendingMaintenanceScreen::saveState()
{
    // updateCurrentState names no route, so after leaving it could write this list's state over
    // that of the next route. The hasLeft test prevents that.
    if (!isDesktop() || !routes() || hasLeft())
        return;
    try {
        // An error while saving is only logged; losing the remembered state must not disturb the
        // list.
        routes()->updateCurrentState(m_model->save());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("PendingMaintenanceScreen: Error saving state"), e);
    }
}

void PendingMaintenanceScreen::onLeave()
{
    if (!isDesktop() || !routes())
        return;
    try {
        // Names its route explicitly, because on leaving the current route may already be another
        // one.
        routes()->updateStateForRoute(ManagerRoute::maintenance, m_model->save());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("PendingMaintenanceScreen: Error saving state"), e);
    }
}

OwnedTask<std::optional<Elevator>> PendingMaintenanceScreen::getElevator(QString id) { return m_store->getElevator(id); }
OwnedTask<std::optional<Building>> PendingMaintenanceScreen::getBuilding(QString id) { return m_store->getBuilding(id); }
const QHash<QString, std::optional<Elevator>>& PendingMaintenanceScreen::elevatorCache() const
{
    return m_store->elevators();
}
const QHash<QString, std::optional<Building>>& PendingMaintenanceScreen::buildingCache() const
{
    return m_store->buildings();
}
int PendingMaintenanceScreen::elevatorFetches() const { return m_store->elevatorFetches(); }

// ------------------------------------------------------------------ loading

OwnedTask<void> PendingMaintenanceScreen::loadMaintenances(bool keepsExtent)
{
    // The screen can be destroyed while the answer is awaited, so after each co_await self is
    // tested before any member is touched.
    QPointer<PendingMaintenanceScreen> self(this);
    // A copy, so that a filter changed during the wait does not alter the query under way; that
    // change starts a load of its own.
    const PMR::Filters filters = m_filters;
    LoadGate& gate = m_model->gate();
    // Each load takes a new ticket. If load A starts, then load B, and A answers last, isCurrent
    // is false for A and its rows are dropped.
    const LoadGate::Ticket ticket = gate.begin();
    RowPage<Maintenance> result;
    try {
        // as far as the list is read when the answer is in, a range the user
        // asked meanwhile too (its own answer goes with the old list)
        const std::function<int()> wanted = [self, keepsExtent]() -> int {
            // The store gets a function instead of a number because the extent can grow during the
            // wait. It yields 0 for a normal load and when the screen is gone; only followUp asks
            // to keep what has been read.
            return self && keepsExtent ? self->m_model->readExtent() : 0;
        };
        result = co_await m_store->waitingRows(filters, m_searchText, m_model->pageSize(), wanted);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("PendingMaintenanceScreen - Error loading maintenances"), e);
        // The order of the test matters: the gate belongs to the model and goes with the screen,
        // so self has to be checked first. An error of an outdated load is logged but not shown to
        // the user.
        if (!self || !gate.isCurrent(ticket))
            co_return;
        // The old rows stay, since setPage is not called. The loading flag has to be cleared here
        // as well, or a failed first load would leave the list loading forever.
        gate.end(ticket);
        m_model->setLoading(false);
        m_model->changed();
        showError(QStringLiteral("Hata: ") + Logger::errorText(e));
        co_return;
    }
    // a list behind a newer load belongs to older filters
    if (!self || !gate.isCurrent(ticket))
        co_return;
    gate.end(ticket);
    // Read before setLoading(false) clears it; afterwards the first list could no longer be told
    // from a reload.
    const bool first = m_model->isLoading();
    m_model->setPage(std::move(result));
    m_model->setLoading(false);
    if (first && !m_scrollApplied) {
        // the saved offset finds its content only once the first list shows
        m_scrollApplied = true;
        m_model->state().applyScroll();
    }
}

OwnedTask<void> PendingMaintenanceScreen::refreshData()
{
    // Drops the looked-up elevators and buildings too, so names changed elsewhere show up. A plain
    // loadMaintenances keeps them and is the cheaper way when only the rows may have changed.
    m_store->forget();
    m_model->changed();
    co_await loadMaintenances();
}

void PendingMaintenanceScreen::setSearch(const QString& text) { m_search->set(text); }
void PendingMaintenanceScreen::chooseDistrict(const std::optional<QString>& district) { m_district->set(district); }
void PendingMaintenanceScreen::chooseStatus(const std::optional<QString>& status) { m_status->set(status); }

void PendingMaintenanceScreen::applyDates(std::optional<QDate> start, std::optional<QDate> end)
{
    // The dialogs and the clear buttons speak in days, while the filter holds points in time, so
    // both ends are converted to the start of their day.
    setDates(maintenanceDayStart(start), maintenanceDayStart(end));
}

void PendingMaintenanceScreen::setDates(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    // Both ends are set before the single load, so no query goes out with a new start and an old
    // end.
    m_filters.startDate = start;
    m_filters.endDate = end;
    m_model->changed();
    QCoro::connect(loadMaintenances(), this, [] {});
}

void PendingMaintenanceScreen::handleMenuAction(const QString& value)
{
    // The keys come from the common menu of the app bar; an unknown key does nothing.
    if (value == QLatin1String("refresh"))
        QCoro::connect(refreshData(), this, [] {});
    else if (value == QLatin1String("reset_filters"))
        resetFilters();
    else if (value == QLatin1String("export"))
        QCoro::connect(exportToExcel(), this, [] {});
}

OwnedTask<void> PendingMaintenanceScreen::exportToExcel()
{
    co_await writeExcelList(this, excelFile(), m_deps.exports, QStringLiteral("Hata: "));
}

OwnedTask<ExcelListFile> PendingMaintenanceScreen::excelFile()
{
    // every row of the list: filters applied, the search not
    const QList<Maintenance> list = co_await m_store->everyWaiting(m_filters);
    ExcelExport::Rows rows;
    for (const Maintenance& m : list) {
        // The elevators are looked up one after another, and a maintenance whose elevator is not
        // found gets no row. Of 10 maintenances with 2 unknown elevators, 8 reach the file.
        const std::optional<Elevator> e = co_await getElevator(m.elevatorId);
        if (e)
            rows.append(PMR::excelRow(m, *e));
    }
    ExcelListFile file{rows, PMR::excelFileStem(FirmTime::dateOf(now())), PMR::excelHeaders()};
    co_return file;
}

PageNavigator* PendingMaintenanceScreen::navigator() const
{
    // The screen's own page stack goes first; the host's navigator is the fallback and may be
    // null, so callers have to test the result.
    if (PageNavigator* own = pages())
        return own;
    return m_deps.navigator ? m_deps.navigator() : nullptr;
}

void PendingMaintenanceScreen::openMaintenance(const Maintenance& m)
{
    // The desktop never pushes a page: it changes the route, and without routes the tap has no
    // effect.
    if (isDesktop()) {
        if (routes())
            routes()->navigateToMaintenanceDetail(m.id);
        return;
    }
    PageNavigator* nav = navigator();
    if (!nav || !m_deps.detailPage)
        return;
    // The callback runs when the page closes, perhaps after this screen is gone. The result is
    // ignored and everything is refreshed, since the detail may have changed anything the card
    // shows.
    QPointer<PendingMaintenanceScreen> self(this);
    nav->push(m_deps.detailPage(m.id), [self](const QVariant&) {
        if (self)
            QCoro::connect(self->refreshData(), self.data(), [] {});
    });
}

void PendingMaintenanceScreen::assignMaintenance(const Maintenance& m)
{
    PageNavigator* nav = navigator();
    if (!nav || !m_deps.assignmentPage)
        return;
    QPointer<PendingMaintenanceScreen> self(this);
    // A page closed without a result brings no bool, so the type is tested as well as the value.
    nav->push(m_deps.assignmentPage(m.id), [self](const QVariant& result) {
        // only a written assignment reloads; the caches stay
        if (self && result.metaType().id() == QMetaType::Bool && result.toBool())
            QCoro::connect(self->loadMaintenances(), self.data(), [] {});
    });
}

// ------------------------------------------------------------------- views

QRect PendingMaintenanceScreen::menuRect(const QRect& card) { return QRect(card.right() - 40, card.top() + 8, 32, 32); }

void PendingMaintenanceScreen::paintCard(QPainter* p, const QRect& card, const Maintenance& m) const
{
    // Null until the lookup has answered; the card then shows a loading text in place of the
    // building. The store's changed signal repaints it later.
    const Elevator* e = m_store->elevator(m.elevatorId);
    const QColor color = pmStatusColor(m);
    // The painter goes on to the next card, so font, hints and pen must not leak. The method has
    // no early return, and each save() meets its restore().
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setFont(AppTypography::bodyMedium().font());
    // Half a pixel inwards on every side, so that a one pixel line falls on whole pixels and stays
    // inside the card.
    CardPaint::outlined(p, QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), isDesktop() ? 12 : 16, AppColors::withOpacity(color, 30),
                        QColor());
    const QRect tile(card.left() + 14, card.top() + 14, isDesktop() ? 36 : 44, isDesktop() ? 36 : 44);
    QPainterPath tilePath;
    tilePath.addRoundedRect(QRectF(tile), 10, 10);
    p->fillPath(tilePath, AppColors::withOpacity(color, 15));
    const int iconSize = isDesktop() ? 20 : 24;
    // The +1 evens out that QRect::center() rounds down for even sizes. A 36 wide tile at x 14
    // covers 14 to 49 with its centre at 31; the 20 wide icon starts at 31 - 10 + 1 = 22 and ends
    // at 41, which leaves 8 pixels on both sides.
    p->drawPixmap(QRect(tile.center().x() - iconSize / 2 + 1, tile.center().y() - iconSize / 2 + 1, iconSize, iconSize),
                  AppIcons::pixmap(pmStatusIcon(m), color, iconSize));
    // The same rectangle takes the taps, so the dots and their touch area move together. For a
    // card at 0,0 that is 300 wide, right() is 299 and the square covers x 259 to 290 and y 8 to
    // 39.
    const QRect dots = menuRect(card);
    p->drawPixmap(QRect(dots.center().x() - 10, dots.center().y() - 10, 20, 20),
                  AppIcons::pixmap(QStringLiteral("more_vert"), color, 20));
    const QString date = m.date.toString(QStringLiteral("dd.MM.yyyy"));
    if (isDesktop()) {
        const int x = card.left() + 14;
        const int w = card.width() - 28;
        // The returned y is where the description below begins, so a change to the rows shifts it
        // along.
        const int y = CardPaint::rows(
            p, x, tile.bottom() + 10, w,
            {{.text = e ? e->buildingName : QStringLiteral("Yükleniyor..."), .color = Shades::grey850, .pixelSize = 16,
              .weight = QFont::DemiBold, .height = 22, .advance = 24},
             {.text = e ? e->name : QString(), .color = Shades::grey600, .pixelSize = 13, .height = 18, .advance = 20,
              .optional = true},
             {.icon = QStringLiteral("calendar_today"), .text = date, .color = Shades::grey700, .height = 18, .advance = 20},
             {.icon = QStringLiteral("person"), .text = PMR::technicianText(m), .color = Shades::grey700, .height = 18,
              .advance = 22}});
        // The height runs to 8 pixels above the card's bottom. Should the rows use up the card,
        // max keeps it at 0 instead of negative.
        if (m.description && !m.description->isEmpty())
            CardPaint::text(p, QRect(x, y, w, std::max(0, card.bottom() - 8 - y)), *m.description, Shades::grey600, 12,
                            QFont::Normal, 2);
    } else {
        const int x = tile.right() + 14;
        // The text ends 6 pixels before the dots. On a 300 wide card at x 0 the 44 wide tile ends
        // at 57, so x is 71, the dots start at 259 and 182 pixels remain.
        const int w = dots.left() - 6 - x;
        QString building = QStringLiteral("Yapı: ") + (e ? e->buildingName : QStringLiteral("Yükleniyor..."));
        if (e && !e->name.isEmpty())
            building += QStringLiteral(" - ") + e->name;
        const int y = CardPaint::rows(
            p, x, card.top() + 12, w,
            {{.text = PMR::shortTitle(m), .color = Shades::grey850, .pixelSize = 15, .weight = QFont::DemiBold, .advance = 22},
             {.icon = QStringLiteral("calendar_today"), .text = date, .color = Shades::grey700, .height = 18, .advance = 20},
             {.icon = QStringLiteral("apartment"), .text = building, .color = Shades::grey700, .height = 18, .advance = 20},
             {.icon = QStringLiteral("person"), .text = QStringLiteral("Teknisyen: ") + PMR::technicianText(m),
              .color = Shades::grey700, .height = 18, .advance = 24}});
        // Below the tile and the dots there is room again, so the description starts at the card's
        // own margin and not at x.
        if (m.description && !m.description->isEmpty())
            CardPaint::text(p, QRect(card.left() + 14, y, card.width() - 28, std::max(0, card.bottom() - 8 - y)),
                            QStringLiteral("Açıklama: ") + *m.description, Shades::grey700, 12, QFont::Normal, 3);
    }
    p->restore();
}

void PendingMaintenanceScreen::buildDesktop()
{
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(m_list);

    const ListFilterControl district = m_views->control(m_district);
    const ListFilterControl status = m_views->control(m_status);
    district.control->setCursor(Qt::PointingHandCursor);
    status.control->setCursor(Qt::PointingHandCursor);
    // The dates are no declared choice, so this box and its clear button are made by hand and
    // filled in fillControls.
    m_dateBox = maintenanceDateBox(QStringLiteral("dateFilter"), [this] { showDateRangeDialog(); });
    m_dateClear = new QToolButton;
    m_dateClear->setObjectName(QStringLiteral("dateClear"));
    m_dateClear->setAutoRaise(true);
    m_dateClear->setCursor(Qt::PointingHandCursor);
    m_dateClear->setIcon(AppIcons::icon(QStringLiteral("clear"), AppColors::primary, 18));
    connect(m_dateClear, &QToolButton::clicked, this, [this] { applyDates(std::nullopt, std::nullopt); });
    // One filter control takes one widget, so the box and the clear button share a row.
    auto* dateRow = new QWidget;
    auto* dateLine = Box::row(dateRow, {0, 0, 0, 0}, 4);
    dateLine->addWidget(m_dateBox, 1);
    dateLine->addWidget(m_dateClear);
    m_list->setFilters({district, status, {QStringLiteral("calendar_today"), QStringLiteral("Tarih Aralığı"), dateRow}});
    auto* excel = new QPushButton(AppIcons::icon(QStringLiteral("download"), AppColors::primary, 18),
                                  QStringLiteral("Excel İndir"));
    excel->setObjectName(QStringLiteral("excelButton"));
    excel->setCursor(Qt::PointingHandCursor);
    excel->setStyleSheet(QStringLiteral("QPushButton { color: #97001F; border: 1px solid #97001F; border-radius: 8px; "
                                        "padding: 6px 12px; background: white; }"));
    // Hands the task back instead of starting it unobserved as the menu does, so the button has
    // the request to wait on.
    startsRequest(excel, [this] { return exportToExcel(); });
    m_list->addPanelTool(excel);
}

void PendingMaintenanceScreen::buildSmallScreen()
{
    const QList<MenuEntry> menu =
        AppBarHelper::buildCommonMenuItems({.showRefresh = true, .showResetFilters = true, .showExport = true});
    auto* appBar = new AppBarWithActions({.title = QStringLiteral("Bekleyen Bakımlar"),
                                          .showBackButton = true,
                                          .menuItems = menu,
                                          .onMenuItemSelected = [this](const QString& key) { handleMenuAction(key); }});
    // headerFilterButton fills in the badge pointer, so it has to run before bindFilterBadge uses
    // it.
    QLabel* badge = nullptr;
    QToolButton* filter = headerFilterButton([this] { showFilterDialog(); }, &badge);
    m_views->bindFilterBadge(badge, [this] { return PMR::activeFilterCount(m_filters); });
    m_list->addMobileSearchTool(filter);

    m_chips = new HeaderChips;
    // Each chip's action removes just its own filter, by the same methods that set it, so the list
    // loads again.
    m_chips->add(QStringLiteral("districtChip"), QStringLiteral("location_city"), [this] { chooseDistrict(std::nullopt); });
    m_chips->add(QStringLiteral("statusChip"), QStringLiteral("info"), [this] { chooseStatus(std::nullopt); });
    m_chips->add(QStringLiteral("dateChip"), QStringLiteral("date_range"), [this] { applyDates(std::nullopt, std::nullopt); });
    m_list->addMobileHeaderRow(m_chips);


    // the shown list can be pulled, not the empty state
    PullToRefresh::Options pull;
    pull.run = [this] { return refreshData(); };
    new PullToRefresh(m_views->mobileList(), pull);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, m_list));
}

// The controls that are not declared values: the date box, the badge and the chips.
void PendingMaintenanceScreen::fillControls()
{
    // Each form creates only its own widgets: the date box exists on the desktop and the chips on
    // the small screen, so neither branch may touch the other's.
    if (isDesktop()) {
        bool placeholder = false;
        // dateBoxText also reports whether the text is only the placeholder. The clear button is
        // hidden in that case, as there are no dates to remove.
        m_dateBox->setItemText(0, PMR::dateBoxText(m_filters, &placeholder));
        m_dateBox->setProperty("placeholder", placeholder);
        m_dateClear->setVisible(!placeholder);
    } else {
        // The text is put together even when the chip is hidden, hence value_or: reading an empty
        // optional directly would be undefined behaviour.
        m_chips->setChip(QStringLiteral("districtChip"), m_filters.district.has_value(),
                         QStringLiteral("İlçe: ") + m_filters.district.value_or(QString()));
        m_chips->setChip(QStringLiteral("statusChip"), m_filters.status.has_value(),
                         QStringLiteral("Durum: ") + PMR::statusLabel(m_filters.status.value_or(QString())));
        // The chip needs both ends; with only a start date it stays hidden and gets an empty text.
        const bool both = m_filters.startDate && m_filters.endDate;
        m_chips->setChip(QStringLiteral("dateChip"), both, both ? PMR::dateBoxText(m_filters) : QString());
    }
}

// ----------------------------------------------------------------- dialogs

MaintenanceDates PendingMaintenanceScreen::dialogDates()
{
    const QDate today = FirmTime::dateOf(now());
    // The range reaches 365 days ahead, not a calendar year: 1 January 2025 gives 1 January 2026,
    // but 1 January 2024 gives 31 December 2024. The chosen dates come back through setDates,
    // which also starts the load.
    return maintenanceDatesOf(m_filters.startDate, m_filters.endDate, today, today.addDays(365),
                              [this](const auto& start, const auto& end) { setDates(start, end); });
}

AppDialog* PendingMaintenanceScreen::showDateRangeDialog() { return openMaintenanceDateRangeDialog(this, dialogDates(), {}); }

AppDialog* PendingMaintenanceScreen::showFilterDialog()
{
    QList<std::pair<QString, QString>> districts;
    // A district has no code of its own: the name is both the value and the label.
    for (const QString& d : PMR::kDistricts)
        districts.append({d, d});
    return openMaintenanceFilterDialog(
        this, QStringLiteral("pendingFilterDialog"),
        {{QStringLiteral("İlçe"), QStringLiteral("districtChoice"), QStringLiteral("İlçe Seçin"), districts, m_filters.district},
         {QStringLiteral("Durum"), QStringLiteral("statusChoice"), QStringLiteral("Durum Seçin"),
          {{QStringLiteral("PENDING"), PMR::statusLabel(QStringLiteral("PENDING"))},
           {QStringLiteral("ASSIGNED"), PMR::statusLabel(QStringLiteral("ASSIGNED"))}},
          m_filters.status}},
        dialogDates(), [this](const QList<std::optional<QString>>& chosen) {
            // The answers come in the order of the choices above, district first and status
            // second, so a new choice in between shifts the indices. Writing the fields directly
            // starts no load; chooseDistrict and chooseStatus would each start one, while here
            // setDates from dialogDates does the loading.
            m_filters.district = chosen[0];
            m_filters.status = chosen[1];
        });
}
