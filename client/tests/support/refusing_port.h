#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpSocket>

namespace test {

// A local port that refuses every connection while this lives: bound but never
// listened on. A port merely let go of could be taken meanwhile by another
// test's server, which would answer.
class RefusingPort {
public:
    RefusingPort() { m_socket.bind(QHostAddress::LocalHost, 0); }
    bool isHeld() const { return m_socket.localPort() != 0; }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_socket.localPort()).arg(path);
    }

private:
    QTcpSocket m_socket;
};

} // namespace test
