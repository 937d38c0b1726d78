// The chat service against the real backend: conversation and message lists
// with their live updates, the per-user message cache, sending with its
// offline and network fall-backs, and the conversation actions.
#include "chat_fixture.h"

#include "services/core/backend_errors.h"

#include "utils/logger.h"

using namespace chat_test;

namespace {

class ChatServiceTest : public ChatTest {};

} // namespace

TEST_F(ChatServiceTest, ConversationsAndMessagesArriveAndFollowNewMessages)
{
    signIn(technician);
    managerSays("Merhaba");
    ChatService& service = makeChat();

    const QList<ChatConversation> conversations = test::waitFor(service.getConversations());
    ASSERT_EQ(conversations.size(), 1);
    EXPECT_EQ(conversations[0].unreadCount(), 1);
    EXPECT_EQ(conversations[0].lastMessage->content, "Merhaba");

    QObject screen;
    QList<QStringList> seen;
    service.getMessagesStream(conversation, &screen, [&](const QList<ChatMessage>& m) { seen.append(contents(m)); });
    ASSERT_TRUE(spinUntil([&] { return seen.contains(QStringList{"Merhaba"}); }));
    EXPECT_TRUE(service.isSubscribedToMessages(conversation));

    managerSays("Nasılsın?");
    ASSERT_TRUE(spinUntil([&] { return seen.contains(QStringList({"Merhaba", "Nasılsın?"})); }));
    // the newest list is on the device for the next opening
    EXPECT_EQ(contents(service.cachedMessages(conversation)), QStringList({"Merhaba", "Nasılsın?"}));

    // the unread count follows through the participant stream
    QList<qint64> unread;
    service.getConversationsStream().listen(&screen, [&](const QList<ChatConversation>& list) {
        if (!list.isEmpty())
            unread.append(list[0].unreadCount());
    });
    ASSERT_TRUE(spinUntil([&] { return unread.contains(2); }));
    test::waitFor(service.markAsRead(conversation));
    EXPECT_TRUE(spinUntil([&] { return !unread.isEmpty() && unread.last() == 0; }));

    service.unsubscribeFromMessages(conversation);
    EXPECT_FALSE(service.isSubscribedToMessages(conversation));
}

TEST_F(ChatServiceTest, MessagesFallBackToTheCacheOfTheSignedInUserOnly)
{
    signIn(technician);
    managerSays("Kayıtlı");
    ChatService& service = makeChat(false);
    EXPECT_EQ(contents(test::waitFor(service.getMessages(conversation))), QStringList{"Kayıtlı"});

    failFirstCalls("chat-operations", "getMessages", 100, "veritabanı yok");
    // the cached list first, then the same list as the answer; no stream is opened
    QObject screen;
    QList<QStringList> seen;
    service.getMessagesStream(conversation, &screen, [&](const QList<ChatMessage>& m) { seen.append(contents(m)); });
    EXPECT_EQ(seen, (QList<QStringList>{{"Kayıtlı"}}));
    EXPECT_EQ(contents(test::waitFor(service.getMessages(conversation))), QStringList{"Kayıtlı"});

    // signing out takes the cache with it; another user finds nothing
    const QString key = ChatService::cacheKeyFor(technician.id);
    EXPECT_TRUE(preferences.contains(key));
    test::waitFor(client->auth().signOut());
    EXPECT_FALSE(preferences.contains(key));
    TestUser other = createUser("technician");
    signIn(other);
    EXPECT_TRUE(test::waitFor(service.getMessages(conversation)).isEmpty());
}

// A send is kept for later when the device is offline or no answer came (a
// 5xx), whatever the failure's words; a refusal, with 200 or 400, is final and
// its own words reach the sender, also when they name the network.
TEST_F(ChatServiceTest, SendingFallsBackToTheQueueOnlyWhenOfflineOrWithoutAnAnswer)
{
    signIn(technician);
    ChatService& service = makeChat(false);
    struct Case {
        const char* name;
        bool offline;
        QString backendError; // empty: the real action
        int status;
        QString raised;
        int queued;
    };
    const Case cases[] = {
        {"sent", false, {}, 0, {}, 0},
        {"offline", true, {}, 0, "Exception: Offline - Message queued for later", 1},
        {"a gateway failure", false, "Bad Gateway", 502, "Exception: " + NoAnswerText::serverFailure(502), 1},
        {"a server failure naming nothing", false, "Internal error", 500, "Exception: " + NoAnswerText::serverFailure(500), 1},
        {"a refusal with 200 naming the network", false, "network unreachable", 200, "network unreachable", 0},
        {"a refusal with 400 naming the connection", false, "connection reset", 400, "connection reset", 0},
        {"a refusal", false, "Bu konuşmaya erişim yetkiniz yok", 200, "Bu konuşmaya erişim yetkiniz yok", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferences.remove(ChatOfflineQueue::kQueueKey);
        server.restoreFunction("chat-operations");
        // each case starts with the server known to answer: one found away is not sent to
        service.backendReachability().noteAnswered();
        if (!c.backendError.isEmpty())
            refuseAction("sendMessage", c.backendError, 1000, false, c.status);
        if (c.offline)
            goOffline();
        else
            goOnline();
        QString failure = QStringLiteral("<no failure>");
        std::optional<ChatMessage> sent;
        bool kept = false;
        try {
            sent = test::waitFor(service.sendMessage(QStringLiteral("Selam"), conversation));
        } catch (const ChatMessageQueued& e) {
            kept = true;
            failure = Logger::errorText(e);
        } catch (const std::exception& e) {
            failure = Logger::errorText(e);
        }
        if (c.raised.isEmpty()) {
            ASSERT_TRUE(sent) << failure.toStdString();
            EXPECT_EQ(sent->senderId, technician.id);
            EXPECT_EQ(sent->content, "Selam");
        } else {
            EXPECT_EQ(failure, c.raised);
        }
        EXPECT_EQ(kept, c.queued == 1);
        EXPECT_EQ(service.offlineQueue().storedItems().size(), c.queued);
    }
    server.restoreFunction("chat-operations");
    EXPECT_EQ(messageCount(), "1");
}

TEST_F(ChatServiceTest, ConversationActionsReadTheirRepliesWithTheirDefaults)
{
    signIn(technician);
    ChatService& service = makeChat(false);

    // a real group with the technician as a member
    const QString group = act(managerSession, "createGroup",
                              {{"name", "Ekip"}, {"participantIds", QJsonArray{technician.id}}})
                              .value("conversation").toObject().value("id").toString();
    const QVariantMap info = test::waitFor(service.getGroupInfo(group));
    EXPECT_EQ(info.value("currentUserRole").toString(), "member");
    EXPECT_EQ(info.value("participants").toList().size(), 2);
    EXPECT_TRUE(test::waitFor(service.muteConversation(group, true)));
    test::waitFor(service.leaveGroup(group));
    EXPECT_EQ(test::waitFor(service.getConversations()).size(), 1);

    server.answerAction("chat-operations", "getGroupInfo", {{"conversation", QJsonObject{{"id", group}}}});
    const QVariantMap bare = test::waitFor(service.getGroupInfo(group));
    EXPECT_TRUE(bare.value("participants").toList().isEmpty());
    EXPECT_EQ(bare.value("currentUserRole").toString(), "member");
    EXPECT_EQ(bare.value("currentUserMuted").toBool(), false);
    EXPECT_EQ(bare.value("conversation").toMap().value("id").toString(), group);

    server.answerAction("chat-operations", "muteConversation", {{"success", true}});
    EXPECT_FALSE(test::waitFor(service.muteConversation(conversation, false)));
    EXPECT_TRUE(test::waitFor(service.muteConversation(conversation, true)));

    // the conversation exists, yet the failing refresh is what the caller hears
    server.restoreFunction("chat-operations");
    TestUser colleague = createUser("technician");
    refuseAction("getConversations", "liste okunamadı", 1);
    EXPECT_EQ(errorOf([&] { test::waitFor(service.createOrGetOneToOneConversation(colleague.id)); }),
              "Exception: liste okunamadı");
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.chat_conversations WHERE type = 'one_to_one'"), "2");

    server.answerAction("chat-operations", "createGroup", {{"success", true}});
    EXPECT_EQ(errorOf([&] { test::waitFor(service.createGroup("G", {colleague.id})); }),
              "Exception: Failed to create group");
}

// The client's table streams, counting each table stream's deliveries: once
// one is counted, the service's own handling of it has run as well (its
// connection comes after the count's).
class CountedStreams : public IRealtimeTableStreams {
public:
    explicit CountedStreams(IRealtimeTableStreams& real) : m_real(real) {}
    std::unique_ptr<TableStreamSubscription> openTableStream(const TableStreamQuery& query) override
    {
        std::unique_ptr<TableStreamSubscription> stream = m_real.openTableStream(query);
        QObject::connect(stream.get(), &TableStreamSubscription::rowsChanged, stream.get(),
                         [this, table = query.table](const QJsonArray&) { ++deliveries[table]; });
        return stream;
    }
    QHash<QString, int> deliveries;

private:
    IRealtimeTableStreams& m_real;
};

// A one-to-one conversation the technician deleted stays out of his live
// list: when another conversation changes, and on the next start, although
// the table still holds it for the other member; until a newer message.
TEST_F(ChatServiceTest, ADeletedConversationStaysOutOfTheLiveList)
{
    signIn(technician);
    managerSays("Merhaba");
    CountedStreams streams(client->realtime());
    QObject screen;
    QList<QStringList> lists;
    const auto start = [&] {
        ChatServiceOptions options;
        options.connectivity = &connectivity;
        options.lookupHost = QStringLiteral("localhost");
        options.preferences = &preferences;
        options.streams = &streams;
        chat = std::make_unique<ChatService>(*client, edge, options);
        chat->getConversationsStream().listen(&screen, [&](const QList<ChatConversation>& list) {
            QStringList ids;
            for (const ChatConversation& c : list)
                ids.append(c.id);
            lists.append(ids);
        });
    };
    const auto delivered = [&] { return streams.deliveries.value(QStringLiteral("chat_conversations")); };
    start();
    ASSERT_TRUE(spinUntil([&] { return !lists.isEmpty() && lists.last().contains(conversation); }));

    test::waitFor(chat->deleteConversation(conversation));
    ASSERT_TRUE(spinUntil([&] { return !lists.last().contains(conversation); }));
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.chat_conversations WHERE id = '" + conversation.toUtf8() + "'"), "1")
        << "the other member keeps it";

    // another conversation changes: its row goes out on the stream beside the deleted one's
    const TestUser colleague = createUser("manager");
    const Session colleagueSession = server.signIn(colleague);
    const QString other = act(colleagueSession, "createConversation", {{"otherUserId", technician.id}})
                              .value("conversation").toObject().value("id").toString();
    ASSERT_FALSE(other.isEmpty());
    const qsizetype afterDelete = lists.size();
    const int before = delivered();
    ASSERT_TRUE(act(colleagueSession, "sendMessage", {{"conversationId", other}, {"content", "Selam"}})
                    .value("success")
                    .toBool());
    ASSERT_TRUE(spinUntil([&] { return delivered() > before && lists.last().contains(other); }));
    for (qsizetype i = afterDelete; i < lists.size(); ++i)
        EXPECT_FALSE(lists[i].contains(conversation)) << "list " << i << " after the delete";

    // the next start: the stream's first read holds the deleted conversation's row too
    chat.reset();
    lists.clear();
    streams.deliveries.clear();
    start();
    ASSERT_TRUE(spinUntil([&] { return delivered() > 0 && !lists.isEmpty() && lists.last().contains(other); }));
    for (const QStringList& list : lists)
        EXPECT_FALSE(list.contains(conversation));

    // a newer message from the other member brings it back, as it does to the full list
    managerSays("Orada mısın?");
    ASSERT_TRUE(spinUntil([&] { return lists.last().contains(conversation); }));
}
