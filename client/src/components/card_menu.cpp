/*
 * Opens a popup menu over a card and routes taps on a card's menu button to it. The click taker
 * installed on the grid tests the button's area first and asks for the row's entries only after a
 * hit.
 */
#include "components/card_menu.h"

#include "components/card_grid.h"
#include "theme/app_icons.h"

#include <QMenu>

QMenu* popupCardMenu(QWidget* owner, CardGridView* cards, int row, const QPoint& at, const QList<CardMenuEntry>& entries)
{
    auto* menu = new QMenu(owner);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const CardMenuEntry& entry : entries) {
        QAction* action = menu->addAction(entry.label);
        if (!entry.icon.isEmpty())
            action->setIcon(AppIcons::icon(entry.icon, entry.iconColor, 18));
        // The owner is the connection's context, so `chosen` is not called once the owner is gone.
        QObject::connect(action, &QAction::triggered, owner, entry.chosen);
    }
    // The card's rectangle is in viewport coordinates, hence the viewport does the mapping. popup
    // returns at once, without waiting for a choice.
    menu->popup(cards->viewport()->mapToGlobal(cards->cardRect(row).topLeft() + at));
    return menu;
}

void takeCardMenuTaps(QWidget* owner, CardGridView* cards, std::function<QRect(const QRect& card)> button,
                      std::function<QList<CardMenuEntry>(int row)> entries)
{
    cards->setClickTaker([owner, cards, button = std::move(button), entries = std::move(entries)](int row, const QPoint& at) {
        // `at` counts from the cell's corner, so the button is placed in a rectangle of the cell's
        // size at the origin.
        if (!button(QRect(QPoint(0, 0), cards->cardRect(row).size())).contains(at))
            return false;
        const QList<CardMenuEntry> offered = entries(row);
        if (offered.isEmpty())
            return false;
        popupCardMenu(owner, cards, row, at, offered);
        return true;
    });
}
