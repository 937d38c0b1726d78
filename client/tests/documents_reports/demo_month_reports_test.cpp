// A month of the demo firm's work, reported as the technician report screen
// exports it: the reports generated and read through the local backend, then
// written as the workbook and the PDF and read back.
#include "documents/report_helpers.h"
#include "documents/technician_report_pdf.h"
#include "documents/technician_report_workbook.h"
#include "document_reading.h"
#include "report_fixtures.h"
#include "seed/demo_seed.h"
#include "support/backend_testing.h"
#include "utils/firm_time.h"
#include "xlsx_reader.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

using backend::testing::Session;
using backend::testing::TestBackend;
using backend::testing::TestUser;
using namespace documents_test;

// The seed is reported for a month that depends on today's date, so fixed totals would not hold.
// The expected values are therefore taken from the reports the backend returns, and both documents
// are compared with them.
TEST(DemoMonthReports, AMonthOfDemoWorkReadsBackFromTheWorkbookAndThePdf)
{
    const reports_test::SourceAssets assets;
    TestBackend backend;
    // A second connection to the test backend's own database, used to put the demo firm in place
    // before anyone signs in.
    backend::PgConnection db(backend.server().config().database);
    const QList<backend::seed::DemoAccount> accounts = backend::seed::seedDemoFirm(db, backend.server().users()).value();
    const backend::seed::DemoAccount* manager = nullptr;
    // Keeps the first manager found. The pointer refers into accounts, which must stay alive and
    // unchanged while it is used.
    for (const auto& a : accounts)
        if (a.role == "manager" && !manager)
            manager = &a;
    ASSERT_TRUE(manager);
    const Session session = backend.signIn(TestUser{{}, manager->email, manager->password, manager->role, manager->name});

    // last month: the seed's work of the past weeks falls into it
    const QDate month = FirmTime::today().addMonths(-1);
    const QJsonObject data{{"year", month.year()}, {"month", month.month()}};
    // Generating has to come first, as the second request only reads the reports of that month.
    const auto generated = backend.request(
        "POST", "/functions/v1/report-operations",
        QJsonDocument(QJsonObject{{"action", "generateMonthlyReports"}, {"data", data}}).toJson(),
        backend.headersFor(session));
    ASSERT_EQ(generated.status, 200) << generated.body.toStdString();
    const auto read = backend.request(
        "POST", "/functions/v1/report-operations",
        QJsonDocument(QJsonObject{{"action", "getReportsByMonth"}, {"data", data}}).toJson(), backend.headersFor(session));
    ASSERT_EQ(read.status, 200) << read.body.toStdString();
    QList<TechnicianMonthlyReport> reports;
    for (const QJsonValue& row : read.json().toObject()["reports"].toArray())
        reports.append(TechnicianMonthlyReport::fromJson(row.toObject()));
    ASSERT_GE(reports.size(), 2);

    // what the month holds, to compare the documents against
    qint64 completed = 0, total = 0;
    double fee = 0;
    for (const TechnicianMonthlyReport& r : reports) {
        completed += ReportHelpers::dataCount(r, "completed_maintenances");
        total += ReportHelpers::dataCount(r, "total_maintenances");
        fee += r.currentMonthlyFee();
        // Only the presence of these keys is required; their values may be zero.
        EXPECT_TRUE(r.reportData.contains("contract_buildings"));
        EXPECT_TRUE(r.reportData.contains("off_season_elevators"));
        EXPECT_TRUE(r.reportData.contains("paid_issues_count"));
    }
    // Without work in the month the comparisons below would hold for empty documents too.
    EXPECT_GT(total, 0) << "the demo month has maintenance work";
    EXPECT_GT(fee, 0);

    const QString title = ReportHelpers::monthName(month.month()) + QString(" %1 Teknisyen Raporu").arg(month.year());
    const QString bookPath = artifactDir() + "/demo_month.xlsx";
    {
        // The inner block closes the file, and so writes out its buffer, before the workbook is
        // read back.
        QFile f(bookPath);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(TechnicianReportWorkbook::build(false, reports, {}));
    }
    const xlsx::Workbook book = xlsx::read(bookPath);
    EXPECT_EQ(book.sheetNames().mid(0, 2), (QStringList{"Özet", "Detaylı Rapor"}));
    const xlsx::Sheet& summary = book.sheet("Özet");
    // One heading row and one row for each report.
    EXPECT_EQ(summary.rowCount(), reports.size() + 1);
    for (int i = 0; i < reports.size(); ++i) {
        // Sheet rows count from 1 and the first is the heading, so report 0 is in row 2.
        const QString row = QString::number(i + 2);
        EXPECT_EQ(summary.text("B" + row), reports[i].technicianName);
        EXPECT_EQ(summary.text("L" + row), reports[i].periodicMaintenanceStatus());
        // Stops the test if the cell is missing or holds text, because the next line reads its
        // value.
        ASSERT_TRUE(summary.at("F" + row) && summary.at("F" + row)->number) << "money is a number of the sheet";
        // Compared as formatted money, so a difference that formatting rounds away does not
        // matter.
        EXPECT_EQ(ReportHelpers::money(summary.at("F" + row)->value), ReportHelpers::money(reports[i].currentMonthlyFee()));
        EXPECT_EQ(summary.text("T" + row), QString::number(reports[i].totalBuildings()));
    }

    // Runs from the first to the last day of the month; February 2027 gives "01.02.2027 -
    // 28.02.2027".
    const QString period = QDate(month.year(), month.month(), 1).toString("dd.MM.yyyy") + " - "
                           + QDate(month.year(), month.month(), month.daysInMonth()).toString("dd.MM.yyyy");
    const QString pdfPath = artifactDir() + "/demo_month.pdf";
    {
        QFile f(pdfPath);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(TechnicianReportPdf::build(period, false, reports, title, {}, FirmTime::now()));
    }
    const int pages = pageCount(pdfPath);
    EXPECT_GE(pages, 7);
    // The summary is on page 2, since page 1 is the cover with the title.
    const QString first = pageText(pdfPath, 2);
    for (const TechnicianMonthlyReport& r : reports)
        EXPECT_TRUE(first.contains(r.technicianName)) << r.technicianName.toStdString();
    EXPECT_TRUE(first.contains("RAPOR ÖZETİ"));
    // Uses the sums over all the reports, so one left out of the PDF's totals shows up here.
    EXPECT_TRUE(first.contains(QString("%1/%2 bakım tamamlanmıştır").arg(completed).arg(total))) << first.toStdString();
    EXPECT_TRUE(first.contains("Belirtilen tarihlerde dönemlik toplam bakım ücreti " + ReportHelpers::money(fee) + "'dir"));
    // QString::toUpper ignores the locale and turns "i" into "I" without a dot, so the cover has
    // to form its capitals the same way.
    EXPECT_TRUE(pageText(pdfPath, 1).contains(title.toUpper()));
    // Pages count from 1, so the last number is included.
    for (int p = 1; p <= pages; ++p)
        pageImage(pdfPath, p, QString("demo_month_page%1").arg(p), 80);
}
