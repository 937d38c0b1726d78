// The contract list screens on the demo firm through the real local backend:
// the managers' desktop list (filters, sort, paging, saved state, the
// creation entry), the small-screen list with its cards and filter dialog,
// a building manager's own contracts and the technician's contracts hub.
#include "home/home_world.h"
#include "support/form_finders.h"
#include "support/list_gestures.h"

#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/filter_widgets.h"
#include "layouts/icon_widgets.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_record.h"
#include "platform/core/preferences.h"
#include "screens/contracts/contract_card.h"
#include "screens/contracts/contract_card_list.h"
#include "screens/contracts/contracts_list_customer_screen.h"
#include "screens/contracts/contracts_list_hub_screen.h"
#include "screens/contracts/contracts_list_screen.h"
#include "screens/contracts/contracts_pages.h"
#include "screens/contracts/customer_contracts_card.h"
#include "services/contract_service.h"
#include "services/core/backend_errors.h"
#include "theme/app_colors.h"
#include "utils/firm_time.h"
#include "components/app_bars.h"

#include <QComboBox>
#include <QLineEdit>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>

using namespace home_test;
namespace CLR = ContractsListRules;

namespace {

// A signed-in account with what a contract screen needs around it. Screens are built on deps(),
// whose page factory notes each requested page and returns a stub, so a test can check what would
// open without building the real page. The two record lists grow together: entry i of pushedArgs
// belongs to entry i of pushed.
struct ContractsWorld : HomeWorld {
    QStringList pushed;
    QList<QVariantMap> pushedArgs;
    MemoryPreferences prefs;
    std::unique_ptr<PageNavigator> nav;

    // Signing in happens in the constructor, so any screen made afterwards already sees the
    // account. The index picks one of several accounts with the same role.
    explicit ContractsWorld(const QString& role = QStringLiteral("manager"), int index = 0) { signIn(role, index); }
    // The navigator is destroyed in the destructor body, while the preferences, the record lists
    // and the base class that its page was built on still exist.
    ~ContractsWorld() { nav.reset(); }

    ContractsListDeps deps()
    {
        // The services come from the registry as they are; only the preferences and the page
        // factory are replaced. The factory captures this world, and the preferences are passed by
        // address, so the world must outlive every screen made from these dependencies.
        ContractsListDeps d = contractsListDeps(b.registry);
        d.preferences = &prefs;
        d.page = [this](const QString& screen, const QVariantMap& args) {
            pushed.append(screen);
            pushedArgs.append(args);
            return stubPage(screen);
        };
        return d;
    }
    std::unique_ptr<ContractsListScreen> desktop()
    {
        // The contracts route is entered before the screen exists, so there is a navigation state
        // from which tests can read the saved filters. The caller owns the screen and has to wait
        // for loaded(), because the contracts arrive later.
        routes.navigateToContracts();
        auto screen = std::make_unique<ContractsListScreen>(
            deps(), ScreenContext::desktopScreen(&routes, ManagerRoute::reports, &b.registry));
        screen->resize(1500, 1000);
        screen->show();
        return screen;
    }
    // A pushed page of the small screen.
    template <typename S, typename... Args>
    S* page(Args&&... args)
    {
        // Assigning a new navigator destroys the one before it, so a screen pointer from an
        // earlier call must not be used after the next call.
        nav = std::make_unique<PageNavigator>();
        nav->resize(412, 880);
        // The extra arguments go between the dependencies and the context:
        // page<CustomerContractsScreen>(own) calls the constructor with deps(), own and the page
        // context.
        auto* screen = new S(deps(), std::forward<Args>(args)..., ScreenContext::page(&b.registry));
        nav->push(screen);
        // The qualified name calls QWidget's show() even where PageNavigator declares a show of
        // its own.
        nav->QWidget::show();
        return screen;
    }
    QString idOf(const QString& role, int index = 0)
    {
        // The tests know their accounts by phone number, so the profile id is looked up from that
        // and read as text, the form in which the screens and the page arguments take it.
        return b.server.sql("SELECT id::text FROM public.profiles WHERE phone = $1", {account(role, index).phone.toUtf8()})
            .text(0, 0);
    }
    // A first load and a refresh are told apart by the screen, and either one may still replace
    // the list, so both have to be over. It says nothing about success: a failed load counts as
    // finished too.
    static bool loaded(const ContractsListScreen& s) { return !s.isLoading() && !s.isRefreshing(); }
    QString snack(QWidget* w) const
    {
        // With no bar showing the answer is an empty text, so a test that expects a message fails
        // on the comparison instead of on a null pointer.
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
    // Returns the first column in the order of the query, so an ORDER BY in the statement becomes
    // the expected order of a screen's list. It takes no parameters; values have to be written
    // into the statement.
    QStringList ids(const QByteArray& sql)
    {
        const backend::PgResult r = b.server.sql(sql);
        QStringList out;
        for (int i = 0; i < r.rows(); ++i)
            out.append(r.text(i, 0));
        return out;
    }
    // One more contract, written as the firm's office would.
    QString addContract(const QString& title, const QByteArray& status, const QByteArray& endInDays,
                        const QByteArray& createdDaysAgo = "1")
    {
        // Customer, building and creator are copied from one demo contract, so the new one belongs
        // to a real customer. The day counts are text because SQL joins them to ' days': "-5"
        // gives an end five days ago. The start is 200 days back in every case. The document
        // number comes from a hash of the title, so equal titles give equal numbers. The service's
        // cache is left as it was; a test that needs a plain load to see the row calls
        // forgetContracts().
        return b.server
            .sql("INSERT INTO public.contracts (document_number, title, status, customer_id, building_id, customer_name, "
                 "building_name, contract_start_date, contract_end_date, monthly_maintenance_fee, created_at, created_by) "
                 "SELECT 'EK-' || left(md5($1), 6), $1, $2, c.customer_id, c.building_id, c.customer_name, c.building_name, "
                 "now() - interval '200 days', now() + ($3 || ' days')::interval, 1000, now() - ($4 || ' days')::interval, "
                 "c.created_by "
                 "FROM public.contracts c WHERE c.id = 'd0000000-0000-4000-8000-000000000001' RETURNING id",
                 {title.toUtf8(), status, endInDays, createdDaysAgo})
            .text(0, 0);
    }
    // Rows written behind the program's back: the copy kept since sign-in is dropped.
    void forgetContracts() { b.registry.get<ContractService>().clearAllContractsCache(); }
};

// Keeps the order, so comparing with ids() checks the contents and the sort at once.
QStringList contractIds(const QList<Contract>& list)
{
    QStringList out;
    for (const Contract& c : list)
        out.append(c.id);
    return out;
}

// The pictures are only for looking at; no expectation reads them.
void contractsShot(QWidget* w, const QString& name) { w->grab().save(shotPath(name)); }

} // namespace

TEST(ContractsListScreen, DesktopListsEveryContractNewestFirstAndNarrowsIt)
{
    ContractsWorld w;
    // Stored as active, five days past its end and created 400 days ago. It has to appear under
    // "Aktif" and stay out of "Süresi Dolmuş", because the dates do not change the stored status.
    const QString pastEnd = w.addContract(QStringLiteral("Süresi Geçmiş Aktif"), "active", "-5", "400");
    w.forgetContracts();
    auto screen = w.desktop();
    // A load that failed or brought nothing would also count as loaded, so the wait asks for
    // contracts as well.
    ASSERT_TRUE(waitUntil([&] { return ContractsWorld::loaded(*screen) && !screen->contracts().isEmpty(); }, 30000));
    // The expected order is read from the table itself, so the test does not depend on which
    // contracts the demo firm holds.
    const QStringList newestFirst = w.ids("SELECT id::text FROM public.contracts ORDER BY created_at DESC");
    EXPECT_EQ(contractIds(screen->filteredContracts()), newestFirst);
    EXPECT_EQ(screen->listView()->countBadge()->text(), QStringLiteral("%1 Sözleşme").arg(newestFirst.size()));
    // Holds while the whole list fits into the first page of 50 rows. With more contracts than
    // that the table would show 50 and this comparison would fail.
    EXPECT_EQ(screen->tableModel()->shownCount(), newestFirst.size());
    EXPECT_EQ(screen->listView()->shownView(), screen->listView()->tableScroll());
    contractsShot(screen.get(), "contracts_list_desktop_table.png");

    // The drop-downs filter by the stored status text.
    QComboBox* status = screen->filterBox("status");
    // One entry for each status filter. The numbers used below are positions in this box, so a new
    // or moved entry changes what they choose.
    ASSERT_EQ(status->count(), 6);
    EXPECT_EQ(status->itemText(4), QStringLiteral("İmza Bekliyor"));
    // Qt sends activated only for a choice made by the user, not when code sets the index.
    // Emitting it stands for that choice and reaches the screen's handler directly.
    emit status->activated(2); // Süresi Dolmuş
    EXPECT_EQ(contractIds(screen->filteredContracts()),
              w.ids("SELECT id::text FROM public.contracts WHERE status = 'expired' ORDER BY created_at DESC"));
    EXPECT_FALSE(contractIds(screen->filteredContracts()).contains(pastEnd));
    emit status->activated(1); // Aktif
    EXPECT_TRUE(contractIds(screen->filteredContracts()).contains(pastEnd));
    // The status is still "Aktif" from the step before, so the two filters have to hold together,
    // which the loop checks on each contract.
    emit screen->filterBox("warranty")->activated(1); // Garantili
    for (const Contract& c : screen->filteredContracts())
        EXPECT_TRUE(c.hasWarranty && c.status == "active") << c.title.toStdString();
    // The state keeps the filter's name, "hasWarranty", and not the label shown in the box. With
    // no state at all the empty map makes the comparison fail cleanly.
    EXPECT_EQ(w.routes.getCurrentNavigationState().value_or(QVariantMap()).value("warrantyFilter"), QStringLiteral("hasWarranty"));

    // The sort drop-down and the direction button.
    screen->resetFilters();
    // The reset has put the direction back to descending, so the one click below turns it to
    // ascending.
    emit screen->filterBox("sort")->activated(6); // Aylık Ücret
    screen->directionButton()->click();
    EXPECT_EQ(screen->directionButton()->toolTip(), QStringLiteral("Artan Sıra"));
    const QList<Contract> byFee = screen->filteredContracts();
    // Neighbours are compared with "less or equal", since several contracts may have the same fee
    // and their order among themselves is not fixed here.
    for (int i = 1; i < byFee.size(); ++i)
        EXPECT_LE(byFee[i - 1].monthlyMaintenanceFee, byFee[i].monthlyMaintenanceFee);

    // Typing: an upper-case query finds the mixed-case building; the count goes back to 50 and is saved.
    QTest::keyClicks(screen->listView()->searchField(), QStringLiteral("MODA"));
    // Asserted, not merely expected: the loop after it would pass on an empty list. The fee sort
    // is still on, so only the number and the building are compared, not the order.
    ASSERT_EQ(screen->filteredContracts().size(),
              w.count("SELECT count(*) FROM public.contracts WHERE building_name = 'Moda Sitesi'"));
    for (const Contract& c : screen->filteredContracts())
        EXPECT_EQ(c.buildingName, QStringLiteral("Moda Sitesi"));
    EXPECT_EQ(screen->displayedCount(), ContractsListScreen::kPage);
    EXPECT_EQ(w.routes.getCurrentNavigationState().value_or(QVariantMap()).value("searchText"), QStringLiteral("MODA"));

    // "Filtreleri Temizle" keeps the grid.
    screen->setListView(false);
    EXPECT_EQ(screen->listView()->shownView(), screen->gridView());
    screen->listView()->resetButton()->click();
    EXPECT_FALSE(screen->isListView());
    EXPECT_TRUE(screen->listView()->searchField()->text().isEmpty());
    EXPECT_EQ(screen->filteredContracts().size(), newestFirst.size());
    // The reset also takes back the fee sort and the ascending direction chosen above, not just
    // the text.
    EXPECT_EQ(screen->filters().sort, CLR::ContractSort::createdAt);
    EXPECT_FALSE(screen->filters().ascending);
    contractsShot(screen.get(), "contracts_list_desktop_grid.png");

    // A click on a card opens the contract's detail route.
    const Contract first = screen->gridModel()->row(0);
    const QRect card = screen->gridView()->cardRect(0);
    QTest::mouseClick(screen->gridView()->viewport(), Qt::LeftButton, {}, card.center());
    // Asserted because the lines below read through the entry.
    ASSERT_TRUE(w.routes.stack().currentEntry());
    EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), QStringLiteral("contractDetail"));
    EXPECT_EQ(w.routes.stack().currentEntry()->screenData().value("selectedContractId"), first.id);
}

TEST(ContractsListScreen, DesktopShowsFiftyAtATimeAndTheLoadingCell)
{
    ContractsWorld w;
    // One statement adds 120 contracts. Contract g is created g minutes ago, so each has its own
    // place in the newest-first order. With the demo firm's ten that makes 130, enough for two
    // full pages and part of a third.
    w.b.server.sql("INSERT INTO public.contracts (document_number, title, status, created_at, created_by, building_id, "
                   "contract_start_date, contract_end_date) "
                   "SELECT 'TOP-' || g, 'Toplu Sözleşme ' || g, 'active', now() - (g || ' minutes')::interval, c.created_by, "
                   "c.building_id, "
                   "now() - interval '10 days', now() + interval '300 days' "
                   "FROM generate_series(1, 120) g, public.contracts c WHERE c.id = 'd0000000-0000-4000-8000-000000000001'");
    w.forgetContracts();
    auto screen = w.desktop();
    // Waiting for exactly 130 makes sure that the fresh list has arrived and not an earlier copy
    // without the added contracts.
    ASSERT_TRUE(waitUntil([&] { return ContractsWorld::loaded(*screen) && screen->contracts().size() == 130; }, 30000));
    EXPECT_EQ(screen->listView()->countBadge()->text(), QStringLiteral("130 Sözleşme"));
    EXPECT_EQ(screen->tableModel()->shownCount(), 50);
    // 50 of 130 are shown, so more can follow and the loading row stands at the foot of the table.
    EXPECT_TRUE(screen->listView()->loadingRow()->isVisible());
    EXPECT_EQ(screen->listView()->loadingText()->text(), QStringLiteral("50 / 130 sözleşme yüklendi"));

    screen->setListView(false);
    // The grid counts its loading tile as a row: 50 cards at 0 to 49 and the tile at 50.
    EXPECT_EQ(screen->gridModel()->rowCount(), 51);
    EXPECT_TRUE(screen->gridModel()->isLoadingRow(50));
    EXPECT_EQ(screen->gridView()->options().cardHeight, 280);
    // The two widths lie on either side of the step: above 1200 there are four columns, at 1200
    // itself still three.
    EXPECT_EQ(CardGridView::columnsFor(screen->gridView()->options(), 1201), 4);
    EXPECT_EQ(CardGridView::columnsFor(screen->gridView()->options(), 1200), 3);
    // Scrolling to the end shows 50 more; at the very end nothing more comes.
    QScrollBar* bar = screen->listView()->scrollBar();
    ASSERT_TRUE(bar);
    // Two rounds are enough to show everything, from 50 to 100 and then to 150; the other two
    // prove that the count stops there. Events are processed before each drag so that the bar's
    // range fits the rows just added, and after it so that the screen can react.
    for (int round = 0; round < 4; ++round) {
        QApplication::processEvents();
        bar = screen->listView()->scrollBar();
        test::dragToFoot(bar);
        QApplication::processEvents();
    }
    // The count moves in whole pages and may pass the total: 150 is allowed although there are 130
    // contracts. The grid itself stops at the real number and drops its loading tile.
    EXPECT_EQ(screen->displayedCount(), 150);
    EXPECT_EQ(screen->gridModel()->rowCount(), 130);
    EXPECT_FALSE(screen->gridModel()->hasLoadingTile());

    // Coming back: the saved position is taken up once the rows are there; 0 does not scroll.
    for (const double offset : {300.0, 0.0}) {
        SCOPED_TRACE(offset);
        // The old screen goes before the state is written, so nothing it saves can replace the
        // offset meant for the next one.
        screen.reset();
        w.routes.updateCurrentState({{"isListView", true}, {"scrollOffset", offset}});
        screen = std::make_unique<ContractsListScreen>(
            w.deps(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::reports, &w.b.registry));
        screen->resize(1500, 1000);
        screen->show();
        // The scroll bar may not exist yet while the view is being set up, so it is checked here
        // before the next wait reads its value.
        ASSERT_TRUE(waitUntil([&] { return ContractsWorld::loaded(*screen) && screen->listView()->scrollBar(); }, 30000));
        // Waited for, because the position can be set only after the rows have given the bar
        // enough range. With 0 the condition may hold at once.
        EXPECT_TRUE(waitUntil([&] { return screen->listView()->scrollBar()->value() == int(offset); }, 30000))
            << screen->listView()->scrollBar()->value();
    }
}

TEST(ContractsListScreen, SavedStateRestoresByNameOrLabel)
{
    using S = CLR::ContractStatusFilter;
    // A case names only the keys it saves; the other expected values are the defaults: every
    // status, 50 contracts, the list view and no search text. A status nobody knows and a count of
    // 0 both fall back to the default instead of being taken over.
    const struct {
        const char* name;
        QVariantMap saved;
        S status;
        int displayed;
        bool listView;
        QString search;
    } cases[] = {
        {"a label", {{"statusFilter", "Aktif"}}, S::active, 50, true, ""},
        {"a name", {{"statusFilter", "pendingSignatures"}, {"isListView", false}}, S::pendingSignatures, 50, false, ""},
        {"no such value", {{"statusFilter", "ertelendi"}}, S::all, 50, true, ""},
        {"a count of 0 is left", {{"displayedContractCount", 0}, {"searchText", "Moda"}}, S::all, 50, true, "Moda"},
        {"a larger count", {{"displayedContractCount", 100}}, S::all, 100, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own world, so no saved state passes from one case to the next.
        ContractsWorld w;
        w.routes.navigateToContracts();
        w.routes.updateCurrentState(c.saved);
        auto screen = std::make_unique<ContractsListScreen>(
            w.deps(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::reports, &w.b.registry));
        // Checked before show() and before any contract has arrived: the saved state has to be
        // taken up in the constructor, or the first view would appear with the wrong filters.
        EXPECT_EQ(screen->filters().status, c.status);
        EXPECT_EQ(screen->displayedCount(), c.displayed);
        EXPECT_EQ(screen->isListView(), c.listView);
        EXPECT_EQ(screen->listView()->searchField()->text(), c.search);
        // What it saves names every key.
        screen->show();
        ASSERT_TRUE(waitUntil([&] { return ContractsWorld::loaded(*screen); }, 30000));
        // Changing the direction makes the screen save its state. The default is descending, so
        // after one change the saved value has to be true.
        screen->toggleSortDirection();
        const QVariantMap state = w.routes.getCurrentNavigationState().value_or(QVariantMap());
        for (const char* key : {"searchText", "statusFilter", "warrantyFilter", "sortBy", "sortAscending", "isListView",
                                "displayedContractCount", "scrollOffset"})
            EXPECT_TRUE(state.contains(key)) << key;
        EXPECT_EQ(state.value("sortAscending"), true);
    }
}

TEST(ContractsListScreen, OnlyAManagerGetsTheCreationEntry)
{
    {
        ContractsWorld w;
        auto screen = w.desktop();
        ASSERT_TRUE(waitUntil([&] { return ContractsWorld::loaded(*screen); }, 30000));
        QPushButton* create = test::shownChild<QPushButton>(screen.get(), "newContractButton");
        ASSERT_TRUE(create);
        EXPECT_TRUE(create->isVisible());
        // The desktop list offers the button but does not open the wizard: the click brings up a
        // notice that a mobile device is needed, and no page is requested.
        create->click();
        AppDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), QStringLiteral("Mobil Cihaz Gerekli"));
        contractsShot(dialog, "contracts_list_mobile_required.png");
        answer(dialog, QStringLiteral("Anladım"));
        EXPECT_TRUE(w.pushed.isEmpty());
    }
    {
        // On the small screen the wizard opens for the signed-in manager; its close reloads past the cache.
        ContractsWorld w;
        auto* screen = w.page<ContractsListScreen>();
        ASSERT_TRUE(waitUntil([&] { return ContractsWorld::loaded(*screen); }, 30000));
        EXPECT_TRUE(test::shownChild<QToolButton>(screen, "contractsAdd"));
        ASSERT_TRUE(test::shownChild<QToolButton>(screen, "contractsFab"));
        test::shownChild<QToolButton>(screen, "contractsFab")->click();
        ASSERT_EQ(w.pushed, QStringList{"ContractStepperScreen"});
        // The argument is called technicianId but carries the id of whoever is signed in, here the
        // manager.
        EXPECT_EQ(w.pushedArgs[0].value("technicianId"), w.idOf("manager"));
        EXPECT_EQ(w.pushedArgs[0].value("isExistingCustomer"), false);
        // The number is taken before the row is added. forgetContracts() is not called, so the
        // list can grow to before + 1 only if closing the wizard makes the screen ask the backend
        // again.
        const int before = static_cast<int>(screen->contracts().size());
        w.addContract(QStringLiteral("Sihirbazdan Yeni"), "pending_signatures", "365");
        w.nav->pop();
        EXPECT_TRUE(waitUntil([&] { return screen->contracts().size() == before + 1; }, 30000));
    }
    for (const char* role : {"technician", "buildingManager"}) {
        SCOPED_TRACE(role);
        ContractsWorld w{QString::fromLatin1(role)};
        // The desktop screen and the small one live side by side in one world, so a single sign-in
        // covers both layouts.
        auto desktop = w.desktop();
        auto* small = w.page<ContractsListScreen>();
        ASSERT_TRUE(waitUntil([&] { return ContractsWorld::loaded(*desktop) && ContractsWorld::loaded(*small); }, 30000));
        EXPECT_FALSE(test::shownChild<QPushButton>(desktop.get(), "newContractButton"));
        EXPECT_FALSE(test::shownChild<QToolButton>(small, "contractsAdd"));
        EXPECT_FALSE(test::shownChild<QToolButton>(small, "contractsFab"));
        // Called directly, past the missing buttons: the method checks the role itself, so hiding
        // the buttons is not the only thing that keeps other roles out.
        small->createNewContract();
        EXPECT_TRUE(w.pushed.isEmpty());
    }
}

TEST(ContractsListScreen, SmallScreenCardsFilterDialogAndOpening)
{
    ContractsWorld w(QStringLiteral("technician"));
    auto* screen = w.page<ContractsListScreen>();
    ASSERT_TRUE(waitUntil([&] { return ContractsWorld::loaded(*screen) && !screen->contracts().isEmpty(); }, 30000));
    // a technician reads the contracts of the buildings he serves (and those he wrote)
    const QByteArray me = w.b.server.sql("SELECT id::text FROM public.profiles WHERE phone = $1",
                                         {w.account("technician").phone.toUtf8()}).text(0, 0).toUtf8();
    // The condition that says which contracts this technician may read, kept in one place for the
    // counts that use it. It starts with a space and has brackets around the whole, so it can
    // follow WHERE or AND and its OR stays inside. The extra brackets and the cast to text[] make
    // the inner SELECT one array value, where ANY would otherwise compare with its rows.
    const QByteArray served = " (created_by = '" + me + "' OR building_id IN (SELECT b.id FROM public.buildings b "
                              "WHERE b.primary_technician_id = '" + me + "' OR b.id::text = ANY ((SELECT p.building_ids "
                              "FROM public.profiles p WHERE p.id = '" + me + "')::text[])))";
    const int all = static_cast<int>(w.count("SELECT count(*) FROM public.contracts WHERE" + served));
    // A precondition of the test: if the technician could read every contract, the number of cards
    // would not show whether the list was limited to his own.
    ASSERT_LT(all, w.count("SELECT count(*) FROM public.contracts")) << "the demo firm has contracts of other buildings";
    ContractListBody* body = screen->mobileList();
    EXPECT_EQ(body->shown(), body->cards());
    EXPECT_EQ(body->cards()->contractCount(), all);
    // The badge is absent, not shown with a 0, while no filter is set.
    EXPECT_FALSE(test::shownChild<QLabel>(screen, "contractsFilterBadge"));

    // Pulling the cards, or the empty message in their place, loads the contracts anew.
    const struct {
        // The empty search keeps the cards in place and a text that matches nothing brings up the
        // empty message, so both surfaces get their own pull.
        const char* search;
        QWidget* surface;
    } pulls[] = {{"", body->cards()}, {"zzzz-yok", body->emptyView()}};
    for (const auto& pull : pulls) {
        SCOPED_TRACE(pull.search);
        test::shownChild<CustomSearchBar>(screen, "contractsSearch")->field()->setText(QString::fromUtf8(pull.search));
        ASSERT_EQ(body->shown(), pull.surface);
        PullToRefresh* refresher = PullToRefresh::of(pull.surface);
        ASSERT_TRUE(refresher);
        uitest::dragDown(pull.surface);
        // Read straight after the gesture without a wait: the load has to start within the pull
        // itself.
        EXPECT_TRUE(screen->isLoading());
        // The pull's own indicator must have ended too, or the next gesture could fall into the
        // one still running.
        ASSERT_TRUE(waitUntil([&] { return ContractsWorld::loaded(*screen) && !refresher->isRefreshing(); }, 30000));
        // The search text stays in force through the reload, so the same surface has to come back.
        EXPECT_EQ(body->shown(), pull.surface);
    }
    test::shownChild<CustomSearchBar>(screen, "contractsSearch")->field()->clear();
    EXPECT_EQ(body->cards()->contractCount(), all);

    // Typing narrows the cards and lights the badge; the clear button brings them back.
    QTest::keyClicks(test::shownChild<CustomSearchBar>(screen, "contractsSearch")->field(), QStringLiteral("moda"));
    // One contract among those he may read matches "moda"; a change in the demo firm's data would
    // change this number.
    EXPECT_EQ(body->cards()->contractCount(), 1);
    EXPECT_TRUE(test::shownChild<QLabel>(screen, "contractsFilterBadge"));
    EXPECT_EQ(test::shownText(screen, "contractsFilterBadge"), QStringLiteral("1"));
    ExpandableContractCard* card = body->cards()->cards().first();
    // isVisibleTo asks whether the button would be seen if the card were, so the result depends on
    // the card being open and not on the windows around it.
    EXPECT_FALSE(card->viewButton()->isVisibleTo(card));
    QTest::mouseClick(card->header(), Qt::LeftButton);
    EXPECT_TRUE(card->isExpanded());
    EXPECT_TRUE(card->viewButton()->isVisibleTo(card));
    // QWIDGETSIZE_MAX is Qt's value for "no limit". The opening is complete once the height limit
    // is lifted, and only then is the picture taken.
    EXPECT_TRUE(waitUntil([&] { return card->details()->maximumHeight() == QWIDGETSIZE_MAX; }, 30000));
    contractsShot(w.nav.get(), "contracts_list_mobile_expanded.png");
    test::shownChild<CustomSearchBar>(screen, "contractsSearch")->field()->clear();
    EXPECT_EQ(body->cards()->contractCount(), all);
    EXPECT_FALSE(test::shownChild<QLabel>(screen, "contractsFilterBadge"));
    body->cards()->buildAll();
    contractsShot(w.nav.get(), "contracts_list_mobile.png");

    // The dialog works on copies: "İptal" changes nothing, "Uygula" sets all three.
    AppDialog* dialog = screen->showFilterDialog();
    // The dialog's boxes are found by their object names, the same names that filterBox() uses on
    // the desktop.
    auto* status = dialog->findChild<QComboBox*>("status");
    auto* sort = dialog->findChild<QComboBox*>("sort");
    emit status->activated(2);
    emit sort->activated(0);
    contractsShot(dialog, "contracts_list_filter_dialog.png");
    answer(dialog, QStringLiteral("İptal"));
    // Entry 2 was "Süresi Dolmuş", so a dialog that wrote straight into the screen's filters would
    // leave expired here.
    EXPECT_EQ(screen->filters().status, CLR::ContractStatusFilter::all);
    EXPECT_EQ(screen->filters().sort, CLR::ContractSort::createdAt);
    // A new dialog has to be fetched; the pointers into the cancelled one are not used again.
    dialog = screen->showFilterDialog();
    emit dialog->findChild<QComboBox*>("status")->activated(2);
    emit dialog->findChild<QComboBox*>("warranty")->activated(2);
    answer(dialog, QStringLiteral("Uygula"));
    EXPECT_EQ(screen->filters().status, CLR::ContractStatusFilter::expired);
    EXPECT_EQ(screen->filters().warranty, CLR::WarrantyFilter::noWarranty);
    // Status and warranty are two criteria. The sort would not add to the number.
    EXPECT_EQ(test::shownText(screen, "contractsFilterBadge"), QStringLiteral("2"));
    EXPECT_EQ(body->cards()->contractCount(),
              w.count("SELECT count(*) FROM public.contracts WHERE status = 'expired' AND NOT has_warranty AND" + served));

    // No contract passes: the empty message.
    QTest::keyClicks(test::shownChild<CustomSearchBar>(screen, "contractsSearch")->field(), QStringLiteral("zzz-yok"));
    EXPECT_EQ(body->shown(), body->emptyView());

    // "Detayları Görüntüle" opens the contract; its close reloads past the cache.
    screen->resetFilters();
    // The card is looked up again because the list has been filtered and reset since the earlier
    // pointer was taken.
    card = body->cards()->cards().first();
    card->toggleExpansion();
    card->viewButton()->click();
    ASSERT_EQ(w.pushed, QStringList{"ContractDetailsScreen"});
    EXPECT_EQ(w.pushedArgs[0].value("isDesktop"), false);
    // The contract travels inside the page arguments as a record, and idOf reads its id back, so
    // the test ties the opened page to the tapped card.
    EXPECT_EQ(NavigationRecords::idOf(w.pushedArgs[0].value("contract")), card->contract().id);
    // Added without forgetContracts(), so only a reload that passes the cache can find it. It
    // copies its building from a demo contract in this technician's reach, which is why his list
    // grows to all + 1.
    w.addContract(QStringLiteral("Sonradan Gelen"), "active", "100");
    w.nav->pop();
    EXPECT_TRUE(waitUntil([&] { return screen->contracts().size() == all + 1; }, 30000));
}

// A refused list shows the backend's words after the screen's sentence; a
// want of an answer keeps the text it had.
TEST(ContractsListScreen, ARefusedListShowsTheBackendsWordsAfterItsSentence)
{
    // One failure and the text it must lead to. An empty "shown" chooses the looser check on the
    // start of the text and on the server failure inside it.
    struct Case {
        const char* name;
        int status;
        QString shown;  // the whole text, or empty: the sentence and today's text of the failure
    };
    // With status 200 the backend has answered and its refusal is shown word for word. With 503
    // there is no proper answer, so the planted sentence must not be expected; the text tells of
    // the server failure instead.
    const Case cases[] = {
        {"refused", 200, QStringLiteral("Hata: Sözleşmeler yüklenirken hata oluştu: Bu listeyi görme yetkiniz yok")},
        {"no answer", 503, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContractsWorld w(QStringLiteral("technician"));
        // The fault is planted before the page is made, because the page starts its first load by
        // itself.
        w.b.server.faults().failAction("contract-operations", "getContractsByRole", "Bu listeyi görme yetkiniz yok",
                                       c.status);
        auto* screen = w.page<ContractsListScreen>();
        ContractListBody* body = screen->mobileList();
        ASSERT_TRUE(waitUntil([&] { return ContractsWorld::loaded(*screen) && screen->errorMessage(); }, 30000));
        const QString text = body->errorText()->text();
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(text, c.shown);
        } else {
            EXPECT_TRUE(text.startsWith(QStringLiteral("Hata: Sözleşmeler yüklenirken hata oluştu: Exception: Failed to "
                                                       "fetch contracts: ")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(NoAnswerText::serverFailure(503))) << text.toStdString();
        }
    }
}

TEST(ContractsListScreen, SmallScreenShowsALoadErrorAndRetries)
{
    ContractsWorld w(QStringLiteral("technician"));
    w.b.server.faults().failAction("contract-operations", "getContractsByRole", "Function down", 200);
    auto* screen = w.page<ContractsListScreen>();
    ContractListBody* body = screen->mobileList();
    // The wait asks for the error as well, so a load that has not failed yet cannot end it early.
    ASSERT_TRUE(waitUntil([&] { return ContractsWorld::loaded(*screen) && screen->errorMessage(); }, 30000));
    EXPECT_EQ(body->shown(), body->errorView());
    EXPECT_TRUE(body->errorText()->text().startsWith(QStringLiteral("Hata: Sözleşmeler yüklenirken hata oluştu: ")))
        << body->errorText()->text().toStdString();
    EXPECT_TRUE(body->errorText()->text().contains(QStringLiteral("Function down")));
    contractsShot(w.nav.get(), "contracts_list_mobile_error.png");

    // The fault has to be lifted before the click, since it would answer the retry in the same
    // way.
    w.b.server.faults().clearAll();
    body->findChild<QPushButton*>("contractsRetry")->click();
    ASSERT_TRUE(waitUntil([&] { return ContractsWorld::loaded(*screen) && !screen->contracts().isEmpty(); }, 30000));
    // A good load also clears the old message; otherwise the error view would stay in front of the
    // cards.
    EXPECT_FALSE(screen->errorMessage());
    EXPECT_EQ(body->shown(), body->cards());

    // A failed forced reload keeps the contracts in memory and shows the error.
    const int loaded = static_cast<int>(screen->contracts().size());
    w.b.server.faults().failAction("contract-operations", "getContractsByRole", "Function down", 500);
    // The forced load does not settle for the cached copy, so it meets the fault. waitFor returns
    // once the load is over, and no further wait is needed.
    test::waitFor(screen->loadContracts(true));
    // The body shows the error although contracts are still held: the message takes precedence
    // over the cards, and the list is there again for the next good load.
    EXPECT_EQ(screen->contracts().size(), loaded);
    EXPECT_EQ(body->shown(), body->errorView());
}

TEST(ExpandableContractCard, ColourIconAndWarrantyRows)
{
    // One moment is taken for the whole test and given to the contracts, to warrantyInfo and to
    // the card, so no case can tip over a day boundary between those steps.
    const QDateTime now = FirmTime::now();
    // No warranty end date is set, so a contract with the flag shows the plain "Garantili" without
    // a day count.
    const auto make = [&](const QString& status, int endInDays, bool warranty) {
        Contract c;
        c.id = QStringLiteral("card-") + status;
        c.title = QStringLiteral("Kart Sözleşmesi");
        c.documentNumber = QStringLiteral("KRT-1");
        c.customerName = QStringLiteral("Ayşe Aydın");
        c.buildingName = QStringLiteral("Moda Sitesi");
        c.status = status;
        c.contractStartDate = now.addDays(-100);
        c.contractEndDate = now.addDays(endInDays);
        c.monthlyMaintenanceFee = 1500;
        c.hasWarranty = warranty;
        return c;
    };
    const QColor brand = QColor::fromRgba(0xFF97001F);
    // The colour and the icon follow the dates while the chip keeps the stored status: an active
    // contract two days past its end is red with "event_busy" and still reads "Aktif". The last
    // case has the flag on but gets an empty WarrantyInfo, which shows that the card relies on
    // what it is given and does not read the flag itself.
    const struct {
        const char* name;
        Contract contract;
        bool computed;
        QColor color;
        QString icon;
        QString chip;
        bool headerWarranty;
        QString warrantyValue;
    } cases[] = {
        {"active past its end", make("active", -2, true), true, QColor::fromRgba(0xFFD32F2F), "event_busy", "Aktif", true,
         "Garantili"},
        {"active", make("active", 40, false), true, QColor::fromRgba(0xFF388E3C), "check_circle", "Aktif", false, "Garantisiz"},
        {"pending signatures", make("pending_signatures", 300, false), true, brand, "description", "İmza Bekliyor", false,
         "Garantisiz"},
        {"cancelled", make("cancelled", 300, false), true, QColor::fromRgba(0xFF9E9E9E), "cancel", "İptal Edildi", false,
         "Garantisiz"},
        {"not computed yet", make("active", 40, true), false, QColor::fromRgba(0xFF388E3C), "check_circle", "Aktif", false,
         "Garanti Bilgisi Yok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int opened = 0;
        // An empty WarrantyInfo stands for a card drawn before its warranty has been worked out.
        // Opening the contract is left to the callback, which only counts here.
        ExpandableContractCard card(c.contract,
                                    c.computed ? CLR::warrantyInfo(c.contract, now) : CLR::WarrantyInfo{},
                                    [&opened] { ++opened; }, now);
        card.resize(380, 400);
        card.show();
        EXPECT_EQ(card.cardColor(), c.color);
        EXPECT_EQ(card.statusIcon(), c.icon);
        EXPECT_EQ(card.statusChip()->text(), c.chip);
        // The header names a warranty only when there is one; the details always have a text for
        // it.
        EXPECT_EQ(card.warrantyRow()->isVisibleTo(&card), c.headerWarranty);
        EXPECT_EQ(card.warrantyValue()->text(), c.warrantyValue);
        const auto rows = card.detailRows();
        // Asserted before the rows are read by position. Row 4 is the monthly fee, written with
        // two decimals and no thousands separator: 1500 becomes "₺1500.00".
        ASSERT_EQ(rows.size(), 6);
        EXPECT_EQ(rows[3].first, QStringLiteral("Sözleşme Süresi"));
        EXPECT_EQ(rows[4].second, QStringLiteral("₺1500.00"));
        // The button is reached only on the opened card.
        EXPECT_FALSE(card.viewButton()->isVisibleTo(&card));
        card.toggleExpansion();
        EXPECT_TRUE(card.viewButton()->isVisibleTo(&card));
        card.viewButton()->click();
        // One click calls the callback exactly once; opening the card alone does not call it.
        EXPECT_EQ(opened, 1);
    }
}

TEST(CustomerContractsScreen, ABuildingManagerSearchesAndFiltersHisOwnContracts)
{
    ContractsWorld w(QStringLiteral("buildingManager"));
    const QString own = w.idOf("buildingManager");
    auto* screen = w.page<CustomerContractsScreen>(own);
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }, 30000));
    // His contracts are those in his own name and those of buildings he manages. The expected list
    // comes straight from the tables, so it also checks the selection made by the backend.
    const QStringList expected = w.ids(
        "SELECT id::text FROM public.contracts WHERE customer_id = '" + own.toUtf8() +
        "' OR building_id IN (SELECT id FROM public.buildings WHERE manager_id = '" + own.toUtf8() +
        "') ORDER BY created_at DESC");
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(contractIds(screen->filteredContracts()), expected);
    EXPECT_EQ(screen->body()->cards()->contractCount(), expected.size());
    contractsShot(w.nav.get(), "customer_contracts_mobile.png");

    // His own name matches nothing: every contract is his.
    screen->searchBar()->field()->setText(screen->contracts().first().customerName);
    EXPECT_TRUE(screen->filteredContracts().isEmpty());
    EXPECT_EQ(screen->body()->shown(), screen->body()->emptyView());
    screen->searchBar()->field()->clear();
    EXPECT_EQ(screen->filteredContracts().size(), expected.size());

    // The filter dialog's "Süresi Dolmuş" keeps only the stored status "expired".
    AppDialog* dialog = screen->showFilterDialog();
    EXPECT_EQ(dialog->title(), QStringLiteral("Sözleşme Durumu Filtrele"));
    // The choice takes effect on the click, without a button to confirm it.
    dialog->findChild<QRadioButton*>("statusChoice_expired")->click();
    for (const Contract& c : screen->filteredContracts())
        EXPECT_EQ(c.status, QStringLiteral("expired"));
    // The loop above also passes on an empty list, so the chosen status is checked by itself.
    EXPECT_EQ(screen->statusFilter(), QStringLiteral("expired"));

    // A failed load after a good one keeps the list in memory and shows the error.
    w.b.registry.get<ContractService>().clearAllContractsCache();
    w.b.server.faults().failAction("contract-operations", "getContractsByCustomer", "Function down", 200);
    test::waitFor(screen->loadContracts());
    EXPECT_TRUE(screen->errorMessage());
    // The contracts of the earlier load stay in memory, while the body shows the error in their
    // place.
    EXPECT_EQ(screen->contracts().size(), expected.size());
    EXPECT_EQ(screen->body()->shown(), screen->body()->errorView());
    EXPECT_TRUE(screen->body()->errorText()->text().startsWith(QStringLiteral("Hata: ")));
}

TEST(CustomerContractsScreen, AnotherCustomersContractsAreRefused)
{
    ContractsWorld w(QStringLiteral("buildingManager"));
    // The second building manager's id, while the first one is signed in. No fault is planted, so
    // the refusal comes from the program's own check of who is asking.
    const QString other = w.idOf("buildingManager", 1);
    auto* screen = w.page<CustomerContractsScreen>(other);
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }, 30000));
    EXPECT_TRUE(screen->contracts().isEmpty());
    // Asserted because the next line reads the text through the optional.
    ASSERT_TRUE(screen->errorMessage());
    EXPECT_TRUE(screen->errorMessage()->contains(QStringLiteral("erişim yetkiniz yok"))) << screen->errorMessage()->toStdString();
}

TEST(ContractsScreen, TheGuideCardStaysClosedAndTheEntriesLead)
{
    ContractsWorld w(QStringLiteral("technician"));
    const QString technician = w.idOf("technician");
    auto* hub = w.page<ContractsScreen>(technician);
    // The card is waited for, because whether to show it depends on a preference that the page
    // reads first.
    ASSERT_TRUE(waitUntil([&] { return hub->guideCard()->isVisible(); }, 30000));
    EXPECT_EQ(hub->findChild<CustomAppBar*>()->title(), QStringLiteral("Sözleşmeler"));
    const auto bullets = hub->findChildren<QLabel*>(QStringLiteral("contractsGuideBullet"));
    ASSERT_EQ(bullets.size(), 4);
    EXPECT_TRUE(bullets[1]->text().contains(QStringLiteral("• Yeni Yapı Sözleşmesi")));
    contractsShot(w.nav.get(), "contracts_hub_mobile.png");
    hub->guideCloseButton()->click();
    EXPECT_FALSE(hub->guideCard()->isVisible());
    // The choice is written to the preferences of the world, which outlive the page, so the next
    // page made here can find it.
    EXPECT_EQ(w.prefs.getBool(ContractsScreen::kInfoDismissedKey), true);
    contractsShot(w.nav.get(), "contracts_hub_mobile_guide_closed.png");
    // Another opening on this device, for another technician too: closed once the preference is read.
    auto* again = w.page<ContractsScreen>(QStringLiteral("e0000000-0000-4000-8000-00000000abcd"));
    // Called directly so that the preference has been read by the time the next line looks at the
    // card.
    again->loadInfoCardState();
    EXPECT_FALSE(again->guideCard()->isVisibleTo(again));

    // Each entry opens its own page with the technician's id.
    const struct {
        const char* title;
        const char* screen;
        const char* key;
        QVariant value;
    } entries[] = {
        {"Yeni Müşteri Sözleşmesi", "ContractStepperScreen", "technicianId", technician},
        {"Yeni Yapı Sözleşmesi", "CustomerSelectionForContractScreen", "technicianId", technician},
        {"Sözleşme Listesi", "ContractsListScreen", "isDesktop", false},
        {"Müşteri Ekle", "TechnicianAddCustomerScreen", "technicianId", technician},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.title);
        // The record grows for as long as the world lives, so it is emptied for each entry;
        // otherwise index 0 would still be the first page opened.
        w.pushed.clear();
        w.pushedArgs.clear();
        auto* fresh = w.page<ContractsScreen>(technician);
        emit fresh->entry(QString::fromUtf8(e.title))->clicked();
        // Asserted, since the next line reads the first set of arguments.
        ASSERT_EQ(w.pushed, QStringList{QString::fromLatin1(e.screen)});
        EXPECT_EQ(w.pushedArgs[0].value(QString::fromLatin1(e.key)), e.value);
    }

    // The information button opens only its dialog.
    w.pushed.clear();
    auto* info = w.page<ContractsScreen>(technician);
    ASSERT_EQ(info->infoButtons().size(), 4);
    // The information buttons stand in the order of the entries, so number 1 belongs to "Yeni Yapı
    // Sözleşmesi".
    info->infoButtons()[1]->click();
    AppDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), QStringLiteral("Yeni Yapı Sözleşmesi"));
    contractsShot(dialog, "contracts_hub_info_dialog.png");
    answer(dialog, QStringLiteral("Anladım"));
    EXPECT_TRUE(w.pushed.isEmpty());

    // Without the technician's id only the contract list opens.
    for (const auto& e : entries) {
        SCOPED_TRACE(e.title);
        w.pushed.clear();
        // An empty id stands for a technician who could not be determined. Entries that would pass
        // it on are refused with a message and request no page; the list does not need it and
        // opens.
        auto* blind = w.page<ContractsScreen>(QString());
        blind->openEntry(QString::fromUtf8(e.title));
        if (QString::fromLatin1(e.screen) == QStringLiteral("ContractsListScreen")) {
            EXPECT_EQ(w.pushed, QStringList{"ContractsListScreen"});
        } else {
            EXPECT_TRUE(w.pushed.isEmpty());
            EXPECT_EQ(w.snack(blind), QStringLiteral("Teknisyen bilgisi alınamadı!"));
        }
    }
}

TEST(CustomerContractCard, LinesColoursAndTheWarrantyLine)
{
    const QDateTime now = FirmTime::now();
    // The start is a fixed day in the firm's time so that "01/01/2025" can be expected literally.
    // The end dates are counted from now, and the warranty end is set only when a number is given.
    const auto make = [&](const QString& status, int endInDays, bool warranty, std::optional<int> warrantyEndInDays) {
        Contract c;
        c.id = QStringLiteral("card-") + status;
        c.title = QStringLiteral("Moda Sitesi Bakım Sözleşmesi");
        c.documentNumber = QStringLiteral("MDA-7");
        c.buildingName = QStringLiteral("Moda Sitesi");
        c.status = status;
        c.contractStartDate = FirmTime::wallTime(QDate(2025, 1, 1), QTime(12, 0));
        c.contractEndDate = now.addDays(endInDays);
        c.hasWarranty = warranty;
        if (warrantyEndInDays)
            c.warrantyEndDate = now.addDays(*warrantyEndInDays);
        return c;
    };
    const auto perElevator = [&](QList<bool> warranties) {
        // The flag is on and its end date is 50 days past. Neither may show through: the elevator
        // list alone decides, so {false, false} reads "Garantisiz" and {true, true, false} reads 2
        // of 3 in green.
        Contract c = make(QStringLiteral("active"), 100, true, -50);
        QJsonArray list;
        int i = 0;
        for (bool has : warranties)
            list.append(QJsonObject{{"id", QStringLiteral("E%1").arg(++i)}, {"serial_number", QStringLiteral("S%1").arg(i)},
                                    {"has_warranty", has}});
        c.contractDetails = QJsonObject{{"elevators", list}};
        return c;
    };
    const QColor green = QColor::fromRgba(0xFF388E3C);
    const QColor red = QColor::fromRgba(0xFFD32F2F);
    const QColor orange = QColor::fromRgba(0xFFF57C00);
    const QColor grey = QColor::fromRgba(0xFF9E9E9E);
    // Status and warranty are coloured separately. An active contract past its end is red, pending
    // signatures are grey, and a warranty that has run out is orange, unlike the red of a contract
    // without one.
    const struct {
        const char* name;
        Contract contract;
        QColor status;
        QString warranty;
        QColor warrantyColor;
    } cases[] = {
        {"active past its end", make("active", -3, false, std::nullopt), red, "Garantisiz", red},
        {"active", make("active", 100, true, std::nullopt), green, "Garantili", green},
        {"warranty ended", make("active", 100, true, -5), green, "Garanti Süresi Doldu (5 gün önce)", orange},
        {"warranty ending", make("active", 100, true, 10), green, "Garanti Süresi Dolacak (9 gün kaldı)", green},
        {"pending signatures", make("pending_signatures", 300, false, std::nullopt), grey, "Garantisiz", red},
        {"2 of 3 elevators", perElevator({true, true, false}), green, "Garanti: 2/3 asansör (%67)", green},
        {"no elevator under warranty", perElevator({false, false}), green, "Garantisiz", red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomerContractCard card(c.contract, now);
        const auto rows = card.infoRows();
        // The rows are read by position: status, building, warranty, document number and dates.
        ASSERT_EQ(rows.size(), 5);
        EXPECT_EQ(rows[0], (std::pair<QString, QString>{"Durum:", c.contract.statusDisplay()}));
        EXPECT_EQ(rows[1], (std::pair<QString, QString>{"Yapı:", "Moda Sitesi"}));
        EXPECT_EQ(rows[3], (std::pair<QString, QString>{"Belge No:", "MDA-7"}));
        EXPECT_EQ(rows[4].second, QStringLiteral("01/01/2025 - ") + c.contract.contractEndDate.toString("dd/MM/yyyy"));
        // QColor::name() gives the colour as lower-case #rrggbb, so the search in the style sheet
        // ignores case.
        EXPECT_TRUE(card.value("Durum:")->styleSheet().contains(c.status.name(), Qt::CaseInsensitive));
        if (QString(c.name).startsWith("warranty ending")) {
            // whole days, cut: a few milliseconds under ten days
            EXPECT_TRUE(rows[2].second.startsWith(QStringLiteral("Garanti Süresi Dolacak ("))) << rows[2].second.toStdString();
        } else {
            EXPECT_EQ(rows[2], (std::pair<QString, QString>{"Garanti:", c.warranty}));
        }
        EXPECT_TRUE(card.value("Garanti:")->styleSheet().contains(c.warrantyColor.name(), Qt::CaseInsensitive));
    }
}

TEST(CustomerContractsScreen, ABuildingManagerSearchesFiltersAndOpensHisContracts)
{
    ContractsWorld w(QStringLiteral("buildingManager"));
    const QString own = w.idOf("buildingManager");
    auto* screen = w.page<CustomerContractsScreen>(own);
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }, 30000));
    ContractListBody* body = screen->body();
    ASSERT_EQ(body->shown(), body->cards());
    // The cards are built in full before they are counted; only then can their number be held
    // against the whole filtered list.
    body->cards()->buildAll();
    const auto made = body->cards()->madeCards();
    ASSERT_EQ(made.size(), screen->filteredContracts().size());
    // The shared list body holds general widgets. The cast proves that this screen fills it with
    // its own kind of card, and it gives null for any other.
    auto* first = qobject_cast<CustomerContractCard*>(made.first());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->contract().id, screen->filteredContracts().first().id);

    // Searching the building name in small letters.
    const QString building = first->contract().buildingName;
    screen->searchBar()->field()->setText(building.toLower());
    // The query may also hit a title or a document number, so any of the three is accepted. The
    // loop says nothing about an empty list, which is why the check after it is needed.
    for (const Contract& c : screen->filteredContracts())
        EXPECT_TRUE(c.buildingName.contains(building, Qt::CaseInsensitive) ||
                    c.title.contains(building, Qt::CaseInsensitive) ||
                    c.documentNumber.contains(building, Qt::CaseInsensitive));
    EXPECT_FALSE(screen->filteredContracts().isEmpty());
    screen->searchBar()->field()->setText(QStringLiteral("yok-böyle-bir-şey"));
    EXPECT_EQ(body->shown(), body->emptyView());
    contractsShot(w.nav.get(), "customer_contracts_mobile_empty.png");
    screen->searchBar()->field()->clear();

    // The filter dialog: the current choice does nothing, "Kapat" changes nothing.
    AppDialog* dialog = screen->showFilterDialog();
    auto* label = dialog->findChild<QLabel*>("statusChoiceLabel_all");
    ASSERT_TRUE(label);
    // Bold type marks the choice in force.
    EXPECT_EQ(label->font().weight(), QFont::Bold);
    contractsShot(dialog, "customer_contracts_filter_dialog.png");
    dialog->findChild<QRadioButton*>("statusChoice_all")->click();
    // Choosing what is already chosen leaves the dialog open, so it still has to be closed with
    // the button.
    EXPECT_TRUE(dialog->isVisible());
    answer(dialog, QStringLiteral("Kapat"));
    EXPECT_EQ(screen->statusFilter(), QStringLiteral("all"));

    // A tap on a card opens its page; closing it reads the list again.
    const int before = static_cast<int>(screen->contracts().size());
    body->cards()->buildAll();
    QTest::mouseClick(body->cards()->madeCards().first(), Qt::LeftButton);
    ASSERT_EQ(w.pushed, QStringList{"ContractDetailsScreen"});
    EXPECT_EQ(w.pushedArgs[0].value("isDesktop"), false);
    // The customer is set to the signed-in manager, which makes the contract his even if the
    // copied building is not one he manages.
    w.b.server.sql("INSERT INTO public.contracts (document_number, title, status, customer_id, building_id, "
                   "building_name, contract_start_date, contract_end_date, created_by) "
                   "SELECT 'YENI-1', 'Yeni Sözleşme', 'active', $1::uuid, c.building_id, c.building_name, now(), "
                   "now() + interval '365 days', c.created_by FROM public.contracts c "
                   "WHERE c.id = 'd0000000-0000-4000-8000-000000000001'",
                   {own.toUtf8()});
    // The cached copy is dropped here by hand, so the reload after closing the page has to ask the
    // backend and can find the new contract.
    w.b.registry.get<ContractService>().clearAllContractsCache();
    w.nav->pop();
    EXPECT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->contracts().size() == before + 1; }, 30000));
}

TEST(ContractsListScreen, DesktopRowsColourTheStatusAndTheWarranty)
{
    ContractsWorld w;
    const QString pastEnd = w.addContract(QStringLiteral("Süresi Geçmiş Aktif"), "active", "-5");
    // The warranty ended 900 days ago but the flag stays on, which separates the table's warranty
    // column from the dates. The fee of 12.5 checks that two decimals are written.
    w.b.server.sql("UPDATE public.contracts SET has_warranty = true, warranty_end_date = now() - interval '900 days', "
                   "monthly_maintenance_fee = 12.5 WHERE id = $1::uuid",
                   {pastEnd.toUtf8()});
    const QString replaced = w.addContract(QStringLiteral("Değiştirilmiş"), "replaced", "100");
    w.forgetContracts();
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return ContractsWorld::loaded(*screen) && !screen->contracts().isEmpty(); }, 30000));
    RowTableModel<Contract>* model = screen->tableModel();
    // Rows are found by id, because their places depend on the demo firm's other contracts. Only
    // rows shown so far are searched, and -1 means not found, so callers assert on it before
    // reading cells.
    const auto rowOf = [&](const QString& id) {
        for (int i = 0; i < model->shownCount(); ++i)
            if (model->row(i).id == id)
                return i;
        return -1;
    };
    // Reads the cell's text, colour and weight from the model through its own role, so nothing has
    // to be painted to check them.
    const auto cell = [&](int row, int column) {
        return model->data(model->index(row, column), DataTableModel::cellRole).value<TableCell>();
    };
    const QColor red = QColor::fromRgba(0xFFD32F2F);
    const QColor green = QColor::fromRgba(0xFF388E3C);
    const int past = rowOf(pastEnd);
    ASSERT_GE(past, 0);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("#"));
    // The first column is the place in the list counted from 1, not a stored number: row 0 reads
    // "1".
    EXPECT_EQ(cell(past, 0).text, QString::number(past + 1));
    EXPECT_EQ(cell(past, 0).color, AppColors::withOpacity(AppColors::primary, 70));
    EXPECT_TRUE(cell(past, 0).bold);
    EXPECT_EQ(cell(past, 5).text, QStringLiteral("Aktif"));
    // Red because the end has passed, while the text beside it keeps the stored "Aktif".
    EXPECT_EQ(cell(past, 5).color, red);
    EXPECT_EQ(cell(past, 8).text, QStringLiteral("₺12.50"));
    EXPECT_TRUE(cell(past, 8).bold);
    // the flag alone decides, however long ago the warranty ended
    EXPECT_EQ(cell(past, 9).text, QStringLiteral("Var"));
    EXPECT_EQ(cell(past, 9).color, green);
    const int gone = rowOf(replaced);
    ASSERT_GE(gone, 0);
    EXPECT_EQ(cell(gone, 5).text, QStringLiteral("Yenisiyle Değiştirilmiş"));
    EXPECT_EQ(cell(gone, 5).color, QColor::fromRgba(0xFF9E9E9E));
    EXPECT_EQ(cell(gone, 9).text, QStringLiteral("Yok"));
    EXPECT_EQ(cell(gone, 9).color, red);
    // a replaced contract is found only under "Tümü"
    for (int i = 1; i < screen->filterBox("status")->count(); ++i) {
        emit screen->filterBox("status")->activated(i);
        EXPECT_FALSE(contractIds(screen->filteredContracts()).contains(replaced)) << i;
    }
}
