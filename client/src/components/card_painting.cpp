/*
 * Paints the building blocks of a card: texts, icons, pills, outlines and stacked rows. The
 * helpers draw straight on the caller's painter, and most leave their font, pen or brush set on
 * it, so callers should set what they need before drawing on. The text and icon helpers build on
 * one text function, and the row functions place declared rows downwards and hand back where the
 * next one would start.
 */
#include "components/card_painting.h"

#include "layouts/display_text.h"

#include "theme/app_colors.h"
#include "theme/app_icons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <limits>

namespace CardPaint {

// The given alpha replaces the colour's own; the two are not multiplied.
QColor tint(const QColor& color, int alpha) { return QColor(color.red(), color.green(), color.blue(), alpha); }
void text(QPainter* p, const QRect& rect, const QString& label, const QColor& color, int pixelSize, bool bold, int lines)
{
    text(p, rect, label, color, pixelSize, bold ? QFont::Bold : QFont::Normal, lines);
}

void text(QPainter* p, const QRect& rect, const QString& text, const QColor& color, int pixelSize, QFont::Weight weight,
          int lines, Qt::Alignment align)
{
    QFont f = p->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    p->setFont(f);
    p->setPen(color);
    const QFontMetrics fm(f);
    // Only a single line follows `align`; wrapped text is drawn from the top left.
    if (lines <= 1) {
        p->drawText(rect, int(align), DisplayText::elided(fm, text, rect.width()));
        return;
    }
    QStringList out;
    // only what the lines can show is measured, however long the text
    QString rest = DisplayText::visiblePart(text, rect.width(), lines);
    while (!rest.isEmpty() && out.size() < lines) {
        // The last allowed line takes all that is left and is cut with an ellipsis. Each pass adds
        // one line, so the loop ends after at most `lines` passes.
        if (out.size() == lines - 1 || fm.horizontalAdvance(rest) <= rect.width()) {
            out.append(DisplayText::elided(fm, rest, rect.width()));
            break;
        }
        int cut = DisplayText::fittingLength(fm, rest, rect.width());
        const int space = static_cast<int>(rest.left(cut).lastIndexOf(QLatin1Char(' ')));
        // Break at the last space that fits: if 8 characters of "Kapı kilidi" fit, the space at 4
        // makes the line "Kapı" and leaves "kilidi". A word too long for the line has no such
        // space and is split where the room ends; a space at 0 would give an empty line.
        if (space > 0)
            cut = space;
        out.append(rest.left(cut));
        rest = rest.mid(cut).trimmed();
    }
    p->drawText(rect, Qt::AlignLeft | Qt::AlignTop, out.join(QLatin1Char('\n')));
}

void iconText(QPainter* p, const QRect& rect, const QString& icon, const QColor& iconColor, const QString& label,
              const QColor& color, int pixelSize, bool bold, int lines)
{
    // A wrapped text starts at the top, so its icon stays beside the first line; otherwise half of
    // the 16-pixel icon goes above the centre.
    const int top = lines > 1 ? rect.top() + 1 : rect.center().y() - 8;
    p->drawPixmap(QRect(rect.left(), top, 16, 16), AppIcons::pixmap(icon, iconColor, 16));
    text(p, rect.adjusted(22, 0, 0, 0), label, color, pixelSize, bold, lines);
}

void iconText(QPainter* p, const QRect& rect, const QString& icon, int iconSize, const QString& label,
              const QColor& color, int pixelSize, QFont::Weight weight)
{
    p->drawPixmap(QRect(rect.left(), rect.center().y() - iconSize / 2, iconSize, iconSize),
                  AppIcons::pixmap(icon, color, iconSize));
    text(p, rect.adjusted(iconSize + 6, 0, 0, 0), label, color, pixelSize, weight);
}

void outlined(QPainter* p, const QRectF& rect, int radius, const QColor& border, const QColor& fill)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    // An invalid colour means no fill, so what is already painted there stays visible.
    if (fill.isValid())
        p->fillPath(path, fill);
    p->setPen(QPen(border, 1));
    p->drawPath(path);
}

void roundedFill(QPainter* p, const QRect& rect, const QColor& fill, int radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    p->fillPath(path, fill);
}

int pill(QPainter* p, const QRect& anchor, const QString& label, const QColor& color, int tint)
{
    QFont f = p->font();
    f.setPixelSize(11);
    f.setBold(true);
    // Ten pixels are added on each side: a label 40 wide gives a pill of 60. The width is returned
    // so that the caller can keep other content clear of it.
    const int width = QFontMetrics(f).horizontalAdvance(label) + 20;
    const QRect box(anchor.right() - width, anchor.top(), width, 24);
    QPainterPath path;
    path.addRoundedRect(box, 12, 12);
    // The parameter `tint` hides the function of that name here, so the colour is built by hand.
    p->fillPath(path, QColor(color.red(), color.green(), color.blue(), tint));
    p->setFont(f);
    p->setPen(color);
    p->drawText(box, Qt::AlignCenter, label);
    return width;
}

void iconSquare(QPainter* p, const QRect& square, const QString& icon, int inset, const QColor& color, int tint,
                bool round, int radius)
{
    const QColor c = color.isValid() ? color : AppColors::primary;
    QPainterPath path;
    if (round)
        path.addEllipse(square);
    else
        path.addRoundedRect(square, radius, radius);
    p->fillPath(path, QColor(c.red(), c.green(), c.blue(), tint));
    // The icon is requested at the size it is drawn: a square of 40 with an inset of 10 leaves 20
    // pixels.
    p->drawPixmap(square.adjusted(inset, inset, -inset, -inset), AppIcons::pixmap(icon, c, square.width() - 2 * inset));
}

void dot(QPainter* p, const QRect& circle, const QColor& color, const QString& letter)
{
    p->setPen(Qt::NoPen);
    // The brush stays on the painter afterwards, and a later drawPath would fill with it unless
    // the caller resets it.
    p->setBrush(color);
    p->drawEllipse(circle);
    if (letter.isEmpty())
        return;
    QFont f = p->font();
    f.setPixelSize(11);
    f.setBold(true);
    p->setFont(f);
    p->setPen(Qt::white);
    p->drawText(circle, Qt::AlignCenter, letter);
}

void chevron(QPainter* p, int right, int centreY)
{
    p->drawPixmap(QRect(right - 22, centreY - 11, 22, 22),
                  AppIcons::pixmap(QStringLiteral("chevron_right"), QColor::fromRgba(0xFF9E9E9E), 22));
}

void avatar(QPainter* p, const QRect& circle, const QString& name, const QString& fallback)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(AppColors::primary.red(), AppColors::primary.green(), AppColors::primary.blue(), 26));
    p->drawEllipse(circle);
    QFont f = p->font();
    // The letter scales with the circle: a height of 40 gives 40 * 9 / 20 = 18 pixels.
    f.setPixelSize(circle.height() * 9 / 20);
    f.setBold(true);
    p->setFont(f);
    p->setPen(AppColors::primary);
    // An empty name shows the whole fallback text, not just its first character.
    p->drawText(circle, Qt::AlignCenter, name.isEmpty() ? fallback : name.left(1).toUpper());
    p->restore();
}

Row iconRow(const QString& icon, const QColor& iconColor, const QString& text, const QColor& color, int height, int advance,
            QFont::Weight weight)
{
    // Designated initialisers must follow the order of the fields in Row; those left out keep
    // their defaults, such as the 12-pixel text.
    return {.icon = icon, .text = text, .color = color, .weight = weight, .height = height, .advance = advance,
            .iconSize = 16, .iconColor = iconColor};
}

int rows(QPainter* p, int left, int top, int width, const QList<Row>& rows)
{
    // The parameter `rows` hides the functions of that name, so the call needs the namespace. The
    // largest int as limit means no row is left out for its position.
    return CardPaint::rows(p, left, top, width, rows, std::numeric_limits<int>::max());
}

int rows(QPainter* p, int left, int top, int width, const QList<Row>& rows, int lastTop)
{
    int y = top;
    for (const Row& r : rows) {
        if (r.optional && r.text.isEmpty())
            continue;
        // Only the row's top is compared. From top 10 with rows of 20 and a limit of 60, rows at
        // 10, 30 and 50 are drawn, the one at 70 ends the loop, and 70 is returned.
        if (y > lastTop)
            break;
        const QRect box(left, y, width, r.height);
        if (r.icon.isEmpty()) {
            // `lines` takes effect only for rows without an icon; the two branches below draw a
            // single line.
            text(p, box, r.text, r.color, r.pixelSize, r.weight, r.lines);
        } else if (r.iconColor.isValid()) {
            p->drawPixmap(QRect(box.left(), box.center().y() - r.iconSize / 2, r.iconSize, r.iconSize),
                          AppIcons::pixmap(r.icon, r.iconColor, r.iconSize));
            text(p, box.adjusted(r.iconSize + 6, 0, 0, 0), r.text, r.color, r.pixelSize, r.weight);
        } else {
            iconText(p, box, r.icon, r.iconSize, r.text, r.color, r.pixelSize, r.weight);
        }
        y += r.advance > 0 ? r.advance : r.height;
    }
    return y;
}

} // namespace CardPaint
