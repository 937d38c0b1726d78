/*
 * Cuts the label's text anew at each resize, from the full string, so a wider label shows more
 * again.
 */
#include "components/elided_line_label.h"

#include "layouts/display_text.h"

ElidedLineLabel::ElidedLineLabel(QString text, int minimumWidth, QWidget* parent) : QLabel(parent), m_full(std::move(text))
{
    setMinimumWidth(minimumWidth);
    // Ignored keeps the text's length from widening the row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(m_full);
}

void ElidedLineLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    setText(DisplayText::elided(fontMetrics(), m_full, width()));
}
