// A list model on the scaffold: the views it builds, the controls of its
// declared values, the panel tools, the table's own paging, the reset and the
// small-screen list; and the export of the rows with progress.
#include "components/app_dialog.h"
#include "components/list_export.h"
#include "components/list_filter_dialog.h"
#include "components/list_presenter.h"
#include "layouts/snack_bar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <QCoroTimer>

#include "support/list_gestures.h"
#include "ui/ui_test_helpers.h"

using uitest::waitUntil;

namespace {

// The row type of these tests. The id is what the presenters take as a row's identity, the name is
// what the search and both sort orders read, and the district is what the filter and the grouping
// read.
struct Stop {
    QString id;
    QString name;
    QString district;
};

// Makes rows whose contents follow from their index, so the expected counts can be worked out by
// hand. Row i gets district i % 3: of 130 rows, Konak has 44 (0, 3 up to 129), Buca 43 (1 to 127)
// and Bornova 43 (2 to 128). The number is padded to three digits so that comparing names as text
// gives the numeric order; unpadded, "Durak 2" would sort after "Durak 128". That holds up to 1000
// rows.
QList<Stop> stops(int count)
{
    static const QStringList districts{"Konak", "Buca", "Bornova"};
    QList<Stop> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QString::number(i), QString("Durak %1").arg(i, 3, 10, QLatin1Char('0')), districts[i % 3]});
    return rows;
}

// Two orders by the same field, each with its own comparator. They are separate from the direction
// flag, which turns round whichever order is chosen.
enum class Order { name, nameDown };

// The scaffold most of the tests share: a widget with one list whose search, filter, sort,
// direction and grouping are all declared. The first four fields are the storage behind the
// declared values: a control or a ListValue writes them, the row filter reads the district from
// here, and the tests check them directly. The constructor fills the list with 130 rows and shows
// it, so a test can act on it at once.
struct StopList : QWidget {
    QString search;
    std::optional<QString> district;
    Order order = Order::name;
    bool ascending = true;
    ListScreenView* list;
    ListModel<Stop>* model;
    ListPresenter<Stop>* views;
    ListValue<std::optional<QString>>* districtValue;
    ListValue<Order>* orderValue;
    ListValue<bool>* ascendingValue;
    // The rows handed to the open callback, in order, so a test can tell which row a click
    // reached.
    QList<Stop> opened;

    explicit StopList(bool desktop)
    {
        resize(1300, 900);
        ListScreenView::Options o;
        o.desktop = desktop;
        // No pause after typing. The tests that read the search value still wait for it instead of
        // expecting it straight after setText.
        o.searchDebounce = std::chrono::milliseconds(0);
        o.title = "Duraklar";
        o.actions = {{"Excel", "table_view", [] {}}};
        list = new ListScreenView(o, this);
        (new QVBoxLayout(this))->addWidget(list);
        model = new ListModel<Stop>({}, this);
        // The search and the sort are declared with resetsPage and the district below is not. The
        // paging test depends on that difference: the first two go back to 50 rows, the district
        // keeps the page reached.
        ListValue<QString>* searchValue = model->text({.key = "q", .resetsPage = true}, search);
        // The first choice holds an invalid QVariant, which stands for no district, so an empty
        // optional shows as "Tüm İlçeler". Bornova is not among the choices although a third of
        // the rows have it, which gives the tests a value that can be in force with no item to
        // show it. Only Konak has a colour, hence the dot looked for on item 1.
        districtValue = model->optionalText(
            {.key = "district", .icon = "location_city", .caption = "İlçe", .counted = true,
             .choices = [] { return QList<ListChoice>{{QVariant(), "Tüm İlçeler"}, {"Konak", "Konak", Qt::red}, {"Buca", "Buca"}}; },
             .mobileHint = "İlçe", .blankWhenUnknown = true},
            district);
        // The name "sort", not the key "sortBy", is what the tests look the combo box up by, both
        // in the filter bar and in the filter dialog.
        orderValue = model->enumeration<Order>({.key = "sortBy", .name = "sort", .resetsPage = true}, order,
                                               {{Order::name, "name"}, {Order::nameDown, "nameDown"}}, Order::name,
                                               [](Order o) { return o == Order::name ? QString("İsim") : QString("Ters"); });
        ascendingValue = model->flag({.key = "asc", .saves = false}, ascending);
        // With saves set, a click on the grouping tool asks for a save at once. The count in the
        // header comes from the rows of the group it is given, so it changes when the group does.
        model->grouping({.key = "groupByDistrict", .saves = true},
                        {.key = [](const Stop& s) { return s.district; },
                         .header = [](const RowGroup<Stop>& g) {
                             return GroupedTableView::Header{"location_city", g.key, {}, QString("%1 durak").arg(g.rows.size())};
                         }});
        model->setColumns({{.table = {"name", "Durak", 2}, .cell = [](const Stop& s) { return TableCell::plain(s.name); }},
                           {.table = {"district", "İlçe", 1}, .cell = [](const Stop& s) { return TableCell::plain(s.district); }}});
        model->searchIn(searchValue, {[](const Stop& s) { return s.name; }});
        // Reads the district field each time it is called, so it follows the value without being
        // declared again. An empty optional lets each row through.
        model->where([this](const Stop& s) { return !district || s.district == *district; });
        // Both comparators are strict, as a sort needs: equal names compare false either way. The
        // direction value is passed along with the order, so name with ascending off also puts the
        // highest name first.
        model->sortBy<Order>(orderValue,
                             {{Order::name, [](const Stop& a, const Stop& b) { return a.name < b.name; }},
                              {Order::nameDown, [](const Stop& a, const Stop& b) { return a.name > b.name; }}},
                             ascendingValue);
        views = new ListPresenter<Stop>(model, list,
                                        {.id = [](const Stop& s) { return s.id; },
                                         .open = [this](Stop s) { opened.append(s); },
                                         .tableName = "stopTable",
                                         .gridName = "stopGrid",
                                         .grid = {.cardHeight = 120},
                                         .groupedName = "stopGroups",
                                         .mobileName = "stopCards"},
                                        this);
        views->bindSearch(searchValue);
        // The two layouts get different controls, and a test must ask for those of its own layout:
        // combo boxes, the direction button, the grouping and column tools on the desktop, a
        // single drop-down on the small screen.
        if (desktop) {
            list->setFilters({views->control(districtValue), views->sortControl(orderValue, ascendingValue)});
            views->groupingTool("groupByDistrict", {.icon = "location_city", .tip = "İlçeye Göre Grupla"});
            views->columnsTool();
        } else {
            list->setMobileFilters({views->dropdown(districtValue)});
        }
        model->setRows(stops(130));
        show();
    }
};

} // namespace

// Works in both directions: a control sets the value, then a value set in code moves the control.
// The steps build on one another, so Bornova and the descending order are still in force when the
// search is typed.
TEST(ListPresenter, DesktopControlsFollowAndSetTheValues)
{
    StopList h(true);
    QComboBox* box = h.views->filterBox("district");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), "Tüm İlçeler");
    EXPECT_FALSE(box->itemIcon(1).isNull()) << "a choice's dot";
    EXPECT_EQ(h.views->filterBox("sort")->itemText(1), "Ters") << "an enumeration's labels";

    box->setCurrentIndex(2);
    // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand. The other combo box steps below do the same.
    emit box->activated(2);
    EXPECT_EQ(h.district, QString("Buca"));
    EXPECT_EQ(h.views->tableModel()->filteredCount(), 43);

    h.districtValue->set(QString("Bornova"));
    EXPECT_EQ(box->currentIndex(), -1) << "a value none of the items holds shows no item";
    // Buca and Bornova both have 43 rows, so this count alone does not show which one is filtered.
    // The first row checked further down does: 128 % 3 is 2, which is Bornova.
    EXPECT_EQ(h.views->tableModel()->filteredCount(), 43) << "and stays in force";

    QToolButton* direction = h.views->directionButton();
    ASSERT_TRUE(direction);
    EXPECT_EQ(direction->toolTip(), "Artan Sıra");
    direction->click();
    EXPECT_FALSE(h.ascending);
    EXPECT_EQ(direction->toolTip(), "Azalan Sıra");
    EXPECT_EQ(h.views->tableModel()->row(0).name, "Durak 128");

    h.list->searchField()->setText("Durak 00");
    ASSERT_TRUE(waitUntil([&] { return h.search == "Durak 00"; }));
    EXPECT_EQ(h.views->tableModel()->filteredCount(), 3) << "Bornova's 002, 005 and 008";
}

// Tells two counts apart. The model's displayedCount is how many rows may be shown and grows by
// whole pages of 50; the table's shownCount is how many it really has. After two more pages they
// are 150 and 130.
TEST(ListPresenter, TheTableShowsFiftyMoreAtTheEndOfItsScroll)
{
    StopList h(true);
    RowTableModel<Stop>* table = h.views->tableModel();
    EXPECT_EQ(table->shownCount(), 50);
    EXPECT_EQ(h.list->state().shown, 50);
    EXPECT_TRUE(h.list->state().hasMore);
    EXPECT_EQ(h.list->loadingText()->text(), "50 / 130 yüklendi");
    EXPECT_FALSE(h.list->loadingRing()->isVisibleTo(h.list)) << "nothing is read: no ring";
    // One call is enough to go through both remaining pages, as the counts that follow show.
    test::wheelDown(h.list->tableScroll());
    EXPECT_EQ(table->shownCount(), 130) << "a page more at each end, to the last row";
    EXPECT_EQ(h.model->displayedCount(), 150);
    EXPECT_FALSE(h.list->loadingRow()->isVisibleTo(h.list));
    h.orderValue->set(Order::nameDown);
    EXPECT_EQ(h.model->displayedCount(), 50) << "a declared change starts again";
    EXPECT_EQ(table->shownCount(), 50);

    // The click goes to the viewport, since that is the widget of an item view that takes the
    // mouse and visualRect gives its coordinates. Under nameDown the first row is the highest
    // number, 129.
    QTest::mouseClick(h.views->tableView()->viewport(), Qt::LeftButton, {},
                      h.views->tableView()->visualRect(table->index(0, 1)).center());
    ASSERT_EQ(h.opened.size(), 1);
    EXPECT_EQ(h.opened[0].name, "Durak 129");
}

// Runs each change on a fresh list that has first been scrolled beyond its first page, so that
// going back to 50 can be told from never having left it.
TEST(ListPresenter, PagingStartsAgainOnADeclaredChange)
{
    // A page more at the scroll's end; a new search, sort or grouping shows
    // the first page again, a filter that keeps the order does not.
    const int grown = -1; // as many as the drag to the scroll's foot showed
    const struct {
        const char* name;
        std::function<void(StopList&)> change;
        int displayed;
    } cases[] = {
        {"a page more", [](StopList&) {}, grown},
        {"no page beyond the rows", [](StopList& h) { test::scrollToLast(h.list, test::Gesture::endKey); }, 150},
        {"a new search starts again", [](StopList& h) { h.list->searchField()->setText("Durak"); }, 50},
        {"a new sort starts again",
         [](StopList& h) {
             QComboBox* sort = h.views->filterBox("sort");
             sort->setCurrentIndex(1);
             emit sort->activated(1);
         },
         50},
        {"a district keeps the page",
         [](StopList& h) {
             QComboBox* district = h.views->filterBox("district");
             district->setCurrentIndex(2);
             emit district->activated(2);
         },
         grown},
        {"a grouping starts again", [](StopList& h) { h.views->groupingButton("groupByDistrict")->click(); }, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StopList h(true);
        // The scroll bar has no range until the table has been laid out, and without one there is
        // nothing to drag.
        ASSERT_TRUE(waitUntil([&] { return h.list->tableScroll()->verticalScrollBar()->maximum() > 0; }));
        test::dragToFoot(h.list->tableScroll()->verticalScrollBar());
        // Taken before the change, because how many pages one drag brings is not fixed here. The
        // cases marked as grown are compared with this number, and it must be above 50 or they
        // would prove nothing.
        const int shown = h.model->displayedCount();
        ASSERT_GT(shown, 50);
        // The case for the end of the rows expects 150: the first multiple of 50 that covers 130
        // rows, and no page after it.
        c.change(h);
        EXPECT_EQ(h.model->displayedCount(), c.displayed == grown ? shown : c.displayed);
    }
}

// Goes from the grouped table to the column choice and on to the card grid in one list. The
// grouping is still switched on when the grid is opened, so this also shows that the grid takes
// its place.
TEST(ListPresenter, GroupingGridAndColumnTools)
{
    StopList h(true);
    QToolButton* group = h.views->groupingButton("groupByDistrict");
    ASSERT_TRUE(group);
    // Set up before the click, since a spy counts only what is sent after it was made.
    QSignalSpy saves(h.model, &ListModelCore::saveRequested);
    group->click();
    EXPECT_EQ(saves.count(), 1) << "this grouping saves at once";
    EXPECT_EQ(h.list->state().mode, ListScreenView::Mode::grouped);
    GroupedTableView* grouped = h.views->groupedView();
    // The groups stand in the order of their names, not of the rows: Bornova, Buca, Konak,
    // although row 0 is in Konak. That is why group 1 is Buca in the click below.
    ASSERT_EQ(grouped->groupCount(), 3);
    EXPECT_EQ(grouped->groupTitle(0), "Bornova");
    EXPECT_EQ(grouped->groupCountText(0), "43 durak");
    // This grouping is declared without paging, so all 130 rows are there at once, not the first
    // 50.
    EXPECT_EQ(h.list->state().shown, 130);
    emit grouped->rowClicked(1, 0);
    ASSERT_EQ(h.opened.size(), 1);
    EXPECT_EQ(h.opened[0].district, "Buca");

    ColumnChooserDialog* chooser = h.views->openColumnChooser();
    // The toggle takes effect while the dialog is still open; closing it is not what applies the
    // choice.
    chooser->toggle("district");
    EXPECT_FALSE(h.model->isColumnShown("district"));
    chooser->close();

    h.list->gridButton()->click();
    EXPECT_EQ(h.list->state().mode, ListScreenView::Mode::grid);
    EXPECT_FALSE(group->isVisibleTo(h.list)) << "the list tools hide over the cards";
    EXPECT_EQ(h.views->gridModel()->itemCount(), 50);
    EXPECT_TRUE(h.views->gridModel()->hasLoadingTile());
    // One move to the end brings one page, 50 to 100 of the 130 rows, unlike scrollToLast in the
    // later tests, which goes on to the last row.
    test::toEnd(h.list, test::Gesture::endKey);
    EXPECT_EQ(h.views->gridModel()->itemCount(), 100) << "the grid grows by a page at its end";
}

namespace {

// The server's answer to a range of the stops, a turn of the event loop later.
QCoro::Task<RowPage<Stop>> stopRange(QList<Stop> all, int offset, int limit, int* asked)
{
    ++*asked;
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_return RowPage<Stop>{all.mid(offset, limit), int(all.size())};
}

} // namespace

// Each case builds its own list, checks the rows it starts with, scrolls to the last row and
// checks that nothing is left to come. A view that is not paged starts with 130 rows when they are
// all held, but with 50 when they come from the server, because it can show only what has arrived.
TEST(ListPresenter, EveryViewReachesTheLastRowHeldOrReadFromTheServer)
{
    // Each view at its end shows the next page of what is held, or reads the
    // server's next range, until the last row: whether it shows a page at a
    // time (the table, a paged grid, group or small-screen list) or every row
    // it holds (and then only what the server has not sent yet comes).
    enum class View { table, grid, grouped, mobile };
    const struct {
        const char* name;
        View view;
        bool paged;  // the grid's, the grouping's or the small-screen list's paging
        bool server; // the rows come a range of 50 at a time
        test::Gesture gesture;
        int first;   // rows shown at first
    } cases[] = {
        {"table of held rows", View::table, true, false, test::Gesture::scrollbar, 50},
        {"table of the server's rows", View::table, true, true, test::Gesture::wheel, 50},
        {"paged grid", View::grid, true, false, test::Gesture::wheel, 50},
        {"whole grid of held rows", View::grid, false, false, test::Gesture::endKey, 130},
        {"whole grid of the server's rows", View::grid, false, true, test::Gesture::scrollbar, 50},
        {"paged groups", View::grouped, true, false, test::Gesture::endKey, 50},
        {"paged groups of the server's rows", View::grouped, true, true, test::Gesture::wheel, 50},
        {"whole groups of the server's rows", View::grouped, false, true, test::Gesture::scrollbar, 50},
        {"paged small-screen list", View::mobile, true, false, test::Gesture::wheel, 50},
        {"whole small-screen list of the server's rows", View::mobile, false, true, test::Gesture::endKey, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        const bool desktop = c.view != View::mobile;
        host.resize(desktop ? 1300 : 420, desktop ? 900 : 800);
        ListScreenView::Options o;
        o.desktop = desktop;
        o.title = "Duraklar";
        o.loadingText = [](int shown, int total) { return QString("%1 / %2 durak yüklendi").arg(shown).arg(total); };
        auto* list = new ListScreenView(o, &host);
        (new QVBoxLayout(&host))->addWidget(list);
        auto* model = new ListModel<Stop>({}, &host);
        model->grouping({.key = "groupByDistrict"}, {.key = [](const Stop& s) { return s.district; },
                                                     .header = [](const RowGroup<Stop>& g) {
                                                         return GroupedTableView::Header{{}, g.key, {},
                                                                                         QString("%1 durak").arg(g.rows.size())};
                                                     },
                                                     .paged = c.paged});
        model->setColumns({{.table = {"name", "Durak", 2}, .cell = [](const Stop& s) { return TableCell::plain(s.name); }}});
        auto* views = new ListPresenter<Stop>(model, list,
                                              {.id = [](const Stop& s) { return s.id; },
                                               .tableName = "stopTable",
                                               .gridName = "stopGrid",
                                               .gridPaged = c.paged,
                                               .groupedName = "stopGroups",
                                               .mobileName = "stopCards",
                                               .mobilePaged = c.paged},
                                              &host);
        // Both the expected rows and the counter belong to one case, so the requests of one case
        // do not add to the next.
        const QList<Stop> all = stops(130);
        int asked = 0;
        if (c.server) {
            // The first range is put in directly and not asked of the loader, so it does not count
            // as a request. It carries the total of 130, from which the list knows that more rows
            // exist.
            model->setPageLoader([all, &asked](int offset, int limit) { return stopRange(all, offset, limit, &asked); });
            model->setPage({all.mid(0, 50), int(all.size())});
        } else {
            model->setRows(all);
        }
        // The table is what shows by default, so only the grid and the groups need a switch here.
        // It is made before the window is shown.
        if (c.view == View::grid)
            model->setListView(false);
        if (c.view == View::grouped)
            model->setGrouped("groupByDistrict", true);
        host.show();
        // Counts the rows in the view under test from that view's own model. The groups have no
        // single count, so that case leaves the switch and adds up the rows of each group.
        const auto shown = [&] {
            switch (c.view) {
            case View::table:
                return views->tableModel()->shownCount();
            case View::grid:
                return views->gridModel()->itemCount();
            case View::mobile:
                return views->mobileModel()->itemCount();
            case View::grouped:
                break;
            }
            int rows = 0;
            for (const QList<Stop>& g : views->groupRows())
                rows += static_cast<int>(g.size());
            return rows;
        };
        // The view's own count and the state the list reports must agree, or the footer would tell
        // of other rows than those on screen.
        EXPECT_EQ(shown(), c.first);
        EXPECT_EQ(list->state().shown, c.first);
        EXPECT_EQ(list->state().total, 130);
        ASSERT_TRUE(test::scrollToLast(list, c.gesture)) << test::gestureName(c.gesture).toStdString();
        EXPECT_EQ(shown(), 130);
        EXPECT_EQ(model->rows().size(), 130);
        EXPECT_FALSE(list->state().hasMore);
        // After the first 50 rows the ranges start at 50 and at 100, so two requests reach 130. A
        // third would mean a range asked twice or one asked beyond the end.
        EXPECT_EQ(asked, c.server ? 2 : 0) << "two ranges after the first, each asked once";
        if (c.view == View::grouped) {
            // Group 0 is Bornova. It has 16 of the first 50 rows (2, 5 up to 47) and 43 of all
            // 130, so a header left from the first range would show a smaller number.
            EXPECT_EQ(views->groupedView()->groupCountText(0), "43 durak") << "the groups grew with their rows";
            EXPECT_FALSE(list->groupedLoadingRow()->isVisibleTo(list)) << "no footer once nothing is read";
        }
        if (c.view == View::mobile && c.server) {
            EXPECT_FALSE(views->mobileModel()->hasLoadingTile());
        }
    }
}

// Lets the loader fail, gives the list time to try again by itself, then makes the loader work and
// scrolls once more. The failure must leave the 50 rows and the promise of more in place, or the
// later gesture would have nothing to go on from.
TEST(ListPresenter, AFailedRangeIsAskedAgainOnlyByTheNextGesture)
{
    QWidget host;
    host.resize(1300, 900);
    ListScreenView::Options o;
    o.title = "Duraklar";
    auto* list = new ListScreenView(o, &host);
    (new QVBoxLayout(&host))->addWidget(list);
    auto* model = new ListModel<Stop>({}, &host);
    model->setColumns({{.table = {"name", "Durak", 2}, .cell = [](const Stop& s) { return TableCell::plain(s.name); }}});
    new ListPresenter<Stop>(model, list, {.id = [](const Stop& s) { return s.id; }, .tableName = "stopTable"}, &host);
    const QList<Stop> all = stops(130);
    int asked = 0;
    bool failing = true;
    // This lambda is not a coroutine, since it has a plain return, so the exception leaves the
    // call itself and not an awaited task. It counts only the failing calls; stopRange counts the
    // others, so no request is counted twice.
    model->setPageLoader([&](int offset, int limit) -> QCoro::Task<RowPage<Stop>> {
        if (failing) {
            ++asked;
            throw MessageError("Bağlantı yok");
        }
        return stopRange(all, offset, limit, &asked);
    });
    model->setPage({all.mid(0, 50), int(all.size())});
    host.show();
    test::dragToFoot(list->tableScroll()->verticalScrollBar());
    // Waits for both conditions: a request was made, and the reading that it began is over. Either
    // one alone could hold before the failure has been dealt with.
    ASSERT_TRUE(waitUntil([&] { return asked > 0 && !model->isReadingRows(); }));
    // One drag may ask more than once, so the number is noted and later compared, not expected to
    // be exactly one.
    const int askedByTheDrag = asked;
    EXPECT_GE(askedByTheDrag, 1);
    // Turns the event loop for about a tenth of a second, so that a repeat waiting on a timer or
    // in the event queue would have run and been counted.
    for (int i = 0; i < 20; ++i)
        QTest::qWait(5);
    EXPECT_EQ(asked, askedByTheDrag) << "a failed range is not asked for again and again by itself";
    EXPECT_TRUE(list->state().hasMore);
    EXPECT_FALSE(list->loadingRing()->isVisibleTo(list)) << "no ring while nothing is read";
    EXPECT_EQ(list->loadingText()->text(), "50 / 130 yüklendi");
    failing = false;
    ASSERT_TRUE(test::scrollToLast(list, test::Gesture::wheel)) << "the wheel at the end asks again";
    EXPECT_EQ(model->rows().size(), 130);
}

// The chooser can change only the columns it offers. A column outside it keeps its flag, even when
// that flag changes after the dialog has opened.
TEST(ListPresenter, AColumnLeftOutOfTheChoiceKeepsItsFlag)
{
    StopList h(true);
    // Works on a copy of the columns and sets it as a whole. Index 1 is the district, the second
    // column declared by the scaffold.
    QList<ListColumn<Stop>> columns = h.model->columns();
    columns[1].inChooser = false;
    h.model->setColumns(columns);
    ColumnChooserDialog* chooser = h.views->openColumnChooser();
    EXPECT_FALSE(chooser->findChild<QWidget*>("district")) << "not offered";
    // Hidden while the choice is open: its answer, made from the map it
    // opened with, does not show it again.
    h.model->setColumnVisible("district", false);
    chooser->toggle("name");
    EXPECT_FALSE(h.model->isColumnShown("name"));
    EXPECT_FALSE(h.model->isColumnShown("district")) << "the choice's answer leaves it as it was";
    chooser->close();
}

// Sets the search from its field and the filter from code, so the reset has to clear values that
// arrived in two ways, and their controls along with them.
TEST(ListPresenter, TheResetEmptiesTheSearchFieldAndTheFilters)
{
    StopList h(true);
    h.list->searchField()->setText("Durak 1");
    ASSERT_TRUE(waitUntil([&] { return h.search == "Durak 1"; }));
    h.districtValue->set(QString("Konak"));
    h.list->resetButton()->click();
    EXPECT_EQ(h.search, "");
    EXPECT_EQ(h.list->searchField()->text(), "");
    EXPECT_EQ(h.district, std::nullopt);
    EXPECT_EQ(h.views->filterBox("district")->currentText(), "Tüm İlçeler");
    EXPECT_EQ(h.views->tableModel()->filteredCount(), 130);
}

// The scaffold does not ask for paging on the small screen, so the cards hold all 130 rows from
// the start. Choice 1 is Konak, since 0 is the entry for no district, and that leaves 44 rows.
TEST(ListPresenter, TheSmallScreenListShowsEveryRowAndItsDropDowns)
{
    StopList h(false);
    ASSERT_TRUE(h.views->mobileModel());
    EXPECT_EQ(h.views->mobileModel()->itemCount(), 130);
    EXPECT_FALSE(h.views->tableModel()) << "no desktop views on the small screen";
    CommonFilterDropdown* dropdown = h.views->mobileDropdown("district");
    ASSERT_TRUE(dropdown);
    dropdown->choose(1);
    EXPECT_EQ(h.district, QString("Konak"));
    EXPECT_EQ(h.views->mobileModel()->itemCount(), 44);
    EXPECT_TRUE(h.list->state().filtered);
}

// A card painted from its row: the row at the card's place, its index and
// the view the user switched to, on the desktop grid and the small screen.
TEST(ListPresenter, RowPaintersDrawEachCardFromTheRowAtItsPlace)
{
    for (const bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "desktop" : "small screen");
        QWidget host;
        host.resize(1300, 900);
        ListScreenView::Options o;
        o.desktop = desktop;
        auto* list = new ListScreenView(o, &host);
        (new QVBoxLayout(&host))->addWidget(list);
        auto* model = new ListModel<Stop>({}, &host);
        model->listView({.key = "isListView"});
        QStringList painted;
        // Writes down what each painted card was given, such as "Durak 001@1 cards", in place of
        // drawing it. A row paired with the wrong index or view then shows up as a different text.
        const auto record = [&painted](QPainter*, const QRect&, const Stop& s, int index, bool listView) {
            painted.append(QString("%1@%2%3").arg(s.name).arg(index).arg(listView ? " list" : " cards"));
        };
        auto* views = new ListPresenter<Stop>(model, list,
                                              {.id = [](const Stop& s) { return s.id; },
                                               .tableName = "stopTable",
                                               .gridName = "stopGrid",
                                               .grid = {.cardHeight = 120},
                                               .gridCard = record,
                                               .mobileName = "stopCards",
                                               .mobileCard = record},
                                              &host);
        // Only the small screen gets this switch, so the pointer is null on the desktop and is
        // used only in the other branch below.
        QToolButton* toggle = desktop ? nullptr : views->addMobileViewSwitch([model](bool l) { model->setListView(l); });
        model->setRows(stops(3));
        host.show();
        CardGridView* cards = desktop ? views->gridView() : views->mobileList();
        ASSERT_TRUE(cards);
        if (desktop) {
            list->gridButton()->click();
            ASSERT_TRUE(waitUntil([&] { return list->state().mode == ListScreenView::Mode::grid; }));
        } else {
            // Cleared before each grab so that only this painting is examined, not what was
            // painted when the window was shown or before the switch. The grab renders the widget
            // at once, so the record is complete when it returns.
            painted.clear();
            cards->grab();
            EXPECT_TRUE(painted.contains("Durak 001@1 list")) << painted.join(", ").toStdString();
            toggle->click();
        }
        painted.clear();
        cards->grab();
        for (const char* expected : {"Durak 000@0 cards", "Durak 001@1 cards", "Durak 002@2 cards"})
            EXPECT_TRUE(painted.contains(QString::fromUtf8(expected))) << painted.join(", ").toStdString();
        // Three rows have the places 0 to 2, so an index of 3 would mean that the painter was
        // called for a place with no row.
        EXPECT_FALSE(painted.join(",").contains("@3")) << "no card without a row";
    }
}

// Here the buttons and the label are made by the screen itself and only bound to the model. They
// must follow a change however it comes: from a click, from a value set in code or from the reset.
TEST(ListPresenter, ToolsOfTheScreensOwnLookFollowTheModel)
{
    StopList h(false);
    auto* view = new QToolButton(&h);
    auto* filter = new QToolButton(&h);
    auto* badge = new QLabel(filter);
    QList<bool> asked;
    // The callback is given the view asked for and has to set it on the model itself. The tooltip
    // names the view a click leads to, so it offers the cards while the list is showing.
    h.views->bindMobileViewSwitch(view, [&](bool listView) {
        asked.append(listView);
        h.model->setListView(listView);
    });
    h.views->bindFilterBadge(badge, [&h] { return h.model->activeFilterCount(); });
    EXPECT_EQ(view->toolTip(), "Kart Görünümü");
    // Reads the badge's own hidden flag. Its parent button is made after the scaffold was shown
    // and is not shown itself, so isVisible would be false even with a filter applied.
    EXPECT_TRUE(badge->isHidden()) << "no filter applied";
    view->click();
    EXPECT_EQ(asked, QList<bool>{false}) << "the click asks for the other view";
    EXPECT_EQ(view->toolTip(), "Liste Görünümü");
    h.districtValue->set(QString("Buca"));
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->text(), "1");
    h.model->reset();
    EXPECT_TRUE(badge->isHidden());
}

// Opens the dialog three times on the same list: left with İptal, left with Uygula, and in the
// immediate form, which has no working values to hand over. The values carry on from one to the
// next, so the last one starts from Buca.
TEST(ListFilterDialog, WorkingValuesGoToTheListOnlyWithUygula)
{
    StopList h(false);
    QSignalSpy saves(h.model, &ListModelCore::saveRequested);
    int applied = 0;
    // Each opening gives a dialog with combo boxes of its own, so the pointers found in the one
    // before must be looked up again.
    const auto open = [&] {
        return openListFilterDialog(&h, {.objectName = "stopFilterDialog",
                                         .sections = {{h.districtValue, "İlçe", "İlçe Seçin"},
                                                      {h.orderValue, "Sıralama", "Sıralama Seçin"}},
                                         .applied = [&applied, &h] {
                                             ++applied;
                                             // The callback tells the model that its values have
                                             // changed, and the small-screen list then has Buca's
                                             // 43 rows. It asks for no save, which is why the spy
                                             // still counts none.
                                             h.model->changed();
                                         }});
    };
    AppDialog* dialog = open();
    auto* district = dialog->findChild<QComboBox*>("district");
    ASSERT_TRUE(district);
    EXPECT_EQ(district->placeholderText(), "İlçe Seçin");
    district->setCurrentIndex(2);
    emit district->activated(2);
    EXPECT_EQ(h.district, std::nullopt) << "a working value only";
    dialog->reject();
    EXPECT_EQ(h.district, std::nullopt) << "İptal hands nothing on";
    EXPECT_EQ(applied, 0);

    dialog = open();
    district = dialog->findChild<QComboBox*>("district");
    auto* sort = dialog->findChild<QComboBox*>("sort");
    district->setCurrentIndex(2);
    emit district->activated(2);
    sort->setCurrentIndex(1);
    emit sort->activated(1);
    QPushButton* apply = nullptr;
    // The button is found by its text, since the test has no object name to look for. If none
    // matches, the pointer stays null and the assertion ends the test before the click.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == "Uygula")
            apply = b;
    ASSERT_TRUE(apply);
    apply->click();
    EXPECT_EQ(h.district, QString("Buca"));
    EXPECT_EQ(h.order, Order::nameDown);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(saves.count(), 0) << "the screen decides what Uygula saves";
    EXPECT_EQ(h.views->mobileModel()->itemCount(), 43);

    dialog = openListFilterDialog(&h, {.sections = {{h.districtValue, "İlçe", "İlçe Seçin"}},
                                       .immediate = true,
                                       .model = h.model});
    district = dialog->findChild<QComboBox*>("district");
    district->setCurrentIndex(1);
    emit district->activated(1);
    EXPECT_EQ(h.district, QString("Konak")) << "an immediate dialog applies each choice";
    EXPECT_EQ(h.views->mobileModel()->itemCount(), 44);
    dialog->accept();
}

namespace {

// Stands in for the file writer: it keeps the rows for the test and reports a saved path without
// creating a file. The target is a pointer and must outlive the export.
QCoro::Task<ExportOutcome> writeInto(QList<QStringList> rows, QList<QStringList>* written)
{
    *written = rows;
    co_return ExportOutcome::saved(ExportOutcome::Kind::Saved, "/tmp/liste.xlsx");
}

} // namespace

TEST(ListExport, BuildsTheRowsInChunksThenWritesThem)
{
    QWidget host;
    host.resize(600, 400);
    host.show();
    QList<QStringList> written;
    std::optional<ExportOutcome> outcome;
    // Filled in by the export through its dialog option. A QPointer goes null when the dialog is
    // deleted, so the row callback can test it before each use.
    QPointer<ProgressDialog> dialog;
    QStringList messages;
    QCoro::waitFor(runListExport(&host, {.count = 25,
                                         .progress = {.title = "Excel Oluşturuluyor", .unit = "durak işlendi"},
                                         .processing = "işleniyor",
                                         .chunk = 10,
                                         .row = [&dialog, &messages](int i) {
                                             // Notes the progress as each row is built. With
                                             // chunks of 10, rows 0 to 9 see 0 processed and row
                                             // 10 is the first to see 10, so entries 9 and 10 of
                                             // this list lie on either side of the first step.
                                             if (dialog)
                                                 messages.append(QString::number(dialog->processed()));
                                             return QStringList{QString::number(i)};
                                         },
                                         .write = [&written](QList<QStringList> rows) { return writeInto(rows, &written); },
                                         .done = [&outcome](const ExportOutcome& o) { outcome = o; },
                                         .dialog = &dialog}));
    ASSERT_EQ(written.size(), 25);
    EXPECT_EQ(written[24], QStringList{"24"});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->path, "/tmp/liste.xlsx");
    EXPECT_EQ(messages.value(10), "10") << "the dialog counts a chunk at a time";
    EXPECT_EQ(messages.value(9), "0");
}

// Three ways for an export to end without a file: no rows, a cancel halfway, and a row that cannot
// be built. One flag serves all three and must stay false, since the writer may run only after the
// last row is ready.
TEST(ListExport, NothingToExportCancelAndFailure)
{
    QWidget host;
    host.resize(600, 400);
    host.show();
    bool wrote = false;
    // Sets the flag as soon as it is called, without waiting for the task to be awaited. The inner
    // coroutine captures nothing, so it does not depend on the temporary lambda, which is gone
    // when the call returns.
    const auto write = [&wrote](QList<QStringList>) -> QCoro::Task<ExportOutcome> {
        wrote = true;
        return []() -> QCoro::Task<ExportOutcome> { co_return ExportOutcome::cancel(); }();
    };

    // No row callback is given, since with a count of 0 there is no row to build. The text for the
    // empty case appears in the host's snack bar.
    QCoro::waitFor(runListExport(&host, {.count = 0, .emptyText = "Çıktı alınacak durak bulunamadı", .write = write}));
    EXPECT_FALSE(wrote);
    ASSERT_TRUE(SnackBar::currentIn(&host));
    EXPECT_EQ(SnackBar::currentIn(&host)->message(), "Çıktı alınacak durak bulunamadı");

    QPointer<ProgressDialog> dialog;
    QCoro::waitFor(runListExport(&host, {.count = 30,
                                         .chunk = 5,
                                         .row = [&dialog](int i) {
                                             // Cancels in the middle of the second chunk, which
                                             // runs from row 5 to row 9, so some rows are already
                                             // built and others are still to come.
                                             if (i == 7 && dialog)
                                                 dialog->cancel();
                                             return QStringList{};
                                         },
                                         .write = write,
                                         .dialog = &dialog}));
    EXPECT_FALSE(wrote) << "İptal stops before the file is written";

    QString failure;
    QCoro::waitFor(runListExport(&host, {.count = 3,
                                         .row = [](int i) -> QStringList {
                                             // The exception starts in the row callback, inside
                                             // the export. It reaches the failed callback as its
                                             // message and does not come out of waitFor.
                                             if (i == 2)
                                                 throw MessageError("Satır okunamadı");
                                             return {};
                                         },
                                         .write = write,
                                         .failed = [&failure](const QString& e) { failure = e; },
                                         .dialog = &dialog}));
    EXPECT_FALSE(wrote);
    EXPECT_EQ(failure, "Satır okunamadı");
    // Accepts a dialog that is deleted as well as one that is only hidden, and waits because the
    // closing may take a turn of the event loop.
    EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); })) << "the dialog closes on a failure";
}
