/*
 * Holds the input fields for a new customer, with live uniqueness checks on the phone and identity
 * numbers. An edit in either field is normalised, then handed to its check with a predicate that
 * decides whether the text is worth asking about. When a check changes, refreshChecks() updates
 * icons and error texts and emits changed(). The quick flag selects other hints and looser rules,
 * and the owner reads the result through validate(), the check getters and entry().
 */
#include "screens/customers/new_customer_fields.h"

#include "components/form_field.h"
#include "utils/phone_auth_helper.h"
#include "utils/validators.h"
#include "utils/text_limits.h"

#include <QLineEdit>
#include <QLabel>

namespace {

// Replaces the field's text without reporting an edit, cursor at `cursor`.
void setCustomerFieldText(QLineEdit* line, const QString& text)
{
    // Returning early when nothing changed leaves the cursor alone, so the user can go on typing
    // in the middle of a number. Only a real replacement moves it to the end.
    if (line->text() == text)
        return;
    // setText() would otherwise emit textChanged for a change that the user did not make. The
    // block lasts until the function returns, so the cursor move is silent as well.
    const QSignalBlocker block(line);
    line->setText(text);
    line->setCursorPosition(static_cast<int>(text.size()));
}

} // namespace

NewCustomerFields::NewCustomerFields(bool quick, BackendClient* client, QObject* parent)
    : QObject(parent)
    , m_quick(quick)
{
    const QString domain = PhoneAuthHelper::displayDomain();
    m_name = new FormTextField({.label = QStringLiteral("Ad Soyad *"), .icon = quick ? QStringLiteral("person") : QString(),
                                .maxLength = TextLimits::personName});
    m_company = new FormTextField({.label = QStringLiteral("Şirket / Kurum Adı *"),
                                   .icon = quick ? QStringLiteral("business") : QString(),
                                   .validator = [](const QString& t) {
                                       return t.isEmpty() ? QStringLiteral("Şirket / Kurum Adı alanı boş bırakılamaz") : QString();
                                   }, .maxLength = TextLimits::companyName});
    m_identity = new FormTextField(
        {.label = QStringLiteral("TC Kimlik No"),
         .hint = quick ? QStringLiteral("Boş bırakılabilir") : QStringLiteral("Vergi no kullanılıyorsa opsiyonel"),
         .icon = quick ? QStringLiteral("badge") : QString(),
         .helperText = quick ? QStringLiteral("Opsiyonel - Boş bırakılırsa varsayılan değer kullanılır") : QString(),
         .inputHints = Qt::ImhDigitsOnly});
    m_phone = new FormTextField(
        {.label = QStringLiteral("Telefon *"),
         .hint = quick ? QStringLiteral("05XXXXXXXXX") : QStringLiteral("05xxxxxxxxxx formatında girin"),
         .icon = quick ? QStringLiteral("phone") : QString(),
         .helperText = quick ? QStringLiteral("11 haneli telefon numarası") : QString(),
         .inputHints = Qt::ImhDialableCharactersOnly});
    m_email = new FormTextField(
        {.label = QStringLiteral("E-posta"),
         .hint = quick ? QStringLiteral("Boş bırakılırsa otomatik oluşturulur")
                       : QStringLiteral("Opsiyonel - Boş bırakılırsa: {telefon}@") + domain,
         .icon = quick ? QStringLiteral("email") : QString(),
         .helperText = quick ? QStringLiteral("Opsiyonel - Boş bırakılırsa: {telefon}@") + domain : QString(),
         .inputHints = Qt::ImhEmailCharactersOnly, .maxLength = TextLimits::email});
    // Long hints and notes wrap inside narrow cards instead of widening them.
    for (FormTextField* f : {m_name, m_company, m_identity, m_phone, m_email})
        for (QLabel* label : f->findChildren<QLabel*>())
            label->setWordWrap(true);
    // The company name stays hidden until setCompany(true).
    m_company->setVisible(false);
    m_phone->setMaxLength(TextLimits::phone);
    m_identity->setMaxLength(TextLimits::identityNumber);

    // The checks get a function instead of a text, so they can read what the field holds at the
    // moment they need it.
    m_phoneCheck = new UniquenessCheck(UniquenessCheck::phoneTexts(), client, [this] { return m_phone->text(); }, this);
    m_identityCheck = new UniquenessCheck(UniquenessCheck::identityTexts(), client, [this] { return m_identity->text(); }, this);
    m_phoneIcon = new CheckStatusIcon(m_phone, this);
    m_identityIcon = new CheckStatusIcon(m_identity, this);
    connect(m_phoneCheck, &UniquenessCheck::changed, this, &NewCustomerFields::refreshChecks);
    connect(m_identityCheck, &UniquenessCheck::changed, this, &NewCustomerFields::refreshChecks);

    // textEdited fires for the user's typing but not for setText(), so filling or clearing these
    // two fields from code starts no check.
    connect(m_phone->lineEdit(), &QLineEdit::textEdited, this, &NewCustomerFields::phoneEdited);
    connect(m_identity->lineEdit(), &QLineEdit::textEdited, this, &NewCustomerFields::identityEdited);
    // These three have no uniqueness check, so they report directly. Phone and identity report
    // through refreshChecks() instead.
    for (FormTextField* f : {m_name, m_company, m_email})
        connect(f->lineEdit(), &QLineEdit::textChanged, this, [this] { emit changed(); });
}

// The name and identity fields serve both cases: for a company they mean its authorised person.
// Only labels and visibility change, so typed text survives switching back and forth.
void NewCustomerFields::setCompany(bool company)
{
    m_isCompany = company;
    m_company->setVisible(company);
    m_name->labelView()->setText(company ? QStringLiteral("Yetkili Adı Soyadı *") : QStringLiteral("Ad Soyad *"));
    m_identity->labelView()->setText(company ? QStringLiteral("Yetkili TC Kimlik No") : QStringLiteral("TC Kimlik No"));
    emit changed();
}

void NewCustomerFields::phoneEdited(const QString& text)
{
    setCustomerFieldText(m_phone->lineEdit(), CustomerFormRules::normalisedPhone(text));
    if (m_quick) {
        // Any eleven digits are asked about; the check answers for this text only.
        m_phoneCheck->edited([](const QString& t) { return Validators::digitsOnly(t).size() == 11; }, false);
        // The test reads the field and not the argument, since normalising may have changed the
        // text. Deleting one digit of eleven leaves ten, and the reset drops the answer given for
        // the full number.
        if (Validators::digitsOnly(m_phone->text()).size() != 11)
            m_phoneCheck->reset();
        return;
    }
    // The full form asks only about mobile numbers. For other text, the predicate clears the state
    // before it declines, so no earlier result stays visible.
    m_phoneCheck->edited([this](const QString& t) {
        if (t.isEmpty() || !CustomerFormRules::isMobilePhone(t)) {
            m_phoneCheck->setState(false, false, std::nullopt);
            return false;
        }
        return true;
    });
}

void NewCustomerFields::identityEdited(const QString& text)
{
    setCustomerFieldText(m_identity->lineEdit(), CustomerFormRules::normalisedIdentity(text));
    const QString now = m_identity->text();
    if (m_quick) {
        // The text is captured, so the predicate below accepts only the number it was made for: if
        // the user has typed on in the meantime, the comparison with now fails.
        const Validators::Message format = Validators::validateIdentityNumberOptional(now);
        m_identityCheck->edited(
            [now](const QString& t) { return t == now && !t.isEmpty() && Validators::isValidTCIdentityNumber(t); }, false);
        // These settings follow edited() so that they have the last word. A format message is
        // shown as the error, and an empty or invalid number without a message clears the state.
        if (format)
            m_identityCheck->setState(false, false, format);
        else if (now.isEmpty() || !Validators::isValidTCIdentityNumber(now))
            m_identityCheck->setState(false, false, std::nullopt);
        return;
    }
    m_identityCheck->edited([this](const QString& t) {
        // An unfinished number is not asked about. At eleven characters the number's own validity
        // is tested first, so an invalid one gets its message without a lookup.
        if (t.size() != 11)
            return false;
        if (!Validators::isValidTCIdentityNumber(t)) {
            m_identityCheck->setState(false, true, QStringLiteral("TC kimlik numarası geçersiz"));
            return false;
        }
        return true;
    });
}

void NewCustomerFields::refreshChecks()
{
    // The order decides the icon. A state can hold an error and the checked flag together, as
    // identityEdited() sets for an invalid number, so testing isChecked() first would show that
    // number as free.
    const auto kindOf = [](const UniquenessCheck* c) {
        if (c->isChecking())
            return CheckStatusIcon::Kind::running;
        if (c->error())
            return CheckStatusIcon::Kind::taken;
        if (c->isChecked())
            return CheckStatusIcon::Kind::free;
        return CheckStatusIcon::Kind::none;
    };
    CheckStatusIcon::Kind phone = kindOf(m_phoneCheck);
    CheckStatusIcon::Kind identity = kindOf(m_identityCheck);
    // The quick form hides the phone icon while the text is empty or badly formed. For the
    // identity number, an error without the checked flag is a format message: its text appears
    // under the field, but the icon stays empty.
    if (m_quick) {
        const QString p = m_phone->text().trimmed();
        if (p.isEmpty() || Validators::validatePhoneFlexible(p))
            phone = CheckStatusIcon::Kind::none;
        const QString i = m_identity->text().trimmed();
        if (i.isEmpty() || !Validators::isValidTCIdentityNumber(i))
            identity = m_identityCheck->error() && !m_identityCheck->isChecked() ? CheckStatusIcon::Kind::none : identity;
    }
    m_phoneIcon->show(phone);
    m_identityIcon->show(identity);
    // Without an error an empty string is written, which removes the previous message.
    m_phone->setErrorText(m_phoneCheck->error().value_or(QString()));
    m_identity->setErrorText(m_identityCheck->error().value_or(QString()));
    emit changed();
}

bool NewCustomerFields::anyCheckRunning() const { return m_phoneCheck->isChecking() || m_identityCheck->isChecking(); }

bool NewCustomerFields::anyCheckError() const
{
    return m_phoneCheck->error().has_value() || m_identityCheck->error().has_value();
}

// Marks all the fields in one pass. A check that is still running does not make this fail, so
// callers need anyCheckRunning() for that.
bool NewCustomerFields::validate()
{
    bool ok = true;
    const QString nameLabel = m_isCompany ? QStringLiteral("Yetkili Adı Soyadı") : QStringLiteral("Ad Soyad");
    const auto mark = [&ok](FormTextField* field, const Validators::Message& message) {
        field->setErrorText(message.value_or(QString()));
        if (message)
            ok = false;
    };
    mark(m_name, Validators::validateField(m_name->text(), nameLabel));
    if (m_isCompany)
        mark(m_company, m_company->text().isEmpty()
                            ? Validators::Message(QStringLiteral("Şirket / Kurum Adı alanı boş bırakılamaz"))
                            : std::nullopt);
    else
        m_company->setErrorText(QString());
    // The format comes first and the check's error fills in only when the format is fine. A
    // well-formed number that is already taken therefore still fails. The phone below works the
    // same way.
    Validators::Message identity = Validators::validateIdentityNumberOptional(m_identity->text());
    if (!identity && m_identityCheck->error())
        identity = m_identityCheck->error();
    mark(m_identity, identity);
    Validators::Message phone =
        m_quick ? Validators::validatePhoneFlexible(m_phone->text()) : Validators::phone(m_phone->text());
    if (!phone && m_phoneCheck->error())
        phone = m_phoneCheck->error();
    mark(m_phone, phone);
    // The e-mail is optional: empty passes, other text must be a valid address.
    mark(m_email, m_email->text().isEmpty() ? std::nullopt : Validators::email(m_email->text()));
    return ok;
}

// Hands over the texts as they stand, untrimmed. companyName may hold text while isCompany is
// false, so readers must look at the flag first.
CustomerFormRules::Entry NewCustomerFields::entry() const
{
    CustomerFormRules::Entry e;
    e.fullName = m_name->text();
    e.companyName = m_company->text();
    e.identityNumber = m_identity->text();
    e.phone = m_phone->text();
    e.email = m_email->text();
    e.isCompany = m_isCompany;
    return e;
}

void NewCustomerFields::clear()
{
    for (FormTextField* f : {m_name, m_company, m_identity, m_phone, m_email}) {
        f->clear();
        f->setErrorText(QString());
    }
    // Clearing the fields does not touch the checks, so old results must be reset here.
    // setCompany(false) comes last, so its changed() signal reports a form that is already empty.
    m_phoneCheck->reset();
    m_identityCheck->reset();
    setCompany(false);
}
