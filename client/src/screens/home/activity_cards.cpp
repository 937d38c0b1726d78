/*
 * Paints activities as cards through an item delegate, so a card is drawn and is not a widget of
 * its own. ActivityCardView chooses the columns and card height for its style and passes its card
 * width on to ActivityCardDelegate. The delegate fetches the row's item from ActivityCardModel and
 * paints the grid or the mobile layout, or a loading sign when the model has no item for that row.
 * The offsets in paint() are fixed pixels, so they must be kept in step with the two card heights.
 */
#include "screens/home/activity_cards.h"

#include "layouts/display_text.h"
#include "screens/home/activity_table.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>

namespace {

// Draws text over at most maxLines lines from the top of rect, the last one
// cut with an ellipsis; returns the height used.
int activityCardText(QPainter* painter, const QRect& rect, const QString& fullText, const QFont& font,
                     const QColor& color, int maxLines)
{
    const QFontMetrics metrics(font);
    // The positions used below count within this shortened text and not within fullText.
    const QString text = DisplayText::visiblePart(fullText, rect.width(), maxLines);
    QTextLayout layout(text, font);
    layout.setTextOption(DisplayText::wrapping());
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line is queried, since this is what decides where it
        // breaks and how much text it holds.
        line.setLineWidth(rect.width());
        consumed = line.textStart() + line.textLength();
        // When text is left over on the last allowed line, everything from that line's start is
        // elided together. With two lines and 50 characters, a second line covering 20 to 38 gives
        // consumed = 39, so the 30 characters from 20 on are cut to the width.
        if (lines.size() == maxLines - 1 && consumed < text.size()) {
            lines.append(DisplayText::elided(metrics, text.mid(line.textStart()), rect.width()));
            break;
        }
        // Trimming drops the space at which the line was broken.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    painter->setFont(font);
    painter->setPen(color);
    int y = rect.top();
    for (const QString& line : lines) {
        painter->drawText(QRect(rect.left(), y, rect.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
    // Counts the lines really drawn and not maxLines, so the message moves up under a title that
    // needs only one line.
    return static_cast<int>(lines.size()) * metrics.lineSpacing();
}

void activityCardIcon(QPainter* painter, const QRect& circle, const ManagerActivityItem& item)
{
    const QColor color = QColor::fromRgba(item.getColor());
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppColors::withOpacity(color, 15));
    painter->drawEllipse(circle);
    // The icon takes 11/20 of the circle, rounded down: 22 px in a circle of 40, 19 px in one of
    // 36.
    const int size = circle.width() * 11 / 20;
    // QRect::center() rounds down for an even width, and the + 1 makes up for it. In a circle 40
    // px wide starting at 0 the centre is 19, so the icon starts at 19 - 11 + 1 = 9 and leaves 9
    // px on both sides.
    painter->drawPixmap(circle.center().x() - size / 2 + 1, circle.center().y() - size / 2 + 1,
                        AppIcons::pixmap(item.getIcon(), color, size));
}

void activityCardSpinner(QPainter* painter, const QPoint& centre, int size)
{
    QPen pen(AppColors::primary, 3);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, with negative spans running clockwise. The
    // arc starts at twelve o'clock and covers three quarters, leaving the upper left quarter open.
    painter->drawArc(QRect(centre.x() - size / 2, centre.y() - size / 2, size, size), 90 * 16, -270 * 16);
}

} // namespace

// The function passed to the base identifies a row by its activity id.
ActivityCardModel::ActivityCardModel(QObject* parent)
    : RowCardModel<ManagerActivityItem>([](const ManagerActivityItem& item) { return item.id; }, parent)
{
}

ActivityCardDelegate::ActivityCardDelegate(ActivityCardStyle style, QObject* parent)
    : QStyledItemDelegate(parent), m_style(style)
{
}

// The size does not depend on the content: the width is the last one given by the view, the height
// is fixed per style, and long texts are cut in paint().
QSize ActivityCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {m_width, m_style == ActivityCardStyle::grid ? gridCardHeight : mobileCardHeight};
}

void ActivityCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const ActivityCardModel*>(index.model());
    // Leaves before save(), so there is nothing to restore. After save(), each return has to call
    // restore() first, or the painter would carry this card's settings into the next.
    if (!model)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool grid = m_style == ActivityCardStyle::grid;
    // The insets make the gaps between cards: neighbouring grid cells contribute 6 px each, so 12
    // px side by side, and 5 px each, so 10 px between rows.
    const QRect card = option.rect.adjusted(grid ? 6 : 16, 5, grid ? -6 : -16, -5);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const ManagerActivityItem* item = model->item(index.row());

    // A null item means the row has no data yet. The mobile style then shows only a spinner, while
    // the grid style goes on to draw the card frame and puts spinner and text inside it.
    if (!item && !grid) {
        activityCardSpinner(painter, option.rect.center(), 26);
        painter->restore();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card), 12, 12);
    painter->fillPath(shape, hovered ? AppColors::withOpacity(AppColors::primary, 3) : AppColors::white);
    painter->setPen(QPen(hovered ? AppColors::withOpacity(AppColors::primary, 35) : AppColors::border, 1));
    painter->drawPath(shape);

    if (!item) {
        activityCardSpinner(painter, QPoint(card.center().x(), card.center().y() - 12), 26);
        painter->setFont(AppTypography::bodySmall().font());
        painter->setPen(AppColors::textSecondary);
        painter->drawText(QRect(card.left(), card.center().y() + 10, card.width(), 22), Qt::AlignCenter,
                          QStringLiteral("Yükleniyor..."));
        painter->restore();
        return;
    }

    const QRect inner = card.adjusted(14, 12, -14, -12);
    const QFont titleFont = grid ? AppTypography::bodyMedium().withWeight(600).font()
                                 : AppTypography::bodyMedium().withWeight(700).font();
    const QFont messageFont = AppTypography::bodySmall().font();
    const QFont timeFont = AppTypography::labelSmall().font();
    if (grid) {
        activityCardIcon(painter, QRect(inner.left(), inner.top(), 36, 36), *item);
        // The 18 px arrow starts 9 px down, which centres it on the 36 px icon circle beside it.
        painter->drawPixmap(inner.right() - 18, inner.top() + 9,
                            AppIcons::pixmap(QStringLiteral("chevron_right"), AppColors::textSecondary, 18));
        // 36 px for the icon circle plus a gap of 8.
        int y = inner.top() + 44;
        y += activityCardText(painter, QRect(inner.left(), y, inner.width(), 40), item->title, titleFont,
                              AppColors::textPrimary, 2);
        y += 4;
        activityCardText(painter, QRect(inner.left(), y, inner.width(), 60), item->message, messageFont,
                         AppColors::textSecondary, 3);
        // activityCardText() leaves its own font and pen on the painter, so both are set again.
        painter->setFont(timeFont);
        painter->setPen(AppColors::textSecondary);
        // Placed from the bottom edge and not after the message, so the time sits at the same
        // height on each card however long its texts are.
        painter->drawText(QRect(inner.left(), inner.bottom() - 16, inner.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                          ActivityTable::timeText(*item));
    } else {
        activityCardIcon(painter, QRect(inner.left(), inner.top(), 40, 40), *item);
        // 40 px for the icon circle plus a gap of 12; the texts and the footer share this left
        // edge.
        const QRect texts = inner.adjusted(52, 0, 0, 0);
        int y = texts.top();
        y += activityCardText(painter, QRect(texts.left(), y, texts.width(), 22), item->title, titleFont,
                              AppColors::textPrimary, 1);
        y += 2;
        activityCardText(painter, QRect(texts.left(), y, texts.width(), 40), item->message, messageFont,
                         AppColors::textSecondary, 2);
        painter->setFont(timeFont);
        painter->setPen(AppColors::textSecondary);
        // Both times share this rectangle, one aligned left and the relative one aligned right.
        const QRect foot(texts.left(), inner.bottom() - 16, texts.width(), 16);
        painter->drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, ActivityTable::timeText(*item));
        painter->drawText(foot, Qt::AlignRight | Qt::AlignVCenter, item->getRelativeTime());
    }
    painter->restore();
}

namespace {
// Uses the same height constants as sizeHint(), so the rows of the view and the painted cards
// agree. A free function serves here because the base class needs the options before any member of
// the view exists.
CardGridView::Options activityCardOptions(ActivityCardStyle style)
{
    if (style == ActivityCardStyle::grid)
        return {.cardHeight = ActivityCardDelegate::gridCardHeight, .columns = 2, .wideColumns = 3, .wideAbove = 1200};
    return {.cardHeight = ActivityCardDelegate::mobileCardHeight, .columns = 1, .wideColumns = 1};
}
} // namespace

ActivityCardView::ActivityCardView(ActivityCardStyle style, ActivityCardModel* model, QWidget* parent)
    : CardGridView(activityCardOptions(style), model, parent)
    , m_style(style)
    , m_delegate(new ActivityCardDelegate(style, this))
{
    setCardDelegate(m_delegate);
    connect(this, &CardGridView::cardClicked, this, &ActivityCardView::activityClicked);
}

// Keeps the width reported by sizeHint() equal to the one the view has worked out.
void ActivityCardView::cardWidthChanged(int width) { m_delegate->setCardWidth(width); }
