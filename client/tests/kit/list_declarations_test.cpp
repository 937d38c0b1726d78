// What a list declares of its views: its columns once each (the column
// choice names each by its own name where it has one, a click on a cell of
// its own click is the cell's and not the row's), a grouping's band that
// counts its rows, and a card painter given the card's row.
#include "components/list_columns.h"
#include "components/list_presenter.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/ui_test_helpers.h"

using uitest::waitUntil;

namespace {

// The three rows made of this are chosen to overlap: a1 and a2 share a district, a1 and a3 share a
// name, so the two groupings split them differently.
struct Car {
    QString id;
    QString name;
    QString district;
};

// A shown list with table, grid and groups over one model, whose callbacks write down what reached
// them. A test clicks real widgets and then compares these logs, so a click that goes to the wrong
// handler shows up as an entry in one list and a gap in another.
struct CarList : QWidget {
    ListScreenView* list;
    ListModel<Car>* model;
    ListPresenter<Car>* views;
    QStringList opened;
    // Entries are the row's id and the column's key, as "a2:months".
    QStringList cellClicks;
    // Filled by painting, so a card painted twice is in here twice.
    QStringList painted;
    QStringList feeClicks;

    CarList()
    {
        resize(1200, 800);
        ListScreenView::Options o;
        o.desktop = true;
        o.title = "Asansörler";
        list = new ListScreenView(o, this);
        (new QVBoxLayout(this))->addWidget(list);
        model = new ListModel<Car>({}, this);
        ListColumns<Car> c;
        c.add("name", "Ad", 2, [](const Car& l) { return TableCell::plain(l.name); });
        // Has no click of its own, so a click on it counts as a click on the row and opens it.
        c.add("code", "Kod", 1, [](const Car& l) { return TableCell::plain(l.id); }, {.chooserTitle = "Asansör Kodu"});
        // ownClick without a handler sends the click to the presenter's cellClicked, along with
        // the column's key.
        c.add("months", "Aylar", 1, [](const Car&) { return TableCell::plain("Tüm Aylar"); }, {.ownClick = true});
        // A handler given with the column takes the click itself, and neither opened nor
        // cellClicks hears of it.
        c.add("fee", "Ücret", 1, [](const Car&) { return TableCell::plain("100"); }, [this](const Car& l) { feeClicks.append(l.id); });
        model->setColumns(c);
        model->grouping({.key = "byDistrict"}, {.key = [](const Car& l) { return l.district; },
                                                .header = countedGroupHeader<Car>("location_city", "asansör")});
        // one name twice: the id in the key keeps the two apart
        const auto nameOf = [](const QString& key) { return key.section('|', 0, 0); };
        // The keys are "Asansör A|a1", "Asansör B|a2" and "Asansör A|a3", which makes three groups
        // of the three rows. nameOf cuts at the first '|', so order and title both see "Asansör A"
        // and the id never reaches the screen.
        model->grouping({.key = "byName"}, {.key = [](const Car& l) { return l.name + '|' + l.id; }, .order = nameOf,
                                            .header = countedGroupHeader<Car>("business", "asansör", nameOf,
                                                                              [](const Car& l) { return l.district; })});
        views = new ListPresenter<Car>(model, list,
                                        {.id = [](const Car& l) { return l.id; },
                                         .open = [this](Car l) { opened.append(l.id); },
                                         .cellClicked = [this](Car l, QString key) { cellClicks.append(l.id + ":" + key); },
                                         .tableName = "liftTable",
                                         .gridName = "liftGrid",
                                         .gridCard = [this](QPainter*, const QRect&, const Car& l) { painted.append(l.id); },
                                         .groupedName = "liftGroups"},
                                        this);
        // The key ties the button to the grouping declared under the same key on the model, and
        // groupingButton() finds it by that key too.
        views->groupingTool("byDistrict", {.icon = "location_city", .tip = "İlçeye Göre Grupla"});
        views->groupingTool("byName", {.icon = "business", .tip = "Ada Göre Grupla"});
        views->columnsTool();
        // The tests click by row number and count on this order: row 1 is a2 and row 2 is a3.
        model->setRows({{"a1", "Asansör A", "Konak"}, {"a2", "Asansör B", "Konak"}, {"a3", "Asansör A", "Buca"}});
        show();
    }

    void clickCell(int row, const QString& key) { clickCell(views->tableView(), row, key); }

    // The columns of a group's table are the list's, in the same places.
    void clickCell(DataTableView* table, int row, const QString& key)
    {
        // The place of the column is looked up by key in the list's own table model, then used in
        // the table passed in. The click goes to the viewport because visualRect() answers in
        // viewport coordinates. A key that is not found fails the test without stopping it.
        for (int column = 0; column < table->model()->columnCount(); ++column)
            if (const TableColumn* spec = views->tableModel()->columnAt(column); spec && spec->key == key) {
                const QRect cell = table->visualRect(table->model()->index(row, column));
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
                return;
            }
        ADD_FAILURE() << "no column " << key.toStdString();
    }
};

} // namespace

TEST(ListColumns, TheChoiceNamesAColumnByItsOwnNameAndACellOfItsOwnClickIsNotTheRow)
{
    CarList h;
    ASSERT_TRUE(waitUntil([&] { return h.views->tableView()->model()->rowCount() == 3; }));

    h.views->columnsButton()->click();
    ColumnChooserDialog* chooser = nullptr;
    // The predicate also stores the dialog it finds, so chooser is set once the wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return (chooser = h.list->findChild<ColumnChooserDialog*>()) != nullptr; }));
    const QToolButton* code = chooser->findChild<QToolButton*>("code");
    const QToolButton* name = chooser->findChild<QToolButton*>("name");
    ASSERT_TRUE(code && name);
    EXPECT_EQ(code->text(), "Asansör Kodu");
    EXPECT_EQ(name->text(), "Ad") << "without a name of its own: its title";
    chooser->close();

    h.clickCell(1, "months");
    EXPECT_EQ(h.cellClicks, QStringList{"a2:months"});
    EXPECT_TRUE(h.opened.isEmpty());
    // The same row as before, through a column without its own click: now the row opens, and
    // cellClicks keeps its single entry.
    h.clickCell(1, "code");
    EXPECT_EQ(h.opened, QStringList{"a2"});
    EXPECT_EQ(h.cellClicks.size(), 1);

    h.views->groupingButton("byDistrict")->click();
    ASSERT_TRUE(waitUntil([&] { return h.views->groupedView()->groupCount() == 2; }));
    // Groups are not in row order: Konak has the first row, yet Buca leads with a3 alone and Konak
    // follows with a1 and a2.
    EXPECT_EQ(h.views->groupedView()->groupTitle(0), "Buca");
    EXPECT_EQ(h.views->groupedView()->groupCountText(0), "1 asansör");
    EXPECT_EQ(h.views->groupedView()->groupCountText(1), "2 asansör");
}

TEST(ListColumns, ACardPainterIsGivenTheRowOfEachCardItPaints)
{
    CarList h;
    h.list->gridButton()->click();
    ASSERT_TRUE(waitUntil([&] { return h.views->gridModel()->itemCount() == 3; }));
    // grab() renders the view before it returns, so painted is complete here with no further wait.
    // Earlier paints may have added the same ids, and the order of painting is not under test,
    // hence the removal of duplicates and the sort.
    h.views->gridView()->grab();
    h.painted.removeDuplicates();
    h.painted.sort();
    EXPECT_EQ(h.painted, (QStringList{"a1", "a2", "a3"}));
}

TEST(ListColumns, AColumnsOwnClickIsGivenItsRowInTheTableAndInEachGroup)
{
    CarList h;
    ASSERT_TRUE(waitUntil([&] { return h.views->tableView()->model()->rowCount() == 3; }));
    // Row 2 is a3, the last one set, so a handler given the first row or the wrong index would log
    // another id.
    h.clickCell(2, "fee");
    EXPECT_EQ(h.feeClicks, QStringList{"a3"});
    EXPECT_TRUE(h.opened.isEmpty());
    EXPECT_TRUE(h.cellClicks.isEmpty()) << "the column's own, not the list's";

    // Two groups of one name, each titled by the name alone over its first row's district.
    h.views->groupingButton("byName")->click();
    ASSERT_TRUE(waitUntil([&] { return h.views->groupedView()->groupCount() == 3; }));
    GroupedTableView* groups = h.views->groupedView();
    EXPECT_EQ(groups->groupTitle(0), "Asansör A");
    EXPECT_EQ(groups->groupTitle(1), "Asansör A");
    EXPECT_EQ(groups->groupTitle(2), "Asansör B");
    EXPECT_EQ(groups->groupCountText(2), "1 asansör");
    // Row 0 is counted within the group's own table: group 2 holds just a2, which is row 1 in the
    // full table.
    h.clickCell(groups->table(2), 0, "fee");
    EXPECT_EQ(h.feeClicks, (QStringList{"a3", "a2"}));
    h.clickCell(groups->table(2), 0, "months");
    EXPECT_EQ(h.cellClicks, QStringList{"a2:months"}) << "a column without a click of its own: the list's";
}
