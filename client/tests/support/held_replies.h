#pragma once

// A delaying step in front of the local backend: an HTTP proxy on 127.0.0.1
// that passes every request on at once (the backend does its work) and,
// while it holds, keeps each answer back until the test lets it go. The
// program points at url() instead of the backend; WebSocket upgrades (the
// realtime service) pass through untouched.
//
//   HeldReplies held(server.baseUrl());
//   held.hold();                      // answers wait from now on
//   ... open a screen, wait for held.heldCount() > 0 ...
//   held.releaseOne();                // the oldest answer reaches the program
//   held.releaseAll();                // all of them, and no more holding
//   held.loseOne();                   // the oldest is lost: the connection breaks
//
// Requests and answers are counted, so a test can wait for "the screen asked
// again" or "every answer has reached the program".

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <memory>
#include <vector>

class QTcpSocket;

namespace test {

class HeldReplies : public QObject {
    Q_OBJECT
public:
    explicit HeldReplies(const QString& backendUrl, QObject* parent = nullptr);
    ~HeldReplies() override;

    // http://127.0.0.1:<port>, for the program's environment.
    QString url() const;

    // From now on every answer waits for a release.
    void hold();
    // Every held answer goes out, and answers pass at once again.
    void releaseAll();
    // The oldest held answer goes out; false when none is held.
    bool releaseOne();
    // The oldest held answer never reaches the program: its connection breaks
    // (the backend did the work, the answer is lost); false when none is held.
    bool loseOne();
    // The next `times` answers to this request ("POST /functions/v1/issue-operations")
    // are lost, while the others pass.
    void loseAnswersTo(const QString& request, int times = 1) { m_lost[request] += times; }
    // Answers to this request are held until releaseAll, while the others pass.
    void holdAnswersTo(const QString& request) { m_heldOnly.append(request); }
    bool holding() const { return m_holding; }
    // Answers to this request ("GET /rest/v1/issues") always pass: reads the
    // program makes on its own (a live list following the table) and not
    // for the work a test holds.
    void neverHold(const QString& request) { m_neverHeld.append(request); }

    int heldCount() const;
    // Requests passed on so far (WebSocket upgrades not counted).
    int requestCount() const { return m_requests; }
    // Answers handed to the program so far.
    int answerCount() const { return m_answers; }
    // Requests whose answer has not reached the program yet.
    int inFlight() const;
    // "POST /functions/v1/issue-operations" of each request passed on since
    // the last clear, in order; for waits on a kind of request and failure texts.
    const QStringList& seen() const { return m_seen; }
    void clearSeen() { m_seen.clear(); }
    // The held answers' requests, oldest first.
    QStringList heldRequests() const;

signals:
    void requestPassed(const QString& request);
    void answerHeld();

private:
    struct Exchange;
    void accept();
    void fromProgram(Exchange* exchange);
    void fromBackend(Exchange* exchange);
    void deliver(Exchange* exchange);
    void drop(Exchange* exchange);

    QTcpServer m_server;
    QUrl m_backend;
    std::vector<std::unique_ptr<Exchange>> m_exchanges;
    // held answers in the order they came: the exchange and how many of its
    // queued answers are held
    QList<Exchange*> m_heldOrder;
    bool m_holding = false;
    int m_requests = 0;
    int m_answers = 0;
    QStringList m_seen;
    QStringList m_neverHeld;
    QHash<QString, int> m_lost;
    QStringList m_heldOnly;
};

} // namespace test
