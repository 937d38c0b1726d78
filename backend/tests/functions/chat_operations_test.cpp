/*
 * Drives the chat through its function actions, through the table interface and through the signed
 * file address, and checks the results in the replies and in the database. Each test builds its
 * own firm, whose constructor opens the one-to-one conversation that the tests then work on. The
 * rules that the actions enforce are tried a second time on the tables, since a client can reach
 * those directly. Within a test the steps share one backend, so unread counts, mute flags and
 * deletions carry over from one step to the next and the order of the steps matters.
 */
#include "support/backend_testing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

using namespace backend::testing;

namespace chat_ops_test {

QByteArray chatJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
// Prints an object or an array for a failure message. Any other value comes out as an empty array,
// because toArray() gives an empty one for it.
std::string chatText(const QJsonValue& v)
{
    return v.isObject() ? QJsonDocument(v.toObject()).toJson().toStdString()
                        : QJsonDocument(v.toArray()).toJson().toStdString();
}

// A manager, two technicians (one outside every chat) and a building manager;
// the manager and the first technician share a conversation.
struct ChatFirm {
    // Declared in the order of need: backend, users, sessions. The constructor body then uses all
    // of them to open the conversation.
    TestBackend backend;
    TestUser managerUser = backend.createUser("manager", {}, {}, "Müdür Bey");
    TestUser techUser = backend.createUser("technician", {}, {}, "Teknisyen Ali");
    TestUser outsiderUser = backend.createUser("technician", {}, {}, "Teknisyen Veli");
    TestUser customerUser = backend.createUser("buildingManager");
    Session manager = backend.signIn(managerUser);
    Session tech = backend.signIn(techUser);
    Session outsider = backend.signIn(outsiderUser);
    Session customer = backend.signIn(customerUser);
    // Filled by the constructor, and left empty if the conversation could not be created; the
    // first test checks for that.
    QString conversation;

    ChatFirm()
    {
        // The manager is the one who opens it, which makes him its creator in the tests that tell
        // the creator from the other member.
        conversation = call(manager, "createConversation", {{"otherUserId", techUser.id}, {"type", "one_to_one"}})
                           .value("conversation")
                           .toObject()
                           .value("id")
                           .toString();
    }

    // Sends one chat action as the given user and returns the reply object. The HTTP status is not
    // kept, so refusals are recognised by success and error.
    QJsonObject call(const Session& s, const QString& action, const QJsonObject& data)
    {
        return backend
            .request("POST", "/functions/v1/chat-operations", chatJson({{"action", action}, {"data", data}}),
                     backend.headersFor(s))
            .json()
            .toObject();
    }
    // Goes to the table interface directly. The Prefer header asks for the affected rows in the
    // answer, so an empty array means that nothing was read, changed or deleted. An empty body
    // object is sent as no body at all, which suits GET and DELETE.
    Response rest(const Session& s, const QByteArray& method, const QString& path, const QJsonObject& body = {})
    {
        Headers headers = backend.headersFor(s);
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        headers.append(qMakePair(QByteArray("Prefer"), QByteArray("return=representation")));
        return backend.request(method, path, body.isEmpty() ? QByteArray() : chatJson(body), headers);
    }
    // Gives a single value as text, for looking past the interface at what is really stored.
    QString sql(const QByteArray& statement, const backend::PgParams& params = {})
    {
        return QString::fromUtf8(backend.sql(statement, params).scalar());
    }
};

} // namespace chat_ops_test

using namespace chat_ops_test;

// Follows one message from sending to reading: stored once, counted as unread for the receiver
// only, then marked as read.
TEST(ChatOperations, AConversationCarriesMessagesReadMarksAndUnreadCounts)
{
    ChatFirm f;
    ASSERT_FALSE(f.conversation.isEmpty());
    // asking again, from either side, gives the same conversation
    EXPECT_EQ(f.call(f.tech, "createConversation", {{"otherUserId", f.managerUser.id}})
                  .value("conversation").toObject().value("id").toString(),
              f.conversation);

    // Made by the sender, not the server. The retry below repeats it, which is how the server can
    // tell it from a second message with the same text.
    const QString clientId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QJsonObject send{{"conversationId", f.conversation}, {"content", "Merhaba"}, {"messageType", "text"},
                           {"clientMessageId", clientId}};
    const QJsonObject first = f.call(f.manager, "sendMessage", send);
    ASSERT_TRUE(first.value("success").toBool()) << chatText(first);
    // a retry after a lost reply stores nothing new and answers the same message
    const QJsonObject retry = f.call(f.manager, "sendMessage", send);
    EXPECT_EQ(retry.value("message").toObject().value("id"), first.value("message").toObject().value("id"));
    // Two calls, one row. Had the retry been stored, the count would be 2 and the unread count
    // below would be wrong too.
    EXPECT_EQ(f.sql("SELECT count(*) FROM chat_messages"), "1");
    // The request named no sender; he is known from the token.
    EXPECT_EQ(first.value("message").toObject().value("sender_id").toString(), f.managerUser.id);

    const QJsonArray seen = f.call(f.tech, "getConversations", {}).value("conversations").toArray();
    ASSERT_EQ(seen.size(), 1);
    const QJsonObject c = seen[0].toObject();
    // The single message counts once, even though it was sent twice.
    EXPECT_EQ(c.value("unread_count").toInt(), 1) << chatText(c);
    EXPECT_EQ(c.value("last_message").toObject().value("content").toString(), "Merhaba");
    EXPECT_EQ(c.value("chat_conversation_participants").toArray().size(), 2);
    // A sender's own message is not unread for himself.
    EXPECT_EQ(f.call(f.manager, "getConversations", {}).value("conversations").toArray()[0]
                  .toObject().value("unread_count").toInt(), 0);

    // The null for "before" stands for no starting point, and the action has to accept it like a
    // value left out.
    const QJsonArray messages =
        f.call(f.tech, "getMessages", {{"conversationId", f.conversation}, {"limit", 50}, {"before", QJsonValue()}})
            .value("messages")
            .toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject().value("content").toString(), "Merhaba");

    EXPECT_TRUE(f.call(f.tech, "markAsRead", {{"conversationId", f.conversation}}).value("success").toBool());
    EXPECT_EQ(f.call(f.tech, "getConversations", {}).value("conversations").toArray()[0]
                  .toObject().value("unread_count").toInt(), 0);
    const QJsonObject muted = f.call(f.tech, "muteConversation", {{"conversationId", f.conversation}, {"mute", true}});
    // Compares with a JSON true rather than using toBool(), so a missing member or another type
    // fails as well.
    EXPECT_EQ(muted.value("isMuted"), QJsonValue(true));
}

// Tries every action that takes a conversation as two people who are not in it, then the
// conversations that may not be started at all. The requests are complete, so it is the caller who
// is refused and not the input.
TEST(ChatOperations, OutsidersAndBuildingManagersAreRefusedOnEveryAction)
{
    ChatFirm f;
    const QString conv = f.conversation;
    // The conversation is a real one in every row. leaveGroup would be refused to its members as
    // well, since it is no group.
    const struct {
        const char* action;
        QJsonObject data;
    } cases[] = {
        {"getMessages", {{"conversationId", conv}}},
        {"sendMessage", {{"conversationId", conv}, {"content", "x"}, {"messageType", "text"}}},
        {"markAsRead", {{"conversationId", conv}}},
        {"getGroupInfo", {{"conversationId", conv}}},
        {"muteConversation", {{"conversationId", conv}, {"mute", true}}},
        {"deleteConversation", {{"conversationId", conv}}},
        {"leaveGroup", {{"conversationId", conv}}},
        {"updateTypingStatus", {{"conversationId", conv}, {"isTyping", true}}},
        {"uploadChatFile",
         {{"conversationId", conv}, {"fileBase64", "aGVsbG8="}, {"fileName", "a.pdf"}, {"mimeType", "application/pdf"}}},
    };
    for (const auto& c : cases) {
        // Nine actions by two callers. The outsider is a technician, whose role may use the chat
        // but who is no member here; the customer has the wrong role altogether.
        for (const Session* s : {&f.outsider, &f.customer}) {
            SCOPED_TRACE(std::string(c.action) + (s == &f.customer ? " as customer" : " as outsider"));
            const QJsonObject reply = f.call(*s, c.action, c.data);
            // The strict comparison asks for an explicit false; a reply without a success member
            // does not count as a refusal.
            EXPECT_EQ(reply.value("success"), QJsonValue(false)) << chatText(reply);
            EXPECT_FALSE(reply.value("error").toString().isEmpty());
        }
    }
    EXPECT_EQ(f.sql("SELECT count(*) FROM chat_messages"), "0");
    // The fixture's conversation is still there after both tried to delete it.
    EXPECT_EQ(f.sql("SELECT count(*) FROM chat_conversations"), "1");
    // An empty list instead of an error: the action itself is open to technicians, only the
    // conversation is not his.
    EXPECT_TRUE(f.call(f.outsider, "getConversations", {}).value("conversations").toArray().isEmpty());

    // All four are sent by the manager, who may start conversations, so the fault lies in the
    // partner or the type. The third partner is a fresh UUID that belongs to no user.
    const struct {
        const char* name;
        QJsonObject data;
    } starts[] = {
        {"with oneself", {{"otherUserId", f.managerUser.id}}},
        {"with a building manager", {{"otherUserId", f.customerUser.id}}},
        {"with nobody", {{"otherUserId", QUuid::createUuid().toString(QUuid::WithoutBraces)}}},
        {"of another type", {{"otherUserId", f.techUser.id}, {"type", "group"}}},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(f.call(f.manager, "createConversation", s.data).value("success"), QJsonValue(false));
    }
    // A building manager cannot come in through a group either; the whole group is refused rather
    // than created without him.
    EXPECT_EQ(f.call(f.manager, "createGroup", {{"name", "G"}, {"participantIds", QJsonArray{f.customerUser.id}}})
                  .value("success"),
              QJsonValue(false));
}

// The table interface allows what the actions allow, and no more.
TEST(ChatOperations, TheTablesKeepTheSameRules)
{
    ChatFirm f;
    // Gives the technician one unread message. This is why his row starts as member/1/false and
    // the message count at 1 in the cases below.
    f.call(f.manager, "sendMessage", {{"conversationId", f.conversation}, {"content", "ilk"}});
    // Picks out the technician's own membership row, so the cases that change it differ only in
    // the column they send.
    const QString participant = "/rest/v1/chat_conversation_participants?conversation_id=eq." + f.conversation +
                                "&user_id=eq." + f.techUser.id;
    const QString messages = "/rest/v1/chat_messages?conversation_id=eq." + f.conversation;
    struct Case {
        const char* name;
        const Session* as;
        QByteArray method;
        QString path;
        QJsonObject body;
        // Left empty for the one case that reads; every other case gives a query whose answer
        // shows the state after the attempt.
        QByteArray check;
        QString expected;
    };
    const QByteArray mineCount = "SELECT count(*) FROM chat_messages";
    // Role, unread count and mute flag in one text, so a forbidden change is seen and so is a side
    // effect on the other two.
    const QByteArray techRow = "SELECT role || '/' || unread_count || '/' || is_muted FROM chat_conversation_participants "
                               "WHERE user_id = '" + f.techUser.id.toUtf8() + "'";
    // The cases run in this order on one firm, and the expected values depend on it. Muting leaves
    // true behind, so the next row expects member/0/true and not member/0/false. Posting as
    // himself raises the message count to 2, so the cases that expect 1 have to come before it.
    const Case cases[] = {
        {"an outsider reads no message", &f.outsider, "GET", messages, {}, {}, {}},
        {"an outsider posts into no conversation", &f.outsider, "POST", "/rest/v1/chat_messages",
         {{"conversation_id", f.conversation}, {"sender_id", f.outsiderUser.id}, {"content", "x"}}, mineCount, "1"},
        {"no member posts as another", &f.tech, "POST", "/rest/v1/chat_messages",
         {{"conversation_id", f.conversation}, {"sender_id", f.managerUser.id}, {"content", "x"}}, mineCount, "1"},
        {"no member makes himself admin", &f.tech, "PATCH", participant, {{"role", "admin"}}, techRow, "member/1/false"},
        {"no member raises his unread count", &f.tech, "PATCH", participant, {{"unread_count", 7}}, techRow,
         "member/1/false"},
        {"a member mutes himself", &f.tech, "PATCH", participant, {{"is_muted", true}}, techRow, "member/1/true"},
        {"a member clears his unread count", &f.tech, "PATCH", participant, {{"unread_count", 0}}, techRow,
         "member/0/true"},
        {"nobody edits a message", &f.manager, "PATCH", messages, {{"content", "değişti"}},
         "SELECT string_agg(content, ',') FROM chat_messages", "ilk"},
        {"nobody deletes a message", &f.manager, "DELETE", messages, {}, mineCount, "1"},
        {"a member posts as himself", &f.tech, "POST", "/rest/v1/chat_messages",
         {{"conversation_id", f.conversation}, {"sender_id", f.techUser.id}, {"content", "selam"}}, mineCount, "2"},
        {"the creator adds no building manager", &f.manager, "POST", "/rest/v1/chat_conversation_participants",
         {{"conversation_id", f.conversation}, {"user_id", f.customerUser.id}},
         "SELECT count(*) FROM chat_conversation_participants", "2"},
        {"a non-creator adds nobody", &f.tech, "POST", "/rest/v1/chat_conversation_participants",
         {{"conversation_id", f.conversation}, {"user_id", f.outsiderUser.id}},
         "SELECT count(*) FROM chat_conversation_participants", "2"},
        {"a building manager opens no conversation", &f.customer, "POST", "/rest/v1/chat_conversations",
         {{"type", "one_to_one"}, {"created_by", f.customerUser.id}}, "SELECT count(*) FROM chat_conversations", "1"},
        {"nobody writes another's presence", &f.outsider, "POST", "/rest/v1/chat_presence",
         {{"user_id", f.techUser.id}}, "SELECT count(*) FROM chat_presence", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Response r = f.rest(*c.as, c.method, c.path, c.body);
        if (c.check.isEmpty()) {
            // Reading is not refused with an error: the outsider gets a normal answer with no rows
            // in it.
            EXPECT_EQ(r.status, 200);
            EXPECT_TRUE(r.json().toArray().isEmpty()) << r.body.toStdString();
        } else {
            // Judged by the stored state and not by the status, because a PATCH or DELETE that
            // matches no permitted row can still answer with success.
            EXPECT_EQ(f.sql(c.check), c.expected) << r.body.toStdString();
        }
    }
}

// Creates a group with three members and takes them through its description, one member leaving
// and another deleting it from his list.
TEST(ChatOperations, GroupsAreLeftDeletedAndDescribed)
{
    ChatFirm f;
    // The manager lists himself among the participants although he is the creator; he must not be
    // added twice.
    const QJsonObject created = f.call(f.manager, "createGroup",
                                       {{"name", "Saha Ekibi"},
                                        {"participantIds", QJsonArray{f.techUser.id, f.outsiderUser.id, f.managerUser.id}},
                                        {"description", "Günlük işler"},
                                        {"avatarUrl", QJsonValue()}});
    ASSERT_TRUE(created.value("success").toBool()) << chatText(created);
    const QJsonObject group = created.value("conversation").toObject();
    EXPECT_EQ(group.value("type").toString(), "group");
    // The creator and the two technicians; 4 would mean the manager was counted both as creator
    // and as participant.
    EXPECT_EQ(group.value("chat_conversation_participants").toArray().size(), 3);
    const QString id = group.value("id").toString();

    const QJsonObject info = f.call(f.tech, "getGroupInfo", {{"conversationId", id}});
    EXPECT_EQ(info.value("conversation").toObject().value("description").toString(), "Günlük işler");
    // The role belongs to the caller, here the technician, and not to whoever created the group.
    EXPECT_EQ(info.value("currentUserRole").toString(), "member");
    EXPECT_EQ(info.value("currentUserMuted"), QJsonValue(false));
    const QJsonArray members = info.value("participants").toArray();
    ASSERT_EQ(members.size(), 3);
    // The admin is expected first in the list, which the next two lines rely on.
    EXPECT_EQ(members[0].toObject().value("name").toString(), "Müdür Bey");
    EXPECT_EQ(members[0].toObject().value("role").toString(), "admin");
    // userRole is his role in the firm, while role above is his part in this conversation.
    EXPECT_EQ(members[0].toObject().value("userRole").toString(), "manager");

    // a one-to-one conversation cannot be left, a group can
    EXPECT_EQ(f.call(f.tech, "leaveGroup", {{"conversationId", f.conversation}}).value("success"), QJsonValue(false));
    EXPECT_TRUE(f.call(f.tech, "leaveGroup", {{"conversationId", id}}).value("success").toBool());
    // Having left, he is treated like any outsider and can no longer read the group's details.
    EXPECT_EQ(f.call(f.tech, "getGroupInfo", {{"conversationId", id}}).value("success"), QJsonValue(false));

    // a member's delete of a group only takes it from his own list
    EXPECT_TRUE(f.call(f.outsider, "deleteConversation", {{"conversationId", id}}).value("success").toBool());
    // The conversation row must survive, because the manager is still in the group.
    EXPECT_EQ(f.sql("SELECT count(*) FROM chat_conversations WHERE id = '" + id.toUtf8() + "'"), "1");
}

// Deleting a one-to-one conversation hides it for the one who deletes it,
// creator or not: the other keeps it with its messages, a newer message or
// opening it again brings it back; no table path removes it for the other.
TEST(ChatOperations, DeletingAOneToOneConversationHidesItForTheDeleterOnly)
{
    ChatFirm f;
    // Answers whether the shared conversation shows up in a user's own list, which is the only
    // place where a deletion should be felt.
    const auto listed = [&](const Session& s) {
        QStringList ids;
        for (const QJsonValue& c : f.call(s, "getConversations", {}).value("conversations").toArray())
            ids.append(c.toObject().value("id").toString());
        return ids.contains(f.conversation);
    };
    const auto send = [&](const Session& s, const char* text) {
        return f.call(s, "sendMessage", {{"conversationId", f.conversation}, {"content", text}, {"messageType", "text"}});
    };
    // The message that the first deleter loses and the other one keeps.
    ASSERT_TRUE(send(f.tech, "İlk mesaj").value("success").toBool());

    // The manager, who created the conversation, deletes first and the technician second. The
    // second round starts with what the first one left: two stored messages, of which the manager
    // sees only the newer.
    for (const Session* deleter : {&f.manager, &f.tech}) {
        const Session& other = deleter == &f.manager ? f.tech : f.manager;
        ASSERT_TRUE(f.call(*deleter, "deleteConversation", {{"conversationId", f.conversation}}).value("success").toBool());
        EXPECT_FALSE(listed(*deleter));
        EXPECT_TRUE(listed(other));
        // Both memberships stay in place, so the deletion hides the conversation without taking
        // the deleter out of it.
        EXPECT_EQ(f.sql("SELECT count(*) FROM chat_conversation_participants WHERE conversation_id = '" +
                        f.conversation.toUtf8() + "'"),
                  "2");
        // the other keeps his messages: the technician all of them, the
        // manager (who deleted it first) those after his own delete
        EXPECT_EQ(f.call(other, "getMessages", {{"conversationId", f.conversation}}).value("messages").toArray().size(),
                  1);
        // the other writes: it is back in the deleter's list, with that message alone
        ASSERT_TRUE(send(other, "Yeni mesaj").value("success").toBool());
        EXPECT_TRUE(listed(*deleter));
        const QJsonArray after = f.call(*deleter, "getMessages", {{"conversationId", f.conversation}})
                                     .value("messages").toArray();
        // The older messages are still stored but stay hidden from him: in the second round there
        // are three rows in the table and he gets one.
        ASSERT_EQ(after.size(), 1);
        EXPECT_EQ(after[0].toObject().value("content").toString(), "Yeni mesaj");
    }

    // opening it again brings it back too
    ASSERT_TRUE(f.call(f.manager, "deleteConversation", {{"conversationId", f.conversation}}).value("success").toBool());
    // Must return the old id. A new conversation would leave the technician with a second one for
    // the same pair.
    EXPECT_EQ(f.call(f.manager, "createConversation", {{"otherUserId", f.techUser.id}})
                  .value("conversation").toObject().value("id").toString(),
              f.conversation);
    EXPECT_TRUE(listed(f.manager));
    EXPECT_EQ(f.call(f.manager, "getMessages", {{"conversationId", f.conversation}}).value("messages").toArray().size(), 0)
        << "reopened without its cleared history";

    // the table path removes neither the conversation nor a member of it
    const struct {
        const char* name;
        const Session* who;
        QString path;
    } tablePaths[] = {
        {"the creator deletes the conversation row", &f.manager, "/rest/v1/chat_conversations?id=eq." + f.conversation},
        {"the creator removes the other member", &f.manager,
         "/rest/v1/chat_conversation_participants?conversation_id=eq." + f.conversation + "&user_id=eq." + f.techUser.id},
        {"a member removes himself", &f.tech,
         "/rest/v1/chat_conversation_participants?conversation_id=eq." + f.conversation + "&user_id=eq." + f.techUser.id},
    };
    for (const auto& c : tablePaths) {
        const Response r = f.rest(*c.who, "DELETE", c.path);
        // The answer lists the deleted rows, so no rows means nothing was removed; the counts
        // below confirm it in the tables.
        EXPECT_EQ(r.json().toArray().size(), 0) << c.name << " " << r.body.toStdString();
    }
    EXPECT_EQ(f.sql("SELECT count(*) FROM chat_conversations WHERE id = '" + f.conversation.toUtf8() + "'"), "1");
    EXPECT_EQ(f.sql("SELECT count(*) FROM chat_conversation_participants WHERE conversation_id = '" +
                    f.conversation.toUtf8() + "'"),
              "2");
    // The technician's own delete was undone by the manager's later message, and neither the
    // manager's last delete nor the table attempts may take it from his list.
    EXPECT_TRUE(listed(f.tech));
}

// Uploads one file, fetches it back through the address in the reply, then tries three uploads
// that must be refused and store nothing.
TEST(ChatOperations, FilesAreStoredUnderTheConversationAndServedBySignedAddress)
{
    ChatFirm f;
    const QByteArray pdf = "%PDF-1.4 deneme";
    // The name climbs out of its folder and has a space in it. Only the last part may remain, with
    // the space turned into an underscore: Teklif_Formu.pdf.
    const QJsonObject reply = f.call(f.tech, "uploadChatFile",
                                     {{"conversationId", f.conversation},
                                      {"fileBase64", QString::fromLatin1(pdf.toBase64())},
                                      {"fileName", "../../etc/Teklif Formu.pdf"},
                                      {"mimeType", "application/pdf"},
                                      {"messageId", QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    ASSERT_TRUE(reply.value("success").toBool()) << chatText(reply);
    EXPECT_EQ(reply.value("fileName").toString(), "Teklif_Formu.pdf");
    // The size of the decoded file, 15 bytes, and not the 20 characters of its Base64 text.
    EXPECT_EQ(reply.value("fileSize").toInt(), pdf.size());
    EXPECT_EQ(reply.value("fileMimeType").toString(), "application/pdf");
    const QUrl url(reply.value("fileUrl").toString());
    // The conversation id is the first folder in the bucket, so a stored file can be traced to its
    // conversation by the path alone.
    EXPECT_TRUE(url.path().startsWith("/storage/v1/object/sign/chat-files/" + f.conversation + "/")) << url.toString().toStdString();
    // Sent without any session headers: the signature in the query is all that opens the file, so
    // the query must be passed on. Path and query stay fully encoded so that the address is
    // requested just as it was given.
    const Response download = f.backend.request("GET", url.path(QUrl::FullyEncoded) + "?" + url.query(QUrl::FullyEncoded));
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, pdf);

    // The exact texts are compared, since two of them are messages in the user's language. The
    // photo is one byte over the limit, as 10 MB is 10 x 1024 x 1024 = 10485760.
    const struct {
        const char* name;
        QString base64;
        QString mime;
        QString error;
    } refused[] = {
        {"an unknown type", "aGVsbG8=", "application/x-msdownload",
         "Desteklenmeyen dosya türü. Sadece fotoğraf, video, PDF ve ses dosyaları yüklenebilir."},
        {"a photo over its limit", QString::fromLatin1(QByteArray(10'485'761, 'x').toBase64()), "image/png",
         "Fotoğraf boyutu çok büyük. Maksimum 10MB olmalıdır."},
        {"text that is not base64", "***", "image/png", "fileBase64 is not a Base64 text of a file"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const QJsonObject answer = f.call(f.tech, "uploadChatFile",
                                          {{"conversationId", f.conversation}, {"fileBase64", r.base64},
                                           {"fileName", "a.png"}, {"mimeType", r.mime}});
        EXPECT_EQ(answer.value("error").toString(), r.error);
    }
    // Only the PDF from the start of the test is in the bucket; a refused upload must not leave an
    // object behind.
    EXPECT_EQ(f.sql("SELECT count(*) FROM storage.objects WHERE bucket_id = 'chat-files'"), "1");
}

TEST(ChatOperations, PresenceAndTypingAreWrittenForTheCallerOnly)
{
    ChatFirm f;
    // Sends the manager's id along, which must be ignored: the presence written is that of the
    // technician who is signed in.
    EXPECT_TRUE(f.call(f.tech, "updatePresence", {{"isOnline", true}, {"userId", f.managerUser.id}})
                    .value("success").toBool());
    EXPECT_TRUE(f.call(f.tech, "updateTypingStatus", {{"conversationId", f.conversation}, {"isTyping", true}})
                    .value("success").toBool());
    // Joins all rows of the table into one text, so a row for the manager would show up as a
    // second entry. It also shows that both calls wrote to the same row instead of adding one
    // each.
    EXPECT_EQ(f.sql("SELECT string_agg(user_id::text || '/' || coalesce(typing_in_conversation_id::text, '-'), ',') "
                    "FROM chat_presence"),
              f.techUser.id + "/" + f.conversation);
    f.call(f.tech, "updateTypingStatus", {{"conversationId", f.conversation}, {"isTyping", false}});
    // The row itself stays and only its conversation is cleared; "-" stands for the NULL.
    EXPECT_EQ(f.sql("SELECT coalesce(typing_in_conversation_id::text, '-') FROM chat_presence"), "-");
}
