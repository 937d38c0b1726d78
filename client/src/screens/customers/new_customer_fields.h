#pragma once

#include "screens/customers/customer_form_support.h"

#include <QObject>

class BackendClient;
class CheckStatusIcon;
class FormTextField;
class QLabel;

// The entry fields of a new customer with their input handling and the two
// uniqueness checks, shared by the manager's and the technician's forms. The
// technician's form (`quick`) takes any eleven-digit phone, shows the identity
// number's format messages while typing and asks only about a well-formed one.
class NewCustomerFields : public QObject {
    Q_OBJECT
public:
    NewCustomerFields(bool quick, BackendClient* client, QObject* parent);

    FormTextField* name() const { return m_name; }
    FormTextField* company() const { return m_company; }
    FormTextField* identity() const { return m_identity; }
    FormTextField* phone() const { return m_phone; }
    FormTextField* email() const { return m_email; }
    UniquenessCheck* phoneCheck() const { return m_phoneCheck; }
    UniquenessCheck* identityCheck() const { return m_identityCheck; }
    CheckStatusIcon* phoneIcon() const { return m_phoneIcon; }
    CheckStatusIcon* identityIcon() const { return m_identityIcon; }

    bool isCompany() const { return m_isCompany; }
    void setCompany(bool company);

    bool anyCheckRunning() const;
    bool anyCheckError() const;
    // The field checks of a save (all messages at once); false when one fails.
    bool validate();
    CustomerFormRules::Entry entry() const;
    void clear();

signals:
    void changed();

private:
    void phoneEdited(const QString& text);
    void identityEdited(const QString& text);
    void refreshChecks();

    bool m_quick;
    bool m_isCompany = false;
    FormTextField* m_name;
    FormTextField* m_company;
    FormTextField* m_identity;
    FormTextField* m_phone;
    FormTextField* m_email;
    UniquenessCheck* m_phoneCheck;
    UniquenessCheck* m_identityCheck;
    CheckStatusIcon* m_phoneIcon;
    CheckStatusIcon* m_identityIcon;
};
