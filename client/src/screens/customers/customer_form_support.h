#pragma once

#include "models/customer.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMargins>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class BackendClient;
class FormTextField;
class QAction;
class QFrame;
class QLabel;
class QTimer;

// The rules the two add-customer forms share: the input handling of the
// phone and identity-number fields, the record a save builds and the
// messages of a failed creation.
namespace CustomerFormRules {

// The phone field after an edit: digits only, at most 11, "0" before a
// leading "5" (when that still fits).
QString normalisedPhone(const QString& typed);
// The identity-number field after an edit: digits only, at most 11.
QString normalisedIdentity(const QString& typed);
// "05" and nine digits.
bool isMobilePhone(const QString& text);

struct Entry {
    QString fullName;
    QString companyName;
    QString identityNumber;
    QString phone;
    QString email;
    bool isCompany = false;
    bool smsNotification = true;
    bool emailNotification = true;
};
// The new customer's record: sanitized texts, "9123" for no identity number,
// the name as company for an individual, the phone's display address for no
// e-mail; a new id (the backend assigns the stored one) and the given code.
Customer newCustomerRecord(const Entry& entry, const QString& customerCode, const QDateTime& now);

// The message of a failed creation. `lowerCase` tests the e-mail words in
// any case (the plain creation); `uniqueConstraint` adds the test for an
// already registered record.
QString creationErrorMessage(const QString& error, bool lowerCase = true, bool uniqueConstraint = true);

} // namespace CustomerFormRules

// A white rounded card of the customer forms: the brand-coloured icon and
// title over the card's rows (the card's layout is their column). The
// manager's edit form frames it; the technician's quick form does not.
struct CustomerFormCard {
    bool framed = true;
    QMargins margins;
    int spacing = 0;
};
// `titleLabel`, when given, receives the title (a title the form changes).
QFrame* customerFormCard(const QString& name, const QString& icon, const QString& title, const CustomerFormCard& look,
                         QLabel** titleLabel = nullptr);

// A uniqueness check of one field against the backend (customer-operations
// "validatePhoneUniqueness" or "validateIdentityNumberUniqueness", called
// directly through the backend client). Each edit schedules a check 500 ms
// later; a reply counts only while the field still holds the text it was
// asked about and no newer check was started, so a stale reply is dropped.
class UniquenessCheck : public QObject {
    Q_OBJECT
public:
    struct Texts {
        QString action;
        QString dataKey;
        QString fallbackFailure; // reply without success and without error
        QString existsMessage;   // exists without a message
        QString logLine;
        QString failureMessage;  // the check could not be made
    };
    static Texts phoneTexts();
    static Texts identityTexts();

    UniquenessCheck(Texts texts, BackendClient* client, std::function<QString()> currentText, QObject* parent);

    bool isChecking() const { return m_checking; }
    bool isChecked() const { return m_checked; }
    const std::optional<QString>& error() const { return m_error; }

    // An edit: drops the state (and any reply on its way); a check follows
    // after the delay when `askable` holds for the field's text then.
    void edited(std::function<bool(const QString&)> askable, bool keepChecked = true);
    // Sets the state without asking (a text that is not worth asking about).
    void setState(bool checking, bool checked, std::optional<QString> error);
    void reset();
    // Asks about `text` now.
    OwnedTask<void> check(QString text);
    // Asks the backend whether `text` is taken: the message to show when it
    // is, none when it is free. No client, a refusal or a reply of another
    // shape throws.
    static QCoro::Task<std::optional<QString>> ask(BackendClient* client, Texts texts, QString text);
    // ask, never throwing: a check that could not be made is logged and
    // answers the failure message, so the text counts as taken.
    static QCoro::Task<std::optional<QString>> answer(BackendClient* client, Texts texts, QString text);

    static constexpr int kDelayMs = 500;

signals:
    void changed();

private:
    Texts m_texts;
    BackendClient* m_client;
    std::function<QString()> m_currentText;
    QTimer* m_timer;
    std::function<bool(const QString&)> m_askable;
    quint64 m_ticket = 0;
    bool m_checking = false;
    bool m_checked = false;
    std::optional<QString> m_error;
};

// The status icon at the end of a checked field: running, free, taken.
class CheckStatusIcon : public QObject {
    Q_OBJECT
public:
    CheckStatusIcon(FormTextField* field, QObject* parent);
    enum class Kind { none, running, free, taken };
    void show(Kind kind);
    Kind kind() const { return m_kind; }

private:
    FormTextField* m_field;
    QAction* m_action;
    Kind m_kind = Kind::none;
};
