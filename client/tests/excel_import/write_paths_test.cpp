// Every path that writes contracts, elevators, buildings and customers (the
// demo data, the Excel import of each kind, the paper-contract import, the
// new-contract wizard's staged creation, the renewal, the elevator added
// outside a contract, the customer added by hand) stores its rows as the
// program reads them: each row written through a path is read back by the
// program's reader with no column taken for its default, and shown by the list
// screen of its kind.
#include "contract_creation/contract_creation_world.h"
#include "contract_import/paper_import_form.h"
#include "import_workbooks.h"
#include "write_paths_lists.h"

#include "components/progress_dialog.h"
#include "models/contract.h"
#include "providers/technician_provider.h"
#include "screens/contracts/contracts_list_screen.h"
#include "screens/contracts/contracts_pages.h"
#include "screens/customers/customer_list_screen.h"
#include "screens/customers/customer_pages.h"
#include "screens/manager/active_buildings_screen.h"
#include "screens/manager/building_pages.h"
#include "screens/manager/elevator_list_screen.h"
#include "screens/manager/manager_pages.h"
#include "services/bulk_import_service.h"
#include "services/cache/cache_manager_service.h"
#include "services/contract_service.h"
#include "services/cache/data_cache_service.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "models/city_data_helper.h"
#include "utils/row_reading.h"

#include <functional>

using namespace creation_test;
using namespace import_test;

namespace {

// The ids one path reports, as text, which the test later looks for on the screens. The paths fill
// the members in this order with brace initialisation, so a path that stops after the third leaves
// customers empty. A kind the path did not write also stays empty, and its loop then checks
// nothing.
struct Written {
    QStringList contracts;
    QStringList elevators;
    QStringList buildings;
    // besides the customers of the contracts written
    QStringList customers;
};

// One world serves every path of the test, so a later path runs on a database that already holds
// what the earlier ones wrote. The queries of a path must therefore pick out its own rows, by name
// or by returned id.
struct PathsWorld : CreationWorld {
    PathsWorld() : CreationWorld(QStringLiteral("manager"))
    {
        // The path is built from QORIN_SOURCE_DIR, so the variable has to be set in the
        // environment the test runs in.
        CityDataHelper::setDataFile(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client/assets/data/turkey_cities.json");
    }

    QStringList ids(const QByteArray& sql) { return column(sql); }
    // The file lands in the world's own directory under the given name, so two workbooks of one
    // world need different names.
    QString workbook(const QString& name, const QList<Row>& rows)
    {
        const QString path = dir.filePath(name);
        writeWorkbook(path, rows);
        return path;
    }
    BulkImportService& imports() { return b.registry.get<BulkImportService>(); }
};

// The rows each path wrote, found by what it wrote.
using Path = std::function<Written(PathsWorld&)>;

// Writes nothing: it picks rows the world already holds. The oldest come first and the id breaks
// ties in created_at, so the same three are picked on every call.
Written demoData(PathsWorld& w)
{
    // the rows the lists show by default: the active ones
    return {w.ids("SELECT id::text FROM public.contracts ORDER BY created_at, id LIMIT 3"),
            w.ids("SELECT id::text FROM public.elevators WHERE is_active AND status <> 'outOfService' "
                  "ORDER BY created_at, id LIMIT 3"),
            w.ids("SELECT id::text FROM public.buildings WHERE is_active ORDER BY created_at, id LIMIT 3")};
}

// The numbers handed to cleanRow, 41 and 42, come back in the building names, and by these names
// the queries tell this import's rows from those of the building import, which uses 43.
Written singleImport(PathsWorld& w)
{
    QList<Row> rows;
    for (int i = 1; i <= 2; ++i)
        rows.append(cleanRow(40 + i, "AHMET KAYA"));
    // Only the first row gets its speed as a text cell; the second keeps whatever cleanRow gives.
    // Both elevators must still read back with a speed above zero.
    rows[0]["HIZ"] = Cell::text("1.0");
    const ImportResult r = test::waitFor(w.imports().executeImport(w.workbook("single.xlsx", rows), [](const ImportProgress&) {}), 120000);
    EXPECT_TRUE(r.success) << r.errors.join(" | ").toStdString();
    // Elevators are reached through their building, since the building's name is what marks them
    // as this import's.
    return {w.ids("SELECT c.id::text FROM public.contracts c WHERE c.contract_source = 'import' "
                  "AND c.building_name IN ('Deneme Apartmanı 41', 'Deneme Apartmanı 42')"),
            w.ids("SELECT e.id::text FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                  "WHERE b.name IN ('Deneme Apartmanı 41', 'Deneme Apartmanı 42')"),
            w.ids("SELECT id::text FROM public.buildings WHERE name IN ('Deneme Apartmanı 41', 'Deneme Apartmanı 42')")};
}

Written multiImport(PathsWorld& w)
{
    // A single workbook row stands for a building with two elevators. ADET is 2, and the three
    // list cells hold two comma-separated values each: A, M1 and 1.6 for one elevator, B, M2 and 2
    // for the other.
    Row building = cleanRow(43, "AHMET KAYA");
    building["ADET"] = Cell::number(2);
    building["BLOK"] = Cell::text("A,B");
    building["ASANSÖR KİMLİK"] = Cell::text("M1,M2");
    // The comma separates the two speeds and the point marks the decimal, so this is 1.6 and 2,
    // not a single number.
    building["HIZ"] = Cell::text("1.6,2");
    const ImportResult r =
        test::waitFor(w.imports().executeMultiImport(w.workbook("multi.xlsx", {building}), [](const ImportProgress&) {}), 120000);
    EXPECT_TRUE(r.success) << r.errors.join(" | ").toStdString();
    return {w.ids("SELECT c.id::text FROM public.contracts c WHERE c.building_name = 'Deneme Apartmanı 43'"),
            w.ids("SELECT e.id::text FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                  "WHERE b.name = 'Deneme Apartmanı 43'"),
            w.ids("SELECT id::text FROM public.buildings WHERE name = 'Deneme Apartmanı 43'")};
}

// The form carries the state of this path: the helpers fill it, the service is built over it, and
// the ids returned at the end are read from it after both service steps.
Written paperImport(PathsWorld& w)
{
    ContractFormProvider form;
    form.setImportMode();
    paper_import::fillNewCustomer(form, "05557771122");
    paper_import::fillBuilding(form, "Kağıt Sözleşme Apartmanı");
    // Sorting by name makes the choice of technician repeatable.
    form.setAssignedTechnicianId(w.text("SELECT id::text FROM public.profiles WHERE role = 'technician' AND is_active "
                                        "ORDER BY name LIMIT 1"));
    form.setContractPhotos({paper_import::photo(w.dir, "sayfa1.jpg", Qt::white)});
    QStringList errors;
    // Errors arrive through the callback and not through a return value. The lambda holds a
    // reference to the list, so the list is declared before the service and outlives it.
    const auto service = paper_import::service(w, form, {}, {}, [&errors](const QString& e) { errors.append(e); });
    // The two steps are waited for one after the other, so the save starts when the preparation
    // has finished.
    test::waitFor(service->prepareImportEntities(), 120000);
    test::waitFor(service->processImportPhotosAndSave(), 120000);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    // Without contract details the lookup runs on an empty object and gives an empty id. That
    // becomes an empty list instead of a list holding an empty id, which the loops below would
    // take for a row.
    const QString contract = form.contractDetails().value_or(QJsonObject{}).value("contractId").toString();
    return {contract.isEmpty() ? QStringList{} : QStringList{contract}, form.elevatorIds().value_or(QStringList{}),
            form.buildingId() ? QStringList{*form.buildingId()} : QStringList{}};
}

// Contract and elevator ids come from the creation result, while the building is found again by
// the name in the input. A missing id or list leaves its part of the result empty.
Written stagedCreation(PathsWorld& w)
{
    CreationInput in;
    auto service = w.service();
    const ContractCreationResult r = in.run(*service);
    EXPECT_TRUE(r.success) << r.error.value_or("").toStdString();
    Written rows;
    if (r.contractId)
        rows.contracts.append(*r.contractId);
    rows.elevators = r.elevatorIds.value_or(QStringList{});
    rows.buildings = w.ids("SELECT id::text FROM public.buildings WHERE name = '" + in.building.name.toUtf8() + "'");
    return rows;
}

Written renewal(PathsWorld& w)
{
    // Takes the oldest active contract that no other contract names as its original, that is, one
    // not renewed so far.
    const QString original = w.text(
        "SELECT c.id::text FROM public.contracts c WHERE c.status = 'active' AND NOT EXISTS "
        "(SELECT 1 FROM public.contracts r WHERE r.original_contract_id = c.id) ORDER BY c.created_at, c.id LIMIT 1");
    const Contract contract = test::waitFor(w.b.registry.get<ContractService>().getContract(original));
    ContractRenewalServiceV2 service(*w.connectivity, w.functions(), *w.storage);
    // Midnight of 1 January 2027 on the firm's clock. 2027 has 365 days, so adding 365 makes the
    // end midnight of 1 January 2028.
    const QDateTime start = FirmTime::wallTime(QDate(2027, 1, 1), QTime(0, 0));
    const ContractRenewalResult r = test::waitFor(service.renewContract(
        contract, start, start.addDays(365), contract.title + " (Yenileme)", 4200, QJsonObject{{"contractInfo", QJsonObject{}}},
        "%PDF-1.4 renewed", {}));
    EXPECT_TRUE(r.success) << r.error.value_or("").toStdString();
    // Only the new contract is reported; the customer to look for is derived from it in the test.
    return {r.contractId ? QStringList{*r.contractId} : QStringList{}, {}, {}};
}

Written outsideContract(PathsWorld& w)
{
    const QString building = w.text("SELECT id::text FROM public.buildings WHERE is_active ORDER BY created_at, id LIMIT 1");
    // The parameter is lowered but the column is not, so the match relies on the stored address
    // being in lower case.
    const QString manager = w.text("SELECT id::text FROM auth.users WHERE email = lower($1)", {w.account("manager").email.toUtf8()});
    // The speed is sent only inside these specifications, yet the elevator read back below must
    // have one above zero. The fee and the warranty fields stand here and in the outer object, and
    // have to be kept equal in both.
    const QJsonObject specs{{"speed", 1.6}, {"rope_size", 10.0}, {"has_gear", true}, {"has_motor", true},
                            {"include_in_maintenance", true}, {"include_vat", false}, {"monthly_maintenance_fee", 900.0},
                            {"has_warranty", false}, {"warranty_end_date", QJsonValue()}};
    const QJsonObject data{{"manufacturer", "DORMIKAN"}, {"model", "QORIN"}, {"serial_number", "SN-DISI-1"},
                           {"capacity_kg", 630}, {"capacity_persons", 8}, {"floors_served", 5},
                           {"elevator_type", "passenger"}, {"status", "operational"}, {"monthly_maintenance_fee", 900.0},
                           {"has_warranty", false}, {"warranty_end_date", QJsonValue()}, {"technical_specifications", specs},
                           {"custom_block_name", "D Blok"}, {"is_new_block", true}};
    const Elevator e = test::waitFor(
        w.b.registry.get<IElevatorService>().addElevatorOutsideContract(manager, std::nullopt, building, data, std::nullopt));
    EXPECT_FALSE(e.id.isEmpty());
    // The building is left out because it existed before this path ran. With no contract either,
    // no customer is derived.
    return {{}, e.id.isEmpty() ? QStringList{} : QStringList{e.id}, {}};
}

Written customerByHand(PathsWorld& w)
{
    CustomerService customers(w.b.registry.get<ICustomerService>(), w.b.registry.get<EdgeFunctionService>(),
                              w.b.registry.get<DataCacheService>());
    const QString id = test::waitFor(customers.createCustomer(write_paths::handMadeCustomer()));
    EXPECT_FALSE(id.isEmpty());
    // The only path that fills the fourth list itself. Without that id the test would take the
    // path for one that wrote nothing.
    return {{}, {}, {}, id.isEmpty() ? QStringList{} : QStringList{id}};
}

// Works for any record type whose id is a QString, and keeps the order of the records.
template <typename Record>
QStringList idsOf(const QList<Record>& records)
{
    QStringList out;
    for (const Record& r : records)
        out.append(r.id);
    return out;
}

} // namespace

TEST(WritePaths, RowsOfEveryPathReadWithoutDefaultsAndShowInTheirLists)
{
    // The paths run in this order against the same world. Each name labels the failures of its
    // path, both while it writes and when its rows are looked up later.
    const struct {
        const char* name;
        Path write;
    } paths[] = {
        {"demo data", demoData},
        {"single-elevator Excel import", singleImport},
        {"building Excel import", multiImport},
        {"paper-contract import", paperImport},
        {"new-contract wizard", stagedCreation},
        {"renewal", renewal},
        {"elevator outside a contract", outsideContract},
        {"customer added by hand", customerByHand},
    };
    PathsWorld w;
    // The names are kept as pointers, which stay valid because they point to string literals.
    QList<std::pair<const char*, Written>> written;
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        Written rows = p.write(w);
        // Buildings alone do not count as a result. The check does not end the test, so the
        // remaining paths still run.
        EXPECT_FALSE(rows.contracts.isEmpty() && rows.elevators.isEmpty() && rows.customers.isEmpty())
            << "the path wrote nothing";
        // Adds the customers behind the contracts to any the path reported itself. Ids a and b are
        // joined to 'a','b' for the IN list, and DISTINCT gives a customer with two contracts
        // once.
        if (!rows.contracts.isEmpty())
            rows.customers += w.ids("SELECT DISTINCT customer_id::text FROM public.contracts WHERE customer_id IS NOT NULL "
                                    "AND id::text IN ('" + rows.contracts.join("','").toUtf8() + "')");
        written.append({p.name, rows});
    }
    // The paths have read and written contracts through the services by now; clearing the cache
    // keeps earlier copies out of the list below.
    w.b.registry.get<ContractService>().clearAllContractsCache();
    // The starting values are taken after all the writing, so only the reads of the four lists and
    // of the single elevators below are measured, not those the paths made for themselves.
    const int tolerantBefore = RowReading::tolerantReads();
    const int skippedBefore = RowReading::skippedRows();

    // the manager's contract list
    w.routes.navigateToContracts();
    auto contracts = std::make_unique<ContractsListScreen>(
        contractsListDeps(w.b.registry), ScreenContext::desktopScreen(&w.routes, ManagerRoute::reports, &w.b.registry));
    contracts->resize(1500, 1000);
    contracts->show();
    // Waiting for rows as well as for the end of loading keeps a screen that has not begun to load
    // from passing. The test stops here on a timeout, since the comparisons need the rows.
    ASSERT_TRUE(waitUntil([&] { return !contracts->isLoading() && !contracts->contracts().isEmpty(); }, 30000));
    const QStringList listed = idsOf(contracts->contracts());
    // The list has to hold the whole table, so one contract dropped in reading shows up as a
    // difference in the counts, even if no path reported it.
    EXPECT_EQ(listed.size(), w.count("SELECT count(*) FROM public.contracts", {}));

    // the manager's elevator list
    ElevatorListStore::copy().forget();
    // Both the elevator and the building screen are given a pointer to this provider, so it is
    // declared before them and destroyed after them.
    TechnicianProvider technicians(w.b.registry.get<IUserService>());
    ElevatorListDeps deps = elevatorListDeps(w.b.registry);
    deps.technicians = &technicians;
    w.routes.navigateTo(ManagerRoute::elevators);
    auto elevators = std::make_unique<ElevatorListScreen>(
        deps, std::nullopt, true, ScreenContext::desktopScreen(&w.routes, ManagerRoute::elevators, &w.b.registry));
    elevators->resize(1500, 1000);
    elevators->show();
    ASSERT_TRUE(waitUntil([&] { return !elevators->isLoading() && !elevators->elevators().isEmpty(); }, 30000));
    // These are the rows left after the screen's default filter, which is why the demo data path
    // picks only active elevators that are not out of service.
    const QStringList shownElevators = idsOf(elevators->filteredRows());

    // the manager's building list
    BuildingListStore::copy().forget();
    BuildingListDeps buildingDeps = buildingListDeps(w.b.registry);
    buildingDeps.technicians = &technicians;
    w.routes.navigateTo(ManagerRoute::buildings);
    auto buildings = std::make_unique<ActiveBuildingsScreen>(
        buildingDeps, true, ScreenContext::desktopScreen(&w.routes, ManagerRoute::buildings, &w.b.registry));
    buildings->resize(1500, 1000);
    buildings->show();
    ASSERT_TRUE(waitUntil([&] { return !buildings->isLoading() && !buildings->buildings().isEmpty(); }, 30000));
    const QStringList shownBuildings = idsOf(buildings->filteredBuildings());

    // the manager's customer list
    auto customers = write_paths::openCustomerList(w);
    ASSERT_TRUE(waitUntil([&] { return write_paths::settled(*customers); }, 30000));
    const QStringList shownCustomers = idsOf(customers->filteredCustomers());

    for (const auto& [name, rows] : written) {
        SCOPED_TRACE(name);
        for (const QString& id : rows.contracts) {
            EXPECT_TRUE(listed.contains(id)) << "contract " << id.toStdString() << " is not in the list";
            // Finds the listed record with this id to check its fields. If the id is absent
            // nothing is checked here, and the expectation above has already reported it.
            for (const Contract& c : contracts->contracts())
                if (c.id == id) {
                    EXPECT_FALSE(c.documentNumber.isEmpty()) << id.toStdString();
                    EXPECT_FALSE(c.title.isEmpty()) << id.toStdString();
                }
        }
        for (const QString& id : rows.elevators) {
            EXPECT_TRUE(shownElevators.contains(id)) << "elevator " << id.toStdString() << " is not in the list";
            const Elevator e = test::waitFor(w.b.registry.get<IElevatorService>().getElevator(id));
            // The read can hand back a record under this name, so getting a record is not enough
            // to count as success.
            EXPECT_NE(e.name, "Error Elevator") << id.toStdString();
            EXPECT_FALSE(e.buildingId.isEmpty()) << id.toStdString();
            EXPECT_GT(e.speed, 0.0) << id.toStdString();
        }
        for (const QString& id : rows.buildings)
            EXPECT_TRUE(shownBuildings.contains(id)) << "building " << id.toStdString() << " is not in the list";
        for (const QString& id : rows.customers)
            write_paths::expectListed(*customers, shownCustomers, id);
    }
    // nothing any path stored needed a default to be read
    EXPECT_EQ(RowReading::tolerantReads(), tolerantBefore);
    // Compared after the loops, so that the single elevator reads count along with the list loads.
    // One skipped row in any of them is enough to fail.
    EXPECT_EQ(RowReading::skippedRows(), skippedBefore);
    // The stores are reached through static functions and outlive this world, so their rows are
    // dropped before another test in the same process can see them.
    ElevatorListStore::copy().forget();
    BuildingListStore::copy().forget();
    CustomerListStore::copy().forget();
}
