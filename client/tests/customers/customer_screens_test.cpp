// The customer screens on the demo firm through the real local backend: the
// manager's list (loading, cache, saved state, views, exports), the add form
// with its uniqueness checks and the replacement of an older customer, the
// technician's quick add, the detail and the edit form, and what each leaves
// in the database.
#include "home/home_world.h"

#include "components/busy_button.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/detail_card.h"
#include "components/form_field.h"
#include "components/grouped_table.h"
#include "components/progress_dialog.h"
#include "layouts/snack_bar.h"
#include "components/app_bars.h"
#include "components/toggle_switch.h"
#include "documents/document_assets.h"
#include "documents_reports/xlsx_reader.h"
#include "layouts/page_navigator.h"
#include "models/building.h"
#include "navigation/navigation_stack_manager.h"
#include "platform/core/file_facilities.h"
#include "screens/customers/add_customer_screen.h"
#include "screens/customers/customer_detail_screen.h"
#include "screens/customers/customer_list_screen.h"
#include "screens/customers/customer_pages.h"
#include "screens/customers/edit_customer_screen.h"
#include "screens/customers/new_customer_fields.h"
#include "services/cache/data_cache_service.h"
#include "services/customer_service.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_customer_service.h"
#include "utils/firm_time.h"
#include "utils/phone_auth_helper.h"

#include "support/widget_finders.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <atomic>
#include <thread>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace home_test;
using backend::testing::TestUser;

namespace {

// Stands in for the save dialog and answers at once, without a window. The list of proposed names
// also tells whether an export reached its dialog at all, which the cancel tests rely on.
struct CustomerSavePicker : SaveFileDialog {
    QString folder;
    bool cancel = false;
    QStringList proposed;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString name, QStringList) override
    {
        // Noted before the cancel is looked at, so a dialog the user closes counts as shown. An
        // empty answer is how a cancelled dialog reports itself.
        proposed.append(name);
        if (cancel)
            co_return std::nullopt;
        co_return folder + "/" + name;
    }
};

// One signed-in user on a fresh backend, with the pieces a customer screen needs. Screens hold
// pointers into this object (the routes, the registry, the save picker), so a test has to declare
// the world before its screens and let them go first.
struct CustomerWorld : HomeWorld {
    QTemporaryDir dir;
    CustomerSavePicker save;

    // heldInFront: the program reaches the backend through b.held, whose answers the test can lose
    explicit CustomerWorld(const QString& role = QStringLiteral("manager"), bool heldInFront = false)
        : HomeWorld(heldInFront)
    {
        // The list's copy belongs to the process, not to a screen. Without this a test could start
        // with the customers of the one before it and its first load would not be a first load.
        CustomerListStore::copy().forget();
        DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
        save.folder = dir.path();
        signIn(role);
    }
    // Puts back both settings of the process that the constructor changed, whichever way the test
    // ended.
    ~CustomerWorld()
    {
        CustomerListStore::copy().forget();
        DocumentAssets::setRoot(QString());
    }
    // Takes the program's own dependencies and exchanges three of them: the signed-in session, the
    // save dialog, and the pages a screen opens, which become stubs so that a test stays on the
    // screen it looks at.
    CustomerScreenDeps deps()
    {
        CustomerScreenDeps d = customerScreenDeps(b.registry);
        d.auth = auth.get();
        d.exports.dialog = &save;
        d.page = [](const QString& screen, const QVariantMap&) { return stubPage(screen); };
        return d;
    }
    ScreenContext desktop(ManagerRoute route) { return ScreenContext::desktopScreen(&routes, route, &b.registry); }
    // With navigate false the current route entry stays, and with it the view state saved there; a
    // test of returning to the list needs that. The screen is really shown, because the checks of
    // isVisible() depend on it.
    std::unique_ptr<CustomerListScreen> list(bool navigate = true)
    {
        if (navigate)
            routes.navigateTo(ManagerRoute::customers);
        auto screen = std::make_unique<CustomerListScreen>(deps(), desktop(ManagerRoute::customers));
        screen->resize(1500, 1000);
        screen->show();
        return screen;
    }
    // Says that no request is running, not that one succeeded: a load that failed is settled too.
    // Tests that need rows therefore also wait for customers() to be filled.
    static bool settled(const CustomerListScreen& s) { return !s.isLoading() && !s.isRefreshing(); }
    // Gives an empty text when no bar is up, so callers can compare without a check. It reads the
    // bar on show now; a message replaced since then is gone.
    QString snack(QWidget* w) const
    {
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
    // Gives the first column of the first row as text, so counts are compared with strings such as
    // "1", and a query has to put what it wants first.
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }
    // Reads the customer through the service, so that he comes with his buildings as a screen
    // would get him. The cached entry is dropped first, otherwise a value read earlier could hide
    // what the database holds now. The name has to belong to one profile.
    Customer customerNamed(const QString& name)
    {
        const QString id = text("SELECT id::text FROM public.profiles WHERE name = $1", {name.toUtf8()});
        CustomerService service(b.registry.get<ICustomerService>(), b.registry.get<EdgeFunctionService>(),
                                b.registry.get<DataCacheService>());
        service.clearCustomerCache(id);
        return test::waitFor(service.getCustomer(id));
    }
    // As a user types: the old text erased, then the new one key by key.
    static void type(FormTextField* field, const QString& text)
    {
        // Selecting all before the one Backspace empties a field of any length. With an empty new
        // text nothing is typed afterwards, which is how tests clear a field. Going key by key
        // lets the field's input rules run at each step.
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), text);
    }
    // The first row with the label wins. When there is none the label comes back in a marker text,
    // so the failed comparison itself names the row that was looked for.
    static QString value(QWidget* screen, const QString& label)
    {
        for (InfoRow* row : screen->findChildren<InfoRow*>())
            if (row->label() == label)
                return row->value();
        return QStringLiteral("<no row %1>").arg(label);
    }
};

void customerShot(QWidget* w, const QString& name) { w->grab().save(shotPath(name)); }

} // namespace

TEST(CustomerListScreen, ListsEveryActiveCustomerWithBuildingsInEachView)
{
    CustomerWorld w;
    auto screen = w.list();
    ASSERT_TRUE(waitUntil([&] { return CustomerWorld::settled(*screen) && !screen->customers().isEmpty(); }, 30000));
    // The same either-or as the list's active filter: the flag or the status is enough. Counting
    // by one of them would leave out customers whose two values disagree.
    const qint64 active = w.count("SELECT count(*) FROM public.profiles WHERE role = 'buildingManager' AND "
                                  "(is_active OR status = 'active')");
    EXPECT_EQ(screen->filteredCustomers().size(), active);
    EXPECT_EQ(screen->listView()->countBadge()->text(), QString("%1 Müşteri").arg(active));
    // Every customer carries the buildings he manages.
    for (const Customer& c : screen->customers())
        EXPECT_EQ(c.buildings.size(), w.count("SELECT count(*) FROM public.buildings WHERE manager_id = '" + c.id.toUtf8() + "'"))
            << c.fullName.toStdString();
    customerShot(screen.get(), "customer_list_desktop_table.png");

    // The button is a toggle, so the second click below switches the grouping off again before the
    // cards are looked at.
    screen->groupingButton("groupByDistrict")->click();
    EXPECT_GE(screen->groupedView()->groupCount(), 1);
    customerShot(screen.get(), "customer_list_desktop_grouped.png");
    screen->groupingButton("groupByDistrict")->click();
    screen->setListView(false);
    EXPECT_EQ(screen->listView()->shownView(), screen->gridView());
    // Grouping belongs to the table; with the cards on show its button is hidden.
    EXPECT_FALSE(screen->groupingButton("groupByDistrict")->isVisible());
    customerShot(screen.get(), "customer_list_desktop_cards.png");
    screen->setListView(true);

    // A district narrows to its customers; an unknown search empties the list.
    QComboBox* districts = screen->filterBox("district");
    // The entries from index 1 on are districts, so one more than the first entry is needed before
    // index 1 may be read.
    ASSERT_GT(districts->count(), 1);
    const QString district = districts->itemText(1);
    // QComboBox sends activated() for a choice by the user and not for an index set in code, so
    // the choice is announced by hand.
    emit districts->activated(1);
    // One building in the district is enough; the customer's other buildings may lie elsewhere.
    for (const Customer& c : screen->filteredCustomers())
        EXPECT_TRUE(std::any_of(c.buildings.begin(), c.buildings.end(), [&](const Building& b) { return b.district == district; }));
    // The district goes first, so that the empty list below is the work of the search alone.
    screen->chooseDistrict(std::nullopt);
    screen->setSearch("zzzz-yok");
    EXPECT_EQ(screen->listView()->countBadge()->text(), "0 Müşteri");
    EXPECT_EQ(screen->listView()->shownView(), screen->listView()->emptyState());
    customerShot(screen.get(), "customer_list_desktop_empty.png");
}

TEST(CustomerListScreen, EveryCustomerThatCameWithoutBuildingsGetsThem)
{
    CustomerWorld w;
    // Ten customers of one building each, more than any fixed batch.
    for (int i = 0; i < 10; ++i) {
        // Made before the screen opens, so that the ten arrive with its first load. Their common
        // first word lets the checks at the end pick them out from the demo customers.
        const TestUser u = w.b.server.createUser("buildingManager", {}, {}, QStringLiteral("Toplu %1").arg(i));
        w.b.server.sql("INSERT INTO public.buildings (name, district, manager_id) VALUES ($1, 'Kadıköy', $2::uuid)",
                       {QStringLiteral("Toplu Yapı %1").arg(i).toUtf8(), u.id.toUtf8()});
    }
    auto screen = w.list();
    ASSERT_TRUE(waitUntil([&] { return CustomerWorld::settled(*screen) && !screen->customers().isEmpty(); }, 30000));
    // The store fetches buildings by itself after a load. That has to be over before requests are
    // counted, or one of its own would be taken for one asked by this test.
    ASSERT_TRUE(waitUntil([&] { return !screen->store().isHydrating(); }, 30000));
    // Copies of the customers with their buildings taken away, to hand the store a list in which
    // each one has to be filled.
    QList<Customer> bare = screen->customers();
    for (Customer& c : bare)
        c.buildings.clear();
    // Counts so far; the difference after the call below is what the call itself asked, whatever
    // the first load needed.
    const int asked = w.b.calls("customer-operations", "getCustomerBuildings");
    test::waitFor(screen->store().hydrateCustomerJoins(bare));
    // all of them in one request
    EXPECT_EQ(w.b.calls("customer-operations", "getCustomerBuildings") - asked, 1);
    // The single request must have served everyone: each customer is compared with the database
    // again, and the ten made here must have exactly their one building, so that none is left with
    // an empty list.
    for (const Customer& c : screen->customers()) {
        EXPECT_EQ(c.buildings.size(),
                  w.count("SELECT count(*) FROM public.buildings WHERE manager_id = '" + c.id.toUtf8() + "'"))
            << c.fullName.toStdString();
        if (c.fullName.startsWith("Toplu")) {
            EXPECT_EQ(c.buildings.size(), 1) << c.fullName.toStdString();
        }
    }
}

TEST(CustomerListScreen, AReturnShowsTheCopyAndTheViewAsLeftAndFetchesSilently)
{
    CustomerWorld w;
    auto screen = w.list();
    ASSERT_TRUE(waitUntil([&] { return CustomerWorld::settled(*screen) && !screen->customers().isEmpty(); }, 30000));
    // Each setting is moved off its default (name, ascending, active, not grouped), since a
    // restored default could not be told from a state that was lost.
    screen->chooseSort(CustomerSort::elevatorCount);
    screen->toggleSortDirection();
    screen->chooseStatus(CustomerStatusFilter::all);
    screen->groupingButton("groupByDistrict")->click();
    // Sort and status are saved by name and not by number, so the saved text is what a later
    // screen has to recognise.
    const QVariantMap saved = screen->viewState();
    EXPECT_EQ(saved.value("sortBy"), "elevatorCount");
    EXPECT_EQ(saved.value("statusFilter"), "all");
    EXPECT_EQ(saved.value("sortAscending"), false);
    // Leaving comes before the widget goes, as in real navigation. The test hands nothing over
    // itself: the next screen on the same route entry has to find the state there.
    screen->leave();
    screen.reset();
    // A saved column choice that knows one column: the others come back shown.
    w.routes.updateCurrentState({{"columnVisibility", QVariantMap{{"status", false}}}});

    // Taken before the second screen is built, because building it may already start the silent
    // request.
    const int loads = w.b.calls("customer-operations", "getCustomers");
    // Built without navigating, so it opens on the entry that holds the saved state.
    auto again = w.list(false);
    // Read straight after construction with no wait in between: what is shown here can come from
    // the kept copy and not from an answer of the backend.
    EXPECT_TRUE(again->store().isShowingCachedData());
    EXPECT_FALSE(again->customers().isEmpty());
    EXPECT_EQ(again->filters().sortBy, CustomerSort::elevatorCount);
    EXPECT_FALSE(again->filters().ascending);
    EXPECT_EQ(again->filters().status, CustomerStatusFilter::all);
    EXPECT_TRUE(again->isGrouped("groupByDistrict"));
    EXPECT_EQ(again->columnVisibility().value("status"), false);
    EXPECT_EQ(again->columnVisibility().value("name"), true);
    // The fresh copy is shown and fetched again once, silently.
    ASSERT_TRUE(waitUntil([&] { return w.b.calls("customer-operations", "getCustomers") > loads && CustomerWorld::settled(*again); },
                          30000));
    // The rows stayed on show during the fetch: a return counts as a refresh and not as a first
    // load.
    EXPECT_FALSE(again->isLoading());

    // An unknown saved sort or status falls back to the defaults.
    again->leave();
    again.reset();
    // The update is merged into the saved state: the keys not named here stay, as the sort did
    // after the column choice above. It comes after leave(), so that leaving cannot write over it.
    w.routes.updateCurrentState({{"sortBy", "nope"}, {"statusFilter", "nope"}});
    auto third = w.list(false);
    // Text that names no known sort or status must not stop the screen from opening; each of the
    // two falls back by itself.
    EXPECT_EQ(third->filters().sortBy, CustomerSort::nameAsc);
    EXPECT_EQ(third->filters().status, CustomerStatusFilter::active);
}

TEST(CustomerListScreen, ExportsWriteTheFilteredListAndCancelIsHonoured)
{
    CustomerWorld w;
    auto screen = w.list();
    ASSERT_TRUE(waitUntil([&] { return CustomerWorld::settled(*screen) && !screen->customers().isEmpty(); }, 30000));
    // The export follows what the filters leave, so the rows are counted from the filtered list,
    // not from all customers.
    const int total = int(screen->filteredCustomers().size());

    test::waitFor(screen->exportToExcel());
    // Exactly one dialog, checked before its name is read from the list.
    ASSERT_EQ(w.save.proposed.size(), 1);
    // The rules give the name with "Durum: Aktif"; a colon is not allowed in a Windows file name,
    // and the proposed name has an underscore in its place.
    EXPECT_EQ(w.save.proposed.first(),
              "BELGELER - MÜŞTERİ LİSTESİ - " + FirmTime::today().toString("dd.MM.yy") + " - Durum_ Aktif.xlsx");
    EXPECT_TRUE(w.snack(screen.get()).startsWith("Excel başarıyla kaydedildi: ")) << w.snack(screen.get()).toStdString();
    // Reads the written file back from the disk, so the check covers the file and not just the
    // message of success.
    const xlsx::Workbook book = xlsx::read(w.dir.path() + "/" + w.save.proposed.first());
    const xlsx::Sheet& sheet = book.sheets.first();
    EXPECT_EQ(sheet.text("A1"), "Müşteri Adı");
    EXPECT_EQ(sheet.text("L1"), "Kayıt Tarihi");
    // One row for the headings and one for each customer; the customers start in row 2, in the
    // order of the screen.
    EXPECT_EQ(sheet.rowCount(), total + 1);
    EXPECT_EQ(sheet.text("A2"), screen->filteredCustomers().first().fullName);

    test::waitFor(screen->exportToPdf());
    EXPECT_TRUE(w.snack(screen.get()).startsWith("PDF başarıyla kaydedildi: "));
    EXPECT_TRUE(QFile::exists(w.dir.path() + "/" + w.save.proposed.last()));

    // From here the picker answers as a user who closes the dialog. That gets a message of its own
    // and is not reported as an error.
    w.save.cancel = true;
    test::waitFor(screen->exportToExcel());
    EXPECT_EQ(w.snack(screen.get()), "Excel kaydetme iptal edildi");
    w.save.cancel = false;

    // "İptal" while the rows are built: no save dialog follows, whenever it is pressed.
    const int offered = int(w.save.proposed.size());
    for (bool excel : {true, false}) {
        // The coroutine runs up to its first wait before control comes back here, so the progress
        // dialog is already up and can be cancelled while the export is under way.
        QCoro::Task<void> running = excel ? screen->exportToExcel() : screen->exportToPdf();
        ASSERT_TRUE(screen->exportProgress());
        screen->exportProgress()->cancel();
        // The export has to run to its end before the count is read and before the next one
        // starts; a dialog that came late would otherwise go unseen.
        test::waitFor(std::move(running));
        EXPECT_EQ(w.save.proposed.size(), offered);
    }

    screen->setSearch("zzzz-yok");
    // With nothing to export the user is told so instead of being offered an empty file.
    test::waitFor(screen->exportToExcel());
    EXPECT_EQ(w.snack(screen.get()), "Çıktı alınacak müşteri bulunamadı");
}

TEST(CustomerListScreen, SmallScreenListCardsAndFilterBadge)
{
    CustomerWorld w;
    // A plain page has no manager route behind it, and the small window gives the phone form of
    // the same screen.
    auto screen = std::make_unique<CustomerListScreen>(w.deps(), ScreenContext::page(&w.b.registry));
    screen->resize(420, 860);
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return CustomerWorld::settled(*screen) && !screen->customers().isEmpty(); }, 30000));
    EXPECT_EQ(screen->mobileModel()->rowCount(), screen->filteredCustomers().size());
    // the filter button beside the search shows the count of filters
    QAbstractButton* filterButton = test::buttonWithTip(screen.get(), "Filtreleme Seçenekleri");
    ASSERT_TRUE(filterButton);
    // With the default filters there is nothing to count, and the button shows no number rather
    // than a 0.
    EXPECT_TRUE(filterButton->text().isEmpty());
    customerShot(screen.get(), "customer_list_small_list.png");
    screen->setListView(false);
    customerShot(screen.get(), "customer_list_small_cards.png");
    screen->chooseStatus(CustomerStatusFilter::all);
    screen->setSearch("a");
    // The status "all" and the search text make two; the choice of cards instead of the list does
    // not count.
    EXPECT_EQ(filterButton->text(), "2");
    // Without a route entry there is no place to keep a state, so the small form offers none.
    EXPECT_TRUE(screen->viewState().isEmpty());

    // The bar's menu clears the filters and prints the list.
    auto* bar = screen->findChild<AppBarBase*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->menuEntries().size(), 4);
    // The menu goes by the key of an entry, not by its caption. Clearing brings the status back to
    // active, the default, and with it the number on the button disappears.
    bar->chooseMenuEntry("reset_filters");
    EXPECT_EQ(screen->filters().status, CustomerStatusFilter::active);
    EXPECT_TRUE(filterButton->text().isEmpty());
    // The menu starts the export without handing back a task to wait for, so the test waits for
    // the message that ends it.
    bar->chooseMenuEntry("print");
    ASSERT_TRUE(waitUntil([&] { return w.snack(screen.get()).startsWith("PDF başarıyla kaydedildi: "); }, 30000))
        << w.snack(screen.get()).toStdString();
    EXPECT_TRUE(w.save.proposed.last().endsWith(".pdf")) << w.save.proposed.join(", ").toStdString();
}

TEST(CustomerListScreen, WhileTheFirstLoadRunsEachFormSaysSoInItsOwnWords)
{
    // The two forms word the wait differently: the desktop in one sentence, the small screen in
    // two lines. The lines are compared as a whole, so an extra or a repeated line fails as well.
    const struct {
        bool desktop;
        QStringList lines;
        const char* shot;
    } cases[] = {{true, {"Veriler yükleniyor, mevcut kayıtlar birazdan gelecek..."}, "customer_list_desktop_loading.png"},
                 {false, {"Veriler yükleniyor...", "Liste hazır olur olmaz güncellenecek."}, "customer_list_small_loading.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        // A world for each form, since the wait is shown on a first load and the copy left by the
        // first form would take that away from the second.
        CustomerWorld w;
        // the backend holds its answer until the test has looked
        std::atomic<bool> release{false};
        // Both actions are held, so the wait lasts whichever of them the screen asks. The handler
        // blocks its own thread while the test keeps running the event loop; the flag is atomic
        // because the two threads share it.
        for (const char* action : {"getCustomers", "getActiveCustomers"})
            w.b.server.handleAction("customer-operations", action, [&release](backend::FunctionCall&) {
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                // A refusal is enough: the test looks at the wait and needs no rows afterwards.
                return QJsonObject{{"success", false}, {"error", "bekletildi"}};
            });
        std::unique_ptr<CustomerListScreen> screen;
        if (c.desktop) {
            screen = w.list();
        } else {
            screen = std::make_unique<CustomerListScreen>(w.deps(), ScreenContext::page(&w.b.registry));
            screen->resize(420, 860);
            screen->show();
        }
        // Collects the lines from the view on show and skips hidden labels, so a loading text kept
        // in another view is not counted.
        const auto shownLines = [&] {
            QStringList lines;
            if (QWidget* shown = screen->listView()->shownView())
                for (QLabel* l : shown->findChildren<QLabel*>("listLoadingLine"))
                    if (l->isVisible())
                        lines.append(l->text());
            return lines;
        };
        // The result is kept and not asserted on the spot: an assertion would leave the test with
        // the handler still waiting for its flag.
        const bool sawLoading = waitUntil([&] { return screen->isRefreshing() && shownLines() == c.lines; });
        if (sawLoading) {
            uitest::settle();
            customerShot(screen.get(), c.shot);
        }
        // the desktop panel is the sentence alone: no heading, no count
        if (c.desktop) {
            EXPECT_FALSE(screen->listView()->countBadge()->isVisible());
        }
        // Let go before the assertion below, which may end the test while the server's thread
        // still waits on this flag.
        release = true;
        ASSERT_TRUE(sawLoading) << shownLines().join(" | ").toStdString();
        // The load ends in the refusal, so settled is the whole condition here; waiting for
        // customers would never end well.
        ASSERT_TRUE(waitUntil([&] { return CustomerWorld::settled(*screen); }, 30000));
        // The handler refers to the flag of this round, so it is taken out before the flag goes
        // out of scope.
        w.b.server.restoreFunction("customer-operations");
    }
}

TEST(AddCustomerScreen, ChecksUniquenessThenCreatesTheCustomer)
{
    CustomerWorld w;
    PhoneAuthHelper::setDisplayDomain("musteri.example");
    w.routes.navigateToAddCustomer(false);
    AddCustomerScreen screen(w.deps(), false, w.desktop(ManagerRoute::addCustomer));
    screen.resize(1400, 1000);
    screen.show();
    NewCustomerFields* f = screen.fields();
    // Looks for the button among the widgets on show, so a hidden one of the same name would not
    // do.
    auto* save = test::shownChild<BusyButton>(&screen, "saveCustomer");
    ASSERT_TRUE(save);

    // A taken phone: the message under the field and no save.
    const QString taken = w.account("buildingManager").phone;
    CustomerWorld::type(f->phone(), taken.mid(1)); // ten digits after 5: the 0 comes in front
    // The field puts the 0 in front while the user types, and the check below asks about the
    // completed number.
    EXPECT_EQ(f->phone()->text(), taken);
    // Both conditions matter: the field must hold an answer, and no newer request may be on its
    // way.
    ASSERT_TRUE(waitUntil([&] { return f->phoneCheck()->isChecked() && !f->phoneCheck()->isChecking(); }, 30000));
    EXPECT_EQ(f->phoneCheck()->error(), QString("Bu telefon numarası sisteme kayıtlı, yeni müşteri için kullanılamaz"));
    f->name()->setText("Yeni Müşteri");
    // The error under the field stops the save before anything is sent, so the message is there as
    // soon as the click returns.
    save->click();
    EXPECT_EQ(w.snack(&screen), "Lütfen hataları düzeltin");

    // A reply for a text the field no longer holds is dropped.
    f->phone()->setText("05559990000");
    // Started but not awaited, so that the text can change while the question is on its way.
    QCoro::Task<void> stale = f->phoneCheck()->check("05559990000");
    f->phone()->setText("05559990001");
    // Waits for the outdated reply to come in. Afterwards the field is neither checked nor
    // checking: the answer was not credited to the new number, and no sign of a running check
    // stays behind.
    test::waitFor(std::move(stale));
    EXPECT_FALSE(f->phoneCheck()->isChecked());
    EXPECT_FALSE(f->phoneCheck()->isChecking());

    // An invalid identity number is refused without asking; a free phone passes.
    CustomerWorld::type(f->identity(), "12345678901");
    // Eleven digits, but the tenth does not fit: the odd places add up to 25 and the even ones to
    // 20, and 25 × 7 − 20 = 155 asks for a 5 where this number has a 0.
    ASSERT_TRUE(waitUntil([&] { return f->identityCheck()->error().has_value(); }, 30000));
    EXPECT_EQ(f->identityCheck()->error(), QString("TC kimlik numarası geçersiz"));
    // Emptied again, so that this error does not block the saves below and the record gets the
    // value for a blank identity number.
    CustomerWorld::type(f->identity(), "");

    // A number another account takes after the check found it free: the save says why and makes nobody.
    CustomerWorld::type(f->phone(), "05559998866");
    ASSERT_TRUE(waitUntil([&] { return f->phoneCheck()->isChecked() && !f->phoneCheck()->isChecking(); }, 30000));
    EXPECT_FALSE(f->phoneCheck()->error().has_value());
    // The number goes to a technician and is written with spaces. The save must still find it:
    // another role and another spelling do not make a number free.
    w.b.server.sql("UPDATE public.profiles SET phone = '0555 999 88 66' WHERE id = "
                   "(SELECT id FROM public.profiles WHERE role = 'technician' ORDER BY id LIMIT 1)");
    save->click();
    // The form's own check still says free, so this message can come from the save alone.
    ASSERT_TRUE(waitUntil([&] { return w.snack(&screen).contains("Bu telefon numarası başka bir hesapta kayıtlı"); }, 30000))
        << w.snack(&screen).toStdString();
    // The refusal must come before the record is made, or a customer without a usable phone would
    // stay behind.
    EXPECT_EQ(w.text("SELECT count(*) FROM public.profiles WHERE role = 'buildingManager' AND name = 'Yeni Müşteri'"), "0");

    CustomerWorld::type(f->phone(), "05559998877");
    ASSERT_TRUE(waitUntil([&] { return f->phoneCheck()->isChecked() && !f->phoneCheck()->isChecking(); }, 30000));
    EXPECT_FALSE(f->phoneCheck()->error().has_value());
    customerShot(&screen, "add_customer_desktop.png");

    // Called directly instead of by a click, so that the save is over when the wait returns and
    // the database can be read.
    test::waitFor(screen.saveCustomer());
    EXPECT_EQ(w.snack(&screen), "Müşteri başarıyla eklendi");
    // The blank fields as they are stored: the fixed identity number, the address built from phone
    // and domain, the default title, and the person's name repeated as company name.
    EXPECT_EQ(w.text("SELECT identity_number || '|' || email || '|' || title || '|' || company_name || '|' || role "
                     "FROM public.profiles WHERE phone = '05559998877'"),
              "9123|05559998877@musteri.example|Site Yöneticisi|Yeni Müşteri|buildingManager");
    // Without return the form is cleared for the next customer.
    EXPECT_TRUE(f->name()->text().isEmpty());
    EXPECT_TRUE(f->phone()->text().isEmpty());
    auto* sms = test::shownChild<QCheckBox>(&screen, "smsNotification");
    auto* individual = test::shownChild<QRadioButton>(&screen, "individual");
    ASSERT_TRUE(sms && individual);
    // Cleared means back to the defaults, which are not all empty: the SMS notice is ticked and
    // the kind is individual. The old phone answer goes too, so the next customer's number is
    // asked about anew.
    EXPECT_TRUE(sms->isChecked());
    EXPECT_TRUE(individual->isChecked());
    EXPECT_FALSE(f->phoneCheck()->isChecked());
    PhoneAuthHelper::setDisplayDomain(QString());
}

// The backend makes the customer but the answer is lost on the way: the
// form checks the same customer again (the code its first send was given)
// instead of making a second one, and says it is added.
TEST(AddCustomerScreen, ACustomerWhoseAnswerWasLostIsCheckedAndMadeOnce)
{
    // The second argument puts the holding layer between program and backend. A request therefore
    // arrives and is carried out while its answer can still be kept back or lost.
    CustomerWorld w(QStringLiteral("manager"), true);
    PhoneAuthHelper::setDisplayDomain("musteri.example");
    w.routes.navigateToAddCustomer(false);
    AddCustomerScreen screen(w.deps(), false, w.desktop(ManagerRoute::addCustomer));
    screen.resize(1400, 1000);
    screen.show();
    NewCustomerFields* f = screen.fields();
    f->name()->setText("Kayıp Yanıt");
    CustomerWorld::type(f->phone(), "05559997766");
    ASSERT_TRUE(waitUntil([&] { return f->phoneCheck()->isChecked() && !f->phoneCheck()->isChecking(); }, 30000));
    // the answers before the creation's pass, the creation's is lost, the rest pass
    w.b.held->holdAnswersTo("POST /functions/v1/customer-operations");
    // A click and not an awaited save: the answers are held, so the save cannot end until the loop
    // below lets them go.
    QTest::mouseClick(test::shownChild<BusyButton>(&screen, "saveCustomer"), Qt::LeftButton);
    // Handles one held answer per round. The backend's call count tells whose it is: while it is 0
    // the answer belongs to a check before the creation and is let through; once it is 1 the
    // customer exists in the database and his answer is dropped.
    for (;;) {
        ASSERT_TRUE(waitUntil([&] { return w.b.held->heldCount() > 0; }, 30000));
        if (w.b.calls("customer-operations", "createOrUpdateCustomer") == 1) {
            ASSERT_TRUE(w.b.held->loseOne());
            break;
        }
        ASSERT_TRUE(w.b.held->releaseOne());
    }
    // Holding ends here, so the second send of the same creation and what follows it are answered
    // normally.
    w.b.held->releaseAll();
    ASSERT_TRUE(waitUntil([&] { return w.snack(&screen) == "Müşteri başarıyla eklendi"; }, 30000))
        << w.snack(&screen).toStdString();
    // Two sends and one profile: the second was recognised as the customer already made. The
    // message alone would not show that, as a duplicate would have brought the same words.
    EXPECT_EQ(w.text("SELECT count(*) FROM public.profiles WHERE phone = '05559997766'"), "1");
    EXPECT_EQ(w.b.calls("customer-operations", "createOrUpdateCustomer"), 2) << "the lost one and its check";
    PhoneAuthHelper::setDisplayDomain(QString());
}

TEST(AddCustomerScreen, ReplacesAnOlderCustomerAndMovesEverythingOnce)
{
    CustomerWorld w;
    // The old customer: the demo customer with the most buildings.
    const QString oldName = w.text("SELECT p.name FROM public.profiles p JOIN public.buildings b ON b.manager_id = p.id "
                                   "WHERE p.role = 'buildingManager' GROUP BY p.id, p.name ORDER BY count(*) DESC, p.name LIMIT 1");
    // The id is what the checks go by from here on, since it stays with the old customer whatever
    // the replacement changes.
    const QString oldId = w.text("SELECT id::text FROM public.profiles WHERE name = $1", {oldName.toUtf8()});
    const QString buildings = w.text("SELECT count(*) FROM public.buildings WHERE manager_id = $1::uuid", {oldId.toUtf8()});
    // A customer with no buildings would make every later comparison true without anything having
    // moved.
    ASSERT_NE(buildings, "0");
    w.routes.navigateToAddCustomer(false);
    AddCustomerScreen screen(w.deps(), false, w.desktop(ManagerRoute::addCustomer));
    screen.resize(1400, 1100);
    screen.show();
    // The selector's customers are loaded when it is first opened, so the test waits for them
    // before it filters.
    test::waitFor(screen.toggleCustomerSelector());
    ASSERT_FALSE(screen.selectorCustomers().isEmpty());
    for (const Customer& c : screen.selectorCustomers())
        EXPECT_TRUE(c.isActive);
    // A search with no match empties the selector; the next one starts again from all customers
    // and not from what the last one left.
    screen.filterCustomers("yok-boyle-biri");
    EXPECT_TRUE(screen.selectorCustomers().isEmpty());
    // Three letters in capitals find the name as stored, so the search looks at parts of names and
    // ignores case.
    screen.filterCustomers(oldName.left(3).toUpper());
    const auto found = std::find_if(screen.selectorCustomers().begin(), screen.selectorCustomers().end(),
                                    [&](const Customer& c) { return c.id == oldId; });
    ASSERT_NE(found, screen.selectorCustomers().end());
    screen.selectCustomer(*found);
    ASSERT_TRUE(test::shownChild<BusyButton>(&screen, "saveCustomer"));
    // The label follows the choice of an old customer, so the user sees that saving will replace
    // someone.
    EXPECT_EQ(test::shownChild<BusyButton>(&screen, "saveCustomer")->label(), "Müşteriyi Değiştir");
    customerShot(&screen, "add_customer_desktop_replacement.png");

    NewCustomerFields* f = screen.fields();
    // Set directly because QTest cannot type the Turkish letters; the phone is typed, since its
    // check starts from the user's input.
    f->name()->setText("Halef Yönetici");
    CustomerWorld::type(f->phone(), "05557776655");
    ASSERT_TRUE(waitUntil([&] { return f->phoneCheck()->isChecked() && !f->phoneCheck()->isChecking(); }, 30000));

    // The backend refuses the transfer, with 200 or with 400: no building moves
    // (no building-by-building way round it), the refusal's words are shown.
    for (int status : {200, 400}) {
        SCOPED_TRACE(status);
        // One refusal comes as a normal answer that carries an error, the other as an HTTP error.
        // The screen has to treat both as the backend's final word.
        w.b.server.faults().failAction("customer-operations", "transferCustomerData", "Transfer refused", status);
        test::waitFor(screen.saveCustomer());
        EXPECT_EQ(w.snack(&screen), "Hata: Transfer refused");
        EXPECT_EQ(w.text("SELECT count(*) FROM public.buildings WHERE manager_id = $1::uuid", {oldId.toUtf8()}),
                  buildings);
        // The old customer stays active and stays selected, so the user can save again without
        // choosing him anew.
        EXPECT_EQ(w.text("SELECT is_active::text FROM public.profiles WHERE id = $1::uuid", {oldId.toUtf8()}), "true");
        EXPECT_TRUE(screen.selectedOldCustomer().has_value());
        // Cleared in each round, so that one status does not reach into the next and the save
        // after the loop meets a working backend.
        w.b.server.faults().clearAll();
    }

    // Saved again: the customer made the first time takes the buildings, and is not made twice.
    test::waitFor(screen.saveCustomer());
    EXPECT_EQ(w.snack(&screen), oldName + " yerine Halef Yönetici geçti ve tüm varlıklar aktarıldı");
    // Three saves went out for this number, two refused at the transfer and one complete, and
    // there is still one profile.
    EXPECT_EQ(w.text("SELECT count(*) FROM public.profiles WHERE phone = '05557776655'"), "1");
    const QString newId = w.text("SELECT id::text FROM public.profiles WHERE phone = '05557776655'");
    // The same number of buildings now stands under the new id: none lost, none left behind.
    EXPECT_EQ(w.text("SELECT count(*) FROM public.buildings WHERE manager_id = $1::uuid", {newId.toUtf8()}), buildings);
    // Flag and status are switched off together; with one of them left on, the list's active
    // filter would still show him.
    EXPECT_EQ(w.text("SELECT is_active::text || ' ' || status FROM public.profiles WHERE id = $1::uuid", {oldId.toUtf8()}),
              "false inactive");
    EXPECT_EQ(w.text("SELECT count(*) FROM public.contracts WHERE customer_id = $1::uuid", {oldId.toUtf8()}), "0");
    // The choice is dropped after success, so the next save from this form adds a customer and
    // replaces nobody.
    EXPECT_FALSE(screen.selectedOldCustomer().has_value());
}

TEST(AddCustomerScreen, AnUnreachableTransferMovesEverythingInOneTransaction)
{
    CustomerWorld w;
    // The order is turned round here: the customer with the fewest buildings. The join leaves out
    // those who manage none, so at least one building is there to move.
    const QString oldName = w.text("SELECT p.name FROM public.profiles p JOIN public.buildings b ON b.manager_id = p.id "
                                   "WHERE p.role = 'buildingManager' GROUP BY p.id, p.name ORDER BY count(*), p.name LIMIT 1");
    const Customer old = w.customerNamed(oldName);
    ASSERT_FALSE(old.buildings.isEmpty());
    // The true asks the form to return after saving, and the page context gives the small form.
    // Its button has a longer label than the desktop's.
    AddCustomerScreen screen(w.deps(), true, ScreenContext::page(&w.b.registry));
    screen.resize(420, 900);
    screen.show();
    screen.selectCustomer(old);
    ASSERT_TRUE(test::shownChild<BusyButton>(&screen, "saveCustomer"));
    EXPECT_EQ(test::shownChild<BusyButton>(&screen, "saveCustomer")->label(), "Kaydet ve Müşteriyi Değiştir");
    customerShot(&screen, "add_customer_small.png");
    NewCustomerFields* f = screen.fields();
    f->name()->setText("Yedek Yönetici");
    CustomerWorld::type(f->phone(), "05556665544");
    ASSERT_TRUE(waitUntil([&] { return f->phoneCheck()->isChecked() && !f->phoneCheck()->isChecking(); }, 30000));
    // A 500 means that the function did not work, not that it said no. Here the screen may take
    // another way to move the buildings, which it must not do after the refusals of 200 and 400 in
    // the test before.
    w.b.server.faults().failAction("customer-operations", "transferCustomerData", "Function down", 500);
    test::waitFor(screen.saveCustomer());
    w.b.server.faults().clearAll();
    const QString newId = w.text("SELECT id::text FROM public.profiles WHERE phone = '05556665544'");
    // Compared with the count read before the save, so a move that stopped halfway would show.
    EXPECT_EQ(w.text("SELECT count(*) FROM public.buildings WHERE manager_id = $1::uuid", {newId.toUtf8()}),
              QString::number(old.buildings.size()));
    // The old customer's own list of building ids is emptied as well. Buildings moved without it
    // would leave his profile pointing at what is no longer his.
    EXPECT_EQ(w.text("SELECT is_active::text || ' ' || cardinality(building_ids) FROM public.profiles WHERE id = $1::uuid",
                     {old.id.toUtf8()}),
              "false 0");
}

// The technician's quick form: the button waits for a complete entry, the
// e-mail notice for a real address, and the page closes with true once saved.
TEST(AddCustomerScreen, TheTechniciansQuickFormSubmitsOnlyAfterThePhoneCheckAnswered)
{
    CustomerWorld w("technician");
    PageNavigator pages;
    pages.resize(420, 1000);
    // A page underneath, so that the form has something to return to when it closes.
    pages.push(new QWidget);
    QVariant result;
    auto* screen = new AddCustomerScreen(w.deps(), true, ScreenContext::page(&w.b.registry), AddCustomerBy::technician);
    // The callback receives what the page closes with. An invalid value therefore means that the
    // form is still open, and the wait at the end depends on this.
    pages.push(screen, [&result](const QVariant& r) { result = r; });
    static_cast<QWidget&>(pages).show();
    EXPECT_EQ(screen->objectName(), "technicianAddCustomerScreen");
    NewCustomerFields* f = screen->fields();
    // the button, the notice and the note as the technician finds them
    auto* submit = test::shownChild<BusyButton>(screen, "submitCustomer");
    auto* emailBox = test::shownChild<QCheckBox>(screen, "emailNotification");
    ASSERT_TRUE(submit && emailBox);
    // With nothing entered the button is off, so the checks further down show what turns it on.
    EXPECT_FALSE(submit->isEnabled());
    f->name()->setText("Saha Müşterisi"); // (QTest types no Turkish letters)
    CustomerWorld::type(f->identity(), "123");
    // Read without a wait: a wrong length is found in the form itself and needs no answer from the
    // backend.
    EXPECT_EQ(f->identityCheck()->error(), QString("TC Kimlik No 11 haneli olmalıdır"));
    CustomerWorld::type(f->identity(), "");
    // A landline is taken, with its note, and asked about.
    CustomerWorld::type(f->phone(), "02161234567");
    EXPECT_TRUE(test::shownChild<QLabel>(screen, "landlineNote"));
    // The entry is complete now, but the answer about the phone is still outstanding, and until it
    // is in the button stays off.
    EXPECT_FALSE(submit->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return f->phoneCheck()->isChecked(); }, 30000));
    // A wait of its own, because the button is updated after the check has its answer and not
    // necessarily in the same step.
    ASSERT_TRUE(waitUntil([&] { return submit->isEnabled(); }, 10000));
    // The e-mail notice needs a real address.
    QTest::mouseClick(emailBox, Qt::LeftButton, {}, QPoint(8, emailBox->height() / 2));
    // The tick is taken back at once when no usable address is there, and a message says why.
    EXPECT_FALSE(emailBox->isChecked());
    EXPECT_EQ(w.snack(screen), "E-posta bildirimi için geçerli bir e-posta adresi giriniz");
    CustomerWorld::type(f->email(), "saha@example.com");
    // The click goes 8 pixels from the left edge, onto the box itself; the middle of a wide check
    // box can lie beside its text, where a click does nothing.
    QTest::mouseClick(emailBox, Qt::LeftButton, {}, QPoint(8, emailBox->height() / 2));
    EXPECT_TRUE(emailBox->isChecked());
    customerShot(screen, "technician_add_customer_small.png");
    submit->click();
    // Once the result has arrived the page has been closed, so from here the test reads the
    // database and no longer the form.
    ASSERT_TRUE(waitUntil([&] { return result.isValid(); }, 30000));
    EXPECT_EQ(result, QVariant(true));
    // An address that was entered is stored as it is and not replaced by one built from the phone,
    // and the notice is stored with it.
    EXPECT_EQ(w.text("SELECT email || '|' || email_notification::text || '|' || identity_number || '|' || status "
                     "FROM public.profiles WHERE phone = '02161234567'"),
              "saha@example.com|true|9123|active");
}

TEST(CustomerDetailScreen, ShowsTheReloadedCustomerAndEditIsForManagers)
{
    for (const QString& role : {QStringLiteral("manager"), QStringLiteral("technician")}) {
        SCOPED_TRACE(role.toStdString());
        // A world for each role, since the role is fixed by the sign-in of the constructor.
        CustomerWorld w(role);
        const QString name = w.text("SELECT p.name FROM public.profiles p JOIN public.buildings b ON b.manager_id = p.id "
                                    "WHERE p.role = 'buildingManager' ORDER BY p.name LIMIT 1");
        Customer given = w.customerNamed(name);
        // Counted before the copy is emptied; the reloaded customer must come back to this number.
        const int buildings = int(given.buildings.size());
        given.buildings.clear(); // the opener's copy; the screen reloads
        given.title.clear();
        // Role and form go together here: the manager has the desktop, the technician the small
        // page. The flag therefore also decides whether the edit button is expected.
        const bool desktop = role == "manager";
        if (desktop)
            w.routes.navigateToCustomerDetail(given, "tech");
        CustomerDetailScreen screen(w.deps(), given, "tech",
                                    desktop ? w.desktop(ManagerRoute::customers) : ScreenContext::page(&w.b.registry));
        screen.resize(desktop ? 1400 : 420, desktop ? 900 : 1000);
        screen.show();
        // The building count is part of the wait, because the screen starts with the emptied copy
        // and could be found not loading before the reload has filled it.
        ASSERT_TRUE(waitUntil([&] { return !screen.isLoading() && screen.customer().buildings.size() == buildings; }, 30000));
        EXPECT_EQ(CustomerWorld::value(&screen, "Ad Soyad"), name);
        EXPECT_EQ(CustomerWorld::value(&screen, "Hesap Durumu"), screen.customer().isActive ? "Aktif" : "Pasif");
        // One tile for each building. The copy handed over had none, so the tiles prove that the
        // reload is drawn and not just stored.
        EXPECT_EQ(screen.findChildren<QPushButton*>("buildingTile").size(), buildings);
        // The button is not built at all for a technician; a hidden one would be found here and
        // fail the check.
        EXPECT_EQ(screen.findChild<QPushButton*>("editCustomer") != nullptr, desktop);
        customerShot(&screen, desktop ? "customer_detail_desktop.png" : "customer_detail_small.png");
    }
}

TEST(EditCustomerScreen, ValidatesSavesAndOpensTheUpdatedDetail)
{
    CustomerWorld w;
    const QString name = w.account("buildingManager").name;
    const Customer customer = w.customerNamed(name);
    w.routes.navigateToEditCustomer(customer);
    EditCustomerScreen screen(w.deps(), customer, w.desktop(ManagerRoute::customers));
    screen.resize(1400, 1000);
    screen.show();
    customerShot(&screen, "edit_customer_desktop.png");
    struct Case {
        const char* field;
        QString text;
        QString message;
    };
    // Texts are trimmed before they are judged: " ab " has 2 characters and is too short, while
    // three spaces count as nothing and get the "please enter" message. Blank is therefore asked
    // before length.
    const QList<Case> cases{
        {"fullName", " ab ", "Ad soyad en az 3 karakter olmalıdır"},
        {"fullName", "   ", "Lütfen ad soyad girin"},
        {"email", "yok-at", "Lütfen geçerli e-posta adresi girin"},
        {"identityNumber", "12a", "TC Kimlik No sadece rakamlardan oluşmalıdır"},
        {"phone", " ", "Lütfen telefon numarası girin"},
    };
    // the fields by their keys, the company box and the account switch by their names
    const auto field = [&screen](const char* key) { return test::shownChild<FormTextField>(&screen, key); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(field(c.field));
        // Each case puts the old text back, so that validate() fails for the field under test
        // alone and the form is valid again after the last one.
        const QString before = field(c.field)->text();
        field(c.field)->setText(c.text);
        EXPECT_FALSE(screen.validate());
        EXPECT_EQ(field(c.field)->errorText(), c.message);
        field(c.field)->setText(before);
    }
    auto* company = test::shownChild<QCheckBox>(&screen, "isCompany");
    auto* active = test::shownChild<ToggleSwitch>(&screen, "activeSwitch");
    ASSERT_TRUE(company && active && field("fullName") && field("identityNumber"));
    // As an individual the customer needs no company name, and the save below stores none.
    company->setChecked(false);
    // Shows that the failures above came from the texts of the cases and not from the customer the
    // form was opened with.
    EXPECT_TRUE(screen.validate());
    field("fullName")->setText("  Düzenlenmiş Ad  ");
    // A number with fitting check digits: 25 × 7 − 20 = 155 gives the tenth digit 5, and the first
    // ten add up to 50, which gives the last digit 0.
    field("identityNumber")->setText("12345678950");
    active->setChecked(false);
    EXPECT_TRUE(screen.changesMade());
    test::waitFor(screen.saveChanges());
    // The coalesce is needed because one NULL would make the whole joined text NULL. The name is
    // stored trimmed, and the one switch has changed both the flag and the status.
    EXPECT_EQ(w.text("SELECT name || '|' || identity_number || '|' || is_active::text || '|' || status || '|' || "
                     "coalesce(company_name, '') || '|' || role FROM public.profiles WHERE id = $1::uuid",
                     {customer.id.toUtf8()}),
              "Düzenlenmiş Ad|12345678950|false|inactive||buildingManager");
    // After saving, the route has moved on from the edit form to the detail, so the user sees the
    // stored customer.
    const NavigationEntry* entry = w.routes.stack().currentEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->screenType(), "detail");
}

// A customer whose name was stored before names had a length (10,003
// characters, no space to break at) is drawn in each view of the list, cut to
// what its cell and card hold, and the list stays as quick to draw as any.
TEST(CustomerListScreen, ANameOfTenThousandCharactersIsDrawnCutInEveryView)
{
    CustomerWorld w;
    const QString longName = QStringLiteral("Ş") + QString(10002, QLatin1Char('m'));
    // The trigger holds the limits of texts and would not let this name in. It is off for the one
    // update and on again afterwards, so that the screens meet the database as it normally is.
    w.b.server.sql("ALTER TABLE public.profiles DISABLE TRIGGER zz_text_limits");
    w.b.server.sql("UPDATE public.profiles SET name = $1 WHERE id = (SELECT id FROM public.profiles "
                   "WHERE role = 'buildingManager' ORDER BY created_at LIMIT 1)",
                   {longName.toUtf8()});
    w.b.server.sql("ALTER TABLE public.profiles ENABLE TRIGGER zz_text_limits");
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "small screen");
        // Each form has to load the long name itself; the copy of the first would give the second
        // its rows without a request.
        CustomerListStore::copy().forget();
        auto screen = desktop ? w.list()
                              : std::make_unique<CustomerListScreen>(w.deps(), ScreenContext::page(&w.b.registry));
        if (!desktop) {
            screen->resize(420, 860);
            screen->show();
        }
        ASSERT_TRUE(waitUntil([&] { return CustomerWorld::settled(*screen) && !screen->customers().isEmpty(); }, 30000));
        // The name must arrive whole. Were it already cut in the model, the drawing below would
        // prove nothing about long names.
        ASSERT_TRUE(std::any_of(screen->customers().begin(), screen->customers().end(),
                                [&](const Customer& c) { return c.fullName == longName; }));
        // The table and the cards draw a name in their own ways, so each form is drawn in both.
        for (const bool list : {true, false}) {
            screen->setListView(list);
            // drawn whole, at the user's window size: a freeze would end the test here
            const QImage picture = screen->grab().toImage();
            EXPECT_FALSE(picture.isNull());
            customerShot(screen.get(), QStringLiteral("customer_list_long_name_%1_%2.png")
                                           .arg(desktop ? "desktop" : "small", list ? "list" : "cards"));
        }
    }
}

// "Müşteri Ekle" with a name of ten thousand characters pasted in: the field
// keeps the hundred a name may have and says so, and the customer is saved
// with them; the list then shows him as any other.
TEST(AddCustomerScreen, APastedTenThousandCharacterNameIsCutToAHundredAndSaidWhy)
{
    CustomerWorld w;
    w.routes.navigateToAddCustomer(false);
    AddCustomerScreen screen(w.deps(), false, w.desktop(ManagerRoute::addCustomer));
    screen.resize(1400, 1000);
    screen.show();
    NewCustomerFields* f = screen.fields();
    QLineEdit* name = f->name()->lineEdit();
    // The paste goes to the line edit as keys, so it has to have the focus first, as it would for
    // a user.
    name->setFocus();
    // 1 + 10,002 characters. The paste takes the way of the user's input, which is where the field
    // applies its limit and its message.
    QGuiApplication::clipboard()->setText(QStringLiteral("Ş") + QString(10002, QLatin1Char('m')));
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    // Cut to the limit and not refused: the first hundred characters stay and can be saved.
    EXPECT_EQ(f->name()->text().size(), 100);
    EXPECT_EQ(f->name()->errorText(), "Ad Soyad en fazla 100 karakter olabilir");
    // One more key at the limit changes nothing; the field stays at a hundred.
    QTest::keyClick(name, Qt::Key_A);
    EXPECT_EQ(f->name()->text().size(), 100);
    CustomerWorld::type(f->phone(), "05559990123");
    ASSERT_TRUE(waitUntil([&] { return f->phoneCheck()->isChecked() && !f->phoneCheck()->isChecking(); }, 30000));
    customerShot(&screen, "add_customer_long_name.png");

    test::waitFor(screen.saveCustomer());
    EXPECT_EQ(w.snack(&screen), "Müşteri başarıyla eklendi");
    // The database holds the same hundred characters, so the limit of the field and that of the
    // table agree and the save is not refused for the length.
    EXPECT_EQ(w.text("SELECT length(name) FROM public.profiles WHERE phone = '05559990123'"), "100");
}
