#pragma once

#include "screens/contracts/new_contract/contract_wizard_step.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class BackendClient;
class ContractFormProvider;
class DetailCard;
class FieldCheckMark;
class FormTextField;
class QCheckBox;
class QLabel;
class ToggleSwitch;

// The wizard's customer step for a new customer: type, name, identity number,
// company name, phone, e-mail and the notification choices. Every edit is
// written into the contract form at once; phone and identity number are
// checked against the backend 500 ms after they are complete. The form's
// validateCustomerInfo decides whether the wizard may go on.
class CustomerInfoStep : public ContractWizardStep {
    Q_OBJECT
public:
    CustomerInfoStep(ContractFormProvider* form, BackendClient* client, QWidget* parent = nullptr);

    bool validateStep() override;
    void saveStep() override;

private:
    // What a finished check tells the view (the form is written separately).
    struct CheckOutcome {
        bool done = false;
        bool inProgress = false;
        std::optional<QString> message;
    };

    void loadFromForm();
    void relabel();
    void saveToProvider();
    void onPhoneEdited(const QString& text);
    void onIdentityEdited(const QString& text);
    void onEmailNotificationClicked(bool on);
    void refreshPhoneView();
    void refreshIdentityView();
    std::optional<QString> identityFormatMessage(const QString& text) const;
    bool isImportMode() const;

    void applyPhone(const CheckOutcome& outcome);
    void applyIdentity(const CheckOutcome& outcome);
    // The checks outlive the view: their results always reach the form (when
    // it still holds the number they were asked about), the view only while shown.
    static QCoro::Task<void> validatePhoneUnique(QPointer<CustomerInfoStep> view, QPointer<ContractFormProvider> form,
                                                 BackendClient* client, QString text);
    static QCoro::Task<void> validateIdentityUnique(QPointer<CustomerInfoStep> view,
                                                    QPointer<ContractFormProvider> form, BackendClient* client,
                                                    QString text);

    QPointer<ContractFormProvider> m_form;
    BackendClient* m_client;
    DetailCard* m_personCard = nullptr;
    QLabel* m_companySubtitle = nullptr;
    ToggleSwitch* m_company = nullptr;
    FormTextField* m_name = nullptr;
    FormTextField* m_identity = nullptr;
    FormTextField* m_companyName = nullptr;
    FormTextField* m_phone = nullptr;
    FormTextField* m_email = nullptr;
    QLabel* m_nonMobile = nullptr;
    QCheckBox* m_emailNotification = nullptr;
    QCheckBox* m_smsNotification = nullptr;
    FieldCheckMark* m_phoneMark = nullptr;
    FieldCheckMark* m_identityMark = nullptr;
    bool m_isCompany = false;
    CheckOutcome m_phoneState;
    CheckOutcome m_identityState;
};
