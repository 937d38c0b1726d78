#pragma once

#include "layouts/screen.h"
#include "models/customer.h"
#include "screens/customers/customer_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <utility>

class BusyButton;
class CustomerService;
class NewCustomerFields;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// Who registers the customer: a manager (also in place of an older customer)
// or a technician in the field (the quick form of cards, with the e-mail
// notice to choose; the page closes with true once saved).
enum class AddCustomerBy { manager, technician };

// The form for a new customer. A manager's may put him in place of an older
// one: the old customer's buildings and contracts then move to the new one
// and the old one is deactivated.
class AddCustomerScreen : public Screen {
    Q_OBJECT
public:
    AddCustomerScreen(CustomerScreenDeps deps, bool returnAfterAdd, const ScreenContext& context,
                      AddCustomerBy by = AddCustomerBy::manager, QWidget* parent = nullptr);
    ~AddCustomerScreen() override;

    NewCustomerFields* fields() const { return m_fields; }
    const std::optional<Customer>& selectedOldCustomer() const { return m_selectedOld; }
    const QList<Customer>& selectorCustomers() const { return m_filtered; }
    bool isSaving() const { return m_isSaving; }
    bool isLoadingCustomers() const { return m_isLoadingCustomers; }
    // The technician's button waits for a complete entry.
    bool canSubmit() const;
    void setEmailNotification(bool on);

    OwnedTask<void> saveCustomer();
    OwnedTask<void> toggleCustomerSelector();
    void selectCustomer(const Customer& customer);
    void clearSelection();
    void filterCustomers(const QString& query);
    void resetForm();

private:
    QWidget* buildQuickPage();
    void redrawQuick();
    QWidget* buildWarningCard();
    QWidget* buildTypeBox();
    QWidget* buildSelectionCard();
    OwnedTask<void> loadCustomers();
    OwnedTask<void> replaceCustomer(Customer record);
    using CreatedFor = std::optional<std::pair<QString, QString>>;
    // The new customer (or the one a failed try made, kept in createdFor) and
    // the old one's buildings moved to him: run to their end when the screen
    // goes meanwhile. The old customer's name.
    static QCoro::Task<QString> replaceWith(std::shared_ptr<CustomerService> service, EdgeFunctionService* functions,
                                            QString oldId, Customer record, std::shared_ptr<CreatedFor> createdFor);
    // One send of a new customer; the made id into `id`.
    static QCoro::Task<void> createInto(std::shared_ptr<CustomerService> service, Customer record,
                                        std::shared_ptr<QString> id);
    void finishSave(const QString& message);
    void redraw();

    AddCustomerBy m_by;
    CustomerScreenDeps m_deps;
    bool m_returnAfterAdd;
    std::shared_ptr<CustomerService> m_service;
    NewCustomerFields* m_fields = nullptr;
    QRadioButton* m_individual = nullptr;
    QCheckBox* m_sms = nullptr;
    BusyButton* m_save = nullptr;
    QPushButton* m_selectButton = nullptr;
    QPushButton* m_clearChoice = nullptr;
    QFrame* m_selectionCard = nullptr;
    QFrame* m_chosenBox = nullptr;
    QLabel* m_chosenName = nullptr;
    QLabel* m_chosenPhone = nullptr;
    QLabel* m_chosenCount = nullptr;
    QLabel* m_chosenBuildings = nullptr;
    QWidget* m_selector = nullptr;
    QLineEdit* m_selectorSearch = nullptr;
    QListWidget* m_selectorList = nullptr;
    QLabel* m_selectorNote = nullptr;
    QCheckBox* m_companySwitch = nullptr; // the technician's
    QLabel* m_companyNote = nullptr;
    QLabel* m_personalTitle = nullptr;
    QLabel* m_landline = nullptr;
    QCheckBox* m_emailBox = nullptr;

    bool m_isSaving = false;
    // the customer code the first send of this form was given, kept until it is stored
    QString m_sentCode;
    bool m_showSelector = false;
    bool m_isLoadingCustomers = false;
    bool m_emailNotification = false; // the technician's choice; a manager's customer always gets e-mail
    std::optional<Customer> m_selectedOld;
    // The old customer's id and the new customer made for him by a save whose transfer failed.
    std::shared_ptr<CreatedFor> m_createdFor = std::make_shared<CreatedFor>();
    QList<Customer> m_allCustomers;
    QList<Customer> m_filtered;
};
