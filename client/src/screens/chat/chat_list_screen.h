#pragma once

#include "layouts/screen.h"
#include "models/chat_conversation.h"
#include "utils/owned_task.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QPointer>

class ChatService;
class IUserService;
class PresenceService;
class Preferences;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTimer;
class IconButton;
class QPushButton;

// The rows of the conversation list, as the screen filtered them.
class ConversationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, TimeRole, UnreadRole, OnlineRole, GroupRole, NumberRole };
    using QAbstractListModel::QAbstractListModel;

    struct Row {
        ChatConversation conversation;
        QString title;
        std::optional<QString> subtitle;
        QString time;
        qint64 unread = 0;
        bool online = false;
    };
    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Row> m_rows;
};

// The entry to the chat: the signed-in user's conversations from the device
// cache at once, then as the backend's stream delivers them; search, refresh,
// a new conversation or group, and a conversation's options on a long press.
class ChatListScreen : public Screen {
    Q_OBJECT
public:
    static inline const QString kListCache = QStringLiteral("chat_conversations_list_cache");
    static inline const QString kTitlesCache = QStringLiteral("chat_conversation_titles_cache");
    static inline const QString kNamesCache = QStringLiteral("chat_user_names_cache");

    explicit ChatListScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~ChatListScreen() override;

    // The device preferences of a user's caches: kept per user, so the next
    // user of the device never sees them.
    static QString cacheKey(const QString& base, const std::optional<QString>& userId);

    bool isLoading() const { return m_loading; }
    bool isCacheRead() const { return m_cacheRead; }
    const QList<ChatConversation>& conversations() const { return m_conversations; }
    QList<ChatConversation> filteredConversations() const;
    QString titleOf(const ChatConversation& conversation) const;
    const QHash<QString, QString>& titles() const { return m_titles; }
    const QHash<QString, QString>& userNames() const { return m_userNames; }
    bool isUserOnline(const ChatConversation& conversation) const;
    ConversationListModel* model() const { return m_model; }
    QListView* listView() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* emptyTitle() const { return m_emptyTitle; }
    QLabel* emptyText() const { return m_emptyText; }
    QLabel* countBadge() const { return m_count; }
    QWidget* spinner() const { return m_spinner; }
    QPushButton* groupButton() const { return m_groupButton; }
    IconButton* groupIcon() const { return m_groupIcon; }
    bool isShowingSpinner() const;

    // The user's actions.
    void openConversation(const ChatConversation& conversation);
    void openOptions(const ChatConversation& conversation);
    void startNewConversation();
    void startNewGroup();
    void refresh();
    OwnedTask<void> loadConversations();
    OwnedTask<void> loadConversationsFromCache();

protected:
    void onFirstFrame() override;
    void onLeave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildMobile();
    QWidget* buildDesktop();
    QStackedWidget* buildArea(QWidget* parent, bool desktop);
    QWidget* buildEmpty(QWidget* parent, bool desktop);
    void redraw();
    void setConversations(const QList<ChatConversation>& list);
    void loadCache();
    void saveCache();
    void saveConversationsCache(const QList<ChatConversation>& list);
    std::optional<QString> me() const;
    bool canMakeGroups() const;

    OwnedTask<void> preloadTitles(QList<ChatConversation> list);
    OwnedTask<void> loadTask();
    OwnedTask<void> openTask(ChatConversation conversation);
    OwnedTask<void> newConversationTask();
    OwnedTask<void> newGroupTask();

    ChatService* m_chat = nullptr;
    PresenceService* m_presence = nullptr;
    IUserService* m_users = nullptr;
    Preferences* m_preferences = nullptr;
    QList<ChatConversation> m_conversations;
    bool m_loading = true;
    bool m_cacheRead = false;
    bool m_cacheReadScheduled = false;
    QString m_query;
    QHash<QString, bool> m_online;
    QHash<QString, QString> m_userNames;
    QHash<QString, QString> m_titles;
    quint64 m_listListener = 0;
    quint64 m_presenceListener = 0;

    ConversationListModel* m_model;
    QListView* m_list = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_area = nullptr;
    QWidget* m_spinner = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyText = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_groupButton = nullptr;
    IconButton* m_groupIcon = nullptr;
    QTimer* m_hold = nullptr;
};
