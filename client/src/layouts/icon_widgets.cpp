/*
 * Small building blocks for the screens: icons, icon buttons, a vertical scroll area, a frame that
 * acts as a button, and a label that wraps to a limited number of lines. The label gets its lines
 * from one cached function, which both its height and its painting use, so the room it asks for
 * matches what it draws at that width. The clickable frame pairs a press with its release and
 * reports a click only when both belong to it.
 */
#include "layouts/icon_widgets.h"

#include "layouts/display_text.h"

#include "layouts/box_layouts.h"
#include "theme/app_icons.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextLayout>

#include "theme/app_colors.h"

IconView::IconView(const QString& icon, const QColor& color, int size, QWidget* parent)
    : QLabel(parent)
{
    setIcon(icon, color, size);
    setAlignment(Qt::AlignCenter);
}

void IconView::setIcon(const QString& icon, const QColor& color, int size)
{
    m_icon = icon;
    m_color = color;
    m_size = size;
    setPixmap(AppIcons::pixmap(icon, color, size));
    setFixedSize(size, size);
}

// Draws the pixmap anew from the stored name and size, as a finished pixmap is not recoloured in
// place.
void IconView::setIconColor(const QColor& color) { setIcon(m_icon, color, m_size); }

IconButton::IconButton(const QString& icon, const QColor& color, const QString& toolTip, int size, QWidget* parent)
    : QToolButton(parent)
    , m_icon(icon)
{
    setIcon(AppIcons::icon(icon, color, size));
    setIconSize(QSize(size, size));
    setToolTip(toolTip);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    // Reached with the Tab key only; a mouse click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
}

void IconButton::setOnPrimary(bool onPrimary)
{
    setProperty("variant", onPrimary ? QStringLiteral("onPrimary") : QString());
    // Style sheet rules that select on a property are not evaluated again when it changes, so the
    // new variant shows only after a repolish.
    AppTheme::repolish(this);
}

IconBox::IconBox(const QString& icon, const QColor& iconColor, const QColor& fill, int boxSize, int iconSize,
                 int radius, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("iconBox"));
    setFixedSize(boxSize, boxSize);
    // A style sheet also reaches child widgets; selecting by object name keeps the fill and the
    // radius off the icon inside.
    setStyleSheet(QStringLiteral("#iconBox { background: %1; border-radius: %2px; }").arg(AppColors::css(fill)).arg(radius));
    auto* layout = Box::row(this, {0, 0, 0, 0});
    m_icon = new IconView(icon, iconColor, iconSize, this);
    layout->addWidget(m_icon, 0, Qt::AlignCenter);
}

QScrollArea* verticalScrollArea(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, which matters because there is no horizontal
    // bar to reach anything wider. setWidget below makes the scroll area the owner of content.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

QScrollArea* verticalScrollArea(QWidget* parent)
{
    // an empty content, to be filled in place
    return verticalScrollArea(new QWidget, parent);
}

ClickableFrame::ClickableFrame(QWidget* parent)
    : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void ClickableFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // Accepted, so a clickable frame inside another one does not click both.
    m_pressed = true;
    event->accept();
}

void ClickableFrame::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a left press that began here is not a click and goes to the base class.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    // Qt sends the release to the widget that took the press even when the pointer has left it, so
    // dragging off the frame before letting go cancels the click.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void ClickableFrame::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    emit hoverChanged(true);
}

void ClickableFrame::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    emit hoverChanged(false);
}

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_maxLines(std::max(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth and would give the label the single
    // line of its sizeHint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setText(const QString& text)
{
    m_text = text;
    // Marks the kept lines as stale. linesFor returns early for widths of 0 or less, so -1 never
    // matches a request.
    m_linesWidth = -1;
    updateGeometry();
    update();
}

QStringList ElidedLabel::linesFor(int width) const
{
    // Before the label has a width there is nothing to wrap to: one line of up to 800 characters
    // is returned and not cached.
    if (width <= 0)
        return {DisplayText::visiblePart(m_text, 400)};
    // The font is compared too, so a font change needs no separate reset of the cache.
    if (width == m_linesWidth && font() == m_linesFont)
        return m_lines;
    QStringList lines;
    const QFontMetrics metrics(font());
    // only what the lines can show is laid out, however long the text
    const QString text = DisplayText::visiblePart(m_text, width, m_maxLines);
    QTextLayout layout(text, font());
    layout.setTextOption(DisplayText::wrapping());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last allowed line takes all the remaining text and is cut with an ellipsis if that
        // is too wide. With m_maxLines 2, the first pass stores a wrapped line, and the second
        // finds one line stored, elides the rest and stops.
        if (lines.size() == m_maxLines - 1) {
            lines.append(DisplayText::elided(metrics, text.mid(line.textStart()), width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    m_lines = lines;
    m_linesWidth = width;
    m_linesFont = font();
    return lines;
}

QStringList ElidedLabel::shownLines() const { return linesFor(width()); }

int ElidedLabel::heightForWidth(int width) const
{
    // Uses the same line spacing as paintEvent: 3 lines at a spacing of 18 ask for 54.
    return static_cast<int>(linesFor(width).size()) * QFontMetrics(font()).lineSpacing();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The hint is for one unwrapped line, at most 400 wide: a text measuring 900 asks for 400, and
    // its further lines come from heightForWidth.
    return {std::min(metrics.horizontalAdvance(DisplayText::visiblePart(m_text, 400)), 400), metrics.lineSpacing()};
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    // Only the horizontal part is kept; paintEvent centres each line vertically in its own strip.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const int spacing = QFontMetrics(font()).lineSpacing();
    int y = 0;
    for (const QString& line : linesFor(width())) {
        painter.drawText(QRect(0, y, width(), spacing), m_alignment | Qt::AlignVCenter, line);
        y += spacing;
    }
}
