#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// An HTTP peer on 127.0.0.1 that answers every request with one fixed reply:
// it stands in for a hosted backend whose replies our own server never gives
// (a list, plain text, raw bytes, an empty body).
class CannedHttpServer {
public:
    CannedHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // contentType empty: no Content-Type header at all.
    void reply(int status, QByteArray contentType, QByteArray body)
    {
        m_status = status;
        m_contentType = std::move(contentType);
        m_body = std::move(body);
    }
    // false: the body ends with the connection, its length unannounced.
    void setSendLength(bool send) { m_sendLength = send; }
    // The answer leaves this long after the request has arrived.
    void setReplyDelay(int ms) { m_replyDelayMs = ms; }
    // The answer leaves in this many pieces, gapMs apart (a slow line that keeps moving).
    void setTrickle(int pieces, int gapMs)
    {
        m_pieces = pieces;
        m_gapMs = gapMs;
    }

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer = QByteArray()]() mutable {
            buffer += socket->readAll();
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            qsizetype length = 0;
            for (const QByteArray& line : buffer.left(headerEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (buffer.size() < headerEnd + 4 + length)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(m_status) + " Canned\r\n";
            if (!m_contentType.isEmpty())
                out += "Content-Type: " + m_contentType + "\r\n";
            if (m_sendLength)
                out += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            buffer.clear();
            // the head goes with the first piece of the body
            const qsizetype piece = (m_body.size() + m_pieces - 1) / m_pieces;
            for (int i = 0; i < m_pieces; ++i)
                QTimer::singleShot(m_replyDelayMs + i * m_gapMs, socket,
                                   [socket, part = (i == 0 ? out : QByteArray()) + m_body.mid(i * piece, piece)] {
                                       socket->write(part);
                                       socket->flush();
                                   });
            QTimer::singleShot(m_replyDelayMs + (m_pieces - 1) * m_gapMs, socket,
                               [socket] { socket->disconnectFromHost(); });
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    int m_status = 200;
    QByteArray m_contentType;
    QByteArray m_body;
    bool m_sendLength = true;
    int m_replyDelayMs = 0;
    int m_pieces = 1;
    int m_gapMs = 0;
};
