/*
 * Drains a layout from the front: takeAt(0) hands over each item, so the item is deleted here at
 * once while its widget waits for the event loop.
 */
#include "components/layout_clearing.h"

#include <QLayout>
#include <QWidget>

void clearAtOnce(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
}
