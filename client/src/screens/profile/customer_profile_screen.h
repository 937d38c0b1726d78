#pragma once

#include "models/customer.h"
#include "screens/profile/profile_screen_base.h"
#include "utils/owned_task.h"

#include <QCoroTask>

#include <optional>

class AuthProvider;
class BusyButton;
class CustomerService;
class FormTextField;
class IAuthService;
class ToggleSwitch;
class QLabel;
class QVBoxLayout;
class UserSettingsService;

// One read-only row of the customer's profile card: icon, "label:", and the
// value at the end (bold unless given a style).
class InfoItem : public QWidget {
    Q_OBJECT
public:
    InfoItem(const QString& icon, const QString& label, const QString& value, const QColor& valueColor = QColor(),
             QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QString value() const;
    QColor valueColor() const { return m_color; }

private:
    QString m_label;
    QLabel* m_value;
    QColor m_color;
};

// The building managers' profile page: the customer account as the firm keeps
// it, the e-mail (of the profile and of signing in), the password, the SMS and
// e-mail notification switches, and signing out.
class CustomerProfileScreen : public ProfileScreenBase {
    Q_OBJECT
public:
    struct Services {
        UserSettingsService& settings;
        CustomerService& customers;
        IAuthService& authService;
    };
    CustomerProfileScreen(AuthProvider& auth, Services services, QWidget* parent = nullptr);

    const std::optional<Customer>& customer() const { return m_customer; }
    // The value of a row of the profile card; empty before it is loaded.
    QString infoValue(const QString& label) const;
    QColor infoColor(const QString& label) const;

    FormTextField* emailField() const { return m_newEmail; }
    BusyButton* emailButton() const { return m_emailButton; }
    ToggleSwitch* smsSwitch() const { return m_sms; }
    ToggleSwitch* emailSwitch() const { return m_emailNotifications; }

    OwnedTask<void> loadCustomerProfile();
    OwnedTask<void> updateEmail();
    OwnedTask<void> setSmsNotifications(bool enabled);
    OwnedTask<void> setEmailNotifications(bool enabled);
    void logout();

protected:
    void onFirstFrame() override;

private:
    QWidget* buildSettingsCards();
    void showCustomer();
    InfoItem* infoItem(const QString& label) const;
    OwnedTask<void> setNotifications(bool sms, bool enabled);
    void applySettings(const UserSettings& settings) override;
    void setBusy(bool busy) override;

    CustomerService& m_customers;
    std::optional<Customer> m_customer;

    QVBoxLayout* m_profileHolder = nullptr;
    QWidget* m_profileCard = nullptr;
    FormTextField* m_newEmail = nullptr;
    BusyButton* m_emailButton = nullptr;
    ToggleSwitch* m_sms = nullptr;
    ToggleSwitch* m_emailNotifications = nullptr;
};
