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
        backend::PgConnection admin(m_cluster + " dbname=postgres");
        admin.exec("CREATE DATABASE " + m_name);
        db = std::make_unique<backend::PgConnection>(m_cluster + " dbname=" + m_name);
    }
    ~ScratchDatabase()
    {
        db.reset();
        try {
            backend::PgConnection admin(m_cluster + " dbname=postgres");
            admin.exec("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
        } catch (...) {
            // the cluster goes away at the end of the run anyway
        }
    }

    std::unique_ptr<backend::PgConnection> db;

private:
    QByteArray m_cluster;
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
