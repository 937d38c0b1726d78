#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QString>
#include <QStringList>

class QIODevice;

// Lines of a text broken to a width: at word boundaries, and inside a word
// only when the word alone is wider than the width (nothing is ever cut).
struct WrappedText {
    QStringList lines;
    double lineHeight = 0; // points
    double height() const { return lines.size() * lineHeight; }
};

// A PDF being drawn, with every position and size in points. The writer runs
// at 720 dots per inch, so fonts are measured at ten times their point size
// and text keeps its proportions; the canvas converts.
class PdfCanvas {
public:
    static constexpr int kResolution = 720;
    static constexpr double kUnit = kResolution / 72.0; // device units per point

    // A4 in the given orientation, without margins (the documents keep their own).
    PdfCanvas(QIODevice* out, QPageLayout::Orientation orientation, const QString& title);
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    QSizeF pageSize() const { return m_pageSize; } // points
    void newPage();
    // Ends the document (the painter is done).
    void finish();

    static QFont font(const QString& family, double points, bool bold = false);

    double textWidth(const QFont& font, const QString& text) const;
    double lineHeight(const QFont& font) const;
    WrappedText wrap(const QFont& font, const QString& text, double width) const;

    // One line of text inside a rectangle (flags: Qt alignment flags).
    void drawText(const QRectF& rect, int flags, const QFont& font, const QColor& color, const QString& text);
    // Wrapped lines from the top of the rectangle, aligned as flags say (horizontally).
    void drawLines(const QRectF& rect, int flags, const QFont& font, const QColor& color, const WrappedText& text,
                   int from = 0, int to = -1);
    void fillRect(const QRectF& rect, const QColor& color);
    void drawLine(QPointF from, QPointF to, const QColor& color, double width);
    void drawRoundedRect(const QRectF& rect, double radius, const QColor& fill, const QColor& border,
                         double borderWidth);
    // The image scaled into target (keeping proportions when fit is true, else
    // cover-cropped), optionally clipped to rounded corners.
    void drawImageFit(const QRectF& target, const QImage& image);
    // Fitted like drawImageFit, but against the top right corner of target.
    void drawImageFitTopRight(const QRectF& target, const QImage& image);
    // Clips what follows to the rectangle (inside a painter save/restore).
    void clipTo(const QRectF& rect);
    void drawImageCover(const QRectF& target, const QImage& image, double cornerRadius);

    QPainter& painter() { return m_painter; }
    QPaintDevice* device() { return &m_writer; }

private:
    QRectF dev(const QRectF& r) const;
    QPointF dev(QPointF p) const;

    QPdfWriter m_writer;
    QPainter m_painter;
    QSizeF m_pageSize;
};
