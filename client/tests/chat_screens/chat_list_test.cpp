// The conversation list, its options, and starting conversations and groups,
// through the real local backend with the demo firm.
#include "chat_world.h"

#include "functions/fault_injection.h"

#include "layouts/icon_widgets.h"
#include "components/pull_to_refresh.h"
#include "layouts/page_navigator.h"
#include "screens/chat/chat_list_screen.h"
#include "screens/chat/chat_options.h"
#include "screens/chat/group_management_screen.h"
#include "screens/chat/modern_chat_screen.h"
#include "screens/chat/new_conversation_dialog.h"
#include "services/create_check.h"
#include "support/first_answers.h"
#include "support/small_screen_checks.h"
#include "ui/pull_gesture.h"
#include "widgets/audio_player_widget.h"
#include "widgets/voice_record_button.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <functional>

using namespace chat_screens_test;

namespace {

// Finds the first visible top-level window of the given type, or null. Hidden windows are passed
// over, so a dialog that was closed but not yet deleted does not count. The tests call it inside
// waitUntil, because a dialog may open some time after the action that asks for it.
template <typename T>
T* shownTopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// A microphone that records nothing.
struct SilentRecorder : VoiceRecorder {
    // Permission is refused and stop returns no path, so a conversation page can be given this
    // recorder without a recording ever coming out of it.
    QCoro::Task<bool> requestPermission() override { co_return false; }
    QCoro::Task<void> start(QString) override { co_return; }
    QCoro::Task<std::optional<QString>> stop() override { co_return std::nullopt; }
};

// Adds the two ways of opening the list to the chat world: as a desktop screen tied to the routes,
// and as a page in a navigator. The tests declare the world first, so screens and navigators are
// destroyed before the backend they use.
struct ListWorld : ChatWorld {
    using ChatWorld::ChatWorld;
    std::unique_ptr<ChatListScreen> desktop()
    {
        // The route is entered before the screen is built, since the screen gets the same routes
        // in its context and later pushes the conversation entry onto them.
        routes.navigateTo(ManagerRoute::chat);
        auto s = std::make_unique<ChatListScreen>(ScreenContext::desktopScreen(&routes, ManagerRoute::chat, &b.registry));
        s->resize(1300, 850);
        s->show();
        return s;
    }
    // The small-screen list as the technician home pushes it.
    std::unique_ptr<PageNavigator> mobile(ChatListScreen** list)
    {
        auto nav = std::make_unique<PageNavigator>();
        nav->resize(420, 820);
        nav->push(stubPage("TechnicianHomeScreen"));
        *list = new ChatListScreen(ScreenContext::page(&b.registry));
        nav->push(*list);
        // The qualified call picks QWidget's own show, whatever the navigator itself declares
        // under that name.
        nav->QWidget::show();
        return nav;
    }
};

// The conversation pages open and close without sound devices (none on the test machines).
struct NoSound {
    // Both switches are static and apply to the whole process, so the object has to exist before a
    // conversation page is opened. The tests declare it before the navigator: the pages are then
    // gone by the time the destructor turns sound back on.
    NoSound()
    {
        ClipPlayerControls::setMediaFrameworkEnabled(false);
        VoiceRecorder::setFactory([] { return std::make_unique<SilentRecorder>(); });
    }
    ~NoSound()
    {
        VoiceRecorder::setFactory(nullptr);
        ClipPlayerControls::setMediaFrameworkEnabled(true);
    }
};

// The list's row of a conversation, -1 while it shows none.
int rowOf(ChatListScreen* list, const QString& conversation)
{
    // The position in this list is also the row number in the model. It holds only for the moment,
    // because a new message can reorder the list, so callers ask again before each use.
    const auto rows = list->model()->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].conversation.id == conversation)
            return i;
    return -1;
}

// A tap on the conversation's row.
void tapRow(ChatListScreen* list, const QString& conversation)
{
    // The row must be on show: callers first wait until rowOf gives 0 or more, since -1 makes an
    // invalid index with no place to click. The click goes to the viewport because visualRect
    // answers in viewport coordinates.
    QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {},
                      list->listView()->visualRect(list->model()->index(rowOf(list, conversation), 0)).center());
}

} // namespace

TEST(ChatListScreen, TheManagersDesktopListShowsTitlesPreviewsAndUnreadCounts)
{
    ListWorld w;
    w.signIn("manager");
    auto tech = w.peer("technician", "Mehmet Usta");
    auto other = w.peer("technician", "Ali Usta");
    const QString talk = w.conversationWith(tech);
    w.says(tech, talk, "Saha işi bitti");
    w.says(tech, talk, "Fotoğrafları gönderiyorum");
    // The creator is not listed among the participants but becomes a member as well, so the group
    // has three. The new id is read out of the answer.
    const QString group = w.act(tech.session, "createGroup",
                                {{"name", "Kuzey Saha Ekibi"}, {"participantIds", QJsonArray{w.myId(), other.user.id}}})
                              .value("conversation").toObject().value("id").toString();
    w.says(other, group, "Toplantı 9'da");

    auto screen = w.desktop();
    auto has = [&](const QString& id) {
        return std::any_of(screen->conversations().begin(), screen->conversations().end(),
                           [&](const ChatConversation& c) { return c.id == id; });
    };
    // The demo firm may bring conversations of its own, so the test waits for its two by id and
    // not for a count. The title is a separate condition because it can arrive after the row.
    ASSERT_TRUE(waitUntil([&] { return has(talk) && has(group) && screen->titles().contains(talk); }));
    EXPECT_EQ(screen->countBadge()->text(), QString("%1 Sohbet").arg(screen->conversations().size()));
    // The rows are kept by id because their order does not matter here. Inserting again
    // overwrites, so each poll below replaces what the earlier one saw.
    QHash<QString, ConversationListModel::Row> rows;
    for (const auto& r : screen->model()->rows())
        rows.insert(r.conversation.id, r);
    // A row can appear before its title and unread count are complete, so the model is read anew
    // until both are right: two messages from the colleague, none of them opened yet.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& r : screen->model()->rows())
            rows.insert(r.conversation.id, r);
        return rows.value(talk).title == "Mehmet Usta" && rows.value(talk).unread == 2;
    })) << rows.value(talk).title.toStdString() << " / " << rows.value(talk).unread;
    EXPECT_EQ(rows.value(talk).subtitle, "Fotoğrafları gönderiyorum");
    EXPECT_EQ(rows.value(group).title, "Kuzey Saha Ekibi");
    shot(screen.get(), "chat_list_desktop.png");

    // Search: the group by its name, the talk by its last message only.
    screen->searchField()->setText("kuzey saha ekibi");
    // The filter is applied as the text changes, so the result is read at once, without waiting.
    ASSERT_EQ(screen->filteredConversations().size(), 1);
    EXPECT_EQ(screen->filteredConversations()[0].id, group);
    screen->searchField()->setText("fotoğrafları gönder");
    ASSERT_EQ(screen->filteredConversations().size(), 1);
    EXPECT_EQ(screen->filteredConversations()[0].id, talk);
    screen->searchField()->setText("mehmet usta"); // the title is not searched
    EXPECT_TRUE(screen->filteredConversations().isEmpty());
    EXPECT_EQ(screen->emptyTitle()->text(), "Arama sonucu bulunamadı");
    EXPECT_EQ(screen->emptyText()->text(), "Farklı bir arama terimi deneyin");
    shot(screen.get(), "chat_list_desktop_no_result.png");
    screen->searchField()->clear();

    // Opening on the desktop navigates to the conversation entry.
    for (const ChatConversation& c : screen->conversations())
        if (c.id == talk)
            screen->openConversation(c);
    // The navigation happens within openConversation itself, so the new entry is already on the
    // stack here.
    const NavigationEntry* entry = w.routes.stack().currentEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->screenType(), ScreenTypes::conversation);
    // Marking the conversation as read reaches the database later, so the query is repeated. max
    // and coalesce make sure that it returns one plain value to compare.
    ASSERT_TRUE(waitUntil([&] {
        return w.sqlText("SELECT coalesce(max(unread_count), 0) FROM public.chat_conversation_participants "
                         "WHERE user_id = $1::uuid AND conversation_id = $2::uuid", {w.myId().toUtf8(), talk.toUtf8()}) == "0";
    }));

    // The list is cached per user: the next open shows it before the backend answers.
    const QString cached = *w.b.preferences->getText(ConversationListStore::cacheKey(ConversationListStore::kListCache, w.myId()));
    EXPECT_TRUE(cached.contains(talk));
    // The key without a user id must stay unused, or the next user on the same device would be
    // shown this user's conversations.
    EXPECT_FALSE(w.b.preferences->contains(ConversationListStore::kListCache));
}

// The realtime list of plain conversation rows can reach the screen before
// the first full list (here the full list is held back): a one-to-one talk
// first met without its members shows "Konuşma" only until the full list
// names it.
TEST(ChatListScreen, ATalkFirstMetAsAPlainRowIsNamedByTheFullList)
{
    ListWorld w;
    w.signIn("manager");
    auto tech = w.peer("technician", "Mehmet Usta");
    const QString talk = w.conversationWith(tech);
    w.says(tech, talk, "Saha işi bitti");
    // Only the full list is delayed, by three seconds, and this is set before the screen exists so
    // that its very first request is caught. The realtime rows meanwhile arrive at their normal
    // speed.
    w.b.server.faults().delayAction("chat-operations", "getConversations", std::chrono::milliseconds(3000));
    auto screen = w.desktop();
    // Looks the row up afresh on each call, as the model is refilled meanwhile. While the
    // conversation is missing it returns a default row, whose id matches nothing, so the
    // conditions below can be evaluated from the start.
    const auto row = [&] {
        for (const auto& r : screen->model()->rows())
            if (r.conversation.id == talk)
                return r;
        return ConversationListModel::Row{};
    };
    ASSERT_TRUE(waitUntil([&] { return row().conversation.id == talk; }));
    EXPECT_TRUE(row().conversation.participants.isEmpty()); // the plain row came first
    EXPECT_EQ(row().title, "Konuşma");
    // The full list has to complete the row that is already there: the members give it its title,
    // and the unread count comes along.
    ASSERT_TRUE(waitUntil([&] { return row().title == "Mehmet Usta" && row().unread == 1; }))
        << row().title.toStdString() << " / " << row().unread;
    w.b.server.faults().clearAll();
}

TEST(ChatListScreen, ATechnicianWithoutConversationsSeesTheEmptyStateAndStartsOne)
{
    ListWorld w;
    w.signIn("technician");
    // This technician's demo conversations are taken away first.
    w.b.server.sql("DELETE FROM public.chat_conversation_participants WHERE user_id = $1::uuid", {w.myId().toUtf8()});
    ChatListScreen* list = nullptr;
    auto nav = w.mobile(&list);
    // An empty list means something only after the cache has been read and the spinner is gone;
    // before that it is just not loaded yet.
    ASSERT_TRUE(waitUntil([&] { return !list->isShowingSpinner() && list->isCacheRead(); }));
    EXPECT_EQ(list->emptyTitle()->text(), "Henüz konuşma yok");
    EXPECT_EQ(list->emptyText()->text(), "Yeni bir konuşma başlatmak için\nsağ alttaki butona tıklayın");
    EXPECT_TRUE(list->groupIcon()->isVisible());
    shot(nav.get(), "chat_list_mobile_empty.png");

    // The dialog lists technicians and managers, never the user himself.
    list->startNewConversation();
    NewConversationDialog* dialog = nullptr;
    // The condition also assigns the pointer, so the wait ends with a visible dialog whose user
    // list has arrived.
    ASSERT_TRUE(waitUntil([&] { return (dialog = shownTopLevel<NewConversationDialog>()) && !dialog->isLoading(); }));
    const QString me = w.myId();
    EXPECT_FALSE(dialog->shownUsers().isEmpty());
    for (const User& u : dialog->shownUsers())
        EXPECT_NE(u.id, me);
    EXPECT_FALSE(dialog->startButton()->isEnabled());
    // Copied by value, because the list of shown users changes with each query typed below.
    const User chosen = dialog->shownUsers().first();
    dialog->select(chosen.id);
    // A query that hides the choice keeps it.
    dialog->searchField()->setText("zzzz-yok");
    // The query hides every user, yet the start button stays enabled: the choice is held apart
    // from the rows on show.
    EXPECT_EQ(dialog->emptyLabel()->text(), "Kullanıcı bulunamadı");
    EXPECT_TRUE(dialog->startButton()->isEnabled());
    dialog->searchField()->setText(chosen.email.toUpper().left(4).toLower());
    EXPECT_FALSE(dialog->shownUsers().isEmpty());
    dialog->searchField()->clear();
    shot(dialog, "chat_new_conversation_dialog.png");
    dialog->start();

    // The conversation exists and opens as a page.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ModernChatScreen*>(nav->top()) != nullptr; }));
    auto* chatPage = qobject_cast<ModernChatScreen*>(nav->top());
    // Exactly two participants: the technician and the user chosen in the dialog.
    EXPECT_EQ(w.sqlText("SELECT count(*) FROM public.chat_conversation_participants WHERE conversation_id = $1::uuid",
                        {chatPage->args().conversationId.toUtf8()}),
              "2");
    nav->pop();
    // The count can be exact because this technician's demo conversations were deleted at the
    // start; the one just made is all there is.
    ASSERT_TRUE(waitUntil([&] { return list->conversations().size() == 1; }));
    shot(nav.get(), "chat_list_mobile.png");

    // Pulling the list down asks the backend again and turns until the list
    // is delivered; a pull that rests longer than a long press opens no options.
    PullToRefresh* pull = PullToRefresh::of(list->listView());
    ASSERT_TRUE(pull);
    int delivered = 0;
    // listening asks for the list once more
    w.chat().getConversationsStream().listen(list, [&](const QList<ChatConversation>&) { ++delivered; });
    // Waits for the delivery that listening itself caused, so it cannot be taken for an answer to
    // the pull.
    ASSERT_TRUE(waitUntil([&] { return delivered > 0; }));
    const int reads = w.b.calls("chat-operations", "getConversations");
    // Records how many lists had been delivered at the moment the indicator stopped. It stays
    // unset until then, which is what the wait below looks at.
    std::optional<int> deliveredAtTheEnd;
    QObject::connect(pull, &PullToRefresh::refreshFinished, list, [&] { deliveredAtTheEnd = delivered; });
    // every read answers later than the indicator's shortest turn
    w.b.server.faults().delayAction("chat-operations", "getConversations", std::chrono::milliseconds(1500));
    uitest::pullDown(list->listView(), QPoint(60, 30), 140, 700);
    // The delivery count as the finger lets go. With answers delayed by 1500 ms, the indicator has
    // to keep turning well past this point before a new list can come in.
    const int deliveredAtRelease = delivered;
    EXPECT_FALSE(shownTopLevel<ConversationOptionsSheet>());
    ASSERT_TRUE(waitUntil([&] { return deliveredAtTheEnd.has_value(); }));
    // A higher count at the end than at the release proves that a list came in while the indicator
    // was still turning.
    EXPECT_GT(*deliveredAtTheEnd, deliveredAtRelease) << "the pull ended before the list was delivered";
    EXPECT_GT(w.b.calls("chat-operations", "getConversations"), reads);
    w.b.server.faults().clearAll();
}

// "Yeni Konuşma" is the kit's dialog with its title, and each way of closing
// it (its "İptal", the header's close icon, Escape) leaves no window behind.
TEST(NewConversationDialog, OpensAsTheKitsDialogAndClosesWithoutLeavingAWindow)
{
    // Each way is a label for the failure trace and a function that closes the dialog as a user
    // would, by mouse or key, not by calling reject.
    const struct {
        const char* name;
        std::function<void(AppDialog*)> close;
    } ways[] = {
        {"İptal", [](AppDialog* d) { QTest::mouseClick(d->action(QStringLiteral("İptal")), Qt::LeftButton); }},
        {"close icon", [](AppDialog* d) { QTest::mouseClick(d->closeButton(), Qt::LeftButton); }},
        {"Escape", [](AppDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    ListWorld w;
    w.signIn("technician");
    ChatListScreen* list = nullptr;
    auto nav = w.mobile(&list);
    ASSERT_TRUE(waitUntil([&] { return !list->isShowingSpinner() && list->isCacheRead(); }));
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        list->startNewConversation();
        // The search is for the base class first, so if some other dialog opens the test says so
        // instead of running into a timeout.
        AppDialog* shown = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (shown = shownTopLevel<AppDialog>()) != nullptr; }));
        EXPECT_TRUE(qobject_cast<NewConversationDialog*>(shown)) << "another dialog opened";
        EXPECT_EQ(shown->title(), "Yeni Konuşma");
        EXPECT_TRUE(shown->isModal());
        ASSERT_TRUE(shown->closeButton());
        ASSERT_TRUE(shown->action(QStringLiteral("İptal")));
        // A QPointer turns null once the dialog is destroyed, which tells a deleted dialog from
        // one that is merely hidden.
        QPointer<AppDialog> dialog(shown);
        way.close(shown);
        EXPECT_TRUE(waitUntil([&] {
            // A deleteLater waits as a posted event and may stay queued while a nested event loop
            // runs, so each poll delivers these events by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog.isNull();
        })) << "the closed dialog is still there";
        EXPECT_FALSE(shownTopLevel<AppDialog>());
        // Looks for plain dialogs as well, so a leftover window of another kind is noticed too. A
        // leftover would also be picked up by the next round, which uses the same list.
        EXPECT_FALSE(shownTopLevel<QDialog>()) << "a window is left";
        EXPECT_EQ(qobject_cast<ChatListScreen*>(nav->top()), list) << "closing opened a conversation";
    }
}

TEST(ChatListScreen, OptionsMuteDeleteAndLeaveReachTheDatabase)
{
    ListWorld w;
    w.signIn("manager");
    auto tech = w.peer("technician", "Mehmet Usta");
    auto other = w.peer("technician", "Ali Usta");
    const QString talk = w.conversationWith(tech);
    w.says(tech, talk, "Selam");
    const QString group = w.act(tech.session, "createGroup",
                                {{"name", "Kuzey Saha Ekibi"}, {"description", "Günlük işler"},
                                 {"participantIds", QJsonArray{w.myId(), other.user.id}}})
                              .value("conversation").toObject().value("id").toString();
    auto screen = w.desktop();
    // Both are copied out of the list as it delivers them, and an empty id means not found yet.
    // The sheets below are built from these copies.
    ChatConversation one, many;
    ASSERT_TRUE(waitUntil([&] {
        for (const ChatConversation& c : screen->conversations()) {
            if (c.id == talk)
                one = c;
            if (c.id == group)
                many = c;
        }
        return !one.id.isEmpty() && !many.id.isEmpty();
    }));

    auto* sheet = new ConversationOptionsSheet(one, "Mehmet Usta", w.chat(), [] {}, screen.get());
    sheet->present();
    // Whether notifications are muted is loaded after the sheet is shown, and the mute option
    // depends on it, so the labels are read once this is known.
    ASSERT_TRUE(waitUntil([&] { return sheet->muteStatusLoaded(); }));
    // A one-to-one talk offers no group information and is deleted, whereas the group further down
    // is left.
    EXPECT_EQ(sheet->optionLabels(), (QStringList{"Bildirimleri Kapat", "Konuşmayı Sil"}));
    // Choosing an option closes the sheet and may destroy it, so the wait accepts a pointer that
    // has become null as well as a hidden sheet.
    QPointer<ConversationOptionsSheet> guard(sheet);
    sheet->choose("Bildirimleri Kapat");
    ASSERT_TRUE(waitUntil([&] { return !guard || !guard->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return snackText(screen.get()) == "Bildirimler kapatıldı"; }));
    // Read once the message on the screen confirms the change. The database gives a true boolean
    // as the text "t".
    EXPECT_EQ(w.sqlText("SELECT is_muted FROM public.chat_conversation_participants WHERE conversation_id = $1::uuid "
                        "AND user_id = $2::uuid", {talk.toUtf8(), w.myId().toUtf8()}),
              "t");

    auto* groupSheet = new ConversationOptionsSheet(many, "Kuzey Saha Ekibi", w.chat(), [] {}, screen.get());
    groupSheet->present();
    EXPECT_EQ(groupSheet->optionLabels(), (QStringList{"Grup Bilgisi", "Bildirimleri Kapat", "Gruptan Ayrıl"}));
    shot(groupSheet, "chat_options_group.png");
    groupSheet->choose("Grup Bilgisi");
    GroupInfoDialog* info = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (info = shownTopLevel<GroupInfoDialog>()) && !info->isLoading(); }));
    // Three members: the technician who created the group, the manager and the second technician.
    EXPECT_EQ(info->countBadge()->text(), "3");
    EXPECT_TRUE(info->memberNames().contains("Ali Usta"));
    EXPECT_EQ(info->createdText(), "Oluşturulma: " + GroupInfoDialog::formatDate(many.createdAt));
    shot(info, "chat_group_info.png");
    // Closed before the next step, so the search for an open dialog further down finds the
    // question and not this one.
    info->reject();

    // Leaving asks first; "Ayrıl" takes the user out of the group.
    auto* leaveSheet = new ConversationOptionsSheet(many, "Kuzey Saha Ekibi", w.chat(), [] {}, screen.get());
    leaveSheet->present();
    leaveSheet->choose("Gruptan Ayrıl");
    // The question is up as soon as the option is chosen, so no wait is needed. Nothing leaves the
    // group until "Ayrıl" is answered.
    AppDialog* question = openDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->findChildren<QLabel*>().size() > 0);
    answer(question, "Ayrıl");
    // The user's own participant row has to disappear; the group and its other members are not
    // touched by this check.
    ASSERT_TRUE(waitUntil([&] {
        return w.sqlText("SELECT count(*) FROM public.chat_conversation_participants WHERE conversation_id = $1::uuid "
                         "AND user_id = $2::uuid", {group.toUtf8(), w.myId().toUtf8()}) == "0";
    }));
    EXPECT_TRUE(waitUntil([&] { return snackText(screen.get()) == "Kuzey Saha Ekibi grubundan ayrıldınız"; }));
}

// A new group or one-to-one talk whose answer is lost on the way (the
// backend made it): the screen checks it under the id it made for it
// instead of telling the user to try again, and the talk exists once.
TEST(GroupManagementScreen, AGroupOrTalkWhoseAnswerWasLostIsCheckedAndMadeOnce)
{
    ListWorld w({}, true);
    w.signIn("technician");
    PageNavigator nav;
    nav.resize(420, 820);
    nav.push(stubPage("ChatListScreen"));
    auto* page = new GroupManagementScreen(ScreenContext::page(&w.b.registry));
    nav.push(page);
    nav.QWidget::show();
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    ASSERT_GE(page->shownUsers().size(), 2);
    const User other = page->shownUsers()[0];
    page->nameField()->setText("Gece Ekibi");
    page->toggleUserSelection(other.id);
    QCoreApplication::processEvents();
    // A successful check closes the page, so the condition below goes through a guarded pointer
    // before it reads the page's message.
    const QPointer<GroupManagementScreen> shown(page);
    // Set before the click, so that the answer to this very creation is held back. Answers go on
    // being lost while the page is open and does not yet show the checking text; after that, the
    // check can get its answer.
    w.b.held->holdAnswersTo("POST /functions/v1/chat-operations");
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    // lost until the screen checks
    ASSERT_TRUE(test::loseAnswersWhile(*w.b.held, [&] { return w.b.calls("chat-operations", "createGroup"); },
                                       [&] { return shown && snackText(page) != CreateCheck::checking; }));
    ASSERT_TRUE(waitUntil([&] { return nav.top() != page; }));
    // One group by this name: the check found the group that the backend had already made, and no
    // second one was added.
    EXPECT_EQ(w.sqlText("SELECT count(*) FROM public.chat_conversations WHERE name = 'Gece Ekibi'"), "1");

    // the one-to-one talk: two sends, one talk between the two
    auto* dialog = new NewConversationDialog(ScreenContext::page(&w.b.registry), &nav);
    dialog->show();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isLoading(); }));
    dialog->select(other.id);
    w.b.held->holdAnswersTo("POST /functions/v1/chat-operations");
    QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
    // The dialog reports its check in a progress window of its own, where the group page uses a
    // message at the bottom, so the text is looked for in a child of the dialog.
    const auto checking = [&] {
        auto* progress = dialog->findChild<QProgressDialog*>();
        return progress && progress->labelText() == CreateCheck::checking;
    };
    // Here answers are lost until the progress window shows the check or the dialog already has a
    // result, whichever comes first.
    ASSERT_TRUE(test::loseAnswersWhile(*w.b.held, [&] { return w.b.calls("chat-operations", "createConversation"); },
                                       [&] { return !checking() && !dialog->result(); }));
    ASSERT_TRUE(waitUntil([&] { return dialog->result().has_value(); })) << snackText(dialog).toStdString();
    // The inner query counts how many of the two users take part in a conversation; it reaches 2
    // only when both do. The outer count must then be 1, however many sends were needed.
    EXPECT_EQ(w.sqlText("SELECT count(*) FROM public.chat_conversations c WHERE c.type = 'one_to_one' AND "
                        "(SELECT count(*) FROM public.chat_conversation_participants p WHERE p.conversation_id = c.id "
                        " AND p.user_id IN ($1::uuid, $2::uuid)) = 2",
                        {w.myId().toUtf8(), other.id.toUtf8()}),
              "1");
    // The newest one-to-one talk has to carry the id the dialog returned, so the screen opens the
    // talk that was really stored.
    EXPECT_EQ(w.sqlText("SELECT id::text FROM public.chat_conversations WHERE type = 'one_to_one' ORDER BY created_at "
                        "DESC LIMIT 1"),
              *dialog->result());
    // The dialog was given the navigator as its parent and is deleted here, before that parent
    // goes out of scope.
    delete dialog;
}

TEST(GroupManagementScreen, ANameAndOneMemberAreNeededThenTheGroupExists)
{
    ListWorld w;
    w.signIn("technician");
    PageNavigator nav;
    nav.resize(420, 820);
    nav.push(stubPage("ChatListScreen"));
    auto* page = new GroupManagementScreen(ScreenContext::page(&w.b.registry));
    nav.push(page);
    nav.QWidget::show();
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    ASSERT_GE(page->shownUsers().size(), 2);

    // Three spaces count as no name. A member is ticked meanwhile, so the name is the one thing
    // missing when the group is created.
    page->nameField()->setText("   ");
    page->toggleUserSelection(page->shownUsers()[0].id);
    QCoreApplication::processEvents();
    page->createGroup();
    EXPECT_EQ(snackText(page), "Grup adı gereklidir");
    // Toggling the same user again takes the tick away, which leaves a proper name and no member
    // for the second refusal.
    page->toggleUserSelection(page->shownUsers()[0].id);
    QCoreApplication::processEvents();
    page->nameField()->setText("Bakım Ekibi");
    page->createGroup();
    EXPECT_EQ(snackText(page), "En az bir üye seçmelisiniz");

    // Copied before the toggles, so the second choice does not depend on what the list shows after
    // the first.
    const User a = page->shownUsers()[0], bb = page->shownUsers()[1];
    page->toggleUserSelection(a.id);
    page->toggleUserSelection(bb.id);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->selectedHeading()->text(), "Seçilen Üyeler (2)");
    // A description of blanks alone is stored as no description at all: the query at the end turns
    // NULL into "yok".
    page->descriptionField()->setPlainText("   ");
    shot(&nav, "chat_group_management_mobile.png");
    page->createGroup();
    ASSERT_TRUE(waitUntil([&] { return nav.top() != page; }));
    const QString id = w.sqlText("SELECT id FROM public.chat_conversations WHERE name = 'Bakım Ekibi'");
    ASSERT_FALSE(id.isEmpty());
    // The two ticked users and the creator, who is not in the list to be ticked.
    EXPECT_EQ(w.sqlText("SELECT count(*) FROM public.chat_conversation_participants WHERE conversation_id = $1::uuid",
                        {id.toUtf8()}),
              "3");
    EXPECT_EQ(w.sqlText("SELECT coalesce(description, 'yok') FROM public.chat_conversations WHERE id = $1::uuid",
                        {id.toUtf8()}),
              "yok");
}

// Ticking members by tapping their rows on the phone: the rows stay where
// they were after each tick, so three taps make a group of three.
TEST(GroupManagementScreen, RowsStayUnderTheTapsAndThreeTicksMakeAGroupOfThree)
{
    ListWorld w;
    w.signIn("technician");
    PageNavigator nav;
    nav.resize(412, 820);
    nav.push(stubPage("ChatListScreen"));
    auto* page = new GroupManagementScreen(ScreenContext::page(&w.b.registry));
    nav.push(page);
    nav.QWidget::show();
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    ASSERT_GE(page->shownUsers().size(), 3);
    QListWidget* list = page->list();
    ASSERT_TRUE(list);
    // Gives the page a chance to finish its layout, since the positions are measured next.
    QCoreApplication::processEvents();
    // where each of the first three rows' tick box is before any tap
    QList<QPoint> taps;
    QStringList wanted;
    for (int row = 0; row < 3; ++row) {
        // The tick box is drawn by the style, not held as a widget, so its place has to be asked
        // from the style. The option needs the row's rectangle and the check feature for that, or
        // the answer would not be the box inside this row.
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(list->item(row));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        taps.append(box.center());
        // The user's id is kept with the row and serves as the expected selection, in the order of
        // the taps.
        wanted.append(list->item(row)->data(Qt::UserRole).toString());
    }
    // The taps go to the places measured before the first tick. If the selected members pushed the
    // list down, the second tap would hit another row, or untick the first one, and the ids would
    // differ.
    for (const QPoint& at : taps) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        // Processed twice, so that work which the first pass itself queues, such as a new layout,
        // is also done before the next tap.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QStringList chosen;
    for (const User& u : page->selectedMembers())
        chosen.append(u.id);
    // The comparison covers the order as well as the ids.
    EXPECT_EQ(chosen, wanted);
    EXPECT_EQ(page->selectedHeading()->text(), "Seçilen Üyeler (3)");
    EXPECT_TRUE(smallscreen::fitsItsWidth(&nav));
    shot(&nav, "chat_group_three_members_small.png");
    page->nameField()->setText("Üçlü Ekip");
    page->createGroup();
    ASSERT_TRUE(waitUntil([&] { return nav.top() != page; }));
    // Three ticked members and the creator make four rows.
    EXPECT_EQ(w.sqlText("SELECT count(*) FROM public.chat_conversation_participants p JOIN public.chat_conversations c "
                        "ON c.id = p.conversation_id WHERE c.name = 'Üçlü Ekip'"),
              "4");
}

// "Konuşmayı Sil" clears the conversation's history for the one who deletes
// it: the next message brings the conversation back with that message alone,
// on the screen, on the table path and on the device; the other side keeps
// every message.
TEST(ChatListScreen, ADeletedConversationComesBackWithOnlyTheMessagesAfterItsDelete)
{
    ListWorld w;
    // Declared after the world and before the navigator, so it outlives the conversation pages
    // opened here.
    const NoSound quiet;
    // The account is kept because its e-mail and password are needed at the end to open a second
    // session of the same user.
    const DemoAccount& me = w.signIn("manager");
    auto tech = w.peer("technician", "Mehmet Usta");
    const QString talk = w.conversationWith(tech);
    w.says(tech, talk, "Kapı arızası var");
    w.says(tech, talk, "Parça siparişi verildi");
    ChatListScreen* list = nullptr;
    auto nav = w.mobile(&list);
    ASSERT_TRUE(waitUntil([&] { return rowOf(list, talk) >= 0; }));

    // the first visit leaves its messages on the device
    tapRow(list, talk);
    ModernChatScreen* page = nullptr;
    // While the list is on top the cast gives null, so the condition waits for the page first and
    // for its two messages after that.
    ASSERT_TRUE(waitUntil([&] { return (page = qobject_cast<ModernChatScreen*>(nav->top())) && page->messages().size() == 2; }));
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return nav->top() == list; }));

    // the row's options (a right click), "Konuşmayı Sil", "Sil"
    ASSERT_TRUE(waitUntil([&] { return rowOf(list, talk) >= 0; }));
    const QPoint at = list->listView()->visualRect(list->model()->index(rowOf(list, talk), 0)).center();
    // The event is sent straight to the viewport, with the position in its own coordinates and on
    // the screen, as a real right click would carry both.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->listView()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->listView()->viewport(), &menu);
    ConversationOptionsSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = shownTopLevel<ConversationOptionsSheet>()) && sheet->muteStatusLoaded(); }));
    // The option's widget is found by its object name, "option_" followed by the label, so the
    // label has to match exactly.
    auto* remove = sheet->findChild<QWidget*>("option_Konuşmayı Sil");
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    AppDialog* question = openDialog();
    ASSERT_TRUE(question);
    answer(question, "Sil");
    // The row goes away only after "Sil" is answered; waiting for this also makes sure that the
    // next message is written after the delete.
    ASSERT_TRUE(waitUntil([&] { return rowOf(list, talk) < 0; }));

    w.says(tech, talk, "Yarın geliyorum");
    // The new message may bring the row back by itself. If it is not there yet, pulling the list
    // down asks the backend for it.
    if (rowOf(list, talk) < 0)
        uitest::pullDown(list->listView(), QPoint(60, 30), 140, 700);
    ASSERT_TRUE(waitUntil([&] { return rowOf(list, talk) >= 0; }));
    tapRow(list, talk);
    ASSERT_TRUE(waitUntil([&] { return (page = qobject_cast<ModernChatScreen*>(nav->top())) && !page->isLoading(); }));
    // The exact count is taken after the first message is there and pending events have run, so
    // that older messages turning up from the device's copy would be noticed.
    ASSERT_TRUE(waitUntil([&] { return !page->messages().isEmpty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(page->messages().size(), 1);
    EXPECT_EQ(page->messages()[0].content, "Yarın geliyorum");
    // The first visit had stored two messages on the device. The copy must now hold just the new
    // one, or the old ones would be shown again at the next opening.
    EXPECT_EQ(w.chat().cachedMessages(talk).size(), 1);
    shot(nav.get(), "chat_conversation_after_delete_mobile.png");

    // the table path holds the same horizon; the colleague keeps all three
    const auto countAs = [&](const Session& session) {
        // Reads the message table directly with the rights of the given session instead of asking
        // the chat function, so it shows which rows the database itself lets that user see.
        return w.b.server.request("GET", "/rest/v1/chat_messages?select=id&conversation_id=eq." + talk.toUtf8(), {},
                                  w.b.server.headersFor(session))
            .json().toArray().size();
    };
    EXPECT_EQ(countAs(w.b.server.signIn({w.myId(), me.email, me.password, me.role, me.name})), 1);
    // The two messages from before the delete and the one after it.
    EXPECT_EQ(countAs(tech.session), 3);
    EXPECT_EQ(w.act(tech.session, "getMessages", {{"conversationId", talk}}).value("messages").toArray().size(), 3);
}

// A technician added to a group after it began finds it in his list and,
// opening it, reads what was written since he joined, and what comes next;
// the members before him keep the whole conversation.
TEST(ChatListScreen, AMemberAddedToAGroupLaterReadsWhatCameAfterHeJoined)
{
    ListWorld w;
    const NoSound quiet;
    w.signIn("technician");
    // The manager creates the group with the colleague alone, so the signed-in technician is not a
    // member while the first message is written.
    auto boss = w.peer("manager", "Ayşe Kaya");
    auto colleague = w.peer("technician", "Cem Usta");
    const QString group = w.act(boss.session, "createGroup", {{"name", "Saha Ekibi B"},
                                                              {"participantIds", QJsonArray{colleague.user.id}}})
                              .value("conversation").toObject().value("id").toString();
    ASSERT_FALSE(group.isEmpty());
    w.says(colleague, group, "Eski plan: Kadıköy");
    // the group's creator adds him (as no program screen does, through the table)
    const QJsonObject joining{{"conversation_id", group}, {"user_id", w.myId()}};
    // 201 is the HTTP status for a created row. The test stops here if the joining failed, because
    // what follows depends on the order: old message, joining, new message.
    ASSERT_EQ(w.b.server.request("POST", "/rest/v1/chat_conversation_participants",
                                 QJsonDocument(joining).toJson(QJsonDocument::Compact), w.b.server.headersFor(boss.session))
                  .status,
              201);
    w.says(boss, group, "Yeni plan: Bornova");

    ChatListScreen* list = nullptr;
    auto nav = w.mobile(&list);
    ASSERT_TRUE(waitUntil([&] { return rowOf(list, group) >= 0; }));
    tapRow(list, group);
    ModernChatScreen* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = qobject_cast<ModernChatScreen*>(nav->top())) && !page->isLoading(); }));
    ASSERT_TRUE(waitUntil([&] { return !page->messages().isEmpty(); }));
    QCoreApplication::processEvents();
    // The message written before he joined must not appear, and pending events have run first so
    // that a late one would be counted.
    ASSERT_EQ(page->messages().size(), 1);
    EXPECT_EQ(page->messages()[0].content, "Yeni plan: Bornova");
    w.says(colleague, group, "Tamam, geliyorum");
    // The page stays open and is not reloaded; the new message has to reach it by itself and be
    // placed after the earlier one.
    ASSERT_TRUE(waitUntil([&] { return page->messages().size() == 2; }));
    EXPECT_EQ(page->messages()[1].content, "Tamam, geliyorum");
    shot(nav.get(), "chat_group_member_added_later_mobile.png");
    // The colleague belonged to the group from its start, so he gets the old plan, the new plan
    // and his own answer.
    EXPECT_EQ(w.act(colleague.session, "getMessages", {{"conversationId", group}}).value("messages").toArray().size(), 3);
}
