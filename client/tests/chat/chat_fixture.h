#pragma once

// The chat on a real local backend: the program's client signed in as a
// technician, a manager who talks to him over plain HTTP, device preferences
// in memory and the connectivity the test scripts.

#include "operations/operations_fixture.h"
#include "platform/core/preferences.h"
#include "services/chat/chat_offline_queue.h"
#include "services/chat/chat_service.h"
#include "services/core/realtime_client.h"
#include "support/fake_connectivity.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

namespace chat_test {

using backend::testing::Session;
using backend::testing::TestUser;
using ops_test::errorOf;
using ops_test::spinFor;
using ops_test::spinUntil;

class ChatTest : public ops_test::OperationsTest {
protected:
    test::FakeConnectivity connectivity;
    MemoryPreferences preferences;
    TestUser manager = createUser("manager");
    TestUser technician = createUser("technician");
    Session managerSession = server.signIn(manager);
    QString conversation;
    std::unique_ptr<ChatService> chat;

    void SetUp() override
    {
        conversation = act(managerSession, "createConversation", {{"otherUserId", technician.id}})
                           .value("conversation").toObject().value("id").toString();
        ASSERT_FALSE(conversation.isEmpty());
    }
    void TearDown() override
    {
        chat.reset();
        spinFor(50);
    }

    ChatService& makeChat(bool live = true)
    {
        ChatServiceOptions options;
        options.connectivity = &connectivity;
        options.lookupHost = QStringLiteral("localhost");
        options.preferences = &preferences;
        options.streams = live ? &client->realtime() : nullptr;
        chat = std::make_unique<ChatService>(*client, edge, options);
        return *chat;
    }

    // An action as another user's program would send it.
    QJsonObject act(const Session& as, const QString& action, const QJsonObject& data)
    {
        const QByteArray body = QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
        return server.request("POST", "/functions/v1/chat-operations", body, server.headersFor(as)).json().toObject();
    }
    void managerSays(const QString& text)
    {
        ASSERT_TRUE(act(managerSession, "sendMessage", {{"conversationId", conversation}, {"content", text}})
                        .value("success").toBool());
    }
    // The action says no with the message (as the backend refuses: status 200)
    // the next times it is asked, before it runs as usual again.
    // The action fails with message and status (200: a refusal with success
    // false; 5xx: no answer); with runFirst it does its work first.
    void refuseAction(const QString& action, const QString& message, int times = 1000, bool runFirst = false,
                      int status = 200)
    {
        auto left = std::make_shared<std::atomic<int>>(times);
        overrideAction("chat-operations", action,
                       [left, message, runFirst, status](backend::FunctionCall& call, const Handler& original) {
                           if (left->fetch_sub(1) <= 0)
                               return original(call);
                           if (runFirst)
                               original(call); // done, but the answer is lost
                           throw backend::FunctionError(message, status);
                       });
    }
    QString messageCount() { return sqlText("SELECT count(*) FROM public.chat_messages"); }

    static QStringList contents(const QList<ChatMessage>& messages)
    {
        QStringList out;
        for (const ChatMessage& m : messages)
            out.append(m.content.value_or(QString()));
        return out;
    }
    void goOffline() { connectivity.kinds = {ConnectionKind::None}; }
    void goOnline() { connectivity.kinds = {ConnectionKind::Wifi}; }
};

} // namespace chat_test
