/*
 * Runs HTTP listeners on threads of their own, several of which can share one port.
 * openSharedListeningSockets() makes the sockets, a ListenerThread carries one into run(), and the
 * Listener built there accepts connections, has the Server admit or refuse the peer's address, and
 * gives each admitted socket an HttpConnection. Requests and upgrades come back through
 * m_handlers. The Server is shared, so the calls made on it here can arrive from several threads
 * at once.
 */
#include "server/listener.h"

#include "server/server.h"
#include "util/handoff.h"

#include <QTcpServer>
#include <QTimer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace backend {

Listener::Listener(Server& server) : m_server(server)
{
    // Filled before any connection exists. The connections refer to this one object instead of
    // copying it, so it must stay in place as long as they live.
    m_handlers.maxBodyBytes = server.config().maxBodyBytes;
    m_handlers.bodyLimit = [this](const HttpRequest& head) { return m_server.bodyLimitFor(head); };
    m_handlers.timeouts = server.config().timeouts;
    m_handlers.request = [this](HttpConnection& connection, HttpRequest&& request) {
        m_server.handle(connection, std::move(request));
    };
    m_webSockets = std::make_unique<QWebSocketServer>(QStringLiteral("qorin-backend"), QWebSocketServer::NonSecureMode);
    connect(m_webSockets.get(), &QWebSocketServer::newConnection, this, [this] {
        // One signal may stand for several finished handshakes, so the queue is emptied each time.
        while (m_webSockets->hasPendingConnections()) {
            QWebSocket* socket = m_webSockets->nextPendingConnection();
            if (!socket)
                break;
            // owned by whoever takes it, not by this listener's handshake server
            socket->setParent(nullptr);
            m_server.takeWebSocket(std::unique_ptr<QWebSocket>(socket));
        }
    });
    // An upgrade ends in one of two ways: the hub takes the socket, or upgradeToHub() returns
    // false and m_webSockets does the handshake on this thread, its result arriving through
    // newConnection above.
    m_handlers.upgrade = [this](QTcpSocket* socket) {
        // after the socket's own signal that brought the request has returned:
        // a socket moved to another thread from inside it stops reading
        postTo(socket, [this, socket] {
            if (m_server.upgradeToHub(socket))
                return;
            m_webSockets->handleConnection(socket);
            // the handshake is in the socket's buffer already: no new signal would say so
            Q_EMIT socket->readyRead();
        });
    };
}

// Deleting the QTcpServer also deletes the accepted sockets that are still its children, and with
// them their HttpConnections, while m_handlers still exists.
Listener::~Listener()
{
    // connections first: they answer to the handlers
    m_tcp.reset();
}

// On success the QTcpServer owns the descriptor and will close it; on false no server is kept and
// the descriptor stays the caller's concern.
bool Listener::listen(int socketDescriptor)
{
    m_tcp = std::make_unique<QTcpServer>();
    if (!m_tcp->setSocketDescriptor(socketDescriptor)) {
        m_tcp.reset();
        return false;
    }
    connect(m_tcp.get(), &QTcpServer::pendingConnectionAvailable, this, &Listener::acceptConnections);
    return true;
}

void Listener::acceptConnections()
{
    while (QTcpSocket* socket = m_tcp->nextPendingConnection()) {
        // Read now and kept by value, because a socket no longer reports its peer once it has
        // disconnected.
        const QHostAddress peer = socket->peerAddress();
        if (!m_server.admitConnection(peer)) {
            refuseConnection(socket);
            continue;
        }
        // counted until the socket goes, a realtime socket's whole life included
        Server* server = &m_server;
        // Captures the Server and not this, since an upgraded socket can outlive the listener.
        // With no receiver object the lambda runs on whichever thread destroys the socket. Refused
        // sockets never get here, so a release follows admitted connections only.
        connect(socket, &QObject::destroyed, [server, peer] { server->releaseConnection(peer); });
        new HttpConnection(socket, m_handlers);
    }
}

void Listener::refuseConnection(QTcpSocket* socket)
{
    static const QByteArray body = R"({"success":false,"error":"Too many connections from this address",)"
                                   R"("message":"Too many connections from this address"})";
    HttpReply reply = HttpReply::json(429, body);
    reply.header("Retry-After", "5");
    socket->write(replyHead(reply, true) + body);
    // Connected before disconnectFromHost(), which may finish at once and emit the signal before
    // it returns. Otherwise the socket stays open until the reply is written, and the timer below
    // bounds that wait to five seconds.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        QTimer::singleShot(5000, socket, &QTcpSocket::abort);  // a peer that takes nothing
}

ListenerThread::ListenerThread(Server& server, int socketDescriptor) : m_server(server), m_socket(socketDescriptor)
{
    setObjectName(QStringLiteral("http-listener"));
}

ListenerThread::~ListenerThread()
{
    // The thread must have ended before m_socket is read, as run() writes it.
    stop();
    if (m_socket >= 0)
        ::close(m_socket);
}

// Blocks until run() reports whether the socket was taken. It works once per object, because a
// promise gives out its future only once.
bool ListenerThread::startListening()
{
    std::future<bool> ready = m_ready.get_future();
    start();
    return ready.get();
}

void ListenerThread::stop()
{
    if (!isRunning())
        return;
    quit();
    wait();
    takenOver(this);
}

void ListenerThread::run()
{
    // The inner block destroys the Listener on this thread, after exec() returns and before
    // handedOver(), so nothing of it is left when wait() returns in stop().
    bool ok = false;
    {
        Listener listener(m_server);
        if (listener.listen(m_socket)) {
            // Set before the promise is fulfilled, so the thread waiting in startListening() sees
            // the new value, and the destructor does not close the descriptor a second time.
            m_socket = -1;  // the server closes it
            ok = true;
        }
        m_ready.set_value(ok);
        if (ok)
            exec();
    }
    handedOver(this);
}

namespace {

[[noreturn]] void socketFailure(const char* what, int fd)
{
    // The text is built before close(), which could change errno.
    const std::string message = std::string("cannot listen: ") + what + ": " + std::strerror(errno);
    if (fd >= 0)
        ::close(fd);
    throw std::runtime_error(message);
}

} // namespace

std::vector<int> openSharedListeningSockets(const QHostAddress& address, quint16 port, int count, quint16* chosenPort)
{
    // Any is served by an IPv6 socket with IPV6_V6ONLY off, which takes IPv4 peers as well; a
    // specific address gets a socket of its own family.
    const bool any = address == QHostAddress::Any;
    const bool v6 = any || address.protocol() == QAbstractSocket::IPv6Protocol;
    std::vector<int> sockets;
    try {
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0)
                socketFailure("socket", fd);
            const int one = 1;
            const int zero = 0;
            // Every socket needs SO_REUSEPORT before its bind(), the first included, or the later
            // ones could not join the port.
            if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
                ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0)
                socketFailure("SO_REUSEPORT", fd);
            if (any && ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero) != 0)
                socketFailure("IPV6_V6ONLY", fd);
            sockaddr_storage storage{};
            socklen_t length = 0;
            if (v6) {
                auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
                a->sin6_family = AF_INET6;
                a->sin6_port = htons(port);
                if (any) {
                    a->sin6_addr = in6addr_any;
                } else {
                    const Q_IPV6ADDR raw = address.toIPv6Address();
                    std::memcpy(&a->sin6_addr, raw.c, 16);
                }
                length = sizeof(sockaddr_in6);
            } else {
                auto* a = reinterpret_cast<sockaddr_in*>(&storage);
                a->sin_family = AF_INET;
                a->sin_port = htons(port);
                a->sin_addr.s_addr = htonl(address.toIPv4Address());
                length = sizeof(sockaddr_in);
            }
            if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0)
                socketFailure("bind", fd);
            if (::listen(fd, 1024) != 0)
                socketFailure("listen", fd);
            // With port 0 and count 3, the first bind might get 40001; port then becomes 40001,
            // this branch is skipped from there on, and the other two bind to 40001.
            if (port == 0) {
                // the others join the port the first one got
                if (::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
                    socketFailure("getsockname", fd);
                port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
            }
            sockets.push_back(fd);
        }
    } catch (...) {
        // Closes the sockets finished in earlier rounds; socketFailure() has already closed the
        // one that failed. chosenPort is left untouched.
        for (int fd : sockets)
            ::close(fd);
        throw;
    }
    *chosenPort = port;
    return sockets;
}

} // namespace backend
