/*
 * Decides which maintenances a history shows, in what order and with which texts, from the rows,
 * filters and lookups handed in, and keeps no state between calls. In the general rules, filtered
 * runs each row through passes and hands the survivors to sorted; names come from the row itself,
 * then from the cached elevator, then from a fallback text. The rules for one building take
 * technician names from the rows alone, and their list is only searched and sorted.
 */
#include "providers/lists/maintenance_history_rules.h"

#include <algorithm>

namespace MaintenanceHistoryRules {

namespace {

// The search sees this text too: "bilinmeyen" finds the rows whose technician is not loaded.
const QString kUnknownTechnician = QStringLiteral("Bilinmeyen Teknisyen");

// The pointer leads into the hash behind `lookups`, so it must not be kept past a change of that
// hash. Null means no cache was given or the elevator is not in it.
const Elevator* mhCachedElevator(const Maintenance& m, const Lookups& lookups)
{
    if (!lookups.elevators)
        return nullptr;
    const auto found = lookups.elevators->constFind(m.elevatorId);
    return found == lookups.elevators->constEnd() ? nullptr : &found.value();
}

// `lowerQuery` must already be lower case, as only the text is converted here. An absent text
// matches nothing.
bool mhContains(const std::optional<QString>& text, const QString& lowerQuery)
{
    return text && text->toLower().contains(lowerQuery);
}

} // namespace

// The invalid QVariant of "Tümü" stands for no filter. The other values must stay equal to the
// strings that passes and MaintenanceHistoryStore::pageQuery compare with, since an unknown one
// lets no row through.
QList<ListChoice> typeChoices()
{
    return {{QVariant(), QStringLiteral("Tümü"), {}},
            {QStringLiteral("periodic"), QStringLiteral("Periyodik Bakım"), {}},
            {QStringLiteral("repair"), QStringLiteral("Arıza Bakım"), {}}};
}

QList<ListChoice> partsChoices()
{
    return {{QVariant(), QStringLiteral("Tümü"), {}},
            {QStringLiteral("with_parts"), QStringLiteral("Parça Değişimi Yapıldı"), {}},
            {QStringLiteral("without_parts"), QStringLiteral("Parça Değişimi Yapılmadı"), {}}};
}

// These values are the keys that sorted and MaintenanceHistoryStore::pageQuery know; a new entry
// needs a branch in both, or the order stays as it was.
QList<ListChoice> sortChoices()
{
    return {{QStringLiteral("date"), QStringLiteral("Tarihe Göre"), {}},
            {QStringLiteral("technician"), QStringLiteral("Teknisyene Göre"), {}},
            {QStringLiteral("building"), QStringLiteral("Yapı Adına Göre"), {}}};
}

bool hasReplacedParts(const Maintenance& m) { return m.replacedParts && !m.replacedParts->isEmpty(); }

// Presence decides, not content: a row whose own building name is set but empty still wins over
// the cached elevator.
std::optional<QString> buildingName(const Maintenance& m, const Lookups& lookups)
{
    if (m.buildingName)
        return m.buildingName;
    if (const Elevator* e = mhCachedElevator(m, lookups))
        return e->buildingName;
    return std::nullopt;
}

QString buildingCell(const Maintenance& m, const Lookups& lookups)
{
    // Only a row that can still gain a name shows the loading text. Once its elevator is cached,
    // an empty building name gives an empty cell.
    if (!m.buildingName && !mhCachedElevator(m, lookups))
        return QStringLiteral("Yükleniyor...");
    return buildingName(m, lookups).value_or(QString());
}

QString elevatorName(const Maintenance& m, const Lookups& lookups)
{
    if (m.elevatorName)
        return *m.elevatorName;
    if (const Elevator* e = mhCachedElevator(m, lookups))
        return e->name;
    return QString();
}

bool elevatorCached(const Maintenance& m, const Lookups& lookups) { return mhCachedElevator(m, lookups) != nullptr; }

QString technicianName(const std::optional<QString>& technicianId, const Lookups& lookups)
{
    if (!technicianId || !lookups.technicians)
        return kUnknownTechnician;
    for (const User& u : *lookups.technicians)
        if (u.id == *technicianId)
            return u.name;
    return kUnknownTechnician;
}

// Differs from technicianName only without an id. An id that matches none of the loaded
// technicians still gives "Bilinmeyen Teknisyen".
QString technicianCell(const std::optional<QString>& technicianId, const Lookups& lookups)
{
    return technicianId ? technicianName(technicianId, lookups) : QStringLiteral("Bilinmeyen");
}

QString statusLabel(const Maintenance& m)
{
    // Rows that went through passes are completed or paused, so for them the second text means
    // paused.
    return m.status == MaintenanceStatus::COMPLETED ? QStringLiteral("Tamamlandı") : QStringLiteral("Duraklatıldı");
}

// Green for a completed maintenance, orange for the rest, split on the same test as statusLabel.
QColor statusColor(const Maintenance& m)
{
    return m.status == MaintenanceStatus::COMPLETED ? QColor(0x4C, 0xAF, 0x50) : QColor(0xFF, 0x98, 0x00);
}

// Every filter that is set must agree, and an unset one lets the row through. The search comes
// last, because it has to resolve and lower-case names.
bool passes(const Maintenance& m, const Filters& f, const Lookups& lookups)
{
    if (m.status != MaintenanceStatus::COMPLETED && m.status != MaintenanceStatus::PAUSED)
        return false;
    // The bound is inclusive: a maintenance exactly at the start date stays.
    if (f.startDate && m.date < *f.startDate)
        return false;
    // the whole last day passes, and the first instant of the next
    if (f.endDate && m.date > f.endDate->addSecs(86400))
        return false;
    // Two optionals are compared, so a maintenance without a technician fails as soon as one is
    // chosen.
    if (f.technicianId && m.technicianId != f.technicianId)
        return false;
    if (f.maintenanceType && *f.maintenanceType != QLatin1String("all")) {
        if (*f.maintenanceType == QLatin1String("periodic")) {
            if (!m.isPeriodic)
                return false;
        } else if (*f.maintenanceType == QLatin1String("repair")) {
            if (m.isPeriodic)
                return false;
        } else {
            // A type outside the known choices shows nothing rather than everything, in step with
            // pageQuery, which then gives no query.
            return false;
        }
    }
    if (f.partsReplaced && *f.partsReplaced != QLatin1String("all")) {
        if (*f.partsReplaced == QLatin1String("with_parts")) {
            if (!hasReplacedParts(m))
                return false;
        } else if (*f.partsReplaced == QLatin1String("without_parts")) {
            if (hasReplacedParts(m))
                return false;
        } else {
            return false;
        }
    }
    if (f.search.isEmpty())
        return true;
    // Unicode lower-casing, not the Turkish one: "I" becomes "i"
    const QString q = f.search.toLower();
    // One matching field is enough. Building and elevator names are resolved through the cache, so
    // a row without its own names can start to match once its elevator has been read.
    return mhContains(m.description, q) || mhContains(m.notes, q) ||
           technicianName(m.technicianId, lookups).toLower().contains(q) || m.elevatorId.toLower().contains(q) ||
           buildingName(m, lookups).value_or(QString()).toLower().contains(q) ||
           elevatorName(m, lookups).toLower().contains(q);
}

// Works on its own copy of the list. The sorts are stable, so rows with equal keys keep their
// incoming order in both directions, and an unknown `sortBy` leaves the list as it came.
QList<Maintenance> sorted(QList<Maintenance> list, const Filters& f, const Lookups& lookups)
{
    const bool asc = f.sortAscending;
    if (f.sortBy == QLatin1String("date")) {
        std::stable_sort(list.begin(), list.end(), [asc](const Maintenance& a, const Maintenance& b) {
            // Descending swaps the operands instead of negating the result; a negated `<` would
            // put equal rows before each other, which std::stable_sort does not allow.
            return asc ? a.date < b.date : b.date < a.date;
        });
    } else if (f.sortBy == QLatin1String("technician")) {
        // Compares the texts the table shows, so rows without a technician gather under
        // "Bilinmeyen". QString's `<` goes by character code, not by the rules of a language.
        std::stable_sort(list.begin(), list.end(), [asc, &lookups](const Maintenance& a, const Maintenance& b) {
            const QString x = technicianCell(a.technicianId, lookups);
            const QString y = technicianCell(b.technicianId, lookups);
            return asc ? x < y : y < x;
        });
    } else if (f.sortBy == QLatin1String("building")) {
        // by the cached elevator's building only, as the list is sorted before names arrive
        const auto key = [&lookups](const Maintenance& m) {
            // Rows whose elevator is not cached get an empty key and come first when ascending,
            // last when descending.
            const Elevator* e = mhCachedElevator(m, lookups);
            return e ? e->buildingName : QString();
        };
        std::stable_sort(list.begin(), list.end(), [asc, &key](const Maintenance& a, const Maintenance& b) {
            const QString x = key(a);
            const QString y = key(b);
            return asc ? x < y : y < x;
        });
    }
    return list;
}

QList<Maintenance> filtered(const QList<Maintenance>& maintenances, const Filters& filters, const Lookups& lookups)
{
    QList<Maintenance> out;
    for (const Maintenance& m : maintenances)
        if (passes(m, filters, lookups))
            out.append(m);
    return sorted(std::move(out), filters, lookups);
}

// The day comes from `date` and the time from `startTime`; without a start time nothing follows
// the space.
QString dateTimeCell(const Maintenance& m)
{
    return m.date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
           (m.startTime ? m.startTime->toString(QStringLiteral("HH:mm")) : QString());
}

QString durationText(const Maintenance& m)
{
    if (!m.startTime || !m.endTime)
        return QStringLiteral("-");
    // For 7500 seconds this gives 2 hours and 125 - 120 = 5 minutes, so "2sa 5dk". 2700 seconds
    // give 0 hours and "45dk". Seconds left over are cut off, so 59 of them show as "0dk".
    const qint64 seconds = m.startTime->secsTo(*m.endTime);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 - 60 * hours;
    if (hours > 0)
        return QStringLiteral("%1sa %2dk").arg(hours).arg(minutes);
    return QStringLiteral("%1dk").arg(minutes);
}

int photosCount(const Maintenance& m) { return static_cast<int>(m.photos.size()); }

// The keys link the columns to columnTitle and columnDialogName; a new one needs an entry in both
// tables, or its raw key is shown.
QStringList columnKeys()
{
    return {QStringLiteral("building"), QStringLiteral("elevator"),   QStringLiteral("date"),
            QStringLiteral("status"),   QStringLiteral("technician"), QStringLiteral("duration"),
            QStringLiteral("type"),     QStringLiteral("photos")};
}

QString columnTitle(const QString& key)
{
    // "photos" is listed with an empty title on purpose of the lookup below: left out, it would
    // fall back to the key and head the column with "photos".
    static const QHash<QString, QString> titles{
        {QStringLiteral("building"), QStringLiteral("Yapı Adı")},   {QStringLiteral("elevator"), QStringLiteral("Asansör")},
        {QStringLiteral("date"), QStringLiteral("Tarih & Saat")},   {QStringLiteral("status"), QStringLiteral("Durum")},
        {QStringLiteral("technician"), QStringLiteral("Teknisyen")}, {QStringLiteral("duration"), QStringLiteral("Süre")},
        {QStringLiteral("type"), QStringLiteral("Tür")},            {QStringLiteral("photos"), QString()}};
    return titles.value(key, key);
}

QString columnDialogName(const QString& key)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("building"), QStringLiteral("Yapı Adı")},
        {QStringLiteral("elevator"), QStringLiteral("Asansör Adı")},
        {QStringLiteral("date"), QStringLiteral("Tarih & Saat")},
        {QStringLiteral("status"), QStringLiteral("Durum")},
        {QStringLiteral("technician"), QStringLiteral("Teknisyen")},
        {QStringLiteral("duration"), QStringLiteral("Bakım Süresi")},
        {QStringLiteral("type"), QStringLiteral("Bakım Türü")},
        {QStringLiteral("photos"), QStringLiteral("Fotoğraflar")}};
    return names.value(key, key);
}

QString dateRangeSummary(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    // The prompt appears only when both bounds are missing; with one set, the other side is filled
    // with its placeholder word.
    if (!start && !end)
        return QStringLiteral("Tarih seçin");
    const QString format = QStringLiteral("dd.MM.yyyy");
    return (start ? start->toString(format) : QStringLiteral("Başlangıç")) + QStringLiteral(" - ") +
           (end ? end->toString(format) : QStringLiteral("Bitiş"));
}

int activeFilterCount(const Filters& filters)
{
    // The two dates count as one filter, so a technician with both a start and an end gives 2, the
    // highest value. Type, parts and search are not counted.
    return (filters.technicianId ? 1 : 0) + (filters.startDate || filters.endDate ? 1 : 0);
}

// The order must match the cells built in excelRows, which are placed by position.
QStringList excelHeaders()
{
    return {QStringLiteral("Asansör"), QStringLiteral("Tarih"), QStringLiteral("Teknisyen"), QStringLiteral("Durum")};
}

QList<QStringList> excelRows(const QList<Maintenance>& maintenances, const Lookups& lookups)
{
    QList<QStringList> rows;
    rows.reserve(maintenances.size());
    for (const Maintenance& m : maintenances)
        rows.append({m.elevatorId, m.date.toString(QStringLiteral("dd.MM.yyyy")), technicianName(m.technicianId, lookups),
                     statusLabel(m)});
    return rows;
}

// Gives the name without an extension.
QString excelFileStem(const QDate& today)
{
    return QStringLiteral("bakim_gecmisi_") + today.toString(QStringLiteral("dd_MM_yyyy"));
}

} // namespace MaintenanceHistoryRules

// One building's history: its search reads the texts in plain lower case.
namespace {

QString bmhLower(const std::optional<QString>& text) { return text ? text->toLower() : QString(); }

} // namespace

// Of the filters only the search and the sort are read here; dates, technician, type and parts
// leave `loaded` untouched. With a search, a row that has neither technician name nor notes drops
// out.
QList<Maintenance> BuildingMaintenanceRules::shown(const QList<Maintenance>& loaded, const Filters& f)
{
    QList<Maintenance> out;
    const QString needle = f.search.toLower();
    for (const Maintenance& m : loaded)
        if (needle.isEmpty() || (m.technicianName && bmhLower(m.technicianName).contains(needle)) ||
            (m.notes && bmhLower(m.notes).contains(needle)))
            out.append(m);
    // An unknown `sortBy` makes all rows equal, and the stable sort then keeps the loaded order.
    const auto less = [&f](const Maintenance& a, const Maintenance& b) {
        if (f.sortBy == QLatin1String("date"))
            return a.date < b.date;
        if (f.sortBy == QLatin1String("technician"))
            return a.technicianName.value_or(QString()) < b.technicianName.value_or(QString());
        // Orders by the elevator's id, not by its name.
        if (f.sortBy == QLatin1String("elevator"))
            return a.elevatorId < b.elevatorId;
        return false;
    };
    // Swapping the arguments reverses the order and still leaves equal rows as they were loaded.
    std::stable_sort(out.begin(), out.end(), [&](const Maintenance& a, const Maintenance& b) {
        return f.sortAscending ? less(a, b) : less(b, a);
    });
    return out;
}

// A type of "all" counts like none. A technician, both dates and "repair" give 3; the parts filter
// and the search add nothing.
int BuildingMaintenanceRules::activeFilterCount(const Filters& f)
{
    return (f.technicianId ? 1 : 0) + (f.startDate || f.endDate ? 1 : 0) +
           (f.maintenanceType && *f.maintenanceType != QLatin1String("all") ? 1 : 0);
}

QStringList BuildingMaintenanceRules::excelHeaders()
{
    return {QStringLiteral("Asansör"), QStringLiteral("Tarih"), QStringLiteral("Teknisyen"), QStringLiteral("Tip"),
            QStringLiteral("Durum")};
}

// Cells follow the order of this namespace's excelHeaders. An elevator missing from the hash
// becomes "Bilinmeyen", and an absent or empty technician name becomes "Atanmadı".
QList<QStringList> BuildingMaintenanceRules::excelRows(const QList<Maintenance>& loaded,
                                                       const QHash<QString, Elevator>& elevators)
{
    QList<QStringList> rows;
    for (const Maintenance& m : loaded) {
        const auto e = elevators.constFind(m.elevatorId);
        rows.append({e != elevators.constEnd() ? e->name : QStringLiteral("Bilinmeyen"),
                     m.date.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                     m.technicianName && !m.technicianName->isEmpty() ? *m.technicianName : QStringLiteral("Atanmadı"),
                     m.isPeriodic ? QStringLiteral("Periyodik") : QStringLiteral("Ek Bakım"), displayName(m.status)});
    }
    return rows;
}
