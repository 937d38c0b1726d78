/*
 * Serves the staff chat as a set of named actions that registerChatOperations ties to one edge
 * function. A request about one conversation goes through openMemberAction or requireMember, which
 * read the caller's membership row, and then runs its SQL with auth.uid() naming the caller.
 * uploadChatFile stores a file and answers with the address that sendMessage takes, so the two are
 * called in that order. Creating a conversation or a group holds a key inside a transaction, so
 * that a repeated request finds the row of the first.
 */
#include "functions/all_functions.h"
#include "functions/function_support.h"
#include "storage/object_store.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

// The chat between the firm's staff. Every statement that reads or changes a
// chat row runs as the caller, so the row rules of the chat tables decide the
// same here as on the table interface; the checks before them only give the
// refusals their clear texts.
namespace backend::functions {

namespace chat_ops {

const QString kBucket = QStringLiteral("chat-files");
constexpr int kDefaultPage = 50;
constexpr int kMaxPage = 200;
constexpr qint64 kSignedUrlSeconds = storage::ObjectStore::kLongestSignedSeconds;

// The conversation as the program reads it: its row, its members, its last
// message and the caller's unread count ($1 is never used: auth.uid() is the caller).
const QByteArray kConversationJson =
    "to_jsonb(c) || jsonb_build_object("
    "'chat_conversation_participants', coalesce((SELECT jsonb_agg(to_jsonb(p) ORDER BY p.joined_at, p.user_id) "
    "  FROM public.chat_conversation_participants p WHERE p.conversation_id = c.id), '[]'::jsonb), "
    "'last_message', (SELECT to_jsonb(m) FROM public.chat_messages m WHERE m.id = c.last_message_id), "
    "'unread_count', coalesce((SELECT p.unread_count FROM public.chat_conversation_participants p "
    "  WHERE p.conversation_id = c.id AND p.user_id = auth.uid()), 0))";

const QString kNotMember = QStringLiteral("Bu konuşmaya erişim yetkiniz yok");

QString me(const FunctionCall& call)
{
    if (!call.identity.isUser())
        refuse(QStringLiteral("Sohbet için oturum açmış bir kullanıcı gerekir"));
    return call.identity.userId;
}

// The caller's own membership row, or none.
std::optional<QJsonObject> membership(FunctionCall& call, const QString& conversationId)
{
    // The type and the creator come along with the role, so that deleteConversation and leaveGroup
    // can choose their path without a second read. No row means that the caller isn't in the
    // conversation or that there is no such conversation.
    return callerRow(call,
                     "SELECT p.role, p.is_muted, c.type, c.created_by FROM public.chat_conversation_participants p "
                     "JOIN public.chat_conversations c ON c.id = p.conversation_id "
                     "WHERE p.conversation_id = $1::uuid AND p.user_id = auth.uid()",
                     {textParam(conversationId)});
}

// Calls me first, so that an identity without a user gets the sign-in text and not the membership
// one. The dereference at the end relies on refuse never returning.
QJsonObject requireMember(FunctionCall& call, const QString& conversationId)
{
    me(call);
    const std::optional<QJsonObject> row = membership(call, conversationId);
    if (!row)
        refuse(kNotMember);
    return *row;
}

// The opening of every action on one conversation: its id from the request
// and the caller's membership, refused for anyone not in it.
struct MemberAction {
    // Some actions unpack the struct as [conversationId, mine], so the order of the two fields
    // matters.
    QString conversationId;
    QJsonObject membership;
};

MemberAction openMemberAction(FunctionCall& call)
{
    MemberAction action;
    action.conversationId = requiredUuid(call.data, "conversationId");
    action.membership = requireMember(call, action.conversationId);
    return action;
}

// Reads one conversation in the shape the list uses. kConversationJson refers to the row as c, so
// each query built on it must give public.chat_conversations that alias. Both create actions
// answer with this, after their commit.
QJsonObject conversationJson(FunctionCall& call, const QString& conversationId)
{
    const QJsonValue value = jsonAsCaller(
        call, "SELECT " + kConversationJson + " FROM public.chat_conversations c WHERE c.id = $1::uuid",
        {textParam(conversationId)});
    if (!value.isObject())
        refuse(QStringLiteral("Konuşma bulunamadı"));
    return value.toObject();
}

// True for an active manager or technician. The query selects the id as a JSON string, so a string
// means that a row was found; no row gives null and thus false. It uses jsonAsService because a
// caller may not read other profiles himself.
bool isChatUser(FunctionCall& call, const QString& userId)
{
    return jsonAsService(call,
                         "SELECT to_jsonb(p.id) FROM public.profiles p WHERE p.id = $1::uuid "
                         "AND p.role IN ('manager', 'technician') AND p.is_active",
                         {textParam(userId)})
        .isString();
}

QJsonObject getConversations(FunctionCall& call)
{
    me(call);
    // The ids come from auth.my_conversation_ids(), and the hidden_at test then takes out those
    // the caller deleted. Hidden at 12:00 with a last message at 11:50, a conversation stays out;
    // a message at 12:05 brings it back without hidden_at being touched. One with no message stays
    // out while hidden_at is set. NULLS LAST puts conversations without a message at the end.
    const QJsonValue list = jsonAsCaller(
        call,
        "SELECT coalesce(jsonb_agg(" + kConversationJson +
            " ORDER BY c.last_message_at DESC NULLS LAST, c.updated_at DESC, c.id), '[]'::jsonb) "
            "FROM public.chat_conversations c WHERE c.id IN (SELECT auth.my_conversation_ids()) "
            // hidden by its delete, until a newer message
            "AND NOT EXISTS (SELECT 1 FROM public.chat_conversation_participants h WHERE h.conversation_id = c.id "
            "AND h.user_id = auth.uid() AND h.hidden_at IS NOT NULL "
            "AND (c.last_message_at IS NULL OR c.last_message_at <= h.hidden_at))");
    return success({{"conversations", list.isArray() ? list : QJsonArray()}});
}

// Pages backwards: before names a time, and only messages created strictly earlier are returned,
// so the oldest message of one page can open the next without being repeated. With messages at
// 10:00, 10:01 and 10:02 and a limit of 2, the inner select takes 10:02 and 10:01, and the outer
// one returns them as 10:01, 10:02. Deleted messages are left out before the limit counts.
QJsonObject getMessages(FunctionCall& call)
{
    const QString conversationId = openMemberAction(call).conversationId;
    const qint64 limit = optionalWhole(call.data, "limit").value_or(kDefaultPage);
    if (limit < 1 || limit > kMaxPage)
        refuse(QStringLiteral("limit must be between 1 and %1").arg(kMaxPage));
    const std::optional<QString> before = optionalText(call.data, "before");
    if (before && !QDateTime::fromString(*before, Qt::ISODateWithMs).isValid())
        refuse(QStringLiteral("before must be a date and time"));
    // the newest page, oldest first
    const QJsonValue list = jsonAsCaller(
        call,
        "SELECT coalesce(jsonb_agg(to_jsonb(m) ORDER BY m.created_at, m.id), '[]'::jsonb) FROM ("
        "  SELECT * FROM public.chat_messages WHERE conversation_id = $1::uuid AND deleted_at IS NULL "
        "  AND (firm.instant($3) IS NULL OR created_at < firm.instant($3)) "
        "  ORDER BY created_at DESC, id DESC LIMIT $2::int) m",
        {textParam(conversationId), QByteArray::number(limit), textParam(before)});
    return success({{"messages", list.isArray() ? list : QJsonArray()}});
}

QJsonObject sendMessage(FunctionCall& call)
{
    const QString sender = me(call);
    const QString conversationId = requiredUuid(call.data, "conversationId");
    const QString type = optionalText(call.data, "messageType").value_or(QStringLiteral("text"));
    static const QStringList kTypes{QStringLiteral("text"), QStringLiteral("image"), QStringLiteral("video"),
                                    QStringLiteral("file"), QStringLiteral("audio")};
    if (!kTypes.contains(type))
        refuse(QStringLiteral("messageType must be one of text, image, video, file, audio"));
    std::optional<QString> content = optionalText(call.data, "content");
    std::optional<QString> fileUrl, fileName, mimeType, thumbnailUrl;
    std::optional<qint64> fileSize;
    if (type == QLatin1String("text")) {
        if (!content || content->trimmed().isEmpty())
            refuse(QStringLiteral("Mesaj boş olamaz"));
    } else {
        // The file fields are read for the other types only, so a text message that carries them
        // is stored with nulls in those columns.
        fileUrl = requiredText(call.data, "fileUrl");
        fileName = requiredText(call.data, "fileName");
        mimeType = optionalText(call.data, "fileMimeType");
        thumbnailUrl = optionalText(call.data, "thumbnailUrl");
        fileSize = optionalWhole(call.data, "fileSize");
        if (fileSize && *fileSize < 0)
            refuse(QStringLiteral("fileSize must not be negative"));
        if (content && content->isEmpty())
            content.reset();
    }
    // The sender's own key for this message. Without one the ON CONFLICT rule doesn't apply, and
    // sending twice stores two messages.
    const std::optional<QString> clientId = optionalUuid(call.data, "clientMessageId");
    requireMember(call, conversationId);
    // a file is one of this conversation's in our own storage (the table's guard says the same)
    for (const std::optional<QString>& address : {fileUrl, thumbnailUrl})
        if (address && !valueAsCaller(call, "SELECT to_jsonb(auth.is_own_chat_file($1, $2::uuid))",
                                      {textParam(*address), textParam(conversationId)})
                             .toBool())
            refuse(QStringLiteral("Dosya adresi bu sohbetin dosyalarından biri değil"));

    // A retried send finds the message its first attempt stored.
    const QJsonValue stored = jsonAsCaller(
        call,
        "WITH ins AS (INSERT INTO public.chat_messages AS m (conversation_id, sender_id, content, message_type, "
        "  file_url, file_name, file_size, file_mime_type, thumbnail_url, client_message_id) "
        "  VALUES ($1::uuid, $2::uuid, $3, $4, $5, $6, $7::bigint, $8, $9, $10::uuid) "
        "  ON CONFLICT (sender_id, client_message_id) WHERE client_message_id IS NOT NULL DO NOTHING "
        "  RETURNING to_jsonb(m) AS j) "
        "SELECT j FROM ins UNION ALL "
        "SELECT to_jsonb(m) FROM public.chat_messages m WHERE $10::uuid IS NOT NULL AND m.sender_id = $2::uuid "
        "  AND m.client_message_id = $10::uuid AND NOT EXISTS (SELECT 1 FROM ins) LIMIT 1",
        {textParam(conversationId), textParam(sender), textParam(content), textParam(type), textParam(fileUrl),
         textParam(fileName), fileSize ? PgParam(QByteArray::number(*fileSize)) : PgParam(), textParam(mimeType),
         textParam(thumbnailUrl), textParam(clientId)});
    // The statement returns the new row from ins or, when the insert met a conflict, the row
    // already stored under the same sender and client id; NOT EXISTS keeps it to one of the two.
    // With neither there is nothing to answer with.
    if (!stored.isObject())
        refuse(QStringLiteral("Mesaj kaydedilemedi"));
    return success({{"message", stored}});
}

// Opens the one-to-one talk between the caller and another staff member, or returns the one they
// have. The search runs only after the pair's key is held; before that, two requests could both
// find nothing and both insert.
QJsonObject createConversation(FunctionCall& call)
{
    const QString self = me(call);
    const QString other = requiredUuid(call.data, "otherUserId");
    const QString type = optionalText(call.data, "type").value_or(QStringLiteral("one_to_one"));
    if (type != QLatin1String("one_to_one"))
        refuse(QStringLiteral("type must be one_to_one"));
    if (other == self)
        refuse(QStringLiteral("Kendinizle konuşma başlatamazsınız"));
    if (!isChatUser(call, other))
        refuse(QStringLiteral("Kullanıcı bulunamadı"));
    // the id the device made for it, so that a send again is the same talk
    const QString id = optionalUuid(call.data, "id").value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // two sends for one pair at once (the first's answer lost) open one talk
    CallerTransaction tx(call);
    // Sorting the two ids gives one key whoever asks: for users a and b it is a:b from either
    // side. Unsorted, each side would hold a key of its own.
    holdCreate(call, "chat_pair", std::min(self, other) + QLatin1Char(':') + std::max(self, other));
    const std::optional<QJsonObject> existing =
        callerRow(call,
                  "SELECT c.id FROM public.chat_conversations c WHERE c.type = 'one_to_one' "
                  "AND c.id IN (SELECT auth.my_conversation_ids()) "
                  "AND EXISTS (SELECT 1 FROM public.chat_conversation_participants p "
                  "            WHERE p.conversation_id = c.id AND p.user_id = $1::uuid) "
                  "ORDER BY c.created_at, c.id LIMIT 1",
                  {textParam(other)});
    // The id sent with the request is not used here: the answer carries the existing talk's id,
    // the oldest if there are several.
    if (existing) {
        // opened again: back in his list
        callerExec(call,
                   "UPDATE public.chat_conversation_participants SET hidden_at = NULL "
                   "WHERE conversation_id = $1::uuid AND user_id = auth.uid() AND hidden_at IS NOT NULL",
                   {textParam(existing->value("id").toString())});
        tx.commit();
        return success({{"conversation", conversationJson(call, existing->value("id").toString())}});
    }

    callerRunOrRefuse(call, {{"INSERT INTO public.chat_conversations (id, type, created_by) "
                              "VALUES ($1::uuid, 'one_to_one', $2::uuid)",
                              {textParam(id), textParam(self)}},
                             {"INSERT INTO public.chat_conversation_participants (conversation_id, user_id, role) "
                              "VALUES ($1::uuid, $2::uuid, 'member'), ($1::uuid, $3::uuid, 'member')",
                              {textParam(id), textParam(self), textParam(other)}}});
    tx.commit();
    return success({{"conversation", conversationJson(call, id)}});
}

QJsonObject createGroup(FunctionCall& call)
{
    const QString self = me(call);
    const QString name = requiredText(call.data, "name").trimmed();
    const std::optional<QString> description = optionalText(call.data, "description");
    // a group takes no picture by address (the program sends none)
    if (const std::optional<QString> avatarUrl = optionalText(call.data, "avatarUrl"); avatarUrl && !avatarUrl->isEmpty())
        refuse(QStringLiteral("Grup resmi adresle verilemez"));
    QStringList members;
    for (const QJsonValue& value : requiredList(call.data, "participantIds")) {
        if (!value.isString() || !isUuid(value.toString()))
            refuse(QStringLiteral("participantIds must be a list of user ids"));
        // Brings each id to one spelling, lower case without braces, because the comparisons with
        // self and with the ids collected so far are by text. An id sent in upper case and again
        // in lower case counts once.
        const QString id = QUuid::fromString(value.toString()).toString(QUuid::WithoutBraces);
        // The caller is dropped because he gets his own row as admin below; left in, he would get
        // a second one as member.
        if (id != self && !members.contains(id))
            members.append(id);
    }
    if (members.isEmpty())
        refuse(QStringLiteral("Grup için en az bir katılımcı seçilmelidir"));
    for (const QString& member : members)
        if (!isChatUser(call, member))
            refuse(QStringLiteral("Katılımcı bulunamadı: ") + member);

    // the id the device made for it: the same group sent again (its first
    // answer lost) is the one the caller made, never a second beside it
    const QString id = optionalUuid(call.data, "id").value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    CallerTransaction tx(call);
    // Held before the read, so that of two sends at once the later one sees the row of the first.
    holdCreate(call, "chat_conversations", id);
    const PgResult made = call.db.exec("SELECT created_by::text FROM public.chat_conversations WHERE id = $1::uuid",
                                       {textParam(id)});
    if (made.rows() > 0) {
        if (made.text(0, 0) != self)
            refuse(QStringLiteral("Bu konuşma kimliği başka bir konuşmaya ait"));
        // A repeat answers with the group as stored; the name, description and members of this
        // request are not applied.
        tx.commit();
        return success({{"conversation", conversationJson(call, id)}, {"existing", true}});
    }
    // The conversation goes first, since the participant rows carry its id. The member ids are
    // joined into a PostgreSQL array text such as {a,b}, which unnest turns into one row each;
    // they need no quoting, being only hex digits and dashes.
    std::vector<PgStatement> statements{
        {"INSERT INTO public.chat_conversations (id, type, name, description, created_by) "
         "VALUES ($1::uuid, 'group', $2, $3, $4::uuid)",
         {textParam(id), textParam(name), textParam(description), textParam(self)}},
        {"INSERT INTO public.chat_conversation_participants (conversation_id, user_id, role) "
         "VALUES ($1::uuid, $2::uuid, 'admin')",
         {textParam(id), textParam(self)}},
        {"INSERT INTO public.chat_conversation_participants (conversation_id, user_id, role) "
         "SELECT $1::uuid, u, 'member' FROM unnest($2::uuid[]) u",
         {textParam(id), textParam(QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}'))}}};
    callerRunOrRefuse(call, statements);
    tx.commit();
    return success({{"conversation", conversationJson(call, id)}});
}

// The participants are read with the service's rights, so openMemberAction has to come first: it
// keeps names, e-mail addresses and phone numbers from anyone outside the conversation. The
// caller's role and mute flag come from the membership row it already read.
QJsonObject getGroupInfo(FunctionCall& call)
{
    const auto [conversationId, mine] = openMemberAction(call);
    const QJsonValue conversation =
        jsonAsCaller(call, "SELECT to_jsonb(c) FROM public.chat_conversations c WHERE c.id = $1::uuid",
                     {textParam(conversationId)});
    // the members' names come from their profiles, which the caller may not read himself
    const QJsonValue participants = jsonAsService(
        call,
        "SELECT coalesce(jsonb_agg(to_jsonb(p) || jsonb_build_object('name', coalesce(pr.name, ''), "
        "'userRole', pr.role, 'email', pr.email, 'phone', pr.phone) "
        "ORDER BY (p.role = 'admin') DESC, pr.name, p.user_id), '[]'::jsonb) "
        "FROM public.chat_conversation_participants p LEFT JOIN public.profiles pr ON pr.id = p.user_id "
        "WHERE p.conversation_id = $1::uuid",
        {textParam(conversationId)});
    // The LEFT JOIN keeps a member whose profile is missing, with an empty name. Admins come
    // first, since descending order puts true before false; then names decide.
    return success({{"conversation", conversation},
                    {"participants", participants.isArray() ? participants : QJsonArray()},
                    {"currentUserRole", mine.value("role")},
                    {"currentUserMuted", mine.value("is_muted").toBool()}});
}

QJsonObject markAsRead(FunctionCall& call)
{
    const QString conversationId = openMemberAction(call).conversationId;
    callerExec(call,
               "UPDATE public.chat_conversation_participants SET last_read_at = now(), unread_count = 0 "
               "WHERE conversation_id = $1::uuid AND user_id = auth.uid()",
               {textParam(conversationId)});
    return success();
}

// Its creator removes a conversation for everyone; any other member only
// leaves it.
QJsonObject deleteConversation(FunctionCall& call)
{
    // There are three outcomes: a one-to-one talk is hidden for the caller, a group is deleted by
    // its creator, and another member's own row is removed. The type is tested before the creator
    // because a one-to-one talk has a creator too, and deleting it would take it from the other
    // person.
    const auto [conversationId, mine] = openMemberAction(call);
    // a one-to-one conversation goes from the deleter's list only, and its
    // history with it: what comes later starts afresh for him
    if (mine.value("type").toString() == QLatin1String("one_to_one"))
        callerExec(call,
                   "UPDATE public.chat_conversation_participants SET hidden_at = now(), cleared_at = now(), "
                   "unread_count = 0, last_read_at = now() "
                   "WHERE conversation_id = $1::uuid AND user_id = auth.uid()",
                   {textParam(conversationId)});
    else if (mine.value("created_by").toString() == call.identity.userId)
        callerExec(call, "DELETE FROM public.chat_conversations WHERE id = $1::uuid", {textParam(conversationId)});
    else
        callerExec(call,
                   "DELETE FROM public.chat_conversation_participants "
                   "WHERE conversation_id = $1::uuid AND user_id = auth.uid()",
                   {textParam(conversationId)});
    return success();
}

QJsonObject leaveGroup(FunctionCall& call)
{
    const auto [conversationId, mine] = openMemberAction(call);
    if (mine.value("type").toString() != QLatin1String("group"))
        refuse(QStringLiteral("Yalnızca gruplardan ayrılabilirsiniz"));
    // This must come before the clean-up, which deletes the group only when no participant row is
    // left. The clean-up uses jsonAsService, since the caller is no longer a member by then.
    callerExec(call,
               "DELETE FROM public.chat_conversation_participants WHERE conversation_id = $1::uuid AND user_id = auth.uid()",
               {textParam(conversationId)});
    // a group nobody is in any more goes with its messages
    jsonAsService(call,
                  "DELETE FROM public.chat_conversations c WHERE c.id = $1::uuid AND NOT EXISTS "
                  "(SELECT 1 FROM public.chat_conversation_participants p WHERE p.conversation_id = c.id)",
                  {textParam(conversationId)});
    return success();
}

QJsonObject muteConversation(FunctionCall& call)
{
    const bool mute = requiredFlag(call.data, "mute");
    const QString conversationId = openMemberAction(call).conversationId;
    // RETURNING hands back the flag as stored, so the answer shows what the database holds. No row
    // means that nothing was updated, for instance because the membership ended after the check
    // above.
    const QJsonValue row =
        jsonAsCaller(call,
                     "WITH u AS (UPDATE public.chat_conversation_participants SET is_muted = $2::boolean "
                     "WHERE conversation_id = $1::uuid AND user_id = auth.uid() RETURNING is_muted) "
                     "SELECT to_jsonb(u) FROM u",
                     {textParam(conversationId), mute ? QByteArray("true") : QByteArray("false")});
    if (!row.isObject())
        refuse(kNotMember);
    return success({{"isMuted", row.toObject().value("is_muted").toBool()}});
}

struct FileKind {
    QStringList mimeTypes;
    qint64 limit;
    const char* tooLarge;
};

// The limits are in bytes: 10,485,760 is 10 × 1024 × 1024, 52,428,800 is 50 and 20,971,520 is 20
// times that unit. The texts repeat these sizes, so a changed limit needs its text changed too.
// Types stand in lower case because uploadChatFile lowers the incoming one.
const std::vector<FileKind>& fileKinds()
{
    static const std::vector<FileKind> kinds{
        {{"image/jpeg", "image/jpg", "image/png", "image/gif", "image/webp"},
         10'485'760,
         "Fotoğraf boyutu çok büyük. Maksimum 10MB olmalıdır."},
        {{"video/mp4", "video/mov", "video/webm"}, 52'428'800, "Video boyutu çok büyük. Maksimum 50MB olmalıdır."},
        {{"application/pdf"}, 20'971'520, "PDF boyutu çok büyük. Maksimum 20MB olmalıdır."},
        {{"audio/mp4", "audio/m4a", "audio/mpeg", "audio/aac"},
         10'485'760,
         "Ses dosyası boyutu çok büyük. Maksimum 10MB olmalıdır."},
    };
    return kinds;
}

// The last part of a name, with everything but letters, digits, dots, dashes
// and underscores replaced, so it names no folder.
QString safeFileName(const QString& name)
{
    QString base = name;
    // Backslashes become slashes first, so that a Windows path loses its folders as well:
    // C:\Temp\foto 1.jpg is cut to foto 1.jpg and then becomes foto_1.jpg.
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1);
    static const QRegularExpression unsafe(QStringLiteral("[^\\w.-]"), QRegularExpression::UseUnicodePropertiesOption);
    base.replace(unsafe, QStringLiteral("_"));
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    // The cut keeps the end of the name, where the extension stands.
    if (base.size() > 120)
        base = base.right(120);
    // A name of nothing but dots, or one that ends in a slash, comes out empty and gets this one.
    return base.isEmpty() ? QStringLiteral("dosya") : base;
}

// Stores a file sent as Base64 text under its conversation. The answer's file fields carry the
// names that sendMessage reads for a file message. The data is checked first, then the membership,
// and only then is anything uploaded.
QJsonObject uploadChatFile(FunctionCall& call)
{
    const QString conversationId = requiredUuid(call.data, "conversationId");
    const QString fileName = safeFileName(requiredText(call.data, "fileName"));
    const QString mimeType = requiredText(call.data, "mimeType").trimmed().toLower();
    const std::optional<QString> messageId = optionalUuid(call.data, "messageId");
    const FileKind* kind = nullptr;
    for (const FileKind& candidate : fileKinds())
        if (candidate.mimeTypes.contains(mimeType))
            kind = &candidate;
    if (!kind)
        refuse(QStringLiteral("Desteklenmeyen dosya türü. Sadece fotoğraf, video, PDF ve ses dosyaları yüklenebilir."));
    // Decoding is strict: a stray character fails the whole text, where Qt's default would skip it
    // and give a damaged file.
    const auto decoded = QByteArray::fromBase64Encoding(requiredText(call.data, "fileBase64").toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        refuse(QStringLiteral("fileBase64 is not a Base64 text of a file"));
    // Compared in decoded bytes, as the Base64 text is about a third longer. A file of exactly the
    // limit passes.
    if (decoded.decoded.size() > kind->limit)
        refuse(QString::fromUtf8(kind->tooLarge));
    requireMember(call, conversationId);
    if (!call.storage)
        throw FunctionError(QStringLiteral("Storage is not available"), 503);

    // The request may bring the id; otherwise a new one keeps two files of the same name apart. It
    // is part of the key and is returned as messageId.
    const QString id = messageId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString key = conversationId + QLatin1Char('/') + id + QLatin1Char('_') + fileName;
    storage::UploadOptions options;
    options.contentType = mimeType;
    options.cacheControl = QStringLiteral("3600");
    options.upsert = false;
    call.storage->upload(call.db, call.identity, kBucket, key, decoded.decoded, options);
    const QString url =
        storageBase(call) + call.storage->signedPath(kBucket, key, kSignedUrlSeconds, QDateTime::currentSecsSinceEpoch(),
                                                    call.identity.userId);
    return success({{"fileUrl", url},
                    {"thumbnailUrl", QJsonValue::Null},
                    {"fileName", fileName},
                    {"fileSize", double(decoded.decoded.size())},
                    {"fileMimeType", mimeType},
                    {"messageId", id}});
}

// Presence rows are the caller's own; the realtime channel keys presence by
// the token's user as well.
void writePresence(FunctionCall& call, const QByteArray& typingSql, const PgParams& params)
{
    // typingSql is pasted into the statement, so it must be fixed text from this code, while the
    // value travels in params. The two callers pass NULL and $1::uuid.
    me(call);
    // There is one row for each user: the first call inserts it and later ones update it. Either
    // way he counts as online from now, and his typing mark is replaced.
    callerExec(call,
               "INSERT INTO public.chat_presence AS s (user_id, is_online, last_seen_at, typing_in_conversation_id, "
               "  updated_at) VALUES (auth.uid(), true, now(), " + typingSql + ", now()) "
               "ON CONFLICT (user_id) DO UPDATE SET is_online = true, last_seen_at = now(), "
               "  typing_in_conversation_id = EXCLUDED.typing_in_conversation_id, updated_at = now()",
               params);
}

// Also ends a typing mark, since NULL goes into typing_in_conversation_id. An absent isOnline
// counts as true.
QJsonObject updatePresence(FunctionCall& call)
{
    if (!optionalFlag(call.data, "isOnline", true))
        refuse(QStringLiteral("isOnline must be true: a user goes offline when his connection ends"));
    writePresence(call, "NULL", {});
    return success();
}

QJsonObject updateTypingStatus(FunctionCall& call)
{
    const bool typing = requiredFlag(call.data, "isTyping");
    const QString conversationId = openMemberAction(call).conversationId;
    // When typing stops, the same statement gets a null parameter, which clears the mark.
    writePresence(call, "$1::uuid", {typing ? textParam(conversationId) : PgParam()});
    return success();
}

} // namespace chat_ops

// Each action is bound to the name a request uses, and all of them to kStaff. The function is
// filled before it is moved into the registry, since it is given away there.
void registerChatOperations(FunctionRegistry& registry)
{
    using namespace chat_ops;
    EdgeFunction function(QStringLiteral("chat-operations"));
    addActions(function,
               {{"getConversations", getConversations},
                {"getMessages", getMessages},
                {"sendMessage", sendMessage},
                {"createConversation", createConversation},
                {"createGroup", createGroup},
                {"getGroupInfo", getGroupInfo},
                {"markAsRead", markAsRead},
                {"deleteConversation", deleteConversation},
                {"leaveGroup", leaveGroup},
                {"muteConversation", muteConversation},
                {"uploadChatFile", uploadChatFile},
                {"updatePresence", updatePresence},
                {"updateTypingStatus", updateTypingStatus}},
               kStaff);
    registry.add(std::move(function));
}

} // namespace backend::functions
