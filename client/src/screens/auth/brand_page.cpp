/*
 * Frames a form card with the brand logo, using one box layout whose direction turns with the page
 * width. The constructor builds the widgets once; applyWidth then sets everything that depends on
 * the width, at the end of construction and on each resize. fitCard derives the card's minimum
 * height from its width, after applyWidth has set that width and whenever the card's content asks
 * for a new layout.
 */
#include "screens/auth/brand_page.h"

#include "layouts/box_layouts.h"
#include "components/brand_logo.h"
#include "components/entrance.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_spacing.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>

// cardContent goes into the card's layout, so the card becomes its parent and deletes it. The
// members that applyWidth uses must be set before the call at the end.
AuthBrandPage::AuthBrandPage(Options options, QWidget* cardContent, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("authBrandPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#authBrandPage { background: %1; }").arg(AppColors::css(AppColors::primary)));

    auto* column = Box::column(this, {0, 0, 0, 0}, 0);
    m_bar = new QHBoxLayout;
    m_bar->setContentsMargins(8, 8, 8, 0);
    auto* barHolder = new QWidget;
    barHolder->setFixedHeight(56);
    barHolder->setLayout(m_bar);
    column->addWidget(barHolder);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("authBrandBody"));
    body->setStyleSheet(QStringLiteral("#authBrandBody { background: transparent; }"));
    m_arrangement = new QBoxLayout(QBoxLayout::LeftToRight, body);
    m_arrangement->setSpacing(0);

    auto* logoColumn = new QWidget;
    auto* logoLayout = Box::column(logoColumn, {0, 0, 0, 0}, 0);
    m_logo = new BrandLogo(320);
    logoLayout->addWidget(m_logo, 0, Qt::AlignHCenter);
    // Without a tagline m_tagline stays null, which applyWidth checks before using it.
    if (!m_options.tagline.isEmpty()) {
        m_tagline = AppTypography::bodyLarge().withColor(AppColors::withOpacity(AppColors::white, 80))
                        .label(m_options.tagline);
        m_tagline->setAlignment(Qt::AlignCenter);
        logoLayout->addWidget(m_tagline);
    }

    // the card fades in sliding upwards
    auto* holder = new QWidget;
    auto* holderLayout = Box::column(holder, {0, 15, 0, 15});
    m_card = new QFrame;
    m_card->setObjectName(QStringLiteral("authCard"));
    m_card->setStyleSheet(
        QStringLiteral("#authCard { background: white; border-radius: %1px; }").arg(AppSpacing::borderRadiusL));
    AppTheme::applyShadow(m_card, 8);
    auto* cardLayout = Box::column(m_card, {0, 0, 0, 0});
    cardLayout->addWidget(cardContent);
    holderLayout->addWidget(m_card);
    // Layout requests are sent to the card itself, so the page watches them through an event
    // filter.
    m_card->installEventFilter(this);
    Entrance::riseIn(holder, 200, 700, 0.1);

    // The order matters: applyWidth finds the gap as item 2, after the stretch (0) and the logo
    // column (1). Anything inserted before it would shift that index.
    m_arrangement->addStretch(1);
    m_arrangement->addWidget(logoColumn, 0, Qt::AlignCenter);
    m_arrangement->addSpacing(32);
    m_arrangement->addWidget(holder, 0, Qt::AlignCenter);
    m_arrangement->addStretch(1);

    auto* scroll = verticalScrollArea(body, this);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    applyWidth();
}

void AuthBrandPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void AuthBrandPage::applyWidth()
{
    const bool wide = isWide();
    m_arrangement->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Wide pages keep the content within 1200: a width of 1400 gives (1400 - 1200) / 2 = 100 on
    // each side. Wide means more than 1200, so the margin cannot be negative.
    const int side = wide ? (width() - 1200) / 2 : 12;
    m_arrangement->setContentsMargins(side, 16, side, 16);
    m_logo->setLogoSize(wide ? 320 : m_options.narrowLogoSize);
    if (m_tagline)
        m_tagline->setVisible(!wide);
    // On a page 400 wide the card gets 360. This must come before fitCard, which reads the width
    // back as the card's minimum width.
    m_card->setFixedWidth(wide ? 400 : qRound(width() * 0.9));
    // the gap between logo and card: 32 beside it, 8 above it
    if (QLayoutItem* gap = m_arrangement->itemAt(2); gap && gap->spacerItem())
        gap->spacerItem()->changeSize(wide ? 32 : 8, wide ? 0 : 8, QSizePolicy::Fixed, QSizePolicy::Fixed);
    fitCard();
    // A spacer's changeSize takes effect only once its layout is invalidated.
    m_arrangement->invalidate();
}

bool AuthBrandPage::eventFilter(QObject* watched, QEvent* event)
{
    // This covers content that changes without a resize, such as an error text appearing under a
    // field. The event is not consumed, so the card still handles it.
    if (watched == m_card && event->type() == QEvent::LayoutRequest)
        fitCard();
    return QWidget::eventFilter(watched, event);
}

void AuthBrandPage::fitCard()
{
    QLayout* layout = m_card->layout();
    const int width = m_card->minimumWidth();
    // With wrapped labels a narrower card needs more lines and so more height, which the plain
    // size hint does not take into account.
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    m_card->setMinimumHeight(height);
}
