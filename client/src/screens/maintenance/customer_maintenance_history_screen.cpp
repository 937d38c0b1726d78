/*
 * Shows one customer's maintenance history as a single column of painted cards, newest first, with
 * a search field, a date range chip and pull to refresh. Search text, dates, loading and failure
 * come together in redraw(), which starts fetch() when nothing is loaded, pending or failed, then
 * passes the filtered rows to the model and sets the list's state. fetch() and refreshData() share
 * a generation counter, so an answer from before a refresh is dropped. Building and elevator names
 * are looked up separately: painting a card requests its elevator, and the answer is cached and
 * triggers a repaint. After a wait, the coroutines check that the screen still exists before
 * touching its members.
 */
#include "screens/maintenance/customer_maintenance_history_screen.h"
#include "screens/maintenance/maintenance_detail_rules.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/card_grid.h"
#include "layouts/icon_widgets.h"
#include "components/list_screen.h"
#include "layouts/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "screens/maintenance/maintenance_date_tiles.h"
#include "services/customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "theme/shades.h"
#include "utils/async_sleep.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The switch has no default label, so a compiler's switch warning can point out a status added
// later; a value outside the listed ones falls through to the "build" icon.
QString cmhStatusIcon(MaintenanceStatus s)
{
    switch (s) {
    case MaintenanceStatus::PENDING: return QStringLiteral("schedule");
    case MaintenanceStatus::ASSIGNED: return QStringLiteral("assignment_ind");
    case MaintenanceStatus::IN_PROGRESS: return QStringLiteral("engineering");
    case MaintenanceStatus::PAUSED: return QStringLiteral("pause_circle_filled");
    case MaintenanceStatus::COMPLETED: return QStringLiteral("check_circle");
    case MaintenanceStatus::CANCELLED: return QStringLiteral("cancel");
    }
    return QStringLiteral("build");
}

// One line of text cut to the width, or up to `lines` wrapped lines.
int cmhText(QPainter* p, const QRect& r, const QString& text, const QColor& color, int px, int weight, int lines = 1)
{
    QFont f = AppTypography::bodyMedium().font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    p->setFont(f);
    p->setPen(color);
    const QFontMetrics fm(f);
    // The height of r is ignored: the box is as tall as `lines` lines of this font, which is why
    // callers may pass a height of 0.
    const QRect box(r.left(), r.top(), r.width(), fm.height() * lines);
    QString shown = text;
    // Wrapping leaves unused space at line ends, so multi-line text is elided to slightly less
    // than the full width of its lines. With a width of 300, 3 lines and an average character of 6
    // pixels, that is 900 - 24 = 876.
    if (lines == 1 || fm.boundingRect(box, Qt::TextWordWrap, text).height() > box.height())
        shown = lines == 1 ? fm.elidedText(text, Qt::ElideRight, r.width())
                           : fm.elidedText(text, Qt::ElideRight, r.width() * lines - fm.averageCharWidth() * 4);
    p->drawText(box, int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), shown);
    // The height of the text as drawn, not of the box, so a short description leaves more room for
    // what the caller puts below it.
    return fm.boundingRect(box, Qt::TextWordWrap, shown).height();
}

} // namespace

CustomerMaintenanceHistoryScreen::CustomerMaintenanceHistoryScreen(QString customerId,
                                                                   CustomerMaintenanceHistoryDeps deps,
                                                                   const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_customerId(std::move(customerId)), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("customerMaintenanceHistoryScreen"));
    ListScreenView::Options o;
    o.desktop = false;
    o.mobileSearchHint = QStringLiteral("Bakım Ara...");
    o.mobileHeaderHeight = 80;
    // Searching filters records already in memory and sends no request, so there is no need to
    // wait for a pause in typing.
    o.searchDebounce = std::chrono::milliseconds(0);
    o.mobileEmpty = QStringLiteral("Bakım kaydı bulunamadı");
    o.mobileEmptyIcon = QStringLiteral("engineering_outlined");
    m_list = new ListScreenView(std::move(o));
    connect(m_list, &ListScreenView::searchChanged, this, [this](const QString& t) { setSearch(t); });

    auto* range = new QToolButton;
    range->setObjectName(QStringLiteral("dateRangeButton"));
    range->setCursor(Qt::PointingHandCursor);
    range->setFixedSize(44, 44);
    range->setIcon(AppIcons::icon(QStringLiteral("date_range"), AppColors::white, 22));
    range->setIconSize(QSize(22, 22));
    range->setToolTip(QStringLiteral("Tarih aralığı seç"));
    range->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255,255,255,38); border-radius: 12px; border: none; }"));
    connect(range, &QToolButton::clicked, this, [this] { selectDateRange(); });
    m_list->addMobileSearchTool(range);

    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("rangeChip"));
    chip->setStyleSheet(QStringLiteral("#rangeChip { background: rgba(255,255,255,26); border-radius: 12px; }"));
    auto* chipLine = Box::row(chip, {10, 4, 6, 4}, 6);
    chipLine->addWidget(new IconView(QStringLiteral("calendar_today"), AppColors::white, 14));
    m_chipText = AppTypography::bodySmall().withColor(AppColors::white).label(QString());
    chipLine->addWidget(m_chipText, 1);
    auto* close = new IconButton(QStringLiteral("close"), AppColors::white, QString(), 14);
    close->setObjectName(QStringLiteral("chipClose"));
    // Passing no dates clears the range, and the redraw that follows hides the chip.
    connect(close, &IconButton::clicked, this, [this] { setDateRange(std::nullopt, std::nullopt); });
    chipLine->addWidget(close);
    auto* chipRow = new QWidget;
    chipRow->setAttribute(Qt::WA_TranslucentBackground);
    auto* rowLine = Box::row(chipRow, {0, 0, 0, 0});
    rowLine->addWidget(chip);
    // The stretch takes the spare width, so the chip stays as wide as its content.
    rowLine->addStretch(1);
    m_chip = chip;
    chip->hide();
    m_list->addMobileHeaderRow(chipRow);

    auto* loading = new QWidget;
    auto* loadingLine = new QVBoxLayout(loading);
    loadingLine->addWidget(new LoadingIndicator(30), 0, Qt::AlignCenter);
    m_list->setMobileLoadingView(loading);

    m_model = new RowCardModel<Maintenance>([](const Maintenance& m) { return m.id; }, this);
    m_cards = new CardGridView({.cardHeight = 132, .columns = 1, .wideColumns = 1, .gap = 12}, m_model);
    m_cards->setObjectName(QStringLiteral("customerHistoryList"));
    // Runs whenever a card is painted, so it must stay cheap. Requesting the elevator here means
    // that only cards that get drawn cause a lookup; requestElevator() filters out the repeats.
    m_cards->setCardPainter([this](QPainter* p, const QRect& card, int row, bool) {
        const Maintenance* m = m_model->rowAt(row);
        if (!m)
            return;
        requestElevator(m->elevatorId);
        // An elevator that is not cached yet gives an empty value, and the building line then
        // shows "Yükleniyor...".
        const auto cached = m_elevatorCache.value(m->elevatorId);
        const QColor color = MaintenanceDetailRules::statusOf(m->status).color;
        // Paired with the restore() at the end, so this card's pen, font and render hint don't
        // carry over to whatever is painted next. The early return above comes before the save.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        // The half-pixel inset puts the centre of the 1-pixel pen in the middle of a pixel, which
        // keeps the straight edges sharp and inside the card.
        frame.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p->setPen(QPen(AppColors::withOpacity(color, 30), 1));
        p->drawPath(frame);
        const QRect tile(card.left() + 12, card.top() + 12, 40, 40);
        QPainterPath tilePath;
        tilePath.addRoundedRect(QRectF(tile), 8, 8);
        p->fillPath(tilePath, AppColors::withOpacity(AppColors::primary, 10));
        p->drawPixmap(QRect(tile.left() + 9, tile.top() + 9, 22, 22), AppIcons::pixmap(QStringLiteral("build"), AppColors::primary, 22));
        const QRect status(card.right() - 48, card.top() + 12, 36, 36);
        QPainterPath statusPath;
        statusPath.addRoundedRect(QRectF(status), 8, 8);
        p->fillPath(statusPath, AppColors::withOpacity(color, 15));
        p->drawPixmap(QRect(status.left() + 8, status.top() + 8, 20, 20), AppIcons::pixmap(cmhStatusIcon(m->status), color, 20));
        const int x = tile.right() + 12;
        // Text gets the space between the two tiles. For a card at left 0 and 360 wide, x is 51 +
        // 12 = 63, the status tile starts at 359 - 48 = 311, and w is 311 - 8 - 63 = 240.
        const int w = status.left() - 8 - x;
        cmhText(p, QRect(x, card.top() + 10, w, 20), QStringLiteral("Bakım #") + m->id.left(8), Shades::grey850, 15, 600);
        p->drawPixmap(QRect(x, card.top() + 35, 13, 13), AppIcons::pixmap(QStringLiteral("calendar_today"), Shades::grey700, 13));
        cmhText(p, QRect(x + 18, card.top() + 33, w - 18, 18), m->date.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                Shades::grey700, 12, 400);
        QString building = QStringLiteral("Yapı: ") + (cached ? cached->buildingName : QStringLiteral("Yükleniyor..."));
        if (cached && !cached->name.isEmpty())
            building += QStringLiteral(" - ") + cached->name;
        p->drawPixmap(QRect(x, card.top() + 55, 13, 13), AppIcons::pixmap(QStringLiteral("apartment"), Shades::grey700, 13));
        cmhText(p, QRect(x + 18, card.top() + 53, w - 18, 18), building, Shades::grey700, 12, 400);
        // Description and notes share what is left of the fixed card height. With the card's top
        // at 0, its bottom is 131: a description 15 pixels high moves y to 78 + 15 + 2 = 95,
        // leaving (131 - 95) / 16 = 2 lines for the notes. One 45 pixels high moves y to 125, past
        // the limit of 121, and the notes are left out.
        int y = card.top() + 78;
        const int fullW = card.width() - 24;
        if (m->description && !m->description->isEmpty())
            y += cmhText(p, QRect(card.left() + 12, y, fullW, 0), QStringLiteral("Açıklama: ") + *m->description,
                         Shades::grey700, 12, 400, 3) + 2;
        if (m->notes && !m->notes->isEmpty() && y < card.bottom() - 10)
            cmhText(p, QRect(card.left() + 12, y, fullW, 0), QStringLiteral("Not: ") + *m->notes, Shades::grey700, 12, 400,
                    std::clamp((card.bottom() - y) / 16, 1, 3));
        p->restore();
    });
    // Does nothing when the row is gone, no detailPage was supplied or there is no navigator.
    connect(m_cards, &CardGridView::cardClicked, this, [this](int row) {
        const Maintenance* m = m_model->rowAt(row);
        if (!m || !m_deps.detailPage)
            return;
        if (PageNavigator* nav = pages())
            nav->push(m_deps.detailPage(m->id));
    });
    m_list->setMobileList(m_cards);
    // the shown cards can be pulled, not the empty view
    PullToRefresh::Options pull;
    // This task ends after the short pause in refreshData() and does not wait for the new fetch;
    // from then on the list's own loading state shows the progress.
    pull.run = [this] { return refreshData(); };
    new PullToRefresh(m_cards, pull);

    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(new StandardAppBar(QStringLiteral("Bakım Geçmişi")), m_list));
    // Must stay last: redraw() uses the model, the list view and the chip created above, and it
    // can start the first fetch.
    redraw();
}

CustomerMaintenanceHistoryScreen::~CustomerMaintenanceHistoryScreen() = default;

QList<Maintenance> CustomerMaintenanceHistoryScreen::shownMaintenances() const
{
    if (!m_maintenances)
        return {};
    // Sorting works on a copy, so m_maintenances keeps the order it arrived in. The stable sort
    // keeps that order for records with equal dates.
    QList<Maintenance> list = *m_maintenances;
    std::stable_sort(list.begin(), list.end(), [](const Maintenance& a, const Maintenance& b) { return a.date > b.date; });
    QList<Maintenance> out;
    const QString q = m_searchText.toLower();
    for (const Maintenance& m : list) {
        if (m_startDate && m_endDate) {
            const QDateTime start = FirmTime::wallTime(*m_startDate, QTime(0, 0));
            // Adding a day's seconds makes the end date count as a whole day: a range of 3 to 5
            // March reaches up to 6 March 00:00, and equal start and end dates select that one
            // day.
            const QDateTime end = FirmTime::wallTime(*m_endDate, QTime(0, 0)).addSecs(86400);
            if (!(m.date > start && m.date < end))
                continue;
        }
        // Only the technician's name and the notes are searched, not the description, id or
        // building shown on the card. A record with neither field drops out as soon as there is
        // search text.
        if (!q.isEmpty()) {
            const bool name = m.technicianName && m.technicianName->toLower().contains(q);
            const bool notes = m.notes && m.notes->toLower().contains(q);
            if (!name && !notes)
                continue;
        }
        out.append(m);
    }
    return out;
}

void CustomerMaintenanceHistoryScreen::setSearch(const QString& text)
{
    m_searchText = text;
    redraw();
}

// A single date counts as no range and also removes a range set earlier, so the filter and the
// chip never meet a half-filled pair.
void CustomerMaintenanceHistoryScreen::setDateRange(std::optional<QDate> start, std::optional<QDate> end)
{
    // both or none
    if (start && end) {
        m_startDate = start;
        m_endDate = end;
    } else {
        m_startDate.reset();
        m_endDate.reset();
    }
    redraw();
}

// The chosen dates arrive through the callback, which filters and redraws; the returned pointer is
// just a handle to the open dialog.
AppDialog* CustomerMaintenanceHistoryScreen::selectDateRange()
{
    const QDate today = FirmTime::today();
    // The dialog is the screen's child: it goes with it.
    return openMaintenanceDateRangeDialog(
        this, {m_startDate, m_endDate, today, today, [this](auto start, auto end) { setDateRange(start, end); }},
        {.title = QStringLiteral("Tarih aralığı seç"), .name = QStringLiteral("customerRangeDialog"), .width = 360,
         .needsBoth = true});
}

void CustomerMaintenanceHistoryScreen::requestElevator(const QString& id)
{
    // Called on every card paint, so repeats must end here: m_elevatorCache holds the answered ids
    // and m_asked those still in flight.
    if (id.isEmpty() || m_elevatorCache.contains(id) || m_asked.contains(id) || !m_deps.elevators)
        return;
    // Marked before the load starts, because loadElevator() removes the mark when it finishes; the
    // other order could leave an id marked for good and block later lookups.
    m_asked.insert(id);
    QCoro::connect(loadElevator(id), this, [] {});
}

// The id is taken by value because the caller passes a reference into a model row, and the rows
// can be replaced while the lookup is waiting.
OwnedTask<void> CustomerMaintenanceHistoryScreen::loadElevator(QString id)
{
    QPointer<CustomerMaintenanceHistoryScreen> self(this);
    std::optional<Elevator> elevator;
    try {
        elevator = co_await m_deps.elevators->getElevator(id);
    } catch (const std::exception& e) {
        // the card keeps "Yükleniyor..."; nothing is stored, so a later drawing asks again
        Logger::error(QStringLiteral("Error fetching elevator details: ") + Logger::errorText(e));
    }
    if (!self)
        co_return;
    // Unmarked on success and failure alike, which is what allows another attempt after an error.
    m_asked.remove(id);
    if (elevator) {
        m_elevatorCache.insert(id, elevator);
        // Only a success repaints. Repainting after a failure would request the same elevator
        // again at once and could loop for as long as the service fails.
        m_cards->viewport()->update();
    }
}

OwnedTask<void> CustomerMaintenanceHistoryScreen::fetch()
{
    QPointer<CustomerMaintenanceHistoryScreen> self(this);
    // Identifies this request. If it is number 4, a refresh moves the counter to 5 and the next
    // fetch to 6, so the late answer to 4 no longer matches and is ignored.
    const quint64 generation = ++m_generation;
    // Set before the wait, so a redraw caused by typing or a date change meanwhile doesn't send a
    // second request.
    m_fetching = true;
    m_failure.reset();
    ++m_fetches;
    // Results stay in locals until the check below, since the screen may be destroyed during the
    // wait and its members can't be written before that is ruled out.
    std::optional<QList<Maintenance>> list;
    std::optional<QString> failure;
    try {
        list = co_await m_deps.customers->getCustomerMaintenanceHistory(m_customerId);
    } catch (const std::exception& e) {
        failure = Logger::errorText(e);
        Logger::error(QStringLiteral("CustomerMaintenanceHistoryScreen - Error: ") + *failure);
    }
    // An outdated request also leaves m_fetching alone, as the flag may by now belong to a newer
    // one.
    if (!self || generation != m_generation)
        co_return;
    m_fetching = false;
    if (list && !m_maintenances)
        m_maintenances = std::move(list);
    // Empty after a success. After an error it keeps redraw() from requesting again on each call,
    // until refreshData() clears it.
    m_failure = failure;
    redraw();
}

OwnedTask<void> CustomerMaintenanceHistoryScreen::refreshData()
{
    QPointer<CustomerMaintenanceHistoryScreen> self(this);
    // Set before the first redraw below, which therefore shows the loading state without fetching;
    // the request starts with the second redraw, once the flag is cleared.
    m_isLoading = true;
    m_maintenances.reset();
    m_failure.reset();
    // m_asked is kept, so lookups still in flight are not sent twice and their answers go into the
    // emptied cache.
    m_elevatorCache.clear();
    // Disowns a fetch still in flight. As that fetch will return without resetting m_fetching, the
    // flag is cleared here; otherwise the redraw after the pause would not start a new one.
    ++m_generation;
    m_fetching = false;
    redraw();
    co_await Async::sleep(std::chrono::milliseconds(300));
    if (!self)
        co_return;
    m_isLoading = false;
    redraw();
}

void CustomerMaintenanceHistoryScreen::redraw()
{
    // the list is fetched when it is first drawn, and again after a refresh
    if (!m_isLoading && !m_maintenances && !m_fetching && !m_failure)
        QCoro::connect(fetch(), this, [] {});
    const QList<Maintenance> shown = shownMaintenances();
    m_model->setRows(shown);
    ListScreenView::State state;
    state.loading = m_isLoading || m_fetching;
    // Counts the rows left after filtering, not those loaded: with 12 loaded and 3 matching it is
    // 3, and a search without matches reports 0 just as an empty history does.
    state.total = static_cast<int>(shown.size());
    state.shown = state.total;
    m_list->setState(state);
    // A failed fetch leaves no records and so no rows, which is why the error is written into the
    // empty view's text.
    if (m_failure && !state.loading) {
        m_list->mobileEmptyText()->setText(QStringLiteral("Hata: ") + *m_failure);
        m_list->mobileEmptyIcon()->hide();
    } else if (m_list->mobileEmptyIcon()) {
        m_list->mobileEmptyIcon()->show();
    }
    const bool ranged = m_startDate && m_endDate;
    if (ranged)
        m_chipText->setText(m_startDate->toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" - ") +
                            m_endDate->toString(QStringLiteral("dd.MM.yyyy")));
    m_chip->setVisible(ranged);
}
