/*
 * Holds the text styles and turns them into what Qt widgets take. The functions of AppTypography
 * build TextStyle values from fixed numbers; the with... methods return changed copies and leave
 * the original as it is. A style reaches a widget either through applyTo(), as font and palette,
 * or through css(), as style-sheet text.
 */
#include "theme/app_typography.h"

#include "theme/app_colors.h"

#include <QLabel>
#include <QPalette>
#include <QStringList>
#include <QWidget>


TextStyle::TextStyle(int pixelSize, int weight, qreal letterSpacing, qreal lineHeight, std::optional<QColor> color)
    : m_pixelSize(pixelSize)
    , m_weight(weight)
    , m_letterSpacing(letterSpacing)
    , m_lineHeight(lineHeight)
    , m_color(std::move(color))
{
}

// 14 px at 1.5 gives 21; 18 px at 1.3 gives 23.4, rounded to 23.
int TextStyle::lineHeightPixels() const { return static_cast<int>(std::lround(m_pixelSize * m_lineHeight)); }

TextStyle TextStyle::withColor(const QColor& color) const
{
    TextStyle copy = *this;
    copy.m_color = color;
    return copy;
}

TextStyle TextStyle::withWeight(int weight) const
{
    TextStyle copy = *this;
    copy.m_weight = weight;
    return copy;
}

TextStyle TextStyle::withSize(int pixelSize) const
{
    TextStyle copy = *this;
    copy.m_pixelSize = pixelSize;
    return copy;
}

TextStyle TextStyle::withItalic(bool italic) const
{
    TextStyle copy = *this;
    copy.m_italic = italic;
    return copy;
}

// The line height is left out, as QFont has no such setting; callers take it from
// lineHeightPixels().
QFont TextStyle::font() const
{
    QFont font;
    font.setFamilies(AppTypography::fontFamilies());
    font.setPixelSize(m_pixelSize);
    // Qt 6 numbers its weights on the same scale, with 600 as DemiBold.
    font.setWeight(static_cast<QFont::Weight>(m_weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, m_letterSpacing);
    font.setItalic(m_italic);
    return font;
}

void TextStyle::applyTo(QWidget* widget) const
{
    widget->setFont(font());
    // Without a colour the palette stays untouched, and the widget goes on using the one it has or
    // inherits.
    if (m_color) {
        QPalette palette = widget->palette();
        // Three roles, because labels draw with WindowText, inputs with Text and buttons with
        // ButtonText.
        palette.setColor(QPalette::WindowText, *m_color);
        palette.setColor(QPalette::Text, *m_color);
        palette.setColor(QPalette::ButtonText, *m_color);
        widget->setPalette(palette);
    }
}

// With a null parent the caller owns the label.
QLabel* TextStyle::label(const QString& text, QWidget* parent) const
{
    auto* label = new QLabel(text, parent);
    applyTo(label);
    return label;
}

// Holds size, weight, italic and colour, but not family, letter spacing or line height.
// appBarTitle() gives "font-size: 20px; font-weight: 600; color: #ffffff;".
QString TextStyle::css() const
{
    QString text = QStringLiteral("font-size: %1px; font-weight: %2;").arg(m_pixelSize).arg(m_weight);
    if (m_italic)
        text += QStringLiteral(" font-style: italic;");
    if (m_color)
        text += QStringLiteral(" color: %1;").arg(AppColors::css(*m_color));
    return text;
}

namespace AppTypography {

QStringList fontFamilies()
{
    return {QStringLiteral("Poppins"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")};
}

// The values are pixel size, weight, letter spacing in pixels and line height as a multiple of the
// size.
TextStyle displayLarge() { return {36, 600, -0.5, 1.2}; }
TextStyle displayMedium() { return {32, 600, -0.5, 1.2}; }
TextStyle displaySmall() { return {28, 600, -0.5, 1.2}; }
TextStyle headlineLarge() { return {24, 600, -0.25, 1.3}; }
TextStyle headlineMedium() { return {20, 600, -0.25, 1.3}; }
TextStyle headlineSmall() { return {18, 600, -0.25, 1.3}; }
TextStyle titleLarge() { return {16, 600, 0, 1.4}; }
TextStyle titleMedium() { return {14, 600, 0, 1.4}; }
TextStyle titleSmall() { return {12, 600, 0, 1.4}; }
TextStyle bodyLarge() { return {16, 400, 0.15, 1.5}; }
TextStyle bodyMedium() { return {14, 400, 0.15, 1.5}; }
TextStyle bodySmall() { return {12, 400, 0.15, 1.5}; }
TextStyle labelLarge() { return {14, 500, 0.1, 1.4}; }
TextStyle labelMedium() { return {12, 500, 0.1, 1.4}; }
TextStyle labelSmall() { return {10, 500, 0.1, 1.4}; }
TextStyle appBarTitle() { return {20, 600, -0.25, 1.3, AppColors::white}; }
TextStyle buttonText() { return labelLarge().withWeight(600); }
// Keep this colour equal to the PlaceholderText colour in AppTheme::theme(), or hints will differ
// between the two.
TextStyle inputHint() { return bodyMedium().withColor(QColor::fromRgba(0x61000000)); }
TextStyle inputError() { return labelSmall().withColor(QColor::fromRgba(0xFFF44336)); }

} // namespace AppTypography
