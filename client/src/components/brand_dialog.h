#pragma once

#include "components/app_dialog.h"

#include <QSize>
#include <QString>

// The theme's dialog with the brand band and a close icon, its body and
// footer edge to edge, at a fixed or fitted size: the report dialogs
// (replaced parts, a technician's year by month) stand on it.
class BrandDialog : public AppDialog {
    Q_OBJECT
public:
    struct Options {
        QString icon;
        QString title;
        QString subtitle;
        QSize size;            // fixed size; an empty height: fitted, up to maxHeight
        int maxHeight = 0;     // 0: no limit
        int iconSize = 32;
        int titleSize = 20;    // pixels
        int subtitleSize = 13; // pixels
    };
    explicit BrandDialog(Options options, QWidget* parent = nullptr);

    // The part under the header that takes the remaining height.
    void setBody(QWidget* body) { setContent(body); }
    QWidget* body() const { return content(); }
};
