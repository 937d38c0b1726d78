#pragma once

#include "models/building.h"
#include "models/customer.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "services/user_settings_service.h"
#include "utils/broadcast_channel.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

class DataCacheService;
class EdgeFunctionService;
class ICustomerService;

// What the screens use for customers: the backend customer service with
// single customers and the customer list cached in the shared data cache,
// a customer's buildings and histories, and Turkish messages for failures.
// Every screen makes its own; all share the cache entries.
class CustomerService : public IUserSettingsCustomers, public virtual TaskOwner {
public:
    static constexpr std::chrono::seconds kListLifetime{300};
    static constexpr std::chrono::seconds kEntryLifetime{600};

    CustomerService(ICustomerService& customers, EdgeFunctionService& functions, DataCacheService& cache);

    OwnedTask<QList<Customer>> getCustomers();
    OwnedTask<QList<Customer>> getActiveCustomers();
    OwnedTask<Customer> getCustomer(QString customerId) override;
    OwnedTask<QList<Building>> getCustomerBuildings(QString customerId);
    // The buildings of many customers in one request, by customer id, each
    // list also kept as getCustomerBuildings keeps it; none when the backend
    // answers without them (then ask getCustomerBuildings one by one).
    OwnedTask<std::optional<QHash<QString, QList<Building>>>> getBuildingsOfCustomers(QStringList customerIds);
    OwnedTask<QList<Issue>> getCustomerIssueHistory(QString customerId);
    OwnedTask<QList<Maintenance>> getCustomerMaintenanceHistory(QString customerId);
    // The building's manager, or none (also when the lookup fails).
    OwnedTask<std::optional<Customer>> getCustomerByBuildingId(QString buildingId);

    OwnedTask<QString> createCustomer(Customer customer);
    OwnedTask<void> updateCustomer(Customer customer) override;
    OwnedTask<void> updateCustomerFields(QString customerId, Customer::Changes changes) override;
    OwnedTask<void> deactivateCustomer(QString customerId);
    OwnedTask<void> transferBuilding(QString buildingId, QString fromCustomerId, QString toCustomerId);
    // The number of the building's contracts handed from the giving to the receiving customer.
    OwnedTask<int> transferContracts(QString buildingId, QString fromCustomerId, QString toCustomerId);
    OwnedTask<QJsonObject> transferCustomerData(QString fromCustomerId, QString toCustomerId);
    OwnedTask<void> clearBuildingIdsForCustomer(QString customerId);

    // The building handed to another building manager in one backend step
    // (move, contracts, change log, the customers' activity): the reply with
    // `newCustomer` {wasActive, buildingCount, activated} and `oldCustomer`
    // {remainingBuildings, deactivated}. A refusal changes nothing and fails
    // with "Bina aktarılırken bir hata oluştu".
    OwnedTask<QJsonObject> reassignBuildingManager(QString buildingId, QString fromCustomerId, QString toCustomerId,
                                                     QString reason);

    void clearCustomerCache(const QString& customerId) override;
    void clearAllCustomerCache();
    BroadcastChannel<QList<Customer>>& customerStream();

    // The manager object of the building-operations reply as a customer.
    static Customer customerOfManager(const QJsonObject& manager);

private:
    template <typename T>
    // refusalFails: a reply reporting an error is a failure, not an empty list.
    OwnedTask<QList<T>> historyRead(QString customerId, QString keyPrefix, QString action, QString listKey,
                                      QString failureLog, QString failureMessage, bool refusalFails = false);

    ICustomerService& m_customers;
    EdgeFunctionService& m_functions;
    DataCacheService& m_cache;
};
