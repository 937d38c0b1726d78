/*
 * Answers HTTP requests on a loopback port from the event loop. Each accepted socket hands its
 * bytes to serve(), which gathers them until the header block is complete, records the path and
 * User-Agent, then sends a freshly painted tile or an empty 404 and closes. A process-wide
 * pointer, set through setShared(), gives other code the same instance.
 */
#include "support/local_tile_server.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

LocalTileServer*& sharedServer()
{
    static LocalTileServer* server = nullptr;
    return server;
}

QByteArray tilePng(const QString& label)
{
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(0xF2, 0xEF, 0xE9));
    QPainter p(&tile);
    p.setPen(QPen(Qt::white, 6));
    // Lines fall at 32, 96, 160 and 224, so the 64-pixel spacing carries on across neighbouring
    // tiles.
    for (int i = 32; i < 256; i += 64) {
        p.drawLine(i, 0, i, 256);
        p.drawLine(0, i, 256, i);
    }
    p.setPen(QColor(0xB0, 0xA8, 0x98));
    p.drawText(QRect(0, 0, 256, 256), Qt::AlignCenter, label);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return png;
}

} // namespace

LocalTileServer::LocalTileServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free one; baseUrl() reads it back.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

LocalTileServer::~LocalTileServer()
{
    // Another server's end must not clear the shared one.
    if (sharedServer() == this)
        sharedServer() = nullptr;
}

QString LocalTileServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()); }

LocalTileServer* LocalTileServer::shared() { return sharedServer(); }
void LocalTileServer::setShared(LocalTileServer* server) { sharedServer() = server; }

void LocalTileServer::serve(QTcpSocket* socket)
{
    // A request may arrive in pieces; the socket's property keeps what came before.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    if (!request.contains("\r\n\r\n")) {
        socket->setProperty("request", request);
        return;
    }
    socket->setProperty("request", QByteArray());
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    // "GET /3/4/5.png HTTP/1.1" gives "/3/4/5.png" as item 1; a line without one gives an empty
    // path, hence a 404.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    const QString path = QString::fromLatin1(first.value(1));
    for (const QByteArray& line : lines)
        if (line.toLower().startsWith("user-agent:"))
            m_userAgent = line.mid(11).trimmed();
    m_paths.append(path);
    static const QRegularExpression tilePath(QStringLiteral("^/(\\d+)/(\\d+)/(\\d+)\\.png$"));
    const QRegularExpressionMatch m = tilePath.match(path);
    QByteArray reply;
    if (m.hasMatch()) {
        const QByteArray png = tilePng(QStringLiteral("%1/%2/%3").arg(m.captured(1), m.captured(2), m.captured(3)));
        reply = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(png.size()) +
                "\r\nConnection: close\r\n\r\n" + png;
    } else {
        reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    socket->write(reply);
    // Qt sends the pending bytes before closing, and the disconnected signal then deletes the
    // socket.
    socket->disconnectFromHost();
}
