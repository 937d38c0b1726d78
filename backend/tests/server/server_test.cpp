/*
 * Checks what the backend does around its start, from reading flags, keeping secrets and migrating
 * the database to writing the program's settings, and then that a WebSocket can be opened on its
 * HTTP port. The tests share no state: those that need a server or a directory create their own.
 * Several run the same step twice, because a second start must find the work of the first and
 * leave it as it is. File permissions are read back from the disk.
 */
#include "db/migrations.h"
#include "server/config.h"
#include "server/secrets.h"
#include "support/backend_testing.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

#include <gtest/gtest.h>

using namespace backend::testing;

TEST(ServerFlags, RequiredAndMalformedFlags)
{
    // Holds both required flags, so a case that fails does so because of what it adds.
    const QStringList base{"qorin-backend", "--database", "dbname=x", "--data-dir", "/tmp/d"};
    // Port 70000 lies above 65535, the highest there is. A refused case must name the flag at
    // fault in its message.
    const struct {
        QStringList extra;
        bool ok;
        const char* error;  // part of the message
    } cases[] = {
        {{}, true, ""},
        {{"--port", "0"}, true, ""},
        {{"--port", "70000"}, false, "--port"},
        {{"--listen", "localhost:80"}, false, "--listen"},
        {{"--db-workers", "0"}, false, "--db-workers"},
        {{"--max-body-mb", "abc"}, false, "--max-body-mb"},
    };
    for (const auto& c : cases) {
        QString error, help;
        const auto config = backend::parseServerFlags(base + c.extra, &error, &help);
        EXPECT_EQ(config.has_value(), c.ok) << c.extra.join(' ').toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    }
    QString error, help;
    EXPECT_FALSE(backend::parseServerFlags({"qorin-backend", "--database", "dbname=x"}, &error, &help));
    EXPECT_TRUE(error.contains("--data-dir is required")) << error.toStdString();
    const auto zero = backend::parseServerFlags(base + QStringList{"--port", "0"}, &error, &help);
    EXPECT_EQ(zero->port, 0);
}

TEST(ServerSecrets, GeneratedOnceOwnerOnlyAndKeptAcrossStarts)
{
    QTemporaryDir dir;
    // The directory does not exist yet; loadOrCreate has to make it, and its permissions are
    // checked below as well.
    const QString data = dir.filePath("data");
    const backend::Secrets first = backend::Secrets::loadOrCreate(data);
    for (const char* name : {"jwt_secret", "anon_key", "service_key"}) {
        const QFileInfo info(data + "/" + name);
        ASSERT_TRUE(info.exists()) << name;
        EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                        QFileDevice::WriteOther),
                  QFileDevice::Permissions()) << name;
    }
    EXPECT_EQ(QFileInfo(data).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther), QFileDevice::Permissions());
    // The second call finds the files of the first and must return the same values instead of
    // generating new ones.
    const backend::Secrets again = backend::Secrets::loadOrCreate(data);
    EXPECT_EQ(again.jwtSecret, first.jwtSecret);
    EXPECT_EQ(again.anonKey, first.anonKey);
    EXPECT_EQ(tokenClaims(first.anonKey).value("role").toString(), "anon");
    EXPECT_EQ(tokenClaims(first.serviceKey).value("role").toString(), "service_role");

    // keys that belong to another secret are refused, not silently used
    QFile::remove(data + "/jwt_secret");
    QFile secret(data + "/jwt_secret");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    // Long enough for the algorithm, so the refusal comes from the stored keys, which were signed
    // with the old secret, and not from a short one.
    secret.write("a-different-secret-that-is-long-enough-for-hs256");
    // Closing writes the buffered bytes out before loadOrCreate reads the file.
    secret.close();
    EXPECT_THROW(backend::Secrets::loadOrCreate(data), std::runtime_error);
}

TEST(ServerMigrations, AppliedOnceInOrder)
{
    TestBackend backend;
    const QList<backend::Migration> bundled = backend::bundledMigrations();
    ASSERT_FALSE(bundled.isEmpty());
    // Strictly ascending, so two migrations with the same number fail here too.
    for (int i = 1; i < bundled.size(); ++i)
        EXPECT_LT(bundled[i - 1].number, bundled[i].number);
    EXPECT_EQ(backend.sql("SELECT count(*) FROM internal.schema_migrations").scalar().toInt(), bundled.size());

    // a start on a migrated database applies nothing again
    backend::PgConnection db(testClusterConninfo() + " dbname=" + backend.databaseName().toUtf8());
    // applyMigrations returns the names of the files it applied in this call; empty means there
    // was nothing to do.
    EXPECT_TRUE(backend::applyMigrations(db, bundled).isEmpty());
    // a new one is applied exactly once
    QList<backend::Migration> more = bundled;
    // A plain CREATE TABLE would throw if it ran a second time, and a repeated INSERT would raise
    // the count checked below.
    more.append({999, "999_probe.sql", "CREATE TABLE internal.probe (n int); INSERT INTO internal.probe VALUES (1);"});
    EXPECT_EQ(backend::applyMigrations(db, more), QStringList{"999_probe.sql"});
    EXPECT_TRUE(backend::applyMigrations(db, more).isEmpty());
    EXPECT_EQ(backend.sql("SELECT count(*) FROM internal.probe").scalar(), "1");
    // a failing one keeps nothing of itself
    more.append({1000, "1000_broken.sql", "CREATE TABLE internal.half (n int); SELECT no_such_function();"});
    // The first statement is valid and the second fails, so the table would remain if the two were
    // not undone together.
    EXPECT_THROW(backend::applyMigrations(db, more), backend::DbError);
    EXPECT_EQ(backend.sql("SELECT to_regclass('internal.half') IS NULL").scalar(), "t");
}

TEST(ServerEnvFile, NamesUrlAndAnonymousKeyButNoSecret)
{
    TestBackend backend;
    QTemporaryDir dir;
    const QString path = dir.filePath("program.env");
    backend.server().writeEnvFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Both lines must open the file in this order, each ended by a newline.
    EXPECT_TRUE(text.startsWith("SUPABASE_URL=" + backend.baseUrl().toUtf8() + "\nSUPABASE_ANON_KEY=" + backend.anonKey() + "\n"));
    EXPECT_FALSE(text.contains(backend.serviceKey()));
    EXPECT_FALSE(text.contains(backend.server().secrets().jwtSecret));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

TEST(ServerWebSocket, UpgradesOnTheSamePort)
{
    TestBackend backend;
    // The handler runs on a listener thread and the socket lives there: keep what the
    // test reads under a lock and let the socket be deleted by its own thread.
    struct Accepted {
        QMutex lock;
        std::vector<QWebSocket*> sockets;
        QStringList paths;
        ~Accepted()
        {
            for (QWebSocket* socket : sockets)
                socket->deleteLater();
        }
        // Takes the lock itself, so it must not be called with the lock held: a QMutex is not
        // recursive and the thread would block on itself.
        size_t size()
        {
            QMutexLocker locked(&lock);
            return sockets.size();
        }
    } accepted;
    backend.server().setWebSocketHandler([&](std::unique_ptr<QWebSocket> socket) {
        QMutexLocker locked(&accepted.lock);
        accepted.paths.append(socket->requestUrl().path());
        accepted.sockets.push_back(socket.release());
    });
    QWebSocket client;
    // Set up before open, so the signal cannot be missed.
    QSignalSpy connected(&client, &QWebSocket::connected);
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?apikey=%2&vsn=1.0.0")
                         .arg(backend.server().port())
                         .arg(QString::fromLatin1(backend.anonKey()))));
    ASSERT_TRUE(connected.wait(backend::testing::kPatienceMs));
    // The client can see the connection open before the handler has stored its socket on the other
    // thread, so this needs a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return accepted.size() == 1u; }, backend::testing::kPatienceMs));
    {
        QMutexLocker locked(&accepted.lock);
        EXPECT_EQ(accepted.paths, QStringList{QStringLiteral("/realtime/v1/websocket")});
    }
    // a plain request to the same path is an ordinary 404
    EXPECT_EQ(backend.request("GET", "/realtime/v1/websocket", {}, backend.anonHeaders()).status, 404);
}
