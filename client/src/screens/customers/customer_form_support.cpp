/*
 * Cleans what is typed into the customer forms, builds the record to save and checks with the
 * backend that a phone or identity number is not yet taken. An edit raises a ticket and restarts a
 * timer; when the timer fires, check() asks the backend through answer() and ask(), and the result
 * lands in setState(), which emits changed(). The ticket is what ties a reply to the newest edit
 * or check. The card builder and the status icon are the visible parts and hold no rules of their
 * own.
 */
#include "screens/customers/customer_form_support.h"

#include "layouts/box_layouts.h"
#include "components/form_field.h"
#include "services/core/backend_client.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/data_sanitizer.h"
#include "utils/logger.h"
#include "utils/phone_auth_helper.h"
#include "utils/validators.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <stdexcept>

namespace CustomerFormRules {

QString normalisedPhone(const QString& typed)
{
    const QString digits = Validators::digitsOnly(typed);
    // Cutting comes first and returns, so 905321234567 (12 digits) becomes 90532123456 and gets no
    // leading zero.
    if (digits.size() > 11)
        return digits.left(11);
    // "532 123 45 67" gives ten digits and becomes 05321234567. Eleven digits starting with 5 stay
    // as they are, since a zero would make twelve.
    if (!digits.isEmpty() && digits.startsWith(QLatin1Char('5')) && !digits.startsWith(QLatin1String("05")) &&
        digits.size() + 1 <= 11)
        return QLatin1Char('0') + digits;
    return digits;
}

QString normalisedIdentity(const QString& typed)
{
    const QString digits = Validators::digitsOnly(typed);
    return digits.size() > 11 ? digits.left(11) : digits;
}

bool isMobilePhone(const QString& text)
{
    // Separators don't matter: "0532 123 45 67" passes. 5321234567 fails with ten digits until
    // normalisedPhone() has added the zero.
    const QString digits = Validators::digitsOnly(text);
    return digits.size() == 11 && digits.startsWith(QLatin1String("05"));
}

// The order of assignments counts: companyName can fall back to c.fullName and email to c.phone,
// so both must be filled in before they are read.
Customer newCustomerRecord(const Entry& e, const QString& customerCode, const QDateTime& now)
{
    Customer c;
    c.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    c.customerCode = customerCode;
    c.fullName = DataSanitizer::sanitizeString(e.fullName);
    c.isActive = true;
    const QString identity = DataSanitizer::sanitizeString(e.identityNumber);
    c.identityNumber = identity.isEmpty() ? QString::fromLatin1(Validators::importUnknown) : identity;
    c.companyName = e.isCompany ? DataSanitizer::sanitizeString(e.companyName) : c.fullName;
    c.phone = DataSanitizer::sanitizeString(e.phone);
    c.smsNotification = e.smsNotification;
    c.emailNotification = e.emailNotification;
    const QString email = DataSanitizer::sanitizeString(e.email);
    c.email = email.isEmpty() ? c.phone + QLatin1Char('@') + PhoneAuthHelper::displayDomain() : email;
    c.createdAt = now;
    c.updatedAt = now;
    c.status = QStringLiteral("active");
    c.title = QStringLiteral("Site Yöneticisi");
    c.isCompany = e.isCompany;
    return c;
}

QString creationErrorMessage(const QString& error, bool lowerCase, bool uniqueConstraint)
{
    // With lowerCase off, "Email already exists" does not match "email" and ends in the general
    // message. The constraint test below reads the untouched error, so it is case-sensitive either
    // way.
    const QString probe = lowerCase ? error.toLower() : error;
    // Tested before the constraint, so an error that fits both gets the more specific e-mail
    // message.
    if (probe.contains(QLatin1String("email")) &&
        (probe.contains(QLatin1String("exists")) || probe.contains(QLatin1String("already"))))
        return QStringLiteral("Bu e-posta adresi zaten kullanımda. Lütfen farklı bir e-posta adresi kullanın.");
    if (uniqueConstraint && error.contains(QLatin1String("violates unique constraint")))
        return QStringLiteral("Bu kullanıcı bilgileri sistemde zaten kayıtlı. Lütfen farklı bilgiler girin.");
    return QStringLiteral("Hata: ") + error;
}

} // namespace CustomerFormRules

// The card is created without a parent; the caller must place it in a layout or give it one. Rows
// added to its layout later appear below the heading.
QFrame* customerFormCard(const QString& name, const QString& icon, const QString& title, const CustomerFormCard& look,
                         QLabel** titleLabel)
{
    auto* card = new QFrame;
    card->setObjectName(name);
    // The selector uses the object name so that the border stays on the card; labels are QFrames
    // too and would match a selector by type.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; %2border-radius: 12px; }")
                            .arg(name, look.framed ? QStringLiteral("border: 1px solid #E0E0E0; ") : QString()));
    auto* column = Box::column(card, look.margins, look.spacing);
    auto* head = new QHBoxLayout;
    auto* mark = new QLabel;
    mark->setPixmap(AppIcons::pixmap(icon, AppColors::primary, 22));
    head->addWidget(mark);
    QLabel* label = AppTypography::titleMedium().withColor(AppColors::primary).withWeight(QFont::Bold).label(title);
    head->addWidget(label, 1);
    if (titleLabel)
        *titleLabel = label;
    column->addLayout(head);
    return card;
}

UniquenessCheck::Texts UniquenessCheck::phoneTexts()
{
    return {QStringLiteral("validatePhoneUniqueness"), QStringLiteral("phone"), QStringLiteral("Phone validation failed"),
            QStringLiteral("Bu telefon numarası sisteme kayıtlı, yeni müşteri için kullanılamaz"),
            QStringLiteral("Phone validation error"), QStringLiteral("Telefon kontrol edilemedi, lütfen tekrar deneyin")};
}

UniquenessCheck::Texts UniquenessCheck::identityTexts()
{
    return {QStringLiteral("validateIdentityNumberUniqueness"), QStringLiteral("identityNumber"),
            QStringLiteral("Identity validation failed"),
            QStringLiteral("Bu TC kimlik numarası sisteme kayıtlı, yeni müşteri için kullanılamaz"),
            QStringLiteral("Identity validation error"), QStringLiteral("TC kontrol edilemedi, lütfen tekrar deneyin")};
}

// The client is not owned. currentText is called when the timer fires and again after a reply, so
// whatever it captures must live as long as this object.
UniquenessCheck::UniquenessCheck(Texts texts, BackendClient* client, std::function<QString()> currentText, QObject* parent)
    : QObject(parent)
    , m_texts(std::move(texts))
    , m_client(client)
    , m_currentText(std::move(currentText))
    , m_timer(new QTimer(this))
{
    // Single shot plus a restart on each edit gives one check per pause: edits at 0, 200 and 400
    // ms lead to one timeout at about 900 ms.
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        const QString text = m_currentText();
        if (m_askable && m_askable(text))
            QCoro::connect(check(text), this, [] {});
    });
}

// With keepChecked, isChecked() keeps its earlier value during the delay, until check() clears it.
void UniquenessCheck::edited(std::function<bool(const QString&)> askable, bool keepChecked)
{
    ++m_ticket; // a reply on its way belongs to an older text
    m_checking = false;
    m_error.reset();
    if (!keepChecked)
        m_checked = false;
    m_askable = std::move(askable);
    m_timer->start();
    emit changed();
}

// The combinations in use are running (true, false), answered (false, true) and unchecked (false,
// false); an answered state with an error means taken or not checkable. The ticket and timer are
// left alone, so a check already under way can still replace this state.
void UniquenessCheck::setState(bool checking, bool checked, std::optional<QString> error)
{
    m_checking = checking;
    m_checked = checked;
    m_error = std::move(error);
    emit changed();
}

void UniquenessCheck::reset()
{
    // The new ticket discards a reply on its way, while stopping the timer cancels a check not yet
    // started; both are needed.
    ++m_ticket;
    m_timer->stop();
    setState(false, false, std::nullopt);
}

OwnedTask<void> UniquenessCheck::check(QString text)
{
    QPointer<UniquenessCheck> self(this);
    const quint64 ticket = ++m_ticket;
    setState(true, false, std::nullopt);
    // answer() is static and takes its arguments by value, so it needs nothing from this object
    // while it waits.
    const std::optional<QString> message = co_await answer(m_client, m_texts, text);
    // The object may be destroyed during the wait, so this test must precede any use of a member,
    // m_ticket included.
    if (!self)
        co_return;
    // A reply overtaken by a newer check or edit is dropped; one for a text
    // the field no longer holds leaves the field unchecked.
    if (ticket != m_ticket)
        co_return;
    if (m_currentText() != text) {
        setState(false, false, std::nullopt);
        co_return;
    }
    setState(false, true, message);
}

// Turns any exception from ask() into the failure message, which check() stores like a "taken"
// answer.
QCoro::Task<std::optional<QString>> UniquenessCheck::answer(BackendClient* client, Texts texts, QString text)
{
    try {
        co_return co_await ask(client, texts, text);
    } catch (...) {
        Logger::error(texts.logLine, std::current_exception());
    }
    co_return texts.failureMessage;
}

QCoro::Task<std::optional<QString>> UniquenessCheck::ask(BackendClient* client, Texts texts, QString text)
{
    if (!client)
        throw std::runtime_error("no backend client");
    const QJsonObject body{{QStringLiteral("action"), texts.action},
                           {QStringLiteral("data"), QJsonObject{{texts.dataKey, text}}}};
    const QString function = QStringLiteral("customer-operations");
    const FunctionResponse response = co_await client->invokeFunction(function, body);
    const QJsonObject reply = response.data.isJsonObject() ? response.data.json.toObject() : QJsonObject();
    // Only the JSON boolean true counts as success; 1 or "true" is refused. A reply that is no
    // object leaves `reply` empty, so the fallback text is thrown.
    if (!response.data.isJsonObject() || reply.value(QStringLiteral("success")) != QJsonValue(true)) {
        const QString error = reply.value(QStringLiteral("error")).toString();
        throw std::runtime_error((error.isEmpty() ? texts.fallbackFailure : error).toStdString());
    }
    // "source" and "message" are each a text or absent
    for (const char* key : {"source", "message"}) {
        // A JSON null is neither undefined nor a string, so "message": null throws as well.
        const QJsonValue value = reply.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isString())
            throw std::runtime_error(std::string("unexpected ") + key + " in the reply");
    }
    // A missing "exists" reads as undefined and therefore counts as free.
    if (reply.value(QStringLiteral("exists")) != QJsonValue(true))
        co_return std::nullopt;
    const QString given = reply.value(QStringLiteral("message")).toString();
    co_return given.isEmpty() ? texts.existsMessage : given;
}

// The action belongs to the field's line edit, so the field must still exist when show() is
// called.
CheckStatusIcon::CheckStatusIcon(FormTextField* field, QObject* parent)
    : QObject(parent)
    , m_field(field)
    , m_action(field->lineEdit()->addAction(QIcon(), QLineEdit::TrailingPosition))
{
    m_action->setVisible(false);
}

void CheckStatusIcon::show(Kind kind)
{
    m_kind = kind;
    switch (kind) {
    // Returns before the setVisible(true) that the other kinds share.
    case Kind::none: m_action->setVisible(false); return;
    case Kind::running: m_action->setIcon(AppIcons::icon(QStringLiteral("hourglass_empty"), AppColors::textSecondary, 18)); break;
    case Kind::free: m_action->setIcon(AppIcons::icon(QStringLiteral("check_circle"), AppColors::success, 18)); break;
    case Kind::taken: m_action->setIcon(AppIcons::icon(QStringLiteral("error"), AppColors::error, 18)); break;
    }
    m_action->setVisible(true);
}
