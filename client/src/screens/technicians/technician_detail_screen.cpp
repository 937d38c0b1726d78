/*
 * Shows a manager one technician: the personal record, this month's counts, performance figures,
 * the assigned buildings and, on desktop, the latest activities. loadData runs the loaders, which
 * write their results into members, and redraw rebuilds the whole content from those members, so
 * building the widgets sends no request by itself. The month's counts are awaited before the
 * loading state ends, while activities and view figures are started afterwards and fill in through
 * later redraws. Desktop and mobile share the loaders and members but have separate builders. A
 * loader can resume after the screen was left, hence the hasLeft checks.
 */
#include "screens/technicians/technician_detail_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"

#include "components/data_table.h"
#include "components/detail_card.h"
#include "components/detail_page.h"
#include "components/detail_sections.h"
#include "layouts/icon_widgets.h"
#include "components/simple_views.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "models/activity_filter.h"
#include "models/elevator.h"
#include "models/maintenance.h"
#include "navigation/navigation_record.h"
#include "navigation/state_reader.h"
#include "providers/building_provider.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/entity_status_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/issue_service.h"
#include "services/maintenance_service.h"
#include "services/manager_notification_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/date_formatter.h"
#include "utils/date_time_utils.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "widgets/technician/technician_detail_skeleton.h"
#include "theme/shades.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {


// An empty string is the mark of an unfilled field here, so the label never stands beside a blank
// value. A text made only of spaces is not empty and is shown as it is.
QString detailNotGiven(const QString& text) { return text.isEmpty() ? QStringLiteral("Belirtilmemiş") : text; }

// The button is created without a parent, so the caller has to put it into a layout or hand it to
// a card that takes it in. The primary colour enters the style sheet by its name, which keeps the
// button in step with the palette.
QPushButton* detailFilledButton(const QString& text, const QString& icon, const QString& name)
{
    auto* b = new QPushButton(AppIcons::icon(icon, Qt::white, 18), text);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                                    "padding: 6px 12px; font-weight: 600; }")
                         .arg(AppColors::primary.name()));
    return b;
}

// Carries an icon and no text, so the tooltip is the one place that tells the user what the button
// does. Like the filled button it starts without a parent.
QToolButton* detailIconButton(const QString& icon, const QString& tip, const QString& name)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(AppIcons::icon(icon, AppColors::primary, 20));
    b->setIconSize(QSize(20, 20));
    return b;
}

// The name may be left out for texts such as the waiting line, which then have an empty object
// name. Word wrap lets a long error message break into lines instead of widening its column.
QLabel* detailCentred(const QString& text, const QColor& color, const QString& name = {})
{
    QLabel* l = AppTypography::bodyMedium().withColor(color).label(text);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// A table that takes its rows' height inside the page scroll.
DataTableView* detailTable(DataTableModel* model, const QString& name)
{
    auto* view = new DataTableView(model);
    view->setObjectName(name);
    // The height is worked out once from the row count at this moment, so the model must already
    // hold its rows when it is passed in. Five rows give the header plus five row heights plus 2
    // pixels; an empty model still reserves one row.
    view->setFixedHeight(DataTableView::headerHeight + std::max(1, model->rowCount()) * DataTableView::rowHeight + 2);
    // The view is as tall as its rows, so the page does the scrolling and a second bar inside the
    // table would have nothing to do.
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

// Equal stretch factors give both sides the same share of the width. The top alignment keeps a
// short card at its own height instead of pulling it down to match a taller neighbour.
QWidget* detailRow(QWidget* left, QWidget* right)
{
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 0, 0, 0}, 16);
    line->addWidget(left, 1, Qt::AlignTop);
    line->addWidget(right, 1, Qt::AlignTop);
    return row;
}

} // namespace

// Builds the page, connects the providers and draws a first time; requests start later, in
// onFirstFrame. The order matters: m_page must exist before restoreState and redraw, as both call
// it. The dependencies are optional pointers, so each use is guarded and a missing one leaves its
// figures at their earlier values.
TechnicianDetailScreen::TechnicianDetailScreen(TechnicianScreenDeps deps, QString technicianId,
                                               std::optional<Technician> technician, const ScreenContext& context,
                                               QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_technicianId(std::move(technicianId))
    , m_technician(std::move(technician))
{
    setObjectName(QStringLiteral("technicianDetailScreen"));
    // Each service is made only when what it is built on was handed in. Without the first the
    // resolved issue count is not requested, and without the second loadMonthlyStatistics returns
    // at once.
    if (m_deps.issues)
        m_issues = keptByItsTasks<IssueService>(*m_deps.issues);
    if (m_deps.client)
        m_statuses = keptByItsTasks<EntityStatusService>(*m_deps.client);
    CustomAppBar::Options bar{.title = QStringLiteral("Teknisyen Detayı")};
    // Only the mobile layout puts the edit button into the app bar. On desktop the information
    // card carries it, under the same object name, so exactly one of them exists in either layout
    // once a technician is shown.
    if (!isDesktop()) {
        auto* edit = new QToolButton;
        edit->setObjectName(QStringLiteral("editButton"));
        edit->setAutoRaise(true);
        edit->setIcon(AppIcons::icon(QStringLiteral("edit"), Qt::white, 22));
        connect(edit, &QToolButton::clicked, this, &TechnicianDetailScreen::editTechnician);
        bar.actions = {edit};
    }
    m_page = new DetailPage({.name = QStringLiteral("technicianDetail"), .desktop = isDesktop(), .appBar = bar, .plainScroll = true}, this);
    // The record may come from the provider's list, as shownTechnician falls back to it, so a
    // change there can alter what is displayed. A screen that was left is not rebuilt.
    if (m_deps.technicians)
        connect(m_deps.technicians, &TechnicianProvider::changed, this, [this] {
            if (!hasLeft())
                redraw();
        });
    // Only the mobile building list reads this provider. The desktop table is drawn from
    // m_technicianBuildings, so a rebuild there would change nothing.
    if (m_deps.buildingList)
        connect(m_deps.buildingList, &BuildingProvider::changed, this, [this] {
            if (!hasLeft() && !isDesktop())
                redraw();
        });
    // viewState returns an empty map on mobile, so only the desktop layout has a scroll position
    // to bring back.
    if (isDesktop())
        restoreState();
    redraw();
}

TechnicianDetailScreen::~TechnicianDetailScreen() = default;

// One source of time for the month title, the month borders, the fee month and the saved state. An
// injected clock therefore moves all of them together; without one the firm's time is used.
QDateTime TechnicianDetailScreen::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

// The record handed in wins over the provider's list, even when the list holds a newer copy of the
// same technician. That is why editTechnician replaces m_technician after the form returns. With
// no record and no match by id the result is empty, and the views show the "not found" state.
std::optional<Technician> TechnicianDetailScreen::shownTechnician() const
{
    if (m_technician)
        return m_technician;
    if (m_deps.technicians)
        for (const Technician& t : m_deps.technicians->technicians())
            if (t.id == m_technicianId)
                return t;
    return std::nullopt;
}

// Starts the list request and the screen's own loading side by side, without waiting for either.
// The list's result can be dropped, because each redraw asks shownTechnician again and a change
// signal from the provider triggers such a redraw.
void TechnicianDetailScreen::onFirstFrame()
{
    // Without a record the provider's list is asked for it.
    if (!shownTechnician() && m_deps.technicians)
        QCoro::connect(m_deps.technicians->loadTechnicians(), this, [](bool) {});
    QCoro::connect(loadData(), this, [] {});
}

// ------------------------------------------------------------------ loading

OwnedTask<void> TechnicianDetailScreen::loadData()
{
    // The flag swaps the content for the waiting view, so it has to be set before the redraw. The
    // awaited steps then run one after another. The two statistics loaders handle their request
    // errors themselves, so a failing request that reaches the catch below comes from the building
    // list or the issue count, and it skips the steps after it.
    m_isLoading = true;
    redraw();
    try {
        if (m_deps.buildingList)
            co_await m_deps.buildingList->loadBuildings();
        if (m_issues)
            m_resolvedIssueCount = co_await m_issues->getResolvedTechnicianIssueCount(m_technicianId);
        co_await loadMonthlyStatistics();
        co_await loadPeriodicMaintenanceStatistics();
        // These two are started but not awaited, so the page appears as soon as the month's counts
        // are ready. Each redraws on its own when its data arrives.
        QCoro::connect(loadTechnicianRecentActivities(), this, [] {});
        QCoro::connect(loadViewFigures(), this, [] {});
        m_isLoading = false;
        redraw();
    } catch (...) {
        // The text must be taken inside the handler, where the current exception is still
        // available. The flag is cleared before the message is shown, otherwise the waiting view
        // would stay under it.
        const QString error = Logger::errorText(std::current_exception());
        m_isLoading = false;
        redraw();
        if (!hasLeft())
            SnackBar::show(this, QStringLiteral("Hata: ") + error, SnackKind::error);
    }
}

// Stores its two counts but does not redraw; loadData does that after awaiting it. Each count is
// written as soon as it arrives, so when the second request fails the first number is already the
// new one and the second keeps its earlier value.
OwnedTask<void> TechnicianDetailScreen::loadMonthlyStatistics()
{
    if (!m_statuses)
        co_return;
    // The count starts at midnight on the first of the current month. On 17 March this gives 1
    // March, 00:00. Both the date and the midnight are taken through FirmTime, so the month border
    // does not depend on the time zone of the user's machine.
    const QDate today = FirmTime::dateOf(now());
    const QDateTime first = FirmTime::wallTime(QDate(today.year(), today.month(), 1), QTime(0, 0));
    try {
        const int activated = co_await m_statuses->getActivatedBuildingCount(first, m_technicianId);
        m_newBuildingsThisMonth = activated;
        const int deactivated = co_await m_statuses->getDeactivatedBuildingCount(first, m_technicianId);
        m_removedBuildingsThisMonth = deactivated;
    } catch (...) {
        Logger::error(QStringLiteral("Error loading monthly statistics: ") + Logger::errorText(std::current_exception()));
    }
}

// Works out the "completed/total" pair for this month's periodic maintenance. The total comes from
// the technician's elevators. The completed count is sought in three places in turn: the stored
// monthly report, a direct query, and the maintenance service. A source that fails leaves the
// value empty and the next one is tried. Both members are written together at the end, so the
// display does not mix a new total with an old count.
OwnedTask<void> TechnicianDetailScreen::loadPeriodicMaintenanceStatistics()
{
    // Today's date is read once, before the first await. A load that runs past midnight at the end
    // of a month thus keeps one month for the elevators, the report and the fallbacks.
    const QDate today = FirmTime::dateOf(now());
    const int year = today.year();
    const int month = today.month();
    BackendClient* client = m_deps.client;
    MaintenanceService* maintenances = m_deps.maintenances;
    try {
        int total = 0;
        if (m_deps.elevators) {
            const QList<Elevator> elevators = co_await m_deps.elevators->getElevatorsByTechnician(m_technicianId);
            // An elevator counts as due when it takes part in maintenance, its label is neither
            // red nor yellow, and this is one of its maintenance months. Of ten elevators with one
            // excluded, two red and three others not due this month, four are counted.
            for (const Elevator& e : elevators)
                if (e.includeInMaintenance && e.labelColor != LabelColor::red && e.labelColor != LabelColor::yellow &&
                    e.isMaintenanceMonth(month))
                    ++total;
        }
        // Empty means that no source has answered yet, which is different from 0. Zero is a full
        // answer and stops the search, so the two must not be merged into a plain int.
        std::optional<int> completed;
        try {
            // The throw lands in the catch at the end of this inner block, so a missing client
            // takes the same way on to the next source as a failed request.
            if (!client)
                throw AppException(QStringLiteral("no backend client"));
            QueryBuilder query = client->from(QStringLiteral("technician_monthly_reports"));
            query.select(QStringLiteral("report_data"))
                .eq(QStringLiteral("technician_id"), m_technicianId)
                .eq(QStringLiteral("report_year"), year)
                .eq(QStringLiteral("report_month"), month);
            const std::optional<QJsonObject> row = co_await query.maybeSingle();
            if (row && row->value(QStringLiteral("report_data")).isObject()) {
                // A count that is not a whole number ("7.0") counts as none.
                const QJsonValue v = row->value(QStringLiteral("report_data")).toObject().value(QStringLiteral("completed_maintenances"));
                bool ok = false;
                // Brings numbers and strings to one text that toInt can judge. The number 7
                // becomes "7" and gives 7; 7.5 becomes "x", which cannot be parsed, and gives 0;
                // the string "7" gives 7. A missing key turns into an empty text and also gives 0.
                // In all these cases the report counts as having answered, so the fallbacks are
                // not used.
                const QString text = v.isDouble() ? (v.toDouble() == std::floor(v.toDouble()) && !v.toVariant().toString().contains('.')
                                                         ? QString::number(qint64(v.toDouble()))
                                                         : QStringLiteral("x"))
                                                  : v.toVariant().toString();
                const int n = text.toInt(&ok);
                completed = ok ? n : 0;
            }
        } catch (...) {
        }
        // The inner catch writes nothing to the log. This warning covers a thrown error, a missing
        // row and a row whose report data is not an object.
        if (!completed) {
            Logger::warning(QStringLiteral("Could not get monthly report, falling back to direct database query"));
            try {
                if (!client)
                    throw AppException(QStringLiteral("no backend client"));
                const QDate first(year, month, 1);
                // Writes the first day of a month as text, with the month padded to two digits.
                // The range includes the lower bound and excludes the upper one, so entries with a
                // time on the last day still belong to it. For December 2024 the bounds are
                // "2024-12-01" and "2025-01-01", since addMonths carries over into the next year.
                const auto bound = [](const QDate& d) {
                    return QStringLiteral("%1-%2-01").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0'));
                };
                QueryBuilder query = client->from(QStringLiteral("maintenances"));
                query.select(QStringLiteral("id, status, is_periodic, date"))
                    .eq(QStringLiteral("technician_id"), m_technicianId)
                    .eq(QStringLiteral("is_periodic"), true)
                    .eq(QStringLiteral("status"), QStringLiteral("completed"))
                    .gte(QStringLiteral("date"), bound(first))
                    .lt(QStringLiteral("date"), bound(first.addMonths(1)));
                // Only the number of rows matters. No rows gives 0, a valid answer, and the
                // service below is not asked.
                completed = static_cast<int>((co_await query.rows()).size());
            } catch (...) {
                Logger::error(QStringLiteral("Database fallback also failed"), std::current_exception());
            }
        }
        // The last source fetches the technician's maintenances and applies the query's conditions
        // in code: periodic, completed, and dated in the chosen year and month. Both year and
        // month are compared, or last year's entries for the same month would be counted too. A
        // failure here goes to the outer catch.
        if (!completed) {
            if (!maintenances)
                throw AppException(QStringLiteral("no maintenance service"));
            int n = 0;
            for (const Maintenance& m : co_await maintenances->getMaintenancesByTechnician(m_technicianId))
                if (m.isPeriodic && m.status == MaintenanceStatus::COMPLETED && m.date.date().year() == year &&
                    m.date.date().month() == month)
                    ++n;
            completed = n;
        }
        m_periodicMaintenanceTotal = total;
        // The optional is certain to hold a value at this point, because the last source either
        // sets it or throws past this line.
        m_periodicMaintenanceCompleted = *completed;
    } catch (...) {
        Logger::error(QStringLiteral("Error loading periodic maintenance statistics"), std::current_exception());
        // Both numbers are reset together, so a failure shows as "0/0" and not as a total without
        // its matching count.
        m_periodicMaintenanceTotal = 0;
        m_periodicMaintenanceCompleted = 0;
    }
    // The redraw is done here as well as in loadData, because the reload button on the mobile
    // month card starts this loader by itself.
    if (!hasLeft())
        redraw();
}

// Runs as the last part of loadData's work and again from the reload and retry buttons. Flag and
// error are set before the first redraw, so an old error message and its retry button disappear
// while the new request is under way.
OwnedTask<void> TechnicianDetailScreen::loadTechnicianRecentActivities()
{
    if (hasLeft() || !m_deps.activities)
        co_return;
    m_isLoadingActivities = true;
    m_activitiesError.reset();
    redraw();
    try {
        ActivityFilter filter;
        filter.technicianId = m_technicianId;
        QList<ManagerActivityItem> items = co_await m_deps.activities->getFilteredActivities(5, 0, filter);
        // The user may have gone back while the request was pending. The result is then dropped
        // before any member or widget is touched.
        if (hasLeft())
            co_return;
        m_recentActivities = items;
        m_isLoadingActivities = false;
        redraw();
    } catch (...) {
        Logger::error(QStringLiteral("TechnicianDetailScreen: Error loading recent technician activities"),
                      std::current_exception());
        if (hasLeft())
            co_return;
        // The failure stays inside the activities card and raises no message over the page. The
        // list is cleared too, so entries from an earlier load do not remain beside a reported
        // error.
        m_activitiesError = QStringLiteral("Son islemler yuklenemedi");
        m_recentActivities.clear();
        m_isLoadingActivities = false;
        redraw();
    }
}

// Adds up what the building's elevators cost in the current month; the month is passed on because
// a fee can depend on it. Fees of 500, 500 and 0 give 1000. The building is taken by value so that
// the coroutine keeps its own copy while it waits. No service and a failed request both yield 0.0,
// so the caller needs no error handling for them.
OwnedTask<double> TechnicianDetailScreen::calculateBuildingTotalFee(Building building)
{
    try {
        if (!m_deps.elevators)
            co_return 0.0;
        const QList<Elevator> elevators = co_await m_deps.elevators->getBuildingElevators(building.id);
        const int month = FirmTime::dateOf(now()).month();
        double fee = 0.0;
        for (const Elevator& e : elevators)
            fee += e.calculateFeeForMonth(month);
        co_return fee;
    } catch (...) {
        Logger::error(QStringLiteral("Error calculating building fee for ") + building.id, std::current_exception());
    }
    co_return 0.0;
}

// The figures the views show, fetched once per load rather than per redraw.
OwnedTask<void> TechnicianDetailScreen::loadViewFigures()
{
    // While this flag is set and no buildings are known, the desktop buildings card shows its
    // waiting text. The work goes in stages: maintenance counts, average time, the building list,
    // a redraw, and then the figures for single buildings with a second redraw.
    m_isLoadingFigures = true;
    MaintenanceService* maintenances = m_deps.maintenances;
    IBuildingService* buildings = m_deps.buildings;
    IElevatorService* elevators = m_deps.elevators;
    const QString id = m_technicianId;
    try {
        if (maintenances) {
            const QList<Maintenance> list = co_await maintenances->getMaintenancesByTechnician(id);
            int completed = 0;
            int timed = 0;
            qint64 minutes = 0;
            for (const Maintenance& m : list) {
                if (m.status != MaintenanceStatus::COMPLETED)
                    continue;
                ++completed;
                // Every completed entry is counted, but only those with both a start and an end
                // take part in the average. Entries of 45 and 30 minutes plus one without an end
                // time give three completed, two timed and a mean of 37.5. The integer division
                // drops leftover seconds, so 45 minutes 50 seconds counts as 45.
                if (m.startTime && m.endTime) {
                    minutes += m.startTime->secsTo(*m.endTime) / 60;
                    ++timed;
                }
            }
            m_completedMaintenances = completed;
            // The test avoids a division by zero when nothing was timed. The resulting 0 is
            // displayed as "Veri yok".
            m_averageMinutes = timed > 0 ? double(minutes) / timed : 0;
        }
    } catch (...) {
        m_completedMaintenances = 0;
        m_averageMinutes = 0;
    }
    if (maintenances) {
        // The desktop card shows this mean in hours, taken from the service, while the mobile card
        // shows the mean in minutes calculated above. The two members are independent, so a change
        // to one calculation does not reach the other layout.
        const double hours = co_await maintenances->calculateAverageMaintenanceTime(id);
        m_averageHours = hours;
    }
    try {
        if (buildings) {
            const QList<Building> list = co_await buildings->getBuildingsByTechnician(id);
            // A successful answer replaces the list and clears an earlier failure. When the
            // request fails the old list stays, but the flag makes the desktop card show its error
            // text instead.
            m_technicianBuildings = list;
            m_buildingsFailed = false;
        }
    } catch (...) {
        m_buildingsFailed = true;
    }
    // Shows the building rows now, with the fee column still marked as being calculated, instead
    // of holding them back for the slower requests per building.
    if (!hasLeft())
        redraw();
    // The desktop table's first five active buildings: elevators and fee.
    int seen = 0;
    // The loop awaits, and another load may replace the member list in the meantime. Iterating
    // over a local copy keeps the iterators valid.
    const QList<Building> list = m_technicianBuildings;
    for (const Building& b : list) {
        // Picks the first five active buildings in list order, the same choice
        // assignedBuildingsColumn makes. The two limits must stay equal, or displayed rows would
        // be left without figures.
        if (!b.isActive || seen >= 5)
            continue;
        // Counted before the request is sent, so a building whose request fails still uses up one
        // of the five places and no sixth building is fetched for it.
        ++seen;
        try {
            if (!elevators)
                break;
            const QList<Elevator> inBuilding = co_await elevators->getBuildingElevators(b.id);
            const double fee = co_await calculateBuildingTotalFee(b);
            // The entry is added only once both values are there, so a table row has either the
            // pair or neither of them. An existing entry for the same id is overwritten, which is
            // how a reload refreshes it.
            m_buildingFigures.insert(b.id, {static_cast<int>(inBuilding.size()), fee});
        } catch (...) {
        }
    }
    m_isLoadingFigures = false;
    if (!hasLeft())
        redraw();
}

// ------------------------------------------------------------------ actions

void TechnicianDetailScreen::editTechnician()
{
    // Without a known technician there is nothing to edit and the click has no effect. The copy
    // below lets the route callback keep its own record, however long the form stays open.
    const std::optional<Technician> t = shownTechnician();
    if (!t)
        return;
    const Technician technician = *t;
    // The destination is described both as a route call and as a page name with arguments. On
    // return, a record that was handed in is exchanged for the provider's current one, since
    // shownTechnician would otherwise go on showing the old data. A screen that had no such record
    // reads the list anyway. The reload follows whatever the form returned.
    openDetailTarget(this,
                     {.route = [technician](RouteProvider& r) { r.navigateToTechnicianForm(technician); },
                      .page = QStringLiteral("TechnicianFormScreen"),
                      .args = {{QStringLiteral("technician"), NavigationRecords::wrap(technician)}, {QStringLiteral("isDesktop"), false}},
                      .returned = [this](const QVariant&) {
                          // The edited record replaces the one handed in.
                          if (m_technician && m_deps.technicians)
                              if (auto fresh = m_deps.technicians->getTechnicianById(m_technicianId))
                                  m_technician = fresh;
                          QCoro::connect(loadData(), this, [] {});
                      }},
                     m_deps.page);
}

OwnedTask<void> TechnicianDetailScreen::transferBuildings()
{
    // The screen can be destroyed while the list is loading. The QPointer lives in the coroutine
    // and becomes null in that case, so it can be tested before any member is used.
    QPointer<TechnicianDetailScreen> self(this);
    if (m_deps.technicians)
        co_await m_deps.technicians->loadTechnicians(false);
    if (!self)
        co_return;
    // Looked up only after the list was loaded, so a technician found through the provider is
    // handed to the dialog as the list now has him.
    const std::optional<Technician> t = shownTechnician();
    if (!t || !m_deps.page)
        co_return;
    QWidget* widget = m_deps.page(QStringLiteral("TechnicianBuildingTransferDialog"),
                                  {{QStringLiteral("technician"), NavigationRecords::wrap(*t)}});
    // The page factory returns a plain widget, and the cast gives null both for no widget and for
    // one that is not a dialog. The wrong kind of widget is deleted here because nothing else owns
    // it yet; deleting a null pointer does nothing.
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (!dialog) {
        // The transfer dialog is not part of this build.
        delete widget;
        Logger::warning(QStringLiteral("TechnicianDetailScreen: transfer dialog unavailable"));
        co_return;
    }
    // The flags have to be passed along: setParent without them resets the window flags, and the
    // dialog would be embedded in the screen as an ordinary child.
    dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
    // open returns at once while the dialog stays up, so it cannot be deleted at the end of this
    // method. The attribute lets it delete itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only an accepted transfer can have moved buildings, so a cancelled dialog causes no reload.
    connect(dialog, &QDialog::finished, this, [self](int result) {
        if (self && result == QDialog::Accepted)
            QCoro::connect(self->loadData(), self.data(), [] {});
    });
    dialog->open();
}

// ---------------------------------------------------------------- figures

QString TechnicianDetailScreen::smallScreenAverageText(double minutes)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    if (!(minutes > 0))
        return QStringLiteral("Veri yok");
    // Splits the mean into whole hours and remaining minutes. For 130.4 the hours are 2 and the
    // remainder 10.4 is rounded to 10, giving "2 saat 10 dk". The minutes part is left out when it
    // rounds to 0, so 120 shows the hours alone.
    const int hours = int(std::floor(minutes / 60));
    const int rest = int(std::lround(std::fmod(minutes, 60)));
    if (hours < 1)
        return QStringLiteral("%1 dakika").arg(rest);
    return QStringLiteral("%1 saat ").arg(hours) + (rest >= 1 ? QStringLiteral("%1 dk").arg(rest) : QString());
}

QString TechnicianDetailScreen::desktopAverageText(double hours)
{
    // As with the small-screen text, the negated test also sends NaN to the "no data" answer.
    if (!(hours > 0))
        return QStringLiteral("Veri yok");
    // The whole hours are taken off first and only the fraction is turned into minutes: 2.25 gives
    // 2 and 0.25 * 60 = 15, so "2s 15dk". Unlike the small-screen text, a zero stays visible: 2.0
    // gives "2s 0dk".
    const int whole = int(std::floor(hours));
    const int rest = int(std::lround((hours - whole) * 60));
    if (whole < 1)
        return QStringLiteral("%1dk").arg(rest);
    return QStringLiteral("%1s %2dk").arg(whole).arg(rest);
}

// Takes its month from the same clock as the statistics, so the heading and the counts under it
// refer to the same month.
QString TechnicianDetailScreen::monthTitle() const
{
    return DateFormatter::formatMonth(now()) + QStringLiteral(" Özeti");
}

// ------------------------------------------------------------- view state

QVariantMap TechnicianDetailScreen::viewState() const
{
    // The mobile layout saves nothing. On desktop the technician's id is stored with the scroll
    // offset, and restoreState passes the same key and id when it reads the offset back.
    if (!isDesktop())
        return {};
    QVariantMap state = detailScrollState(QStringLiteral("technicianId"), m_technicianId, m_page->scrollOffset(), false);
    // This is the moment the state is taken, not the time of the last successful load.
    state.insert(QStringLiteral("lastRefreshTime"), DateTimeUtils::toIso(now()));
    return state;
}

void TechnicianDetailScreen::restoreState()
{
    // Without a usable saved offset the page simply keeps its starting position. The key must
    // match the one in viewState, or the saved state could not be recognised.
    if (const std::optional<double> offset =
            savedDetailScroll(restoredViewState(), {.idKey = QStringLiteral("technicianId"), .id = m_technicianId,
                                                    .screen = QStringLiteral("TechnicianDetailScreen")}))
        m_page->restoreScroll(*offset);
}

// ------------------------------------------------------------------- views

void TechnicianDetailScreen::redraw()
{
    // one content filling the page inside its margins: the waiting text stands in its middle
    auto* holder = new QWidget;
    // Each redraw builds a complete new widget tree and gives it to the page. The builders
    // therefore keep no widget pointers in members, and anything that has to survive a redraw must
    // be stored as data in the screen.
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(isDesktop() ? 24 : 12, 16, isDesktop() ? 24 : 12, 16);
    column->addWidget(isDesktop() ? buildDesktopContent() : buildMobileContent());
    m_page->showContent(holder);
}

QWidget* TechnicianDetailScreen::buildDesktopContent()
{
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 16);
    // Loading is tested before the missing record. In the other order a technician whose data is
    // still on its way would be reported as not found. The stretches above and below hold the
    // waiting text in the middle.
    if (m_isLoading) {
        column->addStretch(1);
        column->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QStringLiteral("Yükleniyor...")),
                          0, Qt::AlignCenter);
        column->addStretch(1);
        return content;
    }
    const std::optional<Technician> t = shownTechnician();
    if (!t) {
        column->addWidget(new EmptyState(QStringLiteral("Teknisyen bulunamadı"), QStringLiteral("engineering")));
        return content;
    }
    if (QWidget* notice = deactivatedNotice(*t))
        column->addWidget(notice);
    column->addWidget(detailRow(desktopInfoCard(*t), desktopStatisticsCard()));
    column->addWidget(detailRow(assignedBuildingsColumn(), recentActionsColumn()));
    // Takes up the spare height, so the cards stay at the top of a tall window.
    column->addStretch(1);
    return content;
}

// A deactivated technician who still has active buildings: they stay his in
// the database until they are handed on, which the notice offers at once.
QWidget* TechnicianDetailScreen::deactivatedNotice(const Technician& t)
{
    // Counts all active buildings, not just the five that the table shows. The list is filled by
    // loadViewFigures, so the notice can first appear on a redraw after the page itself is already
    // visible.
    const qsizetype active = std::count_if(m_technicianBuildings.cbegin(), m_technicianBuildings.cend(),
                                           [](const Building& b) { return b.isActive; });
    // Null tells both callers to add nothing. An inactive technician with four buildings, three of
    // them active, gets a notice that says 3; with none active there is nothing left to hand on.
    if (t.isActive || active == 0)
        return nullptr;
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("deactivatedNotice"));
    // The rule is tied to the object name because style sheets also reach child widgets, and a
    // QLabel is itself a QFrame: a general QFrame rule would draw the border around the text as
    // well.
    box->setStyleSheet(QStringLiteral("#deactivatedNotice { background: #FFF3E0; border: 1px solid #FFB74D; border-radius: 10px; }"));
    // on the phone's width the button stands under the text
    auto* column = Box::column(box, {14, 10, 14, 10}, 8);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(new IconView(QStringLiteral("warning"), Shades::orange700, 22, box), 0, Qt::AlignTop);
    QLabel* text = AppTypography::bodyMedium().withColor(Shades::orange700).label(
        QStringLiteral("%1 pasif durumda; %2 aktif bina hâlâ ona bağlı. Bu binaları başka bir teknisyene devredin.")
            .arg(t.name)
            .arg(active));
    text->setObjectName(QStringLiteral("deactivatedNoticeText"));
    text->setWordWrap(true);
    line->addWidget(text, 1);
    column->addLayout(line);
    QPushButton* handOn = detailFilledButton(QStringLiteral("Binaları Devret"), QStringLiteral("swap_horiz"),
                                             QStringLiteral("handOnButton"));
    startsRequest(handOn, [this] { return transferBuildings(); });
    if (isDesktop())
        line->addWidget(handOn, 0, Qt::AlignVCenter);
    else
        column->addWidget(handOn);
    return box;
}

QWidget* TechnicianDetailScreen::desktopInfoCard(const Technician& t)
{
    QPushButton* edit = detailFilledButton(QStringLiteral("Düzenle"), QStringLiteral("edit"), QStringLiteral("editButton"));
    connect(edit, &QPushButton::clicked, this, &TechnicianDetailScreen::editTechnician);
    // Certificate and identity number get a placeholder when they are empty, while name, phone and
    // e-mail are passed on unchanged. The status has its own row here; the mobile card marks only
    // inactive technicians, with a chip, and leaves out the identity number.
    return detailSection(
        {.title = QStringLiteral("Teknisyen Bilgileri"),
         .icon = QStringLiteral("person"),
         .name = QStringLiteral("infoCard"),
         .actions = {edit},
         .actionsInHeader = true,
         .rows = {{QStringLiteral("person"), QStringLiteral("Ad Soyad"), t.name},
                  {QStringLiteral("phone"), QStringLiteral("Telefon"), t.phone},
                  {QStringLiteral("email"), QStringLiteral("E-posta"), t.email},
                  {QStringLiteral("badge"), QStringLiteral("Sertifika No"), detailNotGiven(t.certificateNumber)},
                  {QStringLiteral("credit_card"), QStringLiteral("Kimlik No"), detailNotGiven(t.identifyNumber)},
                  {QStringLiteral("toggle_on"), QStringLiteral("Durum"), t.isActive ? QStringLiteral("Aktif") : QStringLiteral("Pasif"),
                   {t.isActive ? AppColors::success : AppColors::error, true}}}},
        isDesktop());
}

QWidget* TechnicianDetailScreen::desktopStatisticsCard()
{
    // The full number of active buildings, without the limit of five that applies to the table
    // beside it. With eight active buildings this card says 8 while the table lists 5.
    int activeBuildings = 0;
    for (const Building& b : m_technicianBuildings)
        if (b.isActive)
            ++activeBuildings;
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("statisticsCard"));
    card->setStyleSheet(QStringLiteral("#statisticsCard { background: white; border-radius: 12px; border: 1px solid #E0E0E0; }"));
    auto* line = Box::row(card, {0, 0, 0, 0});
    auto* left = new DetailCard(monthTitle(), QStringLiteral("calendar_month"));
    left->setObjectName(QStringLiteral("monthlyHalf"));
    left->addRows({{QStringLiteral("add_business"), QStringLiteral("Yeni Sözleşme"), QString::number(m_newBuildingsThisMonth),
                    {AppColors::success, true}},
                   {QStringLiteral("business"), QStringLiteral("Atanan Yapı"), QString::number(activeBuildings), {AppColors::primary, true}},
                   {QStringLiteral("domain_disabled"), QStringLiteral("Bakımdan Çıkan Yapılar"),
                    QString::number(m_removedBuildingsThisMonth), {AppColors::error, true}},
                   {QStringLiteral("build"), QStringLiteral("Periyodik Bakım"),
                    QStringLiteral("%1/%2").arg(m_periodicMaintenanceCompleted).arg(m_periodicMaintenanceTotal), {AppColors::primary, true}}});
    auto* right = new DetailCard(QStringLiteral("Performans İstatistikleri"), QStringLiteral("bar_chart"));
    right->setObjectName(QStringLiteral("performanceHalf"));
    right->addRows({{QStringLiteral("task_alt"), QStringLiteral("Tamamlanan Bakımlar"), QString::number(m_completedMaintenances),
                     {Shades::blue700, true}},
                    {QStringLiteral("report_problem"), QStringLiteral("Çözülen Arızalar"), QString::number(m_resolvedIssueCount),
                     {Shades::orange700, true}},
                    {QStringLiteral("timer"), QStringLiteral("Ortalama Bakım Süresi"), desktopAverageText(m_averageHours),
                     {Shades::blue700, true}}});
    // Each half would otherwise bring its own frame into the outer card. The rule names the half's
    // object, so frames inside it are not affected.
    for (QFrame* half : {static_cast<QFrame*>(left), static_cast<QFrame*>(right)})
        half->setStyleSheet(QStringLiteral("QFrame#%1 { border: none; }").arg(half->objectName()));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    line->addWidget(left, 1);
    line->addWidget(divider);
    line->addWidget(right, 1);
    return card;
}

QWidget* TechnicianDetailScreen::assignedBuildingsColumn()
{
    auto* card = new DetailCard(QStringLiteral("Sorumlu Olduğu Binalar"), QStringLiteral("business"));
    card->setObjectName(QStringLiteral("buildingsColumn"));
    // The waiting text is only for a load with nothing to show yet. During a later reload the
    // known buildings stay visible, and after a failure the error stays until a request succeeds.
    if (m_isLoadingFigures && m_technicianBuildings.isEmpty() && !m_buildingsFailed) {
        card->rows()->addWidget(detailCentred(QStringLiteral("Yükleniyor..."), AppColors::textSecondary));
        return card;
    }
    if (m_buildingsFailed) {
        card->rows()->addWidget(detailCentred(QStringLiteral("Bina bilgileri yüklenirken hata oluştu"), AppColors::error,
                                              QStringLiteral("buildingsError")));
        return card;
    }
    // The header buttons are added only after the loading and error returns above, so neither is
    // offered before the building list is known. They are still present when the list turns out to
    // be empty.
    QPushButton* all = detailFilledButton(QStringLiteral("Tümünü Görüntüle"), QStringLiteral("visibility"), QStringLiteral("allBuildings"));
    connect(all, &QPushButton::clicked, this, [this] {
        openDetailTarget(this, {.route = [this](RouteProvider& r) { r.navigateToActiveBuildingsWithTechnician(m_technicianId); }},
                         m_deps.page);
    });
    QPushButton* swap = detailFilledButton(QStringLiteral("Teknisyen Değiştir"), QStringLiteral("swap_horiz"),
                                           QStringLiteral("transferButton"));
    startsRequest(swap, [this] { return transferBuildings(); });
    card->addHeaderWidget(all);
    card->addHeaderWidget(swap);
    QList<Building> active;
    // Takes the first five active buildings in list order, matching the ones loadViewFigures
    // fetched figures for.
    for (const Building& b : m_technicianBuildings)
        if (b.isActive && active.size() < 5)
            active.append(b);
    if (active.isEmpty()) {
        auto* empty = new EmptyState(QStringLiteral("Atanmış bina bulunamadı"), QStringLiteral("business"));
        empty->setObjectName(QStringLiteral("noBuildings"));
        card->rows()->addWidget(empty);
        return card;
    }
    using C = RowTableModel<Building>::Column;
    // The column functions run whenever the table asks for a cell, long after this method has
    // returned, so they capture a copy by value. New figures reach the table because every redraw
    // creates a new model with a new copy.
    const QHash<QString, BuildingFigures> figures = m_buildingFigures;
    QList<C> columns{
        {TableColumn{QStringLiteral("name"), QStringLiteral("Yapı Adı"), 2},
         [](const Building& b) { return TableCell::plain(b.name.isEmpty() ? QStringLiteral("İsimsiz Bina") : b.name, QColor(), true); }},
        {TableColumn{QStringLiteral("district"), QStringLiteral("İlçe"), 1}, [](const Building& b) { return TableCell::plain(b.district); }},
        {TableColumn{QStringLiteral("elevators"), QStringLiteral("Asansör"), 1},
         [figures](const Building& b) {
             // Until the building's figures have arrived, the number of elevator ids in the
             // building record stands in for the loaded count. The fee has no such substitute and
             // shows a calculating text.
             return TableCell::plain(QString::number(figures.contains(b.id) ? figures.value(b.id).elevators : b.elevatorIds.size()));
         }},
        {TableColumn{QStringLiteral("fee"), QStringLiteral("Ücret"), 1}, [figures](const Building& b) {
             return TableCell::plain(figures.contains(b.id) ? DisplayUtils::formatMonthlyFee(figures.value(b.id).fee)
                                                            : QStringLiteral("Hesaplanıyor..."),
                                     QColor(), true);
         }}};
    // The card is the model's parent, so the model is deleted together with the card and its
    // table.
    auto* model = new RowTableModel<Building>(columns, card);
    model->setShowRowNumbers(true);
    // The rows must be set before detailTable is called, because that helper derives the table's
    // fixed height from the row count.
    model->setRows(active);
    DataTableView* table = detailTable(model, QStringLiteral("buildingsTable"));
    connect(table, &DataTableView::rowClicked, this, [this, model](int row) {
        // The route callback captures a copy of the building and not the model, since a redraw can
        // replace the card and the model with it.
        const Building b = model->row(row);
        openDetailTarget(this, {.route = [b](RouteProvider& r) { r.navigateToBuildingDetail(b); }}, m_deps.page);
    });
    card->rows()->addWidget(table);
    return card;
}

QWidget* TechnicianDetailScreen::recentActionsColumn()
{
    auto* card = new DetailCard(QStringLiteral("Son İşlemler"), QStringLiteral("insights"));
    card->setObjectName(QStringLiteral("activitiesColumn"));
    card->setSubtitle(QStringLiteral("Son 5 işlem"), AppColors::textSecondary);
    QToolButton* reload = detailIconButton(QStringLiteral("refresh"), QStringLiteral("Listeyi yenile"), QStringLiteral("reloadActivities"));
    // While a request is running the button is disabled, so it cannot start a second one. It
    // becomes usable again through the redraw that follows either outcome.
    reload->setEnabled(!m_isLoadingActivities);
    startsRequest(reload, [this] { return loadTechnicianRecentActivities(); });
    card->addHeaderWidget(reload);
    // The order of the states matters: loading hides old rows, an error comes before the empty
    // text, and only then does an empty list mean that the technician has no activities.
    if (m_isLoadingActivities) {
        card->rows()->addWidget(detailCentred(QStringLiteral("Yükleniyor..."), AppColors::textSecondary));
        return card;
    }
    if (m_activitiesError) {
        card->rows()->addWidget(detailCentred(*m_activitiesError, AppColors::textSecondary, QStringLiteral("activitiesError")));
        auto* retry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), AppColors::primary, 18), QStringLiteral("Tekrar dene"));
        retry->setObjectName(QStringLiteral("retryActivities"));
        retry->setFlat(true);
        // Runs the same loader as the header's reload button; that loader clears the error first,
        // which removes this button on the next redraw.
        startsRequest(retry, [this] { return loadTechnicianRecentActivities(); });
        card->rows()->addWidget(retry, 0, Qt::AlignCenter);
        return card;
    }
    if (m_recentActivities.isEmpty()) {
        card->rows()->addWidget(detailCentred(QStringLiteral("Bu teknisyen için işlem kaydı bulunamadı."), AppColors::textSecondary,
                                              QStringLiteral("noActivities")));
        return card;
    }
    using C = RowTableModel<ManagerActivityItem>::Column;
    QList<C> columns{
        {TableColumn{QStringLiteral("icon"), QStringLiteral("İkon"), 0},
         [](const ManagerActivityItem& a) { return TableCell::withIcon(a.getIcon(), QString(), QColor::fromRgba(a.getColor())); }},
        {TableColumn{QStringLiteral("title"), QStringLiteral("Başlık"), 2},
         [](const ManagerActivityItem& a) { return TableCell::plain(a.title, QColor(), true); }},
        {TableColumn{QStringLiteral("message"), QStringLiteral("Mesaj"), 3},
         [](const ManagerActivityItem& a) { return TableCell::plain(a.message); }},
        {TableColumn{QStringLiteral("date"), QStringLiteral("Tarih"), 2}, [](const ManagerActivityItem& a) {
             // Case matters in the format: MM is the month and mm the minutes. 7 March 2025 at
             // 14:05 appears as "07/03/2025 14:05".
             return TableCell::plain(a.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
         }}};
    auto* model = new RowTableModel<ManagerActivityItem>(columns, card);
    model->setShowRowNumbers(true);
    // Limits the table to the five entries announced in the subtitle, whatever the service
    // returned. A shorter list is taken whole.
    model->setRows(m_recentActivities.mid(0, 5));
    DataTableView* table = detailTable(model, QStringLiteral("activitiesTable"));
    connect(table, &DataTableView::rowClicked, this, [this, model](int row) {
        // The click opens the notification detail under the activity's id. Without a route
        // provider it does nothing.
        if (routes())
            routes()->navigateToNotificationDetail(model->row(row).id);
    });
    card->rows()->addWidget(table);
    return card;
}

QWidget* TechnicianDetailScreen::buildMobileContent()
{
    // The skeleton takes the place of the whole content, so the lookup of the technician and its
    // "not found" state come into play only after loading has ended.
    if (m_isLoading)
        return new TechnicianDetailSkeleton;
    auto* content = new QWidget;
    auto* column = Box::column(content, {0, 0, 0, 0}, 12);
    const std::optional<Technician> t = shownTechnician();
    if (!t) {
        column->addWidget(new EmptyState(QStringLiteral("Teknisyen bulunamadı"), QStringLiteral("engineering")));
        return content;
    }
    if (QWidget* notice = deactivatedNotice(*t))
        column->addWidget(notice);
    column->addWidget(mobileInfoCard(*t));
    column->addWidget(mobileMonthlyCard());
    column->addWidget(mobileStatisticsCard());
    // This list is put together from the technician's own building ids and the building provider,
    // whereas the cards above it use m_technicianBuildings. The two can therefore be filled at
    // different times.
    column->addWidget(mobileBuildingList(*t));
    column->addStretch(1);
    return content;
}

QWidget* TechnicianDetailScreen::mobileInfoCard(const Technician& t)
{
    // Stays empty for an active technician, so the header then shows only the name.
    QList<QWidget*> chips;
    if (!t.isActive) {
        auto* chip = new QLabel;
        chip->setObjectName(QStringLiteral("passiveChip"));
        chip->setText(QStringLiteral("Pasif"));
        chip->setStyleSheet(QStringLiteral("QLabel { background: #EEEEEE; color: #616161; border-radius: 10px; padding: 2px 10px; }"));
        chips.append(chip);
    }
    // The assigned count in the last row includes inactive buildings, while the month card counts
    // the active ones only. With four buildings, one of them inactive, this card shows 4 and the
    // month card 3.
    return detailSection(
        {.title = t.name,
         .icon = QStringLiteral("person"),
         .name = QStringLiteral("infoCard"),
         .actions = chips,
         .actionsInHeader = true,
         .rows = {{QStringLiteral("phone"), QStringLiteral("Telefon"), t.phone},
                  {QStringLiteral("email"), QStringLiteral("E-posta"), t.email},
                  {QStringLiteral("badge"), QStringLiteral("Yeterlilik Belgesi No"), detailNotGiven(t.certificateNumber)},
                  {QStringLiteral("business"), QStringLiteral("Atanan Bina Sayısı"), QString::number(m_technicianBuildings.size())}}},
        isDesktop());
}

QWidget* TechnicianDetailScreen::mobileMonthlyCard()
{
    int activeBuildings = 0;
    for (const Building& b : m_technicianBuildings)
        if (b.isActive)
            ++activeBuildings;
    auto* card = new DetailCard(monthTitle(), QStringLiteral("calendar_month"));
    card->setObjectName(QStringLiteral("monthlyCard"));
    QToolButton* reload = detailIconButton(QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("reloadMonthly"));
    // Runs only the two loaders behind this card's month figures. Neither sets m_isLoading, so the
    // page keeps its cards and does not fall back to the skeleton.
    connect(reload, &QToolButton::clicked, this, [this] {
        QCoro::connect(loadMonthlyStatistics(), this, [] {});
        QCoro::connect(loadPeriodicMaintenanceStatistics(), this, [] {});
        redraw();
    });
    card->addHeaderWidget(reload);
    card->addRows({{QStringLiteral("add_business"), QStringLiteral("Yeni Sözleşme"), QString::number(m_newBuildingsThisMonth),
                    {AppColors::success, true}},
                   {QStringLiteral("business"), QStringLiteral("Atanan Yapı"), QString::number(activeBuildings), {AppColors::primary, true}},
                   {QStringLiteral("domain_disabled"), QStringLiteral("Bakımdan Çıkan Yapılar"),
                    QString::number(m_removedBuildingsThisMonth), {AppColors::error, true}},
                   {QStringLiteral("build"), QStringLiteral("Periyodik Bakım"),
                    QStringLiteral("%1/%2").arg(m_periodicMaintenanceCompleted).arg(m_periodicMaintenanceTotal), {Shades::blue700, true}}});
    return card;
}

QWidget* TechnicianDetailScreen::mobileStatisticsCard()
{
    auto* card = new DetailCard(QStringLiteral("Performans İstatistikleri"), QStringLiteral("bar_chart"));
    card->setObjectName(QStringLiteral("statisticsCard"));
    // The average comes from the mean in minutes kept for this layout, so it has to go through the
    // minutes formatter; the desktop one expects hours.
    card->addRows({{QStringLiteral("task_alt"), QStringLiteral("Tamamlanan Bakım"), QString::number(m_completedMaintenances),
                    {AppColors::success, true}},
                   {QStringLiteral("report_problem"), QStringLiteral("Çözülen Arıza"), QString::number(m_resolvedIssueCount),
                    {Shades::orange700, true}},
                   {QStringLiteral("timer"), QStringLiteral("Ort. Bakım Süresi"), smallScreenAverageText(m_averageMinutes),
                    {Shades::blue700, true}}});
    return card;
}

QWidget* TechnicianDetailScreen::mobileBuildingList(const Technician& t)
{
    // Goes through the cases in order: no ids assigned, provider still loading, none of the ids
    // known, none of the known buildings active, and finally the tiles. Testing the loading state
    // before the lookup keeps the "not found" warning away while the list is on its way.
    const QStringList& ids = t.primaryBuildingIds;
    if (ids.isEmpty()) {
        auto* empty = new EmptyState(QStringLiteral("Bu teknisyene henüz bina atanmamış."), QStringLiteral("business"));
        empty->setObjectName(QStringLiteral("noBuildings"));
        return empty;
    }
    auto* card = new DetailCard(QStringLiteral("Sorumlu Olduğu Binalar"), QStringLiteral("business"));
    card->setObjectName(QStringLiteral("buildingList"));
    if (m_deps.buildingList && m_deps.buildingList->isLoading()) {
        card->rows()->addWidget(detailCentred(QStringLiteral("%1 bina yükleniyor...").arg(ids.size()), AppColors::textSecondary));
        return card;
    }
    // Keeps the provider's order, not the order of the ids. Without a provider nothing is known,
    // and the method ends in the warning below.
    QList<Building> known;
    if (m_deps.buildingList)
        for (const Building& b : m_deps.buildingList->buildings())
            if (ids.contains(b.id))
                known.append(b);
    QList<Building> active;
    for (const Building& b : known)
        if (b.isActive)
            active.append(b);
    if (known.isEmpty()) {
        QToolButton* reload = detailIconButton(QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("reloadBuildings"));
        // Starts the complete loadData, because that is where the provider's building list is
        // requested again.
        startsRequest(reload, [this] { return loadData(); });
        card->addHeaderWidget(reload);
        QLabel* warning = AppTypography::bodySmall().withColor(Shades::orange700).label(
            QStringLiteral("Teknisyene %1 bina atanmış fakat binalar bulunamadı. Veri yenileme gerekiyor olabilir.").arg(ids.size()));
        warning->setObjectName(QStringLiteral("missingBuildings"));
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral("QLabel { background: #FFF3E0; border: 1px solid #FFB74D; border-radius: 8px; padding: 10px; }"));
        card->rows()->addWidget(warning);
        return card;
    }
    // The total is the number of buildings that were found, not the number of ids. With four ids,
    // three found and two of those active, the text is "2 Aktif / 3 Toplam" and two tiles follow.
    QLabel* count = AppTypography::bodySmall().withColor(Shades::grey500).label(
        QStringLiteral("%1 Aktif / %2 Toplam").arg(active.size()).arg(known.size()));
    count->setObjectName(QStringLiteral("buildingCount"));
    card->addHeaderWidget(count);
    if (active.isEmpty()) {
        QLabel* note = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("Bu teknisyenin sorumlu olduğu aktif bina bulunmamaktadır."));
        note->setObjectName(QStringLiteral("noActiveBuildings"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("QLabel { background: #F5F5F5; border-radius: 8px; padding: 10px; }"));
        card->rows()->addWidget(note);
        return card;
    }
    // The type is given explicitly because the literal 5 is an int and size returns qsizetype;
    // std::min could not deduce one common type from them.
    for (int i = 0; i < std::min<qsizetype>(5, active.size()); ++i) {
        // A copy, since the click handler below captures it and runs long after the local list is
        // gone.
        const Building b = active[i];
        auto* tile = new QPushButton;
        tile->setObjectName(QStringLiteral("buildingTile"));
        tile->setFlat(true);
        tile->setCursor(Qt::PointingHandCursor);
        // A push button sizes itself by its own text and icon, and this one has neither; its
        // content sits in a layout inside it. The minimum height gives the three lines of text
        // their room.
        tile->setMinimumHeight(64);
        tile->setStyleSheet(QStringLiteral("QPushButton#buildingTile { background: white; text-align: left; border: none; "
                                           "border-bottom: 1px solid #EEEEEE; border-radius: 0; padding: 6px; }"
                                           "QPushButton#buildingTile:hover { background: #FBF2F4; }"));
        auto* line = new QHBoxLayout(tile);
        auto* badge = new QLabel;
        badge->setPixmap(AppIcons::pixmap(QStringLiteral("business"), AppColors::primary, 22));
        line->addWidget(badge);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(b.name));
        texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(b.province + QStringLiteral("/") + b.district));
        texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(
            QStringLiteral("%1 Asansör   %2 Blok").arg(b.elevatorIds.size()).arg(b.numberOfBlocks)));
        line->addLayout(texts, 1);
        auto* chevron = new QLabel;
        chevron->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), Shades::grey500, 20));
        line->addWidget(chevron);
        // Only the mobile layout builds these tiles, so the target page is told directly that it
        // is not on desktop.
        connect(tile, &QPushButton::clicked, this, [this, b] {
            openDetailTarget(this,
                             {.page = QStringLiteral("BuildingDetailScreen"),
                              .args = {{QStringLiteral("building"), NavigationRecords::wrap(b)}, {QStringLiteral("isDesktop"), false}}},
                             m_deps.page);
        });
        card->rows()->addWidget(tile);
    }
    auto* all = new QPushButton(AppIcons::icon(QStringLiteral("visibility"), AppColors::primary, 18), QStringLiteral("Tüm Binaları Görüntüle"));
    all->setObjectName(QStringLiteral("allBuildings"));
    // A single arg call fills both places, as it replaces every occurrence of the same marker, so
    // text and border share one colour.
    all->setStyleSheet(QStringLiteral("QPushButton#allBuildings { background: white; color: %1; border: 1px solid %1; }")
                           .arg(AppColors::primary.name()));
    // Passes on only the technician's id. The button follows the tiles even when there are fewer
    // than five, so the full list can be reached whenever at least one active building is shown.
    connect(all, &QPushButton::clicked, this, [this] {
        openDetailTarget(this, {.page = QStringLiteral("ActiveBuildingsScreen"), .args = {{QStringLiteral("technicianId"), m_technicianId}}},
                         m_deps.page);
    });
    card->rows()->addWidget(all, 0, Qt::AlignCenter);
    return card;
}
