#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

// Labels, icons and colours of notification and activity type names. The names
// are free text: rows carry camelCase and snake_case names and plain entity
// words, so the lookups take any text and never fail.
class NotificationTypes {
public:
    using Argb = quint32; // 0xAARRGGBB, the same layout as QRgb

    static constexpr Argb green = 0xFF388E3C;
    static constexpr Argb red = 0xFFB00020;
    static constexpr Argb blue = 0xFF1976D2;
    static constexpr Argb orange = 0xFFF57C00;
    static constexpr Argb darkRed = 0xFF97001F;
    static constexpr Argb brown = 0xFF795548;
    static constexpr Argb purple = 0xFF9C27B0;
    static constexpr Argb indigo = 0xFF3F51B5;
    static constexpr Argb materialOrange = 0xFFFF9800;
    static constexpr Argb deepPurple = 0xFF673AB7;
    static constexpr Argb deepOrange = 0xFFFF5722;

    // The 54 labels in their fixed order, a fresh list on each call. Keys match exactly.
    static QList<std::pair<QString, QString>> getTypesMap();
    static std::optional<QString> labelFor(const QString& type);
    // The label, or the type text itself where there is none (headings).
    static QString labelOrName(const QString& type);

    // Material icon name; case is ignored.
    static QString getIconForType(const QString& type);
    // ARGB colour; case is ignored.
    static Argb getColorForType(const QString& type);
    // "#AARRGGBB" of a colour, for style sheets.
    static QString colorHex(Argb color);
};
