#pragma once

#include "layouts/icon_widgets.h"

#include <QList>
#include <QString>

#include <functional>

// One tappable entry of a small menu page (the technician's modules, the
// reports hub): a tinted square with the icon in the brand colour, the title
// over a small grey description, and a tinted chevron at the right end.
struct MenuEntryCardOptions {
    QString icon;
    QString title;
    QString description;
    int iconBox = 44;
    int iconSize = 24;
    int descriptionGap = 2;
    // A widget between the texts and the chevron (an information button); none: nothing.
    QWidget* beforeChevron = nullptr;
};
ClickableFrame* menuEntryCard(const MenuEntryCardOptions& options, QWidget* parent = nullptr);

// The cards of a menu's entries (each with an icon, a title and a
// description) in the menu pages' larger form: a 48-pixel box, the
// description 4 pixels under the title.
template <typename Entry>
QList<MenuEntryCardOptions> largeMenuEntries(const QList<Entry>& entries)
{
    QList<MenuEntryCardOptions> cards;
    for (const Entry& entry : entries)
        cards.append(
            {.icon = entry.icon, .title = entry.title, .description = entry.description, .iconBox = 48, .descriptionGap = 4});
    return cards;
}

// A menu screen's whole body (the maintenance and the reports menus): the
// entries' cards in a scrolling column on the page background, under the app
// bar `barTitle` on small screens (the desktop frame gives the header). A
// card's click runs onOpen with its index while `screen` is there.
struct MenuEntryPageOptions {
    QString name; // the column's object name
    QString barTitle;
    bool desktop = false;
    QList<MenuEntryCardOptions> entries;
    std::function<void(int)> onOpen;
};
// Lays `screen` out; returns the cards in the entries' order.
QList<QWidget*> menuEntryPage(QWidget* screen, const MenuEntryPageOptions& options);
