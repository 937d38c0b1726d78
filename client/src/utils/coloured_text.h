#pragma once

#include <QColor>
#include <QString>

// A text shown in a colour of its own: a status, a badge, a table cell.
struct ColouredText {
    QString text;
    QColor color;
};
