#include "db/pg.h"

#include <libpq-fe.h>

#include <atomic>
#include <cerrno>

#include <sys/socket.h>

namespace backend {

namespace {
std::atomic<quint64> preparedGeneration{0};
// Enough for every shape of request a program sends; past it the cache starts over.
constexpr int kMaxPrepared = 512;
} // namespace

DbError::DbError(PgError error)
    : std::runtime_error(error.message.toStdString()), m_error(std::move(error))
{
}

PgResult::PgResult(PGresult* result) : m_result(result, PQclear) {}

int PgResult::rows() const { return m_result ? PQntuples(m_result.get()) : 0; }
int PgResult::columns() const { return m_result ? PQnfields(m_result.get()) : 0; }

bool PgResult::isNull(int row, int column) const
{
    return !m_result || PQgetisnull(m_result.get(), row, column);
}

QByteArray PgResult::value(int row, int column) const
{
    if (isNull(row, column))
        return {};
    return QByteArray(PQgetvalue(m_result.get(), row, column), PQgetlength(m_result.get(), row, column));
}

QByteArrayView PgResult::view(int row, int column) const
{
    if (isNull(row, column))
        return {};
    return QByteArrayView(PQgetvalue(m_result.get(), row, column), PQgetlength(m_result.get(), row, column));
}

int PgResult::length(int row, int column) const { return m_result ? PQgetlength(m_result.get(), row, column) : 0; }

QByteArrayView PgResult::cell(int row, int column, bool* null) const
{
    if (!m_result) {
        *null = true;
        return {};
    }
    const int n = PQgetlength(m_result.get(), row, column);
    // only an empty value can be NULL
    *null = n == 0 && PQgetisnull(m_result.get(), row, column);
    if (*null)
        return {};
    return QByteArrayView(PQgetvalue(m_result.get(), row, column), n);
}

QString PgResult::text(int row, int column) const { return QString::fromUtf8(value(row, column)); }

QByteArray PgResult::scalar() const
{
    if (rows() < 1 || columns() < 1)
        return {};
    return value(0, 0);
}

qint64 PgResult::affectedRows() const
{
    if (!m_result)
        return 0;
    return QByteArray(PQcmdTuples(m_result.get())).toLongLong();
}

PgConnection::PgConnection(QByteArray conninfo) : m_conninfo(std::move(conninfo)) {}

PgConnection::~PgConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

bool PgConnection::isConnected() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

bool PgConnection::isBroken() const { return m_dropped || (m_conn && PQstatus(m_conn) != CONNECTION_OK); }

bool PgConnection::writesIsoDates() const
{
    // reported by the server whenever it changes
    const char* style = m_conn ? PQparameterStatus(m_conn, "DateStyle") : nullptr;
    return style && qstrncmp(style, "ISO", 3) == 0;
}

bool PgConnection::endedWhileIdle()
{
    // Between statements nothing is due from the server: what came is its
    // notice that it ended the session (a shutdown or restart) and the close.
    // One peek costs a system call; reading it through libpq marks the
    // session broken.
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return false;
    char byte;
    if (::recv(PQsocket(m_conn), &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return false;
    for (int read = 0; read < 4 && PQstatus(m_conn) == CONNECTION_OK; ++read) {
        if (!PQconsumeInput(m_conn))
            break;
        if (::recv(PQsocket(m_conn), &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
    }
    return PQstatus(m_conn) != CONNECTION_OK;
}

void PgConnection::ensureConnected()
{
    if (isConnected() && !endedWhileIdle())
        return;
    m_prepared.clear();  // a new session knows none of them
    m_accounts.clear();
    if (m_conn) {
        // a fresh session, set up as the first one was
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_conn = PQconnectdb(m_conninfo.constData());
    m_dropped = false;
    if (PQstatus(m_conn) != CONNECTION_OK)
        throwConnectionError("connect");
    PQsetClientEncoding(m_conn, "UTF8");
    // server notices ("already exists, skipping") are not errors: keep them out of the output
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
    // Sessions run in UTC, whatever the cluster's default zone, unless PGTZ
    // names another (libpq has then set it): nothing may depend on the
    // session's zone, and tests run sessions in other zones to show it.
    if (qEnvironmentVariableIsEmpty("PGTZ")) {
        PGresult* zone = PQexec(m_conn, "SET TIME ZONE 'UTC'");
        const bool zoneSet = zone && PQresultStatus(zone) == PGRES_COMMAND_OK;
        if (zone)
            PQclear(zone);
        if (!zoneSet)
            throwConnectionError("set time zone");
    }
    // The requests are short reads and writes that build their JSON in the
    // database: compiling one of them (the planner asks for it on a large
    // firm's tables) takes longer than running it.
    if (PGresult* jit = PQexec(m_conn, "SET jit = off"))
        PQclear(jit);
    m_generation = preparedGeneration.load();
}

void PgConnection::forgetPreparedStatements() { ++preparedGeneration; }
quint64 PgConnection::preparedGenerationNow() { return preparedGeneration.load(); }

QByteArray PgConnection::preparedName(const QByteArray& sql) const
{
    return m_prepared.value(sql);
}

QByteArray PgConnection::newStatementName() { return "qorin_" + QByteArray::number(++m_nextName); }

void PgConnection::deallocateAll()
{
    m_prepared.clear();
    PGresult* raw = PQexec(m_conn, "DEALLOCATE ALL");
    if (raw)
        PQclear(raw);
}

void PgConnection::dropPreparedIfStale()
{
    const quint64 generation = preparedGeneration.load();
    if (generation == m_generation && m_prepared.size() < kMaxPrepared)
        return;
    // only between transactions: an aborted one would refuse the DEALLOCATE
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return;
    if (!m_prepared.isEmpty())
        deallocateAll();
    m_generation = generation;
}

void PgConnection::throwConnectionError(const char* what)
{
    PgError error;
    error.sqlState = "08006";
    error.message = QStringLiteral("database %1 failed: %2")
                        .arg(QString::fromLatin1(what), m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()
                                                               : QStringLiteral("no connection"));
    throw DbError(error);
}

PgError PgConnection::errorOf(const PGresult* result) const
{
    PgError error;
    if (!result) {
        error.sqlState = "08006";
        error.message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        return error;
    }
    auto field = [result](int code) { return QString::fromUtf8(PQresultErrorField(result, code)); };
    error.sqlState = QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    error.message = field(PG_DIAG_MESSAGE_PRIMARY);
    error.detail = field(PG_DIAG_MESSAGE_DETAIL);
    error.hint = field(PG_DIAG_MESSAGE_HINT);
    if (error.message.isEmpty())
        error.message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    if (error.sqlState.isEmpty())
        // libpq's own report of a session the server closed under the statement
        error.sqlState = PQstatus(m_conn) == CONNECTION_OK ? "XX000" : "08006";
    return error;
}

namespace {
struct BoundParams {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    explicit BoundParams(const PgParams& params)
    {
        values.reserve(params.size());
        for (const auto& p : params) {
            values.push_back(p ? p->constData() : nullptr);
            lengths.push_back(p ? int(p->size()) : 0);
            formats.push_back(0);
        }
    }
};

bool isSuccess(ExecStatusType status)
{
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
}

// Statements worth preparing: queries and data changes. Utility statements
// (BEGIN, SET, DDL) are cheap to parse or run once.
bool worthPreparing(const QByteArray& sql)
{
    int i = 0;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\n' || sql[i] == '\t' || sql[i] == '('))
        ++i;
    auto startsWith = [&](const char* word) {
        const int n = int(qstrlen(word));
        return sql.size() - i >= n && qstrnicmp(sql.constData() + i, word, n) == 0 &&
               (sql.size() - i == n || !QChar::isLetterOrNumber(uchar(sql[i + n])));
    };
    return startsWith("SELECT") || startsWith("WITH") || startsWith("INSERT") || startsWith("UPDATE") ||
           startsWith("DELETE");
}

// A prepared statement whose result columns no longer fit the table (after
// a schema change) must be prepared again.
bool isStalePlan(const PgError& error)
{
    return error.sqlState == "0A000" && error.message.contains(QLatin1String("cached plan"));
}
} // namespace

PgResult PgConnection::exec(const QByteArray& sql, const PgParams& params)
{
    ensureConnected();
    dropPreparedIfStale();
    BoundParams bound(params);
    const bool prepare = worthPreparing(sql);
    for (int attempt = 0;; ++attempt) {
        QByteArray name = prepare ? preparedName(sql) : QByteArray();
        if (prepare && name.isEmpty()) {
            name = newStatementName();
            PGresult* made = PQprepare(m_conn, name.constData(), sql.constData(), int(params.size()), nullptr);
            if (!made || PQresultStatus(made) != PGRES_COMMAND_OK) {
                PgError error = errorOf(made);
                if (made)
                    PQclear(made);
                throw DbError(error);
            }
            PQclear(made);
            m_prepared.insert(sql, name);
        }
        PGresult* raw = prepare ? PQexecPrepared(m_conn, name.constData(), int(params.size()), bound.values.data(),
                                                 bound.lengths.data(), bound.formats.data(), 0)
                                : PQexecParams(m_conn, sql.constData(), int(params.size()), nullptr, bound.values.data(),
                                               bound.lengths.data(), bound.formats.data(), 0);
        if (raw && isSuccess(PQresultStatus(raw)))
            return PgResult(raw);
        PgError error = errorOf(raw);
        if (raw)
            PQclear(raw);
        if (prepare && attempt == 0 && isStalePlan(error) && PQtransactionStatus(m_conn) == PQTRANS_IDLE) {
            deallocateAll();
            continue;
        }
        throw DbError(error);
    }
}

void PgConnection::execScript(const QByteArray& sql)
{
    ensureConnected();
    PGresult* raw = PQexec(m_conn, sql.constData());
    // PQexec returns only the last result of a script; an earlier failure stops it there.
    if (!raw || !isSuccess(PQresultStatus(raw))) {
        PgError error = errorOf(raw);
        if (raw)
            PQclear(raw);
        throw DbError(error);
    }
    PQclear(raw);
}

std::vector<PgResult> PgConnection::pipeline(const std::vector<PgStatement>& statements)
{
    ensureConnected();
    dropPreparedIfStale();
    try {
        return runPipeline(statements);
    } catch (const DbError& e) {
        // nothing of a failed pipeline outside BEGIN is kept: it can run again
        if (!isStalePlan(e.error()) || !m_conn || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            throw;
        deallocateAll();
        return runPipeline(statements);
    }
}

std::vector<PgResult> PgConnection::runPipeline(const std::vector<PgStatement>& statements)
{
    if (!PQenterPipelineMode(m_conn))
        throwConnectionError("pipeline");
    // what was sent, in order: a statement, or the preparation of one
    struct Sent {
        bool preparation = false;
        QByteArray sql;
        QByteArray name;
    };
    std::vector<Sent> sent;
    sent.reserve(statements.size() * 2);
    QHash<QByteArray, QByteArray> preparing;  // in this pipeline, not yet confirmed
    bool ok = true;
    for (const auto& statement : statements) {
        BoundParams bound(statement.params);
        QByteArray name;
        if (worthPreparing(statement.sql)) {
            name = preparedName(statement.sql);
            if (name.isEmpty())
                name = preparing.value(statement.sql);
            if (name.isEmpty()) {
                name = newStatementName();
                if (!PQsendPrepare(m_conn, name.constData(), statement.sql.constData(), int(statement.params.size()),
                                   nullptr)) {
                    ok = false;
                    break;
                }
                preparing.insert(statement.sql, name);
                sent.push_back({true, statement.sql, name});
            }
        }
        const int sentOk =
            name.isEmpty()
                ? PQsendQueryParams(m_conn, statement.sql.constData(), int(statement.params.size()), nullptr,
                                    bound.values.data(), bound.lengths.data(), bound.formats.data(), 0)
                : PQsendQueryPrepared(m_conn, name.constData(), int(statement.params.size()), bound.values.data(),
                                      bound.lengths.data(), bound.formats.data(), 0);
        if (!sentOk) {
            ok = false;
            break;
        }
        sent.push_back({false, {}, {}});
    }
    if (!ok || !PQpipelineSync(m_conn)) {
        PgError error = errorOf(nullptr);
        PQfinish(m_conn);
        m_conn = nullptr;
        m_dropped = true;
        m_prepared.clear();
        throw DbError(error);
    }

    std::vector<PgResult> results;
    results.reserve(statements.size());
    std::optional<PgError> failure;
    size_t index = 0;
    // Each item yields its result followed by a null; then comes the sync marker.
    while (true) {
        PGresult* raw = PQgetResult(m_conn);
        if (!raw) {
            if (index < sent.size()) {
                ++index;
                continue;
            }
            // should not happen: sync missing
            break;
        }
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_PIPELINE_SYNC) {
            PQclear(raw);
            break;
        }
        if (status == PGRES_PIPELINE_ABORTED) {
            PQclear(raw);
            continue;
        }
        if (!isSuccess(status)) {
            if (!failure)
                failure = errorOf(raw);
            PQclear(raw);
            continue;
        }
        if (index < sent.size() && sent[index].preparation) {
            // prepared statements outlive a failed transaction: keep the name
            m_prepared.insert(sent[index].sql, sent[index].name);
            PQclear(raw);
            continue;
        }
        results.emplace_back(raw);
    }
    PQexitPipelineMode(m_conn);
    if (failure)
        throw DbError(*failure);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throwConnectionError("pipeline");
    return results;
}

void PgConnection::resetTransaction()
{
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return;
    if (PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
        PGresult* raw = PQexec(m_conn, "ROLLBACK");
        if (raw)
            PQclear(raw);
    }
}

PgTransaction::PgTransaction(PgConnection& connection) : m_connection(connection)
{
    m_connection.exec("BEGIN");
}

PgTransaction::~PgTransaction()
{
    if (!m_done)
        m_connection.resetTransaction();
}

void PgTransaction::commit()
{
    m_connection.exec("COMMIT");
    m_done = true;
}

QByteArray quoteIdentifier(const QString& name)
{
    // one allocation for the usual plain ASCII name: every request quotes every column it reads
    QByteArray out;
    out.reserve(name.size() + 2);
    out.append('"');
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            QByteArray utf8 = name.toUtf8();
            utf8.replace('"', "\"\"");
            return '"' + utf8 + '"';
        }
        if (c == QLatin1Char('"'))
            out.append('"');
        out.append(char(c.unicode()));
    }
    out.append('"');
    return out;
}

} // namespace backend
