/*
 * Serves HTTP/1.x on one accepted socket: reads a request, passes it to the owner's handler and
 * writes the reply, again and again while the connection is kept alive. readSome() drives a state
 * machine whose steps return true to go on at once and false to wait for bytes or to stop.
 * m_buffer holds bytes taken from the socket but not yet used, possibly the start of the next
 * request. While the handler has a request, the state is Waiting and no other is read, so replies
 * keep the order of the requests. A single timer watches the deadline of the current state.
 */
#include "server/http_connection.h"

#include <QTcpSocket>

#include <algorithm>
#include <cstring>
#include <limits>

namespace backend {

namespace {
// Where the blank line that ends a head starts (at or after from), or -1:
// memchr over the line ends, several times quicker than a general search of
// the tokens' long lines.
qsizetype headEnd(const QByteArray& buffer, qsizetype from)
{
    const char* data = buffer.constData();
    const qsizetype size = buffer.size();
    // The mark is four bytes long, so its last one lies at from + 3 or later and the look back
    // stays inside the buffer. In "A\r\n\r\n" the line end at 4 matches and 1 is returned.
    for (qsizetype at = from + 3; at < size; ++at) {
        const void* found = std::memchr(data + at, '\n', size_t(size - at));
        if (!found)
            return -1;
        at = static_cast<const char*>(found) - data;
        if (data[at - 1] == '\r' && data[at - 2] == '\n' && data[at - 3] == '\r')
            return at - 3;
    }
    return -1;
}

// Longer heads are refused: a URL with a long filter list fits many times over.
constexpr qsizetype kHttpMaxHeadBytes = 1024 * 1024;
// Limits what is buffered while the end of a chunk's size line is still missing.
constexpr qsizetype kHttpMaxChunkLine = 1024;
// Bodies up to this size go out in the same write as the head.
constexpr qsizetype kHttpInlineBody = 64 * 1024;

const QByteArray kHttpTooLarge =
    R"({"success":false,"error":"Request body too large","code":"PGRST413","message":"Request body too large"})";

// Method names are case-sensitive, so "get" becomes "OTHER" too. Later code thus meets a fixed set
// of names.
QByteArray httpMethodName(const QByteArray& token)
{
    static const char* const known[] = {"GET", "POST", "PATCH", "PUT", "DELETE", "HEAD", "OPTIONS"};
    for (const char* name : known)
        if (token == name)
            return token;
    return "OTHER";
}

const char* httpReasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 422: return "Unprocessable Entity";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // A status not listed gets the phrase of its class: 418 reads "Client Error", 507 "Server
    // Error".
    default: return status < 300 ? "OK" : status < 500 ? "Client Error" : "Server Error";
    }
}

// A decimal length without sign or spaces; -1 when it is none.
qint64 httpParseLength(QByteArrayView text)
{
    // Eighteen digits always fit a qint64, so the loop below cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return -1;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Compares whole list items without regard to case: "Keep-Alive, Upgrade" has "upgrade", but
// "closed" does not count as "close".
bool httpHasToken(const QByteArray& list, const char* token)
{
    for (const QByteArray& item : list.split(','))
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The message goes in unescaped, so it must hold no quote or backslash; the callers here pass
// fixed texts.
QByteArray httpErrorBody(const QByteArray& message)
{
    return R"({"success":false,"error":")" + message + "\"}";
}

} // namespace

// Expects the head without its closing blank line, and fresh request and framing objects. On false
// they may be partly filled, and the caller answers 400.
bool parseRequestHead(const QByteArray& head, HttpRequest& request, RequestFraming& framing)
{
    qsizetype lineEnd = head.indexOf('\n');
    const QByteArrayView requestLine =
        QByteArrayView(head).first(lineEnd < 0 ? head.size() : lineEnd).trimmed();
    const qsizetype firstSpace = requestLine.indexOf(' ');
    const qsizetype lastSpace = requestLine.lastIndexOf(' ');
    // Refuses an empty method or target. "GET /a HTTP/1.1" has its spaces at 3 and 6 and passes;
    // "GET HTTP/1.1" has just one, so both positions are 3.
    if (firstSpace <= 0 || lastSpace <= firstSpace + 1)
        return false;
    const QByteArrayView version = requestLine.sliced(lastSpace + 1);
    bool http10 = false;
    if (version == "HTTP/1.0")
        http10 = true;
    else if (version != "HTTP/1.1")
        return false;
    request.method = httpMethodName(requestLine.first(firstSpace).toByteArray());
    QByteArrayView target = requestLine.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    if (target.contains(' '))
        return false;
    if (target.startsWith("http://") || target.startsWith("https://")) {
        // absolute form: the authority is not ours to read
        const qsizetype authority = target.indexOf("//") + 2;
        const qsizetype slash = target.indexOf('/', authority);
        const qsizetype question = target.indexOf('?', authority);
        if (slash < 0 && question < 0)
            target = "/";
        else if (slash < 0 || (question >= 0 && question < slash))
            target = target.sliced(question);
        else
            target = target.sliced(slash);
    } else if (!target.startsWith('/') && target != "*") {
        return false;
    }
    // Cut before path and query are split, so a fragment ends up in neither.
    if (const qsizetype hash = target.indexOf('#'); hash >= 0)
        target = target.first(hash);
    const qsizetype question = target.indexOf('?');
    request.rawPath = (question < 0 ? target : target.first(question)).toByteArray();
    if (request.rawPath.isEmpty())
        request.rawPath = "/";
    request.path = parsePath(request.rawPath);
    request.query = question < 0 ? QList<QPair<QString, QString>>() : parseQueryString(target.sliced(question + 1).toByteArray());

    QByteArray lastName;
    // lineEnd is the position of the line break before the next header; it turns -1 once the last
    // line is taken.
    while (lineEnd >= 0 && lineEnd < head.size()) {
        const qsizetype start = lineEnd + 1;
        lineEnd = head.indexOf('\n', start);
        QByteArrayView line = QByteArrayView(head).sliced(start, (lineEnd < 0 ? head.size() : lineEnd) - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.front() == ' ' || line.front() == '\t') {
            // an old-style continuation of the header above
            if (lastName.isEmpty())
                return false;
            // "X-A: one" followed by the line " two" gives the value "one two". A continuation
            // right after the request line has no header to join and is refused above.
            QByteArray& value = request.headers[lastName];
            value += ' ' + line.trimmed().toByteArray();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArrayView name = line.first(colon);
        // A space before the colon is refused rather than trimmed: "Content-Length : 5" makes the
        // whole head malformed.
        if (name.contains(' ') || name.contains('\t'))
            return false;
        // Stored in lower case, so the lookups below must use lower-case names.
        QByteArray key = name.toByteArray().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
        auto it = request.headers.find(key);
        if (it == request.headers.end())
            request.headers.insert(key, value);
        else
            *it += ", " + value;  // repeated headers (Prefer) read as one list
        lastName = std::move(key);
    }

    const QByteArray connection = request.headers.value("connection");
    // HTTP/1.1 stays open unless told "close"; HTTP/1.0 closes unless told "keep-alive".
    framing.keepAlive = http10 ? httpHasToken(connection, "keep-alive") : !httpHasToken(connection, "close");
    framing.expectContinue = request.headers.value("expect").compare("100-continue", Qt::CaseInsensitive) == 0;
    framing.webSocketUpgrade = request.headers.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
    // Looked at before Content-Length: a chunked body is framed by its chunks, and the length
    // header is then not read.
    const auto encoding = request.headers.constFind("transfer-encoding");
    if (encoding != request.headers.constEnd()) {
        // only chunked is understood, and it must come last
        const QList<QByteArray> codings = encoding->split(',');
        if (codings.last().trimmed().compare("chunked", Qt::CaseInsensitive) != 0)
            return false;
        // "identity, chunked" passes, as identity changes nothing. "gzip, chunked" is refused,
        // since the body is not decompressed here.
        for (qsizetype i = 0; i + 1 < codings.size(); ++i)
            if (codings[i].trimmed().compare("identity", Qt::CaseInsensitive) != 0)
                return false;
        framing.chunked = true;
        framing.contentLength = 0;
        return true;
    }
    const auto length = request.headers.constFind("content-length");
    if (length != request.headers.constEnd()) {
        // a repeated header must say the same each time
        qint64 value = -1;
        // Repeated headers were joined above, so two of them arrive as "5, 5", which gives 5; "5,
        // 6" is refused, and so is an empty value.
        for (const QByteArray& item : length->split(',')) {
            const qint64 one = httpParseLength(item.trimmed());
            if (one < 0 || (value >= 0 && one != value))
                return false;
            value = one;
        }
        framing.contentLength = value;
    }
    return true;
}

// The length is that of reply.body even for a HEAD request, where respond() sends the head alone.
QByteArray replyHead(const HttpReply& reply, bool close)
{
    QByteArray out;
    out.reserve(256);
    out += "HTTP/1.1 ";
    out += QByteArray::number(reply.status);
    out += ' ';
    out += httpReasonPhrase(reply.status);
    out += "\r\n";
    for (const auto& [name, value] : reply.headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    out += "Content-Length: ";
    out += QByteArray::number(reply.body.size());
    out += "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    return out;
}

// The socket is the parent, so this object is deleted with it, except after an upgrade.
HttpConnection::HttpConnection(QTcpSocket* socket, const Handlers& handlers)
    : QObject(socket), m_socket(socket), m_handlers(handlers)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::deadlinePassed);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readSome);
    // Written bytes count as activity, so a slow but steady download is not idle. The timer is not
    // restarted here: deadlinePassed() sees the later deadline and sets it anew.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] { m_lastActivity = m_clock.elapsed(); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Replies go out in one piece; without this, Nagle's algorithm holds the
    // tail of a large reply until the client's delayed acknowledgement.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Bytes that came before the connect above raise no new readyRead. The call is queued so that
    // no handler runs inside the constructor.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::readSome, Qt::QueuedConnection);
    armDeadline();
}

// A time on m_clock in milliseconds: -1 when the state has no deadline, the largest qint64 when
// the idle limit is switched off and no other applies.
qint64 HttpConnection::deadline() const
{
    const ConnectionTimeouts& t = m_handlers.timeouts;
    const qint64 idle = t.idleMs > 0 ? m_lastActivity + t.idleMs : std::numeric_limits<qint64>::max();
    switch (m_state) {
    case State::Head:
        if (m_headStarted >= 0 && t.headerMs > 0)
            return std::min(idle, m_headStarted + t.headerMs);
        return idle;
    case State::Body:
    case State::ChunkSize:
    case State::ChunkData:
    case State::ChunkEnd:
    case State::Trailer:
        // Each byte received buys time. With a grace of 10000 ms and 240 bytes a second, a body
        // with 24000 bytes read may last until 10000 + 100000 ms after its start.
        if (t.minBodyBytesPerSecond > 0)
            return std::min(idle, m_bodyStarted + t.bodyGraceMs + m_bodyRead * 1000 / t.minBodyBytesPerSecond);
        return idle;
    case State::Discard:
    case State::Closing:
        return idle;
    // The handler may take as long as it needs, and an upgraded socket is no longer ours to time.
    case State::Waiting:
    case State::Upgraded:
        break;
    }
    return -1;
}

void HttpConnection::armDeadline()
{
    const qint64 at = deadline();
    if (at < 0 || at == std::numeric_limits<qint64>::max()) {
        m_timer.stop();
        return;
    }
    // A deadline already passed becomes 0 and fires on the next turn of the event loop; a very
    // distant one is cut to what the timer can hold.
    m_timer.start(int(std::clamp<qint64>(at - m_clock.elapsed(), 0, std::numeric_limits<int>::max())));
}

void HttpConnection::deadlinePassed()
{
    const qint64 at = deadline();
    if (at < 0)
        return;
    // The timer keeps the time it was set with, while the deadline moves with each byte, so it is
    // worked out again before anything is cut.
    if (m_clock.elapsed() < at) {
        armDeadline();  // bytes came meanwhile
        return;
    }
    switch (m_state) {
    case State::Head:
        if (m_headStarted >= 0) {
            fail(408, "Request header timeout");
        } else {
            close();  // idle between requests: nothing to answer
        }
        break;
    case State::Body:
    case State::ChunkSize:
    case State::ChunkData:
    case State::ChunkEnd:
    case State::Trailer:
        fail(408, "Request body timeout");
        break;
    case State::Discard:
        close();
        break;
    case State::Closing:
        // a peer that takes nothing of what is left to write
        m_socket->abort();
        return;
    case State::Waiting:
    case State::Upgraded:
        return;
    }
    armDeadline();
}

void HttpConnection::fill()
{
    const qint64 available = m_socket->bytesAvailable();
    if (available <= 0)
        return;
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + available);
    const qint64 got = m_socket->read(m_buffer.data() + old, available);
    // read() may give fewer bytes than asked for, or -1; the buffer is cut back to what really
    // came.
    m_buffer.resize(old + qMax<qint64>(got, 0));
}

// Runs on new bytes and again after each reply. A handler that answers at once calls it through
// respond() while the loop is still running; m_reading turns that inner call away, and the loop
// takes up the next request without growing the stack.
void HttpConnection::readSome()
{
    if (m_reading)
        return;  // a reply given during a request: the loop below goes on
    m_reading = true;
    m_lastActivity = m_clock.elapsed();
    bool more = true;
    while (more) {
        switch (m_state) {
        case State::Head:
            more = readHead();
            break;
        case State::Body:
            more = readBody();
            break;
        case State::ChunkSize:
        case State::ChunkData:
        case State::ChunkEnd:
        case State::Trailer:
            more = readChunked();
            break;
        case State::Discard:
            // The rest of a refused body is skipped in the socket and not kept, over as many calls
            // as it takes to arrive.
            m_buffer.clear();
            m_discardLeft -= m_socket->skip(m_discardLeft);
            if (m_discardLeft <= 0)
                close();
            more = false;
            break;
        case State::Waiting:
        case State::Closing:
        case State::Upgraded:
            more = false;
            break;
        }
    }
    m_reading = false;
    // The socket has gone to the upgrade handler and must not be touched any more. deleteLater()
    // is used because this object's own method is still running.
    if (m_state == State::Upgraded) {
        m_timer.stop();
        deleteLater();
        return;
    }
    armDeadline();
}

bool HttpConnection::readHead()
{
    // A head is read inside a transaction of the socket while it starts at
    // the socket's position, so that a WebSocket handshake can be handed on unread.
    if (m_buffer.isEmpty() && !m_inTransaction) {
        m_socket->startTransaction();
        m_inTransaction = true;
    }
    fill();
    // The header time limit counts from here, so a kept-alive connection waiting for its next
    // request falls under the idle limit alone.
    if (m_headStarted < 0 && !m_buffer.isEmpty())
        m_headStarted = m_clock.elapsed();
    // empty lines before a request line are allowed
    qsizetype skip = 0;
    while (skip + 1 < m_buffer.size() && m_buffer[skip] == '\r' && m_buffer[skip + 1] == '\n')
        skip += 2;
    if (skip > 0) {
        m_buffer.remove(0, skip);
        // The search position moves along with the bytes removed in front of it.
        m_scanned = qMax<qsizetype>(0, m_scanned - skip);
    }
    // Goes back three bytes in case the blank line was split between two reads: with "\r\n\r" seen
    // before, the "\n" that comes now completes it. Older bytes are not searched again.
    const qsizetype end = headEnd(m_buffer, qMax<qsizetype>(0, m_scanned - 3));
    if (end < 0) {
        m_scanned = m_buffer.size();
        if (m_buffer.size() > kHttpMaxHeadBytes)
            fail(431, "Request header too large");
        return false;
    }
    m_request = HttpRequest();
    m_framing = RequestFraming();
    if (!parseRequestHead(m_buffer.first(end), m_request, m_framing)) {
        fail(400, "Malformed request");
        return false;
    }
    // rawPath has no query, so parameters after the path do not matter. Without an upgrade handler
    // the request takes the normal way.
    if (m_framing.webSocketUpgrade && m_request.rawPath == "/realtime/v1/websocket" && m_handlers.upgrade) {
        // No transaction means the head began in bytes read together with the request before it,
        // and those cannot be put back into the socket.
        if (!m_inTransaction) {
            fail(400, "A WebSocket handshake must start its connection");
            return false;
        }
        // Puts the handshake back into the socket, so the handler can read it from its first byte.
        m_socket->rollbackTransaction();
        m_inTransaction = false;
        m_state = State::Upgraded;
        // From here the handler decides about the socket: this object no longer hears its signals,
        // and a disconnect no longer deletes it.
        disconnect(m_socket, nullptr, this, nullptr);
        disconnect(m_socket, &QTcpSocket::disconnected, m_socket, &QObject::deleteLater);
        // Without this, a handler that deletes the socket would delete this object too, while
        // readHead() is still running.
        setParent(nullptr);
        m_handlers.upgrade(m_socket);
        return false;
    }
    // The head is in m_buffer now. Ending the transaction lets the socket drop its copy before the
    // body is read.
    if (m_inTransaction) {
        m_socket->commitTransaction();
        m_inTransaction = false;
    }
    m_buffer.remove(0, end + 4);
    m_scanned = 0;
    m_headStarted = -1;
    // Remembered apart from m_request, which is moved to the handler before respond() needs to
    // know.
    m_isHead = m_request.method == "HEAD";
    m_bodyStarted = m_clock.elapsed();
    m_bodyRead = 0;
    // The smaller limit wins: a route allowing 10 MiB under a maximum of 256 MiB takes 10 MiB.
    const qint64 limit = m_handlers.bodyLimit ? std::min(m_handlers.bodyLimit(m_request), m_handlers.maxBodyBytes)
                                              : m_handlers.maxBodyBytes;

    if (m_framing.chunked) {
        m_state = State::ChunkSize;
        m_overLimit = false;
        m_chunkLimit = limit;
    } else {
        if (m_framing.contentLength > limit) {
            refuse(413, kHttpTooLarge);
            // In state Discard the loop must go on, to drop body bytes that are already waiting;
            // after a close there is nothing left to do.
            return m_state != State::Closing;
        }
        // Allocated once, after the limit check, so that readBody() can read straight into place.
        m_request.body.resize(m_framing.contentLength);
        // Takes no more than this body; what follows in the buffer belongs to the next request.
        const qsizetype taken = qMin<qsizetype>(m_buffer.size(), m_framing.contentLength);
        if (taken > 0) {
            std::memcpy(m_request.body.data(), m_buffer.constData(), taken);
            m_buffer.remove(0, taken);
        }
        m_bodyRead = taken;
        m_state = State::Body;
    }
    // Skipped when the whole body is here already, as the client then waits for no go-ahead.
    if (m_framing.expectContinue && (m_framing.chunked || m_bodyRead < m_framing.contentLength)) {
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        m_socket->flush();
    }
    return true;
}

bool HttpConnection::readBody()
{
    // Reads past m_buffer straight from the socket. This keeps the order because readHead() has
    // emptied the buffer whenever the body is still incomplete. A length of 0 skips the loop and
    // finishes at once.
    while (m_bodyRead < m_framing.contentLength) {
        const qint64 got = m_socket->read(m_request.body.data() + m_bodyRead, m_framing.contentLength - m_bodyRead);
        if (got <= 0)
            return false;
        m_bodyRead += got;
    }
    finishRequest();
    return true;
}

// Works through the buffered bytes and returns false when a piece is incomplete; m_state and
// m_chunkLeft let the next call go on from there.
bool HttpConnection::readChunked()
{
    fill();
    for (;;) {
        switch (m_state) {
        case State::ChunkSize: {
            const qsizetype end = m_buffer.indexOf("\r\n");
            if (end < 0) {
                if (m_buffer.size() > kHttpMaxChunkLine)
                    fail(400, "Malformed chunk");
                return false;
            }
            QByteArrayView line = QByteArrayView(m_buffer).first(end);
            if (const qsizetype semicolon = line.indexOf(';'); semicolon >= 0)
                line = line.first(semicolon);  // chunk extensions are ignored
            line = line.trimmed();
            // Fifteen hex digits stay below 2^60 and fit a qint64. The line "1a;x=y" has lost its
            // extension by now and gives 26.
            bool ok = !line.isEmpty() && line.size() <= 15;
            const qint64 size = ok ? line.toLongLong(&ok, 16) : 0;
            // The conversion accepts a minus sign, so a negative size has to be refused
            // separately.
            if (!ok || size < 0) {
                fail(400, "Malformed chunk");
                return false;
            }
            m_buffer.remove(0, end + 2);
            if (size == 0) {
                m_state = State::Trailer;
                break;
            }
            // Judged by the announced size, before the data comes: with a limit of 100 and 80
            // bytes held, a chunk of 30 is refused. The flag keeps the reply from being sent
            // twice.
            if (!m_overLimit && m_request.body.size() + size > m_chunkLimit) {
                // refused at once; the rest is read to its end and dropped
                m_overLimit = true;
                m_request.body = QByteArray();
                writeFinalReply(413, kHttpTooLarge);
            }
            m_chunkLeft = size;
            m_state = State::ChunkData;
            break;
        }
        case State::ChunkData: {
            const qsizetype taken = qMin<qsizetype>(m_buffer.size(), m_chunkLeft);
            if (taken == 0)
                return false;
            if (!m_overLimit)
                m_request.body.append(m_buffer.constData(), taken);
            m_buffer.remove(0, taken);
            m_chunkLeft -= taken;
            // Dropped bytes count too, so the minimum rate also applies to the rest of a refused
            // body.
            m_bodyRead += taken;
            if (m_chunkLeft == 0)
                m_state = State::ChunkEnd;
            break;
        }
        case State::ChunkEnd:
            if (m_buffer.size() < 2)
                return false;
            // A chunk's data must be followed by exactly one line end; anything else means the
            // sizes do not fit the data.
            if (m_buffer[0] != '\r' || m_buffer[1] != '\n') {
                fail(400, "Malformed chunk");
                return false;
            }
            m_buffer.remove(0, 2);
            m_state = State::ChunkSize;
            break;
        // Reads line by line up to the empty one that ends the message, so the next request starts
        // at the right byte.
        case State::Trailer: {
            const qsizetype end = m_buffer.indexOf("\r\n");
            if (end < 0) {
                if (m_buffer.size() > kHttpMaxHeadBytes)
                    fail(400, "Malformed chunk");
                return false;
            }
            m_buffer.remove(0, end + 2);
            if (end > 0)
                break;  // a trailer field: not kept
            // The 413 has been sent with "Connection: close", so the handler does not see this
            // request.
            if (m_overLimit) {
                close();
                return false;
            }
            finishRequest();
            return true;
        }
        default:
            return true;
        }
    }
}

void HttpConnection::finishRequest()
{
    // Set before the handler is called, because it may answer at once and respond() accepts a
    // reply only in this state.
    m_state = State::Waiting;
    m_request.remoteAddress = m_socket->peerAddress();
    m_handlers.request(*this, std::move(m_request));
}

void HttpConnection::respond(const HttpReply& reply)
{
    // A second reply to the same request, or one that comes after the connection began to close,
    // is dropped.
    if (m_state != State::Waiting)
        return;
    const bool close = !m_framing.keepAlive;
    QByteArray out = replyHead(reply, close);
    const bool withBody = !m_isHead && !reply.body.isEmpty();
    // A small body, up to and including 65536 bytes, joins the head in one write; a larger one is
    // written by itself, which saves copying it into out.
    if (withBody && reply.body.size() <= kHttpInlineBody) {
        out += reply.body;
        m_socket->write(out);
    } else {
        m_socket->write(out);
        if (withBody)
            m_socket->write(reply.body);
    }
    // out now rather than on the next turn of the event loop
    m_socket->flush();
    if (close) {
        this->close();
        return;
    }
    m_state = State::Head;
    // The time the handler took must not count as idle time of the client.
    m_lastActivity = m_clock.elapsed();
    // The next request may already be in m_buffer, and no readyRead would announce it.
    readSome();
}

// Announces the end of the connection, so the caller must go on to close it, at once or after the
// body is dropped.
void HttpConnection::writeFinalReply(int status, const QByteArray& body)
{
    m_socket->write(replyHead(HttpReply::json(status, body), true) + body);
    m_socket->flush();
}

void HttpConnection::refuse(int status, const QByteArray& body)
{
    writeFinalReply(status, body);
    if (m_framing.expectContinue) {
        // the client waits for our word before it sends the body: none comes
        close();
        return;
    }
    // The body is read and dropped before the connection closes: closing
    // with unread data would reset the connection and could lose the reply.
    m_discardLeft = m_framing.contentLength - qMin<qint64>(m_buffer.size(), m_framing.contentLength);
    // What it held of the body has been taken off m_discardLeft: of 1000 bytes with 300 in the
    // buffer, 700 are still to come.
    m_buffer.clear();
    m_state = State::Discard;
}

// For requests that are malformed or too slow: where the next one would start is not known, so the
// connection cannot be used again.
void HttpConnection::fail(int status, const QByteArray& message)
{
    writeFinalReply(status, httpErrorBody(message));
    close();
}

void HttpConnection::close()
{
    // Set first, so that a late respond() or bytes still arriving find the connection closing and
    // do nothing.
    m_state = State::Closing;
    m_buffer.clear();
    if (m_inTransaction) {
        m_socket->commitTransaction();
        m_inTransaction = false;
    }
    // Lets pending output go out before it disconnects. If some is left, the deadline set below
    // ends the wait for a peer that does not read.
    m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        armDeadline();
}

} // namespace backend
