/*
 * Small building blocks that put given widgets or text into a fixed look. LoaderOverlay lays its
 * child out normally and keeps a cover outside the layout, sized by hand in setLoading and
 * resizeEvent and shown while loading. The others build everything in their constructors and have
 * no later state to update. Widgets passed in become children of the block and are deleted with
 * it.
 */
#include "components/simple_views.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LoaderOverlay::LoaderOverlay(QWidget* child, bool isLoading, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
{
    auto* layout = Box::column(this, {0, 0, 0, 0});
    // Without a child the overlay still works as a bare cover.
    if (child)
        layout->addWidget(child);
    // Not added to the layout, which would place the cover below the child instead of over it.
    m_cover = new QWidget(this);
    m_cover->setObjectName(QStringLiteral("loaderCover"));
    m_cover->setAttribute(Qt::WA_StyledBackground);
    m_cover->setStyleSheet(QStringLiteral("#loaderCover { background: %1; }")
                               .arg(AppColors::css(AppColors::withOpacity(AppColors::black, 40))));
    auto* center = new QVBoxLayout(m_cover);
    auto* card = new QFrame(m_cover);
    card->setProperty("card", true);
    card->setFixedSize(88, 88);
    auto* cardLayout = new QHBoxLayout(card);
    cardLayout->addWidget(new CircularProgress(36, AppColors::primary, card), 0, Qt::AlignCenter);
    AppTheme::applyShadow(card, 4);
    center->addWidget(card, 0, Qt::AlignCenter);
    m_cover->hide();
    setLoading(isLoading);
}

void LoaderOverlay::setLoading(bool loading)
{
    m_loading = loading;
    m_cover->setGeometry(rect());
    m_cover->setVisible(loading);
    // Brings the cover above siblings created after it; while hidden its place does not matter.
    if (loading)
        m_cover->raise();
}

void LoaderOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_cover->setGeometry(rect());
}

EmptyState::EmptyState(const QString& message, const QString& icon, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    // Equal stretches above and below hold the icon and message in the middle of the height.
    column->addStretch(1);
    column->addWidget(new IconView(icon, QColor::fromRgba(0xFFBDBDBD), 64, this), 0, Qt::AlignCenter);
    QLabel* text = AppTypography::bodyLarge().withColor(AppColors::textSecondary).label(message, this);
    text->setObjectName(QStringLiteral("emptyMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
}

InfoCard::InfoCard(const QString& title, const QList<QWidget*>& children, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("infoCard"));
    // Selecting by name keeps the background and the rounding off the child widgets.
    setStyleSheet(QStringLiteral("#infoCard { background: white; border-radius: 8px; }"));
    AppTheme::applyShadow(this, 2);
    auto* column = Box::column(this, {16, 14, 16, 16}, 10);
    QLabel* heading = AppTypography::titleMedium().withWeight(700).withColor(AppColors::textPrimary).label(title, this);
    heading->setObjectName(QStringLiteral("infoCardTitle"));
    column->addWidget(heading);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::border)));
    column->addWidget(divider);
    for (QWidget* child : children)
        column->addWidget(child);
}

SafeBottomBar::SafeBottomBar(QWidget* child, QWidget* parent)
    : QWidget(parent)
{
    // The last margin keeps 8 pixels free below the child.
    auto* layout = Box::column(this, {0, 0, 0, 8});
    if (child)
        layout->addWidget(child);
}
