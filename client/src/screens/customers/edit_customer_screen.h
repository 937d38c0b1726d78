#pragma once

#include "components/keyed_text_fields.h"
#include "layouts/screen.h"
#include "models/customer.h"
#include "screens/customers/customer_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <memory>

class BusyButton;
class CustomerService;
class QCheckBox;
class QLabel;
class QScrollArea;
class ToggleSwitch;

// Editing a customer's profile: name, contact, identity number, title,
// company and the notification and account switches.
class EditCustomerScreen : public Screen {
    Q_OBJECT
public:
    EditCustomerScreen(CustomerScreenDeps deps, Customer customer, const ScreenContext& context, QWidget* parent = nullptr);
    ~EditCustomerScreen() override;

    bool changesMade() const { return m_changesMade; }
    bool isSaving() const { return m_isSaving; }

    OwnedTask<void> saveChanges();
    // The validation of the fields (all messages at once).
    bool validate();

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    void restoreState();
    // A field's text without its surrounding spaces.
    QString typed(const QString& key) const;
    void markChanged();
    void redraw();
    void fillFrom(const Customer& customer);
    OwnedTask<void> offerNewerValues(QString sentence);

    CustomerScreenDeps m_deps;
    Customer m_customer;
    std::shared_ptr<CustomerService> m_service;
    KeyedTextFields m_fields;
    FormTextField* m_companyName = nullptr; // shown for a company only
    QCheckBox* m_companyBox = nullptr;
    ToggleSwitch* m_sms = nullptr;
    ToggleSwitch* m_emailSwitch = nullptr;
    ToggleSwitch* m_active = nullptr;
    QLabel* m_activeNote = nullptr;
    BusyButton* m_save = nullptr;
    QScrollArea* m_scroll = nullptr;
    bool m_changesMade = false;
    bool m_isSaving = false;
};
