/*
 * Draws a push button through a style sheet built from its stored options. The constructor fixes
 * size, font and click handling once, while restyle() derives what depends on the style and the
 * disabled state. setDisabledState() changes m_options first and then restyles, so fillColor() and
 * textColor(), which read the same options, agree with the sheet.
 */
#include "components/custom_button.h"

#include "theme/app_colors.h"
#include "theme/app_typography.h"

CustomButton::CustomButton(Options options, QWidget* parent)
    : QPushButton(options.text, parent)
    , m_options(std::move(options))
{
    // The rules in restyle() select by this object name; under another name they would not match.
    setObjectName(QStringLiteral("customButton"));
    setCursor(Qt::PointingHandCursor);
    if (m_options.width > 0)
        setFixedWidth(m_options.width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(m_options.height);
    AppTypography::bodyMedium().withWeight(500).applyTo(this);
    connect(this, &QPushButton::clicked, this, [this] {
        // Read at click time, so a later change of m_options needs no new connection. An empty
        // onPressed is skipped because calling it would throw.
        if (!m_options.isDisabled && m_options.onPressed)
            m_options.onPressed();
    });
    restyle();
}

void CustomButton::setDisabledState(bool disabled)
{
    m_options.isDisabled = disabled;
    restyle();
}

QColor CustomButton::fillColor() const
{
    // Stays invalid for the outline and text styles; restyle() then writes a transparent
    // background.
    QColor fill;
    if (m_options.style == CustomButtonStyle::primary)
        fill = AppColors::primary;
    else if (m_options.style == CustomButtonStyle::danger)
        fill = AppColors::error;
    return fill.isValid() && m_options.isDisabled ? AppColors::withOpacity(fill, 50) : fill;
}

QColor CustomButton::textColor() const
{
    const bool filled = m_options.style == CustomButtonStyle::primary || m_options.style == CustomButtonStyle::danger;
    const QColor text = filled ? AppColors::white : AppColors::primary;
    return m_options.isDisabled ? AppColors::withOpacity(text, 50) : text;
}

void CustomButton::restyle()
{
    setEnabled(!m_options.isDisabled);
    const QColor fill = fillColor();
    const QColor text = textColor();
    const bool outlined = m_options.style == CustomButtonStyle::outline;
    const QString outline =
        outlined ? QStringLiteral("1px solid %1").arg(AppColors::css(m_options.isDisabled ? AppColors::withOpacity(AppColors::primary, 50)
                                                                                          : AppColors::primary))
                 : QStringLiteral("none");
    // A fill brightens by 12 % under the pointer; a style without one gets a faint primary tint
    // instead.
    const QString hover = fill.isValid() ? AppColors::css(fill.lighter(112)) : AppColors::css(AppColors::withOpacity(AppColors::primary, 8));
    setStyleSheet(QStringLiteral("#customButton { background: %1; color: %2; border: %3; border-radius: 12px; padding: 0px 12px; min-width: 0px; }"
                                 "#customButton:hover { background: %4; }"
                                 "#customButton:disabled { background: %1; color: %2; border: %3; }")
                      .arg(fill.isValid() ? AppColors::css(fill) : QStringLiteral("transparent"), AppColors::css(text), outline,
                           m_options.isDisabled ? (fill.isValid() ? AppColors::css(fill) : QStringLiteral("transparent")) : hover));
}
