#pragma once

// What the write-path tests share: the customer added by hand, and the
// manager's customer list they read it back through.
#include "home/home_world.h"

#include "models/customer.h"
#include "screens/customers/customer_list_screen.h"

#include <memory>

namespace write_paths {

// The customer a manager adds by hand, with every field the form fills.
Customer handMadeCustomer();

// The manager's customer list on the desktop, shown; settled() says when its read is done.
std::unique_ptr<CustomerListScreen> openCustomerList(home_test::HomeWorld& w);
bool settled(const CustomerListScreen& list);

// The customer is shown, and read with his name, phone and creation time.
void expectListed(const CustomerListScreen& list, const QStringList& shown, const QString& id);

} // namespace write_paths
