/*
 * Hands a link from a second start of the program to the running one over a local socket, and
 * picks links out of the command line. The sending side writes one line and waits for "ok"; the
 * listening side collects bytes per connection until the line is complete, then takes or refuses
 * it. Both sides apply the same link check. An entry in m_buffers means that a connection is still
 * undecided, and taking or refusing the link removes it, so late data and the read timeout then do
 * nothing.
 */
#include "app/deep_link_source.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace {

// Tries USER, then LOGNAME, and falls back to "user" when nothing usable is left. Other characters
// are dropped, not replaced: "dev.01" becomes "dev01".
QString deepLinkUserName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    // Only characters that are safe in a socket name.
    QString safe;
    for (const QChar c : user)
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-'))
            safe.append(c);
    return safe.isEmpty() ? QStringLiteral("user") : safe;
}

} // namespace

DeepLinkSource::DeepLinkSource(QString serverName, QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
}

DeepLinkSource::~DeepLinkSource() = default;

QString DeepLinkSource::defaultServerName()
{
    return QStringLiteral("qorin-asansor-links-") + deepLinkUserName();
}

bool DeepLinkSource::isAcceptableLink(const QString& text)
{
    // The limit counts UTF-8 bytes, not characters: 1100 letters "ü" take 2200 bytes and are
    // refused.
    if (text.isEmpty() || text.toUtf8().size() > kMaxLinkLength)
        return false;
    // This also rules out a line feed inside the link, which would end the message early on the
    // socket.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.isSpace())
            return false;
    const QUrl url(text, QUrl::StrictMode);
    // A relative reference such as "elevator/12" parses as a valid URL but has no scheme, so it is
    // refused.
    return url.isValid() && !url.scheme().isEmpty();
}

std::optional<QString> DeepLinkSource::linkFromArguments(const QStringList& arguments)
{
    // An unsuitable argument doesn't end the search, so the plain value after a flag is passed
    // over and a later link is still found.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        if (isAcceptableLink(argument))
            return argument;
    }
    return std::nullopt;
}

// Connecting, writing and waiting for the answer each get the full timeout, so with 2000 ms the
// call can block for about 6 seconds.
bool DeepLinkSource::sendToRunningInstance(const QString& serverName, const QString& link, int timeoutMs)
{
    if (!isAcceptableLink(link))
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(link.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running program answers "ok" once it has taken the link.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    const bool taken = socket.readLine().trimmed() == "ok";
    socket.disconnectFromServer();
    return taken;
}

bool DeepLinkSource::listen()
{
    // Without this check a repeated call would reach this object's own server through the probe
    // below and report the name as taken.
    if (isListening())
        return true;
    // A running program answers on the name: it keeps it.
    {
        // The probe has to come before removeServer, which would delete the socket of a running
        // program as well as a stale one.
        QLocalSocket probe;
        probe.connectToServer(m_serverName);
        if (probe.waitForConnected(500)) {
            probe.abort();
            return false;
        }
    }
    // The server is kept when listening fails, so a retry reuses it and doesn't connect the signal
    // a second time.
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        m_server->setMaxPendingConnections(kMaxPendingConnections);
        connect(m_server, &QLocalServer::newConnection, this, &DeepLinkSource::acceptConnections);
    }
    // A socket left by a program that ended.
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

bool DeepLinkSource::isListening() const
{
    return m_server && m_server->isListening();
}

void DeepLinkSource::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Only undecided connections count: with eight of them open, the ninth is dropped without
        // a linkError.
        if (m_buffers.size() >= kMaxPendingConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // The time runs from acceptance and isn't extended by partial data. With the socket as
        // context, the timer is dropped if the socket is deleted first.
        QTimer::singleShot(m_readTimeoutMs, socket, [this, socket] {
            if (m_buffers.contains(socket))
                refuse(socket, QStringLiteral("no link within %1 ms").arg(m_readTimeoutMs));
        });
    }
}

void DeepLinkSource::readFrom(QLocalSocket* socket)
{
    if (!m_buffers.contains(socket))
        return;
    QByteArray& buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    const qsizetype end = buffer.indexOf('\n');
    // The line may arrive in pieces, so an incomplete one waits for more data. Exactly 2048 bytes
    // may still be waiting for their line feed; 2049 without one are too many.
    if (end < 0) {
        if (buffer.size() > kMaxLinkLength)
            refuse(socket, QStringLiteral("link longer than %1 bytes").arg(kMaxLinkLength));
        return;
    }
    // For "a:b" and a line feed, end is 3 and the size 4, which passes; one more byte after the
    // line feed is refused.
    if (end + 1 != buffer.size()) {
        refuse(socket, QStringLiteral("more than one line"));
        return;
    }
    const QByteArray bytes = buffer.left(end);
    // Stateless makes a character cut off at the end count as an error. The decoding happens on
    // conversion to QString, so hasError() is meaningful only after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString link = decoder.decode(bytes);
    if (decoder.hasError()) {
        refuse(socket, QStringLiteral("not UTF-8 text"));
        return;
    }
    if (!isAcceptableLink(link)) {
        refuse(socket, QStringLiteral("not a link"));
        return;
    }
    // The entry goes first so that the timeout finds nothing to refuse. The signal comes last,
    // after the answer is flushed, so slow receivers don't hold up the sender.
    m_buffers.remove(socket);
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    emit linkReceived(link);
}

void DeepLinkSource::refuse(QLocalSocket* socket, const QString& reason)
{
    // Removed before abort(), which can trigger the disconnected handler. deleteLater() is needed
    // because this can run inside one of the socket's own signals.
    m_buffers.remove(socket);
    socket->abort();
    socket->deleteLater();
    emit linkError(QStringLiteral("Refused a link from another start of the program: ") + reason);
}
