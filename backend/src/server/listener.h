#pragma once

#include "http/http_types.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QThread>

#include <future>

namespace backend {

class Server;

// One of the server's HTTP listeners: its own HTTP server object on a
// listening socket that shares the port. Lives and works on its
// ListenerThread only.
class Listener : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit Listener(Server& server);

    void respond(const QHttpServerRequest& request, QTcpSocket* socket, const HttpReply& reply);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Server& m_server;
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
