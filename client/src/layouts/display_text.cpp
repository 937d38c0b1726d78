/*
 * Cuts texts to what a given room can show before they are measured, and keeps the heights a
 * word-wrapped label has worked out. The label drops its heights when its text, font, style or
 * contents rectangle changes.
 */
#include "layouts/display_text.h"

#include <QEvent>

#include <algorithm>

namespace DisplayText {

QString visiblePart(const QString& text, int width, int lines)
{
    // A width under 32 counts as 32 and a line count under 1 as 1, so up to 64 characters always
    // pass. Width 100 with 2 lines keeps 400.
    const qsizetype most = qsizetype(std::max(1, lines)) * std::max(width, 32) * 2;
    return text.size() <= most ? text : text.left(most);
}

QString elided(const QFontMetrics& metrics, const QString& text, int width)
{
    return metrics.elidedText(visiblePart(text, width), Qt::ElideRight, width);
}

QTextOption wrapping()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

int fittingLength(const QFontMetrics& metrics, const QString& text, int width)
{
    const QString part = visiblePart(text, width);
    if (part.isEmpty())
        return 0;
    // Halving keeps fits as a length that fits (or the minimum of 1) and over as one taken not to.
    // With 10 characters of which 4 fit, the pair goes 1/11, 1/6, 3/6, 4/6, 4/5.
    int fits = 1;
    int over = int(part.size()) + 1;
    if (metrics.horizontalAdvance(part) <= width)
        return int(part.size());
    while (over - fits > 1) {
        const int middle = fits + (over - fits) / 2;
        if (metrics.horizontalAdvance(part.left(middle)) <= width)
            fits = middle;
        else
            over = middle;
    }
    return fits;
}

} // namespace DisplayText

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setWordWrap(true);
}

int WrappedLabel::heightForWidth(int width) const
{
    // QLabel::setText is not virtual, so a new text is noticed here, by comparison.
    if (text() != m_text) {
        m_text = text();
        m_heights.clear();
    }
    for (const auto& [known, height] : m_heights)
        if (known == width)
            return height;
    // a layout asks for a few widths in turn (a bubble's widest and its own): each is kept
    const int height = QLabel::heightForWidth(width);
    ++m_layouts;
    if (m_heights.size() == 4)
        m_heights.removeFirst();
    m_heights.append({width, height});
    return height;
}

void WrappedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ContentsRectChange)
        m_heights.clear();
    QLabel::changeEvent(event);
}
