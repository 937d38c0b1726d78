/*
 * Narrows and orders a list of customers and turns each one into the texts of the screen, the
 * Excel sheet and the PDF. The functions keep no state: they work from the customers, the Filters
 * and the time handed to them. filterAndSort picks the rows, and the row builders then share
 * helpers such as elevatorCount, emailCell and statusText, so one customer reads alike in both
 * exports. Headers, cells and column widths of an export are matched by position alone, so a
 * column must be added at the same place in each.
 */
#include "providers/lists/customer_list_rules.h"

#include "documents/list_report.h"
#include "models/building.h"
#include "theme/app_colors.h"
#include "utils/phone_auth_helper.h"

#include <QSet>

#include <algorithm>

namespace CustomerListRules {

// Pairs every sort with a plain name spelled like its enumerator, apart from the Turkish text that
// label gives for people to read.
QList<std::pair<CustomerSort, QString>> sortNames()
{
    return {{CustomerSort::nameAsc, QStringLiteral("nameAsc")},
            {CustomerSort::nameDesc, QStringLiteral("nameDesc")},
            {CustomerSort::dateAsc, QStringLiteral("dateAsc")},
            {CustomerSort::dateDesc, QStringLiteral("dateDesc")},
            {CustomerSort::elevatorCount, QStringLiteral("elevatorCount")}};
}

QList<std::pair<CustomerStatusFilter, QString>> statusNames()
{
    return {{CustomerStatusFilter::all, QStringLiteral("all")},
            {CustomerStatusFilter::active, QStringLiteral("active")},
            {CustomerStatusFilter::inactive, QStringLiteral("inactive")}};
}

QString label(CustomerSort sort)
{
    // There is no default case, so a compiler can warn when a new enumerator has no text; the
    // empty string below serves only a value outside the enum.
    switch (sort) {
    case CustomerSort::nameAsc: return QStringLiteral("İsim (A-Z)");
    case CustomerSort::nameDesc: return QStringLiteral("İsim (Z-A)");
    case CustomerSort::dateAsc: return QStringLiteral("Kayıt (Eski-Yeni)");
    case CustomerSort::dateDesc: return QStringLiteral("Kayıt (Yeni-Eski)");
    case CustomerSort::elevatorCount: return QStringLiteral("Asansör Sayısı");
    }
    return {};
}

QString label(CustomerStatusFilter status)
{
    switch (status) {
    case CustomerStatusFilter::all: return QStringLiteral("Tümü");
    case CustomerStatusFilter::active: return QStringLiteral("Aktif");
    case CustomerStatusFilter::inactive: return QStringLiteral("Pasif");
    }
    return {};
}

// Either sign is enough: a customer whose status is empty still counts as active while the flag is
// set. The status text and its colour both ask here, so they agree.
bool isActive(const Customer& c) { return c.status == QLatin1String("active") || c.isActive; }

QString statusText(const Customer& c) { return isActive(c) ? QStringLiteral("Aktif") : QStringLiteral("Pasif"); }

QColor statusColor(const Customer& c) { return isActive(c) ? AppColors::success : AppColors::error; }

int elevatorCount(const Customer& c)
{
    int n = 0;
    // Adds up the ids per building: two buildings with 3 and 2 elevators give 5. A customer whose
    // buildings have not been filled in yet counts 0.
    for (const Building& b : c.buildings)
        n += static_cast<int>(b.elevatorIds.size());
    return n;
}

QStringList districts(const Customer& c)
{
    QStringList out;
    // The list itself is searched for duplicates because a hash set would lose the order in which
    // the districts were met.
    for (const Building& b : c.buildings)
        if (!out.contains(b.district))
            out.append(b.district);
    return out;
}

QString districtText(const Customer& c)
{
    return c.buildings.isEmpty() ? QStringLiteral("-") : districts(c).join(QStringLiteral(", "));
}

QString emailCell(const QString& email)
{
    if (email.isEmpty())
        return QStringLiteral("-");
    // The "@" belongs to the searched text, so the domain name in front of an "@" does not count.
    // Both sides are lowered because contains minds case.
    if (email.toLower().contains(QLatin1Char('@') + PhoneAuthHelper::displayDomain().toLower()))
        return QStringLiteral("-");
    return email;
}

QString groupKey(const Customer& c)
{
    return c.buildings.isEmpty() ? QStringLiteral("Bilinmiyor") : c.buildings.first().district;
}

namespace {

// An empty query lets everyone through. Otherwise the lowered query may stand anywhere in the
// name, the code or the district of one building; a single hit is enough.
bool customerPassesSearch(const Customer& c, const QString& query)
{
    if (query.isEmpty())
        return true;
    const QString q = query.toLower();
    if (c.fullName.toLower().contains(q) || c.customerCode.toLower().contains(q))
        return true;
    return std::any_of(c.buildings.begin(), c.buildings.end(),
                       [&q](const Building& b) { return b.district.toLower().contains(q); });
}

bool customerPassesStatus(const Customer& c, CustomerStatusFilter status)
{
    switch (status) {
    case CustomerStatusFilter::all: return true;
    case CustomerStatusFilter::active: return c.status == QLatin1String("active") || c.isActive;
    case CustomerStatusFilter::inactive: return c.status == QLatin1String("inactive") || !c.isActive;
    }
    return true;
}

} // namespace

QList<Customer> filterAndSort(const QList<Customer>& customers, const Filters& f)
{
    QList<Customer> out;
    for (const Customer& c : customers) {
        if (!customerPassesSearch(c, f.search))
            continue;
        // none_of is true for an empty list, so a customer without buildings drops out as soon as
        // a district is chosen. The comparison is exact, unlike the search, which ignores case.
        if (f.district && std::none_of(c.buildings.begin(), c.buildings.end(),
                                       [&f](const Building& b) { return b.district == *f.district; }))
            continue;
        if (!customerPassesStatus(c, f.status))
            continue;
        out.append(c);
    }
    // Both name sorts share one comparison, and so do both date sorts. The direction is not
    // decided here but by f.ascending in the sort below.
    const auto less = [&f](const Customer& a, const Customer& b) {
        switch (f.sortBy) {
        case CustomerSort::nameAsc:
        case CustomerSort::nameDesc: return a.fullName < b.fullName;
        case CustomerSort::dateAsc:
        case CustomerSort::dateDesc: return a.createdAt < b.createdAt;
        case CustomerSort::elevatorCount: return elevatorCount(a) < elevatorCount(b);
        }
        return false;
    };
    // Descending swaps the arguments instead of negating the result: a negated "less" would be
    // true for equal items, which std::stable_sort does not allow. Customers with equal keys keep
    // their incoming order in both directions.
    std::stable_sort(out.begin(), out.end(), [&](const Customer& a, const Customer& b) {
        return f.ascending ? less(a, b) : less(b, a);
    });
    return out;
}

QStringList districtsOf(const QList<Customer>& customers)
{
    QSet<QString> seen;
    for (const Customer& c : customers)
        for (const Building& b : c.buildings)
            seen.insert(b.district);
    // A hash set has no dependable order, so the names are sorted after the duplicates are gone.
    QStringList out(seen.begin(), seen.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Counts against the default of Filters, where the status is active: an untouched filter gives 0,
// while "all" with a search text gives 2. The sort does not count.
int activeFilterCount(const Filters& f)
{
    return (f.status != CustomerStatusFilter::active ? 1 : 0) + (f.search.isEmpty() ? 0 : 1) + (f.district ? 1 : 0);
}

QString filterInfo(const Filters& f)
{
    QStringList parts;
    if (!f.search.isEmpty())
        parts.append(QStringLiteral("Arama: ") + f.search);
    if (f.district)
        parts.append(QStringLiteral("İlçe: ") + *f.district);
    // Here "all" is the silent value, not the default: untouched filters give "Durum: Aktif",
    // because an export should tell that it holds only a part of the customers.
    if (f.status != CustomerStatusFilter::all)
        parts.append(QStringLiteral("Durum: ") + label(f.status));
    if (f.sortBy != CustomerSort::nameAsc)
        parts.append(QStringLiteral("Sıralama: ") + label(f.sortBy));
    return parts.join(QStringLiteral(", "));
}

QString fileStem(const QString& info, const QDate& today)
{
    // With the info "Durum: Aktif" the stem ends in the day, " - " and that text; without info it
    // ends in the day. No file extension is added.
    QString stem = QStringLiteral("BELGELER - MÜŞTERİ LİSTESİ - ") + today.toString(QStringLiteral("dd.MM.yy"));
    if (!info.isEmpty())
        stem += QStringLiteral(" - ") + info;
    return stem;
}

namespace {

QString yesNo(bool v) { return v ? QStringLiteral("Evet") : QStringLiteral("Hayır"); }

} // namespace

// Twelve columns, in the order in which excelRow fills its cells.
QStringList excelHeaders()
{
    return {QStringLiteral("Müşteri Adı"), QStringLiteral("Müşteri Kodu"), QStringLiteral("Telefon"),
            QStringLiteral("E-mail"),      QStringLiteral("SMS Tercihi"),  QStringLiteral("E-posta Tercihi"),
            QStringLiteral("Yapı Sayısı"), QStringLiteral("Toplam Asansör"), QStringLiteral("İlçeler"),
            QStringLiteral("Yapı Detayları"), QStringLiteral("Durum"),     QStringLiteral("Kayıt Tarihi")};
}

QStringList excelRow(const Customer& c)
{
    QStringList details;
    // One piece per building, joined by " | " further down, such as "A Blok (Merkez) - 2 asansör".
    // Name and district go in through one arg call, so a "%2" inside the name is not taken for the
    // place of the district.
    for (const Building& b : c.buildings)
        details.append(QStringLiteral("%1 (%2) - %3 asansör").arg(b.name, b.district).arg(b.elevatorIds.size()));
    return {c.fullName,
            c.customerCode,
            c.phone.isEmpty() ? QStringLiteral("-") : c.phone,
            emailCell(c.email),
            yesNo(c.smsNotification),
            yesNo(c.emailNotification),
            QString::number(c.buildings.size()),
            QString::number(elevatorCount(c)),
            c.buildings.isEmpty() ? QStringLiteral("-") : districts(c).join(QStringLiteral(", ")),
            details.isEmpty() ? QStringLiteral("Yapı yok") : details.join(QStringLiteral(" | ")),
            statusText(c),
            c.createdAt.toString(QStringLiteral("dd.MM.yyyy"))};
}

QStringList pdfHeaders()
{
    return {QStringLiteral("Müşteri"), QStringLiteral("Kod"),  QStringLiteral("Tel"),     QStringLiteral("E-mail"),
            QStringLiteral("SMS"),     QStringLiteral("E-posta"), QStringLiteral("Yapı"), QStringLiteral("Asansör"),
            QStringLiteral("İlçe"),    QStringLiteral("Durum")};
}

QMap<int, double> pdfColumnWidths()
{
    const QList<double> widths{1.4, 0.5, 0.7, 1.4, 0.6, 0.6, 0.5, 0.5, 0.7, 0.7};
    QMap<int, double> out;
    // The key is the column index from 0, so the ten widths have to follow pdfHeaders one for one.
    for (int i = 0; i < widths.size(); ++i)
        out.insert(i, widths[i]);
    return out;
}

// Builds the ten cells of pdfHeaders and shortens phone, email and districts for the narrower
// columns; excelRow writes the same three in full.
QStringList pdfRow(const Customer& c)
{
    QString phone = QStringLiteral("-");
    if (!c.phone.isEmpty()) {
        QString digits;
        // Keeps the digits 0-9 only, then the last ten of them: "+90 555 000 11 22" has twelve
        // digits and becomes "5550001122". A shorter number stays whole.
        for (const QChar ch : c.phone)
            if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
                digits.append(ch);
        phone = digits.size() > 10 ? digits.right(10) : digits;
    }
    QString email = emailCell(c.email);
    // 22 characters and three dots make 25, so a shortened address is as long as the longest one
    // left alone.
    if (email.size() > 25)
        email = email.left(22) + QStringLiteral("...");
    const QStringList d = districts(c);
    QString district = QStringLiteral("-");
    // Two districts are named and a third only adds the dots: A, B and C become "A, B...". Without
    // buildings the dash stays.
    if (!d.isEmpty())
        district = d.mid(0, 2).join(QStringLiteral(", ")) + (d.size() >= 3 ? QStringLiteral("...") : QString());
    return {c.fullName,
            c.customerCode,
            phone,
            email,
            yesNo(c.smsNotification),
            yesNo(c.emailNotification),
            QString::number(c.buildings.size()),
            QString::number(elevatorCount(c)),
            district,
            statusText(c)};
}

QString pdfTitle(const QString& info)
{
    return listReportTitle(QStringLiteral("Müşteri Listesi"), info);
}

QStringList pdfSummary(const QList<Customer>& customers, const QString& info, const QDateTime& now)
{
    int buildings = 0;
    int elevators = 0;
    // The totals cover just the customers passed in, so the summary fits the table only when both
    // get the same list.
    for (const Customer& c : customers) {
        buildings += static_cast<int>(c.buildings.size());
        elevators += elevatorCount(c);
    }
    return listReportLines(
        QStringLiteral("Toplam: %1 Müşteri | %2 Yapı | %3 Asansör").arg(customers.size()).arg(buildings).arg(elevators), info, now);
}

} // namespace CustomerListRules
