/*
 * Runs the technician report screen around a TechnicianReportStore, which holds the period, the
 * technicians and the loaded reports. User choices go to the store; its `changed` signal leads to
 * refresh() and its `told` signal becomes a message on screen. Construction restores the saved
 * view state, draws once and then starts the first load, so that load already works with the
 * restored month and view. A period picked in either dialog passes through takePickedMonth(),
 * which sets it in the store and fetches its reports. Both exports share exportDocument(), which
 * drives the progress dialog and the cancel flag.
 */
#include "screens/reports/technician_report_screen.h"

#include "layouts/box_layouts.h"
#include "components/progress_dialog.h"
#include "layouts/snack_bar.h"
#include "documents/technician_report_pdf.h"
#include "layouts/page_scaffold.h"
#include "screens/reports/technician_report_pickers.h"
#include "documents/technician_report_rules.h"
#include "services/interfaces/i_user_service.h"
#include "services/technician_report_service.h"
#include "theme/app_colors.h"
#include "utils/date_time_utils.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace ReportRules = TechnicianReportRules;
using ReportRules::YearMonth;

// Leaves the clock empty: the store then reads FirmTime::now(), and exportDocument() falls back to
// systemClock().
TechnicianReportScreen::TechnicianReportScreen(const ScreenContext& context, QWidget* parent)
    : TechnicianReportScreen(Deps{&context.service<IUserService>(), &context.service<TechnicianReportService>(), {}},
                             context, parent)
{
}

TechnicianReportScreen::TechnicianReportScreen(Deps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_deps(deps)
{
    setObjectName(QStringLiteral("technicianReportScreen"));
    // m_deps already has its own copy, kept for the clock of the exports, so `deps` can be moved
    // from here.
    m_store = new TechnicianReportStore(std::move(deps), this);
    connect(m_store, &TechnicianReportStore::changed, this, &TechnicianReportScreen::refresh);
    connect(m_store, &TechnicianReportStore::told, this, &TechnicianReportScreen::tell);

    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("technicianReportBody"));
    holder->setStyleSheet(QStringLiteral("#technicianReportBody { background: %1; }").arg(AppColors::background.name()));
    m_page = Box::column(holder, {0, 0, 0, 0});
    if (isDesktop()) {
        layout->addWidget(holder);
    } else {
        auto* bar = new CustomAppBar({.title = QStringLiteral("Teknisyen Raporu")});
        layout->addWidget(new PageScaffold(bar, holder));
    }
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_page->addWidget(m_scroll);

    // Has to precede the refresh and the load: the store's restore() emits no signal, so the
    // refresh() below is what draws the restored state, and loadData() derives the date range from
    // it.
    restoreStateFromNavigation();
    refresh();
    // A constructor cannot await, so the task is handed to QCoro with nothing left to do at its
    // end; the results show up through the store's signals.
    QCoro::connect(loadData(), this, [] {});
}

// A screen destroyed during an export takes its progress dialog along. The QPointer reads as null
// if that dialog is already gone.
TechnicianReportScreen::~TechnicianReportScreen()
{
    if (m_progress)
        m_progress->deleteLater();
}

void TechnicianReportScreen::tell(const QString& text, bool error)
{
    if (error)
        showError(text);
    else
        showInfo(text);
}

// ------------------------------------------------------------------ loading

OwnedTask<void> TechnicianReportScreen::loadData()
{
    // The saved offset waits for the load and then for a zero timer, which lets events already
    // queued run first. A scroll bar clamps setValue() to its range, so an offset of 500 set while
    // the maximum is still 0 would end up as 0.
    co_await m_store->loadData();
    if (m_pendingScroll)
        QTimer::singleShot(0, this, [this] {
            if (m_scroll && m_pendingScroll && *m_pendingScroll > 0)
                m_scroll->verticalScrollBar()->setValue(int(*m_pendingScroll));
            // Dropped even if it was not applied, so that it is used for one load at most.
            m_pendingScroll.reset();
        });
}

OwnedTask<void> TechnicianReportScreen::loadReports() { co_await m_store->loadReports(); }

// --------------------------------------------------------------- generation

OwnedTask<void> TechnicianReportScreen::generateReport()
{
    // The refusals run in a fixed order, each with its own text: no technicians, a month before
    // the activation, then a month for which generation is not allowed. The activation test comes
    // before the general one so that such a month gets the more exact reason.
    if (m_store->technicians().isEmpty()) {
        showError(QStringLiteral("Raporlanacak teknisyen bulunamadı"));
        co_return;
    }
    if (ReportRules::liesBeforeActivation(YearMonth::of(m_store->selectedDate()), m_store->activationDate())) {
        SnackBar::error(this,
                        reportActivationRefusal(m_store->activationDate(),
                                                QStringLiteral(") önceki aylar için rapor oluşturulamaz.")),
                        4000);
        co_return;
    }
    if (!canGenerateReport()) {
        showError(QStringLiteral("Sadece güncel ay (") + ReportRules::monthTitle(m_store->now()) +
                  QStringLiteral(") için rapor oluşturulabilir. Geçmiş aylar için mevcut raporları \"Getir\" butonu "
                                 "ile görüntüleyebilirsiniz."));
        co_return;
    }
    // Success and failure are told by the store, so nothing is left to report here.
    co_await m_store->generate();
}

// ------------------------------------------------------------------ choices

void TechnicianReportScreen::openPeriodPicker()
{
    if (m_store->isYearlyView())
        selectYear();
    else
        selectMonthYear();
}

void TechnicianReportScreen::selectMonthYear()
{
    const QDate selected = m_store->selectedDate().date();
    auto* dialog = new ReportMonthPicker(selected.year(), selected.month(), m_store->activationDate(), m_store->today(),
                                         window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's parent is the window, so it can outlive this screen. `notify` is a plain
    // function and not a connection, so it has to check for itself that the screen still exists.
    QPointer<TechnicianReportScreen> self(this);
    dialog->notify = [self](const QString& text, SnackKind kind, int duration) {
        if (self)
            SnackBar::show(self, text, kind, duration);
    };
    // The connection has the screen as its context and ends with it, so capturing `this` needs no
    // guard. The picked values are read during the signal, while the dialog still exists.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        takePickedMonth(dialog->pickedYear(), dialog->pickedMonth(), false);
    });
    dialog->open();
}

void TechnicianReportScreen::selectYear()
{
    QPointer<TechnicianReportScreen> self(this);
    openReportYearPicker(window(), m_store->activationDate(), m_store->today(), m_store->selectedDate().date().year(),
                         [self](int year, int month) {
                             if (self)
                                 self->takePickedMonth(year, month, true);
                         });
}

void TechnicianReportScreen::takePickedMonth(int year, int month, bool fromYearPicker)
{
    // The pickers answer later, when the screen may already be hidden or left; the choice is then
    // dropped without a message.
    if (!isVisible() || hasLeft())
        return;
    // Checked again although the month picker refuses such months itself, because this method is
    // public and the year picker has no check of its own.
    if (ReportRules::liesBeforeActivation({year, month}, m_store->activationDate())) {
        showError(fromYearPicker ? QStringLiteral("Sistem aktifleştirme tarihinden önceki yıllar seçilemez.")
                                 : QStringLiteral("Sistem aktifleştirme tarihinden önceki aylar seçilemez."));
        return;
    }
    // The month must be set first, because loadReports() takes year and month from the store's
    // selected date.
    m_store->chooseMonth(year, month);
    QCoro::connect(loadReports(), this, [] {});
}

// ------------------------------------------------------------------ exports

OwnedTask<void> TechnicianReportScreen::exportToPdf()
{
    return exportDocument(true);
}

OwnedTask<void> TechnicianReportScreen::exportToExcel()
{
    return exportDocument(false);
}

void TechnicianReportScreen::openExportProgress(const QString& title)
{
    // Cleared for each export, so an earlier cancel cannot silence the messages of this one.
    m_exportCancelled = false;
    m_progress = ProgressDialog::open(this, {.title = title});
    m_progress->setObjectName(QStringLiteral("reportExportProgress"));
    // Cancelling only raises the flag; exportDocument() reads it once the export call has ended
    // and then shows neither the success nor the error text.
    m_progress->setOnCancel([self = QPointer<TechnicianReportScreen>(this)] {
        if (self)
            self->m_exportCancelled = true;
    });
    m_progress->setTotal(1);
    m_progress->setMessage(QStringLiteral("Hazırlanıyor..."));
}

void TechnicianReportScreen::closeExportProgress()
{
    // finish() is kept for a dialog that was not cancelled. The pointer is dropped either way, so
    // exportProgress() gives null afterwards.
    if (m_progress && !m_progress->isCancelled())
        m_progress->finish();
    m_progress = nullptr;
}

OwnedTask<void> TechnicianReportScreen::exportDocument(bool pdf)
{
    if (m_store->reports().isEmpty()) {
        showError(QStringLiteral("Çıktı alınacak rapor bulunamadı"));
        co_return;
    }
    m_isExporting = true;
    openExportProgress(pdf ? QStringLiteral("PDF Oluşturuluyor") : QStringLiteral("Excel Oluşturuluyor"));
    const QString title = ReportRules::exportTitle(m_store->isYearlyView(), m_store->selectedDate());
    // Processing events may destroy the dialog, hence the null test on the QPointer before each
    // use.
    if (m_progress)
        m_progress->setProcessed(1, pdf ? QStringLiteral("PDF dosyası oluşturuluyor...")
                                        : QStringLiteral("Excel dosyası oluşturuluyor..."));
    co_await ProgressDialog::yield(); // the dialog shows before the document is built
    const ClockFn clock = m_deps.clock ? m_deps.clock : systemClock();
    try {
        // Stays true for a PDF, whose export returns no result; only the workbook export can
        // report that no file was written, by an empty path.
        bool written = true;
        if (pdf) {
            co_await TechnicianReportPdf::exportTechnicianReports(periodText(), m_store->isYearlyView(), m_store->reports(),
                                                                  title, m_store->yearlyReportsByTechnician(), clock);
        } else {
            const std::optional<QString> path = co_await TechnicianReportWorkbook::exportTechnicianReports(
                m_store->isYearlyView(), m_store->reports(), title, m_store->yearlyReportsByTechnician(), clock);
            written = path.has_value();
        }
        closeExportProgress();
        // a save dialog closed without a place wrote nothing: no success to report
        if (!m_exportCancelled && written)
            showInfo(pdf ? QStringLiteral("PDF dosyası başarıyla kaydedildi")
                         : QStringLiteral("Excel dosyası başarıyla kaydedildi"));
    } catch (const std::exception& e) {
        // An exception skips the close in the try block, so the dialog is closed here too, before
        // the error text appears.
        closeExportProgress();
        if (!m_exportCancelled) {
            Logger::error(pdf ? QStringLiteral("Error exporting to PDF") : QStringLiteral("Error exporting to Excel"), e);
            showError(pdf ? QStringLiteral("PDF dosyası oluşturulurken bir hata oluştu")
                          : QStringLiteral("Excel dosyası oluşturulurken bir hata oluştu: ") + Logger::errorText(e));
        }
    }
    m_exportCancelled = false;
    m_isExporting = false;
}

// --------------------------------------------------------------- view state

void TechnicianReportScreen::restoreStateFromNavigation()
{
    const StateReader state = restoredViewState();
    if (state.isEmpty())
        return;
    try {
        // Date and flag are both read and checked before the store is touched. A valid date next
        // to a broken flag therefore changes neither, and the screen starts with its defaults.
        std::optional<QDateTime> date;
        if (state.has(QStringLiteral("selectedDate"))) {
            date = state.dateTime(QStringLiteral("selectedDate"));
            if (!date || !date->isValid())
                throw std::runtime_error("selectedDate is not an ISO-8601 time");
        }
        std::optional<bool> yearly;
        if (state.has(QStringLiteral("isYearlyView"))) {
            yearly = state.flag(QStringLiteral("isYearlyView"));
            if (!yearly)
                throw std::runtime_error("isYearlyView is not a flag");
        }
        m_store->restore(date, yearly);
        // Zero is where a fresh scroll area stands anyway, so only a positive offset is kept for
        // loadData().
        if (const std::optional<double> offset = state.real(QStringLiteral("scrollOffset")); offset && *offset > 0)
            m_pendingScroll = offset;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("TechnicianReportScreen: Error restoring state"), e);
    }
}

QVariantMap TechnicianReportScreen::viewState() const
{
    // The date, the view flag and the offset are read back by restoreStateFromNavigation(), so a
    // key or a value's form must change in both places. Without content in the scroll area the
    // offset is saved as 0.
    return {{QStringLiteral("selectedTechnicianId"),
             m_store->selectedTechnician() ? QVariant(m_store->selectedTechnician()->id) : QVariant::fromValue(nullptr)},
            {QStringLiteral("selectedDate"), DateTimeUtils::toIso(m_store->selectedDate())},
            {QStringLiteral("isYearlyView"), m_store->isYearlyView()},
            {QStringLiteral("scrollOffset"), m_scroll && m_scroll->widget() ? double(m_scroll->verticalScrollBar()->value())
                                                                             : 0.0}};
}

void TechnicianReportScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // With kWideControls at 800, a width of 832 still counts as narrow and 833 as wide. The view
    // is rebuilt only when that limit is crossed, not on each resize step, and never for the
    // desktop arrangement.
    const bool wide = width() - 32 > kWideControls;
    if (!isDesktop() && wide != m_wideControls) {
        m_wideControls = wide;
        refresh();
    }
}

