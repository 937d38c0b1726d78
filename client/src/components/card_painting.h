#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;

// Drawing helpers for the painted cards and tiles of the card grids.
namespace CardPaint {

// The colour with the alpha `alpha` (0 to 255).
QColor tint(const QColor& color, int alpha);
// A text cut with an ellipsis, or wrapped to at most `lines` lines, the last one cut.
void text(QPainter* p, const QRect& rect, const QString& text, const QColor& color, int pixelSize, bool bold = false,
          int lines = 1);
// The same in a weight of the font's (QFont::DemiBold); one line goes where
// `align` puts it.
void text(QPainter* p, const QRect& rect, const QString& text, const QColor& color, int pixelSize, QFont::Weight weight,
          int lines = 1, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// A 16-pixel icon in `iconColor` before a text.
void iconText(QPainter* p, const QRect& rect, const QString& icon, const QColor& iconColor, const QString& text,
              const QColor& color, int pixelSize, bool bold = false, int lines = 1);
// One line after an icon of `iconSize` pixels in the text's colour, 6 pixels apart.
void iconText(QPainter* p, const QRect& rect, const QString& icon, int iconSize, const QString& text,
              const QColor& color, int pixelSize, QFont::Weight weight);
// A rounded rectangle filled with the colour.
void roundedFill(QPainter* p, const QRect& rect, const QColor& fill, int radius);
// A card's face: `fill` (none: left as it is) inside a one-pixel `border`.
void outlined(QPainter* p, const QRectF& rect, int radius, const QColor& border, const QColor& fill = Qt::white);
// A rounded pill with the text in `color` on the colour's tint (`tint`: its
// alpha), right-aligned in `anchor`; its width.
int pill(QPainter* p, const QRect& anchor, const QString& text, const QColor& color, int tint = 30);
// A rounded square (corners of `radius`) or a circle tinted with `color`
// (none: the brand colour; `tint`: its alpha), the icon in that colour
// inside it, `inset` pixels from each side.
void iconSquare(QPainter* p, const QRect& square, const QString& icon, int inset, const QColor& color = QColor(),
                int tint = 26, bool round = false, int radius = 10);
// A filled circle of `color`, a letter (none: no letter) in white bold 11 px within it.
void dot(QPainter* p, const QRect& circle, const QColor& color, const QString& letter = {});
// A tappable tile's 22-pixel grey chevron, its right edge at `right`, centred on `centreY`.
void chevron(QPainter* p, int right, int centreY);
// A circle tinted with the brand colour holding the name's first character in upper case.
void avatar(QPainter* p, const QRect& circle, const QString& name, const QString& fallback);

// One declared row of a card: a text, after an icon of `iconSize` in the
// text's colour when there is one; `height` its box, `advance` how far the
// next row starts below it (its height when 0). An `optional` row with no
// text is left out, the next one taking its place. An `iconColor` paints the
// icon in a colour of its own; `lines` wraps the text (the last one cut).
struct Row {
    QString icon;
    QString text;
    QColor color;
    int pixelSize = 12;
    QFont::Weight weight = QFont::Normal;
    int height = 20;
    int advance = 0;
    int iconSize = 14;
    bool optional = false;
    // The icon's colour (its size `iconSize`, the text 6 after it); none: the text's.
    QColor iconColor;
    int lines = 1;
};
// A row of a 16-pixel icon in `iconColor` before a text of 12 pixels.
Row iconRow(const QString& icon, const QColor& iconColor, const QString& text, const QColor& color, int height = 20,
            int advance = 0, QFont::Weight weight = QFont::Normal);
// The rows one below the other from (`left`, `top`), `width` wide; the top of the next row.
int rows(QPainter* p, int left, int top, int width, const QList<Row>& rows);
// The same on a card that ends: a row that would start below `lastTop` is
// left out, and so are the rows after it.
int rows(QPainter* p, int left, int top, int width, const QList<Row>& rows, int lastTop);

} // namespace CardPaint
