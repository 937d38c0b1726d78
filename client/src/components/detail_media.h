#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The photos that older records keep as plain addresses, on a detail page's
// media card: tiles `columns` a row, each opening its photo full screen over
// the page (or in a window of its own where there is no page stack).
struct LegacyPhotoGrid {
    int columns = 3;
    int spacing = 8;
    int tileHeight = 96;
    int radius = 8;
};
QWidget* legacyPhotoGrid(const QStringList& addresses, const LegacyPhotoGrid& look);
// The photo at that address full screen, from the widget's page.
void openPhotoFullScreen(QWidget* from, const QString& address);
