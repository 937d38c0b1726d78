#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

// Links into the program (the QR link of an elevator). On Linux a link
// reaches the program as a command-line argument: the link it was started
// with, or, when the program already runs, one that a second start hands to
// the running one through a local socket and then exits.
//
// The socket accepts connections of the same user only. A message is one link
// of at most kMaxLinkLength bytes of UTF-8 followed by a line feed; anything
// else (too long, not UTF-8, control characters, no scheme, a second line, a
// connection that says nothing for kReadTimeoutMs) is refused and reported as
// an error, never as a link.
class DeepLinkSource : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLinkLength = 2048;
    static constexpr int kReadTimeoutMs = 5000;
    static constexpr int kMaxPendingConnections = 8;

    explicit DeepLinkSource(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~DeepLinkSource() override;

    // One name per user of the machine.
    static QString defaultServerName();

    // The first command-line argument (after the program's name, flags
    // excluded) that is an acceptable link.
    static std::optional<QString> linkFromArguments(const QStringList& arguments);
    // Text that may be handed on as a link: an absolute URL of printable
    // characters, at most kMaxLinkLength bytes.
    static bool isAcceptableLink(const QString& text);

    // Hands the link to the running program; true when it took it.
    static bool sendToRunningInstance(const QString& serverName, const QString& link, int timeoutMs = 2000);

    void setInitialLink(std::optional<QString> link) { m_initialLink = std::move(link); }
    // The link the program was started with, if any.
    const std::optional<QString>& initialLink() const { return m_initialLink; }

    // Starts listening for links of later starts; false when a running
    // program holds the name (a socket left by an ended one is replaced).
    bool listen();
    bool isListening() const;
    const QString& serverName() const { return m_serverName; }
    // How long a connection may stay silent (tests shorten it).
    void setReadTimeout(int milliseconds) { m_readTimeoutMs = milliseconds; }

signals:
    void linkReceived(const QString& link);
    void linkError(const QString& error);

private:
    void acceptConnections();
    void readFrom(QLocalSocket* socket);
    void refuse(QLocalSocket* socket, const QString& reason);

    QString m_serverName;
    std::optional<QString> m_initialLink;
    QLocalServer* m_server = nullptr;
    QHash<QLocalSocket*, QByteArray> m_buffers;
    int m_readTimeoutMs = kReadTimeoutMs;
};
