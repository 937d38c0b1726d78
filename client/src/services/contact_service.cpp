/*
 * Reads the firm's contact record from the company_contact table and writes it through an edge
 * function. The two directions treat failure differently. getContactInfo turns both an empty table
 * and a failed read into the built-in defaults, while a direct call of readStoredContactInfo lets
 * the failure through. updateContactInfo has no fallback: it logs the failure and throws it on
 * under one prefix.
 */
#include "services/contact_service.h"

#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/core/refusal_error.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QJsonArray>

ContactService::ContactService(BackendClient& client, EdgeFunctionService& functions, ContactDefaults defaults)
    : m_client(client), m_functions(functions), m_defaults(std::move(defaults))
{}

ContactInfo ContactService::defaultContactInfo() const
{
    ContactInfo info;
    info.phone = m_defaults.phone;
    info.email = m_defaults.email;
    info.address = QStringLiteral("İstanbul, Türkiye\nMerkez Ofis");
    info.workingHours = QStringLiteral("Pazartesi - Cumartesi\n09:00 - 18:00");
    return info;
}

QCoro::Task<std::optional<ContactInfo>> ContactService::readStoredContactInfo()
{
    const QJsonArray rows = co_await m_client.from(QStringLiteral("company_contact")).select().limit(1).rows();
    // An empty table becomes nullopt, not a blank ContactInfo, so a caller can tell "nothing
    // stored" from "stored with blank fields".
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return ContactInfo::fromJson(rows.first().toObject());
}

QCoro::Task<ContactInfo> ContactService::getContactInfo()
{
    try {
        const std::optional<ContactInfo> stored = co_await readStoredContactInfo();
        if (stored)
            co_return ContactInfo(*stored);
    } catch (const std::exception& e) {
        // The handler just logs; control then reaches the return below, the same exit as when no
        // row is stored.
        Logger::error(QStringLiteral("ContactService - Error getting contact info"), e);
    }
    co_return defaultContactInfo();
}

QCoro::Task<void> ContactService::updateContactInfo(ContactInfo info)
{
    const QString prefix = QStringLiteral("Failed to update contact info: ");
    try {
        QJsonArray accounts;
        for (const BankAccount& account : info.bankAccounts)
            accounts.append(account.toJson());
        // All five fields go out on each update: a blank text is sent as blank, and no bank
        // accounts as an empty array, not as a missing key.
        const QJsonObject body{
            {QStringLiteral("action"), QStringLiteral("updateContactInfo")},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("phone"), info.phone},
                                                 {QStringLiteral("email"), info.email},
                                                 {QStringLiteral("address"), info.address},
                                                 {QStringLiteral("working_hours"), info.workingHours},
                                                 {QStringLiteral("bank_accounts"), accounts}}}};
        const QJsonObject reply =
            co_await m_functions.callFunction(QStringLiteral("system-configuration-operations"), body);
        // The error is looked for before the success flag, so that the function's own text reaches
        // the log and the exception instead of the general "Invalid response" message.
        if (EdgeReply::hasError(reply)) {
            Logger::error(QStringLiteral("ContactService - Error from Edge Function: ") + EdgeReply::errorText(reply));
            EdgeReply::throwWrappedFailure(reply, prefix);
        }
        if (!EdgeReply::succeeded(reply))
            throw AppException(QStringLiteral("Invalid response from Edge Function"));
        Logger::info(QStringLiteral("ContactService - Contact information updated successfully via Edge Function"));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("ContactService - Error updating contact info"), e);
        throwWrapped(e, prefix);
    }
}
