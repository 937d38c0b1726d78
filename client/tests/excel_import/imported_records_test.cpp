// What an Excel import makes is as whole as what the program's own forms
// make: the building's place, the customer's code and list, the technician's
// list, the elevators' names and places; its edit form opens filled and
// saves; the technician's monthly report counts its contracts (and their
// fees) as imported, apart from the new ones; the status-change dashboard
// shows its additions. Before, an imported building had no province, its
// form refused to save, the report counted its contracts as new without
// their fees and the dashboard showed no addition.
#include "home/home_world.h"
#include "import_workbooks.h"

#include "components/busy_button.h"
#include "screens/manager/edit_building_screen.h"
#include "screens/reports/technician_report_screen.h"
#include "screens/status_changes/status_changes_dashboard.h"
#include "services/building_service.h"
#include "services/bulk_import_service.h"
#include "services/interfaces/i_building_service.h"
#include "support/widget_finders.h"
#include "models/city_data_helper.h"
#include "utils/firm_time.h"
#include "support/widget_finders.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace home_test;
using namespace import_test;

namespace {

// The world of both tests: a signed-in manager and a temporary folder for the workbook, which is
// deleted together with the world.
struct RecordsWorld : HomeWorld {
    QTemporaryDir dir;
    RecordsWorld()
    {
        signIn("manager");
        // The city file has to be in place before the import, because the sheet's rows give their
        // place only in part. The call is static, so the setting belongs to the whole process and
        // not to this world.
        CityDataHelper::setDataFile(importCityFile());
    }
    // Two buildings of Burak Şahin's: one placed by its district alone, one by the sheet's İL.
    void importTwo()
    {
        // This row names its district in lower case and leaves İL out. The first test expects
        // İSTANBUL/KADIKÖY from it, so the province has to be worked out and the spelling brought
        // to that of the city data.
        Row kadikoy = cleanRow(71, "BURAK ŞAHİN");
        kadikoy["İLÇE"] = Cell::text("kadıköy");
        // The two unit prices differ and add up to 1200 + 1800 = 3000, the import fee the report
        // test looks for. Changing one of them means changing that sum too.
        kadikoy["BİRİM FİYATI"] = Cell::number(1200);
        Row cankaya = cleanRow(72, "BURAK ŞAHİN");
        cankaya["İLÇE"] = Cell::text("Çankaya");
        cankaya["İL"] = Cell::text("ankara");
        cankaya["BİRİM FİYATI"] = Cell::number(1800);
        const QString path = dir.filePath("kayitlar.xlsx");
        // İL is added after the standard titles, since the second row fills it. The first row
        // simply has no value in that column.
        writeWorkbook(path, {kadikoy, cankaya}, excelImportHeaders() + QStringList{"İL"});
        // Waits up to two minutes for the import to finish, so that the queries that follow see
        // stored rows. The progress calls are ignored.
        const ImportResult r = test::waitFor(
            b.registry.get<BulkImportService>().executeImport(path, [](const ImportProgress&) {}), 120000);
        // A failed ASSERT leaves only this helper, and the test that called it goes on. In the
        // first test the check for an empty building id then stops it.
        ASSERT_TRUE(r.success) << r.errors.join(" | ").toStdString();
    }
    // For queries that give one value: the first column of the first row.
    QString text(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return b.server.sql(sql, params).text(0, 0);
    }
    // Finds a building by the name its row was given; cleanRow(71, ...) leads to "Deneme Apartmanı
    // 71".
    QString buildingId(const char* name)
    {
        return text("SELECT id::text FROM public.buildings WHERE name = $1", {QByteArray(name)});
    }
};

// The value a report card shows in a row, by the row's label.
QString cardRow(QWidget* card, const QString& label)
{
    // The rows are found by object name and read through their properties, so the check does not
    // depend on how a row is laid out. A missing label gives "(no row)", which a failed comparison
    // can tell apart from an empty value.
    for (QWidget* row : card->findChildren<QWidget*>("reportRow"))
        if (row->property("label").toString() == label)
            return row->property("value").toString();
    return "(no row)";
}

} // namespace

TEST(ImportedRecords, TheRowsHoldWhatTheProgramsFormsFillIn)
{
    RecordsWorld w;
    w.importTwo();
    const QByteArray building = w.buildingId("Deneme Apartmanı 71").toUtf8();
    ASSERT_FALSE(building.isEmpty());
    // Each query joins what it checks into one text, with the building's id as $1. In SQL, joining
    // with NULL gives NULL, so a single unfilled column spoils the whole text and fails its case.
    // In the place case the district also stands as the city and the province also as the state.
    const struct {
        const char* what;
        QByteArray sql;
        QString expected;
    } cases[] = {
        {"place", "SELECT province || '/' || district || '/' || city || '/' || state || '/' || country || '/' || "
                  "zip_code || '/' || number_of_floors FROM public.buildings WHERE id = $1::uuid",
         "İSTANBUL/KADIKÖY/KADIKÖY/İSTANBUL/Turkey/00000/1"},
        {"the customer's list and code",
         "SELECT ($1 = ANY (p.building_ids))::text || '/' || (p.customer_code IS NOT NULL)::text || '/' || p.title "
         "FROM public.buildings b JOIN public.profiles p ON p.id = b.manager_id WHERE b.id = $1::uuid",
         "true/true/Site Yöneticisi"},
        {"the technician's list",
         "SELECT ($1 = ANY (p.building_ids))::text FROM public.buildings b "
         "JOIN public.profiles p ON p.id = b.primary_technician_id WHERE b.id = $1::uuid",
         "true"},
        {"the elevator", "SELECT name || '/' || province || '/' || include_in_maintenance || '/' || "
                         "(installation_date = contract_start_date)::text || '/' || capacity_persons "
                         "FROM public.elevators WHERE building_id = $1::uuid",
         "SN-71/İSTANBUL/true/true/8"},
        {"the contract", "SELECT contract_source FROM public.contracts WHERE building_id = $1::uuid", "import"},
        {"the additions", "SELECT string_agg(entity_type, ',' ORDER BY entity_type) FROM public.entity_status_history "
                          "WHERE new_is_active AND NOT previous_is_active AND (entity_id = $1 OR entity_id IN "
                          "(SELECT id FROM public.elevators WHERE building_id = $1::uuid) OR entity_id = "
                          "(SELECT manager_id::text FROM public.buildings WHERE id = $1::uuid))",
         "building,customer,elevator"},
    };
    for (const auto& c : cases) {
        // All cases share one EXPECT line, so the trace is what names the failing one.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(w.text(c.sql, {building}), c.expected);
    }

    // its edit form opens with its province and district chosen, and saves
    const Building stored = test::waitFor(w.b.registry.get<IBuildingService>().getBuilding(QString::fromUtf8(building)));
    // The form gets the building as the service reads it back, so the stored row has to be good
    // enough for the program's own reader as well.
    auto form = std::make_unique<EditBuildingScreen>(stored, &w.b.registry.get<BuildingService>(),
                                                     ScreenContext::page(&w.b.registry));
    form->resize(430, 1400);
    form->show();
    auto* province = test::shownChild<QComboBox>(form.get(), "province");
    auto* district = test::shownChild<QComboBox>(form.get(), "district");
    QLineEdit* name = test::shownChild<QLineEdit>(form.get(), "name");
    QAbstractButton* save = test::shownChild<BusyButton>(form.get(), "saveButton");
    // The pointers are used without further checks from here on, so a missing field has to end the
    // test.
    ASSERT_TRUE(province && district && name && save);
    // The province is chosen some time after the form is shown, hence the wait. The district is
    // then compared at once, so it must be chosen by the time the province shows.
    ASSERT_TRUE(waitUntil([&] { return province->currentText() == "İSTANBUL"; }, 10000));
    EXPECT_EQ(district->currentText(), "KADIKÖY");
    form->grab().save(shotPath("imported_building_edit.png"));
    name->setFocus();
    QTest::keyClicks(name, " B");
    // A click on a disabled button does nothing, and without this check the test would fail only
    // later, when the wait for the new name runs out.
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // Saving runs on after the click, so the database is asked again and again until it holds the
    // typed name.
    ASSERT_TRUE(waitUntil([&] { return w.text("SELECT name FROM public.buildings WHERE id = $1::uuid", {building}) ==
                                       "Deneme Apartmanı 71 B"; }));
}

TEST(ImportedRecords, TheReportCountsTheImportedContractsApartAndTheDashboardTheirAdditions)
{
    RecordsWorld w;
    w.importTwo();

    // the month's report of their technician
    w.routes.navigateTo(ManagerRoute::technicianReport);
    auto report = std::make_unique<TechnicianReportScreen>(
        ScreenContext::desktopScreen(&w.routes, ManagerRoute::technicianReport, &w.b.registry));
    report->resize(1500, 1000);
    report->show();
    // The screen's first load has to end before the generate button is pressed.
    ASSERT_TRUE(waitUntil([&] { return !report->isLoading(); }));
    QTest::mouseClick(test::shownChild<QPushButton>(report.get(), "reportGenerateButton"), Qt::LeftButton);
    // Waits for the generating and for the reading of the reports that follows, and then for at
    // least one report, because the cards are looked up right after.
    ASSERT_TRUE(waitUntil([&] { return !report->isGenerating() && !report->isLoadingReports() && !report->reports().isEmpty(); },
                          60000));
    QWidget* card = nullptr;
    // The card carries the technician's name in title case, although the sheet wrote it in
    // capitals.
    for (QWidget* c : report->findChildren<QWidget*>("reportCard"))
        if (c->property("technicianName").toString() == "Burak Şahin")
            card = c;
    ASSERT_TRUE(card);
    // Year and month come from the firm's clock, so the query asks for the month the firm is in.
    const QDate today = FirmTime::today();
    // The columns are the imported contracts' count, their fee, whether the total equals new plus
    // renewed contracts, and that total. The third shows that imported contracts are not added to
    // the total as a further part.
    const backend::PgResult data = w.b.server.sql(
        "SELECT r.report_data ->> 'import_contracts_count', r.report_data ->> 'import_contracts_fee', "
        "(r.report_data ->> 'contracts_count')::int = (r.report_data ->> 'new_contracts_count')::int "
        "  + (r.report_data ->> 'renewal_contracts_count')::int, r.report_data ->> 'contracts_count' "
        "FROM public.technician_monthly_reports r JOIN public.profiles p ON p.id = r.technician_id "
        "WHERE p.name = 'Burak Şahin' AND r.report_year = $1::int AND r.report_month = $2::int",
        {QByteArray::number(today.year()), QByteArray::number(today.month())});
    // Exactly one report may exist for the technician and month; the checks below read row 0 only.
    ASSERT_EQ(data.rows(), 1);
    EXPECT_EQ(data.text(0, 0), "2");
    // Compared as a number, since the JSON text could be written as 3000 or 3000.0.
    EXPECT_EQ(data.text(0, 1).toDouble(), 3000.0);
    // PostgreSQL writes a true boolean as "t" in its text form.
    EXPECT_EQ(data.text(0, 2), "t") << "the new contracts of the table are those of the summary";
    EXPECT_EQ(cardRow(card, "Import Sözleşme"), "2");
    EXPECT_EQ(cardRow(card, "Yeni Sözleşme"), data.text(0, 3));
    report->grab().save(shotPath("imported_contracts_report.png"));

    // the dashboard's month shows the two buildings among its additions
    w.routes.navigateTo(ManagerRoute::reports, ScreenTypes::statusChanges);
    auto dashboard = std::make_unique<StatusChangesDashboard>(
        ScreenContext::desktopScreen(&w.routes, ManagerRoute::reports, &w.b.registry));
    dashboard->resize(1500, 1000);
    dashboard->show();
    ASSERT_TRUE(waitUntil([&] { return !dashboard->isLoading(); }));
    QStringList added;
    // The activations mix several kinds of entity, and only the buildings' names are collected.
    for (const auto& row : dashboard->detailedActivations())
        if (row.value("entity_type").toString() == "building")
            added.append(row.value("entity_name").toString());
    EXPECT_TRUE(added.contains("Deneme Apartmanı 71")) << added.join(", ").toStdString();
    EXPECT_TRUE(added.contains("Deneme Apartmanı 72")) << added.join(", ").toStdString();
    // At least two and not exactly two, because other buildings may have been added in the same
    // month.
    EXPECT_GE(dashboard->activationStats().value("building"), 2);
    dashboard->grab().save(shotPath("imported_additions_dashboard.png"));
}
