#pragma once

#include "components/app_dialog.h"
#include "layouts/screen.h"
#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDialog>
#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>

class ChatPeople;
class ChatService;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// Picks one colleague and starts (or finds) the one-to-one conversation;
// its result is the conversation's id.
class NewConversationDialog : public AppDialog {
    Q_OBJECT
public:
    NewConversationDialog(const ScreenContext& context, QWidget* parent);

    // Shows the dialog; the conversation's id, or none when it was closed.
    OwnedTask<std::optional<QString>> run();

    bool isLoading() const;
    const QList<User>& shownUsers() const;
    const std::optional<User>& selectedUser() const { return m_selected; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* startButton() const { return m_start; }
    QLabel* emptyLabel() const { return m_empty; }
    QListWidget* list() const { return m_list; }
    void select(const QString& userId);
    void start();
    const std::optional<QString>& result() const { return m_result; }

private:
    void redraw();
    OwnedTask<void> startConversation();
    static QCoro::Task<void> startInto(ChatService* chat, QString otherUserId, QString createId,
                                       std::shared_ptr<QString> conversationId);

    ChatService& m_chat;
    ChatPeople* m_people;
    std::optional<User> m_selected;
    std::optional<QString> m_result;
    // the id a new talk with each colleague is sent under while the dialog
    // is open, so that a start whose answer was lost is checked, not doubled
    QHash<QString, QString> m_createIds;
    QLineEdit* m_search;
    QStackedWidget* m_area;
    QListWidget* m_list;
    QLabel* m_empty;
    QPushButton* m_start;
};
