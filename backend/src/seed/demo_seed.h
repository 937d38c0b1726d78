#pragma once

#include "auth/user_admin.h"
#include "db/pg.h"
#include "storage/object_store.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace backend::seed {

struct DemoAccount {
    QString key;
    QString role;
    QString name;
    QString email;     // the sign-in address
    QString phone;
    QString password;  // generated when seeded
};

// Seeds the demo firm of backend/seed/ (built into the program) once:
// the accounts of accounts.json with passwords generated now, then the rows
// of demo_firm.sql. Returns the accounts, or nothing when this database was
// seeded before. A failure removes the accounts it made, so seeding can be
// tried again. Throws DbError, ApiError or std::runtime_error.
// With files, the demo contracts get their stored file too (storeDemoContractFiles).
// The rows are dated from the moment of seeding, or from `at` when given.
std::optional<QList<DemoAccount>> seedDemoFirm(PgConnection& db, const UserAdmin& users,
                                               const storage::ObjectStore* files = nullptr,
                                               const std::optional<QDateTime>& at = std::nullopt);

// Adds the list firm of backend/seed/list_firm.sql to a seeded demo firm:
// more than two pages of every list the program pages (list tests, trials).
void seedListFirm(PgConnection& db);

// Stores the demo firm's sample contract PDF for every demo contract whose
// file is not in the contracts bucket (one without a path gets
// "contracts/demo/<id>.pdf"); files already stored stay. Returns how many
// files were stored.
int storeDemoContractFiles(PgConnection& db, const storage::ObjectStore& files);

// One line per account (role, e-mail, phone, password), owner-only (0600).
void writeAccountsFile(const QString& path, const QList<DemoAccount>& accounts);

} // namespace backend::seed
