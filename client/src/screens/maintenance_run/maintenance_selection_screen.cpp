/*
 * Builds a technician's maintenance list for the current month, with search, district, status and
 * label filters, a summary of the month's figures and one card per entry. loadData() fills m_data
 * from the services, then setupSubscription() listens for changes and handleChange() merges them
 * into the same m_data. Filter setters, search, loads and changes end in redraw(), which picks the
 * loading, empty or list view and lets rebuildList() recreate the cards. Two memos save work: the
 * filtered list and the key of the cards on show. Their keys hold sizes and counters rather than
 * contents, so code that changes m_data's entries must call dropMemo() before redraw(). Coroutines
 * hold a QPointer to the screen and test it after a wait before touching members.
 */
#include "screens/maintenance_run/maintenance_selection_screen.h"

#include "layouts/box_layouts.h"
#include "layouts/screen_host.h"
#include "components/filter_widgets.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/pull_to_refresh.h"
#include "components/question_dialog.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "navigation/navigation_record.h"
#include "providers/auth_provider.h"
#include "services/core/service_locator.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/maintenance_service.h"
#include "services/periodic_maintenance_service.h"
#include "services/technician_location_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/distinct_sorted.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Feeds the sort in filteredMaintenances(), which has already separated virtual entries from real
// ones. The fixed 5 is therefore compared just with another 5, and two virtual entries fall
// through to the date.
int selectionShownRank(const Maintenance& m)
{
    if (TechnicianMaintenanceListData::isVirtual(m))
        return 5;
    return TechnicianMaintenanceListData::rank(m.status, {MaintenanceStatus::IN_PROGRESS, MaintenanceStatus::PAUSED,
                                                          MaintenanceStatus::ASSIGNED, MaintenanceStatus::COMPLETED});
}

// The names are the values of the status dropdown. "pending_periodic" is no stored status: it asks
// whether the entry is virtual. A name missing here keeps every entry, so a new dropdown item
// needs its own branch.
bool selectionKeeps(const Maintenance& m, const QString& status)
{
    if (status == QLatin1String("pending_periodic"))
        return TechnicianMaintenanceListData::isVirtual(m);
    if (status == QLatin1String("in_progress"))
        return m.status == MaintenanceStatus::IN_PROGRESS;
    if (status == QLatin1String("paused"))
        return m.status == MaintenanceStatus::PAUSED;
    if (status == QLatin1String("assigned"))
        return m.status == MaintenanceStatus::ASSIGNED;
    if (status == QLatin1String("completed"))
        return m.status == MaintenanceStatus::COMPLETED;
    return true;
}

// The caller's layout takes ownership of the returned widget. The number's object name is built
// from the visible label, so rewording a label also renames the widget that lookups by name would
// use.
QWidget* selectionSummaryItem(const QColor& color, const QString& icon, const QString& label, const QString& value)
{
    auto* item = new QWidget;
    item->setToolTip(label + QStringLiteral(": ") + value);
    auto* column = Box::column(item, {0, 0, 0, 0}, 4);
    column->addWidget(new IconView(icon, color, 28), 0, Qt::AlignHCenter);
    QLabel* number = AppTypography::titleMedium().withColor(color).label(value);
    QFont font = number->font();
    font.setBold(true);
    number->setFont(font);
    number->setObjectName(QStringLiteral("summaryValue_") + label);
    column->addWidget(number, 0, Qt::AlignHCenter);
    column->addWidget(AppTypography::labelSmall().withColor(AppColors::textSecondary).label(label), 0, Qt::AlignHCenter);
    return item;
}

} // namespace

// The service pointers are borrowed from the registry and must outlive the screen. The function
// members are set just when their provider exists; otherwise they stay empty, and the screen tests
// them before calling.
MaintenanceSelectionDeps MaintenanceSelectionDeps::fromRegistry(ServiceLocator& registry)
{
    MaintenanceSelectionDeps deps;
    deps.maintenances = &registry.get<MaintenanceService>();
    deps.rawRows = &registry.get<IMaintenanceService>();
    deps.elevators = &registry.get<IElevatorService>();
    deps.periodic = &registry.get<PeriodicControlService>();
    deps.cards = ExpandableMaintenanceCardDeps::fromRegistry(registry);
    if (auto* locations = registry.tryGet<TechnicianLocationService>())
        deps.triggerLocationUpdate = [locations](const QString& id) { locations->triggerLocationUpdate(id); };
    // Both functions keep the raw host pointer found at this moment, so the host has to live as
    // long as these deps are used.
    if (ScreenHost* app = ScreenHost::current()) {
        deps.signedInUser = [app] { return app->authProvider().currentUser(); };
        deps.page = [app](const QString& screen, const QVariantMap& args) { return app->createPage(screen, args); };
    }
    return deps;
}

MaintenanceSelectionScreen::MaintenanceSelectionScreen(MaintenanceSelectionDeps deps, const ScreenContext& context,
                                                       QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("maintenanceSelectionScreen"));
    // Becomes null once the screen is destroyed, so a refresh arriving after that does nothing.
    QPointer<MaintenanceSelectionScreen> self(this);
    auto* bar = new CustomAppBar({.title = QStringLiteral("Bakım Listesi"), .onRefresh = [self] {
                                      if (self)
                                          QCoro::connect(self->loadData(), self.data(), [] {});
                                  }});

    // The "Tümü" item carries an invalid QVariant, which turns into no filter at all rather than a
    // filter on an empty string.
    const auto optionalText = [](const QVariant& v) {
        return v.isValid() && !v.isNull() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    m_districtBox = new CommonFilterDropdown({.hint = QStringLiteral("İlçe"),
                                              .items = {{QVariant(), QStringLiteral("Tümü")}},
                                              .onChanged = [this, optionalText](const QVariant& v) {
                                                  setDistrictFilter(optionalText(v));
                                              }});
    m_districtBox->setObjectName(QStringLiteral("districtFilter"));
    // These values must stay equal to the strings selectionKeeps() compares with.
    m_statusBox = new CommonFilterDropdown(
        {.hint = QStringLiteral("Durum"),
         .items = {{QVariant(), QStringLiteral("Tümü")},
                   {QStringLiteral("in_progress"), QStringLiteral("Devam eden")},
                   {QStringLiteral("paused"), QStringLiteral("Duraklatılan")},
                   {QStringLiteral("assigned"), QStringLiteral("Ek Bakım")},
                   {QStringLiteral("pending_periodic"), QStringLiteral("Bekleyen")},
                   {QStringLiteral("completed"), QStringLiteral("Tamamlanan")}},
         .onChanged = [this, optionalText](const QVariant& v) { setStatusFilter(optionalText(v)); }});
    m_statusBox->setObjectName(QStringLiteral("statusFilter"));
    // The colour travels as a name: labelColorFromName() reads it here and setLabelFilter() turns
    // it back with enumName() to select the item, so both must agree with these strings.
    m_labelBox = new CommonFilterDropdown(
        {.hint = QStringLiteral("Etiket"),
         .items = {{QVariant(), QStringLiteral("Tümü")},
                   {QStringLiteral("red"), QStringLiteral("Kırmızı")},
                   {QStringLiteral("blue"), QStringLiteral("Mavi")},
                   {QStringLiteral("green"), QStringLiteral("Yeşil")},
                   {QStringLiteral("yellow"), QStringLiteral("Sarı")}},
         .onChanged = [this, optionalText](const QVariant& v) {
             const std::optional<QString> name = optionalText(v);
             setLabelFilter(name ? std::optional<LabelColor>(labelColorFromName(*name)) : std::nullopt);
         }});
    m_labelBox->setObjectName(QStringLiteral("labelFilter"));
    // The search callback reads m_searchDebounce when it is called, not when it is created, so the
    // timer may be made a few lines further down as long as no text changes before then.
    auto* header = new CommonFilterHeader(
        QStringLiteral("Bakım Ara..."), 124,
        [this](const QString&) { m_searchDebounce->start(); },
        {m_districtBox, m_statusBox, m_labelBox});
    m_search = header->searchBar();
    m_search->field()->setClearButtonEnabled(true);
    m_searchDebounce = new QTimer(this);
    // A restart resets the wait, so a burst of typing gives one search: keys at 0, 300 and 600 ms
    // lead to a single applySearch() at about 1000 ms, with the text the field holds by then.
    m_searchDebounce->setSingleShot(true);
    m_searchDebounce->setInterval(400);
    connect(m_searchDebounce, &QTimer::timeout, this,
            [this] { QCoro::connect(applySearch(m_search->text()), this, [] {}); });
    // the clear button applies the empty text at once
    connect(m_search->field(), &QLineEdit::textChanged, this, [this](const QString& text) {
        // The test on m_searchQuery skips the work when no search has been applied yet, for
        // instance when the text is deleted before the timer fired.
        if (text.isEmpty() && !m_searchQuery.isEmpty()) {
            m_searchQuery.clear();
            dropMemo();
            redraw();
        }
    });

    m_body = new QStackedWidget;
    m_loadingView = new QWidget;
    auto* loading = new QVBoxLayout(m_loadingView);
    loading->addStretch(1);
    loading->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignHCenter);
    loading->addWidget(AppTypography::bodyMedium()
                           .withColor(AppColors::textSecondary)
                           .label(QStringLiteral("Bakımlar yükleniyor...")),
                       0, Qt::AlignHCenter);
    loading->addStretch(1);

    m_emptyView = new QWidget;
    m_emptyView->setObjectName(QStringLiteral("maintenanceSelectionEmpty"));
    auto* empty = new QVBoxLayout(m_emptyView);
    empty->addStretch(1);
    m_emptyIcon = new QLabel;
    empty->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyTitle = AppTypography::titleMedium().withColor(AppColors::textSecondary).label(QString());
    empty->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    m_emptySubtitle = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QString());
    empty->addWidget(m_emptySubtitle, 0, Qt::AlignHCenter);
    empty->addStretch(1);

    m_listContent = new QWidget;
    m_listContent->setObjectName(QStringLiteral("maintenanceSelectionList"));
    m_listColumn = Box::column(m_listContent, {12, 12, 12, 24}, 10);
    m_scroll = verticalScrollArea(m_listContent, this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScroll(); });
    // Only the list pulls: the loading and empty views stand beside it in the stack.
    new PullToRefresh(m_scroll, {.start = [this] { QCoro::connect(loadData(), this, [] {}); },
                                 .busy = [this] { return m_isLoading; }});
    // The cast gives the braced list one element type; with a QScrollArea* among QWidget* the type
    // of the list could not be deduced.
    for (QWidget* w : {m_loadingView, m_emptyView, static_cast<QWidget*>(m_scroll)})
        m_body->addWidget(w);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("maintenanceSelectionPage"));
    // Lets a plain widget paint its style sheet background. The selector by object name keeps the
    // rule from reaching the child widgets.
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(
        QStringLiteral("#maintenanceSelectionPage { background: %1; }").arg(AppColors::background.name()));
    auto* pageColumn = Box::column(page, {0, 0, 0, 0}, 0);
    pageColumn->addWidget(header);
    auto* centred = new QWidget;
    // On wide windows the list stops growing at 1200 pixels, while the filter header above it
    // keeps the full width.
    centred->setMaximumWidth(1200);
    auto* centredColumn = Box::column(centred, {0, 0, 0, 0});
    centredColumn->addWidget(m_body, 1);
    auto* centring = new QHBoxLayout;
    centring->addWidget(centred, 1);
    pageColumn->addLayout(centring, 1);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(bar, page));

    // Has to follow the building of the views and the district box, which redraw() uses.
    // loadData() calls redraw() itself, so it comes last too.
    redraw();
    QCoro::connect(loadData(), this, [] {});
}

// The stream belongs to a service that can outlive the screen, so the listener is taken off here.
MaintenanceSelectionScreen::~MaintenanceSelectionScreen() { cancelSubscription(); }

// Time is read through this method so that a clock given in the deps governs the month bounds, the
// reuse window and the virtual entries alike.
QDateTime MaintenanceSelectionScreen::now() const { return m_deps.now ? m_deps.now() : FirmTime::now(); }

// Asks for a location update when the signed-in user is a technician; other roles, or nobody
// signed in, cause no request.
void MaintenanceSelectionScreen::onFirstFrame()
{
    const std::optional<User> user = m_deps.signedInUser ? m_deps.signedInUser() : std::nullopt;
    if (user && user->role == UserRole::technician && m_deps.triggerLocationUpdate)
        m_deps.triggerLocationUpdate(user->id);
}

// Loads in two stages: the five requests, then the elevators whose details are still missing. The
// lists on show are replaced after both. A failure is logged here and not passed on to the caller.
OwnedTask<void> MaintenanceSelectionScreen::loadData()
{
    QPointer<MaintenanceSelectionScreen> self(this);
    // One instant serves the reuse test, the month bounds and the list data, so a load that runs
    // across midnight still describes a single day.
    const QDateTime started = now();
    // A recent load is reused just when both lists have entries; if either is empty the services
    // are asked again, however recent the last load was.
    if (m_lastLoadTime && !m_data.assigned.isEmpty() && !m_data.periodic.isEmpty() &&
        m_lastLoadTime->msecsTo(started) < reuseSeconds * 1000) {
        m_isLoading = false;
        redraw();
        co_return;
    }
    m_isLoading = true;
    redraw();
    try {
        // A missing user takes the same path as a failed request: the throw ends in the handler
        // below, which leaves the loading view.
        const std::optional<User> user = m_deps.signedInUser ? m_deps.signedInUser() : std::nullopt;
        if (!user)
            throw std::runtime_error("Kullanıcı bilgisi bulunamadı");
        const QString technicianId = user->id;
        const QDate today = started.date();
        // Example: on 14 February 2024 the range runs from the start of 1 February to the end of
        // 29 February, as daysInMonth() gives 29.
        const QDateTime first = FirmTime::monthStart(today.year(), today.month());
        // the month's last day whole: a visit done on it after midnight is this month's too
        const QDateTime last = FirmTime::dayEnd(QDate(today.year(), today.month(), today.daysInMonth()));
        MaintenanceService* maintenances = m_deps.maintenances;
        MaintenanceFilters completedOnly;
        completedOnly.statuses = QList<MaintenanceStatus>{MaintenanceStatus::COMPLETED};
        // the five requests run together
        auto pendingTask = maintenances->getPendingMaintenancesForTechnician(technicianId);
        auto activeTask = maintenances->getActiveTechnicianMaintenances(technicianId);
        auto elevatorsTask = m_deps.elevators->getElevatorsByTechnician(technicianId);
        auto overviewsTask = m_deps.periodic->getTechnicianElevatorMaintenanceStatus(technicianId);
        auto completedTask = maintenances->getMaintenancesFiltered(first, last, technicianId, completedOnly);
        TechnicianMaintenanceListData::Inputs in;
        // The waits begin after the five tasks exist; waiting for each one where it is created
        // would put the requests in a row. If one throws, m_data has not been touched yet and the
        // earlier lists remain.
        in.pending = co_await std::move(pendingTask);
        in.active = co_await std::move(activeTask);
        in.elevators = co_await std::move(elevatorsTask);
        in.overviews = co_await std::move(overviewsTask);
        in.completed = co_await std::move(completedTask);
        in.now = started;
        if (!self)
            co_return;
        // Works on a copy, so the details already known about elevators carry over and m_data
        // stays whole until the new data is complete.
        TechnicianMaintenanceListData next = m_data;
        if (m_deps.rawRows)
            next.fillFromRawRows(in.pending + in.active + in.completed, m_deps.rawRows->rawMaintenanceRows());
        next.apply(in);
        // elevators named in no list yet are looked up before anything is shown
        const QList<Maintenance> missing = next.entriesMissingDetails(false);
        // fetchBuildingNames() writes into m_data, not into the copy, so the new tables must be in
        // place before it runs. The old lists are put back meanwhile and give way to the new ones
        // after the wait.
        const QList<Maintenance> shownAssigned = m_data.assigned, shownPeriodic = m_data.periodic;
        m_data = next;
        m_data.assigned = shownAssigned;
        m_data.periodic = shownPeriodic;
        co_await fetchBuildingNames(missing);
        if (!self)
            co_return;
        m_data.assigned = next.assigned;
        m_data.periodic = next.periodic;
        m_data.hasMore = next.hasMore;
        m_isLoading = false;
        // Enters the key in rebuildList(), so a reload yields fresh cards even when the number of
        // entries and the monthly figures come out the same.
        ++m_fullLoads;
        dropMemo();
        redraw();
        // Set on success alone, so a failed load does not renew the reuse window.
        m_lastLoadTime = now();
        setupSubscription(technicianId, m_data.periodic);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error in _loadData"), e);
        // Clearing the flag is what takes the page off the loading view; redraw() then shows the
        // entries m_data holds, or the empty view.
        if (self) {
            m_isLoading = false;
            redraw();
        }
    }
}

// Tries one batch request first and falls back to single lookups if it throws. The results go into
// m_data's tables, and the caller redraws. The entries come by value because the coroutine may
// still run after the caller's list is gone.
OwnedTask<void> MaintenanceSelectionScreen::fetchBuildingNames(QList<Maintenance> entries)
{
    QPointer<MaintenanceSelectionScreen> self(this);
    try {
        const QStringList ids = m_data.idsWithoutBuildingName(entries);
        if (ids.isEmpty())
            co_return;
        IElevatorService* elevators = m_deps.elevators;
        bool batchFailed = false;
        try {
            const QList<Elevator> found = co_await elevators->getElevatorsByIds(ids);
            if (!self)
                co_return;
            // An elevator the batch leaves out is no error: with A, B and C asked for and A and C
            // returned, B is marked unavailable.
            QSet<QString> returned;
            for (const Elevator& e : found) {
                m_data.fillFromElevator(e);
                returned.insert(e.id);
            }
            for (const QString& id : ids)
                if (!returned.contains(id))
                    m_data.markUnavailable(id);
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Batch fetch failed, falling back to individual fetches: ") +
                          Logger::errorText(e));
            // C++ does not allow co_await inside a catch block, so the failure is noted here and
            // the fallback runs after the handler.
            batchFailed = true;
        }
        if (!self || !batchFailed)
            co_return;
        // one lookup per elevator, all in flight together
        std::vector<QCoro::Task<Elevator>> lookups;
        // The lookups are stored in the order of ids, and the loop below relies on that to tell
        // which elevator a failed lookup belongs to.
        lookups.reserve(ids.size());
        for (const QString& id : ids)
            lookups.emplace_back(elevators->getElevator(id));
        for (size_t i = 0; i < lookups.size(); ++i) {
            // Stays empty when the lookup throws. That marks one elevator as unavailable and lets
            // the loop go on with the rest.
            std::optional<Elevator> elevator;
            try {
                elevator = co_await std::move(lookups[i]);
            } catch (const std::exception&) {
            }
            if (!self)
                co_return;
            if (elevator)
                m_data.fillFromElevator(*elevator);
            else
                m_data.markUnavailable(ids.at(qsizetype(i)));
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Bina adları yüklenirken hata"), e);
    }
}

// Runs before a query is applied, because matches() reads names, addresses, districts and serial
// numbers from m_data's tables. Nothing here touches the screen after the wait; applySearch()
// makes that check itself.
OwnedTask<void> MaintenanceSelectionScreen::ensureSearchDataLoaded()
{
    try {
        co_await fetchBuildingNames(m_data.entriesMissingDetails(true));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Arama verileri yüklenirken hata"), e);
    }
}

OwnedTask<void> MaintenanceSelectionScreen::loadMorePeriodicMaintenances()
{
    // The body has no wait, yet the flag is needed: redraw() rebuilds the list and may move the
    // scroll bar, which calls onScroll() and so this method again.
    if (m_isLoadingMore || !m_data.hasMore)
        co_return;
    m_isLoadingMore = true;
    redraw();
    // Marks where the new entries begin, which relies on loadMore() appending. With 20 entries
    // before and 30 after, indexes 20 to 29 are copied to the subscribed list.
    const qsizetype before = m_data.periodic.size();
    m_data.loadMore(now());
    // the placeholders also join the list the change events start from
    if (m_subscribedList)
        for (qsizetype i = before; i < m_data.periodic.size(); ++i)
            m_subscribedList->append(m_data.periodic.at(i));
    m_isLoadingMore = false;
    redraw();
}

void MaintenanceSelectionScreen::onScroll()
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Loads ahead of the end: with a maximum of 1000 it starts from 800. A maximum of 0 means the
    // content fits without scrolling, and then nothing is loaded from here.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum() - 200)
        QCoro::connect(loadMorePeriodicMaintenances(), this, [] {});
}

// Zero stands for no subscription, so calling this repeatedly, or before any subscription was
// made, has no effect.
void MaintenanceSelectionScreen::cancelSubscription()
{
    if (m_subscription && m_deps.maintenances)
        m_deps.maintenances->maintenanceStream().cancel(m_subscription);
    m_subscription = 0;
}

// Cancels first, so repeated loads leave the screen with one listener at most. The technician's id
// is captured by value and stays with the listener until the next load.
void MaintenanceSelectionScreen::setupSubscription(const QString& technicianId, const QList<Maintenance>& periodicList)
{
    cancelSubscription();
    if (!m_deps.maintenances)
        return;
    try {
        // Shared so that a handleChange() still waiting keeps its own list alive when a newer load
        // replaces this one.
        m_subscribedList = std::make_shared<QList<Maintenance>>(periodicList);
        QPointer<MaintenanceSelectionScreen> self(this);
        m_subscription = m_deps.maintenances->maintenanceStream().listen(
            this,
            [self, technicianId](const QList<Maintenance>& rows) {
                if (self)
                    QCoro::connect(self->handleChange(technicianId, rows), self.data(), [] {});
            },
            [](const QString& error) { Logger::error(QStringLiteral("Error in maintenance subscription"), error); });
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error setting up maintenance subscription"), e);
    }
}

// An event serves mainly as a signal: the open maintenances are read again, and the event's own
// rows replace them if that fails. The arguments come by value because they must survive the
// waits.
OwnedTask<void> MaintenanceSelectionScreen::handleChange(QString technicianId, QList<Maintenance> eventRows)
{
    QPointer<MaintenanceSelectionScreen> self(this);
    // Taken before the first wait, so the change is merged against the list that was current when
    // the event arrived, even if a reload finishes meanwhile.
    const std::shared_ptr<QList<Maintenance>> loadList = m_subscribedList;
    QList<Maintenance> assignedNow, periodicNow;
    try {
        // one after the other, as the backend sees them
        const QList<Maintenance> pending = co_await m_deps.maintenances->getPendingMaintenancesForTechnician(technicianId);
        if (!self)
            co_return;
        const QList<Maintenance> active = co_await m_deps.maintenances->getActiveTechnicianMaintenances(technicianId);
        if (!self)
            co_return;
        TechnicianMaintenanceListData::mergeRows(pending, active, assignedNow, periodicNow);
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        Logger::warning(QStringLiteral("Maintenance change: reading the event itself: ") + Logger::errorText(e));
        // The fallback starts from empty lists and keeps this technician's assigned, paused and
        // running rows. A paused periodic row goes to periodicNow, a paused non-periodic one to
        // assignedNow, and a completed row to neither, though applyChange() still receives it in
        // eventRows.
        assignedNow.clear();
        periodicNow.clear();
        for (const Maintenance& m : eventRows) {
            if (m.technicianId != technicianId)
                continue;
            if (m.status != MaintenanceStatus::ASSIGNED && m.status != MaintenanceStatus::PAUSED &&
                m.status != MaintenanceStatus::IN_PROGRESS)
                continue;
            if (!m.isPeriodic)
                assignedNow.append(m);
            else if (!TechnicianMaintenanceListData::isVirtual(m))
                periodicNow.append(m);
        }
    }
    if (!self || !loadList)
        co_return;
    m_data.applyChange(assignedNow, periodicNow, eventRows, *loadList);
    // Forces new cards where the sizes cannot show a change: an entry going from assigned to
    // paused leaves the counts equal.
    ++m_changeEvents;
    dropMemo();
    redraw();
}

// Needed after a change to m_data's contents, since the filter key sees just the sizes of its
// lists. It also ends the life of the list that filteredMaintenances() returned by reference, so
// no such reference may be used afterwards.
void MaintenanceSelectionScreen::dropMemo()
{
    m_filteredCache.reset();
    m_filteredKey.clear();
}

// Sets the box as well as the member, so a caller other than the dropdown leaves the two in step.
// No value selects the "Tümü" item through an invalid QVariant.
void MaintenanceSelectionScreen::setStatusFilter(std::optional<QString> value)
{
    m_selectedStatus = std::move(value);
    m_statusBox->setValue(m_selectedStatus ? QVariant(*m_selectedStatus) : QVariant());
    dropMemo();
    redraw();
}

void MaintenanceSelectionScreen::setDistrictFilter(std::optional<QString> value)
{
    m_selectedDistrict = std::move(value);
    m_districtBox->setValue(m_selectedDistrict ? QVariant(*m_selectedDistrict) : QVariant());
    dropMemo();
    redraw();
}

void MaintenanceSelectionScreen::setLabelFilter(std::optional<LabelColor> value)
{
    m_selectedLabel = value;
    m_labelBox->setValue(value ? QVariant(enumName(*value)) : QVariant());
    dropMemo();
    redraw();
}

OwnedTask<void> MaintenanceSelectionScreen::applySearch(QString query)
{
    QPointer<MaintenanceSelectionScreen> self(this);
    // An empty query matches on nothing, so the missing details are not fetched for it.
    if (!query.isEmpty())
        co_await ensureSearchDataLoaded();
    if (!self)
        co_return;
    // Assigned after the wait, so until the details have arrived a redraw still filters by the
    // previous query.
    m_searchQuery = query;
    dropMemo();
    redraw();
}

// Makes one virtual entry per overview and keeps the result under a key of year, month and
// overview count, such as 2024_5_12. The returned reference lasts until the list is built anew.
const QList<Maintenance>& MaintenanceSelectionScreen::allVirtual()
{
    const QDate today = FirmTime::dateOf(now());
    const QString key = QStringLiteral("%1_%2_%3").arg(today.year()).arg(today.month()).arg(m_data.overviews.size());
    if (!m_virtualCache || m_virtualKey != key) {
        QList<Maintenance> list;
        const QDateTime stamp = now();
        for (const PeriodicMaintenanceOverview& o : m_data.overviews) {
            // A side effect the search and the cards depend on: the overview's names enter
            // m_data's tables.
            m_data.fillNames(o.elevatorId, o.buildingName, o.elevatorName);
            list.append(TechnicianMaintenanceListData::virtualEntry(o, stamp));
        }
        m_virtualCache = list;
        m_virtualKey = key;
    }
    return *m_virtualCache;
}

// A real periodic maintenance hides the virtual entry of its elevator. With overviews for E1 and
// E2 and a real one for E1, the result is the real E1 followed by the virtual E2. Virtual entries
// inside m_data.periodic are skipped, as allVirtual() supplies them.
QList<Maintenance> MaintenanceSelectionScreen::periodicForFilter()
{
    QList<Maintenance> result;
    QSet<QString> excluded;
    for (const Maintenance& m : m_data.periodic)
        if (m.isPeriodic && !TechnicianMaintenanceListData::isVirtual(m)) {
            result.append(m);
            excluded.insert(m.elevatorId);
        }
    for (const Maintenance& m : allVirtual())
        if (!excluded.contains(m.elevatorId))
            result.append(m);
    return result;
}

// The query must arrive in lower case, since just the stored texts are lowered here. It must not
// be empty either, because an empty string is contained in every text; filteredMaintenances() sees
// to both.
bool MaintenanceSelectionScreen::matches(const Maintenance& m, const QString& q) const
{
    const auto has = [&q](const QString& text) { return text.toLower().contains(q); };
    const QString& id = m.elevatorId;
    return has(m.description.value_or(QString())) || has(id) || has(m_data.buildingName(id)) ||
           has(m_data.elevatorName(id)) || (m_data.addresses.contains(id) && has(m_data.addresses.value(id))) ||
           (m_data.districts.contains(id) && has(m_data.districts.value(id))) ||
           (m_data.serialNumbers.contains(id) && has(m_data.serialNumbers.value(id))) || has(m.notes.value_or(QString()));
}

const QList<Maintenance>& MaintenanceSelectionScreen::filteredMaintenances()
{
    // Paused entries searched for "lift", with 3 assigned, 12 periodic and 20 overviews, give
    // "paused|||lift|3|12|20". The two empty places are the district and the label.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(m_selectedStatus.value_or(QString()), m_selectedDistrict.value_or(QString()),
                                 m_selectedLabel ? enumName(*m_selectedLabel) : QString(), m_searchQuery)
                            .arg(m_data.assigned.size())
                            .arg(m_data.periodic.size())
                            .arg(m_data.overviews.size());
    if (m_filteredCache && m_filteredKey == key)
        return *m_filteredCache;
    QList<Maintenance> list = m_data.assigned + periodicForFilter();
    if (m_selectedStatus)
        list.removeIf([this](const Maintenance& m) { return !selectionKeeps(m, *m_selectedStatus); });
    // An elevator whose district is unknown drops out as soon as a district is chosen; the label
    // filter below treats an unknown colour likewise.
    if (m_selectedDistrict && !m_selectedDistrict->isEmpty())
        list.removeIf([this](const Maintenance& m) {
            return !m_data.districts.contains(m.elevatorId) || m_data.districts.value(m.elevatorId) != *m_selectedDistrict;
        });
    if (m_selectedLabel)
        list.removeIf([this](const Maintenance& m) {
            return !m_data.labelColors.contains(m.elevatorId) || m_data.labelColors.value(m.elevatorId) != *m_selectedLabel;
        });
    if (!m_searchQuery.isEmpty()) {
        const QString q = m_searchQuery.toLower();
        list.removeIf([this, &q](const Maintenance& m) { return !matches(m, q); });
    }
    // Real entries come before virtual ones, then the status rank decides. Two completed entries
    // with end times go by the later end, others by the later date, so of two assigned ones 9 May
    // precedes 3 May. Being stable, the sort leaves ties in their earlier order, with
    // m_data.assigned ahead of the periodic ones.
    std::stable_sort(list.begin(), list.end(), [](const Maintenance& a, const Maintenance& b) {
        const bool va = TechnicianMaintenanceListData::isVirtual(a), vb = TechnicianMaintenanceListData::isVirtual(b);
        if (va != vb)
            return !va;
        const int ra = selectionShownRank(a), rb = selectionShownRank(b);
        if (ra != rb)
            return ra < rb;
        if (a.status == MaintenanceStatus::COMPLETED && b.status == MaintenanceStatus::COMPLETED && a.endTime && b.endTime)
            return *a.endTime > *b.endTime;
        return a.date > b.date;
    });
    m_filteredCache = list;
    m_filteredKey = key;
    return *m_filteredCache;
}

QString MaintenanceSelectionScreen::rateText() const
{
    // Guards the division below when the month has no maintenances.
    if (m_data.monthlyTotal < 1)
        return QStringLiteral("0.0");
    // The conversion to double comes before the division, which would otherwise drop the fraction:
    // 7 of 12 gives 58.3, where whole numbers would give 0.
    return QString::number(double(m_data.monthlyCompleted) / m_data.monthlyTotal * 100.0, 'f', 1);
}

QStringList MaintenanceSelectionScreen::districtChoices() const
{
    return distinctSorted(m_data.districts.values(), std::identity{});
}

// The figures come from m_data and not from the filtered list, so choosing a filter leaves them as
// they are.
QWidget* MaintenanceSelectionScreen::buildSummaryCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("monthlySummaryCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#monthlySummaryCard { background: white; border-radius: 12px; "
                                       "border: 1px solid #EEEEEE; }"));
    auto* column = Box::column(card, {16, 14, 16, 14}, 12);
    // The locale is named explicitly, so the month appears in Turkish whatever the system language
    // is.
    const QString month = QLocale(QLocale::Turkish, QLocale::Turkey).toString(FirmTime::dateOf(now()), QStringLiteral("MMMM yyyy"));
    QLabel* title = AppTypography::titleSmall().withColor(AppColors::textPrimary).label(month + QStringLiteral(" Periyodik Bakım Özeti"));
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    auto* row = new QHBoxLayout;
    row->addWidget(selectionSummaryItem(AppColors::primary, QStringLiteral("assignment"), QStringLiteral("Toplam"),
                                        QString::number(m_data.monthlyTotal)), 1);
    row->addWidget(selectionSummaryItem(AppColors::success, QStringLiteral("check_circle"), QStringLiteral("Tamamlanan"),
                                        QString::number(m_data.monthlyCompleted)), 1);
    row->addWidget(selectionSummaryItem(AppColors::info, QStringLiteral("pie_chart"), QStringLiteral("Oran"),
                                        QStringLiteral("%") + rateText()), 1);
    row->addWidget(selectionSummaryItem(AppColors::warning, QStringLiteral("block"), QStringLiteral("B. Dışı"),
                                        QString::number(m_data.monthlyExcluded)), 1);
    column->addLayout(row);
    return card;
}

// Brings the page in line with the current state and may be called at any time after construction.
// While loading it stops before filtering. For an empty result the list view is hidden but keeps
// its cards, which return unchanged if the same key comes up again.
void MaintenanceSelectionScreen::redraw()
{
    // the district choices follow the tables
    QList<FilterChoice> districts{{QVariant(), QStringLiteral("Tümü")}};
    for (const QString& d : districtChoices())
        districts.append({d, d});
    m_districtBox->setItems(districts);
    if (m_isLoading) {
        m_body->setCurrentWidget(m_loadingView);
        return;
    }
    const QList<Maintenance>& shown = filteredMaintenances();
    if (shown.isEmpty()) {
        // An empty result is worded as a failed search when a query is applied; a result emptied
        // by the dropdown filters alone gets the general text.
        const bool searched = !m_searchQuery.isEmpty();
        m_emptyIcon->setPixmap(AppIcons::pixmap(searched ? QStringLiteral("search_off") : QStringLiteral("build"),
                                                AppColors::border, 64));
        m_emptyTitle->setText(searched ? QStringLiteral("Arama sonucu bulunamadı") : QStringLiteral("Bakım bulunmuyor"));
        m_emptySubtitle->setText(searched ? QString() : QStringLiteral("Atanmış veya devam eden bakım yok"));
        m_emptySubtitle->setVisible(!searched);
        m_body->setCurrentWidget(m_emptyView);
        return;
    }
    rebuildList();
    m_body->setCurrentWidget(m_scroll);
}

void MaintenanceSelectionScreen::rebuildList()
{
    // Must precede the building of the key, because this call brings m_filteredKey up to date.
    const QList<Maintenance>& shown = filteredMaintenances();
    // the cards stay while the shown list and the figures stay
    const QString key = m_filteredKey + QStringLiteral("|%1|%2|%3|%4|%5")
                                            .arg(m_data.monthlyTotal)
                                            .arg(m_data.monthlyCompleted)
                                            .arg(m_data.monthlyExcluded)
                                            .arg(m_isLoadingMore)
                                            .arg(m_data.hasMore) +
                        QString::number(m_changeEvents + m_fullLoads * 100000);
    // The last part joins both counters: 2 full loads and 3 change events give 200003. A redraw
    // that changes none of the parts ends here, so the existing cards survive it.
    if (key == m_shownKey)
        return;
    m_shownKey = key;
    // Read before the layout is emptied and put back at the end, so a rebuild does not throw the
    // user to the top.
    const int scroll = m_scroll->verticalScrollBar()->value();
    // takeAt() hands the item over, so it is deleted here. Its widget goes through deleteLater(),
    // since a card may still be handling the event that led to this rebuild. The stretch at the
    // end has no widget.
    while (QLayoutItem* item = m_listColumn->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_cards.clear();
    m_listColumn->addWidget(buildSummaryCard());
    QPointer<MaintenanceSelectionScreen> self(this);
    for (int i = 0; i < shown.size(); ++i) {
        const Maintenance& m = shown.at(i);
        ExpandableMaintenanceCardEntry entry;
        entry.maintenance = m;
        entry.buildingName = m_data.buildingName(m.elevatorId);
        entry.elevatorName = m_data.elevatorName(m.elevatorId);
        entry.address = m_data.address(m.elevatorId);
        entry.district = m_data.district(m.elevatorId);
        entry.serialNumber = m_data.serialNumber(m.elevatorId);
        // Without a known colour the entry keeps its default label.
        if (m_data.labelColors.contains(m.elevatorId))
            entry.labelColor = m_data.labelColors.value(m.elevatorId);
        // A virtual entry counts as off season when the overview of its elevator says no
        // maintenance is required.
        if (TechnicianMaintenanceListData::isVirtual(m))
            entry.isOffSeason = std::any_of(m_data.overviews.begin(), m_data.overviews.end(), [&m](const auto& o) {
                return o.elevatorId == m.elevatorId && !o.maintenanceRequired;
            });
        // The number is the position in the whole shown list, non-periodic entries included: after
        // two of those, the first periodic card shows 3.
        if (m.isPeriodic)
            entry.sequenceNumber = i + 1;
        entry.onTap = [self](const Maintenance& tapped) {
            if (self)
                QCoro::connect(self->selectMaintenance(tapped), self.data(), [] {});
        };
        auto* card = new ExpandableMaintenanceCard(entry, m_deps.cards);
        m_cards.append(card);
        m_listColumn->addWidget(card);
    }
    if (m_isLoadingMore)
        m_listColumn->addWidget(new CircularProgress(24, AppColors::primary), 0, Qt::AlignHCenter);
    if (!m_data.hasMore && !m_data.periodic.isEmpty()) {
        m_listColumn->addWidget(AppTypography::bodySmall()
                                    .withColor(AppColors::textSecondary)
                                    .label(QStringLiteral("Tüm periyodik bakımlar yüklendi")),
                                0, Qt::AlignHCenter);
    }
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    m_listColumn->addStretch(1);
    m_scroll->verticalScrollBar()->setValue(scroll);
}

// A virtual entry opens its elevator's page, and a real one opens its detail page by id. The entry
// comes by value, because the card that passed it may be deleted during the waits.
OwnedTask<void> MaintenanceSelectionScreen::selectMaintenance(Maintenance entry)
{
    QPointer<MaintenanceSelectionScreen> self(this);
    if (TechnicianMaintenanceListData::isVirtual(entry)) {
        try {
            const Elevator elevator = co_await m_deps.elevators->getElevator(entry.elevatorId);
            if (!self)
                co_return;
            // Without a navigator or a page factory the tap has no effect and shows no error.
            if (PageNavigator* navigator = pages(); navigator && m_deps.page) {
                QVariantMap args;
                args.insert(QStringLiteral("elevator"), NavigationRecords::wrap(elevator));
                navigator->push(m_deps.page(QStringLiteral("elevator/ElevatorDetailScreen"), args));
            }
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error navigating to elevator details"), e);
            if (self)
                showError(QStringLiteral("Asansör detayları alınamadı: ") + Logger::errorText(e));
        }
        co_return;
    }
    try {
        PageNavigator* navigator = pages();
        if (!navigator || !m_deps.page)
            co_return;
        QVariantMap args;
        args.insert(QStringLiteral("maintenanceId"), entry.id);
        args.insert(QStringLiteral("isDesktop"), false);
        QWidget* page = m_deps.page(QStringLiteral("MaintenanceDetailScreen"), args);
        const QVariant result = co_await pushAndWait(navigator, page);
        if (!self)
            co_return;
        // Just an explicit false skips the reload. True, another type or no result at all leads to
        // loadData(), which still applies its own reuse window.
        if (!(result.typeId() == QMetaType::Bool && !result.toBool()))
            co_await loadData();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error selecting maintenance"), e);
        if (self)
            showError(QStringLiteral("Hata: ") + Logger::errorText(e));
    }
}
