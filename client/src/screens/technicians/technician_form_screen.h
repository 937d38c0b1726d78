#pragma once

#include "layouts/screen.h"
#include "models/technician.h"
#include "screens/technicians/technician_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class BusyButton;
class CheckStatusIcon;
class FormTextField;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class ToggleSwitch;
struct NewAccount;

// The managers' form for a new technician and for editing one: name,
// identity number, mobile phone, e-mail and certificate number (and the
// active flag when editing), the identity number, phone and e-mail checked
// against the backend for uniqueness while they are typed.
class TechnicianFormScreen : public Screen {
    Q_OBJECT
public:
    // The state of one field's uniqueness check.
    struct Check {
        bool running = false;
        bool done = false;
        std::optional<QString> error;
        quint64 ticket = 0;
    };
    enum class Field { identity, phone, email };

    TechnicianFormScreen(TechnicianScreenDeps deps, std::optional<Technician> technician, const ScreenContext& context,
                         QWidget* parent = nullptr);

    static bool matchesEmailPattern(const QString& text);
    // The field rules; an empty text when the value passes.
    QString nameError() const;
    QString identityError() const;
    QString phoneError() const;
    QString emailError() const;

    bool canSave() const;
    bool isEditing() const { return m_technician.has_value(); }
    bool isSaving() const { return m_saving; }
    const Check& check(Field field) const;
    const std::optional<Technician>& technician() const { return m_technician; }

    OwnedTask<void> validateEmailUnique(QString text);
    OwnedTask<void> validatePhoneUnique(QString text);
    OwnedTask<void> validateIdentityUnique(QString text);
    OwnedTask<void> saveTechnician();

    // Views (tests).
    FormTextField* nameField() const { return m_name; }
    FormTextField* identityField() const { return m_identity; }
    FormTextField* phoneField() const { return m_phone; }
    FormTextField* emailField() const { return m_email; }
    FormTextField* certificateField() const { return m_certificate; }
    ToggleSwitch* activeSwitch() const { return m_active; }
    BusyButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    QVariantMap viewState() const override;

protected:
    void onFirstFrame() override;

private:
    void build();
    void fillFrom(const Technician& technician);
    void restoreState();
    void onIdentityEdited(const QString& text);
    void onPhoneEdited(const QString& text);
    void onEmailEdited(const QString& text);
    void setCheck(Field field, bool running, bool done, std::optional<QString> error);
    Check& checkOf(Field field);
    void refresh();
    bool validateAll();
    void cancel();
    // Where the new account's first password went; shown until the manager closes it.
    OwnedTask<void> tellFirstPassword(NewAccount account);

    TechnicianScreenDeps m_deps;
    std::optional<Technician> m_technician;
    bool m_isActive = true;
    bool m_saving = false;
    QString m_newRecordId;
    Check m_identityCheck;
    Check m_phoneCheck;
    Check m_emailCheck;

    QScrollArea* m_scroll = nullptr;
    QLabel* m_title = nullptr;
    FormTextField* m_name = nullptr;
    FormTextField* m_identity = nullptr;
    FormTextField* m_phone = nullptr;
    FormTextField* m_email = nullptr;
    FormTextField* m_certificate = nullptr;
    ToggleSwitch* m_active = nullptr;
    QLabel* m_activeText = nullptr;
    QWidget* m_statusBox = nullptr;
    CheckStatusIcon* m_identityIcon = nullptr;
    CheckStatusIcon* m_phoneIcon = nullptr;
    CheckStatusIcon* m_emailIcon = nullptr;
    QTimer* m_identityTimer = nullptr;
    QTimer* m_phoneTimer = nullptr;
    QTimer* m_emailTimer = nullptr;
    QString m_emailAsked;
    BusyButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
