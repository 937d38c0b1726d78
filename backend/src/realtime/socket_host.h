#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace backend::realtime {

// One change event for one channel, as text; sent only while the channel is
// still joined (a leave clears the flag before its reply goes out).
struct ChangeFrame {
    std::shared_ptr<const std::atomic<bool>> joined;
    QByteArray text;
};

// What one change brings one socket, or one of the parts of it that are
// checked apart: its place in that socket's series of changes (1, 2, ...) and
// the frames, none when its channels may see nothing of the row. Every part
// of every change numbered for a socket reaches its host, so the series has
// no gaps.
struct SocketChange {
    quint64 client = 0;
    quint64 sequence = 0;
    int parts = 1;  // the change is whole when this many have come
    QList<ChangeFrame> frames;
};

// Realtime sockets served on a thread of their own, from the handshake on,
// away from the listeners and their request work, so a busy table interface
// holds up no send. The checks before a change's frames run in parallel and
// may finish out of order: each socket gets its changes in the order of their
// numbers, a later one held until it is whole and those before it are sent. Made before it
// moves to its thread; used there only.
class SocketHost : public QObject {
public:
    // What the host hands on, on its thread. The hub's own signal connections
    // would be made, used and let go of on different threads.
    struct Hooks {
        std::function<void(SocketHost&, std::unique_ptr<QWebSocket>)> upgraded;
        std::function<void(quint64 client, const QByteArray& frame, bool binary)> received;
        std::function<void(quint64 client)> disconnected;
    };
    explicit SocketHost(Hooks hooks);
    // Deletes the sockets still watched.
    ~SocketHost() override;

    // A connection moved to this thread with its upgrade request still unread.
    void handshake(QTcpSocket* socket);
    // From now on nothing is handed on (the hub is going away); an upgraded
    // socket is closed.
    void stopTaking();

    // Hands on what the socket receives, and sends it its change events.
    void watch(quint64 client, QWebSocket* socket);
    // Before the socket is deleted; what is held for it is dropped.
    void remove(quint64 client);
    void deliver(const QList<SocketChange>& changes);

private:
    struct Held {
        int parts = 0;
        int came = 0;
        QList<ChangeFrame> frames;
    };
    struct Entry {
        QWebSocket* socket = nullptr;
        quint64 next = 1;                // the change to send next
        std::map<quint64, Held> held;    // by sequence, none before next
    };
    static void send(const Entry& entry, const QList<ChangeFrame>& frames);
    void takeUpgraded();

    Hooks m_hooks;
    QWebSocketServer* m_handshakes = nullptr;  // a child, made on this thread
    QHash<quint64, Entry> m_sockets;           // by the hub's client number
};

} // namespace backend::realtime
