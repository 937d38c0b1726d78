// Realtime load: many sockets subscribed to a table's inserts while rows are
// written through the table interface at a steady rate. Every socket must
// receive every insert once; reports missing and repeated events, error
// replies and the latency from the write's start to each delivery, split at
// the start of the write's transaction (the event's commit_timestamp), with
// the writes' own answers and how late this program's own event loop ran
// beside it, so a slow harness or a starved writer shows as such.
//
//   bench_realtime_load URL ANON_KEY TOKENS_FILE WRITER_TOKEN [SOCKETS] [SECONDS] [WRITES_PER_SECOND]
//
// TOKENS_FILE holds one access token a line; sockets take them in turn and
// alternate between protocol 1.0.0 and 2.0.0. The sockets are read on
// REALTIME_CLIENT_THREADS threads (4 unless set), the writes sent from the
// main thread: one thread reading 200 sockets falls behind on a busy machine
// and its own lateness would be counted as the server's. REALTIME_CLIENT_NICE
// sets those threads' nice value (0 unless set; a lower one needs the right to),
// to see how much of the latency is their own wait for a core. Exits 1 on any
// loss or error.
// Loopback only: it stops by itself after SECONDS plus a drain of 15 s.

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Joined once by each socket as it connects. Heartbeats go to the separate topic "phoenix"
// instead, as the Phoenix protocol wants them.
const QString kTopic = QStringLiteral("realtime:public:buildings");

// One socket's state, touched only on the thread of the Receivers that opened it, so it needs no
// lock. The seen set is kept per socket because each row is due once on every socket: row 7
// arriving on two sockets is normal, twice on one is a repeat.
struct Subscriber {
    std::unique_ptr<QWebSocket> socket;
    bool v2 = false;
    bool subscribed = false;
    QSet<int> seen;
};

// How late the event loop of its thread runs: a 10 ms timer's lateness, each time.
class LagProbe {
public:
    // The timer is made a child of the owner so that moving the owner to another thread takes the
    // timer along; the ticks then measure that thread's loop.
    explicit LagProbe(QObject* owner) : m_timer(owner)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
    }
    // Appends to the caller's vector by reference, so the vector must outlive the running probe
    // and be read elsewhere only after stop().
    void start(std::vector<qint64>& lateUs)
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, &lateUs] {
            // The time since the last tick, less the 10 ms that were due: a tick after 13.2 ms
            // records 3200 us. One that comes early is held at 0 and not recorded as negative.
            lateUs.push_back(std::max<qint64>(0, m_clock.nsecsElapsed() / 1000 - 10000));
            m_clock.restart();
        });
        m_timer.start();
    }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// What the reading threads and the writer share: per row (by its number) when
// its write started, on one monotonic clock and on the wall clock, and when its
// transaction began, from its first event.
struct Shared {
    // Rows are numbered from 1, so one slot more than the row count lets the number be the index.
    // The vectors hold atomics, which cannot be moved, so they get their full size here and can't
    // grow later; users check a row number against startedNs.size() first.
    explicit Shared(int rows)
        : startedNs(size_t(rows) + 1), startedWallMs(size_t(rows) + 1), beganMs(size_t(rows) + 1)
    {
        clock.start();
    }
    QElapsedTimer clock;
    std::vector<std::atomic<qint64>> startedNs;      // 0: not started
    std::vector<std::atomic<qint64>> startedWallMs;
    std::vector<std::atomic<qint64>> beganMs;        // 0: not known yet
    std::atomic<qint64> delivered{0};
    std::atomic<int> subscribed{0};
    std::atomic<int> errorReplies{0};
    std::atomic<int> systemErrors{0};
    std::atomic<int> repeated{0};
    std::atomic<int> closed{0};
    std::atomic<bool> finished{false};
    std::mutex errorsMutex;
    QStringList errors;  // the first few, for the report

    // Called from the reading threads and from the writer's, hence the lock. Past five entries the
    // text is dropped, but the callers' counters still go up.
    void noteError(const QString& what)
    {
        std::lock_guard lock(errorsMutex);
        if (errors.size() < 5)
            errors.append(what);
    }
};

// Some of the sockets, read on a thread of their own. Made there; its numbers
// are read once the thread has stopped.
class Receivers : public QObject {
public:
    // Both callbacks run on the reading thread, so whatever they do to the writer's objects must
    // be posted to its thread.
    Receivers(Shared& shared, QString url, QByteArray anon, std::function<void()> allSubscribed,
              std::function<void()> deliveredOne)
        : m_shared(shared), m_url(std::move(url)), m_anon(std::move(anon)),
          m_allSubscribed(std::move(allSubscribed)), m_deliveredOne(std::move(deliveredOne))
    {
        m_heartbeat.setInterval(20000);
        connect(&m_heartbeat, &QTimer::timeout, this, [this] {
            // Phoenix drops a socket it hears nothing from, and these sockets send nothing else
            // after their join.
            for (auto& s : m_subscribers)
                send(*s, "phoenix", "heartbeat", {}, QString::number(++m_ref));
        });
    }

    // Must run on the reading thread itself: a QTimer can only be started from the thread it lives
    // on, and gettid() names the calling thread, which on Linux gives that thread alone the nice
    // value. A refused value is reported and the run goes on at the old one.
    void startHeartbeat(int nice)
    {
        if (nice != 0 && ::setpriority(PRIO_PROCESS, id_t(::gettid()), nice) != 0)
            std::fprintf(stderr, "bench_realtime_load: the reading threads may not run at nice %d\n", nice);
        m_heartbeat.start();
        m_lagProbe.start(loopLagUs);
    }

    // Makes the socket on the reading thread, so that its signals are handled there. The join is
    // sent from the connected handler, since nothing can be sent before the handshake is done.
    void open(int index, const QByteArray& token)
    {
        auto s = std::make_unique<Subscriber>();
        s->socket = std::make_unique<QWebSocket>();
        s->v2 = index % 2 == 1;
        // The handlers keep this plain pointer. It stays valid when the unique_ptr moves into
        // m_subscribers, and when that vector grows, because the Subscriber itself does not move.
        Subscriber* raw = s.get();
        connect(raw->socket.get(), &QWebSocket::connected, this, [this, raw, token] {
            QJsonObject config{{"postgres_changes", QJsonArray{QJsonObject{
                                   {"event", "INSERT"}, {"schema", "public"}, {"table", "buildings"}}}}};
            send(*raw, kTopic, "phx_join", {{"config", config}, {"access_token", QString::fromLatin1(token)}}, "join");
        });
        connect(raw->socket.get(), &QWebSocket::textMessageReceived, this,
                [this, raw](const QString& text) { onText(*raw, text); });
        connect(raw->socket.get(), &QWebSocket::disconnected, this, [this] {
            // Closing the sockets at the end of a run must not count as a lost connection, so
            // finish() sets the flag before it stops the threads.
            if (!m_shared.finished)
                ++m_shared.closed;
        });
        // Turning http into ws also turns https into wss. The replacement works on a copy because
        // QString::replace changes the string it is called on.
        raw->socket->open(QUrl(QStringLiteral("%1/realtime/v1/websocket?apikey=%2&vsn=%3")
                                   .arg(QString(m_url).replace(QLatin1String("http"), QLatin1String("ws")),
                                        QString::fromLatin1(m_anon), raw->v2 ? "2.0.0" : "1.0.0")));
        m_subscribers.push_back(std::move(s));
    }

    // Runs on the reading thread, as timers must be stopped and sockets destroyed where they live.
    // The latency vectors are kept for stopThreads() to collect.
    void close()
    {
        m_heartbeat.stop();
        m_lagProbe.stop();
        m_subscribers.clear();
    }

    std::vector<qint64> latenciesUs;  // write start -> delivery
    std::vector<qint64> afterBeginUs; // the write's transaction's start -> delivery
    std::vector<qint64> beforeBeginUs;
    std::vector<qint64> loopLagUs;    // how late this thread's loop ran, every 10 ms

private:
    // Version 2.0.0 is an array of join reference, reference, topic, event and payload; 1.0.0 is
    // an object with named fields. The join reference is filled only for the join itself and is
    // null for heartbeats.
    void send(Subscriber& s, const QString& topic, const QString& event, const QJsonObject& payload, const QString& ref)
    {
        const QJsonDocument doc = s.v2 ? QJsonDocument(QJsonArray{ref == "join" ? QJsonValue(ref) : QJsonValue(), ref,
                                                                  topic, event, payload})
                                       : QJsonDocument(QJsonObject{{"topic", topic}, {"event", event},
                                                                   {"payload", payload}, {"ref", ref}});
        s.socket->sendTextMessage(QString::fromUtf8(doc.toJson(QJsonDocument::Compact)));
    }

    // When the write's transaction began (milliseconds since the epoch; 0 when
    // the event does not say), read from the row's first event.
    qint64 transactionStartMs(int seq, const QByteArray& text)
    {
        std::atomic<qint64>& known = m_shared.beganMs[size_t(seq)];
        // A later event of the same row, on whichever thread, takes the stored value and skips the
        // date parsing.
        if (const qint64 ms = known.load())
            return ms;
        static const QByteArray marker = "\"commit_timestamp\":\"";
        const qsizetype at = text.indexOf(marker);
        if (at < 0)
            return 0;
        const qsizetype from = at + marker.size();
        const QDateTime began = QDateTime::fromString(QString::fromLatin1(text.mid(from, text.indexOf('"', from) - from)),
                                                      Qt::ISODateWithMs);
        if (!began.isValid())
            return 0;
        qint64 expected = 0;
        // Several threads may parse the same row's first event at once. Only the one whose
        // exchange succeeds records the time from write to transaction, so a row counts once in
        // beforeBeginUs however many sockets receive it.
        if (known.compare_exchange_strong(expected, began.toMSecsSinceEpoch())) {
            if (const qint64 wall = m_shared.startedWallMs[size_t(seq)].load())
                beforeBeginUs.push_back((began.toMSecsSinceEpoch() - wall) * 1000);
        }
        // Loaded again so that a thread that lost the exchange returns the winner's value.
        return known.load();
    }

    // Sorts a message into one of three kinds: a row's insert, a reply to a join or heartbeat, or
    // a system message. Inserts are recognised by the row name that write() gives them, so the two
    // must change together.
    void onText(Subscriber& s, const QString& message)
    {
        const QByteArray text = message.toUtf8();
        // change events are most of the traffic: read the row's name without parsing the whole message
        static const QByteArray marker = "\"name\":\"load-";
        if (const qsizetype at = text.indexOf(marker); at >= 0) {
            // From name":"load-37","province" the twelve characters after the marker are cut at
            // the quote, leaving 37. Text that is not a number gives 0, which the range check
            // below turns away.
            const int seq = text.mid(at + marker.size(), 12).split('"').first().toInt();
            // Besides a row already seen on this socket, a number outside the run's range is
            // counted here too; it must not reach the vectors as an index.
            if (seq <= 0 || size_t(seq) >= m_shared.startedNs.size() || s.seen.contains(seq)) {
                ++m_shared.repeated;
                return;
            }
            s.seen.insert(seq);
            if (const qint64 started = m_shared.startedNs[size_t(seq)].load())
                latenciesUs.push_back((m_shared.clock.nsecsElapsed() - started) / 1000);
            if (const qint64 began = transactionStartMs(seq, text); began > 0)
                afterBeginUs.push_back((QDateTime::currentMSecsSinceEpoch() - began) * 1000);
            // Counted before the callback, which compares the total with what is expected and
            // would otherwise miss the last delivery.
            ++m_shared.delivered;
            m_deliveredOne();
            return;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        QString event;
        QJsonObject payload;
        if (doc.isArray()) {
            const QJsonArray a = doc.array();
            // Places 3 and 4 are the event and payload in the array layout that send() also
            // writes.
            event = a.at(3).toString();
            payload = a.at(4).toObject();
        } else {
            const QJsonObject o = doc.object();
            event = o.value("event").toString();
            payload = o.value("payload").toObject();
        }
        if (event == QLatin1String("phx_reply")) {
            if (payload.value("status").toString() != QLatin1String("ok")) {
                ++m_shared.errorReplies;
                m_shared.noteError(text);
            }
        } else if (event == QLatin1String("system")) {
            if (payload.value("status").toString() != QLatin1String("ok")) {
                ++m_shared.systemErrors;
                m_shared.noteError(text);
            } else if (!s.subscribed) {
                // A socket counts as subscribed on the first system message with status ok, not on
                // the reply to its join. The flag keeps further system messages from counting it
                // again.
                s.subscribed = true;
                // The counter is shared by all the threads and the increment is atomic, so exactly
                // one socket, the last, sees the full number and starts the writing.
                if (++m_shared.subscribed == m_expectedAll)
                    m_allSubscribed();
            }
        }
    }

    Shared& m_shared;
    QString m_url;
    QByteArray m_anon;
    std::function<void()> m_allSubscribed;
    std::function<void()> m_deliveredOne;
    std::vector<std::unique_ptr<Subscriber>> m_subscribers;
    QTimer m_heartbeat{this};
    LagProbe m_lagProbe{this};
    int m_ref = 0;

public:
    // The number of sockets in the whole run, not only this object's share. Set before the object
    // moves to its thread and not changed afterwards.
    int m_expectedAll = 0;
};

// Runs the load from the main thread. The constructor starts the reading threads and hands out the
// sockets; the last subscription triggers startWriting(), whose timer calls write() until the time
// is up. maybeDrain() then waits for the open answers and the remaining events, and finish() stops
// the threads, reports and leaves the event loop. The reading threads reach this object only
// through atomics, the locked error list and calls queued to its thread.
class LoadRun : public QObject {
public:
    LoadRun(QString url, QByteArray anon, QList<QByteArray> tokens, QByteArray writerToken, int sockets, int seconds,
            int rate, int threads, int threadNice)
        : m_url(std::move(url)), m_writerToken(std::move(writerToken)), m_anon(std::move(anon)), m_sockets(sockets),
          m_seconds(seconds), m_rate(rate), m_shared(seconds * rate + seconds * rate / 5 + 64)
    {
        // With no sockets the upper bound is still 1, since std::clamp needs it to be no lower
        // than the lower bound. With fewer sockets than threads asked for, no thread is left
        // without one.
        threads = std::clamp(threads, 1, std::max(1, sockets));
        for (int t = 0; t < threads; ++t) {
            auto thread = std::make_unique<QThread>();
            thread->start();
            // moved with its timer; its sockets are made on its thread
            auto* receivers = new Receivers(
                m_shared, m_url, m_anon,
                [this] { QMetaObject::invokeMethod(this, [this] { startWriting(); }, Qt::QueuedConnection); },
                [this] {
                    // Before the drain starts, expected() still grows with each answered write, so
                    // equal numbers would not mean the end. finish() is queued, not called,
                    // because it waits for this very thread to stop.
                    if (m_drainStarted.load() && m_shared.delivered.load() == expected())
                        QMetaObject::invokeMethod(this, [this] { finish({}); }, Qt::QueuedConnection);
                });
            receivers->m_expectedAll = sockets;
            receivers->moveToThread(thread.get());
            QMetaObject::invokeMethod(receivers, [receivers, threadNice] { receivers->startHeartbeat(threadNice); },
                                      Qt::QueuedConnection);
            m_receivers.push_back(receivers);
            m_threads.push_back(std::move(thread));
        }
        for (int i = 0; i < sockets; ++i) {
            // Sockets go round the threads and the tokens by index: with 4 threads and 3 tokens,
            // socket 6 is read on thread 2 with token 0. 200 sockets give 50 to each thread.
            Receivers* receivers = m_receivers[size_t(i) % m_receivers.size()];
            const QByteArray token = tokens[i % tokens.size()];
            QMetaObject::invokeMethod(receivers, [receivers, i, token] { receivers->open(i, token); },
                                      Qt::QueuedConnection);
        }
        QTimer::singleShot(30000, this, [this] {
            if (!m_writing && !m_shared.finished)
                finish(QStringLiteral("not every socket was subscribed after 30 s"));
        });
    }

    // Needed when the loop ends without finish(), as the reading threads still use m_shared. After
    // finish() the lists are empty and this does nothing.
    ~LoadRun() override { stopThreads(); }

    int exitCode() const { return m_exitCode; }

private:
    // Each accepted row is due once on each socket: 1200 rows on 200 sockets make 240000 events.
    qint64 expected() const { return m_written.load() * qint64(m_sockets); }

    // Must run on the main thread, because the blocking call would deadlock if made from the
    // thread it waits for. The order matters: sockets and timers go on their own thread, the
    // thread ends, and only then are its numbers read and the Receivers deleted from here.
    void stopThreads()
    {
        for (size_t t = 0; t < m_threads.size(); ++t) {
            Receivers* receivers = m_receivers[t];
            QMetaObject::invokeMethod(receivers, [receivers] { receivers->close(); }, Qt::BlockingQueuedConnection);
            m_threads[t]->quit();
            m_threads[t]->wait();
            const auto take = [](std::vector<qint64>& to, std::vector<qint64>& from) {
                to.insert(to.end(), from.begin(), from.end());
            };
            take(m_latenciesUs, receivers->latenciesUs);
            take(m_afterBeginUs, receivers->afterBeginUs);
            take(m_beforeBeginUs, receivers->beforeBeginUs);
            take(m_readerLagUs, receivers->loopLagUs);
            delete receivers;  // its thread has ended
        }
        m_threads.clear();
        m_receivers.clear();
    }

    void startWriting()
    {
        // Keeps a second call from connecting the timer again, which would double the writes.
        if (m_writing)
            return;
        std::printf("realtime_load: %d sockets subscribed in %.1f s on %d threads; writing %d rows a second for %d s\n",
                    m_sockets, m_shared.clock.elapsed() / 1000.0, int(m_threads.size()), m_rate, m_seconds);
        std::fflush(stdout);
        m_writing = true;
        // the writer's own lateness: a busy or starved loop starts writes late
        m_lagProbe.start(m_loopLagUs);
        // Whole milliseconds, rounded down: 20 a second gives 50 ms, while 30 gives 33 ms and so
        // slightly more rows than asked for. The spare fifth and 64 slots in m_shared make room
        // for that.
        m_writer.setInterval(1000 / std::max(1, m_rate));
        connect(&m_writer, &QTimer::timeout, this, [this] { write(); });
        m_writer.start();
        QTimer::singleShot(m_seconds * 1000, this, [this] {
            m_writer.stop();
            m_writeDeadlineReached = true;
            maybeDrain();
        });
    }

    void write()
    {
        // Stops writing once the slots are used up. At 60 s and 20 a second there are 1200 + 240 +
        // 64 = 1504 rows to give out.
        if (size_t(m_nextSeq + 1) >= m_shared.startedNs.size())
            return;
        const int seq = ++m_nextSeq;
        QNetworkRequest request(QUrl(m_url + "/rest/v1/buildings"));
        request.setRawHeader("apikey", m_anon);
        request.setRawHeader("Authorization", "Bearer " + m_writerToken);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const qint64 startedNs = m_shared.clock.nsecsElapsed();
        // Both start times are stored before the request is posted, since an event may reach a
        // reading thread before the write's own answer comes back.
        m_shared.startedWallMs[size_t(seq)] = QDateTime::currentMSecsSinceEpoch();
        m_shared.startedNs[size_t(seq)] = startedNs;
        ++m_inFlight;
        QNetworkReply* reply = m_network.post(
            request, QJsonDocument(QJsonObject{{"name", QStringLiteral("load-%1").arg(seq)}, {"province", "İzmir"}})
                         .toJson(QJsonDocument::Compact));
        connect(reply, &QNetworkReply::finished, this, [this, reply, startedNs] {
            reply->deleteLater();
            m_answersUs.push_back((m_shared.clock.nsecsElapsed() - startedNs) / 1000);
            --m_inFlight;
            // Only 201 Created adds to the rows expected on the sockets; any other answer, or
            // none, is a failed write.
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 201) {
                ++m_written;
            } else {
                ++m_writeFailures;
                m_shared.noteError(QStringLiteral("write: ") + QString::fromUtf8(reply->readAll()));
            }
            // The last answer may come after the deadline, in which case this call starts the
            // drain.
            maybeDrain();
        });
    }

    // Called at the deadline and after each answer, and goes on only when both the time is up and
    // no write is open. From then on m_written, and with it expected(), no longer changes.
    void maybeDrain()
    {
        if (!m_writeDeadlineReached || m_inFlight > 0 || m_drainStarted)
            return;
        // Set before the deliveries are compared. A reading thread does the reverse, counting its
        // delivery and then looking at this flag, so an event arriving in between is noticed by at
        // least one side.
        m_drainStarted = true;
        if (m_shared.delivered.load() == expected())
            return finish({});
        QTimer::singleShot(15000, this, [this] { finish({}); });
    }

    // The last delivery, the drain's timer and the subscription timeout can all lead here. The
    // first call does the work and the rest return at the exchange.
    void finish(const QString& failure)
    {
        if (m_shared.finished.exchange(true))
            return;
        m_lagProbe.stop();
        m_writer.stop();
        // Comes before the figures are read: it gathers each thread's numbers into this object,
        // and nothing is delivered after it.
        stopThreads();
        std::vector<qint64>& latencies = m_latenciesUs;
        std::vector<qint64>& afterBegin = m_afterBeginUs;
        std::vector<qint64>& beforeBegin = m_beforeBeginUs;
        const qint64 expectedEvents = expected();
        const qint64 delivered = m_shared.delivered.load();
        auto percentile = [](std::vector<qint64>& values, double p) {
            if (values.empty())
                return 0.0;
            std::sort(values.begin(), values.end());
            // For 200 values, 0.50 picks index 100 and 1.0 would pick 200, which is held to the
            // last index, 199, the maximum. The values are in microseconds and returned in
            // milliseconds.
            const size_t i = std::min(values.size() - 1, size_t(p * double(values.size())));
            return values[i] / 1000.0;
        };
        std::printf("realtime_load: %d sockets (half 1.0.0, half 2.0.0), %lld rows written, %d writes failed\n",
                    m_sockets, static_cast<long long>(m_written.load()), m_writeFailures);
        std::printf("realtime_load: change events %lld of %lld delivered, %lld missing, %d repeated\n",
                    static_cast<long long>(delivered), static_cast<long long>(expectedEvents),
                    static_cast<long long>(expectedEvents - delivered), m_shared.repeated.load());
        std::printf("realtime_load: error replies %d, system errors %d, sockets closed %d\n",
                    m_shared.errorReplies.load(), m_shared.systemErrors.load(), m_shared.closed.load());
        std::printf("realtime_load: latency write start -> delivery: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                    percentile(latencies, 0.50), percentile(latencies, 0.99), percentile(latencies, 1.0));
        // the split is on the wall clock, to the millisecond
        std::printf("realtime_load:   write start -> its transaction's start: p50 %.0f ms, p99 %.0f ms\n",
                    percentile(beforeBegin, 0.50), percentile(beforeBegin, 0.99));
        std::printf("realtime_load:   transaction start -> delivery: p50 %.0f ms, p99 %.0f ms\n",
                    percentile(afterBegin, 0.50), percentile(afterBegin, 0.99));
        std::printf("realtime_load:   the write's own answer: p50 %.1f ms, p99 %.1f ms\n", percentile(m_answersUs, 0.50),
                    percentile(m_answersUs, 0.99));
        std::printf("realtime_load: writes started %d of %d due; the writer's event loop late by p50 %.1f ms, "
                    "p99 %.1f ms, max %.1f ms\n",
                    m_nextSeq, m_seconds * m_rate, percentile(m_loopLagUs, 0.50), percentile(m_loopLagUs, 0.99),
                    percentile(m_loopLagUs, 1.0));
        std::printf("realtime_load: the reading threads' event loops late by p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                    percentile(m_readerLagUs, 0.50), percentile(m_readerLagUs, 0.99), percentile(m_readerLagUs, 1.0));
        {
            std::lock_guard lock(m_shared.errorsMutex);
            for (const QString& e : m_shared.errors)
                std::printf("realtime_load: error: %s\n", qPrintable(e.left(300)));
        }
        if (!failure.isEmpty())
            std::printf("realtime_load: %s\n", qPrintable(failure));
        // At least one row must have been written, as a run without any would otherwise pass with
        // 0 of 0 events delivered.
        const bool clean = failure.isEmpty() && delivered == expectedEvents && m_shared.repeated == 0 &&
                           m_shared.errorReplies == 0 && m_shared.systemErrors == 0 && m_shared.closed == 0 &&
                           m_writeFailures == 0 && m_written > 0;
        std::printf("realtime_load: %s\n", clean ? "clean" : "FAILED");
        std::fflush(stdout);
        m_exitCode = clean ? 0 : 1;
        QCoreApplication::quit();
    }

    QString m_url;
    QByteArray m_writerToken;
    QByteArray m_anon;
    int m_sockets;
    int m_seconds;
    int m_rate;
    Shared m_shared;
    std::vector<std::unique_ptr<QThread>> m_threads;
    // Owned here through plain pointers and deleted in stopThreads(), at the same index as their
    // thread in m_threads.
    std::vector<Receivers*> m_receivers;
    QNetworkAccessManager m_network;
    QTimer m_writer;
    LagProbe m_lagProbe{this};
    std::vector<qint64> m_answersUs;
    std::vector<qint64> m_loopLagUs;
    std::vector<qint64> m_latenciesUs;   // from every thread, once they have stopped
    std::vector<qint64> m_afterBeginUs;
    std::vector<qint64> m_beforeBeginUs;
    std::vector<qint64> m_readerLagUs;
    int m_nextSeq = 0;
    int m_inFlight = 0;
    int m_writeFailures = 0;
    // Atomic, unlike the counters above, because the reading threads use it through expected().
    std::atomic<qint64> m_written{0};
    std::atomic<bool> m_drainStarted{false};
    bool m_writing = false;
    bool m_writeDeadlineReached = false;
    // Stays 1 unless finish() finds the run clean, so a loop that ends early is not taken for
    // success.
    int m_exitCode = 1;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: bench_realtime_load URL ANON_KEY TOKENS_FILE WRITER_TOKEN [SOCKETS] [SECONDS] [RATE]\n");
        return 2;
    }
    QFile file(args[3]);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_realtime_load: cannot read %s\n", qPrintable(args[3]));
        return 2;
    }
    QList<QByteArray> tokens;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            tokens.append(line.trimmed());
    // The sockets pick their token by index modulo the number of tokens, which must therefore not
    // be 0.
    if (tokens.isEmpty()) {
        std::fprintf(stderr, "bench_realtime_load: no tokens in %s\n", qPrintable(args[3]));
        return 2;
    }
    const int sockets = args.size() > 5 ? args[5].toInt() : 200;
    const int seconds = args.size() > 6 ? args[6].toInt() : 60;
    const int rate = args.size() > 7 ? args[7].toInt() : 20;
    // Asked for separately because an unset variable reads as 0, which would end up as one thread
    // and not four. For the nice value below, 0 is already the default.
    const int threads = qEnvironmentVariableIsSet("REALTIME_CLIENT_THREADS")
                            ? qEnvironmentVariableIntValue("REALTIME_CLIENT_THREADS")
                            : 4;
    const int threadNice = qEnvironmentVariableIntValue("REALTIME_CLIENT_NICE");
    if (threadNice != 0)
        std::printf("realtime_load: the reading threads run at nice %d\n", threadNice);
    LoadRun run(args[1], args[2].toLatin1(), tokens, args[4].toLatin1(), sockets, seconds, rate, threads, threadNice);
    // A last limit above the run's own: up to 30 s to subscribe and 15 s to drain fit into the
    // extra 60 s. It ends a run in which a write's answer never comes, since the drain would not
    // start then.
    QTimer::singleShot((seconds + 60) * 1000, &app, [] {
        std::printf("realtime_load: FAILED (did not finish in time)\n");
        QCoreApplication::exit(1);
    });
    const int rc = app.exec();
    // finish() quits the loop with 0 whatever the result, so the verdict comes from exitCode();
    // the time limit above gives its 1 directly.
    return rc != 0 ? rc : run.exitCode();
}
