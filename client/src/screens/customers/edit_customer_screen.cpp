/*
 * Builds the form that edits one customer record, checks the input and sends a changed copy of the
 * record to the customer service. The constructor fills the widgets before it connects their
 * signals, so only later edits mark the form as changed. After the first frame a saved desktop
 * state, if it belongs to the same customer, overwrites those values. saveChanges() runs
 * validate(), builds the copy from the widgets, awaits the update and then leaves the page, while
 * redraw() brings the dependent widgets in line with the switches and the saving flag.
 */
#include "screens/customers/edit_customer_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/form_field.h"
#include "components/form_page.h"
#include "layouts/snack_bar.h"
#include "components/toggle_switch.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "screens/customers/customer_form_support.h"
#include "services/customer_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "utils/text_limits.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The edit form's framed cards.
const CustomerFormCard kEditCard{.framed = true, .margins = {20, 16, 20, 16}, .spacing = 12};

// One switch row: the title and a subtitle, the switch at the end.
QWidget* editCustomerSwitchRow(const QString& title, QLabel* subtitle, ToggleSwitch* toggle)
{
    // The stretch of 1 on the texts gives them the spare width and so pushes the switch to the
    // row's end. The subtitle is passed in as a label because the account row changes its text
    // later through m_activeNote.
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 4, 0, 4});
    auto* texts = new QVBoxLayout;
    texts->addWidget(AppTypography::bodyLarge().withColor(AppColors::textPrimary).label(title));
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    line->addWidget(toggle);
    return row;
}

} // namespace

EditCustomerScreen::EditCustomerScreen(CustomerScreenDeps deps, Customer customer, const ScreenContext& context,
                                       QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_customer(std::move(customer))
{
    setObjectName(QStringLiteral("editCustomerScreen"));
    // The service exists only when all three dependencies are present. Otherwise m_service stays
    // null, the form still opens and validates, and saveChanges() stops before sending anything.
    if (m_deps.customers && m_deps.functions && m_deps.cache)
        m_service = keptByItsTasks<CustomerService>(*m_deps.customers, *m_deps.functions, *m_deps.cache);

    // The keys are the saved state's.
    m_fields.add(QStringLiteral("fullName"),
                 new FormTextField({.label = QStringLiteral("Ad Soyad *"), .hint = QStringLiteral("Ad ve soyadı girin"),
                                    .maxLength = TextLimits::personName}))
        ->setText(m_customer.fullName);
    m_fields.add(QStringLiteral("phone"),
                 new FormTextField({.label = QStringLiteral("Telefon *"), .hint = QStringLiteral("Telefon numarasını girin"),
                                    .inputHints = Qt::ImhDialableCharactersOnly, .maxLength = TextLimits::phoneText}))
        ->setText(m_customer.phone);
    m_fields.add(QStringLiteral("email"),
                 new FormTextField({.label = QStringLiteral("E-posta *"), .hint = QStringLiteral("E-posta adresini girin"),
                                    .inputHints = Qt::ImhEmailCharactersOnly, .maxLength = TextLimits::email}))
        ->setText(m_customer.email);
    m_fields.add(QStringLiteral("identityNumber"),
                 new FormTextField({.label = QStringLiteral("TC Kimlik No"),
                                    .hint = QStringLiteral("TC kimlik numarasını girin (İsteğe bağlı)"),
                                    .inputHints = Qt::ImhDigitsOnly, .maxLength = TextLimits::identityNumber}))
        ->setText(m_customer.identityNumber);
    // A record without a title starts with this default text in the field. From then on it counts
    // like typed text, so saving without touching the field sends it too.
    m_fields.add(QStringLiteral("title"),
                 new FormTextField({.label = QStringLiteral("Ünvan"), .hint = QStringLiteral("Ünvanı girin (Örn: Site Yöneticisi)"),
                                    .maxLength = TextLimits::jobTitle}))
        ->setText(m_customer.title.isEmpty() ? QStringLiteral("Site Yöneticisi") : m_customer.title);
    // The company name field is kept in a member as well, since redraw() shows or hides it and
    // validate() treats it apart from the others.
    m_companyName = m_fields.add(QStringLiteral("companyName"),
                                 new FormTextField({.label = QStringLiteral("Firma Adı *"), .hint = QStringLiteral("Firma adını girin"),
                                                    .maxLength = TextLimits::companyName}));
    m_companyName->setText(m_customer.companyName);
    // Connected after the setText() calls above. Connected earlier, filling in the stored values
    // would already count as the user's changes.
    for (FormTextField* f : m_fields.all())
        connect(f->lineEdit(), &QLineEdit::textChanged, this, &EditCustomerScreen::markChanged);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("editCustomerPage"));
    // The id selector limits the background to this widget; a bare declaration would be inherited
    // by the child widgets as well.
    page->setStyleSheet(QStringLiteral("#editCustomerPage { background: #F5F5F5; }"));
    auto* column = Box::column(page, {20, 20, 20, 20}, 16);

    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("editCustomerHeader"));
    header->setStyleSheet(QStringLiteral("#editCustomerHeader { background: #F6E5E9; border-radius: 10px; }"));
    auto* h = new QHBoxLayout(header);
    auto* badge = new QLabel;
    badge->setPixmap(AppIcons::pixmap(QStringLiteral("badge"), AppColors::primary, 28));
    h->addWidget(badge);
    auto* headTexts = new QVBoxLayout;
    headTexts->addWidget(AppTypography::titleMedium().withColor(AppColors::primary).withWeight(QFont::Bold)
                             .label(QStringLiteral("Müşteri Kodu: ") + m_customer.customerCode));
    headTexts->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary)
                             .label(QStringLiteral("Kayıt: ") + m_customer.createdAt.toString(QStringLiteral("dd.MM.yyyy"))));
    h->addLayout(headTexts, 1);
    column->addWidget(header);

    QFrame* basic = customerFormCard(QStringLiteral("basicInfoCard"), QStringLiteral("person_outline"),
                                     QStringLiteral("Temel Bilgiler"), kEditCard);
    // The company name is left out here because it goes into the company card, under the checkbox
    // that controls it.
    for (FormTextField* f : m_fields.all())
        if (f != m_companyName)
            basic->layout()->addWidget(f);

    QFrame* notices = customerFormCard(QStringLiteral("notificationCard"), QStringLiteral("notifications_none"),
                                       QStringLiteral("Bildirim Ayarları"), kEditCard);
    m_sms = new ToggleSwitch;
    m_sms->setObjectName(QStringLiteral("smsSwitch"));
    m_sms->setChecked(m_customer.smsNotification);
    m_emailSwitch = new ToggleSwitch;
    m_emailSwitch->setObjectName(QStringLiteral("emailSwitch"));
    m_emailSwitch->setChecked(m_customer.emailNotification);
    m_active = new ToggleSwitch;
    m_active->setObjectName(QStringLiteral("activeSwitch"));
    m_active->setChecked(m_customer.isActive);
    // Left empty here; redraw() writes both its text and its colour from the account switch.
    m_activeNote = new QLabel;
    const auto subtitle = [](const QString& text) {
        return AppTypography::bodySmall().withColor(AppColors::textSecondary).label(text);
    };
    notices->layout()->addWidget(editCustomerSwitchRow(
        QStringLiteral("SMS Bildirimi"), subtitle(QStringLiteral("Bakım ve arıza bildirimleri SMS ile gönderilsin")), m_sms));
    notices->layout()->addWidget(editCustomerSwitchRow(
        QStringLiteral("Email Bildirimi"), subtitle(QStringLiteral("Bakım ve arıza bildirimleri e-posta ile gönderilsin")),
        m_emailSwitch));
    notices->layout()->addWidget(editCustomerSwitchRow(QStringLiteral("Hesap Durumu"), m_activeNote, m_active));
    // The switches already hold the record's values at this point, so setChecked() above did not
    // reach this handler. The redraw is needed for the account note, which follows m_active.
    for (ToggleSwitch* t : {m_sms, m_emailSwitch, m_active})
        connect(t, &ToggleSwitch::toggled, this, [this] {
            markChanged();
            redraw();
        });

    QFrame* company = customerFormCard(QStringLiteral("companyCard"), QStringLiteral("business"),
                                       QStringLiteral("Firma Bilgileri"), kEditCard);
    m_companyBox = new QCheckBox(QStringLiteral("Firma mı?"));
    m_companyBox->setObjectName(QStringLiteral("isCompany"));
    m_companyBox->setChecked(m_customer.isCompany);
    // Ticking or clearing the box has to redraw at once, as that is what shows or hides the
    // company name field.
    connect(m_companyBox, &QCheckBox::toggled, this, [this] {
        markChanged();
        redraw();
    });
    company->layout()->addWidget(m_companyBox);
    company->layout()->addWidget(m_companyName);

    auto* right = new QVBoxLayout;
    right->setSpacing(16);
    right->addWidget(notices);
    right->addWidget(company);
    right->addStretch(1);
    // On the desktop the basic card stands beside the notification and company cards, with equal
    // stretch. On a small screen the same layout runs downwards, so the basic card comes first and
    // the other two follow.
    auto* cards = new QBoxLayout(isDesktop() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    cards->setSpacing(16);
    cards->addWidget(basic, 1, Qt::AlignTop);
    cards->addLayout(right, 1);
    column->addLayout(cards);

    m_save = new BusyButton(QStringLiteral("Değişiklikleri Kaydet"));
    m_save->setObjectName(QStringLiteral("saveChanges"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setSpinnerColor(Qt::white);
    m_save->setFixedWidth(260);
    m_save->setMinimumHeight(46);
    startsRequest(m_save, [this] { return saveChanges(); });
    column->addWidget(m_save, 0, Qt::AlignHCenter);
    column->addStretch(1);

    m_scroll = formPage(this, page, QStringLiteral("Müşteri Düzenle"));
    // The last steps of construction: redraw() uses the company box, the account switch, its note
    // and the save button, so all of them must exist before it runs.
    m_changesMade = false;
    redraw();
}

EditCustomerScreen::~EditCustomerScreen() = default;

// The saved state is applied here and not in the constructor, so it replaces the values that were
// filled in from the record.
void EditCustomerScreen::onFirstFrame() { restoreState(); }

QString EditCustomerScreen::typed(const QString& key) const { return m_fields.text(key).trimmed(); }

// The flag only goes from false to true here. Typing the old value back does not clear it; only
// restoreState() can set it to something else.
void EditCustomerScreen::markChanged()
{
    if (!m_changesMade)
        m_changesMade = true;
}

// Can be called at any time after construction, since it derives everything from the widgets and
// m_isSaving and changes no input. Hiding the company name keeps its text, so clearing the box and
// ticking it again brings the name back.
void EditCustomerScreen::redraw()
{
    const bool company = m_companyBox->isChecked();
    m_companyName->setVisible(company);
    const bool active = m_active->isChecked();
    m_activeNote->setText(active ? QStringLiteral("Müşteri hesabı aktif") : QStringLiteral("Müşteri hesabı pasif"));
    m_activeNote->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg((active ? AppColors::success : AppColors::error).name()));
    m_save->setBusy(m_isSaving);
}

QVariantMap EditCustomerScreen::viewState() const
{
    // Small screens save nothing, and restoreState() has the same condition, so the two must be
    // changed together.
    if (!isDesktop())
        return {};
    // The field texts come first, under the keys given to m_fields.add(). A new entry below must
    // not reuse one of those keys, as insert() would replace the text.
    QVariantMap state = m_fields.texts();
    state.insert(QStringLiteral("isCompany"), m_companyBox->isChecked());
    state.insert(QStringLiteral("smsNotification"), m_sms->isChecked());
    state.insert(QStringLiteral("emailNotification"), m_emailSwitch->isChecked());
    state.insert(QStringLiteral("isActive"), m_active->isChecked());
    state.insert(QStringLiteral("changesMade"), m_changesMade);
    state.insert(QStringLiteral("scrollOffset"), double(m_scroll->verticalScrollBar()->value()));
    // The owner of the state: restoreState() compares this id before it takes over anything.
    state.insert(QStringLiteral("customerId"), m_customer.id);
    return state;
}

// Puts back what viewState() stored, so the keys in both must match. Without a saved state, or
// with one of another customer, the form keeps the record's values.
void EditCustomerScreen::restoreState()
{
    if (!isDesktop())
        return;
    const StateReader saved = restoredViewState();
    // A state without an id gives nullopt, which differs from the record's id and is rejected too.
    // Without this test, the unsaved texts of customer A could appear in the form of customer B
    // and be saved there.
    if (saved.isEmpty() || saved.text(QStringLiteral("customerId")) != std::optional<QString>(m_customer.id))
        return;
    Logger::info(QStringLiteral("EditCustomerScreen: State restored from navigation"));
    m_fields.restoreTexts(saved);
    // A key that is missing from the state leaves the button as the record set it, instead of
    // switching it off.
    const auto flag = [&saved](const QString& key, QAbstractButton* button) {
        if (const std::optional<bool> v = saved.flag(key))
            button->setChecked(*v);
    };
    flag(QStringLiteral("isCompany"), m_companyBox);
    flag(QStringLiteral("smsNotification"), m_sms);
    flag(QStringLiteral("emailNotification"), m_emailSwitch);
    flag(QStringLiteral("isActive"), m_active);
    // Must come after the texts and switches: restoring them fires the change signals, which set
    // m_changesMade to true. The saved value then overwrites that, so a form that was left
    // unedited comes back as unedited.
    m_changesMade = saved.flag(QStringLiteral("changesMade")).value_or(false);
    const std::optional<double> offset = saved.real(QStringLiteral("scrollOffset"));
    // The scroll bar clamps a value to its current range, and that range may still be too short
    // before the restored content is laid out. A zero timer moves the scrolling to the next pass
    // of the event loop. An offset of 0 needs no step, as the page starts at the top.
    if (offset && *offset > 0) {
        QPointer<EditCustomerScreen> self(this);
        const int target = static_cast<int>(*offset);
        QTimer::singleShot(0, this, [self, target] {
            if (self)
                self->m_scroll->verticalScrollBar()->setValue(target);
        });
    }
    redraw();
}

// Runs through all the fields without stopping at the first failure. An empty message is written
// as well, which removes the error left by an earlier attempt once the field is right.
bool EditCustomerScreen::validate()
{
    bool ok = true;
    const auto mark = [this, &ok](const QString& key, const QString& message) {
        m_fields.at(key)->setErrorText(message);
        if (!message.isEmpty())
            ok = false;
    };
    // The length is taken after trimming: " Al " counts as 2 and gets the minimum length message,
    // while "Ali" counts as 3 and passes.
    const QString name = typed(QStringLiteral("fullName"));
    mark(QStringLiteral("fullName"), name.isEmpty() ? QStringLiteral("Lütfen ad soyad girin")
                                     : name.size() <= 2 ? QStringLiteral("Ad soyad en az 3 karakter olmalıdır")
                                                        : QString());
    mark(QStringLiteral("phone"),
         typed(QStringLiteral("phone")).isEmpty() ? QStringLiteral("Lütfen telefon numarası girin") : QString());
    const QString email = typed(QStringLiteral("email"));
    mark(QStringLiteral("email"), email.isEmpty() ? QStringLiteral("Lütfen e-posta adresi girin")
                                  : !email.contains(QLatin1Char('@')) ? QStringLiteral("Lütfen geçerli e-posta adresi girin")
                                                                      : QString());
    // The identity number is optional, so an empty field passes and the pattern is tried only on
    // real text: "123a" gets the message, "123" does not.
    const QString identity = typed(QStringLiteral("identityNumber"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    mark(QStringLiteral("identityNumber"), !identity.isEmpty() && !digits.match(identity).hasMatch()
                                               ? QStringLiteral("TC Kimlik No sadece rakamlardan oluşmalıdır")
                                               : QString());
    // The name is required only while the box is ticked. For a person, an error from an earlier
    // attempt is cleared, so it is not there when the field is shown again.
    if (m_companyBox->isChecked())
        mark(QStringLiteral("companyName"),
             typed(QStringLiteral("companyName")).isEmpty() ? QStringLiteral("Lütfen firma adı girin") : QString());
    else
        m_companyName->setErrorText(QString());
    return ok;
}

// Sends the form and leaves the page on success; on failure the form stays open with the input
// intact and shows the error.
OwnedTask<void> EditCustomerScreen::saveChanges()
{
    // The order matters. A second press during a save stops at the first test, without validating
    // again, while validate() runs before the service test so that the messages appear even
    // without a service.
    if (m_isSaving || !validate() || !m_service)
        co_return;
    // The screen can be destroyed while the update is awaited. This pointer lives in the coroutine
    // and turns null then, so it has to be tested before any member is used after the wait.
    QPointer<EditCustomerScreen> self(this);
    m_isSaving = true;
    redraw();
    const bool company = m_companyBox->isChecked();
    Customer::Changes changes;
    changes.fullName = typed(QStringLiteral("fullName"));
    changes.phone = typed(QStringLiteral("phone"));
    changes.email = typed(QStringLiteral("email"));
    changes.identityNumber = typed(QStringLiteral("identityNumber"));
    changes.title = typed(QStringLiteral("title"));
    changes.isCompany = company;
    // A person is sent with an empty company name, even when the hidden field still holds text
    // from before the box was cleared.
    changes.companyName = company ? typed(QStringLiteral("companyName")) : QString();
    changes.smsNotification = m_sms->isChecked();
    changes.emailNotification = m_emailSwitch->isChecked();
    changes.isActive = m_active->isChecked();
    // isActive and status both come from the one switch, so they agree: on gives true with
    // "active", off gives false with "inactive".
    changes.status = m_active->isChecked() ? QStringLiteral("active") : QStringLiteral("inactive");
    // Carries over the time stamp the record was loaded with, not the current time.
    changes.updatedAt = m_customer.updatedAt;
    const Customer updated = m_customer.copyWith(changes);
    try {
        co_await m_service->updateCustomer(updated);
        if (!self)
            co_return;
        // The saving flag is cleared before leaving, because the steps below may take this screen
        // away.
        m_isSaving = false;
        redraw();
        SnackBar::show(this, QStringLiteral("Müşteri bilgileri başarıyla güncellendi"), SnackKind::success, 3000);
        if (isDesktop()) {
            // The detail page gets the local copy that was just sent, with no new read. The
            // selected technician is passed along, or an empty string when there is none.
            if (routes())
                routes()->navigateToCustomerDetail(updated, routes()->selectedTechnicianId().value_or(QString()));
        } else if (PageNavigator* navigator = pages()) {
            // The result true tells the page below that the customer was saved.
            navigator->pop(true);
        }
    } catch (...) {
        // A failure can also arrive after the screen is gone; then there is nowhere to show it.
        if (!self)
            co_return;
        showError(QStringLiteral("Hata: ") + Logger::errorText(std::current_exception()));
    }
    // Tested again because navigating or popping may have destroyed the screen. The lines after it
    // also end the busy state on the failure path, so the user can try again.
    if (!self)
        co_return;
    m_isSaving = false;
    redraw();
}
