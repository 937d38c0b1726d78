/*
 * Creates a round add button and keeps it in the lower right corner of its host. An event filter
 * on the host does the placing, so the host needs no resize code of its own and the button stays
 * outside its layout.
 */
#include "components/floating_button.h"

#include "theme/app_colors.h"
#include "theme/app_icons.h"

#include <QEvent>
#include <QToolButton>

namespace {

// Moves the button into its host's corner on every resize of the host.
class CornerKeeper : public QObject {
public:
    // The button is the parent, so the keeper is destroyed with it and its filter then leaves the
    // host.
    CornerKeeper(QWidget* host, QToolButton* button, int inset)
        : QObject(button), m_host(host), m_button(button), m_inset(inset)
    {
        host->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_host && event->type() == QEvent::Resize) {
            // In a 400 x 600 host with an inset of 20, the 56 wide button lands at 324, 524.
            m_button->move(m_host->width() - m_button->width() - m_inset,
                           m_host->height() - m_button->height() - m_inset);
            m_button->raise();
        }
        // Returning false lets the host handle its own resize as well.
        return false;
    }

private:
    QWidget* m_host;
    QToolButton* m_button;
    int m_inset;
};

} // namespace

QToolButton* floatingAddButton(QWidget* host, const QString& objectName, const QString& tip, int inset)
{
    auto* button = new QToolButton(host);
    button->setObjectName(objectName);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(56, 56);
    button->setIconSize(QSize(28, 28));
    button->setIcon(AppIcons::icon(QStringLiteral("add"), Qt::white, 28));
    // A radius of 28, half the fixed size of 56, makes the square a circle.
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 28px; }")
                              .arg(AppColors::primary.name()));
    new CornerKeeper(host, button, inset);
    return button;
}
