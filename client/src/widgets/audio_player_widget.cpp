/*
 * Plays audio clips through one set of controls with two owners: a preview of a local file and a
 * player for a message's URL. The controls hold the media player and mirror its signals into
 * position, duration and playing state; the play button only emits toggleRequested, and the owner
 * decides what happens. The message player fetches its file when first shown, from the cache, by
 * HTTP or from storage, and then calls load and setInitialized. With no media player the controls
 * are still drawn, so owners test player() before using it.
 */
#include "widgets/audio_player_widget.h"

#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "services/chat/chat_format.h"
#include "services/chat/audio_cache_service.h"
#include "services/core/backend_client.h"
#include "services/core/storage_bucket.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/app_exception.h"

#include <QAudioOutput>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSlider>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Shared by the message players and not owned here. It is read only when a plain download has
// failed, so it may be set after the widgets are built.
BackendClient* g_storageClient = nullptr;
// Read once, in the constructor of the controls; a later change leaves existing controls as they
// are.
bool g_mediaFramework = true;
} // namespace

// --- controls ------------------------------------------------------------------

ClipPlayerControls::ClipPlayerControls(bool onDark, QWidget* parent) : QWidget(parent), m_onDark(onDark)
{
    // Without a sound output the media framework has nothing to play into
    // (and some of its pipelines crash): no player at all then.
    if (g_mediaFramework && !QMediaDevices::audioOutputs().isEmpty()) {
        m_player = new QMediaPlayer(this);
        // QMediaPlayer makes no sound until it has an audio output.
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
    }
    const QColor ink = onDark ? AppColors::white : AppColors::primary;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    m_play = new IconButton(QStringLiteral("play_arrow"), ink, QStringLiteral("Oynat"), 32, this);
    row->addWidget(m_play);
    m_slider = new QSlider(Qt::Horizontal, this);
    // Stands in for the slider until the clip is ready; redraw shows one of the two.
    m_line = new QFrame(this);
    m_line->setFixedHeight(2);
    m_line->setStyleSheet(QStringLiteral("background:%1;").arg(onDark ? QStringLiteral("rgba(255,255,255,120)")
                                                                     : QStringLiteral("#BDBDBD")));
    row->addWidget(m_slider, 1);
    row->addWidget(m_line, 1);
    column->addLayout(row);
    m_time = new QLabel(this);
    m_time->setStyleSheet(QStringLiteral("color:%1; font-size:11px;")
                              .arg(onDark ? QStringLiteral("rgba(255,255,255,200)") : QStringLiteral("#757575")));
    column->addWidget(m_time);
    connect(m_play, &IconButton::clicked, this, &ClipPlayerControls::toggleRequested);
    // sliderMoved fires only while the user drags. With valueChanged, the setValue in redraw would
    // seek the player at its own position updates.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int ms) {
        if (m_initialized && m_player)
            m_player->setPosition(ms);
    });
    // Needed before the early return, so that controls without a player also get their icon, line
    // and time text.
    redraw();
    if (!m_player)
        return;
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) { setPosition(ms); });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        // A reported 0 means that the length is not known yet and must not replace the fallback
        // set by load.
        if (ms > 0)
            setDuration(ms);
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState s) { setPlaying(s == QMediaPlayer::PlayingState); });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        // Only the display goes back to 0 here; moving the player itself is left to whoever
        // listens to completed.
        if (s == QMediaPlayer::EndOfMedia) {
            setPlaying(false);
            setPosition(0);
            emit completed();
        }
    });
    redraw();
}

void ClipPlayerControls::setMediaFrameworkEnabled(bool enabled)
{
    g_mediaFramework = enabled;
}

void ClipPlayerControls::load(const QString& path, qint64 fallbackDurationMs)
{
    m_fallbackMs = fallbackDurationMs;
    if (!m_player) {
        setDuration(fallbackDurationMs);
        return;
    }
    // Loading goes on after setSource returns, so the duration may still be 0 here. The fallback
    // then shows until durationChanged brings the real length.
    m_player->setSource(QUrl::fromLocalFile(path));
    const qint64 reported = m_player->duration();
    setDuration(reported > 0 ? reported : fallbackDurationMs);
}

void ClipPlayerControls::setInitialized(bool initialized)
{
    m_initialized = initialized;
    redraw();
}
void ClipPlayerControls::setPosition(qint64 ms)
{
    m_positionMs = ms;
    redraw();
}
void ClipPlayerControls::setDuration(qint64 ms)
{
    m_durationMs = ms;
    redraw();
}
// Records and shows the state only; it does not start or stop the player.
void ClipPlayerControls::setPlaying(bool playing)
{
    m_playing = playing;
    redraw();
}

void ClipPlayerControls::redraw()
{
    const QColor ink = m_onDark ? AppColors::white : AppColors::primary;
    m_play->setIcon(AppIcons::icon(m_playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"), ink));
    m_slider->setVisible(m_initialized);
    m_line->setVisible(!m_initialized);
    // With an unknown length the slider gets the range 0 to 1 and the value 0, which keeps its
    // handle at the left.
    const bool known = m_durationMs >= 1;
    // The maximum goes first because QSlider cuts a value to its present range: 5000 set while the
    // maximum is still 1 would end up as 1.
    m_slider->setMaximum(known ? int(m_durationMs) : 1);
    // A position past the end is held at the end: 5200 of 5000 ms gives 5000.
    m_slider->setValue(known ? int(std::min(m_positionMs, m_durationMs)) : 0);
    // Whole seconds, rounded down: 65400 ms counts as 65.
    m_time->setText(m_initialized ? ChatFormat::formatDuration(m_positionMs / 1000) + QStringLiteral(" / ") +
                                        ChatFormat::formatDuration(m_durationMs / 1000)
                                  : QStringLiteral("--:--"));
}

// --- preview -------------------------------------------------------------------

AudioPreviewPlayer::AudioPreviewPlayer(QString path, int durationSeconds, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("audioPreviewPlayer"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_controls = new ClipPlayerControls(false, this);
    row->addWidget(m_controls);
    connect(m_controls, &ClipPlayerControls::toggleRequested, this, &AudioPreviewPlayer::togglePlayPause);
    // At the end it goes back to the start.
    connect(m_controls, &ClipPlayerControls::completed, this, [this] {
        // Rewinds the player itself, so the next tap plays from the beginning.
        if (m_controls->player())
            m_controls->player()->setPosition(0);
    });
    // Widened before multiplying, so a long clip cannot overflow int; 7 seconds become 7000 ms.
    // This length shows until the player reports its own.
    m_controls->load(path, qint64(durationSeconds) * 1000);
    // The file is already on the device, so there is no waiting state and the slider shows at
    // once.
    m_controls->setInitialized(true);
}

void AudioPreviewPlayer::togglePlayPause()
{
    // Without a player the tap does nothing and shows no message, unlike in AudioPlayerWidget.
    if (!m_controls->isInitialized() || !m_controls->player())
        return;
    if (m_controls->isPlaying())
        m_controls->player()->pause();
    else
        m_controls->player()->play();
}

// --- message player ------------------------------------------------------------

AudioPlayerWidget::AudioPlayerWidget(QString url, bool isMe, QWidget* parent)
    : QWidget(parent), m_url(std::move(url)), m_isMe(isMe)
{
    setFixedWidth(200);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_loadingBox = new QWidget(this);
    m_loadingBox->setFixedSize(200, 50);
    auto* loading = new QHBoxLayout(m_loadingBox);
    m_spinner = new CircularProgress(16, isMe ? AppColors::white : AppColors::primary, m_loadingBox);
    loading->addWidget(m_spinner);
    auto* text = new QLabel(QStringLiteral("Yükleniyor..."), m_loadingBox);
    text->setStyleSheet(QStringLiteral("color:%1;").arg(isMe ? QStringLiteral("white") : QStringLiteral("#757575")));
    loading->addWidget(text, 1);
    column->addWidget(m_loadingBox);
    m_controls = new ClipPlayerControls(isMe, this);
    column->addWidget(m_controls);
    connect(m_controls, &ClipPlayerControls::toggleRequested, this, &AudioPlayerWidget::togglePlayPause);
    redraw();
}

void AudioPlayerWidget::setStorageClient(BackendClient* client)
{
    g_storageClient = client;
}

// Takes the storage key out of a signed URL: a path ending in "/sign/chat-files/u1/ses%201.m4a"
// gives "u1/ses 1.m4a". The query is not part of the path, so the signature falls away. URLs of
// another form give none.
std::optional<QString> AudioPlayerWidget::storagePathOf(const QString& url)
{
    static const QString marker = QStringLiteral("/storage/v1/object/sign/chat-files/");
    const QString path = QUrl(url).path(QUrl::FullyEncoded);
    const int at = path.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    // Decoded only after the marker is cut off, and only once, because the path was asked for in
    // encoded form.
    const QString key = QUrl::fromPercentEncoding(path.mid(at + marker.size()).toUtf8());
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

void AudioPlayerWidget::redraw()
{
    m_loadingBox->setVisible(m_loading && !m_controls->isInitialized());
    m_controls->setVisible(!m_loadingBox->isVisible());
}

void AudioPlayerWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Fetching waits for the first show, so a player that is never shown loads nothing. The flag
    // is not cleared afterwards, so hiding and showing again does not repeat a failed attempt.
    if (m_started)
        return;
    m_started = true;
    QCoro::connect(initAudio(), this, [] {});
}

// Gets a local file in up to three ways (cache, URL, storage key) and hands it to the controls.
// Failures end in the outer catch, which informs the user.
OwnedTask<void> AudioPlayerWidget::initAudio()
{
    if (m_controls->isInitialized() || m_underWay)
        co_return;
    m_underWay = true;
    const QString url = m_url;
    AudioCacheService& cache = AudioCacheService::instance();
    try {
        std::optional<QString> file = cache.getCachedFile(url);
        if (file) {
            m_underWay = false;
            m_controls->setInitialized(true);
            redraw();
        } else {
            m_loading = true;
            m_underWay = false;
            redraw();
            // Keeps the reason of the first failure for the final message, in case the second way
            // fails too.
            QString first;
            try {
                QNetworkAccessManager network;
                QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
                co_await reply;
                // The reply is deleted later, from the event loop, so its status and data can
                // still be read below.
                reply->deleteLater();
                // If no HTTP answer came, the attribute is empty and toInt gives 0, so a lost
                // connection also counts as a failure.
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (status != 200)
                    throw AppException(QStringLiteral("HTTP download failed: ") + QString::number(status));
                file = cache.cacheAudioFile(url, reply->readAll());
            } catch (const std::exception& e) {
                first = QString::fromUtf8(e.what());
            }
            // The second attempt stands after the catch block, not inside it, because C++ does not
            // allow co_await in a handler.
            if (!file) {
                try {
                    const std::optional<QString> key = storagePathOf(url);
                    if (!key)
                        throw AppException(QStringLiteral("Could not extract storage path from URL"));
                    if (!g_storageClient)
                        throw AppException(QStringLiteral("Oturum yok"));
                    // Goes by bucket and key instead of the signed URL, so it does not depend on
                    // that URL still being accepted.
                    const QByteArray bytes = co_await g_storageClient->storage(QStringLiteral("chat-files")).download(*key);
                    // Stored under the message's URL, the same key that getCachedFile is asked for
                    // above.
                    file = cache.cacheAudioFile(url, bytes);
                } catch (const std::exception& e) {
                    // Leaves this handler for the outer catch, carrying both reasons in one text.
                    throw AppException(QStringLiteral("Failed to download audio: ") + first + QStringLiteral(" (Supabase: ") +
                                       QString::fromUtf8(e.what()) + QLatin1Char(')'));
                }
            }
            m_loading = false;
            redraw();
        }
        m_localPath = *file;
        // No length is known for a message, hence the fallback 0: the slider rests at the left
        // until the player reports a duration.
        m_controls->load(*file, 0);
        m_controls->setInitialized(true);
        redraw();
        emit initializationFinished();
    } catch (const std::exception& e) {
        // Clears both flags, so the spinner goes away. The controls stay uninitialized and show
        // the line and "--:--".
        m_underWay = false;
        m_loading = false;
        redraw();
        SnackBar::error(window(), QStringLiteral("Ses dosyası yüklenemedi: ") + ChatFormat::failureText(e), 2000);
        // Emitted after a failure as well, so a listener cannot take the signal to mean that the
        // clip can be played.
        emit initializationFinished();
    }
}

void AudioPlayerWidget::togglePlayPause()
{
    if (m_loading)
        return;
    if (!m_controls->isInitialized()) {
        QCoro::connect(toggleLater(), this, [] {});
        return;
    }
    // The file is there but the controls have no player; the user is told instead of seeing a dead
    // button.
    if (!m_controls->player()) {
        SnackBar::error(window(), QStringLiteral("Oynatma hatası: Bu cihazda ses çıkışı bulunamadı"), 2000);
        return;
    }
    if (m_controls->isPlaying())
        m_controls->player()->pause();
    else
        m_controls->player()->play();
    // Catches an error the player already holds right after the call, such as a file it could not
    // open.
    if (m_controls->player()->error() != QMediaPlayer::NoError)
        SnackBar::error(window(), QStringLiteral("Oynatma hatası: ") + m_controls->player()->errorString(), 2000);
}

OwnedTask<void> AudioPlayerWidget::toggleLater()
{
    // The timer lives in the coroutine's frame, so it survives the wait and goes away with the
    // task.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(100);
    co_await timer;
    // This test ends the matter after one retry. Without it togglePlayPause would find the
    // controls uninitialized and start another wait, again and again every 100 ms after a failed
    // load.
    if (!m_controls->isInitialized() || m_loading)
        co_return;
    togglePlayPause();
}
