#pragma once
// A plain HTTP/1.1 client on one socket: the connection is surely reused, and
// the bytes on the wire are the test's own.

#include "support/backend_testing.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTcpSocket>

#include <utility>

namespace backend::testing {

struct RawReply {
    int status = 0;  // 0 when none came within the deadline
    QHash<QByteArray, QByteArray> headers;  // names lower case
    QByteArray body;
};

class RawConnection {
public:
    // from: the local address to connect from (another client of the loopback net), when given
    explicit RawConnection(quint16 port, const QHostAddress& from = {})
    {
        if (!from.isNull())
            m_socket.bind(from);
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }

    bool connected() { return m_socket.waitForConnected(kPatienceMs); }

    void send(const QByteArray& method, const QByteArray& path, const Headers& headers, const QByteArray& body)
    {
        QByteArray out = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (const auto& [name, value] : headers)
            out += name + ": " + value + "\r\n";
        out += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        sendRaw(out);
    }

    void sendRaw(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }

    // The next reply's status and body; status 0 when none came within the deadline.
    std::pair<int, QByteArray> next(int timeoutMs = kPatienceMs)
    {
        RawReply reply = nextReply(timeoutMs);
        return {reply.status, reply.body};
    }

    // The next reply whole (an interim "100 Continue" is a reply of its own;
    // a reply to HEAD is read with headOnly).
    RawReply nextReply(int timeoutMs = kPatienceMs, bool headOnly = false)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end >= 0) {
                RawReply reply;
                const QList<QByteArray> lines = m_buffer.left(end).split('\n');
                reply.status = lines.first().mid(9, 3).toInt();
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0)
                        reply.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
                }
                const qsizetype length = headOnly ? 0 : reply.headers.value("content-length").toLongLong();
                if (m_buffer.size() >= end + 4 + length) {
                    reply.body = m_buffer.mid(end + 4, length);
                    m_buffer.remove(0, end + 4 + length);
                    return reply;
                }
            }
            if (clock.elapsed() >= timeoutMs)
                return {};
            if (m_socket.state() != QAbstractSocket::ConnectedState && !m_socket.bytesAvailable())
                return {};
            m_socket.waitForReadyRead(100);
            m_buffer += m_socket.readAll();
        }
    }

    // True once the server has closed the connection, with nothing more said.
    bool closedByServer(int timeoutMs = kPatienceMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < timeoutMs) {
            m_socket.waitForReadyRead(100);
            m_buffer += m_socket.readAll();
        }
        m_buffer += m_socket.readAll();
        return m_socket.state() != QAbstractSocket::ConnectedState && m_buffer.isEmpty() &&
               m_socket.error() != QAbstractSocket::SocketTimeoutError;
    }

    // Takes what has come so far (a reply is kept for nextReply even when the
    // server closes the connection after it).
    void pump()
    {
        m_socket.waitForReadyRead(0);
        m_buffer += m_socket.readAll();
    }

    // What came that no reply read has taken.
    const QByteArray& unread() const { return m_buffer; }
    QTcpSocket& socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

} // namespace backend::testing
