#pragma once

#include "models/chat_conversation.h"
#include "models/chat_message.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

// The chat screens' texts that follow from a record and the clock alone.
namespace ChatFormat {

// The day of a time as the record holds it: no conversion of zone.
QDate heldDate(const QDateTime& time);

// The list's time text: "HH:mm" today, "Dün", "<n> gün önce" below a week, else "d MMMM".
QString conversationTime(const ChatConversation& conversation, const QDateTime& now);
QString relativeTime(const QDateTime& time, const QDateTime& now);

// The last message in one line; none for no message or an empty text.
std::optional<QString> conversationSubtitle(const ChatConversation& conversation);

// "Bugün", "Dün" or "d MMMM yyyy" above the first message of a day.
QString dateSeparatorLabel(const QDateTime& time, const QDateTime& now);
bool isSameDay(const QDateTime& a, const QDateTime& b);

// The unread badge: none for 0, "99+" above 99.
std::optional<QString> unreadBadge(qint64 count);

// The upper-cased first character, "?" for an empty text.
QString initialOf(const QString& text);

// The other member of a conversation for the signed-in user: the first other
// participant, else the first; none without a user or participants.
std::optional<QString> otherMemberOf(const ChatConversation& conversation, const std::optional<QString>& me);

// Search: the name or the last message's text, lower-cased (not the Turkish way).
bool matchesSearch(const ChatConversation& conversation, const QString& loweredQuery);

// mm:ss with at least two digits each (3600 s: 60:00).
QString formatDuration(qint64 seconds);

// The downloaded copy of a file or video message: "chat_" + the id (letters,
// digits, "-" and "_" only) + the extension of its name. Only document and
// video extensions are kept: anything else is stored (and opened) as the
// kind's default, so a sender's name can never make the copy a program.
QString copyFileName(const QString& messageId, const std::optional<QString>& fileName, bool video);

// The "tel:" link of a number: digits and "+" only; none for no digits.
std::optional<QUrl> phoneLink(const QString& phone);

// What a chat screen shows of a failure after its own prefix: the failure's
// own words, without the "Exception: " of its text form.
QString failureText(const std::exception& error);

// The backend whose chat file store the received addresses must point into
// (set when the chat opens; none: no address is fetched or opened).
void setFileStore(const QUrl& backend);
// The address of a file, thumbnail or voice message, when it is one of our
// own chat file store; none for anything else (another host, "file:",
// "javascript:", another bucket), which the views neither fetch nor open.
std::optional<QString> ownFileAddress(const std::optional<QString>& address);

} // namespace ChatFormat
