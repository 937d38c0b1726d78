/*
 * Builds a customer as entered by hand and opens the customer list in which a test looks for him
 * after storing him. A test opens the list, waits until settled() is true and then calls
 * expectListed(). Those checks do not end the test, so one bad customer does not hide the next.
 */
#include "write_paths_lists.h"

#include "screens/customers/customer_pages.h"

namespace write_paths {

Customer handMadeCustomer()
{
    Customer c;
    c.fullName = "Elle Eklenen Yönetici";
    c.phone = "05553334455";
    c.email = "elle.eklenen@ornek.com.tr";
    c.buildingName = "Elle Eklenen Apartmanı";
    c.identityNumber = "9123";
    c.title = "Site Yöneticisi";
    c.status = "active";
    c.isActive = true;
    c.smsNotification = true;
    return c;
}

std::unique_ptr<CustomerListScreen> openCustomerList(home_test::HomeWorld& w)
{
    // Drops the remembered list first, so that customers kept from an earlier read cannot pass for
    // freshly read ones.
    CustomerListStore::copy().forget();
    CustomerScreenDeps deps = customerScreenDeps(w.b.registry);
    deps.auth = w.auth.get();
    // Pages opened from the list are replaced by stubs.
    deps.page = [](const QString& screen, const QVariantMap&) { return home_test::stubPage(screen); };
    w.routes.navigateTo(ManagerRoute::customers);
    auto customers = std::make_unique<CustomerListScreen>(
        deps, ScreenContext::desktopScreen(&w.routes, ManagerRoute::customers, &w.b.registry));
    customers->resize(1500, 1000);
    customers->show();
    return customers;
}

bool settled(const CustomerListScreen& list)
{
    // An empty list counts as not yet read, so waiting on a firm without customers would time out.
    return !list.isLoading() && !list.isRefreshing() && !list.customers().isEmpty();
}

void expectListed(const CustomerListScreen& list, const QStringList& shown, const QString& id)
{
    // Needed besides the loop, which checks nothing when the id is missing.
    EXPECT_TRUE(shown.contains(id)) << "customer " << id.toStdString() << " is not in the list";
    for (const Customer& c : list.customers())
        if (c.id == id) {
            EXPECT_FALSE(c.fullName.isEmpty()) << id.toStdString();
            EXPECT_FALSE(c.phone.isEmpty()) << id.toStdString();
            EXPECT_TRUE(c.createdAt.isValid()) << id.toStdString();
        }
}

} // namespace write_paths
