// A list model on the scaffold: the views it builds, the controls of its
// declared values, the panel tools, the table's own paging, the reset and the
// small-screen list; and the export of the rows with progress.
#include "components/app_dialog.h"
#include "components/list_export.h"
#include "components/list_filter_dialog.h"
#include "components/list_presenter.h"
#include "components/snack_bar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "ui/ui_test_helpers.h"

using uitest::waitUntil;

namespace {

struct Stop {
    QString id;
    QString name;
    QString district;
};

QList<Stop> stops(int count)
{
    static const QStringList districts{"Konak", "Buca", "Bornova"};
    QList<Stop> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QString::number(i), QString("Durak %1").arg(i, 3, 10, QLatin1Char('0')), districts[i % 3]});
    return rows;
}

enum class Order { name, nameDown };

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
    QList<Stop> opened;

    explicit StopList(bool desktop)
    {
        resize(1300, 900);
        ListScreenView::Options o;
        o.desktop = desktop;
        o.searchDebounce = std::chrono::milliseconds(0);
        o.title = "Duraklar";
        o.actions = {{"Excel", "table_view", [] {}}};
        list = new ListScreenView(o, this);
        (new QVBoxLayout(this))->addWidget(list);
        model = new ListModel<Stop>({}, this);
        ListValue<QString>* searchValue = model->text({.key = "q", .resetsPage = true}, search);
        districtValue = model->optionalText(
            {.key = "district", .icon = "location_city", .caption = "İlçe", .counted = true,
             .choices = [] { return QList<ListChoice>{{QVariant(), "Tüm İlçeler"}, {"Konak", "Konak", Qt::red}, {"Buca", "Buca"}}; },
             .mobileHint = "İlçe", .blankWhenUnknown = true},
            district);
        orderValue = model->enumeration<Order>({.key = "sortBy", .name = "sort", .resetsPage = true}, order,
                                               {{Order::name, "name"}, {Order::nameDown, "nameDown"}}, Order::name,
                                               [](Order o) { return o == Order::name ? QString("İsim") : QString("Ters"); });
        ascendingValue = model->flag({.key = "asc", .saves = false}, ascending);
        model->grouping({.key = "groupByDistrict", .saves = true},
                        {.key = [](const Stop& s) { return s.district; },
                         .header = [](const RowGroup<Stop>& g) {
                             return GroupedTableView::Header{"location_city", g.key, {}, QString("%1 durak").arg(g.rows.size())};
                         }});
        model->setColumns({{.table = {"name", "Durak", 2}, .cell = [](const Stop& s) { return TableCell::plain(s.name); }},
                           {.table = {"district", "İlçe", 1}, .cell = [](const Stop& s) { return TableCell::plain(s.district); }}});
        model->searchIn(searchValue, {[](const Stop& s) { return s.name; }});
        model->where([this](const Stop& s) { return !district || s.district == *district; });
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
    emit box->activated(2);
    EXPECT_EQ(h.district, QString("Buca"));
    EXPECT_EQ(h.views->tableModel()->filteredCount(), 43);

    h.districtValue->set(QString("Bornova"));
    EXPECT_EQ(box->currentIndex(), -1) << "a value none of the items holds shows no item";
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

TEST(ListPresenter, TheTablePagesItselfAndTheModelFollows)
{
    StopList h(true);
    RowTableModel<Stop>* table = h.views->tableModel();
    EXPECT_EQ(table->shownCount(), 50);
    EXPECT_EQ(h.list->state().shown, 50);
    EXPECT_TRUE(h.list->state().hasMore);
    table->showMore();
    EXPECT_EQ(h.model->displayedCount(), 100) << "the count follows the table's own page";
    EXPECT_EQ(h.list->state().shown, 100);
    h.orderValue->set(Order::nameDown);
    EXPECT_EQ(h.model->displayedCount(), 50) << "a declared change starts again";
    EXPECT_EQ(table->shownCount(), 50);

    table->setShownLimit(1);
    QTest::mouseClick(h.views->tableView()->viewport(), Qt::LeftButton, {},
                      h.views->tableView()->visualRect(table->index(0, 1)).center());
    ASSERT_EQ(h.opened.size(), 1);
    EXPECT_EQ(h.opened[0].name, "Durak 129");
}

TEST(ListPresenter, GroupingGridAndColumnTools)
{
    StopList h(true);
    QToolButton* group = h.views->groupingButton("groupByDistrict");
    ASSERT_TRUE(group);
    QSignalSpy saves(h.model, &ListModelCore::saveRequested);
    group->click();
    EXPECT_EQ(saves.count(), 1) << "this grouping saves at once";
    EXPECT_EQ(h.list->state().mode, ListScreenView::Mode::grouped);
    GroupedTableView* grouped = h.views->groupedView();
    ASSERT_EQ(grouped->groupCount(), 3);
    EXPECT_EQ(grouped->groupTitle(0), "Bornova");
    EXPECT_EQ(grouped->groupCountText(0), "43 durak");
    EXPECT_EQ(h.list->state().shown, 130);
    emit grouped->rowClicked(1, 0);
    ASSERT_EQ(h.opened.size(), 1);
    EXPECT_EQ(h.opened[0].district, "Buca");

    ColumnChooserDialog* chooser = h.views->openColumnChooser();
    chooser->toggle("district");
    EXPECT_FALSE(h.model->isColumnShown("district"));
    chooser->close();

    emit h.list->modeRequested(ListScreenView::Mode::grid);
    EXPECT_EQ(h.list->state().mode, ListScreenView::Mode::grid);
    EXPECT_FALSE(group->isVisibleTo(h.list)) << "the list tools hide over the cards";
    EXPECT_EQ(h.views->gridModel()->itemCount(), 50);
    EXPECT_TRUE(h.views->gridModel()->hasLoadingTile());
    emit h.list->nearEnd();
    EXPECT_EQ(h.views->gridModel()->itemCount(), 100) << "the grid grows by a page at its end";
}

TEST(ListPresenter, WhatGrowsAtTheEndOfTheScroll)
{
    // The card grid pages by default or shows every row; a grouping of the
    // shown page grows only where the screen asks for it.
    const struct {
        const char* name;
        bool gridPaged;
        bool groupsGrowAtEnd;
        ListScreenView::Mode mode;
        int before;
        int after;
    } cases[] = {
        {"paged grid", true, false, ListScreenView::Mode::grid, 50, 100},
        {"whole grid", false, false, ListScreenView::Mode::grid, 130, 130},
        {"paged groups stay", true, false, ListScreenView::Mode::grouped, 50, 50},
        {"paged groups grow", true, true, ListScreenView::Mode::grouped, 50, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        host.resize(1300, 900);
        ListScreenView::Options o;
        o.desktop = true;
        o.title = "Duraklar";
        auto* list = new ListScreenView(o, &host);
        (new QVBoxLayout(&host))->addWidget(list);
        auto* model = new ListModel<Stop>({}, &host);
        model->grouping({.key = "groupByDistrict"}, {.key = [](const Stop& s) { return s.district; }, .paged = true});
        model->setColumns({{.table = {"name", "Durak", 2}, .cell = [](const Stop& s) { return TableCell::plain(s.name); }}});
        auto* views = new ListPresenter<Stop>(model, list,
                                              {.id = [](const Stop& s) { return s.id; },
                                               .tableName = "stopTable",
                                               .gridName = "stopGrid",
                                               .gridPaged = c.gridPaged,
                                               .groupedName = "stopGroups",
                                               .groupsGrowAtEnd = c.groupsGrowAtEnd},
                                              &host);
        model->setRows(stops(130));
        if (c.mode == ListScreenView::Mode::grid)
            model->setListView(false);
        else
            model->setGrouped("groupByDistrict", true);
        const auto shown = [&] {
            if (c.mode == ListScreenView::Mode::grid)
                return views->gridModel()->itemCount();
            int rows = 0;
            for (const QList<Stop>& g : views->groupRows())
                rows += static_cast<int>(g.size());
            return rows;
        };
        EXPECT_EQ(list->state().mode, c.mode);
        EXPECT_EQ(shown(), c.before);
        EXPECT_EQ(list->state().shown, c.before);
        emit list->nearEnd();
        EXPECT_EQ(shown(), c.after);
    }
}

TEST(ListPresenter, AColumnLeftOutOfTheChoiceKeepsItsFlag)
{
    StopList h(true);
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

TEST(ListPresenter, ToolsOfTheScreensOwnLookFollowTheModel)
{
    StopList h(false);
    auto* view = new QToolButton(&h);
    auto* filter = new QToolButton(&h);
    auto* badge = new QLabel(filter);
    QList<bool> asked;
    h.views->bindMobileViewSwitch(view, [&](bool listView) {
        asked.append(listView);
        h.model->setListView(listView);
    });
    h.views->bindFilterBadge(badge, [&h] { return h.model->activeFilterCount(); });
    EXPECT_EQ(view->toolTip(), "Kart Görünümü");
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

TEST(ListFilterDialog, WorkingValuesGoToTheListOnlyWithUygula)
{
    StopList h(false);
    QSignalSpy saves(h.model, &ListModelCore::saveRequested);
    int applied = 0;
    const auto open = [&] {
        return openListFilterDialog(&h, {.objectName = "stopFilterDialog",
                                         .sections = {{h.districtValue, "İlçe", "İlçe Seçin"},
                                                      {h.orderValue, "Sıralama", "Sıralama Seçin"}},
                                         .applied = [&applied, &h] {
                                             ++applied;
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
    QPointer<ProgressDialog> dialog;
    QStringList messages;
    QCoro::waitFor(runListExport(&host, {.count = 25,
                                         .progress = {.title = "Excel Oluşturuluyor", .unit = "durak işlendi"},
                                         .processing = "işleniyor",
                                         .chunk = 10,
                                         .row = [&dialog, &messages](int i) {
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

TEST(ListExport, NothingToExportCancelAndFailure)
{
    QWidget host;
    host.resize(600, 400);
    host.show();
    bool wrote = false;
    const auto write = [&wrote](QList<QStringList>) -> QCoro::Task<ExportOutcome> {
        wrote = true;
        return []() -> QCoro::Task<ExportOutcome> { co_return ExportOutcome::cancel(); }();
    };

    QCoro::waitFor(runListExport(&host, {.count = 0, .emptyText = "Çıktı alınacak durak bulunamadı", .write = write}));
    EXPECT_FALSE(wrote);
    ASSERT_TRUE(SnackBar::currentIn(&host));
    EXPECT_EQ(SnackBar::currentIn(&host)->message(), "Çıktı alınacak durak bulunamadı");

    QPointer<ProgressDialog> dialog;
    QCoro::waitFor(runListExport(&host, {.count = 30,
                                         .chunk = 5,
                                         .row = [&dialog](int i) {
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
                                             if (i == 2)
                                                 throw MessageError("Satır okunamadı");
                                             return {};
                                         },
                                         .write = write,
                                         .failed = [&failure](const QString& e) { failure = e; },
                                         .dialog = &dialog}));
    EXPECT_FALSE(wrote);
    EXPECT_EQ(failure, "Satır okunamadı");
    EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); })) << "the dialog closes on a failure";
}
