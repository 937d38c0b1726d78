// The managers' maintenance history on the demo firm through the real local
// backend: what it loads, its shared list, filters, views, saved view state,
// the Excel export and the small-screen page.
#include "home/home_world.h"
#include "support/list_gestures.h"
#include "support/widget_finders.h"
#include "support/painted_texts.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/grouped_table.h"
#include "components/list_screen.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "screens/maintenance/maintenance_history_screen.h"
#include "screens/maintenance/maintenance_pages.h"
#include "utils/firm_time.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QLabel>
#include <QToolButton>

using namespace home_test;

namespace {

struct HistoryWorld : HomeWorld {
    QTemporaryDir dir;
    PageNavigator navigator;
    QStringList pushed;

    HistoryWorld()
    {
        MaintenanceHistoryStore::copy().forget();
        signIn("manager");
    }
    ~HistoryWorld() { MaintenanceHistoryStore::copy().forget(); }

    MaintenanceHistoryDeps deps()
    {
        MaintenanceHistoryDeps d = maintenanceHistoryDeps(b.registry);
        d.exports.programFolder = dir.path();
        d.detailPage = [this](const QString& id) {
            pushed.append(id);
            return stubPage(QStringLiteral("MaintenanceDetailScreen"));
        };
        return d;
    }
    std::unique_ptr<MaintenanceHistoryScreen> desktop()
    {
        auto screen = std::make_unique<MaintenanceHistoryScreen>(
            deps(), ScreenContext::desktopScreen(&routes, ManagerRoute::maintenance, &b.registry));
        screen->resize(1500, 1000);
        screen->show();
        return screen;
    }
    MaintenanceHistoryScreen* page()
    {
        auto* screen = new MaintenanceHistoryScreen(deps(), ScreenContext::page(&b.registry));
        navigator.push(stubPage(QStringLiteral("home")));
        navigator.push(screen);
        navigator.resize(430, 900);
        navigator.QWidget::show();
        return screen;
    }
    qint64 historyCount(const QByteArray& extra = {})
    {
        return count("SELECT count(*) FROM public.maintenances WHERE status IN ('completed', 'paused')" + extra);
    }
    QString technicianWithHistory()
    {
        return b.server.sql("SELECT technician_id::text FROM public.maintenances WHERE status = 'completed' "
                            "GROUP BY technician_id ORDER BY count(*) DESC LIMIT 1")
            .text(0, 0);
    }
};

bool settled(const MaintenanceHistoryScreen& s)
{
    return !s.isLoading() && !s.isRefreshing() && !s.isPrefetching() && !s.listModel()->isReadingRows();
}

// Every maintenance of the list, as the server counts it.
int total(const MaintenanceHistoryScreen& s) { return s.listView()->state().total; }

void historyShot(QWidget* w, const QString& name)
{
    for (int i = 0; i < 3; ++i) {
        uitest::settle();
        QTest::qWait(20);
    }
    w->grab().save(shotPath(name));
}

QString cell(DataTableView* table, int row, const QString& key)
{
    auto* model = table->tableModel();
    const int column = model->modelColumnOf(key);
    return model->index(row, column).data(DataTableModel::cellRole).value<TableCell>().text;
}

} // namespace

// Every completed and paused maintenance of every building, counted by the
// server, which sends the first page, named by the rows themselves; the pages
// read are shared by the next screen for 30 minutes and read again silently
// after that.
TEST(MaintenanceHistory, LoadsEveryCompletedAndPausedMaintenanceAndSharesTheList)
{
    HistoryWorld w;
    w.routes.navigateToMaintenanceHistory();
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen) && !screen->maintenances().isEmpty(); }));
    const qint64 expected = w.historyCount();
    ASSERT_GT(expected, 50);
    EXPECT_EQ(total(*screen), expected);
    EXPECT_EQ(screen->maintenances().size(), 50);
    EXPECT_EQ(screen->listView()->countBadge()->text(), QStringLiteral("%1 Bakım").arg(expected));
    // the flat table shows the first page, newest first
    EXPECT_EQ(screen->tableModel()->shownCount(), 50);
    EXPECT_TRUE(screen->listView()->loadingText()->text().startsWith("50 / "));
    const QList<Maintenance> shown = screen->filteredMaintenances();
    for (int i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i - 1].date, shown[i].date);
    for (int row = 0; row < 50; ++row)
        EXPECT_NE(cell(screen->tableView(), row, "building"), QStringLiteral("Yükleniyor...")) << row;
    EXPECT_FALSE(screen->technicians().isEmpty());
    historyShot(screen.get(), "maintenance_history_desktop_table.png");

    // within 30 minutes: the shared list, no maintenance query
    screen->leave();
    screen.reset();
    auto again = w.desktop();
    EXPECT_TRUE(again->restoredFromCache());
    ASSERT_TRUE(waitUntil([&] { return settled(*again); }));
    EXPECT_EQ(again->backendLoads(), 0);
    EXPECT_EQ(again->maintenances().size(), 50);
    EXPECT_EQ(total(*again), expected);
    again->leave();
    again.reset();

    // after 30 minutes: the shared list at once, reloaded without the loading line
    MaintenanceHistoryStore::copy().age(1801);
    auto late = w.desktop();
    EXPECT_FALSE(late->isLoading());
    EXPECT_TRUE(late->isRefreshing());
    EXPECT_FALSE(test::childNamed<QLabel>(late.get(), "historyLoadingLine")->isVisibleTo(late.get()));
    ASSERT_TRUE(waitUntil([&] { return settled(*late); }));
    EXPECT_EQ(late->backendLoads(), 1);
    late->leave();
}

// Type, parts, technician and search filter the list on the server; grouping,
// columns and cards show the rows read; the detail opens in the desktop shell.
TEST(MaintenanceHistory, FiltersViewsAndOpeningADetail)
{
    HistoryWorld w;
    w.routes.navigateToMaintenanceHistory();
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen) && !screen->maintenances().isEmpty(); }));

    const struct {
        const char* box;
        const char* value;
        QByteArray where;
    } cases[] = {
        {"type", "periodic", " AND is_periodic"},
        {"type", "repair", " AND NOT is_periodic"},
        {"parts", "with_parts", " AND jsonb_array_length(coalesce(replaced_parts, '[]'::jsonb)) > 0"},
        {"parts", "without_parts", " AND jsonb_array_length(coalesce(replaced_parts, '[]'::jsonb)) = 0"},
    };
    for (const auto& c : cases) {
        QComboBox* box = screen->filterBox(QString::fromLatin1(c.box));
        ASSERT_TRUE(box);
        const int index = box->findData(QString::fromLatin1(c.value));
        ASSERT_GE(index, 0) << c.value;
        box->setCurrentIndex(index);
        emit box->activated(index);
        ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
        EXPECT_EQ(total(*screen), w.historyCount(c.where)) << c.value;
        emit box->activated(0);
        ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    }
    const QString technician = w.technicianWithHistory();
    screen->chooseTechnician(technician);
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    EXPECT_EQ(total(*screen), w.historyCount(" AND technician_id = '" + technician.toUtf8() + "'"));
    screen->chooseTechnician(std::nullopt);
    screen->listView()->searchField()->setText(QStringLiteral("E-000000112"));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    ASSERT_EQ(screen->filteredMaintenances().size(), w.historyCount(" AND elevator_id = 'E-000000112'"));
    // the paused one of this month is the newest
    EXPECT_EQ(screen->filteredMaintenances().first().status, MaintenanceStatus::PAUSED);
    EXPECT_EQ(cell(screen->tableView(), 0, "status"), QStringLiteral("Duraklatıldı"));
    EXPECT_EQ(cell(screen->tableView(), 1, "status"), QStringLiteral("Tamamlandı"));
    screen->clearFilters();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    EXPECT_EQ(total(*screen), w.historyCount());

    // grouped by building: every row once, numbered across the groups
    screen->toggleGroupByBuilding();
    EXPECT_EQ(screen->listView()->state().mode, ListScreenView::Mode::grouped);
    GroupedTableView* groups = screen->groupedView();
    ASSERT_GT(groups->groupCount(), 1);
    int rows = 0;
    for (int g = 0; g < groups->groupCount(); ++g)
        rows += groups->table(g)->tableModel()->shownCount();
    EXPECT_EQ(rows, screen->maintenances().size());
    for (int g = 1; g < groups->groupCount(); ++g)
        EXPECT_LT(groups->groupTitle(g - 1), groups->groupTitle(g));
    historyShot(screen.get(), "maintenance_history_desktop_grouped.png");
    screen->toggleGroupByBuilding();

    // every optional column hidden: only "#" is left
    for (const QString& key : MaintenanceHistoryRules::columnKeys())
        screen->setColumnVisible(key, false);
    EXPECT_EQ(screen->tableModel()->columnCount(), 1);
    for (const QString& key : MaintenanceHistoryRules::columnKeys())
        screen->setColumnVisible(key, true);

    // cards: the grouping and column buttons go, every row is a card
    screen->setListView(false);
    EXPECT_FALSE(test::childNamed<QToolButton>(screen.get(), "groupByBuilding")->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->gridModel()->itemCount(), screen->maintenances().size());
    historyShot(screen.get(), "maintenance_history_desktop_cards.png");
    screen->setListView(true);

    const Maintenance first = screen->tableModel()->row(0);
    emit screen->tableView()->rowClicked(0);
    ASSERT_TRUE(w.routes.stack().currentEntry());
    EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), ScreenTypes::detail);
    EXPECT_EQ(w.routes.stack().currentEntry()->screenData().value("selectedMaintenanceId").toString(), first.id);
    screen->leave();
}

// Read page by page to its end, each sort, filter and search gives the whole
// list in the order the rules give it over every completed and paused
// maintenance, and the server's count is its length.
TEST(MaintenanceHistory, PagesReadToTheEndAreTheWholeListInItsOrder)
{
    HistoryWorld w;
    w.routes.navigateToMaintenanceHistory();
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen) && !screen->maintenances().isEmpty(); }));
    ListModel<Maintenance>* model = screen->listModel();
    // the rules' list: every row the history may show, as one unpaged read gives it
    MaintenanceHistoryDeps deps = w.deps();
    MaintenanceFilters statuses;
    statuses.statuses = QList<MaintenanceStatus>{MaintenanceStatus::COMPLETED, MaintenanceStatus::PAUSED};
    const QList<Maintenance> every =
        test::waitFor(deps.maintenances->getMaintenancesFiltered(std::nullopt, std::nullopt, std::nullopt, statuses));
    ASSERT_GT(every.size(), 50);
    QHash<QString, Elevator> named;  // as the prefetch seeds them from the rows
    for (const Maintenance& m : every)
        if (!named.contains(m.elevatorId)) {
            Elevator e = Elevator::createDefault();
            e.buildingName = m.buildingName.value_or(QString());
            e.name = m.elevatorName.value_or(QString());
            named.insert(m.elevatorId, e);
        }
    const MaintenanceHistoryRules::Lookups lookups{&screen->technicians(), &named};
    const auto ids = [](const QList<Maintenance>& list) {
        QStringList out;
        for (const Maintenance& m : list)
            out.append(m.id);
        return out;
    };

    const struct {
        const char* sort;
        bool ascending;
        const char* type;
        const char* parts;
        const char* search;
    } cases[] = {
        {"date", false, nullptr, nullptr, ""},
        {"date", true, nullptr, nullptr, ""},
        {"technician", true, nullptr, nullptr, ""},
        {"technician", false, "repair", nullptr, ""},
        {"building", true, nullptr, "without_parts", ""},
        {"building", false, "periodic", nullptr, ""},
        {"date", false, nullptr, nullptr, "a"},
        {"building", true, nullptr, nullptr, "bilinmeyen"},
        {"date", false, "no such type", nullptr, ""},
    };
    for (const auto& c : cases) {
        const QString name = QStringLiteral("%1 %2 %3 %4 '%5'")
                                 .arg(c.sort)
                                 .arg(int(c.ascending))
                                 .arg(c.type ? c.type : "-", c.parts ? c.parts : "-", c.search);
        screen->chooseSort(QString::fromLatin1(c.sort));
        if (screen->filters().sortAscending != c.ascending)
            screen->toggleSortDirection();
        screen->chooseType(c.type ? std::optional<QString>(QString::fromUtf8(c.type)) : std::nullopt);
        screen->chooseParts(c.parts ? std::optional<QString>(QString::fromLatin1(c.parts)) : std::nullopt);
        screen->setSearch(QString::fromUtf8(c.search));
        ASSERT_TRUE(waitUntil([&] { return settled(*screen); })) << name.toStdString();
        const QList<Maintenance> expected = MaintenanceHistoryRules::filtered(every, screen->filters(), lookups);
        EXPECT_EQ(total(*screen), expected.size()) << name.toStdString();
        // a page at a time, each after the last
        EXPECT_EQ(screen->maintenances().size(), std::min<qsizetype>(50, expected.size())) << name.toStdString();
        for (int pages = 1; model->hasUnreadRows(); ++pages) {
            ASSERT_EQ(screen->maintenances().size(), 50 * pages) << name.toStdString();
            test::pressEnd(screen->listView()->shownView());
            ASSERT_TRUE(waitUntil([&] { return settled(*screen); })) << name.toStdString();
        }
        EXPECT_EQ(ids(screen->maintenances()), ids(expected)) << name.toStdString();
        EXPECT_EQ(screen->listView()->state().hasMore, false) << name.toStdString();
    }
    screen->leave();
}

// The view state goes into the history's own entry, never into the detail
// pushed over it, and a restored technician filter holds for the first load.
TEST(MaintenanceHistory, ViewStateStaysInItsOwnEntryAndRestoredFiltersHoldForTheFirstLoad)
{
    HistoryWorld w;
    const QString technician = w.technicianWithHistory();
    w.routes.navigateToMaintenanceHistory();
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen) && !screen->maintenances().isEmpty(); }));
    const QString historyEntry = *w.routes.currentEntryId();
    screen->chooseTechnician(technician);
    screen->chooseSort(QStringLiteral("building"));
    screen->setColumnVisible(QStringLiteral("photos"), false);
    w.routes.navigateToMaintenanceDetail(screen->filteredMaintenances().first().id);
    const QString detailEntry = *w.routes.currentEntryId();
    ASSERT_NE(detailEntry, historyEntry);
    screen->leave();
    const QVariantMap own = *w.routes.stack().stateOfEntry(historyEntry);
    EXPECT_EQ(own.value("selectedTechnicianId").toString(), technician);
    EXPECT_EQ(own.value("sortBy").toString(), QStringLiteral("building"));
    EXPECT_FALSE(own.value("columnVisibility").toMap().value("photos").toBool());
    for (const char* key : {"searchText", "startDate", "endDate", "maintenanceTypeFilter", "partsReplacedFilter",
                            "sortAscending", "groupByBuilding", "isListView", "displayedMaintenanceCount", "scrollOffset"})
        EXPECT_TRUE(own.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(w.routes.stack().stateOfEntry(detailEntry)->contains("selectedTechnicianId"));
    screen.reset();

    // A fresh start in the entry: the technician filter is on and the first
    // load asks the backend for that technician's maintenances only.
    MaintenanceHistoryStore::copy().forget();
    ASSERT_TRUE(w.routes.navigateBack());
    auto restored = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return settled(*restored) && !restored->maintenances().isEmpty(); }));
    EXPECT_EQ(restored->filters().technicianId, technician);
    EXPECT_EQ(restored->filters().sortBy, QStringLiteral("building"));
    EXPECT_FALSE(restored->tableModel()->columnVisibility().value("photos").toBool());
    for (const Maintenance& m : restored->maintenances())
        EXPECT_EQ(m.technicianId, technician);
    // its first page comes in the restored order: by building, descending
    const QList<Maintenance>& first = restored->maintenances();
    for (int i = 1; i < first.size(); ++i)
        EXPECT_GE(first[i - 1].buildingName.value_or(QString()), first[i].buildingName.value_or(QString())) << i;
    EXPECT_EQ(total(*restored), w.historyCount(" AND technician_id = '" + technician.toUtf8() + "'"));

    // Widening the filter reads the list again.
    restored->chooseTechnician(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return settled(*restored) && total(*restored) == w.historyCount(); }));
    restored->leave();
}

// The Excel export writes every loaded maintenance into the dated folder.
TEST(MaintenanceHistory, ExcelExportWritesEveryLoadedMaintenance)
{
    HistoryWorld w;
    MaintenanceHistoryScreen* screen = w.page();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen) && !screen->maintenances().isEmpty(); }));
    screen->setSearch(QStringLiteral("no such maintenance"));
    test::waitFor(screen->exportToExcel());
    QString written;
    QDirIterator it(w.dir.path(), {"bakim_gecmisi_*.xlsx"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        written = it.next();
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(written.contains(QStringLiteral("BELGELER/YAPI LİSTESİ/")));
    EXPECT_TRUE(written.endsWith(FirmTime::today().toString("dd_MM_yyyy") + ".xlsx"));
    EXPECT_GT(QFileInfo(written).size(), 1000);
    EXPECT_EQ(SnackBar::currentIn(screen) ? SnackBar::currentIn(screen)->message() : QString(),
              QStringLiteral("Excel dosyası başarıyla oluşturuldu"));

    // a read that fails writes nothing and says why
    const QDateTime stamp = QFileInfo(written).lastModified();
    w.b.server.faults().failAction("maintenance-operations", "getMaintenancesFiltered", "Function down", 503);
    test::waitFor(screen->exportToExcel());
    const QString told = SnackBar::currentIn(screen) ? SnackBar::currentIn(screen)->message() : QString();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Hata: "))) << told.toStdString();
    EXPECT_EQ(QFileInfo(written).lastModified(), stamp);
    w.b.server.faults().clearAll();
}

// The small-screen page: rows and cards of the whole filtered list, the filter
// dialog with the badge and the chips, and a row opening the detail page.
TEST(MaintenanceHistory, SmallScreenRowsCardsAndFilterDialog)
{
    HistoryWorld w;
    MaintenanceHistoryScreen* screen = w.page();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen) && !screen->maintenances().isEmpty(); }));
    EXPECT_EQ(screen->mobileModel()->itemCount(), screen->maintenances().size());
    EXPECT_EQ(total(*screen), w.historyCount());
    EXPECT_FALSE(test::childNamed<QLabel>(screen, "filterBadge")->isVisibleTo(screen));
    historyShot(&w.navigator, "maintenance_history_small_rows.png");

    // pulling the list reads the history again past its cache
    PullToRefresh* pull = PullToRefresh::of(screen->mobileList());
    ASSERT_TRUE(pull);
    const int reads = w.b.calls("maintenance-operations", "getMaintenancesFiltered");
    uitest::dragDown(screen->mobileList()->viewport());
    EXPECT_TRUE(pull->isRefreshing());
    ASSERT_TRUE(waitUntil([&] { return settled(*screen) && !pull->isRefreshing(); }));
    EXPECT_EQ(w.b.calls("maintenance-operations", "getMaintenancesFiltered"), reads + 1);
    EXPECT_EQ(total(*screen), w.historyCount());

    const QString technician = w.technicianWithHistory();
    AppDialog* dialog = screen->showFilterDialog();
    auto* box = dialog->findChild<QComboBox*>("technicianChoice");
    ASSERT_TRUE(box);
    const int index = box->findData(technician);
    ASSERT_GT(index, 0);
    box->setCurrentIndex(index);
    emit box->activated(index);
    // İptal keeps the screen's filters
    dialog->action(QStringLiteral("İptal"))->click();
    EXPECT_FALSE(screen->filters().technicianId);

    dialog = screen->showFilterDialog();
    box = dialog->findChild<QComboBox*>("technicianChoice");
    box->setCurrentIndex(index);
    emit box->activated(index);
    dialog->action(QStringLiteral("Uygula"))->click();
    EXPECT_EQ(screen->filters().technicianId, technician);
    EXPECT_EQ(test::childNamed<QLabel>(screen, "filterBadge")->text(), QStringLiteral("1"));
    EXPECT_TRUE(test::childNamed<QWidget>(screen, "technicianChip")->isVisibleTo(screen));
    EXPECT_FALSE(test::childNamed<QWidget>(screen, "dateChip")->isVisibleTo(screen));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    EXPECT_EQ(total(*screen), w.historyCount(" AND technician_id = '" + technician.toUtf8() + "'"));

    screen->applyDateRange(FirmTime::today().addMonths(-2), FirmTime::today());
    EXPECT_EQ(test::childNamed<QLabel>(screen, "filterBadge")->text(), QStringLiteral("2"));
    EXPECT_TRUE(test::childNamed<QWidget>(screen, "dateChip")->isVisibleTo(screen));
    screen->setListView(false);
    historyShot(&w.navigator, "maintenance_history_small_cards.png");

    // removing the technician chip drops the filter
    test::childNamed<QWidget>(screen, "technicianChip")->findChild<QToolButton*>("chipClose")->click();
    EXPECT_FALSE(screen->filters().technicianId);
    screen->setListView(true);
    emit screen->mobileList()->cardClicked(0);
    ASSERT_EQ(w.pushed.size(), 1);
    EXPECT_EQ(w.pushed.first(), screen->mobileModel()->row(0).id);
}

// The small-screen card shows a long description and long notes on up to
// three lines each, the third cut with an ellipsis, each under its caption.
TEST(MaintenanceHistory, TheSmallScreenCardShowsDescriptionAndNotesOnUpToThreeLines)
{
    HistoryWorld w;
    const QByteArray words = "Kabin kapısı kilidi ayarlandı, halatlar kontrol edildi, makine dairesi temizlendi, "
                             "acil durum aydınlatması denendi, kat butonları tek tek kontrol edildi ve not alındı. "
                             "Bir sonraki bakımda fren balataları değiştirilecek, yağ seviyesi yeniden ölçülecek.";
    w.b.server.sql("UPDATE public.maintenances SET description = $1, notes = $1 WHERE status IN ('completed', 'paused')",
                   {words});
    MaintenanceHistoryScreen* small = w.page();
    w.navigator.resize(412, 900);
    ASSERT_TRUE(waitUntil([&] { return settled(*small) && small->mobileModel()->itemCount() > 0; }));
    small->setListView(false);
    uitest::settle();
    const QStringList painted = painted::texts(small->mobileList());
    qsizetype description = -1;
    for (qsizetype i = 0; i < painted.size() && description < 0; ++i)
        if (painted[i].startsWith(QStringLiteral("Açıklama: ")))
            description = i;
    ASSERT_GE(description, 0) << painted.join('|').toStdString();
    ASSERT_GT(painted.size(), description + 3);
    // three lines, the last one cut; then the notes under their caption
    EXPECT_FALSE(painted[description].endsWith(QChar(0x2026)));
    EXPECT_FALSE(painted[description + 1].startsWith("Not: "));
    EXPECT_TRUE(painted[description + 2].endsWith(QChar(0x2026))) << painted[description + 2].toStdString();
    EXPECT_TRUE(painted[description + 3].startsWith("Not: ")) << painted[description + 3].toStdString();
    historyShot(&w.navigator, "maintenance_history_small_three_lines.png");
}

// A maintenance shows one time everywhere: the desktop table's "Tarih & Saat"
// (its day and its start), the small-screen row (its day over its time) and
// card ("dd.MM.yyyy HH:mm") give the same day and time in Istanbul, for the
// demo firm's done maintenances too, dated the instant they were started.
TEST(MaintenanceHistory, TheDesktopTableAndTheSmallScreenShowAMaintenancesOneTime)
{
    HistoryWorld w;
    auto desktop = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return settled(*desktop) && desktop->tableView()->tableModel()->rowCount() > 6; }));
    MaintenanceHistoryScreen* small = w.page();
    ASSERT_TRUE(waitUntil([&] { return settled(*small) && small->mobileModel()->itemCount() > 6; }));
    historyShot(&w.navigator, "maintenance_history_small_times.png");
    // a row paints its day, then its time below it
    const QStringList rows = painted::texts(small->mobileList());
    QList<std::pair<QString, QString>> rowTimes;
    static const QRegularExpression day(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4}$"));
    for (qsizetype i = 0; i + 1 < rows.size(); ++i)
        if (day.match(rows[i]).hasMatch())
            rowTimes.append({rows[i], rows[i + 1]});
    small->setListView(false);
    uitest::settle();
    const QStringList cards = painted::texts(small->mobileList());
    int compared = 0;
    for (int row = 0; row < 6 && compared < 3; ++row) {
        const Maintenance& m = desktop->filteredMaintenances().at(row);
        if (m.status != MaintenanceStatus::COMPLETED)
            continue;
        ++compared;
        SCOPED_TRACE(m.id.toStdString());
        ASSERT_EQ(small->mobileModel()->row(row).id, m.id) << "both lists in one order";
        const QString shown = cell(desktop->tableView(), row, "date");
        EXPECT_EQ(shown, w.b.server.sql("SELECT to_char(start_time AT TIME ZONE 'Europe/Istanbul', 'DD.MM.YYYY HH24:MI') "
                                        "FROM public.maintenances WHERE id = $1::uuid",
                                        {m.id.toUtf8()})
                             .text(0, 0));
        const QStringList dayAndTime = shown.split(QLatin1Char(' '));
        ASSERT_EQ(dayAndTime.size(), 2);
        EXPECT_TRUE(rowTimes.contains({dayAndTime[0], dayAndTime[1]})) << rows.join('|').toStdString();
        EXPECT_TRUE(cards.contains(shown)) << cards.join('|').toStdString();
    }
    EXPECT_EQ(compared, 3);
}

// The filter dialog's date tiles show their captions and dates in a colour
// their white face shows (the buttons' white text of the theme is not theirs).
TEST(MaintenanceHistory, TheFilterDialogsDateTilesShowTheirTexts)
{
    HistoryWorld w;
    MaintenanceHistoryScreen* screen = w.page();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    test::childNamed<QToolButton>(screen, "filterButton")->click();
    AppDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = screen->findChild<AppDialog*>(QStringLiteral("historyFilterDialog"));
        return dialog && dialog->isVisible();
    }));
    for (const char* name : {"startTile", "endTile"}) {
        SCOPED_TRACE(name);
        auto* tile = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(tile);
        EXPECT_TRUE(tile->text().endsWith(QStringLiteral("\nSeçilmedi"))) << tile->text().toStdString();
        uitest::settle();
        const QImage face = tile->grab().toImage();
        // the texts' pixels lie left of the calendar icon; the frame is light grey
        int dark = 0;
        for (int y = 4; y < face.height() - 4; ++y)
            for (int x = 4; x < face.width() * 2 / 3; ++x)
                dark += qGray(face.pixel(x, y)) < 128;
        EXPECT_GT(dark, 20) << "the tile's texts are drawn";
    }
    dialog->reject();
}

// The small-screen empty state: the faded engineering icon over the title,
// with the hint line only while a search, a technician or a start date is on.
TEST(MaintenanceHistory, SmallScreenEmptyStateShowsItsIconAndTheFilteredHint)
{
    HistoryWorld w;
    MaintenanceHistoryScreen* screen = w.page();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen) && !screen->maintenances().isEmpty(); }));
    ListScreenView* list = screen->listView();
    ASSERT_TRUE(list->mobileEmptyIcon());
    EXPECT_EQ(list->mobileEmptyIcon()->size(), QSize(64, 64));
    EXPECT_FALSE(list->mobileEmptyIcon()->isVisibleTo(screen));

    screen->setSearch(QStringLiteral("zzqx-hiç-yok"));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    EXPECT_EQ(screen->mobileModel()->itemCount(), 0);
    EXPECT_TRUE(list->mobileEmptyIcon()->isVisibleTo(screen));
    EXPECT_EQ(list->mobileEmptyText()->text(), QStringLiteral("Bakım geçmişi bulunamadı"));
    EXPECT_TRUE(list->mobileEmptyHint()->isVisibleTo(screen));
    EXPECT_EQ(list->mobileEmptyHint()->text(), QStringLiteral("Filtreleri değiştirerek daha fazla sonuç görebilirsiniz"));
    historyShot(&w.navigator, "maintenance_history_small_empty.png");

    // a date range far in the past empties the list too; an end date alone is no filter for the hint
    screen->setSearch(QString());
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    screen->applyDateRange(std::nullopt, QDate(2020, 1, 1));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    EXPECT_EQ(screen->mobileModel()->itemCount(), 0);
    EXPECT_TRUE(list->mobileEmptyText()->isVisibleTo(screen));
    EXPECT_FALSE(list->mobileEmptyHint()->isVisibleTo(screen));
    screen->applyDateRange(QDate(2020, 1, 1), QDate(2020, 1, 1));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    EXPECT_TRUE(list->mobileEmptyHint()->isVisibleTo(screen));
}

// The photos column's header is its icon alone.
TEST(MaintenanceHistory, PhotosColumnHeaderIsAnIcon)
{
    HistoryWorld w;
    w.routes.navigateToMaintenanceHistory();
    auto screen = w.desktop();
    ASSERT_TRUE(waitUntil([&] { return settled(*screen) && !screen->maintenances().isEmpty(); }));
    DataTableModel* model = screen->tableModel();
    const int photos = model->modelColumnOf(QStringLiteral("photos"));
    ASSERT_GE(photos, 0);
    EXPECT_TRUE(model->headerData(photos, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty());
    const QStringList icon = model->headerData(photos, Qt::Horizontal, DataTableModel::headerIconRole).toStringList();
    ASSERT_EQ(icon.size(), 2);
    EXPECT_EQ(icon[0], QStringLiteral("photo_library"));
    EXPECT_EQ(QColor(icon[1]), QColor(0x75, 0x75, 0x75));
    // other columns carry none
    EXPECT_TRUE(model->headerData(model->modelColumnOf(QStringLiteral("date")), Qt::Horizontal,
                                  DataTableModel::headerIconRole).isNull());
    // the header paints the icon: the photos section is no longer blank
    QHeaderView* header = screen->tableView()->horizontalHeader();
    const QImage shot = header->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    const int x0 = header->sectionViewportPosition(photos);
    const auto greyInk = [](const QColor& c) {
        return qAbs(c.red() - 0x75) < 30 && qAbs(c.green() - 0x75) < 30 && qAbs(c.blue() - 0x75) < 30;
    };
    bool inked = false;
    for (int x = int(x0 * dpr); x < int((x0 + header->sectionSize(photos)) * dpr) && !inked; ++x)
        for (int y = 0; y < shot.height() && !inked; ++y)
            inked = greyInk(shot.pixelColor(x, y));
    EXPECT_TRUE(inked);
}
