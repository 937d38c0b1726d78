/*
 * Shows one error card at a time over a window, slides and fades it in, and takes it away after a
 * retry, a dismissal or a timeout. A single animation value drives both place and opacity: it runs
 * forward on showing and backward on dismissing, and the end of the backward run removes the card.
 * The slot for the current card, the list of top bars and the timing are shared by the whole
 * program. The slot stays filled until removal, so an error that arrives during the closing
 * animation is dropped too.
 */
#include "layouts/global_error_dialog.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

struct OverlayTiming {
    int autoRemoveMs = 10000;
    int animationMs = 300;
};

OverlayTiming& overlayTiming()
{
    static OverlayTiming timing;
    return timing;
}

QPointer<RealtimeErrorOverlay>& currentOverlay()
{
    static QPointer<RealtimeErrorOverlay> slot;
    return slot;
}

// Bars are held weakly: one that has been destroyed reads as null and is swept out at the next use
// of the list.
QList<QPointer<QWidget>>& topBars()
{
    static QList<QPointer<QWidget>> bars;
    return bars;
}

// Below the lowest top bar shown in the window, or the window's top.
int topBarsBottom(const QWidget* host)
{
    int bottom = 0;
    QList<QPointer<QWidget>>& bars = topBars();
    bars.removeAll(nullptr);
    // mapTo needs host to be an ancestor of the bar, which the window check before it ensures.
    // With visible bars ending at 48 and 64 the result is 64.
    for (const QPointer<QWidget>& bar : bars)
        if (bar->window() == host && bar->isVisible())
            bottom = std::max(bottom, bar->mapTo(host, QPoint(0, bar->height())).y());
    return bottom;
}

} // namespace

void GlobalErrorDialog::markTopBar(QWidget* bar)
{
    topBars().removeAll(nullptr);
    topBars().append(bar);
}

// The timing is read when a card is shown, so a change here leaves a card already on screen as it
// was.
void GlobalErrorDialog::setTiming(int autoRemoveMs, int animationMs) { overlayTiming() = {autoRemoveMs, animationMs}; }
void GlobalErrorDialog::resetTiming() { overlayTiming() = {}; }

RealtimeErrorOverlay* GlobalErrorDialog::current() { return currentOverlay().data(); }

void GlobalErrorDialog::showRealtimeError(QWidget* context, const QString& message, std::function<void()> onRetry)
{
    if (currentOverlay() || !context)
        return; // one at a time; a second error is dropped
    QWidget* host = context->window();
    auto* overlay = new RealtimeErrorOverlay(host, message, std::move(onRetry), overlayTiming().animationMs);
    // The slot is a QPointer: if the window is destroyed and takes the card with it, the slot
    // reads as null and the next error can be shown.
    currentOverlay() = overlay;
    overlay->show();
    overlay->raise();
    // The timer removes this overlay only: one shown later, after this one was
    // closed, keeps its own full time.
    QPointer<RealtimeErrorOverlay> mine(overlay);
    QTimer::singleShot(overlayTiming().autoRemoveMs, overlay, [mine] {
        if (mine)
            mine->removeNow();
    });
}

RealtimeErrorOverlay::RealtimeErrorOverlay(QWidget* host, const QString& message, std::function<void()> onRetry,
                                           int animationMs)
    : QFrame(host)
    , m_message(message)
    , m_onRetry(std::move(onRetry))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("realtimeErrorOverlay"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#realtimeErrorOverlay { background: %1; border-radius: 12px; }")
                      .arg(AppColors::css(AppColors::error)));
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);

    auto* column = Box::column(this, {16, 12, 12, 12}, 8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new IconView(QStringLiteral("wifi_off"), AppColors::white, 22, this));
    top->addWidget(AppTypography::titleSmall().withColor(AppColors::white).label(QStringLiteral("Bağlantı Problemi"), this), 1);
    auto* close = new IconButton(QStringLiteral("close"), AppColors::white, QString(), 20, this);
    close->setObjectName(QStringLiteral("overlayClose"));
    close->setOnPrimary(true);
    connect(close, &IconButton::clicked, this, &RealtimeErrorOverlay::dismiss);
    top->addWidget(close);
    column->addLayout(top);
    QLabel* text = AppTypography::bodySmall().withColor(AppColors::withOpacity(AppColors::white, 90)).label(message, this);
    text->setObjectName(QStringLiteral("overlayMessage"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* dismissButton = new QPushButton(QStringLiteral("Kapat"), this);
    dismissButton->setObjectName(QStringLiteral("overlayDismiss"));
    dismissButton->setProperty("variant", QStringLiteral("text"));
    dismissButton->setStyleSheet(QStringLiteral("QPushButton { color: white; } QPushButton:hover { background: rgba(255,255,255,30); }"));
    connect(dismissButton, &QPushButton::clicked, this, &RealtimeErrorOverlay::dismiss);
    buttons->addWidget(dismissButton);
    auto* retryButton = new QPushButton(QStringLiteral("Tekrar Dene"), this);
    retryButton->setObjectName(QStringLiteral("overlayRetry"));
    retryButton->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; } QPushButton:hover { background: #F5F5F5; }")
                                   .arg(AppColors::css(AppColors::error)));
    connect(retryButton, &QPushButton::clicked, this, &RealtimeErrorOverlay::retry);
    buttons->addWidget(retryButton);
    column->addLayout(buttons);

    m_animation->setDuration(std::max(1, animationMs));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        m_opacity->setOpacity(m_progress);
        place();
    });
    // This signal comes at the end of the slide-in as well; m_closing tells the two runs apart.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_closing)
            removeNow();
    });
    // The card is not in the window's layout, so it has to watch the window for resizes itself.
    // place() asks the card's own layout for a height, so it can run only after the content above
    // is built.
    host->installEventFilter(this);
    place();
    m_animation->start();
}

void RealtimeErrorOverlay::retry()
{
    if (m_closing)
        return;
    Logger::info(QStringLiteral("User requested retry for realtime connection"));
    // The action runs while this card still holds the slot, so an error it reports at once through
    // showRealtimeError is dropped. The m_closing check above keeps a click during the closing
    // animation from running it again.
    if (m_onRetry)
        m_onRetry();
    dismiss();
}

void RealtimeErrorOverlay::dismiss()
{
    if (m_closing)
        return;
    // Must be set before the backward run ends, or the finished handler would leave an invisible
    // card holding the slot. That run starts from 1, whatever progress the slide-in had reached.
    m_closing = true;
    m_animation->stop();
    m_animation->setDirection(QAbstractAnimation::Backward);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->start();
}

void RealtimeErrorOverlay::removeNow()
{
    // Both the timer and the end of the animation can call this before the deferred delete
    // happens. The comparison keeps a late call from emptying a slot that a newer card has taken.
    if (currentOverlay() == this)
        currentOverlay() = nullptr;
    hide();
    deleteLater();
}

bool RealtimeErrorOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // Mid-animation the card is laid out again at its current progress. The event is not consumed,
    // so the window still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void RealtimeErrorOverlay::place()
{
    QWidget* host = parentWidget();
    // The height depends on the width because the message wraps. For a window 1000 wide, a bar
    // ending at 50 and a card 120 high, width is 560, x is 220 and top is 66; y then runs from -70
    // at progress 0 to 66 at progress 1.
    const int width = std::min(host->width() - 32, 560);
    const int height = layout()->totalHeightForWidth(width);
    // Slides from one card height above its place, 16 under the page's bar.
    const int top = topBarsBottom(host) + 16;
    const int y = qRound(top - height - 16 + (16 + height) * m_progress);
    setGeometry((host->width() - width) / 2, y, width, height);
}
