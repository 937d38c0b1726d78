/*
 * Lays two floating cards over a child widget and drives them by the connected flag and two
 * tweens, m_slide for the warning and m_fade for the notice. Losing the connection runs the slide
 * forward; regaining it runs the slide back, then calls the owner's callback, then fades the
 * notice in and starts the timer that ends it. The flags and tween values are the only state:
 * refresh() derives each card's size, place and visibility from them, so code that changes them
 * must see that refresh() follows.
 */
#include "components/connectivity_banner.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"
#include "theme/shadow_effect.h"
#include "utils/logger.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {
constexpr int bannerMargin = 16;
}

const QString ConnectivityBanner::serverTitle = QStringLiteral("Sunucuya Ulaşılamıyor");
const QString ConnectivityBanner::serverMessage =
    QStringLiteral("İnternetiniz çalışıyor; sunucu yanıt verince işleme devam edebilirsiniz.");

ConnectivityBanner::ConnectivityBanner(QWidget* child, bool connected, Options options, Timing timing,
                                       QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_onConnectionRestored(std::move(options.onConnectionRestored))
    , m_timing(timing)
    , m_isConnected(connected)
    , m_offlineTitle(options.offlineTitle.value_or(QStringLiteral("İnternet Bağlantısı Kesildi")))
    , m_offlineMessage(options.offlineMessage.value_or(
          QStringLiteral("Verilerin kaybolmaması ve işlemin tamamlanması için derhal bağlantı sağlayın!")))
{
    auto* layout = Box::column(this, {0, 0, 0, 0});
    if (m_child)
        layout->addWidget(m_child);
    // The cards stay out of the layout, so refresh() can place them over the child. makeCard()
    // reads m_offlineTitle and m_offlineMessage, which are already set here, and only the callback
    // has been moved out of options.
    m_warning = makeCard(true, options);
    m_notice = makeCard(false, options);
    m_noticeOpacity = new QGraphicsOpacityEffect(m_notice);
    m_noticeOpacity->setOpacity(0);
    m_notice->setGraphicsEffect(m_noticeOpacity);

    // Both tweens only store their value and refresh; the handlers hold pointers to the members,
    // which live as long as the banner.
    for (Tween* tween : {&m_slide, &m_fade}) {
        tween->animation = new QVariantAnimation(this);
        connect(tween->animation, &QVariantAnimation::valueChanged, this, [this, tween](const QVariant& v) {
            tween->value = v.toReal();
            refresh();
        });
    }
    m_slide.fullMs = m_timing.slideMs;
    m_slide.animation->setEasingCurve(QEasingCurve::OutCubic);
    m_fade.fullMs = m_timing.fadeMs;
    m_fade.animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_restoreTimer = new QTimer(this);
    m_restoreTimer->setSingleShot(true);
    connect(m_restoreTimer, &QTimer::timeout, this, [this] { run(m_fade, false, {}); });

    // Opened without network: the warning at once.
    if (!m_isConnected)
        run(m_slide, true, {});
    refresh();
}

ConnectivityBanner::~ConnectivityBanner()
{
    // Completion callbacks must not run on a dying banner.
    ++m_slide.generation;
    ++m_fade.generation;
}

QWidget* ConnectivityBanner::makeCard(bool warning, const Options& options)
{
    auto* card = new QFrame(this);
    card->setObjectName(warning ? QStringLiteral("offlineWarning") : QStringLiteral("onlineNotice"));
    // it only tells: the page's own controls under it (the app bar's back
    // arrow) keep working while it shows
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QColor fill = AppColors::withOpacity(warning ? AppColors::error : AppColors::success, 92);
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }")
                            .arg(card->objectName(), AppColors::css(fill)));
    // A widget holds one graphics effect, and the notice's is the opacity effect set in the
    // constructor, so only the warning gets a shadow.
    if (warning) {
        auto* shadow = new ShadowEffect(card);
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 4);
        shadow->setColor(AppColors::withOpacity(AppColors::black, 25));
        card->setGraphicsEffect(shadow);
    }
    auto* row = Box::row(card, {16, 12, 12, 12}, 12);
    auto* icon = new IconView(warning ? QStringLiteral("wifi_off") : QStringLiteral("wifi"), AppColors::white, 24, card);
    icon->setObjectName(QStringLiteral("bannerIcon"));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (warning) {
        m_warningIcon = icon;
        m_warningTitle = TextStyle(14, 600, 0, 1.3, AppColors::white).label(m_offlineTitle, card);
        m_warningTitle->setObjectName(QStringLiteral("bannerTitle"));
        texts->addWidget(m_warningTitle);
        m_warningMessage = new ElidedLabel(m_offlineMessage, 2, card);
        TextStyle(12, 400, 0, 1.3, AppColors::withOpacity(AppColors::white, 90)).applyTo(m_warningMessage);
        m_warningMessage->setObjectName(QStringLiteral("bannerMessage"));
        texts->addWidget(m_warningMessage);
    } else {
        auto* message = new ElidedLabel(options.onlineMessage.value_or(
                                            QStringLiteral("Bağlantı sağlandı! İşleme devam edebilirsiniz.")),
                                        1, card);
        TextStyle(13, 500, 0, 1.3, AppColors::white).applyTo(message);
        message->setObjectName(QStringLiteral("bannerMessage"));
        texts->addWidget(message);
    }
    row->addLayout(texts, 1);
    QLabel* badge = TextStyle(10, 700, 0.5, 1.2, warning ? AppColors::error : AppColors::success)
                        .label(warning ? QStringLiteral("OFFLINE") : QStringLiteral("ONLINE"), card);
    badge->setObjectName(QStringLiteral("bannerBadge"));
    badge->setStyleSheet(QStringLiteral("background: white; border-radius: 6px; padding: 3px 7px;"));
    row->addWidget(badge, 0, Qt::AlignVCenter);
    // Without an explicit hide() the card would appear together with the banner; refresh() decides
    // when it shows.
    card->hide();
    return card;
}

// Sends a tween towards 1 (forward) or 0 and calls done on arrival. A tween already there calls
// done at once, before run() returns. A newer run abandons the older one, whose done is then never
// called. The finished handler keeps a reference to tween, so it must be a member of the banner.
void ConnectivityBanner::run(Tween& tween, bool forward, std::function<void()> done)
{
    const int generation = ++tween.generation;
    tween.forward = forward;
    QVariantAnimation* animation = tween.animation;
    // The generation has gone up before this, so a finished signal from the old run could no
    // longer pass the check in its handler.
    animation->stop();
    disconnect(tween.finished);
    const qreal target = forward ? 1.0 : 0.0;
    if (tween.value == target) {
        if (done)
            done();
        return;
    }
    // From where it stands, for the remaining share of the full duration.
    animation->setStartValue(tween.value);
    animation->setEndValue(target);
    // A slide of 400 ms turned back at 0.25 has a quarter of the way left and takes 100 ms; the
    // lower bound keeps a tiny remainder from rounding to 0.
    animation->setDuration(std::max(1, qRound(tween.fullMs * std::abs(target - tween.value))));
    tween.finished = connect(animation, &QVariantAnimation::finished, this, [this, &tween, generation, forward, done] {
        if (generation != tween.generation)
            return; // overtaken by a newer run: this one is abandoned
        tween.value = forward ? 1.0 : 0.0;
        if (&tween == &m_fade && !forward)
            m_showRestoredMessage = false;
        refresh();
        if (done)
            done();
    });
    animation->start();
}

// True while a tween runs forward or rests at its end. Once it is sent back this is false, so the
// card hides at the next refresh() and the backward run only times what follows.
bool ConnectivityBanner::forwardOrDone(const Tween& tween)
{
    return tween.forward && (tween.animation->state() == QAbstractAnimation::Running || tween.value >= 1.0);
}

void ConnectivityBanner::setConnected(bool connected)
{
    // A repeated true would otherwise start restore() again and call the owner's callback a second
    // time.
    if (connected == m_isConnected)
        return;
    m_isConnected = connected;
    if (connected) {
        Logger::info(QStringLiteral("Internet connection restored, showing success banner"));
        restore();
    } else {
        Logger::warning(QStringLiteral("Internet connection lost, showing warning banner"));
        // A loss during the slide back cancels the restore: the new run overtakes the old one, so
        // neither the callback nor the notice follows.
        m_restoring = false;
        run(m_slide, true, {});
        m_showRestoredMessage = false;
    }
    refresh();
}

void ConnectivityBanner::restore()
{
    m_restoring = true;
    // If the connection returns before the slide has moved from 0, all of this runs inside
    // setConnected().
    run(m_slide, false, [this] {
        m_restoring = false;
        if (m_onConnectionRestored) {
            // An exception must not leave a handler called by Qt's event loop, and the notice is
            // to show even when the callback fails.
            try {
                m_onConnectionRestored();
            } catch (const std::exception& error) {
                Logger::error(QStringLiteral("Error in connectivity restored callback"), error);
            } catch (...) {
                Logger::error(QStringLiteral("Error in connectivity restored callback"), std::current_exception());
            }
        }
        showNotice();
    });
}

void ConnectivityBanner::showNotice()
{
    if (m_showRestoredMessage)
        return;
    m_showRestoredMessage = true;
    // The notice's time counts from the end of the fade in; a timer still running from an earlier
    // notice starts afresh.
    run(m_fade, true, [this] {
        m_restoreTimer->stop();
        m_restoreTimer->start(m_timing.noticeMs);
    });
}

ConnectivityBanner::State ConnectivityBanner::state() const
{
    if (!m_isConnected)
        return State::offline;
    if (m_restoring)
        return State::restoring;
    if (isNoticeShown())
        return State::notice;
    return State::onlineIdle;
}

bool ConnectivityBanner::isWarningShown() const { return !m_isConnected && forwardOrDone(m_slide); }

bool ConnectivityBanner::isNoticeShown() const
{
    return m_isConnected && m_showRestoredMessage && forwardOrDone(m_fade);
}

void ConnectivityBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void ConnectivityBanner::refresh()
{
    const int width = std::max(0, this->width() - 2 * bannerMargin);
    for (QWidget* card : {m_warning, m_notice}) {
        // Wrapped text makes the height depend on the width, so the width is settled first.
        const int height = card->layout()->hasHeightForWidth() ? card->layout()->totalHeightForWidth(width)
                                                               : card->sizeHint().height();
        card->resize(width, height);
    }
    if (isWarningShown()) {
        // Slides from one card height above its place to its place.
        const int height = m_warning->height();
        // With a height of 60 the card stands at y = -60 for value 0, at -22 for 0.5 and at 16 for
        // 1.
        const int y = qRound(-height + (bannerMargin + height) * m_slide.value);
        m_warning->move(bannerMargin, y);
        m_warning->show();
        m_warning->raise();
    } else {
        m_warning->hide();
    }
    if (isNoticeShown()) {
        m_noticeOpacity->setOpacity(m_fade.value);
        m_notice->move(bannerMargin, bannerMargin);
        m_notice->show();
        m_notice->raise();
    } else {
        m_notice->hide();
    }
}

void ConnectivityBanner::setOfflineMessage(const QString& message)
{
    m_offlineMessage = message;
    showWarningTexts();
}

// Changes only the warning's words; whether it shows still depends on the connected flag. The
// refresh() fits the card to the new text.
void ConnectivityBanner::setServerUnreachable(bool unreachable)
{
    if (unreachable == m_serverUnreachable)
        return;
    m_serverUnreachable = unreachable;
    showWarningTexts();
    refresh();
}

void ConnectivityBanner::showWarningTexts()
{
    // the screen's own words are about the device's network
    m_warningIcon->setIcon(m_serverUnreachable ? QStringLiteral("cloud_off") : QStringLiteral("wifi_off"),
                           AppColors::white, 24);
    m_warningTitle->setText(m_serverUnreachable ? serverTitle : m_offlineTitle);
    m_warningMessage->setText(m_serverUnreachable ? serverMessage : m_offlineMessage);
}
