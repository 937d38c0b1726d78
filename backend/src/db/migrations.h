#pragma once

#include "db/pg.h"

#include <QList>
#include <QString>

namespace backend {

struct Migration {
    int number = 0;
    QString name;      // file name, such as "004_tables.sql"
    QByteArray sql;
};

// The migrations built into the program (backend/sql/NNN_name.sql), in order.
QList<Migration> bundledMigrations();

// Applies the migrations not yet recorded in internal.schema_migrations, in
// number order, all in one transaction (concurrent starts wait for each other).
// Returns the names applied. Throws DbError, or std::runtime_error for a
// badly named or duplicated migration.
QStringList applyMigrations(PgConnection& connection, const QList<Migration>& migrations);

} // namespace backend
