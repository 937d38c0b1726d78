/*
 * Reads customers through an edge function and changes them through that function, through direct
 * writes of `profiles` or through database procedures. Both list reads share one path: the cache
 * first, then the function on a client of its own, then the parsed list goes into the cache.
 * Reading one customer and updating a profile have a second way through the table, but only when
 * the function gave no answer; a refusal ends the operation. The direct writes meet in one helper
 * that asks for the changed rows back, since an update that matches no row raises no error by
 * itself.
 */
#include "services/supabase/supabase_customer_service.h"

#include "services/cache/data_cache_service.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/core/refusal_error.h"
#include "services/edge_function_service.h"
#include "services/saved_version.h"
#include "services/session_manager_service.h"
#include "services/supabase/building_rows.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"
#include "utils/row_reading.h"

#include <QJsonArray>

namespace customer_rows {

// The cache keys of the two lists. `getActiveCustomers` writes the second one itself when it
// filters the full list.
const QString kAllCustomers = QStringLiteral("all_customers");
const QString kActiveCustomers = QStringLiteral("active_customers");
// The title of profiles put together here instead of read from a row.
const QString kManagerTitle = QStringLiteral("Site Yöneticisi");

// The time on the `FirmTime` clock, for `updated_at` in direct writes and for both timestamps of
// made-up profiles.
QString nowLocalIso()
{
    return DateTimeUtils::toIso(FirmTime::now());
}

// The keys of a row that one reading looks at, the others left out.
QJsonObject keysOf(const QJsonObject& row, std::initializer_list<const char*> keys)
{
    // A key the row holds as null is copied as null, and a missing key stays missing, so the
    // reader can still tell the two apart.
    QJsonObject out;
    for (const char* key : keys)
        if (row.contains(QLatin1String(key)))
            out.insert(QLatin1String(key), row.value(QLatin1String(key)));
    return out;
}

// A profile made from the manager object of a building of the reply.
QJsonObject profileFromManager(const QJsonObject& manager)
{
    // One instant serves both timestamps. They are the moment of this call, not the version stored
    // in the table, because the manager object is not asked for any. The active state and the
    // notification choices are fixed defaults too, and the two camelCase keys are renamed to the
    // column names that `readCustomer` looks for.
    const QString now = nowLocalIso();
    return {{"id", manager.value("id")},
            {"name", manager.value("name")},
            {"email", manager.value("email")},
            {"phone", manager.value("phone")},
            {"identity_number", manager.value("identityNumber")},
            {"customer_code", manager.value("customerCode")},
            {"is_active", true},
            {"status", "active"},
            {"title", kManagerTitle},
            {"created_at", now},
            {"updated_at", now},
            {"sms_notification", false},
            {"email_notification", true}};
}

// The last resort of `getCustomer`, when neither the reply nor the table gave a profile. It keeps
// the requested id, so the result still belongs to the customer asked for.
QJsonObject placeholderProfile(const QString& customerId)
{
    const QString now = nowLocalIso();
    return {{"id", customerId},      {"name", "Unknown Customer"}, {"email", ""},
            {"phone", ""},           {"identity_number", ""},      {"customer_code", ""},
            {"is_active", true},     {"status", "active"},         {"title", kManagerTitle},
            {"created_at", now},     {"updated_at", now}};
}

} // namespace customer_rows

// `readList` and `getActiveCustomers` recognise an expired session by the opening words of this
// text, so a new wording here must be carried over to their checks.
const QString SupabaseCustomerService::kSessionExpired = QStringLiteral("Oturum süresi doldu. Lütfen tekrar giriş yapın.");

// The function given to `m_live` captures `this` and reads through `getCustomers`, so the live
// list goes through the cache as well. `m_live` is the last member declared and therefore
// destroyed first, while the members that `getCustomers` uses still exist.
SupabaseCustomerService::SupabaseCustomerService(BackendClient& client, EdgeFunctionService& functions,
                                                 DataCacheService& cache, IRealtimeChangeChannels* realtime,
                                                 IRealtimeChannelSupervisor* supervisor, SessionManagerService* sessions)
    : m_client(client), m_functions(functions), m_listFunctions(client), m_cache(cache), m_sessions(sessions),
      m_live(realtime, supervisor, QString::fromLatin1(kChannelName), QStringLiteral("profiles"),
             QString::fromLatin1(kRegistrationName), [this] { return getCustomers(); })
{
}

SupabaseCustomerService::~SupabaseCustomerService() = default;

// Rows -------------------------------------------------------------------------

namespace customer_rows {

// Narrows the row to the listed keys before the shared reader sees it; a field left off the list
// is treated as absent even when the row holds it. The tax fields are let through in both
// spellings.
Building readBuilding(const QJsonObject& row)
{
    // no activity, status, manager, technician, coordinates or geocoding are read here
    Building b = BuildingRows::readBuilding(customer_rows::keysOf(
        row, {"id", "name", "address", "district", "province", "number_of_floors", "number_of_blocks", "type",
              "elevator_ids", "primary_technician_id", "created_at", "updated_at", "maintenance_number", "taxNumber",
              "tax_number", "taxOffice", "tax_office"}));
    // An absent or empty maintenance number is shown as "0000".
    if (b.maintenanceNumber.isEmpty())
        b.maintenanceNumber = QStringLiteral("0000");
    return b;
}

// Reads the plain columns with the shared reader and the buildings here, one at a time, which is
// why `buildings` is not among the keys passed on.
Customer readCustomer(const QJsonObject& profile)
{
    Customer c = BuildingRows::readCustomer(customer_rows::keysOf(
        profile, {"id", "customer_code", "building_name", "name", "email", "phone", "identity_number", "company_name",
                  "sms_notification", "email_notification", "is_active", "is_company", "status", "title",
                  "created_at", "updated_at"}));
    // A missing or null list means no buildings and is not reported as a wrong kind.
    const QJsonValue buildings = profile.value("buildings");
    if (!buildings.isUndefined() && !buildings.isNull()) {
        if (!buildings.isArray())
            Json::wrongKind("buildings", "a list", buildings);
        // `toArray()` of a value that is not a list is empty, so such a value adds no building.
        for (const QJsonValue& building : buildings.toArray()) {
            if (!building.isObject()) {
                Json::wrongKind("buildings", "a list of maps", building);
                continue;
            }
            // A malformed building becomes a placeholder in the list instead of costing the whole
            // customer.
            c.buildings.append(SupabaseCustomerService::mapToBuilding(building.toObject()));
        }
    }
    return c;
}

} // namespace customer_rows

// `RowReading::read` gives an empty optional for a row that could not be read, and the placeholder
// takes its place.
Building SupabaseCustomerService::mapToBuilding(const QJsonObject& row)
{
    return RowReading::read(row, &customer_rows::readBuilding, QStringLiteral("Building"))
        .value_or(BuildingRows::placeholderBuilding());
}

Customer SupabaseCustomerService::mapToCustomer(const QJsonObject& profile)
{
    if (std::optional<Customer> c = RowReading::read(profile, &customer_rows::readCustomer, QStringLiteral("Customer")))
        return *c;
    // The id is read from the raw profile once more, because the failed reading left no customer
    // to take it from.
    Customer fallback = BuildingRows::placeholderCustomer();
    fallback.id = Json::text(profile.value("id"), QString());
    return fallback;
}

// The camelCase data of the `createOrUpdateCustomer` action, unlike the column names of
// `profileData`. The id, the active flag and the buildings are not sent.
QJsonObject SupabaseCustomerService::creationData(const Customer& c)
{
    return {{"email", c.email},
            {"fullName", c.fullName},
            {"phone", c.phone},
            {"identityNumber", c.identityNumber},
            {"customerCode", c.customerCode},
            {"buildingName", c.buildingName},
            {"companyName", c.companyName},
            {"isCompany", c.isCompany},
            {"smsNotification", c.smsNotification},
            {"emailNotification", c.emailNotification},
            {"status", c.status},
            {"title", c.title}};
}

// The keys serve twice: as `profileData` of the `updateProfile` action and as columns of a direct
// write. A key added here must therefore be a column of `profiles`. The role is left out, so a
// save does not touch it.
QJsonObject SupabaseCustomerService::profileData(const Customer& c)
{
    return {{"name", c.fullName},
            {"email", c.email},
            {"phone", c.phone},
            {"identity_number", c.identityNumber},
            {"is_active", c.isActive},
            {"is_company", c.isCompany},
            {"customer_code", c.customerCode},
            {"building_name", c.buildingName},
            {"company_name", c.companyName},
            {"sms_notification", c.smsNotification},
            {"email_notification", c.emailNotification},
            {"status", c.status},
            {"title", c.title}};
}

QJsonObject SupabaseCustomerService::profileData(const Customer::Changes& c)
{
    QJsonObject columns;
    // Tests whether the field is set, not what it holds: a phone set to "" and an active flag set
    // to false are both written, while an unset field leaves its column alone.
    const auto put = [&columns](const char* column, const auto& value) {
        if (value)
            columns.insert(QLatin1String(column), *value);
    };
    put("name", c.fullName);
    put("email", c.email);
    put("phone", c.phone);
    put("identity_number", c.identityNumber);
    put("is_active", c.isActive);
    put("is_company", c.isCompany);
    put("company_name", c.companyName);
    put("sms_notification", c.smsNotification);
    put("email_notification", c.emailNotification);
    put("status", c.status);
    put("title", c.title);
    return columns;
}

// Reads ------------------------------------------------------------------------

QCoro::Task<QList<Customer>> SupabaseCustomerService::readList(QString cacheKey, QString action, QString failurePrefix)
{
    // A cached list is returned without a call; lists are stored with a lifetime of 900 seconds, a
    // quarter of an hour.
    if (const std::optional<QList<Customer>> cached = m_cache.get<QList<Customer>>(cacheKey))
        co_return *cached;
    try {
        const QJsonObject body = EdgeReply::body(action, {});
        // Taken before the call, because the session's token can change while the call is awaited.
        // `handleAuthError` gets the token this request started with.
        const QString sentWith = m_sessions ? m_sessions->currentAccessToken() : QString();
        const QJsonObject reply = co_await m_listFunctions.callFunction(QString::fromLatin1(kFunction), body);
        // Looked at before `error`, so an expired session leads to the sign-in message even when
        // the reply carries an error as well. Only a real true counts, not the text "true".
        if (reply.value("requiresReauth") == QJsonValue(true)) {
            if (m_sessions)
                co_await m_sessions->handleAuthError(reply, sentWith);
            // Thrown even after `handleAuthError` has finished: the read is not repeated here.
            throw AppException(kSessionExpired);
        }
        if (reply.contains("error")) {
            // only a read that got no answer may go another way
            if (EdgeFunctionService::isNoAnswerResult(reply))
                throw AppException(failurePrefix + EdgeReply::errorText(reply, QStringLiteral("null")));
            EdgeFunctionService::throwRefusal(reply, EdgeReply::kUnsuccessful, failurePrefix);
        }
        // A missing or null list is read as no customers, and that empty result is cached like any
        // other. A value of another kind is an error.
        const QJsonValue list = reply.value("customers");
        if (!list.isUndefined() && !list.isNull() && !list.isArray())
            throw AppException(QStringLiteral("customers is not a list"));
        // an unreadable customer is left out (and logged)
        const QList<Customer> customers = RowReading::readAll(list.toArray(), &Customer::fromJson, QStringLiteral("Customer"));
        // Reached only once the reply has been parsed, so a failed read leaves the cache as it
        // was.
        m_cache.set(cacheKey, customers, kListLifetime);
        co_return customers;
    } catch (const RefusalError&) {
        // Must come before the general handler, which would turn the refusal into a plain
        // `AppException` and hide from callers that the server said no.
        throw;
    } catch (const std::exception& e) {
        // The expired-session message passes without the prefix, so the user reads just the
        // request to sign in again.
        const QString text = Logger::errorText(e);
        if (text.contains(QStringLiteral("Oturum süresi doldu")))
            throw;
        throw AppException(failurePrefix + text);
    }
}

// Also the source of the live list and of the second way in `getActiveCustomers`.
QCoro::Task<QList<Customer>> SupabaseCustomerService::getCustomers()
{
    co_return co_await readList(customer_rows::kAllCustomers, QStringLiteral("getCustomers"),
                                QStringLiteral("Failed to get customers: "));
}

QCoro::Task<QList<Customer>> SupabaseCustomerService::getActiveCustomers()
{
    const QString prefix = QStringLiteral("Failed to get active customers: ");
    try {
        co_return co_await readList(customer_rows::kActiveCustomers, QStringLiteral("getActiveCustomers"), prefix);
    } catch (const RefusalError&) {
        // A refusal is final, so the full list is not tried after it.
        throw;
    } catch (const std::exception& e) {
        // Any other failure ends in this handler, and control goes on to the second try.
        if (Logger::errorText(e).contains(QStringLiteral("Oturum süresi doldu")))
            throw;
    }
    // the function failed: the active ones of the whole list
    try {
        // Both marks must agree: a customer with `isActive` true but the status "inactive" is left
        // out.
        QList<Customer> active;
        for (const Customer& c : co_await getCustomers())
            if (c.isActive && c.status == QLatin1String("active"))
                active.append(c);
        // Stored under the key of the active list, so the next call is answered from the cache
        // without trying the failed action again.
        m_cache.set(customer_rows::kActiveCustomers, active, kListLifetime);
        co_return active;
    } catch (const RefusalError& e) {
        // Built anew as a `RefusalError`, so the type survives the added prefix.
        throw RefusalError(prefix + e.message());
    } catch (const std::exception& e) {
        throw AppException(prefix + Logger::errorText(e));
    }
}

// An empty result means no visible row: a customer that does not exist and one hidden by the row
// rules look the same.
QCoro::Task<std::optional<QJsonObject>> SupabaseCustomerService::profileRow(QString customerId)
{
    co_return co_await m_client.from("profiles").select().eq("id", customerId).maybeSingle();
}

QCoro::Task<Customer> SupabaseCustomerService::getCustomer(QString customerId)
{
    const QJsonObject body = EdgeReply::body(QStringLiteral("getCustomerBuildings"), {{"customerId", customerId}});
    const QJsonObject reply = co_await m_functions.callFunction(QString::fromLatin1(kFunction), body);
    QJsonObject profile;
    QJsonArray buildings;
    // Splits the three outcomes: a refusal throws here, no answer goes to the table, and a success
    // is read from the reply.
    if (!EdgeReply::succeeded(reply) && !EdgeFunctionService::isNoAnswerResult(reply))
        EdgeFunctionService::throwRefusal(reply, EdgeReply::kUnsuccessful);
    if (!EdgeReply::succeeded(reply)) {
        // no answer: the profile row alone, under the row rules
        const std::optional<QJsonObject> row = co_await profileRow(customerId);
        // Without an answer the row is the only source, so its absence is an error. After a
        // successful reply a missing row leads to the placeholder instead.
        if (!row)
            throw AppException(QStringLiteral("Customer profile not found"));
        profile = *row;
    } else {
        buildings = reply.value("buildings").toArray();
        // The profile comes from the first source that has one: the reply's `profile`, the manager
        // of the first building, the table row, then the placeholder. A `profile` that is present
        // but not an object fails instead of moving on to the next source.
        const QJsonValue given = reply.value("profile");
        std::optional<QJsonObject> chosen;
        if (!given.isUndefined() && !given.isNull()) {
            if (!given.isObject())
                throw AppException(QStringLiteral("profile is not an object"));
            chosen = given.toObject();
        } else if (!buildings.isEmpty()) {
            // The manager is used only if its id is the requested one. Asked for "c1" with a first
            // building managed by "c2", the code goes on to the table row of "c1", so another
            // person's data is not shown under this customer.
            const QJsonValue manager = buildings.first().toObject().value("manager");
            if (manager.isObject() && manager.toObject().value("id") == QJsonValue(customerId))
                chosen = customer_rows::profileFromManager(manager.toObject());
        }
        if (!chosen) {
            try {
                // A failure of this read is swallowed, so the buildings already received are still
                // returned, under a placeholder profile.
                chosen = co_await profileRow(customerId);
            } catch (const std::exception&) {
                // the placeholder below
            }
        }
        profile = chosen.value_or(customer_rows::placeholderProfile(customerId));
    }
    // Replaces whatever the profile held under this key. When the function gave no answer the list
    // is empty, so that customer comes back without buildings.
    profile.insert("buildings", buildings);
    co_return mapToCustomer(profile);
}

// Changes ----------------------------------------------------------------------

QCoro::Task<QString> SupabaseCustomerService::createCustomer(Customer customer)
{
    try {
        const QJsonObject body = EdgeReply::body(QStringLiteral("createOrUpdateCustomer"), creationData(customer));
        const QJsonObject reply = co_await m_functions.callFunction(QString::fromLatin1(kFunction), body);
        if (reply.contains("error"))
            throw AppException(QStringLiteral("Failed to create customer: ") +
                               EdgeReply::errorText(reply, QStringLiteral("null")));
        // Success without an id is not enough, since the caller is promised the id of the
        // customer; it ends in the invalid-response error below.
        if (EdgeReply::succeeded(reply) && reply.contains("id")) {
            if (!reply.value("id").isString())
                throw AppException(QStringLiteral("id is not a text"));
            co_return reply.value("id").toString();
        }
        throw AppException(QStringLiteral("Invalid response from Edge Function"));
    } catch (const std::exception& e) {
        throw AppException(QStringLiteral("Failed to create customer: ") + Logger::errorText(e));
    }
}

QCoro::Task<void> SupabaseCustomerService::writeProfile(QString customerId, QJsonObject values, QString what,
                                                       QDateTime readAt)
{
    // A valid `readAt` narrows the update to a window of one millisecond, because the column can
    // hold finer fractions than the copy. Read at 10:15:00.123, a row stored at 10:15:00.123456
    // still matches, while one saved again at 10:15:00.124 does not.
    QueryBuilder write = m_client.from("profiles").update(values).eq("id", customerId);
    // the version to the millisecond, as the copy holds it
    if (readAt.isValid())
        write.gte("updated_at", DateTimeUtils::toUtcIso(readAt)).lt("updated_at", DateTimeUtils::toUtcIso(readAt.addMSecs(1)));
    // Asking for the ids makes the update return the rows it changed; the empty list is the only
    // sign that nothing was written.
    const QJsonArray written = co_await write.select("id").rows();
    // The extra read happens only when a write with a version changed nothing. If the row is still
    // there, the save counts as overtaken by another change; if not, the general failure below
    // applies.
    const bool stale = written.isEmpty() && readAt.isValid() && (co_await profileRow(customerId)).has_value();
    if (stale)
        throw RefusalError(SavedVersion::changedLead +
                           QStringLiteral(" Değişiklikleriniz kaydedilmedi; güncel değerleri yükleyip yeniden kaydedin."));
    if (written.isEmpty())
        throw AppException(QStringLiteral("%1: the profile was not changed (no such customer, or not allowed)").arg(what));
}

QCoro::Task<bool> SupabaseCustomerService::profileActionAnswered(QJsonObject data)
{
    const QJsonObject reply = co_await m_functions.callFunction(QString::fromLatin1(kFunction),
                                                                EdgeReply::body(QStringLiteral("updateProfile"), data));
    // A reply that claims success but also carries an error does not count as done.
    if (EdgeReply::succeeded(reply) && !EdgeReply::hasError(reply))
        co_return true;
    // a refusal is final; only a call that got no answer is written directly
    if (!EdgeFunctionService::isNoAnswerResult(reply))
        EdgeFunctionService::throwRefusal(reply, QStringLiteral("Failed to update customer"));
    co_return false;
}

QCoro::Task<void> SupabaseCustomerService::updateCustomer(Customer customer)
{
    QJsonObject data{{"userId", customer.id}, {"profileData", profileData(customer)}};
    // the version the customer was read at: a customer changed since is not written over
    if (customer.updatedAt.isValid())
        data.insert("expectedUpdatedAt", DateTimeUtils::toUtcIso(customer.updatedAt));
    if (co_await profileActionAnswered(data))
        co_return;
    // Only what differs from the stored row, and never the role: the same
    // save serves managers' own settings, whose profiles hold no customer
    // fields and must keep their role.
    QJsonObject values = profileData(customer);
    // If no row is found, the values stay complete and `writeProfile` reports the missing
    // customer.
    if (const std::optional<QJsonObject> stored = co_await profileRow(customer.id)) {
        // For another role, or none, the eight customer columns are dropped, leaving name, email,
        // phone and the two notification choices.
        if (stored->value("role") != QJsonValue(QStringLiteral("buildingManager")))
            for (const char* customerField : {"identity_number", "is_active", "is_company", "customer_code",
                                              "building_name", "company_name", "status", "title"})
                values.remove(QLatin1String(customerField));
        // `erase` returns the next position, so the loop header does not advance. An empty text
        // over a stored null counts as unchanged, which keeps null columns null; an empty text
        // over "555" is a change and is written.
        for (auto it = values.begin(); it != values.end();) {
            const QJsonValue old = stored->value(it.key());
            const bool same = it.value() == old || (old.isNull() && it.value() == QJsonValue(QString()));
            it = same ? values.erase(it) : std::next(it);
        }
    }
    // Added after the comparison, so there is something to write even when no field differs, and
    // the stored version moves on.
    values.insert("updated_at", customer_rows::nowLocalIso());
    co_await writeProfile(customer.id, values, QStringLiteral("Failed to update customer"), customer.updatedAt);
}

QCoro::Task<void> SupabaseCustomerService::updateCustomerFields(QString customerId, Customer::Changes changes)
{
    QJsonObject columns = profileData(changes);
    // Copies the columns before `updated_at` is added below, so the timestamp belongs to the
    // direct write only. No version is sent or checked on this path: the given fields are written
    // over whatever is stored.
    const QJsonObject data{{"userId", customerId}, {"profileData", columns}};
    if (co_await profileActionAnswered(data))
        co_return;
    columns.insert("updated_at", customer_rows::nowLocalIso());
    co_await writeProfile(customerId, columns, QStringLiteral("Failed to update customer"));
}

QCoro::Task<void> SupabaseCustomerService::deactivateCustomer(QString customerId)
{
    // The flag and the status change together, because the filter in `getActiveCustomers` asks for
    // both. The row itself stays.
    const QJsonObject values{{"is_active", false}, {"status", "inactive"}, {"updated_at", customer_rows::nowLocalIso()}};
    co_await writeProfile(customerId, values, QStringLiteral("Failed to deactivate customer"));
}

QCoro::Task<void> SupabaseCustomerService::clearBuildingIdsForCustomer(QString customerId)
{
    // Empties the list on the profile only; no building row is changed here.
    const QJsonObject values{{"building_ids", QJsonArray()}, {"updated_at", customer_rows::nowLocalIso()}};
    co_await writeProfile(customerId, values, QStringLiteral("Failed to clear the customer's buildings"));
}

QCoro::Task<void> SupabaseCustomerService::transferBuilding(QString buildingId, QString fromCustomerId,
                                                            QString toCustomerId)
{
    // A transfer to the same customer is already done, so the procedure is not called.
    if (fromCustomerId == toCustomerId)
        co_return;
    const QJsonObject params{
        {"building_id", buildingId}, {"from_customer_id", fromCustomerId}, {"to_customer_id", toCustomerId}};
    const QJsonValue result = co_await m_client.rpc(QStringLiteral("transfer_building_atomic"), params);
    // Only an explicit false is a failure here; a result without `success` passes. The two
    // transfers below ask for an explicit true.
    if (result.toObject().value("success") == QJsonValue(false))
        throw AppException(QStringLiteral("Transfer failed: ") +
                           EdgeReply::errorText(result.toObject(), QStringLiteral("null")));
}

QCoro::Task<QJsonObject> SupabaseCustomerService::transferCustomerData(QString fromCustomerId, QString toCustomerId)
{
    const QJsonObject params{{"old_customer_id", fromCustomerId}, {"new_customer_id", toCustomerId}};
    const QJsonObject result = (co_await m_client.rpc(QStringLiteral("transfer_customer_data"), params)).toObject();
    // Thrown as a refusal carrying the server's own reason, with the Turkish text for a result
    // that gives none.
    if (result.value("success") != QJsonValue(true))
        throw RefusalError(EdgeFunctionService::refusalText(result, QStringLiteral("Transfer işlemi başarısız oldu")));
    co_return result;
}

QCoro::Task<int> SupabaseCustomerService::transferContracts(QString buildingId, QString fromCustomerId,
                                                            QString toCustomerId)
{
    // Nothing moves between a customer and itself, so the count is 0.
    if (fromCustomerId == toCustomerId)
        co_return 0;
    const QJsonObject params{
        {"building_id", buildingId}, {"from_customer_id", fromCustomerId}, {"to_customer_id", toCustomerId}};
    const QJsonObject result = (co_await m_client.rpc(QStringLiteral("transfer_building_contracts"), params)).toObject();
    if (result.value("success") != QJsonValue(true))
        throw AppException(QStringLiteral("Contract transfer failed: ") + EdgeReply::errorText(result, QStringLiteral("null")));
    // A count that is missing or not a whole number gives 0: 3 gives 3, but the text "3" gives 0.
    co_return result.value("transferred_count").toInt();
}
