// Realtime load: many sockets subscribed to a table's inserts while rows are
// written through the table interface at a steady rate. Every socket must
// receive every insert once; reports missing and repeated events, error
// replies and the latency from the write's start to each delivery.
//
//   bench_realtime_load URL ANON_KEY TOKENS_FILE WRITER_TOKEN [SOCKETS] [SECONDS] [WRITES_PER_SECOND]
//
// TOKENS_FILE holds one access token a line; sockets take them in turn and
// alternate between protocol 1.0.0 and 2.0.0. Exits 1 on any loss or error.
// Loopback only: it stops by itself after SECONDS plus a drain of 15 s.

#include <QCoreApplication>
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
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kTopic = QStringLiteral("realtime:public:buildings");

struct Subscriber {
    std::unique_ptr<QWebSocket> socket;
    bool v2 = false;
    bool joined = false;
    bool subscribed = false;
    QSet<int> seen;
};

struct Totals {
    int errorReplies = 0;
    int systemErrors = 0;
    int repeated = 0;
    int closed = 0;
    int writeFailures = 0;
    QStringList errors;  // the first few, for the report
};

class LoadRun : public QObject {
public:
    LoadRun(QString url, QByteArray anon, QList<QByteArray> tokens, QByteArray writerToken, int sockets, int seconds,
            int rate)
        : m_url(std::move(url)), m_anon(std::move(anon)), m_tokens(std::move(tokens)),
          m_writerToken(std::move(writerToken)), m_seconds(seconds), m_rate(rate)
    {
        m_clock.start();
        for (int i = 0; i < sockets; ++i)
            open(i);
        m_heartbeat.setInterval(20000);
        connect(&m_heartbeat, &QTimer::timeout, this, [this] {
            for (auto& s : m_subscribers)
                send(*s, "phoenix", "heartbeat", {}, QString::number(++m_ref));
        });
        m_heartbeat.start();
        QTimer::singleShot(30000, this, [this] {
            if (!m_writing && !m_finished)
                finish(QStringLiteral("not every socket was subscribed after 30 s"));
        });
    }

    int exitCode() const { return m_exitCode; }

private:
    void open(int index)
    {
        auto s = std::make_unique<Subscriber>();
        s->socket = std::make_unique<QWebSocket>();
        s->v2 = index % 2 == 1;
        Subscriber* raw = s.get();
        const QByteArray token = m_tokens[index % m_tokens.size()];
        connect(raw->socket.get(), &QWebSocket::connected, this, [this, raw, token] {
            QJsonObject config{{"postgres_changes", QJsonArray{QJsonObject{
                                   {"event", "INSERT"}, {"schema", "public"}, {"table", "buildings"}}}}};
            send(*raw, kTopic, "phx_join", {{"config", config}, {"access_token", QString::fromLatin1(token)}}, "join");
        });
        connect(raw->socket.get(), &QWebSocket::textMessageReceived, this,
                [this, raw](const QString& text) { onText(*raw, text); });
        connect(raw->socket.get(), &QWebSocket::disconnected, this, [this] {
            if (!m_finished)
                ++m_totals.closed;
        });
        raw->socket->open(QUrl(QStringLiteral("%1/realtime/v1/websocket?apikey=%2&vsn=%3")
                                   .arg(QString(m_url).replace(QLatin1String("http"), QLatin1String("ws")),
                                        QString::fromLatin1(m_anon), raw->v2 ? "2.0.0" : "1.0.0")));
        m_subscribers.push_back(std::move(s));
    }

    void send(Subscriber& s, const QString& topic, const QString& event, const QJsonObject& payload, const QString& ref)
    {
        const QJsonDocument doc = s.v2 ? QJsonDocument(QJsonArray{ref == "join" ? QJsonValue(ref) : QJsonValue(), ref,
                                                                  topic, event, payload})
                                       : QJsonDocument(QJsonObject{{"topic", topic}, {"event", event},
                                                                   {"payload", payload}, {"ref", ref}});
        s.socket->sendTextMessage(QString::fromUtf8(doc.toJson(QJsonDocument::Compact)));
    }

    void noteError(const QString& what)
    {
        if (m_totals.errors.size() < 5)
            m_totals.errors.append(what);
    }

    void onText(Subscriber& s, const QString& message)
    {
        const QByteArray text = message.toUtf8();
        // change events are most of the traffic: read the row's name without parsing the whole message
        static const QByteArray marker = "\"name\":\"load-";
        if (const qsizetype at = text.indexOf(marker); at >= 0) {
            const int seq = text.mid(at + marker.size(), 12).split('"').first().toInt();
            if (s.seen.contains(seq)) {
                ++m_totals.repeated;
                return;
            }
            s.seen.insert(seq);
            if (const auto started = m_writeStarted.find(seq); started != m_writeStarted.end())
                m_latenciesUs.push_back((m_clock.nsecsElapsed() - started.value()) / 1000);
            ++m_delivered;
            if (m_drainStarted && m_delivered == m_written * qint64(m_subscribers.size()))
                finish({});
            return;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        QString event, ref;
        QJsonObject payload;
        if (doc.isArray()) {
            const QJsonArray a = doc.array();
            ref = a.at(1).toString();
            event = a.at(3).toString();
            payload = a.at(4).toObject();
        } else {
            const QJsonObject o = doc.object();
            ref = o.value("ref").toString();
            event = o.value("event").toString();
            payload = o.value("payload").toObject();
        }
        if (event == QLatin1String("phx_reply")) {
            if (payload.value("status").toString() != QLatin1String("ok")) {
                ++m_totals.errorReplies;
                noteError(text);
            } else if (ref == QLatin1String("join")) {
                s.joined = true;
            }
        } else if (event == QLatin1String("system")) {
            if (payload.value("status").toString() != QLatin1String("ok")) {
                ++m_totals.systemErrors;
                noteError(text);
            } else if (!s.subscribed) {
                s.subscribed = true;
                if (++m_subscribedCount == int(m_subscribers.size()))
                    startWriting();
            }
        }
    }

    void startWriting()
    {
        std::printf("realtime_load: %d sockets subscribed in %.1f s; writing %d rows a second for %d s\n",
                    int(m_subscribers.size()), m_clock.elapsed() / 1000.0, m_rate, m_seconds);
        std::fflush(stdout);
        m_writing = true;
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
        const int seq = ++m_nextSeq;
        QNetworkRequest request(QUrl(m_url + "/rest/v1/buildings"));
        request.setRawHeader("apikey", m_anon);
        request.setRawHeader("Authorization", "Bearer " + m_writerToken);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        m_writeStarted.insert(seq, m_clock.nsecsElapsed());
        ++m_inFlight;
        QNetworkReply* reply = m_network.post(
            request, QJsonDocument(QJsonObject{{"name", QStringLiteral("load-%1").arg(seq)}, {"province", "İzmir"}})
                         .toJson(QJsonDocument::Compact));
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            --m_inFlight;
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 201) {
                ++m_written;
            } else {
                ++m_totals.writeFailures;
                noteError(QStringLiteral("write: ") + QString::fromUtf8(reply->readAll()));
            }
            maybeDrain();
        });
    }

    void maybeDrain()
    {
        if (!m_writeDeadlineReached || m_inFlight > 0 || m_drainStarted)
            return;
        m_drainStarted = true;
        if (m_delivered == m_written * qint64(m_subscribers.size()))
            return finish({});
        QTimer::singleShot(15000, this, [this] { finish({}); });
    }

    void finish(const QString& failure)
    {
        if (m_finished)
            return;
        m_finished = true;
        const qint64 expected = m_written * qint64(m_subscribers.size());
        std::sort(m_latenciesUs.begin(), m_latenciesUs.end());
        auto percentile = [this](double p) {
            if (m_latenciesUs.empty())
                return 0.0;
            const size_t i = std::min(m_latenciesUs.size() - 1, size_t(p * double(m_latenciesUs.size())));
            return m_latenciesUs[i] / 1000.0;
        };
        std::printf("realtime_load: %d sockets (half 1.0.0, half 2.0.0), %lld rows written, %d writes failed\n",
                    int(m_subscribers.size()), static_cast<long long>(m_written), m_totals.writeFailures);
        std::printf("realtime_load: change events %lld of %lld delivered, %lld missing, %d repeated\n",
                    static_cast<long long>(m_delivered), static_cast<long long>(expected),
                    static_cast<long long>(expected - m_delivered), m_totals.repeated);
        std::printf("realtime_load: error replies %d, system errors %d, sockets closed %d\n", m_totals.errorReplies,
                    m_totals.systemErrors, m_totals.closed);
        std::printf("realtime_load: latency write start -> delivery: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                    percentile(0.50), percentile(0.99), percentile(1.0));
        for (const QString& e : m_totals.errors)
            std::printf("realtime_load: error: %s\n", qPrintable(e.left(300)));
        if (!failure.isEmpty())
            std::printf("realtime_load: %s\n", qPrintable(failure));
        const bool clean = failure.isEmpty() && m_delivered == expected && m_totals.repeated == 0 &&
                           m_totals.errorReplies == 0 && m_totals.systemErrors == 0 && m_totals.closed == 0 &&
                           m_totals.writeFailures == 0 && m_written > 0;
        std::printf("realtime_load: %s\n", clean ? "clean" : "FAILED");
        std::fflush(stdout);
        m_exitCode = clean ? 0 : 1;
        QCoreApplication::quit();
    }

    QString m_url;
    QByteArray m_anon;
    QList<QByteArray> m_tokens;
    QByteArray m_writerToken;
    int m_seconds;
    int m_rate;
    QElapsedTimer m_clock;
    std::vector<std::unique_ptr<Subscriber>> m_subscribers;
    QNetworkAccessManager m_network;
    QTimer m_heartbeat;
    QTimer m_writer;
    QHash<int, qint64> m_writeStarted;  // seq -> nanoseconds on m_clock
    std::vector<qint64> m_latenciesUs;
    Totals m_totals;
    int m_ref = 0;
    int m_subscribedCount = 0;
    int m_nextSeq = 0;
    int m_inFlight = 0;
    qint64 m_written = 0;
    qint64 m_delivered = 0;
    bool m_writing = false;
    bool m_writeDeadlineReached = false;
    bool m_drainStarted = false;
    bool m_finished = false;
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
    if (tokens.isEmpty()) {
        std::fprintf(stderr, "bench_realtime_load: no tokens in %s\n", qPrintable(args[3]));
        return 2;
    }
    const int sockets = args.size() > 5 ? args[5].toInt() : 200;
    const int seconds = args.size() > 6 ? args[6].toInt() : 60;
    const int rate = args.size() > 7 ? args[7].toInt() : 20;
    LoadRun run(args[1], args[2].toLatin1(), tokens, args[4].toLatin1(), sockets, seconds, rate);
    QTimer::singleShot((seconds + 60) * 1000, &app, [] {
        std::printf("realtime_load: FAILED (did not finish in time)\n");
        QCoreApplication::exit(1);
    });
    const int rc = app.exec();
    return rc != 0 ? rc : run.exitCode();
}
