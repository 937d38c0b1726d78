// The QR scan log of a busy firm: every scan of the period in ranges of the
// list, newest first, with its figures counted on the server over the whole
// period; a request without a range says when its list is cut.
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace {

struct LogFirm {
    TestBackend b;
    TestUser manager = b.createUser("manager");
    TestUser tech = b.createUser("technician", {}, {}, "Ali Usta");
    TestUser other = b.createUser("technician", {}, {}, "Veli Usta");
    Session managerSession = b.signIn(manager);
    Session techSession = b.signIn(tech);

    LogFirm()
    {
        const QString building =
            QString::fromUtf8(b.sql("INSERT INTO public.buildings (name, latitude, longitude) VALUES ('Moda', 40.98, "
                                    "29.02) RETURNING id")
                                  .scalar());
        b.sql("INSERT INTO public.elevators (id, building_id, status) VALUES ('E-1', $1::uuid, 'operational')",
              {building.toUtf8()});
        // 1,300 scans of this week (every third one too far), 40 of last year, one a minute apart
        b.sql("INSERT INTO public.qr_location_events (user_id, elevator_id, building_id, device_latitude, "
              "device_longitude, distance_meters, max_distance_meters, is_valid, created_at) "
              "SELECT CASE WHEN g % 2 = 0 THEN $2::uuid ELSE $3::uuid END, 'E-1', $1::uuid, 40.98, 29.02, "
              "CASE WHEN g % 3 = 0 THEN 900 ELSE 20 END, 1000, g % 3 <> 0, now() - g * interval '1 minute' "
              "FROM generate_series(1, 1300) g",
              {building.toUtf8(), tech.id.toUtf8(), other.id.toUtf8()});
        b.sql("INSERT INTO public.qr_location_events (user_id, elevator_id, device_latitude, device_longitude, "
              "distance_meters, max_distance_meters, is_valid, created_at) "
              "SELECT $1::uuid, 'E-1', 40.98, 29.02, 10, 1000, true, now() - interval '1 year' - g * interval '1 minute' "
              "FROM generate_series(1, 40) g",
              {tech.id.toUtf8()});
    }
    // a week before the database's now, as the firm's wall time the screen sends
    QString weekAgo()
    {
        return QString::fromUtf8(
            b.sql("SELECT to_char(now() AT TIME ZONE 'Europe/Istanbul' - interval '7 days', "
                  "'YYYY-MM-DD\"T\"HH24:MI:SS.MS')")
                .scalar());
    }
    QJsonObject events(const Session& s, QJsonObject data)
    {
        return b.request("POST", "/functions/v1/manager-operations",
                         QJsonDocument(QJsonObject{{"action", "getQRLocationEvents"}, {"data", data}})
                             .toJson(QJsonDocument::Compact),
                         b.headersFor(s))
            .json()
            .toObject();
    }
};

} // namespace

TEST(QrLogPaging, EveryScanOfThePeriodComesInRangesWithTheWholePeriodsFigures)
{
    LogFirm f;
    const QJsonObject period{{"startDate", f.weekAgo()}, {"maxDistanceMeters", 1000}};
    QSet<QString> seen;
    QString previous;
    bool more = true;
    int pages = 0;
    for (int offset = 0; more; offset += 200, ++pages) {
        QJsonObject data = period;
        data.insert("offset", offset);
        data.insert("limit", 200);
        const QJsonObject page = f.events(f.managerSession, data);
        ASSERT_EQ(page.value("success"), true) << QJsonDocument(page).toJson().toStdString();
        EXPECT_EQ(page.value("total"), 1300);
        EXPECT_EQ(page.value("validCount"), 867);
        EXPECT_EQ(page.value("invalidCount"), 433);
        for (const QJsonValue& e : page.value("events").toArray()) {
            const QString at = e["created_at"].toString();
            EXPECT_TRUE(previous.isEmpty() || at < previous) << "newest first";
            previous = at;
            seen.insert(e["id"].toString());
        }
        more = page.value("hasMore").toBool();
    }
    EXPECT_EQ(pages, 7);
    EXPECT_EQ(seen.size(), 1300);

    // the figures follow the filters: one technician, a nearer threshold
    const QJsonObject narrowed = f.events(f.managerSession, {{"startDate", f.weekAgo()}, {"selectedUserId", f.tech.id},
                                                              {"maxDistanceMeters", 100}, {"limit", 50}});
    EXPECT_EQ(narrowed.value("total"), 434) << "the technician's 650 less his 216 far ones";
    EXPECT_EQ(narrowed.value("invalidCount"), 0);
    EXPECT_EQ(narrowed.value("events").toArray().size(), 50);

    // the unranged form stops at 1,000 and says there are more
    const QJsonObject whole = f.events(f.managerSession, {{"maxDistanceMeters", 1000}});
    EXPECT_EQ(whole.value("events").toArray().size(), 1000);
    EXPECT_EQ(whole.value("total"), 1340);
    EXPECT_EQ(whole.value("hasMore"), true);

    for (const QJsonObject& wrong : {QJsonObject{{"limit", 0}}, QJsonObject{{"limit", 201}}, QJsonObject{{"offset", -1}}})
        EXPECT_EQ(f.events(f.managerSession, wrong).value("success"), false);
    EXPECT_EQ(f.events(f.techSession, period).value("success"), false) << "the log is the managers'";
}
