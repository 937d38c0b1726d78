#include "realtime/socket_host.h"

#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace backend::realtime {

SocketHost::SocketHost(Taker taker) : m_taker(std::move(taker)) {}

SocketHost::~SocketHost() = default;

void SocketHost::handshake(QTcpSocket* socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->deleteLater();  // gone on its way here
        return;
    }
    if (!m_handshakes) {
        m_handshakes = new QWebSocketServer(QStringLiteral("qorin-backend"), QWebSocketServer::NonSecureMode, this);
        connect(m_handshakes, &QWebSocketServer::newConnection, this, &SocketHost::takeUpgraded);
    }
    // the server deletes it when it disconnects; the host, at the latest
    socket->setParent(this);
    m_handshakes->handleConnection(socket);
    // the request is in the socket's buffer already: no new signal would say so
    Q_EMIT socket->readyRead();
}

void SocketHost::takeUpgraded()
{
    while (m_handshakes->hasPendingConnections()) {
        std::unique_ptr<QWebSocket> socket(m_handshakes->nextPendingConnection());
        if (!socket)
            break;
        socket->setParent(nullptr);
        if (m_taker) {
            m_taker(*this, std::move(socket));
        } else {
            socket->abort();
        }
    }
}

void SocketHost::stopTaking() { m_taker = nullptr; }

void SocketHost::add(quint64 client, QWebSocket* socket) { m_sockets.insert(client, Entry{socket, 1, {}}); }

void SocketHost::remove(quint64 client) { m_sockets.remove(client); }

void SocketHost::deliver(const QList<SocketChange>& changes)
{
    for (const SocketChange& change : changes) {
        const auto found = m_sockets.find(change.client);
        if (found == m_sockets.end())
            continue;  // gone meanwhile
        Entry& entry = found.value();
        Held& held = entry.held[change.sequence];
        held.parts = change.parts;
        ++held.came;
        held.frames.append(change.frames);
        while (!entry.held.empty() && entry.held.begin()->first == entry.next &&
               entry.held.begin()->second.came == entry.held.begin()->second.parts) {
            send(entry, entry.held.begin()->second.frames);
            entry.held.erase(entry.held.begin());
            ++entry.next;
        }
    }
}

void SocketHost::send(const Entry& entry, const QList<ChangeFrame>& frames)
{
    if (frames.isEmpty() || entry.socket->state() != QAbstractSocket::ConnectedState)
        return;
    for (const ChangeFrame& frame : frames)
        if (frame.joined->load(std::memory_order_acquire))
            entry.socket->sendTextMessage(QString::fromUtf8(frame.text));
}

} // namespace backend::realtime
