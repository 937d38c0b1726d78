#pragma once

#include <QObject>

class QLocalServer;
class QLocalSocket;

// A read-only view of the program's windows for the end-to-end runs, which
// drive the program with real X input: on a local socket the runner names
// (QORIN_UI_PROBE_SOCKET), one JSON request per line, one JSON answer per line.
//   {"cmd":"widgets"}            the shown widgets: class, name, text, screen rectangle
//                                ("whole" when none of it is hidden);
//                                the shown cells of item views as entries of their view;
//                                "requests": the backend requests waiting for an answer
//   {"cmd":"grab","path":"..."}  a PNG of the screen as the X server shows it
// Off unless the variable is set; the socket is reachable by this user only.
class UiProbe : public QObject {
    Q_OBJECT
public:
    static constexpr const char* socketVariable = "QORIN_UI_PROBE_SOCKET";

    // Listens when the variable names a socket path; nullptr otherwise.
    static UiProbe* startFromEnvironment(QObject* parent);

private:
    explicit UiProbe(QObject* parent);
    bool listen(const QString& path);
    void serve(QLocalSocket* socket);
    QByteArray answer(const QByteArray& request) const;

    QLocalServer* m_server = nullptr;
};
