/*
 * Runs WebSocket handshakes on the host's thread and puts each client's change events back in
 * order before sending them. A TCP socket goes from handshake to the WebSocket server, whose
 * newConnection signal has takeUpgraded pass the result to the upgraded hook; watch then enters a
 * socket in m_sockets under its client number. From there deliver finds it by that number, until
 * remove takes the entry out.
 */
#include "realtime/socket_host.h"

#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace backend::realtime {

SocketHost::SocketHost(Hooks hooks) : m_hooks(std::move(hooks)) {}

SocketHost::~SocketHost()
{
    // Signals are cut first: abort() can raise disconnected, and its hook would then run while
    // this loop walks the map.
    for (const Entry& entry : std::as_const(m_sockets)) {
        entry.socket->disconnect(this);
        entry.socket->abort();
        delete entry.socket;
    }
}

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
        // The server is the parent of the sockets it returns; left so, both it and the unique_ptr
        // would delete this one.
        socket->setParent(nullptr);
        if (m_hooks.upgraded) {
            m_hooks.upgraded(*this, std::move(socket));
        } else {
            socket->abort();
        }
    }
}

void SocketHost::stopTaking() { m_hooks = {}; }

void SocketHost::watch(quint64 client, QWebSocket* socket)
{
    m_sockets.insert(client, Entry{socket, 1, {}});
    connect(socket, &QWebSocket::textMessageReceived, this, [this, client](const QString& text) {
        if (m_hooks.received)
            m_hooks.received(client, text.toUtf8(), false);
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, client](const QByteArray& frame) {
        if (m_hooks.received)
            m_hooks.received(client, frame, true);
    });
    connect(socket, &QWebSocket::disconnected, this, [this, client] {
        if (m_hooks.disconnected)
            m_hooks.disconnected(client);
    });
}

void SocketHost::remove(quint64 client)
{
    const auto found = m_sockets.find(client);
    if (found == m_sockets.end())
        return;
    // Cuts the three connections made in watch, as they have the host as receiver. The socket
    // itself is not deleted here.
    found->socket->disconnect(this);
    m_sockets.erase(found);
}

// With next at 1, a whole change 2 is only held. Change 1 in two parts waits after its first part;
// the second completes it, so 1 and then 2 are sent and next becomes 3. A change without frames
// still moves next on.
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
    // The flag is read at the moment of sending, so a channel left while its change was held gets
    // nothing.
    for (const ChangeFrame& frame : frames)
        if (frame.joined->load(std::memory_order_acquire))
            entry.socket->sendTextMessage(QString::fromUtf8(frame.text));
}

} // namespace backend::realtime
