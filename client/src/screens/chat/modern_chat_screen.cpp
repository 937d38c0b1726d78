#include "screens/chat/modern_chat_screen.h"

#include "components/bottom_sheet.h"
#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "components/text_limit.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "providers/route_provider.h"
#include "services/chat/chat_format.h"
#include "screens/chat/widgets/chat_message_item.h"
#include "services/chat/chat_offline_queue.h"
#include "services/chat/chat_storage_service.h"
#include "services/chat/presence_service.h"
#include "services/core/backend_client.h"
#include "services/interfaces/i_user_service.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"
#include "components/brand_logo.h"
#include "widgets/audio_player_widget.h"
#include "components/media_viewer.h"
#include "components/network_image.h"
#include "widgets/voice_record_button.h"
#include "utils/text_limits.h"

#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSet>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The faint brand mark behind the messages.
class ChatBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppColors::background);
        static const QPixmap mark(QFileInfo(BrandLogo::logoFile()).dir().filePath(QStringLiteral("qorin_pdf.png")));
        const QPixmap shown = mark.isNull() ? QPixmap() : mark.scaled(300, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!shown.isNull()) {
            p.setOpacity(0.03);
            p.drawPixmap(rect().center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
        }
    }
};

// The text field: Enter sends, Shift+Enter breaks the line.
class MessageInput : public QPlainTextEdit {
public:
    std::function<void()> onSubmit;
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::ShiftModifier)) {
            if (onSubmit)
                onSubmit();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
};

QWidget* busyCircle(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setFixedSize(40, 40);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("background: rgba(151,0,31,26); border-radius:20px;"));
    auto* spinner = new CircularProgress(20, AppColors::primary, box);
    spinner->setGeometry(10, 10, 20, 20);
    return box;
}

IconButton* roundSend(QWidget* parent)
{
    auto* send = new IconButton(QStringLiteral("send"), AppColors::white, QStringLiteral("Gönder"), 20, parent);
    send->setFixedSize(40, 40);
    send->setStyleSheet(QStringLiteral("background:%1; border-radius:20px;").arg(AppColors::primary.name()));
    return send;
}

} // namespace

ModernChatScreen::ModernChatScreen(ChatScreenArgs args, const ScreenContext& context, QWidget* parent)
    : Screen(context, parent), m_args(std::move(args))
{
    setObjectName(QStringLiteral("ModernChatScreen"));
    m_users = &context.service<IUserService>();
    m_chat = &context.service<ChatService>();
    m_storage = &context.service<ChatStorageService>();
    m_presence = &context.service<PresenceService>();
    if (BackendClient* client = context.services ? context.services->tryGet<BackendClient>() : nullptr) {
        AudioPlayerWidget::setStorageClient(client);
        ChatFormat::setFileStore(QUrl(client->url()));
    }
    m_isGroup = m_args.isGroup;

    m_typingTimer = new QTimer(this);
    m_typingTimer->setSingleShot(true);
    m_typingTimer->setInterval(3000);
    connect(m_typingTimer, &QTimer::timeout, this, &ModernChatScreen::stopTyping);
    m_typingIndicatorTimer = new QTimer(this);
    m_typingIndicatorTimer->setSingleShot(true);
    m_typingIndicatorTimer->setInterval(5000);

    auto* column = Box::column(this, {0, 0, 0, 0}, 0);
    if (!isDesktop())
        column->addWidget(buildHeader());
    column->addWidget(buildContent(), 1);

    // The header shows the given name at once when both id and name came.
    if (!m_isGroup && m_args.otherUserId && !m_args.otherUserId->isEmpty() && m_args.otherUserName &&
        !m_args.otherUserName->isEmpty()) {
        User provisional;
        provisional.id = *m_args.otherUserId;
        provisional.name = *m_args.otherUserName;
        provisional.role = UserRole::technician;
        provisional.createdAt = provisional.updatedAt = FirmTime::now();
        m_otherUser = provisional;
    }
    redrawHeader();

    // Streams: messages (the cached list first, then the loaded one), typing, presence.
    QPointer<ModernChatScreen> self(this);
    m_messagesListener = m_chat->getMessagesStream(
        m_args.conversationId, this, [self](const QList<ChatMessage>& list) { if (self) self->onMessages(list); },
        [self](const QList<ChatMessage>& loaded) {
            // A conversation without messages ends its loading too.
            if (!self)
                return;
            if (loaded.isEmpty()) {
                if (self->m_isLoading) {
                    self->m_isLoading = false;
                    self->redrawList(false);
                }
            } else {
                self->onMessages(loaded);
            }
        });
    m_typingListener = m_presence->getTypingStream().listen(
        this, [self](const PresenceService::TypingMap& typing) { if (self) self->onTyping(typing); });
    m_presenceListener =
        m_presence->getPresenceStream().listen(this, [self](const PresenceService::PresenceMap&) { if (self) self->onPresence(); });
    m_notifications.setConversationActive(m_args.conversationId);
    // what the offline queue holds of this conversation shows as waiting
    ChatOfflineQueue& queue = m_chat->offlineQueue();
    connect(&queue, &ChatOfflineQueue::changed, this, [this] { redrawList(false); });
    connect(&queue, &ChatOfflineQueue::itemSent, this, &ModernChatScreen::onQueueSent);
    m_lastWaiting = waitingItems();
    if (!m_lastWaiting.isEmpty())
        redrawList(false);
    QCoro::connect(loadOtherUser(), this, [] {});
    markAsReadBackground();
    markAsReadBackground(); // the environment's first run
}

ModernChatScreen::~ModernChatScreen()
{
    if (!hasLeft())
        onLeave();
}

std::optional<QString> ModernChatScreen::me() const
{
    return m_chat ? m_chat->signedInUserId() : std::nullopt;
}

QWidget* ModernChatScreen::buildHeader()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("chatAppBar"));
    bar->setFixedHeight(64);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QFrame#chatAppBar { background:%1; }").arg(AppColors::primary.name()));
    auto* row = Box::row(bar, {8, 0, 8, 0});
    auto* back = new IconButton(QStringLiteral("arrow_back"), AppColors::white, QStringLiteral("Geri"), 24, bar);
    back->setOnPrimary(true);
    connect(back, &IconButton::clicked, this, [this] {
        if (PageNavigator* p = pages())
            p->pop();
    });
    row->addWidget(back);
    m_avatar = new QLabel(bar);
    m_avatar->setObjectName(QStringLiteral("chatHeaderAvatar"));
    m_avatar->setFixedSize(40, 40);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setStyleSheet(QStringLiteral("background: rgba(255,255,255,51); border-radius:20px; color:white;"
                                           " font-weight:bold; font-size:16px;"));
    row->addWidget(m_avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("chatHeaderTitle"));
    m_title->setStyleSheet(QStringLiteral("color:white; font-size:17px; font-weight:600;"));
    m_online = new QLabel(QStringLiteral("online"), bar);
    m_online->setStyleSheet(QStringLiteral("color: rgba(255,255,255,178); font-size:12px;"));
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_online);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    m_phone = new IconButton(QStringLiteral("phone"), AppColors::white, QStringLiteral("Ara"), 24, bar);
    m_phone->setObjectName(QStringLiteral("chatPhone"));
    m_phone->setOnPrimary(true);
    connect(m_phone, &IconButton::clicked, this, &ModernChatScreen::makePhoneCall);
    row->addWidget(m_phone);
    return bar;
}

void ModernChatScreen::redrawHeader()
{
    if (!m_title)
        return;
    QString title = m_args.conversationTitle;
    if (m_isGroup) {
        m_avatar->setPixmap(AppIcons::pixmap(QStringLiteral("group"), AppColors::white, 22));
    } else {
        m_avatar->setPixmap(QPixmap());
        m_avatar->setText(m_otherUser ? ChatFormat::initialOf(m_otherUser->name) : QStringLiteral("?"));
        if (m_otherUser)
            title = m_otherUser->name;
    }
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, std::max(120, width() - 200)));
    m_title->setToolTip(title);
    m_online->setVisible(!m_isGroup && !shouldShowTypingIndicator() && m_isOtherUserOnline);
    m_phone->setVisible(!m_isGroup);
}

void ModernChatScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    redrawHeader();
    // Window metrics changed: the read mark goes out again.
    if (isVisible())
        markAsReadBackground();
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
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_listContent);
    // The newest end stays in view while rows arrive or the typing row shows.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_followBottom)
            m_scroll->verticalScrollBar()->setValue(max);
    });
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
    m_send = roundSend(slot);
    m_send->setObjectName(QStringLiteral("chatSend"));
    connect(m_send, &IconButton::clicked, this, &ModernChatScreen::sendMessage);
    m_sendBusy = busyCircle(slot);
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
        if (!m_programEdit)
            onUserEdit();
        // Grows with its text up to the box.
        const int lines = std::clamp(int(m_input->document()->size().height()), 1, 4);
        m_input->setFixedHeight(12 + lines * m_input->fontMetrics().lineSpacing());
    });

    // The preview row of a pending recording (built when one is pending).
    rebuildInputArea();
    return backdrop;
}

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
        m_previewSend = roundSend(m_preview);
        connect(m_previewSend, &IconButton::clicked, this, &ModernChatScreen::sendPendingAudio);
        m_previewBusy = busyCircle(m_preview);
        row->addWidget(m_previewSend);
        row->addWidget(m_previewBusy);
        m_inputArea->layout()->addWidget(m_preview);
    } else if (!pending && m_preview) {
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
    const bool has = !m_input->toPlainText().trimmed().isEmpty();
    if (has != m_hasText) {
        m_hasText = has;
        rebuildInputArea();
    }
}

void ModernChatScreen::onUserEdit()
{
    if (m_input->toPlainText().isEmpty())
        return;
    m_typingTimer->stop();
    if (!m_isTyping) {
        m_isTyping = true;
        m_typingUserId.reset();
        redrawTyping();
    }
    QCoro::connect(m_presence->updateTypingStatus(m_args.conversationId, true), this, [] {});
    m_typingTimer->start();
}

void ModernChatScreen::stopTyping()
{
    m_typingTimer->stop();
    QPointer<ModernChatScreen> self(this);
    QTimer::singleShot(500, this, [self] {
        if (self && self->m_isTyping) {
            self->m_isTyping = false;
            self->redrawTyping();
        }
    });
    QCoro::connect(m_presence->updateTypingStatus(m_args.conversationId, false), this, [] {});
}

bool ModernChatScreen::shouldShowTypingIndicator() const
{
    const std::optional<QString> user = me();
    return !m_isTyping && user && m_typingUserId && *m_typingUserId != *user;
}

void ModernChatScreen::onTyping(const QMap<QString, QString>& typing)
{
    const std::optional<QString> user = me();
    if (!user) {
        m_typingIndicatorTimer->stop();
        m_typingUserId.reset();
    } else if (m_isFirstTypingEvent) {
        m_isFirstTypingEvent = false;
        m_typingUserId.reset();
    } else {
        const QString entry = typing.value(m_args.conversationId);
        if ((m_typingUserId && *m_typingUserId == *user) || entry.isEmpty() || entry == *user) {
            m_typingIndicatorTimer->stop();
            m_typingUserId.reset();
        } else {
            if (!m_typingUserId || *m_typingUserId != entry) {
                m_typingUserId = entry;
                loadUserInfoForMessage(entry);
            }
            m_typingIndicatorTimer->disconnect(this);
            QPointer<ModernChatScreen> self(this);
            connect(m_typingIndicatorTimer, &QTimer::timeout, this, [self, entry] {
                if (self && self->m_typingUserId == entry) {
                    self->m_typingUserId.reset();
                    self->redrawTyping();
                }
            });
            m_typingIndicatorTimer->start();
        }
    }
    redrawTyping();
}

void ModernChatScreen::redrawTyping()
{
    const bool show = shouldShowTypingIndicator();
    if (m_typingBubble) {
        m_typingBubble->deleteLater();
        m_typingBubble = nullptr;
    }
    if (show) {
        std::optional<QString> name;
        if (m_isGroup) {
            if (m_participantNames.contains(*m_typingUserId))
                name = m_participantNames.value(*m_typingUserId);
        } else if (m_otherUser) {
            name = m_otherUser->name;
        }
        m_typingBubble = new TypingIndicatorBubble(name, m_isGroup, kMaxBubbleWidth, m_listContent);
        m_listLayout->addWidget(m_typingBubble);
        if (!m_isLoading && !m_messages.isEmpty())
            scrollToBottom();
    }
    redrawHeader();
}

void ModernChatScreen::onPresence()
{
    if (!m_otherUser || !m_presence)
        return;
    const auto& presence = m_presence->presence();
    const auto found = presence.find(m_otherUser->id);
    m_isOtherUserOnline = found != presence.end() && found->isOnline;
    redrawHeader();
}

void ModernChatScreen::onMessages(QList<ChatMessage> list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const ChatMessage& a, const ChatMessage& b) { return a.createdAt < b.createdAt; });
    const bool bringsNew = !list.isEmpty() && (list.size() > m_lastMessageCount || list.last().id != m_lastMessageId);
    if (list.size() == m_messages.size() && (list.isEmpty() || m_messages.isEmpty() || list.last().id == m_messages.last().id)) {
        if (m_isLoading) {
            m_isLoading = false;
            redrawList(false);
        }
        return;
    }
    if (m_isGroup) {
        QSet<QString> senders;
        for (const ChatMessage& m : list)
            if (!m_participantNames.contains(m.senderId))
                senders.insert(m.senderId);
        for (const QString& sender : senders)
            loadUserInfoForMessage(sender);
    }
    m_lastMessageCount = int(list.size());
    if (!list.isEmpty())
        m_lastMessageId = list.last().id;
    m_messages = list;
    m_isLoading = false;
    redrawList(bringsNew);
    if (bringsNew) {
        scrollToBottom();
        markAsReadBackground();
    }
}

namespace {

// The list's rows of one kind, in their order.
template <typename Row>
QList<Row*> rowsOf(const QVBoxLayout* list)
{
    QList<Row*> out;
    for (int i = 0; i < list->count(); ++i)
        if (auto* row = qobject_cast<Row*>(list->itemAt(i)->widget()))
            out.append(row);
    return out;
}

} // namespace

QList<ChatMessageItem*> ModernChatScreen::rows() const { return rowsOf<ChatMessageItem>(m_listLayout); }
QList<WaitingMessageItem*> ModernChatScreen::waitingRows() const { return rowsOf<WaitingMessageItem>(m_listLayout); }

QList<QJsonObject> ModernChatScreen::waitingItems()
{
    const std::optional<QString> user = me();
    if (!user)
        return {};
    QSet<QString> delivered;
    for (const ChatMessage& m : std::as_const(m_messages))
        if (m.clientMessageId)
            delivered.insert(*m.clientMessageId);
    const auto idOf = [](const QJsonObject& item) { return item.value(QStringLiteral("clientMessageId")).toString(); };
    m_sentWaiting.erase(std::remove_if(m_sentWaiting.begin(), m_sentWaiting.end(),
                                       [&](const QJsonObject& item) { return delivered.contains(idOf(item)); }),
                        m_sentWaiting.end());
    // the sent ones are older than what still waits
    QList<QJsonObject> out = m_sentWaiting;
    for (const QJsonObject& item : m_chat->offlineQueue().waitingItems(m_args.conversationId, *user))
        if (!delivered.contains(idOf(item)) &&
            std::none_of(out.begin(), out.end(), [&](const QJsonObject& o) { return idOf(o) == idOf(item); }))
            out.append(item);
    return out;
}

void ModernChatScreen::onQueueSent(const QString& clientMessageId)
{
    for (const QJsonObject& item : std::as_const(m_lastWaiting))
        if (item.value(QStringLiteral("clientMessageId")).toString() == clientMessageId)
            m_sentWaiting.append(item);
    redrawList(false);
}

void ModernChatScreen::redrawList(bool latestIsNew)
{
    m_lastWaiting = waitingItems();
    m_area->setCurrentIndex(!m_lastWaiting.isEmpty() ? 2 : m_isLoading ? 0 : (m_messages.isEmpty() ? 1 : 2));
    const std::optional<QString> user = me();
    QHash<QString, ChatMessageItem*> kept;
    // Rows keep their identity across deliveries, keyed by the message id.
    for (int i = 0; i < m_messages.size(); ++i) {
        const ChatMessage& m = m_messages[i];
        const bool separator = i == 0 || !ChatMessageItem::isSameDay(m.createdAt, m_messages[i - 1].createdAt);
        const bool mine = user && m.senderId == *user;
        std::optional<QString> sender;
        if (m_isGroup && !mine) {
            if (m_participantNames.contains(m.senderId))
                sender = m_participantNames.value(m.senderId);
            else {
                sender = QStringLiteral("Kullanıcı");
                loadUserInfoForMessage(m.senderId);
            }
        }
        ChatMessageItem* row = m_rows.take(m.id);
        if (row && (row->dateSeparator() != nullptr) != separator) {
            row->deleteLater();
            row = nullptr;
        }
        if (!row) {
            const bool latest = latestIsNew && i == m_messages.size() - 1 && m_lastMessageId == m.id;
            QPointer<ModernChatScreen> self(this);
            row = new ChatMessageItem(m, mine, separator, latest, kMaxBubbleWidth,
                                      [self](const QString& url) { if (self) self->showImageFullScreen(url); },
                                      m_isGroup, sender, m_listContent);
        } else if (sender) {
            row->bubble()->setSenderName(*sender);
        }
        kept.insert(m.id, row);
        m_listLayout->removeWidget(row);
        m_listLayout->insertWidget(m_listLayout->count() - (m_typingBubble ? 1 : 0), row);
    }
    for (ChatMessageItem* gone : std::as_const(m_rows))
        gone->deleteLater();
    m_rows = kept;

    // then what waits, below the delivered messages
    QHash<QString, WaitingMessageItem*> keptWaiting;
    for (const QJsonObject& item : std::as_const(m_lastWaiting)) {
        const QString id = item.value(QStringLiteral("clientMessageId")).toString();
        WaitingMessageItem* row = m_waitingRows.take(id);
        const QString localPath = item.value(QStringLiteral("fileUrl")).isString()
            ? QString()
            : item.value(QStringLiteral("localPath")).toString();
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

void ModernChatScreen::scrollToBottom()
{
    QPointer<ModernChatScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_followBottom = true;
        QScrollBar* bar = self->m_scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
}

void ModernChatScreen::markAsReadBackground()
{
    QCoro::connect(markAsRead(QPointer<ChatService>(m_chat), m_args.conversationId), this, [] {});
}

QCoro::Task<void> ModernChatScreen::markAsRead(QPointer<ChatService> chat, QString conversationId)
{
    try {
        if (chat)
            co_await chat->markAsRead(conversationId);
    } catch (...) {
        // Read marks are best effort.
    }
}

// --- the other user and sender names -----------------------------------------

OwnedTask<void> ModernChatScreen::loadOtherUser()
{
    try {
        const std::optional<QString> user = me();
        if (!user || m_isGroup)
            co_return;
        const std::optional<QString> other = m_args.otherUserId;
        if (other && !other->isEmpty()) {
            QCoro::connect(fetchOtherUser(*other), this, [] {});
            co_return;
        }
        co_await loadFromConversation(*user);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading other user info"), e);
    }
}

OwnedTask<void> ModernChatScreen::fetchOtherUser(QString userId)
{
    try {
        const std::optional<User> found = co_await m_users->getUser(userId);
        // left while it was asked: the page lets its services go and keeps no header
        if (found && !hasLeft()) {
            m_otherUser = *found;
            redrawHeader();
            onPresence();
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading user details"), e);
    }
}

OwnedTask<void> ModernChatScreen::loadFromConversation(QString me)
{
    if (!m_chat)
        co_return;
    try {
        const QList<ChatConversation> list = co_await m_chat->getConversations();
        if (list.isEmpty())
            throw AppException(QStringLiteral("Konuşma bulunamadı"));
        // A conversation the list does not hold leaves the header as opened.
        auto found = std::find_if(list.begin(), list.end(),
                                  [&](const ChatConversation& c) { return c.id == m_args.conversationId; });
        if (found == list.end())
            co_return;
        const ChatConversation conversation = *found;
        m_isGroup = conversation.type == ChatConversationType::group;
        redrawHeader();
        if (conversation.participants.isEmpty())
            co_return;
        if (m_isGroup) {
            QHash<QString, QString> names;
            for (const ChatParticipant& p : conversation.participants) {
                const std::optional<User> u = co_await m_users->getUser(p.userId);
                if (u)
                    names.insert(p.userId, u->name);
            }
            m_participantNames = names;
            redrawList(false);
            co_return;
        }
        const std::optional<QString> other = ChatFormat::otherMemberOf(conversation, me);
        const std::optional<User> u = co_await m_users->getUser(*other);
        if (u) {
            m_otherUser = *u;
            redrawHeader();
            onPresence();
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading other user info from conversation"), e);
    }
}

void ModernChatScreen::loadUserInfoForMessage(const QString& senderId)
{
    if (m_participantNames.contains(senderId))
        return;
    QCoro::connect(lookUpSender(senderId), this, [] {});
}

OwnedTask<void> ModernChatScreen::lookUpSender(QString senderId)
{
    try {
        const std::optional<User> u = co_await m_users->getUser(senderId);
        if (!u)
            co_return;
        m_participantNames.insert(senderId, u->name);
        for (ChatMessageItem* row : rows()) {
            const auto m = std::find_if(m_messages.begin(), m_messages.end(),
                                        [&](const ChatMessage& x) { return x.id == row->messageId(); });
            if (m != m_messages.end() && m->senderId == senderId)
                row->bubble()->setSenderName(u->name);
        }
        if (m_typingUserId == senderId)
            redrawTyping();
    } catch (...) {
        // A missing name keeps "Kullanıcı".
    }
}

// --- sending -------------------------------------------------------------------

void ModernChatScreen::sendMessage()
{
    const QString text = m_input->toPlainText().trimmed();
    if (text.isEmpty() || m_isSending)
        return;
    QCoro::connect(sendText(text), this, [] {});
}

OwnedTask<void> ModernChatScreen::sendText(QString text)
{
    setSending(true);
    stopTyping();
    m_programEdit = true;
    m_input->clear();
    m_programEdit = false;
    const QString conversation = m_args.conversationId;
    try {
        // The service's own task: the message goes out after the screen is left.
        co_await m_chat->sendMessage(text, conversation);
        scrollToBottom();
        co_await markAsRead(QPointer<ChatService>(m_chat), conversation);
    } catch (const ChatMessageQueued&) {
        // it waits in the conversation and goes out later: nothing failed
        scrollToBottom();
    } catch (const std::exception& e) {
        SnackBar::error(this, QStringLiteral("Mesaj gönderilemedi: ") + ChatFormat::failureText(e));
        // refused: it is nowhere else, so it goes back into the input,
        // before whatever was typed meanwhile
        const QString typed = m_input->toPlainText();
        m_programEdit = true;
        m_input->setPlainText(typed.isEmpty() ? text : text + QLatin1Char('\n') + typed);
        m_programEdit = false;
    }
    setSending(false);
}

void ModernChatScreen::showFileOptions()
{
    if (m_isSending)
        return;
    auto* sheet = new BottomSheet(this);
    sheet->setObjectName(QStringLiteral("fileOptionsSheet"));
    auto* title = new QLabel(QStringLiteral("Dosya Ekle"), sheet);
    title->setStyleSheet(QStringLiteral("font-size:17px; font-weight:600; color:#333333; padding:8px;"));
    sheet->body()->addWidget(title, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    struct Option {
        const char* label;
        const char* icon;
        QRgb color;
    };
    for (const Option& o : {Option{"Galeri", "photo_library", 0xFF1976D2}, Option{"Kamera", "camera_alt", 0xFF388E3C},
                            Option{"Video", "videocam", 0xFFF57C00}, Option{"PDF", "picture_as_pdf", 0xFFB00020}}) {
        const QString label = QString::fromUtf8(o.label);
        auto* button = new ClickableFrame(sheet);
        button->setObjectName(QStringLiteral("option_") + label);
        auto* column = new QVBoxLayout(button);
        auto* square = new QLabel(button);
        square->setFixedSize(56, 56);
        square->setAlignment(Qt::AlignCenter);
        QColor tint = QColor::fromRgba(o.color);
        tint.setAlphaF(0.1);
        square->setStyleSheet(QStringLiteral("background:%1; border-radius:12px;").arg(tint.name(QColor::HexArgb)));
        square->setPixmap(AppIcons::pixmap(QString::fromUtf8(o.icon), QColor::fromRgba(o.color), 28));
        column->addWidget(square, 0, Qt::AlignHCenter);
        auto* text = new QLabel(label, button);
        text->setStyleSheet(QStringLiteral("color:#333333; font-size:12px; font-weight:500;"));
        column->addWidget(text, 0, Qt::AlignHCenter);
        QPointer<ModernChatScreen> self(this);
        connect(button, &ClickableFrame::clicked, sheet, [self, sheet, label] {
            sheet->accept();
            if (self)
                self->chooseFileOption(label);
        });
        row->addWidget(button);
    }
    sheet->body()->addLayout(row);
    sheet->present();
}

void ModernChatScreen::chooseFileOption(const QString& label)
{
    QCoro::connect(sendFile(label), this, [] {});
}

namespace {

struct FileChoice {
    enum class Source { gallery, camera, video, pdf } source;
    QString failure;  // the message before the reason of a failed pick or upload
    QString type;     // the message's type
};

FileChoice fileChoice(const QString& label)
{
    using Source = FileChoice::Source;
    if (label == QLatin1String("Galeri"))
        return {Source::gallery, QStringLiteral("Fotoğraf yüklenemedi: "), QStringLiteral("image")};
    if (label == QLatin1String("Kamera"))
        return {Source::camera, QStringLiteral("Fotoğraf çekilemedi: "), QStringLiteral("image")};
    if (label == QLatin1String("Video"))
        return {Source::video, QStringLiteral("Video yüklenemedi: "), QStringLiteral("video")};
    return {Source::pdf, QStringLiteral("PDF yüklenemedi: "), QStringLiteral("file")};
}

// Where a file's sending stands, for the screen while it is there.
struct FileSending {
    bool uploaded = false;
    std::function<void()> onUploaded;
};

// The uploaded file; when no server answered, the checked file goes into the
// offline queue as a message of its type instead (ChatMessageQueued).
QCoro::Task<ChatFile> uploadedOrQueued(QCoro::Task<ChatFile> upload, ChatService* chat, QString conversation,
                                       QString messageType)
{
    std::optional<QueuedChatFile> waiting;
    QString reason;
    try {
        co_return co_await std::move(upload);
    } catch (const ChatUploadUnanswered& e) {
        if (!e.file())
            throw;
        waiting = *e.file();
        reason = e.message();
    }
    co_await chat->queueFile(conversation, *waiting, messageType);
    throw ChatMessageQueued(reason);
}

QCoro::Task<ChatFile> pickAndUpload(ChatStorageService* storage, QString conversation, FileChoice::Source source)
{
    switch (source) {
    case FileChoice::Source::gallery:
        co_return co_await storage->uploadPhoto(conversation, ChatFilePickers::ImageSource::gallery);
    case FileChoice::Source::camera:
        co_return co_await storage->uploadPhoto(conversation, ChatFilePickers::ImageSource::camera);
    case FileChoice::Source::video:
        co_return co_await storage->uploadVideo(conversation);
    case FileChoice::Source::pdf:
        break;
    }
    co_return co_await storage->uploadPdf(conversation);
}

// The pick, the upload and the message, of nothing the screen owns: a file
// uploaded is also sent when the screen is left meanwhile; one that found no
// server waits in the queue.
QCoro::Task<void> pickUploadAndSend(ChatStorageService* storage, ChatService* chat, QString conversation,
                                    FileChoice choice, std::shared_ptr<FileSending> sending)
{
    auto upload = pickAndUpload(storage, conversation, choice.source);
    const ChatFile file = co_await uploadedOrQueued(std::move(upload), chat, conversation, choice.type);
    sending->uploaded = true;
    if (sending->onUploaded)
        sending->onUploaded();
    // Named, not braced inside the co_await: GCC 12 destroys such a
    // temporary twice, which frees the strings it shares.
    const ChatFileMessage message{conversation, file.fileUrl, file.fileName, file.fileSize, file.fileMimeType,
                                  choice.type, file.thumbnailUrl};
    co_await chat->sendFileMessage(message);
}

// The voice message read, uploaded, sent and its recording removed, also
// when the screen is left meanwhile; queued, the queue keeps a copy and the
// recording goes as well.
QCoro::Task<void> uploadAndSendVoice(ChatStorageService* storage, ChatService* chat, QString conversation, QString path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Ses kaydı okunamadı"));
    const QByteArray bytes = f.readAll();
    f.close();
    const QString name = QStringLiteral("voice_%1.m4a").arg(QDateTime::currentMSecsSinceEpoch());
    const QString audio = QStringLiteral("audio");
    try {
        auto upload = storage->uploadFileFromBytes(bytes, conversation, name);
        const ChatFile file = co_await uploadedOrQueued(std::move(upload), chat, conversation, audio);
        const ChatFileMessage message{conversation, file.fileUrl, file.fileName, file.fileSize, file.fileMimeType,
                                      audio, std::nullopt};
        co_await chat->sendFileMessage(message); // named: see pickUploadAndSend
    } catch (const ChatMessageQueued&) {
        QFile::remove(path);
        throw;
    }
    if (QFile::exists(path) && !QFile::remove(path))
        throw AppException(QStringLiteral("Ses kaydı silinemedi"));
}

} // namespace

OwnedTask<void> ModernChatScreen::sendFile(QString label)
{
    const QString conversation = m_args.conversationId;
    const FileChoice choice = fileChoice(label);
    auto sending = std::make_shared<FileSending>();
    QPointer<ModernChatScreen> self(this);
    sending->onUploaded = [self] {
        if (self)
            self->setSending(true);
    };
    try {
        co_await pickUploadAndSend(m_storage, m_chat, conversation, choice, sending);
        scrollToBottom();
        co_await markAsRead(QPointer<ChatService>(m_chat), conversation);
    } catch (const ChatMessageQueued&) {
        scrollToBottom();
    } catch (const std::exception& e) {
        SnackBar::error(this, (sending->uploaded ? QStringLiteral("Dosya gönderilemedi: ") : choice.failure) +
                                  ChatFormat::failureText(e));
    }
    if (sending->uploaded)
        setSending(false);
}

// --- voice ---------------------------------------------------------------------

void ModernChatScreen::handleVoiceRecord(const QString& path, int seconds)
{
    m_pendingAudioPath = path;
    m_pendingAudioDuration = seconds;
    rebuildInputArea();
}

void ModernChatScreen::sendPendingAudio()
{
    if (!m_pendingAudioPath || m_isSending)
        return;
    QCoro::connect(sendAudio(), this, [] {});
}

OwnedTask<void> ModernChatScreen::sendAudio()
{
    setSending(true);
    const QString conversation = m_args.conversationId;
    try {
        co_await uploadAndSendVoice(m_storage, m_chat, conversation, *m_pendingAudioPath);
        m_pendingAudioPath.reset();
        m_pendingAudioDuration = 0;
        rebuildInputArea();
        scrollToBottom();
        co_await markAsRead(QPointer<ChatService>(m_chat), conversation);
    } catch (const ChatMessageQueued&) {
        // the clip waits in the conversation
        m_pendingAudioPath.reset();
        m_pendingAudioDuration = 0;
        rebuildInputArea();
        scrollToBottom();
    } catch (const std::exception& e) {
        SnackBar::error(this, QStringLiteral("Ses kaydı gönderilemedi: ") + ChatFormat::failureText(e));
    }
    setSending(false);
}

void ModernChatScreen::cancelPendingAudio()
{
    if (m_pendingAudioPath && QFile::exists(*m_pendingAudioPath))
        QFile::remove(*m_pendingAudioPath);
    m_pendingAudioPath.reset();
    m_pendingAudioDuration = 0;
    rebuildInputArea();
}

// --- image and call ------------------------------------------------------------

QDialog* ModernChatScreen::showImageFullScreen(const QString& url)
{
    auto* dialog = new QDialog(window(), Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("fullScreenImage"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setStyleSheet(QStringLiteral("QDialog#fullScreenImage { background: rgba(0,0,0,222); }"));
    dialog->setGeometry(QRect(window()->mapToGlobal(QPoint(0, 0)), window()->size()));
    auto* column = Box::column(dialog, {0, 0, 0, 0});
    auto* spinner = new CircularProgress(30, AppColors::white, dialog);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    auto* close = new IconButton(QStringLiteral("close"), AppColors::white, QStringLiteral("Kapat"), 32, dialog);
    close->setOnPrimary(true);
    close->setGeometry(dialog->width() - 20 - 40, 40, 40, 40);
    connect(close, &IconButton::clicked, dialog, &QDialog::reject);
    QPointer<QDialog> guard(dialog);
    auto shown = [guard, spinner, column, close](const QImage& image) {
        if (!guard)
            return;
        spinner->hide();
        auto* view = new ZoomableImageView(image, guard);
        column->addWidget(view, 1);
        close->raise();
    };
    auto failed = [guard, spinner, column, close] {
        if (!guard)
            return;
        spinner->hide();
        auto* box = new QLabel(QStringLiteral("Görüntü yüklenemedi"), guard);
        box->setObjectName(QStringLiteral("imageFailed"));
        box->setFixedSize(300, 300);
        box->setAlignment(Qt::AlignCenter);
        box->setStyleSheet(QStringLiteral("background:#EEEEEE; color:#757575;"));
        column->addWidget(box, 0, Qt::AlignCenter);
        close->raise();
    };
    if (const std::optional<QImage> cached = NetworkImageLoader::instance().cached(QUrl(url))) {
        shown(*cached);
    } else {
        ImageRequest* request = NetworkImageLoader::instance().load(QUrl(url));
        connect(request, &ImageRequest::loaded, dialog, shown);
        connect(request, &ImageRequest::failed, dialog, failed);
    }
    dialog->open();
    close->raise();
    return dialog;
}

void ModernChatScreen::makePhoneCall()
{
    if (!m_otherUser || m_otherUser->phone.isEmpty()) {
        SnackBar::info(this, QStringLiteral("Telefon numarası bulunamadı"));
        return;
    }
    const std::optional<QUrl> link = ChatFormat::phoneLink(m_otherUser->phone);
    if (!link || !UrlOpener::shared().canOpen(*link) || !UrlOpener::shared().open(*link))
        SnackBar::info(this, QStringLiteral("Telefon araması başlatılamadı"));
}

// --- lifetime --------------------------------------------------------------------

void ModernChatScreen::onFirstFrame()
{
    if (isDesktop() && !m_args.isGroup && routes()) {
        QPointer<ModernChatScreen> self(this);
        routes()->setChatPhoneCallCallback([self] {
            if (self)
                self->makePhoneCall();
        });
    }
}

void ModernChatScreen::onLeave()
{
    m_typingTimer->stop();
    m_typingIndicatorTimer->stop();
    if (m_chat) {
        m_chat->cancelMessagesListener(m_messagesListener);
        m_chat->unsubscribeFromMessages(m_args.conversationId);
    }
    if (m_presence) {
        m_presence->getTypingStream().cancel(m_typingListener);
        m_presence->getPresenceStream().cancel(m_presenceListener);
    }
    m_notifications.setConversationInactive(m_args.conversationId);
    m_notifications.dispose();
    if (isDesktop() && routes())
        routes()->clearChatPhoneCallCallback();
    m_chat = nullptr;
    m_presence = nullptr;
}
