/*
 * Builds the customer page from three cards, fills it once from the contract form and then writes
 * the user's edits back to that form. An edited phone or identity number goes to a handler that
 * saves it, drops the old verdict and starts a delay timer; the timer starts a static coroutine
 * that asks the backend and reports to the form and, if it still exists, to the view. The view's
 * side of a check lives in m_phoneState and m_identityState, from which the refresh methods draw
 * error text and mark. The save has to come before the check, because a reply counts only while
 * the form still holds the number it was asked about.
 */
#include "screens/contracts/new_contract/steps/customer_info_step.h"

#include "layouts/box_layouts.h"
#include "components/detail_card.h"
#include "components/form_field.h"
#include "layouts/snack_bar.h"
#include "components/toggle_switch.h"
#include "services/contracts/contract_form_provider.h"
#include "screens/contracts/new_contract/steps/contract_step_parts.h"
#include "screens/customers/customer_form_support.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "utils/phone_auth_helper.h"
#include "utils/validators.h"
#include "utils/text_limits.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// These texts are plain UTF-8 bytes, so each use goes through QString::fromUtf8 to keep the
// Turkish letters intact.
const char* const kCustomerImportHelp = "Import modunda 9123 yazarak bilinmiyor olarak işaretleyebilirsiniz";
const char* const kCustomerImportHint = "Import: 9123 = Bilinmiyor";
const char* const kPhoneCheckFailed = "Telefon kontrol edilemedi, lütfen tekrar deneyin";
const char* const kIdentityCheckFailed = "TC kimlik kontrol edilemedi, lütfen tekrar deneyin";

QString customerStepDigits(const QString& text) { return Validators::digitsOnly(text); }

// The step's checks: the customer form's, with the step's own failure texts.
UniquenessCheck::Texts customerStepPhoneCheck()
{
    // Starts from the shared phone texts and replaces the failure message alone, so the rest stays
    // the same as in the customer form.
    UniquenessCheck::Texts texts = UniquenessCheck::phoneTexts();
    texts.failureMessage = QString::fromUtf8(kPhoneCheckFailed);
    return texts;
}

UniquenessCheck::Texts customerStepIdentityCheck()
{
    UniquenessCheck::Texts texts = UniquenessCheck::identityTexts();
    texts.failureMessage = QString::fromUtf8(kIdentityCheckFailed);
    return texts;
}

} // namespace

// The form may be null: the page then starts empty and saves nothing. The client is kept as a
// plain pointer and handed to the checks, so it has to outlive a check that is still running, even
// when the step itself is gone.
CustomerInfoStep::CustomerInfoStep(ContractFormProvider* form, BackendClient* client, QWidget* parent)
    : ContractWizardStep(parent), m_form(form), m_client(client)
{
    setObjectName(QStringLiteral("CustomerInfoStep"));
    auto* column = Box::column(this, {0, 0, 0, 0}, 16);
    // Read once, here: the hints and helper texts below are fixed for the life of the step, so the
    // form has to be in its final mode before the step is built. The validation methods ask
    // isImportMode() afresh.
    const bool import = isImportMode();

    // 1. customer type
    DetailCard* typeCard = ContractStepParts::sectionCard(QStringLiteral("Müşteri Tipi"), QStringLiteral("category"),
                                                         QStringLiteral("customerTypeCard"));
    auto* typeRow = new QHBoxLayout;
    auto* typeTexts = new QVBoxLayout;
    typeTexts->setSpacing(2);
    typeTexts->addWidget(AppTypography::bodyLarge().withWeight(600).label(QStringLiteral("Kurumsal Müşteri")));
    m_companySubtitle = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    typeTexts->addWidget(m_companySubtitle);
    typeRow->addLayout(typeTexts, 1);
    m_company = new ToggleSwitch;
    m_company->setObjectName(QStringLiteral("companySwitch"));
    typeRow->addWidget(m_company);
    typeCard->rows()->addLayout(typeRow);
    column->addWidget(typeCard);

    // 2. person or company
    m_personCard = ContractStepParts::sectionCard(QStringLiteral("Kişisel Bilgiler"), QStringLiteral("person"),
                                                  QStringLiteral("personCard"));
    m_name = new FormTextField({.label = QStringLiteral("Ad Soyad *"),
                                .hint = import ? QString::fromUtf8(kCustomerImportHint) : QString(),
                                .helperText = import ? QString::fromUtf8(kCustomerImportHelp) : QString(),
                                .maxLength = TextLimits::personName});
    m_name->setObjectName(QStringLiteral("customerName"));
    m_identity = new FormTextField(
        {.label = QStringLiteral("TC Kimlik No"),
         .hint = import ? QString::fromUtf8(kCustomerImportHint) : QStringLiteral("Boş bırakılabilir (Vergi No kullanılıyorsa)"),
         .helperText = import ? QString::fromUtf8(kCustomerImportHelp)
                              : QStringLiteral("Vergi No kullanıyorsanız TC zorunlu değildir"),
         .inputHints = Qt::ImhDigitsOnly});
    m_identity->setObjectName(QStringLiteral("identityNumber"));
    m_identity->setMaxLength(TextLimits::identityNumber);
    // The mark is tied to the line edit and not to the card, so it stays with the field when
    // relabel() moves the field into a new card.
    m_identityMark = new FieldCheckMark(m_identity->lineEdit());
    m_companyName = new FormTextField({.label = QStringLiteral("Şirket Adı (İsteğe bağlı)"),
                                       .hint = import ? QString::fromUtf8(kCustomerImportHint) : QString(),
                                       .helperText = import ? QString::fromUtf8(kCustomerImportHelp) : QString(),
                                       .maxLength = TextLimits::companyName});
    m_companyName->setObjectName(QStringLiteral("companyName"));
    for (FormTextField* f : {m_name, m_identity, m_companyName})
        m_personCard->rows()->addWidget(f);
    column->addWidget(m_personCard);

    // 3. contact
    DetailCard* contact = ContractStepParts::sectionCard(QStringLiteral("İletişim Bilgileri"),
                                                         QStringLiteral("contact_phone"), QStringLiteral("contactCard"));
    m_phone = new FormTextField({.label = QStringLiteral("Telefon *"),
                                 .hint = QStringLiteral("05XXXXXXXXX"),
                                 .helperText = QStringLiteral("11 haneli telefon numarası"),
                                 .inputHints = Qt::ImhDialableCharactersOnly});
    m_phone->setObjectName(QStringLiteral("phone"));
    m_phone->setMaxLength(TextLimits::phone);
    m_phoneMark = new FieldCheckMark(m_phone->lineEdit());
    contact->rows()->addWidget(m_phone);
    m_nonMobile = new QLabel(QStringLiteral("Bu numara cep telefonu değil. SMS bildirimleri gönderilemeyecektir."));
    m_nonMobile->setObjectName(QStringLiteral("nonMobileNotice"));
    m_nonMobile->setWordWrap(true);
    m_nonMobile->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::warning.name()));
    // Hidden until refreshPhoneView() finds a complete number that is not a mobile one.
    m_nonMobile->hide();
    contact->rows()->addWidget(m_nonMobile);
    m_email = new FormTextField(
        {.label = QStringLiteral("E-posta"),
         .hint = QStringLiteral("Boş bırakılırsa otomatik oluşturulur"),
         .helperText = QStringLiteral("Opsiyonel - Boş bırakılırsa: {telefon}@") + PhoneAuthHelper::displayDomain(),
         .inputHints = Qt::ImhEmailCharactersOnly, .maxLength = TextLimits::email});
    m_email->setObjectName(QStringLiteral("email"));
    contact->rows()->addWidget(m_email);
    auto* boxes = new QHBoxLayout;
    m_emailNotification = new QCheckBox(QStringLiteral("E-posta Bildirimi"));
    m_emailNotification->setObjectName(QStringLiteral("emailNotification"));
    m_smsNotification = new QCheckBox(QStringLiteral("SMS Bildirimi"));
    m_smsNotification->setObjectName(QStringLiteral("smsNotification"));
    boxes->addWidget(m_emailNotification);
    boxes->addStretch(1);
    boxes->addWidget(m_smsNotification);
    contact->rows()->addLayout(boxes);
    column->addWidget(contact);
    column->addStretch(1);

    // The handlers follow the user's edits only, so filling from the form starts nothing.
    connect(m_company, &QAbstractButton::clicked, this, [this](bool on) {
        // Set before the two calls, since both relabel() and saveToProvider() read m_isCompany.
        m_isCompany = on;
        relabel();
        saveToProvider();
    });
    // textEdited and clicked are not emitted by setText() and setChecked(). With textChanged
    // instead, filling the name in loadFromForm() would save at once and overwrite the form's
    // other values with fields that are still empty.
    connect(m_name->lineEdit(), &QLineEdit::textEdited, this, [this] { saveToProvider(); });
    connect(m_companyName->lineEdit(), &QLineEdit::textEdited, this, [this] { saveToProvider(); });
    connect(m_email->lineEdit(), &QLineEdit::textEdited, this, [this] { saveToProvider(); });
    connect(m_phone->lineEdit(), &QLineEdit::textEdited, this, &CustomerInfoStep::onPhoneEdited);
    connect(m_identity->lineEdit(), &QLineEdit::textEdited, this, &CustomerInfoStep::onIdentityEdited);
    connect(m_emailNotification, &QAbstractButton::clicked, this, &CustomerInfoStep::onEmailNotificationClicked);
    connect(m_smsNotification, &QAbstractButton::clicked, this, [this] { saveToProvider(); });

    // Last in the constructor, because it writes to the fields, the switch, the boxes and both
    // marks, which all have to exist by now.
    loadFromForm();
}

// A missing or already destroyed form counts as normal mode.
bool CustomerInfoStep::isImportMode() const { return m_form && m_form->isImportMode(); }

void CustomerInfoStep::loadFromForm()
{
    // Values the form does not have become empty fields. No check starts here and both check
    // states are still at their defaults, so a number loaded from the form carries no mark until
    // the user edits it.
    if (m_form) {
        m_name->setText(m_form->customerName().value_or(QString()));
        m_identity->setText(m_form->identityNumber().value_or(QString()));
        m_companyName->setText(m_form->companyName().value_or(QString()));
        m_phone->setText(m_form->phone().value_or(QString()));
        m_email->setText(m_form->email().value_or(QString()));
        m_smsNotification->setChecked(m_form->smsNotification());
        m_emailNotification->setChecked(m_form->emailNotification());
        m_isCompany = m_form->customerType() == QStringLiteral("company");
        m_company->setChecked(m_isCompany);
    }
    // Needed without a form too: the subtitle has no text until this call. It comes after
    // m_isCompany is set, on which the labels depend.
    relabel();
    refreshPhoneView();
    refreshIdentityView();
}

void CustomerInfoStep::relabel()
{
    // Brings subtitle, card and labels in line with m_isCompany. It can be called repeatedly, as
    // the card is replaced only when its title really changes.
    m_companySubtitle->setText(m_isCompany ? QStringLiteral("Şirket bilgilerini giriniz")
                                           : QStringLiteral("Bireysel müşteri bilgilerini giriniz"));
    // the card's title and icon follow the customer type
    const QString title = m_isCompany ? QStringLiteral("Şirket Bilgileri") : QStringLiteral("Kişisel Bilgiler");
    if (m_personCard->title() != title) {
        // The cast relies on the step's own layout being the column that the constructor made.
        auto* layout = static_cast<QVBoxLayout*>(this->layout());
        // The new card takes the old one's place. With the type card at 0 and the person card at
        // 1, the new card goes in at 1 and the old one moves to 2, hidden, until it is deleted.
        const int at = layout->indexOf(m_personCard);
        DetailCard* card = ContractStepParts::sectionCard(title, m_isCompany ? QStringLiteral("business")
                                                                              : QStringLiteral("person"),
                                                          QStringLiteral("personCard"));
        // Adding the fields to the new card's layout also makes them children of that card. This
        // has to happen before the old card is deleted, or the three fields and the user's text
        // would be deleted with it.
        for (FormTextField* f : {m_name, m_identity, m_companyName})
            card->rows()->addWidget(f);
        layout->insertWidget(at, card);
        // The deletion waits for the event loop, so the old card is hidden as well; otherwise both
        // cards could show for a moment.
        m_personCard->deleteLater();
        m_personCard->hide();
        m_personCard = card;
    }
    m_name->setLabel(m_isCompany ? QStringLiteral("Şirket Adı *") : QStringLiteral("Ad Soyad *"));
    m_identity->setLabel(m_isCompany ? QStringLiteral("Yetkili TC Kimlik No") : QStringLiteral("TC Kimlik No"));
    m_companyName->setLabel(m_isCompany ? QStringLiteral("Şirket Adı *") : QStringLiteral("Şirket Adı (İsteğe bağlı)"));
}

void CustomerInfoStep::saveToProvider()
{
    // The form is held by a QPointer, so this also covers a form destroyed while the step is still
    // open.
    if (!m_form)
        return;
    // An exception from the form is logged and goes no further, so it does not escape into Qt's
    // event handling while the user types. If setCustomerInfo() throws, the company name is not
    // written either.
    try {
        const QString companyName = m_companyName->text().trimmed();
        // Phone and identity number are passed exactly as the fields show them, because the checks
        // later compare the form's value with the text they were asked about. Only the e-mail and
        // the company name are trimmed.
        m_form->setCustomerInfo(m_name->text(), m_identity->text(), m_phone->text(), m_email->text().trimmed(),
                                m_isCompany, m_smsNotification->isChecked(), m_emailNotification->isChecked());
        // A blank company name is stored as no value, not as an empty text: "  " trims to nothing
        // and becomes nullopt.
        m_form->setCompanyName(companyName.isEmpty() ? std::nullopt : std::optional<QString>(companyName));
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("Error saving to provider: ") + Logger::errorText(e));
    }
}

void CustomerInfoStep::saveStep() { saveToProvider(); }

// ------------------------------------------------------------------ phone

void CustomerInfoStep::onPhoneEdited(const QString& text)
{
    // Tidies the input while the user types. More than 11 digits are cut to the first 11; a number
    // starting with 5 gets its leading 0, so typing "5" shows "05"; other input loses whatever is
    // not a digit.
    const QString digits = customerStepDigits(text);
    QString shown = text;
    if (digits.size() > 11)
        shown = digits.left(11);
    else if (digits.startsWith(QLatin1Char('5'))) {
        // The 0 is added only if the result still fits 11 places: 10 digits become 11, while 11
        // digits are left as they are.
        if (digits.size() + 1 <= 11)
            shown = QLatin1Char('0') + digits;
    } else if (digits != text)
        shown = digits;
    // The text is replaced only on a difference, because setText() moves the cursor to the end and
    // would disturb an edit in the middle of the number. setText() does not emit textEdited, so
    // this handler does not call itself.
    if (shown != text) {
        m_phone->lineEdit()->setText(shown);
        m_phone->lineEdit()->setCursorPosition(int(shown.size()));
    }
    // Saved after the tidying, so the form gets the number the field now shows. The old verdict is
    // dropped next, in the form and in the view, as it was about a different number.
    saveToProvider();
    if (m_form)
        m_form->resetPhoneValidation();
    m_phoneState.message.reset();
    m_phoneState.done = false;
    refreshPhoneView();

    const QString now = m_phone->text();
    // A check is worth sending only for 11 digits with nothing else between them.
    if (customerStepDigits(now).size() == 11 && customerStepDigits(now) == now) {
        // The timer belongs to the step and does not fire after its destruction. If the last digit
        // is corrected within the delay, the first timer finds another text and stops, and only
        // the second one asks.
        QPointer<CustomerInfoStep> self(this);
        QTimer::singleShot(ContractStepParts::kCheckDelayMs, this, [self, now] {
            // a later edit asks about its own number
            if (!self || self->m_phone->text() != now)
                return;
            // The empty callback is enough, because the coroutine itself writes the result to form
            // and view.
            QCoro::connect(validatePhoneUnique(self, self->m_form, self->m_client, now), self.data(), [] {});
        });
    }
}

QCoro::Task<void> CustomerInfoStep::validatePhoneUnique(QPointer<CustomerInfoStep> view,
                                                        QPointer<ContractFormProvider> form, BackendClient* client,
                                                        QString text)
{
    // The text is a parameter by value: the coroutine keeps its own copy while it is suspended.
    // For an incomplete number nothing is asked, and form and view go back to the unchecked state.
    if (text.isEmpty() || customerStepDigits(text).size() != 11) {
        if (form)
            form->resetPhoneValidation();
        if (view)
            view->applyPhone({});
        co_return;
    }
    if (form)
        form->setPhoneValidating();
    if (view)
        view->applyPhone({.done = false, .inProgress = true, .message = std::nullopt});

    const std::optional<QString> message = co_await UniquenessCheck::answer(client, customerStepPhoneCheck(), text);
    // A reply about a number that is no longer the form's says nothing about
    // the current one; that number's own check (or none, when incomplete) decides.
    if (!form || form->phone() != text)
        co_return;
    // Any message from the check counts against the number; no message means that it may be used.
    // The view is tested again, since it can have been destroyed during the wait.
    form->setPhoneValidationResult(message.has_value(), message.value_or(QString()));
    if (view)
        view->applyPhone({.done = true, .inProgress = false, .message = message});
}

namespace {

// The field's mark: a check's state, shown only for a text worth checking.
FieldCheckMark::State checkMark(bool checkable, bool inProgress, bool done, bool taken)
{
    // A running check wins over a finished one. For example, a checkable text with inProgress
    // false and done true gives ok without a message and taken with one; an incomplete text gives
    // none even if an old state is left over.
    if (!checkable || (!inProgress && !done))
        return FieldCheckMark::State::none;
    if (inProgress)
        return FieldCheckMark::State::checking;
    return taken ? FieldCheckMark::State::taken : FieldCheckMark::State::ok;
}

} // namespace

void CustomerInfoStep::applyPhone(const CheckOutcome& outcome)
{
    // Replaces the whole state, so a field left out of the outcome falls back to its default and
    // nothing of an earlier check remains.
    m_phoneState = outcome;
    refreshPhoneView();
}

void CustomerInfoStep::refreshPhoneView()
{
    // Draws the phone field from m_phoneState and its current text. It has to run after each
    // change to either, since nothing else updates error, mark and notice.
    const QString trimmed = m_phone->text().trimmed();
    m_phone->setErrorText(m_phoneState.message.value_or(QString()));
    // validatePhoneFlexible() returns a message for a bad number, so the negation means that the
    // format is fine.
    m_phoneMark->setState(checkMark(!trimmed.isEmpty() && !Validators::validatePhoneFlexible(trimmed), m_phoneState.inProgress,
                                     m_phoneState.done, m_phoneState.message.has_value()));
    // Only a full-length number is judged: 11 characters starting with "0212" show the notice, 11
    // starting with "05" do not, and a number still being typed shows nothing.
    m_nonMobile->setVisible(trimmed.size() == 11 && !trimmed.startsWith(QStringLiteral("05")));
}

// ------------------------------------------------------------------ identity

std::optional<QString> CustomerInfoStep::identityFormatMessage(const QString& text) const
{
    // The one place that chooses the identity rule by mode, so that typing and validateStep()
    // judge a number alike.
    return isImportMode() ? Validators::validateIdentityNumberForImport(text)
                          : Validators::validateIdentityNumberOptional(text);
}

void CustomerInfoStep::onIdentityEdited(const QString& text)
{
    // As with the phone, the form has to hold the new number before a check can report on it.
    saveToProvider();
    if (m_form)
        m_form->setIdentityValidating();
    m_identityState.done = false;
    // The format message shares its place with the check's message, so refreshIdentityView() and
    // validateStep() treat both in the same way. A format error shows at once and keeps the
    // backend from being asked.
    m_identityState.message = identityFormatMessage(text);
    refreshIdentityView();
    if (!text.isEmpty() && !m_identityState.message) {
        QPointer<CustomerInfoStep> self(this);
        QTimer::singleShot(ContractStepParts::kCheckDelayMs, this, [self, text] {
            // A timer whose number has been edited since does nothing; the later edit has started
            // its own.
            if (!self || self->m_identity->text() != text)
                return;
            QCoro::connect(validateIdentityUnique(self, self->m_form, self->m_client, text), self.data(), [] {});
        });
    }
}

QCoro::Task<void> CustomerInfoStep::validateIdentityUnique(QPointer<CustomerInfoStep> view,
                                                           QPointer<ContractFormProvider> form, BackendClient* client,
                                                           QString text)
{
    // Read from the form and not from the view, which may no longer exist.
    const bool import = form && form->isImportMode();
    // The import marker for an unknown number is no real identity number and many customers may
    // share it, so it is recorded as not taken without asking the backend.
    if (import && text == QLatin1String(Validators::importUnknown)) {
        if (form)
            form->setIdentityValidationResult(false, QString());
        if (view)
            view->applyIdentity({.done = true, .inProgress = false, .message = std::nullopt});
        co_return;
    }
    // Nothing is asked for an empty or badly formed number, and the view's state is cleared.
    if (text.isEmpty() || !Validators::isValidTCIdentityNumber(text)) {
        if (form)
            form->setIdentityValidating();
        if (view)
            view->applyIdentity({});
        co_return;
    }
    if (form)
        form->setIdentityValidating();
    if (view)
        view->applyIdentity({.done = false, .inProgress = true, .message = std::nullopt});

    const std::optional<QString> message = co_await UniquenessCheck::answer(client, customerStepIdentityCheck(), text);
    // If the user changed the number during the wait, the reply is dropped before it touches form
    // or view. The optional comparison also covers a form that holds no number now.
    if (!form || form->identityNumber() != text)
        co_return;
    form->setIdentityValidationResult(message.has_value(), message.value_or(QString()));
    if (view)
        view->applyIdentity({.done = true, .inProgress = false, .message = message});
}

void CustomerInfoStep::applyIdentity(const CheckOutcome& outcome)
{
    m_identityState = outcome;
    refreshIdentityView();
}

void CustomerInfoStep::refreshIdentityView()
{
    m_identity->setErrorText(m_identityState.message.value_or(QString()));
    // The mark depends on the number being valid in the current mode, so a finished check shows no
    // tick beside a text that fails the format.
    const QString trimmed = m_identity->text().trimmed();
    const bool valid = isImportMode() ? Validators::isValidTCIdentityNumberForImport(trimmed)
                                      : Validators::isValidTCIdentityNumber(trimmed);
    m_identityMark->setState(checkMark(!trimmed.isEmpty() && valid, m_identityState.inProgress, m_identityState.done,
                                        m_identityState.message.has_value()));
}

// ------------------------------------------------------------------ notifications

void CustomerInfoStep::onEmailNotificationClicked(bool on)
{
    if (on) {
        const QString email = m_email->text().trimmed();
        // E-mail notices need an address the customer really gave. An empty field or an
        // automatically generated address does not count, so the box goes back to off and the form
        // is not written. setChecked() does not emit clicked, so this handler is not entered
        // again.
        if (email.isEmpty() || PhoneAuthHelper::isAutoGeneratedEmail(email)) {
            m_emailNotification->setChecked(false);
            SnackBar::show(this, QStringLiteral("E-posta bildirimi için geçerli bir e-posta adresi giriniz"),
                           SnackKind::warning, 3000);
            return;
        }
    }
    // Reached when the box is turned off, or turned on with a usable address.
    saveToProvider();
}

// ------------------------------------------------------------------ validation

bool CustomerInfoStep::validateStep()
{
    const bool import = isImportMode();
    // Shows a field's message, or clears an old one, and returns whether the field passed.
    const auto show = [](FormTextField* field, const std::optional<QString>& message) {
        field->setErrorText(message.value_or(QString()));
        return !message.has_value();
    };
    bool ok = true;
    const QString nameLabel = m_isCompany ? QStringLiteral("Şirket Adı") : QStringLiteral("Ad Soyad");
    // The results are joined with &= and not &&, so every check runs and the user sees all errors
    // at once, not just the first.
    ok &= show(m_name, import ? Validators::validateFieldForImport(m_name->text(), nameLabel)
                              : Validators::validateField(m_name->text(), nameLabel));

    std::optional<QString> identity = identityFormatMessage(m_identity->text());
    // The format comes first and the live check second. A well-formed number that the backend
    // reported as taken therefore still fails here, while a check that is still running has no
    // message and does not fail the field.
    if (!identity)
        identity = m_identityState.message;
    ok &= show(m_identity, identity);

    // The company name is required of companies only. For a person its error is cleared, as it may
    // be left from a validation made while the switch was on.
    if (m_isCompany)
        ok &= show(m_companyName,
                   import ? Validators::validateFieldForImport(m_companyName->text(), QStringLiteral("Şirket Adı"))
                          : Validators::validateField(m_companyName->text(), QStringLiteral("Şirket Adı")));
    else
        m_companyName->setErrorText(QString());

    std::optional<QString> phone = Validators::validatePhoneFlexible(m_phone->text());
    // Same order as for the identity number: the format error goes before the message of the last
    // check.
    if (!phone)
        phone = m_phoneState.message;
    ok &= show(m_phone, phone);
    ok &= show(m_email, Validators::email(m_email->text()));
    return ok;
}
