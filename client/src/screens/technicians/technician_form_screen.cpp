/*
 * Shows the form that creates or edits a technician, checks identity number, phone and email with
 * the backend while the user types, and saves the record. An edit clears the field's check and may
 * start its timer; the timer runs a coroutine that asks the backend and stores the answer through
 * setCheck, which ends in refresh. Each check has a ticket that changes with its state, so a late
 * answer to an older text is dropped. canSave combines these checks with the plain rules to enable
 * the save button, and saveTechnician tests both again before it sends. On desktop the typed
 * values also travel through the view state and are put back at the first frame.
 */
#include "screens/technicians/technician_form_screen.h"

#include "components/app_dialog.h"
#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/form_field.h"
#include "components/form_page.h"
#include "components/question_dialog.h"
#include "layouts/snack_bar.h"
#include "components/toggle_switch.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "navigation/state_reader.h"
#include "providers/route_provider.h"
#include "providers/technician_provider.h"
#include "screens/customers/customer_form_support.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/interfaces/i_user_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"
#include "utils/app_exception.h"
#include "utils/logger.h"
#include "utils/validators.h"
#include "components/app_bars.h"
#include "utils/text_limits.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// QChar::isDigit also accepts the digits of other scripts, so the limit of 128 keeps ASCII digits
// alone. Spaces, brackets and signs drop out: "(05) 3-2" becomes "0532".
QString technicianFormDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
    return digits;
}

// Calling start() on a running QTimer starts its interval again, so a burst of keystrokes ends in
// one timeout, 500 ms after the last of them. The parent owns the timer.
QTimer* technicianFormTimer(QObject* parent)
{
    auto* t = new QTimer(parent);
    t->setSingleShot(true);
    t->setInterval(500);
    return t;
}

} // namespace

// build() has to come first, because fillFrom and refresh use the widgets it makes. A new form
// starts with "05" in the phone field and no check done, so its save button begins disabled.
TechnicianFormScreen::TechnicianFormScreen(TechnicianScreenDeps deps, std::optional<Technician> technician,
                                           const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
    , m_deps(std::move(deps))
    , m_technician(std::move(technician))
{
    setObjectName(QStringLiteral("technicianFormScreen"));
    build();
    if (m_technician)
        fillFrom(*m_technician);
    else
        m_phone->setText(QStringLiteral("05"));
    refresh();
}

bool TechnicianFormScreen::matchesEmailPattern(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[\\w\\-.]+@([\\w\\-]+\\.)+[\\w\\-]{2,4}$"),
                                            QRegularExpression::NoPatternOption);
    // \w of the pattern is ASCII only here: letters and digits beyond it fail.
    for (const QChar c : text)
        if (c.unicode() > 127)
            return false;
    return pattern.match(text).hasMatch();
}

// Writes the done flags directly instead of through setCheck, so no ticket changes and nothing is
// redrawn; the constructor calls refresh afterwards. An empty stored value is left as not done: a
// record without a phone cannot be saved until one has been typed and checked.
void TechnicianFormScreen::fillFrom(const Technician& t)
{
    m_name->setText(t.name);
    m_email->setText(t.email);
    m_certificate->setText(t.certificateNumber);
    m_identity->setText(t.identifyNumber);
    m_phone->setText(t.phone);
    m_isActive = t.isActive;
    m_active->setChecked(t.isActive);
    // Stored values need no new check.
    checked(Field::identity).check.done = !t.identifyNumber.isEmpty();
    checked(Field::phone).check.done = !t.phone.isEmpty();
    checked(Field::email).check.done = !t.email.isEmpty();
}

// ------------------------------------------------------------------- layout

void TechnicianFormScreen::build()
{
    // The layout is chosen once, here. m_cancel is made in the desktop branch alone, which is why
    // refresh tests it for null.
    const bool desktop = isDesktop();
    // The rules passed in ignore their text argument and call the error methods below, which read
    // the field and, for the checked ones, the last backend answer too. One validator thus reports
    // both kinds of error.
    const auto field = [](const QString& label, const QString& hint, FormTextField::Validator rule,
                          Qt::InputMethodHints hints = Qt::ImhNone) {
        return new FormTextField({.label = label, .hint = hint, .validator = std::move(rule), .inputHints = hints});
    };
    m_name = field(desktop ? QStringLiteral("Ad Soyad *") : QStringLiteral("Ad Soyad"),
                   desktop ? QStringLiteral("Ad ve soyadını girin") : QString(), [this](const QString&) { return nameError(); });
    m_identity = field(identityOptional() ? QStringLiteral("TC Kimlik Numarası") : QStringLiteral("TC Kimlik Numarası *"),
                       desktop ? QStringLiteral("11 haneli TC kimlik numarası") : QString(),
                       [this](const QString&) { return identityError(); }, Qt::ImhDigitsOnly);
    m_phone = field(QStringLiteral("Telefon *"), QStringLiteral("05XXXXXXXXX"), [this](const QString&) { return phoneError(); },
                    Qt::ImhDialableCharactersOnly);
    m_email = field(QStringLiteral("E-posta *"), desktop ? QStringLiteral("ornek@firma.com") : QString(),
                    [this](const QString&) { return emailError(); }, Qt::ImhEmailCharactersOnly);
    // The certificate number is optional: it gets an empty rule, and neither validateAll nor
    // canSave looks at it.
    m_certificate = field(QStringLiteral("Yeterlilik Belgesi Numarası"), desktop ? QStringLiteral("Belge numarasını girin") : QString(),
                          {});
    // The keys are the saved state's and the fields' object names.
    m_texts.add(QStringLiteral("name"), m_name);
    m_texts.add(QStringLiteral("identifyNumber"), m_identity);
    m_texts.add(QStringLiteral("phone"), m_phone);
    m_texts.add(QStringLiteral("email"), m_email);
    m_texts.add(QStringLiteral("certificateNumber"), m_certificate);
    m_name->setMaxLength(TextLimits::personName);
    m_identity->setMaxLength(TextLimits::identityNumber);
    m_phone->setMaxLength(TextLimits::phone);
    m_email->setMaxLength(TextLimits::email);
    m_certificate->setMaxLength(TextLimits::certificateNumber);
    // check() and checked() use the numeric value of Field as an index into this array, so the
    // order here must follow the enum. A swapped pair would put one field's answers on another
    // field.
    m_checked = {CheckedField{.field = m_identity}, CheckedField{.field = m_phone}, CheckedField{.field = m_email}};
    for (CheckedField& c : m_checked) {
        c.icon = new CheckStatusIcon(c.field, this);
        c.timer = technicianFormTimer(this);
    }

    connect(m_name->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // Words capitalised as they are typed.
        QString out = text;
        // A letter is raised at the start and after a space, by Turkish rules, where a dotted i
        // becomes İ: "ali inan" turns into "Ali İnan". Taking a single character back keeps the
        // length unchanged, so the cursor position read below still fits.
        for (int i = 0; i < out.size(); ++i)
            if (out[i].isLetter() && (i == 0 || out[i - 1].isSpace()))
                out[i] = QLocale(QLocale::Turkish).toUpper(QString(out[i])).at(0);
        // setText moves the cursor to the end and clears the undo history, so it is called only
        // for a real change and the cursor is put back. It does not emit textEdited, so this
        // handler is not entered again.
        if (out != text) {
            const int cursor = m_name->lineEdit()->cursorPosition();
            m_name->lineEdit()->setText(out);
            m_name->lineEdit()->setCursorPosition(cursor);
        }
        refresh();
    });
    connect(m_identity->lineEdit(), &QLineEdit::textEdited, this, &TechnicianFormScreen::onIdentityEdited);
    connect(m_phone->lineEdit(), &QLineEdit::textEdited, this, &TechnicianFormScreen::onPhoneEdited);
    connect(m_email->lineEdit(), &QLineEdit::textEdited, this, &TechnicianFormScreen::onEmailEdited);
    connect(m_certificate->lineEdit(), &QLineEdit::textEdited, this, [this] { refresh(); });
    // The text is read when the timer fires, not when it was started. With fewer than 11 digits
    // nothing is asked, and the check stays not done, which keeps saving disabled.
    connect(checked(Field::identity).timer, &QTimer::timeout, this, [this] {
        if (m_identity->text().size() == 11 && !hasLeft())
            QCoro::connect(validateIdentityUnique(m_identity->text()), this, [] {});
    });
    // No length test is needed here, since validatePhoneUnique returns without a request for a
    // number that is not complete.
    connect(checked(Field::phone).timer, &QTimer::timeout, this, [this] {
        if (!hasLeft())
            QCoro::connect(validatePhoneUnique(m_phone->text()), this, [] {});
    });
    // Asks only when the field still holds the text noted with the last start of the timer.
    // Whoever starts this timer must therefore set m_emailAsked first, as onEmailEdited and
    // restoreState do.
    connect(checked(Field::email).timer, &QTimer::timeout, this, [this] {
        if (!hasLeft() && m_email->text() == m_emailAsked && !m_emailAsked.isEmpty())
            QCoro::connect(validateEmailUnique(m_emailAsked), this, [] {});
    });


    m_active = new ToggleSwitch;
    m_active->setObjectName(QStringLiteral("activeSwitch"));
    // Set before toggled is connected: the handler calls refresh, which uses m_save, and that
    // button is made further down.
    m_active->setChecked(true);
    m_activeText = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(QString());
    connect(m_active, &ToggleSwitch::toggled, this, [this](bool on) {
        m_isActive = on;
        refresh();
    });
    QWidget* statusBox = new QFrame;
    statusBox->setObjectName(QStringLiteral("statusBox"));
    auto* statusLine = new QHBoxLayout(statusBox);
    auto* statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(2);
    if (desktop)
        statusTexts->addWidget(AppTypography::labelMedium().withColor(AppColors::textSecondary).label(QStringLiteral("Durum")));
    statusTexts->addWidget(AppTypography::titleSmall().withColor(AppColors::textPrimary).label(QStringLiteral("Aktif")));
    statusTexts->addWidget(m_activeText);
    statusLine->addLayout(statusTexts, 1);
    statusLine->addWidget(m_active, 0, Qt::AlignVCenter);
    if (desktop)
        statusBox->setStyleSheet(QStringLiteral("#statusBox { border: 1px solid #E0E0E0; border-radius: 8px; }"));

    m_save = new BusyButton(QStringLiteral("Kaydet"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    startsRequest(m_save, [this] { return saveTechnician(); });

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("technicianFormContent"));
    auto* column = new QVBoxLayout(content);
    // Made for both layouts because formPage takes its text below; only the desktop card shows the
    // label itself.
    QLabel* title = AppTypography::titleLarge().withColor(AppColors::primary).label(
        isEditing() ? QStringLiteral("Teknisyen Düzenle") : QStringLiteral("Yeni Teknisyen"));
    if (desktop) {
        column->setContentsMargins(24, 24, 24, 24);
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("technicianFormCard"));
        card->setStyleSheet(QStringLiteral("#technicianFormCard { background: white; border-radius: 12px; border: 1px solid #E0E0E0; }"));
        auto* inner = Box::column(card, {24, 20, 24, 20}, 16);
        auto* head = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("engineering"), AppColors::primary, 28));
        head->addWidget(icon);
        head->addWidget(title, 1);
        inner->addLayout(head);
        auto* line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        inner->addWidget(line);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(20);
        grid->setVerticalSpacing(14);
        grid->addWidget(m_name, 0, 0);
        grid->addWidget(m_identity, 0, 1);
        grid->addWidget(m_phone, 1, 0);
        grid->addWidget(m_email, 1, 1);
        grid->addWidget(m_certificate, 2, 0);
        grid->addWidget(statusBox, 2, 1, Qt::AlignBottom);
        // Equal stretch factors let both columns grow alike when the card gets wider.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        inner->addLayout(grid);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        m_cancel = new QPushButton(QStringLiteral("İptal"));
        m_cancel->setObjectName(QStringLiteral("cancelButton"));
        m_cancel->setStyleSheet(QStringLiteral("QPushButton#cancelButton { background: white; color: %1; border: 1px solid %1; }")
                                    .arg(AppColors::primary.name()));
        connect(m_cancel, &QPushButton::clicked, this, &TechnicianFormScreen::cancel);
        buttons->addWidget(m_cancel);
        buttons->addWidget(m_save);
        inner->addLayout(buttons);
        column->addWidget(card);
        column->addStretch(1);
    } else {
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_identity), static_cast<QWidget*>(m_phone),
                           static_cast<QWidget*>(m_email), static_cast<QWidget*>(m_certificate), statusBox})
            column->addWidget(w);
        column->addSpacing(8);
        column->addWidget(m_save);
        column->addStretch(1);
    }
    // A new record is created without a value from the switch, so the box is shown only when an
    // existing one is edited.
    statusBox->setVisible(isEditing());
    m_scroll = formPage(this, content, title->text());
    m_scroll->setObjectName(QStringLiteral("technicianFormScroll"));
    // the small screen's app bar holds the title
    if (!desktop)
        title->hide();
}

// ----------------------------------------------------------------- typing

void TechnicianFormScreen::onIdentityEdited(const QString& text)
{
    // Typed or pasted text is reduced to at most 11 digits, so "123 45a" becomes "12345". Writing
    // the result back does not emit textEdited and so cannot loop.
    QString digits = technicianFormDigits(text);
    if (digits.size() > 11)
        digits = digits.left(11);
    if (digits != text)
        m_identity->lineEdit()->setText(digits);
    // A changed value is not checked until its own check has answered.
    setCheck(Field::identity, false, false, std::nullopt);
    // Starts again with each edit, whatever the length; the timeout handler decides whether the
    // number is long enough to ask about.
    checked(Field::identity).timer->start();
}

void TechnicianFormScreen::onPhoneEdited(const QString& text)
{
    // Cleans the text the same way as the identity number, then adds a leading zero where one is
    // missing.
    QString digits = technicianFormDigits(text);
    if (digits.size() > 11)
        digits = digits.left(11);
    const QString typed = digits;
    // A first "5" becomes "05" at once. The limit of 10 digits leaves room for the zero, so the
    // result never exceeds 11; an 11-digit text that starts with 5 stays as it is and phoneError
    // reports its start.
    if (digits.startsWith(QLatin1Char('5')) && digits.size() <= 10)
        digits.prepend(QLatin1Char('0'));
    if (digits != text)
        m_phone->lineEdit()->setText(digits);
    setCheck(Field::phone, false, false, std::nullopt);
    // Stopped explicitly because the timer is not started again for each text. Without this, a
    // timer left from a complete number would still fire after a digit had been deleted.
    checked(Field::phone).timer->stop();
    // Has to follow setCheck: phoneError would otherwise still return the backend error that
    // belonged to the previous number.
    validateAll();
    if (typed.size() == 11 && typed.startsWith(QLatin1String("05")))
        checked(Field::phone).timer->start();
}

void TechnicianFormScreen::onEmailEdited(const QString& text)
{
    // Started for malformed addresses too, since validateEmailUnique turns those away without a
    // request. The noted text lets the timeout see whether the field still holds what was typed
    // last.
    setCheck(Field::email, false, false, std::nullopt);
    m_emailAsked = text;
    checked(Field::email).timer->start();
}

// ------------------------------------------------------------------- rules

QString TechnicianFormScreen::nameError() const
{
    // An empty string means no error, here and in the three rule methods that follow.
    return m_name->text().isEmpty() ? QStringLiteral("Lütfen ad soyad girin") : QString();
}

QString TechnicianFormScreen::identityError() const
{
    // The first broken rule decides the message, and the backend answer comes last because it only
    // has meaning for a well-formed number. "123" gives the length message and is not tested for
    // validity. An empty field passes only where the identity number is optional.
    const QString v = m_identity->text();
    if (v.isEmpty())
        return identityOptional() ? QString() : QStringLiteral("TC Kimlik Numarası gerekli");
    if (v.size() != 11)
        return QStringLiteral("TC Kimlik Numarası 11 haneli olmalıdır");
    if (!Validators::isValidTCIdentityNumber(v))
        return QStringLiteral("Geçerli bir TC Kimlik Numarası girin");
    return check(Field::identity).error.value_or(QString());
}

QString TechnicianFormScreen::phoneError() const
{
    const QString v = m_phone->text();
    if (v.isEmpty())
        return QStringLiteral("Telefon numarası gerekli");
    // Counts digits, not characters, so spaces in a stored number do no harm. "0532" reports 4
    // digits; the start is judged only once the length is right, so a lone "7" is reported as too
    // short first.
    const QString digits = technicianFormDigits(v);
    if (digits.size() < 11)
        return QStringLiteral("Telefon numarası 11 haneli olmalıdır (şu an: %1 hane)").arg(digits.size());
    if (digits.size() > 11)
        return QStringLiteral("Telefon numarası 11 haneden fazla olamaz");
    if (!digits.startsWith(QLatin1String("05")))
        return QStringLiteral("Telefon numarası 05 ile başlamalıdır");
    return check(Field::phone).error.value_or(QString());
}

QString TechnicianFormScreen::emailError() const
{
    const QString v = m_email->text();
    if (v.isEmpty())
        return QStringLiteral("E-posta adresi gerekli");
    // The pattern goes before the stored answer: a malformed address is never sent, so there is no
    // answer for it.
    if (!matchesEmailPattern(v))
        return QStringLiteral("Geçerli bir e-posta adresi girin");
    return check(Field::email).error.value_or(QString());
}

bool TechnicianFormScreen::canSave() const
{
    // The save button follows this alone. It returns false during a save, which keeps the button
    // off until m_saving is cleared.
    if (m_saving)
        return false;
    // a record saved without an identity number keeps none until one is typed
    const bool noIdentity = identityOptional() && m_identity->text().trimmed().isEmpty();
    // A field blocks saving while its check runs, when it ended in an error, and when it has not
    // been done. The identity field is left out only if it may be empty and is empty; once
    // something is typed there, its check counts like the others.
    for (const CheckedField& c : m_checked)
        if ((c.field != m_identity || !noIdentity) && (c.check.running || c.check.error || !c.check.done))
            return false;
    for (const FormTextField* f : {m_name, m_phone, m_email})
        if (f->text().trimmed().isEmpty())
            return false;
    // The form of the values is tested here as well, because fillFrom marks stored values as done
    // without looking at them. A stored phone of 10 digits would otherwise enable the button.
    const QString phone = technicianFormDigits(m_phone->text());
    return (noIdentity || technicianFormDigits(m_identity->text()).size() == 11) && phone.size() == 11 &&
           phone.startsWith(QLatin1String("05")) && matchesEmailPattern(m_email->text().trimmed());
}

// Runs the rules of the four fields that have one and tells whether they all passed.
bool TechnicianFormScreen::validateAll()
{
    bool ok = true;
    // validate() stands to the left of && so that it runs for each field. The other way round, the
    // first failure would skip the fields after it and leave their messages out of date.
    for (FormTextField* f : {m_name, m_identity, m_phone, m_email})
        ok = f->validate() && ok;
    return ok;
}

const TechnicianFormScreen::Check& TechnicianFormScreen::check(Field field) const
{
    return m_checked[std::size_t(field)].check;
}

TechnicianFormScreen::CheckedField& TechnicianFormScreen::checked(Field field)
{
    return m_checked[std::size_t(field)];
}

// Sets a check to a new state, shows its error on the field and redraws. Each call raises the
// ticket, also the one that marks a check as running, so a coroutine must read the ticket after
// that call. Say it reads 5 and the user edits the field: the edit makes it 6, and the reply that
// still holds 5 is ignored.
void TechnicianFormScreen::setCheck(Field field, bool running, bool done, std::optional<QString> error)
{
    CheckedField& checkedField = checked(field);
    Check& c = checkedField.check;
    ++c.ticket; // a reply on its way belongs to an older state
    c.running = running;
    c.done = done;
    c.error = std::move(error);
    // Reads c.error, since the parameter was moved from on the line above.
    checkedField.field->setErrorText(c.error.value_or(QString()));
    refresh();
}

// Brings icons, texts and enabled states in line with the members. It changes no check and no
// ticket, so it may be called at any time once build() is through.
void TechnicianFormScreen::refresh()
{
    // The order matters: a check that found a conflict has both done and error set, so testing
    // done first would show a taken value as free. Running comes first, as no answer is known yet.
    const auto iconFor = [](const Check& c) {
        return c.running ? CheckStatusIcon::Kind::running
               : c.error ? CheckStatusIcon::Kind::taken
               : c.done  ? CheckStatusIcon::Kind::free
                         : CheckStatusIcon::Kind::none;
    };
    for (const CheckedField& c : m_checked)
        c.icon->show(iconFor(c.check));
    m_activeText->setText(m_isActive ? QStringLiteral("Teknisyen aktif olarak çalışıyor")
                                     : QStringLiteral("Teknisyen pasif durumda"));
    // Locked during a save so that the form keeps showing the values that are being sent.
    for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_identity), static_cast<QWidget*>(m_phone),
                       static_cast<QWidget*>(m_email), static_cast<QWidget*>(m_certificate), static_cast<QWidget*>(m_active)})
        w->setEnabled(!m_saving);
    if (m_cancel)
        m_cancel->setEnabled(!m_saving);
    m_save->setBusy(m_saving);
    m_save->setEnabled(canSave());
}

// ------------------------------------------------------------------ checks

OwnedTask<void> TechnicianFormScreen::validateEmailUnique(QString text)
{
    // Leaves the check not done, so a malformed address shows no icon and still blocks saving.
    if (text.isEmpty() || !matchesEmailPattern(text)) {
        setCheck(Field::email, false, false, std::nullopt);
        co_return;
    }
    // The screen can be deleted while the request is under way. The QPointer then turns null, and
    // the code after the await tests it before it touches a member.
    QPointer<TechnicianFormScreen> self(this);
    setCheck(Field::email, true, false, std::nullopt);
    // Read after setCheck, which has just raised it; read earlier, it would never match and each
    // answer would be dropped.
    const quint64 ticket = check(Field::email).ticket;
    std::optional<QString> error;
    try {
        bool exists = false;
        if (m_deps.users)
            exists = co_await m_deps.users->checkIfUserExists(text);
        if (!self)
            co_return;
        // When a technician is edited, the backend also finds that technician's own address.
        // Without this exception, typing the stored address again would be reported as a conflict.
        const bool own = m_technician && text == m_technician->email;
        if (exists && !own)
            error = QStringLiteral("Bu e-posta adresi zaten kullanımda");
    } catch (...) {
        Logger::error(QStringLiteral("Technician email validation error"), std::current_exception());
        // A failed request counts as an error, not as a free address, so saving stays blocked
        // until an edit starts another check.
        error = QStringLiteral("E-posta kontrol edilemedi, lütfen tekrar deneyin");
    }
    // self is tested first because the other two conditions read members. A changed ticket means
    // the text was edited or a newer check began, and that one owns the icon and the message.
    if (!self || hasLeft() || ticket != check(Field::email).ticket)
        co_return;
    // done is true for a conflict as well: it says that the check has ended, while error says how.
    setCheck(Field::email, false, true, error);
}

OwnedTask<void> TechnicianFormScreen::validatePhoneUnique(QString text)
{
    // The check works on the digits alone. Anything but 11 digits starting with "05", such as the
    // "05" a new form begins with, ends here with the check not done.
    const QString digits = technicianFormDigits(text);
    if (text.isEmpty() || digits.size() != 11 || !digits.startsWith(QLatin1String("05"))) {
        setCheck(Field::phone, false, false, std::nullopt);
        co_return;
    }
    QPointer<TechnicianFormScreen> self(this);
    setCheck(Field::phone, true, false, std::nullopt);
    const quint64 ticket = check(Field::phone).ticket;
    BackendClient* client = m_deps.client;
    std::optional<QString> error;
    // Tells an answer from a failure. error alone could not, as it is empty both for a free number
    // and when the function did not reply.
    bool answered = false;
    try {
        if (!client)
            throw AppException(QStringLiteral("Phone validation failed"));
        const QJsonObject body{{QStringLiteral("action"), QStringLiteral("validatePhoneUniqueness")},
                               {QStringLiteral("data"), QJsonObject{{QStringLiteral("phone"), digits}}}};
        const FunctionResponse response = co_await client->invokeFunction(QStringLiteral("customer-operations"), body);
        // A reply that is not a JSON object becomes an empty object, which has no "success" and so
        // takes the failure path below.
        const QJsonObject reply = response.data.isJsonObject() ? response.data.json.toObject() : QJsonObject();
        // Only a JSON true counts as success; a missing key, the number 1 or the text "true" do
        // not.
        if (reply.value(QStringLiteral("success")) != QJsonValue(true)) {
            const QString e = reply.value(QStringLiteral("error")).toString();
            throw AppException(e.isEmpty() ? QStringLiteral("Phone validation failed") : e);
        }
        const bool exists = reply.value(QStringLiteral("exists")).toBool();
        // Both sides are reduced to digits, so a stored number written with spaces still counts as
        // the technician's own.
        const bool own = m_technician && technicianFormDigits(m_technician->phone) == digits;
        if (exists && !own) {
            // The text from the backend is preferred, and the fixed one fills in when it is
            // missing or empty.
            const QString message = reply.value(QStringLiteral("message")).toString();
            error = message.isEmpty() ? QStringLiteral("Bu telefon numarası sistemde zaten kayıtlı") : message;
        }
        answered = true;
    } catch (...) {
        Logger::error(QStringLiteral("Phone validation error"), std::current_exception());
    }
    if (!answered) {
        // The table itself, when the function cannot answer.
        try {
            if (!client)
                throw AppException(QStringLiteral("no backend client"));
            QueryBuilder query = client->from(QStringLiteral("profiles"));
            // One row is enough to know that the number is in use, hence the limit.
            query.select(QStringLiteral("phone")).eq(QStringLiteral("phone"), digits).limit(1);
            const bool found = !(co_await query.rows()).isEmpty();
            const bool own = m_technician && technicianFormDigits(m_technician->phone) == digits;
            if (found && !own)
                error = QStringLiteral("Bu telefon numarası sistemde zaten kayıtlı");
        } catch (...) {
            Logger::error(QStringLiteral("Manual phone validation fallback error"), std::current_exception());
            // Reached when both ways have failed. The number is then unknown rather than free, so
            // this error keeps saving blocked.
            error = QStringLiteral("Telefon kontrol edilemedi, lütfen tekrar deneyin");
        }
    }
    if (!self || hasLeft() || ticket != check(Field::phone).ticket)
        co_return;
    setCheck(Field::phone, false, true, error);
}

OwnedTask<void> TechnicianFormScreen::validateIdentityUnique(QString text)
{
    // An empty field is a state without a result, not an error; canSave decides whether it may
    // stay empty.
    if (text.isEmpty()) {
        setCheck(Field::identity, false, false, std::nullopt);
        co_return;
    }
    // A number that breaks the rules is answered here without a request. Unlike the empty case it
    // is marked done with an error, so its icon shows a problem.
    if (!Validators::isValidTCIdentityNumber(text)) {
        setCheck(Field::identity, false, true, QStringLiteral("TC kimlik numarası geçersiz"));
        co_return;
    }
    QPointer<TechnicianFormScreen> self(this);
    setCheck(Field::identity, true, false, std::nullopt);
    // Taken after setCheck has raised it, as in the other two checks.
    const quint64 ticket = check(Field::identity).ticket;
    std::optional<QString> error;
    try {
        if (!m_deps.client)
            throw AppException(QStringLiteral("Identity validation failed"));
        const QJsonObject body{{QStringLiteral("action"), QStringLiteral("validateIdentityNumberUniqueness")},
                               {QStringLiteral("data"), QJsonObject{{QStringLiteral("identityNumber"), text}}}};
        const FunctionResponse response = co_await m_deps.client->invokeFunction(QStringLiteral("customer-operations"), body);
        const QJsonObject reply = response.data.isJsonObject() ? response.data.json.toObject() : QJsonObject();
        if (reply.value(QStringLiteral("success")) != QJsonValue(true)) {
            const QString e = reply.value(QStringLiteral("error")).toString();
            throw AppException(e.isEmpty() ? QStringLiteral("Identity validation failed") : e);
        }
        // The stored number of the technician being edited is no conflict, although the backend
        // reports that it exists.
        const bool own = m_technician && m_technician->identifyNumber == text;
        if (reply.value(QStringLiteral("exists")).toBool() && !own) {
            const QString message = reply.value(QStringLiteral("message")).toString();
            error = message.isEmpty() ? QStringLiteral("Bu TC kimlik numarası sistemde zaten kayıtlı") : message;
        }
    } catch (...) {
        Logger::error(QStringLiteral("Identity validation error"), std::current_exception());
        // There is no second way to ask as there is for the phone: any failure, a missing client
        // included, ends in this error and blocks saving until the number is edited.
        error = QStringLiteral("TC kontrol edilemedi, lütfen tekrar deneyin");
    }
    if (!self || hasLeft() || ticket != check(Field::identity).ticket)
        co_return;
    setCheck(Field::identity, false, true, error);
}

// -------------------------------------------------------------------- save

OwnedTask<void> TechnicianFormScreen::saveTechnician()
{
    // Repeats the tests behind the save button so that a save cannot slip past them, and gives a
    // running check and a failed one their own messages. A check is never both, because the call
    // that marks it as running clears its error.
    const auto anyCheck = [this](auto holds) { return std::any_of(m_checked.begin(), m_checked.end(), holds); };
    if (anyCheck([](const CheckedField& c) { return c.check.running; })) {
        SnackBar::show(this, QStringLiteral("Lütfen doğrulama işlemlerinin tamamlanmasını bekleyin"), SnackKind::info, 2000);
        co_return;
    }
    if (anyCheck([](const CheckedField& c) { return c.check.error.has_value(); })) {
        SnackBar::show(this, QStringLiteral("Lütfen hataları düzeltin"), SnackKind::error, 2000);
        co_return;
    }
    if (!validateAll() || !m_deps.technicians)
        co_return;
    QPointer<TechnicianFormScreen> self(this);
    // Set before the first co_await, while control is still here. The fields and the button are
    // thus disabled before another click can be handled, and a second save cannot start alongside
    // this one.
    m_saving = true;
    refresh();
    QString phone = m_phone->text().trimmed();
    if (!phone.isEmpty() && !phone.startsWith(QLatin1Char('0')))
        phone.prepend(QLatin1Char('0'));
    std::optional<Technician> saved;
    try {
        // A form opened without a technician creates an account; otherwise the stored record is
        // updated. Both branches leave their result in saved, which the desktop path below hands
        // to the detail page.
        if (!m_technician) {
            Technician record = Technician::create({.certificateNumber = m_certificate->text(),
                                                    .email = m_email->text(),
                                                    .identifyNumber = m_identity->text(),
                                                    .name = m_name->text(),
                                                    .phone = phone});
            // one id for every save of this form: a save sent again finds the account the first one opened
            if (m_newRecordId.isEmpty())
                m_newRecordId = record.id;
            // Replaces the id of the fresh record on each attempt. If the first try made A and
            // failed, a second try makes B but is sent as A.
            record.id = m_newRecordId;
            const NewAccount account = co_await m_deps.technicians->addTechnician(record);
            if (!self)
                co_return;
            // Waits until the dialog is closed. Without the wait the page would change while the
            // user still has to read the password.
            co_await tellFirstPassword(account);
            if (!self)
                co_return;
            // The list entry carries the id the backend gave the account.
            saved = record;
            // Looks the entry up by email because the id may differ from the one sent. If no entry
            // has this address, saved stays the record as typed.
            for (const Technician& t : m_deps.technicians->technicians())
                if (t.email == record.email)
                    saved = t;
        } else {
            // The state of the switch goes into the record only on this path.
            const Technician record = m_technician->copyWith({.certificateNumber = m_certificate->text(),
                                                              .email = m_email->text(),
                                                              .identifyNumber = m_identity->text(),
                                                              .isActive = m_isActive,
                                                              .name = m_name->text(),
                                                              .phone = phone});
            co_await m_deps.technicians->updateTechnician(record);
            saved = record;
        }
        if (!self || hasLeft())
            co_return;
        // Cleared before leaving, so the form can be used again if there is nothing to navigate
        // with and it stays on screen.
        m_saving = false;
        refresh();
        if (isDesktop()) {
            // the detail takes the form's place: Back does not lead to the filled form again
            if (routes())
                routes()->showSavedTechnicianDetail(context().entryId, *saved);
        } else if (PageNavigator* navigator = pages()) {
            navigator->pop(true);
        }
        co_return;
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        if (self && !hasLeft()) {
            // Lower case is used for the email test alone; the other two look for the database's
            // own wording as it stands.
            const QString lower = error.toLower();
            QString message;
            // The most specific case goes first. "Email already registered" matches here.
            // "duplicate key value violates unique constraint" contains both phrases tested below
            // and gets the first of their messages, unless the text also names an email that
            // already exists, in which case this branch takes it.
            if (lower.contains(QLatin1String("email")) &&
                (lower.contains(QLatin1String("exists")) || lower.contains(QLatin1String("already"))))
                message = QStringLiteral("Bu e-posta adresi zaten kullanımda. Lütfen farklı bir e-posta adresi girin.");
            else if (error.contains(QLatin1String("violates unique constraint")))
                message = QStringLiteral("Bu teknisyen bilgileri sistemde zaten kayıtlı. Lütfen farklı bilgiler girin.");
            else if (error.contains(QLatin1String("duplicate key")))
                message = QStringLiteral("Bu e-posta adresi veya kimlik numarası zaten kullanımda.");
            else
                message = QStringLiteral("Hata: ") + error;
            SnackBar::show(this, message, SnackKind::error, 5000);
        }
    }
    // Reached only after an error, since the successful path has returned. The typed values stay,
    // and clearing m_saving lets the user correct them and save again.
    if (self && !hasLeft()) {
        m_saving = false;
        refresh();
    }
}

// Chooses between three cases: the password went out by SMS, it did not and must be passed on by
// hand, or there is nothing to tell, in which case no dialog opens and the caller goes on at once.
OwnedTask<void> TechnicianFormScreen::tellFirstPassword(NewAccount account)
{
    QString text;
    if (account.initialPasswordSent)
        text = QStringLiteral("İlk şifre %1 numarasına SMS ile gönderildi. Teknisyen ilk girişte kendi şifresini belirleyecek.")
                   .arg(account.initialPasswordPhone);
    else if (account.initialPassword)
        text = QStringLiteral("SMS gönderilemediği için ilk şifre teknisyene ulaşmadı. Şifreyi teknisyene siz iletin: "
                              "yalnızca şimdi gösterilir, hiçbir yerde saklanmaz ve ilk girişte değiştirilir.");
    else
        co_return;
    // Not dismissible, so that a stray click or key does not close it: in the second case the
    // password is shown this one time.
    auto* dialog = new AppDialog({.title = QStringLiteral("Teknisyen Hesabı Oluşturuldu"),
                                  .icon = account.initialPasswordSent ? QStringLiteral("sms") : QStringLiteral("key"),
                                  .iconColor = AppColors::primary,
                                  .dismissible = false,
                                  .width = 440},
                                 this);
    dialog->setObjectName(QStringLiteral("firstPasswordDialog"));
    auto* body = new QWidget;
    auto* column = Box::column(body, {0, 0, 0, 0}, 12);
    QLabel* where = AppTypography::bodyMedium().withColor(AppColors::textPrimary).label(text);
    where->setWordWrap(true);
    column->addWidget(where);
    // If the account reports both a sent SMS and a password, the SMS case wins and the password is
    // not displayed.
    if (!account.initialPasswordSent && account.initialPassword) {
        QLabel* secret = AppTypography::headlineSmall().withWeight(700).withColor(AppColors::primary).label(
            *account.initialPassword);
        secret->setObjectName(QStringLiteral("firstPassword"));
        secret->setAlignment(Qt::AlignCenter);
        // Makes the password selectable with the mouse, so it can be copied instead of typed off.
        secret->setTextInteractionFlags(Qt::TextSelectableByMouse);
        secret->setStyleSheet(
            QStringLiteral("background: #F5F5F5; border-radius: 8px; padding: 12px; letter-spacing: 2px;"));
        column->addWidget(secret);
    }
    dialog->setContent(body);
    dialog->addAction(QStringLiteral("Tamam"), AppDialog::ActionStyle::filled, [dialog] { dialog->accept(); });
    // the password lives in this dialog alone, deleted once it is closed
    account.initialPassword.reset();
    // Ends when the dialog is closed, which is what lets saveTechnician go on to the next page.
    co_await runDialog(dialog);
}

void TechnicianFormScreen::cancel()
{
    // Nothing typed is kept. Editing returns to the detail page with the record as it was when the
    // form opened; a new form goes back to where the user came from.
    if (!routes())
        return;
    if (m_technician)
        routes()->navigateToTechnicianDetail(*m_technician);
    else
        routes()->navigateBack();
}

// ------------------------------------------------------------- view state

QVariantMap TechnicianFormScreen::viewState() const
{
    // Empty on small screens, which matches onFirstFrame: it restores on desktop only.
    if (!isDesktop())
        return {};
    QVariantMap state = m_texts.texts();
    state.insert(QStringLiteral("isActive"), m_isActive);
    state.insert(QStringLiteral("scrollOffset"), m_scroll ? double(m_scroll->verticalScrollBar()->value()) : 0.0);
    // A null id marks the state of a new form. restoreState uses it to see whether a saved state
    // belongs to the form at hand.
    state.insert(QStringLiteral("technicianId"), m_technician ? QVariant(m_technician->id) : QVariant());
    return state;
}

void TechnicianFormScreen::onFirstFrame()
{
    // Runs after the constructor has filled in the stored record, so restored texts replace the
    // stored ones and can be compared with them.
    if (isDesktop())
        restoreState();
}

void TechnicianFormScreen::restoreState()
{
    try {
        const StateReader saved = restoredViewState();
        if (saved.isEmpty())
            return;
        const QVariant savedId = saved.values().value(QStringLiteral("technicianId"));
        const QString ownId = m_technician ? m_technician->id : QString();
        // A missing or null id becomes an empty string, just as ownId is for a new form. The state
        // of a new form therefore returns only to a new form, and that of one technician never
        // fills the form of another.
        const QString stateId = savedId.isNull() || !savedId.isValid() ? QString() : savedId.toString();
        if (stateId != ownId)
            return;
        Logger::info(QStringLiteral("TechnicianFormScreen: State restored from navigation"));
        const QVariantMap values = saved.values();
        m_texts.restoreTexts(saved);
        // A restored value that differs from the stored one is checked again.
        const auto recheck = [this](Field field, const QString& value, const QString& stored) {
            // An unchanged value of an existing technician keeps the done flag from fillFrom and
            // needs no request. In a new form nothing was ever stored, so each of the three fields
            // loses its check, even where both texts are empty.
            if (value != stored || !m_technician)
                setCheck(field, false, false, std::nullopt);
        };
        recheck(Field::identity, m_identity->text(), m_technician ? m_technician->identifyNumber : QString());
        recheck(Field::phone, m_phone->text(), m_technician ? m_technician->phone : QString());
        recheck(Field::email, m_email->text(), m_technician ? m_technician->email : QString());
        // The texts were set by code, so textEdited did not fire and the checks have to be started
        // by hand. Otherwise a restored form would stay blocked until each of these fields was
        // edited.
        if (m_identity->text().size() == 11 && !check(Field::identity).done)
            checked(Field::identity).timer->start();
        // Started for an incomplete number too; validatePhoneUnique then ends without a request.
        if (!check(Field::phone).done)
            checked(Field::phone).timer->start();
        if (!m_email->text().isEmpty() && !check(Field::email).done) {
            // The timeout compares the field with this text, and without the assignment it would
            // skip the check of a restored address.
            m_emailAsked = m_email->text();
            checked(Field::email).timer->start();
        }
        // A state without this key leaves the switch as the record or the default has set it.
        if (values.contains(QStringLiteral("isActive"))) {
            m_isActive = values.value(QStringLiteral("isActive")).toBool();
            m_active->setChecked(m_isActive);
        }
        // A missing offset reads as 0 and is skipped, as the page already starts at the top.
        const double offset = values.value(QStringLiteral("scrollOffset")).toDouble();
        if (offset > 0) {
            QPointer<TechnicianFormScreen> self(this);
            // Put off to the next pass of the event loop, because a scroll bar limits a value to
            // its current range, and that range is not settled until the restored content has been
            // laid out.
            QTimer::singleShot(0, this, [self, offset] {
                if (self && self->m_scroll)
                    self->m_scroll->verticalScrollBar()->setValue(int(offset));
            });
        }
        // Needed although setCheck redraws too: with all three values unchanged setCheck is not
        // called, and the status text would not follow the restored switch.
        refresh();
    } catch (const std::exception& e) {
        // A state that cannot be read is logged and the form stays open. Whatever was restored
        // before the error remains in the fields.
        Logger::error(QStringLiteral("TechnicianFormScreen: Error restoring state: ") + QString::fromUtf8(e.what()));
    }
}
