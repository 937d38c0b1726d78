/*
 * Loads SQL scripts from the program's resources and applies those the database has not recorded.
 * bundledMigrations() checks names and numbers and sorts the list; applyMigrations() walks it in
 * the order given, without sorting again. Scripts and their records share one transaction, so a
 * failure leaves neither behind.
 */
#include "db/migrations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace backend {

QList<Migration> bundledMigrations()
{
    // three digits or more, applied in the order of their numbers (1010 after 995)
    static const QRegularExpression pattern(QStringLiteral("^(\\d{3,})_[a-z0-9_]+\\.sql$"));
    QList<Migration> result;
    QSet<int> numbers;
    const QDir dir(QStringLiteral(":/qorin/sql"));
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
        const auto match = pattern.match(file);
        if (!match.hasMatch())
            throw std::runtime_error("migration file not named NNN_name.sql: " + file.toStdString());
        Migration m;
        m.number = match.captured(1).toInt();
        m.name = file;
        // Compares values, not spelling: 004_a.sql and 0004_b.sql both give 4 and are refused.
        if (numbers.contains(m.number))
            throw std::runtime_error("two migrations share the number " + match.captured(1).toStdString());
        numbers.insert(m.number);
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read migration " + file.toStdString());
        m.sql = f.readAll();
        result.append(m);
    }
    // The directory listing is in text order, which puts 1010 before 995.
    std::sort(result.begin(), result.end(), [](const Migration& a, const Migration& b) { return a.number < b.number; });
    return result;
}

QStringList applyMigrations(PgConnection& connection, const QList<Migration>& migrations)
{
    QStringList applied;
    // Any exception below leaves through this object's destructor, which rolls back. A script must
    // therefore not contain its own COMMIT, or the scripts before it would be kept.
    PgTransaction tx(connection);
    // Any number, the same in every program that migrates this database.
    connection.exec("SELECT pg_advisory_xact_lock(736401)");
    connection.execScript(
        "CREATE SCHEMA IF NOT EXISTS internal;"
        "CREATE TABLE IF NOT EXISTS internal.schema_migrations ("
        "  name text PRIMARY KEY, checksum text NOT NULL, applied_at timestamptz NOT NULL DEFAULT now())");
    // Read only after the lock is held, so a second program that waited sees what the first one
    // recorded and skips it.
    const PgResult done = connection.exec("SELECT name, checksum FROM internal.schema_migrations");
    QHash<QString, QByteArray> known;
    for (int r = 0; r < done.rows(); ++r)
        known.insert(done.text(r, 0), done.value(r, 1));

    for (const Migration& m : migrations) {
        const QByteArray checksum = QCryptographicHash::hash(m.sql, QCryptographicHash::Sha256).toHex();
        if (known.contains(m.name)) {
            // A changed script only causes a warning and is not run again. Records are keyed by
            // file name, so a renamed file counts as new and would run.
            if (known.value(m.name) != checksum)
                qWarning("migration %s was changed after it was applied; write a new migration instead",
                         qPrintable(m.name));
            continue;
        }
        try {
            connection.execScript(m.sql);
        } catch (const DbError& e) {
            // Rethrown with the file name in front of the message; the SQLSTATE, detail and hint
            // stay as they were.
            PgError error = e.error();
            error.message = QStringLiteral("%1: %2").arg(m.name, error.message);
            throw DbError(error);
        }
        connection.exec("INSERT INTO internal.schema_migrations (name, checksum) VALUES ($1, $2)",
                        {m.name.toUtf8(), checksum});
        applied.append(m.name);
    }
    tx.commit();
    return applied;
}

} // namespace backend
