/*
 * Shows one conversation and sends texts, files and voice clips into it. ConversationStore holds
 * the messages, the people and the typing state, and its signals drive the redraw methods, which
 * read the store again each time. The input area follows from m_hasText, m_isSending and
 * m_pendingAudioPath; rebuildInputArea turns these into visible widgets and has to run after one
 * of them changes. Sending runs in coroutines, where a queued message counts as accepted and other
 * exceptions are shown to the user. onLeave makes the store leave and clears m_chat, and the
 * destructor calls it if the screen was not left before.
 */
#include "screens/chat/modern_chat_screen.h"

#include "components/bottom_sheet.h"
#include "components/text_limit.h"
#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/page_navigator.h"
#include "layouts/snack_bar.h"
#include "platform/core/file_facilities.h"
#include "providers/route_provider.h"
#include "screens/chat/conversation_views.h"
#include "screens/chat/widgets/chat_message_item.h"
#include "services/chat/chat_file_sending.h"
#include "services/chat/chat_format.h"
#include "services/chat/chat_storage_service.h"
#include "services/chat/presence_service.h"
#include "services/core/backend_client.h"
#include "services/interfaces/i_user_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/text_limits.h"
#include "widgets/audio_player_widget.h"
#include "widgets/voice_record_button.h"

#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

ModernChatScreen::ModernChatScreen(ChatScreenArgs args, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent)
{
    setObjectName(QStringLiteral("ModernChatScreen"));
    m_chat = &context.service<ChatService>();
    m_storage = &context.service<ChatStorageService>();
    // Both the services and the client may be absent, and then neither setting is touched. They
    // are made on the types, not on an object, and before the first row is built.
    if (BackendClient* client = context.services ? context.services->tryGet<BackendClient>() : nullptr) {
        AudioPlayerWidget::setStorageClient(client);
        ChatFormat::setFileStore(QUrl(client->url()));
    }
    // args is moved into the store here, so everything later has to read m_store->args() instead.
    m_store = new ConversationStore(
        std::move(args), {m_chat, &context.service<PresenceService>(), &context.service<IUserService>()}, this);
    connect(m_store, &ConversationStore::listChanged, this, &ModernChatScreen::redrawList);
    connect(m_store, &ConversationStore::latestArrived, this, &ModernChatScreen::scrollToBottom);
    connect(m_store, &ConversationStore::headerChanged, this, &ModernChatScreen::redrawHeader);
    connect(m_store, &ConversationStore::typingChanged, this, &ModernChatScreen::redrawTyping);
    connect(m_store, &ConversationStore::senderNamed, this, &ModernChatScreen::onSenderNamed);

    auto* column = Box::column(this, {0, 0, 0, 0}, 0);
    // On desktop no bar is built, which leaves m_title null; redrawHeader depends on that.
    if (!isDesktop())
        column->addWidget(buildHeader());
    column->addWidget(buildContent(), 1);
    redrawHeader();
    // Started last, because the store's signals lead into redrawList and redrawTyping, which use
    // the widgets made by buildContent.
    m_store->start();
}

// The store is a child object and is deleted only after this body, so onLeave can still use it
// here.
ModernChatScreen::~ModernChatScreen()
{
    if (!hasLeft())
        onLeave();
}

QWidget* ModernChatScreen::buildHeader()
{
    const ConversationBar bar = buildConversationBar(this);
    connect(bar.back, &IconButton::clicked, this, [this] {
        if (PageNavigator* p = pages())
            p->pop();
    });
    connect(bar.phone, &IconButton::clicked, this, &ModernChatScreen::makePhoneCall);
    m_avatar = bar.avatar;
    m_title = bar.title;
    m_online = bar.online;
    m_phone = bar.phone;
    return bar.bar;
}

void ModernChatScreen::redrawHeader()
{
    // No title means no bar, and the avatar, online line and phone button are then missing as
    // well.
    if (!m_title)
        return;
    const bool group = m_store->isGroup();
    const std::optional<User>& other = m_store->otherUser();
    QString title = m_store->args().conversationTitle;
    if (group) {
        m_avatar->setPixmap(AppIcons::pixmap(QStringLiteral("group"), AppColors::white, 22));
    } else {
        // A QLabel shows either a pixmap or a text. The initial replaces the picture, with a
        // question mark as long as the other user is unknown.
        m_avatar->setPixmap(QPixmap());
        m_avatar->setText(other ? ChatFormat::initialOf(other->name) : QStringLiteral("?"));
        if (other)
            title = other->name;
    }
    // 200 pixels are kept for the rest of the bar, but the title gets at least 120: a width of 360
    // leaves it 160, a width of 300 still 120. The tooltip carries the full title.
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, std::max(120, width() - 200)));
    m_title->setToolTip(title);
    // The online line gives way to the typing indicator, so redrawTyping has to end with a header
    // redraw.
    m_online->setVisible(!group && !m_store->shouldShowTypingIndicator() && m_store->isOtherUserOnline());
    m_phone->setVisible(!group);
}

void ModernChatScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // The title is shortened for the current width, so a new width needs a new cut.
    redrawHeader();
    // Window metrics changed: the read mark goes out again.
    if (isVisible())
        m_store->markAsReadBackground();
}

QWidget* ModernChatScreen::buildContent()
{
    auto* backdrop = new ChatBackdrop(this);
    auto* column = Box::column(backdrop, {0, 0, 0, 0}, 0);
    m_area = new QStackedWidget(backdrop);
    auto* loading = new QWidget(m_area);
    auto* l = new QVBoxLayout(loading);
    l->addWidget(new CircularProgress(30, AppColors::primary, loading), 0, Qt::AlignCenter);
    m_empty = new QLabel(QStringLiteral("Henüz mesaj yok"), m_area);
    m_empty->setObjectName(QStringLiteral("chatEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color:#757575; font-size:15px;"));
    m_scroll = new QScrollArea(m_area);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_listContent = new QWidget;
    m_listLayout = Box::column(m_listContent, {0, 8, 0, 8}, 2);
    // The stretch stays the first item and takes up spare height, which pushes a short
    // conversation down to the input.
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_listContent);
    // The newest end stays in view while rows arrive or the typing row shows.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_followBottom)
            m_scroll->verticalScrollBar()->setValue(max);
    });
    // redrawList chooses the page by number: 0 loading, 1 empty, 2 the messages. A page added in
    // between would shift them.
    m_area->addWidget(loading);
    m_area->addWidget(m_empty);
    m_area->addWidget(m_scroll);
    column->addWidget(m_area, 1);

    m_inputArea = new QWidget(backdrop);
    auto* inputColumn = Box::column(m_inputArea, {12, 8, 12, 12});
    column->addWidget(m_inputArea);

    // The input row.
    m_inputRow = new QWidget(m_inputArea);
    auto* row = Box::row(m_inputRow, {0, 0, 0, 0}, 8);
    auto* box = new QFrame(m_inputRow);
    box->setObjectName(QStringLiteral("inputBox"));
    box->setStyleSheet(QStringLiteral("QFrame#inputBox { background:white; border-radius:24px; }"));
    box->setMinimumHeight(48);
    box->setMaximumHeight(100);
    auto* boxRow = Box::row(box, {16, 4, 6, 4});
    auto* input = new MessageInput(box);
    input->setPlaceholderText(QStringLiteral("Mesaj yazın..."));
    input->setFrameShape(QFrame::NoFrame);
    input->document()->setDocumentMargin(2);
    // The box draws the field: none of the theme's border and padding of
    // text fields, which left a single line a few pixels of room.
    input->setStyleSheet(QStringLiteral("QPlainTextEdit, QPlainTextEdit:focus { background: transparent; border: none;"
                                        " padding: 0; }"));
    QFont inputFont = input->font();
    inputFont.setPixelSize(14);
    input->setFont(inputFont);
    input->setFixedHeight(12 + input->fontMetrics().lineSpacing());
    input->onSubmit = [this] { sendMessage(); };
    input->setObjectName(QStringLiteral("chatInput"));
    TextLimit::apply(input, TextLimits::chatMessage, QStringLiteral("Mesaj"));
    m_input = input;
    boxRow->addWidget(m_input, 1);
    m_attach = new IconButton(QStringLiteral("attach_file"), AppColors::textSecondary, QStringLiteral("Dosya Ekle"), 22, box);
    m_attach->setObjectName(QStringLiteral("chatAttach"));
    connect(m_attach, &IconButton::clicked, this, &ModernChatScreen::showFileOptions);
    boxRow->addWidget(m_attach, 0, Qt::AlignBottom);
    row->addWidget(box, 1);
    auto* slot = new QWidget(m_inputRow);
    slot->setMinimumHeight(48);
    auto* slotRow = Box::row(slot, {0, 0, 0, 0});
    m_send = chatRoundSend(slot);
    m_send->setObjectName(QStringLiteral("chatSend"));
    connect(m_send, &IconButton::clicked, this, &ModernChatScreen::sendMessage);
    m_sendBusy = chatBusyCircle(slot);
    // The recorder gets a guarded pointer, so a recording reported after the screen is gone is
    // dropped.
    QPointer<ModernChatScreen> self(this);
    m_record = new VoiceRecordButton([self](const QString& path, int seconds) {
        if (self)
            self->handleVoiceRecord(path, seconds);
    }, slot);
    m_record->setObjectName(QStringLiteral("chatRecord"));
    slotRow->addWidget(m_send);
    slotRow->addWidget(m_sendBusy);
    slotRow->addWidget(m_record);
    row->addWidget(slot, 0, Qt::AlignBottom);
    inputColumn->addWidget(m_inputRow);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        onTextChanged();
        // Text set by the program is not typing: m_programEdit is up while sendText clears the
        // field or puts a refused text back. An emptied field is not reported either, whereas
        // blanks alone are.
        if (!m_programEdit && !m_input->toPlainText().isEmpty())
            m_store->userTyped();
        // Grows with its text up to the box.
        const int lines = std::clamp(int(m_input->document()->size().height()), 1, 4);
        // For a plain text document the size's height counts lines, not pixels. With a line
        // spacing of 17, three lines give 12 + 51 = 63 pixels; from four lines on it stays at 80,
        // which fits the box's maximum of 100 less its margins of 8.
        m_input->setFixedHeight(12 + lines * m_input->fontMetrics().lineSpacing());
    });

    // The preview row of a pending recording (built when one is pending).
    rebuildInputArea();
    return backdrop;
}

// Brings the input area in line with the three state fields and can be called at any time. The
// preview row exists only while a recording is pending; the input row is merely hidden, so a typed
// text outlives the recording.
void ModernChatScreen::rebuildInputArea()
{
    const bool pending = m_pendingAudioPath.has_value();
    if (pending && !m_preview) {
        m_preview = new QWidget(m_inputArea);
        m_preview->setObjectName(QStringLiteral("audioPreviewRow"));
        auto* row = Box::row(m_preview, {0, 0, 0, 0});
        auto* box = new QFrame(m_preview);
        box->setObjectName(QStringLiteral("previewBox"));
        box->setStyleSheet(QStringLiteral("QFrame#previewBox { background:white; border-radius:24px; }"));
        box->setFixedHeight(48);
        auto* boxRow = Box::row(box, {6, 0, 12, 0});
        auto* remove = new IconButton(QStringLiteral("delete"), AppColors::error, QStringLiteral("Sil"), 22, box);
        remove->setObjectName(QStringLiteral("deletePending"));
        connect(remove, &IconButton::clicked, this, &ModernChatScreen::cancelPendingAudio);
        boxRow->addWidget(remove);
        boxRow->addWidget(new AudioPreviewPlayer(*m_pendingAudioPath, m_pendingAudioDuration, box), 1);
        row->addWidget(box, 1);
        m_previewSend = chatRoundSend(m_preview);
        connect(m_previewSend, &IconButton::clicked, this, &ModernChatScreen::sendPendingAudio);
        m_previewBusy = chatBusyCircle(m_preview);
        row->addWidget(m_previewSend);
        row->addWidget(m_previewBusy);
        m_inputArea->layout()->addWidget(m_preview);
    } else if (!pending && m_preview) {
        // This can run inside a click on the preview's own delete button, so the row is hidden and
        // taken out of the layout now but deleted later. The three pointers are cleared together,
        // since the code below tests m_preview alone.
        m_preview->hide();
        m_inputArea->layout()->removeWidget(m_preview);
        m_preview->deleteLater();
        m_preview = nullptr;
        m_previewSend = nullptr;
        m_previewBusy = nullptr;
    }
    m_inputRow->setVisible(!pending);
    if (m_preview) {
        m_preview->setVisible(pending);
        m_previewSend->setVisible(!m_isSending);
        m_previewBusy->setVisible(m_isSending);
    }
    // Exactly one of the three shows. With text it is the send button, or the busy circle while
    // sending; without text it is the record button, which is switched off while sending.
    m_send->setVisible(m_hasText && !m_isSending);
    m_sendBusy->setVisible(m_hasText && m_isSending);
    m_record->setVisible(!m_hasText);
    m_record->setEnabledForRecording(!m_isSending);
    m_attach->setEnabled(!m_isSending);
}

void ModernChatScreen::setSending(bool sending)
{
    m_isSending = sending;
    rebuildInputArea();
}

void ModernChatScreen::onTextChanged()
{
    // Trimmed as in sendMessage, so blanks alone do not bring up the send button. The row is
    // rebuilt only when the answer flips, not on each key.
    const bool has = !m_input->toPlainText().trimmed().isEmpty();
    if (has != m_hasText) {
        m_hasText = has;
        rebuildInputArea();
    }
}

void ModernChatScreen::stopTyping()
{
    m_store->stopTyping();
}

void ModernChatScreen::redrawTyping()
{
    // The bubble is replaced and not updated, as its name is fixed when it is made. The pointer
    // must be null when no bubble shows, because redrawList reads it to place rows.
    if (m_typingBubble) {
        m_typingBubble->deleteLater();
        m_typingBubble = nullptr;
    }
    if (m_store->shouldShowTypingIndicator()) {
        m_typingBubble =
            new TypingIndicatorBubble(m_store->typingName(), m_store->isGroup(), kMaxBubbleWidth, m_listContent);
        m_listLayout->addWidget(m_typingBubble);
        if (!m_store->isLoading() && !m_store->messages().isEmpty())
            scrollToBottom();
    }
    redrawHeader();
}

namespace {

// The list's rows of one kind, in their order.
template <typename Row>
QList<Row*> rowsOf(const QVBoxLayout* list)
{
    // The stretch has no widget and the typing bubble is of another type, so the cast skips both.
    // A row given to deleteLater is still found until the event loop deletes it.
    QList<Row*> out;
    for (int i = 0; i < list->count(); ++i)
        if (auto* row = qobject_cast<Row*>(list->itemAt(i)->widget()))
            out.append(row);
    return out;
}

} // namespace

QList<ChatMessageItem*> ModernChatScreen::rows() const { return rowsOf<ChatMessageItem>(m_listLayout); }
QList<WaitingMessageItem*> ModernChatScreen::waitingRows() const { return rowsOf<WaitingMessageItem>(m_listLayout); }

// Matches the layout to the store. Each row still wanted is taken out of the old hash into a new
// one and moved to its place; what stays in the old hash has no message any more and is deleted.
// Delivered messages are handled first, then the waiting ones in the same way.
void ModernChatScreen::redrawList(bool latestIsNew)
{
    const QList<QJsonObject> waiting = m_store->refreshWaiting();
    const QList<ChatMessage>& messages = m_store->messages();
    const bool loading = m_store->isLoading();
    const bool group = m_store->isGroup();
    // Waiting messages win even while loading, so a text sent early is visible. Otherwise loading
    // shows the spinner, and an empty list the empty page.
    m_area->setCurrentIndex(!waiting.isEmpty() ? 2 : loading ? 0 : (messages.isEmpty() ? 1 : 2));
    const std::optional<QString> user = m_store->me();
    QHash<QString, ChatMessageItem*> kept;
    // Rows keep their identity across deliveries, keyed by the message id.
    for (int i = 0; i < messages.size(); ++i) {
        const ChatMessage& m = messages[i];
        // The first message and each one on another day than its predecessor get a date line:
        // Monday, Monday, Tuesday gives true, false, true.
        const bool separator = i == 0 || !ChatMessageItem::isSameDay(m.createdAt, messages[i - 1].createdAt);
        // Without a signed-in user no message counts as mine, and in a group each then gets a
        // sender name.
        const bool mine = user && m.senderId == *user;
        std::optional<QString> sender;
        if (group && !mine)
            sender = m_store->senderName(m.senderId);
        ChatMessageItem* row = m_rows.take(m.id);
        // The date line is settled when a row is made, so a changed need means a new row. That
        // happens when an older message of the same day arrives ahead of what was the first row.
        if (row && (row->dateSeparator() != nullptr) != separator) {
            row->deleteLater();
            row = nullptr;
        }
        if (!row) {
            // Only a newly built row at the very end can be the latest, and only if the store
            // reports a new arrival with this id.
            const bool latest = latestIsNew && i == messages.size() - 1 && m_store->lastMessageId() == m.id;
            QPointer<ModernChatScreen> self(this);
            row = new ChatMessageItem(m, mine, separator, latest, kMaxBubbleWidth,
                                      [self](const QString& url) { if (self) self->showImageFullScreen(url); },
                                      group, sender, m_listContent);
        } else if (sender) {
            // The name may have become known after the row was built.
            row->bubble()->setSenderName(*sender);
        }
        kept.insert(m.id, row);
        // Taking each row out and adding it again at the end leaves the list in message order. The
        // typing bubble stays last: with a stretch, three rows and the bubble there are five
        // items, so the row goes in at index 4.
        m_listLayout->removeWidget(row);
        m_listLayout->insertWidget(m_listLayout->count() - (m_typingBubble ? 1 : 0), row);
    }
    for (ChatMessageItem* gone : std::as_const(m_rows))
        gone->deleteLater();
    m_rows = kept;

    // then what waits, below the delivered messages
    QHash<QString, WaitingMessageItem*> keptWaiting;
    for (const QJsonObject& item : waiting) {
        const QString id = item.value(QStringLiteral("clientMessageId")).toString();
        WaitingMessageItem* row = m_waitingRows.take(id);
        // The local path counts only until the item has a file URL; after that the row gets an
        // empty path.
        const QString localPath = item.value(QStringLiteral("fileUrl")).isString()
            ? QString()
            : item.value(QStringLiteral("localPath")).toString();
        // A row made without a picture cannot take one later, so it is rebuilt once a local path
        // is there.
        if (row && row->picture() == nullptr && !localPath.isEmpty()) {
            row->deleteLater();
            row = nullptr;
        }
        if (!row)
            row = new WaitingMessageItem(
                {.clientMessageId = id,
                 .messageType = chatMessageTypeFromWire(item.value(QStringLiteral("messageType")).toString()),
                 .content = item.value(QStringLiteral("content")).toString(),
                 .fileName = item.value(QStringLiteral("fileName")).toString(),
                 .localPath = localPath},
                kMaxBubbleWidth, m_listContent);
        keptWaiting.insert(id, row);
        m_listLayout->removeWidget(row);
        m_listLayout->insertWidget(m_listLayout->count() - (m_typingBubble ? 1 : 0), row);
    }
    for (WaitingMessageItem* gone : std::as_const(m_waitingRows))
        gone->deleteLater();
    m_waitingRows = keptWaiting;
}

void ModernChatScreen::onSenderNamed(const QString& senderId, const QString& name)
{
    const QList<ChatMessage>& messages = m_store->messages();
    // A row knows only its message id, so the sender is looked up in the store's messages. A row
    // whose message is no longer there is passed over.
    for (ChatMessageItem* row : rows()) {
        const auto m = std::find_if(messages.begin(), messages.end(),
                                    [&](const ChatMessage& x) { return x.id == row->messageId(); });
        if (m != messages.end() && m->senderId == senderId)
            row->bubble()->setSenderName(name);
    }
}

void ModernChatScreen::scrollToBottom()
{
    QPointer<ModernChatScreen> self(this);
    // Rows just added are not laid out yet and the bar's maximum is still the old one, so the jump
    // waits for the event loop. m_followBottom then lets rangeChanged follow if the list grows
    // once more.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_followBottom = true;
        QScrollBar* bar = self->m_scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

// --- sending -------------------------------------------------------------------

void ModernChatScreen::sendMessage()
{
    const QString text = m_input->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    QCoro::connect(sendText(text), this, [] {});
}

// The text is taken by value, so the coroutine has its own copy; the caller's string is gone after
// the first wait.
OwnedTask<void> ModernChatScreen::sendText(QString text)
{
    // no busy state: the text shows as waiting at once, and attach, voice
    // and later texts stay usable (they go out behind it)
    stopTyping();
    // The flag keeps the clearing from counting as typing right after stopTyping.
    m_programEdit = true;
    m_input->clear();
    m_programEdit = false;
    // Copied once, so sending and marking as read use the same conversation on both sides of the
    // wait.
    const QString conversation = m_store->args().conversationId;
    try {
        // The service's own task: the message goes out after the screen is left.
        co_await m_chat->sendMessage(text, conversation);
        scrollToBottom();
        co_await ConversationStore::markAsRead(QPointer<ChatService>(m_chat), conversation);
    } catch (const ChatMessageQueued&) {
        // it waits in the conversation and goes out later: nothing failed
        scrollToBottom();
    } catch (const std::exception& e) {
        SnackBar::error(this, QStringLiteral("Mesaj gönderilemedi: ") + ChatFormat::failureText(e));
        // refused: it is nowhere else, so it goes back into the input,
        // before whatever was typed meanwhile
        const QString typed = m_input->toPlainText();
        // Refused "Merhaba" with "nasılsın" typed meanwhile becomes two lines, "Merhaba" first.
        // The flag is up again because this is not typing.
        m_programEdit = true;
        m_input->setPlainText(typed.isEmpty() ? text : text + QLatin1Char('\n') + typed);
        m_programEdit = false;
    }
}

void ModernChatScreen::showFileOptions()
{
    if (m_isSending)
        return;
    // The choice arrives after this method has returned, when the screen may already be gone.
    QPointer<ModernChatScreen> self(this);
    fileOptionsSheet(this, [self](const QString& label) {
        if (self)
            self->chooseFileOption(label);
    })->present();
}

void ModernChatScreen::chooseFileOption(const QString& label)
{
    QCoro::connect(sendFile(label), this, [] {});
}

OwnedTask<void> ModernChatScreen::sendFile(QString label)
{
    const QString conversation = m_store->args().conversationId;
    const ChatFileChoice choice = chatFileChoice(label);
    // Shared with pickUploadAndSend: it calls onUploaded during the work, and this coroutine reads
    // uploaded afterwards to see how far the sending came.
    auto sending = std::make_shared<ChatFileSending>();
    QPointer<ModernChatScreen> self(this);
    // The busy state begins with this callback and not with the choice of a file, so the input
    // stays usable until then.
    sending->onUploaded = [self] {
        if (self)
            self->setSending(true);
    };
    try {
        co_await pickUploadAndSend(m_storage, m_chat, conversation, choice, sending);
        scrollToBottom();
        co_await ConversationStore::markAsRead(QPointer<ChatService>(m_chat), conversation);
    } catch (const ChatMessageQueued&) {
        scrollToBottom();
    } catch (const std::exception& e) {
        // After the upload the error speaks of sending; before it, the text belongs to the chosen
        // option.
        SnackBar::error(this, (sending->uploaded ? QStringLiteral("Dosya gönderilemedi: ") : choice.failure) +
                                  ChatFormat::failureText(e));
    }
    // Cleared only if the upload was reached. Otherwise a failed choice could end the busy state
    // of a voice clip being sent at the same time.
    if (sending->uploaded)
        setSending(false);
}

// --- voice ---------------------------------------------------------------------

void ModernChatScreen::handleVoiceRecord(const QString& path, int seconds)
{
    // The path alone decides whether a recording is pending. It is set together with the duration
    // before the rebuild, which hands both to the preview player.
    m_pendingAudioPath = path;
    m_pendingAudioDuration = seconds;
    rebuildInputArea();
}

void ModernChatScreen::sendPendingAudio()
{
    // m_isSending keeps a second tap from sending the same clip twice.
    if (!m_pendingAudioPath || m_isSending)
        return;
    QCoro::connect(sendAudio(), this, [] {});
}

OwnedTask<void> ModernChatScreen::sendAudio()
{
    setSending(true);
    const QString conversation = m_store->args().conversationId;
    try {
        co_await uploadAndSendVoice(m_storage, m_chat, conversation, *m_pendingAudioPath);
        // The path is cleared before the rebuild, which then removes the preview and brings the
        // input row back. Recording and attaching stay off until setSending(false) at the end.
        m_pendingAudioPath.reset();
        m_pendingAudioDuration = 0;
        rebuildInputArea();
        scrollToBottom();
        co_await ConversationStore::markAsRead(QPointer<ChatService>(m_chat), conversation);
    } catch (const ChatMessageQueued&) {
        // the clip waits in the conversation
        m_pendingAudioPath.reset();
        m_pendingAudioDuration = 0;
        rebuildInputArea();
        scrollToBottom();
    } catch (const std::exception& e) {
        // The path is kept after a failure, so the preview stays and its send button returns for
        // another try.
        SnackBar::error(this, QStringLiteral("Ses kaydı gönderilemedi: ") + ChatFormat::failureText(e));
    }
    setSending(false);
}

void ModernChatScreen::cancelPendingAudio()
{
    // Discarding a recording also deletes its file from disk, which must happen before the path is
    // reset.
    if (m_pendingAudioPath && QFile::exists(*m_pendingAudioPath))
        QFile::remove(*m_pendingAudioPath);
    m_pendingAudioPath.reset();
    m_pendingAudioDuration = 0;
    rebuildInputArea();
}

// --- image and call ------------------------------------------------------------

QDialog* ModernChatScreen::showImageFullScreen(const QString& url)
{
    return showImageOverWindow(window(), url);
}

void ModernChatScreen::makePhoneCall()
{
    const std::optional<User>& other = m_store->otherUser();
    if (!other || other->phone.isEmpty()) {
        SnackBar::info(this, QStringLiteral("Telefon numarası bulunamadı"));
        return;
    }
    const std::optional<QUrl> link = ChatFormat::phoneLink(other->phone);
    // The checks run in order and stop at the first failure: a link could be formed, something can
    // open it, and opening worked. All three failures give the same message.
    if (!link || !UrlOpener::shared().canOpen(*link) || !UrlOpener::shared().open(*link))
        SnackBar::info(this, QStringLiteral("Telefon araması başlatılamadı"));
}

// --- lifetime --------------------------------------------------------------------

void ModernChatScreen::onFirstFrame()
{
    // The desktop layout has no phone button of its own here, so the call is offered to the route
    // provider as a callback. Groups have no single person to call and register none.
    if (isDesktop() && !m_store->args().isGroup && routes()) {
        QPointer<ModernChatScreen> self(this);
        routes()->setChatPhoneCallCallback([self] {
            if (self)
                self->makePhoneCall();
        });
    }
}

// The callback is cleared for groups as well, although they set none. With m_chat null, a sending
// coroutine that resumes after this passes a null pointer on to markAsRead.
void ModernChatScreen::onLeave()
{
    m_store->leave();
    if (isDesktop() && routes())
        routes()->clearChatPhoneCallCallback();
    m_chat = nullptr;
}
