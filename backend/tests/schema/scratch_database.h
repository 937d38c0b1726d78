#pragma once
// An empty database of the test cluster, for tests of a migration on the
// rows a database held before it: migrations up to it, rows, the rest.

#include "db/migrations.h"
#include "support/backend_testing.h"

#include <QRandomGenerator>

#include <memory>

#include <unistd.h>

namespace schema_test {

// An empty database of the test cluster, dropped at the end.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QByteArray& prefix)
        : m_cluster(backend::testing::testClusterConninfo()),
          m_name(prefix + "_" + QByteArray::number(::getpid()) + "_" +
                 QByteArray::number(QRandomGenerator::system()->generate(), 16))
    {
        // The migrations create and grant the cluster's roles, which two
        // databases migrating at once would update together ("tuple
        // concurrently updated"): one scratch database at a time, held by a
        // lock in the database every test shares.
        m_admin = std::make_unique<backend::PgConnection>(m_cluster + " dbname=postgres");
        m_admin->exec("SELECT pg_advisory_lock(" + QByteArray::number(kScratchLock) + ")");
        m_admin->exec("CREATE DATABASE " + m_name);
        db = std::make_unique<backend::PgConnection>(m_cluster + " dbname=" + m_name);
    }
    ~ScratchDatabase()
    {
        db.reset();
        try {
            m_admin->exec("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
        } catch (...) {
            // the cluster goes away at the end of the run anyway
        }
        // the lock goes with the connection
    }

    std::unique_ptr<backend::PgConnection> db;

private:
    static constexpr int kScratchLock = 7310;
    QByteArray m_cluster;
    std::unique_ptr<backend::PgConnection> m_admin;
    QByteArray m_name;
};

// The bundled migrations numbered below `number`.
inline QList<backend::Migration> migrationsBefore(int number)
{
    QList<backend::Migration> before;
    for (const backend::Migration& m : backend::bundledMigrations())
        if (m.number < number)
            before.append(m);
    return before;
}

} // namespace schema_test
