#pragma once

#include "http/http_types.h"
#include "server/config.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace backend {

// How the body of a request follows its head.
struct RequestFraming {
    qint64 contentLength = 0;  // with chunked false: the body's size
    bool chunked = false;
    bool expectContinue = false;
    bool keepAlive = true;
    bool webSocketUpgrade = false;  // "Upgrade: websocket"
};

// Reads a request head (request line and header lines, without the empty
// line that ends it) into request and framing. False on a malformed head.
bool parseRequestHead(const QByteArray& head, HttpRequest& request, RequestFraming& framing);

// A reply's status line and headers, Content-Length among them, up to the
// empty line before the body; close adds "Connection: close".
QByteArray replyHead(const HttpReply& reply, bool close);

// One client connection: reads HTTP/1.1 requests off the socket, one at a
// time, and writes each reply before the next request is read, so replies
// leave in the order the requests came. Bodies are read straight into a
// buffer of the declared size; one above the limit is refused by its
// Content-Length before any of it is kept. A head that takes too long, a
// body that comes too slowly (408) and a connection where nothing moves are
// cut off (ConnectionTimeouts); a request being answered is never. Lives on
// the socket's thread, as a child of the socket.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        qint64 maxBodyBytes = 0;
        // The largest body of a request with this head (at most maxBodyBytes); none: maxBodyBytes.
        std::function<qint64(const HttpRequest&)> bodyLimit;
        ConnectionTimeouts timeouts;
        // A complete request; answered with respond(), now or later.
        std::function<void(HttpConnection&, HttpRequest&&)> request;
        // A WebSocket handshake on the realtime path: the socket, with the
        // handshake unread, now belongs to this handler.
        std::function<void(QTcpSocket*)> upgrade;
    };

    HttpConnection(QTcpSocket* socket, const Handlers& handlers);

    // The reply to the request handed out last; reading goes on after it.
    void respond(const HttpReply& reply);

private:
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Discard, Waiting, Closing, Upgraded };

    void readSome();
    bool readHead();
    bool readBody();
    bool readChunked();
    void finishRequest();
    // A JSON reply that ends the connection (with "Connection: close").
    void writeFinalReply(int status, const QByteArray& body);
    void refuse(int status, const QByteArray& body);
    void fail(int status, const QByteArray& message);
    void close();
    // Takes what the socket holds into m_buffer.
    void fill();
    // The time-out of the present state: the deadline it sets, and what
    // happens when it passes (checked when the timer fires, not on every read).
    qint64 deadline() const;
    void armDeadline();
    void deadlinePassed();

    QTcpSocket* m_socket;
    const Handlers& m_handlers;
    State m_state = State::Head;
    QByteArray m_buffer;       // read but not yet taken: heads, chunk lines, the next request
    qsizetype m_scanned = 0;   // m_buffer has no end of head before this
    bool m_inTransaction = false;
    bool m_reading = false;    // inside readSome()
    bool m_isHead = false;     // the request waiting for its reply is a HEAD
    bool m_overLimit = false;  // a chunked body went past the limit: dropped
    HttpRequest m_request;
    RequestFraming m_framing;
    qint64 m_bodyRead = 0;
    qint64 m_chunkLeft = 0;
    qint64 m_chunkLimit = 0;
    qint64 m_discardLeft = 0;
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_lastActivity = 0;   // m_clock's time of the last byte either way
    qint64 m_headStarted = -1;   // of the first byte of the head being read
    qint64 m_bodyStarted = 0;
};

} // namespace backend
