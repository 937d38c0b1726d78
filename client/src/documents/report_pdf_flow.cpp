/*
 * Flows items down fixed-size pages and writes the result as a PDF. Each item can tell its height
 * for a given width and paint itself into a rectangle; Document::render asks for the heights
 * first, fixes the page and rectangle of each item, and paints once the page count is known. The
 * two steps must agree, so text items wrap through the same wrap and lineHeight in both, with the
 * same font, width and device. The rows of one table share a TableShape, from which each works out
 * the same column widths.
 */
#include "documents/report_pdf_flow.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>

namespace ReportFlow {

namespace {

// Lines of the text wrapped to the width; cut after maxLines when given.
QStringList wrap(const QString& text, const QFont& font, double width, QPaintDevice* device, int maxLines = 0)
{
    QStringList lines;
    for (const QString& paragraph : text.split('\n')) {
        QTextLayout layout(paragraph, font, device);
        QTextOption option;
        // A word wider than the line is broken inside, so a long code does not run out of its
        // cell.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Callers subtract padding, which can leave zero or less for a narrow column; the line
            // then still gets one point.
            line.setLineWidth(std::max(1.0, width));
            // Trimming drops the blank at a wrap point, which could shift centred or right-aligned
            // lines. It also removes a paragraph's leading indent.
            lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines.append(QString());
    }
    // The cut leaves no ellipsis or other mark in the text.
    if (maxLines > 0 && lines.size() > maxLines)
        lines = lines.mid(0, maxLines);
    return lines;
}

// The metrics are taken for the target device, since a font's height in device units depends on
// the device's resolution.
double lineHeight(const QFont& font, QPaintDevice* device)
{
    return QFontMetricsF(font, device).height();
}

class TextItem : public Item {
public:
    TextItem(QString t, QFont f, QColor c, Qt::Alignment a) : m_text(std::move(t)), m_font(f), m_colour(c), m_align(a) {}
    double height(double width, QPaintDevice* device) const override
    {
        m_device = device;
        return wrap(m_text, m_font, width, device).size() * lineHeight(m_font, device);
    }
    void paint(QPainter& p, const QRectF& rect) const override
    {
        p.setFont(m_font);
        p.setPen(m_colour);
        double y = rect.top();
        const double h = lineHeight(m_font, p.device());
        // Wraps again at the rectangle's width. render passes the same width that height was asked
        // with, so the line count matches the space reserved.
        for (const QString& line : wrap(m_text, m_font, rect.width(), p.device())) {
            p.drawText(QRectF(rect.left(), y, rect.width(), h), m_align | Qt::AlignVCenter, line);
            y += h;
        }
    }

private:
    QString m_text;
    QFont m_font;
    QColor m_colour;
    Qt::Alignment m_align;
    mutable QPaintDevice* m_device = nullptr;
};

// Takes up height and paints nothing. A gap that no longer fits moves to the next page like other
// items and leaves its space at the top there.
class GapItem : public Item {
public:
    explicit GapItem(double h) : m_h(h) {}
    double height(double, QPaintDevice*) const override { return m_h; }
    void paint(QPainter&, const QRectF&) const override {}

private:
    double m_h;
};

class RuleItem : public Item {
public:
    RuleItem(QColor c, double t) : m_colour(c), m_thickness(t) {}
    // One point stays free above and below the line: a rule 0.5 thick takes 2.5 and is painted
    // from 1 to 1.5.
    double height(double, QPaintDevice*) const override { return m_thickness + 2; }
    void paint(QPainter& p, const QRectF& r) const override
    {
        p.fillRect(QRectF(r.left(), r.top() + 1, r.width(), m_thickness), m_colour);
    }

private:
    QColor m_colour;
    double m_thickness;
};

class BoxItem : public Item {
public:
    BoxItem(QString t, QFont f, QColor bg, double radius, double padding)
        : m_text(std::move(t)), m_font(f), m_bg(bg), m_radius(radius), m_padding(padding)
    {
    }
    double height(double width, QPaintDevice* device) const override
    {
        // The text wraps at the width left inside the padding, the same inner rectangle that paint
        // hands to TextItem. Three lines of 12 with a padding of 10 make 56.
        return wrap(m_text, m_font, width - 2 * m_padding, device).size() * lineHeight(m_font, device) + 2 * m_padding;
    }
    void paint(QPainter& p, const QRectF& r) const override
    {
        QPainterPath path;
        path.addRoundedRect(r, m_radius, m_radius);
        p.fillPath(path, m_bg);
        TextItem(m_text, m_font, Qt::black, Qt::AlignLeft)
            .paint(p, r.adjusted(m_padding, m_padding, -m_padding, -m_padding));
    }

private:
    QString m_text;
    QFont m_font;
    QColor m_bg;
    double m_radius, m_padding;
};

// What the rows of a table have in common. Each row holds it through a shared pointer, so it lives
// as long as the last of them.
struct TableShape {
    QList<Column> columns;
    TableStyle style;
    QList<QStringList> rows; // body rows only

    // Column widths for the full width: fixed-intrinsic columns first, the rest by share.
    QList<double> widths(double total, QPaintDevice* device) const
    {
        QList<double> w(columns.size(), 0);
        double intrinsic = 0, shares = 0;
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].width) {
                shares += *columns[c].width;
                continue;
            }
            // Titles and body cells are measured in their own fonts. For a row shorter than the
            // column list, value(c) gives an empty text, so short rows are allowed.
            double widest = QFontMetricsF(style.headerFont, device).horizontalAdvance(columns[c].title);
            for (const QStringList& row : rows)
                widest = std::max(widest, QFontMetricsF(style.bodyFont, device).horizontalAdvance(row.value(c)));
            // Header and body cells share the column, so the larger of the two paddings is taken.
            // The extra point is slack beyond the widest text.
            w[c] = widest + 2 * std::max(style.headerPaddingX, style.bodyPaddingX) + 1;
            intrinsic += w[c];
        }
        // With a total of 800, measured columns of 200 and shares of 1 and 2, the remaining 600
        // splits into 200 and 400. When the measured columns use up the whole width, the columns
        // with a share get 0.
        const double rest = std::max(0.0, total - intrinsic);
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].width)
                w[c] = shares > 0 ? rest * *columns[c].width / shares : 0;
        return w;
    }
};

// One table row. An index of -1 marks the header, and the private helpers pick its text, font,
// padding and line limit by that.
class RowItem : public Item {
public:
    RowItem(std::shared_ptr<const TableShape> shape, int row) : m_shape(std::move(shape)), m_row(row) {}

    double height(double width, QPaintDevice* device) const override
    {
        const QList<double> w = m_shape->widths(width, device);
        // The cell with the most lines sets the height of the row, and no row is lower than one
        // line.
        double lines = 1;
        for (int c = 0; c < w.size(); ++c)
            lines = std::max<double>(lines, wrap(cell(c), font(), w[c] - 2 * padX(), device, maxLines()).size());
        return lines * lineHeight(font(), device) + 2 * padY();
    }

    void paint(QPainter& p, const QRectF& r) const override
    {
        const QList<double> w = m_shape->widths(r.width(), p.device());
        const TableStyle& s = m_shape->style;
        // A default QColor is invalid, which here means no background. The fill comes first so
        // that text and grid lie on top of it.
        if (header() && s.headerBackground.isValid())
            p.fillRect(r, s.headerBackground);
        double x = r.left();
        p.setFont(font());
        p.setPen(header() ? s.headerText : QColor(Qt::black));
        const double h = lineHeight(font(), p.device());
        for (int c = 0; c < w.size(); ++c) {
            Qt::Alignment a = header() ? Qt::AlignHCenter
                                       : s.bodyAlignment.value_or(m_shape->columns[c].alignment);
            double y = r.top() + padY();
            for (const QString& line : wrap(cell(c), font(), w[c] - 2 * padX(), p.device(), maxLines())) {
                // Only the horizontal part of the alignment counts. Lines start at the top
                // padding, so a cell with fewer lines than the row leaves its free space below.
                p.drawText(QRectF(x + padX(), y, w[c] - 2 * padX(), h), (a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                           line);
                y += h;
            }
            x += w[c];
        }
        // grid: every cell's frame
        p.setPen(QPen(s.grid, s.gridWidth));
        // With a brush left on the painter, drawRect would fill the cells and cover the text just
        // drawn.
        p.setBrush(Qt::NoBrush);
        x = r.left();
        for (int c = 0; c < w.size(); ++c) {
            p.drawRect(QRectF(x, r.top(), w[c], r.height()));
            x += w[c];
        }
        p.setPen(header() ? s.headerText : QColor(Qt::black));
    }

private:
    bool header() const { return m_row < 0; }
    QString cell(int c) const { return header() ? m_shape->columns[c].title : m_shape->rows[m_row].value(c); }
    QFont font() const { return header() ? m_shape->style.headerFont : m_shape->style.bodyFont; }
    double padX() const { return header() ? m_shape->style.headerPaddingX : m_shape->style.bodyPaddingX; }
    double padY() const { return header() ? m_shape->style.headerPaddingY : m_shape->style.bodyPaddingY; }
    int maxLines() const { return header() ? 0 : m_shape->style.bodyMaxLines; }

    std::shared_ptr<const TableShape> m_shape;
    int m_row;
};

// An item with the rectangle given to it during page breaking; painting uses it unchanged.
struct Placed {
    ItemPtr item;
    QRectF rect;
};

struct Page {
    // Points into the Document's own section list, so it is valid only while that list stays
    // unchanged.
    const Section* section = nullptr; // none: the cover
    QList<Placed> items;
};

} // namespace

ItemPtr text(const QString& t, const QFont& font, const QColor& colour, Qt::Alignment alignment)
{
    return std::make_shared<TextItem>(t, font, colour, alignment);
}

ItemPtr gap(double points)
{
    return std::make_shared<GapItem>(points);
}

ItemPtr rule(const QColor& colour, double thickness)
{
    return std::make_shared<RuleItem>(colour, thickness);
}

ItemPtr messageBox(const QString& t, const QFont& font, const QColor& background, double radius, double padding)
{
    return std::make_shared<BoxItem>(t, font, background, radius, padding);
}

QList<ItemPtr> table(const QList<Column>& columns, const QList<QStringList>& rows, const TableStyle& style)
{
    auto shape = std::make_shared<TableShape>(TableShape{columns, style, rows});
    // The header row is an ordinary item placed once, so a table that runs on to another page
    // continues there without it.
    QList<ItemPtr> items{std::make_shared<RowItem>(shape, -1)};
    for (int r = 0; r < rows.size(); ++r)
        items.append(std::make_shared<RowItem>(shape, r));
    return items;
}

QByteArray Document::render(const QString& title) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one device unit is one point, so painter coordinates match page sizes
    // and margins given in points.
    writer.setResolution(72);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("QORIN Asansör Bakım ve Takip Uygulaması"));
    const QPageLayout portrait(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    const QPageLayout landscape(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0));

    // page breaks
    const double bodyWidth = sectionPage.width() - 2 * margin;
    const double headerHeight = QFontMetricsF(headerFont, &writer).height() + 10;
    const double bodyTop = margin + headerHeight;
    // With the default sizes the body ends at 595.28 - 20 - 24 = 551.28.
    const double bodyBottom = sectionPage.height() - margin - footerHeight;
    QList<Page> pages;
    if (cover)
        pages.append(Page{});
    for (const Section& section : sections) {
        // Opened before any item is looked at, so a section starts on a new page and an empty one
        // still gets its header and footer.
        pages.append(Page{&section, {}});
        double y = bodyTop;
        for (const ItemPtr& item : section.items) {
            const double h = item->height(bodyWidth, &writer);
            // With a body from 44 to 551.28, an item of height 20 at 540 would end at 560 and goes
            // to the next page. The second test applies to an item taller than the body: it stays
            // at the top of a fresh page and runs past the bottom, where breaking again would only
            // leave an empty page.
            if (y + h > bodyBottom && y > bodyTop) {
                pages.append(Page{&section, {}});
                y = bodyTop;
            }
            pages.last().items.append({item, QRectF(margin, y, bodyWidth, h)});
            y += h;
        }
    }

    // the pages, with their numbers known
    writer.setPageLayout(pages.isEmpty() || pages[0].section ? landscape : portrait);
    QPainter painter(&writer);
    for (int i = 0; i < pages.size(); ++i) {
        const Page& page = pages[i];
        if (i > 0) {
            // A new layout applies from the next page on, so it is set before newPage.
            writer.setPageLayout(page.section ? landscape : portrait);
            writer.newPage();
        }
        if (!page.section) {
            // The function is known to be set here, since a page without a section is added only
            // when it is. The cover skips header and footer but counts as page 1, so the first
            // section page after it is number 2.
            cover(painter, QSizeF(595.28, 841.89));
            continue;
        }
        painter.setFont(headerFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(margin, margin, bodyWidth, headerHeight - 10), Qt::AlignHCenter | Qt::AlignVCenter,
                         page.section->header);
        for (const Placed& placed : page.items)
            placed.item->paint(painter, placed.rect);
        // Footer and cover draw with the shared painter and no save or restore around them, so a
        // transform or clip they leave behind would affect what is painted next.
        if (footer)
            footer(painter, QRectF(margin, bodyBottom + 5, bodyWidth, footerHeight - 5), i + 1, int(pages.size()));
    }
    // Ending the painter completes the PDF, so the buffer must not be read earlier.
    painter.end();
    return buffer.data();
}

} // namespace ReportFlow
