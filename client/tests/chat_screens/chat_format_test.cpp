// The chat's texts from records and the clock, and the audio cache's entries.
#include "services/chat/chat_format.h"
#include "screens/chat/widgets/chat_message_item.h"
#include "services/chat/audio_cache_service.h"
#include "utils/firm_time.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a conversation that holds nothing but a last message of the given type, so a subtitle or
// a search hit in the tests below can come only from that message. An omitted content or file name
// stays an unset optional, which is not the same as an empty string.
ChatConversation withLast(ChatMessageType type, std::optional<QString> content, std::optional<QString> fileName = {})
{
    ChatConversation c;
    ChatMessage m;
    m.messageType = type;
    m.content = content;
    m.fileName = fileName;
    c.lastMessage = m;
    return c;
}

} // namespace

TEST(ChatFormat, ListTimesFollowTheDayAsHeld)
{
    // The clock stands at twenty past midnight so that a time only minutes old can belong to the
    // day before: 00:05 is shown as a time, while 23:55, just 25 minutes back, is already "Dün".
    const QDateTime now = FirmTime::wallTime(QDate(2025, 3, 12), QTime(0, 20));
    struct Case {
        QDateTime time;
        QString shown;
    } cases[] = {
        {FirmTime::wallTime(QDate(2025, 3, 12), QTime(0, 5)), "00:05"},
        {FirmTime::wallTime(QDate(2025, 3, 11), QTime(23, 55)), "Dün"},            // minutes back across midnight
        {now.addSecs(-30 * 3600), "1 gün önce"},                           // the day before yesterday
        {now.addDays(-6), "6 gün önce"},
        {now.addDays(-7), "5 Mart"},
    };
    // The third case lies 30 hours before 00:20 on 12 March, that is at 18:20 on 10 March. That is
    // two calendar days back but holds only one whole 24-hour day, hence "1 gün önce". Six days
    // back is still counted in days, and the seventh switches to the date.
    for (const Case& c : cases)
        EXPECT_EQ(ChatFormat::relativeTime(c.time, now), c.shown) << c.time.toString().toStdString();
    // A time read with a UTC offset is dated by its UTC day.
    const QDateTime utc = QDateTime::fromString("2025-03-11T23:30:00Z", Qt::ISODate);
    // The UTC date is the 11th, one day before the clock's 12th. Moved into a zone three hours
    // ahead, the same instant would be 02:30 on the 12th and would no longer read "Dün".
    EXPECT_EQ(ChatFormat::relativeTime(utc, FirmTime::wallTime(QDate(2025, 3, 12), QTime(10, 0))), "Dün");
    // A day from an earlier year carries its year, unlike the plain "5 Mart" that the list shows
    // for a date in the clock's own year.
    EXPECT_EQ(ChatFormat::dateSeparatorLabel(FirmTime::wallTime(QDate(2024, 3, 5), QTime(9, 0)), now), "5 Mart 2024");
    EXPECT_EQ(ChatFormat::dateSeparatorLabel(now, now), "Bugün");
    EXPECT_EQ(ChatFormat::dateSeparatorLabel(now.addDays(-1), now), "Dün");
    ChatConversation none;
    // With no last message to date it, the conversation gets an empty text instead of a label made
    // from an unset time.
    EXPECT_EQ(ChatFormat::conversationTime(none, now), "");
}

TEST(ChatFormat, SubtitlesBadgesAndInitials)
{
    // The subtitle is an optional: a conversation without a last message has none at all, not an
    // empty one.
    EXPECT_FALSE(ChatFormat::conversationSubtitle(ChatConversation{}));
    EXPECT_EQ(ChatFormat::conversationSubtitle(withLast(ChatMessageType::text, QString("Merhaba"))), "Merhaba");
    // The content is set here but holds an empty string, and that counts as no subtitle too.
    EXPECT_FALSE(ChatFormat::conversationSubtitle(withLast(ChatMessageType::text, QString())));
    EXPECT_EQ(ChatFormat::conversationSubtitle(withLast(ChatMessageType::image, {})), "📷 Fotoğraf");
    EXPECT_EQ(ChatFormat::conversationSubtitle(withLast(ChatMessageType::video, {})), "🎥 Video");
    EXPECT_EQ(ChatFormat::conversationSubtitle(withLast(ChatMessageType::file, {})), "📄 Dosya");
    // The sender's file name replaces the general word "Dosya" when there is one; the icon stays
    // the same.
    EXPECT_EQ(ChatFormat::conversationSubtitle(withLast(ChatMessageType::file, {}, QString("Teklif.pdf"))), "📄 Teklif.pdf");
    EXPECT_EQ(ChatFormat::conversationSubtitle(withLast(ChatMessageType::audio, {})), "🎤 Ses mesajı");

    // Zero unread messages give no badge at all. 99 is the last count shown exactly, and from 100
    // on the text is "99+".
    EXPECT_FALSE(ChatFormat::unreadBadge(0));
    EXPECT_EQ(ChatFormat::unreadBadge(99), "99");
    EXPECT_EQ(ChatFormat::unreadBadge(100), "99+");
    // An empty name still needs something to show, so it yields a question mark; otherwise the
    // first letter is put in upper case.
    EXPECT_EQ(ChatFormat::initialOf(""), "?");
    EXPECT_EQ(ChatFormat::initialOf("ayşe"), "A");
    EXPECT_EQ(ChatFormat::formatDuration(7), "00:07");
    EXPECT_EQ(ChatFormat::formatDuration(300), "05:00");
    // Minutes are not carried over into hours: 3600 seconds are 60 minutes and 0 seconds.
    EXPECT_EQ(ChatFormat::formatDuration(3600), "60:00");
}

TEST(ChatFormat, SearchLooksAtTheNameAndTheLastMessageOnly)
{
    // The three conversations separate the two places searched: the first has "Saha" in its name
    // alone, the second in its last message alone, the third in neither. The queries are in lower
    // case, so the hits also show that case is ignored.
    ChatConversation group = withLast(ChatMessageType::text, QString("toplantı"));
    group.name = QString("Saha Ekibi");
    ChatConversation talk = withLast(ChatMessageType::text, QString("Saha işi bitti"));
    ChatConversation plain = withLast(ChatMessageType::text, QString("merhaba"));
    EXPECT_TRUE(ChatFormat::matchesSearch(group, "saha"));
    EXPECT_TRUE(ChatFormat::matchesSearch(talk, "saha"));
    EXPECT_FALSE(ChatFormat::matchesSearch(plain, "saha"));
    // Not the Turkish lower-casing: a capital I is "i", never "ı".
    ChatConversation named;
    // This conversation has a name but no last message, so the search has to cope with the missing
    // one as well.
    named.name = QString("IRMAK");
    EXPECT_TRUE(ChatFormat::matchesSearch(named, "irmak"));
    EXPECT_FALSE(ChatFormat::matchesSearch(named, "ırmak"));
}

TEST(ChatFormat, DownloadedCopiesKeepOnlyDocumentAndVideoExtensions)
{
    struct Case {
        QString id;
        std::optional<QString> name;
        bool video;
        QString stored;
    } cases[] = {
        {"abc", QString("Teklif.son.PDF"), false, "chat_abc.PDF"},
        {"xyz", std::nullopt, true, "chat_xyz.mp4"},
        {"abc", std::nullopt, false, "chat_abc.pdf"},
        {"abc", QString("rapor"), false, "chat_abc.pdf"},
        {"abc", QString("a.b/c"), false, "chat_abc.pdf"},
        {"abc", QString("klip.MOV"), true, "chat_abc.MOV"},
        // A sender's name never makes the copy something the shell runs.
        {"abc", QString("fatura.exe"), false, "chat_abc.pdf"},
        {"abc", QString("video.bat"), true, "chat_abc.mp4"},
        {"../../x", QString("a.pdf"), false, "chat_x.pdf"},
    };
    // The copy is named "chat_", the id and an extension. The extension is what follows the last
    // dot, in the sender's own case: "Teklif.son.PDF" gives ".PDF". For "a.b/c" that part would be
    // "b/c", which is not accepted, so the fallback applies: ".pdf" for a document, ".mp4" for a
    // video. The id loses its dots and slashes, so "../../x" becomes "x" and the copy cannot land
    // in another folder.
    for (const Case& c : cases)
        EXPECT_EQ(ChatFormat::copyFileName(c.id, c.name, c.video), c.stored) << c.stored.toStdString();
}

TEST(ChatFormat, PhoneLinksKeepDigitsAndPlusSigns)
{
    EXPECT_EQ(ChatFormat::phoneLink("+90 (532) 111-22-33")->toString(), "tel:+905321112233");
    // A plus sign is kept wherever it stands, not just in front; spaces, brackets and dashes are
    // dropped.
    EXPECT_EQ(ChatFormat::phoneLink("0532 1+1")->toString(), "tel:05321+1");
    // A text without digits or plus signs gives no link, rather than a "tel:" with nothing behind
    // it.
    EXPECT_FALSE(ChatFormat::phoneLink("yok"));
}

// A received message may carry any address; only our own chat file store's
// are fetched or opened, whatever the sender wrote.
TEST(ChatFormat, OnlyAddressesOfOurOwnChatFileStoreAreOpened)
{
    // The store is a setting shared by the whole process. The address checks and the bubbles below
    // depend on it, so it has to be set first, and the end of the test empties it again.
    ChatFormat::setFileStore(QUrl("https://api.firma.test"));
    const struct {
        const char* address;
        bool own;
    } cases[] = {
        {"https://api.firma.test/storage/v1/object/sign/chat-files/c1/a.pdf?token=t", true},
        {"https://API.firma.test:443/storage/v1/object/sign/chat-files/c1/ses.m4a?token=t", true},
        {"https://api.firma.test/storage/v1/object/chat-files/c1/a.png", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://kotu.example/storage/v1/object/sign/chat-files/c1/a.pdf", false},
        {"https://api.firma.test.kotu.example/storage/v1/object/sign/chat-files/c1/a.pdf", false},
        {"http://api.firma.test/storage/v1/object/sign/chat-files/c1/a.pdf", false},
        {"https://api.firma.test:8443/storage/v1/object/sign/chat-files/c1/a.pdf", false},
        {"https://kim@api.firma.test/storage/v1/object/sign/chat-files/c1/a.pdf", false},
        {"https://api.firma.test/rest/v1/profiles", false},
        {"https://api.firma.test/storage/v1/object/sign/contracts/c1/a.pdf", false},
        {"https://api.firma.test/storage/v1/object/sign/chat-files/../../../rest/v1/profiles", false},
        {"https://api.firma.test/storage/v1/object/sign/chat-files/%2e%2e/contracts/a.pdf", false},
        {"https://api.firma.test/storage/v1/object/sign/chat-files/", false},
        {"/storage/v1/object/sign/chat-files/c1/a.pdf", false},
        {"", false},
    };
    // Scheme, host and port must all match the store. The host's case does not count, and 443
    // equals no port because it is the default of https. Refused as well are an address with a
    // user name, another bucket, a path that climbs out with "..", plain or percent-encoded, the
    // bucket without a file, and an address without a host.
    for (const auto& c : cases)
        EXPECT_EQ(ChatFormat::ownFileAddress(QString::fromUtf8(c.address)).has_value(), c.own) << c.address;
    EXPECT_FALSE(ChatFormat::ownFileAddress(std::nullopt));

    // the bubble builds no view that would fetch a foreign address, and says so
    for (const ChatMessageType type : {ChatMessageType::image, ChatMessageType::file, ChatMessageType::video,
                                       ChatMessageType::audio}) {
        // Both the file and its preview picture carry a foreign address, so a bubble that checked
        // just one of them would still build a view for the other.
        ChatMessage m;
        m.id = "m1";
        m.messageType = type;
        m.fileUrl = QStringLiteral("file:///etc/passwd");
        m.thumbnailUrl = QStringLiteral("javascript:alert(1)");
        const MessageBubble foreign(m, false, 300, [](const QString&) {}, false, std::nullopt);
        EXPECT_EQ(foreign.picture(), nullptr);
        EXPECT_EQ(foreign.attachment(), nullptr);
        EXPECT_EQ(foreign.audio(), nullptr);
        // The user has to see that something was withheld, so a notice stands in for the missing
        // view.
        EXPECT_NE(foreign.refusedFile(), nullptr);
    }
    // The counterpart to the loop above: with an address from the store the picture is built and
    // no notice appears, so the empty views above come from the address and not from the way the
    // bubble is made.
    ChatMessage own;
    own.id = "m2";
    own.messageType = ChatMessageType::image;
    own.fileUrl = QStringLiteral("https://api.firma.test/storage/v1/object/sign/chat-files/c1/a.png?token=t");
    const MessageBubble mine(own, true, 300, [](const QString&) {}, false, std::nullopt);
    EXPECT_NE(mine.picture(), nullptr);
    EXPECT_EQ(mine.refusedFile(), nullptr);
    ChatFormat::setFileStore({});
    EXPECT_FALSE(ChatFormat::ownFileAddress(own.fileUrl)) << "no store known: nothing is opened";
}

TEST(AudioCache, EntriesAreNamedByTheWholeUrlAndFreshForThirtyDays)
{
    QTemporaryDir dir;
    // The cache is a single shared instance, so the folder and the clock set here would last
    // beyond this test; the last two lines put both back.
    AudioCacheService& cache = AudioCacheService::instance();
    cache.setFolderForTesting(dir.path());
    QDateTime now = FirmTime::now();
    // The clock reads the local variable by reference, so assigning to it moves the cache's time.
    // It has to be replaced before the variable goes out of scope.
    cache.setClockForTesting([&now] { return now; });

    const QString url = "http://h/storage/v1/object/sign/chat-files/c/voice_1.m4a?token=a";
    // The key has a fixed length of 64 characters here, although the URL contains characters that
    // a file name could not hold.
    EXPECT_EQ(AudioCacheService::cacheKey(url).size(), 64);
    EXPECT_NE(AudioCacheService::cacheKey(url), AudioCacheService::cacheKey(url + "b")); // a new signed URL is a new entry
    EXPECT_EQ(AudioCacheService::fileExtension(url), ".m4a");
    // The extension is taken from the path without its query, after the last dot. A name without a
    // dot, or one that merely starts with a dot, falls back to ".m4a".
    EXPECT_EQ(AudioCacheService::fileExtension("http://h/x/a.b.ogg?x=1"), ".ogg");
    EXPECT_EQ(AudioCacheService::fileExtension("http://h/x/audio"), ".m4a");
    EXPECT_EQ(AudioCacheService::fileExtension("http://h/x/.hidden"), ".m4a");

    EXPECT_FALSE(cache.getCachedFile(url));
    const QString path = cache.cacheAudioFile(url, "sound");
    // Setting the clock to the file's own modification time makes the days added below the exact
    // age of the entry.
    now = QFileInfo(path).lastModified();
    EXPECT_EQ(cache.getCachedFile(url), path);
    now = now.addDays(29);
    EXPECT_EQ(cache.getCachedFile(url), path);
    // 29 days plus one make exactly 30, and at that age the entry no longer counts as fresh.
    now = now.addDays(1);
    EXPECT_FALSE(cache.getCachedFile(url));
    EXPECT_FALSE(QFile::exists(path)); // stale: removed on lookup
    // Done while the temporary folder still exists, so the shared cache is not left pointing at a
    // deleted one.
    cache.setFolderForTesting({});
    cache.setClockForTesting([] { return FirmTime::now(); });
}
