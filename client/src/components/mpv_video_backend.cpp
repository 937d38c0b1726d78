/*
 * Plays video through libmpv, loaded at run time, and paints the frames into an ordinary widget.
 * MpvBackend owns the player and its render context; MpvSurface only borrows the context to draw.
 * mpv's threads never touch the widgets: their callbacks queue work for the UI thread, where
 * drain() turns events into signals and the surface repaints. Commands go to mpv directly, and the
 * known position, duration and pause state come back only through those events.
 */
#include "components/video_player.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QImage>
#include <QLibrary>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>

#include <clocale>
#include <stdexcept>
#include <type_traits>

namespace {

// libmpv is opened at the first video rather than with the program: it
// brings some two hundred libraries whose loading every start would pay.
struct MpvLibrary {
    // decltype takes only the type from mpv's header, so the pointers match its signatures without
    // the program linking to the library. The names follow mpv's functions without their prefix.
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_set_property) set_property = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    bool complete = false;
};

// Returns the function table, loading it at the first call. A failed load is remembered, because
// the initializer returns an incomplete table instead of throwing: later calls throw again without
// another try.
const MpvLibrary& lib()
{
    static const MpvLibrary loaded = [] {
        MpvLibrary l;
        static QLibrary library(QStringLiteral("mpv"), QORIN_MPV_SOVERSION);
        if (!library.load())
            return l;
        bool all = true;
        // One missing symbol makes the whole table incomplete, so code that gets past lib() can
        // call any slot without a null check.
        const auto resolve = [&all](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library.resolve(name));
            all = all && slot;
        };
        resolve(l.command, "mpv_command");
        resolve(l.command_async, "mpv_command_async");
        resolve(l.create, "mpv_create");
        resolve(l.error_string, "mpv_error_string");
        resolve(l.initialize, "mpv_initialize");
        resolve(l.observe_property, "mpv_observe_property");
        resolve(l.render_context_create, "mpv_render_context_create");
        resolve(l.render_context_free, "mpv_render_context_free");
        resolve(l.render_context_render, "mpv_render_context_render");
        resolve(l.render_context_set_update_callback, "mpv_render_context_set_update_callback");
        resolve(l.set_option_string, "mpv_set_option_string");
        resolve(l.set_property, "mpv_set_property");
        resolve(l.set_wakeup_callback, "mpv_set_wakeup_callback");
        resolve(l.terminate_destroy, "mpv_terminate_destroy");
        resolve(l.wait_event, "mpv_wait_event");
        l.complete = all;
        return l;
    }();
    if (!loaded.complete)
        throw std::runtime_error("libmpv could not be loaded");
    return loaded;
}

// Draws the player's frames, fitted inside on black, with mpv's software
// renderer: no OpenGL needed, so it works on every platform plugin.
class MpvSurface : public QWidget {
public:
    MpvSurface(mpv_render_context* render, QWidget* parent)
        : QWidget(parent)
        , m_render(render)
    {
        // paintEvent fills the whole widget in each case, so Qt need not clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(160, 90);
    }
    // Must be called before the render context is freed; from then on the surface paints plain
    // black.
    void detach() { m_render = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const qreal ratio = devicePixelRatioF();
        // The frame is rendered in device pixels to stay sharp on scaled screens: a 640 x 360
        // widget at ratio 1.5 needs a 960 x 540 image.
        const QSize size = (QSizeF(this->size()) * ratio).toSize();
        if (!m_render || size.isEmpty()) {
            painter.fillRect(rect(), Qt::black);
            return;
        }
        // The image is kept between paints and replaced only when the size changes.
        if (m_frame.size() != size)
            m_frame = QImage(size, QImage::Format_RGBX8888);
        int dimensions[2] = {size.width(), size.height()};
        size_t stride = static_cast<size_t>(m_frame.bytesPerLine());
        // Four bytes per pixel in the order red, green, blue, padding, the same layout as
        // Format_RGBX8888. The two must change together.
        char format[] = "rgb0";
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, dimensions},
            {MPV_RENDER_PARAM_SW_FORMAT, format},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride},
            {MPV_RENDER_PARAM_SW_POINTER, m_frame.bits()},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (lib().render_context_render(m_render, params) < 0)
            m_frame.fill(Qt::black);
        // Tells Qt that the image is in device pixels, so that drawing it at (0, 0) covers exactly
        // the widget.
        m_frame.setDevicePixelRatio(ratio);
        painter.drawImage(0, 0, m_frame);
    }

private:
    mpv_render_context* m_render;
    QImage m_frame;
};

// Call createSurface() before open(): the "libmpv" video output needs a render context when the
// video starts.
class MpvBackend : public VideoPlayerBackend {
public:
    MpvBackend()
    {
        // libmpv refuses to start under a locale with a decimal comma.
        std::setlocale(LC_NUMERIC, "C");
        m_mpv = lib().create();
        if (!m_mpv)
            throw std::runtime_error("mpv_create failed");
        // Options go in before initialize. This one sends the frames to the render context instead
        // of a window of mpv's own.
        lib().set_option_string(m_mpv, "vo", "libmpv");
        // At the end of the file mpv pauses on the last frame instead of unloading it, so seeking
        // back still works.
        lib().set_option_string(m_mpv, "keep-open", "yes");
        lib().set_option_string(m_mpv, "hwdec", "no");
        lib().set_option_string(m_mpv, "terminal", "no");
        if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
            lib().set_option_string(m_mpv, "ao", "null");
        // A constructor that throws gets no destructor call, so the handle has to be released
        // here.
        if (lib().initialize(m_mpv) < 0) {
            lib().terminate_destroy(m_mpv);
            throw std::runtime_error("mpv_initialize failed");
        }
        // The numbers 1, 2 and 3 come back as reply_userdata and are what drain() tells the
        // properties apart by.
        lib().observe_property(m_mpv, 1, "time-pos", MPV_FORMAT_DOUBLE);
        lib().observe_property(m_mpv, 2, "duration", MPV_FORMAT_DOUBLE);
        lib().observe_property(m_mpv, 3, "pause", MPV_FORMAT_FLAG);
        lib().set_wakeup_callback(m_mpv, &MpvBackend::wakeup, this);
    }

    // The order matters. The surface lets go of the context first, then the callbacks stop, and
    // the context is freed before the player it belongs to, as mpv requires. The surface itself is
    // left to its parent widget.
    ~MpvBackend() override
    {
        if (m_surface)
            m_surface->detach();
        if (m_render) {
            lib().render_context_set_update_callback(m_render, nullptr, nullptr);
            lib().render_context_free(m_render);
        }
        lib().set_wakeup_callback(m_mpv, nullptr, nullptr);
        lib().terminate_destroy(m_mpv);
    }

    // The parent owns the returned widget and the backend owns the context behind it. Throws if
    // mpv cannot create the context.
    QWidget* createSurface(QWidget* parent) override
    {
        char api[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, api},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (lib().render_context_create(&m_render, m_mpv, params) < 0)
            throw std::runtime_error("mpv_render_context_create failed");
        m_surface = new MpvSurface(m_render, parent);
        lib().render_context_set_update_callback(m_render, &MpvBackend::frameReady, this);
        return m_surface;
    }

    // Throws only when mpv rejects the command. Loading goes on after this returns, so an
    // unreachable or broken file is reported later by the failed signal from drain().
    void open(const QString& url) override
    {
        const QByteArray address = url.toUtf8();
        const char* command[] = {"loadfile", address.constData(), nullptr};
        if (const int result = lib().command(m_mpv, command); result < 0)
            throw std::runtime_error(lib().error_string(result));
    }
    void pause() override { setPause(true); }
    void play() override { setPause(false); }
    bool isPaused() const override { return m_paused; }
    void seek(double seconds) override
    {
        // QByteArray::number writes a decimal point under any locale, so 12.5 is sent as "12.5".
        // "absolute" counts the seconds from the start of the video.
        const QByteArray target = QByteArray::number(seconds);
        const char* command[] = {"seek", target.constData(), "absolute", nullptr};
        // Sent without waiting, so that a slow seek does not freeze the UI.
        lib().command_async(m_mpv, 0, command);
    }

private:
    // Leaves m_paused alone: isPaused() follows once mpv reports the change, and so can lag
    // briefly behind play() or pause().
    void setPause(bool paused)
    {
        int flag = paused ? 1 : 0;
        lib().set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &flag);
    }

    // Both run on mpv's threads: hand over to the UI thread.
    static void wakeup(void* self)
    {
        // mpv forbids calling its API from inside this callback, so the events are read later by
        // drain(). Calls still queued when the backend is destroyed are dropped with it.
        QMetaObject::invokeMethod(static_cast<MpvBackend*>(self), [self] { static_cast<MpvBackend*>(self)->drain(); },
                                  Qt::QueuedConnection);
    }
    static void frameReady(void* self)
    {
        auto* backend = static_cast<MpvBackend*>(self);
        QMetaObject::invokeMethod(backend, [backend] {
            // The check runs on the UI thread at the time of the repaint, as the widget may have
            // been deleted since the call was queued.
            if (backend->m_surface)
                backend->m_surface->update();
        }, Qt::QueuedConnection);
    }

    // Empties mpv's event queue, since one wakeup can stand for several events. An event's data is
    // valid only until the next wait_event, so values are copied out at once.
    void drain()
    {
        while (m_mpv) {
            // A timeout of 0 returns immediately, with MPV_EVENT_NONE when nothing is left, so the
            // UI thread never waits here.
            mpv_event* event = lib().wait_event(m_mpv, 0);
            if (event->event_id == MPV_EVENT_NONE)
                break;
            if (event->event_id == MPV_EVENT_END_FILE) {
                const auto* end = static_cast<mpv_event_end_file*>(event->data);
                // Other reasons, such as a stop, are normal ends and raise no signal.
                if (end->reason == MPV_END_FILE_REASON_ERROR)
                    emit failed(QString::fromUtf8(lib().error_string(end->error)));
            } else if (event->event_id == MPV_EVENT_PROPERTY_CHANGE) {
                const auto* property = static_cast<mpv_event_property*>(event->data);
                // A property without a value, such as the position before a file is loaded, comes
                // without data; the last known value is kept.
                if (!property->data)
                    continue;
                if (event->reply_userdata == 1)
                    m_position = *static_cast<double*>(property->data);
                else if (event->reply_userdata == 2)
                    m_duration = *static_cast<double*>(property->data);
                else if (event->reply_userdata == 3) {
                    // mpv passes a flag as an int. A pause change sends its own signal and skips
                    // positionChanged below.
                    m_paused = *static_cast<int*>(property->data) != 0;
                    emit pausedChanged(m_paused);
                    continue;
                }
                // Either value changing sends both: a time-pos of 12.5 arriving before the
                // duration is known gives (12.5, 0).
                emit positionChanged(m_position, m_duration);
            }
        }
    }

    mpv_handle* m_mpv = nullptr;
    mpv_render_context* m_render = nullptr;
    // Becomes null by itself when the parent deletes the surface before the backend goes.
    QPointer<MpvSurface> m_surface;
    double m_position = 0;
    double m_duration = 0;
    bool m_paused = true;
};

} // namespace

// Nothing is loaded until the factory is called, so a missing libmpv shows up as an exception from
// that call and not from this one.
VideoBackendFactory mpvVideoBackend()
{
    return [] { return std::unique_ptr<VideoPlayerBackend>(new MpvBackend); };
}
