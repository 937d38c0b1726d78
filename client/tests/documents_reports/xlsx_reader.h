#pragma once

// Reads back what the tests need of an .xlsx file: sheet names in order,
// cell values with their kind, and the style of a cell. Uses the system
// minizip, the same library the writer links.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace xlsx {

struct CellStyle {
    bool bold = false;
    double size = 11;
    QString fontColour;   // "FFFFFF", empty when none
    QString background;   // "F2F2F2", empty when none
    QString border;       // style of the left border: "thin", "medium", empty
    QString borderColour; // "CCCCCC", empty when none or automatic
    QString horizontal;   // "left", "center", empty
    QString vertical;
    QString numberFormat; // a custom number format's code ("\"₺\"#,##0.00"), empty for a built-in one
};

struct Cell {
    bool number = false;
    double value = 0;
    QString text;
    int styleIndex = 0;
};

struct Sheet {
    QString name;
    QHash<QString, Cell> cells; // by reference, "A1"
    QHash<int, double> widths;  // column index from 0
    std::optional<Cell> at(const QString& ref) const;
    QString text(const QString& ref) const; // number cells as their shortest text
    int rowCount() const;                    // highest row used
};

struct Workbook {
    QList<Sheet> sheets;
    QList<CellStyle> styles;
    QStringList sheetNames() const;
    const Sheet& sheet(const QString& name) const;
    CellStyle style(const QString& sheet, const QString& ref) const;
};

// Throws std::runtime_error when the file cannot be read.
Workbook read(const QString& path);

} // namespace xlsx
