/*
 * Turns status-change rows into the labels, counts, sums, periods and export documents that the
 * screens show or save. Two families of readers work on the same rows: the lenient ones replace a
 * missing or wrongly typed value with a fallback, and the strict statusExport ones throw on a
 * wrong type so that a bad row cannot slip into an exported total. Nothing here reads the clock;
 * the caller passes in now or today. The two export builders hold running state: add takes one row
 * at a time, and finish then adds the totals to what has been collected.
 */
#include "screens/status_changes/status_change_rules.h"

#include "documents/report_helpers.h"
#include "utils/app_exception.h"
#include "utils/code_table.h"
#include "utils/date_time_utils.h"
#include "utils/json_utils.h"
#include "utils/logger.h"
#include "utils/turkish_number.h"

#include <QJsonValue>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace StatusChangeRules {

namespace {

// The keys zeroCounts seeds. entityLabel and entityIcon hold the same four codes in tables of
// their own, so a new type has to be added in all three places.
const QStringList kStatusEntityTypes{QStringLiteral("customer"), QStringLiteral("building"), QStringLiteral("block"),
                                     QStringLiteral("elevator")};

// An absent key reads as undefined and a JSON null as null, and both count as missing. An empty
// string does not, so it is kept instead of being replaced by a fallback.
bool statusIsMissing(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

// A whole number cut from any number; none when missing or not a number.
std::optional<qint64> statusWholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    return qint64(std::trunc(value.toDouble()));
}

// The exports' strict readers.
qint64 statusExportCount(const Row& row, const char* key)
{
    // A missing count stands for one elevator here, whereas elevatorCountForEntity tries the other
    // count key and ends at 0. The two can therefore differ for the same row.
    const QJsonValue value = row.value(QLatin1String(key));
    if (statusIsMissing(value))
        return 1;
    if (!Json::isInteger(value))
        throw AppException(QStringLiteral("%1 tam sayı değil: %2").arg(QLatin1String(key), Json::text(value, "?")));
    return value.toInteger();
}

double statusExportFee(const Row& row)
{
    // Only a missing fee is free of charge here. A fee stored as text throws, while the lenient
    // fee reader would count it as 0.
    const QJsonValue value = row.value(QStringLiteral("fee"));
    if (statusIsMissing(value))
        return 0;
    if (!value.isDouble())
        throw AppException(QStringLiteral("fee sayı değil: ") + Json::text(value, "?"));
    return value.toDouble();
}

QString statusExportText(const Row& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (statusIsMissing(value))
        return {};
    if (!value.isString())
        throw AppException(QStringLiteral("%1 metin değil").arg(QLatin1String(key)));
    return value.toString();
}

QString statusExportDate(const Row& row, const QDateTime& now)
{
    // A missing time prints the day of now, as changedAt does, but an unreadable one throws
    // instead of being printed as it stands.
    const QJsonValue value = row.value(QStringLiteral("changed_at"));
    if (statusIsMissing(value))
        return now.toString(QStringLiteral("dd.MM.yyyy"));
    const std::optional<QDateTime> time = value.isString() ? DateTimeUtils::parseIso(value.toString()) : std::nullopt;
    if (!time)
        throw AppException(QStringLiteral("changed_at bir zaman değil: ") + Json::text(value, "?"));
    return time->toString(QStringLiteral("dd.MM.yyyy"));
}

QString statusExportLocation(const Row& row)
{
    // The separator is written whatever the two parts hold, so the cell keeps its shape.
    return Json::text(row.value(QStringLiteral("province")), QString()) + QStringLiteral(" / ") +
           Json::text(row.value(QStringLiteral("district")), QString());
}

QDateTime statusSortTime(const Row& row, const QDateTime& now)
{
    // Missing and unreadable times both become now, so each row has a time to compare and the
    // overview's sort has a consistent order. Such a row ranks as if it had changed at this
    // moment.
    return changedAt(row, now).value_or(now);
}

} // namespace

// ---------------------------------------------------------------- entity

QString entityType(const Row& row)
{
    // This default reaches further than the label: displayName, elevatorCountForEntity and
    // exportBuildingCell all branch on the result, so a row without a type is handled as a
    // building throughout.
    const QJsonValue value = row.value(QStringLiteral("entity_type"));
    if (statusIsMissing(value))
        return QStringLiteral("building");
    return Json::text(value, QStringLiteral("building"));
}

QString entityLabel(const QString& type)
{
    static const CodeTable<QString> labels{
        {{"customer", "Müşteri"}, {"building", "Bina"}, {"block", "Blok"}, {"elevator", "Asansör"}}};
    return labels(type);
}

QString entityIcon(const QString& type)
{
    // The codes are the same as in entityLabel, but an unknown type ends at the fallback icon,
    // since its raw text would name no icon.
    static const CodeTable<QString> icons{
        {{"customer", "person"}, {"building", "business"}, {"block", "domain"}, {"elevator", "elevator"}},
        {.fallback = "device_unknown"}};
    return icons(type);
}

QString text(const Row& row, const char* key, const QString& fallback)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (statusIsMissing(value))
        return fallback;
    return Json::text(value, fallback);
}

QString displayName(const Row& row, const QString& fallback)
{
    const QString building = text(row, "building_name");
    const QString entity = text(row, "entity_name");
    const bool buildingRow = entityType(row) == QLatin1String("building");
    // Presence is tested on the raw values because text gives an empty string both for a missing
    // name and for an empty one. A name that is present but empty wins over the other name and
    // over the fallback.
    const bool hasBuilding = !statusIsMissing(row.value(QStringLiteral("building_name")));
    const bool hasEntity = !statusIsMissing(row.value(QStringLiteral("entity_name")));
    if (buildingRow)
        return hasBuilding ? building : hasEntity ? entity : fallback;
    return hasEntity ? entity : hasBuilding ? building : fallback;
}

QString location(const Row& row, const QString& missing)
{
    return text(row, "province", missing) + QStringLiteral(" / ") + text(row, "district", missing);
}

// ------------------------------------------------------------------ time

std::optional<QDateTime> changedAt(const Row& row, const QDateTime& now)
{
    // Three outcomes: a missing value gives now, a readable string gives its time, and anything
    // else gives none. Callers have to handle the last case themselves; shownTime prints the raw
    // value and statusSortTime falls back to now.
    const QJsonValue value = row.value(QStringLiteral("changed_at"));
    if (statusIsMissing(value))
        return now;
    if (!value.isString())
        return std::nullopt;
    return DateTimeUtils::parseIso(value.toString());
}

QString shownTime(const Row& row, const QDateTime& now)
{
    if (const std::optional<QDateTime> time = changedAt(row, now))
        return time->toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return Json::text(row.value(QStringLiteral("changed_at")), QStringLiteral("-"));
}

// ----------------------------------------------------------------- money

double fee(const Row& row)
{
    const QJsonValue value = row.value(QStringLiteral("fee"));
    // A fee stored as the text "250" counts as 0, so feeTotal can add up any list without failing.
    return value.isDouble() ? value.toDouble() : 0.0;
}

double feeTotal(const Rows& rows)
{
    double total = 0;
    for (const Row& row : rows)
        total += fee(row);
    return total;
}

QString plainMoney(double amount) { return ReportHelpers::money(amount); }

QString currency(double amount)
{
    // The number is formatted without its sign so that the minus can stand before the currency
    // symbol. The sign is dropped when rounding leaves nothing: -0.001 gives the digits 0,00 and
    // is shown as ₺0,00, not -₺0,00.
    const QString digits = TurkishNumber::format(std::abs(amount), 2);
    return (amount < 0 && digits != QLatin1String("0,00") ? QStringLiteral("-₺") : QStringLiteral("₺")) + digits;
}

QString workbookMoney(double amount) { return QStringLiteral("₺") + TurkishNumber::format(amount, 2); }

// ----------------------------------------------------------------- counts

int count(const EntityStatusCounts& counts, const QString& key) { return counts.value(key, 0); }

int elevatorCountForEntity(const Row& row, bool activation)
{
    // An elevator row is one elevator whatever its count fields say.
    if (entityType(row) == QLatin1String("elevator"))
        return 1;
    const std::optional<qint64> activated = statusWholeNumber(row.value(QStringLiteral("activated_elevator_count")));
    const std::optional<qint64> concerned = statusWholeNumber(row.value(QStringLiteral("elevator_count")));
    // The second key is used only when the first holds no number. An activated count of 0 is a
    // value, so an activation with 0 activated and an elevator_count of 4 gives 0, while the same
    // row as a deactivation gives 4.
    if (activation)
        return int(activated.value_or(concerned.value_or(0)));
    return int(concerned.value_or(activated.value_or(0)));
}

EntityStatusCounts zeroCounts()
{
    // Seeding the four types keeps each of them present in a sum even when no month mentions it.
    EntityStatusCounts counts;
    for (const QString& type : kStatusEntityTypes)
        counts.insert(type, 0);
    return counts;
}

void addCounts(EntityStatusCounts& total, const EntityStatusCounts& month)
{
    for (auto it = month.begin(); it != month.end(); ++it)
        total[it.key()] = total.value(it.key(), 0) + it.value();
}

// ------------------------------------------------------- recent changes

Rows recentChanges(const Rows& activations, const Rows& deactivations, int limit, bool markActive, const QDateTime& now)
{
    // The parsed time is kept beside the row so that the sort does not parse the same string again
    // at each comparison.
    struct Keyed {
        Row row;
        std::optional<QDateTime> time;
    };
    QList<Keyed> merged;
    merged.reserve(activations.size() + deactivations.size());
    const auto append = [&](const Rows& rows, bool activation) {
        // The loop takes each row by value, so the fields added below never reach the caller's
        // lists.
        for (Row copy : rows) {
            copy.insert(QStringLiteral("type"), activation ? QStringLiteral("activation") : QStringLiteral("deactivation"));
            // displayName reads both names before the insert replaces entity_name, so a building
            // row ends up with its building name there. From here on the original entity_name of
            // such a row is gone from the copy.
            copy.insert(QStringLiteral("entity_name"), displayName(copy));
            if (markActive)
                copy.insert(QStringLiteral("is_active"), activation);
            const std::optional<QDateTime> time = changedAt(copy, now);
            merged.append({copy, time});
        }
    };
    // Activations go in first. As the sort is stable, an activation stays ahead of a deactivation
    // with the same time when the times are readable.
    append(activations, true);
    append(deactivations, false);
    std::stable_sort(merged.begin(), merged.end(), [](const Keyed& a, const Keyed& b) {
        if (!a.time || !b.time) {
            const Keyed& bad = a.time ? b : a;
            Logger::error(QStringLiteral("Date parsing error in sort: FormatException: Invalid date format ") +
                          Json::text(bad.row.value(QStringLiteral("changed_at")), "?"));
            return false;
        }
        return *a.time > *b.time;
    });
    Rows out;
    // The cut comes after the sort, so it drops the oldest changes of both lists together. A limit
    // of 0 or less gives an empty list.
    for (int i = 0; i < merged.size() && i < limit; ++i)
        out.append(merged[i].row);
    return out;
}

// ---------------------------------------------------------------- period

std::optional<Period> previousMonth(const Period& p, const QDateTime& firstChange)
{
    Period to = p;
    // January steps back to December of the year before. The limit is then tested on the result:
    // from January 2025, a first change on 15 December 2024 allows the step and one on 3 January
    // 2025 does not.
    if (to.month == 1) {
        to.month = 12;
        --to.year;
    } else {
        --to.month;
    }
    const QDate first = firstChange.date();
    if (to.year < first.year() || (to.year == first.year() && to.month < first.month()))
        return std::nullopt;
    return to;
}

std::optional<Period> nextMonth(const Period& p, const QDate& today)
{
    // Only a month strictly before today's may step forward, so today's month is the last one
    // reachable. With today in January 2025, December 2024 moves to January 2025 and January 2025
    // gives none.
    if (!(p.year < today.year() || (p.year == today.year() && p.month < today.month())))
        return std::nullopt;
    Period to = p;
    if (to.month == 12) {
        to.month = 1;
        ++to.year;
    } else {
        ++to.month;
    }
    return to;
}

std::optional<Period> previousYear(const Period& p, const QDateTime& firstChange)
{
    // Only the years are compared; the month and the yearly flag are carried over unchanged.
    if (p.year - 1 < firstChange.date().year())
        return std::nullopt;
    Period to = p;
    --to.year;
    return to;
}

std::optional<Period> nextYear(const Period& p, const QDate& today)
{
    if (p.year + 1 > today.year())
        return std::nullopt;
    Period to = p;
    ++to.year;
    return to;
}

QList<int> monthsToLoad(const Period& p, const QDate& today)
{
    if (!p.yearly)
        return {p.month};
    QList<int> months;
    // Today's month itself is included. On 14 March 2025 the year 2025 gives 1, 2 and 3, and the
    // year 2024 gives all twelve.
    for (int m = 1; m <= 12; ++m)
        if (!(p.year == today.year() && m > today.month()))
            months.append(m);
    return months;
}

// The range is checked first, so a month outside 1 to 12 gives an empty name and never reaches
// ReportHelpers.
QString monthName(int month) { return month >= 1 && month <= 12 ? ReportHelpers::monthName(month) : QString(); }

QString periodText(const Period& p)
{
    return p.yearly ? QString::number(p.year) : monthName(p.month) + QLatin1Char(' ') + QString::number(p.year);
}

QString shortMonthName(int month)
{
    // The locale is fixed, so the names stay Turkish whatever the system language is.
    return QLocale(QLocale::Turkish, QLocale::Turkey).monthName(month, QLocale::ShortFormat);
}

// --------------------------------------------------------------- exports

QStringList exportHeaders(ExportKind kind)
{
    // The columns must keep the order in which the builders' add and finish fill their cells: nine
    // for the overview, seven for activations and eight for deactivations, where the reason comes
    // last.
    if (kind == ExportKind::overview)
        return {QStringLiteral("Tarih"),     QStringLiteral("Tür"),       QStringLiteral("Durum"),
                QStringLiteral("Bina"),      QStringLiteral("Müşteri"),   QStringLiteral("Teknisyen"),
                QStringLiteral("İl / İlçe"), QStringLiteral("Asansör"),   QStringLiteral("Ücret")};
    QStringList headers{QStringLiteral("Tarih"),     QStringLiteral("Toplam"),    QStringLiteral("Bina"),
                        QStringLiteral("Müşteri"),   QStringLiteral("Teknisyen"), QStringLiteral("İl / İlçe"),
                        QStringLiteral("Ücret")};
    if (kind == ExportKind::deactivations)
        headers.append(QStringLiteral("Sebep"));
    return headers;
}

QString exportBuildingCell(const Row& row)
{
    // The building name is read strictly and throws when it is no text, while the elevator's name
    // goes through the lenient reader. An elevator row without a building name still gets the
    // dash, as in " - Asansör 2".
    const QString building = statusExportText(row, "building_name");
    if (entityType(row) == QLatin1String("elevator"))
        return building + QStringLiteral(" - ") + text(row, "entity_name");
    return building;
}

QString exportProgressText(const Row& row)
{
    return QStringLiteral("İşleniyor: ") + text(row, "building_name", QStringLiteral("Bilinmeyen"));
}

QString exportTitle(ExportKind kind, const Period& p)
{
    switch (kind) {
    case ExportKind::activations:
        return periodText(p) + QStringLiteral(" Aktivasyonlar");
    case ExportKind::deactivations:
        return periodText(p) + QStringLiteral(" Deaktivasyonlar");
    case ExportKind::overview:
        break;
    }
    return periodText(p) + QStringLiteral(" Durum Değişiklikleri");
}

QString exportFileName(ExportKind kind, const Period& p, const QDate& today)
{
    const char* what = kind == ExportKind::activations     ? "Aktivasyonlar"
                       : kind == ExportKind::deactivations ? "Deaktivasyonlar"
                                                           : "Durum_Degisiklikleri";
    // A monthly list of activations for March 2025 exported on 5 April 2025 becomes "Mart
    // 2025_Aktivasyonlar_05_04_2025".
    return periodText(p) + QLatin1Char('_') + QLatin1String(what) + QLatin1Char('_') +
           today.toString(QStringLiteral("dd_MM_yyyy"));
}

void ListExportBuilder::add(const Row& row, const QDateTime& now)
{
    // All reads that can throw come before the members are changed, so a rejected row leaves the
    // collected rows and both sums as they were. The count key follows the list's kind, with no
    // second key to fall back on.
    const qint64 elevators = statusExportCount(row, m_deactivations ? "elevator_count" : "activated_elevator_count");
    const double amount = statusExportFee(row);
    QStringList cells{statusExportDate(row, now),
                      QString::number(elevators),
                      exportBuildingCell(row),
                      text(row, "customer_name"),
                      text(row, "technician_name"),
                      statusExportLocation(row),
                      m_pdf ? currency(amount) : workbookMoney(amount)};
    if (m_deactivations)
        cells.append(text(row, "deactivation_reason", QStringLiteral("Belirtilmemiş")));
    m_rows.append(cells);
    m_elevators += elevators;
    m_fees += amount;
}

ExportDocument ListExportBuilder::finish(const Period& p, const QDate& today) const
{
    const ExportKind kind = m_deactivations ? ExportKind::deactivations : ExportKind::activations;
    ExportDocument doc;
    doc.headers = exportHeaders(kind);
    doc.rows = m_rows;
    // The totals row needs one cell per header: the label, the elevator sum, four blanks and the
    // fee sum make seven, and deactivations get an eighth blank under the reason. Rows with 1 and
    // 2 elevators and fees of 500 and 750 total 3 and ₺1.250,00.
    QStringList totals{QStringLiteral("TOPLAM"), QString::number(m_elevators), QString(), QString(), QString(), QString(),
                       m_pdf ? currency(m_fees) : workbookMoney(m_fees)};
    if (m_deactivations)
        totals.append(QString());
    doc.rows.append(totals);
    doc.fileName = exportFileName(kind, p, today);
    // A workbook's document leaves title and summary empty.
    if (m_pdf) {
        doc.title = exportTitle(kind, p);
        doc.summary = {QStringLiteral("Toplam Asansör Sayısı: ") + QString::number(m_elevators),
                       QStringLiteral("Toplam Ücret: ") + currency(m_fees)};
    }
    return doc;
}

// Only sorts the rows and notes how many of each kind there are; no cell is built yet. The caller
// goes through entries in order and hands each one to add, because the document keeps the order of
// those calls. A row with an unreadable time gets through the sort but makes add throw.
OverviewExportBuilder::OverviewExportBuilder(const Rows& activations, const Rows& deactivations, bool pdf,
                                             const QDateTime& now)
    : m_pdf(pdf), m_activationRows(int(activations.size())), m_deactivationRows(int(deactivations.size()))
{
    for (const Row& row : activations)
        m_entries.append({row, true});
    for (const Row& row : deactivations)
        m_entries.append({row, false});
    std::stable_sort(m_entries.begin(), m_entries.end(), [&now](const Entry& a, const Entry& b) {
        return statusSortTime(a.row, now) > statusSortTime(b.row, now);
    });
}

void OverviewExportBuilder::add(const Entry& entry, const QDateTime& now)
{
    const Row& row = entry.row;
    const QJsonValue type = row.value(QStringLiteral("entity_type"));
    // The type is checked here because entityType would turn a value of another kind into text and
    // let it pass. A missing type is accepted and becomes a building.
    if (!statusIsMissing(type) && !type.isString())
        throw AppException(QStringLiteral("entity_type metin değil"));
    const qint64 elevators = statusExportCount(row, entry.activation ? "activated_elevator_count" : "elevator_count");
    const double amount = statusExportFee(row);
    // The PDF names the state the entity is in after the change, the workbook the kind of change.
    const QString status = m_pdf ? (entry.activation ? QStringLiteral("Aktif") : QStringLiteral("Pasif"))
                                 : (entry.activation ? QStringLiteral("Aktivasyon") : QStringLiteral("Deaktivasyon"));
    m_rows.append({statusExportDate(row, now), entityLabel(entityType(row)), status, exportBuildingCell(row),
                   text(row, "customer_name"), text(row, "technician_name"), statusExportLocation(row),
                   QString::number(elevators), m_pdf ? currency(amount) : workbookMoney(amount)});
    // The two kinds are summed apart because finish shows each total and also their difference.
    if (entry.activation) {
        m_activated += elevators;
        m_activationFees += amount;
    } else {
        m_deactivated += elevators;
        m_deactivationFees += amount;
    }
}

ExportDocument OverviewExportBuilder::finish(const Period& p, const QDate& today) const
{
    const auto money = [this](double amount) { return m_pdf ? currency(amount) : workbookMoney(amount); };
    const auto totalsRow = [&money](const QString& label, qint64 elevators, double fees) {
        QStringList row{label};
        // Six blanks between the label and the two sums place the elevators in the eighth column
        // and the fees in the ninth, under their headers.
        for (int i = 0; i < 6; ++i)
            row.append(QString());
        row.append(QString::number(elevators));
        row.append(money(fees));
        return row;
    };
    ExportDocument doc;
    doc.headers = exportHeaders(ExportKind::overview);
    doc.rows = m_rows;
    // The blank row that sets the totals apart has nine cells as well, so that each row is as wide
    // as the headers.
    doc.rows.append(QStringList(9, QString()));
    doc.rows.append(totalsRow(QStringLiteral("AKTİVASYON TOPLAMI"), m_activated, m_activationFees));
    doc.rows.append(totalsRow(QStringLiteral("DEAKTİVASYON TOPLAMI"), m_deactivated, m_deactivationFees));
    // Only the workbook gets a net row; the PDF states the net fee in its summary. With 5
    // elevators and 1000 activated against 2 and 1300 deactivated, the row shows 3 and ₺-300,00,
    // while the PDF line shows -₺300,00.
    if (!m_pdf)
        doc.rows.append(totalsRow(QStringLiteral("NET DEĞİŞİM"), m_activated - m_deactivated,
                                  m_activationFees - m_deactivationFees));
    doc.fileName = exportFileName(ExportKind::overview, p, today);
    if (m_pdf) {
        doc.title = exportTitle(ExportKind::overview, p);
        // The number of changes comes from the lists given to the constructor, but the elevators
        // and fees come from add. The figures agree only once each entry has been added exactly
        // once.
        doc.summary = {QStringLiteral("Aktivasyon: %1 işlem, %2 asansör, %3")
                           .arg(m_activationRows)
                           .arg(m_activated)
                           .arg(currency(m_activationFees)),
                       QStringLiteral("Deaktivasyon: %1 işlem, %2 asansör, %3")
                           .arg(m_deactivationRows)
                           .arg(m_deactivated)
                           .arg(currency(m_deactivationFees)),
                       QStringLiteral("Net Değişim: ") + currency(m_activationFees - m_deactivationFees)};
    }
    return doc;
}

} // namespace StatusChangeRules
