#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;

// A raster tile server on 127.0.0.1 for the tests: every "/{z}/{x}/{y}.png"
// is a 256-pixel PNG of pale streets with its own numbers, so the maps draw
// tiles without the network. The test main points the maps at one.
class LocalTileServer : public QObject {
    Q_OBJECT
public:
    explicit LocalTileServer(QObject* parent = nullptr);
    ~LocalTileServer() override;

    // "http://127.0.0.1:<port>", the maps' tile host setting.
    QString baseUrl() const;
    // The paths asked so far and the User-Agent of the last request.
    const QList<QString>& paths() const { return m_paths; }
    QByteArray lastUserAgent() const { return m_userAgent; }

    static LocalTileServer* shared();
    static void setShared(LocalTileServer* server);

private:
    void serve(class QTcpSocket* socket);

    QTcpServer* m_server = nullptr;
    QList<QString> m_paths;
    QByteArray m_userAgent;
};
