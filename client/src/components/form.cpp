/*
 * Ties a set of input fields together into one form that is validated, compared with its last
 * clean state and saved. Each edit leads to a fresh comparison with the stored clean values, which
 * decides whether leaving needs a question. submit validates, marks the form busy and awaits the
 * given save; afterwards it either takes the present values as clean or spreads the failure over
 * the fields, with a snack bar for what no field accepts.
 */
#include "components/form.h"

#include "components/busy_button.h"
#include "components/form_fields.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "services/core/backend_errors.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

FormController::FormController(QObject* parent) : QObject(parent) {}

void FormController::add(FormInput* field)
{
    m_fields.append(field);
    // The first field added serves as the place where submit shows its snack bar.
    if (!m_host)
        m_host = field;
    // The value at this moment is the clean one, so a field filled before being added does not
    // make the form dirty.
    m_clean.insert(field->key(), field->value());
    connect(field, &FormInput::edited, this, [this, field] {
        // An edited field's backend message no longer applies.
        field->setErrorText(QString());
        updateDirty();
    });
}

FormInput* FormController::field(const QString& key) const
{
    for (const QPointer<FormInput>& field : m_fields)
        if (field && field->key() == key)
            return field;
    return nullptr;
}

QVariantMap FormController::values() const
{
    QVariantMap map;
    for (const QPointer<FormInput>& field : m_fields)
        if (field)
            map.insert(field->key(), field->value());
    return map;
}

void FormController::setValues(const QVariantMap& values)
{
    // Fields absent from the map keep their values, yet they too become part of the new clean
    // state.
    for (const QPointer<FormInput>& field : m_fields)
        if (field && values.contains(field->key()))
            field->setValue(values.value(field->key()));
    markClean();
}

bool FormController::validateAll()
{
    FormInput* first = nullptr;
    // validate() stands before !first, so every live field is checked even after one has failed,
    // while the focus goes to the first failure in form order.
    for (const QPointer<FormInput>& field : m_fields)
        if (field && !field->validate() && !first)
            first = field;
    if (first && first->focusTarget())
        first->focusTarget()->setFocus(Qt::OtherFocusReason);
    return first == nullptr;
}

bool FormController::isDirty() const { return m_dirty; }

void FormController::markClean()
{
    m_clean = values();
    updateDirty();
}

void FormController::updateDirty()
{
    // The whole map is compared, so typing a change and undoing it makes the form clean again. The
    // signal is sent only when the state flips.
    const bool dirty = values() != m_clean;
    if (dirty == m_dirty)
        return;
    m_dirty = dirty;
    emit dirtyChanged(dirty);
}

OwnedTask<bool> FormController::confirmLeave(QWidget* parent)
{
    if (!isDirty())
        co_return true;
    const Question question{
        .title = QStringLiteral("Kaydedilmemiş Değişiklikler"),
        .text = QStringLiteral("Yaptığınız değişiklikler kaydedilmedi. Çıkmak istediğinize emin misiniz?"),
        .yes = QStringLiteral("Çık"),
        .yesStyle = AppDialog::ActionStyle::danger};
    co_return co_await askQuestion(parent, question); // named: see askQuestion
}

void FormController::setSaveButton(BusyButton* button) { m_saveButton = button; }

void FormController::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (m_saveButton)
        m_saveButton->setBusy(busy);
    emit busyChanged(busy);
}

OwnedTask<bool> FormController::submit(Save save, QString failureText)
{
    // The busy check keeps a second click from starting another save while one is running.
    if (m_busy || !validateAll())
        co_return false;
    // The controller may be destroyed while the save is awaited, for example with its closed
    // screen, so no member may be touched afterwards before this pointer is checked.
    QPointer<FormController> self(this);
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await save(values());
    } catch (...) {
        // The exception is kept so that the busy state is ended in one place for success and
        // failure alike.
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    setBusy(false);
    if (!failure) {
        markClean();
        co_return true;
    }
    Logger::error(QStringLiteral("Form kaydedilemedi"), failure);
    if (!showFieldErrors(failure) && m_host) {
        QString message = failureText;
        // Rethrowing is the way to reach the text inside an exception_ptr. What does not derive
        // from std::exception keeps failureText.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            message = SnackBar::messageOf(e, failureText);
        } catch (...) {
        }
        SnackBar::error(m_host, message);
    }
    co_return false;
}

// Several fields may answer to one error, and a later error for the same field replaces the
// earlier text. The focus follows the order of the errors, not that of the form. False tells
// submit to use the snack bar.
bool FormController::showFieldErrors(const std::exception_ptr& failure)
{
    bool shown = false;
    FormInput* first = nullptr;
    for (const FieldError& error : fieldErrorsOf(failure))
        for (const QPointer<FormInput>& field : m_fields)
            if (field && field->answersTo(error.field)) {
                field->setErrorText(error.message);
                shown = true;
                if (!first)
                    first = field;
            }
    if (first && first->focusTarget())
        first->focusTarget()->setFocus(Qt::OtherFocusReason);
    return shown;
}

QList<FieldError> FormController::fieldErrorsOf(const std::exception_ptr& failure)
{
    QList<FieldError> errors;
    try {
        // Rethrowing lets the catch clauses sort the failure by type. failure must not be null
        // here; submit calls this only after catching something.
        std::rethrow_exception(failure);
    } catch (const PostgrestException& e) {
        if (e.code() == QLatin1String("23505")) {
            // The constraint ("profiles_phone_key") is always named; the
            // details ("Key (phone)=(0532...) already exists.") only where
            // the server passes them on.
            static const QRegularExpression constraint(QStringLiteral("constraint \"([^\"]+)\""));
            const QRegularExpressionMatch named = constraint.match(e.message());
            if (named.hasMatch())
                errors.append({named.captured(1), QStringLiteral("Bu değer zaten kayıtlı")});
            static const QRegularExpression key(QStringLiteral("Key \\(([^)]+)\\)="));
            const QRegularExpressionMatch match = key.match(e.details());
            // A key over several columns marks each one: "Key (city, name)=" gives "city" and
            // "name". The constraint name is reported as well, so a field can answer to either.
            if (match.hasMatch())
                for (const QString& column : match.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                    errors.append({column.trimmed(), QStringLiteral("Bu değer zaten kayıtlı")});
        } else if (e.code() == QLatin1String("22001")) {
            // a text past its length, its reason in Turkish; the details name "table.column"
            const QString column = e.details().section(QLatin1Char('.'), -1);
            if (!column.isEmpty())
                errors.append({column, e.message()});
        } else if (e.code() == QLatin1String("23502")) {
            static const QRegularExpression column(QStringLiteral("column \"([^\"]+)\""));
            const QRegularExpressionMatch match = column.match(e.message());
            if (match.hasMatch())
                errors.append({match.captured(1), QStringLiteral("Bu alan zorunludur")});
        }
    } catch (const FunctionException& e) {
        if (e.details().isJsonObject()) {
            const QJsonObject reply = e.details().json.toObject();
            // The text comes from "error", or from "message" when that is not a string, and serves
            // as the fallback for the fields below.
            const QString message = reply.value(QStringLiteral("error")).toString(reply.value(QStringLiteral("message")).toString());
            if (reply.value(QStringLiteral("field")).isString())
                errors.append({reply.value(QStringLiteral("field")).toString(), message});
            // A missing "fields" becomes an empty object and the loop does nothing. With "error"
            // as "Hatalı" and fields of phone "Kısa" and email 1, phone gets "Kısa" and email, not
            // being a string, "Hatalı".
            const QJsonObject fields = reply.value(QStringLiteral("fields")).toObject();
            for (auto it = fields.begin(); it != fields.end(); ++it)
                errors.append({it.key(), it.value().toString(message)});
        }
    } catch (...) {
    }
    return errors;
}
