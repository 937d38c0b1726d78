/*
 * Shows the notification feed page by page, with search, filters and sorting, as a table or grid
 * on the desktop and as cards on a small screen. A changed filter goes into m_currentFilter and
 * starts loadActivities(), which reads the first page again; reaching the end of the list runs
 * loadMoreActivities(). Both put their rows into m_activities, sort them locally and end in
 * redraw(), which copies the whole state into the models and controls. Tickets from m_loads decide
 * which answer still counts when loads overlap. On the desktop the view state is also kept in the
 * navigation entry and is read back before the first load.
 */
#include "screens/home/recent_activities_screen.h"

#include "layouts/box_layouts.h"
#include "components/filter_widgets.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "screens/home/activity_cards.h"
#include "screens/home/activity_filter_dialog.h"
#include "screens/home/notification_detail_dialog.h"
#include "services/manager_notification_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kFeedLoadFailure = QStringLiteral("Bildirimler yüklenirken bir hata oluştu.");
constexpr int kFeedFailureSnackMs = 3000;

// Turns a combo box row into a filter value. The "all" rows carry an empty QVariant and so give no
// value, which means no filter; feedValueOf() is the way back when the boxes are filled.
std::optional<QString> feedChoiceOf(const QComboBox* box, int index)
{
    const QVariant value = box->itemData(index);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

QVariant feedValueOf(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }

ListScreenView::Options feedListOptions(bool desktop)
{
    ListScreenView::Options o;
    o.desktop = desktop;
    o.searchHint = QStringLiteral("Bildirim ara (Başlık, Mesaj)...");
    o.icon = QStringLiteral("notifications");
    o.title = QStringLiteral("Bildirimler");
    o.countText = [](int count) { return QStringLiteral("%1 Bildirim").arg(count); };
    // The second number is ignored: the feed gives no total, and redraw() passes the count of
    // loaded rows for both.
    o.loadingText = [](int shown, int) { return QStringLiteral("%1 bildirim yüklendi").arg(shown); };
    o.empty = {QStringLiteral("notifications_none"), QStringLiteral("Bildirim Bulunamadı"),
               QStringLiteral("Arama kriterlerinize uygun bildirim bulunamadı.")};
    // The next page comes when the list stands at its very end.
    o.pagingDistance = 0;
    o.mobileSearchHint = QStringLiteral("İşlem Ara...");
    o.mobileEmpty = QStringLiteral("Henüz bildirim bulunmamaktadır");
    o.mobileEmptyFiltered = QStringLiteral("Filtrelere uygun bildirim bulunamadı");
    return o;
}

} // namespace

RecentActivitiesScreen::RecentActivitiesScreen(ManagerNotificationService& feed, const ScreenContext& context,
                                               QWidget* parent)
    : RecentActivitiesScreen(feed, context, Options{}, parent)
{
}

RecentActivitiesScreen::RecentActivitiesScreen(ManagerNotificationService& feed, const ScreenContext& context,
                                               Options options, QWidget* parent)
    : Screen(context, parent), m_feed(feed), m_options(std::move(options))
{
    setObjectName(QStringLiteral("recentActivitiesScreen"));
    // Filled in before showFilterDialog() can hand the clock on, so the dialog gets a usable one
    // even with default options.
    if (!m_options.clock)
        m_options.clock = systemClock();
    ListScreenView::Options list = feedListOptions(isDesktop());
    list.searchDebounce = m_options.searchDebounce;
    m_list = new ListScreenView(std::move(list));
    // Either branch creates just the widgets of its own form; the others stay null, and redraw()
    // relies on the same isDesktop() test to keep away from them.
    if (isDesktop())
        buildDesktop();
    else
        buildSmallScreen();
    // The view reports a search once typing has paused for the debounce time; the other signals
    // act at once.
    connect(m_list, &ListScreenView::searchChanged, this, &RecentActivitiesScreen::searchSettled);
    // The load is a coroutine. Tying it to this screen lets it run without anyone waiting here for
    // its result.
    connect(m_list, &ListScreenView::nearEnd, this, [this] { QCoro::connect(loadMoreActivities(), this, [] {}); });
    connect(m_list, &ListScreenView::refreshRequested, this, [this] { QCoro::connect(onRefresh(), this, [] {}); });
    connect(m_list, &ListScreenView::resetRequested, this, [this] { QCoro::connect(resetFilters(), this, [] {}); });
    connect(m_list, &ListScreenView::modeRequested, this,
            [this](ListScreenView::Mode mode) { setListView(mode != ListScreenView::Mode::grid); });

    // The order matters from here on: the state needs its bindings before it can be restored, and
    // it has to be restored before the load, so that the first read already uses the saved filters
    // instead of being followed by a second one.
    bindViewState();
    m_feed.clearCache();
    restoreStateFromNavigation();
    startLoad();
    // Connected after the restoring, so that putting the saved text back does not count as typing.
    // The small screen keeps no navigation state and needs none of this.
    if (isDesktop()) {
        // Every keystroke and caret move is kept in the entry, as it is typed.
        connect(m_list->searchField(), &QLineEdit::textChanged, this, [this] { saveStateToNavigation(); });
        connect(m_list->searchField(), &QLineEdit::cursorPositionChanged, this, [this] { saveStateToNavigation(); });
    }
    redraw();
}

RecentActivitiesScreen::~RecentActivitiesScreen() = default;

// ---------------------------------------------------------------- loading

void RecentActivitiesScreen::startLoad() { QCoro::connect(loadActivities(), this, [] {}); }

bool RecentActivitiesScreen::keepsRow(const ManagerActivityItem& item) const
{
    // Block entries never reach the feed, also under the "Blok" choice,
    // which so shows the empty state.
    return item.entityType != QLatin1String("block");
}

OwnedTask<void> RecentActivitiesScreen::loadActivities()
{
    // A newer load supersedes a running one: only the newest filter's rows are shown.
    QPointer<RecentActivitiesScreen> self(this);
    // From here on the ticket of an earlier load is no longer current, so its answer is dropped
    // when it arrives.
    const LoadGate::Ticket ticket = m_loads.begin();
    // The old rows go before the read, not after it: they belong to the former filter, and
    // redraw() then shows a first load instead of a list being extended.
    m_offset = 0;
    m_activities.clear();
    redraw();
    try {
        // The filter is copied because the user can change m_currentFilter while the read is
        // suspended.
        const ActivityFilter filter = m_currentFilter;
        const QList<ManagerActivityItem> rows = co_await m_feed.readFilteredActivities(kPageSize, 0, filter);
        // The screen may have been destroyed during the read, so self has to be tested before any
        // member is touched. A superseded load returns without ending its ticket or redrawing; the
        // newer load takes care of both.
        if (!self || !m_loads.isCurrent(ticket))
            co_return;
        QList<ManagerActivityItem> kept;
        for (const ManagerActivityItem& row : rows)
            if (keepsRow(row))
                kept.append(row);
        m_activities = kept;
        // The ticket ends before applySorting(), whose redraw() asks m_loads whether a load is
        // still running.
        m_loads.end(ticket);
        // A full page means there may be another. If the feed ends exactly on a page boundary, the
        // next read comes back empty and settles it.
        m_hasMore = rows.size() == kPageSize;
        // The offset counts the rows read, not the rows kept: a full page with 3 block entries
        // shows kPageSize - 3 rows, yet the next page starts at kPageSize. Counting the kept ones
        // would read 3 rows twice.
        m_offset = static_cast<int>(rows.size());
        applySorting();
    } catch (...) {
        // A failure of a superseded load is dropped silently, as its rows would have been.
        if (self && m_loads.isCurrent(ticket))
            loadFailed(ticket, QStringLiteral("Aktiviteler yüklenirken hata oluştu"), QStringLiteral("Yeniden Dene"));
    }
}

OwnedTask<void> RecentActivitiesScreen::loadMoreActivities()
{
    // The end of the list can be reported again while a page is on its way, and a second read from
    // the same offset would append its rows twice.
    if (m_loads.isLoading() || !m_hasMore)
        co_return;
    QPointer<RecentActivitiesScreen> self(this);
    const LoadGate::Ticket ticket = m_loads.begin();
    // Unlike the first load this keeps the rows, so the list stays visible and shows that it is
    // being extended.
    redraw();
    try {
        const ActivityFilter filter = m_currentFilter;
        const QList<ManagerActivityItem> rows = co_await m_feed.readFilteredActivities(kPageSize, m_offset, filter);
        // A filter changed in the meantime has started a new list, and the rows of this page must
        // not be appended to it.
        if (!self || !m_loads.isCurrent(ticket))
            co_return;
        if (rows.isEmpty()) {
            m_hasMore = false;
        } else {
            // The rows are put at the end here, but applySorting() then orders the whole list:
            // sorted by title, a new row can land between rows already shown.
            for (const ManagerActivityItem& row : rows)
                if (keepsRow(row))
                    m_activities.append(row);
            // As in the first load, dropped block entries count too: after a full page and one of
            // 5 rows the offset is kPageSize + 5.
            m_offset += static_cast<int>(rows.size());
            m_hasMore = rows.size() == kPageSize;
        }
        m_loads.end(ticket);
        applySorting();
    } catch (...) {
        if (self && m_loads.isCurrent(ticket))
            loadFailed(ticket, QStringLiteral("Daha fazla aktivite yüklenirken hata oluştu"), QStringLiteral("Yenile"));
    }
}

// Called while the failure is handled: it is logged, the feed stops asking for more and the
// snack offers the load again.
void RecentActivitiesScreen::loadFailed(LoadGate::Ticket ticket, const QString& log, const QString& action)
{
    // current_exception() gives the error only while a catch block is running, so this method has
    // to be called from inside one, as both loads do.
    Logger::error(log, std::current_exception());
    m_loads.end(ticket);
    // Without this, standing at the end of the list would start the failing read again and again.
    // The next successful first load sets the flag anew.
    m_hasMore = false;
    redraw();
    // The snack bar's action may be pressed after the screen is gone, hence the guarded pointer.
    // The action reads from the first page again, also when it was a later page that failed; until
    // then the rows loaded so far remain.
    QPointer<RecentActivitiesScreen> self(this);
    SnackBar::show(this, kFeedLoadFailure, SnackKind::error, kFeedFailureSnackMs,
                   SnackAction{action, [self] {
                                   if (self)
                                       self->startLoad();
                               }});
}

// The filter and the sorting stay as they are; just the rows are read again.
OwnedTask<void> RecentActivitiesScreen::onRefresh() { co_await loadActivities(); }

// The filter is taken by value, because a reference could outlive what it refers to once the
// coroutine is suspended.
OwnedTask<void> RecentActivitiesScreen::applyFilter(ActivityFilter filter)
{
    m_currentFilter = filter;
    redraw();
    saveStateToNavigation();
    co_await loadActivities();
}

OwnedTask<void> RecentActivitiesScreen::resetFilters()
{
    // A search still waiting for its debounce would otherwise arrive after the reset and bring the
    // old term back.
    m_list->cancelPendingSearch();
    m_currentFilter = ActivityFilter();
    m_list->setSearchText(QString());
    // Date in descending order, so the newest entry comes first.
    m_sortBy = ActivitySort::date;
    m_sortAscending = false;
    redraw();
    co_await loadActivities();
}

// ------------------------------------------------------------ sort, search

void RecentActivitiesScreen::applySorting()
{
    // Orders the rows loaded so far in place and redraws. It does not read, so both loads can
    // finish with it, and a change of sorting needs nothing else.
    const ActivitySort key = m_sortBy;
    const auto less = [key](const ManagerActivityItem& a, const ManagerActivityItem& b) {
        switch (key) {
        case ActivitySort::date:
            return a.createdAt < b.createdAt;
        case ActivitySort::title:
            return a.title < b.title;
        case ActivitySort::notificationType:
            return a.notificationType < b.notificationType;
        case ActivitySort::entityType:
            return a.entityType < b.entityType;
        }
        // A value outside the enumeration makes all rows equal, and the stable sort then leaves
        // the order as it is.
        return false;
    };
    // Descending swaps the arguments instead of negating the result: a negated less would call two
    // equal rows smaller than each other, which the sort does not allow. Rows with equal keys keep
    // their order in both directions.
    if (m_sortAscending)
        std::stable_sort(m_activities.begin(), m_activities.end(), less);
    else
        std::stable_sort(m_activities.begin(), m_activities.end(),
                         [&less](const ManagerActivityItem& a, const ManagerActivityItem& b) { return less(b, a); });
    redraw();
}

QString RecentActivitiesScreen::searchText() const { return m_list->searchText(); }

void RecentActivitiesScreen::setSearchText(const QString& text)
{
    // The field reports it, through the debounce.
    if (m_list->searchField())
        m_list->searchField()->setText(text);
    else if (m_list->searchBar())
        m_list->searchBar()->field()->setText(text);
}

void RecentActivitiesScreen::searchSettled(const QString& text)
{
    // An emptied field means no search term, not a search for an empty text. The navigation state
    // is not saved here, since on the desktop the typing itself has already done so.
    m_currentFilter.searchTerm = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    redraw();
    startLoad();
}

void RecentActivitiesScreen::clearSearch()
{
    // The pending search is cancelled and the empty one settled by hand, so the full list loads at
    // once instead of after the debounce.
    m_list->cancelPendingSearch();
    m_list->setSearchText(QString());
    searchSettled(QString());
}

// -------------------------------------------------------- filter controls

void RecentActivitiesScreen::chooseCategory(const std::optional<QString>& category)
{
    // The category is not part of m_currentFilter; it decides which types the type box offers. A
    // type chosen earlier survives if the new category contains it, and is cleared otherwise,
    // since the box could no longer show it.
    m_selectedCategory = category;
    if (category) {
        const ActivityLabels::Category* chosen = ActivityLabels::category(*category);
        // A key that no category answers to counts as containing nothing, so the type is cleared
        // then as well.
        if (m_currentFilter.notificationType && (!chosen || !chosen->contains(*m_currentFilter.notificationType)))
            m_currentFilter.notificationType = std::nullopt;
    } else {
        m_currentFilter.notificationType = std::nullopt;
    }
    redraw();
    saveStateToNavigation();
    startLoad();
}

void RecentActivitiesScreen::chooseNotificationType(const std::optional<QString>& type)
{
    // The clear flag is set exactly when nothing was chosen: the "all types" row gives an empty
    // type with clearNotificationType = true, a real type gives that type with false.
    m_currentFilter = m_currentFilter.copyWith({.notificationType = type, .clearNotificationType = !type});
    redraw();
    saveStateToNavigation();
    startLoad();
}

void RecentActivitiesScreen::chooseEntityType(const std::optional<QString>& entityType)
{
    // Same pattern as for the type: an empty choice has to be passed on as clearing.
    m_currentFilter = m_currentFilter.copyWith({.entityType = entityType, .clearEntityType = !entityType});
    redraw();
    saveStateToNavigation();
    startLoad();
}

void RecentActivitiesScreen::chooseSort(ActivitySort sort)
{
    // Sorting is local, so no load is started and the offset stays valid.
    m_sortBy = sort;
    applySorting();
}

void RecentActivitiesScreen::toggleSortDirection()
{
    m_sortAscending = !m_sortAscending;
    applySorting();
}

void RecentActivitiesScreen::setListView(bool listView)
{
    m_isListView = listView;
    redraw();
}

void RecentActivitiesScreen::showFilterDialog()
{
    QPointer<RecentActivitiesScreen> self(this);
    // Both callbacks go through the guarded pointer, as the dialog runs on its own after this
    // method has returned. They start the coroutines without waiting for them.
    auto* dialog = new ActivityFilterDialog(
        m_currentFilter,
        [self](const ActivityFilter& filter) {
            if (self)
                QCoro::connect(self->applyFilter(filter), self.data(), [] {});
        },
        [self] {
            if (self)
                QCoro::connect(self->resetFilters(), self.data(), [] {});
        },
        m_options.clock, this);
    dialog->openAndForget();
}

void RecentActivitiesScreen::openNotificationDetail(int index)
{
    // The index is a position in m_activities, which redraw() hands to the models in the same
    // order. The range test covers a click that arrives after a new load has emptied the list.
    if (index < 0 || index >= m_activities.size())
        return;
    // Saved once before the dialog opens and once more when it has finished. The detail leaves
    // before finished is emitted, so the feed's own state is the last one written.
    saveStateToNavigation();
    auto* dialog = new NotificationDetailDialog(m_activities[index].id, routes(), this);
    QPointer<RecentActivitiesScreen> self(this);
    connect(dialog, &QDialog::finished, this, [self] {
        if (self)
            self->saveStateToNavigation();
    });
    // open() returns at once, so the dialog deletes itself on closing; nothing here keeps a
    // pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void RecentActivitiesScreen::openGridActivity(int index)
{
    // The grid leaves for the detail's own route instead of opening the dialog, and therefore
    // needs the route provider.
    if (index < 0 || index >= m_activities.size() || !routes())
        return;
    routes()->navigateToNotificationDetail(m_activities[index].id);
}

// ------------------------------------------------------------ saved state

void RecentActivitiesScreen::bindViewState()
{
    // The restored text also goes straight into the filter: the field reports through the
    // debounce, which would be too late for the first load. An empty text leaves the filter
    // untouched. The small screen has no such field, so there is nothing to save or restore.
    m_state.text(
        QStringLiteral("search_text"), [this] { return m_list->searchField() ? m_list->searchField()->text() : QString(); },
        [this](const QString& search) {
            if (!m_list->searchField())
                return;
            m_list->setSearchText(search);
            if (!search.isEmpty())
                m_currentFilter.searchTerm = search;
        });
    // The scroll bar is looked up when it is needed, because switching between table and grid can
    // change which one is meant.
    m_state.scroll(QStringLiteral("scroll_position"), [this] { return scrollBar(); });
    // Only the type is stored, and the category is worked out from it on the way back, so the two
    // cannot disagree. A value that is not a string is refused.
    m_state.add({QStringLiteral("notification_type"), [this] { return feedValueOf(m_currentFilter.notificationType); },
                 [this](const QVariant& value) {
                     if (value.metaType().id() != QMetaType::QString)
                         return false;
                     // A type no category offers cannot be shown: neither type nor category.
                     const QString type = value.toString();
                     // Setting such a type would filter the feed by something the boxes cannot
                     // show or explain, so the saved value is accepted but not applied.
                     if (ActivityLabels::typesWithoutCategory().contains(type)) {
                         m_selectedCategory.reset();
                         return true;
                     }
                     m_currentFilter.notificationType = type;
                     m_selectedCategory = ActivityLabels::categoryOf(type);
                     return true;
                 }});
    m_state.optionalText(QStringLiteral("entity_type"), m_currentFilter.entityType);
    // The offset is written but ignored on the way back, since the first load begins at 0 whatever
    // was saved.
    m_state.add({QStringLiteral("offset"), [this] { return QVariant(m_offset); }, [](const QVariant&) { return true; }});
}

QVariantMap RecentActivitiesScreen::viewState() const { return m_state.save(); }

void RecentActivitiesScreen::saveStateToNavigation()
{
    // The state goes to the current route, so nothing may be written once the screen has left: the
    // entry would then be another page's. While restoring, a save would store a state that is only
    // half read back.
    if (!isDesktop() || !routes() || hasLeft() || m_restoring)
        return;
    routes()->updateStateForRoute(routes()->currentRoute(), viewState());
}

void RecentActivitiesScreen::restoreStateFromNavigation()
{
    if (!isDesktop() || !routes())
        return;
    // Read from the feed's fixed route, whereas saving uses the current one.
    const std::optional<QVariantMap> saved = routes()->getStateForRoute(ManagerRoute::recentActivities);
    if (!saved)
        return;
    // The flag spans the whole restore, because setting the values one by one can trigger saves;
    // saveStateToNavigation() ignores those.
    m_restoring = true;
    m_state.restore(*saved);
    m_restoring = false;
}

// The scroll position has to wait for the first frame, as a scroll bar has no usable range before
// its view is laid out.
void RecentActivitiesScreen::onFirstFrame() { m_state.applyScroll(); }

// ------------------------------------------------------------------ views

QScrollBar* RecentActivitiesScreen::scrollBar() const { return m_list->scrollBar(); }
QWidget* RecentActivitiesScreen::loadingRow() const { return m_list->loadingRow(); }
QWidget* RecentActivitiesScreen::emptyState() const { return m_list->emptyState(); }
QWidget* RecentActivitiesScreen::shownActivitiesView() const { return m_list->shownView(); }
QLineEdit* RecentActivitiesScreen::searchField() const { return m_list->searchField(); }
CustomSearchBar* RecentActivitiesScreen::searchBar() const { return m_list->searchBar(); }
QLabel* RecentActivitiesScreen::countBadge() const { return m_list->countBadge(); }

void RecentActivitiesScreen::buildDesktop()
{
    setStyleSheet(QStringLiteral("#recentActivitiesScreen { background: %1; }").arg(AppColors::css(AppColors::background)));
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(m_list);

    m_categoryBox = new QComboBox;
    m_categoryBox->setObjectName(QStringLiteral("categoryBox"));
    // activated is emitted for a choice by the user, not when the code sets the index. redraw()
    // can therefore refill the boxes without starting a load and another redraw.
    connect(m_categoryBox, &QComboBox::activated, this,
            [this](int index) { chooseCategory(feedChoiceOf(m_categoryBox, index)); });
    m_typeBox = new QComboBox;
    m_typeBox->setObjectName(QStringLiteral("typeBox"));
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        // Without a category the type box holds nothing but the hint to choose one first, and
        // picking that hint must not start a load.
        if (m_selectedCategory)
            chooseNotificationType(feedChoiceOf(m_typeBox, index));
    });
    m_entityBox = new QComboBox;
    m_entityBox->setObjectName(QStringLiteral("entityBox"));
    connect(m_entityBox, &QComboBox::activated, this,
            [this](int index) { chooseEntityType(feedChoiceOf(m_entityBox, index)); });
    m_sortBox = new QComboBox;
    m_sortBox->setObjectName(QStringLiteral("sortBox"));
    // The enumeration value is stored as an int in the row's data. chooseSort() gets it cast back,
    // and redraw() finds the row by the same int, so the order of the rows is free.
    for (const ActivitySort sort : ActivitySorts::all())
        m_sortBox->addItem(ActivitySorts::label(sort), int(sort));
    connect(m_sortBox, &QComboBox::activated, this,
            [this](int index) { chooseSort(static_cast<ActivitySort>(m_sortBox->itemData(index).toInt())); });
    m_directionButton = new QToolButton;
    m_directionButton->setObjectName(QStringLiteral("sortDirection"));
    m_directionButton->setCursor(Qt::PointingHandCursor);
    m_directionButton->setIconSize(QSize(20, 20));
    m_directionButton->setFixedSize(40, 40);
    connect(m_directionButton, &QToolButton::clicked, this, &RecentActivitiesScreen::toggleSortDirection);
    // The sort box and the direction button share one filter slot, so they are wrapped into a
    // single widget.
    auto* sortRow = new QWidget;
    auto* sortLine = Box::row(sortRow, {0, 0, 0, 0}, 8);
    sortLine->addWidget(m_sortBox, 1);
    sortLine->addWidget(m_directionButton);
    m_list->setFilters({{QStringLiteral("category"), QStringLiteral("İşlem Kategorisi"), m_categoryBox},
                        {QStringLiteral("label"), QStringLiteral("İşlem Tipi"), m_typeBox},
                        {QStringLiteral("business"), QStringLiteral("Varlık Tipi"), m_entityBox},
                        {QStringLiteral("sort"), QStringLiteral("Sıralama"), sortRow}});

    // Table and grid have a model each, and redraw() fills both, so switching the view needs no
    // new load.
    m_tableModel = ActivityTable::makeModel(&ActivityLabels::notificationTypeLabel, this);
    DataTableView* table = ActivityTable::makeView(m_tableModel);
    connect(table, &DataTableView::rowClicked, this, &RecentActivitiesScreen::openNotificationDetail);
    m_list->setTable(table);
    m_gridModel = new ActivityCardModel(this);
    auto* grid = new ActivityCardView(ActivityCardStyle::grid, m_gridModel);
    grid->setObjectName(QStringLiteral("feedGrid"));
    // A row of the table opens the dialog over the feed, while a card of the grid goes to the
    // detail's route.
    connect(grid, &ActivityCardView::activityClicked, this, &RecentActivitiesScreen::openGridActivity);
    m_list->setGrid(grid);
}

void RecentActivitiesScreen::buildSmallScreen()
{
    auto* appBar = new CustomAppBar({.title = QStringLiteral("Son İşlemler"),
                                     .onRefresh = [this] { QCoro::connect(onRefresh(), this, [] {}); }});
    m_filterButton = new QToolButton;
    m_filterButton->setObjectName(QStringLiteral("feedFilterButton"));
    m_filterButton->setToolTip(QStringLiteral("Filtrele"));
    m_filterButton->setCursor(Qt::PointingHandCursor);
    m_filterButton->setFixedSize(48, 48);
    m_filterButton->setIcon(AppIcons::icon(QStringLiteral("filter_list"), AppColors::white, 22));
    m_filterButton->setIconSize(QSize(22, 22));
    // The dot marks an active filter. redraw() finds it by its object name, so a change of that
    // name has to be made there too. At 34, 6 it sits 6 px from the top and right edges of the 48
    // px button.
    auto* dot = new QLabel(m_filterButton);
    dot->setObjectName(QStringLiteral("filterDot"));
    dot->setFixedSize(8, 8);
    dot->move(34, 6);
    dot->setStyleSheet(QStringLiteral("background: white; border-radius: 4px;"));
    dot->hide();
    connect(m_filterButton, &QToolButton::clicked, this, &RecentActivitiesScreen::showFilterDialog);
    m_list->addMobileSearchTool(m_filterButton);

    m_cardModel = new ActivityCardModel(this);
    auto* cards = new ActivityCardView(ActivityCardStyle::mobile, m_cardModel);
    cards->setObjectName(QStringLiteral("feedCards"));
    connect(cards, &ActivityCardView::activityClicked, this, &RecentActivitiesScreen::openNotificationDetail);
    m_list->setMobileList(cards);
    // The second function tells the pull gesture whether a load is already running.
    new PullToRefresh(cards, {[this] { QCoro::connect(onRefresh(), this, [] {}); }, [this] { return isLoading(); }, QColor()});

    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, m_list));
}

void RecentActivitiesScreen::fillTypeChoices()
{
    // Runs at each desktop redraw and rebuilds the boxes from the state, so the members are the
    // truth and the boxes merely show them. The first row of each box has an empty value, which
    // feedChoiceOf() reads as no choice.
    QList<std::pair<QVariant, QString>> categories{{QVariant(), QStringLiteral("Tüm kategoriler")}};
    for (const ActivityLabels::Category& c : ActivityLabels::categories())
        categories.append({c.key, c.label});
    setComboChoices(m_categoryBox, categories, feedValueOf(m_selectedCategory));

    QList<std::pair<QVariant, QString>> types;
    // A category key that is not found is treated like no category, and the type box falls back to
    // its hint.
    const ActivityLabels::Category* chosen = m_selectedCategory ? ActivityLabels::category(*m_selectedCategory) : nullptr;
    if (!chosen) {
        types.append({QVariant(), QStringLiteral("Önce kategori seçin")});
    } else {
        types.append({QVariant(), QStringLiteral("Tüm işlem tipleri")});
        for (const auto& [key, label] : chosen->types)
            types.append({key, label});
    }
    setComboChoices(m_typeBox, types, feedValueOf(m_currentFilter.notificationType));

    QList<std::pair<QVariant, QString>> entities{{QVariant(), QStringLiteral("Tüm varlık tipleri")}};
    for (const auto& [key, label] : ActivityLabels::entityTypeChoices())
        entities.append({key, label});
    setComboChoices(m_entityBox, entities, feedValueOf(m_currentFilter.entityType));
}

void RecentActivitiesScreen::redraw()
{
    // Brings every control in line with the members, so methods change the members first and call
    // this afterwards. It starts no load itself.
    const int count = static_cast<int>(m_activities.size());
    ListScreenView::State state;
    state.shown = count;
    state.total = count;
    state.loading = m_loads.isLoading();
    state.hasMore = m_hasMore;
    // True while a further page is read: loadActivities() has already emptied the list by the time
    // it redraws, so rows together with a running load mean an extension.
    state.reading = state.loading && count > 0;
    state.filtered = m_currentFilter.isFilterApplied();
    state.mode = m_isListView ? ListScreenView::Mode::table : ListScreenView::Mode::grid;
    if (isDesktop()) {
        // Both models get the rows before setState(), so the view never judges the new state by
        // old rows.
        m_tableModel->setRows(m_activities);
        m_gridModel->setActivities(m_activities, m_hasMore);
        m_list->setState(state);
        fillTypeChoices();
        {
            const QSignalBlocker block(m_sortBox);
            m_sortBox->setCurrentIndex(m_sortBox->findData(int(m_sortBy)));
        }
        m_directionButton->setIcon(AppIcons::icon(
            m_sortAscending ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"), AppColors::primary, 20));
        m_directionButton->setToolTip(m_sortAscending ? QStringLiteral("Artan Sıra") : QStringLiteral("Azalan Sıra"));
        // The widgets below exist on the small screen alone and are null here, just as the ones
        // above are null there.
        return;
    }
    m_cardModel->setActivities(m_activities, m_hasMore);
    m_list->setState(state);
    const bool applied = state.filtered;
    // The button shows the filter in two ways, by a stronger background with a thicker border and
    // by the dot, both driven by the same flag.
    m_filterButton->setProperty("applied", applied);
    m_filterButton->setStyleSheet(
        applied ? QStringLiteral("QToolButton { background: rgba(255,255,255,0.32); border: 2px solid white; border-radius: 12px; }")
                : QStringLiteral("QToolButton { background: rgba(255,255,255,0.15); border: 1px solid rgba(255,255,255,0.4); "
                                 "border-radius: 12px; }"));
    if (auto* dot = m_filterButton->findChild<QLabel*>(QStringLiteral("filterDot")))
        dot->setVisible(applied);
}
