#pragma once

#include "components/icon_widgets.h"

#include <QString>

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
