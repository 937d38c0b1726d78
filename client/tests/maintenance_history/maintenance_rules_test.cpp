// The history's filters, search, sort and cells, and the detail's derived
// texts, on hand-made records.
#include "screens/maintenance/maintenance_detail_rules.h"
#include "providers/lists/maintenance_history_rules.h"

#include "utils/phone_auth_helper.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace MHR = MaintenanceHistoryRules;
namespace MDR = MaintenanceDetailRules;

namespace {

// Reads the text with or without milliseconds, as local time because no offset is given. A
// malformed text yields an invalid QDateTime and no error.
QDateTime at(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs); }

// Builds the smallest record the rules work on. The elevator id follows from the id, so visit("b",
// ...) belongs to elevator "E-b", and the tests' elevator caches are keyed that way.
Maintenance visit(const char* id, const char* when, MaintenanceStatus status = MaintenanceStatus::COMPLETED)
{
    Maintenance m;
    m.id = QString::fromLatin1(id);
    m.elevatorId = QStringLiteral("E-") + m.id;
    m.date = at(when);
    m.status = status;
    return m;
}

// Text that is not a JSON object comes back as an empty object, so a broken literal looks like a
// state without lines.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Keeps the list's order, so comparing the result checks the sorting as well as which records
// passed.
QStringList ids(const QList<Maintenance>& list)
{
    QStringList out;
    for (const Maintenance& m : list)
        out.append(m.id);
    return out;
}

} // namespace

// The end date admits its whole day and the first instant of the next; the
// start date admits its first instant; only completed and paused ones pass.
TEST(MaintenanceHistoryRules, DateBoundsAndStatuses)
{
    // "a" lies late on the end day, "b" exactly on the next midnight, "c" one second past it, "d"
    // exactly on the start and "e" one second before it. "f" and "g" share one moment and differ
    // in status alone.
    QList<Maintenance> list{visit("a", "2025-03-10T23:59:00"), visit("b", "2025-03-11T00:00:00.000"),
                            visit("c", "2025-03-11T00:00:01"), visit("d", "2025-03-01T00:00:00"),
                            visit("e", "2025-02-28T23:59:59"), visit("f", "2025-03-05T10:00:00", MaintenanceStatus::PAUSED),
                            visit("g", "2025-03-05T10:00:00", MaintenanceStatus::IN_PROGRESS)};
    MHR::Filters f;
    f.startDate = at("2025-03-01T00:00:00");
    f.endDate = at("2025-03-10T00:00:00");
    // "none" names no known sort, which leaves the records in list order, as the expected ids
    // assume.
    f.sortBy = QStringLiteral("none");
    EXPECT_EQ(ids(MHR::filtered(list, f, {})), (QStringList{"a", "b", "d", "f"}));
    f.startDate.reset(); // open towards the past
    EXPECT_EQ(ids(MHR::filtered(list, f, {})), (QStringList{"a", "b", "d", "e", "f"}));
}

TEST(MaintenanceHistoryRules, TypePartsAndTechnicianFilters)
{
    Maintenance periodic = visit("p", "2025-03-02T09:00:00");
    periodic.isPeriodic = true;
    periodic.replacedParts = QJsonArray{QJsonObject{{"name", "Kontak"}}};
    periodic.technicianId = QStringLiteral("t1");
    Maintenance repair = visit("r", "2025-03-03T09:00:00");
    // An empty parts array and no array at all, as on the next record, count alike:
    // "without_parts" finds both.
    repair.replacedParts = QJsonArray{};
    Maintenance bare = visit("x", "2025-03-04T09:00:00");
    const QList<Maintenance> list{periodic, repair, bare};
    // The expected ids run newest first, x (4 March), r (3 March), p (2 March), because a filter
    // set that names no sort orders by date descending. "all" acts like no filter, while an
    // unrecognised type or parts value matches nothing.
    const struct {
        std::optional<QString> type, parts, technician;
        QStringList expected;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, {"x", "r", "p"}},
        {QStringLiteral("all"), QStringLiteral("all"), std::nullopt, {"x", "r", "p"}},
        {QStringLiteral("periodic"), std::nullopt, std::nullopt, {"p"}},
        {QStringLiteral("repair"), std::nullopt, std::nullopt, {"x", "r"}},
        {QStringLiteral("other"), std::nullopt, std::nullopt, {}},
        {std::nullopt, QStringLiteral("with_parts"), std::nullopt, {"p"}},
        {std::nullopt, QStringLiteral("without_parts"), std::nullopt, {"x", "r"}},
        {std::nullopt, QStringLiteral("odd"), std::nullopt, {}},
        // a technician filter leaves out the maintenances without one
        {std::nullopt, std::nullopt, QStringLiteral("t1"), {"p"}},
    };
    for (const auto& c : cases) {
        MHR::Filters f;
        f.maintenanceType = c.type;
        f.partsReplaced = c.parts;
        f.technicianId = c.technician;
        EXPECT_EQ(ids(MHR::filtered(list, f, {})), c.expected) << c.type.value_or("-").toStdString() << " "
                                                               << c.parts.value_or("-").toStdString();
    }
}

// Search is Unicode lower-cased over description, notes, names and the
// elevator id; the placeholder technician name finds maintenances without one.
TEST(MaintenanceHistoryRules, SearchAndNames)
{
    const QList<User> technicians{User{.id = QStringLiteral("t1"), .email = {}, .name = QStringLiteral("Ahmet Kaya")}};
    QHash<QString, Elevator> cache;
    Elevator cached;
    cached.buildingName = QStringLiteral("Moda Sitesi");
    cached.name = QStringLiteral("A Blok");
    cache.insert(QStringLiteral("E-b"), cached);
    // Lookups is given the addresses of two local containers, so both have to outlive it.
    const MHR::Lookups l{&technicians, &cache};

    Maintenance a = visit("a", "2025-03-01T09:00:00");
    a.technicianId = QStringLiteral("t1");
    a.description = QStringLiteral("Fren AYARI");
    Maintenance b = visit("b", "2025-03-02T09:00:00");
    Maintenance c = visit("c", "2025-03-03T09:00:00");
    // This id is set but belongs to no listed technician. It resolves to the same placeholder as a
    // missing id, so "bilinmeyen" finds both "c" and "b".
    c.technicianId = QStringLiteral("gone");
    c.buildingName = QStringLiteral("Kendi Adı");
    const QList<Maintenance> list{a, b, c};
    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {{"fren ayari", {"a"}}, {"AHMET", {"a"}}, {"moda", {"b"}}, {"a blok", {"b"}},
                 {"bilinmeyen", {"c", "b"}}, {"e-c", {"c"}}, {"kendi", {"c"}}, {"yok", {}}};
    for (const auto& k : cases) {
        MHR::Filters f;
        f.search = QString::fromUtf8(k.query);
        EXPECT_EQ(ids(MHR::filtered(list, f, l)), k.expected) << k.query;
    }
    EXPECT_EQ(MHR::buildingName(b, l), QStringLiteral("Moda Sitesi"));
    // "a" has neither a building name of its own nor a cached elevator, and the result is no
    // value, not an empty text.
    EXPECT_EQ(MHR::buildingName(a, l), std::nullopt);
    EXPECT_EQ(MHR::technicianName(c.technicianId, l), QStringLiteral("Bilinmeyen Teknisyen"));
    EXPECT_EQ(MHR::technicianCell(std::nullopt, l), QStringLiteral("Bilinmeyen"));
}

// Sorting by building uses the elevator cache only: rows not yet cached sort under "".
TEST(MaintenanceHistoryRules, SortOrders)
{
    QHash<QString, Elevator> cache;
    Elevator z;
    z.buildingName = QStringLiteral("Zeytin");
    Elevator c;
    // Ç has a higher code point than Z, so "Çınar" comes after "Zeytin": the expected order u, z,
    // c is plain character order, not that of the Turkish alphabet.
    c.buildingName = QStringLiteral("Çınar");
    cache.insert(QStringLiteral("E-z"), z);
    cache.insert(QStringLiteral("E-c"), c);
    const QList<User> technicians{User{.id = QStringLiteral("t2"), .email = {}, .name = QStringLiteral("Burak")},
                                  User{.id = QStringLiteral("t1"), .email = {}, .name = QStringLiteral("Ahmet")}};
    const MHR::Lookups l{&technicians, &cache};
    Maintenance mz = visit("z", "2025-03-01T09:00:00");
    mz.technicianId = QStringLiteral("t2");
    mz.buildingName = QStringLiteral("Aaa own name, not used for the sort");
    Maintenance mc = visit("c", "2025-03-03T09:00:00");
    mc.technicianId = QStringLiteral("t1");
    // With no cached elevator this record sorts first by building, under the empty text. With no
    // technician it sorts under the placeholder "Bilinmeyen...", which falls between "Ahmet" and
    // "Burak".
    Maintenance mu = visit("u", "2025-03-02T09:00:00");
    const QList<Maintenance> list{mz, mc, mu};
    const struct {
        const char* sort;
        bool ascending;
        QStringList expected;
    } cases[] = {{"date", false, {"c", "u", "z"}},       {"date", true, {"z", "u", "c"}},
                 {"building", true, {"u", "z", "c"}},    {"technician", true, {"c", "u", "z"}},
                 {"technician", false, {"z", "u", "c"}}, {"unknown", true, {"z", "c", "u"}}};
    for (const auto& k : cases) {
        MHR::Filters f;
        f.sortBy = QString::fromLatin1(k.sort);
        f.sortAscending = k.ascending;
        EXPECT_EQ(ids(MHR::filtered(list, f, l)), k.expected) << k.sort << " " << k.ascending;
    }
}

TEST(MaintenanceHistoryRules, TableCellsAndExport)
{
    const struct {
        std::optional<int> minutes;
        const char* text;
    } durations[] = {{59, "59dk"}, {60, "1sa 0dk"}, {125, "2sa 5dk"}, {0, "0dk"}, {std::nullopt, "-"}};
    for (const auto& d : durations) {
        Maintenance m = visit("d", "2025-03-01T09:00:00");
        // Tests whether a value is present, not whether it is nonzero, so the case of 0 minutes
        // gets its two times and reads "0dk", not "-".
        if (d.minutes) {
            m.startTime = at("2025-03-01T09:00:00");
            // The extra 30 seconds show that the text rounds down: 59 * 60 + 30 = 3570 seconds
            // must still read "59dk".
            m.endTime = m.startTime->addSecs(*d.minutes * 60 + 30);
        }
        EXPECT_EQ(MHR::durationText(m), QString::fromLatin1(d.text));
    }
    Maintenance m = visit("abcdef123", "2025-03-05T09:00:00", MaintenanceStatus::PAUSED);
    EXPECT_EQ(MHR::dateTimeCell(m), QStringLiteral("05.03.2025 "));
    m.startTime = at("2025-03-05T09:07:00");
    EXPECT_EQ(MHR::dateTimeCell(m), QStringLiteral("05.03.2025 09:07"));
    EXPECT_EQ(MHR::dateRangeSummary(std::nullopt, at("2025-03-10T00:00:00")), QStringLiteral("Başlangıç - 10.03.2025"));
    EXPECT_EQ(MHR::dateRangeSummary(std::nullopt, std::nullopt), QStringLiteral("Tarih seçin"));
    MHR::Filters f;
    f.endDate = at("2025-03-10T00:00:00");
    EXPECT_EQ(MHR::activeFilterCount(f), 1);
    f.technicianId = QStringLiteral("t");
    f.startDate = at("2025-03-01T00:00:00");
    // Three fields are set by now, but start and end date count together as one filter, which
    // leaves 2. The end date alone already counted as 1.
    EXPECT_EQ(MHR::activeFilterCount(f), 2);
    // With empty lookups the row falls back to the elevator id and the technician placeholder. The
    // date column leaves out the start time set above.
    const QList<QStringList> rows = MHR::excelRows({m}, {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (QStringList{"E-abcdef123", "05.03.2025", "Bilinmeyen Teknisyen", "Duraklatıldı"}));
    EXPECT_EQ(MHR::excelFileStem(QDate(2025, 3, 5)), QStringLiteral("bakim_gecmisi_05_03_2025"));
}

// ---------------------------------------------------------------- detail

TEST(MaintenanceDetailRules, SummaryTimesAndDurations)
{
    Maintenance m = visit("12345678901", "2025-03-05T09:00:00");
    // No start time is set, so the start is estimated from the end: 14:30 less five minutes gives
    // 14:25, and the tilde marks the estimate. The record's own 09:00 plays no part.
    m.endTime = at("2025-03-05T14:30:00");
    const std::optional<MDR::StartLine> estimated = MDR::startLine(m);
    ASSERT_TRUE(estimated);
    EXPECT_TRUE(estimated->estimated);
    EXPECT_EQ(estimated->text, QStringLiteral("~05.03.2025 14:25"));
    // The end time is still there, so it is the status that removes the line: a pending
    // maintenance gets no estimate.
    m.status = MaintenanceStatus::PENDING;
    EXPECT_FALSE(MDR::startLine(m));
    EXPECT_EQ(MDR::pageTitle(QStringLiteral("1234")), QStringLiteral("Bakım Detayı (#1234)"));
    // The number is cut to its first eight characters, so 12345678901 becomes 12345678; the
    // shorter 1234 above is shown whole.
    EXPECT_EQ(MDR::pageTitle(m.id), QStringLiteral("Bakım Detayı (#12345678)"));
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {{30, "< 1 dakika"}, {45 * 60, "45 dakika"}, {7200, "2 saat "}, {7200 + 300, "2 saat 5 dakika"}};
    for (const auto& c : cases)
        EXPECT_EQ(MDR::formatDuration(c.seconds), QString::fromUtf8(c.text));
}

// The completion box counts what a manual completion would send: the
// reserved "__" keys and entries that are no lines are not checklist items.
TEST(MaintenanceDetailRules, CompletionCountsTheRealChecklistLines)
{
    Maintenance m = visit("m", "2025-03-05T09:00:00", MaintenanceStatus::PAUSED);
    // The count looks at the paused state first, then the current state, then this stored list; a
    // source without any real line is passed over.
    m.checklist = {ChecklistItem{.title = QStringLiteral("Fren")}};
    m.currentChecklistState = json(R"({"__replacedParts": [{"name": "x"}], "__currentNotes": "n", "__currentMedia": [],
                                       "Fren": {"isSuitable": true}, "Kapı": {"isUnsuitable": true}})");
    EXPECT_EQ(MDR::completionChecklistCount(m), 2);
    m.pausedChecklistState = json(R"({"completedItems": ["Makine dairesi kontrolü"]})");
    EXPECT_EQ(MDR::completionChecklistCount(m), 2); // no lines in the paused state: the current one counts
    // One real line is enough for the paused state to win: the count is 1 although the current
    // state still holds 2.
    m.pausedChecklistState = json(R"({"Halat": {"isSuitable": true}})");
    EXPECT_EQ(MDR::completionChecklistCount(m), 1);
    m.pausedChecklistState.reset();
    m.currentChecklistState = json(R"({"__replacedParts": []})");
    EXPECT_EQ(MDR::completionChecklistCount(m), 1); // the stored checklist

    m.photos = {QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(MDR::completionPhotoCount(m), 2);
    // An empty list that is set differs from one that is not set: it replaces the two stored
    // photos. The notes below follow the same rule, an empty text hiding the stored one.
    m.currentPhotos = QStringList{};
    EXPECT_EQ(MDR::completionPhotoCount(m), 0);
    m.notes = QStringLiteral("stored");
    EXPECT_TRUE(MDR::completionHasNotes(m));
    m.currentNotes = QString();
    EXPECT_FALSE(MDR::completionHasNotes(m));
}

TEST(MaintenanceDetailRules, ChecklistOfAPausedMaintenanceFollowsItsSavedState)
{
    Maintenance m = visit("m", "2025-03-05T09:00:00", MaintenanceStatus::PAUSED);
    m.checklist = {ChecklistItem{.title = QStringLiteral("Fren"), .description = QStringLiteral("stored")},
                   ChecklistItem{.title = QStringLiteral("Kapı"), .isSuitable = true}};
    // The saved state is laid over the stored lines by title: "Fren" takes its flags and solution
    // notes from here, while "Kapı" is not mentioned and keeps its stored answer.
    m.currentChecklistState = json(R"({"Fren": {"description": null, "isUnsuitable": true, "isSolved": true,
                                                 "solutionNotes": "Balata değişti"}})");
    QList<ChecklistItem> items = MDR::checklistItems(m);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].description, QStringLiteral("stored")); // none never overwrites
    EXPECT_EQ(MDR::evaluate(items[0]).label, QStringLiteral("Uygun Değil (Çözüldü)"));
    EXPECT_TRUE(MDR::opensDetails(items[0]));
    EXPECT_EQ(MDR::evaluate(items[1]).label, QStringLiteral("Uygun"));

    // a completed one shows its stored lines whatever the state holds
    m.status = MaintenanceStatus::COMPLETED;
    EXPECT_EQ(MDR::evaluate(MDR::checklistItems(m)[0]).label, QStringLiteral("Değerlendirilmedi"));

    // no stored lines: the saved state alone, in its order, without the reserved keys
    m.status = MaintenanceStatus::PAUSED;
    m.checklist.clear();
    // Two lines come out of four keys: "__replacedParts" is reserved and "Bad" is a number, not an
    // object.
    m.currentChecklistState = json(R"({"__replacedParts": [], "Halat": {"isNotApplicable": true}, "Bad": 3,
                                       "Alarm": {"isSuitable": true, "isNotApplicable": true}})");
    items = MDR::checklistItems(m);
    QStringList titles;
    for (const ChecklistItem& i : items)
        titles.append(i.title);
    EXPECT_EQ(titles.size(), 2);
    EXPECT_TRUE(titles.contains("Halat") && titles.contains("Alarm"));
    // The flags are counted independently, not once per line: "Alarm" carries two and enters both
    // counts, so two lines give 1 suitable and 2 not applicable.
    const MDR::ChecklistCounts counts = MDR::countsOf(items);
    EXPECT_EQ(counts.suitable, 1);
    EXPECT_EQ(counts.notApplicable, 2);
    QStringList chips;
    for (const MDR::Chip& c : MDR::chipsOf(counts))
        chips.append(c.text);
    EXPECT_EQ(chips, (QStringList{"1 Uygun", "2 Mevcut Değil"}));
    // an unsuitable solved line without texts shows the info mark but opens nothing
    const ChecklistItem silent{.title = QStringLiteral("x"), .isUnsuitable = true, .isSolved = true};
    EXPECT_TRUE(MDR::showsInfoIcon(silent));
    EXPECT_FALSE(MDR::opensDetails(silent));
}

TEST(MaintenanceDetailRules, ElevatorAndManagerLines)
{
    Elevator e;
    // Empty texts act like missing ones: the building name turns into a placeholder, the address
    // gives way to the building's address, and the empty province leaves the district alone,
    // without a slash.
    e.buildingName = QString();
    e.address = QString();
    e.buildingAddress = QStringLiteral("Bina adresi");
    e.province = QString();
    e.district = QStringLiteral("Kadıköy");
    e.serialNumber = QStringLiteral("9123");
    // The capacity has the same digits as the serial number, and its line is expected to read
    // unknown instead of 9123.
    e.capacity = 9123;
    e.speed = 1.0;
    const auto value = [](const QList<std::pair<QString, QString>>& lines, const QString& label) {
        for (const auto& [l, v] : lines)
            if (l == label)
                return v;
        return QStringLiteral("<none>");
    };
    QList<std::pair<QString, QString>> desktop = MDR::elevatorLines(e, true);
    EXPECT_EQ(value(desktop, "Bina"), QStringLiteral("Bilinmiyor"));
    EXPECT_EQ(value(desktop, "Adres"), QStringLiteral("Bina adresi"));
    EXPECT_EQ(value(desktop, "İl/İlçe"), QStringLiteral("Kadıköy"));
    EXPECT_EQ(value(desktop, "Kimlik No"), QStringLiteral("Bilinmiyor"));
    EXPECT_EQ(value(desktop, "Kapasite"), QStringLiteral("Bilinmiyor"));
    EXPECT_EQ(value(desktop, "Hız"), QStringLiteral("1.0 m/s"));
    EXPECT_EQ(value(desktop, "Dişli"), QStringLiteral("Bilinmiyor"));
    EXPECT_EQ(value(desktop, "Halat Ölçüsü"), QStringLiteral("Belirtilmemiş"));
    // Province and district belong to the desktop list; the other form leaves the line out instead
    // of showing it empty.
    EXPECT_EQ(value(MDR::elevatorLines(e, false), "İl/İlçe"), QStringLiteral("<none>"));
    e.province = QStringLiteral("İstanbul");
    EXPECT_EQ(value(MDR::elevatorLines(e, true), "İl/İlçe"), QStringLiteral("İstanbul / Kadıköy"));
    e.buildingAddress.reset();
    EXPECT_EQ(value(MDR::elevatorLines(e, true), "Adres"), QStringLiteral("Belirtilmemiş"));

    EXPECT_EQ(MDR::managerLines(std::nullopt)[0].second, QStringLiteral("Belirtilmemiş"));
    Building b;
    Customer c;
    c.fullName = QStringLiteral("Ayşe Yılmaz");
    c.phone = QStringLiteral("05321234567");
    // The phone number at the sign-in domain counts as a sign-in name and not as a contact
    // address, so the email line reads as not given.
    c.email = QStringLiteral("05321234567@") + PhoneAuthHelper::signInDomain();
    b.manager = c;
    const auto lines = MDR::managerLines(b);
    EXPECT_EQ(lines[0].second, QStringLiteral("Ayşe Yılmaz"));
    EXPECT_EQ(lines[2].second, QStringLiteral("Belirtilmemiş"));
    // the marker without the at sign before it is an ordinary address
    c.email = QStringLiteral("info.") + PhoneAuthHelper::signInDomain() + QStringLiteral("@example.com");
    // The building holds its own copy of the manager, so the changed customer has to be assigned
    // again.
    b.manager = c;
    EXPECT_EQ(MDR::managerLines(b)[2].second, c.email);
}

TEST(MaintenanceDetailRules, MediaPartsAndIssues)
{
    Maintenance m = visit("m", "2025-03-05T09:00:00");
    m.currentPhotos = QStringList{"/data/local.jpg", "https://x/y.jpg"};
    EXPECT_EQ(MDR::legacyPhotos(m), QStringList{"https://x/y.jpg"});
    m.currentPhotos = QStringList{"/data/local.jpg"};
    EXPECT_TRUE(MDR::legacyPhotos(m).isEmpty());
    // Nothing is left of the current list once the local path is dropped, so the stored list is
    // used. Its entries are not filtered: "file.jpg" is no web address and stays.
    m.photos = {QStringLiteral("file.jpg")}; // the stored list as it is
    EXPECT_EQ(MDR::legacyPhotos(m), QStringList{"file.jpg"});

    const MaintenanceMedia photo{.photoUrl = QStringLiteral("p")};
    const MaintenanceMedia video{.photoUrl = QStringLiteral("v"), .mediaType = MediaType::video};
    // Mixed and empty lists share the general title, and a list of one kind gets that kind's own.
    // The subtitle names the kinds that occur, so no media gives an empty text.
    const struct {
        QList<MaintenanceMedia> media;
        const char* title;
        const char* subtitle;
    } headers[] = {{{photo, photo, video}, "Medya Dosyaları", "2 fotoğraf, 1 video"},
                   {{photo}, "Fotoğraflar", "1 fotoğraf"},
                   {{video}, "Videolar", "1 video"},
                   {{}, "Medya Dosyaları", ""}};
    for (const auto& h : headers) {
        const MDR::MediaHeader header = MDR::mediaHeader(h.media);
        EXPECT_EQ(header.title, QString::fromUtf8(h.title));
        EXPECT_EQ(header.subtitle, QString::fromUtf8(h.subtitle));
    }

    // A part without a quantity gets an empty text, 2 without a unit takes the default "ad.", and
    // 1.5 keeps its fraction and its own unit. A missing name is replaced by a placeholder.
    const QList<MDR::PartLine> parts = MDR::partLines(QJsonArray{
        QJsonObject{{"name", "Kontak"}}, QJsonObject{{"name", "Halat"}, {"quantity", 2}},
        QJsonObject{{"quantity", 1.5}, {"unit", "m"}}});
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].quantity, QString());
    EXPECT_EQ(parts[1].quantity, QStringLiteral("2 ad."));
    EXPECT_EQ(parts[2].name, QStringLiteral("Bilinmeyen malzeme"));
    EXPECT_EQ(parts[2].quantity, QStringLiteral("1.5 m"));

    Issue linked;
    linked.id = QStringLiteral("i1");
    linked.detectedDuringMaintenanceId = QStringLiteral("m");
    Issue detected;
    detected.id = QStringLiteral("i2");
    detected.detectedDuringMaintenanceId = QStringLiteral("m");
    Issue other;
    other.id = QStringLiteral("i3");
    // "linked" is in both lists and must come out once, ahead of the rest. "detected" is added
    // because it names this maintenance; "other" names none and is left out.
    const QList<Issue> merged = MDR::mergeRelatedIssues({linked}, {other, detected, linked}, QStringLiteral("m"));
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].id, QStringLiteral("i1"));
    EXPECT_EQ(merged[1].id, QStringLiteral("i2"));
    EXPECT_EQ(MDR::issueStatusSmall(IssueStatus::faulty).text, QStringLiteral("Arızalı"));
    EXPECT_EQ(MDR::issueStatusDesktop(IssueStatus::faulty).text, QStringLiteral("Açık"));
}
