// A long session of the built program, compressed: the technician (small
// screen) keeps a conversation with his manager open under a private X
// server, against the local backend with its demo data, while the session
// goes on in eight quarters of a working day's two hours. In each quarter
//  - the manager writes 60 messages into the open conversation (live, each
//    a bubble on the technician's screen),
//  - 20 notifications reach the technician (live changes of his lists),
//  - the technician walks away to his home and back into the conversation.
// The program's resident memory (RSS) is read at the end of each quarter;
// the counters are the first hour's (after the fourth quarter), the end's
// and the end's growth over the first hour, in per cent.
//
// A manager's session the same way: the desktop program walks its sidebar's
// lists in each quarter while the lists change live under it (buildings and
// maintenances changed, issues' states moved, notifications to him).
//
// Run: bench/long_session.sh (builds with -DQORIN_BUILD_BENCH=ON, starts the
//      local backend with its demo data, runs this program, stops it).
#include "e2e/e2e_flow.h"

#include "db/pg.h"
#include "demo_accounts.h"
#include "resident_memory.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>

#include <iostream>
#include <memory>

namespace {

using e2e::Screen;
using e2e::Shown;

constexpr int kQuarters = 8;
constexpr int kMessagesPerQuarter = 60;
constexpr int kNotificationsPerQuarter = 20;

struct SessionSetup {
    QString envFile, url, anon;
    QList<DemoLogin> accounts;
    std::unique_ptr<backend::PgConnection> db;
    std::unique_ptr<e2e::XServer> x;
    QTemporaryDir device, managerDevice;
    DemoLogin technician, manager;
    QString managerName;
};

SessionSetup& setup()
{
    static SessionSetup s;
    return s;
}

QJsonObject post(const QString& path, const QJsonObject& body, const QByteArray& token = {})
{
    static QNetworkAccessManager net;
    QNetworkRequest request(QUrl(setup().url + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("apikey", setup().anon.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? setup().anon.toUtf8() : token));
    QNetworkReply* reply = net.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

QByteArray tokenOf(const DemoLogin& account)
{
    return post(QStringLiteral("/auth/v1/token?grant_type=password"),
                {{QStringLiteral("email"), account.email}, {QStringLiteral("password"), account.password}})
        .value(QStringLiteral("access_token"))
        .toString()
        .toUtf8();
}

QJsonObject chat(const QByteArray& token, const QString& action, const QJsonObject& data)
{
    return post(QStringLiteral("/functions/v1/chat-operations"),
                {{QStringLiteral("action"), action}, {QStringLiteral("data"), data}}, token);
}

bool isHome(const Screen& s)
{
    return s.named(QStringLiteral("technicianHome")) && !s.named(QStringLiteral("appBarBack"));
}

// From the technician's home into the conversation with the manager; false
// when a step did not show.
bool openConversation(e2e::ProgramRun& run)
{
    run.settle();
    auto messages = e2e::drawerEntry(run, QStringLiteral("Mesajlaşma"));
    if (!messages)
        return false;
    run.click(*messages);
    if (!run.waitForText(setup().managerName))
        return false;
    auto card = run.settle().withText(setup().managerName);
    if (!card)
        return false;
    run.click(*card);
    return run.waitForWidget([](const Shown& w) { return w.placeholder == QStringLiteral("Mesaj yazın..."); })
        .has_value();
}

// Back to the home by the app bar's arrow, or the back key where the page
// has a bar of its own (the conversation), as often as it takes.
bool backHome(e2e::ProgramRun& run)
{
    for (int i = 0; i < 4; ++i) {
        const Screen now = run.settle();
        if (isHome(now))
            return true;
        if (auto back = now.named(QStringLiteral("appBarBack")))
            run.click(*back);
        else
            run.key(QStringLiteral("Escape"));
    }
    return isHome(run.settle());
}

void BM_LongSessionMemory(benchmark::State& state)
{
    SessionSetup& s = setup();
    for (auto _ : state) {
        const QByteArray managerToken = tokenOf(s.manager);
        const QString technicianId = QString::fromUtf8(
            s.db->exec("SELECT id::text FROM auth.users WHERE email = lower($1)", {s.technician.email.toUtf8()})
                .scalar());
        const QJsonObject made = chat(managerToken, QStringLiteral("createConversation"),
                                      {{QStringLiteral("otherUserId"), technicianId},
                                       {QStringLiteral("type"), QStringLiteral("one_to_one")}});
        const QString conversation =
            made.value(QStringLiteral("conversation")).toObject().value(QStringLiteral("id")).toString();
        if (conversation.isEmpty() || technicianId.isEmpty()) {
            state.SkipWithError("no conversation between the technician and the manager");
            return;
        }
        e2e::ProgramRun run(*s.x, e2e::ProgramOptions{s.envFile, {QStringLiteral("--small-screen")}, QString(),
                                                        s.device.path()});
        if (!run.start()) {
            state.SkipWithError(run.error().toStdString().c_str());
            return;
        }
        const QString error = e2e::signInSteps(run, s.technician.phone, s.technician.password);
        if (!error.isEmpty() || !run.waitFor(isHome)) {
            state.SkipWithError(("the technician could not sign in: " + error).toStdString().c_str());
            return;
        }
        if (!openConversation(run)) {
            state.SkipWithError(("no conversation shown: " + run.screen().texts()).toStdString().c_str());
            return;
        }
        QList<double> rss;
        int sent = 0;
        for (int quarter = 0; quarter < kQuarters; ++quarter) {
            for (int i = 0; i < kMessagesPerQuarter; ++i)
                chat(managerToken, QStringLiteral("sendMessage"),
                     {{QStringLiteral("conversationId"), conversation},
                      {QStringLiteral("content"), QStringLiteral("Mesaj %1: bugünkü bakım listesine bir bakın lütfen.")
                                                      .arg(++sent)},
                      {QStringLiteral("messageType"), QStringLiteral("text")}});
            for (int i = 0; i < kNotificationsPerQuarter; ++i)
                s.db->exec("INSERT INTO public.notifications (user_id, type, title, message) "
                           "VALUES ($1::uuid, 'other', $2, 'Uzun oturum')",
                           {technicianId.toUtf8(), QStringLiteral("Bildirim %1-%2").arg(quarter).arg(i).toUtf8()});
            // the last message on screen: the conversation has taken them all in
            const QString last = QStringLiteral("Mesaj %1:").arg(sent);
            run.waitFor([&](const Screen& screen) {
                return screen.find([&](const Shown& w) { return w.text.startsWith(last); }).has_value();
            }, 60000);
            if (!backHome(run) || !openConversation(run)) {
                state.SkipWithError(("the walk did not come back: " + run.screen().texts()).toStdString().c_str());
                return;
            }
            run.settle();
            rss.append(bench::residentMiB(run.pid()));
            std::cerr << "quarter " << quarter + 1 << ": " << rss.last() << " MiB, " << sent << " messages\n";
        }
        const double firstHour = rss.value(kQuarters / 2 - 1);
        const double end = rss.last();
        state.counters["rss_first_hour_MiB"] = firstHour;
        state.counters["rss_end_MiB"] = end;
        state.counters["growth_over_first_hour_pct"] = firstHour > 0 ? (end - firstHour) / firstHour * 100.0 : -1;
        state.counters["messages"] = sent;
    }
}
BENCHMARK(BM_LongSessionMemory)->Iterations(1)->Unit(benchmark::kSecond);

constexpr int kChangesPerQuarter = 40;

// The live changes of a quarter on the manager's lists, as other users make them.
void changeTheLists(int quarter, const QString& managerId)
{
    backend::PgConnection& db = *setup().db;
    for (int i = 0; i < kChangesPerQuarter; ++i) {
        const QByteArray offset = QByteArray::number((quarter * kChangesPerQuarter + i) % 12);
        db.exec("UPDATE public.buildings SET updated_at = now() WHERE id = (SELECT id FROM public.buildings "
                "ORDER BY id OFFSET " + offset + " LIMIT 1)");
        db.exec("UPDATE public.maintenances SET updated_at = now() WHERE id = (SELECT id FROM public.maintenances "
                "ORDER BY id OFFSET " + offset + " LIMIT 1)");
        db.exec("UPDATE public.issues SET updated_at = now() WHERE id = (SELECT id FROM public.issues "
                "ORDER BY id OFFSET " + offset + " LIMIT 1)");
        db.exec("INSERT INTO public.notifications (user_id, type, title, message) VALUES ($1::uuid, 'other', $2, "
                "'Uzun oturum')",
                {managerId.toUtf8(), QStringLiteral("Yönetici bildirimi %1-%2").arg(quarter).arg(i).toUtf8()});
    }
}

// The sidebar's entries that open a page without unfolding a section, once
// the frame has drawn them.
QStringList listEntries(e2e::ProgramRun& run)
{
    QStringList entries;
    run.waitFor([&](const Screen& screen) {
        entries = e2e::sidebarEntries(screen);
        return !entries.isEmpty();
    }, 60000);
    entries.removeDuplicates();
    return entries;
}

void BM_ManagerSessionMemory(benchmark::State& state)
{
    SessionSetup& s = setup();
    for (auto _ : state) {
        const QString managerId = QString::fromUtf8(
            s.db->exec("SELECT id::text FROM auth.users WHERE email = lower($1)", {s.manager.email.toUtf8()}).scalar());
        e2e::ProgramRun run(*s.x, e2e::ProgramOptions{s.envFile,
                                                        {QStringLiteral("-geometry"), QStringLiteral("1600x1000+0+0")},
                                                        QString(), s.managerDevice.path()});
        if (!run.start()) {
            state.SkipWithError(run.error().toStdString().c_str());
            return;
        }
        const QString error = e2e::signInSteps(run, s.manager.phone, s.manager.password);
        auto sidebar = run.waitForWidget([](const Shown& w) { return w.name == QStringLiteral("desktopSidebar"); });
        if (!error.isEmpty() || !sidebar) {
            state.SkipWithError(("the manager could not sign in: " + error).toStdString().c_str());
            return;
        }
        const QStringList entries = listEntries(run);
        if (entries.isEmpty()) {
            state.SkipWithError("no sidebar entries");
            return;
        }
        QList<double> rss;
        for (int quarter = 0; quarter < kQuarters; ++quarter) {
            changeTheLists(quarter, managerId);
            for (const QString& entry : entries) {
                auto item = run.reveal(*sidebar, [&](const Shown& w) {
                    return w.cls == QLatin1String("ClickableFrame") && w.name == entry;
                });
                if (!item)
                    continue;
                run.click(*item);
                run.settle();
                run.key(QStringLiteral("Escape"));  // a dialog an entry opened
            }
            run.settle();
            rss.append(bench::residentMiB(run.pid()));
            std::cerr << "manager quarter " << quarter + 1 << ": " << rss.last() << " MiB, " << entries.join(", ").toStdString()
                      << "\n";
        }
        const double firstHour = rss.value(kQuarters / 2 - 1);
        const double end = rss.last();
        state.counters["rss_first_hour_MiB"] = firstHour;
        state.counters["rss_end_MiB"] = end;
        state.counters["growth_over_first_hour_pct"] = firstHour > 0 ? (end - firstHour) / firstHour * 100.0 : -1;
        state.counters["lists"] = double(entries.size());
    }
}
BENCHMARK(BM_ManagerSessionMemory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    // Driver: BENCH_ENV_FILE, BENCH_ACCOUNTS and BENCH_DATABASE (bench/long_session.sh sets them).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SessionSetup& s = setup();
    s.envFile = qEnvironmentVariable("BENCH_ENV_FILE");
    s.accounts = readDemoAccounts(qEnvironmentVariable("BENCH_ACCOUNTS"));
    s.url = envValue(s.envFile, QStringLiteral("SUPABASE_URL"));
    s.anon = envValue(s.envFile, QStringLiteral("SUPABASE_ANON_KEY"));
    for (const DemoLogin& a : s.accounts) {
        if (a.role == QLatin1String("technician") && s.technician.email.isEmpty())
            s.technician = a;
        if (a.role == QLatin1String("manager") && s.manager.email.isEmpty())
            s.manager = a;
    }
    if (s.url.isEmpty() || s.technician.email.isEmpty() || s.manager.email.isEmpty() ||
        qEnvironmentVariableIsEmpty("BENCH_DATABASE")) {
        std::cerr << "set BENCH_ENV_FILE, BENCH_ACCOUNTS and BENCH_DATABASE (bench/long_session.sh does)\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QORIN_BUILD_DIR"))
        qputenv("QORIN_BUILD_DIR", QFile::encodeName(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath()));
    s.db = std::make_unique<backend::PgConnection>(qgetenv("BENCH_DATABASE"));
    s.managerName = QString::fromUtf8(
        s.db->exec("SELECT p.name FROM public.profiles p JOIN auth.users u ON u.id = p.id WHERE u.email = lower($1)",
                   {s.manager.email.toUtf8()})
            .scalar());
    s.x = std::make_unique<e2e::XServer>();
    if (!s.x->running()) {
        std::cerr << "no X server: " << s.x->error().toStdString() << "\n";
        return 3;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s.x.reset();
    return 0;
}
