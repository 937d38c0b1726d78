// The notification detail screen on the demo firm through the real local
// backend: loading, the not-found and error states, the cache, the main and
// user cards, the links to the records for managers only, the saved scroll
// offset, the feed's dialog and the small-screen page; and its pictures.
#include "home/home_world.h"

#include "components/detail_card.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_entry.h"
#include "screens/home/notification_detail_dialog.h"
#include "screens/notifications/notification_cards.h"
#include "screens/notifications/notification_detail_screen.h"
#include "services/manager_notification_service.h"
#include "components/app_bars.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>

using namespace home_test;

namespace {

struct DetailWorld : HomeWorld {
    // "Screen:id" for each page the screen under test asked for, filled by the page factory in
    // deps().
    QStringList pushed;

    // Signing in belongs to construction because userId() and addActivity() depend on the current
    // user. The role decides whether the record links work.
    explicit DetailWorld(const QString& role = QStringLiteral("manager")) { signIn(role); }

    // Returns the first column of the first row as text, so the queries passed in select a single
    // value.
    QString sqlText(const QByteArray& sql, const backend::PgParams& params = {})
    {
        return b.server.sql(sql, params).text(0, 0);
    }
    QString userId() const { return auth->currentUser() ? auth->currentUser()->id : QString(); }

    // One entry of the feed, as the backend's triggers write them; the signed-in user is its author.
    QString addActivity(const QString& type, const QString& title, const QByteArray& related = {},
                        const QString& entityType = QStringLiteral("system"), const QString& entityId = {})
    {
        // Absent values are sent as NULL: an empty string is neither valid jsonb nor a missing
        // entity. The user id is cast to uuid and fills both actor_id and technician_id, so
        // someone must be signed in, or the cast of an empty string makes the insert fail. The
        // fixed created_at is what allows "05/03/2025 12:30" to be checked. The returned id is
        // what the tests open.
        return sqlText("INSERT INTO internal.activity_log (notification_type, entity_type, entity_id, entity_name, title, "
                       "message, related_data, actor_id, technician_id, created_at) VALUES ($1, $2, $3, 'Kayıt', $4, "
                       "'Ayrıntılı açıklama metni.', $5::jsonb, $6::uuid, $6::uuid, '2025-03-05T09:30:00Z') RETURNING id",
                       {type.toUtf8(), entityType.toUtf8(), entityId.isEmpty() ? backend::PgParam() : entityId.toUtf8(),
                        title.toUtf8(), related.isEmpty() ? backend::PgParam() : related, userId().toUtf8()});
    }

    // Both callbacks capture this object, so the world has to outlive every screen made from it;
    // the tests declare it first.
    NotificationDetailsDeps deps()
    {
        NotificationDetailsDeps d;
        d.currentUser = [this] { return auth->currentUser(); };
        d.page = [this](const QString& screen, const QVariantMap& args) -> QWidget* {
            // Takes the id out of the first argument, whatever its key is called, so the record
            // needs no knowledge of each page's argument names. firstKey() requires a non-empty
            // map.
            pushed.append(screen + ":" + NavigationRecords::idOf(args.value(args.firstKey())));
            return stubPage(screen);
        };
        return d;
    }

    // Navigates first, then builds the screen, so the router is already on the recent activities
    // route as it would be in the application. Pass services to run the screen on a registry of
    // the test's own; it must outlive the screen. Null means the world's full registry.
    std::unique_ptr<NotificationDetailsScreen> desktop(const QString& id, ServiceLocator* services = nullptr)
    {
        routes.navigateToNotificationDetail(id);
        auto screen = std::make_unique<NotificationDetailsScreen>(
            id, deps(), ScreenContext::desktopScreen(&routes, ManagerRoute::recentActivities, services ? services : &b.registry));
        screen->resize(1300, 1000);
        screen->show();
        // The caller gets a screen that has finished loading, in whichever state that left it.
        settle(screen.get());
        return screen;
    }
    // Waits for any end of the loading, so it serves the failing cases too, and each test checks
    // the state itself. A timeout is recorded as a failure but does not stop the test.
    static void settle(NotificationDetailsScreen* screen)
    {
        EXPECT_TRUE(waitUntil([&] { return screen->state() != NotificationDetailsScreen::State::loading; }, test::kPatienceMs));
        // Lets the body that the load has just built be laid out before a test measures or grabs
        // it.
        QApplication::processEvents();
    }
    // Searches by the visible title and returns the first match. The result is null when there is
    // no such card, and also when the card with that title is not a NotificationCard.
    static NotificationCard* card(QWidget* in, const QString& title)
    {
        for (DetailCard* c : in->findChildren<DetailCard*>())
            if (c->title() == title)
                return qobject_cast<NotificationCard*>(c);
        return nullptr;
    }
    // The marker keeps a missing label apart from one that is there with an empty text.
    static QString label(QWidget* in, const char* name)
    {
        auto* l = in->findChild<QLabel*>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // An empty result means that no snack bar is showing, which is what the waits poll for.
    static QString snack(QWidget* w)
    {
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
    // The table name is joined into the text because an SQL parameter cannot stand for an
    // identifier. Ordering by id gives the same row on every call, so a test can ask again for the
    // id that issueData() used.
    QString firstId(const char* table) { return sqlText(QByteArray("SELECT id::text FROM public.") + table + " ORDER BY id LIMIT 1"); }
};

// The words in capitals mark the places for real ids, which issueData() fills in. The other values
// are fixed texts that need not agree with the demo firm's records.
const QByteArray kIssueData = R"({"issue": {"status": "inProgress", "severity": "high", "fault_category": "Kapı arızası",
    "description": "Kabin kapısı kapanmıyor, sensör kontrol edilmeli."},
    "elevator": {"id": "ELEVATOR", "serial_number": "SN-2024-001", "model": "Gen2", "elevator_type": "passenger"},
    "building": {"id": "BUILDING", "name": "Moda Apartmanı", "address": "Moda Cd. 12", "district": "Kadıköy", "province": "İstanbul"},
    "customer": {"id": "CUSTOMER", "name": "Moda Yönetimi", "customer_code": "MDA-01", "phone": "0216 000 00 00"},
    "technician": {"id": "TECHNICIAN", "name": "Mehmet Usta", "phone": "0532 000 00 00"},
    "contract": {"id": "CONTRACT"}})";

// Fills the template with ids that exist in the database, because a manager's tap fetches the
// record behind the card.
QByteArray issueData(DetailWorld& w)
{
    QByteArray data = kIssueData;
    // replace() is case-sensitive, so ELEVATOR is exchanged while the key "elevator" stays. The
    // customer's id is taken from the manager_id of a building, the technician's from the profiles
    // with that role. The template itself is not changed, since data is a copy.
    data.replace("ELEVATOR", w.firstId("elevators").toUtf8())
        .replace("BUILDING", w.firstId("buildings").toUtf8())
        .replace("CUSTOMER", w.sqlText("SELECT manager_id::text FROM public.buildings WHERE manager_id IS NOT NULL ORDER BY id LIMIT 1").toUtf8())
        .replace("TECHNICIAN", w.sqlText("SELECT id::text FROM public.profiles WHERE role = 'technician' LIMIT 1").toUtf8())
        .replace("CONTRACT", w.firstId("contracts").toUtf8());
    return data;
}

// Follows one notification from the database row through the backend, the service and the parser
// to the labels on the screen.
TEST(NotificationDetailsScreen, LoadsMainCardAndWorkCards)
{
    DetailWorld w;
    const QString id = w.addActivity("newIssueAssigned", "Yeni arıza atandı", issueData(w), "issue");
    auto screen = w.desktop(id);
    // Fatal, because in any other state the labels are missing and every check below would fail
    // for the same reason.
    ASSERT_EQ(screen->state(), NotificationDetailsScreen::State::shown);
    EXPECT_EQ(w.label(screen.get(), "notificationKind"), NotificationTypes::labelOrName("newIssueAssigned"));
    EXPECT_EQ(w.label(screen.get(), "notificationTime"), "05/03/2025 12:30");
    EXPECT_EQ(w.label(screen.get(), "notificationTitle"), "Yeni arıza atandı");
    EXPECT_EQ(w.label(screen.get(), "notificationMessage"), "Ayrıntılı açıklama metni.");
    EXPECT_EQ(w.label(screen.get(), "notificationIdText"), "ID: " + id);
    // Also fatal: the card is dereferenced further down to read its rows.
    ASSERT_TRUE(w.card(screen.get(), "Bildirim Bilgileri"));
    for (const char* title : {"Müşteri Bilgileri", "Asansör Bilgileri", "Yapı Bilgileri", "Teknisyen Bilgileri"})
        EXPECT_TRUE(w.card(screen.get(), title)) << title;
    // the work card's user line names the author the backend joined from the token's user
    QStringList rows;
    for (InfoRow* row : w.card(screen.get(), "Bildirim Bilgileri")->findChildren<InfoRow*>())
        rows.append(row->label() + "=" + row->value());
    // The user line is the last row of the card. The related data does not contain this name, so
    // it can only have come with the row's user information.
    EXPECT_EQ(rows.last(), "Atamayı Yapan=" + w.auth->currentUser()->name);
    // The picture is saved for people to look at; nothing compares it.
    screen->grab().save(shotPath("notification_details_issue_desktop.png"));
}

// Goes through the ends a load can have: shown, for a known and an unknown type, not found, and
// error.
TEST(NotificationDetailsScreen, StatesAndKinds)
{
    DetailWorld w;
    struct Case {
        QString type;
        QString title;
        QByteArray related;
        QString kindText;
    };
    // A type without a label must be shown by its raw name, so a kind added to the backend first
    // does not leave the heading empty.
    const Case cases[] = {
        {"kindNobodyKnows", "Bilinmeyen", {}, "kindNobodyKnows"},
        {"systemUpdate", "Sistem", R"({"new_status": "active", "previous_status": "inactive"})",
         NotificationTypes::labelOrName("systemUpdate")},
    };
    for (const Case& c : cases) {
        auto screen = w.desktop(w.addActivity(c.type, c.title, c.related));
        EXPECT_EQ(screen->state(), NotificationDetailsScreen::State::shown);
        EXPECT_EQ(w.label(screen.get(), "notificationKind"), c.kindText);
        // the general row: the related entity card is absent (no entity id), the user card present
        EXPECT_TRUE(screen->findChild<QWidget*>("notificationUserCard"));
        // The author comes from the signed-in user that addActivity() stored with the row.
        EXPECT_EQ(w.label(screen.get(), "notificationUserName"), w.auth->currentUser()->name);
    }
    // an id the backend does not know, and one that is no id at all
    for (const QString& id : {QStringLiteral("00000000-0000-4000-8000-00000000beef"), QStringLiteral("yok")}) {
        // The first id is well formed but has no row, the second cannot be a uuid. Both must end
        // as not found and not as an error, so a broken link gives the same message as a deleted
        // notification.
        auto missing = w.desktop(id);
        EXPECT_EQ(missing->state(), NotificationDetailsScreen::State::notFound) << id.toStdString();
        EXPECT_EQ(w.label(missing.get(), "notificationDetailMessage"), "Bildirim bulunamadı");
    }
    // a load that throws: the registry without the feed service
    ServiceLocator empty;
    // The row exists and could be loaded; the empty registry alone causes the failure.
    auto broken = w.desktop(w.addActivity("systemUpdate", "x"), &empty);
    EXPECT_EQ(broken->state(), NotificationDetailsScreen::State::error);
    // Only the beginning is compared, because the text of the error itself follows the colon.
    EXPECT_TRUE(w.label(broken.get(), "notificationDetailMessage").startsWith("Bildirim detayları yüklenirken bir hata oluştu: "));
}

// The title is changed in the database after the first load, so the title on the screen tells
// whether the data came from the cache or from the backend.
TEST(NotificationDetailsScreen, CacheServesReopenAndRefresh)
{
    DetailWorld w;
    const QString id = w.addActivity("systemUpdate", "Önbellek");
    { auto first = w.desktop(id); ASSERT_EQ(first->state(), NotificationDetailsScreen::State::shown); }
    // Writes directly to the table, past the service, so nothing tells the cache about the change.
    // The first screen is already destroyed here, so the old title can only come back from the
    // cache.
    w.b.server.sql("UPDATE internal.activity_log SET title = 'Değişti' WHERE id = $1::uuid", {id.toUtf8()});
    auto again = w.desktop(id);
    EXPECT_EQ(w.label(again.get(), "notificationTitle"), "Önbellek");
    // pulling the content down reloads through the cache
    const auto pullDown = [&] {
        uitest::settle();  // the body just built is shown
        // The scroll area is asked for on every pull and not kept, since a reload may build a new
        // body.
        QScrollArea* scroll = again->scrollArea();
        // Inside a lambda a fatal check returns from the lambda only; the test goes on to its next
        // expectation.
        ASSERT_TRUE(scroll && PullToRefresh::of(scroll) && scroll->isVisible());
        uitest::dragDown(scroll->viewport());
        ASSERT_TRUE(waitUntil([&] { return again->state() == NotificationDetailsScreen::State::shown; }));
    };
    pullDown();
    // A refresh by hand is served from the cache as well, so the change stays hidden until the
    // entry is cleared.
    EXPECT_EQ(w.label(again.get(), "notificationTitle"), "Önbellek");
    // past the cache the backend's row shows
    w.b.registry.get<ManagerNotificationService>().clearNotificationCache(id);
    pullDown();
    EXPECT_EQ(w.label(again.get(), "notificationTitle"), "Değişti");
}

// Taps each link as a manager and checks the route, the kind of screen and the id handed over,
// then the case where the record cannot be fetched.
TEST(NotificationDetailsScreen, ManagerLinksOpenRecords)
{
    DetailWorld w;
    const QString id = w.addActivity("newIssueAssigned", "Bağlantılar", issueData(w), "issue");
    const QString techId = w.sqlText("SELECT id::text FROM public.profiles WHERE role = 'technician' LIMIT 1");
    const QString buildingId = w.firstId("buildings");
    struct Case {
        QString card;
        ManagerRoute route;
        QString screenType;
        // The name under which the target route expects the id in its screen data. It differs from
        // route to route, so a wrong name would open the page without a record.
        const char* key;
        QString expected;
    };
    // The customer's case differs from the others: it checks the technicianId entry, which is
    // expected to hold the signed-in user's id. The other three expect the id of the tapped
    // record.
    const Case cases[] = {
        {"Asansör Bilgileri", ManagerRoute::elevators, ScreenTypes::detail, "selectedElevatorId", w.firstId("elevators")},
        {"Yapı Bilgileri", ManagerRoute::buildings, ScreenTypes::detail, "buildingId", buildingId},
        {"Teknisyen Bilgileri", ManagerRoute::technicians, ScreenTypes::detail, "selectedTechnicianId", techId},
        {"Müşteri Bilgileri", ManagerRoute::customers, ScreenTypes::detail, "technicianId", w.userId()},
    };
    for (const Case& c : cases) {
        // A new screen for each case. desktop() also navigates back to the notification, so the
        // wait below cannot be satisfied by the route the previous case reached.
        auto screen = w.desktop(id);
        NotificationCard* card = w.card(screen.get(), c.card);
        ASSERT_TRUE(card) << c.card.toStdString();
        EXPECT_TRUE(card->isTappable());
        card->tap();
        // The record is fetched before the route changes, so the navigation comes some time after
        // tap() returns. The check is fatal because the stack entry read next would be the wrong
        // one.
        ASSERT_TRUE(waitUntil([&] { return w.routes.currentRoute() == c.route; }, test::kPatienceMs)) << c.card.toStdString();
        const NavigationEntry* entry = w.routes.stack().currentEntry();
        EXPECT_EQ(entry->screenType(), c.screenType);
        EXPECT_EQ(entry->screenData().value(c.key).toString(), c.expected) << c.card.toStdString();
    }
    // the elevator's fetch fails (its services are missing from this registry): the snack bar, the route stays
    ServiceLocator partial;
    // Registers just the feed service, so the notification loads but the elevator cannot be
    // fetched. notOwned marks the service as belonging to the world's registry, so this one does
    // not destroy an object the other still holds.
    partial.registerLazySingleton<ManagerNotificationService>(
        [&w] { return ServiceLocator::notOwned(w.b.registry.get<ManagerNotificationService>()); });
    auto screen = w.desktop(id, &partial);
    ASSERT_EQ(screen->state(), NotificationDetailsScreen::State::shown);
    w.card(screen.get(), "Asansör Bilgileri")->tap();
    ASSERT_TRUE(waitUntil([&] { return !w.snack(screen.get()).isEmpty(); }, test::kPatienceMs));
    // A failed fetch must leave the user on the notification: the route changes after a successful
    // fetch and not before it.
    EXPECT_EQ(w.routes.currentRoute(), ManagerRoute::recentActivities);
    EXPECT_TRUE(w.snack(screen.get()).startsWith("Asansör detayına gidilemedi: ")) << w.snack(screen.get()).toStdString();
}

// The same notification for a technician: the cards appear with their data, but neither a tap nor
// a direct call may leave the page.
TEST(NotificationDetailsScreen, TechnicianSeesCardsWithoutLinks)
{
    DetailWorld w(QStringLiteral("technician"));
    const QString id = w.addActivity("newIssueAssigned", "Teknisyen", issueData(w), "issue");
    auto screen = w.desktop(id);
    ASSERT_EQ(screen->state(), NotificationDetailsScreen::State::shown);
    EXPECT_FALSE(screen->isManagerUser());
    for (const char* title : {"Asansör Bilgileri", "Yapı Bilgileri", "Müşteri Bilgileri"}) {
        NotificationCard* card = w.card(screen.get(), title);
        ASSERT_TRUE(card) << title;
        EXPECT_FALSE(card->isTappable());
        card->tap();
    }
    // Calls the navigation methods without going through a card. The manager check has to be in
    // the methods too, not only in the cards' tappable state.
    test::waitFor(screen->navigateToElevator(w.firstId("elevators")));
    test::waitFor(screen->navigateToTechnician(w.userId()));
    // Checked after both calls have finished, so a late navigation would be seen.
    EXPECT_EQ(w.routes.currentRoute(), ManagerRoute::recentActivities);
}

// Two things that outlast a single look at the screen: the id on the clipboard and the scroll
// offset in the route's saved state.
TEST(NotificationDetailsScreen, CopiesIdAndKeepsScroll)
{
    DetailWorld w;
    const QString id = w.addActivity("newIssueAssigned", "Kaydırma", issueData(w), "issue");
    auto screen = w.desktop(id);
    // Small enough for the content to overflow. The events must be processed before the scroll bar
    // is read, since its range is set by the layout.
    screen->resize(700, 400);
    QApplication::processEvents();
    auto* chip = screen->findChild<ClickableFrame*>("notificationIdChip");
    ASSERT_TRUE(chip);
    emit chip->clicked();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), id);
    EXPECT_EQ(w.snack(screen.get()), "Bildirim ID kopyalandı");

    QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
    // setValue() limits the value to the maximum, so with a shorter page the offset saved would
    // not be 120 and the checks below would mean nothing.
    ASSERT_GT(bar->maximum(), 120);
    bar->setValue(120);
    // The offset is written to the route's state when the screen is left, not while scrolling.
    screen->leave();
    const std::optional<QVariantMap> saved = w.routes.getStateForRoute(ManagerRoute::recentActivities);
    ASSERT_TRUE(saved);
    // The id is saved together with the offset, which ties the offset to this one notification.
    EXPECT_EQ(saved->value("notification_id").toString(), id);
    EXPECT_DOUBLE_EQ(saved->value("notification_scroll_position").toDouble(), 120.0);

    // reopened (the detail comes from the cache before the first frame): the offset comes back once
    auto again = std::make_unique<NotificationDetailsScreen>(
        id, w.deps(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::recentActivities, &w.b.registry));
    // Built by hand and not through desktop(), which would resize it to 1300 by 1000; at that size
    // the content might not be tall enough to scroll to 120.
    again->resize(700, 400);
    again->show();
    DetailWorld::settle(again.get());
    // The offset can only be applied once the new body has its height, so the value is waited for
    // and not read at once.
    ASSERT_TRUE(waitUntil([&] { return again->scrollArea() && again->scrollArea()->verticalScrollBar()->value() == 120; },
                          test::kPatienceMs));
    // a later reload does not jump again
    again->scrollArea()->verticalScrollBar()->setValue(0);
    // The restored offset is used up by the first display. If a reload applied it again, the
    // reader would be thrown back from 0 to 120.
    test::waitFor(again->loadNotificationDetails());
    QApplication::processEvents();
    EXPECT_EQ(again->scrollArea()->verticalScrollBar()->value(), 0);
}

// The same notification in two other surroundings: inside the feed's dialog, where the desktop
// form is used, and as a pushed page on a narrow screen.
TEST(NotificationDetailsScreen, FeedDialogAndSmallScreenPage)
{
    DetailWorld w;
    const QString id = w.addActivity("customer_transfer_bulk", "Toplu aktarım",
                                     R"({"transfer_type": "bulk", "old_customer_deactivated": true,
        "old_customer": {"name": "Eski Yönetim", "customer_code": "ESK-1", "remaining_buildings_count": 0},
        "new_customer": {"name": "Yeni Yönetim", "customer_code": "YNI-1", "phone": "0216 111 11 11"},
        "transferred_buildings": [{"name": "Moda Apartmanı", "address": "Moda Cd. 12", "district": "Kadıköy",
            "province": "İstanbul", "elevator_count": 2}, {"address": "Bahariye Cd. 3", "elevator_count": 1}],
        "transfer_summary": {"total_buildings": 2, "total_elevators": 3, "total_contracts": 1},
        "transfer_reason": "Yönetim değişikliği", "manager_info": {"name": "Ayşe Yönetici"}})");

    // the feed's dialog builds the desktop form with the opener's services
    w.routes.navigateToRecentActivities();
    // Declared before the dialog that has it as its parent. Locals are destroyed in reverse order,
    // so the dialog goes first and is not deleted a second time by its parent.
    Screen opener(ScreenContext::desktopScreen(&w.routes, ManagerRoute::recentActivities, &w.b.registry));
    opener.resize(1300, 900);
    opener.show();
    NotificationDetailDialog dialog(id, &w.routes, &opener);
    dialog.resize(1000, 800);
    dialog.show();
    auto* inDialog = qobject_cast<NotificationDetailsScreen*>(dialog.body());
    ASSERT_TRUE(inDialog);
    DetailWorld::settle(inDialog);
    EXPECT_EQ(inDialog->state(), NotificationDetailsScreen::State::shown);
    // The count comes from the two entries of transferred_buildings, one of which has no name.
    EXPECT_TRUE(w.card(inDialog, "Aktarılan Yapılar (2)"));
    dialog.grab().save(shotPath("notification_details_transfer_dialog.png"));
    dialog.reject();
    // Closing the dialog counts as leaving the detail, so the route's state must hold this
    // notification's id afterwards.
    EXPECT_EQ(w.routes.getStateForRoute(ManagerRoute::recentActivities)->value("notification_id").toString(), id);

    // the small-screen page: its own bar, one column
    PageNavigator navigator;
    navigator.resize(420, 900);
    // A page underneath, so that the notification is pushed on top of something, as it is when
    // opened from the feed.
    navigator.push(stubPage("Feed"));
    // Created with new and handed to the navigator, so no unique_ptr may hold it as well.
    auto* page = new NotificationDetailsScreen(id, w.deps(), ScreenContext::page(&w.b.registry));
    navigator.push(page);
    navigator.setVisible(true);
    DetailWorld::settle(page);
    EXPECT_TRUE(page->findChild<CustomAppBar*>());
    NotificationCard* left = w.card(page, "İşlem Bilgileri");
    NotificationCard* right = w.card(page, "Yeni Müşteri");
    ASSERT_TRUE(left && right);
    // Equal left edges mean the cards are stacked. In the two-column form these two stand side by
    // side and their x values differ.
    EXPECT_EQ(left->mapTo(page, QPoint()).x(), right->mapTo(page, QPoint()).x());
    navigator.grab().save(shotPath("notification_details_transfer_page.png"));
}

// On a small screen a manager's tap pushes a page through deps().page instead of changing the
// route, so the record of pushed pages is what shows the result.
TEST(NotificationDetailsScreen, SmallScreenManagerOpensPages)
{
    DetailWorld w;
    const QString id = w.addActivity("newIssueAssigned", "Sayfa", issueData(w), "issue");
    PageNavigator navigator;
    navigator.resize(420, 900);
    auto* page = new NotificationDetailsScreen(id, w.deps(), ScreenContext::page(&w.b.registry));
    navigator.push(page);
    navigator.setVisible(true);
    DetailWorld::settle(page);
    page->grab().save(shotPath("notification_details_issue_page.png"));
    w.card(page, "Asansör Bilgileri")->tap();
    // Tapped without waiting for the first, so both fetches may be running at once and neither may
    // cancel the other.
    w.card(page, "Yapı Bilgileri")->tap();
    ASSERT_TRUE(waitUntil([&] { return w.pushed.size() == 2; }, test::kPatienceMs));
    // The two fetches may finish in either order. Sorting makes the comparison independent of
    // that, with "BuildingDetailScreen" before "ElevatorDetailScreen".
    w.pushed.sort();
    EXPECT_EQ(w.pushed, (QStringList{"BuildingDetailScreen:" + w.firstId("buildings"), "ElevatorDetailScreen:" + w.firstId("elevators")}));
}

// Saves one picture for each kind with a layout of its own. The state is the only thing checked,
// so a kind that fails to load is noticed, while the look is left to the viewer.
TEST(NotificationDetailsScreen, Pictures)
{
    DetailWorld w;
    // The data is chosen to fill the cards: the price keys, two full pairs of coordinates, a
    // customer with both lists, and changed_fields as an array of names instead of an object.
    const std::pair<QString, QByteArray> kinds[] = {
        {"maintenanceCompleted", R"({"maintenance": {"is_periodic": true, "date": "2025-03-05", "start_time": "2025-03-05T08:00:00Z",
            "end_time": "2025-03-05T09:10:00Z", "photos": ["a", "b"], "notes": "Halatlar yağlandı, fren kontrol edildi."},
            "elevator": {"id": "e1", "serial_number": "SN-7", "elevator_type": "hydraulic"}, "building": {"name": "Moda Apartmanı"}})"},
        {"elevator_updated", R"({"old_price": 1500, "new_price": 1750, "price_difference": 250, "change_type": "fee_updated",
            "serial_number": "SN-7", "reason": "Yıllık artış", "elevator": {"id": "e1", "serial_number": "SN-7"}})"},
        {"coordinate_updated", R"({"old_coordinates": {"latitude": 40.98, "longitude": 29.02},
            "new_coordinates": {"latitude": 40.9876, "longitude": 29.0312}, "reason": "Harita düzeltmesi",
            "building": {"id": "b1", "name": "Moda Apartmanı", "district": "Kadıköy", "province": "İstanbul"}})"},
        {"customerUpdated", R"({"new_is_active": true, "entity_type": "customer", "customer": {"name": "Moda Yönetimi"},
            "contracts": [{"title": "Bakım Sözleşmesi", "status": "active", "monthly_maintenance_fee": 1500}],
            "buildings": [{"name": "Moda Apartmanı", "district": "Kadıköy", "is_active": true}, {"name": "Bahariye Sitesi", "is_active": false}]})"},
        {"systemUpdate", R"({"previous_status": "inactive", "new_status": "active", "changed_fields": ["name", "phone"]})"},
    };
    for (const auto& [type, related] : kinds) {
        // Every row is stored with a building as its entity, so the general kind has a related
        // entity to show too.
        auto screen = w.desktop(w.addActivity(type, type == u"elevator_updated" ? "Asansör ücreti güncellendi" : "Bildirim",
                                              related, "building", "b1"));
        ASSERT_EQ(screen->state(), NotificationDetailsScreen::State::shown);
        // The type is part of the file name, so each type may appear only once in the list, or the
        // later picture replaces the earlier one.
        screen->grab().save(shotPath("notification_details_" + type + "_desktop.png"));
    }
}

} // namespace
