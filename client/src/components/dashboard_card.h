#pragma once

#include "layouts/icon_widgets.h"

#include <functional>

class QLabel;
class QVariantAnimation;

// The hoverable statistics tile of the manager's desktop home: icon, title and
// figure (or the icon alone); grows to 1.02 while the pointer is over it.
class DesktopDashboardCard : public ClickableFrame {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString value;
        QString icon;
        std::function<void()> onTap;
        bool iconOnly = false;
    };
    explicit DesktopDashboardCard(Options options, QWidget* parent = nullptr);

    // The figure shown; a card without one (iconOnly) keeps none.
    void setValue(const QString& value);

    bool isHovered() const { return m_hovered; }
    qreal scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);

    QWidget* m_content;
    QLabel* m_value = nullptr;
    QVariantAnimation* m_scaleAnimation;
    qreal m_scale = 1.0;
    bool m_hovered = false;
};
