// The firm's days, months and shown times with the program in Los Angeles and
// the database sessions in Tokyo (TZ and PGTZ, set before anything reads
// them): at 01:30 on the 1st in Istanbul it is still the last day of the month
// before in Los Angeles and in UTC, and already morning in Tokyo.
#include "home/home_world.h"

#include "models/issue.h"
#include "models/maintenance.h"
#include "models/technician_note.h"
#include "screens/home/technician_home_data.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_technician_note_service.h"
#include "services/maintenance_service.h"
#include "utils/date_formatter.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <ctime>

using namespace home_test;

namespace {

const bool kElsewhere = [] {
    qputenv("TZ", "America/Los_Angeles");
    qputenv("PGTZ", "Asia/Tokyo");
    tzset();
    return true;
}();

QDateTime utc(const char* text) { return DateTimeUtils::parseIsoOrInvalid(QString::fromLatin1(text)).toUTC(); }

QJsonObject row(const char* json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

TEST(FirmDays, TheFirmsDayMonthAndWireFormAtTheEdgeOfAMonth)
{
    ASSERT_TRUE(kElsewhere);
    // 2026-12-01 01:30 in Istanbul
    const QDateTime edge = utc("2026-11-30T22:30:00Z");
    ASSERT_EQ(edge.toLocalTime().date(), QDate(2026, 11, 30)) << "the machine is not in Istanbul";
    const FirmTime::FixedNow fixed(edge);

    EXPECT_EQ(FirmTime::today(), QDate(2026, 12, 1));
    EXPECT_EQ(FirmTime::now(), edge);
    EXPECT_EQ(FirmTime::toWire(FirmTime::now()), "2026-11-30T22:30:00.000Z");
    const struct {
        const char* name;
        QDateTime value;
        QDateTime expected;
    } bounds[] = {
        {"day start", FirmTime::dayStart(QDate(2026, 12, 1)), utc("2026-11-30T21:00:00Z")},
        {"end day's last moment", FirmTime::dayEnd(QDate(2026, 12, 1)), utc("2026-12-01T20:59:59.999Z")},
        {"next day", FirmTime::nextDayStart(QDate(2026, 12, 31)), utc("2026-12-31T21:00:00Z")},
        {"month start", FirmTime::monthStart(2026, 12), utc("2026-11-30T21:00:00Z")},
        {"next month", FirmTime::nextMonthStart(2026, 12), utc("2026-12-31T21:00:00Z")},
        {"wall time", FirmTime::wallTime(QDate(2026, 12, 18), QTime(14, 0)), utc("2026-12-18T11:00:00Z")},
        {"summer time before 2016", FirmTime::dayStart(QDate(2015, 7, 1)), utc("2015-06-30T21:00:00Z")},
    };
    for (const auto& b : bounds)
        EXPECT_EQ(b.value, b.expected) << b.name;
    EXPECT_EQ(DateTimeUtils::toIso(FirmTime::dayEnd(QDate(2026, 12, 1))), "2026-12-01T20:59:59.999Z");

    // texts read: with a zone, that moment; without, the firm's wall time; shown in the firm's zone
    const struct {
        const char* text;
        const char* shown;
        const char* wire;
    } texts[] = {
        {"2026-11-30T22:30:00Z", "01.12.2026 01:30", "2026-11-30T22:30:00.000Z"},
        {"2026-11-30T22:30:00+00:00", "01.12.2026 01:30", "2026-11-30T22:30:00.000Z"},
        {"2026-11-30T14:30:00-08:00", "01.12.2026 01:30", "2026-11-30T22:30:00.000Z"},
        {"2026-12-01T01:30:00", "01.12.2026 01:30", "2026-11-30T22:30:00.000Z"},
        {"2026-12-01", "01.12.2026 00:00", "2026-11-30T21:00:00.000Z"},
        {"2026-12-31T21:00:00.000Z", "01.01.2027 00:00", "2026-12-31T21:00:00.000Z"},
    };
    for (const auto& t : texts) {
        const std::optional<QDateTime> read = DateTimeUtils::parseIso(QString::fromLatin1(t.text));
        ASSERT_TRUE(read) << t.text;
        EXPECT_EQ(read->toString("dd.MM.yyyy HH:mm"), t.shown) << t.text;
        EXPECT_EQ(DateTimeUtils::toIso(*read), t.wire) << t.text;
        EXPECT_EQ(DateTimeUtils::toIso(read->toLocalTime()), t.wire) << t.text << ": held in the machine's zone";
    }
    EXPECT_EQ(DateFormatter::formatDate(edge), "01.12.2026");
    EXPECT_EQ(DateFormatter::formatMonth(edge), "Aralık 2026");
    EXPECT_EQ(DateFormatter::formatMonth(edge.toLocalTime()), "Aralık 2026");
}

TEST(FirmDays, RecordsShowTheirTimesInTheFirmsZone)
{
    // a note given at 19:42 UTC, an issue reported at 02:00 UTC and started two
    // minutes later, a maintenance done this morning
    const TechnicianNote note = TechnicianNote::fromJson(row(R"({"id": "n1", "technician_id": "t1", "title": "Not",
        "created_at": "2026-12-17T19:42:00+00:00", "updated_at": "2026-12-17T19:42:00+00:00",
        "due_date": "2026-12-18T11:00:00+00:00", "reminder_datetime": "2026-12-18T10:00:00+00:00"})"));
    const struct {
        const char* name;
        QString shown;
        const char* expected;
    } cases[] = {
        {"note given, on the home", note.createdAt.toString("HH:mm"), "22:42"},
        {"note given, in the notes list", note.createdAt.toString("dd/MM/yyyy"), "17/12/2026"},
        {"note due", note.dueDate->toString("dd.MM HH:mm"), "18.12 14:00"},
        {"reminder", note.reminderDateTime->toString("HH:mm"), "13:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected) << c.name;
    // written back as the same instants
    const QJsonObject written = note.toJson();
    EXPECT_EQ(utc(written.value("created_at").toString().toLatin1()), utc("2026-12-17T19:42:00Z"));
    EXPECT_EQ(written.value("due_date").toString(), "2026-12-18T11:00:00.000Z");

    const Issue issue = Issue::fromJson(row(R"({"id": "i1", "elevator_id": "E-1", "title": "Kapı",
        "reported_at": "2026-12-17T02:00:00+00:00", "start_time": "2026-12-17T02:02:00+00:00"})"));
    EXPECT_EQ(issue.reportTime.toString("HH:mm"), "05:00");
    ASSERT_TRUE(issue.startTime);
    EXPECT_EQ(issue.startTime->toString("HH:mm"), "05:02");
    EXPECT_EQ(issue.reportTime.secsTo(*issue.startTime), 120);
}

namespace {

struct TimeWorld : HomeWorld {
    QString technicianId;
    TimeWorld()
    {
        technicianId = b.server.sql("SELECT id::text FROM public.profiles WHERE phone = $1",
                                    {signIn("technician").phone.toUtf8()})
                           .text(0, 0);
    }
    TechnicianHomeSources sources()
    {
        TechnicianHomeSources s;
        s.notes = &b.registry.get<ITechnicianNoteService>();
        s.functions = &b.registry.get<EdgeFunctionService>();
        s.clock = b.clock.fn();
        s.auth = auth.get();
        return s;
    }
};

} // namespace

TEST(FirmDays, TheTechniciansTodayIsTheFirmsDayAtTheEdgeOfAMonth)
{
    TimeWorld w;
    EXPECT_EQ(w.b.server.sql("SHOW TimeZone").text(0, 0), "Asia/Tokyo");
    w.b.server.sql("DELETE FROM public.technician_notes WHERE technician_id = $1::uuid", {w.technicianId.toUtf8()});
    // the firm's 01:30 on the 1st; in Los Angeles and UTC still the 30th, in Tokyo already the 1st
    *w.b.clock.now = utc("2026-11-30T22:30:00Z");
    const FirmTime::FixedNow fixed(*w.b.clock.now);
    const struct {
        const char* title;
        const char* due;
    } notes[] = {
        {"gece", "2026-11-30T22:00:00Z"},          // 01:00 on the 1st: today, overdue
        {"sabah", "2026-12-01T06:00:00Z"},         // 09:00 on the 1st: today
        {"dün akşam", "2026-11-30T20:30:00Z"},     // 23:30 on the 30th: before today
        {"yarın", "2026-12-01T21:30:00Z"},         // 00:30 on the 2nd: tomorrow
    };
    for (const auto& n : notes)
        w.b.server.sql("INSERT INTO public.technician_notes (technician_id, title, due_date) "
                       "VALUES ($1::uuid, $2, $3::timestamptz)",
                       {w.technicianId.toUtf8(), QByteArray(n.title), QByteArray(n.due)});
    TechnicianHomeData data(w.sources());
    test::waitFor(data.loadNoteData(true));
    QStringList today;
    for (const TechnicianNote& n : data.todayNotes)
        today.append(n.title + ' ' + n.dueDate->toString("dd.MM HH:mm"));
    today.sort();
    EXPECT_EQ(today, (QStringList{"dün akşam 30.11 23:30", "gece 01.12 01:00", "sabah 01.12 09:00"}));
    EXPECT_EQ(data.overdueNoteCount, 1) << "only what was due before the firm's midnight";
}

TEST(FirmDays, AMaintenanceFilterTakesItsEndDayWhole)
{
    TimeWorld w;
    const QString elevator = w.b.server.sql("SELECT id FROM public.elevators ORDER BY id LIMIT 1").text(0, 0);
    w.b.server.sql("DELETE FROM public.maintenances WHERE elevator_id = $1", {elevator.toUtf8()});
    const struct {
        const char* note;
        const char* date;
        bool inRange;
    } rows[] = {
        {"before", "2026-11-30T20:59:00Z", false},    // 23:59 on the 30th
        {"first", "2026-11-30T21:00:00Z", true},      // 00:00 on the 1st
        {"last", "2026-12-01T20:59:00Z", true},       // 23:59 on the 1st, the end day
        {"after", "2026-12-01T21:00:00Z", false},     // 00:00 on the 2nd
    };
    for (const auto& r : rows)
        w.b.server.sql("INSERT INTO public.maintenances (elevator_id, date, notes) VALUES ($1, $2::timestamptz, $3)",
                       {elevator.toUtf8(), QByteArray(r.date), QByteArray(r.note)});
    MaintenanceFilters filters;
    filters.elevatorId = elevator;
    // the screens' range: from the first day's start to the end day's start plus a day
    const QDate day(2026, 12, 1);
    const QList<Maintenance> found = test::waitFor(w.b.registry.get<MaintenanceService>().getMaintenancesFiltered(
        FirmTime::dayStart(day), FirmTime::dayEnd(day), std::nullopt, filters));
    QStringList notes;
    for (const Maintenance& m : found)
        notes.append(m.notes.value_or(QString()));
    notes.sort();
    EXPECT_EQ(notes, (QStringList{"first", "last"}));
}
