// The conversation screen through the real local backend: what it shows of
// a conversation, what sending puts into the database, voice messages, the
// phone call and the typing state.
#include "chat_world.h"
#include "support/transfer_timeout.h"

#include "layouts/display_text.h"
#include "layouts/icon_widgets.h"
#include "components/text_limit.h"
#include "screens/chat/modern_chat_screen.h"
#include "screens/chat/widgets/chat_message_item.h"
#include "widgets/audio_player_widget.h"
#include "widgets/voice_record_button.h"
#include "services/chat/chat_offline_queue.h"
#include "services/chat/presence_service.h"
#include "support/manual_timers.h"
#include "support/one_file_picker.h"
#include "support/test_photos.h"
#include "support/widget_finders.h"
#include "utils/app_exception.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

using namespace chat_screens_test;

namespace {

// A recorder that "records" a WAV clip the test generated.
struct SampleRecorder : VoiceRecorder {
    static inline QByteArray sample;
    static inline bool deny = false;
    static inline bool failStart = false;
    QString path;
    QCoro::Task<bool> requestPermission() override { co_return !deny; }
    QCoro::Task<void> start(QString p) override
    {
        if (failStart)
            throw AppException("Bu cihazda mikrofon bulunamadı");
        path = p;
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(sample);
        co_return;
    }
    QCoro::Task<std::optional<QString>> stop() override { co_return path; }
};

// One second of 8 kHz mono silence as a WAV file.
QByteArray wavSample()
{
    const quint32 rate = 8000, bytes = rate * 2;
    QByteArray out;
    auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF)); };
    auto u16 = [&](quint16 v) { out.append(char(v & 0xFF)); out.append(char(v >> 8)); };
    out.append("RIFF"); u32(36 + bytes); out.append("WAVEfmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2);
    u16(2); u16(16); out.append("data"); u32(bytes); out.append(QByteArray(int(bytes), '\0'));
    return out;
}

struct ConversationWorld : ChatWorld {
    explicit ConversationWorld(const backend::testing::TestBackend::Options& options = {}) : ChatWorld(options)
    {
        SampleRecorder::sample = wavSample();
        SampleRecorder::deny = SampleRecorder::failStart = false;
        VoiceRecorder::setFactory([] { return std::make_unique<SampleRecorder>(); });
        ClipPlayerControls::setMediaFrameworkEnabled(false); // no sound on the test machines
    }
    ~ConversationWorld()
    {
        VoiceRecorder::setFactory(nullptr);
        ClipPlayerControls::setMediaFrameworkEnabled(true);
    }

    std::unique_ptr<ModernChatScreen> open(ChatScreenArgs args, bool desktop = false)
    {
        ScreenContext context = desktop ? ScreenContext::desktopScreen(&routes, ManagerRoute::chat, &b.registry)
                                        : ScreenContext::page(&b.registry);
        auto screen = std::make_unique<ModernChatScreen>(args, context);
        screen->resize(desktop ? 1100 : 420, 800);
        screen->show();
        return screen;
    }
};

// The conversation's controls by their names, shown or not: the tests check
// which of them are shown.
using test::named;
QPlainTextEdit* input(const auto& s) { return named<QPlainTextEdit>(s, "chatInput"); }
IconButton* sendButton(const auto& s) { return named<IconButton>(s, "chatSend"); }
IconButton* attachButton(const auto& s) { return named<IconButton>(s, "chatAttach"); }
IconButton* phoneButton(const auto& s) { return named<IconButton>(s, "chatPhone"); }
VoiceRecordButton* recordButton(const auto& s) { return named<VoiceRecordButton>(s, "chatRecord"); }
QLabel* headerTitle(const auto& s) { return named<QLabel>(s, "chatHeaderTitle"); }
QLabel* headerAvatar(const auto& s) { return named<QLabel>(s, "chatHeaderAvatar"); }
QLabel* emptyLabel(const auto& s) { return named<QLabel>(s, "chatEmpty"); }
// A removed clip's row is hidden at once and deleted later.
QWidget* previewRow(const auto& s) { return test::shown<QWidget>(s, "audioPreviewRow"); }

} // namespace

TEST(ConversationScreen, AnEmptyConversationEndsItsLoadingAndAMessageSentShowsFromTheStream)
{
    ConversationWorld w;
    w.signIn("technician");
    auto boss = w.peer("manager", "Ayşe Kaya", "+90 (532) 111-22-33");
    const QString id = w.conversationWith(boss);
    auto screen = w.open({id, "Konuşma", boss.user.id, QString("Ayşe Kaya"), false});

    // The given name shows at once; the record's phone comes later.
    EXPECT_EQ(headerTitle(screen)->toolTip(), "Ayşe Kaya");
    EXPECT_EQ(headerAvatar(screen)->text(), "A");
    // No messages: the spinner ends in "Henüz mesaj yok".
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_TRUE(emptyLabel(screen)->isVisible());
    // The input has room for a whole line of its text.
    EXPECT_GE(input(screen)->viewport()->height(), input(screen)->fontMetrics().height());
    shot(screen.get(), "chat_conversation_empty_mobile.png");

    // Only spaces send nothing and show no send button.
    input(screen)->insertPlainText("   ");
    EXPECT_FALSE(screen->hasText());
    EXPECT_FALSE(sendButton(screen)->isVisible());
    screen->sendMessage();
    input(screen)->clear();

    input(screen)->insertPlainText("Merhaba, asansör çalışıyor mu?");
    EXPECT_TRUE(sendButton(screen)->isVisible());
    EXPECT_FALSE(recordButton(screen)->isVisible());
    sendButton(screen)->click();
    EXPECT_TRUE(input(screen)->toPlainText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return screen->messages().size() == 1; }));
    EXPECT_EQ(w.sqlText("SELECT content FROM public.chat_messages WHERE conversation_id = $1::uuid", {id.toUtf8()}),
              "Merhaba, asansör çalışıyor mu?");
    ASSERT_EQ(screen->rows().size(), 1);
    EXPECT_EQ(screen->rows()[0]->dateSeparator()->text(), "Bugün");

    // The other side answers: it arrives through the stream, newest at the bottom.
    w.says(boss, id, "Evet, bakım yapıldı.");
    ASSERT_TRUE(waitUntil([&] { return screen->messages().size() == 2; }));
    EXPECT_EQ(screen->messages().last().content, "Evet, bakım yapıldı.");
    ASSERT_EQ(screen->rows().size(), 2);
    EXPECT_EQ(screen->rows()[1]->dateSeparator(), nullptr); // same day
    ASSERT_TRUE(waitUntil([&] { return screen->otherUser() && !screen->otherUser()->phone.isEmpty(); }));
    shot(screen.get(), "chat_conversation_mobile.png");

    // The call dials the digits and the plus sign only.
    screen->makePhoneCall();
    ASSERT_EQ(w.opener.opened.size(), 1);
    EXPECT_EQ(w.opener.opened[0].toString(), "tel:+905321112233");
    w.opener.canOpenAnswer = false;
    screen->makePhoneCall();
    EXPECT_EQ(snackText(screen.get()), "Telefon araması başlatılamadı");
}

TEST(ConversationScreen, ARefusedSendGoesBackIntoTheInputAndIsNeverSentTwice)
{
    ConversationWorld w;
    w.signIn("technician");
    auto boss = w.peer("manager", "Ayşe Kaya");
    const QString id = w.conversationWith(boss);
    w.b.server.handleAction("chat-operations", "sendMessage", [](backend::FunctionCall&) -> QJsonObject {
        throw backend::FunctionError("Bu konuşmaya mesaj gönderemezsiniz", 403);
    });
    auto screen = w.open({id, "Konuşma", boss.user.id, QString("Ayşe Kaya"), false});
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    input(screen)->insertPlainText("Kaybolmasın");
    screen->sendMessage();
    // no busy state: the text waits as a bubble until the refusal comes
    ASSERT_TRUE(waitUntil([&] { return !snackText(screen.get()).isEmpty(); }));
    EXPECT_TRUE(snackText(screen.get()).startsWith("Mesaj gönderilemedi: ")) << snackText(screen.get()).toStdString();
    EXPECT_FALSE(snackText(screen.get()).contains("Exception")) << snackText(screen.get()).toStdString();
    EXPECT_EQ(input(screen)->toPlainText(), "Kaybolmasın");
    EXPECT_EQ(w.chat().offlineQueue().storedItems().size(), 0);
    EXPECT_EQ(w.sqlText("SELECT count(*) FROM public.chat_messages WHERE conversation_id = $1::uuid", {id.toUtf8()}), "0");
}

TEST(ConversationScreen, AGroupShowsSenderNamesAndTheTypingOfOthers)
{
    ConversationWorld w;
    w.signIn("manager");
    auto tech = w.peer("technician", "Mehmet Usta");
    auto other = w.peer("technician", "Ali Usta");
    const QJsonObject made = w.act(tech.session, "createGroup",
                                   {{"name", "Saha Ekibi"}, {"participantIds", QJsonArray{w.myId(), other.user.id}}});
    const QString id = made.value("conversation").toObject().value("id").toString();
    ASSERT_FALSE(id.isEmpty()) << QJsonDocument(made).toJson().toStdString();
    w.says(tech, id, "Bugün hangi binadayız?");
    w.says(other, id, "Kadıköy'deyim.");

    auto screen = w.open({id, "Saha Ekibi", std::nullopt, std::nullopt, true});
    ASSERT_TRUE(waitUntil([&] { return screen->messages().size() == 2; }));
    EXPECT_FALSE(phoneButton(screen)->isVisible());
    ASSERT_TRUE(waitUntil([&] { return screen->participantNames().size() == 2; }));
    ASSERT_TRUE(waitUntil([&] {
        const auto rows = screen->rows();
        return rows.size() == 2 && rows[0]->bubble()->senderLabel() &&
               rows[0]->bubble()->senderLabel()->text() == "Mehmet Usta";
    }));
    EXPECT_EQ(screen->rows()[1]->bubble()->avatarLabel()->text(), "A");
    shot(screen.get(), "chat_group_conversation_mobile.png");

    // Another member's typing shows his name in the bubble, and ends.
    QMap<QString, QString> typing{{id, tech.user.id}};
    w.b.registry.get<PresenceService>().getTypingStream().add(typing);
    w.b.registry.get<PresenceService>().getTypingStream().add(typing);
    EXPECT_TRUE(screen->shouldShowTypingIndicator());
    ASSERT_NE(screen->typingBubble(), nullptr);
    ASSERT_NE(screen->typingBubble()->nameLabel(), nullptr);
    EXPECT_EQ(screen->typingBubble()->nameLabel()->text(), "Mehmet Usta");
    shot(screen.get(), "chat_group_typing_mobile.png");
    // Its expiry, without waiting its five seconds.
    screen->typingIndicatorTimer()->start(0);
    ASSERT_TRUE(waitUntil([&] { return !screen->shouldShowTypingIndicator(); }));
    // A keystroke of the user's own hides the other side's typing.
    w.b.registry.get<PresenceService>().getTypingStream().add(typing);
    QTest::keyClicks(input(screen), "a");
    EXPECT_TRUE(screen->isTyping());
    EXPECT_FALSE(screen->shouldShowTypingIndicator());
    EXPECT_TRUE(screen->typingTimer()->isActive());
}

TEST(ConversationScreen, AVoiceClipWaitsAsPendingThenGoesOutAsAnAudioMessage)
{
    ConversationWorld w;
    w.signIn("technician");
    auto boss = w.peer("manager", "Ayşe Kaya");
    const QString id = w.conversationWith(boss);
    auto screen = w.open({id, "Konuşma", boss.user.id, QString("Ayşe Kaya"), false});
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));

    VoiceRecordButton* button = recordButton(screen);
    // A release before the first second hands nothing over.
    button->pressStarted();
    ASSERT_TRUE(waitUntil([&] { return button->isRecording(); }));
    button->pressEnded();
    ASSERT_TRUE(waitUntil([&] { return !button->isRecording(); }));
    EXPECT_FALSE(screen->pendingAudioPath());
    // Held for two ticks: handed over with 2 seconds.
    button->pressStarted();
    ASSERT_TRUE(waitUntil([&] { return button->isRecording(); }));
    button->tick();
    button->tick();
    EXPECT_EQ(button->elapsedLabel()->text(), "00:02");
    button->pressEnded();
    ASSERT_TRUE(waitUntil([&] { return screen->pendingAudioPath().has_value(); }));
    EXPECT_EQ(screen->pendingAudioDuration(), 2);
    EXPECT_TRUE(previewRow(screen)->isVisible());
    shot(screen.get(), "chat_voice_preview_mobile.png");
    const QString path = *screen->pendingAudioPath();

    // A send that fails keeps the clip pending (here the file cannot be read).
    const QByteArray clip = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QFile::remove(path);
    screen->sendPendingAudio();
    ASSERT_TRUE(waitUntil([&] { return !screen->isSending(); }));
    EXPECT_EQ(snackText(screen.get()), "Ses kaydı gönderilemedi: Ses kaydı okunamadı");
    EXPECT_EQ(screen->pendingAudioPath(), path);
    EXPECT_TRUE(previewRow(screen)->isVisible());
    // No microphone: recording reports it.
    SampleRecorder::failStart = true;
    auto again = std::make_unique<VoiceRecordButton>([](const QString&, int) {}, screen.get());
    again->pressStarted();
    ASSERT_TRUE(waitUntil([&] { return !snackText(screen.get()).isEmpty() && snackText(screen.get()).startsWith("Kayıt"); }));
    EXPECT_EQ(snackText(screen.get()), "Kayıt başlatılamadı: Bu cihazda mikrofon bulunamadı");
    EXPECT_FALSE(again->isRecording());
}

TEST(ConversationScreen, TheDesktopFormRegistersThePhoneActionOnlyForOneToOne)
{
    ConversationWorld w;
    w.signIn("manager");
    auto tech = w.peer("technician", "Mehmet Usta");
    const QString id = w.conversationWith(tech);
    {
        auto screen = w.open({id, "Mehmet Usta", tech.user.id, QString("Mehmet Usta"), false}, true);
        ASSERT_TRUE(waitUntil([&] { return w.routes.hasChatPhoneCall(); }));
        EXPECT_EQ(headerTitle(screen), nullptr); // the page header shows title and phone
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        shot(screen.get(), "chat_conversation_desktop.png");
        screen->leave();
        EXPECT_FALSE(w.routes.hasChatPhoneCall());
    }
    auto group = w.open({id, "Grup", std::nullopt, std::nullopt, true}, true);
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.routes.hasChatPhoneCall());
}

// The clip goes up, the message goes out, the preview row goes and the
// bubble plays the clip from the audio cache.
TEST(ConversationScreen, APendingClipGoesOutAsAnAudioMessage)
{
    ConversationWorld w;
    w.signIn("technician");
    auto boss = w.peer("manager", "Ayşe Kaya");
    const QString id = w.conversationWith(boss);
    auto screen = w.open({id, "Konuşma", boss.user.id, QString("Ayşe Kaya"), false});
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    const QString path = VoiceRecordButton::recordingPath(1);
    const QByteArray clip = wavSample();
    { QFile f(path); f.open(QIODevice::WriteOnly); f.write(clip); }
    screen->handleVoiceRecord(path, 2);

    screen->sendPendingAudio();
    ASSERT_TRUE(waitUntil([&] { return !screen->pendingAudioPath() && !screen->isSending(); }));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(w.sqlText("SELECT message_type FROM public.chat_messages WHERE conversation_id = $1::uuid", {id.toUtf8()}),
              "audio");
    ASSERT_TRUE(waitUntil([&] { return screen->messages().size() == 1; }));
    ASSERT_EQ(screen->rows().size(), 1);
    auto* player = qobject_cast<AudioPlayerWidget*>(screen->rows()[0]->bubble()->audio());
    ASSERT_NE(player, nullptr);
    // Fetched once into the audio cache.
    ASSERT_TRUE(waitUntil([&] { return player->isInitialized(); }));
    EXPECT_TRUE(QFile::exists(player->localPath()));
    // The input row is back, ready for the next clip.
    EXPECT_EQ(previewRow(screen), nullptr);
    EXPECT_TRUE(recordButton(screen)->isVisible());
    EXPECT_TRUE(recordButton(screen)->micButton()->isEnabled());
    shot(screen.get(), "chat_voice_message_mobile.png");
}

TEST(ConversationScreen, APhotoFromTheGalleryGoesOutAsAnImageMessage)
{
    ConversationWorld w;
    test::OneFilePicker picker;
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    picker.path = w.folders.filePath("kabin.png");
    ASSERT_TRUE(image.save(picker.path, "PNG"));

    w.signIn("technician");
    auto boss = w.peer("manager", "Ayşe Kaya");
    const QString id = w.conversationWith(boss);
    auto screen = w.open({id, "Konuşma", boss.user.id, QString("Ayşe Kaya"), false});
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    screen->chooseFileOption("Galeri");
    ASSERT_TRUE(waitUntil([&] { return screen->messages().size() == 1 && !screen->isSending(); }));
    EXPECT_EQ(screen->messages()[0].fileName.value_or(QString()), "kabin.png");
    EXPECT_EQ(w.sqlText("SELECT message_type || ' ' || file_name FROM public.chat_messages WHERE conversation_id = $1::uuid",
                        {id.toUtf8()}),
              "image kabin.png");
    EXPECT_TRUE(attachButton(screen)->isEnabled());
}

// A text, a photo and a voice clip each sent and the screen closed at once,
// before any answer: each is in the conversation once, the clip's recording
// is removed, and the next visit shows them.
TEST(ConversationScreen, WhatWasSentGoesOutWhenTheScreenIsClosedAtOnce)
{
    ConversationWorld w;
    test::OneFilePicker picker;
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 30));
    picker.path = w.folders.filePath("kapi.png");
    ASSERT_TRUE(image.save(picker.path, "PNG"));
    w.signIn("technician");
    auto boss = w.peer("manager", "Ayşe Kaya");
    const QString id = w.conversationWith(boss);
    const QString clip = VoiceRecordButton::recordingPath(7);

    struct Send {
        const char* what;
        std::function<void(ModernChatScreen*)> start;
        const char* stored;  // message_type, file name or content
    };
    const std::vector<Send> sends{
        {"text", [](ModernChatScreen* s) { input(s)->insertPlainText("Kapı kilidi değişti"); s->sendMessage(); },
         "text Kapı kilidi değişti"},
        {"photo", [](ModernChatScreen* s) { s->chooseFileOption("Galeri"); }, "image kapi.png"},
        {"voice", [&](ModernChatScreen* s) {
             { QFile f(clip); f.open(QIODevice::WriteOnly); f.write(wavSample()); }
             s->handleVoiceRecord(clip, 3);
             s->sendPendingAudio();
         }, "audio"},
    };
    int count = 0;
    for (const Send& send : sends) {
        SCOPED_TRACE(send.what);
        auto screen = w.open({id, "Konuşma", boss.user.id, QString("Ayşe Kaya"), false});
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        send.start(screen.get());
        screen.reset();
        ++count;
        const QByteArray countSql = "SELECT count(*) FROM public.chat_messages WHERE conversation_id = $1::uuid";
        ASSERT_TRUE(waitUntil([&] { return w.sqlText(countSql, {id.toUtf8()}) == QString::number(count); }));
        QTest::qWait(200);  // a second copy would come now
        EXPECT_EQ(w.sqlText(countSql, {id.toUtf8()}), QString::number(count));
        const QString stored = w.sqlText(
            "SELECT concat_ws(' ', message_type, coalesce(file_name, nullif(content, ''))) FROM public.chat_messages "
            "WHERE conversation_id = $1::uuid ORDER BY created_at DESC LIMIT 1",
            {id.toUtf8()});
        EXPECT_TRUE(stored.startsWith(send.stored)) << stored.toStdString();
    }
    EXPECT_FALSE(QFile::exists(clip));
    auto again = w.open({id, "Konuşma", boss.user.id, QString("Ayşe Kaya"), false});
    ASSERT_TRUE(waitUntil([&] { return again->messages().size() == 3; }));
}

// With the backend gone, two texts and a photo are sent: nothing says they
// failed, each waits in the conversation (also after the screen is opened
// again), and when the backend answers again they go out once each, in the
// order they were sent, and show as delivered messages.
TEST(ConversationScreen, TextsAndAPhotoSentWithoutTheBackendWaitAndGoOutOnceInOrder)
{
    ConversationWorld w;
    test::OneFilePicker picker;
    picker.path = test::writePhoto(w.folders.filePath("kabin.jpg"), 0, QSize(320, 240));
    w.signIn("technician");
    test::ManualTimers probes;
    w.b.registry.get<BackendClient>().reachability().setTimers(probes.factory());
    auto boss = w.peer("manager", "Ayşe Kaya");
    const QString id = w.conversationWith(boss);
    w.says(boss, id, "Kabin ışığı yanmıyor");
    auto screen = w.open({id, "Konuşma", boss.user.id, QString("Ayşe Kaya"), false});
    ASSERT_TRUE(waitUntil([&] { return screen->messages().size() == 1; }));

    w.b.server.stop();
    input(screen)->insertPlainText("Birinci mesaj");
    screen->sendMessage();
    ASSERT_TRUE(waitUntil([&] { return screen->waitingRows().size() == 1 && !screen->isSending(); }));
    screen->chooseFileOption("Galeri");
    ASSERT_TRUE(waitUntil([&] { return screen->waitingRows().size() == 2; }));
    input(screen)->insertPlainText("Üçüncü mesaj");
    screen->sendMessage();
    ASSERT_TRUE(waitUntil([&] { return screen->waitingRows().size() == 3 && !screen->isSending(); }));
    EXPECT_EQ(snackText(screen.get()), QString()); // nothing failed
    EXPECT_TRUE(input(screen)->toPlainText().isEmpty());
    const QList<WaitingMessageItem*> waiting = screen->waitingRows();
    ASSERT_TRUE(waiting[0]->textLabel());
    EXPECT_EQ(waiting[0]->textLabel()->text(), "Birinci mesaj");
    EXPECT_TRUE(waiting[1]->picture()); // the photo from the device's own copy
    EXPECT_EQ(waiting[2]->textLabel()->text(), "Üçüncü mesaj");
    for (WaitingMessageItem* row : waiting)
        EXPECT_EQ(row->stateLabel()->text(), WaitingMessageItem::kWaitingText);
    shot(screen.get(), "chat_waiting_without_backend.png");

    // the photo waits as a copy of its own, which goes once it is sent
    QString copy;
    for (const QJsonValue& item : w.chat().offlineQueue().storedItems())
        if (item.toObject().value("localPath").isString())
            copy = item.toObject().value("localPath").toString();
    EXPECT_TRUE(QFile::exists(copy)) << copy.toStdString();

    // what waits is the device's: a new visit of the conversation shows it too
    screen.reset();
    screen = w.open({id, "Konuşma", boss.user.id, QString("Ayşe Kaya"), false});
    ASSERT_TRUE(waitUntil([&] { return screen->waitingRows().size() == 3; }));

    w.b.server.restart();
    ASSERT_TRUE(waitUntil([&] {
        probes.fireAll();
        return w.chat().offlineQueue().storedItems().isEmpty();
    }));
    const QByteArray stored = "SELECT string_agg(coalesce(file_name, content), '|' ORDER BY created_at) FROM "
                              "public.chat_messages WHERE conversation_id = $1::uuid AND sender_id = $2::uuid";
    EXPECT_EQ(w.sqlText(stored, {id.toUtf8(), w.myId().toUtf8()}), "Birinci mesaj|kabin.jpg|Üçüncü mesaj");
    ASSERT_TRUE(waitUntil([&] { return screen->messages().size() == 4 && screen->waitingRows().isEmpty(); }));
    EXPECT_EQ(screen->messages()[2].messageType, ChatMessageType::image);
    // a further flush finds nothing to send a second time
    test::waitFor(w.chat().offlineQueue().processQueue());
    EXPECT_EQ(w.sqlText("SELECT count(*) FROM public.chat_messages WHERE conversation_id = $1::uuid", {id.toUtf8()}), "4");
    EXPECT_FALSE(QFile::exists(copy));
    shot(screen.get(), "chat_delivered_after_return.png");
}

// The database hangs under the conversation (its server and all its
// processes stopped): the first text shows as waiting at once, while its
// request waits for the time-out, and attach and voice stay usable; a text
// sent meanwhile waits behind it without a request of its own, and so does
// one sent once the server is known to be away. Once the database goes on
// all go out once, in their order.
TEST(ConversationScreen, TextsSentWhileTheDatabaseHangsWaitAndOnlyTheFirstWaitsForTheTimeOut)
{
    backend::testing::PrivateCluster cluster;
    backend::testing::TestBackend::Options options;
    options.cluster = &cluster;
    ConversationWorld w(options);
    w.signIn("technician");
    test::ManualTimers probes;
    w.b.registry.get<BackendClient>().reachability().setTimers(probes.factory());
    auto boss = w.peer("manager", "Ayşe Kaya");
    const QString id = w.conversationWith(boss);
    auto screen = w.open({id, "Konuşma", boss.user.id, QString("Ayşe Kaya"), false});
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    // long enough for the first text to reach the hung server on a busy machine
    const test::ShortTransferTimeout timeout(std::chrono::milliseconds(4000));
    // the requests that carried a text to the server
    const auto sendsOf = [&](const QString& text) {
        int n = 0;
        for (const QJsonObject& call : w.b.server.functionCalls("chat-operations", "sendMessage"))
            n += call.value("data").toObject().value("content").toString() == text;
        return n;
    };
    const auto send = [&](const QString& text) {
        input(screen)->insertPlainText(text);
        QTest::mouseClick(sendButton(screen), Qt::LeftButton);
    };

    cluster.hang();
    send("Birinci mesaj");
    // still on its way (no time-out yet) and already in the conversation
    ASSERT_TRUE(waitUntil([&] {
        return screen->waitingRows().size() == 1 && w.chat().sendingItems(id, w.myId()).size() == 1;
    }));
    EXPECT_FALSE(screen->isSending());
    EXPECT_TRUE(attachButton(screen)->isEnabled());
    EXPECT_TRUE(recordButton(screen)->micButton()->isEnabled());
    shot(screen.get(), "chat_first_text_into_a_hung_server.png");
    send("Araya giren mesaj");
    ASSERT_TRUE(waitUntil([&] { return screen->waitingRows().size() == 2; }));
    EXPECT_EQ(sendsOf("Araya giren mesaj"), 0) << "a text sent meanwhile overtook the one on its way";
    // the time-out: the first waits in the queue, before the one sent after it
    ASSERT_TRUE(waitUntil([&] { return w.chat().offlineQueue().storedItems().size() == 2; }, 30000));
    EXPECT_EQ(w.chat().offlineQueue().storedItems().first().toObject().value("content").toString(), "Birinci mesaj");
    EXPECT_GE(sendsOf("Birinci mesaj"), 1);
    send("İkinci mesaj");
    ASSERT_TRUE(waitUntil([&] { return screen->waitingRows().size() == 3 && !screen->isSending(); }));
    EXPECT_EQ(sendsOf("İkinci mesaj"), 0) << "the second text waited for the hung server again";
    EXPECT_EQ(snackText(screen.get()), QString()); // nothing failed
    for (WaitingMessageItem* row : screen->waitingRows())
        EXPECT_EQ(row->stateLabel()->text(), WaitingMessageItem::kWaitingText);

    cluster.goOn();
    ASSERT_TRUE(waitUntil([&] {
        probes.fireAll();
        return w.chat().offlineQueue().storedItems().isEmpty();
    }, 30000));
    const QByteArray stored = "SELECT string_agg(content, '|' ORDER BY created_at) FROM public.chat_messages "
                              "WHERE conversation_id = $1::uuid AND sender_id = $2::uuid";
    EXPECT_EQ(w.sqlText(stored, {id.toUtf8(), w.myId().toUtf8()}), "Birinci mesaj|Araya giren mesaj|İkinci mesaj");
}

// A photo picker's file that is no photo, is broken or is empty never goes
// out: the screen says why, and nothing is uploaded or sent.
TEST(ConversationScreen, ABrokenOrEmptyPhotoIsRefusedWithItsReason)
{
    using test::BrokenPhoto;
    ConversationWorld w;
    test::OneFilePicker picker;
    w.signIn("technician");
    auto boss = w.peer("manager", "Ayşe Kaya");
    const QString id = w.conversationWith(boss);
    auto screen = w.open({id, "Konuşma", boss.user.id, QString("Ayşe Kaya"), false});
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    const struct {
        const char* choice;
        BrokenPhoto kind;
        const char* shown;
    } cases[] = {
        {"Galeri", BrokenPhoto::pdfNamedJpeg, "Fotoğraf yüklenemedi: Seçilen dosya bir fotoğraf değil."},
        {"Galeri", BrokenPhoto::cutJpeg, "Fotoğraf yüklenemedi: Seçilen fotoğraf bozuk, açılamıyor."},
        {"Kamera", BrokenPhoto::garbledJpeg, "Fotoğraf çekilemedi: Seçilen fotoğraf bozuk, açılamıyor."},
        {"Galeri", BrokenPhoto::empty, "Fotoğraf yüklenemedi: Seçilen dosya boş."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        picker.path = test::writeBrokenPhoto(w.folders.filePath(QStringLiteral("foto%1.jpg").arg(++n)), c.kind);
        if (SnackBar* bar = SnackBar::currentIn(screen->window()))
            bar->dismiss();
        screen->chooseFileOption(c.choice);
        ASSERT_TRUE(waitUntil([&] { return !snackText(screen.get()).isEmpty(); }));
        EXPECT_EQ(snackText(screen.get()), QString::fromUtf8(c.shown));
    }
    EXPECT_TRUE(w.b.server.functionCalls("chat-operations", "uploadChatFile").isEmpty());
    EXPECT_EQ(w.sqlText("SELECT count(*) FROM public.chat_messages WHERE conversation_id = $1::uuid", {id.toUtf8()}), "0");
    EXPECT_TRUE(screen->waitingRows().isEmpty());
}

// A message of ten thousand characters, the longest a message may be: the
// input takes that much of a longer paste and says why; the bubble wraps it
// whole and lays it out once for its width, so the messages that come after
// it do not lay it out again.
TEST(ConversationScreen, ATenThousandCharacterMessageIsLaidOutOnceAndLaterMessagesLeaveItBe)
{
    ConversationWorld w;
    w.signIn("technician");
    auto boss = w.peer("manager", "Ayşe Kaya");
    const QString id = w.conversationWith(boss);
    auto screen = w.open({id, "Konuşma", boss.user.id, QString("Ayşe Kaya"), false});
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));

    QString words;
    while (words.size() < 10005)
        words += QStringLiteral("asansör bakımı ");
    words.truncate(10005);
    QSignalSpy reached(TextLimit::of(input(screen)), &TextLimit::reached);
    QGuiApplication::clipboard()->setText(words);
    input(screen)->setFocus();
    QTest::keyClick(input(screen), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(input(screen)->toPlainText().size(), 10000);
    ASSERT_EQ(reached.size(), 1);
    EXPECT_EQ(reached.first().first().toString(), "Mesaj en fazla 10.000 karakter olabilir");
    sendButton(screen)->click();
    ASSERT_TRUE(waitUntil([&] { return screen->messages().size() == 1; }));
    EXPECT_EQ(w.sqlText("SELECT length(content) FROM public.chat_messages WHERE conversation_id = $1::uuid", {id.toUtf8()}),
              "10000");

    ASSERT_EQ(screen->rows().size(), 1);
    auto* text = qobject_cast<WrappedLabel*>(screen->rows()[0]->bubble()->textLabel());
    ASSERT_TRUE(text);
    ASSERT_TRUE(waitUntil([&] { return text->isVisible() && text->height() > 20 * text->fontMetrics().lineSpacing(); }));
    // the first answers bring the list its scroll bar: a new width for the bubble
    const auto answers = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            w.says(boss, id, QStringLiteral("Yanıt %1").arg(i));
            ASSERT_TRUE(waitUntil([&] { return screen->messages().size() == 1 + i; }));
            QCoreApplication::processEvents();
        }
    };
    answers(1, 3);
    const int layouts = text->layoutCount();
    answers(4, 10);
    EXPECT_EQ(text->layoutCount(), layouts) << "the long message was laid out again for a width it had";
    shot(screen.get(), "chat_conversation_long_message_mobile.png");
}
