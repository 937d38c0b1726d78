// The QR session holder on its own: the stored record across restarts, its
// 8-hour age limit, malformed records, the state rules and the user check.
#include "platform/core/preferences.h"
#include "providers/qr_session_provider.h"
#include "support/wait_for.h"
#include "ui/ui_test_helpers.h"
#include "utils/firm_time.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Acts as one installation: the preferences and the clock outlive the holders, so calling make
// after store is a restart with a saved record. No real time passes in the ages; a test moves now
// by hand.
struct SessionWorld {
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(FirmTime::wallTime(QDate(2026, 3, 10), QTime(9, 0)));
    MemoryPreferences prefs;

    std::unique_ptr<QrSessionProvider> make(std::chrono::milliseconds interval = std::chrono::milliseconds(60000))
    {
        QrSessionProvider::Deps deps;
        deps.preferences = &prefs;
        // The holder shares the pointer, not the time, so a later change of *now is seen at its
        // next look at the clock.
        deps.clock = [n = now] { return *n; };
        deps.checkInterval = interval;
        return std::make_unique<QrSessionProvider>(deps);
    }
    void store(const QJsonObject& record)
    {
        prefs.setText("qr_session_data", QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    }
    // An empty object means that there is no record.
    QJsonObject stored() const
    {
        const std::optional<QString> text = prefs.getText("qr_session_data");
        return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
    }
    QJsonObject record(qint64 ageSeconds) const
    {
        // Written without an offset, unlike the instants the holder itself writes, so the age
        // comes out right only if it is read back in the zone of now.
        const QString at = now->addSecs(-ageSeconds).toString("yyyy-MM-ddTHH:mm:ss.zzz");
        // State 2 is maintenanceActive, as the restored cases show; 1 is validated.
        return {{"elevatorId", "E-1"},         {"elevatorName", "A Blok"},         {"buildingName", "Moda"},
                {"technicianName", "Ali"},     {"userId", "u-1"},                  {"sessionStartTime", at},
                {"lastActivityTime", at},      {"sessionState", 2},                {"hasMaintenancePermission", true},
                {"hasIssuePermission", false}, {"activeMaintenanceId", QJsonValue::Null}, {"serverSessionId", "s-1"}};
    }
};

} // namespace

TEST(QrSessionProvider, AStoredSessionIsRestoredUpToEightHoursAfterItsLastActivity)
{
    // The limit is 8 * 3600 = 28800 s and inclusive: 28800 is restored, 28801 is not. Only the
    // last activity is measured, which is why a session begun 20 hours ago without one is still
    // restored. A field of the wrong kind, a missing state or an unknown state number rejects the
    // whole record.
    const struct {
        const char* name;
        std::function<QJsonObject(SessionWorld&)> record;
        bool restored;
    } cases[] = {
        {"eight hours exactly", [](SessionWorld& w) { return w.record(8 * 3600); }, true},
        {"eight hours and a second", [](SessionWorld& w) { return w.record(8 * 3600 + 1); }, false},
        {"no last activity", [](SessionWorld& w) { QJsonObject r = w.record(20 * 3600); r.remove("lastActivityTime"); return r; }, true},
        {"state 4", [](SessionWorld& w) { QJsonObject r = w.record(60); r["sessionState"] = 4; return r; }, false},
        {"no state", [](SessionWorld& w) { QJsonObject r = w.record(60); r.remove("sessionState"); return r; }, false},
        {"issue permission null", [](SessionWorld& w) { QJsonObject r = w.record(60); r["hasIssuePermission"] = QJsonValue::Null; return r; }, false},
        {"unreadable time", [](SessionWorld& w) { QJsonObject r = w.record(60); r["sessionStartTime"] = "dün"; return r; }, false},
    };
    for (const auto& c : cases) {
        SessionWorld w;
        w.store(c.record(w));
        auto holder = w.make();
        ASSERT_TRUE(uitest::waitUntil([&] { return holder->isSessionActive() == c.restored; })) << c.name;
        // A rejected record is deleted as well, so it is not read again at the next start.
        EXPECT_EQ(w.prefs.contains("qr_session_data"), c.restored) << c.name;
        if (c.restored) {
            EXPECT_EQ(holder->sessionState(), QRSessionState::maintenanceActive) << c.name;
            EXPECT_EQ(holder->serverSessionId().value_or(""), "s-1") << c.name;
        }
    }
    SessionWorld garbage;
    garbage.prefs.setText("qr_session_data", "{bozuk");
    auto holder = garbage.make();
    // No wait here: text that is not JSON has been dropped by the time make returns.
    EXPECT_FALSE(holder->isSessionActive());
    EXPECT_FALSE(garbage.prefs.contains("qr_session_data"));
}

TEST(QrSessionProvider, TheStatesMoveOnlyAsTheRulesAllow)
{
    SessionWorld w;
    auto s = w.make();
    s->startIssueSession();
    s->startMaintenanceSession(true);
    EXPECT_EQ(s->sessionState(), QRSessionState::inactive) << "nothing starts without a validated session";

    s->validateSession("E-1", QString("Moda"), QString("A Blok"), "Ali", QString("u-1"));
    EXPECT_EQ(s->sessionState(), QRSessionState::validated);
    // The default of -1 keeps a missing field from passing for a state.
    EXPECT_EQ(w.stored().value("sessionState").toInt(-1), 1) << "written at once";
    s->startMaintenanceSession(true, QString("m-1"));
    s->setServerSessionId("s-1");
    s->startIssueSession();
    EXPECT_EQ(s->sessionState(), QRSessionState::maintenanceActive) << "issue work needs a validated session";
    // Starting maintenance again while it is active is allowed and takes over the new permission
    // and id.
    s->startMaintenanceSession(false);
    EXPECT_FALSE(s->activeMaintenanceId()) << "a start without an id clears the earlier one";
    EXPECT_FALSE(s->hasMaintenancePermission());

    // the same elevator again keeps the backend's record
    s->validateSession("E-1", QString("Moda"), QString("A Blok"), "Ali", QString("u-1"));
    EXPECT_EQ(s->serverSessionId().value_or(""), "s-1");
    // another elevator never inherits it
    s->validateSession("E-2", QString("Moda"), QString("B Blok"), "Ali", QString("u-1"));
    EXPECT_FALSE(s->serverSessionId());
    EXPECT_EQ(s->elevatorId().value_or(""), "E-2");
    const QJsonObject stored = w.stored();
    // Fields without a value are written as null, not left out; value() on a missing key would be
    // undefined, for which isNull() is false.
    EXPECT_EQ(stored.keys().size(), 12);
    EXPECT_TRUE(stored.value("serverSessionId").isNull());
    EXPECT_TRUE(stored.value("lastActivityTime").toString().endsWith("Z")) << "an instant is kept with its offset";

    // durations and the user check
    w.now->setSecsSinceEpoch(w.now->toSecsSinceEpoch() + 90);
    EXPECT_EQ(s->getSessionDuration().value_or(std::chrono::milliseconds(0)).count(), 90000);
    EXPECT_TRUE(s->isSessionValidForUser("u-1"));
    EXPECT_FALSE(s->isSessionValidForUser("u-2"));
    // The same user signing in again changes nothing; a different one ends the session and deletes
    // its record.
    test::waitFor(s->clearIfDifferentUser("u-1"));
    EXPECT_TRUE(s->isSessionActive());
    test::waitFor(s->clearIfDifferentUser("u-2"));
    EXPECT_FALSE(s->isSessionActive());
    EXPECT_FALSE(w.prefs.contains("qr_session_data"));
    EXPECT_FALSE(s->getSessionDuration());

    // a session without a user ends at every sign-in
    s->validateSession("E-1", std::nullopt, std::nullopt, "Teknisyen");
    test::waitFor(s->clearIfDifferentUser("u-1"));
    EXPECT_FALSE(s->isSessionActive());
}

TEST(QrSessionProvider, TheInactivityCheckEndsASessionLeftAloneForMoreThanEightHours)
{
    SessionWorld w;
    // The timer runs in real time every 20 ms, while the ages come from the test's own clock.
    auto s = w.make(std::chrono::milliseconds(20));
    int notified = 0;
    QObject::connect(s.get(), &QrSessionProvider::changed, [&] { ++notified; });
    s->validateSession("E-1", QString("Moda"), QString("A Blok"), "Ali", QString("u-1"));
    w.now->setSecsSinceEpoch(w.now->toSecsSinceEpoch() + 8 * 3600);
    // Long enough for several checks to find an age of exactly 28800 s, which is not yet over the
    // limit.
    QTest::qWait(100);
    EXPECT_TRUE(s->isSessionActive()) << "eight hours still count";
    w.now->setSecsSinceEpoch(w.now->toSecsSinceEpoch() + 2);
    ASSERT_TRUE(uitest::waitUntil([&] { return !s->isSessionActive(); }));
    EXPECT_FALSE(w.prefs.contains("qr_session_data"));
    // At least one signal for the validation and one for the end.
    EXPECT_GE(notified, 2);
    ASSERT_TRUE(uitest::waitUntil([&] { return !s->isMonitoring(); })) << "an inactive holder stops checking";
}
