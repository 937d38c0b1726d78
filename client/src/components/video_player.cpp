/*
 * Runs one video through three states: loading, then ready with the player's surface and controls,
 * or failed with a retry button. initializePlayer() drives it, at construction and on each retry:
 * it drops the old player, takes a new one from the factory, opens the address and leaves it
 * paused. Exceptions on that way and later failed() signals both end in fail(). The views share
 * one stack, and disposePlayer() keeps the order of release: surface first, then player.
 */
#include "components/video_player.h"

#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QString clockText(double seconds)
{
    // The fraction is cut off and a negative time shows as zero. Minutes are not folded into
    // hours: 75.9 gives 01:15 and 3725 gives 62:05.
    const int whole = std::max(0, static_cast<int>(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// The surface with play/pause, position and time under it.
QWidget* playerWithControls(VideoPlayerBackend* player, QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("videoPlayerView"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(player->createSurface(view), 1);
    auto* bar = new QFrame(view);
    bar->setObjectName(QStringLiteral("videoControls"));
    bar->setStyleSheet(QStringLiteral("#videoControls { background: rgba(0, 0, 0, 200); }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 12, 4);
    auto* toggle = new IconButton(QStringLiteral("play_arrow"), AppColors::white, QString(), 28, bar);
    toggle->setObjectName(QStringLiteral("videoPlayPause"));
    toggle->setOnPrimary(true);
    row->addWidget(toggle);
    auto* slider = new QSlider(Qt::Horizontal, bar);
    slider->setRange(0, 0);
    row->addWidget(slider, 1);
    QLabel* time = AppTypography::labelMedium().withColor(AppColors::white).label(QStringLiteral("00:00 / 00:00"), bar);
    row->addWidget(time);
    column->addWidget(bar);

    QObject::connect(toggle, &IconButton::clicked, player, [player] {
        if (player->isPaused())
            player->play();
        else
            player->pause();
    });
    // The icon follows the backend's report, not the click, so it also changes when something else
    // pauses or starts the player.
    QObject::connect(player, &VideoPlayerBackend::pausedChanged, toggle, [toggle](bool paused) {
        toggle->setIcon(AppIcons::icon(paused ? QStringLiteral("play_arrow") : QStringLiteral("pause"), AppColors::white, 28));
    });
    QObject::connect(player, &VideoPlayerBackend::positionChanged, slider, [slider, time](double position, double duration) {
        // While the user holds the handle, its range and value are left alone so that playback
        // does not pull it away; the time text keeps running.
        if (!slider->isSliderDown()) {
            // The slider holds whole numbers, so it counts tenths of a second: 12.34 s becomes
            // 123, and releasing it there seeks to 12.3.
            slider->setRange(0, static_cast<int>(duration * 10));
            slider->setValue(static_cast<int>(position * 10));
        }
        time->setText(clockText(position) + QStringLiteral(" / ") + clockText(duration));
    });
    // Only the release seeks; setValue() above does not raise sliderReleased, so position reports
    // do not turn into seeks.
    QObject::connect(slider, &QSlider::sliderReleased, player, [player, slider] { player->seek(slider->value() / 10.0); });
    return view;
}

} // namespace

PlatformVideoPlayerWidget::PlatformVideoPlayerWidget(const QString& url, VideoBackendFactory factory, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_factory(std::move(factory))
{
    setObjectName(QStringLiteral("videoPlayer"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#videoPlayer { background: black; }"));
    m_stack = new QStackedLayout(this);
    m_loadingView = buildLoading();
    m_errorView = buildError();
    m_stack->addWidget(m_loadingView);
    m_stack->addWidget(m_errorView);
    // Needs the stack and both fixed views, because it switches the stack at once and may already
    // end in fail() here.
    initializePlayer();
}

// Left to the members alone, m_player would go before the base class deletes the child widgets,
// and the surface would outlive its player.
PlatformVideoPlayerWidget::~PlatformVideoPlayerWidget() { disposePlayer(); }

QWidget* PlatformVideoPlayerWidget::buildLoading()
{
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(new CircularProgress(36, AppColors::white, view), 0, Qt::AlignCenter);
    QLabel* text = AppTypography::bodyMedium().withColor(AppColors::white).label(QStringLiteral("Video yükleniyor..."), view);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addStretch(1);
    return view;
}

QWidget* PlatformVideoPlayerWidget::buildError()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("videoError"));
    auto* column = new QVBoxLayout(view);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new IconBox(QStringLiteral("error_outline"), AppColors::white, AppColors::withOpacity(AppColors::white, 10),
                                  96, 56, 16, view),
                      0, Qt::AlignCenter);
    QLabel* title = AppTypography::titleLarge().withSize(18).withWeight(700).withColor(AppColors::white)
                        .label(QStringLiteral("Video yüklenemedi"), view);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* text = AppTypography::bodyMedium().withColor(AppColors::withOpacity(AppColors::white, 70))
                       .label(QStringLiteral("Video dosyası oynatılamıyor"), view);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* retry = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), AppColors::white, 20), QStringLiteral("Tekrar Dene"), view);
    retry->setObjectName(QStringLiteral("videoRetry"));
    connect(retry, &QPushButton::clicked, this, &PlatformVideoPlayerWidget::initializePlayer);
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return view;
}

void PlatformVideoPlayerWidget::initializePlayer()
{
    m_status = Status::loading;
    m_stack->setCurrentWidget(m_loadingView);
    // A retry releases the old player before the factory makes the next one.
    disposePlayer();
    try {
        m_player = m_factory();
        QWidget* view = playerWithControls(m_player.get(), this);
        // Queued: the player reports from inside its own event handling, and
        // failing releases it. A report of an earlier player is ignored.
        VideoPlayerBackend* current = m_player.get();
        connect(current, &VideoPlayerBackend::failed, this, [this, current](const QString& error) {
            if (m_player.get() == current)
                fail(error);
        }, Qt::QueuedConnection);
        m_player->open(m_url);
        m_player->pause(); // waits for the user to start it
        m_playerView = view;
        m_stack->addWidget(view);
        m_stack->setCurrentWidget(view);
        // A failure reported while open() ran is still in the event queue here, so ready can be
        // set first and turn into failed a moment later.
        m_status = Status::ready;
    } catch (const std::exception& error) {
        fail(QString::fromUtf8(error.what()));
    }
}

// The reason goes to the log only; the error view has a fixed text. Player and surface are
// released before that view is shown.
void PlatformVideoPlayerWidget::fail(const QString& error)
{
    Logger::error(QStringLiteral("Error initializing desktop video player"), error);
    Logger::error(QStringLiteral("Error initializing video player"), error);
    disposePlayer();
    m_status = Status::failed;
    m_stack->setCurrentWidget(m_errorView);
}

void PlatformVideoPlayerWidget::disposePlayer()
{
    // m_playerView is null before the first start and after a release, so a repeated call does
    // nothing more. The delete is direct because deleteLater() would act only after the player's
    // reset below.
    if (m_playerView) {
        m_stack->removeWidget(m_playerView);
        delete m_playerView; // the surface goes before its player
        m_playerView = nullptr;
    }
    m_player.reset();
}
