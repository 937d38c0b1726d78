/*
 * Builds the photo grid of older records and opens a clicked photo full screen. Each address
 * becomes a clickable tile around a network image, and the click passes the tile to
 * openPhotoFullScreen, which looks up from it where the viewer can be shown.
 */
#include "components/detail_media.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/page_navigator.h"
#include "components/media_viewer.h"
#include "components/network_image.h"

#include <QGridLayout>
#include <QVBoxLayout>

QWidget* legacyPhotoGrid(const QStringList& addresses, const LegacyPhotoGrid& look)
{
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("legacyPhotoGrid"));
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(look.spacing);
    for (int i = 0; i < addresses.size(); ++i) {
        const QString url = addresses[i];
        auto* tile = new ClickableFrame;
        tile->setObjectName(QStringLiteral("legacyPhotoTile"));
        tile->setProperty("url", url);
        tile->setMinimumHeight(look.tileHeight);
        auto* inner = Box::column(tile, {0, 0, 0, 0});
        inner->addWidget(new NetworkImage(QUrl(url), {.fit = NetworkImage::Fit::cover,
                                                      .errorText = QString(),
                                                      .logPrefix = QStringLiteral("Error displaying network image: "),
                                                      .radius = look.radius,
                                                      .errorColor = QColor::fromRgba(0xFFE57373)}));
        QObject::connect(tile, &ClickableFrame::clicked, tile, [tile, url] { openPhotoFullScreen(tile, url); });
        // Fills row by row: with 3 columns, index 4 lands in row 1, column 1. The column count
        // divides here, so it must be at least 1.
        grid->addWidget(tile, i / look.columns, i % look.columns);
    }
    // Columns left empty get their share too, so with 3 columns a single photo keeps to a third of
    // the width.
    for (int col = 0; col < look.columns; ++col)
        grid->setColumnStretch(col, 1);
    return host;
}

void openPhotoFullScreen(QWidget* from, const QString& address)
{
    MediaItem item;
    item.url = address;
    auto* viewer = new FullScreenMediaViewer(item);
    if (PageNavigator* navigator = PageNavigator::of(from)) {
        navigator->push(viewer);
    } else {
        // No page stack takes the viewer over in this branch, so closing the window has to delete
        // it.
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->resize(from->window()->size());
        viewer->show();
    }
}
