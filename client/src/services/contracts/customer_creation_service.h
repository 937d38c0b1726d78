#pragma once

#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

class ContractFormProvider;
class EdgeFunctionService;
class IAuthService;
class IUserService;

struct CustomerCreationResult {
    QString customerId;
    QString customerCode;
};

// Phase 1 of a paper-contract import for a new customer: the account found by
// its phone, or made, with the form's customer data in its profile.
class CustomerCreationService : public TaskOwner {
public:
    CustomerCreationService(ContractFormProvider& form, IUserService& users, IAuthService& auth,
                            EdgeFunctionService& edge);

    // Fails with "Failed to create customer: <inner failure>".
    OwnedTask<CustomerCreationResult> createOrGetCustomer();

    // 11 decimal digits from the system's secure random source.
    static QString generatePassword();
    // The marker of a missing phone or e-mail identifies nobody.
    static bool isPlaceholder(const QString& text);

private:
    OwnedTask<void> updateExistingCustomerProfile(QString id, QString code);
    OwnedTask<std::optional<QString>> createCustomerProfileAndGetId(QString code);
    OwnedTask<std::optional<QString>> firstIdByPhone(QString phone);
    OwnedTask<QString> existingCustomerCode(QString id);
    OwnedTask<QString> createAccount(QString email, QString phone, QString code);
    OwnedTask<QString> createAccountOrFallback(QString email, QString phone, QString code);
    OwnedTask<QString> verifiedId(QString phone, QString id);
    QCoro::Task<QJsonObject> call(QString action, QJsonObject data);
    QString formEmail() const;
    QString formPhone() const;
    QString identityNumber() const;

    ContractFormProvider& m_form;
    IUserService& m_users;
    IAuthService& m_auth;
    EdgeFunctionService& m_edge;
};
