/*
 * Limits how much text gets measured: visiblePart cuts a long string before it is elided or
 * searched for a fitting length. WrappedLabel keeps its last height, so repeated layout queries at
 * one width skip the measuring.
 */
#include "components/display_text.h"

#include <QEvent>

#include <algorithm>

namespace DisplayText {

QString visiblePart(const QString& text, int width, int lines)
{
    // At width 100 and one line, at most 200 characters stay; widths under 32 count as 32.
    const qsizetype most = qsizetype(std::max(1, lines)) * std::max(width, 32) * 2;
    return text.size() <= most ? text : text.left(most);
}

QString elided(const QFontMetrics& metrics, const QString& text, int width)
{
    return metrics.elidedText(visiblePart(text, width), Qt::ElideRight, width);
}

int fittingLength(const QFontMetrics& metrics, const QString& text, int width)
{
    const QString part = visiblePart(text, width);
    if (part.isEmpty())
        return 0;
    int fits = 1;
    // The answer stays from fits up to, but not including, over; a nonempty text gives at least 1,
    // whatever the width.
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
    if (width != m_width || text() != m_text) {
        m_height = QLabel::heightForWidth(width);
        m_width = width;
        m_text = text();
        ++m_layouts;
    }
    return m_height;
}

void WrappedLabel::changeEvent(QEvent* event)
{
    // These can change the height at an unchanged width, so -1 forces a new measurement.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ContentsRectChange)
        m_width = -1;
    QLabel::changeEvent(event);
}
