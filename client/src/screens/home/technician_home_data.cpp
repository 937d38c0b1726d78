/*
 * Gathers what a technician's home view shows (month figures, issues, notes, activities, last
 * operation, unread messages) from several services and holds it in members that changed()
 * announces. loadAll starts six loads side by side and awaits them in turn; the loads handle
 * std::exception themselves, so one failing does not stop the others. A failure that
 * noAnswerSentence puts into words is stored in m_unanswered and leaves the old figures standing,
 * while for most figures another failure sets them to zero or empty. The statistics and the last
 * operation share one maintenance read through cachedMaintenances. After a suspension most loads
 * test a QPointer to this object before they touch members.
 */
#include "screens/home/technician_home_data.h"

#include "models/building.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "platform/core/app_version.h"
#include "providers/auth_provider.h"
#include "services/chat/chat_service.h"
#include "services/core/backend_client.h"
#include "services/core/backend_errors.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "services/interfaces/i_maintenance_service.h"
#include "services/interfaces/i_technician_note_service.h"
#include "services/manager_notification_service.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"
#include "utils/logger.h"

#include <QCoroSignal>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

const QString kTechHome = QStringLiteral("TechnicianHomeScreen - ");

// The building figures, or a map with the single key "error" when the call fails.
QCoro::Task<QJsonObject> techHomeBuildingStats(EdgeFunctionService* functions, QString technicianId)
{
    // The id is a by-value parameter because the coroutine may outlive the caller's string while
    // it is suspended; the frame keeps its own copy.
    try {
        const QJsonObject data{{QStringLiteral("technicianId"), technicianId}};
        const QJsonObject body{{QStringLiteral("action"), QStringLiteral("getTechnicianBuildingStatistics")},
                               {QStringLiteral("data"), data}};
        // Awaited here instead of handing the inner task on: only then does an exception of the
        // call land in this try and become the "error" map that computeStatistics tests for.
        co_return co_await functions->callFunction(QStringLiteral("building-operations"), body);
    } catch (const std::exception& e) {
        Logger::error(kTechHome + QStringLiteral("Error getting building statistics: ") + Logger::errorText(e));
        QJsonObject failed;
        failed.insert(QStringLiteral("error"), Logger::errorText(e));
        co_return failed;
    }
}

// "completed_maintenances" read as the text of a whole number; 0 otherwise.
int techHomeCompletedOfReport(const QJsonObject& reportData)
{
    // The count may arrive as text or as a number. " 12 " and 12.0 both give 12; 12.5 becomes
    // "12.5", which toInt rejects, and 3000000000 does not fit an int, so both give 0. A missing
    // key keeps the "0" text.
    const QJsonValue value = reportData.value(QStringLiteral("completed_maintenances"));
    QString text = QStringLiteral("0");
    if (value.isString())
        text = value.toString();
    else if (value.isDouble())
        text = QString::number(value.toDouble(), 'g', 17);
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? number : 0;
}

// A missing time counts as the start of 1900 in firm time, so it goes last when sorting newest
// first. The callers below have already dropped entries without a time, which leaves this as the
// way to compare optionals by value.
QDateTime techHomeTimeOr1900(const std::optional<QDateTime>& time)
{
    return time.value_or(FirmTime::wallTime(QDate(1900, 1, 1), QTime(0, 0)));
}

} // namespace

// Takes over the sources and prepares the values that need no request; no load is started here.
TechnicianHomeData::TechnicianHomeData(TechnicianHomeSources sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources))
{
    // An empty clock is replaced before now() is first called, a few lines down.
    if (!m_sources.clock)
        m_sources.clock = systemClock();
    // The locale is fixed to Turkish, so the month name does not follow the device's language: a
    // date in March gives "Mart". It is worked out once at construction, from the firm's date.
    monthName = QLocale(QLocale::Turkish, QLocale::Turkey).toString(FirmTime::dateOf(now()), QStringLiteral("MMMM"));
}

// The gate of the loads that belong to one user: no provider and no current user both give
// nullopt, and those loads then return without a request. Once an id is returned, the log lines
// may read currentUser()->name directly.
std::optional<QString> TechnicianHomeData::signedInUserId() const
{
    if (!m_sources.auth || !m_sources.auth->currentUser())
        return std::nullopt;
    return m_sources.auth->currentUser()->id;
}

// Builds the text as version, plus sign, build number, for example "1.2.3+45". On failure
// versionText keeps its value and changed() is not emitted.
void TechnicianHomeData::loadAppVersion()
{
    try {
        const std::optional<AppVersionInfo> info = AppVersion::read();
        // An absent version is thrown so that it takes the same path as a failing read: one log
        // line, nothing shown.
        if (!info)
            throw AppException(QStringLiteral("no version"));
        versionText = info->version + QLatin1Char('+') + info->buildNumber;
        emit changed();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading app version"), e);
    }
}

// Sorts failures for the loads' handlers. True means that noAnswerSentence had a sentence for this
// one: it is kept for loadAll to report, and the caller should leave its old figures alone. False
// means the caller may reset them. With several such failures the last sentence replaces the
// earlier ones.
bool TechnicianHomeData::unanswered(const std::exception& failure)
{
    const std::optional<QString> sentence = noAnswerSentence(failure);
    if (sentence)
        m_unanswered = sentence;
    return sentence.has_value();
}

// Runs a complete load. firstLoad changes only the wording of the log line; activityLimit goes to
// the activity feed unchanged.
OwnedTask<void> TechnicianHomeData::loadAll(int activityLimit, bool firstLoad)
{
    // Turns null when this object is destroyed while the coroutine is suspended. Members must not
    // be read or written after a co_await until this has been tested; the other loads follow the
    // same rule.
    QPointer<TechnicianHomeData> self(this);
    // Cleared before the loads start, or a sentence from an earlier run would be reported again
    // although this run succeeded.
    m_unanswered.reset();
    try {
        // All six tasks are created before the first is awaited, so their requests overlap instead
        // of queueing. The loads given false for redraw leave changed() to this method;
        // loadStatistics still emits its own.
        OwnedTask<void> issues = loadIssues(false);
        OwnedTask<void> activities = loadRecentActivities(activityLimit, false);
        OwnedTask<void> statistics = loadStatistics();
        OwnedTask<void> notes = loadNoteData(false);
        OwnedTask<void> lastOperation = loadLastCompletedOperation();
        OwnedTask<void> unread = loadUnreadMessages();
        co_await std::move(issues);
        co_await std::move(activities);
        co_await std::move(statistics);
        co_await std::move(notes);
        co_await std::move(lastOperation);
        co_await std::move(unread);
        if (!self)
            co_return;
        emit changed();
        // One message for the whole run, however many loads went unanswered. The handler below
        // deals only with exceptions that got past the loads' own handlers.
        if (m_unanswered)
            emit loadFailed(QStringLiteral("Veriler yenilenemedi: ") + *m_unanswered);
    } catch (const std::exception& e) {
        Logger::error(firstLoad ? QStringLiteral("Background data loading failed")
                                : kTechHome + QStringLiteral("Error loading data"),
                      e);
        if (self)
            emit loadFailed(QStringLiteral("Hata: ") + Logger::errorText(e));
    }
}

// Decides whether the figures need computing, and handles the failures of computeStatistics, which
// does the work and lets its exceptions through.
OwnedTask<void> TechnicianHomeData::loadStatistics()
{
    const std::optional<QString> userId = signedInUserId();
    if (!userId) {
        Logger::error(kTechHome + QStringLiteral("Current user not found"));
        co_return;
    }
    // Recent figures are reused only if at least one of the three is above zero: 0, 0, 0 is
    // computed again however fresh it is. secsTo gives seconds and is compared with count()
    // unconverted, so kStatisticsReuse has to be held in seconds.
    if (statisticsTime && statisticsTime->secsTo(now()) < kStatisticsReuse.count() &&
        (completedPeriodic > 0 || duePeriodic > 0 || activeBuildingCount > 0))
        co_return;
    Logger::info(kTechHome + QStringLiteral("Current user: %1 (%2)").arg(*userId, m_sources.auth->currentUser()->name));
    Logger::info(kTechHome + QStringLiteral("Loading maintenances for technician: ") + *userId);
    QPointer<TechnicianHomeData> self(this);
    try {
        co_await computeStatistics(*userId);
    } catch (const std::exception& e) {
        Logger::error(kTechHome + QStringLiteral("Error loading statistics"), e);
        // The order matters: unanswered() writes a member, so it may run only after self has been
        // found alive. When it returns true the figures on show stay as they are.
        if (!self || unanswered(e))
            co_return;
        // With all three at zero the reuse test above fails, so the next call asks the server
        // again.
        completedPeriodic = 0;
        duePeriodic = 0;
        activeBuildingCount = 0;
    }
    if (self)
        emit changed();
}

// Computes the month in steps: due elevators, completed maintenances, extra jobs, then active
// buildings. It may throw; loadStatistics catches. statisticsTime is set only when it runs to its
// end.
OwnedTask<void> TechnicianHomeData::computeStatistics(QString userId)
{
    QPointer<TechnicianHomeData> self(this);
    // Both requests at once.
    QCoro::Task<QList<Elevator>> elevatorsRead = m_sources.elevators->getElevatorsByTechnician(userId);
    QCoro::Task<QJsonObject> buildingRead = techHomeBuildingStats(m_sources.functions, userId);
    const QList<Elevator> elevators = co_await std::move(elevatorsRead);
    // Awaiting this second is harmless, since techHomeBuildingStats turns a std::exception of its
    // call into a map with "error".
    const QJsonObject buildingStats = co_await std::move(buildingRead);
    if (!self)
        co_return;

    // The month is the one on the firm's calendar, which near midnight can differ from the month
    // in UTC. Every later step uses this same year and month.
    const QDate today = FirmTime::dateOf(now());
    const int year = today.year();
    const int month = today.month();
    // Red and yellow elevators count neither as due nor toward completed.
    QSet<QString> counted;
    // Kept per elevator id because the fallback count below has only the ids of maintenance rows
    // to look up. An id that is not in it reads as false.
    QHash<QString, bool> dueThisMonth;
    int due = 0;
    for (const Elevator& elevator : elevators) {
        if (elevator.labelColor == LabelColor::red || elevator.labelColor == LabelColor::yellow)
            continue;
        counted.insert(elevator.id);
        const bool monthDue = elevator.isMaintenanceMonth(month);
        dueThisMonth.insert(elevator.id, monthDue);
        if (elevator.includeInMaintenance && monthDue)
            ++due;
    }

    // Empty means that no report could be used, which is different from a report saying 0. A
    // missing row, report data that is no object and a failed request all lead to the fallback; a
    // report object with an unreadable count gives 0 and does not.
    std::optional<int> completed;
    try {
        const std::optional<QJsonObject> row = co_await m_sources.client->from(QStringLiteral("technician_monthly_reports"))
                                                   .select(QStringLiteral("report_data"))
                                                   .eq(QStringLiteral("technician_id"), userId)
                                                   .eq(QStringLiteral("report_year"), year)
                                                   .eq(QStringLiteral("report_month"), month)
                                                   .maybeSingle();
        if (row && row->value(QStringLiteral("report_data")).isObject())
            completed = techHomeCompletedOfReport(row->value(QStringLiteral("report_data")).toObject());
    } catch (const std::exception&) {
        // C++ forbids co_await inside a handler, so this only leaves the value empty and the
        // fallback request follows after the try block.
        completed.reset();
    }
    if (!self)
        co_return;
    if (!completed) {
        Logger::warning(kTechHome + QStringLiteral("Could not get monthly report, falling back to edge function data"));
        // The month's periodic maintenances only, with what the count reads
        // of them; the rest of a firm's year stays on the server.
        const QDate first(year, month, 1);
        // addMonths carries over the year's end: December 2024 gives January 2025. The query takes
        // dates from the start of this month up to, but not including, the start of the next, so a
        // maintenance at exactly midnight belongs to one month only.
        const QDate next = first.addMonths(1);
        const QJsonArray rows = co_await m_sources.client->from(QStringLiteral("maintenances"))
                                    .select(QStringLiteral("elevator_id, date, status, is_periodic"))
                                    .eq(QStringLiteral("is_periodic"), true)
                                    .gte(QStringLiteral("date"), DateTimeUtils::toUtcIso(FirmTime::monthStart(year, month)))
                                    .lt(QStringLiteral("date"),
                                        DateTimeUtils::toUtcIso(FirmTime::monthStart(next.year(), next.month())))
                                    .rows();
        if (!self)
            co_return;
        int done = 0;
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            const QString elevatorId = row.value(QLatin1String("elevator_id")).toString();
            const std::optional<QDateTime> date = Json::dateTime(row.value(QLatin1String("date")));
            // The query's conditions are tested again on each row, together with the status, which
            // the query does not filter. A row that is no object turns into an empty one and drops
            // out here for want of a date.
            if (!date || !row.value(QLatin1String("is_periodic")).toBool() ||
                maintenanceStatusFromString(row.value(QLatin1String("status")).toString()) != MaintenanceStatus::COMPLETED)
                continue;
            // The day is taken in the firm's zone. In a zone three hours ahead of UTC, 31 March
            // 22:30 UTC is 1 April 01:30 and counts for April.
            const QDate day = date->toTimeZone(FirmTime::zone()).date();
            if (day.year() == year && day.month() == month && counted.contains(elevatorId) && dueThisMonth.value(elevatorId))
                ++done;
        }
        completed = done;
    }
    // Both figures are stored before the count below, because maintenanceCount and its log line
    // are worked out from the members.
    completedPeriodic = *completed;
    duePeriodic = due;

    const QList<Maintenance> forCount = co_await maintenancesForCount();
    if (!self)
        co_return;
    const int extra = extraMaintenances(forCount, userId);
    // What is left to do: with 10 due, 6 completed and 2 extra jobs this is 10 - 6 + 2 = 6.
    maintenanceCount = duePeriodic - completedPeriodic + extra;
    logMaintenanceCount(extra);

    int buildingsCount = 0;
    // The key is set by techHomeBuildingStats on a failed call, and an answer that carries it is
    // treated alike. The fallback counts the active buildings itself; if that fails too the figure
    // is 0 and nothing is thrown, so the maintenance figures still stand.
    if (buildingStats.contains(QStringLiteral("error"))) {
        Logger::error(kTechHome + QStringLiteral("Building stats error, falling back to legacy method"));
        try {
            const QList<Building> buildings = co_await m_sources.buildings->getBuildingsByTechnician(userId);
            for (const Building& building : buildings)
                buildingsCount += building.isActive ? 1 : 0;
        } catch (const std::exception& e) {
            Logger::error(kTechHome + QStringLiteral("Fallback also failed: ") + Logger::errorText(e));
            buildingsCount = 0;
        }
        if (!self)
            co_return;
    } else if (buildingStats.value(QStringLiteral("success")) == QJsonValue(true)) {
        // a count that is no whole number defaults the building figure alone:
        // the month's maintenance figures stand
        const QJsonValue value = buildingStats.value(QStringLiteral("buildingsCount"));
        // A missing or null count stays 0 without a warning. JSON numbers are read as doubles, so
        // the whole-number test compares with the truncated value: 12.0 equals 12 and passes, 12.5
        // does not.
        if (!value.isUndefined() && !value.isNull()) {
            if (value.isDouble() && value.toDouble() == double(qint64(value.toDouble())))
                buildingsCount = int(value.toDouble());
            else
                Logger::warning(kTechHome + QStringLiteral("buildingsCount is no whole number, defaulting to 0"));
        }
    } else {
        Logger::warning(kTechHome + QStringLiteral("Invalid building stats response, defaulting to 0"));
    }
    activeBuildingCount = buildingsCount;
    Logger::info(kTechHome + QStringLiteral("Final statistics: Buildings: %1, Total Elevators: %2, Completed Periodic: %3")
                                 .arg(activeBuildingCount)
                                 .arg(duePeriodic)
                                 .arg(completedPeriodic));
    // Stamped last, so a run that threw or stopped early is not taken for a fresh result by the
    // reuse test.
    statisticsTime = now();
}

// Gives the maintenances in one of three ways: from the cache, by waiting for a read already under
// way, or by reading them itself. Callers that overlap thus cause one request and get the same
// list or the same exception. With nobody signed in and no cache the list is empty.
OwnedTask<QList<Maintenance>> TechnicianHomeData::maintenancesForCount()
{
    if (cachedMaintenances)
        co_return QList<Maintenance>(*cachedMaintenances);
    const std::optional<QString> userId = signedInUserId();
    if (!userId)
        co_return QList<Maintenance>();
    // the figures and the last operation ask at once: one read serves both
    if (m_readingMaintenances) {
        // Resumes when the reading call emits maintenancesRead(). That signal comes after failure
        // as well as success, so the stored exception has to be looked at before the cache.
        co_await qCoro(this, &TechnicianHomeData::maintenancesRead);
        if (m_maintenancesFailure)
            std::rethrow_exception(m_maintenancesFailure);
        co_return cachedMaintenances.value_or(QList<Maintenance>());
    }
    // Set before the request is awaited, so a second caller arriving during the wait takes the
    // branch above. The failure of an earlier read is dropped at the same time.
    m_readingMaintenances = true;
    m_maintenancesFailure = nullptr;
    QList<Maintenance> own;
    try {
        // the figures read the technician's own maintenances only, and of
        // them only what they count: the open ones and the last completed
        own = co_await m_sources.maintenances->getOpenAndLastCompletedMaintenances(*userId);
        cachedMaintenances = own;
        noteUnfinished(own, *userId);
    } catch (...) {
        // Catches everything, not just std::exception: an exception escaping here would leave the
        // flag set and the waiting callers without their signal. The cache is not filled on this
        // path, so a later call reads again.
        m_maintenancesFailure = std::current_exception();
    }
    // Lowered before the signal, because a waiter resumed by it may call this method again and
    // must not wait for a signal that has already gone out.
    m_readingMaintenances = false;
    emit maintenancesRead();
    if (m_maintenancesFailure)
        std::rethrow_exception(m_maintenancesFailure);
    co_return own;
}

// Replaces the whole list, so a maintenance finished since the last read disappears from it.
// Periodic and other maintenances are both kept.
void TechnicianHomeData::noteUnfinished(const QList<Maintenance>& own, const QString& userId)
{
    unfinishedMaintenances.clear();
    for (const Maintenance& m : own)
        if (m.technicianId == userId &&
            (m.status == MaintenanceStatus::IN_PROGRESS || m.status == MaintenanceStatus::PAUSED))
            unfinishedMaintenances.append(m);
}

// Counts the jobs outside the periodic plan; periodic ones are left out because due minus
// completed already covers them. The statuses differ from those in noteUnfinished: ASSIGNED counts
// here, PAUSED only there.
int TechnicianHomeData::extraMaintenances(const QList<Maintenance>& all, const QString& userId) const
{
    int extra = 0;
    for (const Maintenance& m : all)
        if (m.technicianId == userId &&
            (m.status == MaintenanceStatus::ASSIGNED || m.status == MaintenanceStatus::IN_PROGRESS) && !m.isPeriodic)
            ++extra;
    return extra;
}

void TechnicianHomeData::logMaintenanceCount(int extra) const
{
    Logger::info(kTechHome + QStringLiteral("Maintenance count: %1 remaining periodic + %2 extra = %3 total")
                                 .arg(duePeriodic - completedPeriodic)
                                 .arg(extra)
                                 .arg(maintenanceCount));
}

// Refreshes the remaining count and the unfinished list with a request of its own, neither using
// nor filling cachedMaintenances. It relies on duePeriodic and completedPeriodic as loadStatistics
// left them: while both are 0, two extra jobs give a count of 2.
OwnedTask<void> TechnicianHomeData::loadMaintenances()
{
    const std::optional<QString> userId = signedInUserId();
    if (!userId)
        co_return;
    Logger::info(kTechHome + QStringLiteral("Current user: %1 (%2)").arg(*userId, m_sources.auth->currentUser()->name));
    Logger::info(kTechHome + QStringLiteral("Loading maintenances for technician: ") + *userId);
    QPointer<TechnicianHomeData> self(this);
    try {
        const QList<Maintenance> own = co_await m_sources.maintenances->getOpenAndLastCompletedMaintenances(*userId);
        if (!self)
            co_return;
        const int extra = extraMaintenances(own, *userId);
        maintenanceCount = duePeriodic - completedPeriodic + extra;
        logMaintenanceCount(extra);
        noteUnfinished(own, *userId);
    } catch (const std::exception& e) {
        Logger::error(kTechHome + QStringLiteral("Error loading maintenances"), e);
        if (!self)
            co_return;
        // Only the count is reset; the unfinished list keeps its entries after either kind of
        // failure.
        if (!unanswered(e))
            maintenanceCount = 0;
    }
    emit changed();
}

// redraw is true for a load on its own, which then logs the user and emits changed(). loadAll
// passes false and emits once for the loads together.
OwnedTask<void> TechnicianHomeData::loadIssues(bool redraw)
{
    const std::optional<QString> userId = signedInUserId();
    if (redraw && userId) {
        Logger::info(kTechHome + QStringLiteral("Current user: %1 (%2)").arg(*userId, m_sources.auth->currentUser()->name));
        Logger::info(kTechHome + QStringLiteral("Loading issues for technician: ") + *userId);
    }
    if (!userId) {
        if (redraw)
            Logger::error(kTechHome + QStringLiteral("Current user not found for issues"));
        co_return;
    }
    QPointer<TechnicianHomeData> self(this);
    try {
        const QList<Issue> issues = co_await m_sources.issues->getTechnicianIssues(*userId);
        if (!self)
            co_return;
        int active = 0;
        // Active means faulty or in progress; issues in another state are left out of the figure.
        for (const Issue& issue : issues)
            active += (issue.status == IssueStatus::faulty || issue.status == IssueStatus::inProgress) ? 1 : 0;
        Logger::info(kTechHome + QStringLiteral("Loaded %1 active issues").arg(active));
        activeIssueCount = active;
    } catch (const std::exception& e) {
        Logger::error(kTechHome + QStringLiteral("Error loading issues"), e);
        if (!self)
            co_return;
        if (!unanswered(e))
            activeIssueCount = 0;
    }
    if (redraw)
        emit changed();
}

// Splits the open notes by due date. Notes without a date are pending only.
OwnedTask<void> TechnicianHomeData::loadNoteData(bool redraw)
{
    const std::optional<QString> userId = signedInUserId();
    if (!userId) {
        if (redraw)
            Logger::error(kTechHome + QStringLiteral("Current user not found for notes"));
        co_return;
    }
    QPointer<TechnicianHomeData> self(this);
    try {
        const QList<TechnicianNote> notes = co_await m_sources.notes->getTechnicianNotes(*userId);
        if (!self)
            co_return;
        // The day's limits are midnights in firm time. If today is 10 May, a note due on 9 May at
        // 18:00 is in today's list and also overdue, one due on 10 May at 09:00 is in today's list
        // only, and one due on 11 May at 00:00 is merely pending.
        const QDateTime todayStart = FirmTime::wallTime(FirmTime::dateOf(now()), QTime(0, 0));
        const QDateTime tomorrowStart = todayStart.addSecs(86'400);
        QList<TechnicianNote> pending;
        QList<TechnicianNote> today;
        int overdue = 0;
        for (const TechnicianNote& note : notes) {
            if (note.isCompleted)
                continue;
            pending.append(note);
            if (note.dueDate && *note.dueDate < tomorrowStart)
                today.append(note);
            if (note.dueDate && *note.dueDate < todayStart)
                ++overdue;
        }
        pendingNotes = pending;
        todayNotes = today;
        overdueNoteCount = overdue;
        pendingNoteCount = int(pending.size());
    } catch (const std::exception& e) {
        Logger::error(kTechHome + QStringLiteral("Error loading note data"), e);
        if (!self)
            co_return;
        // The result is not needed: the notes and counts stay after either kind of failure, and
        // the call only records the sentence for loadAll.
        unanswered(e);
    }
    if (redraw)
        emit changed();
}

// Finds the newest finished work by comparing the latest completed maintenance with the latest
// resolved issue. It emits no signal, so the caller has to announce the result, as loadAll does.
OwnedTask<void> TechnicianHomeData::loadLastCompletedOperation()
{
    const std::optional<QString> userId = signedInUserId();
    if (!userId)
        co_return;
    QPointer<TechnicianHomeData> self(this);
    try {
        // Usually joins the read that the statistics began or takes its cached result, so it
        // rarely costs a request.
        const QList<Maintenance> maintenances = co_await maintenancesForCount();
        if (!self)
            co_return;
        QList<Maintenance> done;
        for (const Maintenance& m : maintenances)
            if (m.technicianId == *userId && m.status == MaintenanceStatus::COMPLETED && m.endTime)
                done.append(m);
        // Newest first, so first() is the latest. The sort is stable: entries with equal times
        // keep the order in which the service gave them.
        std::stable_sort(done.begin(), done.end(), [](const Maintenance& a, const Maintenance& b) {
            return techHomeTimeOr1900(a.endTime) > techHomeTimeOr1900(b.endTime);
        });
        const QList<Issue> issues = co_await m_sources.issues->getTechnicianIssues(*userId);
        if (!self)
            co_return;
        QList<Issue> resolved;
        for (const Issue& issue : issues)
            if (issue.status == IssueStatus::resolved && issue.resolvedTime)
                resolved.append(issue);
        std::stable_sort(resolved.begin(), resolved.end(), [](const Issue& a, const Issue& b) {
            return techHomeTimeOr1900(a.resolvedTime) > techHomeTimeOr1900(b.resolvedTime);
        });
        // Equal times choose the issue.
        if (!done.isEmpty() &&
            (resolved.isEmpty() || techHomeTimeOr1900(done.first().endTime) > techHomeTimeOr1900(resolved.first().resolvedTime))) {
            // Id, kind and caption are set together, as the id alone does not tell whether it
            // names a maintenance or an issue. If both lists are empty none of them is touched and
            // the previous operation remains.
            lastOperationId = done.first().id;
            lastOperationKind = QStringLiteral("maintenance");
            lastOperationCaption = done.first().elevatorId;
        } else if (!resolved.isEmpty()) {
            lastOperationId = resolved.first().id;
            lastOperationKind = QStringLiteral("issue");
            lastOperationCaption = resolved.first().elevatorId;
        }
    } catch (const std::exception& e) {
        Logger::error(kTechHome + QStringLiteral("Error loading last operation"), e);
    }
}

// Asks from offset 0 with a filter on which nothing is set, and replaces the list as a whole. An
// unanswered request keeps the old activities; another failure empties them.
OwnedTask<void> TechnicianHomeData::loadRecentActivities(int limit, bool redraw)
{
    QPointer<TechnicianHomeData> self(this);
    try {
        const ActivityFilter none;
        const QList<ManagerActivityItem> items = co_await m_sources.feed->getFilteredActivities(limit, 0, none);
        if (!self)
            co_return;
        recentActivities = items;
    } catch (const std::exception& e) {
        Logger::error(kTechHome + QStringLiteral("Error loading activities"), e);
        if (!self)
            co_return;
        if (!unanswered(e))
            recentActivities.clear();
    }
    if (redraw)
        emit changed();
}

namespace {

// Adds up in 64 bits and narrows once at the end; no conversations give 0.
int unreadSum(const QList<ChatConversation>& conversations)
{
    qint64 sum = 0;
    for (const ChatConversation& conversation : conversations)
        sum += conversation.unreadCount();
    return int(sum);
}

QCoro::Task<int> chatUnread(ChatService* chat)
{
    co_return unreadSum(co_await chat->getConversations());
}

} // namespace

// Keeps the unread figure current from the chat stream, where loadUnreadMessages asks once.
// Without a chat service it does nothing.
void TechnicianHomeData::subscribeToConversations()
{
    if (!m_sources.chat)
        return;
    try {
        m_sources.chat->getConversationsStream().listen(this, [this](const QList<ChatConversation>& conversations) {
            const int unread = unreadSum(conversations);
            // Only the total matters: if two chats go from 2 and 1 unread to 0 and 3, the sum is
            // still 3 and no redraw is asked for.
            if (unread == unreadMessageCount)
                return;
            unreadMessageCount = unread;
            emit changed();
        });
    } catch (const std::exception& e) {
        Logger::error(kTechHome + QStringLiteral("Error subscribing to conversations"), e);
    }
}

// The unreadMessages function takes precedence over the chat service when both are given; with
// neither, the figure is left as it is. It does not emit changed().
OwnedTask<void> TechnicianHomeData::loadUnreadMessages()
{
    if (!m_sources.unreadMessages && !m_sources.chat)
        co_return;
    QPointer<TechnicianHomeData> self(this);
    try {
        int unread = 0;
        if (m_sources.unreadMessages)
            unread = co_await m_sources.unreadMessages();
        else
            unread = co_await chatUnread(m_sources.chat);
        if (self)
            unreadMessageCount = unread;
    } catch (const std::exception& e) {
        Logger::error(kTechHome + QStringLiteral("Error loading unread messages"), e);
        if (self && !unanswered(e))
            unreadMessageCount = 0;
    }
}
