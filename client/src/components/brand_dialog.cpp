/*
 * Maps a smaller set of options onto those of AppDialog, with the band, flush content and close
 * icon always on, then applies the size limits.
 */
#include "components/brand_dialog.h"

BrandDialog::BrandDialog(Options options, QWidget* parent)
    : AppDialog({.title = options.title,
                 .icon = options.icon,
                 .width = options.size.width(),
                 .brandBand = true,
                 .subtitle = options.subtitle,
                 .iconSize = options.iconSize,
                 .titleSize = options.titleSize,
                 .subtitleSize = options.subtitleSize,
                 .flushContent = true,
                 .closeButton = true},
                parent)
{
    // A size of 600 by 0 fixes nothing here; only its width reaches the base.
    if (options.size.width() > 0 && options.size.height() > 0)
        setFixedSize(options.size);
    if (options.maxHeight > 0)
        setMaximumHeight(options.maxHeight);
}
