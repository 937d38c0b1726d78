/*
 * Shows the signed-in technician his own profile and lets him change his e-mail, phone,
 * certificate number and password. One stacked layout holds four faces (progress, view, edit form,
 * password form), and redraw picks one from the busy flag and the chosen face. Both writes run
 * through writeFace, which validates, shows the progress, awaits the write and reports the
 * outcome; the writes themselves signal failure by throwing. Values come from the technician
 * record first and from the signed-in account where the record has none. Coroutines hold a
 * QPointer to the screen and check it after waiting, since the page may be closed meanwhile. A
 * second, static screen announces a feature that is still to come.
 */
#include "screens/technicians/technician_profile_screen.h"
#include "utils/display_utils.h"

#include "layouts/box_layouts.h"
#include "components/form_field.h"
#include "layouts/icon_widgets.h"
#include "components/password_prompt.h"
#include "layouts/snack_bar.h"
#include "layouts/page_scaffold.h"
#include "models/technician.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/technician_provider.h"
#include "screens/technicians/technician_page_parts.h"
#include "services/interfaces/i_auth_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "components/app_bars.h"
#include "utils/text_limits.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace TPP = TechnicianPageParts;

namespace {

// No message for a valid value; `required` for an empty one, `invalid` for one the pattern refuses.
QString profileCheck(const QString& value, const QRegularExpression& pattern, const QString& required,
                     const QString& invalid)
{
    // Emptiness is tested before the pattern, so a blank field is told it is required and not that
    // it is malformed.
    if (value.isEmpty())
        return required;
    // hasMatch accepts a match anywhere in the text, so the patterns passed in must carry ^ and $
    // to cover the whole value.
    return pattern.match(value).hasMatch() ? QString() : invalid;
}

// The fallback steps in for an empty text, not just for a missing record: a record with an empty
// phone still shows the account's phone.
QString profileFirst(const QString& preferred, const QString& fallback)
{
    return preferred.isEmpty() ? fallback : preferred;
}

// One row: an icon on a tinted square, a grey label and the value under it.
QWidget* profileRow(const QString& name, const QString& icon, const QString& label, const QString& value,
                    bool chevron = false)
{
    // Only a chevron row is a ClickableFrame. Callers that cast the result to connect its click
    // must pass chevron as true.
    auto* row = chevron ? static_cast<QWidget*>(new ClickableFrame) : new QWidget;
    row->setObjectName(name);
    auto* line = Box::row(row, {12, 10, 12, 10});
    auto* box = new QLabel;
    box->setFixedSize(40, 40);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(AppIcons::pixmap(icon, AppColors::primary, 22));
    // Qt reads eight hex digits with the alpha first, so 1A (26 of 255) makes the tint about a
    // tenth opaque.
    box->setStyleSheet(QStringLiteral("QLabel { background: #1A97001F; border-radius: 10px; }"));
    line->addWidget(box);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The two kinds of row swap their emphasis: an action row has a strong label over a small grey
    // hint, a data row a small grey label over a strong value.
    QLabel* caption = (chevron ? AppTypography::bodyLarge().withWeight(600) : AppTypography::bodySmall().withColor(AppColors::textSecondary))
                          .label(label);
    texts->addWidget(caption);
    QLabel* v = (chevron ? AppTypography::bodySmall().withColor(AppColors::textSecondary) : AppTypography::bodyLarge().withWeight(500))
                    .label(value);
    // The value label gets its own name so it can be found from outside the row: the row
    // "profilePhone" holds "profilePhoneValue", the kind of name shownText looks up.
    v->setObjectName(name + QStringLiteral("Value"));
    v->setWordWrap(true);
    texts->addWidget(v);
    line->addLayout(texts, 1);
    if (chevron) {
        auto* arrow = new QLabel;
        arrow->setPixmap(AppIcons::pixmap(QStringLiteral("chevron_right"), AppColors::textSecondary, 22));
        line->addWidget(arrow);
    }
    return row;
}

QLabel* profileHeading(const QString& text)
{
    QLabel* l = AppTypography::titleMedium().withWeight(700).label(text);
    l->setContentsMargins(4, 8, 0, 0);
    return l;
}

} // namespace

// The order matters here: the fields are made and filled first, then the forms take them in, and
// the closing redraw builds the view and picks the first face.
TechnicianProfileScreen::TechnicianProfileScreen(TechnicianScreenDeps deps, QWidget* parent)
    : Screen(ScreenContext::page(), parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("technicianProfileScreen"));
    const auto field = [](const QString& label, FormTextField::Validator validator, bool obscured = false) {
        return new FormTextField({.label = label, .hint = label, .obscured = obscured, .validator = std::move(validator)});
    };
    // An empty validator leaves the field unchecked by this screen. Name and identity number can't
    // be edited, and the certificate number is limited only in length.
    m_name = field(QStringLiteral("Ad Soyad"), {});
    m_identity = field(QStringLiteral("TC Kimlik Numarası"), {});
    m_email = field(QStringLiteral("E-posta"), &TechnicianProfileScreen::validateEmail);
    m_phone = field(QStringLiteral("Telefon"), &TechnicianProfileScreen::validatePhone);
    m_certificate = field(QStringLiteral("Yeterlilik Belgesi Numarası"), {});
    m_email->setMaxLength(TextLimits::email);
    m_phone->setMaxLength(TextLimits::phoneText);
    m_certificate->setMaxLength(TextLimits::certificateNumber);
    // These two are shown for information; writeProfile never copies them back into the record, so
    // making them editable here would not save them.
    for (FormTextField* f : {m_name, m_identity}) {
        f->lineEdit()->setReadOnly(true);
        f->lineEdit()->setStyleSheet(QStringLiteral("QLineEdit { background: #EEEEEE; color: #757575; }"));
    }
    m_current = field(QStringLiteral("Mevcut Şifre"), &TechnicianProfileScreen::validatePassword, true);
    m_new = field(QStringLiteral("Yeni Şifre"), &TechnicianProfileScreen::validatePassword, true);
    // The new password is read when the check runs, not when the field is made, so the comparison
    // uses what is typed at that moment.
    m_repeat = field(QStringLiteral("Yeni Şifre Tekrar"),
                     [this](const QString& text) { return validateConfirmPassword(text, m_new->text()); }, true);
    m_name->setObjectName(QStringLiteral("profileNameField"));
    m_identity->setObjectName(QStringLiteral("profileIdentityField"));
    m_email->setObjectName(QStringLiteral("profileEmailField"));
    m_phone->setObjectName(QStringLiteral("profilePhoneField"));
    m_certificate->setObjectName(QStringLiteral("profileCertificateField"));
    m_current->setObjectName(QStringLiteral("currentPasswordField"));
    m_new->setObjectName(QStringLiteral("newPasswordField"));
    m_repeat->setObjectName(QStringLiteral("repeatPasswordField"));
    initControllers();

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("technicianProfilePage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(TPP::pageBackground(QStringLiteral("technicianProfilePage")));
    m_stack = new QStackedLayout(page);
    m_progress = TPP::centredProgress(QStringLiteral("profileProgress"));
    auto* viewHost = new QWidget;
    m_viewColumn = Box::column(viewHost, {0, 0, 0, 0});
    // The stack's order is the faces' indexes the redraw shows.
    for (QWidget* w : {m_progress, viewHost, buildProfileEditForm(), buildPasswordChangeForm()}) {
        // The progress goes into the stack bare and is later selected as a widget. The other three
        // are wrapped in scroll areas, so the stack doesn't know the widgets themselves and redraw
        // has to select them by index.
        if (w == m_progress) {
            m_stack->addWidget(w);
            continue;
        }
        QScrollArea* scroll = verticalScrollArea(w, this);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
        m_stack->addWidget(scroll);
    }
    auto* bar = new CustomAppBar({.title = QStringLiteral("Profilim")});
    auto* layout = Box::column(this, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(bar, page));
    // The first redraw finds no earlier view and builds one from whatever the providers already
    // hold, before any load has run.
    redraw();
}

TechnicianProfileScreen::~TechnicianProfileScreen() = default;

// Fills the form from data already in memory, so the fields have content before loadTechnicians
// answers.
void TechnicianProfileScreen::initControllers()
{
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    std::optional<Technician> t;
    if (user && m_deps.technicians)
        t = m_deps.technicians->getTechnicianById(user->id);
    // With nobody signed in a default User stands in, so the fallbacks below need no check of
    // their own.
    const User u = user.value_or(User{});
    m_name->setText(profileFirst(t ? t->name : QString(), u.name));
    m_phone->setText(profileFirst(t ? t->phone : QString(), u.phone));
    m_email->setText(profileFirst(t ? t->email : QString(), u.email));
    m_certificate->setText(profileFirst(t ? t->certificateNumber : QString(), u.certificateNumber));
    m_identity->setText(profileFirst(t ? t->identifyNumber : QString(), u.identityNumber));
}

// The load starts only once the page is on screen. The callback is empty because loadTechnicians
// puts its result on the page itself and catches a failed load.
void TechnicianProfileScreen::onFirstFrame() { QCoro::connect(loadTechnicians(), this, [] {}); }

OwnedTask<void> TechnicianProfileScreen::loadTechnicians()
{
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    // Without a session or a provider there is no record to look for, and the page keeps what it
    // already shows.
    if (!user || !m_deps.technicians)
        co_return;
    // Taken before the wait: the page can be closed while the load runs, and its fields must not
    // be touched after that.
    QPointer<TechnicianProfileScreen> self(this);
    try {
        co_await m_deps.technicians->loadTechnicians(true);
        if (!self)
            co_return;
        // The account's id is also the key of the technician record. If no record has it, the
        // texts set by initControllers stay.
        for (const Technician& t : m_deps.technicians->technicians())
            if (t.id == user->id) {
                m_name->setText(t.name);
                m_phone->setText(t.phone);
                m_email->setText(t.email);
                m_certificate->setText(t.certificateNumber);
                m_identity->setText(t.identifyNumber);
                // The fields belong to the forms; the view is made of plain labels, so it has to
                // be rebuilt to show the loaded record.
                redraw();
                break;
            }
    } catch (...) {
        // A failed load is only logged, since the page can still show the values it had.
        Logger::error(QStringLiteral("Teknisyen verileri yüklenirken hata oluştu"), std::current_exception());
    }
}

// ---------------------------------------------------------------- validators

QString TechnicianProfileScreen::validateEmail(const QString& value)
{
    static const QRegularExpression pattern(QStringLiteral("^[\\w\\-\\.]+@([\\w\\-]+\\.)+[\\w\\-]{2,4}$"));
    return profileCheck(value, pattern, QStringLiteral("E-posta adresi gerekli"),
                        QStringLiteral("Geçerli bir e-posta adresi girin"));
}

QString TechnicianProfileScreen::validatePhone(const QString& value)
{
    // Exactly eleven digits starting with 05, with no blanks: "05000000000" passes, "0500 000 00
    // 00" is refused.
    static const QRegularExpression pattern(QStringLiteral("^05[0-9]{9}$"));
    return profileCheck(value, pattern, QStringLiteral("Telefon numarası gerekli"),
                        QStringLiteral("Geçerli bir telefon numarası girin (05XXXXXXXXX)"));
}

QString TechnicianProfileScreen::validatePassword(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("Şifre gerekli");
    // The shortest accepted password has six characters: five give the message, six pass. The same
    // check serves the current and the new password.
    if (value.size() < 6)
        return QStringLiteral("Şifre en az 6 karakter olmalı");
    return QString();
}

QString TechnicianProfileScreen::validateConfirmPassword(const QString& value, const QString& newPassword)
{
    // An empty repeat gets its own message before the comparison. The length isn't checked here,
    // because the new password's own field does that and the two must be equal.
    if (value.isEmpty())
        return QStringLiteral("Şifre tekrarı gerekli");
    if (value != newPassword)
        return QStringLiteral("Şifreler eşleşmiyor");
    return QString();
}

// ------------------------------------------------------------------- writes

OwnedTask<void> TechnicianProfileScreen::saveProfile()
{
    // Only the two fields with validators are listed. The write is passed as a function so that it
    // starts after validation has succeeded, not while the arguments are being built.
    return writeFace({m_email, m_phone}, [this] { return writeProfile(); },
                     {.done = QStringLiteral("Profil başarıyla güncellendi"),
                      .logLine = QStringLiteral("TechnicianProfileScreen - Error updating profile"),
                      .failure = QStringLiteral("Profil güncellenirken hata oluştu: ")});
}

OwnedTask<void> TechnicianProfileScreen::changePassword()
{
    // The three texts are checked here before anything is sent; whether the current password is
    // right is decided by the backend in writePassword.
    return writeFace({m_current, m_new, m_repeat}, [this] { return writePassword(); },
                     {.done = QStringLiteral("Şifre başarıyla değiştirildi"),
                      .logLine = QStringLiteral("TechnicianProfileScreen - Error changing password"),
                      .failure = QStringLiteral("Şifre değiştirilirken hata oluştu: ")});
}

// The parameters are taken by value because a coroutine keeps its own copies across a wait.
// References would point at the callers' temporaries, which are gone by the time the write
// finishes.
OwnedTask<void> TechnicianProfileScreen::writeFace(QList<FormTextField*> fields, std::function<OwnedTask<void>()> write,
                                                   WriteTexts texts)
{
    bool valid = true;
    // validate() stands before && so it runs for each field even after one has failed. With a bad
    // e-mail and a bad phone both messages appear; the other way round the second field would be
    // skipped.
    for (FormTextField* f : fields)
        valid = f->validate() && valid;
    // Leaving before the busy flag is set means there is nothing to undo, and the form stays as it
    // was.
    if (!valid)
        co_return;
    QPointer<TechnicianProfileScreen> self(this);
    // While this is set redraw shows the progress in place of the form, so the ok button can't be
    // pressed a second time during the write.
    m_busy = true;
    redraw();
    try {
        // A write also returns normally when it finds the screen closed, so the check after it has
        // to come before the success message.
        co_await write();
        if (!self)
            co_return;
        SnackBar::success(this, texts.done, 4000);
        // Only success goes back to the view. After a failure the face is unchanged, and the form
        // returns with what was typed.
        m_face = Face::view;
    } catch (...) {
        // The log line is written even if the screen is gone, as it uses only the coroutine's own
        // copy of the texts; the message on the page needs the screen.
        Logger::error(texts.logLine, std::current_exception());
        if (self)
            showError(texts.failure + TPP::failureText(std::current_exception()));
    }
    if (!self)
        co_return;
    // The flag is cleared before the redraw, which would otherwise choose the progress again.
    m_busy = false;
    redraw();
}

// Reports each problem by throwing. writeFace catches it, shows the text behind its failure prefix
// and leaves the edit form open.
OwnedTask<void> TechnicianProfileScreen::writeProfile()
{
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    if (!user)
        throw AppException(QStringLiteral("Kullanıcı bilgisi bulunamadı"));
    // This is a local copy of the record. Working on the whole record keeps the values the form
    // doesn't change, such as the name.
    std::optional<Technician> t = m_deps.technicians ? m_deps.technicians->getTechnicianById(user->id) : std::nullopt;
    if (!t)
        throw AppException(QStringLiteral("Teknisyen bulunamadı"));
    // his phone is what he signs in and resets his password with: it changes
    // on the account first, with his current password as proof
    const QString phone = m_phone->text();
    // The lambda takes its text by value because remove() changes the string in place.
    const auto digits = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("[^0-9]"))); };
    // Only the digits are compared, so a change of spacing is not a new number: a saved "0500 000
    // 00 00" against a typed "05000000000" asks for no password, and the record simply takes the
    // new spelling.
    if (digits(phone) != digits(t->phone)) {
        QPointer<TechnicianProfileScreen> self(this);
        const std::optional<QString> password = co_await PasswordPrompt::ask(
            this, QStringLiteral("Telefon numaranız girişte ve şifre sıfırlamada kullanılır. Değiştirmek için "
                                 "mevcut şifrenizi girin."));
        if (!self)
            co_return;
        // No password from the prompt ends the save as a failure. Nothing has been written by
        // then, so the e-mail and certificate number are not saved either.
        if (!password)
            throw AppException(QStringLiteral("Telefon numarası için mevcut şifre girilmedi"));
        if (!m_deps.authService)
            throw AppException(QStringLiteral("Kimlik doğrulama hizmeti yok"));
        // If this throws, the lines below are skipped and the technician record keeps the old
        // number, in step with the account.
        co_await m_deps.authService->changePhone(phone, *password);
        if (!self)
            co_return;
    }
    // The changes reach the provider only with updateTechnician; until then they exist in the
    // local copy alone.
    t->phone = phone;
    t->email = m_email->text();
    t->certificateNumber = m_certificate->text();
    co_await m_deps.technicians->updateTechnician(*t);
}

// The new password goes to the holder as the first argument and the current one as the second;
// both are strings, so a swap would still compile.
OwnedTask<void> TechnicianProfileScreen::writePassword()
{
    // Besides guarding the fields, this decides the failure text: the holder's message is read
    // only while the screen, and with it m_deps, still exists.
    QPointer<TechnicianProfileScreen> self(this);
    if (!m_deps.auth || !m_deps.auth->currentUser())
        throw AppException(QStringLiteral("Oturum açmış kullanıcı bulunamadı"));
    // Through the holder, so a remembered sign-in keeps working with the new
    // password; the backend checks the current one with the change and says
    // why it refused (a wrong one, too many tries, no answer).
    if (!co_await m_deps.auth->changePassword(m_new->text(), m_current->text()))
        throw AppException(self ? m_deps.auth->errorMessage().value_or(QStringLiteral("Şifre değiştirilemedi")) : QString());
    if (!self)
        co_return;
    // Cleared only after a successful change, so a refused attempt can be corrected without typing
    // all three again.
    for (FormTextField* f : {m_current, m_new, m_repeat})
        f->clear();
}

// Switching faces goes through redraw, so during a write the new face is remembered but the
// progress stays on top.
void TechnicianProfileScreen::setFace(Face face)
{
    m_face = face;
    redraw();
}

// -------------------------------------------------------------------- views

void TechnicianProfileScreen::redraw()
{
    // Busy wins over any chosen face, and the face is kept for when the write ends.
    if (m_busy) {
        m_stack->setCurrentWidget(m_progress);
        return;
    }
    // The indexes follow the order of the constructor's loop: 0 progress, 1 view, 2 edit form, 3
    // password form. Reordering that list means changing the numbers here.
    if (m_face == Face::password) {
        m_stack->setCurrentIndex(3);
        return;
    }
    if (m_face == Face::edit) {
        m_stack->setCurrentIndex(2);
        return;
    }
    // The view is thrown away and rebuilt each time it is shown, which is how saved values reach
    // its labels. The forms are built once and keep their fields.
    if (m_view) {
        m_viewColumn->removeWidget(m_view);
        m_view->deleteLater();
    }
    m_view = buildProfileView();
    m_viewColumn->addWidget(m_view);
    m_stack->setCurrentIndex(1);
}

// Tells two misses apart: an empty text when no view has been built, and "<no name>" when the view
// has no label of that name. It expects the label's name, such as "profilePhoneValue", not the
// row's.
QString TechnicianProfileScreen::shownText(const QString& objectName) const
{
    if (!m_view)
        return {};
    auto* label = m_view->findChild<QLabel*>(objectName);
    return label ? label->text() : QStringLiteral("<no %1>").arg(objectName);
}

QWidget* TechnicianProfileScreen::buildProfileView()
{
    const std::optional<User> user = m_deps.auth ? m_deps.auth->currentUser() : std::nullopt;
    std::optional<Technician> t;
    // Without a matching record t stays empty, and the texts below fall back to the account or to
    // a placeholder.
    if (user && m_deps.technicians)
        for (const Technician& each : m_deps.technicians->technicians())
            if (each.id == user->id)
                t = each;
    auto* content = new QWidget;
    auto* column = Box::column(content, {16, 16, 16, 16}, 12);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("profileHeaderCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#profileHeaderCard { background: white; border-radius: 16px; border: 1px solid #E6E6E6; }"));
    auto* cardColumn = Box::column(card, {0, 0, 0, 8});
    auto* band = new QFrame;
    band->setObjectName(QStringLiteral("profileBand"));
    band->setAttribute(Qt::WA_StyledBackground);
    // The band repeats the card's 16 px radius on its top corners; square ones would stick out
    // over the card's rounding.
    band->setStyleSheet(QStringLiteral("#profileBand { border-top-left-radius: 16px; border-top-right-radius: 16px; "
                                       "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 #C2185B); }")
                            .arg(AppColors::primary.name()));
    auto* bandColumn = Box::column(band, {16, 20, 16, 16}, 8);
    // At 80 the avatar has a radius of 40 and a 32 px letter. With nobody signed in the empty name
    // gives a "T".
    QLabel* avatar = TPP::letterAvatar(user ? user->name : QString(), 80, Qt::white, AppColors::primary);
    // Replaces the common name letterAvatar sets. Its style selects by QLabel and not by name, so
    // the look is kept.
    avatar->setObjectName(QStringLiteral("profileAvatar"));
    bandColumn->addWidget(avatar, 0, Qt::AlignHCenter);
    QLabel* name = AppTypography::titleLarge().withWeight(700).withColor(Qt::white)
                       .label(user ? user->name : QStringLiteral("İsimsiz Teknisyen"));
    name->setObjectName(QStringLiteral("profileName"));
    name->setAlignment(Qt::AlignCenter);
    bandColumn->addWidget(name);
    auto* badge = new QLabel(QStringLiteral("Teknisyen"));
    badge->setObjectName(QStringLiteral("profileBadge"));
    badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,0.2); color: white; border-radius: 10px; "
                                        "padding: 3px 12px; font-weight: 600; }"));
    bandColumn->addWidget(badge, 0, Qt::AlignHCenter);
    cardColumn->addWidget(band);
    const QString email = user && !user->email.isEmpty() ? user->email : QStringLiteral("E-posta yok");
    // the record as saved first, as the form shows it: a phone changed here is at once the shown one
    const QString savedPhone = profileFirst(t ? t->phone : QString(), user ? user->phone : QString());
    // Three steps in all: the record's phone, then the account's, then the placeholder when both
    // are empty.
    const QString phone = savedPhone.isEmpty() ? QStringLiteral("Telefon yok") : savedPhone;
    // a long sign-in address wraps on the phone instead of widening the page
    cardColumn->addWidget(profileRow(QStringLiteral("profileEmail"), QStringLiteral("email"), QStringLiteral("E-posta"),
                                     DisplayUtils::breakable(email)));
    cardColumn->addWidget(profileRow(QStringLiteral("profilePhone"), QStringLiteral("phone"), QStringLiteral("Telefon"), phone));
    column->addWidget(card);

    // The documents follow the same order, record before account, and an empty result gets its
    // placeholder in the row below.
    const QString identity = profileFirst(t ? t->identifyNumber : QString(),
                                          user ? user->identityNumber : QString());
    const QString certificate = profileFirst(t ? t->certificateNumber : QString(),
                                             user ? user->certificateNumber : QString());
    column->addWidget(profileHeading(QStringLiteral("Belge Bilgileri")));
    // Null until whiteCard sets it, so rows can be added only after that call.
    QVBoxLayout* docs = nullptr;
    QFrame* docCard = TPP::whiteCard(QStringLiteral("profileDocuments"), docs, 4);
    docs->addWidget(profileRow(QStringLiteral("profileIdentity"), QStringLiteral("badge"), QStringLiteral("TC Kimlik Numarası"),
                               identity.isEmpty() ? QStringLiteral("TC Kimlik numarası girilmemiş") : identity));
    docs->addWidget(profileRow(QStringLiteral("profileCertificate"), QStringLiteral("verified"),
                               QStringLiteral("Yeterlilik Belgesi Numarası"),
                               certificate.isEmpty() ? QStringLiteral("Belge numarası girilmemiş") : certificate));
    column->addWidget(docCard);

    column->addWidget(profileHeading(QStringLiteral("Hesap Ayarları")));
    QVBoxLayout* actions = nullptr;
    QFrame* actionCard = TPP::whiteCard(QStringLiteral("profileActions"), actions, 4);
    QWidget* edit = profileRow(QStringLiteral("editProfileAction"), QStringLiteral("edit"),
                               QStringLiteral("Profil Bilgilerini Güncelle"),
                               QStringLiteral("Telefon, e-posta ve belge numaranızı düzenleyin"), true);
    QWidget* password = profileRow(QStringLiteral("changePasswordAction"), QStringLiteral("lock"),
                                   QStringLiteral("Şifre Değiştir"), QStringLiteral("Hesap şifrenizi güncelleyin"), true);
    // The casts hold because both rows were made with chevron set to true, which makes them
    // ClickableFrames. The rows go with each rebuilt view, and their connections go with them.
    connect(static_cast<ClickableFrame*>(edit), &ClickableFrame::clicked, this, [this] { setFace(Face::edit); });
    connect(static_cast<ClickableFrame*>(password), &ClickableFrame::clicked, this, [this] { setFace(Face::password); });
    actions->addWidget(edit);
    actions->addWidget(password);
    column->addWidget(actionCard);
    column->addStretch(1);
    return content;
}

// Called once, from the constructor. The form takes over the field widgets, so building it again
// would move them out of the first card.
QWidget* TechnicianProfileScreen::buildProfileEditForm()
{
    return TPP::formCard(QStringLiteral("profileEdit"), QStringLiteral("Profil Bilgileri"),
                         {m_name, m_identity, m_email, m_phone, m_certificate}, QStringLiteral("Kaydet"),
                         [this] { setFace(Face::view); },
                         [this] { QCoro::connect(saveProfile(), this, [] {}); });
}

// The card's name is also the prefix of its buttons, which become "passwordCancel" and
// "passwordOk".
QWidget* TechnicianProfileScreen::buildPasswordChangeForm()
{
    return TPP::formCard(QStringLiteral("password"), QStringLiteral("Şifre Değiştir"), {m_current, m_new, m_repeat},
                         QStringLiteral("Değiştir"), [this] { setFace(Face::view); },
                         [this] { QCoro::connect(changePassword(), this, [] {}); });
}

// ------------------------------------------------------------ announcements

TechnicianAnnouncementScreen::TechnicianAnnouncementScreen(const QString& title, const QString& icon, QWidget* parent)
    : Screen(ScreenContext::page(), parent)
{
    // The page depends only on the title and icon it is given; it loads nothing and has no actions
    // of its own.
    setObjectName(QStringLiteral("technicianAnnouncementScreen"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("technicianAnnouncementPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(TPP::pageBackground(QStringLiteral("technicianAnnouncementPage")));
    auto* column = new QVBoxLayout(page);
    // This stretch and the equal one after the text share the spare height, which keeps the block
    // in the vertical middle.
    column->addStretch(1);
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("announcementIcon"));
    // A copy of the brand colour, so halving the alpha doesn't change the shared one.
    QColor faded = AppColors::primary;
    faded.setAlphaF(0.5);
    picture->setPixmap(AppIcons::pixmap(icon, faded, 96));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    QLabel* heading = AppTypography::headlineSmall().withWeight(700).label(title);
    heading->setObjectName(QStringLiteral("announcementTitle"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel* text = AppTypography::bodyLarge().withColor(AppColors::textSecondary)
                       .label(QStringLiteral("Bu özellik gelecek güncellemede aktif edilecektir."));
    text->setObjectName(QStringLiteral("announcementText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    auto* layout = Box::column(this, {0, 0, 0, 0});
    // The same title stands in the bar and as the heading above the text.
    layout->addWidget(new PageScaffold(new CustomAppBar({.title = title}), page));
}
