/*
 * Keeps one libpq connection LISTENing on a channel and passes what arrives on as notified
 * signals. start() lets a failed first connection reach its caller. After a later loss,
 * readNotifications drops the connection and arms m_retry, whose handler tries until it succeeds.
 * Both ways open through connectAndListen, which first closes what was there.
 */
#include "realtime/change_listener.h"

#include "db/pg.h"

#include <QSocketNotifier>

#include <libpq-fe.h>

namespace backend::realtime {

ChangeListener::ChangeListener(QByteArray conninfo, QByteArray channel, QObject* parent)
    : QObject(parent), m_conninfo(std::move(conninfo)), m_channel(std::move(channel))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(1000);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        // An exception must not escape into the event loop, so it is caught and logged here. The
        // timer is single-shot and has to be armed again for the next try.
        try {
            connectAndListen();
        } catch (const DbError& e) {
            qWarning("realtime: cannot listen for changes: %s", e.what());
            m_retry.start();
        }
    });
}

ChangeListener::~ChangeListener() { dropConnection(); }

void ChangeListener::start() { connectAndListen(); }

bool ChangeListener::isListening() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

void ChangeListener::connectAndListen()
{
    dropConnection();
    m_conn = PQconnectdb(m_conninfo.constData());
    // Reads the error text before dropping the connection, since PQfinish frees it. It does not
    // return, so the code after each check can count on a usable connection.
    auto fail = [this](const QString& what) {
        PgError error;
        error.sqlState = "08006";
        error.message = what + QStringLiteral(": ") + QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        dropConnection();
        throw DbError(error);
    };
    if (PQstatus(m_conn) != CONNECTION_OK)
        fail(QStringLiteral("connect"));
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
    // Quoting keeps the channel name's case and special characters, as LISTEN takes an identifier
    // and no parameters.
    char* quoted = PQescapeIdentifier(m_conn, m_channel.constData(), size_t(m_channel.size()));
    if (!quoted)
        fail(QStringLiteral("listen"));
    const QByteArray sql = QByteArray("LISTEN ") + quoted;
    PQfreemem(quoted);
    PGresult* result = PQexec(m_conn, sql.constData());
    const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    if (result)
        PQclear(result);
    if (!ok || PQsetnonblocking(m_conn, 1) != 0)
        fail(QStringLiteral("listen"));
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_conn), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ChangeListener::readNotifications);
}

void ChangeListener::readNotifications()
{
    if (!m_conn)
        return;
    if (!PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK) {
        qWarning("realtime: the change listener lost its connection; listening again in a second");
        dropConnection();
        m_retry.start();
        return;
    }
    QList<QByteArray> payloads;
    // PQnotifies only hands out what PQconsumeInput has already read, so the loop ends without
    // waiting.
    while (PGnotify* n = PQnotifies(m_conn)) {
        payloads.append(QByteArray(n->extra));
        PQfreemem(n);
    }
    if (!payloads.isEmpty())
        emit notified(payloads);
}

void ChangeListener::dropConnection()
{
    // The notifier watches the connection's socket and must go before PQfinish closes it.
    m_notifier.reset();
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

} // namespace backend::realtime
