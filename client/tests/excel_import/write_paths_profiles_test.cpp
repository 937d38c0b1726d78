// Every path that creates or changes a profile (the demo data, the account
// creation action, the customer added by hand, the Excel import's customer, the
// technician's and the customer's updates, a manager's own contact change)
// stores it as the program reads it: each profile is read back by the user
// reader with no column taken for its default, found by its phone as the
// sign-in and the uniqueness checks look it up, and shown in the list of its
// kind (technicians in the technician list, building managers in the customer
// list).
#include "contract_creation/contract_creation_world.h"
#include "import_workbooks.h"
#include "write_paths_lists.h"

#include "providers/technician_provider.h"
#include "screens/technicians/technician_list_screen.h"
#include "screens/technicians/technicians_pages.h"
#include "services/bulk_import_service.h"
#include "services/cache/data_cache_service.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/user_settings_service.h"
#include "models/city_data_helper.h"
#include "utils/row_reading.h"

#include <functional>

using namespace creation_test;
using namespace import_test;

// named, as the folder's tests build as one unit
namespace profile_paths {

// Signed in as the manager. The paths write through the provider and the services given here, and
// the test reads through services of the same registry.
struct ProfilesWorld : CreationWorld {
    // Used by the paths to add and change technicians. The list screen is given another provider,
    // so what this one holds in memory cannot stand in for a stored row.
    std::unique_ptr<TechnicianProvider> technicians;

    ProfilesWorld() : CreationWorld(QStringLiteral("manager"))
    {
        // The path starts from the source folder named in the environment; when the variable is
        // not set it becomes "/client/assets/data/turkey_cities.json", at the root of the disk.
        CityDataHelper::setDataFile(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client/assets/data/turkey_cities.json");
        technicians = std::make_unique<TechnicianProvider>(b.registry.get<IUserService>());
    }
    IUserService& users() { return b.registry.get<IUserService>(); }
    // A new service on each call, built on the shared ones of the registry.
    CustomerService customers()
    {
        return CustomerService(b.registry.get<ICustomerService>(), b.registry.get<EdgeFunctionService>(),
                               b.registry.get<DataCacheService>());
    }
    QString idByPhone(const QString& phone)
    {
        // Compares the phone exactly, so it has to be passed as it is stored, digits only:
        // "05337770011" and not "0533 777 00 11".
        return text("SELECT id::text FROM public.profiles WHERE phone = $1", {phone.toUtf8()});
    }
    Technician technician(const QString& id)
    {
        // The look-up that follows is not waited for: it answers from what the provider holds, so
        // the list has to be loaded first.
        EXPECT_TRUE(test::waitFor(technicians->loadTechnicians(true)));
        const std::optional<Technician> t = technicians->getTechnicianById(id);
        EXPECT_TRUE(t.has_value()) << "no technician " << id.toStdString();
        // An unknown id has already failed the check above; the empty record only lets the path
        // run to its end.
        return t.value_or(Technician{});
    }
};

// The profiles a path wrote, by the role the program must read them as.
struct Written {
    // The list an id is put in decides what is checked: the role for all three, and a place on a
    // screen for technicians and customers only. The paths fill them by position, so their order
    // matters.
    QStringList technicians, managers, customers;
};
using Path = std::function<Written(ProfilesWorld&)>;

// Comes first in the list of paths, so its ids are those of the data the world starts with. The
// profiles are read back only after all paths have run, so one that a later path changes is
// checked here in its changed state.
Written demoData(ProfilesWorld& w)
{
    return {w.column("SELECT id::text FROM public.profiles WHERE role = 'technician' AND is_active ORDER BY id"),
            w.column("SELECT id::text FROM public.profiles WHERE role = 'manager' ORDER BY id"),
            w.column("SELECT id::text FROM public.profiles WHERE role = 'buildingManager' AND is_active ORDER BY id")};
}

Written accountCreation(ProfilesWorld& w)
{
    EXPECT_TRUE(test::waitFor(w.technicians->loadTechnicians(true)));
    test::waitFor(w.technicians->addTechnician(Technician::create({.certificateNumber = "BLG-77",
                                                                    .email = "yeni.teknisyen@firma.test",
                                                                    .identifyNumber = "12345678950",
                                                                    .name = "Yeni Teknisyen",
                                                                    .phone = "05337770011"})));
    // The new id is found by the phone just given. If no profile was stored there is no id, and
    // the test removes the empty entry before it asks whether the path wrote anything.
    return {{w.idByPhone("05337770011")}, {}, {}};
}

Written customerByHand(ProfilesWorld& w)
{
    // createCustomer() gives back the new id, so no look-up is needed.
    return {{}, {}, {test::waitFor(w.customers().createCustomer(write_paths::handMadeCustomer()))}};
}

Written excelImportCustomer(ProfilesWorld& w)
{
    const QString path = w.dir.filePath("tek.xlsx");
    // The 51 links this row to the query at the end, which looks for the building 'Deneme
    // Apartmanı 51'; change both together.
    writeWorkbook(path, {cleanRow(51, "AHMET KAYA")});
    const ImportResult r = test::waitFor(
        w.b.registry.get<BulkImportService>().executeImport(path, [](const ImportProgress&) {}), 120000);
    // The errors of the import are joined into the message, so a failed run says why in the test's
    // output.
    EXPECT_TRUE(r.success) << r.errors.join(" | ").toStdString();
    // The customer is reached through the contract the import wrote, not by a name or phone.
    // DISTINCT returns the customer once, even if the building had several contracts.
    return {{}, {}, w.column("SELECT DISTINCT customer_id::text FROM public.contracts WHERE building_name = 'Deneme Apartmanı 51'")};
}

Written technicianUpdate(ProfilesWorld& w)
{
    // The id is taken before the update, which changes this very name; afterwards the same query
    // would no longer find the technician.
    const QString id = w.text("SELECT id::text FROM public.profiles WHERE name = 'Mehmet Çelik'");
    // Starts from the stored record, so the fields not named here are sent back as they were read.
    const Technician changed =
        w.technician(id).copyWith({.certificateNumber = "TSE-ASN-2024-0001", .name = "Mehmet Çelikkol", .phone = "05331000099"});
    test::waitFor(w.technicians->updateTechnician(changed));
    return {{id}, {}, {}};
}

Written customerUpdate(ProfilesWorld& w)
{
    const QString id = w.text("SELECT id::text FROM public.profiles WHERE role = 'buildingManager' AND is_active "
                              "ORDER BY id LIMIT 1");
    CustomerService customers = w.customers();
    // The whole customer is read first because the whole record is written back; copyWith()
    // changes the name and the phone. A customer named "Ali" becomes "Ali Güncel".
    const Customer c = test::waitFor(customers.getCustomer(id));
    test::waitFor(customers.updateCustomer(c.copyWith({.fullName = c.fullName + " Güncel", .phone = "05554443322"})));
    return {{}, {}, {id}};
}

Written ownContactChange(ProfilesWorld& w)
{
    // The account is found by its e-mail, with the parameter turned to lower case before the
    // comparison. The id found in auth.users also serves as the id of the profile, by which it is
    // read back.
    const QString id = w.text("SELECT id::text FROM auth.users WHERE email = lower($1)",
                              {w.account(QStringLiteral("manager")).email.toUtf8()});
    test::waitFor(w.b.registry.get<UserSettingsService>().updatePhoneNumber(id, "05321000077"));
    return {{}, {id}, {}};
}

} // namespace profile_paths

TEST(WritePaths, ProfilesOfEveryPathReadWithoutDefaultsAndShowInTheirLists)
{
    // The paths run in this order in a single world, and each leaves its rows for the next.
    const struct {
        const char* name;
        profile_paths::Path write;
    } paths[] = {
        {"demo data", profile_paths::demoData},
        {"account creation", profile_paths::accountCreation},
        {"customer added by hand", profile_paths::customerByHand},
        {"Excel import's customer", profile_paths::excelImportCustomer},
        {"technician's update", profile_paths::technicianUpdate},
        {"customer's update", profile_paths::customerUpdate},
        {"a manager's own phone", profile_paths::ownContactChange},
    };
    profile_paths::ProfilesWorld w;
    QList<std::pair<const char*, profile_paths::Written>> written;
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        profile_paths::Written rows = p.write(w);
        // A look-up that found nothing leaves an empty string in the list. Without removing it the
        // list would hold one entry, and the check below would take the path for one that wrote a
        // profile.
        rows.technicians.removeAll(QString());
        rows.customers.removeAll(QString());
        EXPECT_FALSE(rows.technicians.isEmpty() && rows.managers.isEmpty() && rows.customers.isEmpty())
            << "the path wrote nothing";
        written.append({p.name, rows});
    }
    // Counted from here, after the paths, so the readings done while writing, such as loading a
    // technician before changing it, are left out.
    const int tolerantBefore = RowReading::tolerantReads();
    const int skippedBefore = RowReading::skippedRows();

    // the technician list
    TechnicianListScreen::clearScreenCache();
    TechnicianScreenDeps technicianDeps = technicianScreenDeps(w.b.registry);
    // A provider that has loaded nothing yet, so the rows on the screen come from a reading made
    // after the writes.
    TechnicianProvider listed(w.users());
    technicianDeps.technicians = &listed;
    // Any page the list opens is replaced by a stub, so the test needs only the list itself.
    technicianDeps.page = [](const QString& screen, const QVariantMap&) { return stubPage(screen); };
    w.routes.navigateTo(ManagerRoute::technicians);
    auto technicians = std::make_unique<TechnicianListScreen>(
        technicianDeps, ScreenContext::desktopScreen(&w.routes, ManagerRoute::technicians, &w.b.registry));
    technicians->resize(1500, 1000);
    technicians->show();
    // Waits for rows as well as for the end of the work, since a screen that has not started
    // loading is not busy either.
    ASSERT_TRUE(waitUntil([&] { return !technicians->isBusy() && !technicians->filteredTechnicians().isEmpty(); }, 30000));
    QStringList shownTechnicians;
    for (const Technician& t : technicians->filteredTechnicians())
        shownTechnicians.append(t.id);

    // the customer list
    auto customers = write_paths::openCustomerList(w);
    ASSERT_TRUE(waitUntil([&] { return write_paths::settled(*customers); }, 30000));
    QStringList shownCustomers;
    for (const Customer& c : customers->filteredCustomers())
        shownCustomers.append(c.id);

    // Reads one profile through the user service and compares it with its row. It returns nothing,
    // as the ASSERT inside requires; a failed one leaves only this function, and the loops go on
    // with the next check.
    const auto readBack = [&](const QString& id, UserRole role) {
        const std::optional<User> u = test::waitFor(w.users().getUser(id));
        ASSERT_TRUE(u.has_value()) << "profile " << id.toStdString() << " is not read";
        EXPECT_EQ(u->role, role) << id.toStdString();
        EXPECT_FALSE(u->name.isEmpty()) << id.toStdString();
        EXPECT_FALSE(u->email.isEmpty()) << id.toStdString();
        EXPECT_FALSE(u->phone.isEmpty()) << id.toStdString();
        // Catches a reader that puts in the current time for a missing one. The query writes the
        // stored time in UTC with milliseconds, so 09:30:00.123456 becomes "09:30:00.123Z", the
        // precision a QDateTime can hold.
        EXPECT_EQ(u->createdAt, QDateTime::fromString(w.text("SELECT to_char(created_at AT TIME ZONE 'UTC', "
                                                            "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') FROM public.profiles "
                                                            "WHERE id = $1::uuid",
                                                            {id.toUtf8()}),
                                                     Qt::ISODateWithMs))
            << "the stored creation time, not the reading's " << id.toStdString();
        // the sign-in and the uniqueness checks find the account by the phone as typed in the forms
        const QString digits = QString(u->phone).remove(QRegularExpression(QStringLiteral("\\D")));
        // A phone stored as "0533 777 00 11" would be reduced to "05337770011" and fail here, as
        // the two texts differ.
        EXPECT_EQ(u->phone, digits) << "stored unlike the phone look-ups read it: " << id.toStdString();
        QStringList byPhone;
        for (const User& other : test::waitFor(w.users().getUsersByPhone(digits)))
            byPhone.append(other.id);
        // Asks only that the profile is among those found, as the look-up returns a list and may
        // name others with the same phone.
        EXPECT_TRUE(byPhone.contains(id)) << "not found by its phone " << digits.toStdString();
        // Both numbers are compared in one text, such as "12345678950|BLG-77"; the bar keeps
        // digits from moving unnoticed from one to the other. The coalesce is needed because a
        // NULL on either side would make the whole SQL text NULL.
        EXPECT_EQ(u->identityNumber + "|" + u->certificateNumber,
                  w.text("SELECT coalesce(identity_number, '') || '|' || coalesce(certificate_number, '') "
                         "FROM public.profiles WHERE id = $1::uuid",
                         {id.toUtf8()}))
            << id.toStdString();
    };
    // Runs after all the paths and both screens, so each profile is compared in its final state
    // with lists loaded after the last write.
    for (const auto& [name, rows] : written) {
        SCOPED_TRACE(name);
        for (const QString& id : rows.technicians) {
            readBack(id, UserRole::technician);
            EXPECT_TRUE(shownTechnicians.contains(id)) << "technician " << id.toStdString() << " is not in the list";
        }
        // Managers appear in neither of the two lists, so the reading is all that is checked for
        // them.
        for (const QString& id : rows.managers)
            readBack(id, UserRole::manager);
        for (const QString& id : rows.customers) {
            readBack(id, UserRole::buildingManager);
            write_paths::expectListed(*customers, shownCustomers, id);
        }
    }
    // nothing any path stored needed a default to be read
    EXPECT_EQ(RowReading::tolerantReads(), tolerantBefore);
    EXPECT_EQ(RowReading::skippedRows(), skippedBefore);
    // The screen cache and the customer store outlive this test's world, so they are emptied for
    // the tests that follow in the same process.
    TechnicianListScreen::clearScreenCache();
    CustomerListStore::copy().forget();
}
