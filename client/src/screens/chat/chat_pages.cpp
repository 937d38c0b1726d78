/*
 * Turns loosely typed argument maps into ChatScreenArgs and registers builders for the chat
 * screens by name. The conversation builder passes its arguments through chatScreenArgs() each
 * time it runs, so missing keys get the same defaults on each build.
 */
#include "screens/chat/chat_pages.h"

#include "layouts/screen_host.h"
#include "layouts/screen_pages.h"
#include "screens/chat/chat_list_screen.h"
#include "screens/chat/group_management_screen.h"
#include "screens/chat/modern_chat_screen.h"

ChatScreenArgs chatScreenArgs(const QVariantMap& map)
{
    const StateReader a(map);
    ChatScreenArgs args;
    // A missing id becomes an empty string instead of failing here.
    args.conversationId = a.text(QStringLiteral("conversationId")).value_or(QString());
    args.conversationTitle = a.text(QStringLiteral("conversationTitle")).value_or(QStringLiteral("Konuşma"));
    // Left without a default, so the screen can still tell that no other user was named.
    args.otherUserId = a.text(QStringLiteral("otherUserId"));
    args.otherUserName = a.text(QStringLiteral("otherUserName"));
    args.isGroup = a.flag(QStringLiteral("isGroup")).value_or(false);
    return args;
}

void registerChatScreens(ScreenPages& pages)
{
    pages.addBoth(QStringLiteral("ChatListScreen"), [](const ScreenBuild& b) -> QWidget* { return new ChatListScreen(b.context); });
    pages.addBoth(QStringLiteral("ModernChatScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ModernChatScreen(chatScreenArgs(b.args.values()), b.context);
    });
    pages.addPage(QStringLiteral("GroupManagementScreen"),
                  [](const ScreenBuild& b) -> QWidget* { return new GroupManagementScreen(b.context); });
}
