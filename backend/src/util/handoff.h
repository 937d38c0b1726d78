#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace backend {

// The two ends of a hand-over that Qt synchronises out of ThreadSanitizer's
// sight (a thread's end and QThread::wait()): what the first thread did before
// handedOver(tag) is seen after takenOver(tag) on the other.
inline void handedOver([[maybe_unused]] void* tag)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(tag);
#endif
}
inline void takenOver([[maybe_unused]] void* tag)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(tag);
#endif
}

// A callable handed to another thread through Qt's event queue. The queue's
// locking lives inside Qt, which is not instrumented in a ThreadSanitizer
// build of our code: the handoff states what the queue guarantees, that
// everything done before the post is seen by the call, so our own races stay
// visible among Qt's. Without ThreadSanitizer this is the bare callable.
template <typename F>
class Handoff {
public:
    explicit Handoff(F f) : m_f(std::move(f)) { published(); }
    Handoff(Handoff&& other) : m_f(std::move(other.m_f)) { published(); }
    Handoff(const Handoff& other) : m_f(other.m_f) { published(); }
    Handoff& operator=(const Handoff&) = delete;
    ~Handoff() { received(); }

    // Qt may free the callable on either thread, whichever lets go of it last.
    void operator()()
    {
        received();
        m_f();
        published();
    }

private:
    void published()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(this);
#endif
    }
    void received()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(this);
#endif
    }

    F m_f;
};

// Runs f on target's thread (at once for a direct call), through the event queue.
template <typename F>
void postTo(QObject* target, F f, Qt::ConnectionType type = Qt::QueuedConnection)
{
    QMetaObject::invokeMethod(target, Handoff<F>(std::move(f)), type);
}

// Runs f on target's thread, another one, and waits until it has run.
template <typename F>
void runOnThreadAndWait(QObject* target, F f)
{
    char done = 0;
    postTo(target, [&f, &done] {
        f();
#if defined(__SANITIZE_THREAD__)
        __tsan_release(&done);
#endif
    }, Qt::BlockingQueuedConnection);
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(&done);
#endif
}

} // namespace backend
