#pragma once

#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTimer;
class QVariantAnimation;
class IconButton;

// What records a voice clip: Qt Multimedia on a machine with a microphone;
// tests hand in their own.
class VoiceRecorder {
public:
    virtual ~VoiceRecorder() = default;
    // Whether the microphone may be used.
    virtual QCoro::Task<bool> requestPermission() = 0;
    // Raises AppException when recording cannot start (no input device).
    virtual QCoro::Task<void> start(QString path) = 0;
    // The finished file, or none.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;

    // AAC-LC in .m4a, 128 kbit/s, 44.1 kHz, 2 channels.
    static std::unique_ptr<VoiceRecorder> create();
    // Tests: what create() makes instead (nullptr: the real recorder).
    static void setFactory(std::function<std::unique_ptr<VoiceRecorder>()> factory);
};

// The microphone button of the conversation's input row: recording while it
// is held (or until the stop button), at most 300 seconds, then the file and
// its whole seconds go to the hand-over.
class VoiceRecordButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSeconds = 300;
    using HandOver = std::function<void(const QString& path, int seconds)>;

    VoiceRecordButton(HandOver onRecorded, QWidget* parent = nullptr);
    ~VoiceRecordButton() override;

    void setEnabledForRecording(bool enabled);
    bool isRecording() const { return m_recording; }
    int elapsedSeconds() const { return m_seconds; }
    IconButton* micButton() const { return m_mic; }
    IconButton* stopButton() const { return m_stop; }
    QLabel* elapsedLabel() const { return m_elapsed; }
    QTimer* tickTimer() const { return m_timer; }

    // The gestures, also for tests.
    void pressStarted();
    void pressEnded();
    void tick();

    static QString recordingPath(qint64 msSinceEpoch);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OwnedTask<void> startRecording();
    OwnedTask<void> stopRecording();
    void redraw();

    HandOver m_onRecorded;
    std::unique_ptr<VoiceRecorder> m_recorder;
    bool m_enabled = true;
    bool m_recording = false;
    bool m_starting = false;
    int m_seconds = 0;
    IconButton* m_mic;
    QWidget* m_pill;
    QLabel* m_dot;
    QLabel* m_elapsed;
    IconButton* m_stop;
    QTimer* m_timer;
    QTimer* m_hold;
    QVariantAnimation* m_pulse;
};
