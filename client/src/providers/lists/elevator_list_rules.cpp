/*
 * Decides which elevators a list shows and in what order, and words each one for the screen and
 * the exports. What the Elevator does not hold, such as the technician, a special fee or whether
 * the periodic maintenance is done, comes in through SideData, looked up by elevator id. passes
 * judges one elevator, filterAndSortOrder turns the survivors into sorted indices, and
 * filterAndSort copies them out. Nothing is stored between calls, and the filters take the time as
 * an argument, so equal input gives equal rows as long as the sort keys differ.
 */
#include "providers/lists/elevator_list_rules.h"

#include "theme/shades.h"
#include "utils/display_utils.h"

#include <algorithm>
#include <vector>

namespace ElevatorListRules {

namespace {

template <typename E>
QString nameIn(const QList<std::pair<E, QString>>& names, E value)
{
    for (const auto& [v, n] : names)
        if (v == value)
            return n;
    return {};
}

// Looks in the name, the building name and the serial number, ignoring case. The district is not
// searched; it has its own filter in passes.
bool matchesSearch(const Elevator& e, const QString& query)
{
    if (query.isEmpty())
        return true;
    const QString q = query.toLower();
    return e.name.toLower().contains(q) || e.buildingName.toLower().contains(q) ||
           e.serialNumber.toLower().contains(q);
}

// The division drops the started day: 30 days and 23 hours give 30. An end in the past gives 0 or
// less.
qint64 wholeDaysUntil(const QDateTime& now, const QDateTime& end)
{
    return now.msecsTo(end) / (24LL * 3600 * 1000);
}

bool passesWarranty(const Elevator& e, WarrantyFilter filter, const QDateTime& now)
{
    const bool active = e.isWarrantyActive(now);
    switch (filter) {
    case WarrantyFilter::all:
        return true;
    case WarrantyFilter::hasWarranty:
        return e.hasWarranty && active;
    case WarrantyFilter::noWarranty:
        return !e.hasWarranty;
    case WarrantyFilter::warrantyExpired:
        return e.hasWarranty && !active;
    case WarrantyFilter::warrantyExpiring:
        // Expiring warranties are still active, so these elevators pass hasWarranty too. The end
        // date is tested before it is read. Up to 30 whole days pass, so the limit lies just short
        // of 31 full days.
        return e.hasWarranty && e.warrantyEnd && active && wholeDaysUntil(now, *e.warrantyEnd) <= 30;
    }
    return true;
}

bool passesStatus(const Elevator& e, ElevatorStatusFilter filter, int month)
{
    // Out of service outweighs the flag: such an elevator counts as inactive even while isActive
    // is set, so active and inactive never overlap.
    const bool outOfService = e.status == QLatin1String("outOfService");
    switch (filter) {
    case ElevatorStatusFilter::all:
        return true;
    case ElevatorStatusFilter::active:
        return e.isActive && !outOfService;
    case ElevatorStatusFilter::inactive:
        return !e.isActive || outOfService;
    case ElevatorStatusFilter::outOfSeason:
        // Looks at the month alone, so inactive elevators can pass as well.
        return !e.isMaintenanceMonth(month);
    }
    return true;
}

} // namespace

QList<std::pair<ElevatorStatusFilter, QString>> statusNames()
{
    using S = ElevatorStatusFilter;
    // The names repeat the enumerators and stay apart from the Turkish labels, so a label can be
    // reworded without changing a name.
    return {{S::all, "all"}, {S::active, "active"}, {S::inactive, "inactive"}, {S::outOfSeason, "outOfSeason"}};
}

QList<std::pair<WarrantyFilter, QString>> warrantyNames()
{
    using W = WarrantyFilter;
    return {{W::all, "all"},
            {W::hasWarranty, "hasWarranty"},
            {W::noWarranty, "noWarranty"},
            {W::warrantyExpired, "warrantyExpired"},
            {W::warrantyExpiring, "warrantyExpiring"}};
}

QList<std::pair<ElevatorSort, QString>> sortNames()
{
    using S = ElevatorSort;
    return {{S::name, "name"}, {S::date, "date"}, {S::lastMaintenance, "lastMaintenance"}, {S::fee, "fee"}};
}

QList<std::pair<PeriodicMaintenanceFilter, QString>> maintenanceNames()
{
    using P = PeriodicMaintenanceFilter;
    return {{P::all, "all"}, {P::completed, "completed"}, {P::notCompleted, "notCompleted"}};
}

QString label(ElevatorStatusFilter value)
{
    switch (value) {
    case ElevatorStatusFilter::all: return QStringLiteral("Tümü");
    case ElevatorStatusFilter::active: return QStringLiteral("Aktif");
    case ElevatorStatusFilter::inactive: return QStringLiteral("Pasif");
    case ElevatorStatusFilter::outOfSeason: return QStringLiteral("Bakım Ayı Dışı");
    }
    return {};
}

QString label(WarrantyFilter value)
{
    switch (value) {
    case WarrantyFilter::all: return QStringLiteral("Tümü");
    case WarrantyFilter::hasWarranty: return QStringLiteral("Garantili");
    case WarrantyFilter::noWarranty: return QStringLiteral("Garantisiz");
    case WarrantyFilter::warrantyExpired: return QStringLiteral("Garantisi Bitmiş");
    case WarrantyFilter::warrantyExpiring: return QStringLiteral("Garantisi Bitiyor");
    }
    return {};
}

QString label(ElevatorSort value)
{
    switch (value) {
    case ElevatorSort::name: return QStringLiteral("İsim");
    case ElevatorSort::date: return QStringLiteral("Kayıt Tarihi");
    case ElevatorSort::lastMaintenance: return QStringLiteral("Son Bakım Tarihi");
    case ElevatorSort::fee: return QStringLiteral("Ücret");
    }
    return {};
}

QString label(PeriodicMaintenanceFilter value)
{
    switch (value) {
    case PeriodicMaintenanceFilter::all: return QStringLiteral("Tümü");
    case PeriodicMaintenanceFilter::completed: return QStringLiteral("Yapıldı");
    case PeriodicMaintenanceFilter::notCompleted: return QStringLiteral("Yapılmadı");
    }
    return {};
}

// An elevator has to pass every test; the first failure ends the check. A filter without a value,
// or set to "all", lets everything through.
bool passes(const Elevator& e, const Filters& f, const SideData& side, const QDateTime& now)
{
    if (!matchesSearch(e, f.search))
        return false;
    if (f.district && *f.district != e.district)
        return false;
    if (f.label && *f.label != e.labelColor)
        return false;
    if (f.technicianId) {
        const auto it = side.technicianOf.constFind(e.id);
        // An elevator without an entry has no known technician, so it fails as soon as one is
        // chosen.
        if (it == side.technicianOf.constEnd() || *it != *f.technicianId)
            return false;
    }
    if (!passesStatus(e, f.status, now.date().month()))
        return false;
    if (!passesWarranty(e, f.warranty, now))
        return false;
    // A missing entry counts as not done. Elevators whose state is still loading therefore pass
    // notCompleted, although periodicStatus words them as being checked.
    const bool done = side.periodicDone.value(e.id, false);
    if (f.maintenance == PeriodicMaintenanceFilter::completed && !done)
        return false;
    if (f.maintenance == PeriodicMaintenanceFilter::notCompleted && done)
        return false;
    return true;
}

// Returns positions in `elevators`, not elevators: sorting moves small integers instead of whole
// records. The positions hold only as long as that list is not changed.
std::vector<int> filterAndSortOrder(const QList<Elevator>& elevators, const Filters& f, const SideData& side,
                                    const QDateTime& now)
{
    std::vector<int> kept;
    kept.reserve(static_cast<std::size_t>(elevators.size()));
    for (qsizetype i = 0; i < elevators.size(); ++i)
        if (passes(elevators[i], f, side, now))
            kept.push_back(static_cast<int>(i));
    const bool asc = f.ascending;
    // The return type is spelled out because a plain lambda would return a copy of the Elevator
    // for each comparison.
    const auto at = [&elevators](int i) -> const Elevator& { return elevators[i]; };
    switch (f.sortBy) {
    case ElevatorSort::name:
        // compare goes by code units and minds case, so "Z" comes before "a" and "Ş" after both.
        // For equal names both directions give false, as std::sort demands; the order among them
        // is open.
        std::sort(kept.begin(), kept.end(), [&at, asc](int a, int b) {
            const int c = at(a).name.compare(at(b).name);
            return asc ? c < 0 : c > 0;
        });
        break;
    case ElevatorSort::date:
        std::sort(kept.begin(), kept.end(), [&at, asc](int a, int b) {
            return asc ? at(a).createdAt < at(b).createdAt : at(b).createdAt < at(a).createdAt;
        });
        break;
    case ElevatorSort::lastMaintenance:
        // Never-maintained elevators come last in both directions.
        std::sort(kept.begin(), kept.end(), [&at, asc](int a, int b) {
            const auto& x = at(a).lastMaintenance;
            const auto& y = at(b).lastMaintenance;
            // With one date missing, the elevator that has one goes first, whatever the direction.
            // With both missing the result is false either way, so the two count as equal and the
            // order stays valid for std::sort.
            if (!x || !y)
                return x.has_value() && !y.has_value();
            return asc ? *x < *y : *y < *x;
        });
        break;
    case ElevatorSort::fee: {
        // The fee is looked up once per elevator, not once per comparison.
        std::vector<std::pair<double, int>> keyed;
        keyed.reserve(kept.size());
        for (int i : kept)
            keyed.emplace_back(feeOf(at(i), side), i);
        std::sort(keyed.begin(), keyed.end(), [asc](const auto& a, const auto& b) {
            return asc ? a.first < b.first : b.first < a.first;
        });
        // keyed holds exactly the indices of kept, so writing them back only rearranges it.
        for (std::size_t k = 0; k < keyed.size(); ++k)
            kept[k] = keyed[k].second;
        break;
    }
    }
    return kept;
}

// Gives the elevators themselves for callers that want no indices; each survivor is copied in the
// order worked out above.
QList<Elevator> filterAndSort(const QList<Elevator>& elevators, const Filters& f, const SideData& side,
                              const QDateTime& now)
{
    const std::vector<int> order = filterAndSortOrder(elevators, f, side, now);
    QList<Elevator> result;
    result.reserve(static_cast<qsizetype>(order.size()));
    for (int i : order)
        result.append(elevators[i]);
    return result;
}

// A nameless elevator gets the first 8 characters of its id, or the whole id when it is shorter,
// so that its row can still be told apart.
QString displayName(const Elevator& e)
{
    return e.name.isEmpty() ? QStringLiteral("Asansör ") + e.id.left(8) : e.name;
}

QList<LabelColor> labelColors() { return {LabelColor::red, LabelColor::blue, LabelColor::green, LabelColor::yellow}; }

QString labelText(LabelColor color) { return labelWord(color) + QStringLiteral(" Etiket"); }

QString labelWord(LabelColor color)
{
    switch (color) {
    case LabelColor::red: return QStringLiteral("Kırmızı");
    case LabelColor::blue: return QStringLiteral("Mavi");
    case LabelColor::green: return QStringLiteral("Yeşil");
    case LabelColor::yellow: return QStringLiteral("Sarı");
    }
    return {};
}

// The first letters K, M, Y and S all differ, so one letter is enough to tell the colours apart. A
// new colour has to keep that true.
QString labelLetter(LabelColor color) { return labelWord(color).left(1); }

QColor labelColor(LabelColor color)
{
    switch (color) {
    case LabelColor::red: return Shades::red500;
    case LabelColor::blue: return Shades::blue500;
    case LabelColor::green: return Shades::green500;
    // The yellow label is drawn in orange, so its word and its shade differ on purpose of the
    // mapping; grey serves only a value outside the enum.
    case LabelColor::yellow: return Shades::orange500;
    }
    return Shades::grey500;
}

ColouredText maintenanceStatus(const Elevator& e, int month)
{
    // The month is asked first: outside its maintenance months an elevator reads "Bakım Ayı Dışı"
    // even when it is included in maintenance.
    if (!e.isMaintenanceMonth(month))
        return {QStringLiteral("Bakım Ayı Dışı"), Shades::orange500};
    if (e.includeInMaintenance)
        return {QStringLiteral("Bakımda"), Shades::green500};
    return {QStringLiteral("Bakım Dışı"), Shades::red500};
}

ColouredText periodicStatus(const QString& elevatorId, const SideData& side)
{
    const auto it = side.periodicDone.constFind(elevatorId);
    // Only an elevator without an answer reads as being checked. One already known keeps its
    // result while the others load; once loading ends, a missing entry reads "Yapılmadı".
    if (side.periodicLoading && it == side.periodicDone.constEnd())
        return {QStringLiteral("Kontrol ediliyor"), Shades::grey500};
    if (it != side.periodicDone.constEnd() && *it)
        return {QStringLiteral("Yapıldı"), Shades::green500};
    return {QStringLiteral("Yapılmadı"), Shades::red500};
}

QString periodicColumnTitle(int month)
{
    // The month is padded to two digits: 3 gives "P. Bakım (03)".
    return QStringLiteral("P. Bakım (%1)").arg(month, 2, 10, QLatin1Char('0'));
}

// No list and an empty list both mean all months, while a 0 anywhere in the list means none, even
// beside real months. Of the rest only 1-12 count: {13} gives "Bakım Yok", {1, 4} gives "Oca, Nis"
// and {1, 2, 3, 4} gives "4 ay".
QString monthsSummary(const Elevator& e)
{
    static const QStringList shortNames{"Oca", "Şub", "Mar", "Nis", "May", "Haz",
                                        "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"};
    if (!e.maintenanceMonths)
        return QStringLiteral("Tüm Aylar");
    const QList<int>& months = *e.maintenanceMonths;
    if (months.contains(0))
        return QStringLiteral("Bakım Yok");
    if (months.isEmpty())
        return QStringLiteral("Tüm Aylar");
    QList<int> valid;
    for (int m : months)
        if (m >= 1 && m <= 12)
            valid.append(m);
    if (valid.isEmpty())
        return QStringLiteral("Bakım Yok");
    if (valid.size() == 12)
        return QStringLiteral("Tüm Aylar");
    if (valid.size() > 3)
        return QStringLiteral("%1 ay").arg(valid.size());
    QStringList names;
    for (int m : valid)
        names.append(shortNames[m - 1]);
    return names.join(QStringLiteral(", "));
}

// An empty optional equals none of the three words, so a missing policy falls through to the last
// text, as an unknown word does: both read as the full fee.
QString feePolicyText(const std::optional<QString>& policy)
{
    if (policy == QStringLiteral("full"))
        return QStringLiteral("Tam Ücret Alınır");
    if (policy == QStringLiteral("discount"))
        return QStringLiteral("İndirimli Ücret Alınır");
    if (policy == QStringLiteral("none"))
        return QStringLiteral("Ücret Alınmaz");
    return QStringLiteral("Belirlenmemiş (Tam Ücret)");
}

QString lastMaintenanceText(const Elevator& e)
{
    return e.lastMaintenance ? e.lastMaintenance->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("Henüz bakım yapılmadı");
}

// A fee in SideData outweighs the elevator's own monthly fee, even when it is 0. Sorting and
// export both ask here, so the order fits the amounts shown.
double feeOf(const Elevator& e, const SideData& side) { return side.fees.value(e.id, e.monthlyMaintenanceFee); }

QString technicianName(const Elevator& e, const SideData& side)
{
    return listedTechnicianName(side.technicians, side.technicianOf.value(e.id)).value_or(QStringLiteral("Atanmamış"));
}

// The newest config of an elevator decides, whatever order the list has: an older one that was
// completed does not count once a newer one is open or inactive. Elevators without a config get no
// entry, which passes and periodicStatus read as not done.
QHash<QString, bool> periodicStatusOf(const QList<PeriodicMaintenanceConfig>& configs, int month, int year)
{
    QHash<QString, bool> status;
    QHash<QString, QDateTime> decidedBy;
    for (const PeriodicMaintenanceConfig& c : configs) {
        const auto seen = decidedBy.constFind(c.elevatorId);
        // Skips a config that is not newer than the one already used, so of two with the same
        // creation time the first in the list wins.
        if (seen != decidedBy.constEnd() && *seen >= c.createdAt)
            continue;
        decidedBy.insert(c.elevatorId, c.createdAt);
        // Month and year must both match, otherwise the same month of an earlier year would count
        // as done. insert replaces the answer of an older config.
        status.insert(c.elevatorId, c.isActive && c.lastCompletedMonth == month && c.lastCompletedYear == year);
    }
    return status;
}

// Eleven columns, matched by position with the cells of exportRow and errorRow. pdfHeaders has the
// same columns in shorter words, so one row serves both exports.
QStringList excelHeaders()
{
    return {"Asansör Adı", "Bina", "İlçe", "Kimlik No", "Etiket", "Garanti Durumu",
            "Son Bakım Tarihi", "Durak Sayısı", "Aylık Bakım Ücreti", "Atanmış Teknisyen", "Bakım Durumu"};
}

QStringList pdfHeaders()
{
    return {"Asansör Adı", "Bina", "İlçe", "Kimlik No", "Etiket", "Garanti",
            "Son Bakım", "Durak", "Ücret", "Teknisyen", "Durum"};
}

QMap<int, double> pdfColumnWidths()
{
    // One width per PDF column, keyed from 0; the eleven values follow pdfHeaders.
    const QList<double> widths{1.1, 1.1, 0.6, 0.7, 0.4, 0.6, 0.7, 0.4, 0.6, 0.8, 0.5};
    QMap<int, double> map;
    for (int i = 0; i < widths.size(); ++i)
        map.insert(i, widths[i]);
    return map;
}

// Fills the eleven cells. The month only affects the last one, the maintenance state; the fee and
// the technician come through SideData.
QStringList exportRow(const Elevator& e, const SideData& side, int month)
{
    const QString serial = e.serialNumber == QLatin1String("9123") ? QStringLiteral("Bilinmiyor") : e.serialNumber;
    const QString stops = e.numberOfStops == DisplayUtils::unknownValue ? QStringLiteral("Bilinmiyor")
                                                                         : QString::number(e.numberOfStops);
    const double fee = feeOf(e, side);
    // A fee of 0 is written as "Ücretsiz" and not as an amount; 1250.5 becomes "₺1250.50", with a
    // point and no grouping whatever the system's language.
    const QString feeText = fee == 0 ? QStringLiteral("Ücretsiz") : QStringLiteral("₺") + QString::number(fee, 'f', 2);
    return {displayName(e),          e.buildingName,          e.district, serial,
            labelText(e.labelColor), e.warrantyStatus(),      lastMaintenanceText(e), stops,
            feeText,                 technicianName(e, side), maintenanceStatus(e, month).text};
}

QStringList errorRow(const Elevator& e)
{
    return {e.name, e.buildingName, e.district, "Hata", "-", "Bilinmiyor", "-", "0", "₺0,00", "Hata", "Hata"};
}

QString filterInfo(const Filters& f, const SideData& side)
{
    QStringList items;
    if (!f.search.isEmpty())
        items.append(QStringLiteral("Arama: ") + f.search);
    if (f.district)
        items.append(QStringLiteral("İlçe: ") + *f.district);
    // The filter holds only an id, so the name is looked up among the active technicians; when
    // none matches, the text leaves the technician out.
    if (f.technicianId)
        for (const Technician& t : side.activeTechnicians)
            if (t.id == *f.technicianId) {
                items.append(QStringLiteral("Teknisyen: ") + t.name);
                break;
            }
    if (f.label)
        items.append(QStringLiteral("Etiket: ") + labelText(*f.label));
    // Active is the silent status here, so "all" is spelled out as "Durum: Tümü". The customer
    // list does it the other way round.
    if (f.status != ElevatorStatusFilter::active)
        items.append(QStringLiteral("Durum: ") + label(f.status));
    if (f.warranty != WarrantyFilter::all)
        items.append(QStringLiteral("Garanti: ") + label(f.warranty));
    if (f.maintenance != PeriodicMaintenanceFilter::all)
        items.append(QStringLiteral("Bakım: ") + label(f.maintenance));
    // The sort and its direction are added without a condition, so the text is never empty.
    items.append(QStringLiteral("Sıralama: ") + label(f.sortBy) +
                 (f.ascending ? QStringLiteral(" (Artan)") : QStringLiteral(" (Azalan)")));
    return items.join(QStringLiteral(", "));
}

QString fileStem(const QString& info, const QDate& today)
{
    // Works on a copy of the info: colons go, since Windows allows none in file names, and commas
    // become underscores. "Etiket: Mavi Etiket, Sıralama: İsim (Artan)" turns into "Etiket Mavi
    // Etiket_ Sıralama İsim (Artan)", followed by the day.
    QString part = info;
    part.remove(QLatin1Char(':'));
    part.replace(QLatin1Char(','), QLatin1Char('_'));
    return QStringLiteral("Asansorler_") + part + QLatin1Char('_') + today.toString(QStringLiteral("dd_MM_yyyy"));
}

} // namespace ElevatorListRules
