/*
 * Unpacks an .xlsx file with minizip and turns its XML parts into plain structures the tests can
 * query. read() drives the work: it loads the shared strings and styles first, takes the sheet
 * names from the workbook part, then walks each sheet's XML. Cells store text already resolved but
 * keep their style as an index, which Workbook::style() looks up later. The XML is read in one
 * forward pass, so the parsers remember in local variables which element they are inside.
 */
#include "xlsx_reader.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <stdexcept>

namespace xlsx {

namespace {

// Returns an empty array when the archive has no such part, which callers treat as a part without
// content; a part that is there but cannot be opened throws. The archive stays open and belongs to
// read().
QByteArray entry(unzFile zip, const char* name)
{
    if (unzLocateFile(zip, name, 0) != UNZ_OK)
        return {};
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        throw std::runtime_error(std::string("cannot open ") + name);
    QByteArray out;
    char buffer[16384];
    int n;
    // A part can be larger than the buffer, so it is collected piece by piece until a read returns
    // no more bytes.
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    unzCloseCurrentFile(zip);
    return out;
}

QString rgb(const QXmlStreamReader& x)
{
    const QString v = x.attributes().value("rgb").toString();
    // Colours are stored with the alpha byte first: "FF4F81BD" becomes "4F81BD". A colour given
    // without an rgb attribute comes out empty.
    return v.size() == 8 ? v.mid(2).toUpper() : v.toUpper();
}

// Gathers fonts, fills and borders into lists first, then lets each xf of cellXfs pick from them
// by index. This works in one pass because the format places those lists before cellXfs. The
// result keeps the order of cellXfs, since a cell's style number is a position in it.
QList<CellStyle> readStyles(const QByteArray& xml)
{
    struct Font { bool bold = false; double size = 11; QString colour; };
    struct Border { QString style, colour; };
    QList<Font> fonts;
    QList<QString> fills;
    QList<Border> borders;
    QHash<int, QString> numberFormats; // the workbook's own, by id
    QList<CellStyle> styles;
    QXmlStreamReader x(xml);
    // The same element names occur in several places: color in fonts and borders, xf in
    // cellStyleXfs and cellXfs. The enclosing section decides what they mean; xf entries of
    // cellStyleXfs must not be added or the style numbers would shift.
    QString section;
    // A border has a colour for each side; this flag keeps those of the other sides from
    // overwriting the left one.
    bool inLeft = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto n = x.name();
            if (n == u"fonts" || n == u"fills" || n == u"borders" || n == u"cellXfs" || n == u"cellStyleXfs")
                section = n.toString();
            else if (n == u"numFmt")
                numberFormats.insert(x.attributes().value("numFmtId").toInt(), x.attributes().value("formatCode").toString());
            else if (section == "fonts" && n == u"font")
                fonts.append(Font{});
            else if (section == "fonts" && n == u"b")
                fonts.last().bold = true;
            else if (section == "fonts" && n == u"sz")
                fonts.last().size = x.attributes().value("val").toDouble();
            else if (section == "fonts" && n == u"color")
                fonts.last().colour = rgb(x);
            else if (section == "fills" && n == u"fill")
                fills.append(QString());
            else if (section == "fills" && n == u"fgColor")
                fills.last() = rgb(x);
            else if (section == "borders" && n == u"border")
                borders.append(Border{});
            else if (section == "borders" && n == u"left") {
                borders.last().style = x.attributes().value("style").toString();
                inLeft = true;
            } else if (section == "borders" && n == u"color" && inLeft)
                borders.last().colour = rgb(x);
            else if (section == "cellXfs" && n == u"xf") {
                CellStyle s;
                const int font = x.attributes().value("fontId").toInt();
                const int fill = x.attributes().value("fillId").toInt();
                const int border = x.attributes().value("borderId").toInt();
                // Built-in formats have an id but no numFmt element, so the lookup gives an empty
                // string for them.
                s.numberFormat = numberFormats.value(x.attributes().value("numFmtId").toInt());
                // An index beyond the list leaves the defaults of CellStyle in place.
                if (font < fonts.size()) {
                    s.bold = fonts[font].bold;
                    s.size = fonts[font].size;
                    s.fontColour = fonts[font].colour;
                }
                if (fill < fills.size())
                    s.background = fills[fill];
                if (border < borders.size()) {
                    s.border = borders[border].style;
                    s.borderColour = borders[border].colour;
                }
                styles.append(s);
            } else if (section == "cellXfs" && n == u"alignment") {
                // alignment is a child of xf, so the style it belongs to is the one just appended.
                styles.last().horizontal = x.attributes().value("horizontal").toString();
                styles.last().vertical = x.attributes().value("vertical").toString();
            }
        } else if (x.isEndElement()) {
            // Also reached for an empty <left/>, as the reader reports an end for it too.
            if (x.name() == u"left")
                inLeft = false;
            const auto n = x.name();
            if (n == u"fonts" || n == u"fills" || n == u"borders" || n == u"cellXfs" || n == u"cellStyleXfs")
                section.clear();
        }
    }
    return styles;
}

QStringList readShared(const QByteArray& xml)
{
    QStringList out;
    QXmlStreamReader x(xml);
    QString current;
    bool inSi = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"si") {
            inSi = true;
            current.clear();
        } else if (x.isStartElement() && x.name() == u"t" && inSi) {
            // Text with mixed formatting is split into several t elements, which are joined into
            // one string.
            current += x.readElementText();
        } else if (x.isEndElement() && x.name() == u"si") {
            // Appended even when empty, because cells refer to strings by position.
            out.append(current);
            inSi = false;
        }
    }
    return out;
}

} // namespace

std::optional<Cell> Sheet::at(const QString& ref) const
{
    auto it = cells.find(ref);
    if (it == cells.end())
        return std::nullopt;
    return *it;
}

QString Sheet::text(const QString& ref) const
{
    const std::optional<Cell> c = at(ref);
    if (!c)
        return {};
    // Fifteen digits without trailing zeros: 10000 reads "10000" and 420.5 reads "420.5", whatever
    // format the cell displays.
    return c->number ? QString::number(c->value, 'g', 15) : c->text;
}

// Takes the row from the digits that end a reference, "AB12" giving 12. Gaps count: cells in rows
// 3 and 5 alone give 5. A sheet without cells gives 0.
int Sheet::rowCount() const
{
    int rows = 0;
    static const QRegularExpression digits("\\d+$");
    for (auto it = cells.begin(); it != cells.end(); ++it)
        rows = std::max(rows, digits.match(it.key()).captured().toInt());
    return rows;
}

QStringList Workbook::sheetNames() const
{
    QStringList out;
    for (const Sheet& s : sheets)
        out.append(s.name);
    return out;
}

// The name must match exactly, case included. The reference points into this workbook, so the
// workbook has to outlive it.
const Sheet& Workbook::sheet(const QString& name) const
{
    for (const Sheet& s : sheets)
        if (s.name == name)
            return s;
    throw std::runtime_error("no sheet " + name.toStdString());
}

CellStyle Workbook::style(const QString& sheetName, const QString& ref) const
{
    const std::optional<Cell> c = sheet(sheetName).at(ref);
    // A missing cell gives the default style, so compare against a value that differs from the
    // defaults to prove the cell is there.
    if (!c || c->styleIndex >= styles.size())
        return {};
    return styles[c->styleIndex];
}

Workbook read(const QString& path)
{
    unzFile zip = unzOpen64(path.toLocal8Bit().constData());
    if (!zip)
        throw std::runtime_error("not a zip file: " + path.toStdString());
    Workbook book;
    // Needed before the sheets, whose text cells hold just a position in this list.
    const QStringList shared = readShared(entry(zip, "xl/sharedStrings.xml"));
    book.styles = readStyles(entry(zip, "xl/styles.xml"));

    QXmlStreamReader w(entry(zip, "xl/workbook.xml"));
    while (!w.atEnd()) {
        w.readNext();
        if (w.isStartElement() && w.name() == u"sheet")
            book.sheets.append(Sheet{w.attributes().value("name").toString(), {}, {}});
    }
    // The first listed sheet is read from sheet1.xml, the second from sheet2.xml: names and
    // contents are matched by position alone.
    for (int i = 0; i < book.sheets.size(); ++i) {
        Sheet& sheet = book.sheets[i];
        QXmlStreamReader x(entry(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1).toUtf8().constData()));
        QString ref, type;
        Cell cell;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"col") {
                // One col element can cover a range, counted from 1: min 1 and max 3 fill the keys
                // 0, 1 and 2.
                const int min = x.attributes().value("min").toInt();
                const int max = x.attributes().value("max").toInt();
                for (int c = min; c <= max; ++c)
                    sheet.widths.insert(c - 1, x.attributes().value("width").toDouble());
            } else if (x.isStartElement() && x.name() == u"c") {
                ref = x.attributes().value("r").toString();
                type = x.attributes().value("t").toString();
                cell = Cell{};
                cell.styleIndex = x.attributes().value("s").toInt();
                // Stored before a value is seen, so a cell with a style but no content can still
                // be found; the value replaces this entry later.
                sheet.cells.insert(ref, cell);
            } else if (x.isStartElement() && x.name() == u"v") {
                const QString v = x.readElementText();
                if (type == "s") {
                    cell.text = shared.value(v.toInt());
                } else if (type == "str" || type == "inlineStr") {
                    cell.text = v;
                } else {
                    // Numbers usually carry no type attribute, so whatever is not one of the text
                    // types above is read as a number.
                    cell.number = true;
                    cell.value = v.toDouble();
                }
                sheet.cells.insert(ref, cell);
            } else if (x.isStartElement() && x.name() == u"t" && type == "inlineStr") {
                // Inline text sits in a t element inside the cell instead of a v.
                cell.text = x.readElementText();
                sheet.cells.insert(ref, cell);
            }
        }
    }
    unzClose(zip);
    return book;
}

} // namespace xlsx
