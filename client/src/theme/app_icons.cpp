/*
 * Turns an icon name into a picture by writing the name as text in an icon font, whose ligatures
 * replace the word with one glyph. icon() wraps pixmap(), which asks glyph() for the font family
 * and the bare name and keeps each finished picture in a cache.
 */
#include "theme/app_icons.h"

#include <QFont>
#include <QHash>
#include <QPainter>

namespace AppIcons {

// "history_rounded" gives the family "Material Icons Round" and the text "history"; a name without
// either suffix is passed on whole.
Glyph glyph(const QString& name)
{
    static const QString rounded = QStringLiteral("_rounded");
    static const QString outlined = QStringLiteral("_outlined");
    if (name.endsWith(rounded))
        return {QStringLiteral("Material Icons Round"), name.chopped(rounded.size())};
    if (name.endsWith(outlined))
        return {QStringLiteral("Material Icons Outlined"), name.chopped(outlined.size())};
    return {QStringLiteral("Material Icons"), name};
}

QPixmap pixmap(const QString& name, const QColor& color, int size)
{
    static QHash<QString, QPixmap> cache;
    // Name, colour with alpha, and size together identify a picture. Entries are never removed, so
    // each new combination stays in memory.
    const QString key = QStringLiteral("%1|%2|%3").arg(name, color.name(QColor::HexArgb)).arg(size);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;

    // A size of 24 gives 48 x 48 real pixels, while the painter below goes on working in 24 x 24
    // logical ones.
    constexpr qreal ratio = 2.0;
    QPixmap pixmap(qRound(size * ratio), qRound(size * ratio));
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content until it is filled.
    pixmap.fill(Qt::transparent);
    const Glyph g = glyph(name);
    QFont font(g.family);
    // Set explicitly: otherwise the application font's family list (Poppins
    // first) and letter spacing are inherited, and the name draws as letters.
    font.setFamilies({g.family});
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    font.setPixelSize(size);
    font.setStyleStrategy(QFont::NoFontMerging); // an unknown name must not draw as text
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, g.ligature);
    // Painting ends before the pixmap is copied into the cache and returned.
    painter.end();
    cache.insert(key, pixmap);
    return pixmap;
}

QIcon icon(const QString& name, const QColor& color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size));
    return icon;
}

} // namespace AppIcons
