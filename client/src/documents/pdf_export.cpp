/*
 * Builds landscape A4 PDFs holding one text table and writes them to a chosen path, the Downloads
 * folder or a folder of numbered parts. The export methods load the fonts and call
 * composeLandscape, whose work is done in composeOne: it measures title and footer, has
 * LandscapeTable lay out and paginate the rows in the space between, then draws page by page.
 * Because layout is finished before drawing, the first footer can already state the page count.
 * The contact address is shared by the whole program. Exceptions raised while composing or saving
 * are logged and returned as a failed ExportOutcome.
 */
#include "documents/pdf_export.h"

#include "documents/excel_export.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QBuffer>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

const QColor kGrid(158, 158, 158);
const QColor kHeaderFill(224, 224, 224);
constexpr double kGridWidth = 0.5;
// Applies to the left and the right, so a column's text is wrapped to its width minus 8 points.
constexpr double kPadX = 4;
// Row heights, splitPoint and drawPage all count line positions from this padding (kCellPadY for
// body rows), so they must use the same value or lines would be cut in the wrong place.
constexpr double kHeaderPadY = 6;
constexpr double kCellPadY = 4;
constexpr double kFooterGap = 5;
constexpr double kFooterSplit = 8; // between the footer's two parts
constexpr double kRightLineGap = 2;

const QString kProgramLine = QStringLiteral("QORIN Asansör Bakım ve Takip Uygulaması");

// Holds the one address that every footer prints. It starts as the default on first use, and
// setContactEmail writes through the returned reference.
QString& contactEmailValue()
{
    static QString email = PdfExport::defaultContactEmail();
    return email;
}

// Maps a column index to its share of the width left over by the other columns. Columns from index
// 12 on have no entry and are sized by their text.
const QMap<int, double>& defaultWidths()
{
    static const QMap<int, double> widths{{0, 1.5}, {1, 0.7}, {2, 1.3}, {3, 0.7},  {4, 1.0},  {5, 0.4},
                                          {6, 0.5}, {7, 0.5}, {8, 1.5}, {9, 0.7}, {10, 1.0}, {11, 0.7}};
    return widths;
}

QString pageText(int page, int pages)
{
    return QStringLiteral("PDF (%1/%2)").arg(page).arg(pages);
}

// The lines and the page text become one string: "A" and "B" on page 1 of 3 give "A | B | PDF
// (1/3)".
QString footerLeftText(const QStringList& lines, int page, int pages)
{
    QStringList parts = lines;
    parts.append(pageText(page, pages));
    return parts.join(QStringLiteral(" | "));
}

// Measurements for one footer: wrapped text on the left, two single lines on the right.
// footerHeight and drawFooter both get theirs from layoutFooter, so the reserved and the drawn
// size follow the same rules.
struct FooterLayout {
    WrappedText left;
    double leftWidth = 0;
    double rightWidth = 0;
    double rightLineHeight = 0;
    double height = 0;
};

FooterLayout layoutFooter(PdfCanvas& canvas, const PdfExport::Fonts& fonts, const QString& leftText, double width)
{
    FooterLayout f;
    const QFont font = PdfCanvas::font(fonts.regular, 7);
    f.rightWidth = std::max(canvas.textWidth(font, kProgramLine), canvas.textWidth(font, PdfExport::contactEmail()));
    // The left part takes what the right one leaves, but at least a third of the width, so a long
    // contact address cannot squeeze it to nothing.
    f.leftWidth = std::max(width - f.rightWidth - kFooterSplit, width / 3);
    f.left = canvas.wrap(font, leftText, f.leftWidth);
    f.rightLineHeight = canvas.lineHeight(font);
    // The taller side sets the height; the right side always counts as two lines and the gap
    // between them.
    f.height = std::max(f.left.height(), 2 * f.rightLineHeight + kRightLineGap);
    return f;
}

// Time passes in the user's program while a big file is composed; the
// composer gives nothing back to the event loop (documents are built in one go).
QByteArray composeOne(const PdfExport::Rows& rows, const QStringList& footerLines, const QStringList& headers,
                      const QString& title, const std::optional<PdfExport::ColumnWidths>& widths,
                      const PdfExport::Fonts& fonts, const PdfExport::Alignments& alignments)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The canvas lives in its own block, so it is gone before bytes is returned and nothing
        // more can be written to the buffer.
        PdfCanvas canvas(&buffer, QPageLayout::Landscape, title);
        const QSizeF page = canvas.pageSize();
        const double m = PdfExport::kMargin;
        const QRectF content(m, m, page.width() - 2 * m, page.height() - 2 * m);
        const double headerH = PdfExport::headerHeight(canvas, fonts, title, content.width());
        const double footerH = PdfExport::footerHeight(canvas, fonts, footerLines, content.width());
        // The table gets what title and footer leave of the content area, less 5 points of air
        // above the footer.
        const double bodyH = content.height() - headerH - footerH - kFooterGap;
        // A long title or many footer lines can use up the page. Without this check the table
        // would be paginated into almost no height.
        if (bodyH <= 20)
            throw AppException(QStringLiteral("Sayfa başlığı ve alt bilgisi sayfaya sığmıyor"));

        LandscapeTable table(canvas, fonts, headers, rows, widths, alignments, content.width());
        // Both heights are equal because each page repeats the title and reserves the same footer
        // space.
        const QList<LandscapeTable::Page> pages = table.paginate(bodyH, bodyH);
        const int count = int(pages.size());
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                canvas.newPage();
            PdfExport::drawHeader(canvas, fonts, title, content);
            table.drawPage(pages.at(i), QPointF(content.left(), content.top() + headerH));
            PdfExport::drawFooter(canvas, fonts, i + 1, count, footerLines, content);
        }
        canvas.finish();
    }
    return bytes;
}

} // namespace

QString PdfExport::loadFont() { return DocumentFonts::load(QStringLiteral("assets/fonts/Roboto-Regular.ttf")); }

QString PdfExport::loadFontBold() { return DocumentFonts::load(QStringLiteral("assets/fonts/Roboto-Bold.ttf")); }

// Callers load the fonts inside their try block, so an exception from loading also ends as a
// failed outcome.
PdfExport::Fonts PdfExport::loadFonts()
{
    Fonts fonts;
    fonts.regular = loadFont();
    fonts.bold = loadFontBold();
    return fonts;
}

QString PdfExport::defaultContactEmail() { return QStringLiteral("iletisim@qorinasansor.com.tr"); }

QString PdfExport::contactEmail() { return contactEmailValue(); }

void PdfExport::setContactEmail(const QString& email)
{
    // A blank address restores the default, so the footer's contact line is never set to blank
    // from here.
    contactEmailValue() = email.trimmed().isEmpty() ? defaultContactEmail() : email.trimmed();
}

QString PdfExport::sanitizeFileName(const QString& name) { return export_files::sanitizeFileName(name); }

double PdfExport::headerHeight(PdfCanvas& canvas, const Fonts& fonts, const QString& title, double width)
{
    // The extra 10 points are the gap between the title and the table; drawHeader does not use
    // them.
    return canvas.wrap(PdfCanvas::font(fonts.bold, 14, true), title, width).height() + 10;
}

void PdfExport::drawHeader(PdfCanvas& canvas, const Fonts& fonts, const QString& title, const QRectF& area)
{
    const QFont font = PdfCanvas::font(fonts.bold, 14, true);
    // Same font and width as in headerHeight, so the title breaks into the same lines that were
    // reserved for it.
    const WrappedText text = canvas.wrap(font, title, area.width());
    canvas.drawLines(QRectF(area.left(), area.top(), area.width(), text.height()), Qt::AlignHCenter, font,
                     Qt::black, text);
}

// The page count is not known yet, since it depends on this very height. Five-digit page numbers
// stand in for the real ones, so that shorter numbers do not need more room than was reserved.
double PdfExport::footerHeight(PdfCanvas& canvas, const Fonts& fonts, const QStringList& footerLines, double width)
{
    return layoutFooter(canvas, fonts, footerLeftText(footerLines, 99999, 99999), width).height;
}

void PdfExport::drawFooter(PdfCanvas& canvas, const Fonts& fonts, int page, int pages,
                           const QStringList& footerLines, const QRectF& area)
{
    const FooterLayout f = layoutFooter(canvas, fonts, footerLeftText(footerLines, page, pages), area.width());
    const QFont font = PdfCanvas::font(fonts.regular, 7);
    // The footer is anchored to the bottom of the area. If the real text needs fewer lines than
    // were reserved, the spare room ends up above it.
    const double top = area.bottom() - f.height;
    // The lower of the two sides is centred against the taller one; here the left, below the
    // right.
    canvas.drawLines(QRectF(area.left(), top + (f.height - f.left.height()) / 2, f.leftWidth, f.left.height()),
                     Qt::AlignLeft, font, Qt::black, f.left);
    const double rightH = 2 * f.rightLineHeight + kRightLineGap;
    const double rightTop = top + (f.height - rightH) / 2;
    const double rightLeft = area.right() - f.rightWidth;
    canvas.drawText(QRectF(rightLeft, rightTop, f.rightWidth, f.rightLineHeight), Qt::AlignRight | Qt::AlignVCenter,
                    font, Qt::black, kProgramLine);
    canvas.drawText(QRectF(rightLeft, rightTop + f.rightLineHeight + kRightLineGap, f.rightWidth, f.rightLineHeight),
                    Qt::AlignRight | Qt::AlignVCenter, font, Qt::black, contactEmail());
}

QByteArray PdfExport::composeLandscape(const Rows& rows, const QStringList& footerLines, const QStringList& headers,
                                       const QString& title, const std::optional<ColumnWidths>& customColumnWidths,
                                       const Fonts& fonts, const Alignments& customAlignments)
{
    return composeOne(rows, footerLines, headers, title, customColumnWidths, fonts, customAlignments);
}

// Parameters are taken by value because the coroutine is suspended while the dialog is open, and
// references to the caller's data might not outlive that.
QCoro::Task<ExportOutcome> PdfExport::downloadFile(QByteArray bytes, QString fileName, ExportEnvironment env)
{
    try {
        const QString name = sanitizeFileName(fileName);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // "rapor.pdf" gives "pdf", which becomes the file type offered in the dialog.
        const QString extension = dot < 0 ? name : name.mid(dot + 1);
        const QString title = QStringLiteral("Dosyayı kaydet");
        const QStringList types{extension};
        std::optional<QString> chosen = co_await env.saveDialog().chooseSavePath(title, name, types);
        if (chosen && !chosen->isEmpty()) {
            export_files::writeFile(*chosen, bytes);
            co_return ExportOutcome::saved(ExportOutcome::Kind::Saved, *chosen);
        }
        // Without a chosen path the file is not dropped: it goes to the fallback folder, and the
        // outcome kind tells the caller which of the two happened.
        const QString path = export_files::downloadsFallbackFolder(env) + QLatin1Char('/') + name;
        export_files::writeFile(path, bytes);
        Logger::info(QStringLiteral("PDF saved to the Downloads folder: ") + path);
        co_return ExportOutcome::saved(ExportOutcome::Kind::SavedToFallback, path);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("PDF could not be saved"), e);
        co_return ExportOutcome::failure(export_files::errorMessage(e));
    }
}

QCoro::Task<ExportOutcome> PdfExport::exportLandscape(Rows rows, QString fileName, QStringList footerLines,
                                                      QStringList headers, QString title, ExportEnvironment env)
{
    // Composing comes first and has its own try block, so a document that cannot be built ends
    // here, before a save dialog is shown.
    QByteArray bytes;
    try {
        bytes = composeLandscape(rows, footerLines, headers, title, std::nullopt, loadFonts());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("PDF could not be composed"), e);
        co_return ExportOutcome::failure(export_files::errorMessage(e));
    }
    const QString name = fileName + QStringLiteral(".pdf");
    co_return co_await downloadFile(std::move(bytes), name, env);
}

// Differs from exportLandscape in two ways: the caller may set the column widths, and saving is
// left to export_files::saveThroughDialog instead of downloadFile.
QCoro::Task<ExportOutcome> PdfExport::exportLandscapeWithFilePicker(Rows rows, QString fileName,
                                                                    QStringList footerLines, QStringList headers,
                                                                    QString title,
                                                                    std::optional<ColumnWidths> customColumnWidths,
                                                                    ExportEnvironment env)
{
    QByteArray bytes;
    try {
        bytes = composeLandscape(rows, footerLines, headers, title, customColumnWidths, loadFonts());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("PDF could not be composed"), e);
        co_return ExportOutcome::failure(export_files::errorMessage(e));
    }
    // named first: g++ 12 cannot keep string literals alive across a co_await
    const QString dialogTitle = QStringLiteral("PDF dosyasını kaydet");
    const QString name = sanitizeFileName(fileName + QStringLiteral(".pdf"));
    const QStringList types{QStringLiteral("pdf")};
    const QString log = QStringLiteral("PDF saved to: ");
    co_return co_await export_files::saveThroughDialog(env, dialogTitle, name, types, std::move(bytes), log);
}

// Writes the rows as one or more PDFs into a dated folder without asking for a path. There is no
// co_await inside, so the parts are composed and written one after another without returning to
// the event loop.
QCoro::Task<ExportOutcome> PdfExport::exportLandscapeBatch(Rows rows, QString fileName, QStringList footerLines,
                                                           QStringList headers, QString title, ExportEnvironment env)
{
    const int n = int(rows.size());
    // Rounds up: one row more than kBatchSize makes two parts, the second with a single row.
    const int parts = (n + kBatchSize - 1) / kBatchSize;
    Logger::info(QStringLiteral("Exporting %1 rows in %2 batches (max %3 rows per batch)").arg(n).arg(parts).arg(kBatchSize));
    QStringList written;
    try {
        const Fonts fonts = loadFonts();
        const QString folder = export_files::datedExportFolder(env);
        for (int k = 1; k <= parts; ++k) {
            const int first = (k - 1) * kBatchSize;
            const int last = std::min(n, first + kBatchSize);
            // A lone part keeps the plain file name; the suffix appears only when there are
            // several.
            const QString partName = parts == 1 ? fileName : fileName + QStringLiteral("_Part%1").arg(k);
            // A fresh copy for each part, otherwise the range lines of earlier parts would pile up
            // in the footer.
            QStringList partFooter = footerLines;
            // first is zero-based and last is exclusive, so first + 1 and last are the one-based,
            // inclusive range the reader sees.
            partFooter.append(QStringLiteral("Kayıt Aralığı: %1-%2 / %3").arg(first + 1).arg(last).arg(n));
            const QByteArray bytes =
                composeLandscape(rows.mid(first, last - first), partFooter, headers, title, std::nullopt, fonts);
            const QString path = folder + QLatin1Char('/') + sanitizeFileName(partName + QStringLiteral(".pdf"));
            export_files::writeFile(path, bytes);
            written.append(path);
            Logger::info(QStringLiteral("Saved PDF %1/%2 to: %3").arg(k).arg(parts).arg(path));
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Batch PDF export failed"), e);
        // Parts written before the error stay on disk, and their paths are passed along with the
        // failure.
        co_return ExportOutcome::failure(export_files::errorMessage(e), written);
    }
    // value(0) gives an empty string when there were no rows and so nothing was written.
    ExportOutcome outcome{ExportOutcome::Kind::SavedToFolder, written.value(0), written, {}};
    co_return outcome;
}

// ---------------------------------------------------------------------------

LandscapeTable::LandscapeTable(PdfCanvas& canvas, const PdfExport::Fonts& fonts, const QStringList& headers,
                               const PdfExport::Rows& rows,
                               const std::optional<PdfExport::ColumnWidths>& customColumnWidths,
                               const PdfExport::Alignments& customAlignments, double width)
    : m_canvas(canvas),
      m_headerFont(PdfCanvas::font(fonts.bold, 8, true)),
      m_cellFont(PdfCanvas::font(fonts.regular, 7))
{
    // The headers decide the column count. Shorter rows are filled with empty text through
    // value(c), and surplus cells are ignored.
    const int columns = int(headers.size());
    QStringList headerTexts;
    for (const QString& h : headers)
        headerTexts.append(ExcelExport::normalizeTextForExcel(h));
    QList<QStringList> cellTexts;
    cellTexts.reserve(rows.isEmpty() ? 1 : rows.size());
    // An empty table still gets one row, with the notice in each column.
    if (rows.isEmpty()) {
        cellTexts.append(QStringList(QList<QString>(columns, QStringLiteral("Veri bulunamadı"))));
    } else {
        for (const QStringList& row : rows) {
            QStringList texts;
            texts.reserve(columns);
            for (int c = 0; c < columns; ++c)
                texts.append(ExcelExport::normalizeTextForExcel(row.value(c)));
            cellTexts.append(texts);
        }
    }

    // widths: factor columns share what the natural-width columns leave
    const PdfExport::ColumnWidths& factors = customColumnWidths ? *customColumnWidths : defaultWidths();
    // Zero marks a factor column whose width is still open. A natural column gets at least 8.5
    // points below, so the two cannot be confused while counting.
    m_widths = QList<double>(columns, 0.0);
    double natural = 0, factorSum = 0;
    for (int c = 0; c < columns; ++c) {
        const auto factor = factors.constFind(c);
        // A missing, zero or negative factor means the column is as wide as its widest text.
        if (factor != factors.constEnd() && *factor > 0) {
            factorSum += *factor;
            continue;
        }
        double w = m_canvas.textWidth(m_headerFont, headerTexts.at(c));
        for (const QStringList& row : cellTexts)
            w = std::max(w, m_canvas.textWidth(m_cellFont, row.at(c)));
        // The spare half point keeps rounding from wrapping the widest text, which is later laid
        // out in exactly this width minus the padding.
        m_widths[c] = w + 2 * kPadX + 0.5;
        natural += m_widths[c];
    }
    const double minimum = 2 * kPadX + 8;
    if (factorSum > 0) {
        double rest = width - natural;
        const int factorColumns = int(std::count_if(m_widths.cbegin(), m_widths.cend(), [](double w) { return w == 0; }));
        // With a width of 100, two factor columns and 80 points of natural columns, only 20 of the
        // required 32 points remain. The natural columns shrink by (100 - 32) / 80 = 0.85 to 68,
        // and rest becomes 32. Open columns are still zero after the scaling, so the next loop
        // finds them.
        if (rest < factorColumns * minimum && natural > 0) {
            // natural columns give up room so that every column keeps a little
            const double scale = std::max(0.0, (width - factorColumns * minimum) / natural);
            for (double& w : m_widths)
                w *= scale;
            rest = factorColumns * minimum;
        }
        // Shares rest by factor: 100 points over factors 1.5 and 0.5 give 75 and 25.
        for (int c = 0; c < columns; ++c)
            if (m_widths[c] == 0)
                m_widths[c] = rest * factors.value(c) / factorSum;
    } else if (natural > 0) {
        const double scale = width / natural; // the table always spans the content width
        for (double& w : m_widths)
            w *= scale;
    }

    // Columns without an entry are centred. The mask drops vertical flags, since lines are placed
    // from the top of the row.
    for (int c = 0; c < columns; ++c)
        m_alignments.append(customAlignments.value(c, Qt::AlignHCenter) & Qt::AlignHorizontal_Mask);

    // Wraps each cell once and makes the row as high as its tallest cell plus padding. The column
    // widths must be final by now, because paginate and drawPage reuse these lines without
    // measuring again.
    auto layRow = [&](const QStringList& texts, const QFont& font, double padY, bool header) {
        Row row;
        row.header = header;
        double lines = 0;
        row.cells.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            row.cells.append(m_canvas.wrap(font, texts.at(c), std::max(1.0, m_widths.at(c) - 2 * kPadX)));
            lines = std::max(lines, row.cells.last().height());
        }
        row.height = lines + 2 * padY;
        return row;
    };
    m_header = layRow(headerTexts, m_headerFont, kHeaderPadY, true);
    m_rows.reserve(cellTexts.size());
    for (const QStringList& texts : cellTexts)
        m_rows.append(layRow(texts, m_cellFont, kCellPadY, false));
}

double LandscapeTable::splitPoint(const Row& row, double from, double limit) const
{
    // the lowest line top among lines that would cross the limit
    const double padY = row.header ? kHeaderPadY : kCellPadY;
    double split = limit;
    for (const WrappedText& cell : row.cells) {
        for (int i = 0; i < cell.lines.size(); ++i) {
            const double top = padY + i * cell.lineHeight;
            const double bottom = top + cell.lineHeight;
            // The small tolerance, here and in paginate and drawPage, keeps rounding in the summed
            // heights from pushing out a line that just fits.
            if (bottom > limit + 1e-6) {
                if (top > from + 1e-6)
                    split = std::min(split, top);
                // Lines run downwards, so the first one to cross the limit settles this cell.
                break;
            }
        }
    }
    return split;
}

// Spreads the rows over pages as pieces, each a row index with the vertical range shown. A row
// that fits is placed whole, one that would fit on a fresh page moves there, and only a row too
// tall for that is cut.
QList<LandscapeTable::Page> LandscapeTable::paginate(double firstHeight, double pageHeight) const
{
    QList<Page> pages(1);
    double room = firstHeight;
    auto place = [&](int index) {
        const Row& row = rowAt(index);
        double from = 0;
        while (from < row.height - 1e-6) {
            const double rest = row.height - from;
            if (rest <= room + 1e-6) {
                pages.last().append({index, from, row.height});
                room -= rest;
                return;
            }
            const bool pageEmpty = pages.last().isEmpty();
            // With 30 points left, a 50-point row on 400-point pages is not split but starts the
            // next page.
            if (!pageEmpty && rest <= pageHeight + 1e-6) {
                pages.append(Page());
                room = pageHeight;
                continue;
            }
            // taller than what is left of an empty page (or than any page): cut at a line
            double split = splitPoint(row, from, from + room);
            if (split <= from + 1e-6) {
                if (!pageEmpty) {
                    pages.append(Page());
                    room = pageHeight;
                    continue;
                }
                split = from + room; // a single line taller than a page
            }
            pages.last().append({index, from, split});
            from = split;
            // A cut ends the page, and the rest of the row continues at the top of the next one
            // with its full height available.
            pages.append(Page());
            room = pageHeight;
        }
    };
    // The header is placed a single time, before body row 0, so later pages do not repeat it.
    place(-1);
    for (int i = 0; i < m_rows.size(); ++i)
        place(i);
    // A cut that lands at the very end of the last row leaves a new page with nothing on it.
    if (pages.size() > 1 && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

// Draws the pieces of one page downwards from topLeft. It uses the canvas's current page, so the
// caller has to start new pages itself.
void LandscapeTable::drawPage(const Page& page, QPointF topLeft)
{
    const double tableWidth = std::accumulate(m_widths.cbegin(), m_widths.cend(), 0.0);
    double y = topLeft.y();
    for (const Piece& piece : page) {
        const Row& row = rowAt(piece.row);
        const double h = piece.to - piece.from;
        const double padY = row.header ? kHeaderPadY : kCellPadY;
        if (row.header)
            m_canvas.fillRect(QRectF(topLeft.x(), y, tableWidth, h), kHeaderFill);
        double x = topLeft.x();
        for (int c = 0; c < row.cells.size(); ++c) {
            const WrappedText& cell = row.cells.at(c);
            int first = -1, last = -1;
            for (int i = 0; i < cell.lines.size(); ++i) {
                const double top = padY + i * cell.lineHeight;
                // Only lines lying wholly inside the piece count. A line that starts at the cut
                // therefore belongs to the following piece and is not drawn twice.
                if (top >= piece.from - 1e-6 && top + cell.lineHeight <= piece.to + 1e-6) {
                    if (first < 0)
                        first = i;
                    last = i + 1;
                }
            }
            // A short cell may have no lines left in a later piece of its row; it then gets only
            // its grid lines.
            if (first >= 0) {
                const double top = y + padY + first * cell.lineHeight - piece.from;
                m_canvas.drawLines(QRectF(x + kPadX, top, m_widths.at(c) - 2 * kPadX, (last - first) * cell.lineHeight),
                                   int(m_alignments.at(c)), row.header ? m_headerFont : m_cellFont, Qt::black, cell,
                                   first, last);
            }
            x += m_widths.at(c);
        }
        // grid: the piece's top and bottom and the column lines
        m_canvas.drawLine(QPointF(topLeft.x(), y), QPointF(topLeft.x() + tableWidth, y), kGrid, kGridWidth);
        m_canvas.drawLine(QPointF(topLeft.x(), y + h), QPointF(topLeft.x() + tableWidth, y + h), kGrid, kGridWidth);
        // Column lines are drawn for each piece over its own height, so a row split across pages
        // has closed borders on both.
        double cx = topLeft.x();
        m_canvas.drawLine(QPointF(cx, y), QPointF(cx, y + h), kGrid, kGridWidth);
        for (double w : m_widths) {
            cx += w;
            m_canvas.drawLine(QPointF(cx, y), QPointF(cx, y + h), kGrid, kGridWidth);
        }
        y += h;
    }
}
