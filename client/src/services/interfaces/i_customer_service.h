#pragma once

#include "models/customer.h"
#include "services/core/base_service.h"
#include "utils/broadcast_channel.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

// Customers (building managers' accounts) in the backend.
class ICustomerService : public BaseService {
public:
    virtual QCoro::Task<QList<Customer>> getCustomers() = 0;
    virtual QCoro::Task<QList<Customer>> getActiveCustomers() = 0;
    // One customer with their buildings.
    virtual QCoro::Task<Customer> getCustomer(QString customerId) = 0;
    // Complete customer lists, one after each change of the profiles table.
    virtual BroadcastChannel<QList<Customer>>& customerStream() = 0;

    // The new customer's id.
    virtual QCoro::Task<QString> createCustomer(Customer customer) = 0;
    virtual QCoro::Task<void> updateCustomer(Customer customer) = 0;
    // Only the fields the changes set, whatever else the profile holds now:
    // a change another program saved meanwhile stays.
    virtual QCoro::Task<void> updateCustomerFields(QString customerId, Customer::Changes changes) = 0;
    virtual QCoro::Task<void> deactivateCustomer(QString customerId) = 0;
    virtual QCoro::Task<void> clearBuildingIdsForCustomer(QString customerId) = 0;
    // Nothing happens when both customers are the same.
    virtual QCoro::Task<void> transferBuilding(QString buildingId, QString fromCustomerId, QString toCustomerId) = 0;
    // Hands the building's contracts of the giving customer to the receiving
    // one (after or before the building itself moves); the number moved.
    // Nothing happens when both customers are the same.
    virtual QCoro::Task<int> transferContracts(QString buildingId, QString fromCustomerId, QString toCustomerId) = 0;
    // Every building of the giving customer with its contracts to the
    // receiving one, and the giving one deactivated, in one transaction; the
    // backend's summary (transferredBuildings, oldCustomerName, newCustomerName).
    virtual QCoro::Task<QJsonObject> transferCustomerData(QString fromCustomerId, QString toCustomerId) = 0;
};
