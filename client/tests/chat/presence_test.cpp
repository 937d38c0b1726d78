// Presence and typing over the backend's realtime channel: who is online,
// who types where, read from what other programs track, and never under an
// identity a program merely claims.
#include "chat_fixture.h"

#include "services/chat/presence_service.h"

using namespace chat_test;

namespace {

class PresenceTest : public ChatTest {
protected:
    // A second program, signed in as a colleague who shares the conversation.
    TestUser colleague = createUser("technician");
    std::unique_ptr<BackendClient> other = std::make_unique<BackendClient>(
        server.baseUrl(), QString::fromLatin1(server.anonKey()), BackendClientOptions{false, false});
    std::unique_ptr<RealtimeChannel> otherChannel;

    void joinAsColleague()
    {
        server.sql("INSERT INTO public.chat_conversation_participants (conversation_id, user_id) VALUES ($1::uuid, $2::uuid)",
                   {conversation.toUtf8(), colleague.id.toUtf8()});
        test::waitFor(other->auth().signInWithPassword(colleague.email, colleague.password));
        otherChannel = other->realtime().channel(PresenceService::kChannel);
        otherChannel->subscribe();
        ASSERT_TRUE(spinUntil([&] { return otherChannel->state() == RealtimeChannel::State::joined; }));
    }
    std::unique_ptr<PresenceService> makePresence()
    {
        PresenceServiceOptions options;
        options.heartbeatMs = 3'600'000;
        return std::make_unique<PresenceService>(*client, edge, options);
    }
    void TearDown() override
    {
        otherChannel.reset();
        ChatTest::TearDown();
    }
};

} // namespace

TEST_F(PresenceTest, OthersAreSeenUnderTheirOwnIdWhateverTheyClaim)
{
    signIn(technician);
    auto presence = makePresence();
    joinAsColleague();
    QList<PresenceService::TypingMap> typing;
    QObject listener;
    presence->getTypingStream().listen(&listener, [&](const PresenceService::TypingMap& m) { typing.append(m); });

    // the colleague's program claims to be the technician, typing
    otherChannel->track({{"userId", technician.id}, {"lastSeenAt", "dün"}, {"typingInConversationId", conversation}});
    ASSERT_TRUE(spinUntil([&] { return presence->presence().contains(colleague.id); }));
    const UserPresence seen = presence->presence().value(colleague.id);
    EXPECT_EQ(seen.userId, colleague.id);
    EXPECT_TRUE(seen.isOnline);                 // no isOnline: online
    EXPECT_FALSE(seen.lastSeenAt.has_value());  // unreadable time: none
    ASSERT_TRUE(spinUntil([&] { return presence->typing().value(conversation) == colleague.id; }));
    // the technician himself is online and typing nowhere (his own track comes back in its own time)
    ASSERT_TRUE(spinUntil([&] { return presence->presence().contains(technician.id); }));
    EXPECT_FALSE(presence->presence().value(technician.id).typingInConversationId.has_value());

    // his own typing never shows to himself; the stream goes out at the backend's answer
    otherChannel->track({{"isOnline", true}});
    ASSERT_TRUE(spinUntil([&] { return presence->typing().isEmpty(); }));
    typing.clear();
    test::waitFor(presence->updateTypingStatus(conversation, true));
    ASSERT_FALSE(typing.isEmpty());
    EXPECT_TRUE(typing.last().isEmpty());
    EXPECT_EQ(presence->presence().value(technician.id).typingInConversationId, conversation);
    EXPECT_EQ(sqlText("SELECT typing_in_conversation_id::text FROM public.chat_presence WHERE user_id = $1::uuid",
                      {technician.id.toUtf8()}),
              conversation);

    // the colleague's service sees the technician typing there
    PresenceServiceOptions options;
    options.heartbeatMs = 3'600'000;
    EdgeFunctionService otherEdge(*other);
    PresenceService otherPresence(*other, otherEdge, options);
    ASSERT_TRUE(spinUntil([&] { return otherPresence.typing().value(conversation) == technician.id; }));
}

TEST_F(PresenceTest, TheHeartbeatAnnouncesOnlyASignedInUser)
{
    auto presence = makePresence();
    test::waitFor(presence->updatePresence());
    EXPECT_EQ(sqlText("SELECT count(*) FROM public.chat_presence"), "0");
    EXPECT_FALSE(presence->isJoined());

    signIn(technician);
    ASSERT_TRUE(spinUntil([&] { return presence->isJoined(); }));
    test::waitFor(presence->updatePresence());
    EXPECT_EQ(sqlText("SELECT user_id::text FROM public.chat_presence"), technician.id);
    ASSERT_TRUE(spinUntil([&] { return presence->presence().contains(technician.id); }));

    // signing out leaves the channel: the user is no longer shown to others
    server.sql("INSERT INTO public.chat_conversation_participants (conversation_id, user_id) VALUES ($1::uuid, $2::uuid)",
               {conversation.toUtf8(), colleague.id.toUtf8()});
    test::waitFor(other->auth().signInWithPassword(colleague.email, colleague.password));
    EdgeFunctionService otherEdge(*other);
    PresenceService watcher(*other, otherEdge, PresenceServiceOptions{});
    ASSERT_TRUE(spinUntil([&] { return watcher.presence().contains(technician.id); }));
    test::waitFor(client->auth().signOut());
    EXPECT_TRUE(spinUntil([&] { return !watcher.presence().contains(technician.id); }));
    EXPECT_FALSE(presence->isJoined());

    // a building manager has no chat: he joins no presence and announces nothing
    const TestUser customer = createUser("buildingManager");
    test::waitFor(client->auth().signInWithPassword(customer.email, customer.password));
    calls.clear();
    test::waitFor(presence->updatePresence());
    test::waitFor(presence->updateTypingStatus(conversation, true));
    EXPECT_FALSE(presence->isJoined());
    EXPECT_EQ(calls.count("chat-operations"), 0);
    EXPECT_FALSE(watcher.presence().contains(customer.id));
}
