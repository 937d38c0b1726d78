#include "components/busy_button.h"

#include "theme/app_colors.h"
#include "theme/app_icons.h"

#include "components/loading_indicators.h"
#include "theme/app_colors.h"

BusyButton::BusyButton(const QString& text, Spinner spinner, QWidget* parent)
    : QPushButton(text, parent)
    , m_label(text)
    , m_mode(spinner)
    , m_spinner(new CircularProgress(spinner == Spinner::replacesText ? 20 : 16, AppColors::white, this))
{
    m_spinner->hide();
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusyButton::setButtonIcon(const QIcon& icon)
{
    m_icon = icon;
    if (!m_busy)
        setIcon(icon);
}

void BusyButton::setBusy(bool busy)
{
    m_busy = busy;
    if (m_mode == Spinner::replacesText)
        setText(busy ? QString() : m_label);
    setIcon(busy ? QIcon() : m_icon);
    if (m_mode == Spinner::replacesIcon && busy && iconSize().width() < 16)
        setIconSize({16, 16});
    setEnabled(!busy);
    m_spinner->setVisible(busy);
    placeSpinner();
}

void BusyButton::setLabel(const QString& text)
{
    m_label = text;
    if (!m_busy || m_mode == Spinner::replacesIcon)
        setText(text);
}

void BusyButton::setSpinnerColor(const QColor& color) { m_spinner->setColor(color); }

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void BusyButton::placeSpinner()
{
    const QSize size = m_spinner->sizeHint();
    int x = (width() - size.width()) / 2;
    if (m_mode == Spinner::replacesIcon) {
        // left of the text, where the icon sat
        const int textWidth = fontMetrics().horizontalAdvance(m_label);
        x = qMax(4, (width() - textWidth) / 2 - size.width() - 8);
    }
    m_spinner->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
}

BusyButton* filledBusyButton(const QString& text, const QColor& color, const QString& icon, QWidget* parent)
{
    auto* button = new BusyButton(text, icon.isEmpty() ? BusyButton::Spinner::replacesText : BusyButton::Spinner::replacesIcon,
                                  parent);
    if (!icon.isEmpty())
        button->setButtonIcon(AppIcons::icon(icon, Qt::white, 18));
    button->setSpinnerColor(Qt::white);
    button->setMinimumHeight(36);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                                         "padding: 6px 14px; font-weight: 600; } QPushButton:disabled { background: #BDBDBD; }")
                              .arg(AppColors::css(color)));
    return button;
}
