#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QSlider;
class QStackedLayout;

// What the player view needs of a video library: create (the constructor),
// bind an output surface, open an address, pause, play, seek, and release
// (the destructor, which also releases the surface's binding).
class VideoPlayerBackend : public QObject {
    Q_OBJECT
public:
    ~VideoPlayerBackend() override = default;
    // Throws on failure.
    virtual QWidget* createSurface(QWidget* parent) = 0;
    virtual void open(const QString& url) = 0;
    virtual void pause() = 0;
    virtual void play() = 0;
    virtual void seek(double seconds) = 0;
    virtual bool isPaused() const = 0;

signals:
    // The media could not be played after open() returned.
    void failed(const QString& error);
    void positionChanged(double seconds, double duration);
    void pausedChanged(bool paused);
};

using VideoBackendFactory = std::function<std::unique_ptr<VideoPlayerBackend>()>;

// libmpv: frames drawn by its software renderer into the surface.
VideoBackendFactory mpvVideoBackend();

// The video view of the full-screen viewer: a spinner with "Video
// yükleniyor..." while it starts, the video paused and fitted on black with
// play/pause, position and time controls, or the error view with
// "Tekrar Dene". It holds at most one player; removing the view releases it.
class PlatformVideoPlayerWidget : public QWidget {
    Q_OBJECT
public:
    enum class Status { loading, ready, failed };

    explicit PlatformVideoPlayerWidget(const QString& url, VideoBackendFactory factory = mpvVideoBackend(),
                                       QWidget* parent = nullptr);
    ~PlatformVideoPlayerWidget() override;

    Status status() const { return m_status; }
    VideoPlayerBackend* player() const { return m_player.get(); }
    // "Tekrar Dene" and the first start.
    void initializePlayer();

private:
    void disposePlayer();
    void fail(const QString& error);
    QWidget* buildLoading();
    QWidget* buildError();

    QString m_url;
    VideoBackendFactory m_factory;
    std::unique_ptr<VideoPlayerBackend> m_player;
    Status m_status = Status::loading;
    QStackedLayout* m_stack;
    QWidget* m_loadingView;
    QWidget* m_errorView;
    QWidget* m_playerView = nullptr;
};
