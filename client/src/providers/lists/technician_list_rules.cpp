/*
 * Turns a technician list and its monthly figures into display and export texts: filtered and
 * sorted rows, labels, cell values, file names and table columns. The functions keep nothing
 * between calls and work only on their arguments. Statistics is a plain holder that the counting
 * code fills by technician id and that the text functions look up by the same id. Both exports
 * share statusText and totalElevators, so a change there reaches the two of them, and their header
 * and row functions are matched by position alone.
 */
#include "providers/lists/technician_list_rules.h"

#include "documents/list_report.h"
#include "theme/app_colors.h"

#include <algorithm>

namespace TechnicianListRules {

// Leaves the loading flag alone, since the figures can be emptied while a pass is still running.
void Statistics::clear()
{
    due.clear();
    completed.clear();
    excluded.clear();
    buildings.clear();
}

// One id goes into all four maps, so the size of `due` tells how many technicians have figures.
// Storing an id again replaces its earlier figures.
void Statistics::store(const QString& id, int dueCount, int completedCount, int excludedCount, int buildingCount)
{
    due.insert(id, dueCount);
    completed.insert(id, completedCount);
    excluded.insert(id, excludedCount);
    buildings.insert(id, buildingCount);
}

// These are the enum's own names, apart from the display texts that label gives. A new option has
// to be added here by hand.
QList<std::pair<TechnicianSort, QString>> sortNames()
{
    return {{TechnicianSort::nameAsc, QStringLiteral("nameAsc")},
            {TechnicianSort::nameDesc, QStringLiteral("nameDesc")},
            {TechnicianSort::dateAsc, QStringLiteral("dateAsc")},
            {TechnicianSort::dateDesc, QStringLiteral("dateDesc")}};
}

QList<std::pair<TechnicianStatusFilter, QString>> statusNames()
{
    return {{TechnicianStatusFilter::all, QStringLiteral("all")},
            {TechnicianStatusFilter::active, QStringLiteral("active")},
            {TechnicianStatusFilter::inactive, QStringLiteral("inactive")}};
}

// With no default case a compiler can warn about an option that lacks a label. The empty text is
// left for a value outside the enum.
QString label(TechnicianSort sort)
{
    switch (sort) {
    case TechnicianSort::nameAsc:
        return QStringLiteral("İsim (A-Z)");
    case TechnicianSort::nameDesc:
        return QStringLiteral("İsim (Z-A)");
    case TechnicianSort::dateAsc:
        return QStringLiteral("Kayıt (Eski-Yeni)");
    case TechnicianSort::dateDesc:
        return QStringLiteral("Kayıt (Yeni-Eski)");
    }
    return {};
}

QString label(TechnicianStatusFilter status)
{
    switch (status) {
    case TechnicianStatusFilter::all:
        return QStringLiteral("Tümü");
    case TechnicianStatusFilter::active:
        return QStringLiteral("Aktif");
    case TechnicianStatusFilter::inactive:
        return QStringLiteral("Pasif");
    }
    return {};
}

// Works on copies, so the given list keeps its order. The search matches any part of the name,
// email or phone, and an empty one lets every technician through to the status check.
QList<Technician> filterAndSort(const QList<Technician>& technicians, const Filters& f)
{
    const QString query = f.search.toLower();
    QList<Technician> out;
    for (const Technician& t : technicians) {
        if (!query.isEmpty() && !t.name.toLower().contains(query) && !t.email.toLower().contains(query) &&
            !t.phone.toLower().contains(query))
            continue;
        if (f.status == TechnicianStatusFilter::active && !t.isActive)
            continue;
        if (f.status == TechnicianStatusFilter::inactive && t.isActive)
            continue;
        out.append(t);
    }
    const bool byName = f.sortBy == TechnicianSort::nameAsc || f.sortBy == TechnicianSort::nameDesc;
    // The option names its own direction ("İsim (Z-A)" is Z to A); the
    // direction button turns it round.
    const bool optionDescending = f.sortBy == TechnicianSort::nameDesc || f.sortBy == TechnicianSort::dateDesc;
    // With nameDesc and ascending true, true == true sorts Z to A; turning ascending off gives
    // true == false, so A to Z. With nameAsc and ascending true, false == true is false and the
    // order is A to Z.
    const bool descending = optionDescending == f.ascending;
    // Descending swaps the operands instead of negating the result: equal values must compare
    // false both ways, or the sort's ordering requirement is broken. Equal rows keep their
    // incoming order in either direction.
    std::stable_sort(out.begin(), out.end(), [&](const Technician& a, const Technician& b) {
        if (byName)
            return descending ? b.name < a.name : a.name < b.name;
        return descending ? b.createdAt < a.createdAt : a.createdAt < b.createdAt;
    });
    return out;
}

int activeFilterCount(const Filters& f)
{
    return (f.status != TechnicianStatusFilter::active ? 1 : 0) + (f.search.isEmpty() ? 0 : 1);
}

QString statusText(const Technician& t) { return t.isActive ? QStringLiteral("Aktif") : QStringLiteral("Pasif"); }

QColor statusColor(const Technician& t) { return t.isActive ? AppColors::success : AppColors::error; }

// `map` is meant to be one of the four maps of `s`; `s` itself only tells whether loading is under
// way. A figure already counted is shown even while other technicians are still waiting.
QString statisticText(const Statistics& s, const QHash<QString, int>& map, const QString& id)
{
    if (s.loading && !map.contains(id))
        return QStringLiteral("Yükleniyor...");
    return QString::number(map.value(id, 0));
}

// Shows what is left, not what is done: 12 due and 5 completed give "7 / 12", whereas the export
// rows write "5 / 12" for the same figures.
QString remainingText(const Statistics& s, const QString& id)
{
    if (s.loading && (!s.due.contains(id) || !s.completed.contains(id)))
        return QStringLiteral("Yükleniyor...");
    const int due = s.due.value(id, 0);
    return QStringLiteral("%1 / %2").arg(due - s.completed.value(id, 0)).arg(due);
}

// Due and excluded never overlap, so their sum counts an elevator once. Elevators not included in
// maintenance are in neither figure.
int totalElevators(const Statistics& s, const QString& id) { return s.due.value(id, 0) + s.excluded.value(id, 0); }

// The second date is meant as an exclusive end, which spares working out the month's length. 15
// December 2024 gives "2024-12-01" and "2025-01-01"; the month is padded to two digits.
std::pair<QString, QString> monthBounds(const QDate& day)
{
    const QDate first(day.year(), day.month(), 1);
    const QDate next = first.addMonths(1);
    const auto text = [](const QDate& d) { return QStringLiteral("%1-%2-01").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0')); };
    return {text(first), text(next)};
}

// Names a status unless it is `all`, so the default filters give "Durum: Aktif" although
// activeFilterCount returns 0 for them. The default order nameAsc is left out.
QString filterInfo(const Filters& f)
{
    QStringList parts;
    if (!f.search.isEmpty())
        parts.append(QStringLiteral("Arama: ") + f.search);
    if (f.status != TechnicianStatusFilter::all)
        parts.append(QStringLiteral("Durum: ") + label(f.status));
    if (f.sortBy != TechnicianSort::nameAsc)
        parts.append(QStringLiteral("Sıralama: ") + label(f.sortBy));
    return parts.join(QStringLiteral(", "));
}

// Without filters, 5 March 2024 gives "Teknisyenler_05_03_2024".
QString excelFileStem(const QString& info, const QDate& today)
{
    QString stem = QStringLiteral("Teknisyenler");
    if (!info.isEmpty())
        stem += QStringLiteral("_") + info;
    return stem + QStringLiteral("_") + today.toString(QStringLiteral("dd_MM_yyyy"));
}

QStringList excelHeaders()
{
    return {QStringLiteral("Ad Soyad"),   QStringLiteral("Email"),
            QStringLiteral("Telefon"),    QStringLiteral("Durum"),
            QStringLiteral("Periyodik Bakım (Tamamlanan/Toplam)"), QStringLiteral("Bakım Dışı"),
            QStringLiteral("Toplam Asansör"), QStringLiteral("Toplam Yapı")};
}

// The eight values must stay in the order of excelHeaders. A technician without figures gets
// zeros.
QStringList excelRow(const Technician& t, const Statistics& s)
{
    return {t.name,
            t.email,
            t.phone,
            statusText(t),
            QStringLiteral("%1 / %2").arg(s.completed.value(t.id, 0)).arg(s.due.value(t.id, 0)),
            QString::number(s.excluded.value(t.id, 0)),
            QString::number(totalElevators(s, t.id)),
            QString::number(s.buildings.value(t.id, 0))};
}

QString pdfFileStem(const QString& info, const QDate& today)
{
    QString stem = QStringLiteral("BELGELER - TEKNİSYEN LİSTESİ - ") + today.toString(QStringLiteral("dd.MM.yy"));
    if (!info.isEmpty())
        stem += QStringLiteral(" - ") + info;
    return stem;
}

QString pdfTitle(const QString& info)
{
    return listReportTitle(QStringLiteral("Teknisyen Listesi"), info);
}

QStringList pdfHeaders()
{
    return {QStringLiteral("Ad Soyad"), QStringLiteral("Email"),  QStringLiteral("Tel"),    QStringLiteral("Durum"),
            QStringLiteral("Bakım"),    QStringLiteral("B.Dışı"), QStringLiteral("Toplam"), QStringLiteral("Yapı")};
}

// Same columns as excelRow, in the order of pdfHeaders, with email and phone shortened to fit.
QStringList pdfRow(const Technician& t, const Statistics& s)
{
    // 22 characters and three dots make 25, so a shortened email is no longer than the longest one
    // left whole.
    const QString email = t.email.size() > 25 ? t.email.left(22) + QStringLiteral("...") : t.email;
    QString digits;
    for (const QChar c : t.phone)
        if (c.isDigit())
            digits.append(c);
    // Keeps the last ten digits, which drops a leading country code: "+90 555 000 11 22" has
    // twelve digits and becomes "5550001122".
    if (digits.size() > 10)
        digits = digits.right(10);
    const QString phone = t.phone.isEmpty() ? QStringLiteral("-") : digits;
    return {t.name,
            email,
            phone,
            statusText(t),
            QStringLiteral("%1 / %2").arg(s.completed.value(t.id, 0)).arg(s.due.value(t.id, 0)),
            QString::number(s.excluded.value(t.id, 0)),
            QString::number(totalElevators(s, t.id)),
            QString::number(s.buildings.value(t.id, 0))};
}

QStringList pdfInfoLines(int count, const QString& info, const QDateTime& now)
{
    return listReportLines(QStringLiteral("Toplam: %1 Teknisyen").arg(count), info, now);
}

} // namespace TechnicianListRules
