#pragma once

#include "services/core/live_table_list.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"

#include <QJsonObject>

#include <chrono>
#include <memory>

class BackendClient;
class DataCacheService;
class SessionManagerService;

// Customers through the edge function customer-operations, with direct
// writes of profiles where the program writes them itself, and the live list
// of customers from the "public:profiles" channel.
class SupabaseCustomerService : public ICustomerService {
public:
    static constexpr const char* kFunction = "customer-operations";
    static constexpr const char* kChannelName = "public:profiles";
    static constexpr const char* kRegistrationName = "customers_profiles";
    static constexpr std::chrono::seconds kListLifetime{900};
    static const QString kSessionExpired;

    // functions: the registry's edge-function client (the list reads use one
    // of the service's own). Without realtime channels no channel is opened;
    // without a session manager an expired session only fails.
    SupabaseCustomerService(BackendClient& client, EdgeFunctionService& functions, DataCacheService& cache,
                            IRealtimeChangeChannels* realtime = nullptr, IRealtimeChannelSupervisor* supervisor = nullptr,
                            SessionManagerService* sessions = nullptr);
    ~SupabaseCustomerService() override;

    QCoro::Task<QList<Customer>> getCustomers() override;
    QCoro::Task<QList<Customer>> getActiveCustomers() override;
    QCoro::Task<Customer> getCustomer(QString customerId) override;
    BroadcastChannel<QList<Customer>>& customerStream() override { return m_live.stream(); }

    QCoro::Task<QString> createCustomer(Customer customer) override;
    QCoro::Task<void> updateCustomer(Customer customer) override;
    QCoro::Task<void> updateCustomerFields(QString customerId, Customer::Changes changes) override;
    QCoro::Task<void> deactivateCustomer(QString customerId) override;
    QCoro::Task<void> clearBuildingIdsForCustomer(QString customerId) override;
    QCoro::Task<void> transferBuilding(QString buildingId, QString fromCustomerId, QString toCustomerId) override;
    QCoro::Task<int> transferContracts(QString buildingId, QString fromCustomerId, QString toCustomerId) override;
    QCoro::Task<QJsonObject> transferCustomerData(QString fromCustomerId, QString toCustomerId) override;

    // The service's own readings of a profile (snake_case keys, with its
    // buildings) and of a building of a customer. Neither fails: a malformed
    // row gives the placeholder ("Unknown Customer" keeping the row's id).
    static Customer mapToCustomer(const QJsonObject& profile);
    static Building mapToBuilding(const QJsonObject& row);
    // The creation data and the profile object of an update.
    static QJsonObject creationData(const Customer& customer);
    static QJsonObject profileData(const Customer& customer);
    // The profile columns of the fields the changes set.
    static QJsonObject profileData(const Customer::Changes& changes);

private:
    QCoro::Task<QList<Customer>> readList(QString cacheKey, QString action, QString failurePrefix);
    QCoro::Task<std::optional<QJsonObject>> profileRow(QString customerId);
    // The profile change through the action: true when it was made, false
    // when the action got no answer (the caller writes the table); a
    // refusal throws.
    QCoro::Task<bool> profileActionAnswered(QJsonObject data);
    // A direct write of one profile; a write the row rules refuse changes no
    // row and fails like any other.
    // readAt: the version the values were made from; a row changed since is
    // not written and the save is refused as the action refuses it.
    QCoro::Task<void> writeProfile(QString customerId, QJsonObject values, QString what, QDateTime readAt = {});

    BackendClient& m_client;
    EdgeFunctionService& m_functions;
    EdgeFunctionService m_listFunctions;
    DataCacheService& m_cache;
    SessionManagerService* m_sessions;
    LiveTableList<Customer> m_live;
};
