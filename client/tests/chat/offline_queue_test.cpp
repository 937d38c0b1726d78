// The offline queue: what it keeps, when it flushes, that a message goes out
// once however often it is retried, and only in its own sender's session.
#include "chat_fixture.h"

#include "services/core/backend_errors.h"
#include "support/manual_timers.h"

using namespace chat_test;

namespace {

class OfflineQueueTest : public ChatTest {
protected:
    QueuedChatMessage text(const QString& content, const QString& sender)
    {
        QueuedChatMessage m;
        m.content = content;
        m.conversationId = conversation;
        m.senderId = sender;
        m.clientMessageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        return m;
    }
    QStringList storedContents(ChatOfflineQueue& queue)
    {
        QStringList out;
        for (const QJsonValue& item : queue.storedItems())
            out.append(item.toObject().value("content").toString());
        return out;
    }
    QString contentsInDatabase()
    {
        return sqlText("SELECT coalesce(string_agg(content, ',' ORDER BY created_at, content), '') FROM public.chat_messages");
    }
};

} // namespace

TEST_F(OfflineQueueTest, QueuedWhileOfflineGoesOutWhenAUsableNetworkReturns)
{
    signIn(technician);
    goOffline();
    ChatService& service = makeChat(false);
    EXPECT_EQ(errorOf([&] { test::waitFor(service.sendMessage("Çevrimdışı", conversation)); }),
              "Exception: Offline - Message queued for later");
    ChatOfflineQueue& queue = service.offlineQueue();
    ASSERT_EQ(queue.storedItems().size(), 1);
    const QJsonObject item = queue.storedItems()[0].toObject();
    EXPECT_EQ(item.value("senderId").toString(), technician.id);
    EXPECT_EQ(item.value("messageType").toString(), "text");
    EXPECT_TRUE(item.value("fileUrl").isNull());
    EXPECT_FALSE(item.value("clientMessageId").toString().isEmpty());

    goOnline();
    connectivity.report({ConnectionKind::Bluetooth});
    spinFor(300);
    EXPECT_EQ(messageCount(), "0");
    connectivity.report({ConnectionKind::Wifi});
    ASSERT_TRUE(spinUntil([&] { return messageCount() == "1"; }));
    EXPECT_TRUE(spinUntil([&] { return queue.storedItems().isEmpty(); }));
    EXPECT_EQ(contentsInDatabase(), "Çevrimdışı");
}

TEST_F(OfflineQueueTest, AMessageWhoseAnswerWasLostIsStoredOnce)
{
    signIn(technician);
    ChatService& service = makeChat(false);
    // the backend stores the message, the gateway answers with a failure
    refuseAction("sendMessage", "Gateway Timeout", 1, true, 504);
    EXPECT_EQ(errorOf([&] { test::waitFor(service.sendMessage("Bir kez", conversation)); }),
              "Exception: " + NoAnswerText::serverFailure(504));
    // queueing while online flushed at once, with the same message id
    EXPECT_TRUE(spinUntil([&] { return service.offlineQueue().storedItems().isEmpty(); }));
    EXPECT_EQ(contentsInDatabase(), "Bir kez");
}

// A refusal is final: the refused item leaves the queue instead of being
// refused again on every flush; the others go out.
TEST_F(OfflineQueueTest, ARefusedItemLeavesTheQueueAndOtherSendersWaitForTheirOwnSession)
{
    signIn(technician);
    goOffline();
    ChatService& service = makeChat(false);
    ChatOfflineQueue& queue = service.offlineQueue();
    TestUser colleague = createUser("technician");
    test::waitFor(queue.queueMessage(text("bir", technician.id)));
    test::waitFor(queue.queueMessage(text("başkasının", colleague.id)));
    test::waitFor(queue.queueMessage(text("iki", technician.id)));
    test::waitFor(queue.queueMessage(text("üç", technician.id)));
    EXPECT_EQ(messageCount(), "0");

    goOnline();
    refuseAction("sendMessage", "Bu konuşmaya mesaj gönderemezsiniz", 1); // the first sent item is refused
    LogCapture log;
    test::waitFor(queue.processQueue());
    EXPECT_EQ(contentsInDatabase(), "iki,üç");
    EXPECT_EQ(storedContents(queue), QStringList{"başkasının"});
    EXPECT_TRUE(log.contains("Queued message refused by the backend, dropped: Bu konuşmaya mesaj gönderemezsiniz"));
    EXPECT_TRUE(log.contains("1 messages failed to send, will retry later"));

    // the colleague's message goes out in his session, never in this one
    test::waitFor(queue.processQueue());
    EXPECT_EQ(storedContents(queue), QStringList{"başkasının"});
    EXPECT_EQ(contentsInDatabase(), "iki,üç");
    test::waitFor(client->auth().signOut());
    signIn(colleague);
    server.sql("INSERT INTO public.chat_conversation_participants (conversation_id, user_id) VALUES ($1::uuid, $2::uuid)",
               {conversation.toUtf8(), colleague.id.toUtf8()});
    test::waitFor(queue.processQueue());
    EXPECT_TRUE(queue.storedItems().isEmpty());
    EXPECT_EQ(sqlText("SELECT sender_id::text FROM public.chat_messages WHERE content = 'başkasının'"), colleague.id);
}

TEST_F(OfflineQueueTest, FileItemsAreSentWithTheirFieldsAndBadItemsStay)
{
    signIn(technician);
    ChatService& service = makeChat(false);
    ChatOfflineQueue& queue = service.offlineQueue();
    const auto asked = recordData("chat-operations", "sendMessage");
    goOffline();
    QueuedChatMessage file = text({}, technician.id);
    file.messageType = QStringLiteral("image");
    // an address of our own storage, in the conversation's folder: the backend stores no other
    file.fileUrl = server.baseUrl() + "/storage/v1/object/sign/chat-files/" + conversation + "/x.png?token=t";
    file.fileName = QStringLiteral("x.png");
    file.fileSize = 12;
    file.fileMimeType = QStringLiteral("image/png");
    test::waitFor(queue.queueMessage(file));
    // written by hand: a file entry whose size is a text, and an entry with nothing to send
    QJsonArray items = queue.storedItems();
    QJsonObject bad = items[0].toObject();
    bad.insert("fileSize", "12");
    bad.insert("id", "2");
    items.append(bad);
    items.append(QJsonObject{{"id", "3"}, {"conversationId", conversation}, {"senderId", technician.id}});
    preferences.setText(ChatOfflineQueue::kQueueKey, QString::fromUtf8(QJsonDocument(items).toJson()));

    goOnline();
    test::waitFor(queue.processQueue());
    ASSERT_EQ(asked->size(), 1);
    EXPECT_EQ(asked->at(0).value("messageType").toString(), "image");
    EXPECT_EQ(asked->at(0).value("fileName").toString(), "x.png");
    EXPECT_EQ(asked->at(0).value("fileSize").toInt(), 12);
    EXPECT_EQ(sqlText("SELECT message_type || ' ' || file_name FROM public.chat_messages"), "image x.png");
    ASSERT_EQ(queue.storedItems().size(), 1);
    EXPECT_EQ(queue.storedItems()[0].toObject().value("id").toString(), "2");
}

// The backend goes away while the device keeps its network: every send that
// gets no answer is kept, however its failure reads (a gateway's 503, a
// refused connection), and tells the sender it was kept; a refusal is not.
// When the backend answers again the kept messages go out once, in the
// order they were written.
TEST_F(OfflineQueueTest, SendsThatGotNoAnswerAreKeptAndGoOutOnceInOrderWhenTheBackendReturns)
{
    signIn(technician);
    test::ManualTimers probes;
    client->reachability().setTimers(probes.factory());
    ChatService& service = makeChat(false);
    ChatOfflineQueue& queue = service.offlineQueue();
    // what the sender learns: the text, and whether the message was kept
    auto send = [&](const QString& text) {
        try {
            test::waitFor(service.sendMessage(text, conversation));
        } catch (const ChatMessageQueued& e) {
            return QStringLiteral("kept: ") + Logger::errorText(e);
        } catch (const std::exception& e) {
            return QStringLiteral("lost: ") + Logger::errorText(e);
        }
        return QStringLiteral("sent");
    };

    refuseAction("sendMessage", "Konuşma bulunamadı", 1);
    EXPECT_EQ(send("reddedilen"), "lost: Konuşma bulunamadı");
    server.faults().failAction("chat-operations", "sendMessage", "Service Unavailable", 503);
    EXPECT_EQ(send("bir"), "kept: Exception: " + NoAnswerText::serverFailure(503));
    server.stop();
    // behind a kept message the next ones are kept too, so that they go out after it
    EXPECT_EQ(send("iki"), "kept: Exception: " + ChatService::kQueuedBehindText);
    EXPECT_EQ(send("üç"), "kept: Exception: " + ChatService::kQueuedBehindText);
    EXPECT_EQ(storedContents(queue), QStringList({"bir", "iki", "üç"}));
    EXPECT_EQ(messageCount(), "0");
    EXPECT_FALSE(client->reachability().isReachable());

    server.restart();
    // the probe finds the backend back; the queue goes out by itself
    ASSERT_TRUE(spinUntil([&] {
        probes.fireAll();
        return client->reachability().isReachable();
    }));
    ASSERT_TRUE(spinUntil([&] { return queue.storedItems().isEmpty(); }));
    EXPECT_EQ(sqlText("SELECT string_agg(content, ',' ORDER BY created_at) FROM public.chat_messages"), "bir,iki,üç");
    test::waitFor(queue.processQueue());
    EXPECT_EQ(messageCount(), "3");
}
