/*
 * Runs the manager's home: it fetches statistics and activities, keeps the latest of each and
 * hands them to the dashboard through redraw. Data comes from the loads started in onFirstFrame
 * and from the background refresher's change signal, which the destructor cuts off. The longer
 * work runs in coroutines that hold a QPointer to the screen and test it after a wait before they
 * touch its members, since the screen can close in between. It also has the previous month's
 * reports generated when the last record is older, and leads a logout to the login page.
 */
#include "screens/home/manager_home_screen.h"

#include "layouts/box_layouts.h"
#include "components/pull_to_refresh.h"
#include "layouts/desktop_sidebar.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/page_navigator.h"
#include "services/contracts/contract_form_provider.h"
#include "providers/auth_provider.h"
#include "providers/route_provider.h"
#include "components/question_dialog.h"
#include "screens/home/manager_dashboard_view.h"
#include "services/background_dashboard_service.h"
#include "services/manager_notification_service.h"
#include "services/technician_report_service.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QUuid>
#include <QVBoxLayout>

namespace {

// Leaves out entries about blocks and keeps the order of the rest. It runs after the fetch, so the
// table can end up shorter than asked for: ten entries with two blocks among them leave eight.
QList<ManagerActivityItem> managerHomeWithoutBlocks(const QList<ManagerActivityItem>& items)
{
    QList<ManagerActivityItem> kept;
    for (const ManagerActivityItem& item : items)
        if (item.entityType != QLatin1String("block"))
            kept.append(item);
    return kept;
}

// A whole number of the generation record, none when the key is missing;
// a value of another kind is a fault of the record.
std::optional<int> managerHomeRecordNumber(const QJsonObject& record, const QString& key)
{
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double number = value.toDouble();
    if (!value.isDouble() || number != static_cast<double>(static_cast<int>(number)))
        throw std::runtime_error(("The generation record's " + key + " is no whole number").toStdString());
    return static_cast<int>(number);
}

} // namespace

ManagerHomeScreen::ManagerHomeScreen(ManagerHomeDeps deps, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("managerHome"));
    // Filled in before the dashboard is made, which gets a copy, and before the snapshot check,
    // which calls it without a test.
    if (!m_deps.clock)
        m_deps.clock = systemClock();
    MasterDesktopLayout::Options frame;
    if (m_deps.auth && m_deps.auth->currentUser()) {
        frame.userName = m_deps.auth->currentUser()->name;
        frame.userEmail = m_deps.auth->currentUser()->email;
    }
    QPointer<ManagerHomeScreen> self(this);
    frame.logout = [self] {
        if (self)
            QCoro::connect(self->handleLogout(), self.data(), [] {});
    };
    frame.refresh = [self] {
        if (self)
            QCoro::connect(self->refreshDashboard(), self.data(), [] {});
    };
    AuthProvider* auth = m_deps.auth;
    // Asks for the user at each call instead of keeping an id, so the answer follows a change of
    // user.
    frame.bodyInputs.signedInUserId = [auth]() -> QString {
        return auth && auth->currentUser() ? auth->currentUser()->id : QString();
    };
    frame.bodyInputs.newUuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    frame.builders = m_deps.builders;
    frame.makeContractForm = []() -> QObject* { return new ContractFormProvider(); };
    // Every widget is made under the one it stays in, from the home down: a
    // finished tree put into a styled parent is restyled whole once more.
    const auto makeDashboard = [this](QWidget* body) {
        // m_dashboard is set from inside the frame's constructor, and the pull-to-refresh below
        // uses it at once; the frame must therefore call this function while it is being built,
        // not later.
        m_dashboard = new ManagerDashboardView(m_deps.routes, m_deps.clock, body);
        return m_dashboard;
    };
    m_frame = new MasterDesktopLayout(m_deps.routes, makeDashboard, std::move(frame), this);
    // Pulling the dashboard is the header's refresh; the pull dies with the dashboard, so `this` holds.
    new PullToRefresh(m_dashboard->scrollArea(), {.start = [this] { QCoro::connect(refreshDashboard(), this, [] {}); },
                                                  .busy = [this] { return m_isRefreshing; }});

    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(m_frame);

    if (m_deps.refresher)
        connect(m_deps.refresher, &BackgroundDashboardService::changed, this,
                &ManagerHomeScreen::onBackgroundDataUpdated);
    if (m_deps.auth) {
        connect(m_deps.auth, &AuthProvider::changed, this, &ManagerHomeScreen::redraw);
        // the sidebar's user section follows the profile (a name or e-mail changed on the profile page)
        connect(m_deps.auth, &AuthProvider::changed, this, [this] {
            // Without a signed-in user there is nothing to copy, and the sidebar keeps the last
            // name until the screen goes.
            if (const std::optional<User>& user = m_deps.auth->currentUser())
                m_frame->sidebar()->setUser(user->name, user->email);
        });
    }
    // Shows the empty state straight away; the loads wait for onFirstFrame.
    redraw();
}

ManagerHomeScreen::~ManagerHomeScreen()
{
    // The refresher keeps its data for the next opening.
    if (m_deps.refresher) {
        // Disconnected before the stop, so a change signalled while the refresher stops cannot
        // reach a screen that is being torn down.
        disconnect(m_deps.refresher, nullptr, this, nullptr);
        m_deps.refresher->stopBackgroundUpdates();
    }
}

// The loads and the snapshot check do not wait for one another, so a slow one does not hold up the
// rest. Each catches its own errors, and a failed load leaves the other's data on screen.
void ManagerHomeScreen::onFirstFrame()
{
    QCoro::connect(loadStatsInBackground(), this, [] {});
    QCoro::connect(loadActivitiesInBackground(), this, [] {});
    if (m_deps.refresher)
        m_deps.refresher->startBackgroundUpdates();
    QCoro::connect(checkAndGenerateMonthlySnapshot(), this, [] {});
}

OwnedTask<void> ManagerHomeScreen::loadStatsInBackground()
{
    QPointer<ManagerHomeScreen> self(this);
    try {
        const QJsonObject stats = co_await m_deps.stats();
        // `this` may have been destroyed during the wait, so the test has to come before any
        // member is touched.
        if (!self)
            co_return;
        m_dashboardStats = stats;
        redraw();
    } catch (...) {
        // Only logged: the figures shown so far stay. Nothing here touches the screen, as the
        // error may arrive after it has closed.
        Logger::error(QStringLiteral("Background stats loading failed"), std::current_exception());
    }
}

OwnedTask<void> ManagerHomeScreen::loadActivitiesInBackground()
{
    QPointer<ManagerHomeScreen> self(this);
    try {
        // Emptied first so that the opening list is not answered from what the feed kept earlier.
        m_deps.feed->clearCache();
        const ActivityFilter none;
        const QList<ManagerActivityItem> items = co_await m_deps.feed->getFilteredActivities(kActivityRows, 0, none);
        if (!self)
            co_return;
        m_recentActivities = managerHomeWithoutBlocks(items);
        redraw();
    } catch (...) {
        Logger::error(QStringLiteral("Activities yüklenirken hata"), std::current_exception());
    }
}

// Takes over what the refresher holds, but an empty result never replaces what the home already
// shows.
void ManagerHomeScreen::onBackgroundDataUpdated()
{
    if (hasLeft() || !m_deps.refresher)
        return;
    const QJsonObject stats = m_deps.refresher->currentStats();
    const QList<ManagerActivityItem> activities = m_deps.refresher->currentActivities();
    const bool tookStats = !stats.isEmpty();
    if (tookStats)
        m_dashboardStats = stats;
    if (!activities.isEmpty()) {
        // The refresher keeps 5 at most, so the table stays the home's own.
        const QList<ManagerActivityItem> kept = managerHomeWithoutBlocks(activities);
        // A list that is shorter than the table once the blocks are out is passed over, as it
        // would cut rows the home has loaded itself.
        if (kept.size() >= kActivityRows)
            m_recentActivities = kept;
        redraw();
    } else if (tookStats) {
        redraw();
    }
}

void ManagerHomeScreen::redraw()
{
    m_dashboard->setStats(m_dashboardStats);
    // mid() caps the list at the table's size and returns a shorter one whole.
    m_dashboard->setActivities(m_recentActivities.mid(0, kActivityRows));
    m_dashboard->setUpdating(m_deps.refresher &&
                             (m_deps.refresher->isUpdatingStats() || m_deps.refresher->isUpdatingActivities()));
    // Sent last, so a listener finds the dashboard already up to date.
    emit redrawn();
}

OwnedTask<void> ManagerHomeScreen::refreshDashboard()
{
    // The header's button and the pull both lead here; a second call during a running refresh ends
    // at once instead of starting another.
    if (hasLeft() || m_isRefreshing)
        co_return;
    QPointer<ManagerHomeScreen> self(this);
    m_isRefreshing = true;
    redraw();
    bool failed = false;
    try {
        // Both run at once.
        QCoro::Task<void> refresh = m_deps.refresher->manualRefresh();
        std::optional<QCoro::Task<void>> elevators;
        if (m_deps.loadElevators)
            elevators.emplace(m_deps.loadElevators());
        co_await std::move(refresh);
        if (elevators)
            co_await std::move(*elevators);
    } catch (...) {
        Logger::error(QStringLiteral("Dashboard yenilenirken hata"), std::current_exception());
        // Only noted here; the message needs a living screen, and that is tested below.
        failed = true;
    }
    if (!self)
        co_return;
    // Reached after success and failure alike. If the flag stayed set, the guard at the top would
    // turn away every later refresh.
    m_isRefreshing = false;
    redraw();
    if (failed)
        showError(QStringLiteral("Veriler güncellenirken bir hata oluştu"));
}

OwnedTask<void> ManagerHomeScreen::checkAndGenerateMonthlySnapshot()
{
    QPointer<ManagerHomeScreen> self(this);
    TechnicianReportService* reports = m_deps.reports;
    try {
        const std::optional<QJsonObject> record = co_await reports->getLastReportGenerationInfo();
        // the home closed meanwhile (a sign-out, the program ending)
        if (!self)
            co_return;
        const QDate today = FirmTime::dateOf(m_deps.clock());
        // Going through the first of the month makes the step back exact: 15 March 2025 gives 1
        // February 2025, and a day in January gives 1 December of the year before.
        const QDate previousMonth = QDate(today.year(), today.month(), 1).addMonths(-1);
        bool generate = false;
        // No record at all, or one without a year or month, counts as never generated. A value of
        // the wrong kind throws instead, and is logged below without generating anything.
        if (!record) {
            Logger::info(QStringLiteral(
                "ManagerHomeScreen - No previous snapshot generation found, generating for previous month"));
            generate = true;
        } else {
            const std::optional<int> year = managerHomeRecordNumber(*record, QStringLiteral("year"));
            const std::optional<int> month = managerHomeRecordNumber(*record, QStringLiteral("month"));
            if (!year || !month) {
                Logger::warning(QStringLiteral("ManagerHomeScreen - Invalid last generation info, generating snapshot"));
                generate = true;
            } else if (QDate(*year, *month, 1) < previousMonth) {
                Logger::info(QStringLiteral("ManagerHomeScreen - Last snapshot is old (%1-%2), generating for previous month")
                                 .arg(*year)
                                 .arg(*month));
                generate = true;
            }
        }
        // The generation is awaited only when it is wanted, and a false result is passed over
        // without a success line. From here on only the local `reports` is used, so the screen
        // itself is not needed after the wait.
        if (generate && co_await reports->generatePreviousMonthReports())
            Logger::info(QStringLiteral("ManagerHomeScreen - Monthly snapshot generated successfully"));
    } catch (...) {
        Logger::error(QStringLiteral("ManagerHomeScreen - Error checking monthly snapshot"), std::current_exception());
    }
}

OwnedTask<void> ManagerHomeScreen::handleLogout()
{
    QPointer<ManagerHomeScreen> self(this);
    const Question question{.title = QStringLiteral("Çıkış Yap"),
                                .text = QStringLiteral("Çıkış yapmak istediğinize emin misiniz?"),
                                .yes = QStringLiteral("Çıkış Yap")};
    const bool yes = co_await askQuestion(this, question);
    // The screen can close while the question is open, so a yes alone is not enough to go on.
    if (!yes || !self)
        co_return;
    co_await m_deps.auth->logout();
    if (!self)
        co_return;
    // Both parts are optional: without a navigator around the screen or a maker for the login
    // page, the logout is done but the page stays.
    if (PageNavigator* navigator = pages(); navigator && m_deps.loginPage)
        navigator->replace(m_deps.loginPage());
}
