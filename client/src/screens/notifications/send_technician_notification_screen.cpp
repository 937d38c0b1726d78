/*
 * Holds the manager's form for notifying technicians and the page listing what was sent before.
 * The form loads the technicians, validates the input, gives each recipient a notification id and
 * hands copies to a sending coroutine that uses no screen member, so it can finish after the page
 * is closed. That coroutine returns who was reached, failed or is uncertain, and logs a send that
 * reached someone. The history page reads the log back and redraws itself from its busy flag,
 * error and rows. Both pages switch a stack by index, so the order in which its pages are added
 * matters.
 */
#include "screens/notifications/send_technician_notification_screen.h"

#include "layouts/box_layouts.h"
#include "components/busy_button.h"
#include "components/filter_widgets.h"
#include "components/form_fields.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "components/toggle_switch.h"
#include "screens/notes/note_kit.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/create_check.h"
#include "services/edge_function_service.h"
#include "services/notification_helper_service.h"
#include "services/supabase/edge_reply.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/logger.h"
#include "utils/uuid.h"
#include "utils/validators.h"
#include "components/app_bars.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kSendIntro = QStringLiteral("Bu ekrandan teknisyenlere bildirim gönderebilirsiniz. Bildirimler hem uygulama "
                                          "içinde hem de push bildirimi olarak iletilecektir.");

// The caller's style is appended after "border: none;", so a border given there would win.
QLabel* sendText(const QString& text, const QString& style)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("border: none; ") + style);
    return label;
}

// No backend, no signed-in user and an empty id all end as nullopt, so callers need a single test.
// The log is then skipped, and the history page reports that no session is open.
std::optional<QString> currentBackendUserId(BackendClient* backend)
{
    if (!backend)
        return std::nullopt;
    const std::optional<BackendUser> user = backend->auth().currentUser();
    if (!user || user->id.isEmpty())
        return std::nullopt;
    return user->id;
}

} // namespace

// The kinds a manager may choose from, built once on first use and returned by reference. The
// dropdown stores each one by its type name, which sendNotification turns back into the type.
const QList<QPair<NotificationType, QString>>& SendTechnicianNotificationScreen::kinds()
{
    static const QList<QPair<NotificationType, QString>> list{
        {NotificationType::other, QStringLiteral("Genel Bildirim")},
        {NotificationType::maintenanceReminder, QStringLiteral("Bakım Hatırlatması")},
        {NotificationType::periodicControlReminder, QStringLiteral("Periyodik Kontrol Hatırlatması")},
        {NotificationType::systemUpdate, QStringLiteral("Sistem Güncellemesi")}};
    return list;
}

SendTechnicianNotificationScreen::SendTechnicianNotificationScreen(Deps deps, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("sendTechnicianNotificationScreen"));
    // A plain QWidget subclass paints a stylesheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#sendTechnicianNotificationScreen { background: %1; }").arg(AppColors::background.name()));
    m_stack = new QStackedWidget;
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    m_stack->addWidget(loading);
    m_stack->addWidget(verticalScrollArea(buildForm(), this));
    // Index 0 is the loading page and index 1 the form; setBusy relies on these numbers. The form
    // is selected here because the first page added would otherwise be showing.
    m_stack->setCurrentIndex(1);

    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    // The refresh and history buttons sit in the app bar here and in the card's header on desktop,
    // where buildForm creates them. Either way one pair exists, under the same object names.
    if (!isDesktop()) {
        auto* history = new IconButton(QStringLiteral("history"), AppColors::white, QStringLiteral("Bildirim Geçmişi"), 24);
        history->setObjectName(QStringLiteral("sendHistory"));
        history->setOnPrimary(true);
        connect(history, &IconButton::clicked, this, [this] {
            // openHistory may be unset, and calling an empty std::function would throw.
            if (m_deps.openHistory)
                m_deps.openHistory();
        });
        auto* refresh = new IconButton(QStringLiteral("refresh"), AppColors::white, QStringLiteral("Technician Listesini Yenile"), 24);
        refresh->setObjectName(QStringLiteral("sendRefresh"));
        refresh->setOnPrimary(true);
        startsRequest(refresh, [this] { return loadTechnicians(); });
        layout->addWidget(new CustomAppBar({.title = QStringLiteral("Teknisyenlere Bildirim"), .actions = {refresh, history}}));
    }
    layout->addWidget(m_stack, 1);
}

// Creates the fields first and registers them in m_form, then places them for the desktop or
// narrow layout. Later code finds the fields by key, so either arrangement works with the same
// validation and sending.
QWidget* SendTechnicianNotificationScreen::buildForm()
{
    const bool desktop = isDesktop();
    auto* holder = new QWidget;
    auto* outer = Box::column(holder, {desktop ? 24 : 12, 16, desktop ? 24 : 12, 16});
    QVBoxLayout* rows = nullptr;
    QWidget* headerEnd = nullptr;
    if (desktop) {
        headerEnd = new QWidget;
        auto* buttons = Box::row(headerEnd, {0, 0, 0, 0});
        auto* refresh = new IconButton(QStringLiteral("refresh"), AppColors::primary, QStringLiteral("Technician Listesini Yenile"), 24);
        refresh->setObjectName(QStringLiteral("sendRefresh"));
        startsRequest(refresh, [this] { return loadTechnicians(); });
        auto* history = new IconButton(QStringLiteral("history"), AppColors::primary, QStringLiteral("Bildirim Geçmişi"), 24);
        history->setObjectName(QStringLiteral("sendHistory"));
        connect(history, &IconButton::clicked, this, [this] {
            if (m_deps.openHistory)
                m_deps.openHistory();
        });
        buttons->addWidget(refresh);
        buttons->addWidget(history);
    }
    // The section hands back, through rows, the layout into which everything below is placed.
    QWidget* card = NoteKit::section(QStringLiteral("Bildirim Gönder"), kSendIntro, &rows, headerEnd);
    outer->addWidget(card);
    outer->addStretch(1);

    // The fields are kept by their keys in the form.
    auto* kind = new EnumDropdown(QStringLiteral("kind"), desktop ? QStringLiteral("Bildirim Türü") : QStringLiteral("Bildirim Türü"),
                                  [] {
                                      QList<FilterChoice> choices;
                                      for (const auto& [type, label] : kinds())
                                          choices.append({notificationTypeName(type), label});
                                      return choices;
                                  }());
    kind->setObjectName(QStringLiteral("sendKind"));
    // The general kind is preselected, so the form has a valid kind without any action by the
    // manager.
    kind->setValue(notificationTypeName(NotificationType::other));
    auto* title = new TextInput(QStringLiteral("title"), desktop ? QStringLiteral("Bildirim Başlığı") : QStringLiteral("Başlık"),
                                {.hint = QStringLiteral("Başlık girin"), .maxLength = 100});
    title->setObjectName(QStringLiteral("sendTitle"));
    auto* message = new TextInput(QStringLiteral("message"), desktop ? QStringLiteral("Bildirim Mesajı") : QStringLiteral("Mesaj"),
                                  {.hint = QStringLiteral("Mesaj içeriği girin"), .lines = desktop ? 4 : 5, .maxLength = 500});
    message->setObjectName(QStringLiteral("sendMessage"));
    auto* technician = new EnumDropdown(QStringLiteral("technician"), QStringLiteral("Teknisyen Seç"), {},
                                        QStringLiteral("Bir teknisyen seçin"));
    technician->setObjectName(QStringLiteral("sendTechnician"));
    // Registration must come before fillTechnicianChoices and setSendToAll, as both look up the
    // technician field by its key.
    for (FormInput* f : std::initializer_list<FormInput*>{kind, title, message, technician})
        m_form.add(f);
    fillTechnicianChoices();

    const QString heading = QStringLiteral("font-weight: 700; font-size: 15px; color: %1;").arg(AppColors::textPrimary.name());
    rows->addWidget(sendText(desktop ? QStringLiteral("Alıcı Seçimi") : QStringLiteral("Alıcı"), heading));
    auto* toAllBox = new QFrame;
    toAllBox->setObjectName(QStringLiteral("sendToAllBox"));
    toAllBox->setStyleSheet(QStringLiteral("#sendToAllBox { background: #FAFAFA; border: 1px solid %1; border-radius: 8px; }")
                                .arg(AppColors::border.name()));
    auto* toAllRow = Box::row(toAllBox, {12, 8, 12, 8});
    auto* toAllTexts = new QVBoxLayout;
    toAllTexts->addWidget(sendText(QStringLiteral("Tüm teknisyenlere gönder"), QStringLiteral("font-weight: 600;")));
    // The text stays empty until setSendToAll writes the sentence that fits the switch.
    m_toAllHint = sendText(QString(), QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textSecondary.name()));
    m_toAllHint->setVisible(desktop);
    toAllTexts->addWidget(m_toAllHint);
    toAllRow->addLayout(toAllTexts, 1);
    m_toAll = new ToggleSwitch;
    m_toAll->setObjectName(QStringLiteral("sendToAll"));
    m_toAll->setCheckable(true);
    m_toAll->setChecked(true);
    // Connected after the initial setChecked(true), so that call does not trigger the handler; the
    // starting state is applied once at the end of this method.
    connect(m_toAll, &QAbstractButton::toggled, this, [this](bool on) { setSendToAll(on); });
    toAllRow->addWidget(m_toAll);
    rows->addWidget(toAllBox);
    rows->addWidget(technician);

    if (desktop) {
        rows->addWidget(sendText(QStringLiteral("Bildirim Detayları"), heading));
        auto* pair = new QHBoxLayout;
        pair->addWidget(kind, 1, Qt::AlignTop);
        pair->addWidget(title, 2, Qt::AlignTop);
        rows->addLayout(pair);
        rows->addWidget(message);
    } else {
        rows->addWidget(sendText(QStringLiteral("Bildirim Türü"), heading));
        rows->addWidget(kind);
        rows->addWidget(sendText(QStringLiteral("Bildirim Başlığı"), heading));
        rows->addWidget(title);
        rows->addWidget(sendText(QStringLiteral("Bildirim Mesajı"), heading));
        rows->addWidget(message);
    }
    m_send = new BusyButton(QStringLiteral("Bildirimi Gönder"), BusyButton::Spinner::replacesIcon);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setButtonIcon(AppIcons::icon(QStringLiteral("send"), AppColors::white, 18));
    m_send->setSpinnerColor(AppColors::white);
    m_send->setMinimumHeight(42);
    startsRequest(m_send, [this] { return sendNotification(); });
    if (desktop) {
        auto* end = new QHBoxLayout;
        end->addStretch(1);
        end->addWidget(m_send);
        rows->addLayout(end);
    } else {
        rows->addWidget(m_send);
    }
    // Brings the flag, the hint and the hidden technician dropdown in line with the switch. It
    // needs m_toAll, m_toAllHint and the registered field to exist already.
    setSendToAll(true);
    return holder;
}

// The flag lets the first load start once, however often this is called. Later loads come from the
// refresh button.
void SendTechnicianNotificationScreen::onFirstFrame()
{
    if (m_started)
        return;
    m_started = true;
    QCoro::connect(loadTechnicians(), this, [] {});
}

// Keeps the flag, the switch, the hint and the dropdown consistent, whether the change comes from
// code or from the user.
void SendTechnicianNotificationScreen::setSendToAll(bool on)
{
    m_sendToAll = on;
    // setChecked emits toggled, which calls this method again. The comparison ends that: a call
    // with false while the switch is on flips it, and the nested call finds it already off and
    // goes no deeper.
    if (m_toAll->isChecked() != on)
        m_toAll->setChecked(on);
    auto* technician = m_form.field<EnumDropdown>(QStringLiteral("technician"));
    // Drops an earlier choice, so switching back to a single recipient starts without a leftover
    // selection.
    if (on)
        technician->setValue(QVariant());
    // Cleared in both directions, since an error about a missing technician no longer fits once
    // the mode has changed.
    technician->setErrorText(QString());
    m_toAllHint->setText(on ? QStringLiteral("Bildirim tüm aktif teknisyenlere gönderilecek")
                            : QStringLiteral("Belirli bir teknisyen seçebilirsiniz"));
    technician->setVisible(!on);
}

// Used for loading the technicians as well as for sending. Because both raise m_busy,
// sendNotification returns at once while a load is running.
void SendTechnicianNotificationScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_send->setBusy(busy);
    if (isDesktop()) {
        for (const QString& key : {QStringLiteral("title"), QStringLiteral("message")})
            m_form.field(key)->setEnabled(!busy);
    }
    // The loading page appears only while there are no technicians yet. With a list present, a
    // refresh or a send leaves the form in view and the spinner on the button shows the work.
    m_stack->setCurrentIndex(busy && m_technicians.isEmpty() ? 0 : 1);
}

void SendTechnicianNotificationScreen::fillTechnicianChoices()
{
    QList<FilterChoice> choices;
    // A technician without a name is listed by e-mail address.
    for (const Technician& t : m_technicians)
        choices.append({t.id, t.name.isEmpty() ? t.email : t.name});
    // The placeholder carries an empty id, which validateForm treats as no choice, so it cannot be
    // sent to.
    if (choices.isEmpty())
        choices.append({QString(), QStringLiteral("Teknisyen bulunamadı")});
    m_form.field<EnumDropdown>(QStringLiteral("technician"))->setChoices(choices);
}

// Fetches the list and replaces m_technicians only after the whole reply has been read. A failed
// refresh therefore keeps the previous technicians and their choices.
OwnedTask<void> SendTechnicianNotificationScreen::loadTechnicians()
{
    setBusy(true);
    Logger::info(QStringLiteral("Loading technicians via Edge Function..."));
    try {
        const QJsonObject body = EdgeReply::body(QStringLiteral("getTechnicians"), {});
        const QJsonObject reply = co_await m_deps.functions->callFunction(QStringLiteral("manager-operations"), body);
        // An error field is handled before the success flag, so the server's own text reaches the
        // message. Both checks throw, which leads every bad reply to the one handler below.
        if (reply.contains(QLatin1String("error"))) {
            const QString error = EdgeReply::errorText(reply);
            Logger::error(QStringLiteral("Error from Edge Function: ") + error);
            throw AppException(QStringLiteral("Edge Function error: ") + error);
        }
        if (!EdgeReply::succeeded(reply) || !reply.contains(QLatin1String("technicians"))) {
            Logger::error(QStringLiteral("Invalid response from Edge Function: ") +
                          QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
            throw AppException(QStringLiteral("Invalid response from Edge Function"));
        }
        QList<Technician> loaded;
        // Missing fields become empty strings and the entry is kept. One without an id is not sent
        // to later but counted as failed in sendToTechnicians.
        for (const QJsonValue& v : reply.value(QLatin1String("technicians")).toArray()) {
            const QJsonObject t = v.toObject();
            loaded.append({t.value(QLatin1String("id")).toString(), t.value(QLatin1String("name")).toString(),
                           t.value(QLatin1String("email")).toString()});
        }
        Logger::info(QStringLiteral("Technicians loaded: %1 technicians found").arg(loaded.size()));
        // Must precede the next two calls: the choices are built from this list, and setBusy tests
        // whether it is empty.
        m_technicians = loaded;
        fillTechnicianChoices();
        setBusy(false);
        // An empty list is a valid answer and not an error. The form is shown again, with a
        // warning on top.
        if (loaded.isEmpty()) {
            Logger::warning(QStringLiteral("No technicians found in the system"));
            showWarning(QStringLiteral("Sistemde aktif teknisyen bulunamadı"));
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading technicians"), e);
        // Ends the busy state before reporting, so the form is back in view even when the very
        // first load failed.
        setBusy(false);
        showError(QStringLiteral("Teknisyenler yüklenirken bir hata oluştu: ") + Logger::errorText(e));
    }
}

// Blank texts and a missing technician are refused with the form's own words.
bool SendTechnicianNotificationScreen::validateForm()
{
    bool ok = m_form.validateAll();
    // The loop does not stop at the first blank field, so one press of the button marks title and
    // message together.
    for (const auto& [key, label] : {std::pair{QStringLiteral("title"), QStringLiteral("Başlık")},
                                     std::pair{QStringLiteral("message"), QStringLiteral("Mesaj")}}) {
        TextInput* field = m_form.field<TextInput>(key);
        const Validators::Message message = Validators::validateRequired(field->text(), label);
        field->setErrorText(message.value_or(QString()));
        ok = ok && !message;
    }
    FormInput* technician = m_form.field(QStringLiteral("technician"));
    // A technician is required only with the switch off. The placeholder entry counts as missing
    // because its id is empty.
    const bool missing = !m_sendToAll && technician->value().toString().isEmpty();
    technician->setErrorText(missing ? QStringLiteral("Lütfen bir teknisyen seçin") : QString());
    return ok && !missing;
}

// Runs on the screen but leaves the work to sendToTechnicians, then turns the outcome into one
// message. A second press during a send, or input that fails validation, ends it before anything
// is sent.
OwnedTask<void> SendTechnicianNotificationScreen::sendNotification()
{
    if (m_busy || !validateForm())
        co_return;
    setBusy(true);
    // The values are read once, before the first await, so later edits to the form do not change
    // what is being sent.
    const QVariantMap values = m_form.values();
    const QString title = values.value(QStringLiteral("title")).toString();
    const QString message = values.value(QStringLiteral("message")).toString();
    // A name that maps to no type is sent as the general kind.
    const NotificationType type =
        notificationTypeFromName(values.value(QStringLiteral("kind")).toString()).value_or(NotificationType::other);
    QList<Technician> recipients;
    if (m_sendToAll) {
        recipients = m_technicians;
    } else {
        const QString chosen = values.value(QStringLiteral("technician")).toString();
        // The chosen id is looked up in the current list. If it is no longer there, recipients
        // stays empty and the manager is told that no technician was found.
        for (const Technician& t : m_technicians)
            if (t.id == chosen)
                recipients.append(t);
    }
    // This goes to the log as the recipient: either the fixed word or one technician's id.
    // formatRecipients on the history page compares with the same word, so both must change
    // together.
    const QString logRecipients =
        m_sendToAll ? QStringLiteral("all_technicians") : (recipients.isEmpty() ? QString() : recipients.first().id);
    // The ids are fixed here because they come from the screen's own map, which the sending
    // coroutine does not touch. Sending the unchanged form again gives the same ids.
    QHash<QString, QString> ids;
    for (const Technician& t : std::as_const(recipients))
        ids.insert(t.id, notificationIdFor(t.id, type, title, message));
    QPointer<SendTechnicianNotificationScreen> self(this);
    // The sender may call this after the page has closed, so it holds a guarded pointer instead of
    // this.
    const std::function<void()> checking = [self] {
        if (self)
            self->showInfo(CreateCheck::checking);
    };
    try {
        const SendOutcome outcome = co_await sendToTechnicians(m_deps.sender, m_deps.backend, recipients, ids, type,
                                                               title, message, logRecipients, checking);
        // Checked before any member is used again; the sending itself has finished by now, with or
        // without the page.
        if (!self)
            co_return;
        // The order of the branches matters. An uncertain result is tested before the count, so
        // one sent and one unknown leads to the warning and keeps the texts, not to the success
        // branch that clears them.
        if (recipients.isEmpty()) {
            showError(QStringLiteral("Bildirim gönderilecek teknisyen bulunamadı"));
        } else if (!outcome.unknown.isEmpty()) {
            // perhaps stored: the form stays, and sending it again finds what was stored
            const QString sentence = CreateCheck::unknownText(QStringLiteral("Sunucu zamanında yanıt vermedi."));
            // With a single recipient the sentence is enough; with more, the names of the
            // uncertain ones are added.
            showWarning(recipients.size() == 1 ? sentence
                                               : sentence + QStringLiteral(" Durumu bilinmeyenler: ") +
                                                     outcome.unknown.join(QStringLiteral(", ")));
        } else if (outcome.sent == 0) {
            // Reached when nothing was stored and nothing is uncertain, so the failed list holds
            // every recipient.
            showError(QStringLiteral("Bildirim gönderilemedi: ") + outcome.failed.join(QStringLiteral(", ")));
        } else {
            if (outcome.failed.isEmpty())
                showSuccess(QStringLiteral("Bildirim başarıyla gönderildi"));
            else
                showWarning(QStringLiteral("Bildirim %1 teknisyene gönderildi; gönderilemeyenler: %2")
                                .arg(outcome.sent)
                                .arg(outcome.failed.join(QStringLiteral(", "))));
            // The texts are cleared once at least one recipient was reached, even if others
            // failed. The kind and the recipient choice stay for the next message.
            for (const QString& key : {QStringLiteral("title"), QStringLiteral("message")})
                m_form.field<TextInput>(key)->setText(QString());
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error sending notification"), e);
        if (!self)
            co_return;
        showError(QStringLiteral("Bildirim gönderilirken bir hata oluştu"));
    }
    // Reached after success and after a caught error alike; the early returns above skip it
    // because there is no screen left to update.
    setBusy(false);
}

// Gives one id per combination of technician, kind, title and message and remembers it, so a
// repeated send carries the id of the first attempt. Changing any of the four parts produces a new
// id.
QString SendTechnicianNotificationScreen::notificationIdFor(const QString& technicianId, NotificationType type,
                                                            const QString& title, const QString& message)
{
    // The null characters keep the parts apart. Without them, title "ab" with message "c" and
    // title "a" with message "bc" would share a key and therefore an id.
    const QString key = technicianId + QChar(0) + notificationTypeName(type) + QChar(0) + title + QChar(0) + message;
    auto it = m_notificationIds.find(key);
    if (it == m_notificationIds.end())
        it = m_notificationIds.insert(key, Uuid::v4());
    return *it;
}

// The sending belongs to no screen: a manager who leaves after pressing the
// button still reaches every recipient, and the log is written.
QCoro::Task<SendTechnicianNotificationScreen::SendOutcome>
SendTechnicianNotificationScreen::sendToTechnicians(NotificationHelperService* sender, BackendClient* backend,
                                                    QList<Technician> recipients, QHash<QString, QString> ids,
                                                    NotificationType type, QString title, QString message,
                                                    QString logRecipients, std::function<void()> checking)
{
    // one after the other; a recipient that fails does not stop the others
    SendOutcome outcome;
    // The list, ids and texts are parameters by value and so live in the coroutine across each
    // await. The sender and backend are plain pointers used after those awaits, and must outlive
    // the whole sending.
    for (const Technician& t : std::as_const(recipients)) {
        using Stored = NotificationHelperService::Stored;
        // Starts as not stored, so a recipient without an id, or a missing sender, ends in the
        // failed list without a request.
        Stored stored = Stored::no;
        if (!t.id.isEmpty() && sender) {
            const NewNotification notification{.userId = t.id, .title = title, .message = message, .type = type,
                                               .category = QStringLiteral("other"),
                                               .priority = QStringLiteral("high"), .id = ids.value(t.id)};
            stored = co_await sender->sendCustomNotificationReporting(notification, checking);
        }
        // The name for the result message: the name if present, else the e-mail address, else "?",
        // so a nameless entry still shows up in the joined text.
        const QString name = t.name.isEmpty() ? (t.email.isEmpty() ? QStringLiteral("?") : t.email) : t.name;
        // Unknown is kept apart from failed because such a notification may exist on the server,
        // and the manager gets different advice for it.
        if (stored == Stored::yes)
            ++outcome.sent;
        else if (stored == Stored::unknown)
            outcome.unknown.append(name);
        else
            outcome.failed.append(name);
    }
    // A log entry is written only if at least one notification is known to be stored. It is
    // awaited, so the outcome reaches the screen after the log attempt has ended.
    if (outcome.sent > 0)
        co_await logNotificationSend(backend, type, title, message, logRecipients);
    co_return outcome;
}

// Records the send for the history page. It catches its own errors, because an exception passing
// out of here would make sendNotification report a delivered notification as failed.
QCoro::Task<void> SendTechnicianNotificationScreen::logNotificationSend(BackendClient* backend, NotificationType type,
                                                                        QString title, QString message, QString recipients)
{
    const std::optional<QString> managerId = currentBackendUserId(backend);
    if (!managerId)
        co_return;
    try {
        const QJsonObject params{{QStringLiteral("p_manager_id"), *managerId},
                                 {QStringLiteral("p_notification_type"), notificationTypeName(type)},
                                 {QStringLiteral("p_title"), title},
                                 {QStringLiteral("p_message"), message},
                                 {QStringLiteral("p_recipients"), recipients}};
        co_await backend->rpc(QStringLiteral("log_manager_notification"), params);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error logging notification send"), e);
    }
}

// Adds the stack's pages in the order redraw expects: 0 loading, 1 error, 2 nothing sent yet, 3
// the list.
ManagerNotificationHistoryScreen::ManagerNotificationHistoryScreen(BackendClient& backend, const ScreenContext& context,
                                                                   QWidget* parent)
    : Screen(context, parent), m_backend(backend)
{
    setObjectName(QStringLiteral("managerNotificationHistoryScreen"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#managerNotificationHistoryScreen { background: %1; }").arg(AppColors::background.name()));
    m_stack = new QStackedWidget;
    auto* loading = new QWidget;
    (new QVBoxLayout(loading))->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);
    m_stack->addWidget(loading);
    // The text is left empty because redraw fills in the current error. The button starts the same
    // load as the refresh action.
    m_stack->addWidget(NoteKit::messageView(QStringLiteral("error_outline"), AppColors::primary, QString(), AppColors::textPrimary,
                                            QStringLiteral("Tekrar Dene"),
                                            [this] { QCoro::connect(loadNotificationLogs(), this, [] {}); }));
    // The label is found by its object name inside the page just added at index 1. The result can
    // be null, which redraw tests before writing to it.
    m_errorLabel = m_stack->widget(1)->findChild<QLabel*>(QStringLiteral("noteMessageText"));
    m_stack->addWidget(NoteKit::messageView(QStringLiteral("notifications_off"), QColor(Qt::gray),
                                            QStringLiteral("Henüz bildirim gönderilmemiş"), AppColors::textSecondary));
    m_listHolder = new QWidget;
    // redraw casts this layout to QVBoxLayout without a check, so its type must stay the same.
    new QVBoxLayout(m_listHolder);
    m_stack->addWidget(verticalScrollArea(m_listHolder, this));

    auto* refresh = new IconButton(QStringLiteral("refresh"), AppColors::white, QStringLiteral("Yenile"), 24);
    refresh->setObjectName(QStringLiteral("historyRefresh"));
    refresh->setOnPrimary(true);
    startsRequest(refresh, [this] { return loadNotificationLogs(); });
    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    layout->addWidget(new CustomAppBar({.title = QStringLiteral("Bildirim Geçmişi"), .actions = {refresh}}));
    layout->addWidget(m_stack, 1);
}

void ManagerNotificationHistoryScreen::onFirstFrame()
{
    // Only the first call loads; the refresh and retry buttons cover later loads.
    if (m_started)
        return;
    m_started = true;
    QCoro::connect(loadNotificationLogs(), this, [] {});
}

// The counterpart of the recipient text written by sendNotification. Any value other than the
// fixed word is shown as an id cut to 8 characters, so "abcdefghij" appears as "abcdefgh...".
QString ManagerNotificationHistoryScreen::formatRecipients(const QString& recipients)
{
    if (recipients == QLatin1String("all_technicians"))
        return QStringLiteral("Tüm Teknisyenler");
    return QStringLiteral("Belirli Teknisyen (ID: ") + recipients.left(8) + QStringLiteral("...)");
}

QString ManagerNotificationHistoryScreen::formatDateTime(const QString& createdAt)
{
    const QDateTime time = DateTimeUtils::parseIsoOrInvalid(createdAt);
    // Text that cannot be parsed is shown as it came, so the card does not lose the information.
    if (!time.isValid())
        return createdAt;
    return time.toString(QStringLiteral("dd.MM.yyyy - HH:mm"));
}

// Sets the state and lets redraw choose the page. Each way out lowers m_busy before the final
// redraw; otherwise the loading page would stay.
OwnedTask<void> ManagerNotificationHistoryScreen::loadNotificationLogs()
{
    m_busy = true;
    // The old error is dropped before the first redraw, so a retry starts from the loading page
    // with no earlier message waiting behind it.
    m_error.reset();
    redraw();
    const std::optional<QString> managerId = currentBackendUserId(&m_backend);
    if (!managerId) {
        m_busy = false;
        m_error = QStringLiteral("Oturum açık değil");
        redraw();
        co_return;
    }
    try {
        const QJsonObject params{{QStringLiteral("p_manager_id"), *managerId}};
        const QJsonValue answer = co_await m_backend.rpc(QStringLiteral("get_manager_notification_logs"), params);
        // Anything but a list, including null, is treated as a failure and not as an empty
        // history.
        if (!answer.isArray())
            throw AppException(QStringLiteral("get_manager_notification_logs did not answer a list"));
        QList<QJsonObject> rows;
        for (const QJsonValue& v : answer.toArray())
            rows.append(v.toObject());
        // Replaced only after a complete answer. Rows from an earlier load survive a failure but
        // stay out of sight, because redraw tests the error first.
        m_rows = rows;
        m_busy = false;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading notification logs"), e);
        m_busy = false;
        m_error = QStringLiteral("Bildirim geçmişi yüklenirken bir hata oluştu");
    }
    redraw();
}

// Shows exactly one page, tested in the order busy, error, empty, list. The cards are rebuilt from
// m_rows only in the last case.
void ManagerNotificationHistoryScreen::redraw()
{
    if (m_busy) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (m_error) {
        if (m_errorLabel)
            m_errorLabel->setText(*m_error);
        m_stack->setCurrentIndex(1);
        return;
    }
    if (m_rows.isEmpty()) {
        m_stack->setCurrentIndex(2);
        return;
    }
    auto* column = static_cast<QVBoxLayout*>(m_listHolder->layout());
    // Empties the layout first, or each reload would add its cards below the old ones. takeAt
    // hands over the item, which is deleted here; that does not delete the widget inside, so it is
    // released separately. The trailing stretch has no widget.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    const QString bold = QStringLiteral("font-weight: 700;");
    for (const QJsonObject& row : m_rows) {
        QVBoxLayout* rows = nullptr;
        auto* head = new QWidget;
        auto* headRow = Box::row(head, {0, 0, 0, 0});
        headRow->addWidget(new IconView(QStringLiteral("notifications"), AppColors::primary, 20));
        auto* title = new ElidedLabel(row.value(QLatin1String("title")).toString(), 1);
        QFont strong = title->font();
        strong.setBold(true);
        title->setFont(strong);
        headRow->addWidget(title, 1);
        headRow->addWidget(sendText(formatDateTime(row.value(QLatin1String("created_at")).toString()),
                                    QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::textSecondary.name())));
        // Must run before the first addWidget on rows, which is null until the section sets it.
        QWidget* card = NoteKit::section(QString(), QString(), &rows);
        // Ties the card to its log entry, so it can be identified without reading its labels.
        card->setProperty("logId", row.value(QLatin1String("id")).toString());
        rows->addWidget(head);
        auto* divider = new QFrame;
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::border.name()));
        rows->addWidget(divider);
        // The label text contains a bold tag and is read as rich text, so the server's value is
        // escaped to keep characters such as an angle bracket visible.
        rows->addWidget(sendText(QStringLiteral("<b>Tür:</b> ") + row.value(QLatin1String("notification_type")).toString().toHtmlEscaped(), {}));
        rows->addWidget(sendText(QStringLiteral("<b>Alıcılar:</b> ") +
                                     formatRecipients(row.value(QLatin1String("recipients")).toString()).toHtmlEscaped(),
                                 {}));
        const QJsonValue message = row.value(QLatin1String("message"));
        // The message heading and text appear only for a JSON string; a null or missing message
        // leaves both out.
        if (message.isString()) {
            rows->addWidget(sendText(QStringLiteral("Mesaj:"), bold));
            rows->addWidget(sendText(message.toString(), {}));
        }
        column->addWidget(card);
    }
    // Takes up the spare height so that a few cards stay at the top instead of being spread over
    // the page.
    column->addStretch(1);
    m_stack->setCurrentIndex(3);
}
