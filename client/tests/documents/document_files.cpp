/*
 * Turns finished documents back into values a test can compare. PDF bytes go into a temporary
 * folder and through a command-line tool started by run(), and the text, counts, sizes or words
 * are picked from its output; the folder is deleted on return, so the results never point into it.
 * Workbooks are unzipped, and their cells are joined with the shared strings and styles they refer
 * to by number. Small helpers script the save dialog, catch log lines and read or write files. A
 * tool or a write that fails throws, which fails the test.
 */
#include "documents/document_files.h"

#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <stdexcept>

namespace docs_test {

namespace {

// A program that can't be started makes waitForFinished() return false too, so a missing tool
// throws here with its command line in the message, as does one still running after 60 seconds.
QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                                  QString::fromUtf8(p.readAllStandardError()))
                                     .toStdString());
    return p.readAllStandardOutput();
}

// The caller owns the folder and must keep it until the tool has run. The file is closed on
// return, so its bytes are written out by then; the fixed name leaves room for one PDF per folder.
QString tempPdf(QTemporaryDir& dir, const QByteArray& pdf)
{
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        throw std::runtime_error("cannot write the PDF for reading back");
    return path;
}

// Page 3 gives "-f 3 -l 3"; 0 gives no arguments, which the tools take as the whole document.
QStringList pageArgs(int page)
{
    return page > 0 ? QStringList{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)}
                    : QStringList();
}

// A part the zip lacks comes back empty, just as an empty part does, so readXlsx() decides which
// parts it can't do without.
QByteArray zipEntry(unzFile zip, const char* name)
{
    if (unzLocateFile(zip, name, 0) != UNZ_OK)
        return {};
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return {};
    QByteArray out;
    char buffer[65536];
    int n;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    unzCloseCurrentFile(zip);
    return out;
}

// Row first, then column. For "AB12", A makes 1, B makes 1 * 26 + 2 = 28 and the rest is 12, so
// the result is {12, 28}. An empty reference gives {0, 0}.
std::pair<int, int> cellPosition(const QString& ref)
{
    int column = 0, i = 0;
    while (i < ref.size() && ref.at(i).isLetter())
        column = column * 26 + (ref.at(i++).unicode() - 'A' + 1);
    return {ref.mid(i).toInt(), column};
}

} // namespace

QString pdfText(const QByteArray& pdf, int page)
{
    QTemporaryDir dir;
    const QString path = tempPdf(dir, pdf);
    return pdfTextFile(path, page);
}

QString pdfTextFile(const QString& path, int page)
{
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), pageArgs(page) + QStringList{path, QStringLiteral("-")}));
}

int pdfPageCount(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {tempPdf(dir, pdf)}));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSizeF pdfPageSize(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {tempPdf(dir, pdf)}));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QStringList pdfFonts(const QByteArray& pdf)
{
    QTemporaryDir dir;
    QStringList lines = QString::fromUtf8(run(QStringLiteral("pdffonts"), {tempPdf(dir, pdf)})).split(QLatin1Char('\n'));
    // pdffonts starts with a title line and a line of dashes, which mid(2) drops; the filter drops
    // the empty piece after the last newline. A PDF without fonts so gives an empty list.
    return lines.mid(2).filter(QRegularExpression(QStringLiteral("\\S")));
}

QList<PdfWord> pdfWords(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QByteArray html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), tempPdf(dir, pdf), QStringLiteral("-")});
    QList<PdfWord> words;
    QXmlStreamReader xml(html);
    int page = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            // The coordinates are read before readElementText() below moves the reader off the
            // word's start tag.
            const double x1 = a.value(QLatin1String("xMin")).toDouble(), y1 = a.value(QLatin1String("yMin")).toDouble();
            const double x2 = a.value(QLatin1String("xMax")).toDouble(), y2 = a.value(QLatin1String("yMax")).toDouble();
            words.append({page, xml.readElementText(), QRectF(QPointF(x1, y1), QPointF(x2, y2))});
        }
    }
    return words;
}

QImage renderPage(const QByteArray& pdf, int page, int dpi, const QString& name)
{
    QTemporaryDir dir;
    const QString path = tempPdf(dir, pdf);
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // With -singlefile the tool writes exactly page.png; otherwise it would add a page number to
    // the name and the image below would not be found.
    run(QStringLiteral("pdftoppm"), pageArgs(page) + QStringList{QStringLiteral("-r"), QString::number(dpi),
                                                                  QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                                                  path, prefix});
    QImage image(prefix + QStringLiteral(".png"));
    const QString outDir = qEnvironmentVariable("QORIN_BUILD_DIR") + QStringLiteral("/test-output/documents");
    QDir().mkpath(outDir);
    image.save(outDir + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// The way back from cellPosition()'s column. The letters have no zero, hence the - 1: 28 gives 27
// % 26 = 1, "B", then 27 / 26 = 1, "A", so "AB"; 26 gives "Z" and ends. 0 gives an empty name.
QString columnName(int column)
{
    QString name;
    while (column > 0) {
        const int r = (column - 1) % 26;
        name.prepend(QChar('A' + r));
        column = (column - 1) / 26;
    }
    return name;
}

Xlsx readXlsx(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    {
        // The block closes the file, and so flushes it, before unzOpen64() opens the same path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the workbook for reading back");
    }
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        throw std::runtime_error("the workbook is not a zip file");
    const QByteArray workbook = zipEntry(zip, "xl/workbook.xml");
    const QByteArray shared = zipEntry(zip, "xl/sharedStrings.xml");
    const QByteArray styles = zipEntry(zip, "xl/styles.xml");
    const QByteArray sheet = zipEntry(zip, "xl/worksheets/sheet1.xml");
    unzClose(zip);
    if (workbook.isEmpty() || sheet.isEmpty())
        throw std::runtime_error("the workbook lacks its workbook or first sheet part");

    Xlsx out;
    for (QXmlStreamReader x(workbook); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet"))
            out.sheetNames.append(x.attributes().value(QLatin1String("name")).toString());

    QStringList strings;
    for (QXmlStreamReader x(shared); !shared.isEmpty() && !x.atEnd();) {
        x.readNext();
        // Cells name a shared string by its position, so each si adds an entry even when it has no
        // text. The runs of a rich text are joined into that entry: "Ab" and "c" make "Abc".
        if (x.isStartElement() && x.name() == QLatin1String("si"))
            strings.append(QString());
        else if (x.isStartElement() && x.name() == QLatin1String("t"))
            strings.last() += x.readElementText();
    }

    // styles: fonts (bold?) and cell formats (font id, horizontal alignment)
    QList<bool> fontBold;
    struct Xf {
        int font = 0;
        QString horizontal;
    };
    QList<Xf> xfs;
    {
        QXmlStreamReader x(styles);
        QString section;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                // Formats and fonts are also found by position: a cell's s picks an xf, whose
                // fontId picks a bold flag. The xf elements of cellStyleXfs are kept out, since
                // counting them would shift the numbers.
                if (n == QLatin1String("fonts") || n == QLatin1String("cellXfs") || n == QLatin1String("cellStyleXfs"))
                    section = n.toString();
                else if (n == QLatin1String("font") && section == QLatin1String("fonts"))
                    fontBold.append(false);
                else if (n == QLatin1String("b") && section == QLatin1String("fonts") && !fontBold.isEmpty())
                    fontBold.last() = true;
                else if (n == QLatin1String("xf") && section == QLatin1String("cellXfs"))
                    xfs.append({x.attributes().value(QLatin1String("fontId")).toInt(), QString()});
                else if (n == QLatin1String("alignment") && section == QLatin1String("cellXfs") && !xfs.isEmpty())
                    xfs.last().horizontal = x.attributes().value(QLatin1String("horizontal")).toString();
            } else if (x.isEndElement() && (x.name() == QLatin1String("fonts") || x.name() == QLatin1String("cellXfs"))) {
                // Differential formats further on can hold an alignment too; with the section
                // still set it would overwrite that of the last cell format.
                section.clear();
            }
        }
    }

    QXmlStreamReader x(sheet);
    QString ref;
    XlsxCell cell;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("col")) {
            const auto a = x.attributes();
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                out.columnWidths[c] = a.value(QLatin1String("width")).toDouble();
        } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
            const auto a = x.attributes();
            ref = a.value(QLatin1String("r")).toString();
            cell = XlsxCell();
            cell.type = a.value(QLatin1String("t")).toString();
            // A missing s reads as 0, the first format. A number beyond the list, as when there is
            // no styles part, leaves the cell plain.
            const int s = a.value(QLatin1String("s")).toInt();
            if (s < xfs.size()) {
                cell.bold = fontBold.value(xfs.at(s).font, false);
                cell.horizontal = xfs.at(s).horizontal;
            }
        } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
            const QString text = x.readElementText();
            // In a shared-string cell v holds an index, so "3" means strings.at(3). Otherwise the
            // text is the value itself, and the runs of an inline string add up.
            cell.value = cell.type == QLatin1String("s") && x.name() == QLatin1String("v") ? strings.value(text.toInt())
                                                                                             : cell.value + text;
        } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
            // Stored at the end tag, so a cell without a value is kept too and counts towards
            // maxRow and maxColumn.
            out.cells.insert(ref, cell);
            const auto [row, column] = cellPosition(ref);
            out.maxRow = std::max(out.maxRow, row);
            out.maxColumn = std::max(out.maxColumn, column);
        }
    }
    // A broken sheet ends the loop just as a finished one does; without this check half a sheet
    // would pass for a whole one.
    if (x.hasError())
        throw std::runtime_error(x.errorString().toStdString());
    return out;
}

QCoro::Task<std::optional<QString>> FakeSaveDialog::chooseSavePath(QString title, QString proposedName,
                                                                   QStringList extensions)
{
    // Noted before the failure, so a test can check the question either way. The throw is inside a
    // coroutine and reaches the caller when it awaits the task.
    asked.append({title, proposedName, extensions});
    if (fail)
        throw AppException(QStringLiteral("Kaydetme penceresi açılamadı"));
    co_return std::optional<QString>(answer); // a copy: g++ 12 moves from a co_returned member
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
    return path;
}

QStringList logLinesWhile(const std::function<void()>& action)
{
    QStringList lines;
    // The sink refers to the local list, so it is taken off on both ways out; otherwise a later
    // log line would be added to a list that is gone.
    Logger::setSink([&lines](const QString& line) { lines.append(line); });
    try {
        action();
    } catch (...) {
        Logger::setSink({});
        throw;
    }
    Logger::setSink({});
    return lines;
}

QString clientSourceDir() { return qEnvironmentVariable("QORIN_SOURCE_DIR") + QStringLiteral("/client"); }

} // namespace docs_test
