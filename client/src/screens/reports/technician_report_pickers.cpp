/*
 * Builds the two dialogs that choose a report period: a month grid with a year box, and a plain
 * list of years. Both get the activation time and today's date from the caller and leave the
 * offered years and allowed months to the ReportRules functions, so neither reads a clock. The
 * month dialog keeps its choice in m_year and m_month and repaints its cells when that choice
 * changes; the caller reads the pair once the dialog is accepted. The year list keeps no choice of
 * its own and hands year and month to a callback.
 */
#include "screens/reports/technician_report_pickers.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "documents/report_helpers.h"
#include "documents/technician_report_rules.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ReportRules = TechnicianReportRules;
using ReportRules::YearMonth;

// The bracket opened here stays open, so `tail` has to begin with the closing one.
QString reportActivationRefusal(const QDateTime& activation, const QString& tail)
{
    return QStringLiteral("Sistem aktifleştirme tarihinden (") + ReportRules::monthTitle(activation) + tail;
}

// The body reads m_activation and not `activation`, which has been moved from by then.
ReportMonthPicker::ReportMonthPicker(int year, int month, QDateTime activation, QDate today, QWidget* parent)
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
    // findData() gives -1 for a year that is not offered, which leaves the box without a
    // selection.
    m_years->setCurrentIndex(m_years->findData(m_year));
    // `activated` fires on a user's choice only, so setting the index in code does not come back
    // through chooseYear().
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
        // Three months to a row: May gives 4 / 3 = 1 and 4 % 3 = 1, the middle of the second row.
        grid->addWidget(cell, (m - 1) / 3, (m - 1) % 3);
        // Appended in month order, because paintCells() looks up month m at index m - 1.
        m_cells.append(cell);
    }
    column->addLayout(grid);
    column->addStretch(1);
    setContent(content);
    addAction(QStringLiteral("İptal"), ActionStyle::text, [this] { reject(); });
    addAction(QStringLiteral("Tamam"), ActionStyle::filled, [this] { confirm(); });
    paintCells();
}

void ReportMonthPicker::chooseYear(int year)
{
    if (year < m_activation.date().year())
        return;
    m_year = year;
    // The old month need not be allowed in the new year, so the rule settles it before the cells
    // are repainted.
    m_month = ReportRules::monthAfterYearChoice(year, m_month, m_activation);
    paintCells();
}
void ReportMonthPicker::tapMonth(int month)
{
    // A disabled button sends no click; the test of paintCells() is repeated so that the choice
    // holds without relying on the button's state.
    if (!ReportRules::monthCellEnabled({m_year, month}, m_activation, m_today))
        return;
    // Tested apart from the check above, so an enabled cell before the activation month answers
    // with a message, and m_month keeps its value.
    if (ReportRules::liesBeforeActivation({m_year, month}, m_activation)) {
        refuse(2000);
        return;
    }
    m_month = month;
    paintCells();
}
void ReportMonthPicker::refuse(int durationMs)
{
    // The caller sets `notify` after construction; calling an empty std::function would throw.
    if (notify)
        notify(reportActivationRefusal(m_activation, QStringLiteral(") önceki aylar seçilemez.")),
               SnackKind::error, durationMs);
}
void ReportMonthPicker::confirm()
{
    // A refusal returns before accept(), so the dialog stays open for another choice.
    if (ReportRules::liesBeforeActivation({m_year, m_month}, m_activation)) {
        refuse(3000);
        return;
    }
    // Only a warning: with today in June 2024, May 2024 is announced as past and still accepted,
    // while June passes silently.
    if (YearMonth{m_year, m_month} < YearMonth::of(m_today) && notify)
        notify(QStringLiteral("Geçmiş ay seçildi. Bu ay için sadece mevcut raporları görüntüleyebilirsiniz. "
                              "Rapor oluşturmak için güncel ayı seçin."),
               SnackKind::warning, SnackBar::defaultDurationMs);
    accept();
}
void ReportMonthPicker::paintCells()
{
    for (int m = 1; m <= 12; ++m) {
        QPushButton* cell = m_cells[m - 1];
        const bool enabled = ReportRules::monthCellEnabled({m_year, m}, m_activation, m_today);
        cell->setEnabled(enabled);
        QString style;
        // Disabled is tested first, so a chosen month that is not allowed is drawn grey and not as
        // the selection.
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

// Returns at once, since open() does not block; the answer arrives later through `picked`, and
// closing without a tap never calls it.
void openReportYearPicker(QWidget* parent, const QDateTime& activation, const QDate& today, int selectedYear,
                          std::function<void(int year, int month)> picked)
{
    auto* dialog = new AppDialog({.title = QStringLiteral("Yıl Seçin"), .icon = QStringLiteral("calendar_today"),
                                  .iconColor = AppColors::primary, .dismissible = true},
                                 parent);
    dialog->setObjectName(QStringLiteral("yearPickerDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* list = new QWidget;
    auto* column = Box::column(list, {0, 0, 0, 0}, 6);
    QList<int> years = ReportRules::offeredYears(activation, today);
    std::reverse(years.begin(), years.end());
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
        // Captured by copy because the parameters are gone by the time of the tap. The dialog is
        // closed before `picked` runs, so whatever the callback shows does not compete with it.
        QObject::connect(entry, &ClickableFrame::clicked, dialog, [dialog, year, activation, picked] {
            const int month = ReportRules::monthOfPickedYear(year, activation);
            dialog->accept();
            picked(year, month);
        });
        column->addWidget(entry);
    }
    column->addStretch(1);
    auto* scroll = verticalScrollArea(list, dialog);
    scroll->setFixedSize(300, 300);
    dialog->setContent(scroll);
    dialog->open();
}
