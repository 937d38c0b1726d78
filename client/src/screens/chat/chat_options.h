/*
 * Declares two windows that each keep their own copy of one conversation and its title but hold
 * the ChatService by reference. Their longer work sits in private functions returning
 * OwnedTask<void>, and outside code follows the state through plain getters such as isBusy() and
 * isLoading(). The sheet also carries a callback given by whoever opened it, while the dialog has
 * none.
 */
#pragma once

#include "components/bottom_sheet.h"
#include "models/chat_conversation.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QVariantMap>

#include <functional>

class ChatService;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The actions on one conversation: notifications off or on, deleting a
// one-to-one conversation, leaving a group, a group's information.
class ConversationOptionsSheet : public BottomSheet {
    Q_OBJECT
public:
    ConversationOptionsSheet(ChatConversation conversation, QString title, ChatService& chat,
                             std::function<void()> onChanged, QWidget* anchor);

    bool isMuted() const { return m_muted; }
    bool isBusy() const { return m_busy; }
    // The labels of the options shown, in order.
    QStringList optionLabels() const;
    void choose(const QString& label);
    // m_muted starts as false, so isMuted() alone cannot tell an unmuted conversation from a
    // status not yet known; read it together with this flag.
    bool muteStatusLoaded() const { return m_muteLoaded; }

private:
    void redraw();
    OwnedTask<void> loadMuteStatus();
    OwnedTask<void> chosen(QString label);
    OwnedTask<void> toggleMute();
    OwnedTask<void> removeConversation(bool leave);

    ChatConversation m_conversation;
    QString m_title;
    // A reference, not owned: the service has to outlive the sheet and its tasks.
    ChatService& m_chat;
    std::function<void()> m_onChanged;
    bool m_busy = false;
    bool m_muted = false;
    bool m_muteLoaded = false;
    QStackedWidget* m_stack;
    QVBoxLayout* m_options;
    QWidget* m_optionsBox;
};

// A group's description, members with their roles and its creation date.
class GroupInfoDialog : public QDialog {
    Q_OBJECT
public:
    GroupInfoDialog(ChatConversation conversation, QString title, ChatService& chat, QWidget* parent);

    bool isLoading() const { return m_loading; }
    QLabel* errorLabel() const { return m_error; }
    QStringList memberNames() const;
    QStringList memberRoles() const;
    QString createdText() const;
    QLabel* countBadge() const { return m_count; }

    static QString formatDate(const QDateTime& time);

private:
    void showContent();
    OwnedTask<void> load();

    ChatConversation m_conversation;
    QString m_title;
    ChatService& m_chat;
    // True from construction, so a dialog reports itself as loading before load() has run.
    bool m_loading = true;
    QVariantMap m_info;
    QStackedWidget* m_stack;
    QLabel* m_description;
    // This label and the ones set to null below have no widget at first, so errorLabel() and
    // countBadge() can return null.
    QLabel* m_error = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_created = nullptr;
    QVBoxLayout* m_members = nullptr;
    QStringList m_names;
    QStringList m_roles;
};
