#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <stdexcept>

// Reads the first sheet of an .xlsx workbook (a ZIP of XML parts) with the
// system minizip and QXmlStreamReader, never through a spreadsheet program.
// Each cell comes as the import reads it: empty (an invalid QVariant), a whole
// number (qlonglong), a real number (double) or a text. Formula cells give the
// formula's own text, booleans "true" / "false", numbers in a date format an
// ISO-8601 date-time text and numbers in a time format "HH:mm:ss".
namespace XlsxSheetReader {

// Why a workbook could not be read; what() is a short English diagnosis kept
// for the log. The kind decides the user's message.
class ReadError : public std::runtime_error {
public:
    enum class Kind {
        notZip,      // no ZIP container (truncated, another format)
        format,      // a missing or unreadable part
        tooLarge,    // a part beyond the reader's limits
    };
    ReadError(Kind kind, const std::string& what) : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

struct Sheet {
    QString name;
    // rows[r][c]: row r + 1 of the sheet, column c + 1; rows run to the last
    // row with a value, each row as wide as the widest row.
    QList<QList<QVariant>> rows;
    int columnCount = 0;
};

// The limits that keep a hostile file from exhausting memory.
inline constexpr qint64 kMaxPartBytes = 64ll * 1024 * 1024; // one unpacked XML part
inline constexpr int kMaxRows = 100000;
inline constexpr int kMaxColumns = 16384; // XFD, the format's own limit
inline constexpr qint64 kMaxCells = 2000000;

// Throws ReadError.
Sheet readFirstSheet(const QString& path);

// Column index from 0 of a cell reference ("AB12" -> 27), row from 1; false
// for a malformed reference.
bool parseReference(const QString& reference, int* column, int* row);

} // namespace XlsxSheetReader
