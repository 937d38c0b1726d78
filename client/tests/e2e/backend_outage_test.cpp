#include "e2e/e2e_at_elevator.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

using namespace e2e;

bool anyTextContains(const Screen& screen, const QString& part)
{
    return screen.find([&](const Shown& w) { return w.text.contains(part); }).has_value();
}

// From the on-site page: the month's maintenance started and its first
// `marks` items ticked suitable, each waited for.
bool startAndMark(AtTheElevator& at, int marks)
{
    ProgramRun& run = *at.run;
    auto maintenance = at.onSiteButton(QStringLiteral("maintenanceButton"));
    if (!maintenance)
        return false;
    run.click(*maintenance);
    auto start = buttonWithText(run, QStringLiteral("Periyodik Bakım Başlat"));
    if (!start)
        return false;
    run.click(*start);
    if (!run.waitForWidget([](const Shown& w) { return w.name == QLatin1String("runMark_suitable"); }))
        return false;
    for (int marked = 0; marked < marks; ++marked) {
        const Screen now = run.screen();
        auto box = now.find([](const Shown& w) {
            return w.name == QLatin1String("runMark_suitable") && !w.checked && w.rect.height() >= 12;
        });
        if (!box)
            return false;
        run.click(*box);
        if (!run.waitFor([&](const Screen& s) { return suitableMarks(s) == marked + 1; }, 10000))
            return false;
    }
    return true;
}

// A remembered technician starts the program while the backend is down: the
// saved account is offered, its "Giriş Yap" says why it cannot sign in and is
// usable again, and it signs in once the backend is back. (A backend that
// takes connections and never answers: the login screen's test.)
TEST(BackendOutage, ARememberedSessionStartedWithoutTheBackendSaysSoAndSignsInOnRetry)
{
    E2eWorld world;
    const DemoAccount& technician = world.account(QStringLiteral("technician"));
    const QString home = world.folder.path() + QStringLiteral("/home");
    {
        auto first = world.start(QStringLiteral("outage_first_start"), {QStringLiteral("--small-screen")}, {}, home);
        ASSERT_TRUE(first);
        const QString error = signInSteps(*first, technician.phone, technician.password, true);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(first->waitForWidget([](const Shown& w) { return w.name == QLatin1String("technicianHome"); }))
            << first->screen().texts().toStdString();
    }

    world.server.stop();
    auto run = world.start(QStringLiteral("outage_second_start"), {QStringLiteral("--small-screen")}, {}, home);
    ASSERT_TRUE(run);
    // the update check cannot reach its server either; its notice is closed first
    ASSERT_TRUE(dismissUpdateNotice(*run)) << run->screen().texts().toStdString();
    auto welcome = run->waitFor([](const Screen& s) { return s.find([](const Shown& w) {
        return w.text.startsWith(QStringLiteral("Hoş geldiniz"));
    }).has_value(); });
    ASSERT_TRUE(welcome) << run->screen().texts().toStdString() << "\n" << run->log().toStdString();
    run->shot(QStringLiteral("saved_account"));
    auto button = run->settle().withText(QStringLiteral("Giriş Yap"));
    ASSERT_TRUE(button) << run->screen().texts().toStdString();
    run->click(*button);
    auto told = run->waitFor([](const Screen& s) { return anyTextContains(s, QStringLiteral("Otomatik giriş")); }, 30000);
    run->shot(QStringLiteral("sign_in_without_backend"));
    ASSERT_TRUE(told) << run->screen().texts().toStdString() << "\n" << run->log().toStdString();
    EXPECT_FALSE(run->screen().named(QStringLiteral("technicianHome")));

    world.server.restart();
    ASSERT_TRUE(run->waitFor([](const Screen& s) { return !anyTextContains(s, QStringLiteral("Otomatik giriş")); }));
    button = run->settle().find([](const Shown& w) { return w.text == QStringLiteral("Giriş Yap") && w.enabled; });
    ASSERT_TRUE(button) << run->screen().texts().toStdString();
    run->click(*button);
    EXPECT_TRUE(run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("technicianHome"); }))
        << run->screen().texts().toStdString() << "\n" << run->log().toStdString();
    run->shot(QStringLiteral("signed_in_after_return"));
}

// The technician runs a maintenance, the backend goes away, and he leaves the
// page with "Çıkış Yap ve Duraklat": the page stays with the reason, and the
// marks made since the start are all in the backend once he leaves again
// after its return.
TEST(BackendOutage, LeavingARunningMaintenanceWhileTheBackendIsDownKeepsThePageAndItsWork)
{
    AtTheElevator at;
    ASSERT_TRUE(at.arrive(QStringLiteral("outage_maintenance")));
    auto& run = at.run;
    E2eWorld& world = at.world;
    // three marks, made after the start wrote the maintenance, each waited for
    ASSERT_TRUE(startAndMark(at, 3)) << run->screen().texts().toStdString();

    // once the realtime error card (it has buttons of its own) no longer lies
    // over the page's back arrow; the connectivity banner lets clicks through
    auto leave = [&] {
        if (!run->waitFor([](const Screen& s) { return !s.withText(QStringLiteral("Tekrar Dene")); }))
            return false;
        auto back = run->screen().named(QStringLiteral("appBarBack"));
        if (!back)
            return false;
        run->click(*back);
        auto pause = run->waitForText(QStringLiteral("Çıkış Yap ve Duraklat"));
        if (!pause)
            return false;
        run->click(*pause);
        return true;
    };
    world.server.stop();
    ASSERT_TRUE(leave()) << run->screen().texts().toStdString();
    auto told = run->waitFor([](const Screen& s) { return anyTextContains(s, QStringLiteral("Sunucuya bağlanılamadı")); }, 30000);
    run->shot(QStringLiteral("leave_without_backend"));
    ASSERT_TRUE(told) << run->screen().texts().toStdString() << "\n" << run->log().toStdString();
    EXPECT_TRUE(run->screen().named(QStringLiteral("runMark_suitable"))) << "the page closed";

    world.server.restart();
    // the page's banner says the connection is back
    ASSERT_TRUE(run->waitForText(QStringLiteral("ONLINE"))) << run->screen().texts().toStdString();
    ASSERT_TRUE(leave()) << run->screen().texts().toStdString();
    EXPECT_TRUE(run->waitFor([](const Screen& s) { return !s.named(QStringLiteral("runMark_suitable")); }))
        << run->screen().texts().toStdString() << "\n" << run->log().toStdString();
    run->shot(QStringLiteral("left_after_return"));
    const backend::PgResult row = world.server.sql(
        "SELECT m.status, (SELECT count(*) FROM jsonb_each(m.current_checklist_state) e "
        "  WHERE jsonb_typeof(e.value) = 'object' AND (e.value->>'isSuitable')::boolean) "
        "FROM public.maintenances m WHERE m.elevator_id = $1 AND m.maintenance_month = firm.month_of(now()) "
        "AND m.maintenance_year = firm.year_of(now())",
        {at.elevatorId.toUtf8()});
    ASSERT_EQ(row.rows(), 1);
    EXPECT_EQ(row.text(0, 0), QStringLiteral("paused"));
    EXPECT_EQ(row.text(0, 1), QStringLiteral("3")) << "the marks made before the outage";
}

// The technician writes to a manager while the backend is down: each
// message waits in the conversation, none is said to have failed, and both
// arrive once, in order, when it is back.
TEST(BackendOutage, ChatMessagesSentWhileTheBackendIsDownArriveOnceInOrderAfterItReturns)
{
    E2eWorld world;
    const DemoAccount& technician = world.account(QStringLiteral("technician"));
    const DemoAccount& manager = world.account(QStringLiteral("manager"));
    const backend::testing::Session session =
        world.server.signIn({QString(), technician.email, technician.password, technician.role, technician.name});
    const QString managerId =
        QString::fromUtf8(world.server.sql("SELECT id FROM auth.users WHERE email = lower($1)", {manager.email.toUtf8()}).scalar());
    const QJsonObject body{{QStringLiteral("action"), QStringLiteral("createConversation")},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("otherUserId"), managerId},
                                                                {QStringLiteral("type"), QStringLiteral("one_to_one")}}}};
    const backend::testing::Response made =
        world.server.request("POST", QStringLiteral("/functions/v1/chat-operations"),
                             QJsonDocument(body).toJson(QJsonDocument::Compact), world.server.headersFor(session));
    const QString conversation =
        made.json().toObject().value(QStringLiteral("conversation")).toObject().value(QStringLiteral("id")).toString();
    ASSERT_FALSE(conversation.isEmpty()) << made.body.toStdString();

    auto run = world.start(QStringLiteral("outage_chat"), {QStringLiteral("--small-screen")});
    ASSERT_TRUE(run);
    ASSERT_TRUE(signIn(*run, technician));
    ASSERT_TRUE(run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("technicianHome"); }));
    run->settle();
    auto messages = drawerEntry(*run, QStringLiteral("Mesajlaşma"));
    ASSERT_TRUE(messages) << run->screen().texts().toStdString();
    run->click(*messages);
    auto card = run->waitForText(manager.name);
    ASSERT_TRUE(card) << run->screen().texts().toStdString();
    run->click(*run->settle().withText(manager.name));
    auto input = run->waitForWidget([](const Shown& w) { return w.placeholder == QStringLiteral("Mesaj yazın..."); });
    ASSERT_TRUE(input) << run->screen().texts().toStdString();
    run->settle();

    world.server.stop();
    const QStringList sent{QStringLiteral("Birinci mesaj"), QStringLiteral("Ikinci mesaj")};
    const auto waiting = [](const Screen& s) {
        int n = 0;
        for (const Shown& w : s.all())
            n += w.text == QStringLiteral("Gönderilmeyi bekliyor");
        return n;
    };
    for (int i = 0; i < sent.size(); ++i) {
        ASSERT_TRUE(run->typeInto(*input, sent[i]));
        run->key(QStringLiteral("Return"));
        // queued: it waits in the conversation, and nothing says it failed
        ASSERT_TRUE(run->waitFor([&](const Screen& s) { return waiting(s) == i + 1; }, 30000))
            << run->screen().texts().toStdString();
        EXPECT_FALSE(anyTextContains(run->screen(), QStringLiteral("gönderilemedi")));
        EXPECT_TRUE(run->screen().withText(sent[i]));
        auto field = run->screen().find([&](const Shown& w) { return w.id == input->id; });
        ASSERT_TRUE(field);
        EXPECT_TRUE(field->text.isEmpty()) << field->text.toStdString();
    }
    run->shot(QStringLiteral("sent_without_backend"));
    const QString failureTexts = run->screen().texts();

    world.server.restart();
    QDeadlineTimer deadline(60000);
    const QByteArray stored = "SELECT string_agg(content, '|' ORDER BY created_at) FROM public.chat_messages "
                              "WHERE conversation_id = $1";
    while (!deadline.hasExpired() && world.server.sql(stored, {conversation.toUtf8()}).scalar() != sent.join(QLatin1Char('|')))
        QThread::msleep(300);
    EXPECT_EQ(QString::fromUtf8(world.server.sql(stored, {conversation.toUtf8()}).scalar()), sent.join(QLatin1Char('|')))
        << failureTexts.toStdString() << "\n" << run->log().toStdString();
    EXPECT_TRUE(run->waitFor([&](const Screen& s) { return waiting(s) == 0 && s.withText(sent.last()); }))
        << run->screen().texts().toStdString();
    // once each: what the conversation shows did not add a copy
    EXPECT_EQ(QString::fromUtf8(world.server.sql(stored, {conversation.toUtf8()}).scalar()), sent.join(QLatin1Char('|')));
    run->shot(QStringLiteral("delivered_after_return"));
}

} // namespace

// The program dies (SIGKILL) during a running maintenance and is started
// again: the home offers the unfinished maintenance of the session's
// elevator in its session row, and one tap goes back into it with the marks
// of the last auto-save, still in progress.
TEST(CrashRecovery, TheHomeOffersTheMaintenanceTheProgramDiedIn)
{
    QTemporaryDir home;
    AtTheElevator at;
    ASSERT_TRUE(at.arrive(QStringLiteral("crash_maintenance"), home.path(),
                          {QStringLiteral("QORIN_MAINTENANCE_AUTOSAVE_SECONDS=1")}));
    auto& run = at.run;
    E2eWorld& world = at.world;
    ASSERT_TRUE(startAndMark(at, 2)) << run->screen().texts().toStdString();
    const QByteArray saved =
        "SELECT m.id::text, m.status, (SELECT count(*) FROM jsonb_each(m.current_checklist_state) e "
        "  WHERE jsonb_typeof(e.value) = 'object' AND (e.value->>'isSuitable')::boolean) "
        "FROM public.maintenances m WHERE m.elevator_id = $1 AND m.maintenance_month = firm.month_of(now()) "
        "AND m.maintenance_year = firm.year_of(now())";
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && world.server.sql(saved, {at.elevatorId.toUtf8()}).text(0, 2) != QLatin1String("2"))
        QThread::msleep(200);
    ASSERT_EQ(world.server.sql(saved, {at.elevatorId.toUtf8()}).text(0, 2), QStringLiteral("2")) << "no auto-save";
    ::kill(pid_t(run->pid()), SIGKILL);
    QDeadlineTimer gone(10000);
    while (!gone.hasExpired() && !run->finished())
        QThread::msleep(100);
    run.reset();

    auto again = world.start(QStringLiteral("crash_restart"), {QStringLiteral("--small-screen")}, {}, home.path());
    ASSERT_TRUE(again);
    // the start's update notice is modal: a tap on the home under it does nothing
    ASSERT_TRUE(dismissUpdateNotice(*again)) << again->screen().texts().toStdString();
    auto resume = again->waitForWidget([](const Shown& w) { return w.name == QLatin1String("continueMaintenanceButton"); });
    ASSERT_TRUE(resume) << again->screen().texts().toStdString() << "\n" << again->log().toStdString();
    again->settle();
    again->shot(QStringLiteral("home_offers_the_unfinished_maintenance"));
    again->click(*again->screen().named(QStringLiteral("continueMaintenanceButton")));
    ASSERT_TRUE(again->waitFor([](const Screen& s) {
        return s.withText(QStringLiteral("Bakım Devam Ediyor")) && suitableMarks(s) == 2;
    })) << again->screen().texts().toStdString();
    again->settle();
    again->shot(QStringLiteral("back_in_the_maintenance"));
    EXPECT_EQ(world.server.sql(saved, {at.elevatorId.toUtf8()}).text(0, 1), QStringLiteral("inProgress"));
}
