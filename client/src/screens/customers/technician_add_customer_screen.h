/*
 * Declares the quick registration screen: the form state, its accessors and the save coroutine.
 * Visible state is derived in redraw() from the fields, m_isSaving and m_emailNotification, so
 * code that changes one of these two flags must call it afterwards.
 */
#pragma once

#include "layouts/screen.h"
#include "screens/customers/customer_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <memory>

class BusyButton;
class CustomerService;
class NewCustomerFields;
class QCheckBox;
class QLabel;
class QPushButton;

// A technician's quick registration of a new customer in the field.
class TechnicianAddCustomerScreen : public Screen {
    Q_OBJECT
public:
    TechnicianAddCustomerScreen(CustomerScreenDeps deps, QString technicianId, const ScreenContext& context,
                                QWidget* parent = nullptr);
    ~TechnicianAddCustomerScreen() override;

    NewCustomerFields* fields() const { return m_fields; }
    QCheckBox* companySwitch() const { return m_company; }
    QCheckBox* smsBox() const { return m_sms; }
    QCheckBox* emailBox() const { return m_emailBox; }
    BusyButton* submitButton() const { return m_submit; }
    QPushButton* resetButton() const { return m_reset; }
    QLabel* landlineNote() const { return m_landline; }
    bool canSubmit() const;
    bool isSaving() const { return m_isSaving; }

    OwnedTask<void> saveCustomer();
    void resetForm();
    void setEmailNotification(bool on);

private:
    void redraw();

    CustomerScreenDeps m_deps;
    QString m_technicianId;
    // Null when a dependency was missing at construction.
    std::shared_ptr<CustomerService> m_service;
    // A child object of this screen, which deletes it.
    NewCustomerFields* m_fields = nullptr;
    QCheckBox* m_company = nullptr;
    QLabel* m_companyNote = nullptr;
    QLabel* m_personalTitle = nullptr;
    QLabel* m_landline = nullptr;
    QCheckBox* m_sms = nullptr;
    QCheckBox* m_emailBox = nullptr;
    BusyButton* m_submit = nullptr;
    QPushButton* m_reset = nullptr;
    // True from an accepted submit until it succeeds or fails; blocks a second save.
    bool m_isSaving = false;
    // The e-mail choice that gets saved; the box merely mirrors it.
    bool m_emailNotification = false;
};
