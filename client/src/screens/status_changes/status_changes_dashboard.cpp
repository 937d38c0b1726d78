#include "screens/status_changes/status_changes_dashboard.h"

#include "layouts/box_layouts.h"
#include "layouts/snack_bar.h"
#include "documents/excel_export.h"
#include "documents/pdf_export.h"
#include "layouts/page_navigator.h"
#include "providers/route_provider.h"
#include "screens/status_changes/entity_status_detail_screen.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace Rules = StatusChangeRules;

StatusChangesDashboard::StatusChangesDashboard(const ScreenContext& context, QWidget* parent)
    : StatusChangesDashboard(Deps{&context.service<IEntityStatusService>(), {}, {}}, context, parent)
{
}

StatusChangesDashboard::StatusChangesDashboard(Deps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("statusChangesDashboard"));
    const QDateTime opened = now();
    m_period = {opened.date().year(), opened.date().month(), false};
    m_firstDataDate = opened;
    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    auto* holder = new QWidget;
    m_page = Box::column(holder, {0, 0, 0, 0}, 0);
    layout->addWidget(holder);
    // the saved period is restored before the first load, so that load fetches it
    restoreStateFromNavigation();
    refresh();
    startLoad();
}

StatusChangesDashboard::~StatusChangesDashboard()
{
    if (m_progress)
        m_progress->deleteLater();
}

QDateTime StatusChangesDashboard::now() const
{
    return m_deps.clock ? m_deps.clock() : FirmTime::now();
}

QPushButton* StatusChangesDashboard::button(const QString& objectName) const
{
    return m_body ? m_body->findChild<QPushButton*>(objectName) : nullptr;
}

void StatusChangesDashboard::onFirstFrame() {}

// ------------------------------------------------------------------ loading

void StatusChangesDashboard::startLoad()
{
    QCoro::connect(loadData(), this, [] {});
}

OwnedTask<void> StatusChangesDashboard::loadData()
{
    if (hasLeft())
        co_return;
    QPointer<StatusChangesDashboard> self(this);
    const quint64 ticket = ++m_loadTicket;
    m_isLoading = true;
    m_errorMessage.clear();
    refresh();
    try {
        const std::optional<QDateTime> first = co_await m_deps.statuses->getFirstStatusChangeDate();
        if (!self)
            co_return;
        // the period is read only now, after the first change date came back
        const Rules::Period period = m_period;
        EntityStatusCounts activations = Rules::zeroCounts();
        EntityStatusCounts deactivations = Rules::zeroCounts();
        Rules::Rows detailedActivations;
        Rules::Rows detailedDeactivations;
        const QList<int> months = Rules::monthsToLoad(period, today());
        for (int month : months) {
            const EntityStatusCounts a = co_await m_deps.statuses->getMonthlyActivationStats(period.year, month);
            if (!self)
                co_return;
            const EntityStatusCounts d = co_await m_deps.statuses->getMonthlyDeactivationStats(period.year, month);
            if (!self)
                co_return;
            const Rules::Rows rowsA = co_await m_deps.statuses->getDetailedActivations(period.year, month);
            if (!self)
                co_return;
            const Rules::Rows rowsD = co_await m_deps.statuses->getDetailedDeactivations(period.year, month);
            if (!self)
                co_return;
            if (!period.yearly) {
                activations = a;
                deactivations = d;
            } else {
                Rules::addCounts(activations, a);
                Rules::addCounts(deactivations, d);
            }
            detailedActivations.append(rowsA);
            detailedDeactivations.append(rowsD);
        }
        if (hasLeft() || ticket != m_loadTicket)
            co_return; // a newer load owns the screen
        if (first)
            m_firstDataDate = *first;
        m_activationStats = activations;
        m_deactivationStats = deactivations;
        m_detailedActivations = detailedActivations;
        m_detailedDeactivations = detailedDeactivations;
        m_isLoading = false;
        refresh();
        if (m_pendingScroll) {
            const double offset = *m_pendingScroll;
            m_pendingScroll.reset();
            QTimer::singleShot(0, this, [this, offset] {
                if (m_scroll && m_scroll->widget())
                    m_scroll->verticalScrollBar()->setValue(int(offset));
            });
        }
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        Logger::error(QStringLiteral("Error loading status changes data"), e);
        if (hasLeft() || ticket != m_loadTicket)
            co_return;
        m_errorMessage = QStringLiteral("Veriler yüklenirken bir hata oluştu: ") + Logger::errorText(e);
        m_isLoading = false;
        refresh();
    }
}

OwnedTask<void> StatusChangesDashboard::loadDataAndRefreshAnalytics()
{
    QPointer<StatusChangesDashboard> self(this);
    co_await loadData();
    if (self && !hasLeft())
        refresh();
}

// ------------------------------------------------------------------ periods

void StatusChangesDashboard::changePeriod(const std::optional<Rules::Period>& to, bool desktopControl)
{
    if (!to)
        return; // at a limit: nothing at all
    m_period = *to;
    refresh();
    if (desktopControl) {
        QCoro::connect(loadDataAndRefreshAnalytics(), this, [] {});
        return;
    }
    saveStateToNavigation();
    startLoad();
}

void StatusChangesDashboard::previousMonth() { changePeriod(Rules::previousMonth(m_period, m_firstDataDate), false); }
void StatusChangesDashboard::nextMonth() { changePeriod(Rules::nextMonth(m_period, today()), false); }
void StatusChangesDashboard::previousYear() { changePeriod(Rules::previousYear(m_period, m_firstDataDate), false); }
void StatusChangesDashboard::nextYear() { changePeriod(Rules::nextYear(m_period, today()), false); }

void StatusChangesDashboard::toggleYearlyView()
{
    Rules::Period to = m_period;
    to.yearly = !to.yearly;
    changePeriod(to, false);
}

void StatusChangesDashboard::desktopPreviousMonth() { changePeriod(Rules::previousMonth(m_period, m_firstDataDate), true); }
void StatusChangesDashboard::desktopNextMonth() { changePeriod(Rules::nextMonth(m_period, today()), true); }
void StatusChangesDashboard::desktopPreviousYear() { changePeriod(Rules::previousYear(m_period, m_firstDataDate), true); }
void StatusChangesDashboard::desktopNextYear() { changePeriod(Rules::nextYear(m_period, today()), true); }

void StatusChangesDashboard::desktopToggleView()
{
    Rules::Period to = m_period;
    to.yearly = !to.yearly;
    changePeriod(to, true);
}

void StatusChangesDashboard::showThisMonth()
{
    const QDate day = today();
    changePeriod(Rules::Period{day.year(), day.month(), false}, true);
}

void StatusChangesDashboard::retry()
{
    m_errorMessage.clear();
    startLoad();
}

void StatusChangesDashboard::selectTab(int index)
{
    if (index < 0 || index > 2 || index == m_tabIndex)
        return;
    m_tabIndex = index;
    if (hasLeft())
        return;
    refresh();
    saveStateToNavigation();
}

// --------------------------------------------------------------- view state

QVariantMap StatusChangesDashboard::viewState() const
{
    const double offset = m_scroll && m_scroll->widget() ? double(m_scroll->verticalScrollBar()->value()) : 0.0;
    return {{QStringLiteral("currentYear"), m_period.year},
            {QStringLiteral("currentMonth"), m_period.month},
            {QStringLiteral("isYearlyView"), m_period.yearly},
            {QStringLiteral("tabIndex"), m_tabIndex},
            {QStringLiteral("scrollOffset"), offset}};
}

void StatusChangesDashboard::saveStateToNavigation()
{
    if (!isDesktop())
        return;
    try {
        viewStateChanged();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("StatusChangesDashboard: Error saving state: ") + Logger::errorText(e));
    }
}

void StatusChangesDashboard::restoreStateFromNavigation()
{
    if (!isDesktop() || !routes())
        return;
    // only the current entry's own state: a fresh entry opens on today's month
    const StateReader state(routes()->getCurrentNavigationState().value_or(QVariantMap()));
    if (state.isEmpty())
        return;
    Logger::info(QStringLiteral("StatusChangesDashboard: State restored from navigation"));
    // keys are taken in order; a value of another kind stops the restore there
    const auto integer = [&state](const char* key) -> std::optional<int> {
        const QString name = QString::fromLatin1(key);
        if (!state.has(name))
            return std::nullopt;
        const std::optional<int> value = state.integer(name);
        if (!value)
            throw std::runtime_error(std::string(key) + " is not a whole number");
        return value;
    };
    try {
        if (const auto year = integer("currentYear"))
            m_period.year = *year;
        if (const auto month = integer("currentMonth")) {
            if (*month < 1 || *month > 12)
                throw std::runtime_error("currentMonth is out of range");
            m_period.month = *month;
        }
        m_period.yearly = false;
        if (state.has(QStringLiteral("isYearlyView"))) {
            const std::optional<bool> yearly = state.flag(QStringLiteral("isYearlyView"));
            if (!yearly)
                throw std::runtime_error("isYearlyView is not a flag");
            m_period.yearly = *yearly;
        }
        if (const auto tab = integer("tabIndex"); tab && *tab >= 0 && *tab < 3)
            m_tabIndex = *tab;
        if (const std::optional<double> offset = state.real(QStringLiteral("scrollOffset")); offset && *offset > 0)
            m_pendingScroll = offset;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("StatusChangesDashboard: Error restoring state: ") + QString::fromUtf8(e.what()));
    }
}

// ------------------------------------------------------------------- detail

void StatusChangesDashboard::openDetail(const QJsonObject& row, bool activation)
{
    if (isDesktop()) {
        saveStateToNavigation();
        if (RouteProvider* provider = routes())
            provider->navigateToEntityStatusDetail(row.toVariantMap(), activation);
        return;
    }
    if (PageNavigator* navigator = pages())
        navigator->push(new EntityStatusDetailScreen(row, activation, ScreenContext::page(context().services)));
}

// ------------------------------------------------------------------ exports

OwnedTask<void> StatusChangesDashboard::exportShownTab(bool pdf)
{
    // the tabs: the overview, the activations, the deactivations
    if (m_tabIndex == 0)
        return exportOverview(pdf);
    return exportList(m_tabIndex != 1, pdf);
}

void StatusChangesDashboard::showExportProgressDialog(const QString& title, int total)
{
    m_exportCancelled = false;
    m_exportProgress = 0;
    m_exportTotal = total;
    m_exportMessage = QStringLiteral("Hazırlanıyor...");
    m_progress = ProgressDialog::open(this, {.title = title, .showCount = true});
    m_progress->setObjectName(QStringLiteral("statusExportProgress"));
    m_progress->setOnCancel([self = QPointer<StatusChangesDashboard>(this)] {
        if (self)
            self->m_exportCancelled = true;
    });
    m_progress->setTotal(total);
    m_progress->setMessage(m_exportMessage);
}

void StatusChangesDashboard::updateExportProgress(int done, const QString& message)
{
    if (hasLeft())
        return;
    m_exportProgress = done;
    m_exportMessage = message;
    if (m_progress)
        m_progress->setProcessed(done, message);
}

void StatusChangesDashboard::closeExportProgressDialog()
{
    if (!hasLeft() && m_progress && !m_progress->isCancelled())
        m_progress->finish();
    m_progress = nullptr;
}

OwnedTask<void> StatusChangesDashboard::exportList(bool deactivations, bool pdf)
{
    const Rules::Rows rows = deactivations ? m_detailedDeactivations : m_detailedActivations;
    if (rows.isEmpty()) {
        showError(deactivations ? QStringLiteral("Çıktı alınacak deaktivasyon bulunamadı")
                                : QStringLiteral("Çıktı alınacak aktivasyon bulunamadı"));
        co_return;
    }
    const Rules::Period period = m_period;
    const QDateTime at = now();
    Rules::ListExportBuilder builder(deactivations, pdf);
    co_await runExport(
        pdf, rows, [&builder, &rows, &at](int i) { builder.add(rows[i], at); },
        [&builder, period, day = at.date()] { return builder.finish(period, day); });
}

OwnedTask<void> StatusChangesDashboard::exportOverview(bool pdf)
{
    if (m_detailedActivations.isEmpty() && m_detailedDeactivations.isEmpty()) {
        showError(QStringLiteral("Çıktı alınacak durum değişikliği bulunamadı"));
        co_return;
    }
    const Rules::Period period = m_period;
    const QDateTime at = now();
    Rules::OverviewExportBuilder builder(m_detailedActivations, m_detailedDeactivations, pdf, at);
    const QList<Rules::OverviewExportBuilder::Entry> entries = builder.entries();
    Rules::Rows rows;
    for (const auto& entry : entries)
        rows.append(entry.row);
    co_await runExport(
        pdf, rows, [&builder, &entries, &at](int i) { builder.add(entries[i], at); },
        [&builder, period, day = at.date()] { return builder.finish(period, day); });
}

OwnedTask<void> StatusChangesDashboard::runExport(bool pdf, Rules::Rows rows, std::function<void(int)> addRow,
                                                    std::function<Rules::ExportDocument()> finish)
{
    QPointer<StatusChangesDashboard> self(this);
    m_isExporting = true;
    showExportProgressDialog(pdf ? QStringLiteral("PDF Oluşturuluyor") : QStringLiteral("Excel Oluşturuluyor"),
                             int(rows.size()));
    try {
        for (int i = 0; i < rows.size(); ++i) {
            if (m_exportCancelled) {
                closeExportProgressDialog();
                m_isExporting = false;
                co_return;
            }
            updateExportProgress(i + 1, Rules::exportProgressText(rows[i]));
            addRow(i);
        }
        updateExportProgress(int(rows.size()), pdf ? QStringLiteral("PDF dosyası oluşturuluyor...")
                                                   : QStringLiteral("Excel dosyası oluşturuluyor..."));
        co_await ProgressDialog::yield(); // the dialog shows its last text before the document is built
        if (!self)
            co_return;
        co_await saveExport(finish(), pdf);
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        closeExportProgressDialog();
        Logger::error(pdf ? QStringLiteral("PDF export hatası") : QStringLiteral("Excel export hatası"), e);
        showError(QStringLiteral("Hata: ") + Logger::errorText(e));
    }
    if (self)
        m_isExporting = false;
}

OwnedTask<void> StatusChangesDashboard::saveExport(Rules::ExportDocument doc, bool pdf)
{
    QPointer<StatusChangesDashboard> self(this);
    // one co_await per statement: a co_await inside ?: miscompiles here
    ExportOutcome outcome;
    if (pdf)
        outcome = co_await PdfExport::exportLandscapeWithFilePicker(doc.rows, doc.fileName, doc.summary, doc.headers,
                                                                    doc.title, std::nullopt, m_deps.exports);
    else
        outcome = co_await ExcelExport::exportWithFilePicker(doc.rows, doc.fileName, doc.headers, m_deps.exports);
    if (!self)
        co_return;
    closeExportProgressDialog();
    if (outcome.failed()) {
        Logger::error(pdf ? QStringLiteral("PDF export hatası") : QStringLiteral("Excel export hatası"), outcome.error);
        showError(QStringLiteral("Hata: ") + outcome.error);
    } else if (!outcome.written()) {
        showInfo(pdf ? QStringLiteral("PDF kaydedilmedi") : QStringLiteral("Excel kaydedilmedi"));
    } else {
        showSuccess((pdf ? QStringLiteral("PDF kaydedildi: ") : QStringLiteral("Excel kaydedildi: ")) + outcome.path);
    }
}
