/*
 * Relays connections between the program and the backend, one Exchange for each, sending request
 * bytes on at once and cutting the backend's stream into complete answers. fromProgram notes what
 * was asked, fromBackend pairs each answer with the oldest open request, and deliver writes the
 * ready ones in order. Held answers stay in their exchange's queue, while m_heldOrder says which
 * exchange is released or broken next. drop frees an exchange, so its pointer is dead afterwards.
 */
#include "support/held_replies.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>

namespace test {

namespace {

// The value of a header in a head, lower-cased name; empty when absent.
QByteArray headerValue(const QByteArray& head, const QByteArray& name)
{
    for (const QByteArray& line : head.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// How a message's body follows its head.
struct Body {
    enum class Kind { none, length, chunked, untilClose } kind = Kind::none;
    qint64 length = 0;
};

// Chunked is tested first because it overrides Content-Length. A length of 0, or one that doesn't
// parse, means no body. With neither header a request has no body, while an answer may run until
// the backend closes.
Body bodyOf(const QByteArray& head, bool mayRunUntilClose)
{
    if (headerValue(head, "transfer-encoding").toLower().contains("chunked"))
        return {Body::Kind::chunked, 0};
    const QByteArray length = headerValue(head, "content-length");
    if (!length.isEmpty()) {
        const qint64 n = length.toLongLong();
        return n > 0 ? Body{Body::Kind::length, n} : Body{};
    }
    return mayRunUntilClose ? Body{Body::Kind::untilClose, 0} : Body{};
}

// The end of a chunked body that starts at `from`, or -1 while incomplete.
qsizetype chunkedEnd(const QByteArray& buffer, qsizetype from)
{
    // For "5\r\nhello\r\n0\r\n\r\n" from 0, the size line ends at 1 and the data starts at 3.
    // Adding 5 bytes and their line break leads to 10, where the size 0 is read. The empty line at
    // 13 then ends the body, and 15 is returned.
    qsizetype at = from;
    while (true) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", at);
        if (lineEnd < 0)
            return -1;
        bool ok = false;
        const qint64 size = buffer.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return -1;
        at = lineEnd + 2;
        if (size == 0) {
            // trailer lines up to an empty one
            while (true) {
                const qsizetype end = buffer.indexOf("\r\n", at);
                if (end < 0)
                    return -1;
                if (end == at)
                    return end + 2;
                at = end + 2;
            }
        }
        if (buffer.size() < at + size + 2)
            return -1;
        at += size + 2;
    }
}

} // namespace

// One connection of the program paired with its own connection to the backend. The two buffers
// keep bytes that are not parsed yet; once tunnel is set, bytes are passed on without being
// parsed, counted or held.
struct HeldReplies::Exchange {
    struct Answer {
        QByteArray bytes;
        QString request;
        bool held = false;
    };
    QTcpSocket* program = nullptr;
    QTcpSocket* backend = nullptr;
    QByteArray toBackend;  // written once the backend connection stands
    QByteArray requestBuffer;
    qint64 requestBodyLeft = 0;
    bool requestChunked = false;
    QByteArray answerBuffer;
    QList<QByteArray> asked;  // "METHOD /path" of each request waiting for its answer
    QList<Answer> answers;    // complete answers not yet handed to the program
    bool tunnel = false;
    bool backendClosed = false;
};

HeldReplies::HeldReplies(const QString& backendUrl, QObject* parent) : QObject(parent), m_backend(backendUrl)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HeldReplies::accept);
    // Port 0 lets the system pick a free port, which url() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
}

HeldReplies::~HeldReplies()
{
    // abort() can emit disconnected, whose handler would call drop and erase from m_exchanges
    // during this loop, so the signals are cut first.
    for (const auto& e : m_exchanges) {
        e->program->disconnect(this);
        e->backend->disconnect(this);
        e->program->abort();
        e->backend->abort();
    }
}

QString HeldReplies::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

void HeldReplies::hold() { m_holding = true; }

void HeldReplies::releaseAll()
{
    m_holding = false;
    m_heldOnly.clear();
    m_heldOrder.clear();
    std::vector<Exchange*> all;
    for (const auto& e : m_exchanges)
        all.push_back(e.get());
    for (Exchange* e : all) {
        for (Exchange::Answer& a : e->answers)
            a.held = false;
        deliver(e);
    }
}

bool HeldReplies::releaseOne()
{
    // An exchange is listed once for each answer it holds. With two held, this call frees the
    // first and leaves an entry for the second.
    while (!m_heldOrder.isEmpty()) {
        Exchange* e = m_heldOrder.takeFirst();
        for (Exchange::Answer& a : e->answers)
            if (a.held) {
                a.held = false;
                deliver(e);
                return true;
            }
    }
    return false;
}

bool HeldReplies::loseOne()
{
    while (!m_heldOrder.isEmpty()) {
        Exchange* e = m_heldOrder.takeFirst();
        if (std::none_of(e->answers.cbegin(), e->answers.cend(), [](const Exchange::Answer& a) { return a.held; }))
            continue;
        // the program hears its connection reset, with no answer on it
        e->program->disconnect(this);
        e->program->abort();
        // Everything else queued on this connection is lost with it, and drop also takes out its
        // remaining entries in m_heldOrder.
        drop(e);
        return true;
    }
    return false;
}

int HeldReplies::heldCount() const
{
    int n = 0;
    for (const auto& e : m_exchanges)
        n += int(std::count_if(e->answers.cbegin(), e->answers.cend(), [](const Exchange::Answer& a) { return a.held; }));
    return n;
}

int HeldReplies::inFlight() const
{
    // A request counts in asked until its answer is complete, then in answers until that is
    // written, so held answers are still in flight.
    int n = 0;
    for (const auto& e : m_exchanges)
        n += int(e->asked.size() + e->answers.size());
    return n;
}

QStringList HeldReplies::heldRequests() const
{
    QStringList list;
    for (const Exchange* e : m_heldOrder)
        for (const Exchange::Answer& a : e->answers)
            if (a.held && !list.contains(a.request))
                list.append(a.request);
    return list;
}

void HeldReplies::accept()
{
    while (QTcpSocket* program = m_server.nextPendingConnection()) {
        auto exchange = std::make_unique<Exchange>();
        // The handlers below keep this raw pointer. The exchange is on the heap, so its address
        // stays the same when m_exchanges grows.
        Exchange* e = exchange.get();
        e->program = program;
        program->setParent(this);
        e->backend = new QTcpSocket(this);
        m_exchanges.push_back(std::move(exchange));
        connect(program, &QTcpSocket::readyRead, this, [this, e] { fromProgram(e); });
        connect(program, &QTcpSocket::disconnected, this, [this, e] { drop(e); });
        connect(e->backend, &QTcpSocket::connected, this, [e] {
            e->backend->write(e->toBackend);
            e->toBackend.clear();
        });
        connect(e->backend, &QTcpSocket::readyRead, this, [this, e] { fromBackend(e); });
        connect(e->backend, &QTcpSocket::disconnected, this, [this, e] {
            e->backendClosed = true;
            fromBackend(e);
            deliver(e);
        });
        e->backend->connectToHost(m_backend.host(), quint16(m_backend.port()));
        // Bytes that came in before readyRead was connected may raise no further signal, so they
        // are read now.
        if (program->bytesAvailable() > 0)
            fromProgram(e);
    }
}

void HeldReplies::fromProgram(Exchange* e)
{
    const QByteArray bytes = e->program->readAll();
    if (e->backend->state() == QAbstractSocket::ConnectedState)
        e->backend->write(bytes);
    else
        e->toBackend += bytes;
    if (e->tunnel)
        return;
    e->requestBuffer += bytes;
    // Count the requests and note what each asked; the bytes already went on.
    while (!e->requestBuffer.isEmpty()) {
        // A body can arrive in pieces: with a Content-Length of 10 and 4 bytes here, 6 remain to
        // be skipped in the next read.
        if (e->requestBodyLeft > 0) {
            const qint64 n = std::min<qint64>(e->requestBodyLeft, e->requestBuffer.size());
            e->requestBuffer.remove(0, n);
            e->requestBodyLeft -= n;
            continue;
        }
        if (e->requestChunked) {
            const qsizetype end = chunkedEnd(e->requestBuffer, 0);
            if (end < 0)
                return;
            e->requestBuffer.remove(0, end);
            e->requestChunked = false;
            continue;
        }
        const qsizetype headEnd = e->requestBuffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = e->requestBuffer.left(headEnd);
        e->requestBuffer.remove(0, headEnd + 4);
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        const QByteArray method = requestLine.value(0);
        // The query is cut off, so GET /rest/v1/issues?select=id is noted as GET /rest/v1/issues,
        // the form that hold and lose requests are compared with.
        const QByteArray path = requestLine.value(1).split('?').first();
        if (headerValue(head, "upgrade").toLower() == "websocket") {
            e->tunnel = true;  // the realtime socket: no answers to hold
            e->requestBuffer.clear();
            return;
        }
        const Body body = bodyOf(head, false);
        e->requestBodyLeft = body.kind == Body::Kind::length ? body.length : 0;
        e->requestChunked = body.kind == Body::Kind::chunked;
        const QString request = QString::fromUtf8(method + ' ' + path);
        e->asked.append(method + ' ' + path);
        ++m_requests;
        m_seen.append(request);
        emit requestPassed(request);
    }
}

void HeldReplies::fromBackend(Exchange* e)
{
    const QByteArray bytes = e->backend->readAll();
    if (e->tunnel) {
        e->program->write(bytes);
        return;
    }
    e->answerBuffer += bytes;
    // One read may bring part of an answer or several at once. Each pass cuts off one complete
    // answer; an incomplete one stays buffered and is parsed from its head again when more
    // arrives.
    while (!e->answerBuffer.isEmpty()) {
        const qsizetype headEnd = e->answerBuffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = e->answerBuffer.left(headEnd);
        const int status = head.mid(head.indexOf(' ') + 1, 3).toInt();
        const QByteArray asked = e->asked.value(0);
        if (status == 101) {
            // switched protocols: the rest is the socket's own
            e->tunnel = true;
            e->program->write(e->answerBuffer);
            e->answerBuffer.clear();
            e->asked.clear();
            return;
        }
        qsizetype end = headEnd + 4;
        // These answers end with their head whatever the headers say. A HEAD answer may give the
        // length of a body that never comes, and waiting for it would stall the connection.
        const bool noBody = asked.startsWith("HEAD ") || status == 204 || status == 304 || (status >= 100 && status < 200);
        if (!noBody) {
            const Body body = bodyOf(head, true);
            switch (body.kind) {
            case Body::Kind::none:
                break;
            case Body::Kind::length:
                if (e->answerBuffer.size() < end + body.length)
                    return;
                end += body.length;
                break;
            case Body::Kind::chunked:
                end = chunkedEnd(e->answerBuffer, end);
                if (end < 0)
                    return;
                break;
            case Body::Kind::untilClose:
                // Without a length only the close marks the end, so the disconnected handler sets
                // backendClosed before it calls this method again.
                if (!e->backendClosed)
                    return;
                end = e->answerBuffer.size();
                break;
            }
        }
        const QString request = QString::fromUtf8(asked);
        // Losing is tested before holding, so an answer marked as lost is never queued and never
        // shows in heldCount.
        if (m_lost.value(request) > 0) {
            // the work is done, the answer goes nowhere
            m_lost[request] -= 1;
            e->program->disconnect(this);
            e->program->abort();
            drop(e);
            return;
        }
        // neverHold exempts a request from hold(), but not from holdAnswersTo, which wins when
        // both name the same request.
        Exchange::Answer answer{e->answerBuffer.left(end), request,
                                (m_holding && !m_neverHeld.contains(request)) || m_heldOnly.contains(request)};
        e->answerBuffer.remove(0, end);
        // An interim 1xx answer leaves the request open, since its final answer is still to come.
        if (status >= 200 && !e->asked.isEmpty())
            e->asked.removeFirst();
        const bool held = answer.held;
        e->answers.append(std::move(answer));
        if (held) {
            m_heldOrder.append(e);
            emit answerHeld();
        } else {
            deliver(e);
        }
    }
}

void HeldReplies::deliver(Exchange* e)
{
    // Stops at the first held answer, because answers on one connection must keep the order of
    // their requests. With free, held, free in the queue, one is written and the last waits behind
    // the held one.
    while (!e->answers.isEmpty() && !e->answers.first().held) {
        e->program->write(e->answers.first().bytes);
        e->answers.removeFirst();
        ++m_answers;
    }
    // closing later: the program side's end drops this exchange
    if (e->answers.isEmpty() && e->backendClosed)
        QMetaObject::invokeMethod(e->program, &QTcpSocket::disconnectFromHost, Qt::QueuedConnection);
}

void HeldReplies::drop(Exchange* e)
{
    // The signals are cut before abort() so that its disconnected can't lead back here. The
    // sockets go by deleteLater because this can run inside one of their own signals.
    m_heldOrder.removeAll(e);
    e->program->disconnect(this);
    e->backend->disconnect(this);
    e->backend->abort();
    e->program->deleteLater();
    e->backend->deleteLater();
    std::erase_if(m_exchanges, [e](const std::unique_ptr<Exchange>& x) { return x.get() == e; });
}

} // namespace test
