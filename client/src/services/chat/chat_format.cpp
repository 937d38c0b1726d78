/*
 * Derives the chat screens' texts, names and links from a record and a `now` passed in, so the
 * time texts do not read the clock themselves. Day comparisons use the date as the record holds
 * it, through heldDate. The one piece of state is the file store address: setFileStore sets it for
 * the process and ownFileAddress checks each received address against it.
 */
#include "services/chat/chat_format.h"

#include "utils/app_exception.h"

#include "services/core/storage_address.h"

#include <QLocale>
#include <QRegularExpression>

namespace ChatFormat {

QDate heldDate(const QDateTime& time)
{
    return time.date();
}

bool isSameDay(const QDateTime& a, const QDateTime& b)
{
    return heldDate(a) == heldDate(b);
}

QString relativeTime(const QDateTime& time, const QDateTime& now)
{
    const QDate today = now.date();
    const QDate day = heldDate(time);
    if (day == today)
        return time.toString(QStringLiteral("HH:mm"));
    // The calendar decides before the elapsed time does: a message of 23:50 read at 00:10 is "Dün"
    // after twenty minutes.
    if (day == today.addDays(-1))
        return QStringLiteral("Dün");
    // Whole days between the two instants, truncated.
    const qint64 days = time.secsTo(now) / 86'400;
    // On Wednesday at 10:00 a message of Monday 20:00 is 38 hours old; 136,800 / 86,400 truncates
    // to 1, so it reads "1 gün önce". From 604,800 seconds on the date is shown.
    if (days < 7)
        return QString::number(days) + QStringLiteral(" gün önce");
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(day, QStringLiteral("d MMMM"));
}

QString conversationTime(const ChatConversation& conversation, const QDateTime& now)
{
    // The message's own time goes first; the conversation's lastMessageAt stands in when there is
    // no message or its time is invalid.
    if (conversation.lastMessage && conversation.lastMessage->createdAt.isValid())
        return relativeTime(conversation.lastMessage->createdAt, now);
    if (conversation.lastMessageAt && conversation.lastMessageAt->isValid())
        return relativeTime(*conversation.lastMessageAt, now);
    return {};
}

std::optional<QString> conversationSubtitle(const ChatConversation& conversation)
{
    if (!conversation.lastMessage)
        return std::nullopt;
    const ChatMessage& m = *conversation.lastMessage;
    switch (m.messageType) {
    case ChatMessageType::text:
        if (m.content && !m.content->isEmpty())
            return *m.content;
        return std::nullopt;
    case ChatMessageType::image:
        return QStringLiteral("📷 Fotoğraf");
    case ChatMessageType::video:
        return QStringLiteral("🎥 Video");
    case ChatMessageType::file:
        return QStringLiteral("📄 ") + m.fileName.value_or(QStringLiteral("Dosya"));
    case ChatMessageType::audio:
        return QStringLiteral("🎤 Ses mesajı");
    }
    // The switch has no default, so a type value outside the listed ones ends here without a
    // subtitle.
    return std::nullopt;
}

QString dateSeparatorLabel(const QDateTime& time, const QDateTime& now)
{
    const QDate today = now.date();
    const QDate day = heldDate(time);
    if (day == today)
        return QStringLiteral("Bugün");
    if (day == today.addDays(-1))
        return QStringLiteral("Dün");
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(day, QStringLiteral("d MMMM yyyy"));
}

std::optional<QString> unreadBadge(qint64 count)
{
    if (count <= 0)
        return std::nullopt;
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QString initialOf(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("?") : text.left(1).toUpper();
}

std::optional<QString> otherMemberOf(const ChatConversation& conversation, const std::optional<QString>& me)
{
    if (!me || conversation.participants.isEmpty())
        return std::nullopt;
    for (const ChatParticipant& p : conversation.participants)
        if (p.userId != *me)
            return p.userId;
    // Reached when every participant is the user, so a conversation with oneself gives the user's
    // own id.
    return conversation.participants.first().userId;
}

bool matchesSearch(const ChatConversation& conversation, const QString& loweredQuery)
{
    if (loweredQuery.isEmpty())
        return true;
    // toLower() follows no locale, so "I" becomes "i" and not "ı". The caller must lower the query
    // the same way or matches are lost.
    const QString name = conversation.name.value_or(QString()).toLower();
    const QString last =
        conversation.lastMessage ? conversation.lastMessage->content.value_or(QString()).toLower() : QString();
    return name.contains(loweredQuery) || last.contains(loweredQuery);
}

QString formatDuration(qint64 seconds)
{
    // Minutes are not carried into hours: 3,725 seconds give 62 and 5, shown as "62:05".
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString copyFileName(const QString& messageId, const std::optional<QString>& fileName, bool video)
{
    const QString fallback = video ? QStringLiteral(".mp4") : QStringLiteral(".pdf");
    const QString name = fileName.value_or(video ? QStringLiteral("video.mp4") : QStringLiteral("dosya.pdf"));
    QString extension = fallback;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString tail = name.mid(dot + 1);
        static const QStringList documents{QStringLiteral("pdf")};
        static const QStringList videos{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                        QStringLiteral("webm"), QStringLiteral("3gp")};
        // The comparison ignores case but the tail is kept as written: "rapor.PDF" gives ".PDF".
        // For a document "rapor.pdf.exe" the tail is "exe", so the default ".pdf" stays.
        if ((video ? videos : documents).contains(tail.toLower()))
            extension = QLatin1Char('.') + tail;
    }
    // The id becomes part of a file name, so separators and dots are dropped: "a/b-1" gives
    // "ab-1".
    QString id;
    for (const QChar c : messageId)
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_'))
            id.append(c);
    return QStringLiteral("chat_") + id + extension;
}

std::optional<QUrl> phoneLink(const QString& phone)
{
    QString kept;
    // Spaces, brackets and dashes go: "+1 (2) 3-4" becomes "tel:+1234".
    for (const QChar c : phone)
        if (c.isDigit() || c == QLatin1Char('+'))
            kept.append(c);
    if (kept.isEmpty())
        return std::nullopt;
    return QUrl(QStringLiteral("tel:") + kept);
}

QString failureText(const std::exception& error)
{
    return userTextOf(error);
}

namespace {
QUrl& fileStore()
{
    static QUrl backend;
    return backend;
}
} // namespace

void setFileStore(const QUrl& backend) { fileStore() = backend; }

std::optional<QString> ownFileAddress(const std::optional<QString>& address)
{
    if (!address || address->isEmpty())
        return std::nullopt;
    // Strict parsing gives an invalid URL for a malformed address instead of a mended one. That
    // matters because the text returned below is the original, which must be what was checked.
    if (!StorageAddress::isOwn(QUrl(*address, QUrl::StrictMode), fileStore(), QStringLiteral("chat-files")))
        return std::nullopt;
    return address;
}

} // namespace ChatFormat
