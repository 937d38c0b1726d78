/*
 * Finds or creates the customer described by a contract form and returns the customer's id and
 * customer code. createOrGetCustomer looks the phone up first: a match has its profile rewritten
 * from the form, otherwise a new account is made, with a directly created profile as fallback.
 * Both ways end in verifiedId, where a second phone lookup may replace the id. The form is read
 * again whenever a record is built, so it should not change while the task runs. Failures are
 * often held in an exception_ptr and handled after the catch block, because C++ does not allow
 * co_await inside a handler.
 */
#include "services/contracts/customer_creation_service.h"

#include "services/contracts/contract_form_provider.h"
#include "services/contracts/id_generator_wrapper.h"
#include "services/core/refusal_error.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_auth_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "utils/phone_auth_helper.h"
#include "utils/uuid.h"

#include <QRandomGenerator>

namespace {

const QString kCustomerOperations = QStringLiteral("customer-operations");

QString customerErrorText(const std::exception_ptr& failure)
{
    return Logger::errorText(failure);
}

} // namespace

// Holds references only: the form and the services must outlive this object and each task started
// on it.
CustomerCreationService::CustomerCreationService(ContractFormProvider& form, IUserService& users, IAuthService& auth,
                                                 EdgeFunctionService& edge)
    : m_form(form), m_users(users), m_auth(auth), m_edge(edge)
{
}

bool CustomerCreationService::isPlaceholder(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed == QLatin1String("9123");
}

// Builds eleven digits, each drawn separately from the system's random generator. The result is
// text because it may start with zeros, which a number would lose. createAccount passes it
// straight to createUser and does not keep it.
QString CustomerCreationService::generatePassword()
{
    QString digits;
    digits.reserve(11);
    for (int i = 0; i < 11; ++i)
        digits.append(QChar(u'0' + QRandomGenerator::system()->bounded(10)));
    return digits;
}

QString CustomerCreationService::formEmail() const
{
    const QString email = m_form.email().value_or(QString()).trimmed();
    return email == QLatin1String("9123") ? QString() : email;
}

QString CustomerCreationService::formPhone() const { return m_form.phone().value_or(QString()); }

// Works the other way round from formEmail: a missing or blank number becomes "9123", so the
// records built here always carry a non-empty identity number.
QString CustomerCreationService::identityNumber() const
{
    const QString identity = m_form.identityNumber().value_or(QString()).trimmed();
    return identity.isEmpty() ? QStringLiteral("9123") : identity;
}

// Not a coroutine itself: it hands on the task of callFunction, and an error raised while that
// task runs surfaces at the caller's co_await.
QCoro::Task<QJsonObject> CustomerCreationService::call(QString action, QJsonObject data)
{
    return m_edge.callFunction(kCustomerOperations, EdgeReply::body(action, data),
                               {{QStringLiteral("X-User-Role"), QStringLiteral("technician")}});
}

// A placeholder phone matches every customer without one: it finds nobody.
OwnedTask<std::optional<QString>> CustomerCreationService::firstIdByPhone(QString phone)
{
    if (isPlaceholder(phone))
        co_return std::nullopt;
    const QList<User> users = co_await m_users.getUsersByPhone(phone);
    if (users.isEmpty())
        co_return std::nullopt;
    // When several users share the phone, the first in the service's order is taken. verifiedId
    // picks the same way, so the two lookups agree as long as that order holds.
    co_return users.first().id;
}

// Gives the code the customer already has, or a new one when the user has none, the reply is
// unusable or the request throws. A failed lookup therefore does not stop the creation; only a
// failure of the generator in the last line reaches the caller.
OwnedTask<QString> CustomerCreationService::existingCustomerCode(QString id)
{
    std::exception_ptr failure;
    try {
        const QJsonObject data{{QStringLiteral("id"), id}};
        const QJsonObject reply = co_await call(QStringLiteral("getUser"), data);
        if (EdgeReply::succeeded(reply) && reply.value(QStringLiteral("user")).isObject()) {
            const QJsonValue code = reply.value(QStringLiteral("user")).toObject().value(QStringLiteral("customer_code"));
            if (code.isString() && !code.toString().isEmpty()) {
                Logger::info(QStringLiteral("Using existing customer code: ") + code.toString());
                co_return code.toString();
            }
            // The new code is only returned here; createOrGetCustomer stores it through
            // updateExistingCustomerProfile. If generating it throws, the handler below leads to
            // one more try at the end.
            const QString made = co_await IdGeneratorWrapper::generateCustomerCode(m_edge);
            Logger::info(QStringLiteral("Generated new customer code for existing user: ") + made);
            co_return made;
        }
        Logger::warning(QStringLiteral("Could not get existing customer, generating new customer code"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        Logger::error(QStringLiteral("Error fetching existing customer via Edge Function"), failure);
    co_return co_await IdGeneratorWrapper::generateCustomerCode(m_edge);
}

// The new account, then its profile; throws when neither the account's id
// nor a lookup gives the profile.
OwnedTask<QString> CustomerCreationService::createAccount(QString email, QString phone, QString code)
{
    // The account is made with the building manager role and a random password. The returned id
    // may be missing or empty even though the call succeeded, which is why the lookups below
    // exist.
    const std::optional<QString> created =
        co_await m_auth.createUser(email, m_form.customerName().value_or(QString()), generatePassword(), phone,
                                   UserRole::buildingManager);
    Logger::info(QStringLiteral("Successfully created auth user through Edge Function"));
    if (created && !created->isEmpty()) {
        Logger::info(QStringLiteral("Using auth service returned user ID: ") + *created);
        co_await updateExistingCustomerProfile(*created, code);
        co_return *created;
    }
    if (const std::optional<QString> found = co_await firstIdByPhone(phone)) {
        Logger::info(QStringLiteral("Retrieved created user ID via phone lookup: ") + *found +
                     QStringLiteral(" (phone: ") + phone + QStringLiteral(")"));
        co_await updateExistingCustomerProfile(*found, code);
        co_return *found;
    }
    Logger::warning(QStringLiteral("Could not find created user via email, trying Edge Function lookup"));
    std::exception_ptr failure;
    try {
        const QJsonObject data{{QStringLiteral("email"), email}};
        const QJsonObject reply = co_await call(QStringLiteral("getUserByEmail"), data);
        if (EdgeReply::succeeded(reply) && reply.value(QStringLiteral("user")).isObject()) {
            const QString id = reply.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
            Logger::info(QStringLiteral("Retrieved created user ID via Edge Function: ") + id);
            co_await updateExistingCustomerProfile(id, code);
            co_return id;
        }
        // Thrown inside the try so that an unsuccessful reply ends in the same handler as a failed
        // request or a failed profile update. The handler's error text goes to the log, while the
        // caller gets the general message below.
        throw AppException(EdgeReply::errorText(reply, EdgeReply::kUnsuccessful));
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Edge Function lookup failed: ") + customerErrorText(failure));
    throw AppException(QStringLiteral("Failed to retrieve created user ID"));
}

// An account creation that fails without a refusal leads to the profile made
// directly; only when that gives no id either does the creation fail. A
// refusal is final: the backend said no, so no other way may say yes.
OwnedTask<QString> CustomerCreationService::createAccountOrFallback(QString email, QString phone, QString code)
{
    std::exception_ptr failure;
    try {
        co_return co_await createAccount(email, phone, code);
    } catch (const RefusalError&) {
        // Passed on with its type intact; the catch-all below would otherwise send it into the
        // fallback.
        throw;
    } catch (...) {
        // Takes every other failure, including a profile update that failed after the account
        // itself was made.
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Error creating auth user: ") + email, failure);
    Logger::warning(QStringLiteral("Attempting fallback customer creation via Edge Function"));
    const std::optional<QString> made = co_await createCustomerProfileAndGetId(code);
    // createCustomerProfileAndGetId reports its failures as an empty optional, so this one test
    // covers both an unsuccessful reply and an exception there.
    if (!made)
        throw AppException(QStringLiteral("Failed to create customer via any method"));
    Logger::info(QStringLiteral("Customer created via fallback Edge Function with ID: ") + *made);
    co_return *made;
}

// Two profiles with one phone: the one the lookup gives first wins.
OwnedTask<QString> CustomerCreationService::verifiedId(QString phone, QString id)
{
    std::exception_ptr failure;
    try {
        const std::optional<QString> first = co_await firstIdByPhone(phone);
        if (first && *first != id) {
            Logger::info(QStringLiteral("Corrected customer ID to: ") + *first +
                         QStringLiteral(" based on phone lookup (phone: ") + phone + QStringLiteral(")"));
            co_return *first;
        }
        co_return id;
    } catch (...) {
        failure = std::current_exception();
    }
    // The customer already exists at this point, so a failed check is only logged and the id at
    // hand is kept.
    Logger::error(QStringLiteral("Error during final ID verification using user service"), failure);
    co_return id;
}

OwnedTask<CustomerCreationResult> CustomerCreationService::createOrGetCustomer()
{
    std::exception_ptr failure;
    try {
        const QString email = formEmail();
        const QString phone = formPhone();
        QString id;
        QString code;
        if (const std::optional<QString> existing = co_await firstIdByPhone(phone)) {
            id = *existing;
            Logger::info(QStringLiteral("Found existing profile ID via phone lookup: ") + id + QStringLiteral(" (phone: ") +
                         phone + QStringLiteral(")"));
            // The code must be known before the update, because the profile record carries it.
            code = co_await existingCustomerCode(id);
            co_await updateExistingCustomerProfile(id, code);
            Logger::info(QStringLiteral("Updated existing customer profile: ") + id);
        } else {
            Logger::info(QStringLiteral("User does not exist, creating a new user"));
            // Made before the account, since both the account's profile update and the fallback
            // profile need the same code.
            code = co_await IdGeneratorWrapper::generateCustomerCode(m_edge);
            id = co_await createAccountOrFallback(email, phone, code);
        }
        id = co_await verifiedId(phone, id);
        co_return CustomerCreationResult{id, code};
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Error creating customer"), failure);
    // No co_return follows, so throwWrapped has to throw on every path; running off the end would
    // leave the task without a result.
    throwWrapped(failure, QStringLiteral("Failed to create customer: "));
}

// The profile is addressed by its id: an e-mail may be a placeholder that
// many customers share.
OwnedTask<void> CustomerCreationService::updateExistingCustomerProfile(QString id, QString code)
{
    std::exception_ptr failure;
    try {
        const QString name = m_form.customerName().value_or(QString());
        const QJsonObject record{{QStringLiteral("id"), id},
                                 {QStringLiteral("email"), formEmail()},
                                 {QStringLiteral("fullName"), name},
                                 {QStringLiteral("phone"), formPhone()},
                                 {QStringLiteral("identityNumber"), identityNumber()},
                                 {QStringLiteral("customerCode"), code},
                                 {QStringLiteral("isCompany"), m_form.isCompany()},
                                 {QStringLiteral("buildingName"), m_form.buildingName()},
                                 {QStringLiteral("companyName"), name},
                                 {QStringLiteral("taxNumber"), QString()},
                                 {QStringLiteral("taxOffice"), QString()},
                                 {QStringLiteral("smsNotification"), m_form.smsNotification()},
                                 {QStringLiteral("emailNotification"), m_form.emailNotification()},
                                 {QStringLiteral("status"), QStringLiteral("active")},
                                 {QStringLiteral("title"), QStringLiteral("Site Yöneticisi")}};
        const QJsonObject reply = co_await call(QStringLiteral("updateProfileByEmail"), record);
        // Tested before success so that the backend's own text gets into the exception. A reply
        // with neither an error nor success is still a failure and is caught by the next test.
        if (EdgeReply::hasError(reply)) {
            const QString error = EdgeReply::errorText(reply);
            Logger::error(QStringLiteral("Error from Edge Function: ") + error);
            throw AppException(QStringLiteral("Profile update failed: ") + error);
        }
        if (!EdgeReply::succeeded(reply))
            throw AppException(QStringLiteral("Profile update failed: Invalid response from Edge Function"));
        Logger::info(QStringLiteral("Profile updated via Edge Function: ") +
                     reply.value(QStringLiteral("id")).toVariant().toString());
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = customerErrorText(failure);
    Logger::error(QStringLiteral("Error updating customer profile: ") + text);
    // Errors thrown above pass through here too, so a refused update carries two prefixes: this
    // one, then "Profile update failed: " and the backend's text.
    throw AppException(QStringLiteral("Failed to update customer profile: ") + text);
}

// Creates the profile without an account and lets no failure out: a thrown error and an
// unsuccessful reply both end as an empty optional, which createAccountOrFallback turns into the
// final error.
OwnedTask<std::optional<QString>> CustomerCreationService::createCustomerProfileAndGetId(QString code)
{
    std::exception_ptr failure;
    try {
        QString email = formEmail();
        const QString phone = formPhone().trimmed();
        // Three cases: an e-mail on the form is used as it is; without one, a real phone gives an
        // address derived from it; with neither, the address is "import-", a fresh UUID and the
        // display domain, so it is different for each customer.
        if (email.isEmpty() && !isPlaceholder(phone)) {
            email = PhoneAuthHelper::generateDisplayEmailFromPhone(phone);
            Logger::info(QStringLiteral("Auto-generated email for profile creation: ") + email);
        } else if (email.isEmpty()) {
            // one address made from the placeholder would be every such customer's
            email = QStringLiteral("import-") + Uuid::v4() + QLatin1Char('@') + PhoneAuthHelper::displayDomain();
            Logger::info(QStringLiteral("Auto-generated email for profile creation: ") + email);
        }
        const QString name = m_form.customerName().value_or(QString());
        // Sends no id, since none is known yet; the backend's reply is to supply it.
        const QJsonObject record{{QStringLiteral("customerCode"), code},
                                 {QStringLiteral("buildingName"), m_form.buildingName()},
                                 {QStringLiteral("fullName"), name},
                                 {QStringLiteral("identityNumber"), identityNumber()},
                                 {QStringLiteral("isCompany"), m_form.isCompany()},
                                 {QStringLiteral("companyName"), name},
                                 {QStringLiteral("phone"), formPhone()},
                                 {QStringLiteral("email"), email},
                                 {QStringLiteral("smsNotification"), m_form.smsNotification()},
                                 {QStringLiteral("emailNotification"), m_form.emailNotification()},
                                 {QStringLiteral("status"), QStringLiteral("active")},
                                 {QStringLiteral("title"), QStringLiteral("Site Yöneticisi")}};
        const QJsonObject reply = co_await call(QStringLiteral("createOrUpdateCustomer"), record);
        // Success alone is not enough: the caller needs the id, so a successful reply without a
        // text id counts as a failure.
        if (EdgeReply::succeeded(reply) && reply.value(QStringLiteral("id")).isString()) {
            const QString id = reply.value(QStringLiteral("id")).toString();
            Logger::info(QStringLiteral("Customer profile created via Edge Function with ID: ") + id);
            co_return id;
        }
        Logger::error(QStringLiteral("Edge Function failed: ") + EdgeReply::errorText(reply));
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Error creating customer profile and getting ID: ") + customerErrorText(failure));
    co_return std::nullopt;
}
