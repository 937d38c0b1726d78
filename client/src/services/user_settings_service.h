#pragma once

#include "models/customer.h"
#include "models/user_settings.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// What the user settings need of the customer facade: the signed-in user's
// profiles row read and written as a Customer, and the dropping of its cached
// entries. Failures carry the facade's Turkish messages.
class IUserSettingsCustomers {
public:
    virtual ~IUserSettingsCustomers() = default;
    virtual OwnedTask<Customer> getCustomer(QString customerId) = 0;
    virtual OwnedTask<void> updateCustomer(Customer customer) = 0;
    // Only the fields the changes set.
    virtual OwnedTask<void> updateCustomerFields(QString customerId, Customer::Changes changes) = 0;
    virtual void clearCustomerCache(const QString& customerId) = 0;
};

// The signed-in user's notification switches, phone and e-mail (of the
// profiles row, not the sign-in e-mail), through the customer facade.
class UserSettingsService {
public:
    explicit UserSettingsService(IUserSettingsCustomers& customers);

    // The settings once; the customer facade's failure otherwise.
    QCoro::Task<UserSettings> getUserSettings(QString userId);
    QCoro::Task<void> updateEmailNotifications(QString userId, bool enabled);
    QCoro::Task<void> updateSmsNotifications(QString userId, bool enabled);
    QCoro::Task<void> updateEmail(QString userId, QString email);
    QCoro::Task<void> updatePhoneNumber(QString userId, QString phone);
    // The settings are read anew next time: they changed on another way (the phone through the account).
    void forget(const QString& userId) { m_customers.clearCustomerCache(userId); }

    static UserSettings settingsOf(const Customer& customer);

private:
    // Writes the one change alone: what another program saved since the
    // screen read the row stays as that program left it.
    QCoro::Task<void> change(QString userId, Customer::Changes changes, QString failureLog);

    IUserSettingsCustomers& m_customers;
};
