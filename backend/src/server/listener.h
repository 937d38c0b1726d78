#pragma once

#include "http/http_types.h"
#include "server/http_connection.h"

#include <QHostAddress>
#include <QThread>

#include <future>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QWebSocketServer;

namespace backend {

class Server;

// One of the server's HTTP listeners: its own connections on a listening
// socket that shares the port, and its own WebSocket handshakes. Lives and
// works on its ListenerThread only.
class Listener : public QObject {
    Q_OBJECT
public:
    explicit Listener(Server& server);
    ~Listener() override;

    // Takes the listening socket; false when it cannot.
    bool listen(int socketDescriptor);

private:
    void acceptConnections();
    // A connection over its address's limit: 429, then closed.
    void refuseConnection(QTcpSocket* socket);

    Server& m_server;
    HttpConnection::Handlers m_handlers;  // outlives the connections below
    std::unique_ptr<QWebSocketServer> m_webSockets;
    std::unique_ptr<QTcpServer> m_tcp;
};

// A thread running a Listener on an already listening socket.
class ListenerThread : public QThread {
public:
    ListenerThread(Server& server, int socketDescriptor);
    ~ListenerThread() override;
    // Starts the thread; false when the listener could not take the socket.
    bool startListening();
    void stop();

protected:
    void run() override;

private:
    Server& m_server;
    int m_socket;
    std::promise<bool> m_ready;
};

// Listening sockets for one address and port with SO_REUSEPORT, so that
// several listeners share the port and the kernel spreads connections over
// them. Port 0 picks a free port for all of them. Throws std::runtime_error.
std::vector<int> openSharedListeningSockets(const QHostAddress& address, quint16 port, int count, quint16* chosenPort);

} // namespace backend
