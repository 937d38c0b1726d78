#pragma once

#include "services/interfaces/i_entity_status_service.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the status-change dashboard, its exports and the detail screen read
// of a status-change row (a map as the procedures or a finalized snapshot
// return it) and of a month's counts. Every reader tolerates a missing key.
namespace StatusChangeRules {

using Row = QJsonObject;
using Rows = QList<QJsonObject>;

// ---------------------------------------------------------------- entity

// `entity_type` as text; "building" when missing.
QString entityType(const Row& row);
// "Müşteri", "Bina", "Blok", "Asansör"; any other text unchanged.
QString entityLabel(const QString& type);
// The icon of the type; a generic device for an unknown one.
QString entityIcon(const QString& type);
// Building rows: `building_name`, else `entity_name`; other rows the other
// way round; `fallback` when both are missing.
QString displayName(const Row& row, const QString& fallback = QStringLiteral("Bilinmeyen"));
// A text value, `fallback` when missing or empty-null.
QString text(const Row& row, const char* key, const QString& fallback = {});
// "<province> / <district>", each part `missing` when absent.
QString location(const Row& row, const QString& missing = QStringLiteral("-"));

// ------------------------------------------------------------------ time

// `changed_at` parsed as ISO-8601 (a zone or offset gives UTC, none local
// time); a missing value is `now`; none when it is no time stamp.
std::optional<QDateTime> changedAt(const Row& row, const QDateTime& now);
// "dd/MM/yyyy HH:mm" of the time as parsed; an unreadable value as its text.
QString shownTime(const Row& row, const QDateTime& now);

// ----------------------------------------------------------------- money

// `fee` as a real; 0 when missing or not a number.
double fee(const Row& row);
double feeTotal(const Rows& rows);
// "₺1250.00": two decimals, a point, no grouping ("₺-300.00").
QString plainMoney(double amount);
// "₺1.250,00" in the Turkish currency format ("-₺250,00").
QString currency(double amount);
// The workbooks' form: the sign, then the number formatted without it ("₺-250,00").
QString workbookMoney(double amount);

// ----------------------------------------------------------------- counts

int count(const EntityStatusCounts& counts, const QString& key);
// Elevators of a row in the desktop tables: 1 for an elevator row; else the
// activation's `activated_elevator_count` (then `elevator_count`) or the
// deactivation's `elevator_count` (then `activated_elevator_count`); else 0.
int elevatorCountForEntity(const Row& row, bool activation);
// Four zero counts, for sums.
EntityStatusCounts zeroCounts();
void addCounts(EntityStatusCounts& total, const EntityStatusCounts& month);

// ------------------------------------------------------- recent changes

// Copies of the activations, then the deactivations, with `type` and the
// display name in `entity_name` (and `is_active` when `markActive`), newest
// first, cut to `limit`. An unreadable time logs a line and compares equal.
Rows recentChanges(const Rows& activations, const Rows& deactivations, int limit, bool markActive,
                   const QDateTime& now);

// ---------------------------------------------------------------- period

struct Period {
    int year = 0;
    int month = 1;
    bool yearly = false;
};
// A change the period controls may make; none at a limit.
std::optional<Period> previousMonth(const Period& p, const QDateTime& firstChange);
std::optional<Period> nextMonth(const Period& p, const QDate& today);
std::optional<Period> previousYear(const Period& p, const QDateTime& firstChange);
std::optional<Period> nextYear(const Period& p, const QDate& today);
// The months a load asks, in order: one, or every month of the year up to
// today's month when the year is today's.
QList<int> monthsToLoad(const Period& p, const QDate& today);

// "Ocak" … "Aralık".
QString monthName(int month);
// "2025" in the yearly view, "Mart 2025" otherwise (exports, desktop titles).
QString periodText(const Period& p);
// "MMM" of the locale tr_TR ("Mar").
QString shortMonthName(int month);

// --------------------------------------------------------------- exports

// One export's document: the headers, the rows (totals last), and for a PDF
// its title and footer lines. The cell builders throw on a value of the
// wrong kind (a count that is no whole number, a change time that is no
// time stamp, a fee that is no number, a name that is no text).
struct ExportDocument {
    QStringList headers;
    QList<QStringList> rows;
    QString title;
    QStringList summary;
    QString fileName;
};

enum class ExportKind { activations, deactivations, overview };

QStringList exportHeaders(ExportKind kind);
// The building cell: the building name; for an elevator row "<building> - <elevator>".
QString exportBuildingCell(const Row& row);
// The progress text of a row: "İşleniyor: <building or Bilinmeyen>".
QString exportProgressText(const Row& row);
// The file name without extension: "<period>_<what>_<dd_MM_yyyy>".
QString exportFileName(ExportKind kind, const Period& p, const QDate& today);
QString exportTitle(ExportKind kind, const Period& p);

// Builds a list export row by row, so the caller can report and cancel.
class ListExportBuilder {
public:
    ListExportBuilder(bool deactivations, bool pdf) : m_deactivations(deactivations), m_pdf(pdf) {}
    void add(const Row& row, const QDateTime& now);
    ExportDocument finish(const Period& p, const QDate& today) const;

private:
    bool m_deactivations;
    bool m_pdf;
    QList<QStringList> m_rows;
    qint64 m_elevators = 0;
    double m_fees = 0;
};

// The overview: both lists, newest first (unreadable times sort as now).
class OverviewExportBuilder {
public:
    OverviewExportBuilder(const Rows& activations, const Rows& deactivations, bool pdf, const QDateTime& now);
    // The sorted rows with their kind, in export order.
    struct Entry {
        Row row;
        bool activation = false;
    };
    const QList<Entry>& entries() const { return m_entries; }
    void add(const Entry& entry, const QDateTime& now);
    ExportDocument finish(const Period& p, const QDate& today) const;

private:
    bool m_pdf;
    int m_activationRows = 0;
    int m_deactivationRows = 0;
    QList<Entry> m_entries;
    QList<QStringList> m_rows;
    qint64 m_activated = 0;
    qint64 m_deactivated = 0;
    double m_activationFees = 0;
    double m_deactivationFees = 0;
};

} // namespace StatusChangeRules
