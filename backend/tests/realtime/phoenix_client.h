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
// take out one by one.
class PhoenixClient {
public:
    explicit PhoenixClient(backend::testing::TestBackend& backend, const QByteArray& apiKey = {})
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            m_received.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        QSignalSpy connected(&m_socket, &QWebSocket::connected);
        m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0")
                               .arg(backend.server().port())
                               .arg(QString::fromLatin1(apiKey.isEmpty() ? backend.anonKey() : apiKey))));
        if (!connected.wait(5000))
            throw std::runtime_error("the realtime socket did not connect");
    }

    QWebSocket& socket() { return m_socket; }

    QString send(const QString& topic, const QString& event, const QJsonObject& payload)
    {
        const QString ref = QString::number(++m_ref);
        m_socket.sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref}})
                .toJson(QJsonDocument::Compact)));
        return ref;
    }

    // The next message that matches (earlier ones that do not are kept).
    const QJsonObject next(const std::function<bool(const QJsonObject&)>& wanted, int timeoutMs = 5000)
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
    const QJsonObject nextEvent(const QString& topic, const QString& event, int timeoutMs = 5000)
    {
        return next([&](const QJsonObject& m) { return m["topic"].toString() == topic && m["event"].toString() == event; },
                    timeoutMs);
    }
    const QJsonObject replyTo(const QString& ref, int timeoutMs = 5000)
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
    bool waitForClose(int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_socket.state() != QAbstractSocket::UnconnectedState && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return m_socket.state() == QAbstractSocket::UnconnectedState;
    }
    void clear() { m_received.clear(); }

private:
    QWebSocket m_socket;
    QList<QJsonObject> m_received;
    int m_ref = 0;
};

inline QJsonObject changesOf(const QString& table, const QString& event = "*", const QString& filter = {})
{
    QJsonObject binding{{"event", event}, {"schema", "public"}, {"table", table}};
    if (!filter.isEmpty())
        binding.insert("filter", filter);
    return QJsonObject{{"postgres_changes", QJsonArray{binding}}};
}
