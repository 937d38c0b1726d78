/*
 * Reads and changes the contact and notification fields of a customer row through the customer
 * facade. Reads go through settingsOf(), which copies four fields out of a Customer. Each update
 * method fills one field of an otherwise unset Customer::Changes and hands it to change(), which
 * writes it and then drops the cached row. A failure on either path is logged and then thrown on
 * to the caller, so callers have to catch it.
 */
#include "services/user_settings_service.h"

#include "utils/firm_time.h"
#include "utils/logger.h"

UserSettingsService::UserSettingsService(IUserSettingsCustomers& customers) : m_customers(customers) { }

UserSettings UserSettingsService::settingsOf(const Customer& customer)
{
    UserSettings settings;
    settings.smsNotificationsEnabled = customer.smsNotification;
    settings.emailNotificationsEnabled = customer.emailNotification;
    settings.phoneNumber = customer.phone;
    settings.email = customer.email;
    return settings;
}

// userId is taken by value because the coroutine may still need it after a suspension, when a
// referenced temporary of the caller would be gone.
QCoro::Task<UserSettings> UserSettingsService::getUserSettings(QString userId)
{
    std::exception_ptr failure;
    try {
        const Customer customer = co_await m_customers.getCustomer(userId);
        co_return settingsOf(customer);
    } catch (...) {
        // Kept so that logging and rethrowing happen after the handler has ended, with the
        // exception's type and message unchanged.
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("UserSettingsService - Error getting settings"), failure);
    std::rethrow_exception(failure);
}

QCoro::Task<void> UserSettingsService::change(QString userId, Customer::Changes changes, QString failureLog)
{
    std::exception_ptr failure;
    try {
        co_await m_customers.updateCustomerFields(userId, changes);
        // Runs only after the write has succeeded: dropped earlier, the cache could be filled
        // again with the old row while the write is under way. A failed write leaves the cached
        // entries alone.
        m_customers.clearCustomerCache(userId);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(failureLog, failure);
    std::rethrow_exception(failure);
}

QCoro::Task<void> UserSettingsService::updateEmailNotifications(QString userId, bool enabled)
{
    Customer::Changes changes;
    changes.emailNotification = enabled;
    co_await change(userId, changes, QStringLiteral("UserSettingsService - Error updating email notifications"));
}

QCoro::Task<void> UserSettingsService::updateSmsNotifications(QString userId, bool enabled)
{
    Customer::Changes changes;
    changes.smsNotification = enabled;
    co_await change(userId, changes, QStringLiteral("UserSettingsService - Error updating SMS notifications"));
}

QCoro::Task<void> UserSettingsService::updateEmail(QString userId, QString email)
{
    Customer::Changes changes;
    changes.email = email;
    co_await change(userId, changes, QStringLiteral("UserSettingsService - Error updating email"));
}

QCoro::Task<void> UserSettingsService::updatePhoneNumber(QString userId, QString phone)
{
    Customer::Changes changes;
    changes.phone = phone;
    co_await change(userId, changes, QStringLiteral("UserSettingsService - Error updating phone number"));
}
