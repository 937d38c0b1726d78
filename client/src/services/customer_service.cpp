/*
 * Puts a shared cache and user-facing Turkish failure texts between the callers and two backends:
 * m_customers for plain customer records and m_functions for named edge functions. The full
 * customer list and single customers are looked up in the cache before a backend is asked, while
 * the building, issue and maintenance reads go to the backend on each call and then store what
 * they got. Changes await the backend first; the cached entries they touch are dropped or
 * rewritten after that, and several changes also announce which kinds of record moved. Cache
 * entries are found by key text alone, so a reader and the code that drops its entry must build
 * exactly the same string.
 */
#include "services/customer_service.h"

#include "services/cache/data_cache_service.h"
#include "services/cache/record_changes.h"
#include "services/edge_function_service.h"
#include "services/facade_failure.h"
#include "services/interfaces/i_customer_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/logger.h"

#include <QJsonArray>

namespace customer_facade {

// The prefix takes the customer id at its end: id "42" gives "customer_42". The other two are
// whole keys, used as they stand.
const QString kAllCustomers = QStringLiteral("all_customers");
const QString kCustomer = QStringLiteral("customer_");
const QString kCustomerCount = QStringLiteral("customer_count");

// Reads of a record from an element of a reply list.
template <typename T>
T recordOf(const QJsonObject& row)
{
    // T needs a static fromJson that takes a QJsonObject; Building, Issue and Maintenance are the
    // types that come through here.
    return T::fromJson(row);
}

} // namespace customer_facade

// Keeps references and owns none of the three, so they have to outlive this object and the tasks
// it has running.
CustomerService::CustomerService(ICustomerService& customers, EdgeFunctionService& functions, DataCacheService& cache)
    : m_customers(customers), m_functions(functions), m_cache(cache)
{
}

OwnedTask<QList<Customer>> CustomerService::getCustomers()
{
    // The test asks whether an entry exists, not whether the list has elements, so a cached empty
    // list is a hit as well.
    if (const auto cached = m_cache.get<QList<Customer>>(customer_facade::kAllCustomers))
        co_return *cached;
    const QList<Customer> customers =
        co_await withFailureMessage(m_customers.getCustomers(), QStringLiteral("Müşteriler getirilirken hata"),
                                    QStringLiteral("Müşteriler getirilirken bir hata oluştu"));
    // Reached after a read that did not throw, so a failure is never stored as an empty list. The
    // list gets 300 seconds, half the 600 a single customer gets.
    m_cache.set(customer_facade::kAllCustomers, customers, kListLifetime);
    co_return customers;
}

// Goes to the backend service on each call: it neither looks in the cache nor fills it, so
// getCustomers and this one can differ for as long as the cached list lives.
OwnedTask<QList<Customer>> CustomerService::getActiveCustomers()
{
    co_return co_await withFailureMessage(m_customers.getActiveCustomers(),
                                          QStringLiteral("Aktif müşteriler getirilirken hata"),
                                          QStringLiteral("Aktif müşteriler getirilirken bir hata oluştu"));
}

// The id comes by value because a coroutine outlives the call expression that started it; a
// reference could dangle once the first co_await suspends.
OwnedTask<Customer> CustomerService::getCustomer(QString customerId)
{
    const QString key = customer_facade::kCustomer + customerId;
    if (const auto cached = m_cache.get<Customer>(key))
        co_return *cached;
    const Customer customer =
        co_await withFailureMessage(m_customers.getCustomer(customerId),
                                    QStringLiteral("CustomerService - Error getting customer"),
                                    QStringLiteral("Müşteri getirilirken bir hata oluştu"));
    // Uses the key computed before the await, the same one that the changes below drop or
    // overwrite.
    m_cache.set(key, customer, kEntryLifetime);
    co_return customer;
}

// Shared body of the three per-customer list reads. It sends the action with the customer id,
// picks the array under listKey out of the reply and turns each element into a T. Being a template
// defined in this source file, it can be instantiated by the methods here but not from another
// source file.
template <typename T>
OwnedTask<QList<T>> CustomerService::historyRead(QString customerId, QString keyPrefix, QString action,
                                                   QString listKey, QString failureLog, QString failureMessage,
                                                   bool refusalFails)
{
    const QString key = keyPrefix + customerId;
    // The old entry goes before the request is made, so the cache never answers this read, and a
    // call that fails or is refused does not leave the former list behind.
    m_cache.remove(key);
    try {
        const QJsonObject body = EdgeReply::body(action, {{"customerId", customerId}});
        const QJsonObject reply = co_await m_functions.callFunction(QStringLiteral("customer-operations"), body);
        // The presence of the key decides, not its value: a reply with "error": null takes this
        // branch too, and "null" is then the fallback text for the log.
        if (reply.contains("error")) {
            Logger::error(QStringLiteral("CustomerService - Error from Edge Function: ") +
                          EdgeReply::errorText(reply, QStringLiteral("null")));
            // With refusalFails the caller gets an exception and can tell a refusal from a
            // customer without records. Otherwise the refusal is logged and looks like an empty
            // list, though nothing is cached for it.
            if (refusalFails)
                throw MessageError(failureMessage);
            co_return QList<T>();
        }
        // A reply without an error entry that still does not count as a success ends in an empty,
        // uncached list, whatever refusalFails says.
        if (!EdgeReply::succeeded(reply)) {
            Logger::error(QStringLiteral("CustomerService - Invalid response from Edge Function"));
            co_return QList<T>();
        }
        const QJsonValue list = reply.value(listKey);
        // A missing or null list is accepted, since toArray() then gives an empty array and the
        // customer is cached with no records. A value of another type, such as a string, would
        // also turn into an empty array, so it has to be caught here before it passes for "no
        // records".
        if (!list.isUndefined() && !list.isNull() && !list.isArray())
            throw AppException(listKey + QStringLiteral(" is not a list"));
        QList<T> records;
        for (const QJsonValue& item : list.toArray()) {
            // One malformed element fails the whole read. The records gathered so far are
            // discarded, because the cache is written after the loop.
            if (!item.isObject())
                throw AppException(QStringLiteral("An element of %1 is not an object").arg(listKey));
            records.append(customer_facade::recordOf<T>(item.toObject()));
        }
        m_cache.set(key, records, kEntryLifetime);
        co_return records;
    } catch (const std::exception& e) {
        // The detail goes to the log and the caller sees failureMessage alone, whether the
        // request, the parsing or one of the checks above failed.
        Logger::error(failureLog, e);
        throw MessageError(failureMessage);
    }
}

// The prefix given here is also spelled out in getBuildingsOfCustomers, which fills the same
// entries, and in reassignBuildingManager, which drops them. Change all three together.
OwnedTask<QList<Building>> CustomerService::getCustomerBuildings(QString customerId)
{
    co_return co_await historyRead<Building>(customerId, QStringLiteral("customer_buildings_"),
                                             QStringLiteral("getCustomerBuildings"), QStringLiteral("buildings"),
                                             QStringLiteral("CustomerService - Error getting customer buildings"),
                                             QStringLiteral("Müşteri binaları getirilirken bir hata oluştu"));
}

OwnedTask<std::optional<QHash<QString, QList<Building>>>>
CustomerService::getBuildingsOfCustomers(QStringList customerIds)
{
    using ByCustomer = QHash<QString, QList<Building>>;
    try {
        const QJsonObject body = EdgeReply::body(QStringLiteral("getCustomerBuildings"),
                                                 {{"customerIds", QJsonArray::fromStringList(customerIds)}});
        const QJsonObject reply = co_await m_functions.callFunction(QStringLiteral("customer-operations"), body);
        const QJsonValue lists = reply.value(QStringLiteral("buildingsByCustomer"));
        // Three kinds of answer lead to "none": an error entry, no success, or no object under
        // buildingsByCustomer. An empty object is a valid answer and gives an empty hash instead,
        // so callers must keep the two apart.
        if (reply.contains("error") || !EdgeReply::succeeded(reply) || !lists.isObject())
            co_return std::nullopt;
        ByCustomer result;
        const QJsonObject byId = lists.toObject();
        for (auto it = byId.begin(); it != byId.end(); ++it) {
            // Stricter than the single read: a null in place of a customer's list is an error
            // here, not an empty list.
            if (!it.value().isArray())
                throw AppException(QStringLiteral("buildingsByCustomer holds a value that is not a list"));
            QList<Building> buildings;
            for (const QJsonValue& item : it.value().toArray()) {
                if (!item.isObject())
                    throw AppException(QStringLiteral("An element of buildings is not an object"));
                buildings.append(Building::fromJson(item.toObject()));
            }
            // The key of the reply object is the customer id, so "42": [...] is stored as
            // "customer_buildings_42". Customers absent from the reply get neither a cache entry
            // nor a place in the result.
            m_cache.set(QStringLiteral("customer_buildings_") + it.key(), buildings, kEntryLifetime);
            result.insert(it.key(), buildings);
        }
        co_return result;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("CustomerService - Error getting customer buildings"), e);
        throw MessageError(QStringLiteral("Müşteri binaları getirilirken bir hata oluştu"));
    }
}

OwnedTask<QList<Issue>> CustomerService::getCustomerIssueHistory(QString customerId)
{
    // The closing true is refusalFails: a reply with an error entry throws here, while the
    // building and maintenance reads return an empty list for it.
    co_return co_await historyRead<Issue>(customerId, QStringLiteral("customer_issues_"),
                                          QStringLiteral("getCustomerIssueHistory"), QStringLiteral("issues"),
                                          QStringLiteral("CustomerService - Error getting issue history"),
                                          QStringLiteral("Müşteri arıza geçmişi getirilirken bir hata oluştu"), true);
}

OwnedTask<QList<Maintenance>> CustomerService::getCustomerMaintenanceHistory(QString customerId)
{
    co_return co_await historyRead<Maintenance>(
        customerId, QStringLiteral("customer_maintenance_"), QStringLiteral("getCustomerMaintenanceHistory"),
        QStringLiteral("maintenances"), QStringLiteral("CustomerService - Error getting maintenance history"),
        QStringLiteral("Müşteri bakım geçmişi getirilirken bir hata oluştu"));
}

Customer CustomerService::customerOfManager(const QJsonObject& manager)
{
    // The manager object carries contact data alone, so the remaining fields are filled in:
    // active, with the title of a site manager, and both time stamps set from a single clock
    // reading. They tell when the object was built, not when the customer was registered.
    Customer c;
    c.id = Json::textOr(manager, "id", QString());
    c.customerCode = Json::textOr(manager, "customerCode", QString());
    c.email = Json::textOr(manager, "email", QString());
    c.phone = Json::textOr(manager, "phone", QString());
    c.identityNumber = Json::textOr(manager, "identityNumber", QString());
    c.fullName = Json::textOr(manager, "name", QStringLiteral("Unknown"));
    c.isActive = true;
    c.createdAt = c.updatedAt = FirmTime::now();
    c.status = QStringLiteral("active");
    c.title = QStringLiteral("Site Yöneticisi");
    return c;
}

OwnedTask<std::optional<Customer>> CustomerService::getCustomerByBuildingId(QString buildingId)
{
    try {
        const QJsonObject body = EdgeReply::body(QStringLiteral("getBuildingManager"), {{"buildingId", buildingId}});
        const QJsonObject reply = co_await m_functions.callFunction(QStringLiteral("building-operations"), body);
        // No manager entry is an ordinary "none" and is not logged. A manager that is present but
        // null gets past this test, fails the object check below and ends as a logged "none".
        if (!EdgeReply::succeeded(reply) || !reply.contains("manager"))
            co_return std::nullopt;
        const QJsonValue manager = reply.value("manager");
        if (!manager.isObject())
            throw AppException(QStringLiteral("manager is not an object"));
        // An explicit false alone means that there is no manager. If hasManager is missing,
        // value() gives undefined, which differs from false, and the object is read as a manager.
        if (manager.toObject().value("hasManager") == QJsonValue(false))
            co_return std::nullopt;
        co_return customerOfManager(manager.toObject());
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("CustomerService - Error getting customer by building ID"), e);
        // The failure ends here, so a caller cannot tell a failed lookup from a building without a
        // manager except by the log.
        co_return std::nullopt;
    }
}

OwnedTask<QString> CustomerService::createCustomer(Customer customer)
{
    // Declared outside the try block because the steps after it need the new id; they run once the
    // backend has accepted the customer.
    QString id;
    try {
        id = co_await m_customers.createCustomer(customer);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("CustomerService - Error creating customer"), e);
        // the cause goes along: the form tells a taken e-mail address by it
        throw MessageError(QStringLiteral("Müşteri oluşturulurken bir hata oluştu: ") + Logger::errorText(e));
    }
    RecordChanges::announce(RecordChanges::customers);
    // The caller's record has no backend id yet, so a copy with the new id is cached. For id "42",
    // getCustomer("42") can then answer from "customer_42" without a request.
    Customer::Changes withId;
    withId.id = id;
    m_cache.set(customer_facade::kCustomer + id, customer.copyWith(withId), kEntryLifetime);
    // The list and the count were taken before this customer existed; dropping them makes the next
    // getCustomers fetch a list that includes it.
    m_cache.remove(customer_facade::kAllCustomers);
    m_cache.remove(customer_facade::kCustomerCount);
    co_return id;
}

OwnedTask<void> CustomerService::updateCustomer(Customer customer)
{
    co_await withFailureMessage(m_customers.updateCustomer(customer),
                                QStringLiteral("CustomerService - Error updating customer"),
                                QStringLiteral("Müşteri güncellenirken bir hata oluştu"));
    // The full record is at hand, so the entry is overwritten with it rather than dropped. An
    // exception from the await above skips this and leaves the old entry in place.
    m_cache.set(customer_facade::kCustomer + customer.id, customer, kEntryLifetime);
    m_cache.remove(customer_facade::kAllCustomers);
}

OwnedTask<void> CustomerService::updateCustomerFields(QString customerId, Customer::Changes changes)
{
    co_await withFailureMessage(m_customers.updateCustomerFields(customerId, changes),
                                QStringLiteral("CustomerService - Error updating customer"),
                                QStringLiteral("Müşteri güncellenirken bir hata oluştu"));
    // Only the changed fields are known here, not the whole record, so the entry is dropped and
    // the next getCustomer reads it anew.
    m_cache.remove(customer_facade::kCustomer + customerId);
    m_cache.remove(customer_facade::kAllCustomers);
}

OwnedTask<void> CustomerService::deactivateCustomer(QString customerId)
{
    co_await withFailureMessage(m_customers.deactivateCustomer(customerId),
                                QStringLiteral("CustomerService - Error deactivating customer"),
                                QStringLiteral("Müşteri devre dışı bırakılırken bir hata oluştu"));
    // Just the id is at hand, so there is no record to write back; the single entry and the list
    // both go.
    m_cache.remove(customer_facade::kCustomer + customerId);
    m_cache.remove(customer_facade::kAllCustomers);
}

OwnedTask<void> CustomerService::transferBuilding(QString buildingId, QString fromCustomerId, QString toCustomerId)
{
    co_await withFailureMessage(m_customers.transferBuilding(buildingId, fromCustomerId, toCustomerId),
                                QStringLiteral("CustomerService - Error transferring building"),
                                QStringLiteral("Bina aktarılırken bir hata oluştu"));
    // A transfer touches the giving and the receiving customer, so both single entries are
    // dropped.
    m_cache.remove(customer_facade::kCustomer + fromCustomerId);
    m_cache.remove(customer_facade::kCustomer + toCustomerId);
    // The kinds are combined with | into one announcement, made after the cached customers are
    // gone so that a listener reading them again does not get the old ones.
    RecordChanges::announce(RecordChanges::customers | RecordChanges::buildings);
}

OwnedTask<int> CustomerService::transferContracts(QString buildingId, QString fromCustomerId, QString toCustomerId)
{
    const int moved = co_await withFailureMessage(m_customers.transferContracts(buildingId, fromCustomerId, toCustomerId),
                                                  QStringLiteral("CustomerService - Error transferring contracts"),
                                                  QStringLiteral("Sözleşmeler aktarılırken bir hata oluştu"));
    RecordChanges::announce(RecordChanges::contracts | RecordChanges::customers);
    co_return moved;
}

OwnedTask<QJsonObject> CustomerService::transferCustomerData(QString fromCustomerId, QString toCustomerId)
{
    const QJsonObject result = co_await withFailureMessage(m_customers.transferCustomerData(fromCustomerId, toCustomerId),
                                                           QStringLiteral("CustomerService - Error transferring customer"),
                                                           QStringLiteral("Transfer işlemi başarısız oldu"));
    // Drops the entries of customers in general, not just of these two, and does so before the
    // announcement that may set off new reads.
    clearAllCustomerCache();
    RecordChanges::announce(RecordChanges::customers | RecordChanges::buildings | RecordChanges::contracts);
    co_return result;
}

OwnedTask<QJsonObject> CustomerService::reassignBuildingManager(QString buildingId, QString fromCustomerId,
                                                                  QString toCustomerId, QString reason)
{
    const QJsonObject body = EdgeReply::body(QStringLiteral("reassignBuildingManager"),
                                             {{"buildingId", buildingId},
                                              {"oldCustomerId", fromCustomerId},
                                              {"newCustomerId", toCustomerId},
                                              {"transferReason", reason}});
    const QJsonObject reply = co_await m_functions.callFunction(QStringLiteral("customer-operations"), body);
    if (!EdgeReply::succeeded(reply)) {
        Logger::error(QStringLiteral("CustomerService - Error transferring building"),
                      EdgeReply::errorText(reply, EdgeReply::kUnsuccessful));
        const QString message = QStringLiteral("Bina aktarılırken bir hata oluştu");
        try {
            // Called for the exception it throws: its type sorts the unsuccessful reply into a
            // refusal or some other failure. Handlers are tried in order, so the one for
            // RefusalError has to stay ahead of the general one to keep the refusal's own words.
            EdgeReply::throwWrappedFailure(reply, {});
        } catch (const RefusalError& refusal) {
            // a refusal without words of its own is the sentence alone, not the English stand-in
            if (refusal.words() == EdgeReply::kUnsuccessful)
                throw RefusalError(message);
            throw RefusalError(facadeMessage(message, refusal));
        } catch (const std::exception&) {
            throw AppException(message);
        }
    }
    clearCustomerCache(fromCustomerId);
    clearCustomerCache(toCustomerId);
    // clearCustomerCache does not touch the building lists, and the move alters them for both
    // customers, so they are dropped separately.
    m_cache.remove(QStringLiteral("customer_buildings_") + fromCustomerId);
    m_cache.remove(QStringLiteral("customer_buildings_") + toCustomerId);
    RecordChanges::announce(RecordChanges::customers | RecordChanges::buildings);
    co_return reply;
}

OwnedTask<void> CustomerService::clearBuildingIdsForCustomer(QString customerId)
{
    co_await withFailureMessage(m_customers.clearBuildingIdsForCustomer(customerId),
                                QStringLiteral("CustomerService - Error clearing building IDs for customer"),
                                QStringLiteral("Müşterinin bina listesi temizlenirken bir hata oluştu"));
    // Without this, getCustomer could go on serving the record cached before the building ids were
    // cleared.
    m_cache.remove(customer_facade::kCustomer + customerId);
}

// Covers the record, the elevator entry and the full list, which contains this customer too.
// Building, issue and maintenance entries are left to the caller.
void CustomerService::clearCustomerCache(const QString& customerId)
{
    m_cache.remove(customer_facade::kCustomer + customerId);
    m_cache.remove(QStringLiteral("customer_elevators_") + customerId);
    m_cache.remove(customer_facade::kAllCustomers);
}

void CustomerService::clearAllCustomerCache()
{
    // Needs its own removal: "all_customers" does not contain the text "customer_", so the pattern
    // below cannot match it.
    m_cache.remove(customer_facade::kAllCustomers);
    m_cache.clearCacheByPattern(customer_facade::kCustomer);
    m_cache.clearCacheByPattern(QStringLiteral("customer_elevators_"));
    m_cache.remove(customer_facade::kCustomerCount);
}

// Hands out the backend service's own channel by reference, so it is valid for as long as that
// service lives.
BroadcastChannel<QList<Customer>>& CustomerService::customerStream()
{
    return m_customers.customerStream();
}
