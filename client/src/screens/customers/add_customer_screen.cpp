/*
 * Builds the form that adds a customer, in two versions chosen by m_by: the manager's, which can
 * also put the new customer in an old one's place, and the technician's shorter one. Handlers
 * change member state and then call redraw, which copies that state into the widgets. Saving goes
 * through saveCustomer, which checks the fields, obtains a customer code and builds the record,
 * then either creates the customer or hands over to replaceCustomer when an old one is selected.
 * Work that waits on the service runs in coroutines; m_sentCode and m_createdFor carry over what a
 * failed attempt already achieved, so that a repeat continues from there. Both successful paths
 * end in finishSave.
 */
#include "screens/customers/add_customer_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/form_field.h"
#include "components/form_page.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "models/building.h"
#include "providers/route_provider.h"
#include "screens/customers/new_customer_fields.h"
#include "services/create_check.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/id_generator.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "utils/phone_auth_helper.h"
#include "utils/validators.h"
#include "components/app_bars.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The object name serves twice: as the style selector and as the handle for finding the card. With
// "#name" as selector, the border and rounding apply to this frame and are not picked up by the
// labels and frames placed inside it.
QFrame* addCustomerCard(const QString& name)
{
    auto* card = new QFrame;
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }").arg(name));
    return card;
}

// The title takes the row's stretch, so the icon keeps its own width at the left edge and the
// title gets the rest.
QWidget* addCustomerHeading(const QString& icon, const QString& title, const QColor& color = AppColors::primary)
{
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 0, 0, 0});
    auto* mark = new QLabel;
    mark->setPixmap(AppIcons::pixmap(icon, color, 22));
    line->addWidget(mark);
    line->addWidget(AppTypography::titleMedium().withColor(color).withWeight(QFont::Bold).label(title), 1);
    return row;
}

// The dot is aligned to the top so that it stays beside the first line when the text wraps over
// several.
QWidget* addCustomerBullet(const QString& text)
{
    auto* row = new QWidget;
    auto* line = Box::row(row, {0, 2, 0, 2}, 8);
    auto* dot = new QLabel(QStringLiteral("●"));
    dot->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 9px; }").arg(AppColors::primary.name()));
    line->addWidget(dot, 0, Qt::AlignTop);
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    line->addWidget(label, 1);
    return row;
}

// "Temizle", which empties the form: the manager's and the technician's alike.
QPushButton* resetFormButton(int height)
{
    // Only the look is set here. Each caller connects the button to resetForm and places it in its
    // own row.
    auto* reset = new QPushButton(AppIcons::icon(QStringLiteral("clear"), AppColors::primary, 18), QStringLiteral("Temizle"));
    reset->setObjectName(QStringLiteral("resetForm"));
    reset->setProperty("variant", QStringLiteral("outlined"));
    reset->setMinimumHeight(height);
    return reset;
}

// Gives an empty string for a customer without buildings, so callers test for that before they
// write the "Binalar: " prefix.
QString addCustomerBuildingNames(const Customer& c)
{
    QStringList names;
    for (const Building& b : c.buildings)
        names.append(b.name);
    return names.join(QStringLiteral(", "));
}

// Rich text for a QLabel: the count is orange when there are no buildings and in the success
// colour otherwise. With 3 buildings, %1 takes the colour first and %2 then becomes 3.
QString addCustomerCountHtml(const Customer& c)
{
    const QString color = c.buildings.isEmpty() ? QStringLiteral("#F57C00") : AppColors::success.name();
    return QStringLiteral("Bina Sayısı: <b style='color:%1'>%2</b>").arg(color).arg(c.buildings.size());
}

// The cards of the technician's form.
const CustomerFormCard kQuickCard{.framed = false, .margins = {16, 14, 16, 14}, .spacing = 10};

} // namespace

// Both versions share m_fields, m_sms, saveCustomer and resetForm, but each creates widgets the
// other lacks. Code that runs for both has to branch on m_by or test the pointer first, as redraw
// and resetForm do.
AddCustomerScreen::AddCustomerScreen(CustomerScreenDeps deps, bool returnAfterAdd, const ScreenContext& context,
                                     AddCustomerBy by, QWidget* parent)
    : Screen(context, parent)
    , m_by(by)
    , m_deps(std::move(deps))
    , m_returnAfterAdd(returnAfterAdd)
{
    const bool technician = m_by == AddCustomerBy::technician;
    setObjectName(technician ? QStringLiteral("technicianAddCustomerScreen") : QStringLiteral("addCustomerScreen"));
    // Without all three dependencies m_service stays null. The form can still be shown;
    // loadCustomers and saveCustomer then return without doing anything.
    if (m_deps.customers && m_deps.functions && m_deps.cache)
        m_service = keptByItsTasks<CustomerService>(*m_deps.customers, *m_deps.functions, *m_deps.cache);
    // The fields and the SMS box are created before either layout, because both layouts only place
    // these same widgets and never make their own.
    m_fields = new NewCustomerFields(technician, m_deps.client, this);
    m_sms = new QCheckBox(QStringLiteral("SMS Bildirimi"));
    m_sms->setObjectName(QStringLiteral("smsNotification"));
    m_sms->setChecked(true);
    // The technician's version ends inside this branch, so the warning card, the type box and the
    // old customer card are not built for it.
    if (technician) {
        auto* layout = Box::column(this, {0, 0, 0, 0});
        // The page must be complete before redraw runs, since redrawQuick writes to the note,
        // title, check box and button made in buildQuickPage.
        layout->addWidget(buildQuickPage());
        connect(m_fields, &NewCustomerFields::changed, this, &AddCustomerScreen::redraw);
        redraw();
        return;
    }
    m_save = new BusyButton(isDesktop() ? QStringLiteral("Müşteri Ekle") : QStringLiteral("Kaydet"),
                            isDesktop() ? BusyButton::Spinner::replacesIcon : BusyButton::Spinner::replacesText);
    m_save->setObjectName(QStringLiteral("saveCustomer"));
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setSpinnerColor(Qt::white);
    m_save->setMinimumHeight(44);
    // The button starts the saveCustomer coroutine. That method guards itself with m_isSaving, so
    // a second start during a save ends at once.
    startsRequest(m_save, [this] { return saveCustomer(); });

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("addCustomerPage"));
    page->setStyleSheet(QStringLiteral("#addCustomerPage { background: #F5F5F5; }"));
    auto* column = Box::column(page, {16, 16, 16, 16}, 16);
    column->addWidget(buildWarningCard());

    // The desktop form puts fields side by side in one card with the old customer card to its
    // right. The narrow form stacks the same fields and puts the old customer card first.
    if (isDesktop()) {
        auto* form = addCustomerCard(QStringLiteral("customerFormCard"));
        auto* f = Box::column(form, {20, 20, 20, 20}, 14);
        f->addWidget(addCustomerHeading(QStringLiteral("person_add"), QStringLiteral("Yeni Müşteri Bilgileri")));
        f->addWidget(buildTypeBox());
        auto* first = new QHBoxLayout;
        first->setSpacing(16);
        first->addWidget(m_fields->name(), 1);
        first->addWidget(m_fields->phone(), 1);
        f->addLayout(first);
        f->addWidget(m_fields->company());
        auto* second = new QHBoxLayout;
        second->setSpacing(16);
        second->addWidget(m_fields->identity(), 1);
        second->addWidget(m_fields->email(), 1);
        f->addLayout(second);
        f->addWidget(m_sms);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        QPushButton* reset = resetFormButton(44);
        connect(reset, &QPushButton::clicked, this, &AddCustomerScreen::resetForm);
        buttons->addWidget(reset);
        m_save->setButtonIcon(AppIcons::icon(QStringLiteral("person_add"), Qt::white, 18));
        m_save->setMinimumWidth(250);
        buttons->addWidget(m_save);
        f->addLayout(buttons);
        f->addStretch(1);
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        // The stretches share the width 75 to 25. A row of 1216 pixels less the 16 of spacing
        // leaves 1200, so the form gets about 900 and the selection card about 300, as far as
        // their minimum widths allow.
        row->addWidget(form, 75, Qt::AlignTop);
        row->addWidget(buildSelectionCard(), 25, Qt::AlignTop);
        column->addLayout(row);
    } else {
        column->addWidget(buildSelectionCard());
        auto* type = addCustomerCard(QStringLiteral("customerTypeCard"));
        auto* t = Box::column(type, {16, 12, 16, 12});
        t->addWidget(buildTypeBox());
        column->addWidget(type);
        // The list's type is spelled out because the widgets are of different classes, from which
        // the loop could deduce no common element type.
        for (QWidget* w : std::initializer_list<QWidget*>{m_fields->name(), m_fields->company(), m_fields->identity(),
                                                          m_fields->phone(), m_fields->email(), m_sms, m_save})
            column->addWidget(w);
    }
    column->addStretch(1);
    formPage(this, page, QStringLiteral("Yeni Müşteri"));
    connect(m_fields, &NewCustomerFields::changed, this, &AddCustomerScreen::redraw);
    // The first redraw comes last because it dereferences the save button and the selection card's
    // widgets. It also hides the chosen box and the selector, which are built without regard to
    // state.
    redraw();
}

AddCustomerScreen::~AddCustomerScreen() = default;

// The technician's quick form: the customer's type, his own or his firm's
// details and the ways to reach him, each on its card.
QWidget* AddCustomerScreen::buildQuickPage()
{
    // The background is one gradient with two stops almost on top of each other, at 0.18 and
    // 0.1801, which gives a hard edge: the top 18 percent in the primary colour, the rest grey. On
    // a page 1000 pixels high the band ends at about 180. The single arg call fills both places
    // marked %1.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("quickAddPage"));
    page->setStyleSheet(QStringLiteral("#quickAddPage { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                       "stop:0 %1, stop:0.18 %1, stop:0.1801 #F5F5F5, stop:1 #F5F5F5); }")
                            .arg(AppColors::primary.name()));
    auto* column = Box::column(page, {16, 16, 16, 16}, 14);

    QFrame* type = customerFormCard(QStringLiteral("customerTypeCard"), QStringLiteral("person"), QStringLiteral("Müşteri Tipi"),
                                    kQuickCard);
    m_companySwitch = new QCheckBox(QStringLiteral("Kurumsal Müşteri"));
    m_companySwitch->setObjectName(QStringLiteral("companySwitch"));
    m_companyNote = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    type->layout()->addWidget(m_companySwitch);
    type->layout()->addWidget(m_companyNote);
    // Listens to toggled, not clicked, so that resetForm, which unticks the switch from code, also
    // brings the fields back to the individual form.
    connect(m_companySwitch, &QCheckBox::toggled, this, [this](bool on) { m_fields->setCompany(on); });
    column->addWidget(type);

    // The title label is handed back through m_personalTitle because redrawQuick changes its text
    // between person and company.
    QFrame* personal = customerFormCard(QStringLiteral("personalCard"), QStringLiteral("person"),
                                        QStringLiteral("Kişisel Bilgiler"), kQuickCard, &m_personalTitle);
    for (QWidget* w : std::initializer_list<QWidget*>{m_fields->name(), m_fields->identity(), m_fields->company()})
        personal->layout()->addWidget(w);
    column->addWidget(personal);

    QFrame* contact = customerFormCard(QStringLiteral("contactCard"), QStringLiteral("contact_phone"),
                                       QStringLiteral("İletişim Bilgileri"), kQuickCard);
    contact->layout()->addWidget(m_fields->phone());
    // Created with its full text and shown or hidden by redrawQuick, depending on the number
    // typed.
    m_landline = new QLabel(QStringLiteral("Bu numara cep telefonu değil. SMS bildirimleri gönderilemeyecektir."));
    m_landline->setObjectName(QStringLiteral("landlineNote"));
    m_landline->setWordWrap(true);
    m_landline->setStyleSheet(QStringLiteral("QLabel { background: #FFF3E0; color: #E65100; border-radius: 6px; padding: 8px; }"));
    contact->layout()->addWidget(m_landline);
    contact->layout()->addWidget(m_fields->email());
    auto* choices = new QHBoxLayout;
    m_emailBox = new QCheckBox(QStringLiteral("E-posta Bildirimi"));
    m_emailBox->setObjectName(QStringLiteral("emailNotification"));
    // Listens to clicked, which a setChecked call does not emit. redrawQuick sets this box from
    // m_emailNotification, and with toggled that would lead back into setEmailNotification and
    // from there into another redraw.
    connect(m_emailBox, &QCheckBox::clicked, this, [this](bool on) { setEmailNotification(on); });
    choices->addWidget(m_emailBox);
    choices->addWidget(m_sms);
    choices->addStretch(1);
    // QLayout itself has no addLayout, hence the cast. It relies on customerFormCard giving the
    // card a QVBoxLayout; a card with another kind of layout would make this cast invalid.
    static_cast<QVBoxLayout*>(contact->layout())->addLayout(choices);
    column->addWidget(contact);

    auto* buttons = new QHBoxLayout;
    QPushButton* reset = resetFormButton(46);
    connect(reset, &QPushButton::clicked, this, &AddCustomerScreen::resetForm);
    m_save = new BusyButton(QStringLiteral("Müşteri Ekle"), BusyButton::Spinner::replacesIcon);
    m_save->setObjectName(QStringLiteral("submitCustomer"));
    m_save->setButtonIcon(AppIcons::icon(QStringLiteral("person_add"), Qt::white, 18));
    m_save->setSpinnerColor(Qt::white);
    m_save->setMinimumHeight(46);
    startsRequest(m_save, [this] { return saveCustomer(); });
    buttons->addWidget(reset, 1);
    buttons->addWidget(m_save, 2);
    column->addLayout(buttons);
    column->addStretch(1);

    // The holder fills the scroll area while the page inside stops growing at 1200 pixels. Qt
    // centres a widget that is narrower than its layout cell, so in a view 1600 wide about 200
    // pixels stay free on each side.
    auto* holder = new QWidget;
    auto* centre = Box::row(holder, {0, 0, 0, 0});
    page->setMaximumWidth(1200);
    centre->addWidget(page);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(holder);
    return new PageScaffold(new CustomAppBar({.title = QStringLiteral("Yeni Müşteri Ekle")}), scroll);
}

// Decides whether the technician's save button is enabled; redrawQuick asks on each redraw. It
// shows no messages and changes nothing. saveCustomer does its own checks with messages, so the
// two serve different moments: this one while typing, that one on the press.
bool AddCustomerScreen::canSubmit() const
{
    // A check still running counts like a failed one: the button stays off until its result is
    // known.
    if (m_fields->anyCheckRunning() || m_fields->anyCheckError())
        return false;
    if (m_fields->name()->text().trimmed().isEmpty())
        return false;
    // Only digits are counted, so spaces do not matter: "0532 000 00 00" has 14 characters but 11
    // digits and passes. The length alone is not enough; the phone check must also be in its
    // checked state.
    if (Validators::digitsOnly(m_fields->phone()->text()).size() != 11 || !m_fields->phoneCheck()->isChecked())
        return false;
    if (m_fields->isCompany() && m_fields->company()->text().trimmed().isEmpty())
        return false;
    // The e-mail address is optional. Empty passes, and otherwise Validators::email must return
    // nothing to complain about, which is why its result is negated.
    const QString email = m_fields->email()->text().trimmed();
    return email.isEmpty() || !Validators::email(email);
}

// Called with the state the click has just given the box. When the address is empty or an
// automatically generated one, the wish is refused: the flag becomes false and redraw unticks the
// box that the click had ticked.
void AddCustomerScreen::setEmailNotification(bool on)
{
    const QString email = m_fields->email()->text().trimmed();
    if (on && (email.isEmpty() || PhoneAuthHelper::isAutoGeneratedEmail(email))) {
        SnackBar::show(this, QStringLiteral("E-posta bildirimi için geçerli bir e-posta adresi giriniz"), SnackKind::info, 3000);
        on = false;
    }
    m_emailNotification = on;
    redraw();
}

// Brings the technician's page in line with the fields and flags. It runs on each change of the
// fields, so it must stay cheap and must not alter the fields themselves.
void AddCustomerScreen::redrawQuick()
{
    const bool company = m_fields->isCompany();
    m_companyNote->setText(company ? QStringLiteral("Şirket bilgilerini giriniz") : QStringLiteral("Bireysel müşteri bilgilerini giriniz"));
    m_personalTitle->setText(company ? QStringLiteral("Şirket Bilgileri") : QStringLiteral("Kişisel Bilgiler"));
    const QString phone = m_fields->phone()->text().trimmed();
    // The note appears only for a complete number that is no mobile one: "02120000000" has 11
    // characters and does not start with "05", so it shows. "05320000000" hides it, and so does a
    // half-typed "0212".
    m_landline->setVisible(phone.size() == 11 && !phone.startsWith(QLatin1String("05")));
    m_emailBox->setChecked(m_emailNotification);
    const bool complete = canSubmit();
    m_save->setLabel(m_isSaving ? QStringLiteral("Ekleniyor...") : QStringLiteral("Müşteri Ekle"));
    m_save->setBusy(m_isSaving);
    m_save->setEnabled(!m_isSaving && complete); // after setBusy, which enables the button again
    // The colour follows completeness, not the enabled state: during a save the button is disabled
    // but keeps the primary colour, and it turns grey only when the form cannot be submitted.
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; font-weight: bold; }")
                              .arg(complete ? AppColors::primary.name() : QStringLiteral("#9E9E9E")));
}

// Explains to the manager what replacing a customer does, next to the alternative for changing the
// manager of a single building. The texts are fixed and do not depend on the selection.
QWidget* AddCustomerScreen::buildWarningCard()
{
    auto* card = addCustomerCard(QStringLiteral("replacementWarning"));
    auto* column = Box::column(card, {20, 16, 20, 16}, 10);
    column->addWidget(addCustomerHeading(QStringLiteral("warning"), QStringLiteral("ÖNEMLİ UYARI")));
    column->addWidget(AppTypography::bodyMedium().withColor(AppColors::textSecondary)
                          .label(QStringLiteral("Müşteri Ekleme ve Değiştirme İşlemi Hakkında")));
    // The two panels stand side by side on the desktop and one above the other elsewhere. The
    // direction is chosen once, when the card is built.
    auto* panels = new QBoxLayout(isDesktop() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    panels->setSpacing(12);
    auto* what = new QWidget;
    auto* w = Box::column(what, {0, 0, 0, 0});
    w->addWidget(addCustomerHeading(QStringLiteral("info"), QStringLiteral("Ne Olacak?")));
    // The lines are plain char literals with Turkish letters, so they go through fromUtf8 to
    // become QStrings.
    for (const char* line :
         {"Yerine geçilecek müşteri seçilmezse, yeni müşteri sisteme aktarım olmadan eklenecektir.",
          "Sistemden kayıtlı bir müşteri seçildiğinde, yeni eklenecek müşteri eski müşterinin yerini alacaktır.",
          "Eski müşteriye ait tüm yapılar (binalar) otomatik olarak yeni müşteriye aktarılacaktır.",
          "Eski müşteriye ait tüm sözleşmeler yeni müşteriye bağlanacaktır.",
          "Eski müşteri pasif (inaktif) hale getirilecektir ve sistemde görünmeyecektir.",
          "Bu işlem geri alınamaz. Lütfen işlem öncesi tüm bilgileri kontrol edin."})
        w->addWidget(addCustomerBullet(QString::fromUtf8(line)));
    auto* other = new QFrame;
    other->setObjectName(QStringLiteral("alternativePanel"));
    other->setStyleSheet(QStringLiteral("#alternativePanel { background: #E3F2FD; border-radius: 8px; }"));
    auto* o = Box::column(other, {12, 12, 12, 12});
    o->addWidget(addCustomerHeading(QStringLiteral("lightbulb"), QStringLiteral("Alternatif Çözüm"), QColor(0x19, 0x76, 0xD2)));
    auto* text = new QLabel(QStringLiteral(
        "Eğer yalnızca tek bir yapının yöneticisini değiştirmek istiyorsanız, bu işlemi kullanmayın. Bunun yerine ilgili "
        "yapının detay ekranına gidin ve \"Yönetici Değiştir\" fonksiyonunu kullanın. Bu yöntem sadece seçtiğiniz yapının "
        "yöneticisini değiştirir ve diğer yapıları etkilemez."));
    text->setWordWrap(true);
    o->addWidget(text);
    o->addStretch(1);
    panels->addWidget(what, 1, Qt::AlignTop);
    panels->addWidget(other, 1, Qt::AlignTop);
    column->addLayout(panels);
    return card;
}

// The manager's choice between individual and corporate; the technician has a single check box for
// it. Both end in m_fields->setCompany.
QWidget* AddCustomerScreen::buildTypeBox()
{
    auto* box = new QWidget;
    auto* column = Box::column(box, {0, 0, 0, 0});
    column->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(QStringLiteral("Müşteri Tipi")));
    auto* row = new QHBoxLayout;
    m_individual = new QRadioButton(QStringLiteral("Bireysel"));
    m_individual->setObjectName(QStringLiteral("individual"));
    auto* corporate = new QRadioButton(QStringLiteral("Kurumsal"));
    corporate->setObjectName(QStringLiteral("corporate"));
    m_individual->setChecked(true);
    auto* group = new QButtonGroup(box);
    group->addButton(m_individual);
    group->addButton(corporate);
    // One connection covers both directions. The group is exclusive, so choosing "Bireysel"
    // unticks this button, which emits toggled(false) and calls setCompany(false).
    connect(corporate, &QRadioButton::toggled, this, [this](bool on) { m_fields->setCompany(on); });
    row->addWidget(m_individual);
    row->addWidget(corporate);
    row->addStretch(1);
    column->addLayout(row);
    return box;
}

// Builds the card for the customer to be replaced: the chosen one's details, the button that opens
// the selector, and the selector with its search box and list. Texts and visibility that depend on
// the choice are left to redraw, so it has to run before the card is shown.
QWidget* AddCustomerScreen::buildSelectionCard()
{
    m_selectionCard = addCustomerCard(QStringLiteral("oldCustomerCard"));
    auto* column = Box::column(m_selectionCard, {16, 16, 16, 16}, 10);
    column->addWidget(isDesktop() ? addCustomerHeading(QStringLiteral("swap_horiz"), QStringLiteral("Müşteri Değiştirme"))
                                  : addCustomerHeading(QStringLiteral("swap_horiz"), QStringLiteral("Yerine Geçilecek Müşteri")));
    m_chosenBox = new QFrame;
    m_chosenBox->setObjectName(QStringLiteral("chosenOldCustomer"));
    m_chosenBox->setStyleSheet(QStringLiteral("#chosenOldCustomer { background: #F5F5F5; border-radius: 8px; }"));
    auto* chosen = new QHBoxLayout(m_chosenBox);
    auto* texts = new QVBoxLayout;
    m_chosenName = AppTypography::bodyLarge().withColor(AppColors::textPrimary).withWeight(QFont::Bold).label(QString());
    m_chosenPhone = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QString());
    m_chosenCount = new QLabel;
    m_chosenBuildings = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    m_chosenBuildings->setWordWrap(true);
    for (QLabel* l : {m_chosenName, m_chosenPhone, m_chosenCount, m_chosenBuildings})
        texts->addWidget(l);
    chosen->addLayout(texts, 1);
    auto* close = new QPushButton(AppIcons::icon(QStringLiteral("close"), AppColors::error, 18), QString());
    close->setObjectName(QStringLiteral("clearOldCustomer"));
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 4px; }"));
    connect(close, &QPushButton::clicked, this, &AddCustomerScreen::clearSelection);
    chosen->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(m_chosenBox);
    m_selectButton = new QPushButton;
    m_selectButton->setObjectName(QStringLiteral("selectOldCustomer"));
    m_selectButton->setProperty("variant", QStringLiteral("outlined"));
    m_selectButton->setMinimumHeight(40);
    // The slot cannot wait for a coroutine, so QCoro::connect runs it with this screen as context.
    // The continuation is empty because toggleCustomerSelector redraws by itself.
    connect(m_selectButton, &QPushButton::clicked, this, [this] { QCoro::connect(toggleCustomerSelector(), this, [] {}); });
    column->addWidget(m_selectButton);
    // This button exists on the desktop only, so redraw tests m_clearChoice before using it. The
    // close button in the chosen box does the same job in both layouts.
    if (isDesktop()) {
        m_clearChoice = new QPushButton(AppIcons::icon(QStringLiteral("clear"), AppColors::error, 18), QStringLiteral("Temizle"));
        m_clearChoice->setObjectName(QStringLiteral("clearChoice"));
        m_clearChoice->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; "
                                                    "border-radius: 8px; padding: 8px; }")
                                         .arg(AppColors::error.name()));
        connect(m_clearChoice, &QPushButton::clicked, this, &AddCustomerScreen::clearSelection);
        column->addWidget(m_clearChoice);
    }
    m_selector = new QFrame;
    m_selector->setObjectName(QStringLiteral("customerSelector"));
    auto* s = Box::column(m_selector, {0, 0, 0, 0});
    m_selectorSearch = new QLineEdit;
    m_selectorSearch->setObjectName(QStringLiteral("selectorSearch"));
    m_selectorSearch->setPlaceholderText(QStringLiteral("Müşteri ara (isim, telefon, müşteri kodu)"));
    m_selectorSearch->addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textSecondary, 18), QLineEdit::LeadingPosition);
    // Filtering works on the customers already loaded, so typing causes no request.
    connect(m_selectorSearch, &QLineEdit::textChanged, this, &AddCustomerScreen::filterCustomers);
    s->addWidget(m_selectorSearch);
    m_selectorNote = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(QString());
    m_selectorNote->setAlignment(Qt::AlignCenter);
    s->addWidget(m_selectorNote);
    m_selectorList = new QListWidget;
    m_selectorList->setObjectName(QStringLiteral("selectorList"));
    m_selectorList->setMaximumHeight(320);
    m_selectorList->setWordWrap(true);
    connect(m_selectorList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The row serves as index into m_filtered. That holds because redraw adds one item for
        // each filtered customer in the same order; sorting the list widget or adding a header
        // item would select the wrong customer.
        const int row = m_selectorList->row(item);
        if (row >= 0 && row < m_filtered.size())
            selectCustomer(m_filtered[row]);
    });
    s->addWidget(m_selectorList);
    column->addWidget(m_selector);
    return m_selectionCard;
}

void AddCustomerScreen::redraw()
{
    // The technician's page has no selection card, and the lines below would dereference widgets
    // it never created.
    if (m_by == AddCustomerBy::technician) {
        redrawQuick();
        return;
    }
    // The selected customer alone decides the mode. With one chosen, the button speaks of
    // replacing, and saveCustomer takes the path through replaceCustomer.
    const bool chosen = m_selectedOld.has_value();
    if (isDesktop())
        m_save->setLabel(chosen ? QStringLiteral("Müşteriyi Değiştir") : QStringLiteral("Müşteri Ekle"));
    else
        m_save->setLabel(chosen ? QStringLiteral("Kaydet ve Müşteriyi Değiştir") : QStringLiteral("Kaydet"));
    if (isDesktop())
        m_save->setButtonIcon(AppIcons::icon(chosen ? QStringLiteral("swap_horiz") : QStringLiteral("person_add"), Qt::white, 18));
    m_save->setBusy(m_isSaving);
    // Setting a style sheet replaces the earlier one as a whole, so background and rounding are
    // repeated here although only the border changes.
    m_selectionCard->setStyleSheet(QStringLiteral("#oldCustomerCard { background: white; border: %1 solid %2; border-radius: 12px; }")
                                       .arg(chosen ? QStringLiteral("2px") : QStringLiteral("1px"),
                                            chosen ? AppColors::primary.name() : QStringLiteral("#E0E0E0")));
    m_chosenBox->setVisible(chosen);
    if (chosen) {
        // The details are read only when a customer is chosen, since m_selectedOld is empty
        // otherwise. Old texts may remain in the labels because their box is hidden then.
        m_chosenName->setText(m_selectedOld->fullName);
        m_chosenPhone->setText(m_selectedOld->phone);
        m_chosenCount->setText(addCustomerCountHtml(*m_selectedOld));
        m_chosenBuildings->setVisible(!m_selectedOld->buildings.isEmpty());
        m_chosenBuildings->setText(QStringLiteral("Binalar: ") + addCustomerBuildingNames(*m_selectedOld));
    }
    m_selectButton->setText(chosen ? QStringLiteral("Değiştir") : QStringLiteral("Müşteri Seç"));
    m_selectButton->setIcon(AppIcons::icon(chosen ? QStringLiteral("edit") : QStringLiteral("person_search"),
                                           AppColors::primary, 18));
    if (m_clearChoice)
        m_clearChoice->setVisible(chosen);
    m_selector->setVisible(m_showSelector);
    // The list is rebuilt only while the selector is open. A closed selector keeps its old items
    // until it is opened again, when redraw clears them before they are seen.
    if (m_showSelector) {
        m_selectorList->clear();
        if (m_isLoadingCustomers)
            m_selectorNote->setText(QStringLiteral("Yükleniyor..."));
        else if (m_filtered.isEmpty())
            m_selectorNote->setText(QStringLiteral("Müşteri bulunamadı"));
        // The two conditions are exact opposites, so either the note or the list is visible and
        // never both. While loading the note wins, even if m_filtered still holds customers.
        m_selectorNote->setVisible(m_isLoadingCustomers || m_filtered.isEmpty());
        m_selectorList->setVisible(!m_isLoadingCustomers && !m_filtered.isEmpty());
        if (!m_isLoadingCustomers)
            for (const Customer& c : std::as_const(m_filtered)) {
                QString text = c.fullName + QLatin1Char('\n') + c.phone + QStringLiteral("  •  Bina Sayısı: ") +
                               QString::number(c.buildings.size());
                if (!c.buildings.isEmpty())
                    text += QStringLiteral("\nBinalar: ") + addCustomerBuildingNames(c);
                auto* item = new QListWidgetItem(AppIcons::icon(QStringLiteral("arrow_forward"), AppColors::textSecondary, 18), text);
                // addItem hands the item to the list widget, which deletes it on the next clear.
                m_selectorList->addItem(item);
            }
    }
}

// ------------------------------------------------------------ old customer

OwnedTask<void> AddCustomerScreen::toggleCustomerSelector()
{
    // The selector is opened and drawn before the load starts, so the user sees the loading note
    // and can already type. When the call closes the selector, the coroutine ends here without
    // loading.
    m_showSelector = !m_showSelector;
    redraw();
    if (m_showSelector) {
        m_selectorSearch->setFocus();
        co_await loadCustomers();
    }
}

// Fills m_allCustomers the first time the selector is opened. A filled list is not fetched again;
// after a failure or an empty answer it is still empty, so the next opening tries once more.
OwnedTask<void> AddCustomerScreen::loadCustomers()
{
    if (!m_allCustomers.isEmpty() || !m_service)
        co_return;
    // The screen can be closed during the wait. After the co_await, self tells whether it still
    // exists, and no member may be touched before that test, in the catch block either.
    QPointer<AddCustomerScreen> self(this);
    m_isLoadingCustomers = true;
    redraw();
    try {
        m_service->clearAllCustomerCache();
        const QList<Customer> all = co_await m_service->getCustomers();
        if (!self)
            co_return;
        m_allCustomers.clear();
        // Inactive customers are dropped here, so neither the search nor the selection can offer
        // them.
        for (const Customer& c : all)
            if (c.isActive)
                m_allCustomers.append(c);
        // Must be false before filterCustomers, whose redraw would otherwise show the loading note
        // instead of the list. The current search text is applied at once, so what was typed
        // during the load already counts.
        m_isLoadingCustomers = false;
        filterCustomers(m_selectorSearch->text());
    } catch (...) {
        if (!self)
            co_return;
        m_isLoadingCustomers = false;
        redraw();
        showError(QStringLiteral("Müşteriler yüklenirken hata: ") + Logger::errorText(std::current_exception()));
    }
}

// Rebuilds m_filtered from m_allCustomers and redraws. Names and codes are compared in lower case,
// the phone with the query as typed: "AB" becomes "ab" and finds the code "XAB7", while "0532"
// finds each phone containing those digits. An empty query shows all loaded customers.
void AddCustomerScreen::filterCustomers(const QString& query)
{
    if (query.isEmpty()) {
        m_filtered = m_allCustomers;
    } else {
        const QString q = query.toLower();
        m_filtered.clear();
        for (const Customer& c : std::as_const(m_allCustomers))
            if (c.fullName.toLower().contains(q) || c.phone.contains(query) || c.customerCode.toLower().contains(q))
                m_filtered.append(c);
    }
    redraw();
}

void AddCustomerScreen::selectCustomer(const Customer& customer)
{
    m_selectedOld = customer;
    // Closing the selector before the redraw matters: redraw then leaves the list alone, so the
    // item whose click led here is not deleted while its signal is still being handled.
    m_showSelector = false;
    redraw();
}

void AddCustomerScreen::clearSelection()
{
    // Removes only the choice and leaves the typed fields as they are. The next save creates a
    // customer without replacing one.
    m_selectedOld.reset();
    redraw();
}

// --------------------------------------------------------------------- save

void AddCustomerScreen::resetForm()
{
    // Returns the form to its starting state. It runs from the "Temizle" button and, when the
    // screen stays open, after a successful save.
    m_fields->clear();
    // m_individual exists only in the manager's form and m_companySwitch only in the technician's,
    // hence the two tests. Changing either emits toggled, which also puts m_fields back to
    // individual.
    if (m_individual)
        m_individual->setChecked(true);
    if (m_companySwitch)
        m_companySwitch->setChecked(false);
    m_sms->setChecked(true);
    m_emailNotification = false;
    m_selectedOld.reset();
    // Empties the record behind the shared pointer and keeps the pointer itself, which replaceWith
    // shares. Without this, a later replacement of the same old customer would go on with the
    // customer made for the earlier entry.
    m_createdFor->reset();
    redraw();
}

void AddCustomerScreen::finishSave(const QString& message)
{
    // The flag must fall before the redraw, which otherwise would draw the button as still busy.
    m_isSaving = false;
    redraw();
    SnackBar::show(this, message, SnackKind::success, 3000);
    // When the caller wants the user back, the form is left without a reset: on the desktop
    // through the routes, elsewhere by popping the page with true as its result. Otherwise the
    // screen stays and is emptied for the next customer.
    if (m_returnAfterAdd) {
        if (isDesktop()) {
            if (routes())
                routes()->navigateBack();
        } else if (PageNavigator* navigator = pages()) {
            navigator->pop(true);
        }
        return;
    }
    resetForm();
}

// Runs one save from the press of the button to its message. Whatever fails, m_isSaving has to be
// set back and redrawn, or the button stays blocked; a path that returns because the screen is
// gone needs no such step.
OwnedTask<void> AddCustomerScreen::saveCustomer()
{
    if (m_isSaving)
        co_return;
    // Running checks are tested before failed ones, because the fields' state is not settled until
    // they end. Both tests only show a message and leave the form untouched.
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
    QPointer<AddCustomerScreen> self(this);
    // Set before the first co_await. From there the event loop runs again, and a second press must
    // find the flag already up.
    m_isSaving = true;
    redraw();
    Customer record;
    try {
        // The form is read before the wait for the code, so typing during that wait does not
        // change the record being built.
        CustomerFormRules::Entry entry = m_fields->entry();
        entry.smsNotification = m_sms->isChecked();
        // The manager's form has no box for e-mail notification, so it counts as wanted there; the
        // technician's own choice is used on his form.
        entry.emailNotification = m_by == AddCustomerBy::technician ? m_emailNotification : true;
        if (!m_deps.functions)
            throw MessageError(QStringLiteral("Müşteri kodu alınamadı"));
        // the code the first send was given: a send again is the same customer, found by it
        if (m_sentCode.isEmpty()) {
            // The code goes into a local first and into the member only after the self test, since
            // storing it directly would write to a screen that may be gone.
            const QString code = co_await IdGenerator::generateCustomerCodeAsync(*m_deps.functions);
            if (!self)
                co_return;
            m_sentCode = code;
        }
        // A clock given in the dependencies takes precedence over the firm's time, so the record's
        // time can be set from outside.
        record = CustomerFormRules::newCustomerRecord(entry, m_sentCode,
                                                      m_deps.clock ? m_deps.clock() : FirmTime::now());
    } catch (...) {
        if (!self)
            co_return;
        m_isSaving = false;
        redraw();
        showError(QStringLiteral("Hata: ") + Logger::errorText(std::current_exception()));
        co_return;
    }
    // The choice is looked at after the code has arrived, not when the button was pressed. A
    // customer cleared or chosen during that wait therefore still counts.
    if (m_selectedOld) {
        co_await replaceCustomer(record);
        co_return;
    }
    try {
        // The new id is held in shared memory because the request may go on after this screen has
        // closed. The coroutine then writes to a string it keeps alive itself.
        const auto id = std::make_shared<QString>();
        // named before the wait: GCC frees a temporary of a co_await's expression twice
        const std::function<QCoro::Task<void>()> create = [service = m_service, record, id] {
            return createInto(service, record, id);
        };
        const std::function<void()> checking = [self] {
            if (self)
                SnackBar::show(self, CreateCheck::checking, SnackKind::info, 3000);
        };
        // A failed send throws and skips the lines below, so m_sentCode keeps its value and the
        // next press sends the same code again. CreateCheck reports a send whose result stays open
        // as UnknownOutcome, which gets a warning instead of an error.
        co_await CreateCheck::send(create, checking);
        // Needs only the shared id, so it comes before the self test and the creation is logged
        // even if the screen has closed meanwhile.
        Logger::info(QStringLiteral("Müşteri başarıyla oluşturuldu: ") + *id);
        if (!self)
            co_return;
        // The code is spent once the customer exists. Keeping it would make the next customer
        // entered on this screen go out under the same code.
        m_sentCode.clear();
        finishSave(QStringLiteral("Müşteri başarıyla eklendi"));
    } catch (const CreateCheck::UnknownOutcome& unknown) {
        if (!self)
            co_return;
        m_isSaving = false;
        redraw();
        SnackBar::show(this, unknown.message(), SnackKind::warning, 8000);
    } catch (...) {
        if (!self)
            co_return;
        m_isSaving = false;
        redraw();
        SnackBar::show(this, CustomerFormRules::creationErrorMessage(Logger::errorText(std::current_exception())),
                       SnackKind::error, 5000);
    }
}

// Takes all it needs by value and uses no member of the screen. The arguments live in the
// coroutine's own frame, so the request does not depend on the lambda that started it or on the
// screen.
QCoro::Task<void> AddCustomerScreen::createInto(std::shared_ptr<CustomerService> service, Customer record,
                                                std::shared_ptr<QString> id)
{
    *id = co_await service->createCustomer(record);
}

// The screen's side of a replacement: it passes copies and shared pointers to replaceWith, which
// does the work, and then shows the outcome. After a failure the selection and m_createdFor stay
// as they are, so pressing save again continues the same replacement.
OwnedTask<void> AddCustomerScreen::replaceCustomer(Customer record)
{
    try {
        const QString oldName = co_await replaceWith(m_service, m_deps.functions, m_selectedOld->id, record, m_createdFor);
        // Both names go into one arg call, so a "%2" inside the first name would not be taken for
        // a placeholder.
        finishSave(QStringLiteral("%1 yerine %2 geçti ve tüm varlıklar aktarıldı").arg(oldName, record.fullName));
    } catch (...) {
        m_isSaving = false;
        redraw();
        SnackBar::show(this, CustomerFormRules::creationErrorMessage(Logger::errorText(std::current_exception()), false, false),
                       SnackKind::error, 5000);
    }
}

// Creates the new customer, moves the old one's buildings to it and returns the old one's name.
// The two steps are separate requests, so a failure can leave the new customer without the
// buildings; createdFor remembers the pair of ids for that case.
QCoro::Task<QString> AddCustomerScreen::replaceWith(std::shared_ptr<CustomerService> service, EdgeFunctionService* functions,
                                                    QString oldId, Customer record, std::shared_ptr<CreatedFor> createdFor)
{
    // The old customer is asked for again through the service, and this answer, not the copy in
    // the selection list, decides whether there is anything to transfer.
    const Customer old = co_await service->getCustomer(oldId);
    // A save repeated after a failed transfer goes on with the customer made the first time.
    QString newId;
    // Suppose the first save for old id A created B and the transfer then failed. The record holds
    // (A, B), so the second save skips the creation and takes B. With another old customer
    // selected the first id differs, and the stored one is not used.
    if (*createdFor && (*createdFor)->first == oldId) {
        newId = (*createdFor)->second;
    } else {
        newId = co_await service->createCustomer(record);
        Logger::info(QStringLiteral("Yeni müşteri başarıyla oluşturuldu: ") + newId);
        *createdFor = std::make_pair(oldId, newId);
    }
    // An old customer without buildings needs no transfer, and the function is not called for him.
    if (!old.buildings.isEmpty()) {
        Logger::info(QStringLiteral("Müşteri verilerini toplu olarak aktarma başlatılıyor"));
        QJsonObject data;
        data.insert(QStringLiteral("oldCustomerId"), old.id);
        data.insert(QStringLiteral("newCustomerId"), newId);
        QJsonObject body;
        body.insert(QStringLiteral("action"), QStringLiteral("transferCustomerData"));
        body.insert(QStringLiteral("data"), data);
        QJsonObject reply = co_await functions->callFunction(QStringLiteral("customer-operations"), body);
        if (EdgeFunctionService::isNoAnswerResult(reply)) {
            // the same move in one transaction: all buildings or none
            Logger::error(QStringLiteral("Müşteri verileri transfer edilirken hata: ") +
                          reply.value(QStringLiteral("error")).toString());
            // Only a call that brought no answer is tried this second way. An exception from here
            // leaves createdFor filled, so a repeated save can still pick up the new customer.
            reply = co_await service->transferCustomerData(old.id, newId);
        } else if (reply.value(QStringLiteral("success")) != QJsonValue(true)) {
            // An answer without success equal to true counts as a refusal, also when the key is
            // absent. The function has then decided, so the second way is not tried and its text
            // goes to the user.
            throw MessageError(EdgeFunctionService::refusalText(reply, QStringLiteral("Transfer işlemi başarısız oldu")));
        }
        Logger::info(QStringLiteral("Transfer başarılı: %1 bina aktarıldı %2 -> %3")
                         .arg(reply.value(QStringLiteral("transferredBuildings")).toInt())
                         .arg(reply.value(QStringLiteral("oldCustomerName")).toString(),
                              reply.value(QStringLiteral("newCustomerName")).toString()));
    }
    // Reached only when nothing above threw, so the pair is forgotten once the replacement is
    // complete and not earlier.
    createdFor->reset();
    // The cached customers still show the state before the replacement, so they are dropped for
    // later reads.
    service->clearAllCustomerCache();
    co_return old.fullName;
}
