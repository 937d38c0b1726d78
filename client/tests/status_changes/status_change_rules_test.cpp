// What the status-change dashboard reads of a row and a period: display
// names, elevator counts, money texts, the period limits, the recent-change
// merge and the export rows with their totals.
#include "screens/status_changes/status_change_rules.h"

#include "utils/firm_time.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace R = StatusChangeRules;

namespace {

// Unreadable JSON becomes an empty object here, which the rules then treat as a row with its keys
// missing.
QJsonObject row(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// Handed in wherever a rule needs the present, so that a missing changed_at gives a fixed,
// testable time.
const QDateTime kNow = FirmTime::wallTime(QDate(2025, 3, 20), QTime(14, 30));

} // namespace

// A building row takes building_name first and entity_name second; other types take them the other
// way round. "Bilinmeyen" is left for a row that has neither.
TEST(StatusChangeRules, DisplayNamesPreferTheBuildingOnlyForBuildingRows)
{
    const struct {
        const char* row;
        const char* expected;
    } cases[] = {
        {R"({"entity_type":"building","building_name":"A Apt.","entity_name":"Eski"})", "A Apt."},
        {R"({"building_name":"A Apt.","entity_name":"Eski"})", "A Apt."}, // a missing type is a building
        {R"({"entity_type":"building","entity_name":"Eski"})", "Eski"},
        {R"({"entity_type":"customer","building_name":"A Apt.","entity_name":"Ayşe"})", "Ayşe"},
        {R"({"entity_type":"customer","building_name":"A Apt."})", "A Apt."},
        {R"({"entity_type":"elevator"})", "Bilinmeyen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::displayName(row(c.row)), QString::fromUtf8(c.expected)) << c.row;
    EXPECT_EQ(R::entityLabel("block"), "Blok");
    // A type outside the known ones is shown as it came, while its icon falls back to a general
    // one.
    EXPECT_EQ(R::entityLabel("garage"), "garage");
    EXPECT_EQ(R::entityLabel(R::entityType(row("{}"))), "Bina");
    EXPECT_EQ(R::entityIcon("garage"), "device_unknown");
}

// An elevator row counts as 1 whatever its count fields say. Otherwise an activation reads
// activated_elevator_count first and a deactivation elevator_count first, each falling back to the
// other and then to 0. A fraction is cut, not rounded: 2.9 gives 2.
TEST(StatusChangeRules, ElevatorCountsFollowTheSideOfTheChange)
{
    const struct {
        const char* row;
        bool activation;
        int expected;
    } cases[] = {
        {R"({"entity_type":"elevator","activated_elevator_count":5})", true, 1},
        {R"({"activated_elevator_count":3,"elevator_count":7})", true, 3},
        {R"({"elevator_count":7})", true, 7},
        {R"({"activated_elevator_count":3,"elevator_count":7})", false, 7},
        {R"({"activated_elevator_count":2.9})", false, 2},
        {R"({})", false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::elevatorCountForEntity(row(c.row), c.activation), c.expected) << c.row;
}

TEST(StatusChangeRules, MoneyTextsOfTheTilesTheListsAndTheWorkbooks)
{
    // The three formats differ in grouping and in the place of the minus: plainMoney has no
    // grouping and puts the sign after ₺, currency groups and puts it before, and workbookMoney
    // groups but keeps it after.
    EXPECT_EQ(R::plainMoney(1250), "₺1250.00");
    EXPECT_EQ(R::plainMoney(-300), "₺-300.00");
    EXPECT_EQ(R::currency(1250), "₺1.250,00");
    EXPECT_EQ(R::currency(-250), "-₺250,00");
    EXPECT_EQ(R::currency(0), "₺0,00");
    EXPECT_EQ(R::workbookMoney(-250), "₺-250,00");
    EXPECT_EQ(R::fee(row(R"({"fee":"12"})")), 0.0) << "a fee that is no number adds nothing in the views";
    // 100 - 30.5 + 0 for the row without a fee. These values are exact in binary, so comparing
    // doubles for equality holds.
    EXPECT_EQ(R::feeTotal({row(R"({"fee":100})"), row(R"({"fee":-30.5})"), row("{}")}), 69.5);
}

TEST(StatusChangeRules, PeriodControlsStopAtTheFirstChangeAndAtToday)
{
    const QDateTime firstChange = FirmTime::wallTime(QDate(2024, 12, 5), QTime(9, 0));
    const QDate today(2025, 3, 20);
    using P = R::Period;
    // False for an empty optional too, so a true result proves both that the step was allowed and
    // where it led.
    const auto same = [](const std::optional<P>& p, int year, int month) {
        return p && p->year == year && p->month == month;
    };
    // December 2024 is the month of the first change and still reachable; stepping back from
    // January also has to lower the year.
    EXPECT_TRUE(same(R::previousMonth(P{2025, 1}, firstChange), 2024, 12));
    EXPECT_FALSE(R::previousMonth(P{2024, 12}, firstChange)) << "the first-change month is the limit";
    EXPECT_FALSE(R::nextMonth(P{2025, 3}, today));
    EXPECT_TRUE(same(R::nextMonth(P{2024, 12}, today), 2025, 1));
    EXPECT_TRUE(same(R::previousYear(P{2025, 3}, firstChange), 2024, 3)) << "only the year is checked";
    // 2023 lies before the year of the first change, so the step is refused.
    EXPECT_FALSE(R::previousYear(P{2024, 3}, firstChange));
    EXPECT_TRUE(same(R::nextYear(P{2024, 11}, today), 2025, 11)) << "the month stays, even ahead of today";
    // The year step can land ahead of today, as November 2025 does. From there going forward is
    // refused, but going back a month still works.
    EXPECT_FALSE(R::nextMonth(P{2025, 11}, today));
    EXPECT_TRUE(same(R::previousMonth(P{2025, 11}, firstChange), 2025, 10));
    // With the whole-year flag the month of the period is ignored: the current year stops at
    // today's month, a past year gives all twelve. The extra parentheses keep the commas in the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(R::monthsToLoad(P{2025, 7, true}, today), (QList<int>{1, 2, 3}));
    EXPECT_EQ(R::monthsToLoad(P{2024, 7, true}, today).size(), 12);
    EXPECT_EQ(R::monthsToLoad(P{2024, 7, false}, today), QList<int>{7});
    EXPECT_EQ(R::periodText(P{2025, 3, false}), "Mart 2025");
    EXPECT_EQ(R::periodText(P{2025, 3, true}), "2025");
}

TEST(StatusChangeRules, RecentChangesMergeBothListsNewestFirstAndCut)
{
    const R::Rows activations{row(R"({"changed_at":"2025-03-02T10:00:00Z","building_name":"A"})"),
                              row(R"({"changed_at":"2025-03-09T10:00:00Z","entity_type":"customer","entity_name":"Ayşe"})")};
    const R::Rows deactivations{row(R"({"changed_at":"2025-03-05T10:00:00Z","building_name":"B"})"), row(R"({"building_name":"C"})")};
    // By time the four rows are C (now, 20 March), Ayşe (9 March), B (5 March) and A (2 March), so
    // the limit of 3 drops A. The true asks for the is_active key.
    const R::Rows merged = R::recentChanges(activations, deactivations, 3, true, kNow);
    ASSERT_EQ(merged.size(), 3);
    // The merged row carries the display name under entity_name; for C that is its building name,
    // as the input has no entity_name.
    EXPECT_EQ(merged[0]["entity_name"].toString(), "C") << "a missing time sorts as now";
    EXPECT_EQ(merged[1]["entity_name"].toString(), "Ayşe");
    EXPECT_EQ(merged[1]["type"].toString(), "activation");
    EXPECT_TRUE(merged[1]["is_active"].toBool());
    EXPECT_EQ(merged[2]["entity_name"].toString(), "B");
    EXPECT_FALSE(merged[2]["is_active"].toBool());
    EXPECT_FALSE(R::recentChanges(activations, {}, 10, false, kNow)[0].contains("is_active"));
    EXPECT_FALSE(activations[0].contains("entity_name")) << "the lists themselves stay unchanged";
    // an unreadable time compares equal and the sort goes on
    const R::Rows odd = R::recentChanges({row(R"({"changed_at":"dün"})")}, deactivations, 10, false, kNow);
    // The unreadable row is kept beside B and C, so a bad time costs the list no entry.
    EXPECT_EQ(odd.size(), 3);
    EXPECT_EQ(R::shownTime(row(R"({"changed_at":"2025-03-05T10:07:00Z"})"), kNow), "05/03/2025 13:07");
}

TEST(StatusChangeRules, ListExportsCountDefaultsAndTotalRows)
{
    // The first flag picks the deactivation side, the second the PDF form. Rows go in one by one
    // through add(), and finish() appends the totals row and makes the texts around the table.
    R::ListExportBuilder deactivations(true, true);
    deactivations.add(row(R"({"changed_at":"2025-03-05T10:00:00Z","building_name":"A Apt.","entity_type":"elevator",
                              "entity_name":"Asansör 2","fee":250,"province":"İstanbul"})"),
                      kNow);
    deactivations.add(row(R"({"changed_at":"2025-03-06T10:00:00","building_name":"A Apt.","elevator_count":3,
                              "deactivation_reason":"Sözleşme bitti"})"),
                      kNow);
    const R::ExportDocument pdf = deactivations.finish({2025, 3, false}, QDate(2025, 3, 20));
    ASSERT_EQ(pdf.rows.size(), 3);
    EXPECT_EQ(pdf.headers.last(), "Sebep");
    // The missing district leaves the slash of "İstanbul / " in place, and a missing reason gets
    // its own default text.
    EXPECT_EQ(pdf.rows[0], (QStringList{"05.03.2025", "1", "A Apt. - Asansör 2", "", "", "İstanbul / ", "₺250,00",
                                        "Belirtilmemiş"}));
    EXPECT_EQ(pdf.rows[1][2], "A Apt.");
    EXPECT_EQ(pdf.rows[1][6], "₺0,00") << "a missing fee";
    // One for the elevator row plus 3 from the second row makes 4; the missing fee adds nothing to
    // 250.
    EXPECT_EQ(pdf.rows[2], (QStringList{"TOPLAM", "4", "", "", "", "", "₺250,00", ""}));
    EXPECT_EQ(pdf.title, "Mart 2025 Deaktivasyonlar");
    // The name begins with the period shown and ends with the day of the export, which is passed
    // to finish() separately.
    EXPECT_EQ(pdf.fileName, "Mart 2025_Deaktivasyonlar_20_03_2025");
    EXPECT_EQ(pdf.summary, (QStringList{"Toplam Asansör Sayısı: 4", "Toplam Ücret: ₺250,00"}));

    R::ListExportBuilder activations(false, false);
    activations.add(row(R"({"activated_elevator_count":2,"fee":1250.5})"), kNow);
    const R::ExportDocument book = activations.finish({2025, 3, true}, QDate(2025, 3, 20));
    // One column fewer than above, since an activation has no reason to list.
    EXPECT_EQ(book.headers.size(), 7);
    EXPECT_EQ(book.rows[0][0], "20.03.2025") << "a missing time is now";
    EXPECT_EQ(book.rows.last(), (QStringList{"TOPLAM", "2", "", "", "", "", "₺1.250,50"}));
    EXPECT_EQ(book.fileName, "2025_Aktivasyonlar_20_03_2025");
    EXPECT_TRUE(book.title.isEmpty());

    // The export is stricter than the views: fee() reads text as 0 and elevatorCountForEntity()
    // cuts a fraction, but add() throws on both, so a workbook or PDF does not carry a guessed
    // figure.
    const struct {
        const char* name;
        const char* row;
    } bad[] = {{"a word for a time", R"({"changed_at":"dün"})"},
               {"a count that is no whole number", R"({"activated_elevator_count":1.5})"},
               {"a fee that is text", R"({"fee":"100"})"},
               {"a building name that is a number", R"({"building_name":7})"}};
    for (const auto& c : bad) {
        // A new builder for each row keeps an earlier failure from affecting the next one.
        R::ListExportBuilder b(false, true);
        EXPECT_ANY_THROW(b.add(row(c.row), kNow)) << c.name;
    }
}

TEST(StatusChangeRules, OverviewExportsSortBothListsAndTotalEachSide)
{
    const R::Rows activations{row(R"({"changed_at":"2025-03-05T10:00:00Z","building_name":"A","fee":100,
                                      "activated_elevator_count":1})")};
    const R::Rows deactivations{row(R"({"changed_at":"2025-03-05T10:00:00Z","building_name":"B","fee":350})"),
                                row(R"({"changed_at":"2025-03-07T10:00:00Z","building_name":"C","elevator_count":2})")};
    // The constructor merges and sorts both lists; the caller then passes the entries back through
    // add() one at a time before finish().
    R::OverviewExportBuilder book(activations, deactivations, false, kNow);
    ASSERT_EQ(book.entries().size(), 3);
    EXPECT_EQ(book.entries()[0].row["building_name"].toString(), "C");
    for (const auto& e : book.entries())
        book.add(e, kNow);
    const R::ExportDocument workbook = book.finish({2025, 3, false}, QDate(2025, 3, 20));
    // Three entries, then an empty row, a total for each side and the net row.
    ASSERT_EQ(workbook.rows.size(), 3 + 4);
    EXPECT_EQ(workbook.rows[3], QStringList(9, QString()));
    EXPECT_EQ(workbook.rows[4], (QStringList{"AKTİVASYON TOPLAMI", "", "", "", "", "", "", "1", "₺100,00"}));
    // C brings 2 elevators and B, which gives no count, is taken as 1, so the total is 3. This
    // differs from elevatorCountForEntity(), which gives 0 for such a row.
    EXPECT_EQ(workbook.rows[5], (QStringList{"DEAKTİVASYON TOPLAMI", "", "", "", "", "", "", "3", "₺350,00"}));
    // Activations less deactivations: 1 - 3 elevators and 100 - 350 in fees.
    EXPECT_EQ(workbook.rows[6], (QStringList{"NET DEĞİŞİM", "", "", "", "", "", "", "-2", "₺-250,00"}));
    QStringList statuses;
    for (int i = 0; i < 3; ++i)
        statuses.append(workbook.rows[i][2]);
    // A and B have the same time, so the statuses are counted and their order is left open.
    EXPECT_EQ(statuses.count("Aktivasyon"), 1);
    EXPECT_EQ(statuses.count("Deaktivasyon"), 2);
    EXPECT_EQ(workbook.fileName, "Mart 2025_Durum_Degisiklikleri_20_03_2025");

    R::OverviewExportBuilder pdf(activations, deactivations, true, kNow);
    for (const auto& e : pdf.entries())
        pdf.add(e, kNow);
    const R::ExportDocument doc = pdf.finish({2025, 3, false}, QDate(2025, 3, 20));
    EXPECT_EQ(doc.rows.size(), 3 + 3) << "no net row in the PDF";
    EXPECT_EQ(doc.title, "Mart 2025 Durum Değişiklikleri");
    // The net change moves into the summary here and takes the currency form, with the minus
    // before ₺. Changes and elevators are counted apart: 2 deactivations, 3 elevators.
    EXPECT_EQ(doc.summary, (QStringList{"Aktivasyon: 1 işlem, 1 asansör, ₺100,00",
                                        "Deaktivasyon: 2 işlem, 3 asansör, ₺350,00", "Net Değişim: -₺250,00"}));

    // only activations: both totals rows, the deactivation one at zero
    R::OverviewExportBuilder only(activations, {}, true, kNow);
    for (const auto& e : only.entries())
        only.add(e, kNow);
    EXPECT_EQ(only.finish({2025, 3, false}, QDate(2025, 3, 20)).rows.last(),
              (QStringList{"DEAKTİVASYON TOPLAMI", "", "", "", "", "", "", "0", "₺0,00"}));

    // an unreadable time fails the row, not the sort
    R::OverviewExportBuilder odd({row(R"({"changed_at":"dün"})")}, deactivations, true, kNow);
    EXPECT_EQ(odd.entries().size(), 3);
    // Now is 20 March, later than C's 7 March, which puts the unreadable row first. The assertion
    // makes sure that the add() below gets that very row.
    ASSERT_EQ(odd.entries()[0].row["changed_at"].toString(), "dün") << "sorted as now";
    EXPECT_ANY_THROW(odd.add(odd.entries()[0], kNow));
}
