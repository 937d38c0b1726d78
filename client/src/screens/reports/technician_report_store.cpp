/*
 * Keeps the state of the report screen and does its asynchronous work: finding the activation
 * date, loading the technicians, fetching reports by month or by year, and generating them.
 * Changes are announced through `changed`, and texts for the user through `told`, whose flag marks
 * an error. Exceptions from the services are caught and logged inside the tasks, so the busy flags
 * are cleared after a failure too. Year and month are copied before a request is awaited, so a
 * period chosen meanwhile does not alter a request under way.
 */
#include "screens/reports/technician_report_store.h"

#include "documents/technician_report_rules.h"
#include "services/interfaces/i_user_service.h"
#include "services/technician_report_service.h"
#include "utils/async_sleep.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

namespace ReportRules = TechnicianReportRules;
using ReportRules::YearMonth;

TechnicianReportStore::TechnicianReportStore(Deps deps, QObject* parent) : QObject(parent), m_deps(std::move(deps))
{
    // Provisional values until loadData() has run, so the getters give a valid period from the
    // start. now() reads m_deps, which is already set at this point.
    m_selectedDate = now();
    m_startDate = m_endDate = today();
    m_activationDate = now();
}

QDateTime TechnicianReportStore::now() const { return m_deps.clock ? m_deps.clock() : FirmTime::now(); }

// Derived from now(), so a clock passed in Deps moves the date along with the time.
QDate TechnicianReportStore::today() const { return FirmTime::dateOf(now()); }

QString TechnicianReportStore::periodText() const { return ReportRules::periodText({m_startDate, m_endDate}); }

bool TechnicianReportStore::canGenerate() const { return ReportRules::canGenerate(m_selectedDate, today()); }

// A missing value keeps the current one. No signal is sent and the date range is not updated, so
// the caller has to redraw and run loadData() afterwards.
void TechnicianReportStore::restore(const std::optional<QDateTime>& date, const std::optional<bool>& yearly)
{
    if (date)
        m_selectedDate = *date;
    if (yearly)
        m_isYearlyView = *yearly;
}

// ------------------------------------------------------------------ loading

OwnedTask<void> TechnicianReportStore::loadData()
{
    m_isLoading = true;
    // Comes first because it may move the selected date, on which the range computed below
    // depends.
    co_await loadFirstReportDate();
    co_await loadTechnicians();
    updateDateRange();
    m_isLoading = false;
    emit changed();
}

OwnedTask<void> TechnicianReportStore::loadFirstReportDate()
{
    QDateTime activation = ReportRules::defaultActivationDate();
    try {
        std::optional<QDateTime> first = co_await m_deps.reports->getFirstContractDate();
        // The first report's date is asked for only if there is no contract date; with neither,
        // the default date stays.
        if (!first) {
            first = co_await m_deps.reports->getFirstReportDate();
        }
        if (first)
            activation = *first;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("İlk tarih yüklenirken hata oluştu"), e);
        activation = ReportRules::defaultActivationDate();
    }
    m_activationDate = activation;
    // Moves a selection that is too early to the start of the activation month: with an activation
    // on 15 March 2023, a selected February 2023 becomes 1 March 2023, 00:00.
    if (ReportRules::liesBeforeActivation(YearMonth::of(m_selectedDate), m_activationDate))
        m_selectedDate = FirmTime::wallTime(QDate(m_activationDate.date().year(), m_activationDate.date().month(), 1), QTime(0, 0));
    updateDateRange();
}

OwnedTask<void> TechnicianReportStore::loadTechnicians()
{
    try {
        QList<User> users = co_await m_deps.users->getUsersByRole(UserRole::technician);
        m_technicians = ReportRules::sortedTechnicians(std::move(users));
        // An empty list is no error for the user at this point; the screen refuses to generate
        // reports while it lasts.
        if (m_technicians.isEmpty())
            Logger::warning(QStringLiteral("TechnicianReportScreen - No technicians found"));
        emit changed();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading technicians"), e);
        emit told(QStringLiteral("Teknisyenler yüklenirken bir hata oluştu: ") + Logger::errorText(e), true);
    }
}

void TechnicianReportStore::updateDateRange()
{
    // The range is stored, not worked out on each read, so periodText() shows the pair from the
    // last call. Call this after the view or the selected date changes.
    const ReportRules::DateRange range = ReportRules::dateRange(m_isYearlyView, m_selectedDate, m_reports, today());
    m_startDate = range.start;
    m_endDate = range.end;
}

OwnedTask<void> TechnicianReportStore::loadReports()
{
    m_isLoadingReports = true;
    emit changed();
    const int year = m_selectedDate.date().year();
    const int month = m_selectedDate.date().month();
    try {
        // The yearly branch catches and tells its own errors, so the handler below serves the
        // monthly requests.
        if (m_isYearlyView) {
            co_await loadYearlyReports();
        } else if (!m_selectedTechnician) {
            QList<TechnicianMonthlyReport> reports = co_await m_deps.reports->fetchReportsByMonth(year, month);
            m_reports = std::move(reports);
            if (m_reports.isEmpty())
                emit told(QStringLiteral("Seçilen ay için rapor bulunamadı. Rapor oluşturabilirsiniz."), false);
        } else {
            const std::optional<TechnicianMonthlyReport> report =
                co_await m_deps.reports->fetchTechnicianReportByMonth(m_selectedTechnician->id, year, month);
            if (report) {
                // A single report is kept as a list of one, so the readers of reports() need no
                // separate case for a chosen technician.
                m_reports = {*report};
            } else {
                m_reports.clear();
                emit told(QStringLiteral("Seçilen ay için teknisyen raporu bulunamadı. Rapor oluşturabilirsiniz."), false);
            }
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading reports"), e);
        emit told(QStringLiteral("Raporlar yüklenirken bir hata oluştu"), true);
    }
    m_isLoadingReports = false;
    emit changed();
}

OwnedTask<void> TechnicianReportStore::loadYearlyReports()
{
    const int year = m_selectedDate.date().year();
    try {
        // Collected locally and stored only when complete: if the request for month 7 fails, the
        // reports held before stay as they were, with no half year in their place.
        ReportsByTechnician groups;
        if (!m_selectedTechnician) {
            QList<TechnicianMonthlyReport> all;
            // one month after the other, as the backend is asked
            for (int m = 1; m <= 12; ++m) {
                all.append(co_await m_deps.reports->fetchReportsByMonth(year, m));
            }
            groups = ReportRules::groupByTechnician(all);
        } else {
            // A copy, because another technician may be chosen during the request, while the name
            // is still needed after it.
            const User technician = *m_selectedTechnician;
            const QList<TechnicianMonthlyReport> reports = co_await m_deps.reports->fetchTechnicianReports(technician.id);
            QList<TechnicianMonthlyReport> ofYear;
            for (const TechnicianMonthlyReport& r : reports)
                if (r.reportYear == year)
                    ofYear.append(r);
            // A group is added only if it has reports, so that an empty `groups` means that
            // nothing was found for the year.
            if (!ofYear.isEmpty())
                groups.append({technician.name, ofYear});
        }
        m_yearlyReportsByTechnician = groups;
        // The flat list is filled as well, because the export's empty check and the date range
        // read m_reports in both views.
        m_reports = ReportRules::concatenated(groups);
        emit changed();
        if (groups.isEmpty())
            emit told(QStringLiteral("Seçilen yıl için rapor bulunamadı. Raporları oluşturabilirsiniz."), false);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading yearly reports"), e);
        emit told(QStringLiteral("Yıllık raporlar yüklenirken bir hata oluştu"), true);
    }
}

// --------------------------------------------------------------- generation

OwnedTask<void> TechnicianReportStore::generate()
{
    m_isGenerating = true;
    emit changed();
    const int year = m_selectedDate.date().year();
    const int month = m_selectedDate.date().month();
    try {
        bool generated = false;
        if (m_selectedTechnician)
            generated = co_await m_deps.reports->generateTechnicianMonthlyReport(m_selectedTechnician->id, year, month);
        else
            generated = co_await m_deps.reports->generateMonthlyReports(year, month);
        if (generated) {
            // The new reports are read back after a pause of kReloadDelayMs, not at once.
            // isGenerating() stays true through the pause and the reload.
            co_await Async::sleep(std::chrono::milliseconds(kReloadDelayMs));
            co_await loadReports();
            emit told(QStringLiteral("Rapor başarıyla oluşturuldu."), false);
        } else {
            emit told(QStringLiteral("Rapor oluşturulurken bir hata oluştu."), true);
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error generating report"), e);
        emit told(QStringLiteral("Rapor oluşturulurken bir hata oluştu."), true);
    }
    m_isGenerating = false;
    emit changed();
}

// ------------------------------------------------------------------ choices

void TechnicianReportStore::chooseView(bool yearly)
{
    // Choosing the current view again must not throw away the loaded reports.
    if (yearly == m_isYearlyView)
        return;
    m_isYearlyView = yearly;
    // Cleared before the range is computed, because updateDateRange() passes m_reports on and
    // would otherwise use those of the other view.
    m_reports.clear();
    m_yearlyReportsByTechnician.clear();
    updateDateRange();
    emit changed();
}

void TechnicianReportStore::chooseTechnician(const std::optional<QString>& id)
{
    // Reset first, so both no id and an id missing from the list end as no selection, which the
    // loading and generating code takes as all technicians.
    m_selectedTechnician.reset();
    if (id)
        for (const User& user : m_technicians)
            if (user.id == *id)
                m_selectedTechnician = user;
    emit changed();
}

void TechnicianReportStore::chooseMonth(int year, int month)
{
    // Reports go by year and month, so the first day at midnight stands for the whole month:
    // (2024, 5) becomes 1 May 2024, 00:00. Fetching is left to the caller.
    m_selectedDate = FirmTime::wallTime(QDate(year, month, 1), QTime(0, 0));
    updateDateRange();
    emit changed();
}
