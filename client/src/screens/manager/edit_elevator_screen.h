#pragma once

#include "components/form.h"
#include "layouts/screen.h"
#include "models/elevator.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

class BusyButton;
class ChoiceChips;
class EnumDropdown;
class QLabel;
class QScrollArea;
class QStackedWidget;
class TextInput;
class ToggleSwitch;
class ClickableFrame;

// The registry and technical data of one elevator and its warranty. Read-only
// until the access test has ended: a technician edits only the elevator of
// his own QR session and never its warranty; a building manager does not
// edit. Sends only the changed data.
class EditElevatorScreen : public Screen {
    Q_OBJECT
public:
    EditElevatorScreen(Elevator elevator, const ScreenContext& context, QWidget* parent = nullptr);

    bool isTechnician() const { return m_technician; }
    bool accessChecked() const { return m_accessChecked; }
    bool isEditable() const;
    // A text field of the form by its key ("name", "serialNumber", "capacity", ...).
    TextInput* field(const QString& key) const;
    QString warrantyBadge() const;
    void setWarrantyEnd(const QDate& day);

    void save();
    // Every field's check, each message under its field; true when all pass.
    bool validateFields();

signals:
    void accessChecked_();

protected:
    void onFirstFrame() override;
    void onLeave() override;

private:
    OwnedTask<void> checkUserRoleAndQrSession();
    OwnedTask<void> saveChanges();
    void restoreStateFromNavigation();
    void saveStateToNavigation();
    void selectDate();
    void markChanged(bool warranty = false);
    void refresh();
    void leave(const QString& message);
    Elevator updatedRecord() const;
    // The text field filled with the stored value, required with its own message, kept by the form.
    TextInput* addField(TextInput* input, const QString& stored, const QString& requiredMessage);
    QString text(const QString& key) const;
    QWidget* buildBasicInfoCard();
    QWidget* buildWarrantyCard();
    QWidget* buildTechnicalInfoCard();

    Elevator m_elevator;
    FormController m_form; // the text fields, by key
    ChoiceChips* m_gear = nullptr;
    ChoiceChips* m_motor = nullptr;
    EnumDropdown* m_type = nullptr;
    EnumDropdown* m_label = nullptr;
    bool m_hasWarranty = false;
    std::optional<QDate> m_warrantyEnd;
    ToggleSwitch* m_warrantySwitch = nullptr;
    QLabel* m_warrantyStatus = nullptr;
    QLabel* m_badge = nullptr;
    QWidget* m_warrantyCard = nullptr;
    ClickableFrame* m_endRow = nullptr;
    QLabel* m_endText = nullptr;
    QWidget* m_endArrow = nullptr;
    BusyButton* m_save = nullptr;
    QStackedWidget* m_stack = nullptr;
    QScrollArea* m_scroll = nullptr;
    bool m_changed = false;
    bool m_warrantyChanged = false;
    bool m_technician = false;
    bool m_accessChecked = false;
    bool m_saving = false;
    bool m_restoring = false;
};
