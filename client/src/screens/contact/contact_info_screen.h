#pragma once

#include "layouts/screen.h"
#include "models/contact_info.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class AppDialog;
class BusyButton;
class ContactService;
class FormTextField;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// The managers' editor of the firm's contact record: the four contact fields
// and a working copy of the bank accounts, stored as a whole on "İletişim
// Bilgilerini Güncelle". Desktop: a panel in the manager frame; otherwise a
// page with its own app bar.
//
// A read that fails leaves the editor without a record: it shows the error
// with a retry and refuses to save, so that an outage never stores empty
// fields or the defaults over the firm's real details.
class ContactInfoScreen : public Screen {
    Q_OBJECT
public:
    static QString noteText(bool withPrefix);

    ContactInfoScreen(ContactService& contacts, const ScreenContext& context, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    // A record was read, so saving is allowed.
    bool hasRecord() const { return m_loaded; }
    const QList<BankAccount>& bankAccounts() const { return m_accounts; }
    ContactInfo recordFromForm() const;

    QPushButton* saveButton() const;
    // The dialog now open (account editor or deletion question), if any.
    AppDialog* openDialog() const { return m_dialog; }

    OwnedTask<void> loadContactInfo();
    OwnedTask<void> updateContactInfo();
    void addBankAccount();
    void editBankAccount(int index);
    void deleteBankAccount(int index);

protected:
    void onFirstFrame() override;

private:
    QWidget* buildForm();
    QWidget* buildAccountList();
    QWidget* buildAccountRow(int index, const BankAccount& account);
    void showBankAccountDialog(std::optional<BankAccount> account, int index);
    void refreshAccounts();
    void setBusy(bool busy);
    void setLoadFailed(bool failed);
    void showSuccessMessage(const QString& message);
    void showErrorMessage(const QString& message);

    ContactService& m_contacts;
    bool m_busy = true;
    bool m_loaded = false;
    QList<BankAccount> m_accounts;

    QStackedLayout* m_stack = nullptr;
    FormTextField* m_phone = nullptr;
    FormTextField* m_email = nullptr;
    FormTextField* m_address = nullptr;
    FormTextField* m_hours = nullptr;
    QPushButton* m_addAccount = nullptr;
    BusyButton* m_save = nullptr;
    QVBoxLayout* m_accountRows = nullptr;
    QWidget* m_loadError = nullptr;
    QPushButton* m_retry = nullptr;
    QPointer<AppDialog> m_dialog;
};
