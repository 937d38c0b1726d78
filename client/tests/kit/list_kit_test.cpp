// The list scaffold, its saved state, superseded loads and the grouped view.
#include "kit_probe.h"

#include "layouts/master_desktop_layout.h"
#include "navigation/navigation_stack_manager.h"
#include "navigation/screen_state_registry.h"
#include "providers/route_provider.h"
#include "support/list_gestures.h"
#include "ui/ui_test_helpers.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>

using namespace kit_test;
using uitest::waitUntil;

namespace {

// A Frame must stay where it was built: the builder lambda captures `this` and the layout is given
// the address of `builders`. Members are destroyed in reverse order, so the layout goes before the
// builders, the routes, the registry and the stack that it was built upon.
struct Frame {
    NavigationStackManager stack;
    ScreenStateRegistry registry;
    std::unique_ptr<RouteProvider> routes;
    ScreenBuilders builders;
    std::unique_ptr<MasterDesktopLayout> layout;
    std::function<void(ProbeListScreen&)> onBuild;

    Frame()
    {
        registry.initializeDefaultFactories();
        routes = std::make_unique<RouteProvider>(stack, registry);
        builders.add("RecentActivitiesScreen", [this](const ScreenBuild& b) -> QWidget* {
            // This body runs when a route is built, not when the builder is registered. A test can
            // therefore set `onBuild` after the Frame exists, and it applies to the next screen;
            // an empty `onBuild` is skipped, since calling an empty std::function throws.
            auto* screen = new ProbeListScreen(b.context);
            if (onBuild)
                onBuild(*screen);
            return screen;
        });
        MasterDesktopLayout::Options options;
        options.builders = &builders;
        layout = std::make_unique<MasterDesktopLayout>(routes.get(), new QLabel("dashboard"), std::move(options));
        layout->resize(1500, 900);
        layout->show();
    }
    // Gives null whenever the layout's body is some other widget. The tests rely on that both
    // ways: non-null means the list route is up, null means it has been left.
    ProbeListScreen* probe() const { return dynamic_cast<ProbeListScreen*>(layout->body()); }
};

} // namespace

TEST(ListKit, ViewStateComesBackAfterLeavingTheRoute)
{
    Frame f;
    f.routes->navigateToRecentActivities();
    ASSERT_TRUE(waitUntil([&] { return f.probe() && !f.probe()->gate.isLoading(); }));
    ProbeListScreen* first = f.probe();
    first->list->searchField()->setText("Asansör 0");
    first->groupByDistrict = true;
    first->district = QStringLiteral("Buca");
    // The gate being idle does not say which search it finished, so `answeredFor` is checked with
    // it. Only then do the 100 rows below belong to "Asansör 0".
    ASSERT_TRUE(waitUntil([&] { return first->answeredFor == "Asansör 0" && !first->gate.isLoading(); }));
    ASSERT_EQ(first->rows.size(), 100) << "Asansör 000 .. 099";
    // A list opens with 50 rows shown, which may be too short for the offset used below. Raising
    // the limit changes the model, and the redraw then brings the view into line with it.
    first->model->setShownLimit(100);
    first->redraw();
    QScrollBar* bar = first->list->scrollBar();
    ASSERT_TRUE(bar);
    // A scroll bar clamps setValue to its maximum. Waiting until the range passes 900 makes sure
    // that 850 is stored as 850 and not cut down while the layout is still growing.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 900; }));
    bar->setValue(850);

    f.routes->navigateTo(ManagerRoute::buildings);
    ASSERT_TRUE(waitUntil([&] { return !f.probe(); }));
    // The next one opens with more rows shown at once, so the offset has room.
    f.onBuild = [](ProbeListScreen& s) { s.model->setShownLimit(100); };
    f.routes->navigateToRecentActivities();
    ASSERT_TRUE(waitUntil([&] { return f.probe() && !f.probe()->gate.isLoading(); }));
    ProbeListScreen* again = f.probe();
    EXPECT_NE(again, first);
    EXPECT_EQ(again->list->searchField()->text(), "Asansör 0");
    EXPECT_EQ(again->answeredFor, "Asansör 0") << "the restored search is what is loaded";
    EXPECT_TRUE(again->groupByDistrict);
    EXPECT_EQ(again->district, QStringLiteral("Buca"));
    // The scroll bar is looked up afresh on each pass and tested for null first, because the view
    // may not have one yet while the restored screen is still being laid out.
    ASSERT_TRUE(waitUntil([&] { return again->list->scrollBar() && again->list->scrollBar()->value() == 850; }))
        << "the offset is applied after the first frame";
}

TEST(ListKit, RestoreTakesKnownKeysAndStopsAtAValueOfTheWrongType)
{
    enum class Sort { name, date, fee };
    const QList<std::pair<Sort, QString>> names{{Sort::name, "name"}, {Sort::date, "date"}, {Sort::fee, "fee"}};
    // Each case gives a saved map, the four field values expected after the restore, and whether
    // the restore reports that it got through. The fields start as "", false, name and an empty
    // map, so an expected value equal to those means the field was left alone or given its
    // default.
    const struct {
        const char* name;
        QVariantMap saved;
        QString search;
        bool grouped;
        Sort sort;
        QVariantMap columns;
        bool complete;
    } cases[] = {
        {"nothing saved", {}, "", false, Sort::name, {}, true},
        {"every key", {{"q", "Bina"}, {"grouped", true}, {"sortBy", "fee"}, {"cols", QVariantMap{{"name", false}}}},
         "Bina", true, Sort::fee, {{"name", false}}, true},
        {"null and absent keys leave the fields", {{"q", QVariant()}, {"sortBy", "date"}}, "", false, Sort::date, {}, true},
        {"an unknown enumeration name gives the default", {{"sortBy", "nameAsc"}, {"grouped", true}}, "", true, Sort::name, {}, true},
        {"a text where a flag belongs stops there", {{"q", "Bina"}, {"grouped", "true"}, {"sortBy", "fee"}}, "Bina", false,
         Sort::name, {}, false},
        {"a column map with a non-flag is refused", {{"cols", QVariantMap{{"name", 1}}}, {"sortBy", "fee"}}, "", false,
         Sort::fee, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString search;
        bool grouped = false;
        Sort sort = Sort::name;
        QVariantMap columns;
        ViewStateBinding state;
        // The order of these declarations is the order in which the keys are read. With a text
        // saved under "grouped", "q" has already become "Bina" while "sortBy" is not reached and
        // stays at name. "cols" comes last, so a bad column map is refused after the sort has been
        // set to fee.
        state.text("q", search);
        state.flag("grouped", grouped);
        state.enumeration<Sort>("sortBy", sort, names, Sort::name);
        state.flagMap("cols", columns);
        EXPECT_EQ(state.restore(c.saved), c.complete);
        EXPECT_EQ(search, c.search);
        EXPECT_EQ(grouped, c.grouped);
        EXPECT_EQ(sort, c.sort);
        EXPECT_EQ(columns, c.columns);
        // What is saved reads back into fresh fields as the same values.
        QString search2;
        // The second set of fields starts out different where it can: the flag is the opposite of
        // the first one and the map holds a stray "x". They can match afterwards only if the
        // restore really wrote them, and replaced the map instead of adding to it.
        bool grouped2 = !grouped;
        Sort sort2 = Sort::date;
        QVariantMap columns2{{"x", true}};
        ViewStateBinding again;
        again.text("q", search2);
        again.flag("grouped", grouped2);
        again.enumeration<Sort>("sortBy", sort2, names, Sort::name);
        again.flagMap("cols", columns2);
        // This holds for the cases that stopped early too. Whatever was refused never reached the
        // fields, so saving them gives values of the right types that read back completely.
        EXPECT_TRUE(again.restore(state.save()));
        EXPECT_EQ(search2, search);
        EXPECT_EQ(grouped2, grouped);
        EXPECT_EQ(sort2, sort);
        EXPECT_EQ(columns2, columns);
        // A QVariantMap keeps its keys sorted, so they come out alphabetically and not in the
        // order declared. All four are written, even when the restored map was empty.
        EXPECT_EQ(state.save().keys(), QStringList({"cols", "grouped", "q", "sortBy"}));
    }
}

TEST(ListKit, TheRowsAlwaysBelongToTheNewestSearch)
{
    // The delays decide which answer arrives last. With 400 and 10 the newer search is answered
    // first, and the older answer, coming some 390 ms later, must not replace its rows; with 10
    // and 400 the older answer comes while the newer one is still awaited.
    const struct {
        const char* name;
        int firstMs;
        int secondMs;
    } cases[] = {
        {"the older answer comes last", 400, 10},
        {"the older answer comes first", 10, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeListScreen screen(ScreenContext::desktopScreen(nullptr, ManagerRoute::elevators));
        screen.answerTime = [&](const QString& search) { return search == "Asansör 01" ? c.firstMs : search == "Asansör 02" ? c.secondMs : 0; };
        screen.resize(1400, 800);
        screen.show();
        ASSERT_TRUE(waitUntil([&] { return !screen.gate.isLoading(); }));
        // Both texts are set without a turn of the event loop between them, so the second search
        // starts while the first is still unanswered. Waiting in between would leave nothing to
        // supersede.
        screen.list->searchField()->setText("Asansör 01");
        screen.list->searchField()->setText("Asansör 02");
        EXPECT_TRUE(screen.gate.isLoading());
        // Both answers are in once the slower one's time has passed.
        QTest::qWait(std::max(c.firstMs, c.secondMs) + 200);
        ASSERT_TRUE(waitUntil([&] { return !screen.gate.isLoading(); }));
        EXPECT_EQ(screen.answeredFor, "Asansör 02");
        // The probe rows are numbered 000 to 119, so "Asansör 02" matches 020 to 029, which is ten
        // rows. Rows of the older search would also number ten, hence the check of the names
        // below.
        ASSERT_EQ(screen.rows.size(), 10);
        for (const ProbeRow& row : screen.rows)
            EXPECT_TRUE(row.name.startsWith("Asansör 02")) << row.name.toStdString();
    }
}

TEST(ListKit, GroupsByKeyInCharacterOrderWithNumbersRunningOn)
{
    QList<ProbeRow> rows{{"1", "A1", "Konak"}, {"2", "B1", "Buca"}, {"3", "A2", "Konak"}, {"4", "C1", "Çiğli"},
                         {"5", "B2", "Buca"}, {"6", "D1", "Bornova"}};
    // The groups are ordered by key, while the rows inside one keep their order in the input.
    // "Konak" comes first in the input yet lands third here.
    const auto groups = groupRows<ProbeRow>(rows, [](const ProbeRow& r) { return r.district; });
    QStringList keys;
    for (const auto& g : groups)
        keys.append(g.key);
    // Character codes, not collation: "Ç" (U+00C7) sorts after "K".
    EXPECT_EQ(keys, QStringList({"Bornova", "Buca", "Konak", "Çiğli"}));
    EXPECT_EQ(groups[1].rows.size(), 2);
    EXPECT_EQ(groups[1].rows[0].name, "B1") << "a group keeps the list order";
    EXPECT_EQ(groups[1].rows[1].name, "B2");

    // Two buildings of one name stay two groups; ordered by the name part.
    QList<ProbeRow> buildings{{"1", "x", "Gül Apt.|b2"}, {"2", "y", "Arı Sitesi|b9"}, {"3", "z", "Gül Apt.|b1"}};
    // The second function gives only the text to sort by, while grouping still uses the whole key.
    // "Gül Apt.|b2" and "Gül Apt.|b1" both sort as "Gül Apt.", so they tie but are not merged, and
    // b2 stays ahead because it was met first.
    const auto byBuilding = groupRows<ProbeRow>(buildings, [](const ProbeRow& r) { return r.district; },
                                                [](const QString& key) { return key.section('|', 0, 0); });
    ASSERT_EQ(byBuilding.size(), 3);
    EXPECT_EQ(byBuilding[0].key, "Arı Sitesi|b9");
    EXPECT_EQ(byBuilding[1].key, "Gül Apt.|b2") << "equal names keep their first appearance";
    EXPECT_EQ(byBuilding[2].key, "Gül Apt.|b1");

    // The grouped view builds every row (120, past any page) and numbers across groups.
    ProbeListScreen screen(ScreenContext::desktopScreen(nullptr, ManagerRoute::elevators));
    screen.resize(1400, 800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return !screen.gate.isLoading(); }));
    // `mode` is a plain field, so assigning it changes nothing on screen until redraw() is called.
    screen.mode = ListScreenView::Mode::grouped;
    screen.redraw();
    EXPECT_EQ(screen.list->shownView()->objectName(), "listGroupedScroll");
    ASSERT_EQ(screen.grouped->groupCount(), 4);
    int total = 0;
    for (int g = 0; g < 4; ++g) {
        DataTableModel* model = screen.grouped->table(g)->tableModel();
        // The first column shows the running number. `total` holds the rows of the groups already
        // passed, so if those came to 30, the next group has to begin at 31 instead of starting
        // again at 1.
        EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QString::number(total + 1));
        EXPECT_EQ(screen.grouped->groupCountText(g), QStringLiteral("%1 asansör").arg(model->rowCount()));
        total += model->rowCount();
    }
    EXPECT_EQ(total, 120);
    EXPECT_EQ(screen.grouped->groupTitle(0), "Bornova");
}

TEST(ListKit, ScaffoldShowsCountsEmptyStateAndKeepsExportsOffWhileLoading)
{
    ProbeListScreen screen(ScreenContext::desktopScreen(nullptr, ManagerRoute::elevators));
    // The 300 ms hold the "yavaş" load open long enough to look at the export button while it
    // runs. Other searches, the first load among them, answer with no delay.
    screen.answerTime = [](const QString& search) { return search == "yavaş" ? 300 : 0; };
    screen.resize(1400, 800);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return !screen.gate.isLoading(); }));
    ListScreenView* list = screen.list;
    EXPECT_EQ(list->countBadge()->text(), "120 Asansör");
    EXPECT_TRUE(list->loadingRow()->isVisible());
    EXPECT_EQ(list->loadingText()->text(), "50 / 120 asansör yüklendi");
    ASSERT_EQ(list->actionButtons().size(), 1);
    EXPECT_TRUE(list->actionButtons()[0]->isEnabled());

    // Scrolling near the end shows the next page of the table.
    QScrollBar* bar = list->scrollBar();
    // Until the table is laid out the bar has no range, and dragging it to its foot would move
    // nothing. Once it does move, a second page of 50 joins the first and makes 100.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
    test::dragToFoot(bar);
    ASSERT_TRUE(waitUntil([&] { return screen.model->shownCount() == 100; }));

    list->searchField()->setText("yavaş");
    EXPECT_FALSE(list->actionButtons()[0]->isEnabled()) << "exports wait for the load";
    ASSERT_TRUE(waitUntil([&] { return !screen.gate.isLoading(); }));
    EXPECT_TRUE(list->actionButtons()[0]->isEnabled());
    EXPECT_EQ(list->shownView(), list->emptyState());
    EXPECT_EQ(list->countBadge()->text(), "0 Asansör");
    // The empty state has no scroll bar to offer, so scrollBar() gives null here. Callers have to
    // test it after a search, and `bar` from above is not used again.
    EXPECT_FALSE(list->scrollBar());
    QStringList texts;
    for (QLabel* label : list->emptyState()->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("Asansör Bulunamadı"));
    EXPECT_TRUE(texts.contains("Arama kriterlerinize uygun asansör bulunamadı."));

    // The card switch: cards, 50 of them and the loading tile.
    list->searchField()->clear();
    // An idle gate alone could still go with the empty result, so the row count is awaited as
    // well.
    ASSERT_TRUE(waitUntil([&] { return !screen.gate.isLoading() && screen.rows.size() == 120; }));
    list->gridButton()->click();
    EXPECT_EQ(list->shownView(), list->grid());
    // The 100 rows reached by scrolling earlier do not carry over: the new search is back at one
    // page of 50. The loading tile follows them, so it sits at index 50 and makes the count 51.
    EXPECT_EQ(list->grid()->model()->rowCount(), 51);
    EXPECT_TRUE(list->grid()->model()->index(50, 0).data(CardListModel::loadingRole).toBool());
}

TEST(ListKit, FilterControlsTakeOneRowWhenWideAndRowsOfTwoWhenNarrow)
{
    ListScreenView list({});
    QList<QWidget*> controls;
    QList<ListFilterControl> filters;
    for (const char* caption : {"İlçe", "Teknisyen", "Etiket", "Durum", "Garanti"}) {
        auto* control = new QLineEdit;
        controls.append(control);
        filters.append({"label", caption, control});
    }
    list.setFilters(filters);
    // Five controls make one row when wide and 2 + 2 + 1, so three rows, when narrow. The widths
    // 1089 and 1087 close in on the switch from both sides, and since one view is resized
    // throughout, the cases also go from wide to narrow and back.
    const struct {
        int width;
        bool wide;
        int rows;
    } cases[] = {{1400, true, 1}, {900, false, 3}, {1089, true, 1}, {1087, false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        list.resize(c.width, 700);
        list.show();
        uitest::settle();
        EXPECT_EQ(list.filtersWide(), c.wide);
        // Controls in one row have parents at the same y, so the number of distinct values is the
        // number of rows. The layout has to settle first, or the old positions would be counted.
        QSet<int> tops;
        for (QWidget* control : controls)
            tops.insert(control->parentWidget()->y());
        EXPECT_EQ(tops.size(), c.rows);
    }
}

TEST(ListKit, CardGridTakesItsColumnsFromTheWidth)
{
    // The model is declared outside the loop because it serves three grids in turn, each holding a
    // pointer to it, and has to outlive them all.
    RowCardModel<ProbeRow> model([](const ProbeRow& r) { return r.id; });
    model.setRows(probeRows(30));
    for (const int width : {900, 1250, 1400}) {
        SCOPED_TRACE(width);
        CardGridView grid({.cardHeight = 200, .columns = 3, .wideColumns = 4, .wideAbove = 1200}, &model);
        grid.setCardPainter([](QPainter*, const QRect&, int, bool) {});
        grid.resize(width, 600);
        grid.show();
        uitest::settle();
        // The expected number is taken from the viewport and not from `width`, as a frame or
        // scroll bar can make the viewport narrower. Exactly 1200 still counts as three columns,
        // because the comparison is strict.
        const int expected = grid.viewport()->width() > 1200 ? 4 : 3;
        EXPECT_EQ(grid.columns(), expected);
        // The first row holds that many cards side by side (once the batched layout is done).
        const auto inFirstRow = [&grid] {
            int count = 0;
            // Six cards are looked at because the widest grid has four columns. One column too
            // many would therefore show up as a count of five or more.
            for (int i = 0; i < 6; ++i)
                count += grid.cardRect(i).top() == grid.cardRect(0).top() ? 1 : 0;
            return count;
        };
        EXPECT_TRUE(waitUntil([&] { return inFirstRow() == expected; }, test::kPatienceMs)) << inFirstRow();
    }
    // A grown list keeps the rows it had (no reset), a changed one starts afresh.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // With the second argument set the model reports one row beyond the data, so 40 rows count as
    // 41. Going from 30 to 40 rows with the same beginning must not emit modelReset.
    model.setRows(probeRows(40), true);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(model.rowCount(), 41);
    // These rows carry another name, so they are no continuation of the 40 before them and one
    // reset is expected. Without the second argument there is no extra row, and the count is
    // exactly 5.
    model.setRows(probeRows(5, "Yapı"));
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(model.rowCount(), 5);
}
