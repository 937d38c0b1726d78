#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

// One item of a filter's controls: the value the control carries and its text.
struct ListChoice {
    QVariant value;
    QString label;
    // A coloured dot before the label (label colours); invalid: none.
    QColor dot;
};
