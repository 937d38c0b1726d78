#pragma once

#include "components/keyed_text_fields.h"
#include "layouts/screen.h"
#include "models/technician.h"
#include "screens/technicians/technician_screen_deps.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QPointer>

#include <array>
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
    // An edited record that was stored without an identity number may stay without one.
    bool identityOptional() const { return m_technician && m_technician->identifyNumber.trimmed().isEmpty(); }
    bool isSaving() const { return m_saving; }
    const Check& check(Field field) const;
    const std::optional<Technician>& technician() const { return m_technician; }

    OwnedTask<void> validateEmailUnique(QString text);
    OwnedTask<void> validatePhoneUnique(QString text);
    OwnedTask<void> validateIdentityUnique(QString text);
    OwnedTask<void> saveTechnician();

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
    // A checked field: its check's state, its status icon and the pause
    // after typing before the backend is asked.
    struct CheckedField {
        FormTextField* field = nullptr;
        Check check;
        CheckStatusIcon* icon = nullptr;
        QTimer* timer = nullptr;
    };
    void setCheck(Field field, bool running, bool done, std::optional<QString> error);
    CheckedField& checked(Field field);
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
    std::array<CheckedField, 3> m_checked; // by Field

    QScrollArea* m_scroll = nullptr;
    FormTextField* m_name = nullptr;
    FormTextField* m_identity = nullptr;
    FormTextField* m_phone = nullptr;
    FormTextField* m_email = nullptr;
    FormTextField* m_certificate = nullptr;
    ToggleSwitch* m_active = nullptr;
    QLabel* m_activeText = nullptr;
    KeyedTextFields m_texts;
    QString m_emailAsked;
    BusyButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};
