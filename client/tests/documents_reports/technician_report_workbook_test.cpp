/*
 * Checks the technicians' Excel report by building workbooks from small hand-written reports,
 * reading them back and comparing cell text, number kind and style. build() hands over bytes,
 * which readBack() writes to a temporary file and parses, so the tests judge what a saved file
 * holds. With false as its first argument build() makes the monthly workbook from the list of
 * reports, with true the yearly one from the map of technicians. The export test runs the whole
 * path instead, with a Dialog set as the shared save dialog and a fixed clock. Expected values are
 * literals worked out from the JSON, so a change to one has to be carried to the other.
 */
#include "documents/report_helpers.h"
#include "documents/technician_report_workbook.h"
#include "platform/core/file_facilities.h"
#include "report_fixtures.h"
#include "support/wait_for.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "xlsx_reader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reports_test;

namespace {

// Answers the save dialog without a window: it records each question and returns whatever the test
// put in answer beforehand.
class Dialog : public SaveFileDialog {
public:
    // Left empty it plays a user who cancels; a path plays one who chose that file.
    std::optional<QString> answer;
    // One "title|name|extensions" entry per call, in call order, so asked.value(1) is the second
    // export's question.
    QStringList asked;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString name, QStringList ext) override
    {
        asked.append(title + "|" + name + "|" + ext.join(","));
        co_return answer;
    }
};

// A money cell: a number (a sheet sums it) shown in the lira's format.
void expectLira(const xlsx::Workbook& book, const QString& sheet, const char* ref, double value)
{
    // Names the sheet and cell in a failure message, since one helper line serves many cells.
    SCOPED_TRACE(sheet.toStdString() + " " + ref);
    const std::optional<xlsx::Cell> cell = book.sheet(sheet).at(QString::fromLatin1(ref));
    // A missing cell ends this helper before cell is dereferenced; the calling test goes on with
    // its next check.
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->number);
    EXPECT_DOUBLE_EQ(cell->value, value);
    // The quotes around the lira sign belong to the format code, where they mark literal text.
    EXPECT_EQ(book.style(sheet, QString::fromLatin1(ref)).numberFormat, QStringLiteral("\"₺\"#,##0.00"));
}

// Each call gets a file name of its own (book1.xlsx, book2.xlsx and so on) because the counter is
// static, so workbooks read in one test don't overwrite each other. The folder is static too and
// lasts until the test program ends.
xlsx::Workbook readBack(const QByteArray& bytes)
{
    static QTemporaryDir dir;
    static int n = 0;
    const QString path = dir.filePath(QStringLiteral("book%1.xlsx").arg(++n));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // Closing flushes the buffered bytes; the reader opens the file by its path and has to find it
    // complete.
    f.close();
    return xlsx::read(path);
}

// A busy month of one technician: every list filled.
TechnicianMonthlyReport busyMonth()
{
    // The three contract fees add up to 1000 + 250.5 + 0.125 = 1250.625, and the total monthly fee
    // is 9999.995, so both fall between two kuruş and show the rounding. The near-empty entries in
    // the lists ({} or an address alone) bring out the fallback texts.
    return report("t1", "Oya Teknisyen", 2026, 11, json(R"J({
        "contracts_count": 2, "import_contracts_count": 1,
        "new_contracts_fee": 1000, "renewal_contracts_fee": 250.5, "import_contracts_fee": 0.125,
        "current_monthly_fee": 12500, "cancelled_maintenance_fee": 300,
        "buildings_added": 1, "elevators_added": 3, "buildings_removed": 1, "elevators_removed": 2,
        "resolved_issues_count": 4, "completed_maintenances": 3, "total_maintenances": 4,
        "label_color_counts": {"blue": 5, "green": 4, "yellow": 1, "red": 2},
        "current_status": {"total_buildings": 7, "total_elevators": 20, "total_monthly_fee": 9999.995},
        "monthly_parts_summary": {"total_parts_used": 6, "total_parts_cost": 420.5},
        "active_buildings": [{"building_name": "Moda Sitesi", "type": "apartment", "address": "Moda Cad. 112",
                              "district": "Kadıköy", "province": "İstanbul", "activation_date": "2026-11-02T22:30:00+00:00"},
                             {"address": "Bağdat Cad."}],
        "inactive_buildings": [{"building_name": "Eski Han", "deactivation_reason": "Sözleşme bitti",
                                "deactivation_date": "2026-11-20"}, {}],
        "contract_buildings": [{"building_name": "Moda Sitesi", "contract_source": "renewal", "total_maintenance_fee": 1500,
                                "contract_created_at": "2026-11-01T21:30:00Z", "contract_start_date": "2026-12-01",
                                "contract_end_date": "2027-11-30"},
                               {"building_name": "Levent Plaza", "contract_source": "import", "maintenance_fee": 800.5},
                               {"building_name": "Yeni Yapı"}],
        "off_season_elevators": [{"building_name": "Yazlık Site", "serial_number": "ASN-9", "elevator_name": "A Blok",
                                  "monthly_fee": 600, "off_season_fee_policy": "discount", "calculated_fee": 300}]
    })J"));
}

} // namespace

TEST(ReportHelpers, VocabularyAndMoney)
{
    EXPECT_EQ(ReportHelpers::monthName(2), "Şubat");
    EXPECT_EQ(ReportHelpers::monthName(12), "Aralık");
    // Months run from 1 to 12; the values just outside must throw rather than give a name.
    EXPECT_THROW(ReportHelpers::monthName(0), std::out_of_range);
    EXPECT_THROW(ReportHelpers::monthName(13), std::out_of_range);
    // The policy is matched whatever its letter case, and a missing one counts as full price.
    EXPECT_EQ(ReportHelpers::offSeasonPolicyText(QString("Full")), "Tam Ücret");
    EXPECT_EQ(ReportHelpers::offSeasonPolicyText(std::nullopt), "Tam Ücret");
    EXPECT_EQ(ReportHelpers::offSeasonPolicyText(QString("none")), "Ücretsiz");
    EXPECT_EQ(ReportHelpers::offSeasonPolicyText(QString("discount")), "İndirimli");
    EXPECT_EQ(ReportHelpers::removedBuildingLine({}), "Bilinmeyen: Belirtilmemiş");

    // Rounding works on the stored double, not on the decimal as typed. 12.125 is exact in binary,
    // a true half, and goes up to 12.13; 1.005, 9.995 and 0.995 are stored slightly below the half
    // and go down. -0.001 rounds to zero and must not keep its minus sign.
    const struct {
        double amount;
        const char* text;
    } money[] = {{12.5, "₺12.50"}, {12.125, "₺12.13"}, {1.005, "₺1.00"}, {0, "₺0.00"}, {1234567.891, "₺1234567.89"},
                 {9.995, "₺9.99"}, {0.995, "₺0.99"}, {99.999, "₺100.00"}, {-2.5, "₺-2.50"}, {-0.001, "₺0.00"}};
    for (const auto& m : money)
        EXPECT_EQ(ReportHelpers::money(m.amount), QString::fromUtf8(m.text)) << m.amount;

    // Deliberately out of order, with a 2025 report whose month (2) lies between the months of
    // 2026, so that sorting or searching by month alone gives a wrong answer.
    QList<TechnicianMonthlyReport> list{report("a", "A", 2026, 3, {}), report("a", "A", 2026, 1, {}),
                                        report("a", "A", 2026, 5, {}), report("a", "A", 2025, 2, {})};
    EXPECT_EQ(ReportHelpers::earliestMonthOfYear(list, 2026), 1);
    // No report of 2024 is in the list, and the answer is then 12.
    EXPECT_EQ(ReportHelpers::earliestMonthOfYear(list, 2024), 12);
    const auto byPeriod = ReportHelpers::sortedByPeriod(list);
    EXPECT_EQ(byPeriod.first().reportYear, 2025);
    EXPECT_EQ(byPeriod.last().reportMonth, 5);
}

TEST(TechnicianReportWorkbook, MonthlyWorkbookHoldsSummaryAndEveryFilledDetailSheet)
{
    // The count says no building was removed while the list names one. The detail sheet goes by
    // the count, the sheet of removed buildings by the list.
    const TechnicianMonthlyReport other = report("t2", "Tolga Teknisyen", 2026, 11, json(R"J({"buildings_removed": 0,
        "inactive_buildings": [{"building_name": "Listed Anyway"}]})J"));
    const xlsx::Workbook book = readBack(TechnicianReportWorkbook::build(false, {busyMonth(), other}, {}));
    // Sheet order is part of the check, since QStringList compares position by position.
    EXPECT_EQ(book.sheetNames(), (QStringList{"Özet", "Detaylı Rapor", "Aktif Yapılar", "Bakım Dışı Yapılar",
                                              "Sözleşmeler", "Sezon Dışı Asansörler"}));
    EXPECT_FALSE(book.sheet(book.sheetNames().first()).cells.isEmpty()) << "the workbook opens on data";

    const xlsx::Sheet& s = book.sheet("Özet");
    EXPECT_EQ(s.text("A1"), "No");
    EXPECT_EQ(s.text("V1"), "Toplam Aylık Ücret");
    // Counts must be numeric cells, while done/total pairs such as 3/4 are text. The second
    // technician has no maintenance data and still gets 0/0.
    const struct {
        const char* ref;
        const char* text;
        bool number;
    } cells[] = {{"A2", "1", true},    {"B2", "Oya Teknisyen", false}, {"C2", "2", true}, {"L2", "3/4", false},
                 {"M2", "5", true},    {"P2", "2", true},              {"R2", "6", true}, {"T2", "7", true},
                 {"U2", "20", true},   {"A3", "2", true},              {"L3", "0/0", false}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.ref);
        // A missing cell has to stop the test here, because the number check below dereferences
        // it.
        ASSERT_TRUE(s.at(c.ref));
        EXPECT_EQ(s.text(c.ref), QString::fromUtf8(c.text));
        EXPECT_EQ(s.at(c.ref)->number, c.number);
    }
    // money is written as numbers in the lira's format, to the kuruş the documents print
    const struct {
        const char* ref;
        double value;
    } liras[] = {{"E2", 1250.63}, {"F2", 12500}, {"K2", 300}, {"S2", 420.5}, {"V2", 10000}, {"S3", 0}};
    for (const auto& m : liras)
        expectLira(book, "Özet", m.ref, m.value);
    // The header and one row for each of the two technicians; the monthly summary has no totals
    // row.
    EXPECT_EQ(s.rowCount(), 3);

    // framed header and zebra rows
    const xlsx::CellStyle head = book.style("Özet", "C1");
    EXPECT_TRUE(head.bold);
    EXPECT_EQ(head.size, 12);
    EXPECT_EQ(head.background, "4F81BD");
    EXPECT_EQ(head.fontColour, "FFFFFF");
    EXPECT_EQ(head.border, "medium");
    EXPECT_EQ(head.horizontal, "center");
    EXPECT_EQ(head.vertical, "center");
    // Shading alternates by row: row 2 is grey, row 3 white.
    EXPECT_EQ(book.style("Özet", "C2").background, "F2F2F2");
    EXPECT_EQ(book.style("Özet", "C3").background, "FFFFFF");
    EXPECT_EQ(book.style("Özet", "C2").border, "thin");
    EXPECT_EQ(book.style("Özet", "C2").borderColour, "CCCCCC");
    EXPECT_EQ(book.style("Özet", "A2").horizontal, "left");
    EXPECT_EQ(book.style("Özet", "B2").horizontal, "center");
    // Widths are keyed from 0, so 19 is column T. Column U holds data but has no width set.
    EXPECT_NEAR(s.widths.value(0), 25, 1);
    EXPECT_NEAR(s.widths.value(19), 20, 1);
    EXPECT_FALSE(s.widths.contains(20));

    const xlsx::Sheet& d = book.sheet("Detaylı Rapor");
    // Removed buildings share one cell, a line each; the empty entry {} gets both fallback texts.
    EXPECT_EQ(d.text("B2"), "Eski Han: Sözleşme bitti\nBilinmeyen: Belirtilmemiş");
    EXPECT_EQ(d.text("C2"), "Toplam Yapı: 7, Toplam Asansör: 20, Toplam Aylık Ücret: ₺10000.00");
    EXPECT_EQ(d.text("B3"), "Yok") << "no building removed, whatever the list holds";
    EXPECT_EQ(book.style("Detaylı Rapor", "C2").horizontal, "left");

    const xlsx::Sheet& a = book.sheet("Aktif Yapılar");
    EXPECT_EQ(a.text("C2"), "Moda Sitesi");
    // The address is joined as "address, district/province". With both parts missing the
    // separators stay, which gives the "Bağdat Cad., /" expected for the next building.
    EXPECT_EQ(a.text("E2"), "Moda Cad. 112, Kadıköy/İstanbul");
    // 22:30 UTC on 2 November is already 3 November at the firm. Cutting the date out of the
    // stamp's text would give the 2nd.
    EXPECT_EQ(a.text("F2"), "03.11.2026") << "the firm's day of a stamp the session wrote in UTC";
    EXPECT_EQ(a.text("C3"), "Bilinmeyen Yapı");
    EXPECT_EQ(a.text("D3"), "Belirtilmemiş");
    EXPECT_EQ(a.text("E3"), "Bağdat Cad., /");
    EXPECT_EQ(a.text("F3"), "Belirtilmemiş");
    EXPECT_EQ(book.style("Aktif Yapılar", "D2").horizontal, "left");
    EXPECT_EQ(book.style("Aktif Yapılar", "E2").horizontal, "center");

    const xlsx::Sheet& b = book.sheet("Bakım Dışı Yapılar");
    // Two entries of the first technician and one of the second, below the header.
    EXPECT_EQ(b.rowCount(), 4) << "three entries over two technicians";
    EXPECT_EQ(b.text("A4"), "3") << "numbered across technicians";
    EXPECT_EQ(b.text("B4"), "Tolga Teknisyen");
    // A plain date without a time keeps its day.
    EXPECT_EQ(b.text("E2"), "20.11.2026");

    const xlsx::Sheet& c = book.sheet("Sözleşmeler");
    EXPECT_EQ(c.text("D2"), "Yenileme");
    // Stamped 21:30 UTC on 1 November, which is past midnight at the firm.
    EXPECT_EQ(c.text("E2"), "02.11.2026") << "the firm's day of a UTC stamp";
    EXPECT_EQ(c.text("G2"), "30.11.2027");
    // The fee comes from total_maintenance_fee here, from maintenance_fee in row 3 where the total
    // is absent, and is 0 in row 4 where both are.
    expectLira(book, "Sözleşmeler", "H2", 1500);
    EXPECT_EQ(c.text("D3"), "İmport (Yönetici)");
    expectLira(book, "Sözleşmeler", "H3", 800.5);
    // A contract without a source counts as a new one.
    EXPECT_EQ(c.text("D4"), "Yeni");
    expectLira(book, "Sözleşmeler", "H4", 0);

    const xlsx::Sheet& o = book.sheet("Sezon Dışı Asansörler");
    // F holds the normal monthly fee and H the one calculated for the season, here 600 discounted
    // to 300.
    expectLira(book, "Sezon Dışı Asansörler", "F2", 600);
    EXPECT_EQ(o.text("G2"), "İndirimli");
    expectLira(book, "Sezon Dışı Asansörler", "H2", 300);
}

TEST(TechnicianReportWorkbook, MonthlyEdgeCases)
{
    // Without reports the workbook still opens on a summary that holds its header row alone.
    const xlsx::Workbook empty = readBack(TechnicianReportWorkbook::build(false, {}, {}));
    EXPECT_EQ(empty.sheetNames(), (QStringList{"Özet"}));
    EXPECT_EQ(empty.sheet("Özet").rowCount(), 1);

    // Reports without data add the detail sheet, but a list sheet appears when it has a row to
    // show.
    const xlsx::Workbook bare =
        readBack(TechnicianReportWorkbook::build(false, {report("t", "T", 2026, 1, {}), report("u", "U", 2026, 1, {})}, {}));
    EXPECT_EQ(bare.sheetNames(), (QStringList{"Özet", "Detaylı Rapor"}));
    EXPECT_EQ(bare.sheet("Detaylı Rapor").text("B2"), "Yok");
    EXPECT_EQ(bare.sheet("Detaylı Rapor").text("B3"), "Yok");

    // an unreadable entry ends its own list only; rows before it stay
    const TechnicianMonthlyReport broken = report("t", "T", 2026, 1, json(R"J({
        "active_buildings": [{"building_name": "İlk"}, {"building_name": "Bozuk", "activation_date": "dün"},
                             {"building_name": "Sonra"}],
        "contract_buildings": [{"building_name": "Sözleşmeli"}]})J"));
    const xlsx::Workbook contained = readBack(TechnicianReportWorkbook::build(false, {broken}, {}));
    // The header and İlk. "dün" is no date, so Bozuk gets no row, and Sonra is dropped with it
    // although it is readable itself.
    EXPECT_EQ(contained.sheet("Aktif Yapılar").rowCount(), 2);
    EXPECT_EQ(contained.sheet("Aktif Yapılar").text("C2"), "İlk");
    // The contracts of the same report are still written in full.
    EXPECT_EQ(contained.sheet("Sözleşmeler").text("C2"), "Sözleşmeli");

    // a count of the wrong kind ends the whole export
    EXPECT_THROW(TechnicianReportWorkbook::build(false, {report("t", "T", 2026, 1, json(R"J({"contracts_count": "iki"})J"))}, {}),
                 std::exception);
}

TEST(TechnicianReportWorkbook, YearlyWorkbookSumsEachTechnicianAndListsOffSeasonByMonth)
{
    // The name has 38 characters, padded to 40. The twin shares the first 30 and has 32, so both
    // exceed the 31 a sheet name may have, and both would shorten to the same text.
    const QString longName = QString("Abdurrahman Şerafettin Kılıçarslanoğlu").leftJustified(40, 'x');
    const QString twin = longName.left(30) + "yy";
    // March carries its building totals at the top level and June inside current_status. The
    // yearly summary must show June's 4 buildings and 800, being the later month.
    const TechnicianMonthlyReport march = report("t1", "Oya", 2026, 3, json(R"J({"contracts_count": 1,
        "new_contracts_fee": 100, "current_monthly_fee": 1000, "completed_maintenances": 2, "total_maintenances": 3,
        "label_color_counts": {"blue": 9}, "total_buildings": 3, "total_elevators": 5, "total_monthly_fee": 700,
        "off_season_elevators": [{"building_name": "Mart Yapısı", "monthly_fee": 10, "off_season_fee_policy": "none"}]})J"));
    const TechnicianMonthlyReport june = report("t1", "Oya", 2026, 6, json(R"J({"contracts_count": 2,
        "renewal_contracts_fee": 50, "current_monthly_fee": 1500.5, "completed_maintenances": 1, "total_maintenances": 1,
        "label_color_counts": {"blue": 4}, "current_status": {"total_buildings": 4, "total_elevators": 6,
        "total_monthly_fee": 800}, "monthly_parts_summary": {"total_parts_used": 2, "total_parts_cost": 75.25},
        "off_season_elevators": [{"building_name": "Haziran Yapısı", "technician": "Kendi Adı"}]})J"));
    const TechnicianMonthlyReport jan = report("t2", twin, 2026, 1, json(R"J({
        "off_season_elevators": [{"building_name": "Ocak Yapısı", "calculated_fee": 5.5}]})J"));
    // June stands before March to test the sorting. The other keys test sheet names: two that are
    // too long, one equal to the summary sheet's name and one with characters a sheet name may not
    // contain.
    const ReportsByTechnician map{{"Oya", {june, march}}, {longName, {}}, {twin, {jan}}, {"Özet", {}},
                                  {"Ali/Veli: [Ekip]", {}}};
    const xlsx::Workbook book = readBack(TechnicianReportWorkbook::build(true, {}, map));

    const QString shortened = longName.left(28) + "...";
    const QStringList names = book.sheetNames();
    // The summary, five technicians and the off-season sheet. The lines below index into the list,
    // so a wrong size must stop the test.
    ASSERT_EQ(names.size(), 7);
    EXPECT_EQ(names.mid(0, 2), (QStringList{"Özet", "Oya"}));
    EXPECT_EQ(names[2], shortened);
    // 28 characters of the name plus three dots make exactly 31.
    EXPECT_EQ(names[2].size(), 31);
    EXPECT_NE(names[3], names[2]) << "two long names sharing a prefix keep their own sheets";
    EXPECT_LE(names[3].size(), 31);
    // Compared in lower case because Excel treats sheet names that differ only in case as the
    // same.
    EXPECT_NE(names[4].toLower(), "özet") << "a technician named like a sheet of the workbook";
    // The slash, the colon and both brackets each become an underscore; spaces stay.
    EXPECT_EQ(names[5], "Ali_Veli_ _Ekip_");
    EXPECT_EQ(names[6], "Sezon Dışı Asansörler");

    const xlsx::Sheet& s = book.sheet("Özet");
    EXPECT_EQ(s.text("A2"), "Oya");
    // Oya's two months are added: 1 + 2 contracts, fees 100 + 50 = 150, monthly fees 1000 + 1500.5
    // = 2500.5, maintenances 2/3 and 1/1 to 3/4.
    EXPECT_EQ(s.text("B2"), "3");
    expectLira(book, "Özet", "D2", 150);
    expectLira(book, "Özet", "E2", 2500.5);
    EXPECT_EQ(s.text("K2"), "3/4 (%75)");
    // A state, not a sum: 4 is June's count, where adding March would give 13.
    EXPECT_EQ(s.text("L2"), "4") << "labels of the latest month, June";
    EXPECT_EQ(s.text("Q2"), "2");
    expectLira(book, "Özet", "R2", 75.25);
    EXPECT_EQ(s.text("S2"), "4");
    expectLira(book, "Özet", "U2", 800);
    // The cell keeps the full name; shortening applies to the sheet name alone.
    EXPECT_EQ(s.text("A3"), longName);
    EXPECT_EQ(s.text("K3"), "0/0 (0%)");
    expectLira(book, "Özet", "E3", 0);
    EXPECT_EQ(s.text("S3"), "0");
    EXPECT_TRUE(book.style("Özet", "A1").bold);
    EXPECT_EQ(book.style("Özet", "A1").background, "DDDDDD");
    EXPECT_EQ(book.style("Özet", "A2").horizontal, "left");
    EXPECT_EQ(book.style("Özet", "B2").horizontal, "center");
    // The yearly rows have no fill, unlike the shaded rows of the monthly summary.
    EXPECT_TRUE(book.style("Özet", "B2").background.isEmpty());

    const xlsx::Sheet& oya = book.sheet("Oya");
    EXPECT_EQ(oya.text("A2"), "Mart") << "months in order whatever the map's order";
    EXPECT_EQ(oya.text("A3"), "Haziran");
    // An empty row separates the months from the totals, so with two months the totals land in row
    // 5.
    EXPECT_FALSE(oya.at("A4"));
    EXPECT_EQ(oya.text("A5"), "TOPLAM");
    EXPECT_EQ(oya.text("B5"), "3");
    expectLira(book, "Oya", "E5", 2500.5);
    // Done/total pairs are text and have no total on this sheet. text() gives the same empty
    // string for a blank cell and a missing one.
    EXPECT_EQ(oya.text("K5"), "");
    EXPECT_EQ(oya.text("K2"), "2/3");
    EXPECT_EQ(book.style("Oya", "B5").background, "EEEEEE");
    EXPECT_TRUE(book.style("Oya", "B5").bold);

    const xlsx::Sheet& empty = book.sheet(shortened);
    EXPECT_EQ(empty.text("A3"), "TOPLAM") << "header, one empty row, totals";
    expectLira(book, shortened, "D3", 0);

    const xlsx::Sheet& off = book.sheet("Sezon Dışı Asansörler");
    // Rows are ordered by month across technicians: January comes first although its technician
    // stands after Oya in the map.
    EXPECT_EQ(off.text("B2"), "Ocak");
    EXPECT_EQ(off.text("D2"), "Ocak Yapısı");
    EXPECT_EQ(off.text("C2"), twin);
    expectLira(book, "Sezon Dışı Asansörler", "I2", 5.5);
    EXPECT_EQ(off.text("B3"), "Mart");
    EXPECT_EQ(off.text("H3"), "Ücretsiz");
    // A field the entry lacks is shown as a dash.
    EXPECT_EQ(off.text("E3"), "-");
    // June was reported under Oya, but the entry names a technician itself.
    EXPECT_EQ(off.text("C4"), "Kendi Adı") << "an entry's own technician wins";
    EXPECT_EQ(off.text("A4"), "3");
    EXPECT_EQ(book.style("Sezon Dışı Asansörler", "A1").background, "4F81BD");
    EXPECT_EQ(book.style("Sezon Dışı Asansörler", "B2").horizontal, "left");
    EXPECT_EQ(book.style("Sezon Dışı Asansörler", "C2").horizontal, "center");

    const xlsx::Workbook none = readBack(TechnicianReportWorkbook::build(true, {}, {}));
    // The yearly workbook keeps its off-season sheet, headings included, even without a row; the
    // monthly one leaves such a sheet out.
    EXPECT_EQ(none.sheetNames(), (QStringList{"Özet", "Sezon Dışı Asansörler"}));
    EXPECT_EQ(none.sheet("Sezon Dışı Asansörler").text("I1"), "Sezon Ücreti");

    // Each case holds one bad value, and that must end the whole yearly export, unlike an
    // unreadable date in a monthly list.
    const struct {
        const char* name;
        TechnicianMonthlyReport bad;
    } failures[] = {
        {"month out of range", report("t", "T", 2026, 13, {})},
        {"fee not a number", report("t", "T", 2026, 2, json(R"J({"off_season_elevators": [{"monthly_fee": "çok"}]})J"))},
        {"policy not a text", report("t", "T", 2026, 2, json(R"J({"off_season_elevators": [{"off_season_fee_policy": 1}]})J"))},
    };
    for (const auto& f : failures)
        EXPECT_THROW(TechnicianReportWorkbook::build(true, {}, {{"T", {f.bad}}}), std::exception) << f.name;
}

TEST(TechnicianReportWorkbook, ExportSavesWhereTheUserChoosesAndNothingWhenCancelled)
{
    QTemporaryDir dir;
    Dialog dialog;
    SaveFileDialog::setShared(&dialog);
    // The file name ends in the day this clock gives, 13_12_2026, so the expected names don't
    // depend on when the test runs.
    const ClockFn clock = [] { return FirmTime::wallTime(QDate(2026, 12, 13), QTime(10, 0)); };

    // dialog.answer is still empty here, so this export is the cancelled one and must return no
    // path.
    const std::optional<QString> cancelled = test::waitFor(TechnicianReportWorkbook::exportTechnicianReports(
        false, {busyMonth()}, "Aralık 2026 Teknisyen Raporu", {}, clock));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(dialog.asked.value(0), "Excel Dosyasını Kaydet|Aralık_2026_Teknisyen_Raporu_13_12_2026.xlsx|xlsx");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    dialog.answer = dir.filePath("rapor.xlsx");
    // Has to exist before the export starts in order to catch its message.
    LogCapture log;
    const std::optional<QString> saved = test::waitFor(TechnicianReportWorkbook::exportTechnicianReports(
        false, {busyMonth()}, "Aralık 2026: Teknisyen/Raporu", {}, clock));
    ASSERT_TRUE(saved);
    // Field 1 of the recorded question is the proposed name. Colon, space and slash each become an
    // underscore, so ": " gives two.
    EXPECT_EQ(dialog.asked.value(1).section('|', 1, 1), "Aralık_2026__Teknisyen_Raporu_13_12_2026.xlsx");
    EXPECT_TRUE(log.contains("Excel saved to: " + *dialog.answer));
    EXPECT_EQ(xlsx::read(*saved).sheet("Özet").text("B2"), "Oya Teknisyen");
    // The shared pointer refers to a local object and must be cleared before that object is
    // destroyed.
    SaveFileDialog::setShared(nullptr);
}
