#pragma once

#include "utils/owned_task.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <optional>

class BusyButton;
class FormInput;
class QWidget;

// A field the backend named in a failure, with the message to show on it.
struct FieldError {
    QString field;   // the backend's name (column, payload key)
    QString message;
};

// The form pattern of every edit screen and dialog: the fields, validate-all,
// the dirty flag with the question before leaving with changes, the busy save
// button, and backend failures shown on the field they are about.
//
//   m_form.add(m_name);                       // FormInput fields (components/form_fields.h)
//   m_form.add(m_fee);
//   m_form.setSaveButton(m_save);             // BusyButton: disabled and spinning while saving
//   m_form.setValues(building.toFormValues()); // and clean
//   connect(m_save, &QPushButton::clicked, this, [this] {
//       QCoro::connect(m_form.submit([this](QVariantMap values) { return save(values); }), this,
//                      [this](bool saved) { if (saved) pages()->pop(true); });
//   });
//   bool onBackRequested() override { ... co_await m_form.confirmLeave(this) ... }
class FormController : public QObject {
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<void>(QVariantMap values)>;

    explicit FormController(QObject* parent = nullptr);

    void add(FormInput* field);
    FormInput* field(const QString& key) const;
    // The field of that key as its own kind, so a screen keeps its fields in
    // the form instead of a member each; nullptr when it is of another kind.
    template <typename Field>
    Field* field(const QString& key) const
    {
        return qobject_cast<Field*>(field(key));
    }
    const QList<QPointer<FormInput>>& fields() const { return m_fields; }

    // Every field's value by its key.
    QVariantMap values() const;
    // Fills the fields and takes the values as the clean state.
    void setValues(const QVariantMap& values);

    // Validates every field (each shows its own message) and puts the focus
    // on the first refused one; true when all pass.
    bool validateAll();

    bool isDirty() const;
    // The current values become the clean state (after loading or saving).
    void markClean();

    // True when the screen may go: nothing changed, or the user agreed to
    // drop the changes ("Kaydedilmemiş Değişiklikler").
    OwnedTask<bool> confirmLeave(QWidget* parent);

    void setSaveButton(BusyButton* button);
    bool isBusy() const { return m_busy; }
    // Validates, then runs `save` with the values while the save button is
    // busy. A failure the backend reports on a field is shown on that field;
    // any other failure in the snack bar (with `failureText` when it carries
    // no message of its own). True when saved (the form is then clean).
    // A second submit while one runs does nothing and gives false.
    OwnedTask<bool> submit(Save save, QString failureText = QStringLiteral("Kaydetme sırasında bir hata oluştu"));

    // Shows a failure on its fields; false when it names no field of this form.
    bool showFieldErrors(const std::exception_ptr& failure);
    // The fields a backend failure names: a unique or not-null violation of
    // the table interface, or an edge function's {"field"/"fields"} reply.
    static QList<FieldError> fieldErrorsOf(const std::exception_ptr& failure);

signals:
    void dirtyChanged(bool dirty);
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);
    void updateDirty();

    QList<QPointer<FormInput>> m_fields;
    QVariantMap m_clean;
    bool m_dirty = false;
    bool m_busy = false;
    QPointer<BusyButton> m_saveButton;
    QPointer<QWidget> m_host;
};
