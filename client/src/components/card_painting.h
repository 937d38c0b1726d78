#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

// Drawing helpers for the painted cards and tiles of the card grids.
namespace CardPaint {

// A text cut with an ellipsis, or wrapped to at most `lines` lines, the last one cut.
void text(QPainter* p, const QRect& rect, const QString& text, const QColor& color, int pixelSize, bool bold = false,
          int lines = 1);
// A 16-pixel icon in `iconColor` before a text.
void iconText(QPainter* p, const QRect& rect, const QString& icon, const QColor& iconColor, const QString& text,
              const QColor& color, int pixelSize, bool bold = false, int lines = 1);
// A rounded pill with the text in `color` on the colour's light tint, right-aligned in `anchor`.
void pill(QPainter* p, const QRect& anchor, const QString& text, const QColor& color);
// A rounded square tinted with the brand colour, the icon in the brand
// colour inside it, `inset` pixels from each side.
void iconSquare(QPainter* p, const QRect& square, const QString& icon, int inset);
// A circle tinted with the brand colour holding the name's first character in upper case.
void avatar(QPainter* p, const QRect& circle, const QString& name, const QString& fallback);

} // namespace CardPaint
