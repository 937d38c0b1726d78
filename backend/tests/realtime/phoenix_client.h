#pragma once

#include "support/backend_testing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSignalSpy>
#include <QWebSocket>

#include <functional>
#include <stdexcept>

// A WebSocket client of the realtime service for tests: sends Phoenix
// messages and keeps every message it receives, in order, for the test to
// take out one by one. Speaks protocol 1.0.0 (objects) or 2.0.0 (arrays, and
// binary broadcast frames); messages received in either form are kept as
// objects {topic, event, payload, ref, join_ref}, broadcasts from binary
// frames with "binary": true (and "bytes" for a binary payload, base64).
class PhoenixClient {
public:
    // The protocol clients use unless told otherwise (the realtime tests run
    // once per protocol).
    static inline QString defaultVsn = QStringLiteral("1.0.0");

    explicit PhoenixClient(backend::testing::TestBackend& backend, const QByteArray& apiKey = {}, QString vsn = {})
        : m_vsn(vsn.isEmpty() ? defaultVsn : vsn)
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            m_texts.append(text);
            const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
            if (doc.isArray()) {
                const QJsonArray a = doc.array();
                QJsonObject m{{"join_ref", a.at(0)}, {"ref", a.at(1)}, {"topic", a.at(2)}, {"event", a.at(3)},
                              {"payload", a.at(4)}};
                m_received.append(m);
            } else {
                m_received.append(doc.object());
            }
        });
        QObject::connect(&m_socket, &QWebSocket::binaryMessageReceived, [this](const QByteArray& frame) {
            m_frames.append(frame);
            m_received.append(decodeBroadcastFrame(frame));
        });
        QSignalSpy connected(&m_socket, &QWebSocket::connected);
        m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=%3")
                               .arg(backend.server().port())
                               .arg(QString::fromLatin1(apiKey.isEmpty() ? backend.anonKey() : apiKey), m_vsn)));
        if (!connected.wait(backend::testing::kPatienceMs))
            throw std::runtime_error("the realtime socket did not connect");
    }

    QWebSocket& socket() { return m_socket; }
    bool isV2() const { return m_vsn == QLatin1String("2.0.0"); }

    QString send(const QString& topic, const QString& event, const QJsonObject& payload)
    {
        const QString ref = QString::number(++m_ref);
        if (event == QLatin1String("phx_join"))
            m_joinRefs[topic] = ref;
        const QJsonValue joinRef = m_joinRefs.contains(topic) ? QJsonValue(m_joinRefs[topic]) : QJsonValue();
        if (isV2()) {
            m_socket.sendTextMessage(QString::fromUtf8(
                QJsonDocument(QJsonArray{joinRef, ref, topic, event, payload}).toJson(QJsonDocument::Compact)));
            return ref;
        }
        QJsonObject message{{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref}};
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        return ref;
    }

    // A broadcast as a 2.0.0 binary frame: payload as JSON text (json) or bytes.
    // The official client's frame: its metadata (JSON) goes between event and payload.
    QString sendBroadcastFrame(const QString& topic, const QString& userEvent, const QByteArray& payload, bool json,
                               const QByteArray& metadata = {})
    {
        const QString ref = QString::number(++m_ref);
        const QByteArray joinRef = m_joinRefs.value(topic).toUtf8();
        const QByteArray refBytes = ref.toUtf8();
        const QByteArray topicBytes = topic.toUtf8();
        const QByteArray eventBytes = userEvent.toUtf8();
        QByteArray frame;
        frame += char(3);
        frame += char(joinRef.size());
        frame += char(refBytes.size());
        frame += char(topicBytes.size());
        frame += char(eventBytes.size());
        frame += char(metadata.size());
        frame += char(json ? 1 : 0);
        frame += joinRef + refBytes + topicBytes + eventBytes + metadata + payload;
        m_socket.sendBinaryMessage(frame);
        return ref;
    }

    // Every text and binary frame received so far, as sent.
    const QStringList& texts() const { return m_texts; }
    const QList<QByteArray>& frames() const { return m_frames; }

    // The next message that matches (earlier ones that do not are kept).
    const QJsonObject next(const std::function<bool(const QJsonObject&)>& wanted, int timeoutMs = backend::testing::kPatienceMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (true) {
            for (int i = 0; i < m_received.size(); ++i) {
                if (wanted(m_received[i]))
                    return m_received.takeAt(i);
            }
            if (timer.elapsed() > timeoutMs)
                return {};
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    const QJsonObject nextEvent(const QString& topic, const QString& event, int timeoutMs = backend::testing::kPatienceMs)
    {
        return next([&](const QJsonObject& m) { return m["topic"].toString() == topic && m["event"].toString() == event; },
                    timeoutMs);
    }
    const QJsonObject replyTo(const QString& ref, int timeoutMs = backend::testing::kPatienceMs)
    {
        return next([&](const QJsonObject& m) { return m["event"].toString() == "phx_reply" && m["ref"].toString() == ref; },
                    timeoutMs);
    }

    // Joins and gives the reply.
    const QJsonObject join(const QString& topic, const QJsonObject& config, const QByteArray& accessToken = {})
    {
        QJsonObject payload{{"config", config}};
        if (!accessToken.isEmpty())
            payload.insert("access_token", QString::fromLatin1(accessToken));
        return replyTo(send(topic, "phx_join", payload));
    }

    // The messages of an event received on a topic and not yet taken.
    QList<QJsonObject> pending(const QString& topic, const QString& event) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& m : m_received)
            if (m["topic"].toString() == topic && m["event"].toString() == event)
                out.append(m);
        return out;
    }
    // Waits until the socket is closed; false when it stays open.
    bool waitForClose(int timeoutMs = backend::testing::kPatienceMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_socket.state() != QAbstractSocket::UnconnectedState && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }
    void clear() { m_received.clear(); }

private:
    // [4][topic size][event size][metadata size][encoding] topic event metadata payload
    static QJsonObject decodeBroadcastFrame(const QByteArray& frame)
    {
        if (frame.size() < 5 || frame[0] != 4)
            return QJsonObject{{"event", "<bad frame>"}};
        const int topicSize = uchar(frame[1]), eventSize = uchar(frame[2]), metaSize = uchar(frame[3]);
        const int encoding = frame[4];
        int offset = 5;
        const QString topic = QString::fromUtf8(frame.mid(offset, topicSize));
        offset += topicSize;
        const QString userEvent = QString::fromUtf8(frame.mid(offset, eventSize));
        offset += eventSize + metaSize;
        const QByteArray body = frame.mid(offset);
        QJsonObject payload{{"type", "broadcast"}, {"event", userEvent}};
        QJsonObject message{{"topic", topic}, {"event", "broadcast"}, {"ref", QJsonValue::Null},
                            {"join_ref", QJsonValue::Null}, {"binary", true}};
        if (encoding == 1)
            payload.insert("payload", QJsonDocument::fromJson("[" + body + "]").array().at(0));
        else
            message.insert("bytes", QString::fromLatin1(body.toBase64()));
        message.insert("payload", payload);
        return message;
    }

    QString m_vsn;
    QWebSocket m_socket;
    QList<QJsonObject> m_received;
    QStringList m_texts;
    QList<QByteArray> m_frames;
    QHash<QString, QString> m_joinRefs;  // by topic
    int m_ref = 0;
};

inline QJsonObject changesOf(const QString& table, const QString& event = "*", const QString& filter = {})
{
    QJsonObject binding{{"event", event}, {"schema", "public"}, {"table", table}};
    if (!filter.isEmpty())
        binding.insert("filter", filter);
    return QJsonObject{{"postgres_changes", QJsonArray{binding}}};
}
