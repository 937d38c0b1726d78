#pragma once

#include "models/technician.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

enum class TechnicianSort { nameAsc, nameDesc, dateAsc, dateDesc };
enum class TechnicianStatusFilter { all, active, inactive };

// What the technician list narrows, orders, shows and exports: free of views.
namespace TechnicianListRules {

struct Filters {
    QString search;
    TechnicianSort sortBy = TechnicianSort::nameAsc;
    TechnicianStatusFilter status = TechnicianStatusFilter::active;
    bool ascending = true;
};

// The four figures of the current month, by technician id.
struct Statistics {
    QHash<QString, int> due;       // elevators due for periodic maintenance
    QHash<QString, int> completed; // periodic maintenances completed
    QHash<QString, int> excluded;  // included elevators left out this month
    QHash<QString, int> buildings;
    bool loading = false;

    void clear();
    void store(const QString& id, int due, int completed, int excluded, int buildings);
};

QList<std::pair<TechnicianSort, QString>> sortNames();
QList<std::pair<TechnicianStatusFilter, QString>> statusNames();
QString label(TechnicianSort sort);
QString label(TechnicianStatusFilter status);

QList<Technician> filterAndSort(const QList<Technician>& technicians, const Filters& filters);
// 1 for a status other than active, plus 1 for a search.
int activeFilterCount(const Filters& filters);

QString statusText(const Technician& t);
QColor statusColor(const Technician& t);
// "Yükleniyor..." while the figures load and this one is missing; else the number (0 when none).
QString statisticText(const Statistics& s, const QHash<QString, int>& map, const QString& id);
// "<due - completed> / <due>", "Yükleniyor..." while loading with a value missing.
QString remainingText(const Statistics& s, const QString& id);
int totalElevators(const Statistics& s, const QString& id);
// The first day of the month of `day` and of the next month, "yyyy-MM-01".
std::pair<QString, QString> monthBounds(const QDate& day);

// Exports.
QString filterInfo(const Filters& filters);
QString excelFileStem(const QString& filterInfo, const QDate& today);
QStringList excelHeaders();
QStringList excelRow(const Technician& t, const Statistics& s);
QString pdfFileStem(const QString& filterInfo, const QDate& today);
QString pdfTitle(const QString& filterInfo);
QStringList pdfHeaders();
QStringList pdfRow(const Technician& t, const Statistics& s);
QStringList pdfInfoLines(int count, const QString& filterInfo, const QDateTime& now);

} // namespace TechnicianListRules
