#pragma once

// Workbooks for the import tests: real .xlsx files written with
// libxlsxwriter (the program's own writer: shared strings, styles, formulas,
// date formats), and raw ZIP containers written with minizip for the damaged
// and hostile cases.

#include "models/import_models.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace import_test {

struct Cell {
    enum class Kind { empty, text, number, date, time, formula, boolean };
    Kind kind = Kind::empty;
    QVariant value;
    static Cell text(const QString& t) { return {Kind::text, t}; }
    static Cell number(double d) { return {Kind::number, d}; }
    static Cell date(double serial) { return {Kind::date, serial}; }
    static Cell time(double serial) { return {Kind::time, serial}; }
    static Cell formula(const QString& f) { return {Kind::formula, f}; }
    static Cell boolean(bool b) { return {Kind::boolean, b}; }
};

// The program's province list (beside the program; here in the sources).
inline QString importCityFile()
{
    return qEnvironmentVariable("QORIN_SOURCE_DIR") + QStringLiteral("/client/assets/data/turkey_cities.json");
}

// One data row by header; columns not named stay empty.
using Row = QMap<QString, Cell>;

// A clean single-elevator row for the technician `technician`, distinct by `n`.
Row cleanRow(int n, const QString& technician);

// Writes the header row `headers` (the template's 31 by default) and the rows.
void writeWorkbook(const QString& path, const QList<Row>& rows, QStringList headers = {},
                   const QString& sheetName = QStringLiteral("Sayfa1"));

// A ZIP of the given parts, stored (no compression) or deflated.
void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& parts, bool deflate = true);

// The minimal parts of a one-sheet workbook around a sheet XML.
QList<std::pair<QString, QByteArray>> minimalParts(const QByteArray& sheetXml, const QByteArray& sharedStrings = {});

} // namespace import_test
