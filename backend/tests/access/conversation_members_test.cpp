// A conversation's members are the conversation's business: a one-to-one
// conversation keeps its two, a group takes members from its creator or a
// manager, and whoever joins later reads only what was written after he
// joined, by the action, the table, the realtime stream and the storage.
#include "access_firm.h"

#include "realtime/phoenix_client.h"

#include <QUuid>

using namespace access_test;

namespace {

// Adds a third technician, who starts outside the conversations the tests open, and helpers that
// write and read chat as a given session. The base is built first, so its b is ready for the
// initialisers here.
struct ChatFirm : AccessFirm {
    TestUser thirdTech = b.createUser("technician", {}, {}, "Teknisyen Cem");
    // Must stay below thirdTech: members are initialised in the order they are declared, and the
    // sign-in needs the user.
    Session thirdSession = b.signIn(thirdTech);

    QString conversation(const Response& r)
    {
        // EXPECT, because ASSERT cannot be used in a function that returns a value. After a
        // failure the test goes on with whatever id the reply held, possibly an empty one.
        EXPECT_EQ(r.json()["success"], true) << bodyOf(r);
        return r.json()["conversation"]["id"].toString();
    }
    void say(const Session& s, const QString& conversation, const QString& text)
    {
        const Response r = action(s, "chat-operations", "sendMessage",
                                  {{"conversationId", conversation}, {"content", text}, {"messageType", "text"}});
        // ASSERT leaves only this helper; the calling test runs on with the failure recorded.
        ASSERT_EQ(r.json()["success"], true) << bodyOf(r);
    }
    QStringList readByAction(const Session& s, const QString& conversation)
    {
        QStringList texts;
        // A reply without a messages array gives an empty list, so an empty result means nothing
        // was readable, whether by refusal or because nothing was there.
        const Response r = action(s, "chat-operations", "getMessages", {{"conversationId", conversation}, {"limit", 50}});
        for (const QJsonValue& m : r.json()["messages"].toArray())
            texts << m["content"].toString();
        return texts;
    }
    QStringList readByTable(const Session& s, const QString& conversation)
    {
        QStringList texts;
        // Asks for the oldest first, so the result can be compared with a list in the order of
        // writing. The query names no user: what a session may not see has to be held back by the
        // server.
        const Response r = b.request("GET",
                                     "/rest/v1/chat_messages?select=content&order=created_at&conversation_id=eq." +
                                         conversation,
                                     {}, b.headersFor(s));
        for (const QJsonValue& m : r.json().toArray())
            texts << m["content"].toString();
        return texts;
    }
    QString members(const QString& conversation)
    {
        // Sorting by user_id gives the same set of members the same text, so two calls can be
        // compared directly, and splitting at the commas counts them.
        return value("SELECT string_agg(user_id::text, ',' ORDER BY user_id) FROM "
                     "public.chat_conversation_participants WHERE conversation_id = $1::uuid",
                     {conversation.toUtf8()});
    }
    Response addMember(const Session& s, const QString& conversation, const TestUser& who,
                       const QJsonObject& extra = {})
    {
        QJsonObject row{{"conversation_id", conversation}, {"user_id", who.id}};
        // insert replaces a key that is already there, so extra can add a column such as role or
        // override one of the two above.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            row.insert(it.key(), it.value());
        return table(s, "POST", "chat_conversation_participants", row);
    }
};

} // namespace

TEST(ConversationMembers, AOneToOneConversationKeepsItsTwoAndAGroupTakesMembersFromItsCreatorOrAManager)
{
    ChatFirm f;
    const QString pair = f.conversation(f.action(f.techSession, "chat-operations", "createConversation",
                                                 {{"otherUserId", f.otherTech.id}, {"type", "one_to_one"}}));
    // Opened by the other technician, so f.tech is a plain member here although he is the opener
    // of the pair. The cases need both positions.
    const QString group =
        f.conversation(f.action(f.otherTechSession, "chat-operations", "createGroup",
                                {{"name", "Saha"}, {"participantIds", QJsonArray{f.tech.id}}}));
    // Gives the pair something to read; without it the empty reads after the loop would prove
    // nothing.
    f.say(f.techSession, pair, "yalnız ikimiz");
    const struct {
        const char* name;
        const Session& who;
        QString conversation;
        const TestUser& added;
        QJsonObject extra;
    } attacks[] = {
        {"the opener of a one-to-one conversation adds a third", f.techSession, pair, f.thirdTech, {}},
        {"the other member of it adds a third", f.otherTechSession, pair, f.thirdTech, {}},
        {"a manager adds himself to it", f.managerSession, pair, f.manager, {}},
        {"a group member who did not open it adds a colleague", f.techSession, group, f.thirdTech, {}},
        {"the group's creator adds a member as its admin", f.otherTechSession, group, f.thirdTech, {{"role", "admin"}}},
    };
    for (const auto& a : attacks) {
        SCOPED_TRACE(a.name);
        const QString before = f.members(a.conversation);
        const Response r = f.addMember(a.who, a.conversation, a.added, a.extra);
        // Both are needed: the caller must be told of the refusal, and the member list must be the
        // same as before.
        EXPECT_GE(r.status, 400) << bodyOf(r);
        EXPECT_EQ(f.members(a.conversation), before);
    }
    EXPECT_TRUE(f.readByAction(f.thirdSession, pair).isEmpty());
    EXPECT_TRUE(f.readByTable(f.thirdSession, pair).isEmpty());

    // the creator and a manager add group members; a join dated back is taken as now
    EXPECT_EQ(f.addMember(f.otherTechSession, group, f.thirdTech, {{"joined_at", "2000-01-01T00:00:00Z"}}).status, 201);
    // The row was sent with a date in 2000, which would give 'f' here; 't' shows that the time of
    // joining was stored instead.
    EXPECT_EQ(f.value("SELECT joined_at > now() - interval '1 minute' FROM public.chat_conversation_participants "
                      "WHERE conversation_id = $1::uuid AND user_id = $2::uuid",
                      {group.toUtf8(), f.thirdTech.id.toUtf8()}),
              "t");
    EXPECT_EQ(f.addMember(f.managerSession, group, f.manager).status, 201);
    // Four: the creator, f.tech from createGroup, the third technician and the manager. The
    // refused attempts left nobody extra.
    EXPECT_EQ(f.members(group).split(',').size(), 4);
}

TEST(ConversationMembers, AMemberAddedLaterReadsOnlyWhatCameAfterHeJoined)
{
    // The order of steps is the test: message and file first, then the join, then the stream, then
    // the second message. Moving the join up would make the old items readable by right.
    ChatFirm f;
    const QString group =
        f.conversation(f.action(f.techSession, "chat-operations", "createGroup",
                                {{"name", "Saha"}, {"participantIds", QJsonArray{f.otherTech.id}}}));
    f.say(f.techSession, group, "eski plan");
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + "eski fotoğraf";
    const Response file = f.action(f.techSession, "chat-operations", "uploadChatFile",
                                   {{"conversationId", group}, {"fileBase64", QString::fromLatin1(jpeg.toBase64())},
                                    {"fileName", "plan.jpg"}, {"mimeType", "image/jpeg"},
                                    {"messageId", QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    ASSERT_EQ(file.json()["success"], true) << bodyOf(file);
    // Has no filter by conversation, so it relies on this upload being the only file in the
    // bucket.
    const QString earlierFile = f.value("SELECT name FROM storage.objects WHERE bucket_id = 'chat-files'");

    ASSERT_EQ(f.addMember(f.techSession, group, f.thirdTech).status, 201);
    // Joined after the membership and before the next message, so that message is the change the
    // stream has to deliver.
    PhoenixClient stream(f.b);
    ASSERT_EQ(stream.join("realtime:public:chat_messages", changesOf("chat_messages"), f.thirdSession.accessToken)
                  ["payload"]["status"],
              "ok");
    f.say(f.otherTechSession, group, "yeni plan");

    EXPECT_EQ(f.readByAction(f.thirdSession, group), QStringList{"yeni plan"});
    EXPECT_EQ(f.readByTable(f.thirdSession, group), QStringList{"yeni plan"});
    // The older member still gets both, so the old message exists and is only withheld from the
    // newcomer. The extra parentheses keep the macro from splitting its arguments at the comma
    // inside the braces.
    EXPECT_EQ(f.readByAction(f.otherTechSession, group), (QStringList{"eski plan", "yeni plan"}));
    EXPECT_EQ(stream.nextEvent("realtime:public:chat_messages", "postgres_changes")["payload"]["data"]["record"]
                  ["content"],
              "yeni plan");
    const Response conversations = f.action(f.thirdSession, "chat-operations", "getConversations");
    // Searches the raw body, so the old text would be found in whatever field of the list carried
    // it, such as a preview.
    EXPECT_EQ(conversations.body.indexOf("eski plan"), -1) << bodyOf(conversations);
    EXPECT_GE(f.b.request("GET", "/storage/v1/object/chat-files/" + earlierFile, {}, f.b.headersFor(f.thirdSession)).status,
              400);
    // The same file opens for an earlier member, so the refusal above is not just a missing file.
    EXPECT_EQ(f.b.request("GET", "/storage/v1/object/chat-files/" + earlierFile, {}, f.b.headersFor(f.otherTechSession))
                  .status,
              200);
}
