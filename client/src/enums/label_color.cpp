/*
 * Gives an elevator label its Turkish caption and dot colour, reads a label back from its name and
 * tells which labels periodic maintenance refuses.
 */
#include "enums/label_color.h"

QString displayName(LabelColor color)
{
    switch (color) {
    case LabelColor::red:
        return QStringLiteral("Kırmızı Etiket");
    case LabelColor::blue:
        return QStringLiteral("Mavi Etiket");
    case LabelColor::green:
        return QStringLiteral("Yeşil Etiket");
    case LabelColor::yellow:
        return QStringLiteral("Sarı Etiket");
    }
    // Reached only by a value outside the enumeration, which gets an empty caption.
    return {};
}

quint32 dotColor(LabelColor color)
{
    switch (color) {
    case LabelColor::red:
        return 0xFFF44336;
    case LabelColor::blue:
        return 0xFF2196F3;
    case LabelColor::green:
        return 0xFF4CAF50;
    case LabelColor::yellow:
        return 0xFFFFC107;
    }
    // Zero is fully transparent in ARGB, so an unlisted value draws no visible dot.
    return 0;
}

LabelColor labelColorFromName(const QString& name)
{
    return enumFromName<LabelColor>(name).value_or(LabelColor::green);
}

bool isExcludedFromPeriodicMaintenance(LabelColor color)
{
    return color == LabelColor::red || color == LabelColor::yellow;
}
