/*
 * Pins down how chat messages, participants, conversations and files are read from server rows and
 * written back. Enum texts and dates are read leniently, while a missing required id or a field of
 * the wrong kind throws AppException. A conversation ties the records together: it fills gaps in
 * its participants and last message from its own fields, and drops a last message it cannot read
 * without failing itself. Its unread count comes from the row or, failing that, from the first
 * participant, which matters once it has been through the cache.
 */
#include "models/chat_conversation.h"
#include "models/chat_file.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Malformed text yields a null document and so an empty object, not an error. Literals must
// therefore be valid JSON, or a test that expects a throw could pass merely because the ids are
// missing.
QJsonObject chatRow(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
} // namespace

TEST(ChatEnums, LenientReading)
{
    struct Case { const char* text; ChatConversationType type; };
    // Case does not matter, and empty or unknown text falls back to oneToOne; messages fall back
    // to text and participants to member in the same way.
    for (const Case& c : {Case{"GROUP", ChatConversationType::group}, Case{"group", ChatConversationType::group},
                          Case{"one_to_one", ChatConversationType::oneToOne}, Case{"", ChatConversationType::oneToOne},
                          Case{"team", ChatConversationType::oneToOne}})
        EXPECT_EQ(chatConversationTypeFromWire(c.text), c.type) << c.text;
    EXPECT_EQ(chatMessageTypeFromWire("IMAGE"), ChatMessageType::image);
    EXPECT_EQ(chatMessageTypeFromWire("sticker"), ChatMessageType::text);
    EXPECT_EQ(chatParticipantRoleFromWire("Admin"), ChatParticipantRole::admin);
    EXPECT_EQ(chatParticipantRoleFromWire(""), ChatParticipantRole::member);
    // Writing and reading must be inverse for these values, so a new file type needs its text on
    // both sides and a place in this list.
    for (ChatFileType t : {ChatFileType::image, ChatFileType::video, ChatFileType::file, ChatFileType::audio})
        EXPECT_EQ(chatFileTypeFromWire(chatFileTypeToWire(t)), t);
}

TEST(ChatMessage, FullRowRoundTripsAndDefaultsApply)
{
    const QJsonObject row = chatRow(
        R"({"id":"m1","conversation_id":"c1","sender_id":"u1","content":"Merhaba","message_type":"Video",
            "file_url":"https://x/v.mp4","file_name":"v.mp4","file_size":2048,"file_mime_type":"video/mp4",
            "thumbnail_url":"https://x/t.jpg","created_at":"2025-02-01T10:00:00.000Z",
            "updated_at":"2025-02-01T10:05:00.000Z","deleted_at":null})");
    const ChatMessage m = ChatMessage::fromJson(row);
    EXPECT_EQ(m.messageType, ChatMessageType::video);
    EXPECT_EQ(m.fileSize, 2048);
    const QJsonObject back = m.toJson();
    // The row comes back key for key, including the null deleted_at; only the type changes, as
    // "Video" is written in its lower-case form.
    QJsonObject expected = row;
    expected["message_type"] = "video";
    EXPECT_EQ(back, expected);

    // The two unreadable dates end differently: the required created_at becomes the current time,
    // while the optional deleted_at becomes empty, so the message does not count as deleted.
    const ChatMessage bare = ChatMessage::fromJson(chatRow(
        R"({"id":"m2","conversation_id":"c1","sender_id":"u1","created_at":"kein Datum","deleted_at":"nope"})"));
    EXPECT_EQ(bare.messageType, ChatMessageType::text);
    EXPECT_EQ(bare.content, std::nullopt);
    // Allows five seconds between the read and this check, since the fallback takes the clock at
    // reading time.
    EXPECT_LE(qAbs(bare.createdAt.secsTo(FirmTime::now())), 5);
    EXPECT_EQ(bare.deletedAt, std::nullopt);
    EXPECT_TRUE(bare.toJson().value("deleted_at").isNull());
}

TEST(ChatMessage, WrongKindsFail)
{
    // The first three rows lack a required id or hold null for it; the others give an optional
    // field the wrong kind. Leaving content out is fine, but 5 is not turned into text, nor "12"
    // or 1.5 into a file size.
    const char* rows[] = {
        R"({"conversation_id":"c","sender_id":"u"})",
        R"({"id":"m","sender_id":"u"})",
        R"({"id":"m","conversation_id":"c","sender_id":null})",
        R"({"id":"m","conversation_id":"c","sender_id":"u","content":5})",
        R"({"id":"m","conversation_id":"c","sender_id":"u","file_size":"12"})",
        R"({"id":"m","conversation_id":"c","sender_id":"u","file_size":1.5})",
        R"({"id":"m","conversation_id":"c","sender_id":"u","thumbnail_url":[]})",
    };
    for (const char* row : rows)
        EXPECT_THROW(ChatMessage::fromJson(chatRow(row)), AppException) << row;
}

TEST(ChatParticipant, DefaultsAndWrongKinds)
{
    // No participant field is required: an empty object gives a plain, unmuted member with nothing
    // unread. Conversations rely on this for list elements that are not objects.
    const ChatParticipant p = ChatParticipant::fromJson(QJsonObject());
    EXPECT_EQ(p.conversationId, "");
    EXPECT_EQ(p.role, ChatParticipantRole::member);
    EXPECT_EQ(p.unreadCount, 0);
    EXPECT_FALSE(p.isMuted);
    EXPECT_EQ(p.lastReadAt, std::nullopt);

    const QJsonObject row = chatRow(R"({"conversation_id":"c","user_id":"u","role":"admin",
        "joined_at":"2025-01-01T00:00:00.000Z","last_read_at":"2025-01-02T00:00:00.000Z","unread_count":4,"is_muted":true})");
    EXPECT_EQ(ChatParticipant::fromJson(row).toJson(), row);

    // Absence is tolerated but a wrong kind is not, so "3" fails here as an unread count although
    // a conversation accepts the same text for its own.
    for (const char* bad : {R"({"user_id":3})", R"({"unread_count":"3"})", R"({"is_muted":"true"})",
                            R"({"conversation_id":false})"})
        EXPECT_THROW(ChatParticipant::fromJson(chatRow(bad)), AppException) << bad;
}

TEST(ChatConversation, ParticipantRules)
{
    // The 7 is kept as an empty participant rather than skipped, so the list has two entries.
    const auto embedded = ChatConversation::fromJson(chatRow(
        R"({"id":"c1","created_by":"u1","chat_conversation_participants":[{"user_id":"u2","unread_count":2},7]})"));
    ASSERT_EQ(embedded.participants.size(), 2);
    EXPECT_EQ(embedded.participants[0].conversationId, "") << "embedded rows keep an empty conversation id";
    EXPECT_EQ(embedded.participants[1].userId, "") << "a non-map element reads as an empty map";

    // A lone object under this key is read as a list of one.
    const auto single = ChatConversation::fromJson(
        chatRow(R"({"id":"c1","created_by":"u1","chat_conversation_participants":{"user_id":"u2"}})"));
    EXPECT_EQ(single.participants.size(), 1);

    // Under the participants key a missing conversation id is filled with the conversation's own
    // "c1", but a given one such as "x" is left alone. Rows under chat_conversation_participants
    // get no such filling.
    const auto listed = ChatConversation::fromJson(
        chatRow(R"({"id":"c1","created_by":"u1","participants":[{"user_id":"u2"},{"user_id":"u3","conversation_id":"x"}]})"));
    ASSERT_EQ(listed.participants.size(), 2);
    EXPECT_EQ(listed.participants[0].conversationId, "c1");
    EXPECT_EQ(listed.participants[1].conversationId, "x");

    // The embedded key wins by being present, even with an unusable value: the string gives no
    // participants, and the list under the other key is not consulted.
    const auto other = ChatConversation::fromJson(
        chatRow(R"({"id":"c1","created_by":"u1","chat_conversation_participants":"u2","participants":[{}]})"));
    EXPECT_TRUE(other.participants.isEmpty());

    // A bad participant fails the whole conversation, in contrast to a bad last message, which is
    // dropped.
    EXPECT_THROW(ChatConversation::fromJson(chatRow(R"({"id":"c1","created_by":"u1","participants":[{"is_muted":1}]})")),
                 AppException);
}

TEST(ChatConversation, UnreadCountSources)
{
    // The unread text is a raw JSON fragment, so 5 is a number and "3" keeps its quotes. Where no
    // whole number can be read, given stays empty and shown falls back to the participant's 9.
    struct Case { const char* unread; std::optional<qint64> given; qint64 shown; };
    const Case cases[] = {
        {"5", 5, 5},
        {R"("3")", 3, 3},
        {R"("abc")", std::nullopt, 9},
        {"null", std::nullopt, 9},
        {"2.5", std::nullopt, 9},
    };
    for (const Case& c : cases) {
        const QByteArray text = QByteArray(R"({"id":"c","created_by":"u","participants":[{"unread_count":9}],"unread_count":)") +
                                c.unread + "}";
        const auto conv = ChatConversation::fromJson(QJsonDocument::fromJson(text).object());
        EXPECT_EQ(conv.givenUnreadCount, c.given) << c.unread;
        EXPECT_EQ(conv.unreadCount(), c.shown) << c.unread;
    }
    // With neither a count nor a participant the result is 0, so the fallback must cope with an
    // empty list.
    EXPECT_EQ(ChatConversation::fromJson(chatRow(R"({"id":"c","created_by":"u"})")).unreadCount(), 0);
}

TEST(ChatConversation, LastMessageIsFilledOrDropped)
{
    // Has to exist before the reads, as the checks below depend on what they log.
    LogCapture log;
    // The last message lacks fields that ChatMessage requires on its own. The conversation
    // supplies its id, its creator as the sender, and created_at for the missing updated_at before
    // the message is read.
    const auto filled = ChatConversation::fromJson(chatRow(
        R"({"id":"c1","created_by":"u1","last_message":{"id":"m1","created_at":"2025-03-01T08:00:00.000Z"}})"));
    ASSERT_TRUE(filled.lastMessage.has_value());
    EXPECT_EQ(filled.lastMessage->conversationId, "c1");
    EXPECT_EQ(filled.lastMessage->senderId, "u1");
    EXPECT_EQ(filled.lastMessage->messageType, ChatMessageType::text);
    EXPECT_EQ(filled.lastMessage->updatedAt, filled.lastMessage->createdAt);

    const auto noId = ChatConversation::fromJson(
        chatRow(R"({"id":"c1","created_by":"u1","last_message":{"id":null,"content":"x"}})"));
    EXPECT_FALSE(noId.lastMessage.has_value());
    // Covers the filled message above as well, because the log has not been cleared since.
    EXPECT_TRUE(log.lines().isEmpty()) << "a last message without id is dropped silently";

    // Only an absent sender is filled in; an explicit null stays and makes the message unreadable.
    // The error is logged along with the message data, but the value of upload_token must not
    // appear there.
    const auto nullSender = ChatConversation::fromJson(
        chatRow(R"({"id":"c1","created_by":"u1","last_message":{"id":"m1","sender_id":null,"upload_token":"tok-123"}})"));
    EXPECT_FALSE(nullSender.lastMessage.has_value());
    EXPECT_TRUE(log.contains("Error parsing last_message: "));
    EXPECT_TRUE(log.contains("Last message data: "));
    EXPECT_FALSE(log.contains("tok-123"));

    // Without clearing, the entry from the previous case would satisfy the check below.
    log.clear();
    const auto notMap = ChatConversation::fromJson(chatRow(R"({"id":"c1","created_by":"u1","last_message":"hi"})"));
    EXPECT_FALSE(notMap.lastMessage.has_value());
    EXPECT_TRUE(log.contains("Error parsing last_message: "));
}

TEST(ChatConversation, CacheRoundTrip)
{
    const auto original = ChatConversation::fromJson(chatRow(
        R"({"id":"c1","type":"GROUP","name":"Ekip","created_by":"u1","created_at":"2025-01-01T00:00:00.000Z",
            "updated_at":"2025-01-02T00:00:00.000Z","last_message_at":"2025-01-02T00:00:00.000Z","last_message_id":"m1",
            "unread_count":7,
            "chat_conversation_participants":[{"conversation_id":"c1","user_id":"u2","unread_count":3}],
            "last_message":{"id":"m1","content":"Selam","created_at":"2025-01-02T00:00:00.000Z"}})"));
    EXPECT_EQ(original.unreadCount(), 7);
    const QJsonObject cached = original.toJson();
    EXPECT_EQ(cached.value("type").toString(), "group");
    // The row's count of 7 is deliberately absent from the map, so the reread conversation has no
    // given count and shows the participant's 3.
    EXPECT_FALSE(cached.contains("unread_count"));

    const auto again = ChatConversation::fromJson(cached);
    // Compares with the cached map, not the original row, because the first read already
    // normalises "GROUP" and fills in the last message.
    EXPECT_EQ(again.toJson(), cached);
    EXPECT_EQ(again.givenUnreadCount, std::nullopt);
    EXPECT_EQ(again.unreadCount(), 3) << "after the cache the count comes from the first participant";
    ASSERT_TRUE(again.lastMessage.has_value());
    EXPECT_EQ(again.lastMessage->content, "Selam");

    // Only id and created_by are required; name and last_message_id may be absent but must be text
    // when present.
    for (const char* bad : {R"({"created_by":"u"})", R"({"id":"c"})", R"({"id":"c","created_by":"u","name":1})",
                            R"({"id":"c","created_by":"u","last_message_id":2})"})
        EXPECT_THROW(ChatConversation::fromJson(chatRow(bad)), AppException) << bad;
}

TEST(ChatFile, MapKeys)
{
    ChatFile f{"https://x/f.pdf", std::nullopt, "f.pdf", 10, "application/pdf", ChatFileType::file, QStringLiteral("m1")};
    const QJsonObject map = f.toJson();
    EXPECT_EQ(map.value("file_type").toString(), "file");
    EXPECT_TRUE(map.value("thumbnail_url").isNull());
    EXPECT_EQ(map.value("message_id").toString(), "m1");
    // Counts the null thumbnail too: each of the seven fields has its key in the map, even when it
    // holds no value.
    EXPECT_EQ(map.size(), 7);
}
