#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

// One text style: Poppins at a size (logical pixels), weight (100-900), letter
// spacing (pixels) and line height (multiple of the size), with an optional
// colour; a style without one takes the colour of its surroundings. Values:
// derive variants freely (withColor, withWeight, withSize).
class TextStyle {
public:
    TextStyle(int pixelSize, int weight, qreal letterSpacing, qreal lineHeight,
              std::optional<QColor> color = std::nullopt);

    int pixelSize() const { return m_pixelSize; }
    int weight() const { return m_weight; }
    qreal letterSpacing() const { return m_letterSpacing; }
    qreal lineHeight() const { return m_lineHeight; }
    const std::optional<QColor>& color() const { return m_color; }
    bool italic() const { return m_italic; }
    // Line height in pixels, rounded.
    int lineHeightPixels() const;

    TextStyle withColor(const QColor& color) const;
    TextStyle withWeight(int weight) const;
    TextStyle withSize(int pixelSize) const;
    TextStyle withItalic(bool italic = true) const;

    QFont font() const;
    // Font and (when given) colour on the widget's palette.
    void applyTo(QWidget* widget) const;
    // A label in this style.
    QLabel* label(const QString& text, QWidget* parent = nullptr) const;
    // The same as style-sheet declarations, for widgets styled by sheet.
    QString css() const;

    bool operator==(const TextStyle& other) const = default;

private:
    int m_pixelSize;
    int m_weight;
    qreal m_letterSpacing;
    qreal m_lineHeight;
    std::optional<QColor> m_color;
    bool m_italic = false;
};

// The text styles of every screen; each call gives a new value.
namespace AppTypography {

// "Poppins" followed by the fallbacks that carry every Turkish letter and "₺".
QStringList fontFamilies();

TextStyle displayLarge();
TextStyle displayMedium();
TextStyle displaySmall();
TextStyle headlineLarge();
TextStyle headlineMedium();
TextStyle headlineSmall();
TextStyle titleLarge();
TextStyle titleMedium();
TextStyle titleSmall();
TextStyle bodyLarge();
TextStyle bodyMedium();
TextStyle bodySmall();
TextStyle labelLarge();
TextStyle labelMedium();
TextStyle labelSmall();
TextStyle appBarTitle();
TextStyle buttonText();
TextStyle inputHint();
TextStyle inputError();

} // namespace AppTypography
