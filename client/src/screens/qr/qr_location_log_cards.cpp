/*
 * Paints an event's card straight onto a painter and builds the small widgets that the log's
 * bodies and dialogs put together. Nothing is kept between calls: a widget comes back to the
 * caller, who places it, and the labels or buttons that change or are connected later come back
 * through pointer arguments. The card is laid out from its edges inwards, with the icon on the
 * left and the validity pill on the right, and the text takes the width left between them.
 * Wording, colours and icon names come from the rules namespace, so the cards and the details
 * dialog agree.
 */
#include "screens/qr/qr_location_log_cards.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "screens/qr/qr_location_log_rules.h"
#include "screens/qr/qr_surface.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace Rules = QrLocationLogRules;

namespace {

// Works on a copy and sets its alpha outright, so an alpha the colour already had is replaced, not
// multiplied.
QColor qlcTint(const QColor& c, double alpha)
{
    QColor t = c;
    t.setAlphaF(alpha);
    return t;
}

// A rounded pill of text at the right edge or from the left; returns its rectangle.
QRect qlcPaintPill(QPainter* p, const QPoint& at, bool rightAligned, const QString& text, const QColor& color,
                   int pixelSize)
{
    QFont f = AppTypography::labelSmall().withSize(pixelSize).withWeight(QFont::DemiBold).font();
    const QFontMetrics m(f);
    // The 16 gives the text 8 pixels on each side, and the 6 below gives it 3 above and 3 beneath.
    const int w = m.horizontalAdvance(text) + 16;
    const int h = m.height() + 6;
    // The point is the pill's vertical centre and, when right aligned, its right edge: at x 400 a
    // text 44 wide makes a pill of 60 that starts at 340.
    QRect r(rightAligned ? at.x() - w : at.x(), at.y() - h / 2, w, h);
    // The pen, brush and font set from here on stay on the painter, so a caller must set its own
    // again before drawing more text.
    p->setPen(QPen(qlcTint(color, 0.3), 1));
    p->setBrush(qlcTint(color, 0.1));
    // The half pixel inset puts the 1 pixel outline on whole pixels inside the rectangle, and a
    // radius of half the height makes the ends round.
    p->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), h / 2.0, h / 2.0);
    p->setFont(f);
    p->setPen(color);
    p->drawText(r, Qt::AlignCenter, text);
    return r;
}

} // namespace

namespace QrLocationLogCards {

void paintEvent(QPainter* p, const QRect& card, const QRLocationEvent& e, bool mobile)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QColor color = Rules::validityColor(e);
    // the validity border over the kit's card
    p->setPen(QPen(qlcTint(color, 0.45), 1.2));
    // Without a brush only the outline is drawn, and the card already painted beneath stays
    // visible.
    p->setBrush(Qt::NoBrush);
    // The inset is half the pen's width of 1.2, which keeps the whole stroke inside the card's
    // rectangle.
    p->drawRoundedRect(QRectF(card).adjusted(0.6, 0.6, -0.6, -0.6), 12, 12);

    const QRect inner = card.adjusted(16, 12, -16, -12);
    const int iconBox = 44;
    // On the desktop the icon box is centred: a card 92 high leaves 68 inside the margins, so the
    // box starts (68 - 44) / 2 = 12 below their top. On the small screen it stays near the top,
    // beside the first lines.
    const QRect box(inner.left(), inner.top() + (mobile ? 4 : (inner.height() - iconBox) / 2), iconBox, iconBox);
    p->setPen(Qt::NoPen);
    p->setBrush(qlcTint(color, 0.12));
    if (mobile)
        p->drawEllipse(box);
    else
        p->drawRoundedRect(box, 10, 10);
    // Taking 10 from each side of the 44 box leaves 24, the size asked of the pixmap; change the
    // two together.
    p->drawPixmap(box.adjusted(10, 10, -10, -10), AppIcons::pixmap(Rules::validityIcon(e), color, 24));

    // right: the validity pill (and a chevron on the small screen)
    const QString validity = Rules::validityLabel(e);
    // The small screen keeps 18 free at the right for the chevron: its 16 and a gap of 2.
    const int right = inner.right() - (mobile ? 18 : 0);
    // Painted before the text because its width depends on the label, and its left edge decides
    // how wide the title and technician may be.
    const QRect pill = qlcPaintPill(p, QPoint(right, inner.top() + (mobile ? 14 : inner.height() / 2)), true, validity,
                                    color, 12);
    if (mobile)
        p->drawPixmap(QRect(inner.right() - 16, inner.top() + 6, 16, 16),
                      AppIcons::pixmap(QStringLiteral("chevron_right"), AppColors::textSecondary, 16));

    const int textLeft = box.right() + 14;
    const int textWidth = pill.left() - 12 - textLeft;
    // From here y is the top of the current text line, moved on by that line's height and a gap of
    // 4.
    int y = inner.top();
    const QFont title = AppTypography::titleSmall().withWeight(QFont::DemiBold).font();
    p->setFont(title);
    p->setPen(AppColors::textPrimary);
    // The metrics must come from the font being drawn with, or the text would be cut at the wrong
    // width.
    const QFontMetrics tm(title);
    p->drawText(QRect(textLeft, y, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                tm.elidedText(Rules::eventTitle(e), Qt::ElideRight, textWidth));
    y += tm.height() + 4;
    const QFont body = AppTypography::bodySmall().font();
    const QFontMetrics bm(body);
    p->setFont(body);
    p->setPen(AppColors::textSecondary);
    p->drawText(QRect(textLeft, y, textWidth, bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                bm.elidedText(QStringLiteral("Teknisyen: ") + e.technicianName, Qt::ElideRight, textWidth));
    y += bm.height() + 4;
    const QString distance = QStringLiteral("Mesafe: ") + Rules::distanceText(e.distanceMeters);
    p->drawText(QRect(textLeft, y, textWidth, bm.height()), Qt::AlignLeft | Qt::AlignVCenter, distance);
    // The distance is not shortened, so its measured width tells where the next piece on this line
    // begins.
    int x = textLeft + bm.horizontalAdvance(distance) + 10;
    // The badge depends on a confidence being present: a confirmed building without one gets no
    // badge, and x then stays just after the distance.
    if (e.geocodingConfidence) {
        const Rules::StatusLabel status = Rules::buildingStatus(e);
        // The pill wants a vertical centre while y is a line's top, hence the half line height.
        const QRect badge = qlcPaintPill(p, QPoint(x, y + bm.height() / 2), false, status.text, status.color,
                                         mobile ? 10 : 11);
        x = badge.right() + 10;
    }
    // The badge leaves its own font and colour on the painter, so both are set back before the
    // time is drawn.
    p->setFont(body);
    p->setPen(AppColors::textSecondary);
    const QString at = Rules::formatDateTime(e.createdAt);
    // The small screen gives the time a fourth line; the desktop puts it after the distance and
    // the badge, on the third.
    if (mobile) {
        y += bm.height() + 4;
        p->drawText(QRect(textLeft, y, textWidth, bm.height()), Qt::AlignLeft | Qt::AlignVCenter, at);
    } else {
        // The time gets what is left of the text width. With the text from 90 to 290 and x already
        // at 300 that would be -10, which is held at 0.
        p->drawText(QRect(x, y, std::max(0, textLeft + textWidth - x), bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    at);
    }
    p->restore();
}

// The value starts as "0" and is meant to be rewritten through the returned label; the tile itself
// holds no figure.
QWidget* statTile(const QString& label, const QString& icon, const QColor& color, QLabel** valueOut)
{
    auto* tile = new QFrame;
    tile->setObjectName(QStringLiteral("qrStatTile"));
    tile->setAttribute(Qt::WA_StyledBackground, true);
    // The rule names the object because QLabel is a QFrame too: a plain QFrame rule would also put
    // the border around the value and the caption.
    tile->setStyleSheet(QStringLiteral("QFrame#qrStatTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
                            .arg(qrCss(color, 0.1), qrCss(color, 0.2)));
    auto* column = Box::column(tile, {12, 14, 12, 14}, 4);
    column->addWidget(new IconView(icon, color, 26), 0, Qt::AlignHCenter);
    QLabel* value = AppTypography::headlineSmall().withWeight(QFont::Bold).withColor(color).label(QStringLiteral("0"));
    value->setAlignment(Qt::AlignCenter);
    // The caption is part of the name, so tiles with different captions have values that can be
    // found apart.
    value->setObjectName(QStringLiteral("qrStatValue_") + label);
    column->addWidget(value);
    QLabel* caption = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(label);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    *valueOut = value;
    return tile;
}

QLineEdit* distanceEdit(const QString& text)
{
    auto* field = new QLineEdit(text);
    field->setPlaceholderText(QStringLiteral("1.0"));
    // The hint only shapes an on-screen keyboard and refuses no typed text, so whoever reads the
    // field must still parse and check it.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setMinimumHeight(40);
    return field;
}

QLabel* fieldLabel(const QString& text)
{
    return AppTypography::labelLarge().withWeight(QFont::DemiBold).withColor(AppColors::textPrimary).label(text);
}

QWidget* moreRow(QWidget** ring, QLabel** line)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("qrMoreRow"));
    // The fixed height keeps the row from changing size when the ring is hidden or the line's text
    // changes.
    row->setFixedHeight(48);
    auto* layout = Box::row(row, {0, 0, 0, 0}, 8);
    layout->addStretch(1);
    *ring = new CircularProgress(18, AppColors::primary);
    (*ring)->setObjectName(QStringLiteral("qrMoreRing"));
    layout->addWidget(*ring);
    *line = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    (*line)->setObjectName(QStringLiteral("qrMoreLine"));
    layout->addWidget(*line);
    layout->addStretch(1);
    return row;
}

// The day is written into the label once. To show another day the dialogs build a new row instead
// of changing this one.
ClickableFrame* dateRow(const QString& label, const std::optional<QDate>& day)
{
    auto* row = new ClickableFrame;
    row->setObjectName(QStringLiteral("qrDateRow_") + label);
    row->setAttribute(Qt::WA_StyledBackground, true);
    row->setStyleSheet(QStringLiteral("ClickableFrame { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto* line = Box::row(row, {12, 10, 12, 10});
    auto* texts = new QVBoxLayout;
    texts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(label));
    QLabel* value = AppTypography::bodyMedium().label(day ? Rules::formatDate(*day) : QStringLiteral("Seçilmedi"));
    value->setObjectName(QStringLiteral("qrDateValue"));
    texts->addWidget(value);
    line->addLayout(texts, 1);
    line->addWidget(new IconView(QStringLiteral("calendar_today"), AppColors::primary, 20));
    return row;
}

QWidget* filterBoxes(QWidget* techBox, QWidget* dateBox, QWidget* distanceBox)
{
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("qrFilterBoxes"));
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setHorizontalSpacing(16);
    gridLayout->setVerticalSpacing(12);
    // Places the same three boxes for either width. They are only taken out of their cells, not
    // deleted, and on the first call there is nothing to take out.
    const auto arrange = [gridLayout, techBox, dateBox, distanceBox](bool wide) {
        for (QWidget* w : {techBox, dateBox, distanceBox})
            gridLayout->removeWidget(w);
        // Stretch belongs to the column and outlasts its widgets: without this reset the third
        // column would keep its share of the width, empty, in the narrow form.
        for (int c = 0; c < 3; ++c)
            gridLayout->setColumnStretch(c, 0);
        if (wide) {
            gridLayout->addWidget(techBox, 0, 0);
            gridLayout->addWidget(dateBox, 0, 1);
            gridLayout->addWidget(distanceBox, 0, 2);
            for (int c = 0; c < 3; ++c)
                gridLayout->setColumnStretch(c, 1);
        } else {
            gridLayout->addWidget(techBox, 0, 0);
            gridLayout->addWidget(distanceBox, 0, 1);
            gridLayout->addWidget(dateBox, 1, 0, 1, 2);
            gridLayout->setColumnStretch(0, 1);
            gridLayout->setColumnStretch(1, 1);
        }
    };
    arrange(true);
    // Remembers the last form and arranges again only when the width crosses 800, not at each
    // resize: 820 to 790 rearranges, 790 to 700 does nothing, and exactly 800 counts as narrow.
    // Its initial value must match the arrange(true) call above.
    struct Watcher : QObject {
        std::function<void(bool)> arrange;
        bool wide = true;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Resize) {
                // The cast holds because the filter is installed on the grid alone, which is a
                // widget.
                const bool now = static_cast<QWidget*>(o)->width() > 800;
                if (now != wide) {
                    wide = now;
                    arrange(now);
                }
            }
            // The event is only observed; returning true would keep the resize from the grid
            // itself.
            return false;
        }
    };
    auto* watcher = new Watcher;
    // As the grid's child the watcher is deleted with it and needs no other owner.
    watcher->setParent(grid);
    watcher->arrange = arrange;
    grid->installEventFilter(watcher);
    return grid;
}

QWidget* emptyEvents()
{
    auto* empty = new QWidget;
    auto* emptyColumn = Box::column(empty, {0, 32, 0, 32});
    emptyColumn->addWidget(new IconBox(QStringLiteral("qr_code_scanner"), AppColors::textSecondary,
                                       QColor(0xF0, 0xF0, 0xF0), 88, 48, 20),
                           0, Qt::AlignHCenter);
    QLabel* emptyTitle = AppTypography::titleMedium().withWeight(QFont::Bold).label(QStringLiteral("QR Tarama Kaydı Bulunamadı"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle);
    QLabel* emptyLine = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(
        QStringLiteral("Filtreleme kriterlerinize uygun QR tarama kaydı bulunamadı."));
    emptyLine->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyLine);
    return empty;
}

// The key goes into both the object name and the style sheet's selector, so it must be a plain
// identifier without spaces or punctuation. The cross is not connected here; the caller does that
// through `clear`.
QFrame* filterChip(const QString& key, const QString& text, QToolButton** clear)
{
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("qrChip_") + key);
    chip->setAttribute(Qt::WA_StyledBackground, true);
    chip->setStyleSheet(QStringLiteral("QFrame#qrChip_%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                            .arg(key, qrCss(AppColors::primary, 0.08), qrCss(AppColors::primary, 0.3)));
    auto* row = Box::row(chip, {10, 2, 4, 2}, 2);
    QLabel* label = AppTypography::labelMedium().withColor(AppColors::primary).label(text);
    label->setObjectName(QStringLiteral("qrChipText"));
    row->addWidget(label);
    auto* cross = new IconButton(QStringLiteral("close"), AppColors::primary, QStringLiteral("Kaldır"), 14);
    cross->setObjectName(QStringLiteral("qrChipClear"));
    row->addWidget(cross);
    *clear = cross;
    return chip;
}

} // namespace QrLocationLogCards
