/*
 * Draws text, lines, boxes and images into a PDF, taking positions and sizes in points and turning
 * them into device units in dev(). The constructor fixes page size and resolution and starts the
 * painter, which stays active over all pages until finish(). Text is measured against the same
 * writer it is drawn on, so the sizes from textWidth, lineHeight and wrap match the output.
 * Callers wrap first, use the height for their layout, and then hand the same WrappedText to
 * drawLines.
 */
#include "documents/pdf_canvas.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace {

// Photos are embedded at no more than 200 dots per inch of their place on the page.
QImage forPlace(const QImage& image, QSizeF placedPoints)
{
    // A place 72 points wide needs 200 pixels. The lower bound of one pixel keeps a tiny place
    // from rounding to nothing.
    const QSize needed = (placedPoints * (200.0 / 72.0)).toSize().expandedTo(QSize(1, 1));
    // An image already small enough is kept as it is, so nothing is ever enlarged here.
    if (image.width() <= needed.width() && image.height() <= needed.height())
        return image;
    return image.scaled(needed, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

PdfCanvas::PdfCanvas(QIODevice* out, QPageLayout::Orientation orientation, const QString& title)
    : m_writer(out)
{
    // Resolution and layout are set before the painter begins, so that they hold from the first
    // page on.
    m_writer.setResolution(kResolution);
    m_writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(0, 0, 0, 0)));
    m_writer.setTitle(title);
    m_writer.setCreator(QStringLiteral("QORIN Asansör Bakım ve Takip Uygulaması"));
    const QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    const double w = mm.width() / 25.4 * 72, h = mm.height() / 25.4 * 72;
    // A4 comes as 210 x 297 mm, about 595 x 842 points; landscape swaps the two.
    m_pageSize = orientation == QPageLayout::Landscape ? QSizeF(h, w) : QSizeF(w, h);
    m_painter.begin(&m_writer);
    m_painter.setRenderHint(QPainter::Antialiasing);
}

PdfCanvas::~PdfCanvas() { finish(); }

void PdfCanvas::newPage() { m_writer.newPage(); }

void PdfCanvas::finish()
{
    // The check lets finish() run twice: once by the caller, to complete the document, and again
    // from the destructor.
    if (m_painter.isActive())
        m_painter.end();
}

QFont PdfCanvas::font(const QString& family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QRectF PdfCanvas::dev(const QRectF& r) const
{
    return QRectF(r.x() * kUnit, r.y() * kUnit, r.width() * kUnit, r.height() * kUnit);
}

QPointF PdfCanvas::dev(QPointF p) const { return p * kUnit; }

double PdfCanvas::textWidth(const QFont& font, const QString& text) const
{
    // The cast is needed because QFontMetricsF takes a non-const device; measuring does not change
    // the writer.
    return QFontMetricsF(font, const_cast<QPdfWriter*>(&m_writer)).horizontalAdvance(text) / kUnit;
}

double PdfCanvas::lineHeight(const QFont& font) const
{
    return QFontMetricsF(font, const_cast<QPdfWriter*>(&m_writer)).height() / kUnit;
}

// Each newline starts a new paragraph, and a paragraph wider than the width is broken further by
// QTextLayout. An empty text still gives one empty line, so its height is one line and not zero.
WrappedText PdfCanvas::wrap(const QFont& font, const QString& text, double width) const
{
    WrappedText out;
    QPaintDevice* device = const_cast<QPdfWriter*>(&m_writer);
    const QFontMetricsF metrics(font, device);
    out.lineHeight = metrics.height() / kUnit;
    const double limit = width * kUnit;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty() || metrics.horizontalAdvance(paragraph) <= limit) {
            out.lines.append(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A zero or negative width is raised to one device unit, so the layout still gets a
            // positive line width.
            line.setLineWidth(std::max(limit, 1.0));
            // Trimming drops the space left at a break, which would otherwise shift centred or
            // right-aligned lines.
            out.lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return out;
}

void PdfCanvas::drawText(const QRectF& rect, int flags, const QFont& font, const QColor& color, const QString& text)
{
    m_painter.setFont(font);
    m_painter.setPen(color);
    m_painter.drawText(dev(rect), flags | Qt::TextDontClip, text);
}

// Draws lines from (inclusive) to to (exclusive). Line from sits at the top of rect, not at its
// place in the whole text, so a caller drawing a later part must move rect itself.
void PdfCanvas::drawLines(const QRectF& rect, int flags, const QFont& font, const QColor& color,
                          const WrappedText& text, int from, int to)
{
    if (to < 0 || to > text.lines.size())
        to = int(text.lines.size());
    m_painter.setFont(font);
    m_painter.setPen(color);
    const int horizontal = flags & Qt::AlignHorizontal_Mask;
    double y = rect.top();
    for (int i = from; i < to; ++i) {
        m_painter.drawText(dev(QRectF(rect.left(), y, rect.width(), text.lineHeight)),
                           horizontal | Qt::AlignVCenter | Qt::TextDontClip, text.lines.at(i));
        y += text.lineHeight;
    }
}

void PdfCanvas::fillRect(const QRectF& rect, const QColor& color) { m_painter.fillRect(dev(rect), color); }

void PdfCanvas::drawLine(QPointF from, QPointF to, const QColor& color, double width)
{
    QPen pen(color);
    pen.setWidthF(width * kUnit);
    // Square caps reach half the pen width past each end, so lines that meet at a corner close it.
    pen.setCapStyle(Qt::SquareCap);
    m_painter.setPen(pen);
    m_painter.drawLine(dev(from), dev(to));
}

void PdfCanvas::drawRoundedRect(const QRectF& rect, double radius, const QColor& fill, const QColor& border,
                                double borderWidth)
{
    if (borderWidth > 0) {
        QPen pen(border);
        pen.setWidthF(borderWidth * kUnit);
        m_painter.setPen(pen);
    } else {
        m_painter.setPen(Qt::NoPen);
    }
    // An invalid QColor as fill means no fill at all. The brush is reset afterwards so that later
    // shapes do not inherit it.
    m_painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    m_painter.drawRoundedRect(dev(rect), radius * kUnit, radius * kUnit);
    m_painter.setBrush(Qt::NoBrush);
}

void PdfCanvas::drawImageFit(const QRectF& target, const QImage& image)
{
    if (image.isNull() || target.isEmpty())
        return;
    // A 200 x 100 image in a 100 x 100 target becomes 100 x 50 and starts 25 points down.
    QSizeF size = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
    const QRectF placed(target.left() + (target.width() - size.width()) / 2,
                        target.top() + (target.height() - size.height()) / 2, size.width(), size.height());
    m_painter.drawImage(dev(placed), forPlace(image, placed.size()));
}

void PdfCanvas::drawImageFitTopRight(const QRectF& target, const QImage& image)
{
    if (image.isNull() || target.isEmpty())
        return;
    const QSizeF size = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
    const QRectF placed(target.right() - size.width(), target.top(), size.width(), size.height());
    m_painter.drawImage(dev(placed), forPlace(image, placed.size()));
}

// The clip stays in force until the caller restores the painter state.
void PdfCanvas::clipTo(const QRectF& rect) { m_painter.setClipRect(dev(rect)); }

void PdfCanvas::drawImageCover(const QRectF& target, const QImage& image, double cornerRadius)
{
    if (image.isNull() || target.isEmpty())
        return;
    // The larger ratio wins, so the target is fully covered and the excess is cut evenly on both
    // sides. For a 400 x 200 image in a 100 x 100 target, scale is 0.5 and the middle 200 x 200
    // pixels are shown, from x = 100.
    const double scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QSizeF shown(target.width() / scale, target.height() / scale); // the part of the image shown
    const QRect part(QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2).toPoint(),
                     shown.toSize());
    const QImage cropped = forPlace(image.copy(part), target.size());
    // Save and restore keep the rounded clip from affecting whatever is drawn next.
    m_painter.save();
    if (cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(dev(target), cornerRadius * kUnit, cornerRadius * kUnit);
        m_painter.setClipPath(clip);
    }
    m_painter.drawImage(dev(target), cropped);
    m_painter.restore();
}
