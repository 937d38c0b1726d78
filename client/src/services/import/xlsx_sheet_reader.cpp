/*
 * Reads the first sheet of an xlsx workbook into rows of QVariant values. The workbook part and
 * its relations lead to the sheet's part; shared strings and cell styles are loaded before it,
 * because cells refer to them by index. Cells are first gathered in a flat list and laid out in
 * rows once the last row is known. A damaged or oversized workbook ends in a ReadError whose kind
 * tells the cause, never in a partial sheet.
 */
#include "services/import/xlsx_sheet_reader.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <cmath>
#include <memory>

namespace XlsxSheetReader {

namespace {

using Kind = ReadError::Kind;

// Closes the archive when the owner goes out of scope, which also covers the exceptions thrown
// while parts are being read.
struct XlsxZipCloser {
    void operator()(void* zip) const
    {
        if (zip)
            unzClose(zip);
    }
};
using XlsxZip = std::unique_ptr<void, XlsxZipCloser>;

[[noreturn]] void xlsxFail(Kind kind, const QString& what) { throw ReadError(kind, what.toStdString()); }

// One unpacked part; none when the workbook has no part of that name.
std::optional<QByteArray> xlsxPart(unzFile zip, const QString& name)
{
    // The 2 asks minizip to ignore case, so a part stored as XL/Workbook.xml is found too.
    if (unzLocateFile(zip, name.toUtf8().constData(), 2) != UNZ_OK)
        return std::nullopt;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        xlsxFail(Kind::format, QStringLiteral("unreadable entry header of ") + name);
    // Turns away a part by its declared size before anything is unpacked.
    if (qint64(info.uncompressed_size) > kMaxPartBytes)
        xlsxFail(Kind::tooLarge, name);
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        xlsxFail(Kind::format, QStringLiteral("cannot open ") + name);
    QByteArray out;
    char buffer[65536];
    int n;
    // A positive count is data, 0 the end of the part and a negative one an error, which is
    // examined after the loop.
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        // the header's size is the writer's word only: count what really comes
        if (out.size() + n > kMaxPartBytes) {
            // The entry is closed by hand before the throw, as the owner of the archive handle
            // closes only the archive.
            unzCloseCurrentFile(zip);
            xlsxFail(Kind::tooLarge, name);
        }
        out.append(buffer, n);
    }
    // Closing a fully read entry is where minizip reports a checksum mismatch, so its result
    // counts as much as that of the reads.
    const int closed = unzCloseCurrentFile(zip);
    if (n < 0 || closed != UNZ_OK)
        xlsxFail(Kind::format, QStringLiteral("damaged data in ") + name);
    return out;
}

QByteArray xlsxRequiredPart(unzFile zip, const QString& name)
{
    std::optional<QByteArray> part = xlsxPart(zip, name);
    if (!part)
        xlsxFail(Kind::format, QStringLiteral("missing part ") + name);
    return *part;
}

// The XML reader does not throw: on an error atEnd() turns true and the loop simply stops. Without
// this check after a loop, a broken part would pass as a short one.
void xlsxCheck(const QXmlStreamReader& x, const QString& part)
{
    if (x.hasError())
        xlsxFail(Kind::format, QStringLiteral("bad XML in %1: %2").arg(part, x.errorString()));
}

// The first sheet's name and part, as the workbook and its relations name them.
std::pair<QString, QString> xlsxFirstSheet(unzFile zip)
{
    QXmlStreamReader w(xlsxRequiredPart(zip, QStringLiteral("xl/workbook.xml")));
    QString name, relation;
    bool found = false;
    while (!w.atEnd() && !found) {
        w.readNext();
        // The loop ends at the first sheet element, so the order in the workbook decides, and
        // later sheets are not looked at.
        if (w.isStartElement() && w.name() == u"sheet") {
            name = w.attributes().value(QStringLiteral("name")).toString();
            for (const QXmlStreamAttribute& a : w.attributes())
                if (a.name() == u"id")
                    relation = a.value().toString();
            found = true;
        }
    }
    xlsxCheck(w, QStringLiteral("xl/workbook.xml"));
    if (!found)
        xlsxFail(Kind::format, QStringLiteral("the workbook has no sheet"));
    QString target;
    if (std::optional<QByteArray> rels = xlsxPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader r(*rels);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"Relationship" &&
                r.attributes().value(QStringLiteral("Id")) == relation)
                target = r.attributes().value(QStringLiteral("Target")).toString();
        }
        xlsxCheck(r, QStringLiteral("xl/_rels/workbook.xml.rels"));
    }
    // Without a relations part or a matching entry, the customary name of the first sheet is
    // tried.
    if (target.isEmpty())
        return {name, QStringLiteral("xl/worksheets/sheet1.xml")};
    // A target with a leading slash counts from the archive's root, others from xl/:
    // "/xl/worksheets/a.xml" and "worksheets/a.xml" both become "xl/worksheets/a.xml".
    if (target.startsWith(QLatin1Char('/')))
        return {name, target.mid(1)};
    return {name, QStringLiteral("xl/") + target};
}

// Cells name a string by its position, so each si element adds one entry, even an empty one;
// skipping it would shift the strings after it. A workbook without this part gives an empty list.
QStringList xlsxSharedStrings(unzFile zip)
{
    QStringList out;
    std::optional<QByteArray> part = xlsxPart(zip, QStringLiteral("xl/sharedStrings.xml"));
    if (!part)
        return out;
    QXmlStreamReader x(*part);
    QString current;
    int depthInPhonetic = 0;
    bool inItem = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"si") {
                inItem = true;
                current.clear();
            } else if (x.name() == u"rPh") {
                ++depthInPhonetic;
            } else if (x.name() == u"t" && inItem && depthInPhonetic == 0) {
                // Formatted text is split into several t elements, which are joined: "Ab" and "cd"
                // give "Abcd". Phonetic hints inside rPh are left out. readElementText() also
                // consumes the closing tag.
                current += x.readElementText();
            }
        } else if (x.isEndElement()) {
            if (x.name() == u"si") {
                out.append(current);
                inItem = false;
            } else if (x.name() == u"rPh") {
                --depthInPhonetic;
            }
        }
    }
    xlsxCheck(x, QStringLiteral("xl/sharedStrings.xml"));
    return out;
}

enum class XlsxNumberFormat { plain, date, time };

// The position in the list is the style index that a cell carries in its s attribute. Only xf
// elements within cellXfs are counted, since the same element name also occurs in cellStyleXfs and
// would shift the indexes.
QList<XlsxNumberFormat> xlsxStyleFormats(unzFile zip)
{
    QList<XlsxNumberFormat> out;
    std::optional<QByteArray> part = xlsxPart(zip, QStringLiteral("xl/styles.xml"));
    if (!part)
        return out;
    QXmlStreamReader x(*part);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (x.isEndElement() && x.name() == u"cellXfs") {
            inCellXfs = false;
        } else if (inCellXfs && x.isStartElement() && x.name() == u"xf") {
            const int id = x.attributes().value(QStringLiteral("numFmtId")).toInt();
            // The numeric id alone decides, the format code is not read: 14 gives a date, 20 a
            // time, 2 a plain number.
            if ((id >= 14 && id <= 17) || id == 22 || id == 164)
                out.append(XlsxNumberFormat::date);
            else if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
                out.append(XlsxNumberFormat::time);
            else
                out.append(XlsxNumberFormat::plain);
        }
    }
    xlsxCheck(x, QStringLiteral("xl/styles.xml"));
    return out;
}

// Excel's serial day as a date-time text; none beyond any calendar a sheet holds.
std::optional<QString> xlsxSerialDateText(double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 3000000.0)
        return std::nullopt;
    // Day 0 is 30 December 1899, and the fraction is the time of day: 45000.5 gives
    // 2023-03-15T12:00:00.000. UTC keeps daylight saving changes from moving the time.
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
    const QDateTime at = epoch.addMSecs(qint64(std::llround(serial * 86400000.0)));
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Hours are not wrapped at 24, so durations survive: 0.75 gives 18:00:00 and 1.5 gives 36:00:00.
// Fractions are rounded to the nearest second.
std::optional<QString> xlsxSerialTimeText(double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 3000000.0)
        return std::nullopt;
    const qint64 seconds = std::llround(std::fabs(serial) * 86400.0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QVariant xlsxNumber(const QString& text, XlsxNumberFormat format)
{
    const QString t = text.trimmed();
    bool ok = false;
    QVariant value;
    // Text without a point or exponent is tried as an integer first, which keeps long numbers
    // exact: "42" stays an integer, "42.0" becomes a double. An integer too large for 64 bits
    // falls through to the double below.
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')) && !t.contains(QLatin1Char('E'))) {
        const qlonglong whole = t.toLongLong(&ok);
        if (ok)
            value = whole;
    }
    if (!ok) {
        const double real = t.toDouble(&ok);
        if (!ok || !std::isfinite(real))
            xlsxFail(Kind::format, QStringLiteral("a number cell holds ") + t.left(40));
        value = real;
    }
    const double serial = value.toDouble();
    // A serial outside the accepted range yields no text, and the cell keeps its plain number.
    if (format == XlsxNumberFormat::date)
        if (std::optional<QString> date = xlsxSerialDateText(serial))
            return *date;
    if (format == XlsxNumberFormat::time)
        if (std::optional<QString> time = xlsxSerialTimeText(serial))
            return *time;
    return value;
}

// The row counts from 1 as in the sheet, the column from 0; the layout step in readFirstSheet()
// relies on this difference.
struct XlsxCell {
    int row;
    int column;
    QVariant value;
};

} // namespace

// Splits a reference into a column from 0 and a row from 1: in "AB12" the letters give 1*26+2 =
// 28, so column 27, row 12. The outputs are written only on success.
bool parseReference(const QString& reference, int* column, int* row)
{
    int c = 0, r = 0, i = 0;
    const int n = int(reference.size());
    // isLetter() also accepts letters such as Ç, so the limit of 128 keeps the base-26 sum to A to
    // Z.
    while (i < n && reference[i].isLetter() && reference[i].unicode() < 128) {
        c = c * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
        // Tested after every letter, so a long run of letters stops before the sum can overflow;
        // the row digits below are bounded the same way.
        if (c > kMaxColumns)
            return false;
        ++i;
    }
    // Rejects a reference without letters, such as "12", and one without digits, such as "AB".
    if (i == 0 || i == n)
        return false;
    for (; i < n; ++i) {
        if (!reference[i].isDigit() || reference[i].unicode() >= 128)
            return false;
        r = r * 10 + (reference[i].unicode() - '0');
        if (r > 1048576)
            return false;
    }
    if (r < 1)
        return false;
    *column = c - 1;
    *row = r;
    return true;
}

// The result's rows can differ in length and may be shorter than columnCount, so a caller must
// check a row's size before indexing it.
Sheet readFirstSheet(const QString& path)
{
    XlsxZip zip(unzOpen64(QFile::encodeName(path).constData()));
    if (!zip)
        xlsxFail(Kind::notZip, QStringLiteral("Could not find End of Central Directory Record"));
    const auto [name, sheetPart] = xlsxFirstSheet(zip.get());
    const QStringList shared = xlsxSharedStrings(zip.get());
    const QList<XlsxNumberFormat> formats = xlsxStyleFormats(zip.get());

    QXmlStreamReader x(xlsxRequiredPart(zip.get(), sheetPart));
    QList<XlsxCell> cells;
    QHash<QString, QString> sharedFormulas; // si -> the master cell's formula
    int currentRow = 0, nextColumn = 0, lastRow = 0, columns = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"row") {
            const QStringView r = x.attributes().value(QStringLiteral("r"));
            // A row without a number follows the previous one.
            currentRow = r.isEmpty() ? currentRow + 1 : r.toInt();
            if (currentRow < 1)
                xlsxFail(Kind::format, QStringLiteral("bad row number"));
            nextColumn = 0;
            continue;
        }
        if (!x.isStartElement() || x.name() != u"c")
            continue;
        // Position used when the cell has no reference of its own: right after the cell before it,
        // so an unmarked cell after C5 is D5.
        int column = nextColumn, row = currentRow;
        const QString reference = x.attributes().value(QStringLiteral("r")).toString();
        if (!reference.isEmpty() && !parseReference(reference, &column, &row))
            xlsxFail(Kind::format, QStringLiteral("bad cell reference ") + reference.left(20));
        if (row < 1)
            row = 1;
        // parseReference() already bounds the columns it reads; this catches cells without a
        // reference that run on past the limit.
        if (column >= kMaxColumns)
            xlsxFail(Kind::format, QStringLiteral("column beyond the format's limit"));
        // Checked before the rows are allocated, so a single cell with a huge row number cannot
        // demand a huge list.
        if (row > kMaxRows)
            xlsxFail(Kind::tooLarge, QStringLiteral("rows"));
        nextColumn = column + 1;
        currentRow = row;
        const QString type = x.attributes().value(QStringLiteral("t")).toString();
        const int style = x.attributes().value(QStringLiteral("s")).toInt();
        QString valueText, inlineText, formula;
        bool hasValue = false, hasFormula = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.name() == u"c")
                break;
            if (!x.isStartElement())
                continue;
            if (x.name() == u"v") {
                valueText = x.readElementText();
                hasValue = true;
            } else if (x.name() == u"f") {
                const QString si = x.attributes().value(QStringLiteral("si")).toString();
                const bool isShared = x.attributes().value(QStringLiteral("t")) == u"shared";
                formula = x.readElementText();
                // The first cell of a shared formula carries its text and the others only the si
                // key. Those get the stored text as it stands, or an empty one if no master came
                // before them.
                if (isShared && !si.isEmpty()) {
                    if (!formula.isEmpty())
                        sharedFormulas.insert(si, formula);
                    else
                        formula = sharedFormulas.value(si);
                }
                hasFormula = true;
            } else if (x.name() == u"t") {
                inlineText += x.readElementText();
            }
        }
        xlsxCheck(x, sheetPart);
        QVariant value;
        // A formula takes precedence over the stored result: a cell with formula A1*2 and value 10
        // yields the text A1*2.
        if (hasFormula) {
            value = formula;
        } else if (type == u"inlineStr") {
            value = inlineText;
        } else if (!hasValue) {
            continue;
        } else if (type == u"s") {
            bool ok = false;
            const int index = valueText.trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= shared.size())
                xlsxFail(Kind::format, QStringLiteral("shared string index out of range"));
            value = shared[index];
        } else if (type == u"b") {
            value = valueText.trimmed() == u"1" ? QStringLiteral("true") : QStringLiteral("false");
        } else if (type == u"str" || type == u"e" || type == u"d") {
            value = valueText;
        } else {
            if (valueText.trimmed().isEmpty())
                continue;
            // A missing s attribute reads as style 0, and an index without an entry counts as
            // plain.
            value = xlsxNumber(valueText, formats.value(style, XlsxNumberFormat::plain));
        }
        // Empty texts are dropped before they are counted, so blank cells at the edge do not widen
        // or lengthen the sheet.
        if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
            continue;
        if (cells.size() >= kMaxCells)
            xlsxFail(Kind::tooLarge, QStringLiteral("cells"));
        cells.append({row, column, value});
        lastRow = std::max(lastRow, row);
        columns = std::max(columns, column + 1);
    }
    // The check within the loop reaches only to the end of a cell; this one covers errors after
    // the last cell.
    xlsxCheck(x, sheetPart);

    Sheet sheet;
    sheet.name = name;
    sheet.columnCount = columns;
    // Rows without cells stay as empty lists, so list positions still match the sheet's row
    // numbers less one.
    sheet.rows.resize(lastRow);
    for (XlsxCell& c : cells) {
        QList<QVariant>& row = sheet.rows[c.row - 1];
        // A row grows only to its last cell: with C2 as the only cell, the second row has three
        // entries, the first two invalid, and the first row is empty. If a position occurs twice,
        // the later cell wins.
        if (row.size() <= c.column)
            row.resize(c.column + 1);
        row[c.column] = std::move(c.value);
    }
    return sheet;
}

} // namespace XlsxSheetReader
