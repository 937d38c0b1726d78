/*
 * Records a voice clip while the microphone button is held and hands the file and its length to a
 * callback. A press starts a hold timer, whose timeout leads to startRecording; a release, the
 * stop button or the tick that reaches the limit leads to stopRecording. Both coroutines drive one
 * VoiceRecorder, made when the button is built, and share the flags m_starting and m_recording,
 * which keep a second start or stop from overlapping the first. redraw derives the whole look from
 * those fields, so it has to run after each change to them.
 */
#include "widgets/voice_record_button.h"

#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "platform/core/file_facilities.h"
#include "services/chat/chat_format.h"
#include "theme/app_colors.h"
#include "utils/app_exception.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QMouseEvent>
#include <QTimer>
#include <QVariantAnimation>

namespace {

// The function-local static is built on first use, so setFactory works however early it is called.
std::function<std::unique_ptr<VoiceRecorder>()>& factory()
{
    static std::function<std::unique_ptr<VoiceRecorder>()> f;
    return f;
}

// Records through a capture session that joins an audio input to a media recorder. Input and
// recorder are made anew on each start, so stop() before the first start finds no recorder and
// gives none.
class MultimediaVoiceRecorder : public VoiceRecorder {
public:
    QCoro::Task<bool> requestPermission() override
    {
        // The desktop asks nobody; a missing microphone is reported on start.
        co_return true;
    }
    QCoro::Task<void> start(QString path) override
    {
        // Asked on each start, so a microphone plugged in after the button was built is found.
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            throw AppException(QStringLiteral("Bu cihazda mikrofon bulunamadı"));
        m_input = std::make_unique<QAudioInput>(device);
        m_recorder = std::make_unique<QMediaRecorder>();
        m_session.setAudioInput(m_input.get());
        m_session.setRecorder(m_recorder.get());
        QMediaFormat format(QMediaFormat::Mpeg4Audio);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        m_recorder->setMediaFormat(format);
        m_recorder->setAudioBitRate(128'000);
        m_recorder->setAudioSampleRate(44'100);
        m_recorder->setAudioChannelCount(2);
        m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
        m_recorder->record();
        // record() reports failure through error() instead of throwing; this turns a failure
        // already known here into the exception that startRecording shows.
        if (m_recorder->error() != QMediaRecorder::NoError)
            throw AppException(m_recorder->errorString());
        co_return;
    }
    QCoro::Task<std::optional<QString>> stop() override
    {
        if (!m_recorder)
            co_return std::nullopt;
        if (m_recorder->recorderState() != QMediaRecorder::StoppedState) {
            m_recorder->stop();
            // Stopping may finish later, when the file is complete. The state is looked at again
            // so as not to wait for a signal that has already been sent, and the wait is limited
            // to five seconds.
            if (m_recorder->recorderState() != QMediaRecorder::StoppedState)
                co_await qCoro(m_recorder.get(), &QMediaRecorder::recorderStateChanged, std::chrono::seconds(5));
        }
        // The recorder decides the final location, so it is read back instead of reusing the path
        // given to start().
        const QString path = m_recorder->actualLocation().toLocalFile();
        co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }

private:
    // Declared first and so destroyed last: the recorder and the input go while the session they
    // are attached to still exists.
    QMediaCaptureSession m_session;
    std::unique_ptr<QAudioInput> m_input;
    std::unique_ptr<QMediaRecorder> m_recorder;
};

} // namespace

std::unique_ptr<VoiceRecorder> VoiceRecorder::create()
{
    if (factory())
        return factory()();
    return std::make_unique<MultimediaVoiceRecorder>();
}

// Affects recorders created from now on; a button that already exists keeps the one it made in its
// constructor.
void VoiceRecorder::setFactory(std::function<std::unique_ptr<VoiceRecorder>()> f)
{
    factory() = std::move(f);
}

VoiceRecordButton::VoiceRecordButton(HandOver onRecorded, QWidget* parent)
    : QWidget(parent), m_onRecorded(std::move(onRecorded)), m_recorder(VoiceRecorder::create())
{
    setObjectName(QStringLiteral("voiceRecordButton"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_mic = new IconButton(QStringLiteral("mic"), AppColors::white, QStringLiteral("Basılı tutarak kaydedin"), 24, this);
    m_mic->setFixedSize(48, 48);
    // Recording needs press and release separately, and these events go to the child button, so
    // they are watched from here.
    m_mic->installEventFilter(this);
    row->addWidget(m_mic);
    m_pill = new QWidget(this);
    m_pill->setObjectName(QStringLiteral("recordingPill"));
    m_pill->setStyleSheet(QStringLiteral("QWidget#recordingPill { background:#D32F2F; border-radius:20px; }"));
    auto* pill = new QHBoxLayout(m_pill);
    pill->setContentsMargins(12, 6, 12, 6);
    m_dot = new QLabel(m_pill);
    m_dot->setFixedSize(10, 10);
    m_elapsed = new QLabel(ChatFormat::formatDuration(0), m_pill);
    m_elapsed->setStyleSheet(QStringLiteral("color:white; font-weight:600;"));
    pill->addWidget(m_dot);
    pill->addWidget(m_elapsed);
    row->addWidget(m_pill);
    m_stop = new IconButton(QStringLiteral("stop"), AppColors::white, QStringLiteral("Durdur"), 22, this);
    m_stop->setFixedSize(40, 40);
    m_stop->setStyleSheet(QStringLiteral("background:#D32F2F; border-radius:20px;"));
    row->addWidget(m_stop);
    connect(m_stop, &IconButton::clicked, this, [this] {
        if (m_recording)
            QCoro::connect(stopRecording(), this, [] {});
    });
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &VoiceRecordButton::tick);
    m_hold = new QTimer(this);
    m_hold->setSingleShot(true);
    // A press released within 400 ms stops this timer in eventFilter, so a short tap records
    // nothing.
    m_hold->setInterval(400);
    connect(m_hold, &QTimer::timeout, this, &VoiceRecordButton::pressStarted);
    m_pulse = new QVariantAnimation(this);
    m_pulse->setDuration(1000);
    m_pulse->setKeyValueAt(0, 0.9);
    m_pulse->setKeyValueAt(0.5, 1.1);
    m_pulse->setKeyValueAt(1, 0.9);
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Maps the pulse onto opacity: 0.9 gives half (127), 1.0 gives 191 and 1.1 gives full
        // (255).
        const int alpha = int(255 * (0.5 + (v.toDouble() - 0.9) * 2.5));
        m_dot->setStyleSheet(QStringLiteral("background:rgba(255,255,255,%1); border-radius:5px;").arg(alpha));
    });
    // Must come after all the children exist, because redraw uses their pointers; it also hides
    // the pill and the stop button at first.
    redraw();
}

VoiceRecordButton::~VoiceRecordButton()
{
    // A recording still running is not handed over.
    m_timer->stop();
    m_pulse->stop();
}

QString VoiceRecordButton::recordingPath(qint64 msSinceEpoch)
{
    const QString folder = WellKnownFolders::shared().temporary().value_or(QDir::tempPath());
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("voice_%1.m4a").arg(msSinceEpoch));
}

// Blocks new presses only; a recording in progress goes on and can still be stopped.
void VoiceRecordButton::setEnabledForRecording(bool enabled)
{
    m_enabled = enabled;
    redraw();
}

void VoiceRecordButton::redraw()
{
    m_mic->setVisible(!m_recording);
    m_pill->setVisible(m_recording);
    m_stop->setVisible(m_recording);
    m_mic->setEnabled(m_enabled);
    const QString look = QStringLiteral("background:%1; border-radius:24px;")
                             .arg(m_enabled ? AppColors::primary.name() : QStringLiteral("#9E9E9E"));
    // redraw runs on each tick, and setting a style sheet makes Qt work out the widget's style
    // again, so an unchanged one is skipped.
    if (m_mic->styleSheet() != look)
        m_mic->setStyleSheet(look);
    m_elapsed->setText(ChatFormat::formatDuration(m_seconds));
    if (m_recording && m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
    if (!m_recording)
        m_pulse->stop();
}

bool VoiceRecordButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mic) {
        if (event->type() == QEvent::MouseButtonPress && m_enabled)
            m_hold->start();
        else if (event->type() == QEvent::MouseButtonRelease) {
            m_hold->stop();
            pressEnded();
        }
    }
    // The base class does not consume the event, so the button still handles its own press and
    // release.
    return QWidget::eventFilter(watched, event);
}

void VoiceRecordButton::pressStarted()
{
    // Enabled is checked again because the hold timer fires well after the press. m_starting
    // covers the time in which startRecording is waiting and m_recording is still false.
    if (!m_enabled || m_recording || m_starting)
        return;
    QCoro::connect(startRecording(), this, [] {});
}

void VoiceRecordButton::pressEnded()
{
    if (m_recording)
        QCoro::connect(stopRecording(), this, [] {});
}

void VoiceRecordButton::tick()
{
    ++m_seconds;
    redraw();
    // True at the 300th tick, when m_seconds is 300, and that is the length handed over.
    if (m_seconds > kMaxSeconds - 1)
        QCoro::connect(stopRecording(), this, [] {});
}

// m_starting is set before the first wait and cleared on each way out, whether refused, started or
// failed, so a later press can try again.
OwnedTask<void> VoiceRecordButton::startRecording()
{
    m_starting = true;
    try {
        const bool granted = co_await m_recorder->requestPermission();
        if (!granted) {
            m_starting = false;
            SnackBar::error(window(), QStringLiteral("Mikrofon izni gerekli"), 2000);
            co_return;
        }
        co_await m_recorder->start(recordingPath(QDateTime::currentMSecsSinceEpoch()));
        m_starting = false;
        // Set only once the recorder has started. The count is reset before redraw so the label
        // begins at zero, and the timer starts last, so the first tick comes a full second later.
        m_recording = true;
        m_seconds = 0;
        redraw();
        m_timer->start();
    } catch (const std::exception& e) {
        m_starting = false;
        SnackBar::error(window(), QStringLiteral("Kayıt başlatılamadı: ") + ChatFormat::failureText(e), 2000);
    }
}

OwnedTask<void> VoiceRecordButton::stopRecording()
{
    // A release, the stop button and the time limit can all ask for a stop. The first clears
    // m_recording before it waits, so a later one returns here and the clip is handed over once.
    if (!m_recording)
        co_return;
    m_timer->stop();
    // Kept in a local because the field is reset before the wait, while the hand-over still needs
    // the length.
    const int seconds = m_seconds;
    m_recording = false;
    m_seconds = 0;
    redraw();
    try {
        const std::optional<QString> path = co_await m_recorder->stop();
        // A clip shorter than one tick is dropped.
        if (path && seconds > 0 && m_onRecorded)
            m_onRecorded(*path, seconds);
    } catch (const std::exception& e) {
        // The button is already back to idle here; the clip is not handed over.
        SnackBar::error(window(), QStringLiteral("Kayıt durdurulamadı: ") + ChatFormat::failureText(e), 2000);
    }
}
