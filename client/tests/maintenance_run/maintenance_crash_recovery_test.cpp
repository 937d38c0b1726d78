// A program killed during a running maintenance loses at most the edits since
// its last auto-save: a real process of ours holds the page against this
// test's backend, is killed with SIGKILL after some saves, and started again.
#include "maintenance_run/maintenance_run_world.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

using namespace run_test;

namespace {

struct ChildRun {
    QProcess process;
    QStringList lines;

    void start(RunWorld& w, const QString& maintenanceId)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QORIN_CHILD_URL", w.b.server.baseUrl());
        env.insert("QORIN_CHILD_ANON_KEY", QString::fromLatin1(w.b.server.anonKey()));
        env.insert("QORIN_CHILD_PHONE", w.technician.phone);
        env.insert("QORIN_CHILD_PASSWORD", w.technician.password);
        env.insert("QORIN_CHILD_MAINTENANCE", maintenanceId);
        env.insert("QORIN_MAINTENANCE_AUTOSAVE_SECONDS", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(qEnvironmentVariable("QORIN_BUILD_DIR") + "/client/tests/maintenance_run_child", {});
        ASSERT_TRUE(process.waitForStarted(test::kPatienceMs));
    }
    // The first line starting with `word` after `from`, read as it comes.
    QStringList waitFor(const QString& word, const std::function<bool(const QStringList&)>& accept = {})
    {
        QStringList found;
        waitUntil([&] {
            while (process.canReadLine())
                lines.append(QString::fromUtf8(process.readLine()).trimmed());
            for (const QString& line : lines) {
                const QStringList parts = line.split(' ');
                if (parts.first() == word && (!accept || accept(parts))) {
                    found = parts;
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    void kill()
    {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(test::kPatienceMs);
    }
    ~ChildRun()
    {
        if (process.state() != QProcess::NotRunning)
            kill();
    }
};

} // namespace

TEST(MaintenanceCrashRecovery, AKilledProgramResumesFromItsLastAutoSave)
{
    RunWorld w;
    const QString id = w.newMaintenance("assigned");
    w.b.server.sql("DELETE FROM public.elevator_persistent_issues i USING public.maintenances m WHERE m.id = $1::uuid "
                   "AND i.elevator_id = m.elevator_id",
                   {id.toUtf8()});

    ChildRun first;
    first.start(w, id);
    const QStringList loaded = first.waitFor("LOADED");
    ASSERT_EQ(loaded.size(), 4) << first.lines.join('\n').toStdString();
    EXPECT_EQ(loaded.at(1), QStringLiteral("inProgress"));
    // a few saves with marks in them, then the program dies without a word
    const QStringList saved = first.waitFor("SAVED", [](const QStringList& p) { return p.at(1).toInt() >= 3; });
    ASSERT_EQ(saved.size(), 3) << first.lines.join('\n').toStdString();
    first.kill();
    // a save the program had sent before it died may still land: wait until the row stands still
    QJsonObject stored = w.row(id);
    waitUntil([&] {
        QTest::qWait(1200);
        const QJsonObject now = w.row(id);
        const bool still = now == stored;
        stored = now;
        return still;
    });
    const QString startTime = stored.value("start_time").toString();

    // what the backend holds is a whole saved state, at least the last reported save
    EXPECT_EQ(stored.value("status").toString(), QStringLiteral("inProgress"));
    const QJsonObject state = stored.value("current_checklist_state").toObject();
    ASSERT_EQ(state.size(), 30);
    int marked = 0;
    for (auto it = state.begin(); it != state.end(); ++it)
        if (it.value().isObject())
            marked += it.value().toObject().value("isSuitable").toBool() ||
                it.value().toObject().value("isUnsuitable").toBool() ||
                it.value().toObject().value("isNotApplicable").toBool();
    int lastSaved = 0;
    for (const QString& line : first.lines)
        if (line.startsWith("SAVED "))
            lastSaved = line.split(' ').at(1).toInt();
    EXPECT_GE(marked, lastSaved) << QJsonDocument(stored).toJson().left(1500).toStdString() << first.lines.join(" / ").toStdString();
    const int storedElapsed = stored.value("elapsed_time_seconds").toInt();

    ChildRun second;
    second.start(w, id);
    const QStringList again = second.waitFor("LOADED");
    ASSERT_EQ(again.size(), 4) << second.lines.join('\n').toStdString();
    EXPECT_EQ(again.at(1), QStringLiteral("inProgress"));
    EXPECT_EQ(again.at(2).toInt(), storedElapsed); // the clock goes on from the saved seconds
    EXPECT_EQ(again.at(3).toInt(), marked);        // every saved mark is back
    EXPECT_EQ(w.row(id).value("start_time").toString(), startTime); // continued, not started again
    // and the resumed page saves on as before
    const QStringList next = second.waitFor("SAVED", [&](const QStringList& p) { return p.at(1).toInt() > marked; });
    EXPECT_EQ(next.size(), 3);
}
