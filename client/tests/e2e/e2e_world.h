#pragma once

// The demo firm on a fresh local backend, an X server, and the built program
// started on them as each role signs in.

#include "e2e/program_run.h"

#include "support/backend_testing.h"
#include "db/pg.h"
#include "seed/demo_seed.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace e2e {

using backend::seed::DemoAccount;

struct E2eWorld {
    backend::testing::TestBackend server;
    QList<DemoAccount> accounts;
    QTemporaryDir folder;
    QString envFile;
    XServer x;

    E2eWorld()
    {
        backend::PgConnection db(server.server().config().database);
        accounts = backend::seed::seedDemoFirm(db, server.server().users(), &server.server().storage()).value();
        envFile = folder.path() + QStringLiteral("/program.env");
        server.server().writeEnvFile(envFile);
    }

    const DemoAccount& account(const QString& role, int index = 0) const
    {
        int seen = 0;
        for (const DemoAccount& a : accounts)
            if (a.role == role && seen++ == index)
                return a;
        throw std::runtime_error("no such demo account");
    }

    static QString shotsFolder(const QString& walk)
    {
        return qEnvironmentVariable("QORIN_BUILD_DIR") + QStringLiteral("/screenshots/e2e_") + walk;
    }

    // The program on this backend; fails the test when it does not come up.
    // home: the settings and session kept across runs (empty: the run's own)
    std::unique_ptr<ProgramRun> start(const QString& walk, const QStringList& arguments = {},
                                      const QStringList& environment = {}, const QString& home = {})
    {
        if (!x.running()) {
            ADD_FAILURE() << "no X server: " << x.error().toStdString();
            return nullptr;
        }
        QDir(shotsFolder(walk)).removeRecursively();  // no pictures of an earlier run
        auto run = std::make_unique<ProgramRun>(x, ProgramOptions{envFile, arguments, shotsFolder(walk), home, environment});
        if (!run->start()) {
            ADD_FAILURE() << run->error().toStdString();
            return nullptr;
        }
        return run;
    }
};

} // namespace e2e
