#pragma once

#include "db/account_memo.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace backend {

// A failure reported by PostgreSQL (or by the connection), with the server's
// SQLSTATE and texts so callers can map it to a reply.
struct PgError {
    QByteArray sqlState;
    QString message;
    QString detail;
    QString hint;
};

class DbError : public std::runtime_error {
public:
    explicit DbError(PgError error);
    const PgError& error() const { return m_error; }

private:
    PgError m_error;
};

// A bound parameter: text form, or NULL when empty.
using PgParam = std::optional<QByteArray>;
using PgParams = QList<PgParam>;

class PgResult {
public:
    PgResult() = default;
    explicit PgResult(PGresult* result);

    bool isNull() const { return !m_result; }
    int rows() const;
    int columns() const;
    bool isNull(int row, int column) const;
    QByteArray value(int row, int column) const;
    // The value's bytes in place, valid while the result lives ("" for NULL).
    QByteArrayView view(int row, int column) const;
    int length(int row, int column) const;
    // The value in place and whether it is NULL, in fewer look-ups than
    // isNull() and view() (the row writer asks this of every value).
    QByteArrayView cell(int row, int column, bool* null) const;
    QString text(int row, int column) const;
    // Value of the first column of the first row; empty when there is none.
    QByteArray scalar() const;
    qint64 affectedRows() const;

private:
    std::shared_ptr<PGresult> m_result;
};

struct PgStatement {
    QByteArray sql;
    PgParams params;
};

// One libpq connection. Values always travel as bound parameters
// (extended protocol), never spliced into the statement text. Queries and
// data changes are prepared once per connection and run by name afterwards.
class PgConnection {
public:
    explicit PgConnection(QByteArray conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Connects (or reconnects a connection that broke, or that the server
    // ended while it was idle, as a restart of the database does); throws DbError.
    void ensureConnected();
    bool isConnected() const;
    // A session was tried and is down: it failed to open, or broke.
    bool isBroken() const;
    // The session writes dates and times in ISO form (DateStyle ISO).
    bool writesIsoDates() const;

    // Runs one statement; throws DbError on failure.
    PgResult exec(const QByteArray& sql, const PgParams& params = {});
    // Runs a statement without parameters through the simple protocol
    // (several statements separated by ';' are allowed).
    void execScript(const QByteArray& sql);
    // Sends the statements in one round trip and returns their results; the
    // first failure throws DbError (later statements are skipped by the server).
    std::vector<PgResult> pipeline(const std::vector<PgStatement>& statements);

    // Rolls back a transaction left open (after a failure).
    void resetTransaction();

    // Makes every connection of the process drop its prepared statements
    // before its next statement (after the schema changed).
    static void forgetPreparedStatements();
    // Changes whenever forgetPreparedStatements() is called (for caches of catalogue facts).
    static quint64 preparedGenerationNow();
    int preparedCount() const { return int(m_prepared.size()); }

    // What this session's account checks found (caller_session.h).
    AccountMemo& accounts() { return m_accounts; }

private:
    // The server ended the session since its last statement (found and read now).
    bool endedWhileIdle();
    [[noreturn]] void throwConnectionError(const char* what);
    PgError errorOf(const PGresult* result) const;
    // The name the statement is prepared under, or empty when it is run unprepared.
    QByteArray preparedName(const QByteArray& sql) const;
    QByteArray newStatementName();
    void dropPreparedIfStale();
    void deallocateAll();
    std::vector<PgResult> runPipeline(const std::vector<PgStatement>& statements);

    QByteArray m_conninfo;
    PGconn* m_conn = nullptr;
    bool m_dropped = false;  // closed here after its socket failed mid-pipeline
    QHash<QByteArray, QByteArray> m_prepared;  // statement text -> name
    quint64 m_nextName = 0;
    quint64 m_generation = 0;
    AccountMemo m_accounts;
};

// BEGIN on construction, ROLLBACK on destruction unless committed.
class PgTransaction {
public:
    explicit PgTransaction(PgConnection& connection);
    ~PgTransaction();
    void commit();

private:
    PgConnection& m_connection;
    bool m_done = false;
};

// Standard quoting of an identifier that has already been checked against the catalogue.
QByteArray quoteIdentifier(const QString& name);

} // namespace backend
