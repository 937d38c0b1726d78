/*
 * Declares the chat list screen, which forwards questions about the data to its
 * ConversationListStore and keeps only widgets and the long-press timer itself. Public actions
 * start the private coroutine tasks, and the store's changes come back through redraw(). Some
 * widget pointers are set in one of the two forms only.
 */
#pragma once

#include "layouts/screen.h"
#include "models/chat_conversation.h"
#include "screens/chat/conversation_list_view.h"
#include "services/chat/conversation_list_store.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTimer;
class IconButton;
class QPushButton;

// The entry to the chat: the signed-in user's conversations from the device
// cache at once, then as the backend's stream delivers them; search, refresh,
// a new conversation or group, and a conversation's options on a long press.
class ChatListScreen : public Screen {
    Q_OBJECT
public:
    explicit ChatListScreen(const ScreenContext& context, QWidget* parent = nullptr);
    ~ChatListScreen() override;

    bool isLoading() const { return m_store->isLoading(); }
    bool isCacheRead() const { return m_store->isCacheRead(); }
    // Refers to the store's own list, so copy it before anything that may load again.
    const QList<ChatConversation>& conversations() const { return m_store->conversations(); }
    QList<ChatConversation> filteredConversations() const { return m_store->filteredConversations(); }
    QString titleOf(const ChatConversation& conversation) const { return m_store->titleOf(conversation); }
    const QHash<QString, QString>& titles() const { return m_store->titles(); }
    const QHash<QString, QString>& userNames() const { return m_store->userNames(); }
    bool isUserOnline(const ChatConversation& conversation) const { return m_store->isUserOnline(conversation); }
    ConversationListModel* model() const { return m_model; }
    QListView* listView() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    QLabel* emptyTitle() const { return m_emptyTitle; }
    QLabel* emptyText() const { return m_emptyText; }
    // Null in the mobile form, which has no count badge.
    QLabel* countBadge() const { return m_count; }
    QWidget* spinner() const { return m_spinner; }
    // Set in the desktop form only; groupIcon() is its mobile counterpart, and one of the two is
    // null.
    QPushButton* groupButton() const { return m_groupButton; }
    IconButton* groupIcon() const { return m_groupIcon; }
    bool isShowingSpinner() const { return m_store->isShowingSpinner(); }

    // The user's actions.
    void openConversation(const ChatConversation& conversation);
    void openOptions(const ChatConversation& conversation);
    void startNewConversation();
    void startNewGroup();
    void refresh();
    // The awaitable form of refresh(), for callers that need the new rows before they go on.
    OwnedTask<void> loadConversations();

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
    bool canMakeGroups() const;

    OwnedTask<void> loadTask();
    // By value, since the caller's conversation may be replaced while the task is suspended.
    OwnedTask<void> openTask(ChatConversation conversation);
    OwnedTask<void> newConversationTask();
    OwnedTask<void> newGroupTask();

    ChatService* m_chat = nullptr;
    // Created in the constructor as a child of the screen. The inline accessors above dereference
    // it without a check.
    ConversationListStore* m_store;

    ConversationListModel* m_model;
    QListView* m_list = nullptr;
    QLineEdit* m_search = nullptr;
    // Holds the pages in a fixed order: spinner, list, empty note.
    QStackedWidget* m_area = nullptr;
    QWidget* m_spinner = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyText = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_groupButton = nullptr;
    IconButton* m_groupIcon = nullptr;
    // Also carries the state of the current press in two dynamic properties: "at" for the position
    // and "fired" for whether the options were opened.
    QTimer* m_hold = nullptr;
};
