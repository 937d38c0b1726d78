/*
 * Pins down how maintenance rows and the records around them, checklist items, media and photos,
 * are read from JSON, written back and copied. The Maintenance tests start from maintenanceRow, a
 * small valid row, and override single keys to see whether a bad value is dropped or fails the
 * row. Round trips compare whole maps, so the sets of keys written are checked along with the
 * values. The reading rules differ between the types: Maintenance prefers camelCase keys and
 * tolerates many bad values, whereas a checklist item or a media row throws on a value of the
 * wrong kind. Photos are tested from the writing side, where the ids are checked.
 */
#include "models/checklist_item.h"
#include "models/maintenance.h"
#include "models/maintenance_media.h"
#include "models/maintenance_photo.h"
#include "models/replaced_part.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"

#include "row_helpers.h"

#include <QJsonArray>

namespace {

// Holds just the four keys a readable row needs. Entries in extra replace those with the same key,
// so a case can spoil one value; to take a key away, the tests use rows::without.
QJsonObject maintenanceRow(const QJsonObject& extra = {})
{
    QJsonObject row = rows::parse(R"({"id": "m1", "elevator_id": "e1", "date": "2025-04-01T06:00:00.000Z",
                                      "status": "scheduled"})");
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

} // namespace

TEST(MaintenanceStatus, ReadAnyCaseWriteStored)
{
    // Case does not matter here, unlike for IssueStatus. Unknown and empty texts become PENDING,
    // so "done" is not taken as completed, and "postponed" counts as CANCELLED.
    struct Case {
        const char* text;
        MaintenanceStatus expected;
    } cases[] = {
        {"in_progress", MaintenanceStatus::IN_PROGRESS}, {"IN_Progress", MaintenanceStatus::IN_PROGRESS},
        {"inProgress", MaintenanceStatus::IN_PROGRESS},  {"INPROGRESS", MaintenanceStatus::IN_PROGRESS},
        {"postponed", MaintenanceStatus::CANCELLED},     {"Cancelled", MaintenanceStatus::CANCELLED},
        {"canceled", MaintenanceStatus::CANCELLED},      {"pending", MaintenanceStatus::PENDING},
        {"", MaintenanceStatus::PENDING},                {"done", MaintenanceStatus::PENDING},
        {"ASSIGNED", MaintenanceStatus::ASSIGNED},       {"completed", MaintenanceStatus::COMPLETED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maintenanceStatusFromString(c.text), c.expected) << c.text;
    // Guards the pairing of writer and reader: a stored text the reader does not know would come
    // back as PENDING.
    for (MaintenanceStatus s : enumValues<MaintenanceStatus>())
        EXPECT_EQ(maintenanceStatusFromString(toWire(s)), s);
    // Written with one l, though both spellings are read. PENDING is stored as "scheduled", which
    // the reader reaches through its fallback or its own entry.
    EXPECT_EQ(toWire(MaintenanceStatus::CANCELLED), "canceled");
    EXPECT_EQ(toWire(MaintenanceStatus::PENDING), "scheduled");
    EXPECT_EQ(displayName(MaintenanceStatus::CANCELLED), "İptal Edildi");
}

TEST(Maintenance, MinimalRowAndItsMap)
{
    const Maintenance m = Maintenance::fromJson(maintenanceRow());
    EXPECT_EQ(m.status, MaintenanceStatus::PENDING);
    EXPECT_TRUE(m.checklist.isEmpty());
    EXPECT_TRUE(m.photos.isEmpty());
    // A row without replaced parts gives an empty array, not an empty optional.
    EXPECT_EQ(m.replacedParts, QJsonArray());
    EXPECT_EQ(m.currentPhotos, QStringList());
    EXPECT_FALSE(m.isPeriodic);
    // A missing created_at is filled with the current time, but one that is present and unreadable
    // fails the row.
    EXPECT_TRUE(rows::isAboutNow(m.createdAt));
    const QJsonObject map = m.toJson();
    // The map has a fixed set of keys, with null for what is absent, so this count changes
    // whenever a key is added or removed.
    EXPECT_EQ(map.size(), 29);
    EXPECT_EQ(map.value("start_time"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(map.value("status"), "scheduled");
    EXPECT_EQ(map.value("date"), "2025-04-01T06:00:00.000Z");
    // An absent technician is printed as the word null, and the status by its Turkish display
    // name.
    EXPECT_EQ(m.toString(), "Maintenance(id: m1, elevatorId: e1, status: Beklemede, technicianName: null)");
}

TEST(Maintenance, FullRowRoundTrip)
{
    // Names all 29 keys, including those that are null, because the comparison with the written
    // map allows no difference. The status is "inProgress", the one spelling of several that is
    // written back.
    const QJsonObject row = rows::parse(R"({
      "id": "m1", "elevator_id": "e1", "date": "2025-04-01T06:00:00.000Z", "status": "inProgress",
      "description": "Aylık", "checklist": [{"title": "Kapı", "description": null, "is_suitable": true,
        "is_unsuitable": null, "is_not_applicable": null, "is_solved": null, "solution_notes": null,
        "is_persistent_issue": null, "persistent_issue_source": null, "issue_handling_option": null}],
      "technician_id": "t1", "technician_name": "Can", "created_at": "2025-04-01T06:00:00.000Z",
      "updated_at": "2025-04-01T12:00:00.000Z", "notes": "n", "next_maintenance_notes": "nn",
      "photos": ["a.jpg"], "is_periodic": true, "maintenance_month": 4, "maintenance_year": 2025,
      "replaced_parts": [{"name": "Röle", "quantity": 1, "unit": "ad."}],
      "current_checklist_state": {"Kapı": "ok", "__elapsed": 5}, "paused_checklist_state": null,
      "current_notes": "cn", "current_photos": ["b.jpg"], "elapsed_time_seconds": 360,
      "last_paused_at": "2025-04-01T07:00:00.000Z", "start_time": "2025-04-01T12:00:00.000Z",
      "end_time": null, "customer_rating": 4.5, "scheduled_date": "2025-03-31T21:00:00.000Z",
      "building_name": "Güneş", "elevator_name": "A Blok Asansör 1"})");
    const Maintenance m = Maintenance::fromJson(row);
    EXPECT_EQ(m.status, MaintenanceStatus::IN_PROGRESS);
    // The parts stay a plain JSON array inside Maintenance, and turning an entry into a
    // ReplacedPart is a separate step.
    EXPECT_EQ(ReplacedPart::fromJson(m.replacedParts->at(0).toObject()).name, "Röle");
    EXPECT_EQ(m.toJson(), row);
    // the map reads back (its own keys are snake_case, the reader's second choice)
    EXPECT_EQ(Maintenance::fromJson(m.toJson()).toJson(), row);

    // The base row already holds elevator_id "e1", so getting "e9" shows that the camelCase key
    // wins when both are present. Issue's payment status has the opposite preference. Flags and
    // numbers given as text, such as "TRUE" and "7", are converted.
    const Maintenance camel = Maintenance::fromJson(maintenanceRow(rows::parse(R"({"elevatorId": "e9",
        "technicianId": "t9", "startTime": "2025-04-01T05:00:00.000Z", "isPeriodic": "TRUE", "maintenanceMonth": "7",
        "replacedParts": [], "nextMaintenanceNotes": "x", "customerRating": "4.5"})")));
    EXPECT_EQ(camel.elevatorId, "e9");
    EXPECT_EQ(camel.technicianId, "t9");
    EXPECT_TRUE(camel.isPeriodic);
    EXPECT_EQ(camel.maintenanceMonth, 7);
    EXPECT_EQ(camel.customerRating, 4.5);
    // 05:00 UTC is 08:00 on the firm's clock on that day.
    EXPECT_EQ(camel.startTime, FirmTime::wallTime(QDate(2025, 4, 1), QTime(8, 0)));
}

TEST(Maintenance, TolerantFields)
{
    // None of these values may fail the row. Text such as "yes" is not true for a flag, though
    // "TRUE" and 1 are; a month of 7.5 is dropped instead of cut to 7, and one photo that is not
    // text empties the whole photo list.
    struct Case {
        QJsonObject extra;
        // A function for each case, because the cases look at different fields and could not share
        // one expected value.
        std::function<void(const Maintenance&)> check;
    } cases[] = {
        {{{"start_time", "sabah"}}, [](const Maintenance& m) { EXPECT_FALSE(m.startTime); }},
        {{{"start_time", 5}}, [](const Maintenance& m) { EXPECT_FALSE(m.startTime); }},
        {{{"is_periodic", "yes"}}, [](const Maintenance& m) { EXPECT_FALSE(m.isPeriodic); }},
        {{{"is_periodic", 1}}, [](const Maintenance& m) { EXPECT_TRUE(m.isPeriodic); }},
        {{{"is_periodic", 0}}, [](const Maintenance& m) { EXPECT_FALSE(m.isPeriodic); }},
        {{{"customer_rating", 4}}, [](const Maintenance& m) { EXPECT_EQ(m.customerRating, 4.0); }},
        {{{"customer_rating", "iyi"}}, [](const Maintenance& m) { EXPECT_FALSE(m.customerRating); }},
        {{{"maintenance_month", "temmuz"}}, [](const Maintenance& m) { EXPECT_FALSE(m.maintenanceMonth); }},
        {{{"maintenance_month", 7.5}}, [](const Maintenance& m) { EXPECT_FALSE(m.maintenanceMonth); }},
        {{{"photos", QJsonArray{"a.jpg", 3}}}, [](const Maintenance& m) { EXPECT_TRUE(m.photos.isEmpty()); }},
        {{{"photos", "a.jpg"}}, [](const Maintenance& m) { EXPECT_TRUE(m.photos.isEmpty()); }},
        {{{"current_checklist_state", "{}"}}, [](const Maintenance& m) { EXPECT_FALSE(m.currentChecklistState); }},
        {{{"checklist", QJsonArray{QJsonObject{{"title", "A"}}, QJsonObject{{"description", "no title"}}, 4,
                                   QJsonObject{{"title", "C"}}}}},
         [](const Maintenance& m) {
             // Two of four entries remain, in their order: the object without a title and the bare
             // 4 are dropped. A failed ASSERT leaves only this lambda, so the indexing below is
             // guarded and the loop goes on to the next case.
             ASSERT_EQ(m.checklist.size(), 2);
             EXPECT_EQ(m.checklist[0].title, "A");
             EXPECT_EQ(m.checklist[1].title, "C");
         }},
        {{{"checklist", "[]"}}, [](const Maintenance& m) { EXPECT_TRUE(m.checklist.isEmpty()); }},
        {rows::parse(R"({"elevators": {"custom_label": null, "elevator_code": "EL-7", "buildings": {"name": "Ay Apt."}}})"),
         [](const Maintenance& m) {
             // With custom_label null the elevator code serves as the name, and the building name
             // comes from the object nested one level further down.
             EXPECT_EQ(m.elevatorName, "EL-7");
             EXPECT_EQ(m.buildingName, "Ay Apt.");
         }},
        {rows::parse(R"({"elevator_name": "Kendi", "elevators": {"custom_label": "Etiket", "buildings": null}})"),
         [](const Maintenance& m) {
             // A name on the row itself comes before the label of the joined elevator. A null
             // buildings object leaves the name empty without an error.
             EXPECT_EQ(m.elevatorName, "Kendi");
             EXPECT_FALSE(m.buildingName);
         }},
    };
    for (const Case& c : cases) {
        // The checks sit in lambdas, so a failure there would not tell which row was used; the
        // trace adds it to the message.
        SCOPED_TRACE(rows::compact(c.extra).toStdString());
        c.check(Maintenance::fromJson(maintenanceRow(c.extra)));
    }
}

TEST(Maintenance, RowsThatCannotBeRead)
{
    // The four base keys are required, and leaving one out is a type error. Optional texts such as
    // notes may be absent but not of another kind, and a joined object may be null but not a text
    // or a list.
    struct Case {
        QJsonObject row;
        // True stands for JsonFormatError. Bad text in date, created_at or updatedAt fails the
        // row, while the same in start_time is merely dropped. In the last case the valid
        // updated_at does not help, because updatedAt is chosen first.
        bool format;
    } cases[] = {
        {rows::without(maintenanceRow(), "id"), false},
        {rows::without(maintenanceRow(), "date"), false},
        {rows::without(maintenanceRow(), "status"), false},
        {rows::without(maintenanceRow(), "elevator_id"), false},
        {maintenanceRow({{"status", 3}}), false},
        {maintenanceRow({{"notes", 5}}), false},
        {maintenanceRow({{"technician_name", true}}), false},
        {maintenanceRow({{"elevators", "e1"}}), false},
        {maintenanceRow({{"elevators", QJsonObject{{"buildings", QJsonArray{}}}}}), false},
        {maintenanceRow({{"created_at", 5}}), false},
        {maintenanceRow({{"date", "1 Nisan"}}), true},
        {maintenanceRow({{"created_at", "dün"}}), true},
        {maintenanceRow({{"updatedAt", "dün"}, {"updated_at", "2024-12-31T21:00:00.000Z"}}), true},
    };
    for (const Case& c : cases) {
        if (c.format)
            EXPECT_THROW(Maintenance::fromJson(c.row), Json::JsonFormatError) << c.row;
        else
            EXPECT_THROW(Maintenance::fromJson(c.row), Json::JsonTypeError) << c.row;
    }
}

TEST(Maintenance, CopyNeverClears)
{
    Maintenance m = Maintenance::fromJson(maintenanceRow({{"last_paused_at", "2025-04-01T07:00:00.000Z"}, {"notes", "n"}}));
    // Only the two named fields change. The members must be named in the order they are declared.
    const Maintenance paused = m.copyWith({.status = MaintenanceStatus::PAUSED, .elapsedTimeSeconds = 90});
    EXPECT_EQ(paused.status, MaintenanceStatus::PAUSED);
    EXPECT_EQ(paused.elapsedTimeSeconds, 90);
    EXPECT_EQ(paused.lastPausedAt, m.lastPausedAt);
    // An explicit nullopt counts as not given, so the pause time stays. Code that has to clear it,
    // for example on resuming, cannot do so through copyWith.
    EXPECT_EQ(paused.copyWith({.lastPausedAt = std::nullopt}).lastPausedAt, m.lastPausedAt);
    EXPECT_EQ(paused.copyWith({.notes = std::nullopt}).notes, "n");
    EXPECT_EQ(paused.date, m.date);
}

TEST(ChecklistItem, ReadWriteCopy)
{
    // Keys of both styles are mixed on purpose. The null is_solved is passed over in favour of
    // isSolved, whose false is a real answer and not an absent one.
    const ChecklistItem item = ChecklistItem::fromJson(rows::parse(R"({"title": "Fren", "isUnsuitable": true,
        "is_solved": null, "isSolved": false, "issueHandlingOption": "note_only", "isPersistentIssue": true,
        "persistent_issue_source": "previous_maintenance"})"));
    EXPECT_EQ(item.isUnsuitable, true);
    EXPECT_EQ(item.isSolved, false);
    // The flags have three states, and one that was not answered must not turn into false.
    EXPECT_FALSE(item.isSuitable.has_value());
    const QJsonObject map = item.toJson();
    // Ten keys are written whatever is set, with null for open answers, and reading the map again
    // gives the same map.
    EXPECT_EQ(map.size(), 10);
    EXPECT_EQ(map.value("is_unsuitable"), true);
    EXPECT_EQ(map.value("is_suitable"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(ChecklistItem::fromJson(map).toJson(), map);

    const ChecklistItem chosen = item.copyWith({.isSolved = true, .issueHandlingOption = "create_issue"});
    EXPECT_EQ(chosen.isSolved, true);
    EXPECT_EQ(chosen.issueHandlingOption, "create_issue");
    EXPECT_EQ(chosen.persistentIssueSource, "previous_maintenance");

    // An absent, a null and an empty title are treated alike, with the same message.
    for (const char* row : {R"({})", R"({"title": null})", R"({"title": ""})"}) {
        // Caught by hand because the message is checked as well. An exception of another type is
        // not caught here and fails the test.
        try {
            ChecklistItem::fromJson(rows::parse(row));
            // Reached only if the read did not throw.
            ADD_FAILURE() << row;
        } catch (const Json::JsonFormatError& e) {
            EXPECT_TRUE(e.message().startsWith(
                "ChecklistItem.fromJson: title field is required but was null or empty. JSON: {"));
        }
    }
    // A title of the wrong kind is a type error, in contrast to the format error for an empty one.
    EXPECT_THROW(ChecklistItem::fromJson(rows::parse(R"({"title": 5})")), Json::JsonTypeError);
    // Text is not accepted for a flag here, although is_periodic of a Maintenance accepts "TRUE".
    EXPECT_THROW(ChecklistItem::fromJson(rows::parse(R"({"title": "x", "is_suitable": "true"})")), Json::JsonTypeError);
}

TEST(MaintenanceMedia, RowsKeysAndEquality)
{
    const MaintenanceMedia both = MaintenanceMedia::fromJson(rows::parse(R"({"id": "md1", "maintenance_id": "m1",
        "issue_id": "i1", "photo_url": "u", "uploaded_at": "2024-12-31T21:00:00.000Z", "checklist_item_id": "c1"})"));
    EXPECT_EQ(both.entityId, "m1");
    EXPECT_TRUE(both.isForIssue);
    EXPECT_EQ(both.toJson(), rows::parse(R"({"id": "md1", "photo_url": "u", "media_type": "image",
        "uploaded_at": "2024-12-31T21:00:00.000Z", "issue_id": "m1"})"));

    const QJsonObject full = rows::parse(R"({"id": "md2", "maintenance_id": "m1", "photo_url": "u", "media_type": "video",
        "uploaded_at": "2025-01-01T00:00:00.000Z", "checklist_item_id": "c1", "file_size": 100, "duration_seconds": 65,
        "uploaded_by": "t1", "description": "d", "component_type": "kapı"})");
    // A row for a maintenance with every optional key filled comes back unchanged,
    // checklist_item_id included.
    EXPECT_EQ(MaintenanceMedia::fromJson(full).toJson(), full);

    // A null type counts as a photo, and case does not matter. Both "photo" and "image" are read,
    // but a photo is written as "image".
    struct Type {
        QJsonValue value;
        MediaType expected;
    } types[] = {{QJsonValue(QJsonValue::Null), MediaType::photo}, {"photo", MediaType::photo},
                 {"VIDEO", MediaType::video}, {"image", MediaType::photo}};
    for (const Type& t : types) {
        const auto m = MaintenanceMedia::fromJson(rows::with(full, "media_type", t.value));
        EXPECT_EQ(m.mediaType, t.expected) << t.value;
        // Limited to photos, since the full row above already shows that "video" is written back
        // as it was.
        if (t.expected == MediaType::photo) {
            EXPECT_EQ(m.toJson().value("media_type"), "image");
        }
    }

    MaintenanceMedia other = MaintenanceMedia::fromJson(full);
    other.photoUrl = "başka";
    // Two records with different URLs still compare equal, so == cannot be used to notice that the
    // URL has changed.
    EXPECT_EQ(other, MaintenanceMedia::fromJson(full));
    EXPECT_EQ(other.toString(), "MaintenanceMedia{id: md2, entityId: m1, mediaType: MediaType.video, isForIssue: false}");
    // Neither an id nor a time is given, so both come from defaults: an id of 36 characters, the
    // length of a UUID without braces, and the current time.
    const MaintenanceMedia made{.entityId = "i1", .photoUrl = "u", .isForIssue = true};
    EXPECT_EQ(made.id.size(), 36);
    EXPECT_TRUE(rows::isAboutNow(made.uploadedAt));

    // The first four rows each lack one required key. An absent uploaded_at is an error here,
    // while a Maintenance fills in its created_at. The last two show that sizes and durations must
    // be whole JSON numbers: neither 1.5 nor the text "65" is converted.
    const char* bad[] = {
        R"({"maintenance_id": "m1", "photo_url": "u", "uploaded_at": "2024-12-31T21:00:00.000Z"})",
        R"({"id": "x", "photo_url": "u", "uploaded_at": "2024-12-31T21:00:00.000Z"})",
        R"({"id": "x", "maintenance_id": "m1", "uploaded_at": "2024-12-31T21:00:00.000Z"})",
        R"({"id": "x", "maintenance_id": "m1", "photo_url": "u"})",
        R"({"id": "x", "maintenance_id": "m1", "photo_url": "u", "uploaded_at": "2024-12-31T21:00:00.000Z", "file_size": 1.5})",
        R"({"id": "x", "maintenance_id": "m1", "photo_url": "u", "uploaded_at": "2024-12-31T21:00:00.000Z", "duration_seconds": "65"})",
    };
    for (const char* row : bad)
        EXPECT_THROW(MaintenanceMedia::fromJson(rows::parse(row)), Json::JsonTypeError) << row;
    EXPECT_THROW(MaintenanceMedia::fromJson(rows::parse(
                     R"({"id": "x", "maintenance_id": "m1", "photo_url": "u", "uploaded_at": "bugün"})")),
                 Json::JsonFormatError);
}

TEST(MaintenanceMedia, DurationAndSize)
{
    // Minutes are not carried into hours: 3725 s is 62 × 60 + 5, so "62:05". Zero seconds gives
    // "00:00", while an unknown length or a photo gives an empty text.
    struct Duration {
        MediaType type;
        std::optional<qint64> seconds;
        QString text;
    } durations[] = {{MediaType::video, 65, "01:05"}, {MediaType::video, 0, "00:00"}, {MediaType::video, 3725, "62:05"},
                     {MediaType::photo, 65, ""}, {MediaType::video, std::nullopt, ""}};
    for (const Duration& d : durations)
        EXPECT_EQ((MaintenanceMedia{.mediaType = d.type, .durationSeconds = d.seconds}.formattedDuration()), d.text);

    // The units are steps of 1024, and megabytes start at exactly 1048576 bytes. One byte less is
    // still shown in kilobytes and rounds up to "1024.0 KB"; 5767168 / 1048576 gives 5.5.
    struct Size {
        std::optional<qint64> bytes;
        QString text;
    } sizes[] = {{std::nullopt, "Bilinmeyen boyut"}, {0, "0.0 KB"}, {512, "0.5 KB"}, {1048575, "1024.0 KB"},
                 {1048576, "1.0 MB"}, {5767168, "5.5 MB"}};
    for (const Size& s : sizes)
        EXPECT_EQ(MaintenanceMedia{.fileSize = s.bytes}.formattedFileSize(), s.text);
}

TEST(MaintenancePhoto, RowIdsNeverBindToARandomMaintenance)
{
    // A well-formed UUID in lower case without braces, the form in which it is expected to be
    // written.
    const QString maintenanceId = QStringLiteral("7d444840-9dc0-11d1-b245-5ffdce74fad2");
    // The own id "123" is too short to be a row id, which leads to the replacement checked below.
    MaintenancePhoto photo{"123", maintenanceId, "https://x/p.jpg", FirmTime::wallTime(QDate(2025, 1, 1), QTime(9, 0)),
                           "Maintenance completion photo", std::nullopt};
    const QJsonObject a = photo.toJson();
    const QJsonObject b = photo.toJson();
    EXPECT_EQ(a.value("maintenance_id"), maintenanceId);
    EXPECT_EQ(a.value("id").toString().size(), 36);
    // Each call of toJson makes another id, so writing the same photo twice gives two different
    // rows. Code that needs a stable id has to set a full one beforehand.
    EXPECT_NE(a.value("id"), b.value("id")) << "a short own id is replaced afresh";
    EXPECT_EQ(a.value("checklist_item_id"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(a.value("uploaded_by"), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(a.value("component_type"), QJsonValue(QJsonValue::Null));
    // Eight keys in total, with the empty ones present as null.
    EXPECT_EQ(a.size(), 8);

    // A braced id in capitals is brought to lower case without braces. An id that merely has the
    // UUID layout, with x in place of hex digits, is kept as it is.
    struct OwnId {
        QString id;
        QString written;
    } ownIds[] = {
        {"0a1b2c3d-aaaa-bbbb-cccc-0123456789ab", "0a1b2c3d-aaaa-bbbb-cccc-0123456789ab"},
        {"{0A1B2C3D-AAAA-BBBB-CCCC-0123456789AB}", "0a1b2c3d-aaaa-bbbb-cccc-0123456789ab"},
        {"xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"},
    };
    for (const OwnId& c : ownIds) {
        photo.id = c.id;
        EXPECT_EQ(photo.toJson().value("id"), c.written) << c.id;
    }

    // The same UUID in braces and capitals has to come out in the plain form, so that it matches
    // the id stored for the maintenance.
    photo.maintenanceId = QStringLiteral("{7D444840-9DC0-11D1-B245-5FFDCE74FAD2}");
    EXPECT_EQ(photo.toJson().value("maintenance_id"), maintenanceId);
    // The maintenance id is held to a stricter rule than the own id: the x pattern accepted above
    // throws here. No replacement is generated, because a new id would tie the photo to a
    // maintenance it does not belong to.
    for (const char* bad : {"123", "", "m1", "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"}) {
        photo.maintenanceId = QString::fromLatin1(bad);
        EXPECT_THROW(photo.toJson(), AppException) << bad;
    }
    // Both ids still hold the last entries of the two tables above, so changing the order of those
    // entries changes this text. Unlike toJson, toString prints the ids as they are, without
    // checking them.
    EXPECT_EQ(photo.toString(), "MaintenancePhoto{id: xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx, maintenanceId: "
                                "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx, componentType: null}");
}
