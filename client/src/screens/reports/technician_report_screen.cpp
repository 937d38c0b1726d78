#include "screens/reports/technician_report_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/progress_dialog.h"
#include "layouts/snack_bar.h"
#include "documents/report_helpers.h"
#include "documents/technician_report_pdf.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "screens/reports/technician_report_content.h"
#include "documents/technician_report_rules.h"
#include "services/interfaces/i_user_service.h"
#include "services/technician_report_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "utils/async_sleep.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/app_bars.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

namespace ReportRules = TechnicianReportRules;
using ReportRules::YearMonth;

const QString kReportActivationHead = QStringLiteral("Sistem aktifleştirme tarihinden (");

QString reportScreenIso(const QDateTime& time)
{
    return DateTimeUtils::toIso(time);
}

// A titled section of the settings panel.
QWidget* reportSection(bool desktop, const QString& icon, const QString& title, QWidget* body)
{
    auto* section = new QWidget;
    auto* column = Box::column(section, {0, 0, 0, 0}, 8);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new IconView(icon, AppColors::primary, desktop ? 18 : 20));
    head->addWidget((desktop ? AppTypography::bodyMedium() : AppTypography::titleSmall())
                        .withWeight(600).withColor(AppColors::textPrimary).label(title), 1);
    column->addLayout(head);
    column->addWidget(body);
    return section;
}

QString reportOutlinedStyle(const QColor& color)
{
    return QStringLiteral("QPushButton { background: white; color: %1; border: 2px solid %1; border-radius: 6px;"
                          " padding: 0px 12px; font-weight: 600; }"
                          "QPushButton:disabled { color: #BDBDBD; border-color: #BDBDBD; }")
        .arg(AppColors::css(color));
}

QString reportFilledStyle(const QColor& color)
{
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                          " padding: 0px 12px; font-weight: 600; } QPushButton:disabled { background: #BDBDBD; }")
        .arg(AppColors::css(color));
}

QPushButton* reportButton(const QString& text, const QString& icon, bool filled, const QColor& color, int textSize)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(AppIcons::icon(icon, filled ? AppColors::white : color, 18));
    button->setStyleSheet((filled ? reportFilledStyle(color) : reportOutlinedStyle(color)) +
                          QStringLiteral("QPushButton { font-size: %1px; }").arg(textSize));
    return button;
}

// The month grid and year list of the pickers.
class ReportMonthPicker : public AppDialog {
public:
    ReportMonthPicker(int year, int month, QDateTime activation, QDate today, QWidget* parent)
        : AppDialog({.title = QStringLiteral("Ay ve Yıl Seçin"), .icon = QStringLiteral("date_range"),
                     .iconColor = AppColors::primary, .dismissible = true},
                    parent)
        , m_year(year)
        , m_month(month)
        , m_activation(std::move(activation))
        , m_today(today)
    {
        setObjectName(QStringLiteral("monthPickerDialog"));
        auto* content = new QWidget;
        content->setFixedSize(300, 320);
        auto* column = Box::column(content, {0, 0, 0, 0}, 6);
        column->addWidget(AppTypography::bodyMedium().withWeight(600).label(QStringLiteral("Yıl:")));
        m_years = new QComboBox;
        m_years->setObjectName(QStringLiteral("pickerYearBox"));
        for (int y : ReportRules::offeredYears(m_activation, m_today))
            m_years->addItem(QString::number(y), y);
        m_years->setCurrentIndex(m_years->findData(m_year));
        connect(m_years, &QComboBox::activated, this, [this](int index) { chooseYear(m_years->itemData(index).toInt()); });
        column->addWidget(m_years);
        column->addWidget(AppTypography::bodyMedium().withWeight(600).label(QStringLiteral("Ay:")));
        auto* grid = new QGridLayout;
        grid->setSpacing(8);
        for (int m = 1; m <= 12; ++m) {
            auto* cell = new QPushButton(ReportHelpers::monthName(m));
            cell->setObjectName(QStringLiteral("monthCell_%1").arg(m));
            cell->setFixedSize(90, 56);
            connect(cell, &QPushButton::clicked, this, [this, m] { tapMonth(m); });
            grid->addWidget(cell, (m - 1) / 3, (m - 1) % 3);
            m_cells.append(cell);
        }
        column->addLayout(grid);
        column->addStretch(1);
        setContent(content);
        addAction(QStringLiteral("İptal"), ActionStyle::text, [this] { reject(); });
        addAction(QStringLiteral("Tamam"), ActionStyle::filled, [this] { confirm(); });
        paintCells();
    }

    int pickedYear() const { return m_year; }
    int pickedMonth() const { return m_month; }
    std::function<void(const QString&, SnackKind, int)> notify;

private:
    void chooseYear(int year)
    {
        if (year < m_activation.date().year())
            return;
        m_year = year;
        m_month = ReportRules::monthAfterYearChoice(year, m_month, m_activation);
        paintCells();
    }
    void tapMonth(int month)
    {
        if (!ReportRules::monthCellEnabled({m_year, month}, m_activation, m_today))
            return;
        if (ReportRules::liesBeforeActivation({m_year, month}, m_activation)) {
            refuse(2000);
            return;
        }
        m_month = month;
        paintCells();
    }
    void refuse(int durationMs)
    {
        if (notify)
            notify(kReportActivationHead + ReportRules::monthTitle(m_activation) + QStringLiteral(") önceki aylar seçilemez."),
                   SnackKind::error, durationMs);
    }
    void confirm()
    {
        if (ReportRules::liesBeforeActivation({m_year, m_month}, m_activation)) {
            refuse(3000);
            return;
        }
        if (YearMonth{m_year, m_month} < YearMonth::of(m_today) && notify)
            notify(QStringLiteral("Geçmiş ay seçildi. Bu ay için sadece mevcut raporları görüntüleyebilirsiniz. "
                                  "Rapor oluşturmak için güncel ayı seçin."),
                   SnackKind::warning, SnackBar::defaultDurationMs);
        accept();
    }
    void paintCells()
    {
        for (int m = 1; m <= 12; ++m) {
            QPushButton* cell = m_cells[m - 1];
            const bool enabled = ReportRules::monthCellEnabled({m_year, m}, m_activation, m_today);
            cell->setEnabled(enabled);
            QString style;
            if (!enabled)
                style = QStringLiteral("QPushButton { background: #EEEEEE; color: #9E9E9E; border: 1px solid #BDBDBD;"
                                       " border-radius: 8px; }");
            else if (m == m_month)
                style = QStringLiteral("QPushButton { background: %1; color: white; border: 2px solid %1;"
                                       " border-radius: 8px; font-weight: 600; }")
                            .arg(AppColors::css(AppColors::primary));
            else
                style = QStringLiteral("QPushButton { background: white; color: %1; border: 2px solid %1;"
                                       " border-radius: 8px; }")
                            .arg(AppColors::css(AppColors::primary));
            cell->setStyleSheet(style);
        }
    }

    int m_year;
    int m_month;
    QDateTime m_activation;
    QDate m_today;
    QComboBox* m_years = nullptr;
    QList<QPushButton*> m_cells;
};

} // namespace

TechnicianReportScreen::TechnicianReportScreen(const ScreenContext& context, QWidget* parent)
    : TechnicianReportScreen(Deps{&context.service<IUserService>(), &context.service<TechnicianReportService>(), {}},
                             context, parent)
{
}

TechnicianReportScreen::TechnicianReportScreen(Deps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("technicianReportScreen"));
    m_selectedDate = now();
    m_startDate = m_endDate = today();
    m_activationDate = now();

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

    restoreStateFromNavigation();
    refresh();
    QCoro::connect(loadData(), this, [] {});
}

TechnicianReportScreen::~TechnicianReportScreen()
{
    if (m_progress)
        m_progress->deleteLater();
}

QDateTime TechnicianReportScreen::now() const
{
    return m_deps.clock ? m_deps.clock() : FirmTime::now();
}

QString TechnicianReportScreen::periodText() const
{
    return ReportRules::periodText({m_startDate, m_endDate});
}

bool TechnicianReportScreen::canGenerateReport() const
{
    return ReportRules::canGenerate(m_selectedDate, today());
}

// ------------------------------------------------------------------ loading

OwnedTask<void> TechnicianReportScreen::loadData()
{
    m_isLoading = true;
    co_await loadFirstReportDate();
    co_await loadTechnicians();
    updateDateRange();
    m_isLoading = false;
    refresh();
    if (m_pendingScroll)
        QTimer::singleShot(0, this, [this] {
            if (m_scroll && m_pendingScroll && *m_pendingScroll > 0)
                m_scroll->verticalScrollBar()->setValue(int(*m_pendingScroll));
            m_pendingScroll.reset();
        });
}

OwnedTask<void> TechnicianReportScreen::loadFirstReportDate()
{
    QDateTime activation = ReportRules::defaultActivationDate();
    try {
        std::optional<QDateTime> first = co_await m_deps.reports->getFirstContractDate();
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
    if (ReportRules::liesBeforeActivation(YearMonth::of(m_selectedDate), m_activationDate))
        m_selectedDate = FirmTime::wallTime(QDate(m_activationDate.date().year(), m_activationDate.date().month(), 1), QTime(0, 0));
    updateDateRange();
}

OwnedTask<void> TechnicianReportScreen::loadTechnicians()
{
    try {
        QList<User> users = co_await m_deps.users->getUsersByRole(UserRole::technician);
        m_technicians = ReportRules::sortedTechnicians(std::move(users));
        if (m_technicians.isEmpty())
            Logger::warning(QStringLiteral("TechnicianReportScreen - No technicians found"));
        refresh();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading technicians"), e);
        showError(QStringLiteral("Teknisyenler yüklenirken bir hata oluştu: ") + Logger::errorText(e));
    }
}

void TechnicianReportScreen::updateDateRange()
{
    const ReportRules::DateRange range = ReportRules::dateRange(m_isYearlyView, m_selectedDate, m_reports, today());
    m_startDate = range.start;
    m_endDate = range.end;
}

OwnedTask<void> TechnicianReportScreen::loadReports()
{
    m_isLoadingReports = true;
    refresh();
    const int year = m_selectedDate.date().year();
    const int month = m_selectedDate.date().month();
    try {
        if (m_isYearlyView) {
            co_await loadYearlyReports();
        } else if (!m_selectedTechnician) {
            QList<TechnicianMonthlyReport> reports = co_await m_deps.reports->fetchReportsByMonth(year, month);
            m_reports = std::move(reports);
            if (m_reports.isEmpty())
                showInfo(QStringLiteral("Seçilen ay için rapor bulunamadı. Rapor oluşturabilirsiniz."));
        } else {
            const std::optional<TechnicianMonthlyReport> report =
                co_await m_deps.reports->fetchTechnicianReportByMonth(m_selectedTechnician->id, year, month);
            if (report) {
                m_reports = {*report};
            } else {
                m_reports.clear();
                showInfo(QStringLiteral("Seçilen ay için teknisyen raporu bulunamadı. Rapor oluşturabilirsiniz."));
            }
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading reports"), e);
        showError(QStringLiteral("Raporlar yüklenirken bir hata oluştu"));
    }
    m_isLoadingReports = false;
    refresh();
}

OwnedTask<void> TechnicianReportScreen::loadYearlyReports()
{
    const int year = m_selectedDate.date().year();
    try {
        ReportsByTechnician groups;
        if (!m_selectedTechnician) {
            QList<TechnicianMonthlyReport> all;
            // one month after the other, as the backend is asked
            for (int m = 1; m <= 12; ++m) {
                all.append(co_await m_deps.reports->fetchReportsByMonth(year, m));
            }
            groups = ReportRules::groupByTechnician(all);
        } else {
            const User technician = *m_selectedTechnician;
            const QList<TechnicianMonthlyReport> reports = co_await m_deps.reports->fetchTechnicianReports(technician.id);
            QList<TechnicianMonthlyReport> ofYear;
            for (const TechnicianMonthlyReport& r : reports)
                if (r.reportYear == year)
                    ofYear.append(r);
            if (!ofYear.isEmpty())
                groups.append({technician.name, ofYear});
        }
        m_yearlyReportsByTechnician = groups;
        m_reports = ReportRules::concatenated(groups);
        refresh();
        if (groups.isEmpty())
            showInfo(QStringLiteral("Seçilen yıl için rapor bulunamadı. Raporları oluşturabilirsiniz."));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading yearly reports"), e);
        showError(QStringLiteral("Yıllık raporlar yüklenirken bir hata oluştu"));
    }
}

// --------------------------------------------------------------- generation

void TechnicianReportScreen::showActivationRefusal(const QString& tail, int durationMs)
{
    SnackBar::error(this, kReportActivationHead + ReportRules::monthTitle(m_activationDate) + tail, durationMs);
}

OwnedTask<void> TechnicianReportScreen::generateReport()
{
    if (m_technicians.isEmpty()) {
        showError(QStringLiteral("Raporlanacak teknisyen bulunamadı"));
        co_return;
    }
    if (ReportRules::liesBeforeActivation(YearMonth::of(m_selectedDate), m_activationDate)) {
        showActivationRefusal(QStringLiteral(") önceki aylar için rapor oluşturulamaz."));
        co_return;
    }
    if (!canGenerateReport()) {
        showError(QStringLiteral("Sadece güncel ay (") + ReportRules::monthTitle(now()) +
                  QStringLiteral(") için rapor oluşturulabilir. Geçmiş aylar için mevcut raporları \"Getir\" butonu "
                                 "ile görüntüleyebilirsiniz."));
        co_return;
    }
    m_isGenerating = true;
    refresh();
    const int year = m_selectedDate.date().year();
    const int month = m_selectedDate.date().month();
    try {
        bool generated = false;
        if (m_selectedTechnician)
            generated = co_await m_deps.reports->generateTechnicianMonthlyReport(m_selectedTechnician->id, year, month);
        else
            generated = co_await m_deps.reports->generateMonthlyReports(year, month);
        if (generated) {
            co_await Async::sleep(std::chrono::milliseconds(kReloadDelayMs));
            co_await loadReports();
            showInfo(QStringLiteral("Rapor başarıyla oluşturuldu."));
        } else {
            showError(QStringLiteral("Rapor oluşturulurken bir hata oluştu."));
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error generating report"), e);
        showError(QStringLiteral("Rapor oluşturulurken bir hata oluştu."));
    }
    m_isGenerating = false;
    refresh();
}

// ------------------------------------------------------------------ choices

void TechnicianReportScreen::chooseView(bool yearly)
{
    if (yearly == m_isYearlyView)
        return;
    m_isYearlyView = yearly;
    m_reports.clear();
    m_yearlyReportsByTechnician.clear();
    updateDateRange();
    refresh();
}

void TechnicianReportScreen::chooseTechnician(const std::optional<QString>& id)
{
    m_selectedTechnician.reset();
    if (id)
        for (const User& user : m_technicians)
            if (user.id == *id)
                m_selectedTechnician = user;
    refresh();
}

void TechnicianReportScreen::openPeriodPicker()
{
    if (m_isYearlyView)
        selectYear();
    else
        selectMonthYear();
}

void TechnicianReportScreen::selectMonthYear()
{
    auto* dialog = new ReportMonthPicker(m_selectedDate.date().year(), m_selectedDate.date().month(), m_activationDate,
                                         today(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TechnicianReportScreen> self(this);
    dialog->notify = [self](const QString& text, SnackKind kind, int duration) {
        if (self)
            SnackBar::show(self, text, kind, duration);
    };
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        takePickedMonth(dialog->pickedYear(), dialog->pickedMonth(), false);
    });
    dialog->open();
}

void TechnicianReportScreen::selectYear()
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Yıl Seçin"), .icon = QStringLiteral("calendar_today"),
                                  .iconColor = AppColors::primary, .dismissible = true},
                                 window());
    dialog->setObjectName(QStringLiteral("yearPickerDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* list = new QWidget;
    auto* column = Box::column(list, {0, 0, 0, 0}, 6);
    QList<int> years = ReportRules::offeredYears(m_activationDate, today());
    std::reverse(years.begin(), years.end());
    const int selectedYear = m_selectedDate.date().year();
    for (int year : years) {
        auto* entry = new ClickableFrame;
        entry->setObjectName(QStringLiteral("yearEntry_%1").arg(year));
        const bool selected = year == selectedYear;
        entry->setStyleSheet(selected ? QStringLiteral("QFrame { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                            .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 10)),
                                                 AppColors::css(AppColors::withOpacity(AppColors::primary, 40)))
                                      : QStringLiteral("QFrame { background: white; border-radius: 8px; }"));
        auto* row = Box::row(entry, {14, 10, 14, 10});
        row->addWidget(AppTypography::bodyLarge()
                           .withWeight(selected ? 700 : 400)
                           .withColor(selected ? AppColors::primary : AppColors::textPrimary)
                           .label(QString::number(year)));
        connect(entry, &ClickableFrame::clicked, dialog, [this, dialog, year] {
            const int month = ReportRules::monthOfPickedYear(year, m_activationDate);
            dialog->accept();
            takePickedMonth(year, month, true);
        });
        column->addWidget(entry);
    }
    column->addStretch(1);
    auto* scroll = verticalScrollArea(list, dialog);
    scroll->setFixedSize(300, 300);
    dialog->setContent(scroll);
    dialog->open();
}

void TechnicianReportScreen::takePickedMonth(int year, int month, bool fromYearPicker)
{
    if (!isVisible() || hasLeft())
        return;
    if (ReportRules::liesBeforeActivation({year, month}, m_activationDate)) {
        showError(fromYearPicker ? QStringLiteral("Sistem aktifleştirme tarihinden önceki yıllar seçilemez.")
                                 : QStringLiteral("Sistem aktifleştirme tarihinden önceki aylar seçilemez."));
        return;
    }
    m_selectedDate = FirmTime::wallTime(QDate(year, month, 1), QTime(0, 0));
    updateDateRange();
    refresh();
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
    m_exportCancelled = false;
    m_progress = ProgressDialog::open(this, {.title = title});
    m_progress->setObjectName(QStringLiteral("reportExportProgress"));
    m_progress->setOnCancel([self = QPointer<TechnicianReportScreen>(this)] {
        if (self)
            self->m_exportCancelled = true;
    });
    m_progress->setTotal(1);
    m_progress->setMessage(QStringLiteral("Hazırlanıyor..."));
}

void TechnicianReportScreen::closeExportProgress()
{
    if (m_progress && !m_progress->isCancelled())
        m_progress->finish();
    m_progress = nullptr;
}

OwnedTask<void> TechnicianReportScreen::exportDocument(bool pdf)
{
    if (m_reports.isEmpty()) {
        showError(QStringLiteral("Çıktı alınacak rapor bulunamadı"));
        co_return;
    }
    m_isExporting = true;
    openExportProgress(pdf ? QStringLiteral("PDF Oluşturuluyor") : QStringLiteral("Excel Oluşturuluyor"));
    const QString title = ReportRules::exportTitle(m_isYearlyView, m_selectedDate);
    if (m_progress)
        m_progress->setProcessed(1, pdf ? QStringLiteral("PDF dosyası oluşturuluyor...")
                                        : QStringLiteral("Excel dosyası oluşturuluyor..."));
    co_await ProgressDialog::yield(); // the dialog shows before the document is built
    const ClockFn clock = m_deps.clock ? m_deps.clock : systemClock();
    try {
        bool written = true;
        if (pdf) {
            co_await TechnicianReportPdf::exportTechnicianReports(periodText(), m_isYearlyView, m_reports, title,
                                                                  m_yearlyReportsByTechnician, clock);
        } else {
            const std::optional<QString> path = co_await TechnicianReportWorkbook::exportTechnicianReports(
                m_isYearlyView, m_reports, title, m_yearlyReportsByTechnician, clock);
            written = path.has_value();
        }
        closeExportProgress();
        // a save dialog closed without a place wrote nothing: no success to report
        if (!m_exportCancelled && written)
            showInfo(pdf ? QStringLiteral("PDF dosyası başarıyla kaydedildi")
                         : QStringLiteral("Excel dosyası başarıyla kaydedildi"));
    } catch (const std::exception& e) {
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
        if (date)
            m_selectedDate = *date;
        if (yearly)
            m_isYearlyView = *yearly;
        if (const std::optional<double> offset = state.real(QStringLiteral("scrollOffset")); offset && *offset > 0)
            m_pendingScroll = offset;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("TechnicianReportScreen: Error restoring state"), e);
    }
}

QVariantMap TechnicianReportScreen::viewState() const
{
    return {{QStringLiteral("selectedTechnicianId"),
             m_selectedTechnician ? QVariant(m_selectedTechnician->id) : QVariant::fromValue(nullptr)},
            {QStringLiteral("selectedDate"), reportScreenIso(m_selectedDate)},
            {QStringLiteral("isYearlyView"), m_isYearlyView},
            {QStringLiteral("scrollOffset"), m_scroll && m_scroll->widget() ? double(m_scroll->verticalScrollBar()->value())
                                                                             : 0.0}};
}

void TechnicianReportScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    const bool wide = width() - 32 > kWideControls;
    if (!isDesktop() && wide != m_wideControls) {
        m_wideControls = wide;
        refresh();
    }
}

// --------------------------------------------------------------------- view

void TechnicianReportScreen::refresh()
{
    if (hasLeft())
        return;
    const int offset = m_scroll->verticalScrollBar()->value();
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    if (m_body) {
        m_page->removeWidget(m_body);
        m_body->deleteLater();
        m_body = nullptr;
    }
    if (m_isLoading) {
        m_scroll->hide();
        m_body = new QWidget;
        auto* centre = new QVBoxLayout(m_body);
        centre->addWidget(new LoadingIndicator(30), 0, Qt::AlignCenter);
        m_page->addWidget(m_body);
        return;
    }
    m_scroll->setWidget(buildBody());
    m_scroll->show();
    QTimer::singleShot(0, m_scroll, [scroll = QPointer<QScrollArea>(m_scroll), offset] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(offset);
    });
}

QWidget* TechnicianReportScreen::buildBody()
{
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("technicianReportInner"));
    inner->setStyleSheet(QStringLiteral("#technicianReportInner { background: %1; }").arg(AppColors::background.name()));
    TechnicianReportContent::Input input;
    input.desktop = isDesktop();
    input.yearly = m_isYearlyView;
    input.selected = m_selectedDate;
    input.reports = m_reports;
    input.yearlyGroups = m_yearlyReportsByTechnician;
    QWidget* content = TechnicianReportContent::build(input);
    if (isDesktop()) {
        auto* row = Box::row(inner, {24, 24, 24, 24}, 24);
        row->addWidget(content, 3, Qt::AlignTop);
        auto* side = new QVBoxLayout;
        side->setSpacing(24);
        side->addWidget(buildControls(true));
        if (!m_reports.isEmpty())
            side->addWidget(buildExportButtons(true));
        side->addStretch(1);
        row->addLayout(side, 1);
        return inner;
    }
    auto* column = Box::column(inner, {16, 16, 16, 16}, 16);
    column->addWidget(buildControls(false));
    column->addWidget(content);
    if (!m_reports.isEmpty())
        column->addWidget(buildExportButtons(false));
    column->addStretch(1);
    return inner;
}

QWidget* TechnicianReportScreen::buildControls(bool desktop)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("reportControls"));
    card->setStyleSheet(QStringLiteral("QFrame#reportControls { background: white; border-radius: 12px; border: 1px solid %1; }")
                            .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, desktop ? 0 : 15))));
    AppTheme::applyShadow(card, desktop ? 2 : 1);
    auto* column = Box::column(card, {16, 16, 16, 16}, 16);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new IconBox(QStringLiteral("settings"), AppColors::primary, AppColors::withOpacity(AppColors::primary, 10),
                                  desktop ? 32 : 36, desktop ? 18 : 20, 8));
    header->addWidget(AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary)
                          .label(QStringLiteral("Rapor Ayarları")), 1);
    column->addLayout(header);
    if (!desktop) {
        auto* line = new QFrame;
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
        column->addWidget(line);
    }
    if (!desktop && m_wideControls) {
        auto* columns = new QHBoxLayout;
        columns->setSpacing(24);
        auto* left = new QVBoxLayout;
        left->setSpacing(16);
        left->addWidget(buildViewTypeSection(false));
        left->addWidget(buildTechnicianSection(false));
        left->addStretch(1);
        auto* right = new QVBoxLayout;
        right->setSpacing(16);
        right->addWidget(buildPeriodSection(false));
        right->addWidget(buildActionButtons(false));
        right->addStretch(1);
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);
        column->addLayout(columns);
        return card;
    }
    column->addWidget(buildViewTypeSection(desktop));
    column->addWidget(buildPeriodSection(desktop));
    column->addWidget(buildTechnicianSection(desktop));
    column->addWidget(buildActionButtons(desktop));
    return card;
}

QWidget* TechnicianReportScreen::buildViewTypeSection(bool desktop)
{
    auto* body = new QWidget;
    auto* column = Box::column(body, {0, 0, 0, 0}, 8);
    const int textSize = desktop ? 14 : 15;
    auto* monthly = reportButton(QStringLiteral("Aylık Rapor"), QStringLiteral("calendar_view_month"), !m_isYearlyView,
                                   AppColors::primary, textSize);
    monthly->setObjectName(QStringLiteral("reportMonthlyButton"));
    auto* yearly = reportButton(QStringLiteral("Yıllık Rapor"), QStringLiteral("calendar_today"), m_isYearlyView,
                                  AppColors::primary, textSize);
    yearly->setObjectName(QStringLiteral("reportYearlyButton"));
    connect(monthly, &QPushButton::clicked, this, [this] { chooseView(false); });
    connect(yearly, &QPushButton::clicked, this, [this] { chooseView(true); });
    column->addWidget(monthly);
    column->addWidget(yearly);
    return reportSection(desktop, QStringLiteral("assessment"), QStringLiteral("Rapor Türü"), body);
}

QWidget* TechnicianReportScreen::buildPeriodSection(bool desktop)
{
    auto* body = new QWidget;
    auto* column = Box::column(body, {0, 0, 0, 0}, 8);
    const QString text = m_isYearlyView ? QString::number(m_selectedDate.date().year()) + QStringLiteral(" Yılı")
                                        : ReportRules::monthTitle(m_selectedDate);
    auto* picker = reportButton(text, QStringLiteral("calendar_month"), true, AppColors::primary, desktop ? 14 : 15);
    picker->setObjectName(QStringLiteral("reportPeriodButton"));
    connect(picker, &QPushButton::clicked, this, [this] { openPeriodPicker(); });
    column->addWidget(picker);
    auto* info = new QFrame;
    info->setObjectName(QStringLiteral("reportPeriodInfo"));
    info->setStyleSheet(QStringLiteral("QFrame#reportPeriodInfo { background: %1; border-radius: 6px; }")
                            .arg(desktop ? QStringLiteral("#F5F5F5") : QStringLiteral("transparent")));
    auto* row = Box::row(info, {8, 6, 8, 6}, 6);
    row->addWidget(new IconView(QStringLiteral("info_outline"), AppColors::textSecondary, 16));
    QLabel* period = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(periodText());
    period->setObjectName(QStringLiteral("reportPeriodText"));
    row->addWidget(period, 1);
    column->addWidget(info);
    return reportSection(desktop, QStringLiteral("date_range"), QStringLiteral("Dönem Seçimi"), body);
}

QWidget* TechnicianReportScreen::buildTechnicianSection(bool desktop)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("reportTechnicianBox"));
    box->setStyleSheet(QStringLiteral("QFrame#reportTechnicianBox { background: white; border: 1px solid %1;"
                                      " border-radius: 8px; }")
                           .arg(AppColors::css(AppColors::border)));
    auto* row = Box::row(box, {8, 6, 8, 6});
    if (m_technicians.isEmpty()) {
        row->addWidget(new IconView(QStringLiteral("warning_amber"), AppColors::warning, 18));
        QLabel* none = AppTypography::bodyMedium().withItalic().withColor(AppColors::textSecondary)
                           .label(QStringLiteral("Teknisyen bulunamadı"));
        none->setObjectName(QStringLiteral("reportNoTechnicians"));
        row->addWidget(none, 1);
    } else {
        auto* technicians = new QComboBox;
        technicians->setObjectName(QStringLiteral("reportTechnicianList"));
        technicians->setMinimumContentsLength(10);
        technicians->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        technicians->setStyleSheet(QStringLiteral("QComboBox { border: none; }"));
        technicians->addItem(AppIcons::icon(QStringLiteral("group"), AppColors::primary, 18),
                                 QStringLiteral("Tüm Teknisyenler"), QVariant());
        for (const User& user : m_technicians) {
            const QString text = user.isActive ? user.name : user.name + QStringLiteral("  (Pasif)");
            technicians->addItem(AppIcons::icon(user.isActive ? QStringLiteral("person") : QStringLiteral("person_off"),
                                                    user.isActive ? AppColors::primary : AppColors::textSecondary, 18),
                                     text, user.id);
            const int index = technicians->count() - 1;
            technicians->setItemData(index, user.isActive ? AppColors::primary : AppColors::textSecondary,
                                         Qt::ForegroundRole);
            technicians->setItemData(index, user.isActive, Qt::UserRole + 1);
        }
        technicians->setCurrentIndex(m_selectedTechnician ? technicians->findData(m_selectedTechnician->id) : 0);
        if (m_selectedTechnician && !m_selectedTechnician->isActive) {
            // the tag of an inactive technician beside the chosen name
            QLabel* tag = AppTypography::bodySmall().withSize(desktop ? 9 : 10).withWeight(700)
                              .withColor(QColor(0xE6, 0x51, 0x00)).label(QStringLiteral("Pasif"));
            tag->setObjectName(QStringLiteral("reportInactiveTag"));
            tag->setStyleSheet(tag->styleSheet() + QStringLiteral("background: #FFE0B2; border-radius: 4px; padding: 1px 6px;"));
            row->addWidget(technicians, 1);
            row->addWidget(tag);
        } else {
            row->addWidget(technicians, 1);
        }
        connect(technicians, &QComboBox::activated, this, [this, technicians](int index) {
            const QVariant id = technicians->itemData(index);
            QTimer::singleShot(0, this, [this, id] {
                chooseTechnician(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
            });
        });
    }
    return reportSection(desktop, QStringLiteral("engineering"), QStringLiteral("Teknisyen Seçimi"), box);
}

QWidget* TechnicianReportScreen::buildActionButtons(bool desktop)
{
    auto* body = new QWidget;
    const bool can = canGenerateReport();
    BusyButton* generate = filledBusyButton(m_isYearlyView ? QStringLiteral("Yıllık Oluştur") : QStringLiteral("Aylık Oluştur"),
                                            can ? AppColors::primary : QColor(0x9E, 0x9E, 0x9E),
                                            QStringLiteral("auto_fix_high"));
    generate->setObjectName(QStringLiteral("reportGenerateButton"));
    generate->setStyleSheet(reportFilledStyle(can ? AppColors::primary : QColor(0x9E, 0x9E, 0x9E)));
    generate->setBusy(m_isGenerating);
    generate->setEnabled(!m_isGenerating && can);
    generate->setToolTip(can ? (m_isYearlyView ? QStringLiteral("Yıllık rapor oluştur") : QStringLiteral("Aylık rapor oluştur"))
                             : QStringLiteral("Sadece güncel ay için rapor oluşturulabilir. Geçmiş aylar için mevcut "
                                              "raporları \"Getir\" butonu ile görüntüleyebilirsiniz."));
    startsRequest(generate, [this] { return generateReport(); });

    auto* fetch = new BusyButton(QStringLiteral("Getir"), BusyButton::Spinner::replacesIcon);
    fetch->setObjectName(QStringLiteral("reportFetchButton"));
    fetch->setCursor(Qt::PointingHandCursor);
    fetch->setButtonIcon(AppIcons::icon(QStringLiteral("search"), AppColors::primary, 18));
    fetch->setSpinnerColor(AppColors::primary);
    fetch->setStyleSheet(reportOutlinedStyle(AppColors::primary));
    fetch->setBusy(m_isLoadingReports);
    fetch->setEnabled(!m_isLoadingReports);
    startsRequest(fetch, [this] { return loadReports(); });

    if (desktop) {
        auto* column = Box::column(body, {0, 0, 0, 0}, 8);
        column->addWidget(generate);
        column->addWidget(fetch);
    } else {
        auto* row = Box::row(body, {0, 0, 0, 0}, 12);
        row->addWidget(generate, 2);
        row->addWidget(fetch, 1);
    }
    return reportSection(desktop, QStringLiteral("play_arrow"), QStringLiteral("İşlemler"), body);
}

QWidget* TechnicianReportScreen::buildExportButtons(bool desktop)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("reportExports"));
    card->setStyleSheet(QStringLiteral("QFrame#reportExports { background: white; border-radius: 12px; }"));
    AppTheme::applyShadow(card, desktop ? 2 : 1);
    auto* column = Box::column(card, {16, 16, 16, 16}, 12);
    auto* head = new QHBoxLayout;
    head->addWidget(new IconView(QStringLiteral("download"), AppColors::primary, desktop ? 18 : 20));
    head->addWidget(AppTypography::titleSmall().withWeight(600).withColor(AppColors::textPrimary)
                        .label(QStringLiteral("Rapor İndirme")), 1);
    column->addLayout(head);
    auto* pdf = reportButton(QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"), false, AppColors::primary, 14);
    pdf->setObjectName(QStringLiteral("reportPdfButton"));
    auto* excel = reportButton(QStringLiteral("Excel"), QStringLiteral("table_chart"), false, AppColors::success, 14);
    excel->setObjectName(QStringLiteral("reportExcelButton"));
    pdf->setEnabled(!m_isLoading);
    excel->setEnabled(!m_isLoading);
    startsRequest(pdf, [this] { return exportToPdf(); });
    startsRequest(excel, [this] { return exportToExcel(); });
    auto* buttons = desktop ? static_cast<QBoxLayout*>(new QVBoxLayout) : static_cast<QBoxLayout*>(new QHBoxLayout);
    buttons->setSpacing(desktop ? 12 : 8);
    buttons->addWidget(pdf, 1);
    buttons->addWidget(excel, 1);
    column->addLayout(buttons);
    return card;
}
