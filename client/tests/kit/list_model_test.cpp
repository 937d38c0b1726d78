// The list model on its own: filters, search and sorts, groupings, paging,
// the saved state and its round trip, what a change and the reset ask for,
// the export columns and the loading through a task.
#include "components/list_model.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTimer>

#include "ui/ui_test_helpers.h"

namespace {

struct Lift {
    QString id;
    QString name;
    QString district;
    int stops = 0;
    bool active = true;
};

enum class Status { all, active, inactive };
enum class Sort { name, stops, district };

// These texts are what goes into the saved state. Renaming one makes states saved earlier hold an
// unknown name, which restores as the default instead of failing.
const QList<std::pair<Status, QString>> kStatusNames{{Status::all, "all"}, {Status::active, "active"}, {Status::inactive, "inactive"}};
const QList<std::pair<Sort, QString>> kSortNames{{Sort::name, "name"}, {Sort::stops, "stops"}, {Sort::district, "district"}};

// The rows are picked for their edge cases. Only "3" is inactive, "3" and "4" tie at 5 stops, and
// the names starting with Ç and İ come after the plain Latin letters in code-unit order: Deniz,
// Gül, Ilgaz, Çınar, İzmir.
QList<Lift> lifts()
{
    return {{"1", "Gül Apt. A", "Buca", 8, true},    {"2", "İzmir Plaza", "Konak", 20, true},
            {"3", "Deniz Sitesi", "Bornova", 5, false}, {"4", "Çınar Evleri", "Buca", 5, true},
            {"5", "Ilgaz Apt.", "Konak", 12, true}};
}

QStringList idsOf(const QList<Lift>& rows)
{
    QStringList ids;
    for (const Lift& r : rows)
        ids.append(r.id);
    return ids;
}

// A list declared as a screen declares it: the fields are the screen's, the
// model knows them by their declarations.
struct LiftList {
    // The fields stand above the model, so they are built before it and destroyed after it. A
    // LiftList must not be copied or moved, because the filter lambdas capture `this` and the
    // declared values are bound to these very members.
    QString search;
    std::optional<QString> district;
    Status status = Status::active;
    Sort sort = Sort::name;
    bool ascending = true;
    std::optional<QDateTime> since;

    ListModel<Lift> model;
    // Tests change a field through these handles. Assigning the member directly would alter the
    // value, but nothing would tell the model to filter again or to ask for a save or a reload.
    ListValue<QString>* searchValue;
    ListValue<std::optional<QString>>* districtValue;
    ListValue<Status>* statusValue;
    ListValue<Sort>* sortValue;
    ListValue<bool>* ascendingValue;
    ListValue<std::optional<QDateTime>>* sinceValue;

    explicit LiftList(ListModelCore::Options options = {.pageSize = 2})
        : model(options)
    {
        // `skipsSame` makes setting the present text no change at all, and `counted` lets a
        // non-empty search add one to the number of active filters.
        searchValue = model.text({.key = "searchQuery", .resetsPage = true, .counted = true, .skipsSame = true}, search);
        districtValue = model.optionalText({.key = "selectedDistrict", .name = "district", .counted = true}, district);
        // The last argument is the value used for an unknown saved name. It equals the field's
        // initial value, so a fresh list shows only active rows, and "status" is not `counted`, so
        // this does not make the list look filtered.
        statusValue = model.enumeration<Status>({.key = "statusFilter", .reloads = true}, status, kStatusNames, Status::active);
        sortValue = model.enumeration<Sort>({.key = "sortBy", .resetsPage = true}, sort, kSortNames, Sort::name);
        // `saves = false` only means that a change does not ask for a save by itself. The
        // direction is still part of what save() writes, and it comes back on a restore.
        ascendingValue = model.flag({.key = "sortAscending", .saves = false, .resetsPage = true}, ascending);
        sinceValue = model.instant({.key = "since", .counted = true}, since);
        model.listView({.key = "isListView"});
        model.grouping({.key = "groupByDistrict"}, {.key = [](const Lift& l) { return l.district; },
                                                     .header = [](const RowGroup<Lift>& g) {
                                                         return GroupedTableView::Header{"location_city", g.key, {},
                                                                                         QString("%1 asansör").arg(g.rows.size())};
                                                     }});
        // No header is given here, so the group's key serves as its title. `paged` limits the
        // grouping to the rows of the shown page, whereas the district grouping above takes all
        // the filtered rows.
        model.grouping({.key = "groupByActive"}, {.key = [](const Lift& l) { return l.active ? "Aktif" : "Pasif"; },
                                                   .paged = true});
        // After a restore, columns missing from the saved map are added as shown. "name" is
        // exempt, so a map saved without it stays without it.
        model.columnVisibility({.key = "columnVisibility", .notAddedBack = {"name"}});
        model.paging({.key = "displayedCount"});
        // `text` makes a column exportable and `inTable` decides whether the table has it. "badge"
        // has no text and is left out of exports, while "id" is exported but never becomes a table
        // column. Where `exportTitle` is set, it replaces the table's title in the export.
        model.setColumns({
            {.table = {"name", "Asansör", 3}, .cell = [](const Lift& l) { return TableCell::plain(l.name); },
             .text = [](const Lift& l) { return l.name; }, .exportWidth = 3},
            {.table = {"district", "İlçe", 2}, .cell = [](const Lift& l) { return TableCell::plain(l.district); },
             .text = [](const Lift& l) { return l.district; }},
            {.table = {"stops", "Durak", 1}, .cell = [](const Lift& l) { return TableCell::plain(QString::number(l.stops)); },
             .text = [](const Lift& l) { return QString::number(l.stops); }, .exportTitle = "Durak Sayısı", .exportWidth = 1},
            {.table = {"badge", "", 0, 40}, .cell = [](const Lift&) { return TableCell::withIcon("star", {}); }},
            {.table = {"id", "Kimlik"}, .text = [](const Lift& l) { return l.id; }, .inTable = false},
        });
        model.searchIn(searchValue, {[](const Lift& l) { return l.name; }, [](const Lift& l) { return l.district; }});
        // A row has to pass both of these tests as well as the search. An unset district lets all
        // rows through.
        model.where([this](const Lift& l) { return !district || l.district == *district; });
        // The right-hand comparison is true for active and false for inactive, so one expression
        // serves both. With inactive chosen, a row passes when its own flag equals false.
        model.where([this](const Lift& l) { return status == Status::all || l.active == (status == Status::active); });
        // Sort::district is left without a comparison, and choosing it keeps the rows in the order
        // they were set. The direction has no effect then.
        model.sortBy<Sort>(sortValue,
                           {{Sort::name, [](const Lift& a, const Lift& b) { return a.name < b.name; }},
                            {Sort::stops, [](const Lift& a, const Lift& b) { return a.stops < b.stops; }}},
                           ascendingValue);
        model.setRows(lifts());
    }
};

} // namespace

TEST(ListModel, FiltersAndSearchChooseTheRows)
{
    // The ids are listed in display order, so a case checks the filter and the default sort by
    // name together. "konak" is in no name and matches through the district; "  apt. " matches "1"
    // and "5" only once the spaces are cut off.
    const struct {
        const char* name;
        std::function<void(LiftList&)> set;
        QStringList ids; // in the order shown (by name)
    } cases[] = {
        {"the initial filters: active ones (code-unit order of names)", [](LiftList&) {}, {"1", "5", "4", "2"}},
        {"every status", [](LiftList& s) { s.statusValue->set(Status::all); }, {"3", "1", "5", "4", "2"}},
        {"a district", [](LiftList& s) { s.districtValue->set(QString("Buca")); }, {"1", "4"}},
        {"a search in any field, ignoring case", [](LiftList& s) { s.searchValue->set("konak"); }, {"5", "2"}},
        {"the search is trimmed", [](LiftList& s) { s.searchValue->set("  apt. "); }, {"1", "5"}},
        {"a lower-case i finds a dotted capital", [](LiftList& s) { s.searchValue->set("izmir"); }, {"2"}},
        {"search and district together", [](LiftList& s) {
             // All four active rows contain an "a" in their name or district, so the search alone
             // would drop none of them. The district then removes "1" and "4", which are in Buca.
             s.searchValue->set("a");
             s.districtValue->set(QString("Konak"));
         }, {"5", "2"}},
        {"nothing passes", [](LiftList& s) { s.searchValue->set("yok böyle"); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for each case keeps one case's filters from leaking into the next.
        LiftList s;
        c.set(s);
        EXPECT_EQ(idsOf(s.model.filteredRows()), c.ids);
        EXPECT_EQ(s.model.filteredCount(), c.ids.size());
    }
}

TEST(ListModel, SortsAreStableAndTurnWithTheDirection)
{
    // Only the active rows take part, and their stops are 8, 20, 5 and 12 for ids 1, 2, 4 and 5.
    // No two are equal, so here descending is simply ascending turned round; ties are looked at
    // further down.
    const struct {
        const char* name;
        Sort sort;
        bool ascending;
        QStringList ids;
    } cases[] = {
        {"by name", Sort::name, true, {"1", "5", "4", "2"}},
        {"by name, descending", Sort::name, false, {"2", "4", "5", "1"}},
        {"by stops", Sort::stops, true, {"4", "1", "5", "2"}},
        {"by stops, descending", Sort::stops, false, {"2", "5", "1", "4"}},
        {"a sort without an order keeps the rows' order", Sort::district, true, {"1", "2", "4", "5"}},
        {"... in either direction", Sort::district, false, {"1", "2", "4", "5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiftList s;
        s.sortValue->set(c.sort);
        s.ascendingValue->set(c.ascending);
        EXPECT_EQ(idsOf(s.model.filteredRows()), c.ids);
    }

    // Equal keys keep the rows' order, also turned round.
    LiftList s;
    // The inactive row "3" has to be let in, since it is the one that ties with "4" at 5 stops.
    s.statusValue->set(Status::all);
    s.sortValue->set(Sort::stops);
    EXPECT_EQ(idsOf(s.model.filteredRows()), (QStringList{"3", "4", "1", "5", "2"}));
    // Descending is not the ascending list read backwards, which would end in "4", "3". The
    // comparison is turned instead, so the tied rows keep their order and the list ends in "3",
    // "4".
    s.ascendingValue->set(false);
    EXPECT_EQ(idsOf(s.model.filteredRows()), (QStringList{"2", "5", "1", "3", "4"}));
}

TEST(ListModel, TheScreensOwnRulesReplaceSearchTestsAndSorts)
{
    LiftList s;
    int asked = 0;
    // The rule returns indexes into the rows it is given, already filtered and in display order.
    // Walking down from index 4 and keeping more than 6 stops gives 4, 1, 0, which are the ids 5,
    // 2 and 1.
    s.model.setOrder([&asked](const QList<Lift>& rows) {
        ++asked;
        std::vector<int> order;
        for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i)
            if (rows[i].stops > 6)
                order.push_back(i);
        return order;
    });
    s.searchValue->set("Buca"); // the rules do not search
    EXPECT_EQ(idsOf(s.model.filteredRows()), (QStringList{"5", "2", "1"}));
    // The two calls in a row have to be served from the order already worked out. The counter
    // proves it, since the rule runs once for all three reads.
    s.model.order();
    s.model.filteredCount();
    EXPECT_EQ(asked, 1) << "the order is kept until something changes";
    // The model cannot know what a captured rule reads. When such data changes, changed() has to
    // be called, or the old order stays in use.
    s.model.changed(); // the screen's own data the rules read changed
    s.model.order();
    EXPECT_EQ(asked, 2);
}

TEST(ListModel, RulesThatGiveTheirOwnListOfPassingRows)
{
    LiftList s;
    int asked = 0;
    // Unlike an order of indexes, this rule hands back the rows themselves. Prepending turns them
    // round, so "2" and then "5" come out as "5", "2", which shows that the model keeps the order
    // it is given and does not sort by name again.
    s.model.setFiltered([&asked](const QList<Lift>& rows) {
        ++asked;
        QList<Lift> passed;
        for (const Lift& l : rows)
            if (l.district == "Konak")
                passed.prepend(l);
        return passed;
    });
    EXPECT_EQ(idsOf(s.model.filteredRows()), (QStringList{"5", "2"}));
    EXPECT_EQ(s.model.source().size(), 2) << "the views show the rules' list";
    EXPECT_EQ(s.model.exportRows().value(0).value(0), "Ilgaz Apt.");
    // The groups are made from the rule's two rows and not from all five, so Konak is the only
    // group.
    s.model.toggleGrouping("groupByDistrict");
    ASSERT_EQ(s.model.groups().size(), 1);
    EXPECT_EQ(s.model.groups()[0].rows.size(), 2);
    // The count is taken after the toggle, because a change of grouping may ask the rule again.
    // Only the reads that follow must leave it as it is.
    const int before = asked;
    s.model.order();
    s.model.source();
    EXPECT_EQ(asked, before) << "asked once per change";
}

TEST(ListModel, ARowSourceIsReadAgainAtEachChange)
{
    LiftList s;
    // A holder that changes its list in place and says nothing.
    QList<Lift> held = lifts();
    int reads = 0;
    // The lambda returns a copy of `held` as it is at that moment. Later edits to `held` do not
    // reach the model until it reads again.
    s.model.setRowSource([&held, &reads] {
        ++reads;
        return held;
    });
    EXPECT_EQ(idsOf(s.model.filteredRows()), (QStringList{"1", "5", "4", "2"}));
    held.append({"6", "Ada Apt.", "Konak", 3, true});
    held[0].active = false;
    // The edits add "6" and switch "1" off. The count is 4 before and after them, so it is the ids
    // checked after changed() that show the new rows being read: "6" has come in and "1" is gone.
    EXPECT_EQ(s.model.filteredCount(), 4) << "no change yet: the rows read last stay";
    const int before = reads;
    s.model.rows();
    s.model.order();
    EXPECT_EQ(reads, before) << "read once per change";
    s.model.changed();
    EXPECT_EQ(idsOf(s.model.filteredRows()), (QStringList{"6", "5", "4", "2"}));
    EXPECT_EQ(s.model.rows().size(), 6);
    // Row "1" shows up here because it was switched off in `held`. By name, "Deniz Sitesi" comes
    // before "Gül Apt. A", hence "3" and then "1".
    s.statusValue->set(Status::inactive);
    EXPECT_EQ(idsOf(s.model.filteredRows()), (QStringList{"3", "1"})) << "a declared change reads it too";
}

TEST(ListModel, GroupingsAreExclusiveAndOnlyInTheListView)
{
    LiftList s;
    // With the inactive row let in there are five rows in three districts. Under the default
    // status Bornova would have no row and so no group.
    s.statusValue->set(Status::all);
    EXPECT_EQ(s.model.mode(), ListScreenView::Mode::table);
    s.model.toggleGrouping("groupByDistrict");
    EXPECT_EQ(s.model.mode(), ListScreenView::Mode::grouped);
    QList<RowGroup<Lift>> groups = s.model.groups();
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].key, "Bornova");
    EXPECT_EQ(groups[1].key, "Buca");
    EXPECT_EQ(idsOf(groups[1].rows), (QStringList{"1", "4"})) << "a group keeps the list's sort";
    EXPECT_EQ(s.model.groupHeader(groups[1]).count, "2 asansör");
    // The page size is 2, yet all 5 rows count as shown, since this grouping is not paged.
    EXPECT_EQ(s.model.scaffoldState().shown, 5) << "every filtered row is built in the groups";

    s.model.toggleGrouping("groupByActive");
    EXPECT_TRUE(s.model.isGrouped("groupByActive"));
    EXPECT_FALSE(s.model.isGrouped("groupByDistrict")) << "one grouping at a time";
    groups = s.model.groups();
    // The page holds the first two rows by name, "Deniz Sitesi" and "Gül Apt. A". One is inactive
    // and the other active, so each of the two groups has a single row.
    ASSERT_EQ(groups.size(), 2) << "a paged grouping groups the shown page only";
    EXPECT_EQ(groups[0].rows.size() + groups[1].rows.size(), 2);
    EXPECT_EQ(s.model.groupHeader(groups[0]).title, groups[0].key) << "no header given: the key";

    s.model.setListView(false);
    EXPECT_EQ(s.model.mode(), ListScreenView::Mode::grid);
    // activeGrouping() tells what is in effect and isGrouped() what is chosen. In the card grid
    // the first is -1 while the second stays true, so code that builds groups should go by the
    // first.
    EXPECT_EQ(s.model.activeGrouping(), -1);
    EXPECT_TRUE(s.model.groups().isEmpty()) << "the card grid shows no groups";
    EXPECT_TRUE(s.model.isGrouped("groupByActive")) << "the grouping comes back with the list view";
}

TEST(ListModel, SavedStateComesBackInAFreshList)
{
    LiftList first;
    first.searchValue->set("Apt");
    first.districtValue->set(QString("Konak"));
    first.statusValue->set(Status::all);
    first.sortValue->set(Sort::stops);
    first.ascendingValue->set(false);
    first.sinceValue->set(QDateTime(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc()));
    first.model.setListView(false);
    // The grouping can be switched while the card grid is showing. It is kept and saved although
    // no groups are visible.
    first.model.toggleGrouping("groupByActive");
    first.model.setColumnVisible("district", false);
    // The count is set after the search and the sort on purpose: those are declared with
    // `resetsPage`, and changing them afterwards would undo the 50.
    first.model.setDisplayedCount(50);
    const QVariantMap saved = first.model.save();
    EXPECT_EQ(saved.value("sortBy"), "stops") << "an enumeration is saved by its name";
    EXPECT_TRUE(saved.value("since").toString().startsWith("2025-03-01T09:30:00.000")) << "an instant as ISO text";
    EXPECT_EQ(saved.value("displayedCount"), 50);

    LiftList again;
    // The spy watches the list being restored. If a restore asked for a save, merely opening a
    // screen would write its state again.
    QSignalSpy saves(&again.model, &ListModelCore::saveRequested);
    ASSERT_TRUE(again.model.restore(saved));
    EXPECT_EQ(saves.count(), 0) << "a restore asks for no save";
    EXPECT_EQ(again.search, "Apt");
    EXPECT_EQ(again.district, QString("Konak"));
    EXPECT_EQ(again.status, Status::all);
    EXPECT_EQ(again.sort, Sort::stops);
    EXPECT_FALSE(again.ascending);
    EXPECT_EQ(again.since, first.since);
    EXPECT_FALSE(again.model.isListView());
    EXPECT_TRUE(again.model.isGrouped("groupByActive"));
    EXPECT_FALSE(again.model.isGrouped("groupByDistrict"));
    EXPECT_FALSE(again.model.isColumnShown("district"));
    EXPECT_EQ(again.model.displayedCount(), 50);
    // The instant is taken out of both maps and compared as a parsed time, so two spellings of the
    // same moment are equal. What remains can then be compared as whole maps. `saved` is const,
    // hence the copy.
    QVariantMap resaved = again.model.save();
    QVariantMap original = saved;
    EXPECT_EQ(QDateTime::fromString(resaved.take("since").toString(), Qt::ISODateWithMs),
              QDateTime::fromString(original.take("since").toString(), Qt::ISODateWithMs));
    EXPECT_EQ(resaved, original) << "saved again, the same map";
    // Both lists hold the same five rows, so equal ids show that the restored values really drive
    // the filter. "Apt" in Konak leaves just "5".
    EXPECT_EQ(idsOf(again.model.filteredRows()), idsOf(first.model.filteredRows()));
}

TEST(ListModel, RestoreReadsInDeclarationOrderAndStopsAtAWrongType)
{
    // `columns` lists only the flags to look up, not the whole map, and an empty one checks none.
    // The other fields are the expected values after the restore, whether it got through or
    // stopped.
    const struct {
        const char* name;
        QVariantMap saved;
        bool complete;
        QString search;
        Status status;
        Sort sort;
        std::optional<QDateTime> since;
        QVariantMap columns; // the flags asked about
    } cases[] = {
        {"nothing saved", {}, true, "", Status::active, Sort::name, std::nullopt, {{"district", true}}},
        {"null keys leave the fields", {{"searchQuery", QVariant()}, {"sortBy", "stops"}}, true, "", Status::active,
         Sort::stops, std::nullopt, {}},
        {"an unknown name gives the default", {{"statusFilter", "gone"}, {"sortBy", "nameAsc"}}, true, "", Status::active,
         Sort::name, std::nullopt, {}},
        {"a flag where text belongs stops there", {{"searchQuery", "Apt"}, {"statusFilter", true}, {"sortBy", "stops"}},
         false, "Apt", Status::active, Sort::name, std::nullopt, {}},
        {"a text that is no instant stops there", {{"since", "dün"}, {"displayedCount", 10}}, false, "", Status::active,
         Sort::name, std::nullopt, {}},
        {"a saved column map replaces, missing columns come back shown",
         {{"columnVisibility", QVariantMap{{"district", false}}}}, true, "", Status::active, Sort::name, std::nullopt,
         {{"district", false}, {"stops", true}, {"badge", true}}},
        {"... but for those not added back", {{"columnVisibility", QVariantMap{{"stops", false}}}}, true, "",
         Status::active, Sort::name, std::nullopt, {{"stops", false}, {"district", true}}},
        {"a column map with a non-flag stops there", {{"columnVisibility", QVariantMap{{"district", 0}}}}, false, "",
         Status::active, Sort::name, std::nullopt, {{"district", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiftList s;
        // Keys read before the bad one keep their new values. With true saved under
        // "statusFilter", the search is already "Apt", but "sortBy" is declared later and is not
        // reached, so the sort stays at name.
        EXPECT_EQ(s.model.restore(c.saved), c.complete);
        EXPECT_EQ(s.search, c.search);
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.sort, c.sort);
        EXPECT_EQ(s.since, c.since);
        for (auto it = c.columns.constBegin(); it != c.columns.constEnd(); ++it)
            EXPECT_EQ(s.model.isColumnShown(it.key()), it.value().toBool()) << qPrintable(it.key());
    }

    // "name" is not added back: the saved map lacks it, so the map holds no flag for it.
    LiftList s;
    // Only "stops" is in the saved map. "district" is added as shown, and "name" is not, because
    // it is listed in `notAddedBack`.
    s.model.restore(QVariantMap{{"columnVisibility", QVariantMap{{"stops", true}}}});
    EXPECT_FALSE(s.model.columnVisibility().contains("name"));
    EXPECT_TRUE(s.model.columnVisibility().contains("district"));
}

TEST(ListModel, ColumnPoliciesOfARestoredMap)
{
    // The model has the columns "a" and "b", both shown at first, and "old" is a key it does not
    // have. Both replacing policies keep "old", and one of them also adds the missing "b". Merging
    // skips "old" without looking at its type, so its text does no harm there, while a text under
    // "b" is refused and nothing changes.
    const struct {
        const char* name;
        ColumnRestore policy;
        QVariantMap saved;
        QVariantMap after;
        bool complete;
    } cases[] = {
        {"replace", ColumnRestore::replace, {{"a", false}, {"old", true}}, {{"a", false}, {"old", true}}, true},
        {"replace and show missing", ColumnRestore::replaceAndShowMissing, {{"a", false}, {"old", true}},
         {{"a", false}, {"b", true}, {"old", true}}, true},
        {"merge the known columns only", ColumnRestore::mergeKnown, {{"a", false}, {"old", "x"}}, {{"a", false}, {"b", true}},
         true},
        {"merge refuses a non-flag of a known column", ColumnRestore::mergeKnown, {{"b", "x"}}, {{"a", true}, {"b", true}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListModel<Lift> model({});
        model.columnVisibility({.key = "cols", .restore = c.policy});
        model.setColumns({{.table = {"a", "A"}}, {.table = {"b", "B"}}});
        EXPECT_EQ(model.restore(QVariantMap{{"cols", c.saved}}), c.complete);
        EXPECT_EQ(model.columnVisibility(), c.after);
    }

    ListModel<Lift> merging({});
    merging.columnVisibility({.restore = ColumnRestore::mergeKnown});
    merging.setColumns({{.table = {"a", "A"}}});
    // Merging applies to direct changes as well as to restored maps: a flag for a column that does
    // not exist is not stored.
    merging.setColumnVisible("other", false);
    EXPECT_FALSE(merging.columnVisibility().contains("other")) << "a column the screen lacks is not taken";
}

TEST(ListModel, WhatAChangeAsksFor)
{
    // `redraws` only tells whether a redraw was asked for, not how often, and defaults to true.
    // The initial search is empty, which is why setting "" is the one case that changes nothing.
    const struct {
        const char* name;
        std::function<void(LiftList&)> change;
        int saves;
        int reloads;
        bool redraws = true;
    } cases[] = {
        {"a search saves", [](LiftList& s) { s.searchValue->set("a"); }, 1, 0},
        {"the same search again is no change", [](LiftList& s) { s.searchValue->set(""); }, 0, 0, false},
        {"a status saves and reloads", [](LiftList& s) { s.statusValue->set(Status::all); }, 1, 1},
        {"the direction waits for the next save", [](LiftList& s) { s.ascendingValue->set(false); }, 0, 0},
        {"a control's item data", [](LiftList& s) { s.model.aspect("district")->setData(QString("Buca")); }, 1, 0},
        {"the view mode waits", [](LiftList& s) { s.model.setListView(false); }, 0, 0},
        {"a grouping waits", [](LiftList& s) { s.model.toggleGrouping("groupByDistrict"); }, 0, 0},
        {"a column waits", [](LiftList& s) { s.model.setColumnVisible("stops", false); }, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiftList s;
        // The spies are attached after the list is built, so signals from its own setup are not
        // counted.
        QSignalSpy saves(&s.model, &ListModelCore::saveRequested);
        QSignalSpy reloads(&s.model, &ListModelCore::reloadRequested);
        QSignalSpy redraws(&s.model, &ListModelCore::redrawRequested);
        c.change(s);
        EXPECT_EQ(saves.count(), c.saves);
        EXPECT_EQ(reloads.count(), c.reloads);
        EXPECT_EQ(redraws.count() > 0, c.redraws);
    }
    LiftList s;
    // An unset optional reads as an invalid QVariant and not as an empty text, which a control can
    // use to pick its "all" entry.
    EXPECT_EQ(s.model.aspect("district")->data(), QVariant());
    s.districtValue->set(QString("Buca"));
    EXPECT_EQ(s.model.aspect("selectedDistrict")->data(), "Buca") << "found by key or by name";
    EXPECT_EQ(s.model.aspect("statusFilter")->choices().size(), 3) << "an enumeration's own items";
}

TEST(ListModel, TheResetAndItsPolicies)
{
    using Save = ListModelCore::ResetPolicy::Save;
    // `searched` decides whether a search is set before the reset. It matters for the last two
    // cases, where the policy saves only if the search named by `searchKey` held something.
    const struct {
        const char* name;
        ListModelCore::ResetPolicy policy;
        bool searched;
        int saves;
        int reloads;
    } cases[] = {
        {"always saves", {.save = Save::always}, false, 1, 0},
        {"never saves, reloads", {.save = Save::never, .reloads = true}, true, 0, 1},
        {"saves when a search was cleared", {.save = Save::whenSearchWasSet, .searchKey = "searchQuery"}, true, 1, 0},
        {"... not without one", {.save = Save::whenSearchWasSet, .searchKey = "searchQuery"}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiftList s;
        s.model.setResetPolicy(c.policy);
        if (c.searched)
            s.searchValue->set("Apt");
        s.districtValue->set(QString("Buca"));
        // The sort is still name at this point. Giving it another reset value shows that a reset
        // goes to that value and not merely back to the initial one.
        s.sortValue->setResetValue(Sort::stops);
        s.ascendingValue->set(false);
        s.model.toggleGrouping("groupByDistrict");
        s.model.setDisplayedCount(4);
        // The district counts one and the search, where set, another. The direction and the
        // grouping have been changed too, but they are not counted.
        EXPECT_EQ(s.model.activeFilterCount(), c.searched ? 2 : 1);
        // Attached only now, so the changes above, some of which ask for saves themselves, stay
        // out of the counts.
        QSignalSpy saves(&s.model, &ListModelCore::saveRequested);
        QSignalSpy reloads(&s.model, &ListModelCore::reloadRequested);
        QSignalSpy done(&s.model, &ListModelCore::resetDone);
        s.model.reset();
        // The policy decides about saving, not the fields. The district normally asks for a save
        // when it changes, yet with Save::never its clearing asks for none, and Save::always gives
        // a single request for the whole reset.
        EXPECT_EQ(saves.count(), c.saves);
        EXPECT_EQ(reloads.count(), c.reloads);
        EXPECT_EQ(done.count(), 1);
        EXPECT_EQ(s.search, "");
        EXPECT_EQ(s.district, std::nullopt);
        EXPECT_EQ(s.sort, Sort::stops) << "to its reset value";
        EXPECT_TRUE(s.ascending);
        EXPECT_FALSE(s.model.isGrouped("groupByDistrict"));
        EXPECT_EQ(s.model.displayedCount(), 2);
        EXPECT_EQ(s.model.activeFilterCount(), 0);
        EXPECT_FALSE(s.model.isFiltered());
    }
}

TEST(ListModel, ChoicesOfTextsKeepAChosenOneThatIsMissing)
{
    // A choice without a valid value is the "all" entry, and it is written in angle brackets so
    // that it cannot be mistaken for a text of the same name.
    const auto labels = [](const QList<ListChoice>& choices) {
        QStringList list;
        for (const ListChoice& c : choices)
            list.append(c.value.isValid() ? c.value.toString() : "<" + c.label + ">");
        return list;
    };
    EXPECT_EQ(labels(ListChoices::texts("Tümü", {"Buca", "Konak"})), (QStringList{"<Tümü>", "Buca", "Konak"}));
    // "Bornova" is chosen but not offered, so it is put in after the "all" entry and the control
    // can still show it. "Konak" in the next check is offered already and is not added twice.
    EXPECT_EQ(labels(ListChoices::texts("Tümü", {"Buca", "Konak"}, QString("Bornova"))),
              (QStringList{"<Tümü>", "Bornova", "Buca", "Konak"}));
    EXPECT_EQ(labels(ListChoices::texts("Tümü", {"Buca", "Konak"}, QString("Konak"))), (QStringList{"<Tümü>", "Buca", "Konak"}));
    // A record gives its id as the value and its name as the label. The "all" entry takes index 0,
    // so the first record is at 1.
    const QList<ListChoice> records = ListChoices::records<Lift>("Hepsi", {lifts().first()}, &Lift::id, &Lift::name);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].value, "1");
    EXPECT_EQ(records[1].label, "Gül Apt. A");
}

TEST(ListModel, ExportColumnsAndRows)
{
    LiftList s;
    s.districtValue->set(QString("Konak"));
    // Hiding a column affects the table alone. "stops" still appears in the headers, the rows and
    // the widths below.
    s.model.setColumnVisible("stops", false);
    EXPECT_EQ(s.model.exportHeaders(), (QStringList{"Asansör", "İlçe", "Durak Sayısı", "Kimlik"}))
        << "the exported columns, hidden or export-only ones too, in order";
    const QList<QStringList> rows = s.model.exportRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{"Ilgaz Apt.", "Konak", "12", "5"})) << "the rows shown, in their order";
    EXPECT_EQ(rows[1], (QStringList{"İzmir Plaza", "Konak", "20", "2"}));
    // The indexes count exported columns: name 0, district 1, stops 2, id 3. District and id
    // declare no width and have no entry, so a reader of the map must expect gaps.
    const QMap<int, double> widths = s.model.exportWidths();
    EXPECT_EQ(widths, (QMap<int, double>{{0, 3.0}, {2, 1.0}})) << "indexes of the exported columns";
    const auto table = s.model.tableColumns();
    ASSERT_EQ(table.size(), 4) << "the export-only column is no table column";
    EXPECT_EQ(table[3].spec.key, "badge");
    EXPECT_EQ(s.model.columnKeys(), (QStringList{"name", "district", "stops", "badge"}));
}

namespace {

// The rows are taken by value because the coroutine outlives the call. A reference to a caller's
// temporary would dangle once the coroutine is suspended.
QCoro::Task<QList<Lift>> answerLater(int ms, QList<Lift> rows, bool fail)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    // Even with 0 ms the timer needs the event loop, so the answer never comes within the call
    // itself. The failure below is thrown after the wait too and reaches whoever awaits the task.
    co_await timer;
    if (fail)
        throw std::runtime_error("Bağlantı yok");
    co_return rows;
}

} // namespace

TEST(ListModel, LoadsThroughTheScreensTask)
{
    LiftList s;
    // The rows are cleared first because isLoading() is about having nothing to show. With rows on
    // screen the same load would not prove the loading state.
    s.model.setRows({});
    struct Answer {
        int ms;
        QList<Lift> rows;
        bool fail;
    };
    // The first load gets two rows after 60 ms and the second gets all five at once, so the
    // answers arrive in the opposite order to the calls.
    QList<Answer> answers{{60, lifts().mid(0, 2), false}, {0, lifts(), false}};
    s.model.setLoader([&answers] {
        // Each load uses up one answer, so the list must hold as many as there are loads to come.
        // The answer is copied out, as its place in the list is gone after takeFirst().
        const Answer a = answers.takeFirst();
        return answerLater(a.ms, a.rows, a.fail);
    });
    bool slowTaken = true;
    // The first load is started without waiting for it, so that the second can overtake it.
    // `slowTaken` begins as true, and only the callback reporting a dropped answer can turn it
    // false.
    QCoro::connect(s.model.load(), &s.model, [&slowTaken](bool taken) { slowTaken = taken; });
    EXPECT_TRUE(s.model.isLoading()) << "nothing shown: the loading state";
    EXPECT_TRUE(s.model.isRefreshing());
    const bool fastTaken = QCoro::waitFor(s.model.load());
    EXPECT_TRUE(fastTaken);
    EXPECT_EQ(s.model.rows().size(), 5);
    ASSERT_TRUE(uitest::waitUntil([&] { return !slowTaken; })) << "the older answer is dropped";
    // Checked again after the late answer has come in: had it been taken, there would be two rows.
    EXPECT_EQ(s.model.rows().size(), 5);
    EXPECT_FALSE(s.model.isLoading());
    EXPECT_FALSE(s.model.isRefreshing());

    answers = {{0, {}, true}};
    // The exception does not leave load(). It comes back as false, with its text in error().
    EXPECT_FALSE(QCoro::waitFor(s.model.load({.silent = true})));
    EXPECT_EQ(s.model.error(), QString("Bağlantı yok"));
    EXPECT_EQ(s.model.rows().size(), 5) << "a failure keeps the rows";
    EXPECT_FALSE(s.model.isLoading());
    answers = {{0, lifts().mid(0, 1), false}};
    EXPECT_TRUE(QCoro::waitFor(s.model.load({.silent = true})));
    EXPECT_EQ(s.model.error(), std::nullopt) << "the next load clears the error";
}

TEST(ListModel, CoalescedRedrawsOncePerTurn)
{
    LiftList s({.pageSize = 2, .coalesce = true});
    QSignalSpy redraws(&s.model, &ListModelCore::redrawRequested);
    s.searchValue->set("a");
    s.districtValue->set(QString("Buca"));
    s.model.setListView(false);
    // The three changes only mark a redraw as pending. It is emitted from the event loop, which
    // has not run since, so the count is still 0.
    EXPECT_EQ(redraws.count(), 0);
    EXPECT_TRUE(s.model.isRedrawPending());
    ASSERT_TRUE(uitest::waitUntil([&] { return redraws.count() == 1; }));
    // The wait above ends at the first redraw. These further 10 ms give a second one the time to
    // appear, so that the next check can rule it out.
    QTest::qWait(10);
    EXPECT_EQ(redraws.count(), 1);
    s.sortValue->set(Sort::stops);
    // The flush has to cancel the pending redraw as well as emit one. Otherwise the same change
    // would redraw again on the next turn and the count would reach 3.
    s.model.flushRedraw();
    EXPECT_EQ(redraws.count(), 2) << "a flush redraws at once";
    QTest::qWait(10);
    EXPECT_EQ(redraws.count(), 2) << "and nothing is left pending";
}
