#pragma once

// The demo firm on the real backend reached through a step that holds its
// answers, so a test can leave a screen while its load or save waits: the
// screen is deleted before the answer comes, the answer comes, and what the
// user started must have finished (and nothing touched the gone screen; the
// AddressSanitizer run of these tests tells).

#include "home/home_world.h"

#include "support/held_replies.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <functional>

namespace lifetime_test {

using namespace home_test;

struct LeaveWorld : HomeWorld {
    LeaveWorld() : HomeWorld(true) {}
    ~LeaveWorld() { settleAll(); }

    test::HeldReplies& held() { return *b.held; }

    // Answers wait from now on.
    void hold() { held().hold(); }
    // Until an answer to a request whose line holds `part` is held back.
    bool heldFor(const QString& part, int timeoutMs = test::kPatienceMs)
    {
        return waitUntil(
            [&] {
                for (const QString& r : held().heldRequests())
                    if (r.contains(part))
                        return true;
                return false;
            },
            timeoutMs);
    }
    // Until any answer is held back; false when the screen asked nothing.
    bool heldAny(int timeoutMs = 3000)
    {
        return waitUntil([&] { return held().heldCount() > 0; }, timeoutMs);
    }
    // The next answer the program waits for, held; false once it asks
    // nothing more. With `done` (the work is whole in the database) that is
    // when every request is answered and the work is done; without it, when
    // every request is answered and none comes within three seconds (on a
    // busy machine the program may take longer between two steps: give
    // `done` where the work's end can be read).
    bool nextHeld(const std::function<bool()>& done = {})
    {
        if (done) {
            waitUntil([&] { return held().heldCount() > 0 || (held().inFlight() == 0 && done()); });
            return held().heldCount() > 0;
        }
        QElapsedTimer patience;
        patience.start();
        while (patience.elapsed() < test::kPatienceMs) {
            if (waitUntil([&] { return held().heldCount() > 0; }, 3000))
                return true;
            if (held().inFlight() == 0)
                return false;
        }
        return false;
    }
    // Every answer goes out, and the program has had them all.
    void settleAll()
    {
        if (!b.held)
            return;
        held().releaseAll();
        waitUntil([&] { return held().inFlight() == 0; });
        b.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Deletes the widget now, as the frame's next event does with a body it left.
    template <typename W>
    static void leave(W*& widget)
    {
        QPointer<QWidget> gone(widget);
        delete widget;
        widget = nullptr;
        EXPECT_TRUE(gone.isNull());
    }
    // Answers go one by one until `action` of `function` is asked; its answer then waits.
    bool releaseUntilAsked(const QString& function, const QString& action)
    {
        return waitUntil([&] {
            if (b.calls(function, action) > 0)
                return true;
            held().releaseOne();
            return false;
        });
    }
    // Work the user started, its page left at each of its answers in turn:
    // `start(k)` opens a page and starts the work with the answers held, and
    // gives the page; the page is left while the answer after the first k
    // waits, every answer then goes, and `check(k, waitedFor)` looks at what
    // got written. Ends once the work asked nothing more before the page went
    // (with `done(k)`, once it is whole: see nextHeld); gives the requests
    // whose answers the page was left waiting for.
    template <typename Start, typename Check>
    QStringList leaveAtEachAnswer(Start start, Check check, std::function<bool(int)> done = {})
    {
        QStringList leftWhile;
        for (int k = 0; k < 40; ++k) {
            SCOPED_TRACE(k);
            QWidget* page = start(k);
            std::function<bool()> whole;
            if (done)
                whole = [&done, k] { return done(k); };
            bool waiting = true;
            for (int i = 0; i < k && (waiting = nextHeld(whole)); ++i)
                held().releaseOne();
            if (waiting)
                waiting = nextHeld(whole);
            // every answer held when the page goes was waited for, whatever their order
            const QString waitedFor = held().heldRequests().join(QStringLiteral(" + "));
            leave(page);
            settleAll();
            check(k, waitedFor);
            // the check read the database, and the last write's answer may
            // still be on its way: the next round's hold must not catch it
            settleAll();
            if (!waiting)
                return leftWhile;
            leftWhile.append(waitedFor);
        }
        ADD_FAILURE() << "the work never ended before its page was left";
        return leftWhile;
    }
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }
    qint64 number(const QByteArray& sql, const backend::PgParams& params = {}) { return text(sql, params).toLongLong(); }
    // Until the query answers the value.
    bool until(const QByteArray& sql, const QString& value, const backend::PgParams& params = {})
    {
        return waitUntil([&] { return text(sql, params) == value; });
    }
};

} // namespace lifetime_test
