/*
 * Checks the TechnicianNote model from JSON row to object and back, along with the enum helpers
 * that turn wire strings into values and labels. noteRow builds a row from the three required keys
 * plus optional extra members, fromJson parses it, and toJson is compared with the input or with a
 * second parse. Optional columns fall back to defaults when missing, but a value of the wrong kind
 * fails the whole row with an AppException and leaves the error and the row data in the log. Times
 * are compared as instants, so the zone they are shown in doesn't affect equality.
 */
#include "models/technician_note.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {
QJsonObject noteRow(const QByteArray& extra = {})
{
    // The closing brace is added last so that extra can follow as bare members, such as
    // "priority":"urgent", without braces or a leading comma. Extra text that breaks the JSON
    // would give an empty object with no id, and the test would then fail for the wrong reason.
    QByteArray text = R"({"id":"n1","technician_id":"t1","title":"Kapı kontrolü")";
    if (!extra.isEmpty())
        text += "," + extra;
    return QJsonDocument::fromJson(text + "}").object();
}
} // namespace

TEST(TechnicianNoteEnums, WireStringsAndLabels)
{
    EXPECT_EQ(TechnicianNoteTypeExtension::toWire(TechnicianNoteType::managerAssigned), "manager_assigned");
    EXPECT_EQ(TechnicianNoteTypeExtension::label(TechnicianNoteType::systemGenerated), "Sistem Notu");
    EXPECT_EQ(TechnicianNotePriorityExtension::label(TechnicianNotePriority::urgent), "Acil");
    EXPECT_EQ(TechnicianNoteCategoryExtension::label(TechnicianNoteCategory::building), "Yapı");
    EXPECT_EQ(AgendaStatusExtension::toWire(AgendaStatus::inProgress), "in_progress");
    EXPECT_EQ(AgendaStatusExtension::label(AgendaStatus::cancelled), "İptal Edildi");
    // Each category must survive the trip to its wire string and back. The list is written by
    // hand, so a new enum value has to be added here to be covered.
    for (auto c : {TechnicianNoteCategory::general, TechnicianNoteCategory::maintenance, TechnicianNoteCategory::issue,
                   TechnicianNoteCategory::building, TechnicianNoteCategory::elevator, TechnicianNoteCategory::customer,
                   TechnicianNoteCategory::reminder})
        EXPECT_EQ(TechnicianNoteCategoryExtension::fromString(TechnicianNoteCategoryExtension::toWire(c)), c);
    // The C++ spelling is not a wire string: manager_assigned is the form in use. The exception is
    // caught by hand because its message is compared, and FAIL() covers the case where nothing is
    // thrown.
    try {
        TechnicianNoteTypeExtension::fromString("managerAssigned");
        FAIL();
    } catch (const AppException& e) {
        EXPECT_EQ(e.message(), "Unknown note type: managerAssigned");
    }
}

TEST(TechnicianNote, RequiredKeysOnlyGiveTheDefaults)
{
    // Taken before parsing, because a row without created_at gets the current time and that time
    // has to be bounded from below.
    const QDateTime before = FirmTime::now();
    const TechnicianNote n = TechnicianNote::fromJson(noteRow());
    EXPECT_EQ(n.noteType, TechnicianNoteType::personal);
    EXPECT_EQ(n.priority, TechnicianNotePriority::medium);
    EXPECT_EQ(n.category, TechnicianNoteCategory::general);
    EXPECT_EQ(n.agendaStatus, AgendaStatus::scheduled);
    EXPECT_FALSE(n.isCompleted);
    EXPECT_FALSE(n.addToAgenda);
    EXPECT_EQ(n.createdBy, "");
    EXPECT_TRUE(n.photos().isEmpty());
    EXPECT_EQ(n.toJson().value("photos"), QJsonValue(QJsonArray()));
    // The one-second margin also accepts a default that was cut to whole seconds.
    EXPECT_GE(n.createdAt, before.addSecs(-1));
    EXPECT_LE(qAbs(n.updatedAt.secsTo(FirmTime::now())), 5);
    // toJson writes the full set of columns even though the row brought three keys, so a column
    // added to or dropped from the model changes this number.
    EXPECT_EQ(n.toJson().size(), 35);
}

TEST(TechnicianNote, TolerantEnumerations)
{
    struct Case { QByteArray extra; TechnicianNotePriority priority; TechnicianNoteCategory category; AgendaStatus agenda; };
    // Matching is exact: the upper-case "HIGH", the label "Bakım" and the camelCase "inProgress"
    // all miss and give the defaults, as null does. This differs from note_type, where unknown
    // text throws.
    const Case cases[] = {
        {R"("priority":"HIGH","category":"Bakım","agenda_status":"inProgress")", TechnicianNotePriority::medium,
         TechnicianNoteCategory::general, AgendaStatus::scheduled},
        {R"("priority":"urgent","category":"reminder","agenda_status":"in_progress")", TechnicianNotePriority::urgent,
         TechnicianNoteCategory::reminder, AgendaStatus::inProgress},
        {R"("priority":null,"category":null,"agenda_status":null)", TechnicianNotePriority::medium,
         TechnicianNoteCategory::general, AgendaStatus::scheduled},
    };
    for (const Case& c : cases) {
        const TechnicianNote n = TechnicianNote::fromJson(noteRow(c.extra));
        EXPECT_EQ(n.priority, c.priority) << c.extra.constData();
        EXPECT_EQ(n.category, c.category) << c.extra.constData();
        EXPECT_EQ(n.agendaStatus, c.agenda) << c.extra.constData();
    }
}

TEST(TechnicianNote, MalformedRowsFailAndAreLoggedWithoutSecrets)
{
    // The first two rows lack id and technician_id; the others each spoil one column. Nothing is
    // converted on the way in, so the text "true" is no boolean and the text "30" no number, and a
    // date in slash form fails like a word does.
    const QByteArray rows[] = {
        R"({"technician_id":"t","title":"x"})",
        R"({"id":"n","title":"x"})",
        R"({"id":"n","technician_id":"t","title":5})",
        R"({"id":"n","technician_id":"t","title":"x","note_type":"managerAssigned"})",
        R"({"id":"n","technician_id":"t","title":"x","note_type":3})",
        R"({"id":"n","technician_id":"t","title":"x","building_id":12})",
        R"({"id":"n","technician_id":"t","title":"x","is_completed":"true"})",
        R"({"id":"n","technician_id":"t","title":"x","recurring_pattern":[]})",
        R"({"id":"n","technician_id":"t","title":"x","photos":"a.jpg"})",
        R"({"id":"n","technician_id":"t","title":"x","duration_minutes":"30"})",
        R"({"id":"n","technician_id":"t","title":"x","due_date":"yarın"})",
        R"({"id":"n","technician_id":"t","title":"x","scheduled_date":"01/05/2025"})",
        R"({"id":"n","technician_id":"t","title":"x","created_at":17})",
    };
    for (const QByteArray& row : rows) {
        // A new capture per row keeps lines logged for an earlier row from satisfying the checks
        // for this one.
        LogCapture log;
        EXPECT_THROW(TechnicianNote::fromJson(QJsonDocument::fromJson(row).object()), AppException) << row.constData();
        EXPECT_TRUE(log.contains("Error parsing TechnicianNote from JSON: ")) << row.constData();
        EXPECT_TRUE(log.contains("JSON data: ")) << row.constData();
    }

    LogCapture log;
    // The later title replaces the valid one from noteRow, since Qt keeps the last of two equal
    // keys. That makes the parse fail and sends the row data to the log, where the two credential
    // values must not appear.
    EXPECT_THROW(TechnicianNote::fromJson(noteRow(R"("title":7,"access_token":"eyJ.secret","password":"hunter2")")),
                 AppException);
    EXPECT_FALSE(log.contains("hunter2"));
    EXPECT_FALSE(log.contains("eyJ.secret"));
}

TEST(TechnicianNote, TimesAreInstantsReadBackAndWrittenWithTheirOffset)
{
    const TechnicianNote n = TechnicianNote::fromJson(noteRow(
        R"("due_date":"2025-05-01T15:00:00.000Z","reminder_datetime":"2025-05-01T09:30:00.000Z",
           "created_at":"2025-04-30T23:00:00.000Z","updated_at":"2025-05-01T01:00:00.000Z",
           "completed_at":"2025-05-02T08:00:00.000Z")"));
    ASSERT_TRUE(n.dueDate.has_value());
    EXPECT_EQ(n.dueDate->toUTC(), QDateTime(QDate(2025, 5, 1), QTime(15, 0), Qt::UTC));
    // toString formats the stored time without converting it, so dueDate itself must carry the
    // firm's zone: 15:00 UTC reads as 18:00, three hours ahead.
    EXPECT_EQ(n.dueDate->toString("dd.MM.yyyy HH:mm"), "01.05.2025 18:00") << "shown in the firm's zone";

    // An update sends the note back: its times must not move.
    const QJsonObject written = n.toJson();
    EXPECT_EQ(written.value("due_date").toString(), "2025-05-01T15:00:00.000Z");
    EXPECT_EQ(written.value("reminder_datetime").toString(), "2025-05-01T09:30:00.000Z");
    EXPECT_EQ(written.value("created_at").toString(), "2025-04-30T23:00:00.000Z");
    EXPECT_EQ(written.value("updated_at").toString(), "2025-05-01T01:00:00.000Z");
    EXPECT_EQ(written.value("completed_at").toString(), "2025-05-02T08:00:00.000Z");
    // The single-time helper must give the same text as toJson, so that a time sent alone matches
    // one sent within the full note. No time becomes a JSON null.
    EXPECT_EQ(TechnicianNote::noteTimeToJson(n.dueDate), written.value("due_date"));
    EXPECT_TRUE(TechnicianNote::noteTimeToJson(std::nullopt).isNull());

    const TechnicianNote again = TechnicianNote::fromJson(written);
    EXPECT_EQ(again.dueDate, n.dueDate);
    EXPECT_EQ(again.createdAt, n.createdAt);
    EXPECT_EQ(again.toJson(), written);
}

TEST(TechnicianNote, FullRowRoundTrip)
{
    // Holds all 35 keys that toJson writes, because the whole objects are compared and a key left
    // out here would come back with its default. A null info column and an empty map must also
    // stay distinct.
    const QJsonObject row = noteRow(
        R"("content":"Kapı sensörü","note_type":"manager_assigned","priority":"urgent","category":"elevator",
           "building_id":"b1","elevator_id":"e1","maintenance_id":"m1","issue_id":"i1","is_completed":true,
           "reminder_datetime":"2025-05-01T09:30:00.000Z","due_date":"2025-05-01T15:00:00.000Z","add_to_agenda":true,
           "scheduled_date":"2025-05-01","start_time":"09:00","end_time":"10:00","is_all_day":false,
           "is_recurring":true,"recurring_pattern":{"every":"week"},"duration_minutes":60,"agenda_status":"completed",
           "notification_settings":{"push":true},"photos":["a.jpg","b.jpg"],"related_building_info":{"name":"A Apt."},
           "related_elevator_info":{"serial":"S1"},"related_customer_info":null,"related_maintenance_info":{},
           "related_issue_info":{"title":"Kapı"},"created_by":"m1","assigned_by":"m1",
           "created_at":"2025-04-30T23:00:00.000Z","updated_at":"2025-05-01T01:00:00.000Z","completed_at":null)");
    const TechnicianNote n = TechnicianNote::fromJson(row);
    EXPECT_EQ(n.toJson(), row);
    EXPECT_EQ(n.toJson().value("scheduled_date").toString(), "2025-05-01");
    EXPECT_EQ(n.photos(), QStringList({"a.jpg", "b.jpg"}));
    // The text form shows labels, not wire strings: manager_assigned appears as "Yönetici Notu"
    // and urgent as "Acil".
    EXPECT_EQ(n.toString(), "TechnicianNote(id: n1, title: Kapı kontrolü, noteType: Yönetici Notu, priority: Acil, "
                            "isCompleted: true, addToAgenda: true, agendaStatus: Tamamlandı)");
}

TEST(TechnicianNote, PhotoElementsFailOnlyWhenRead)
{
    // fromJson checks that photos is a list and leaves the elements alone; the 3 is met when
    // photos() converts them to strings. A photos value that is no list fails at parsing.
    const TechnicianNote n = TechnicianNote::fromJson(noteRow(R"("photos":["a.jpg",3])"));
    EXPECT_THROW(n.photos(), Json::JsonTypeError);
}

TEST(TechnicianNote, CopyReplacesContentAndUpdateTimeOnly)
{
    const TechnicianNote n = TechnicianNote::fromJson(noteRow(
        R"("content":"Eski","is_completed":true,"add_to_agenda":true,"is_all_day":true,
           "created_at":"2025-04-30T23:00:00.000Z","completed_at":"2025-05-02T08:00:00.000Z")"));
    const QDateTime later = FirmTime::wallTime(QDate(2025, 6, 1), QTime(8, 0));
    const TechnicianNote copy = n.copyWith(QStringLiteral("Eski\nYeni satır"), later);
    EXPECT_EQ(copy.content, "Eski\nYeni satır");
    EXPECT_EQ(copy.updatedAt, later);
    // With the two changed keys removed, the maps must match in all other columns. is_completed
    // and add_to_agenda are true here, unlike their defaults, so a copy that lost them would
    // differ.
    QJsonObject a = n.toJson(), b = copy.toJson();
    for (const char* changed : {"content", "updated_at"}) {
        a.remove(changed);
        b.remove(changed);
    }
    EXPECT_EQ(a, b);
}
