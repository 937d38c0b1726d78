/*
 * Fills a database with a demo firm and hands back the sign-in data of its accounts. The accounts
 * are created first through UserAdmin, then a single transaction loads the SQL script and writes
 * the marker row that makes later calls return early. Contract PDFs are uploaded after that
 * commit, by a routine that can also be called by itself. The plain passwords exist in the
 * returned list, which writeAccountsFile() turns into a text file.
 */
#include "seed/demo_seed.h"

#include "auth/password.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <stdexcept>

namespace backend::seed {

namespace {

// The ":/" prefix makes QFile read from the resources linked into the program, so the working
// directory does not matter.
QByteArray seedFile(const QString& name)
{
    QFile file(QStringLiteral(":/qorin/seed/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the demo data file " + name.toStdString() + " is missing from the program");
    return file.readAll();
}

// One entry of accounts.json: what the caller gets back, plus what is needed only while the
// account is created.
struct PlannedAccount {
    DemoAccount account;
    QJsonObject profile;
    QString contactEmail; // the profile's address when it is not the sign-in address
};

QList<PlannedAccount> plannedAccounts()
{
    // Text that is not valid JSON gives an empty object, hence no accounts, and ends in the
    // exception below.
    const QJsonObject doc = QJsonDocument::fromJson(seedFile(QStringLiteral("accounts.json"))).object();
    const QString phoneDomain = doc.value("phoneSignInDomain").toString();
    QList<PlannedAccount> out;
    for (const QJsonValue& entry : doc.value("accounts").toArray()) {
        const QJsonObject a = entry.toObject();
        PlannedAccount planned;
        planned.account.key = a.value("key").toString();
        planned.account.role = a.value("role").toString();
        planned.account.name = a.value("name").toString();
        planned.account.phone = a.value("phone").toString();
        // accounts without an e-mail of their own sign in by phone
        planned.account.email = a.contains("email") ? a.value("email").toString()
                                                    : planned.account.phone + QLatin1Char('@') + phoneDomain;
        planned.profile = a.value("profile").toObject();
        planned.contactEmail = a.value("contactEmail").toString();
        out.append(planned);
    }
    if (out.isEmpty())
        throw std::runtime_error("accounts.json names no account");
    return out;
}

} // namespace

int storeDemoContractFiles(PgConnection& db, const storage::ObjectStore& files)
{
    const QByteArray pdf = seedFile(QStringLiteral("demo_contract.pdf"));
    // The uploads are made under the service role, as no user is signed in here.
    Identity service;
    service.role = Identity::Role::Service;
    // a contract without a path gets one of its own; the others keep theirs
    db.exec("UPDATE public.contracts SET file_path = 'contracts/demo/' || id::text || '.pdf' "
            "WHERE file_path IS NULL AND id::text LIKE 'd0000000-%'");
    // the bucket's key: the path without its "contracts/" folder
    const PgResult missing = db.exec(
        "SELECT DISTINCT k.key FROM public.contracts c, "
        "LATERAL (SELECT regexp_replace(c.file_path, '^(.*/)?contracts/', '') AS key) k "
        "WHERE c.id::text LIKE 'd0000000-%' AND NOT EXISTS "
        "(SELECT 1 FROM storage.objects o WHERE o.bucket_id = 'contracts' AND o.name = k.key) ORDER BY 1");
    // DISTINCT gives contracts that share a path a single upload. A path "contracts/demo/x.pdf" is
    // stored under the key "demo/x.pdf"; with nothing missing the loop does not run and 0 is
    // returned.
    for (int row = 0; row < missing.rows(); ++row)
        files.upload(db, service, QStringLiteral("contracts"), missing.text(row, 0), pdf,
                     {.contentType = QStringLiteral("application/pdf")});
    return missing.rows();
}

std::optional<QList<DemoAccount>> seedDemoFirm(PgConnection& db, const UserAdmin& users,
                                               const storage::ObjectStore* files, const std::optional<QDateTime>& at)
{
    // Made outside the transaction below, so the query that follows finds a table on the first run
    // too.
    db.execScript("CREATE TABLE IF NOT EXISTS internal.demo_seed ("
                  "  seeded_at timestamptz NOT NULL DEFAULT now(), accounts integer NOT NULL)");
    if (db.exec("SELECT 1 FROM internal.demo_seed").rows() > 0)
        return std::nullopt;

    QList<PlannedAccount> planned = plannedAccounts();
    // All addresses are checked before the first account is made. The clean-up below deletes by
    // e-mail, so an account that was there before must stop the seeding here.
    for (const PlannedAccount& p : planned) {
        if (db.exec("SELECT 1 FROM auth.users WHERE email = lower($1)", {p.account.email.toUtf8()}).rows() > 0)
            throw std::runtime_error("the account " + p.account.email.toStdString() +
                                     " exists but the demo data is not complete; reset the demo data (see README)");
    }

    QList<DemoAccount> made;
    try {
        for (PlannedAccount& p : planned) {
            // The password is kept in p.account as well, because the caller needs the plain text
            // for the accounts file.
            p.account.password = password::readable(12);
            UserAdmin::NewUser user{p.account.email, p.account.password, p.account.role, p.account.name,
                                    p.account.phone, p.profile};
            const QString id = users.createUser(db, user);
            if (!p.contactEmail.isEmpty())
                db.exec("UPDATE public.profiles SET email = $2 WHERE id = $1::uuid",
                        {id.toUtf8(), p.contactEmail.toUtf8()});
            made.append(p.account);
        }
        // Both temporary tables are dropped at commit, so they must be created, filled and used
        // inside this one transaction.
        PgTransaction tx(db);
        // Lets SQL find an account's id by its key from accounts.json, since the ids are known
        // only after the accounts are made.
        db.execScript("CREATE TEMP TABLE seed_accounts (key text PRIMARY KEY, id uuid NOT NULL) ON COMMIT DROP;"
                      "CREATE FUNCTION pg_temp.account(k text) RETURNS uuid LANGUAGE sql STABLE AS "
                      "$$ SELECT id FROM seed_accounts WHERE key = k $$");
        for (const DemoAccount& a : made)
            db.exec("INSERT INTO seed_accounts (key, id) SELECT $1, id FROM auth.users WHERE email = lower($2)",
                    {a.key.toUtf8(), a.email.toUtf8()});
        db.execScript("CREATE TEMP TABLE seed_clock (at timestamptz NOT NULL) ON COMMIT DROP;"
                      "CREATE FUNCTION pg_temp.seed_now() RETURNS timestamptz LANGUAGE sql STABLE AS "
                      "$$ SELECT at FROM seed_clock $$");
        // Without a given time a null is bound and coalesce falls back to now(), the start of this
        // transaction. A given time is sent in UTC with its "Z", so the session's time zone does
        // not shift it.
        db.exec("INSERT INTO seed_clock (at) VALUES (coalesce($1::timestamptz, now()))",
                {at ? PgParam(at->toUTC().toString(Qt::ISODateWithMs).toUtf8()) : PgParam()});
        db.execScript(seedFile(QStringLiteral("demo_firm.sql")));
        // The marker commits together with the script's rows: if the script fails, neither stays
        // and a later call does not take the firm for seeded.
        db.exec("INSERT INTO internal.demo_seed (accounts) VALUES ($1::int)", {QByteArray::number(made.size())});
        tx.commit();
    } catch (...) {
        // PostgreSQL refuses further statements in a failed transaction, so it must be ended
        // before the deletes can run.
        db.resetTransaction();
        for (const DemoAccount& a : made)
            db.exec("DELETE FROM auth.users WHERE email = lower($1)", {a.email.toUtf8()});
        throw;
    }
    if (files)
        storeDemoContractFiles(db, *files);
    return made;
}

void seedListFirm(PgConnection& db) { db.execScript(seedFile(QStringLiteral("list_firm.sql"))); }

void writeAccountsFile(const QString& path, const QList<DemoAccount>& accounts)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw std::runtime_error("cannot create the folder of " + path.toStdString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    // Set after open(), which creates the temporary file, and before any password is written to
    // it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString text = QStringLiteral(
        "# Demo accounts of the local backend, made when its demo data was seeded.\n"
        "# Sign in with the phone and the password (the e-mail is the sign-in address behind the phone).\n"
        "# To start over with new passwords, reset the demo data (see README).\n");
    // The columns are padded, not cut: an e-mail longer than 40 characters stays whole and pushes
    // the rest of its line to the right.
    auto line = [](const QString& role, const QString& email, const QString& phone, const QString& password) {
        return role.leftJustified(16) + QLatin1Char(' ') + email.leftJustified(40) + QLatin1Char(' ') +
               phone.leftJustified(12) + QLatin1Char(' ') + password + QLatin1Char('\n');
    };
    text += QStringLiteral("# role, e-mail, phone, password\n");
    for (const DemoAccount& a : accounts)
        text += line(a.role, a.email, a.phone, a.password);
    file.write(text.toUtf8());
    // QSaveFile puts the new file in place of the old one only here. An earlier write error makes
    // commit() fail, so write() needs no check of its own, and the old file then stays.
    if (!file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace backend::seed
