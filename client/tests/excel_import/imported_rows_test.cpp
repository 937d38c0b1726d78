// What the two Excel imports store, read back as the program reads it: the
// contracts by the contract list, the elevators by the elevator service (and
// so by the technician's lists), every row without a value read with its
// default. Before, a contract without a document number emptied every
// contract list, and an elevator whose speed was the text "1.0" became the
// red "Error Elevator".
#include "home/home_world.h"
#include "import_workbooks.h"

#include "components/data_table.h"
#include "components/list_screen.h"
#include "layouts/screen.h"
#include "screens/contracts/contracts_list_screen.h"
#include "screens/contracts/contracts_pages.h"
#include "services/bulk_import_service.h"
#include "services/contract_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "models/city_data_helper.h"
#include "utils/row_reading.h"

#include <QLabel>
#include <QTemporaryDir>

using namespace home_test;
using namespace import_test;

namespace {

struct ImportedRowsWorld : HomeWorld {
    QTemporaryDir dir;
    ImportedRowsWorld()
    {
        signIn("manager");
        CityDataHelper::setDataFile(importCityFile());
    }
    BulkImportService& imports() { return b.registry.get<BulkImportService>(); }

    QString workbook(const QString& name, const QList<Row>& rows)
    {
        const QString path = dir.filePath(name);
        writeWorkbook(path, rows);
        return path;
    }
    std::unique_ptr<ContractsListScreen> contractList()
    {
        routes.navigateToContracts();
        auto screen = std::make_unique<ContractsListScreen>(
            contractsListDeps(b.registry), ScreenContext::desktopScreen(&routes, ManagerRoute::reports, &b.registry));
        screen->resize(1500, 1000);
        screen->show();
        return screen;
    }
};

QStringList idsOf(const QList<Contract>& contracts)
{
    QStringList out;
    for (const Contract& c : contracts)
        out.append(c.id);
    return out;
}

} // namespace

TEST(ImportedRows, ContractsAndElevatorsOfBothImportsReadCleanlyAndAreListed)
{
    ImportedRowsWorld w;
    QList<Row> rows;
    for (int i = 1; i <= 3; ++i)
        rows.append(cleanRow(i, "AHMET KAYA"));
    rows[0]["HIZ"] = Cell::text("1.0"); // the speed as the workbook's text
    rows[1]["TİP"] = Cell::text("YÜK");
    const ImportResult single = test::waitFor(w.imports().executeImport(w.workbook("single.xlsx", rows), [](const ImportProgress&) {}), 120000);
    ASSERT_TRUE(single.success) << single.errors.join(" | ").toStdString();
    EXPECT_EQ(single.createdContracts, 3);

    Row building = cleanRow(4, "AHMET KAYA");
    building["ADET"] = Cell::number(2);
    building["BLOK"] = Cell::text("A,B");
    building["ASANSÖR KİMLİK"] = Cell::text("M1,M2");
    building["HIZ"] = Cell::text("1.6,2");
    const ImportResult multi =
        test::waitFor(w.imports().executeMultiImport(w.workbook("multi.xlsx", {building}), [](const ImportProgress&) {}), 120000);
    ASSERT_TRUE(multi.success) << multi.errors.join(" | ").toStdString();

    // the stored columns as their readers take them
    const QStringList imported = w.column(
        "SELECT id::text FROM public.contracts WHERE contract_source = 'import' "
        "AND contract_details ->> 'source' = 'excel_import' ORDER BY building_name");
    ASSERT_EQ(imported.size(), 4);
    EXPECT_EQ(w.count("SELECT count(*) FROM public.contracts WHERE contract_source = 'import' "
                      "AND contract_details ->> 'source' = 'excel_import' "
                      "AND document_number ~ '^SZL-[0-9]{4}-[0-9]{4,}$'"),
              4);
    EXPECT_EQ(w.column("SELECT DISTINCT jsonb_typeof(e.technical_specifications -> 'speed') FROM public.elevators e "
                      "JOIN public.buildings b ON b.id = e.building_id WHERE b.name LIKE 'Deneme Apartmanı %'"),
              QStringList{"number"});
    EXPECT_EQ(w.column("SELECT e.elevator_type FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                      "WHERE b.name IN ('Deneme Apartmanı 1', 'Deneme Apartmanı 2') ORDER BY b.name"),
              (QStringList{"passenger", "freight"}));

    const int tolerantBefore = RowReading::tolerantReads();
    const int skippedBefore = RowReading::skippedRows();

    // the contract list shows every contract, the imported ones among them
    auto screen = w.contractList();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && !screen->contracts().isEmpty(); }, 30000));
    const qint64 all = w.count("SELECT count(*) FROM public.contracts");
    EXPECT_EQ(screen->contracts().size(), all);
    for (const QString& id : imported)
        EXPECT_TRUE(idsOf(screen->contracts()).contains(id)) << id.toStdString();
    EXPECT_EQ(screen->listView()->countBadge()->text(), QStringLiteral("%1 Sözleşme").arg(all));
    screen->grab().save(shotPath("imported_rows_contract_list.png"));

    // the elevators read as stored: their speed, their label, not the error stand-in
    const QStringList elevatorIds = w.column(
        "SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
        "WHERE b.name LIKE 'Deneme Apartmanı %' ORDER BY b.name, e.custom_label");
    ASSERT_EQ(elevatorIds.size(), 5);
    const QList<double> speeds{1.0, 1.6, 1.6, 1.6, 2.0};
    for (int i = 0; i < elevatorIds.size(); ++i) {
        const Elevator e = test::waitFor(w.b.registry.get<IElevatorService>().getElevator(elevatorIds[i]));
        EXPECT_NE(e.name, "Error Elevator") << elevatorIds[i].toStdString();
        EXPECT_FALSE(e.buildingId.isEmpty());
        EXPECT_DOUBLE_EQ(e.speed, speeds[i]) << elevatorIds[i].toStdString();
        EXPECT_TRUE(e.includeInMaintenance);
    }

    // nothing of it needed a default
    EXPECT_EQ(RowReading::tolerantReads(), tolerantBefore);
    EXPECT_EQ(RowReading::skippedRows(), skippedBefore);
}

// A backend that stored a contract without document number (one without the
// database's rules, or from before them) no longer empties the list: that
// contract is listed with an empty number and logged.
TEST(ImportedRows, AContractWithoutDocumentNumberIsListedWithItsDefault)
{
    ImportedRowsWorld w;
    w.b.server.sql("ALTER TABLE public.contracts ALTER COLUMN document_number DROP NOT NULL");
    const QString broken =
        w.column("UPDATE public.contracts SET document_number = NULL WHERE id = "
                "(SELECT id FROM public.contracts ORDER BY created_at LIMIT 1) RETURNING id::text")
            .value(0);
    ASSERT_FALSE(broken.isEmpty());
    w.b.registry.get<ContractService>().clearAllContractsCache(); // written behind the program's back
    const int tolerantBefore = RowReading::tolerantReads();
    LogCapture log;

    auto screen = w.contractList();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && !screen->contracts().isEmpty(); }, 30000));
    EXPECT_EQ(screen->contracts().size(), w.count("SELECT count(*) FROM public.contracts"));
    ASSERT_TRUE(idsOf(screen->contracts()).contains(broken));
    for (const Contract& c : screen->contracts())
        if (c.id == broken) {
            EXPECT_EQ(c.documentNumber, "");
        }
    EXPECT_GT(RowReading::tolerantReads(), tolerantBefore);
    EXPECT_TRUE(log.contains("'document_number' must be a text, got null")) << log.lines().join("\n").toStdString();
}
