#pragma once

#include "components/app_dialog.h"
#include "layouts/snack_bar.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <functional>

class QComboBox;
class QPushButton;

// "Sistem aktifleştirme tarihinden (<month>" and the refusal's `tail`.
QString reportActivationRefusal(const QDateTime& activation, const QString& tail);

// The technician report's "Ay ve Yıl Seçin": a year of the offered ones and
// a month of its grid, none before the activation month nor after this one.
// "Tamam" accepts a month on or after the activation; a past month is taken
// with a warning that only its reports can be seen.
class ReportMonthPicker : public AppDialog {
public:
    ReportMonthPicker(int year, int month, QDateTime activation, QDate today, QWidget* parent);

    int pickedYear() const { return m_year; }
    int pickedMonth() const { return m_month; }
    // Where the picker's messages go.
    std::function<void(const QString&, SnackKind, int)> notify;

private:
    void chooseYear(int year);
    void tapMonth(int month);
    void refuse(int durationMs);
    void confirm();
    void paintCells();

    int m_year;
    int m_month;
    QDateTime m_activation;
    QDate m_today;
    QComboBox* m_years = nullptr;
    QList<QPushButton*> m_cells;
};

// The technician report's "Yıl Seçin": the offered years, newest first, the
// chosen one marked; a tap closes it with the year and the month to show of it.
void openReportYearPicker(QWidget* parent, const QDateTime& activation, const QDate& today, int selectedYear,
                          std::function<void(int year, int month)> picked);
