/*
 * Builds the quick form for registering a customer and sends the result to the customer service.
 * NewCustomerFields holds the inputs and the uniqueness checks; its changed() signal leads to
 * redraw(), which derives the labels, the landline note and the submit button from the current
 * values. Submitting runs saveCustomer(), a coroutine that validates, fetches a customer code,
 * builds the record, creates the customer and then closes the page. The screen can be gone when an
 * awaited call returns, so the coroutine tests a QPointer before it touches members again.
 */
#include "screens/customers/technician_add_customer_screen.h"

#include "components/busy_button.h"
#include "components/form_field.h"
#include "components/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "screens/customers/new_customer_fields.h"
#include "services/customer_service.h"
#include "services/id_generator.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/firm_time.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "utils/phone_auth_helper.h"
#include "utils/validators.h"
#include "widgets/app_bars.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Returns a card without a parent; adding it to a layout gives it an owner. Its layout is a
// QVBoxLayout with the heading as first row, so callers append their content below. Pass
// titleLabel when the heading must change later, as redraw() does with m_personalTitle.
QFrame* quickAddCard(const QString& name, const QString& icon, const QString& title, QLabel** titleLabel = nullptr)
{
    auto* card = new QFrame;
    card->setObjectName(name);
    // The #name selector keeps the white background and the rounded corners on the frame itself,
    // so child widgets do not inherit them. It matches only because the same name was set as
    // object name.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 12px; }").arg(name));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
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

} // namespace

// The order matters here: m_fields comes first because the cards place its widgets, and redraw()
// comes last because it writes to labels and buttons made on the way.
TechnicianAddCustomerScreen::TechnicianAddCustomerScreen(CustomerScreenDeps deps, QString technicianId,
                                                         const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_technicianId(std::move(technicianId))
{
    setObjectName(QStringLiteral("technicianAddCustomerScreen"));
    // Without all three dependencies m_service stays null, and saveCustomer() then ends after
    // validation without sending anything.
    if (m_deps.customers && m_deps.functions && m_deps.cache)
        m_service = keptByItsTasks<CustomerService>(*m_deps.customers, *m_deps.functions, *m_deps.cache);
    m_fields = new NewCustomerFields(true, m_deps.client, this);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("quickAddPage"));
    // The stops at 0.18 and 0.1801 lie so close together that the gradient shows a hard edge. On a
    // page 1000 px high the top 180 px have the primary colour and the rest is light grey.
    page->setStyleSheet(QStringLiteral("#quickAddPage { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                       "stop:0 %1, stop:0.18 %1, stop:0.1801 #F5F5F5, stop:1 #F5F5F5); }")
                            .arg(AppColors::primary.name()));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    QFrame* type = quickAddCard(QStringLiteral("customerTypeCard"), QStringLiteral("person"), QStringLiteral("Müşteri Tipi"));
    m_company = new QCheckBox(QStringLiteral("Kurumsal Müşteri"));
    m_company->setObjectName(QStringLiteral("companySwitch"));
    m_companyNote = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    type->layout()->addWidget(m_company);
    type->layout()->addWidget(m_companyNote);
    // toggled also fires when code changes the box, so the setChecked(false) in resetForm()
    // reaches setCompany() too.
    connect(m_company, &QCheckBox::toggled, this, [this](bool on) { m_fields->setCompany(on); });
    column->addWidget(type);

    QFrame* personal = quickAddCard(QStringLiteral("personalCard"), QStringLiteral("person"),
                                    QStringLiteral("Kişisel Bilgiler"), &m_personalTitle);
    for (QWidget* w : std::initializer_list<QWidget*>{m_fields->name(), m_fields->identity(), m_fields->company()})
        personal->layout()->addWidget(w);
    column->addWidget(personal);

    QFrame* contact = quickAddCard(QStringLiteral("contactCard"), QStringLiteral("contact_phone"),
                                   QStringLiteral("İletişim Bilgileri"));
    contact->layout()->addWidget(m_fields->phone());
    m_landline = new QLabel(QStringLiteral("Bu numara cep telefonu değil. SMS bildirimleri gönderilemeyecektir."));
    m_landline->setObjectName(QStringLiteral("landlineNote"));
    m_landline->setWordWrap(true);
    m_landline->setStyleSheet(QStringLiteral("QLabel { background: #FFF3E0; color: #E65100; border-radius: 6px; padding: 8px; }"));
    contact->layout()->addWidget(m_landline);
    contact->layout()->addWidget(m_fields->email());
    auto* choices = new QHBoxLayout;
    m_emailBox = new QCheckBox(QStringLiteral("E-posta Bildirimi"));
    m_emailBox->setObjectName(QStringLiteral("emailNotification"));
    m_sms = new QCheckBox(QStringLiteral("SMS Bildirimi"));
    m_sms->setObjectName(QStringLiteral("smsNotification"));
    // The SMS choice lives in the box itself and is read on saving, unlike the e-mail choice,
    // which is kept in m_emailNotification.
    m_sms->setChecked(true);
    // clicked fires for user input only. With toggled, the setChecked() in redraw() would call
    // setEmailNotification() again, which itself calls redraw().
    connect(m_emailBox, &QCheckBox::clicked, this, [this](bool on) { setEmailNotification(on); });
    choices->addWidget(m_emailBox);
    choices->addWidget(m_sms);
    choices->addStretch(1);
    // QLayout has no addLayout(), hence the cast; it holds because quickAddCard() installs a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(contact->layout())->addLayout(choices);
    column->addWidget(contact);

    auto* buttons = new QHBoxLayout;
    m_reset = new QPushButton(AppIcons::icon(QStringLiteral("clear"), AppColors::primary, 18), QStringLiteral("Temizle"));
    m_reset->setObjectName(QStringLiteral("resetForm"));
    m_reset->setProperty("variant", QStringLiteral("outlined"));
    m_reset->setMinimumHeight(46);
    connect(m_reset, &QPushButton::clicked, this, &TechnicianAddCustomerScreen::resetForm);
    m_submit = new BusyButton(QStringLiteral("Müşteri Ekle"), BusyButton::Spinner::replacesIcon);
    m_submit->setObjectName(QStringLiteral("submitCustomer"));
    m_submit->setButtonIcon(AppIcons::icon(QStringLiteral("person_add"), Qt::white, 18));
    m_submit->setSpinnerColor(Qt::white);
    m_submit->setMinimumHeight(46);
    startsRequest(m_submit, [this] { return saveCustomer(); });
    buttons->addWidget(m_reset, 1);
    buttons->addWidget(m_submit, 2);
    column->addLayout(buttons);
    column->addStretch(1);

    auto* holder = new QWidget;
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    // The holder fills the scroll area while the page stops growing at 1200 px. In a wider window
    // the page therefore sits in the middle instead of stretching.
    page->setMaximumWidth(1200);
    centre->addWidget(page);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(holder);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(new CustomAppBar({.title = QStringLiteral("Yeni Müşteri Ekle")}), scroll));
    // Connected only now because redraw() needs the finished widgets. The direct call below sets
    // the first state, since the note under the company box was created empty.
    connect(m_fields, &NewCustomerFields::changed, this, &TechnicianAddCustomerScreen::redraw);
    redraw();
}

TechnicianAddCustomerScreen::~TechnicianAddCustomerScreen() = default;

// Tells whether the form could be sent now, without showing messages. Saving is left out on
// purpose of the state: redraw() combines this with m_isSaving.
bool TechnicianAddCustomerScreen::canSubmit() const
{
    if (m_fields->anyCheckRunning() || m_fields->anyCheckError())
        return false;
    if (m_fields->name()->text().trimmed().isEmpty())
        return false;
    // Eleven digits alone are not enough; the uniqueness check of the phone must also have
    // completed, so the button stays disabled until then.
    if (Validators::digitsOnly(m_fields->phone()->text()).size() != 11 || !m_fields->phoneCheck()->isChecked())
        return false;
    if (m_fields->isCompany() && m_fields->company()->text().trimmed().isEmpty())
        return false;
    const QString email = m_fields->email()->text().trimmed();
    // The address is optional. Validators::email() yields a problem or nothing, so the negation
    // means the address was accepted.
    return email.isEmpty() || !Validators::email(email);
}

void TechnicianAddCustomerScreen::setEmailNotification(bool on)
{
    const QString email = m_fields->email()->text().trimmed();
    if (on && (email.isEmpty() || PhoneAuthHelper::isAutoGeneratedEmail(email))) {
        SnackBar::show(this, QStringLiteral("E-posta bildirimi için geçerli bir e-posta adresi giriniz"), SnackKind::info, 3000);
        on = false;
    }
    m_emailNotification = on;
    redraw();
}

void TechnicianAddCustomerScreen::redraw()
{
    const bool company = m_fields->isCompany();
    m_companyNote->setText(company ? QStringLiteral("Şirket bilgilerini giriniz") : QStringLiteral("Bireysel müşteri bilgilerini giriniz"));
    m_personalTitle->setText(company ? QStringLiteral("Şirket Bilgileri") : QStringLiteral("Kişisel Bilgiler"));
    const QString phone = m_fields->phone()->text().trimmed();
    // "02125550011" shows the note, while "05321234567" hides it because of its 05 prefix. A
    // number still being typed, with fewer than 11 characters, shows nothing.
    m_landline->setVisible(phone.size() == 11 && !phone.startsWith(QLatin1String("05")));
    m_emailBox->setChecked(m_emailNotification);
    const bool enabled = !m_isSaving && canSubmit();
    m_submit->setLabel(m_isSaving ? QStringLiteral("Ekleniyor...") : QStringLiteral("Müşteri Ekle"));
    m_submit->setBusy(m_isSaving);
    m_submit->setEnabled(enabled); // after setBusy, which enables the button again
    // The colour follows canSubmit() alone, so during a save the disabled button keeps the primary
    // colour and does not turn grey.
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; font-weight: bold; }")
                                .arg(canSubmit() ? AppColors::primary.name() : QStringLiteral("#9E9E9E")));
}

// Returns to the starting state: private customer, SMS on, e-mail off. m_emailNotification is a
// plain member that signals nothing, so the box is unticked only by the redraw() at the end.
void TechnicianAddCustomerScreen::resetForm()
{
    m_fields->clear();
    m_company->setChecked(false);
    m_sms->setChecked(true);
    m_emailNotification = false;
    redraw();
}

OwnedTask<void> TechnicianAddCustomerScreen::saveCustomer()
{
    // A second call while the first is suspended ends here. This works because m_isSaving is set
    // before the first co_await.
    if (m_isSaving)
        co_return;
    if (m_fields->anyCheckRunning()) {
        SnackBar::show(this, QStringLiteral("Lütfen doğrulama işlemlerinin tamamlanmasını bekleyin"), SnackKind::info, 2000);
        co_return;
    }
    if (m_fields->anyCheckError()) {
        SnackBar::show(this, QStringLiteral("Lütfen hataları düzeltin"), SnackKind::error, 2000);
        co_return;
    }
    if (!m_fields->validate() || !m_service)
        co_return;
    // Becomes null when the screen is destroyed. It has to be tested after every co_await and in
    // the handlers, since an exception can also arrive after the screen has closed.
    QPointer<TechnicianAddCustomerScreen> self(this);
    m_isSaving = true;
    redraw();
    // Declared outside the try block because the second stage sends it. Obtaining the code and
    // building the record fail separately from creating the customer, and each stage has its own
    // error message.
    Customer record;
    try {
        CustomerFormRules::Entry entry = m_fields->entry();
        // The two notification choices belong to this screen and not to NewCustomerFields, so they
        // are set on the entry here.
        entry.smsNotification = m_sms->isChecked();
        entry.emailNotification = m_emailNotification;
        if (!m_deps.functions)
            throw MessageError(QStringLiteral("Müşteri kodu alınamadı"));
        const QString code = co_await IdGenerator::generateCustomerCodeAsync(*m_deps.functions);
        if (!self)
            co_return;
        // An injected clock takes precedence; without one the firm's current time is used.
        record = CustomerFormRules::newCustomerRecord(entry, code, m_deps.clock ? m_deps.clock() : FirmTime::now());
    } catch (...) {
        if (!self)
            co_return;
        // Must be cleared before redraw(), which reads it to restore the label and enable the
        // button. The input stays in place for another try.
        m_isSaving = false;
        redraw();
        showError(QStringLiteral("Hata: ") + Logger::errorText(std::current_exception()));
        co_return;
    }
    try {
        const QString id = co_await m_service->createCustomer(record);
        // Logged before the test of self because the customer exists even if the screen has been
        // closed, and logging needs no member.
        Logger::info(QStringLiteral("Müşteri başarıyla oluşturuldu: ") + id);
        if (!self)
            co_return;
        m_isSaving = false;
        redraw();
        SnackBar::show(this, QStringLiteral("Müşteri başarıyla eklendi"), SnackKind::success, 3000);
        // Comes last, after the saving state is cleared and the message shown, as popping takes
        // this page away. Without a navigator the form stays open.
        if (PageNavigator* navigator = pages())
            navigator->pop(true);
    } catch (...) {
        if (!self)
            co_return;
        m_isSaving = false;
        redraw();
        SnackBar::show(this, CustomerFormRules::creationErrorMessage(Logger::errorText(std::current_exception())),
                       SnackKind::error, 5000);
    }
}
