#pragma once

#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BackendClient;
class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class IconButton;
class CircularProgress;

// A player of one local or fetched clip: play/pause, a slider and "mm:ss / mm:ss".
class ClipPlayerControls : public QWidget {
    Q_OBJECT
public:
    explicit ClipPlayerControls(bool onDark, QWidget* parent = nullptr);

    // Whether the media framework is asked for sound outputs at all; tests
    // on machines without sound turn it off (the framework may crash there).
    static void setMediaFrameworkEnabled(bool enabled);

    // None where the device has no sound output.
    QMediaPlayer* player() const { return m_player; }
    IconButton* playButton() const { return m_play; }
    QSlider* slider() const { return m_slider; }
    QLabel* timeLabel() const { return m_time; }
    bool isInitialized() const { return m_initialized; }
    bool isPlaying() const { return m_playing; }
    qint64 durationMs() const { return m_durationMs; }
    qint64 positionMs() const { return m_positionMs; }

    // Loads the file; the duration falls back to the given one when the
    // player reports none.
    void load(const QString& path, qint64 fallbackDurationMs);
    void setInitialized(bool initialized);
    void setPosition(qint64 ms);
    void setDuration(qint64 ms);
    void setPlaying(bool playing);

signals:
    void toggleRequested();
    void completed();

private:
    void redraw();

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    IconButton* m_play;
    QSlider* m_slider;
    QLabel* m_time;
    QWidget* m_line;
    bool m_onDark;
    bool m_initialized = false;
    bool m_playing = false;
    qint64 m_durationMs = 0;
    qint64 m_positionMs = 0;
    qint64 m_fallbackMs = 0;
};

// The pending recording's player in the conversation's input area; it
// rewinds itself at the end.
class AudioPreviewPlayer : public QWidget {
    Q_OBJECT
public:
    AudioPreviewPlayer(QString path, int durationSeconds, QWidget* parent = nullptr);
    ClipPlayerControls* controls() const { return m_controls; }
    void togglePlayPause();

private:
    ClipPlayerControls* m_controls;
};

// The voice message of a bubble: fetched once into the audio cache (through
// the storage bucket when the signed address no longer answers), then played
// from there.
class AudioPlayerWidget : public QWidget {
    Q_OBJECT
public:
    AudioPlayerWidget(QString url, bool isMe, QWidget* parent = nullptr);

    // The client whose session reads the bucket in the fallback.
    static void setStorageClient(BackendClient* client);

    bool isLoading() const { return m_loading; }
    bool isInitialized() const { return m_controls->isInitialized(); }
    ClipPlayerControls* controls() const { return m_controls; }
    QString localPath() const { return m_localPath; }
    void togglePlayPause();

    // The object key of a signed chat-files address, or none.
    static std::optional<QString> storagePathOf(const QString& url);

signals:
    void initializationFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    OwnedTask<void> initAudio();
    OwnedTask<void> toggleLater();
    void redraw();

    QString m_url;
    bool m_isMe;
    bool m_loading = false;
    bool m_underWay = false;
    bool m_started = false;
    QString m_localPath;
    QWidget* m_loadingBox;
    CircularProgress* m_spinner;
    ClipPlayerControls* m_controls;
};
