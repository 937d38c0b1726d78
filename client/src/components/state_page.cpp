/*
 * Builds a centred page from top to bottom out of the given look: icon, title, text and button,
 * each of the last three only when asked for. The pieces go into one column, which is the page's
 * own layout or that of a card placed into the page at the end. Pointers to parts that were not
 * built stay null in the result.
 */
#include "components/state_page.h"

#include "layouts/box_layouts.h"
#include "theme/app_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StatePageParts statePage(const StatePage& look)
{
    StatePageParts parts;
    // The page has no parent yet, so the caller must place or delete it; the other parts belong to
    // it.
    parts.page = new QWidget;
    if (!look.name.isEmpty())
        parts.page->setObjectName(look.name);
    auto* outer = new QVBoxLayout(parts.page);
    // This stretch and its twin at the end share the spare height and so centre the content.
    outer->addStretch(1);
    QVBoxLayout* column = outer;
    if (!look.cardName.isEmpty()) {
        parts.card = new QFrame;
        parts.card->setObjectName(look.cardName);
        if (look.cardWidth > 0) {
            parts.card->setMaximumWidth(look.cardWidth);
            parts.card->setStyleSheet(
                QStringLiteral("#%1 { background: white; border-radius: 16px; }").arg(look.cardName));
        }
        column = Box::column(parts.card, look.cardMargins);
    }
    if (look.spacing >= 0)
        column->setSpacing(look.spacing);
    auto* icon = new QLabel;
    if (look.circle > 0) {
        icon->setFixedSize(look.circle, look.circle);
        icon->setAlignment(Qt::AlignCenter);
        // Half the size makes the square a circle: 120 gives a radius of 60. HexRgb drops the
        // alpha, so the circle is opaque.
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                .arg(look.circleColor.name(QColor::HexRgb).toUpper())
                                .arg(look.circle / 2));
    }
    icon->setPixmap(AppIcons::pixmap(look.icon, look.iconColor, look.iconSize));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    if (!look.title.isEmpty()) {
        QLabel* title = look.titleStyle.label(look.title);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
    }
    if (!look.text.isEmpty() || !look.textName.isEmpty() || look.textLabel) {
        parts.text = look.textStyle.label(look.text);
        if (!look.textName.isEmpty())
            parts.text->setObjectName(look.textName);
        parts.text->setAlignment(Qt::AlignCenter);
        parts.text->setWordWrap(true);
        column->addWidget(parts.text);
    }
    if (!look.button.isEmpty()) {
        parts.button = look.buttonIcon.isEmpty()
                           ? new QPushButton(look.button)
                           : new QPushButton(AppIcons::icon(look.buttonIcon, Qt::white, 18), look.button);
        parts.button->setObjectName(look.buttonName);
        if (look.buttonFilled)
            parts.button->setProperty("filled", true);
        column->addWidget(parts.button, 0, Qt::AlignHCenter);
    }
    // A stretch of 2 shares the row 1:2:1, about half of it for the card unless cardWidth caps it
    // sooner.
    if (parts.card && look.cardStretch > 0) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(parts.card, look.cardStretch);
        row->addStretch(1);
        outer->addLayout(row);
    } else if (parts.card) {
        outer->addWidget(parts.card, 0, Qt::AlignHCenter);
    }
    outer->addStretch(1);
    return parts;
}
