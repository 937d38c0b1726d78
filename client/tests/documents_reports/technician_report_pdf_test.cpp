/*
 * Tests the technician report at two levels. The table and summary tests turn JSON into reports
 * and compare the resulting cells and paragraphs directly, without drawing anything. The document
 * tests let `P::build` lay out a PDF, store it through `writePdf`, and read it back with the
 * command-line PDF tools to check page counts, texts, fonts and pixels. Those tests hold a
 * `SourceAssets` object while building, because its destructor resets the asset root, and the last
 * one also swaps the shared folder provider and has to put it back.
 */
#include "documents/technician_report_pdf.h"
#include "document_reading.h"
#include "platform/core/file_facilities.h"
#include "report_fixtures.h"
#include "support/wait_for.h"
#include "utils/firm_time.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reports_test;
using namespace documents_test;
namespace P = TechnicianReportPdf;

namespace {

// Stores the bytes under the artifact folder, replacing the file of an earlier run, and returns
// the path for the reading helpers. The local `QFile` flushes and closes when the function
// returns, so a tool started afterwards reads the complete file.
QString writePdf(const QByteArray& bytes, const QString& name)
{
    const QString path = artifactDir() + '/' + name + ".pdf";
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// Keeps one string per summary line, rules included, so an index into the result is also the index
// into the original list. Checks on `kind` or `gapBefore` need the original lines.
QStringList texts(const QList<P::SummaryLine>& lines)
{
    QStringList out;
    for (const P::SummaryLine& l : lines)
        out << l.text;
    return out;
}

// Passed as today's date to the summary, so periods that end today give the same text whenever the
// tests run.
const QDate kToday(2026, 12, 15);

} // namespace

TEST(TechnicianReportTables, SummaryAndBreakdownTables)
{
    // The two months store their totals differently: March has `total_buildings` and its siblings
    // at the top level, June has them inside `current_status`. Both shapes must be read.
    const TechnicianMonthlyReport march = report("t1", "Oya", 2026, 3, json(R"J({"contracts_count": 1,
        "new_contracts_fee": 100, "import_contracts_fee": 12.125, "current_monthly_fee": 1000, "new_maintenance_fee": 40,
        "completed_maintenances": 9, "total_maintenances": 12, "label_color_counts": {"blue": 9, "red": 1},
        "total_buildings": 3, "total_elevators": 5, "total_monthly_fee": 700})J"));
    const TechnicianMonthlyReport june = report("t1", "Oya", 2026, 6, json(R"J({"contracts_count": 2,
        "current_monthly_fee": 1500.5, "completed_maintenances": 1, "total_maintenances": 3,
        "label_color_counts": {"blue": 4}, "current_status": {"total_buildings": 4, "total_elevators": 6,
        "total_monthly_fee": 800}, "monthly_parts_summary": {"total_parts_used": 2, "total_parts_cost": 75.25}})J"));

    const P::Table monthly = P::monthlySummaryTable({march});
    ASSERT_EQ(monthly.columns.size(), 21);
    EXPECT_EQ(monthly.columns[3].title, "Y. Ücret");
    EXPECT_EQ(monthly.columns[0].alignment, Qt::AlignLeft);
    EXPECT_EQ(monthly.columns[2].alignment, Qt::AlignRight);
    // The fourth cell adds new and import contract fees: 100 + 12.125 = 112.125, shown as 112.13.
    // The new maintenance fee of 40 is no part of it. Colours without a count show 0.
    EXPECT_EQ(monthly.rows[0], (QStringList{"Oya", "1", "0", "₺112.13", "₺1000.00", "0", "0", "0", "0", "₺0.00", "9/12",
                                            "9", "0", "0", "1", "0", "0", "₺0.00", "3", "5", "₺700.00"}));

    // Both orders must give one and the same row, so the latest month is found by its date and not
    // by its place in the list. Contracts (1 + 2), fees (1000 + 1500.50) and maintenances (9 + 1
    // of 12 + 3) are summed, and 10/15 rounds to 67 percent. Label colours and building totals
    // come from June alone: blue is 4, not 13, and March's red is gone.
    for (const ReportsByTechnician& order : {ReportsByTechnician{{"Oya", {march, june}}},
                                             ReportsByTechnician{{"Oya", {june, march}}}}) {
        const P::Table yearly = P::yearlySummaryTable(order);
        EXPECT_EQ(yearly.rows[0], (QStringList{"Oya", "3", "0", "₺112.13", "₺2500.50", "0", "0", "0", "0", "₺0.00",
                                               "10/15 (%67)", "4", "0", "0", "0", "0", "2", "₺75.25", "4", "6",
                                               "₺800.00"}));
    }
    // A technician without reports still gets a row, and the percentage of 0 out of 0 is given as
    // 0 instead of being divided.
    EXPECT_EQ(P::yearlySummaryTable({{"Boş", {}}}).rows[0].value(10), "0/0 (%0)");
    EXPECT_EQ(P::yearlySummaryTable({{"Boş", {}}}).rows[0].value(20), "₺0.00");

    // June is passed first, yet the rows come out in calendar order, with March on top.
    const P::Table breakdown = P::technicianMonthlyBreakdown({june, march});
    ASSERT_EQ(breakdown.columns.size(), 18);
    EXPECT_FALSE(breakdown.columns.last().width) << "the last column takes its widest cell";
    EXPECT_EQ(breakdown.rows[0].value(0), "Mart");
    EXPECT_EQ(breakdown.rows[0].value(3), "₺112.13") << "the contracts' fees, as the summaries and the screen";
    EXPECT_EQ(breakdown.rows[0].value(10), "9/12 (%75)");
    EXPECT_EQ(breakdown.rows[1].value(0), "Haziran");
    // A month outside the calendar has no name to show, so the table is refused with an exception
    // rather than filled with a blank.
    EXPECT_THROW(P::technicianMonthlyBreakdown({report("t", "T", 2026, 13, {})}), std::exception);
}

TEST(TechnicianReportTables, DetailTablesListEachEntityOncePerTechnician)
{
    // Each list mixes a full entry with sparse ones, so that the fallback texts show up next to
    // real values. B1 appears both as an active building and as a contract building, which lets
    // the tables join the two by `building_id`.
    const TechnicianMonthlyReport first = report("t1", "Oya", 2026, 10, json(R"J({
        "active_buildings": [{"building_id": "B1", "building_name": "Moda", "elevator_serials": "A-1, A-2",
                              "elevator_count": 2, "total_monthly_fee": 500, "activation_date": "2026-10-05T22:30:00-03:00"},
                             {"building_name": "İsimsiz 1"}, {"building_name": "İsimsiz 2"}],
        "active_elevators": [{"elevator_id": "E1", "building_name": "Levent", "elevator_serial": "L-9"}],
        "contract_buildings": [{"building_id": "B1", "total_maintenance_fee": 1000, "elevator_count": 3,
                                "contract_source": "renewal", "contract_created_at": "2026-10-02T10:00:00Z"},
                               {"building_name": "Boş", "elevator_count": 0}],
        "import_contracts": [{"building_name": "Eski", "total_maintenance_fee": 99.5}],
        "inactive_buildings": [{"building_id": "B9", "building_name": "Kapanan", "deactivation_reason": "Satıldı",
                                "total_monthly_fee": 250, "deactivation_date": "2026-10-20"}],
        "inactive_elevators": [{"elevator_id": "E7", "serial_number": "K-7"}],
        "resolved_issues_with_parts": [
            {"issue_title": "Kapı arızası", "building_name": "Moda", "elevator_serial": "A-1",
             "resolved_date": "2026-10-11T08:00:00Z",
             "parts": [{"name": "Kapı kontağı", "quantity": 2, "unit_price": 150, "total": 300},
                       {"name": "Conta", "quantity": 1, "unit_price": 20, "is_free": true}]},
            {"issue_title": "Ses", "resolved_date": "2026-10-12T08:00:00Z", "parts": []}],
        "off_season_elevators": [{"building_name": "Yazlık", "monthly_fee": 600, "off_season_fee_policy": "discount",
                                  "calculated_fee": 300}]})J"));
    // An earlier month of the same technician that repeats B9 under another name, to show which
    // entry survives when duplicates are merged.
    const TechnicianMonthlyReport second = report("t1", "Oya", 2026, 9, json(R"J({
        "inactive_buildings": [{"building_id": "B9", "building_name": "Kapanan (eski kayıt)"}],
        "off_season_elevators": [{"building_name": "Eylül Yazlık"}]})J"));
    const TechnicianMonthlyReport colleague = report("t2", "Tolga", 2026, 10, json(R"J({
        "inactive_buildings": [{"building_id": "B9", "building_name": "Kapanan"}]})J"));

    const P::Table added = P::addedEntitiesTable({first});
    // Four entries go in, three buildings and one elevator, and three rows come out.
    ASSERT_EQ(added.rows.size(), 3) << "two id-less buildings share one key";
    // The building's own fee is 500, but the contract with the same id says 1000. The activation
    // time 22:30 at three hours behind UTC is 01:30 on the next day, hence 6 October.
    EXPECT_EQ(added.rows[0], (QStringList{"Oya", "Moda", "Yapı", "A-1, A-2", "2", "₺1000.00", "06.10.2026"}))
        << "the contract's fee wins; the stamp is read in UTC";
    EXPECT_EQ(added.rows[1].value(5), "-") << "no contract, no fee of its own";
    EXPECT_EQ(added.rows[2], (QStringList{"Oya", "Levent", "Asansör", "L-9", "1", "₺0.00", "-"}));

    const P::Table contracts = P::contractsTable({first});
    ASSERT_EQ(contracts.rows.size(), 3);
    // The third of these cells is the fee per elevator in whole lira: 1000 / 3 gives 333.
    EXPECT_EQ(contracts.rows[0].mid(2, 5), (QStringList{"Yenileme", "3", "₺333", "₺1000.00", "02.10.2026"}));
    // With no elevators the fee per elevator is 0, which avoids dividing by zero. A contract that
    // names no source is listed as new.
    EXPECT_EQ(contracts.rows[1].mid(2, 4), (QStringList{"Yeni", "0", "₺0", "₺0.00"}));
    // Import contracts follow the contract buildings. This one gives no elevator count and is
    // taken as 1, so 99.50 per elevator rounds to 100 while the total keeps its decimals.
    EXPECT_EQ(contracts.rows[2].mid(2, 4), (QStringList{"İmport (Yönetici)", "1", "₺100", "₺99.50"}));

    const P::Table removed = P::cancelledTable({first, second, colleague});
    ASSERT_EQ(removed.rows.size(), 3) << "B9 once for Oya, once for Tolga, and the elevator";
    // The name is that of the October report, which is passed first, so the September duplicate is
    // the one dropped. The technician is part of the key, otherwise the colleague's row would
    // vanish too.
    EXPECT_EQ(removed.rows[0], (QStringList{"Oya", "Kapanan", "Yapı", "-", "0", "Satıldı", "₺250.00", "20.10.2026"}));
    EXPECT_EQ(removed.rows[1], (QStringList{"Oya", "-", "Asansör", "K-7", "1", "Belirtilmemiş", "₺0.00", "-"}));
    EXPECT_EQ(removed.rows[2].value(0), "Tolga");

    const P::Table issues = P::issuesTable({first});
    ASSERT_EQ(issues.rows.size(), 2);
    // The first part contributes its stored total of 300. The second has none, so 1 × 20 is worked
    // out from quantity and unit price, giving 320.
    EXPECT_EQ(issues.rows[0], (QStringList{"Oya", "Moda", "A-1", "Kapı arızası",
                                           "Kapı kontağı (2.0 × ₺150), Conta (1.0 × ₺20)", "Ücretsiz", "₺320.00",
                                           "11.10.2026"}))
        << "one free part makes the repair free; the total counts every part";
    // A repair with an empty parts list still gets a row and counts as free.
    EXPECT_EQ(issues.rows[1].mid(1, 6), (QStringList{"-", "Bilinmiyor", "Ses", "-", "Ücretsiz", "₺0.00"}));

    // The yearly form puts a month column in front and sorts by month, so September precedes
    // October although it is passed second.
    const P::Table yearlyOff = P::offSeasonElevatorsTable({first, second}, true);
    ASSERT_EQ(yearlyOff.columns.size(), 8);
    EXPECT_EQ(yearlyOff.rows[0].mid(0, 2), (QStringList{"Eylül", "Oya"}));
    EXPECT_EQ(yearlyOff.rows[1], (QStringList{"Ekim", "Oya", "Yazlık", "-", "-", "₺600.00", "İndirimli", "₺300.00"}));
    EXPECT_EQ(P::offSeasonElevatorsTable({first, second}).rows[0].value(1), "Yazlık") << "monthly: list order";

    const P::Table none = P::issuesTable({colleague});
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_EQ(none.emptyMessage, "Bu dönemde parça değişimi yapılan arıza kaydı bulunmamaktadır.");

    // Each report is broken in one place that one of the three tables reads. Month 13 is paired
    // with the yearly form, which shows the month by name.
    const struct {
        const char* name;
        TechnicianMonthlyReport bad;
        bool yearly;
    } failures[] = {
        {"unreadable date", report("t", "T", 2026, 1, json(R"J({"active_buildings": [{"activation_date": "dün"}]})J")), false},
        {"number for a text", report("t", "T", 2026, 1, json(R"J({"inactive_buildings": [{"building_name": 7}]})J")), false},
        {"month 13", report("t", "T", 2026, 13, json(R"J({"off_season_elevators": [{}]})J")), true},
    };
    // The three calls share one block, so an exception from whichever table meets the bad value
    // satisfies the check.
    for (const auto& f : failures)
        EXPECT_THROW(
            {
                P::addedEntitiesTable({f.bad});
                P::cancelledTable({f.bad});
                P::offSeasonElevatorsTable({f.bad}, f.yearly);
            },
            std::exception)
            << f.name;
}

TEST(TechnicianReportSummary, PeriodTotalsAndParagraphs)
{
    const TechnicianMonthlyReport march = report("t1", "Oya", 2026, 3, json(R"J({"current_monthly_fee": 1000,
        "buildings_added": 1, "new_contracts_count": 2, "new_contracts_fee": 300, "completed_maintenances": 2,
        "total_maintenances": 3, "current_status": {"total_buildings": 3, "total_elevators": 5},
        "paid_issues_count": 1, "paid_issues_cost": 120.5, "free_issues_count": 2, "resolved_issues_count": 3})J"));
    const TechnicianMonthlyReport may = report("t1", "Oya", 2026, 5, json(R"J({"current_monthly_fee": 500.25,
        "completed_maintenances": 1, "total_maintenances": 3, "current_status": {"total_buildings": 4, "total_elevators": 7},
        "off_season_elevators": [{}, {}]})J"));
    // Tolga's totals sit at the top level, Oya's inside `current_status`, and one summary has to
    // combine both.
    const TechnicianMonthlyReport other = report("t2", "Tolga", 2026, 4, json(R"J({"total_buildings": 2,
        "total_elevators": 2})J"));

    // May is passed before March, yet the period starts in March, the earliest month. It ends
    // today because the year is still running.
    const QStringList yearly = texts(P::reportSummaryText(true, 2026, {may, march, other}, std::nullopt, kToday));
    EXPECT_EQ(yearly[0], "RAPOR ÖZETİ");
    EXPECT_EQ(yearly[1], "Rapor Dönemi: 01.03.2026 - 15.12.2026");
    // Fees are summed over the reports, 1000 + 500.25. Buildings and elevators are not: Oya counts
    // with May alone, so 4 + 2 = 6 buildings and 7 + 2 = 9 elevators.
    EXPECT_EQ(yearly[2], "Belirtilen tarihlerde dönemlik toplam bakım ücreti ₺1500.25'dir. Bakım döneminde olmayan "
                         "asansörlerin ücretleri dahil edilmemiştir.Güncel olarak sistemde aktif olarak kayıtlı 2 "
                         "teknisyen, 6 yapı ve 9 bulunmaktadır.")
        << "the latest report of each technician gives the totals";
    EXPECT_TRUE(yearly[3].contains("2 adet yeni sözleşme imzalanmış (yeni sözleşmelerin aylık toplam bakım ücreti ₺300.00'dir)"));
    EXPECT_TRUE(yearly[6].contains("3/6 bakım tamamlanmıştır (%50.0)"));
    EXPECT_TRUE(yearly[7].contains("1 adet arıza ücretli olarak giderilmiştir (₺120.50 toplam ücret alınmıştır), 2 adet"));
    // The two empty objects in May's off-season list are enough for a count of 2, as the paragraph
    // uses the number of entries and not their contents.
    EXPECT_TRUE(yearly[8].startsWith("• Bakım Sezonu: Bu dönemde toplam 2 asansör"));
    EXPECT_EQ(yearly.size(), 11);

    // The end of a period is today for the current year or month and the last calendar day
    // otherwise, even for a month in the future such as February 2028. An empty yearly list starts
    // in January, whereas a list with no report of the asked year starts in December.
    const struct {
        const char* name;
        bool yearly;
        qint64 year;
        QList<TechnicianMonthlyReport> reports;
        std::optional<qint64> month;
        const char* period;
    } periods[] = {
        {"yearly, no reports", true, 2026, {}, std::nullopt, "Rapor Dönemi: 01.01.2026 - 15.12.2026"},
        {"yearly, none of that year", true, 2025, {march}, std::nullopt, "Rapor Dönemi: 01.12.2025 - 31.12.2025"},
        {"monthly, current month", false, 2026, {march}, 12, "Rapor Dönemi: 01.12.2026 - 15.12.2026"},
        {"monthly, leap February", false, 2028, {}, 2, "Rapor Dönemi: 01.02.2028 - 29.02.2028"},
        {"monthly, earlier month", false, 2026, {march}, 3, "Rapor Dönemi: 01.03.2026 - 31.03.2026"},
    };
    for (const auto& p : periods)
        EXPECT_EQ(texts(P::reportSummaryText(p.yearly, p.year, p.reports, p.month, kToday)).value(1), p.period) << p.name;

    const QList<P::SummaryLine> empty = P::reportSummaryText(true, 2026, {}, std::nullopt, kToday);
    EXPECT_EQ(empty.size(), 10) << "no season paragraph";
    // Index 8 held the season paragraph in the yearly case above. Without off-season elevators the
    // rule moves up into its place, so later indexes shift by one.
    EXPECT_EQ(empty[8].kind, P::SummaryLine::Rule);
    EXPECT_EQ(empty[8].gapBefore, 12);
    EXPECT_TRUE(empty[6].text.contains("0/0 bakım tamamlanmıştır (%0.0)"));
    EXPECT_TRUE(empty[2].text.contains("₺0.00'dir") && empty[2].text.contains("0 teknisyen, 0 yapı ve 0 bulunmaktadır"));

    // The monthly form adds the totals of each report, 3 + 3 buildings and 5 + 5 elevators, where
    // the yearly form takes one report per technician. The technician itself is still counted
    // once.
    const QStringList twice = texts(P::reportSummaryText(false, 2026, {march, march}, 3, kToday));
    EXPECT_TRUE(twice[2].contains("₺2000.00'dir")) << "two reports are summed as two";
    EXPECT_TRUE(twice[2].contains("kayıtlı 1 teknisyen, 6 yapı ve 10"));
    // A fractional count is rejected instead of being cut down to 1.
    EXPECT_THROW(P::reportSummaryText(false, 2026, {report("t", "T", 2026, 1, json(R"J({"buildings_added": 1.5})J"))}, 1, kToday),
                 std::exception);
}

TEST(TechnicianReportDocument, MonthlyAndYearlyDocumentsHaveTheirSectionsAndPageNumbers)
{
    // Has to outlive both `P::build` calls below, since the documents load fonts and images from
    // this root.
    const reports_test::SourceAssets assets;
    const TechnicianMonthlyReport oya = report("t1", "Oya Teknisyen", 2026, 11, json(R"J({"contracts_count": 1,
        "current_monthly_fee": 12500, "completed_maintenances": 3, "total_maintenances": 4,
        "active_buildings": [{"building_id": "B1", "building_name": "Şişli Çağrı Apt.", "elevator_count": 2,
                              "total_monthly_fee": 1500, "activation_date": "2026-11-03T09:00:00Z"}]})J"));
    // A report with empty data, which must pass through each section without failing.
    const TechnicianMonthlyReport tolga = report("t2", "Tolga Teknisyen", 2026, 11, {});
    const QDateTime now = FirmTime::wallTime(QDate(2026, 12, 15), QTime(9, 30));
    const QString period = "01.11.2026 - 30.11.2026";
    // A breakdown list is passed here although the monthly form has no use for it, so the page
    // count below also proves that it is ignored.
    const QString monthly = writePdf(P::build(period, false, {oya, tolga}, "Kasım 2026 Teknisyen Raporu",
                                              {{"Oya Teknisyen", {oya}}}, now),
                                     "technician_report_monthly");
    ASSERT_EQ(pageCount(monthly), 7) << "cover and six sections; no breakdown in the monthly report";
    const QString cover = pageText(monthly, 1);
    // Upper-casing turns the i of Teknisyen into a plain I, not the dotted Turkish capital, and
    // the expected text follows that.
    EXPECT_TRUE(cover.contains("KASIM 2026 TEKNISYEN RAPORU")) << cover.toStdString();
    EXPECT_TRUE(cover.contains("Aylık Teknisyen Performans Raporu"));
    EXPECT_TRUE(cover.contains("Rapor Dönemi: 01.11.2026 - 30.11.2026"));
    EXPECT_TRUE(cover.contains("Oluşturulma Tarihi: 15.12.2026 09:30"));
    EXPECT_FALSE(cover.contains("PDF (")) << "no footer on the cover";
    const QString summary = pageText(monthly, 2);
    // The cover counts in the numbering although it carries no footer, so the first summary page
    // is already 2 of 7.
    for (const char* t : {"Kasım 2026 Teknisyen Raporu", "Teknisyen", "T. Ücret", "Oya Teknisyen", "₺12500.00", "3/4",
                          "RAPOR ÖZETİ", "Rapor Dönemi: 01.11.2026 - 30.11.2026", "PDF (2/7)",
                          "QORIN Asansör Bakım ve Takip Uygulaması"})
        EXPECT_TRUE(summary.contains(QString::fromUtf8(t))) << t << "\n" << summary.toStdString();
    // A section without entries keeps its own page, with header and message, so the page numbers
    // here hold whatever the data.
    const struct {
        int page;
        const char* header;
        const char* content;
    } sections[] = {{3, "Kasım 2026 Teknisyen Raporu - Bakıma Eklenenler", "Şişli Çağrı Apt."},
                    {4, "Kasım 2026 Teknisyen Raporu - Sözleşme İşlemleri",
                     "Bu dönemde oluşturulan sözleşme bulunmamaktadır."},
                    {5, "Kasım 2026 Teknisyen Raporu - Bakım Dışı / İptal", "BAKIM DIŞI / İPTAL EDİLEN"},
                    {6, "Kasım 2026 Teknisyen Raporu - Arıza Giderme", "ARIZA GİDERME İŞLEMLERİ"},
                    {7, "Kasım 2026 Teknisyen Raporu - Sezon Dışı Asansörler",
                     "Bu dönemde sezon dışı asansör bulunmamaktadır."}};
    for (const auto& s : sections) {
        const QString text = pageText(monthly, s.page);
        EXPECT_TRUE(text.contains(QString::fromUtf8(s.header))) << s.header;
        EXPECT_TRUE(text.contains(QString::fromUtf8(s.content))) << s.content << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QString("PDF (%1/7)").arg(s.page)));
    }
    // These images are kept for a person to look at, so the returned values are not used.
    pageImage(monthly, 1, "technician_report_monthly_cover");
    pageImage(monthly, 2, "technician_report_monthly_summary", 90);
    pageImage(monthly, 3, "technician_report_monthly_added", 90);
    // the cover is burgundy
    const QImage coverImage = pageImage(monthly, 1, "technician_report_monthly_cover");
    // A pixel close to the corner shows that the colour reaches the page edge and is not just a
    // box behind the text.
    EXPECT_EQ(coverImage.pixelColor(5, 5).name(), "#800020");
    // the white logo stands above the title, in the upper part of the page
    int white = 0;
    // Counts nearly white pixels in the top 45 percent of the page, each true comparison adding 1.
    // The limit of 2000 depends on the 60 dpi default of `pageImage` and would need changing with
    // it.
    for (int y = 0; y < coverImage.height() * 45 / 100; ++y)
        for (int x = 0; x < coverImage.width(); ++x)
            white += coverImage.pixelColor(x, y).lightness() > 240;
    EXPECT_GT(white, 2000);
    // bold texts are set in the bold face
    EXPECT_TRUE(run("pdffonts", {monthly}).contains("-Bold"));

    // The yearly form adds one breakdown page per listed technician: cover, six sections and three
    // breakdowns make 10. They follow the order of the list, and a technician without reports
    // still gets a page with a no-data text.
    const QString yearly = writePdf(P::build("01.01.2026 - 15.12.2026", true, {oya, tolga}, "2026 Yılı Teknisyen Raporu",
                                             {{"Oya Teknisyen", {oya}}, {"Tolga Teknisyen", {tolga}}, {"Boş", {}}}, now),
                                    "technician_report_yearly");
    const int pages = pageCount(yearly);
    ASSERT_EQ(pages, 10);
    EXPECT_TRUE(pageText(yearly, 1).contains("2026 YILI TEKNISYEN RAPORU"));
    EXPECT_TRUE(pageText(yearly, 1).contains("Yıllık Teknisyen Performans Raporu"));
    EXPECT_TRUE(pageText(yearly, 2).contains("3/4 (%75)"));
    EXPECT_TRUE(pageText(yearly, 8).contains("Oya Teknisyen - Aylık Detay"));
    EXPECT_TRUE(pageText(yearly, 8).contains("OYA TEKNISYEN - AYLIK DETAY") || pageText(yearly, 8).contains("Oya Teknisyen - AYLIK DETAY"));
    EXPECT_TRUE(pageText(yearly, 8).contains("Kasım"));
    EXPECT_TRUE(pageText(yearly, 9).contains("Tolga Teknisyen - Aylık Detay"));
    EXPECT_TRUE(pageText(yearly, 10).contains("Boş - Aylık Detay"));
    EXPECT_TRUE(pageText(yearly, 10).contains("Veri bulunamadı"));
    EXPECT_TRUE(pageText(yearly, 10).contains("PDF (10/10)"));
    pageImage(yearly, 8, "technician_report_yearly_breakdown", 90);
}

TEST(TechnicianReportDocument, LongTablesFlowOverPagesAndACancelledSaveGoesToDownloads)
{
    const reports_test::SourceAssets assets;
    QJsonArray buildings;
    // The ids differ for each building, otherwise the table would merge them into one row and
    // never fill a page.
    for (int i = 0; i < 150; ++i)
        buildings.append(QJsonObject{{"building_id", QString("B%1").arg(i)},
                                     {"building_name", QString("Yapı %1").arg(i + 1)},
                                     {"activation_date", "2026-11-03"}});
    const TechnicianMonthlyReport big = report("t1", "Oya", 2026, 11, QJsonObject{{"active_buildings", buildings}});
    const QByteArray bytes = P::build("p", false, {big}, "Kasım 2026 Teknisyen Raporu", {}, FirmTime::now());
    const QString path = writePdf(bytes, "technician_report_long");
    const int pages = pageCount(path);
    EXPECT_GE(pages, 9) << "the added-entities table runs over several pages";
    const QString added = allText(path);
    EXPECT_EQ(added.count("BAKIMA EKLENENLER"), 1) << "the heading shows once";
    // The last row appears once, so nothing is lost or repeated at the page breaks. The number 150
    // is no prefix of another name, which a count of "Yapı 15" could not claim.
    EXPECT_EQ(added.count("Yapı 150"), 1);
    // Six pages belong to the cover and the five other sections, one each. What remains is the
    // added-entities section, so 9 pages would mean 3 headers.
    EXPECT_EQ(added.count("Kasım 2026 Teknisyen Raporu - Bakıma Eklenenler"), pages - 6)
        << "the page header repeats on every page of the section";

    QTemporaryDir dir;
    FixedWellKnownFolders folders{dir.filePath("docs"), dir.filePath("tmp"), {}};
    // The shared provider now points at a local object, so it must be reset before `folders` goes
    // out of scope. The wait in between lets the export finish while the provider is still in
    // place.
    WellKnownFolders::setShared(&folders);
    const QString saved = test::waitFor(P::exportTechnicianReports(
        "p", false, {big}, "Kasım 2026 Teknisyen Raporu", {}, [] { return FirmTime::wallTime(QDate(2026, 12, 14), QTime(8, 0)); }));
    WellKnownFolders::setShared(nullptr);
    // The date comes from the clock function passed in, 14 December, and spaces in the title
    // become underscores while Turkish letters stay.
    EXPECT_EQ(saved, dir.filePath("docs") + "/Downloads/Kasım_2026_Teknisyen_Raporu_14_12_2026.pdf");
    EXPECT_TRUE(QFile::exists(saved));
}
