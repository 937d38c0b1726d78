// The rules of the approvals: the pending test and order, the list's filters
// and sort, the parts read from the technician's notes, the costs, the field
// messages and the checklist of a maintenance's saved state.
#include "screens/issues/approval/approval_rules.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace AR = ApprovalRules;

namespace {

// The text must match the pattern exactly, with two-digit days and hours. Anything else gives an
// invalid QDateTime, which would upset the sort and date cases without an error here.
QDateTime approvalAt(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Sets just the fields that the pending test and the load order look at. Technician, category,
// notes and parts stay unset, so a case that needs one sets it itself.
Issue pendingIssue(const QString& id, const QString& reported, bool urgent = false)
{
    Issue i;
    i.id = id;
    i.elevatorId = QStringLiteral("E-") + id;
    i.title = QStringLiteral("Arıza: Bina - Kapı");
    i.status = IssueStatus::pendingApproval;
    i.reportTime = approvalAt(reported);
    i.isUrgent = urgent;
    return i;
}

// Reduces a result to its ids, so one comparison checks both the selection and the order. An issue
// without an id gives an empty entry and still counts towards the length.
QStringList approvalIds(const QList<Issue>& issues)
{
    QStringList ids;
    for (const Issue& i : issues)
        ids.append(i.id.value_or(QString()));
    return ids;
}

} // namespace

TEST(ApprovalRules, OnlyPendingIssuesThatAreNotArchivedInUrgentThenNewestOrder)
{
    // Still in the pending state, so nothing but the archive flag can keep it out; the resolved
    // one below is the opposite case.
    Issue archived = pendingIssue("archived", "01.03.2025 10:00");
    archived.isArchived = true;
    Issue resolved = pendingIssue("resolved", "01.03.2025 10:00");
    resolved.status = IssueStatus::resolved;
    // The input order differs from the expected one on purpose. "urgent" is dated 02.03 and "new"
    // 05.03, so urgency has to outrank the date, and "new" before "old" shows newest first within
    // the rest.
    const QList<Issue> all{pendingIssue("old", "01.03.2025 10:00"), archived, resolved,
                           pendingIssue("new", "05.03.2025 10:00"), pendingIssue("urgent", "02.03.2025 10:00", true)};
    EXPECT_EQ(approvalIds(AR::pendingInLoadOrder(all)), (QStringList{"urgent", "new", "old"}));
}

TEST(ApprovalRules, FiltersAndSortOfThePendingList)
{
    // The three times sit on the day's edges: a at the first minute of 10.03, b at its last and c
    // on the next day. That lets a single date value test both the start and the end bound.
    Issue a = pendingIssue("a", "10.03.2025 00:00");
    a.buildingName = "Zeytin Apt";
    a.technicianName = "Ali";
    a.technicianId = "t1";
    a.category = "Motor";
    // b has no technician and no category, so it also stands for missing values in the filter and
    // sort cases.
    Issue b = pendingIssue("b", "10.03.2025 23:59", true);
    b.buildingName = "Akasya Sitesi";
    b.description = "KAPI kilitlenmiyor";
    Issue c = pendingIssue("c", "11.03.2025 08:00");
    c.buildingName = "Moda";
    c.technicianName = "Berk";
    c.technicianId = "t2";
    // The load order is b, c, a: b is urgent, then c is newer than a. Cases with tied or unknown
    // sort keys fall back on this order.
    const QList<Issue> pending = AR::pendingInLoadOrder({a, b, c});
    const QDateTime day = approvalAt("10.03.2025 00:00");
    const struct {
        const char* name;
        AR::PendingFilters filters;
        QStringList expected;
    } cases[] = {
        {"default: newest first", {}, {"c", "b", "a"}},
        {"search any case in the description", {.search = "KILIT"}, {"b"}},
        {"search the technician", {.search = "berk"}, {"c"}},
        {"search the category", {.search = "mot"}, {"a"}},
        {"urgent", {.urgency = "urgent"}, {"b"}},
        {"normal", {.urgency = "normal"}, {"c", "a"}},
        {"an unknown urgency filters nothing", {.urgency = "x"}, {"c", "b", "a"}},
        {"technician", {.technicianId = "t1"}, {"a"}},
        {"category", {.category = "Motor"}, {"a"}},
        {"an empty category filters nothing", {.category = ""}, {"c", "b", "a"}},
        {"midnight of the start day is not after it", {.startDate = day}, {"c", "b"}},
        {"the whole end day counts", {.endDate = day}, {"b", "a"}},
        {"start after end: nothing", {.startDate = day.addDays(1), .endDate = day}, {}},
        {"date ascending", {.ascending = true}, {"a", "b", "c"}},
        {"building by character code", {.sortBy = "building", .ascending = true}, {"b", "c", "a"}},
        {"technician, a missing name as Bilinmeyen", {.sortBy = "technician", .ascending = true}, {"a", "c", "b"}},
        {"urgency descending puts urgent last", {.sortBy = "urgency"}, {"c", "a", "b"}},
        {"urgency ascending puts urgent first", {.sortBy = "urgency", .ascending = true}, {"b", "c", "a"}},
        {"another key keeps the load order", {.sortBy = "searchText"}, {"b", "c", "a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(approvalIds(AR::filtered(pending, c.filters)), c.expected) << c.name;
    // The search text isn't counted as a filter.
    EXPECT_EQ(AR::activeFilterCount({.search = "x"}), 0);
    // Five fields are set but the count is 4, since start and end date together count as one
    // filter.
    EXPECT_EQ(AR::activeFilterCount({.urgency = "urgent", .technicianId = "t", .startDate = day, .endDate = day,
                                     .category = "Motor"}),
              4);
}

TEST(ApprovalRules, PartsOfAnOrdinaryIssueFromItsPartsOrNotes)
{
    // One row for each source of parts. A text that can't be read as a part list becomes a single
    // part with the whole text as its name, quantity 1 and price 0, so nothing the technician
    // wrote is lost.
    const struct {
        const char* name;
        std::optional<QString> notes;
        std::optional<QList<IssuePart>> parts;
        QString expected; // name/quantity/price/unit;...
        // True where the text is a valid JSON list whose entries don't fit, such as [1,2] or a
        // quantity of 1.5. Plain text and "[Halat" take the same fallback without a log entry.
        bool logged;
    } cases[] = {
        {"the part list wins", R"([{"name":"X","quantity":1}])", QList<IssuePart>{{.name = "Fren", .quantity = 3}},
         "Fren/3/0/", false},
        {"a priced list", R"([{"name":"Kapı kontağı","quantity":2,"price":150}])", std::nullopt, "Kapı kontağı/2/150/", false},
        {"a price as text and a unit", R"([{"name":"Halat","quantity":4,"price":"12.5","unit":"m"}])", std::nullopt,
         "Halat/4/12.5/m", false},
        {"no quantity is 0", R"([{"name":"Yağ"}])", std::nullopt, "Yağ/0/0/", false},
        {"plain notes", "Halat değişti", std::nullopt, "Halat değişti/1/0/", false},
        {"an open bracket", "[Halat", std::nullopt, "[Halat/1/0/", false},
        {"a list of numbers", "[1,2]", std::nullopt, "[1,2]/1/0/", true},
        {"a fractional quantity", R"([{"name":"Yağ","quantity":1.5}])", std::nullopt, R"([{"name":"Yağ","quantity":1.5}]/1/0/)",
         true},
        {"no notes", std::nullopt, std::nullopt, "", false},
    };
    for (const auto& c : cases) {
        Issue issue = pendingIssue("i", "01.03.2025 10:00");
        issue.replacedPartsNotes = c.notes;
        issue.parts = c.parts;
        // Created anew for each case, so a message logged by one row can't satisfy the check of
        // the next.
        LogCapture log;
        QStringList got;
        for (const IssuePart& p : AR::partsForIssueApproval(issue))
            got.append(QStringLiteral("%1/%2/%3/%4").arg(p.name).arg(p.quantity).arg(p.price).arg(p.unit.value_or(QString())));
        EXPECT_EQ(got.join(';'), c.expected) << c.name;
        EXPECT_EQ(log.contains("Error parsing replacedPartsNotes"), c.logged) << c.name;
    }
}

TEST(ApprovalRules, PartsOfAMaintenanceIssueStartUnpricedAndPlainNotesAreKept)
{
    Issue issue = pendingIssue("i", "01.03.2025 10:00");
    // The notes carry a price of 150, yet the part below must come out with 0: for a maintenance
    // issue the manager enters the prices himself. Name and quantity are still taken over.
    issue.replacedPartsNotes = R"([{"name":"Kontaktör","quantity":2,"price":150,"unit":"ad."}])";
    const QList<IssuePart> parts = AR::partsForMaintenanceApproval(issue);
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].quantity, 2);
    EXPECT_EQ(parts[0].price, 0.0);
    EXPECT_FALSE(AR::notesAreKeptText(issue));
    // Three texts that give no parts: plain words, a broken list, and a valid list whose name is a
    // number. Each must be reported as text to keep, or an approval could overwrite it with an
    // empty list.
    for (const char* notes : {"Halat değişti", "[bozuk", R"([{"name":1}])"}) {
        issue.replacedPartsNotes = QString::fromUtf8(notes);
        EXPECT_TRUE(AR::partsForMaintenanceApproval(issue).isEmpty()) << notes;
        EXPECT_TRUE(AR::notesAreKeptText(issue)) << notes;
    }
    // An empty list gives no parts either, but it is a readable list, so there is no text to keep.
    issue.replacedPartsNotes = "[]";
    EXPECT_FALSE(AR::notesAreKeptText(issue));
}

TEST(ApprovalRules, CostsFollowTheTypedTextsAndAFreeRepairCostsNothing)
{
    // Two parts share the name A, so prices are matched by position and not by name. Here 2 x 12,5
    // gives 25, "abc" counts 0 and B has no field at all, so the parts cost 25 and the total with
    // labour is 125.
    const QList<IssuePart> parts{{.name = "A", .quantity = 2}, {.name = "A", .quantity = 1}, {.name = "B", .quantity = 3}};
    AR::Costs c = AR::costsOf(false, parts, {"12,5", "abc"}, "100");
    EXPECT_DOUBLE_EQ(c.partsCost, 25.0) << "a text that is no number and a missing field count 0";
    EXPECT_DOUBLE_EQ(c.laborCost, 100.0);
    EXPECT_DOUBLE_EQ(c.totalCost, 125.0);
    // The same parts, now with readable prices and labour; the free flag alone must bring all
    // three amounts to 0.
    c = AR::costsOf(true, parts, {"12,5", "1", "1"}, "100");
    EXPECT_EQ(c.partsCost + c.laborCost + c.totalCost, 0.0);
    EXPECT_EQ(AR::costsOf(false, {}, {}, "").totalCost, 0.0);
    // The index in the key keeps the price fields of two parts with the same name apart.
    EXPECT_EQ(AR::partKey("A", 0), "A_0");
    EXPECT_EQ(AR::partKey("A", 1), "A_1");
    EXPECT_EQ(AR::moneyText(1234.5), "1234.50 ₺");
    // Day, month, hour and minute are written without leading zeros, so 09:07 becomes 9:7.
    EXPECT_EQ(AR::timeText(approvalAt("05.03.2025 09:07")), "5.3.2025 9:7");
    EXPECT_EQ(AR::decimalText(350), "350.0");
    // An empty or unreadable text gives no value here, while the cost sum counts it as 0. The
    // difference lets a caller tell "nothing typed" from a typed zero.
    EXPECT_FALSE(AR::optionalAmountOf("").has_value());
    EXPECT_FALSE(AR::optionalAmountOf("abc").has_value());
    EXPECT_EQ(AR::optionalAmountOf("12,5"), 12.5);
    // With a comma present the dot groups thousands, so this is 1250.5 and not 1.25.
    EXPECT_EQ(AR::optionalAmountOf("1.250,50"), 1250.5);
}

TEST(ApprovalRules, FieldMessages)
{
    // An empty string means no message. The two fields part on empty input: labour may be left
    // out, a unit price may not. "12,555" is readable but has three decimals, so it gets its own
    // message. "1250.50" passes with the dot as decimal sign.
    const struct {
        const char* text;
        const char* labour;
        const char* price;
    } cases[] = {{"", "", "Gerekli"},
                 {"abc", "İşçilik maliyeti sayı olarak okunamadı (örn. 1,6 veya 1.250,50)",
                  "Birim fiyat sayı olarak okunamadı (örn. 1,6 veya 1.250,50)"},
                 {"12,555", "İşçilik maliyeti en fazla 2 ondalık basamak alabilir (örn. 1,6 veya 1.250,50)",
                  "Birim fiyat en fazla 2 ondalık basamak alabilir (örn. 1,6 veya 1.250,50)"},
                 {"-5", "Maliyet negatif olamaz", "Negatif olamaz"},
                 {"12,5", "", ""},
                 {"1.250,50", "", ""},
                 {"1250.50", "", ""},
                 {"0", "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(AR::laborError(QString::fromUtf8(c.text)), QString::fromUtf8(c.labour)) << c.text;
        EXPECT_EQ(AR::unitPriceError(QString::fromUtf8(c.text)), QString::fromUtf8(c.price)) << c.text;
    }
}

TEST(ApprovalRules, PartsNotesKeepTheUnit)
{
    const QString notes = AR::partsNotesOf({{.name = "Halat", .quantity = 4, .price = 12.5, .unit = "m"},
                                            {.name = "Kontak", .quantity = 1}});
    // Parsed back instead of compared as text, so the check doesn't depend on key order or
    // spacing.
    const QJsonArray list = QJsonDocument::fromJson(notes.toUtf8()).array();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toObject()["unit"], "m");
    EXPECT_EQ(list[0].toObject()["price"], 12.5);
    // A part without a unit leaves the key out, but isPaid must be there with a null value: isNull
    // is false for a key that is missing.
    EXPECT_FALSE(list[1].toObject().contains("unit"));
    EXPECT_TRUE(list[1].toObject()["isPaid"].isNull());
}

TEST(ApprovalRules, ChecklistOfAMaintenanceState)
{
    // QJsonObject goes through its keys in sorted order, so Fren and Halat are read before Zemin.
    // The text in Zemin's isSuitable then ends the reading, and the items read before it are kept.
    const QJsonObject state = QJsonDocument::fromJson(R"({
        "__replacedParts": [{"name": "x"}],
        "Fren": {"isSuitable": true, "description": "iyi"},
        "Halat": {"isUnsuitable": true, "isSolved": true, "solutionNotes": "değişti"},
        "Not": "a text",
        "Zemin": {"isSuitable": "evet"}
    })").object();
    LogCapture log;
    const QList<ChecklistItem> items = AR::checklistFromMaintenanceState(state);
    ASSERT_EQ(items.size(), 2) << "entries that are no maps skipped; the wrong flag stops the reading";
    EXPECT_EQ(items[0].title, "Fren");
    EXPECT_EQ(items[0].description, "iyi");
    EXPECT_EQ(AR::itemState(items[1]), AR::ItemState::solved);
    EXPECT_EQ(items[1].solutionNotes, "değişti");
    // A flag missing from the saved state stays unset and isn't turned into false.
    EXPECT_FALSE(items[1].isNotApplicable.has_value());
    EXPECT_TRUE(log.contains("Error parsing checklist items from maintenance"));

    // The first row sets three flags at once to fix the precedence: unsuitable and solved win over
    // suitable. With no flag set the item counts as not assessed.
    const struct {
        ChecklistItem item;
        const char* text;
    } states[] = {{{.title = "a", .isSuitable = true, .isUnsuitable = true, .isSolved = true}, "Uygun Değil (Çözüldü)"},
                  {{.title = "b", .isSuitable = true}, "Uygun"},
                  {{.title = "c", .isUnsuitable = true}, "Uygun Değil"},
                  {{.title = "d", .isNotApplicable = true}, "Mevcut Değil"},
                  {{.title = "e"}, "Değerlendirilmedi"}};
    for (const auto& s : states)
        EXPECT_EQ(AR::itemStateText(AR::itemState(s.item)), QString::fromUtf8(s.text)) << s.text;
}

// Title and icon depend on whether there are videos, and the mixed title needs both kinds. With
// neither, the photo title stays and the counts text is empty.
TEST(ApprovalRules, TheMediaCardIsNamedByTheKindsItHolds)
{
    const struct {
        int photos, videos;
        const char *title, *counts;
    } cases[] = {{3, 0, "Fotoğraflar", "3 fotoğraf"},
                 {0, 2, "Videolar", "2 video"},
                 {3, 1, "Medya Dosyaları", "3 fotoğraf, 1 video"},
                 {0, 0, "Fotoğraflar", ""}};
    for (const auto& c : cases) {
        const AR::MediaHeading h = AR::mediaHeading(c.photos, c.videos);
        EXPECT_EQ(h.title, QString::fromUtf8(c.title)) << c.photos << "/" << c.videos;
        EXPECT_EQ(h.counts, QString::fromUtf8(c.counts)) << c.photos << "/" << c.videos;
        EXPECT_EQ(h.hasVideos, c.videos > 0);
        EXPECT_EQ(h.icon, c.videos > 0 ? QStringLiteral("perm_media") : QStringLiteral("photo_library"));
    }
}
