#include "screens/chat/chat_pages.h"

#include "app/elevator_app.h"
#include "layouts/screen_builders.h"
#include "screens/chat/chat_list_screen.h"
#include "screens/chat/group_management_screen.h"
#include "screens/chat/modern_chat_screen.h"

ChatScreenArgs chatScreenArgs(const QVariantMap& map)
{
    const StateReader a(map);
    ChatScreenArgs args;
    args.conversationId = a.text(QStringLiteral("conversationId")).value_or(QString());
    args.conversationTitle = a.text(QStringLiteral("conversationTitle")).value_or(QStringLiteral("Konuşma"));
    args.otherUserId = a.text(QStringLiteral("otherUserId"));
    args.otherUserName = a.text(QStringLiteral("otherUserName"));
    args.isGroup = a.flag(QStringLiteral("isGroup")).value_or(false);
    return args;
}

void registerChatDesktopScreens(ScreenBuilders& builders)
{
    builders.add(QStringLiteral("ChatListScreen"),
                 [](const ScreenBuild& b) -> QWidget* { return new ChatListScreen(b.context); });
    builders.add(QStringLiteral("ModernChatScreen"), [](const ScreenBuild& b) -> QWidget* {
        return new ModernChatScreen(chatScreenArgs(b.args.values()), b.context);
    });
}

void registerChatPages(ElevatorApp& app, ServiceLocator& registry)
{
    ServiceLocator* r = &registry;
    app.setPageFactory(QStringLiteral("ChatListScreen"),
                       [r](const QVariantMap&) -> QWidget* { return new ChatListScreen(ScreenContext::page(r)); });
    app.setPageFactory(QStringLiteral("ModernChatScreen"), [r](const QVariantMap& args) -> QWidget* {
        return new ModernChatScreen(chatScreenArgs(args), ScreenContext::page(r));
    });
    app.setPageFactory(QStringLiteral("GroupManagementScreen"),
                       [r](const QVariantMap&) -> QWidget* { return new GroupManagementScreen(ScreenContext::page(r)); });
}
