// The managers' approvals on the demo firm through the real local backend:
// the pending-approval list (desktop and small screen), the approval of an
// ordinary issue and of one found during a maintenance, what the database
// then holds, and the refusals of technicians and building managers on the
// edge action, the table and the procedure.
#include "home/home_world.h"

#include "components/busy_button.h"
#include "components/card_grid.h"
#include "components/data_table.h"
#include "components/detail_card.h"
#include "components/form_field.h"
#include "components/grouped_table.h"
#include "components/list_screen.h"
#include "components/pull_to_refresh.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "navigation/navigation_stack_manager.h"
#include "screens/issues/approval/approve_issue_screen.h"
#include "screens/issues/approval/approve_maintenance_issue_screen.h"
#include "screens/issues/approval/pending_approval_screen.h"
#include "providers/lists/issue_list_rules.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_customer_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_issue_service.h"
#include "support/widget_finders.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>

using namespace home_test;

namespace {

// The desktop tests use the routes, where each screen saves its view state in a stack entry; the
// small-screen tests push pages on the navigator. Each test builds its own world and signs in
// before it opens a screen.
struct ApprovalWorld : HomeWorld {
    // Id of the first elevator whose building has a manager, as text. Every issue added by
    // addPending hangs on it, and the fixed order makes the choice repeatable.
    QString elevator;
    PageNavigator navigator;

    ApprovalWorld()
    {
        elevator = b.server.sql("SELECT e.id::text FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                                "WHERE b.manager_id IS NOT NULL ORDER BY e.id LIMIT 1")
                       .text(0, 0);
        navigator.resize(430, 900);
    }
    ~ApprovalWorld()
    {
        // Closes the pushed pages while the services are still alive. The base class with the
        // backend is destroyed only after this body and the navigator, so the pages must not
        // outlast this point.
        while (navigator.depth() > 1)
            navigator.pop();
        uitest::settle();
    }

    // Writes the row straight to the table, past the service, and returns its id. The defaults
    // describe a finished repair without parts or costs; entries in more add columns or replace
    // defaults.
    QString addPending(const QString& title, const QJsonObject& more = {})
    {
        QJsonObject row{{"elevator_id", elevator}, {"title", title}, {"status", "PendingApproval"},
                        {"building_name", "Moda Sitesi"}, {"description", "Kapı kilitlenmiyor"},
                        {"resolution_notes", "Kapı kontağı değiştirildi, kapı ayarı yapıldı."}};
        // insert overwrites an existing key, so a value given by the test wins over the default
        // above.
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        return b.addRow("issues", row);
    }
    // Reads the row as the database holds it, past the service and its model, so a test sees what
    // was really stored. An unknown id gives an empty object.
    QJsonObject row(const QString& id)
    {
        return QJsonDocument::fromJson(
                   b.server.sql("SELECT to_jsonb(i)::text FROM public.issues i WHERE i.id = $1::uuid", {id.toUtf8()})
                       .value(0, 0))
            .object();
    }
    // Loads the issue through the service, as the model the screens take.
    Issue issue(const QString& id) { return test::waitFor(b.registry.get<IIssueService>().getIssueById(id)); }

    // The page factory is needed on the small screen alone, where the list pushes the approval
    // itself. On the desktop it stays empty and the routes lead to the approval.
    PendingApprovalDeps pendingDeps(std::function<QWidget*(const Issue&)> page = {})
    {
        PendingApprovalDeps d;
        d.issues = &b.registry.get<IIssueService>();
        d.card = {&b.registry.get<IElevatorService>(), &b.registry.get<ICustomerService>(),
                  &b.registry.get<IBuildingService>()};
        d.approvalPage = std::move(page);
        return d;
    }
    // Opens the route first, because the screen saves its state in the stack's current entry. The
    // wait uses EXPECT, since gtest's ASSERT can't return from a function that gives back a value.
    std::unique_ptr<PendingApprovalScreen> desktopList()
    {
        routes.navigateToPendingApproval();
        auto screen = std::make_unique<PendingApprovalScreen>(
            pendingDeps(), ScreenContext::desktopScreen(&routes, ManagerRoute::issues, &b.registry));
        screen->resize(1500, 1000);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        uitest::settle();
        return screen;
    }
    // Works for both approval screens. It doesn't open a route, so a test that checks the stack or
    // the saved state has to navigate first. It doesn't wait for the issue's details either.
    template <typename S>
    std::unique_ptr<S> desktopApproval(const Issue& issue)
    {
        auto screen = std::make_unique<S>(issue, ApprovalDeps::fromRegistry(b.registry),
                                          ScreenContext::desktopScreen(&routes, ManagerRoute::issues, &b.registry));
        screen->resize(1400, 1100);
        screen->show();
        uitest::settle();
        return screen;
    }
    // Gives an empty text when no snack bar is shown, so a comparison with the expected message
    // fails with a readable difference.
    QString snack(QWidget* w) const
    {
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
    QString screenType() const { return routes.stack().currentEntry()->screenType(); }
};

// Saves a picture for a person to look at; nothing is compared. The short wait lets the layout and
// painting finish before the grab.
void approvalShot(QWidget* w, const QString& name)
{
    QTest::qWait(80);
    uitest::settle();
    w->grab().save(shotPath(name));
}

// Sets the text in one step, without key events. The ASSERT leaves this helper but not the calling
// test, so a missing field is reported and the test goes on.
void typeInto(FormTextField* field, const QString& text)
{
    ASSERT_TRUE(field);
    field->setText(text);
}

// As a manager types: the old text selected and typed over.
void typeOver(FormTextField* field, const QString& text)
{
    ASSERT_TRUE(field);
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    // Deletes the selection first, so "1750.0" typed over with "850" becomes "850" and isn't
    // extended.
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
}

// Goes through the real button, unlike the tests that call approveIssue directly, and returns once
// no request is running. When a field message stops the approval, the wait can end at once.
void clickApprove(ApprovalScreenBase* screen)
{
    QTest::mouseClick(screen->approveButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !requestRunning(screen->approveButton()); }));
}

} // namespace

TEST(IssueApproval, ManagerPricesAndApprovesAnIssueOnTheDesktop)
{
    ApprovalWorld w;
    w.signIn("manager");
    // Both parts come without a price, so both price fields start empty and must be filled in.
    // Their different units let the test follow the unit through the approval.
    const QString id = w.addPending(
        "Arıza: Moda Sitesi - Kapı",
        {{"replaced_parts_notes", R"([{"name":"Kapı kontağı","quantity":2,"unit":"ad."},{"name":"Halat","quantity":3,"unit":"m"}])"},
         {"is_urgent", true},
         {"images", QJsonArray{"http://127.0.0.1:9/yok.jpg"}},
         {"checklist_items", QJsonArray{QJsonObject{{"title", "Kapı kilidi"}, {"is_unsuitable", true}, {"is_solved", true},
                                                    {"solution_notes", "Değişti"}},
                                        QJsonObject{{"title", "Fren"}, {"is_suitable", true}}}}});
    w.routes.navigateToApproveIssue(id, w.issue(id));
    auto screen = w.desktopApproval<ApproveIssueScreen>(w.issue(id));
    // A key is the part's name and its position in the list, which is how the price fields below
    // are found.
    ASSERT_EQ(screen->priceKeys(), (QStringList{"Kapı kontağı_0", "Halat_1"}));
    EXPECT_TRUE(waitUntil([&] { return !screen->isLoadingDetails(); }));
    EXPECT_TRUE(screen->elevator().has_value());

    // a part without a price, then a negative labour: nothing is sent
    screen->laborField()->setText("-5");
    test::waitFor(screen->approveIssue());
    EXPECT_EQ(screen->laborField()->errorText(), "Maliyet negatif olamaz");
    EXPECT_EQ(screen->priceField("Halat_1")->errorText(), "Gerekli");
    screen->laborField()->setText("abc");
    test::waitFor(screen->approveIssue());
    EXPECT_EQ(screen->laborField()->errorText(), "İşçilik maliyeti sayı olarak okunamadı (örn. 1,6 veya 1.250,50)");
    // Read from the table after two refused attempts: the field messages alone wouldn't prove that
    // nothing had been written.
    EXPECT_EQ(w.row(id)["status"], "PendingApproval");

    // 2 x 12,5 plus 3 x 10 makes 55 for the parts; with 1100 for labour the total is 1155. These
    // figures must agree on the labels and in the stored row.
    typeInto(screen->priceField("Kapı kontağı_0"), "12,5");
    typeInto(screen->priceField("Halat_1"), "10");
    typeOver(screen->laborField(), "1.100,00"); // typed in the Turkish form, grouped
    EXPECT_EQ(screen->totalLabel()->text(), "1155.00 ₺");
    EXPECT_EQ(screen->partsCostLabel()->text(), "55.00 ₺");
    screen->remarkField()->setText("Parçalar faturalı");
    approvalShot(screen.get(), "approve_issue_desktop.png");

    test::waitFor(screen->approveIssue());
    const QJsonObject row = w.row(id);
    EXPECT_EQ(row["status"], "resolved");
    EXPECT_EQ(row["is_manager_approved"], true);
    EXPECT_EQ(row["parts_cost"].toDouble(), 55.0);
    EXPECT_EQ(row["labor_cost"].toDouble(), 1100.0);
    EXPECT_EQ(row["total_cost"].toDouble(), 1155.0);
    EXPECT_EQ(row["payment_status"], "unpaid");
    EXPECT_EQ(row["manager_remarks"], "Parçalar faturalı");
    // The notes are written back as a JSON list with the approved prices, replacing the
    // technician's unpriced one.
    const QJsonArray parts = QJsonDocument::fromJson(row["replaced_parts_notes"].toString().toUtf8()).array();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1].toObject()["unit"], "m") << "the technician's unit survives the approval";
    EXPECT_EQ(parts[0].toObject()["price"].toDouble(), 12.5);
    EXPECT_EQ(w.snack(screen.get()), "Arıza başarıyla onaylandı");
    // After the approval the desktop goes to the pending list by itself, though this test never
    // opened it.
    EXPECT_EQ(w.screenType(), "pendingApproval");
}

// "Kategori" is the category the issue stores, as its detail and its lists
// name it, even when the building's name holds a "-"; only an issue that
// stores none takes the title's.
TEST(IssueApproval, TheApprovalNamesTheStoredCategory)
{
    ApprovalWorld w;
    w.signIn("manager");
    // In the first title the building's name holds a "-" of its own, so a split at the wrong place
    // would show part of the name. The second issue stores no category and falls back on the text
    // after " - ".
    const struct {
        const char* title;
        QJsonObject more;
        const char* shown;
    } cases[] = {
        {"Arıza: Kent-Park Sitesi - Kapı Arızası", {{"fault_category", "Kapı Arızası"}}, "Kapı Arızası"},
        {"Arıza: Moda Sitesi - Motor", {}, "Motor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QString id = w.addPending(QString::fromUtf8(c.title), c.more);
        auto screen = w.desktopApproval<ApproveIssueScreen>(w.issue(id));
        QStringList categories;
        // Hidden rows are skipped, and the values are compared as a list, so a second visible
        // "Kategori" row would fail the test too.
        for (InfoRow* row : screen->findChildren<InfoRow*>())
            if (row->label() == "Kategori" && row->isVisible())
                categories.append(row->value());
        EXPECT_EQ(categories, QStringList{QString::fromUtf8(c.shown)});
    }
}

TEST(IssueApproval, AFreeRepairStoresNoCostsOnBothScreens)
{
    ApprovalWorld w;
    w.signIn("manager");
    // A real maintenance row, because the second case's issue refers to it by id and its screen
    // loads it.
    const QString maintenance = w.b.addRow("maintenances", {{"elevator_id", w.elevator}, {"date", "2025-03-01T09:00:00Z"},
                                                             {"status", "completed"}});
    const struct {
        const char* name;
        bool maintenanceIssue;
    } cases[] = {{"ordinary", false}, {"found during a maintenance", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject more{{"replaced_parts_notes", R"([{"name":"Kontaktör","quantity":1,"price":150}])"}};
        if (c.maintenanceIssue)
            more.insert("detected_during_maintenance_id", maintenance);
        const QString id = w.addPending("Arıza: Moda Sitesi - Motor", more);
        // Held by the common base, which offers the fields, the free box and approveIssue. The
        // same steps then run on either screen.
        std::unique_ptr<ApprovalScreenBase> screen;
        if (c.maintenanceIssue)
            screen = w.desktopApproval<ApproveMaintenanceIssueScreen>(w.issue(id));
        else
            screen = w.desktopApproval<ApproveIssueScreen>(w.issue(id));
        // The button can be busy while the screen still loads, so the entries below wait until it
        // is ready.
        ASSERT_TRUE(waitUntil([&] { return !screen->approveButton()->isBusy(); }));
        // Entered before the free box is ticked, so there is an amount that the approval has to
        // drop.
        screen->laborField()->setText("100");
        screen->freeBox()->setChecked(true);
        EXPECT_EQ(screen->totalLabel()->text(), "ÜCRETSİZ");
        if (c.maintenanceIssue)
            approvalShot(screen.get(), "approve_maintenance_issue_desktop.png");
        // no price needed while free
        screen->priceField(screen->priceKeys().first())->setText("");
        // The price field was just emptied, which blocks a paid repair with "Gerekli". The
        // approval has to go through here, and neither the 100 for labour nor the stored 150 may
        // reach the row.
        test::waitFor(screen->approveIssue());
        const QJsonObject row = w.row(id);
        EXPECT_EQ(row["status"], "resolved");
        EXPECT_EQ(row["payment_status"], "free");
        EXPECT_EQ(row["labor_cost"].toDouble(), 0.0);
        EXPECT_EQ(row["parts_cost"].toDouble(), 0.0);
        EXPECT_EQ(row["total_cost"].toDouble(), 0.0);
    }
}

TEST(IssueApproval, MaintenanceIssueShowsTheMaintenanceChecklistAndKeepsPlainNotes)
{
    ApprovalWorld w;
    w.signIn("manager");
    // stored by key (the database's jsonb by length first); shown in the technician's order
    const QJsonObject state{{"KURTARAN SİSTEMİ", QJsonObject{{"isSuitable", true}}},
                            {"ALARM-DİAFON-ACİL AYDINLATMA", QJsonObject{{"isSuitable", true}}},
                            {"Kapı menteşesi gevşek", QJsonObject{{"isUnsuitable", true}}},
                            {"FREN ve BALATALARI", QJsonObject{{"isSuitable", true}}},
                            {"MAKİNE KASNAKLARI", QJsonObject{{"isUnsuitable", true}, {"isSolved", true}, {"solutionNotes", "Gerildi"}}},
                            {"__replacedParts", QJsonArray{}}};
    // The state goes in as the maintenance's saved checklist. The issue itself holds no checklist,
    // so the items shown further down can come from here alone.
    const QString maintenance = w.b.addRow("maintenances", {{"elevator_id", w.elevator}, {"date", "2025-03-01T09:00:00Z"},
                                                             {"status", "completed"}, {"current_checklist_state", state}});
    const QString id = w.addPending("Arıza: Moda Sitesi - Halat", {{"detected_during_maintenance_id", maintenance},
                                                                   {"replaced_parts_notes", "Halat gerildi, parça yok"}});
    // An empty page at the bottom gives the navigator something to return to when the approval
    // closes itself.
    w.navigator.push(new QWidget);
    // The qualified call picks QWidget's own show instead of a member of the same name in
    // PageNavigator.
    w.navigator.QWidget::show();
    // No smart pointer here: the navigator takes the page over and deletes it when it closes, as
    // the guard below confirms.
    auto* screen = new ApproveMaintenanceIssueScreen(w.issue(id), ApprovalDeps::fromRegistry(w.b.registry),
                                                     ScreenContext::page(&w.b.registry));
    w.navigator.push(screen);
    // while the maintenance loads, a progress ring takes the whole small-screen page
    auto* scroll = screen->findChild<QScrollArea*>("approvalScroll");
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(screen->isLoading());
    EXPECT_FALSE(scroll->isVisibleTo(screen));
    // Both conditions are needed: the maintenance has arrived and the screen has left its loading
    // state, so the items and the scroll area can be checked.
    ASSERT_TRUE(waitUntil([&] { return screen->maintenance().has_value() && !screen->isLoading(); }));
    EXPECT_TRUE(scroll->isVisibleTo(screen));
    QStringList titles;
    for (const ChecklistItem& item : screen->checklistItems())
        titles.append(item.title);
    // The known headings come in the technician's order, and "Kapı menteşesi gevşek", which isn't
    // one of them, follows at the end. The "__replacedParts" entry gives no item.
    EXPECT_EQ(titles, (QStringList{"MAKİNE KASNAKLARI", "FREN ve BALATALARI", "ALARM-DİAFON-ACİL AYDINLATMA",
                                   "KURTARAN SİSTEMİ", "Kapı menteşesi gevşek"}));
    // The notes are plain words, so there are no parts and no price fields, and labour alone makes
    // up the costs.
    EXPECT_TRUE(screen->parts().isEmpty());
    EXPECT_TRUE(screen->maintenanceCard());
    screen->laborField()->setText("250");
    screen->remarkField()->setText("Kontrol edildi");
    approvalShot(&w.navigator, "approve_maintenance_issue_small.png");

    // Becomes null when the page is deleted. From the next line on, screen may dangle, so the test
    // looks at the guard instead.
    QPointer<ApproveMaintenanceIssueScreen> guard(screen);
    // Started without blocking on the task, because the page that runs it goes away in the course
    // of it. The navigator outlives the page and serves as the context.
    QCoro::connect(screen->approveIssue(), &w.navigator, [] {});
    ASSERT_TRUE(waitUntil([&] { return !guard; })) << "the page closes after the approval";
    const QJsonObject row = w.row(id);
    EXPECT_EQ(row["status"], "resolved");
    EXPECT_EQ(row["labor_cost"].toDouble(), 250.0);
    EXPECT_EQ(row["payment_status"], "unpaid");
    EXPECT_EQ(row["manager_remarks"], "Kontrol edildi");
    EXPECT_EQ(row["replaced_parts_notes"], "Halat gerildi, parça yok") << "plain notes are not replaced by []";
    // Looked for on the navigator, as the page that showed the approval is already gone.
    EXPECT_EQ(w.snack(&w.navigator), "Arıza başarıyla onaylandı");
}

// Follows one stack through list, first approval and second approval, then back to the list. The
// state must go to the entry a screen was opened in, not to whichever entry is on top when it is
// left.
TEST(IssueApproval, DesktopScreensKeepTheirViewStateInTheirOwnEntries)
{
    ApprovalWorld w;
    w.signIn("manager");
    const QString first = w.addPending("Arıza: Moda Sitesi - Kapı");
    const QString second = w.addPending("Arıza: Moda Sitesi - Motor", {{"is_urgent", true}});
    auto list = w.desktopList();
    ASSERT_TRUE(waitUntil([&] { return list->filteredIssues().size() >= 2; }));
    list->chooseUrgency(QStringLiteral("urgent"));
    list->chooseSort(QStringLiteral("building"));
    // Kept so the list's state can be read later, when a newer entry lies on top of it.
    const QString listEntry = w.routes.stack().currentEntry()->id();

    // opening an approval pushes a newer entry of the same route
    list->handleIssueApproval(w.issue(first));
    EXPECT_EQ(w.screenType(), "approveIssue");
    // Called after the navigation on purpose: the approval's entry is already the current one, and
    // the list must still write its filters to its own.
    list->leave();
    list.reset();
    {
        auto approval = w.desktopApproval<ApproveIssueScreen>(w.issue(first));
        approval->laborField()->setText("250");
        approval->remarkField()->setText("Not");
        approval->leave();
    }
    const QVariantMap listState = *w.routes.stack().stateOfEntry(listEntry);
    EXPECT_EQ(listState.value("selectedUrgency"), "urgent");
    EXPECT_EQ(listState.value("sortBy"), "building");
    EXPECT_FALSE(listState.contains("laborCost")) << "the approval's state stays in its own entry";
    // The first approval's entry is still on top here, so the current state is the approval's. It
    // must hold the labour text and none of the list's keys.
    const QVariantMap approvalState = w.routes.getCurrentNavigationState().value_or(QVariantMap());
    EXPECT_EQ(approvalState.value("laborCost"), "250");
    EXPECT_FALSE(approvalState.contains("sortBy"));

    // the same issue again restores; another issue takes nothing over
    {
        auto again = w.desktopApproval<ApproveIssueScreen>(w.issue(first));
        // Waits, since the saved text may come back only after the screen has been shown.
        EXPECT_TRUE(waitUntil([&] { return again->laborField()->text() == "250"; }));
        EXPECT_EQ(again->remarkField()->text(), "Not");
        again->leave();
    }
    // Puts a third entry on the stack. The labour text of 250 belongs to the first issue and must
    // not turn up in this one.
    w.routes.navigateToApproveIssue(second, w.issue(second));
    auto other = w.desktopApproval<ApproveIssueScreen>(w.issue(second));
    uitest::settle();
    EXPECT_EQ(other->laborField()->text(), "");

    // back on the list: its own state comes back
    other->leave();
    // Two steps: from the second approval to the first, then from the first to the list.
    w.routes.navigateBack();
    w.routes.navigateBack();
    ASSERT_EQ(w.routes.stack().currentEntry()->id(), listEntry);
    // Neither shown nor waited for, so the checks prove that the filters are restored while the
    // screen is being constructed.
    auto back = std::make_unique<PendingApprovalScreen>(
        w.pendingDeps(), ScreenContext::desktopScreen(&w.routes, ManagerRoute::issues, &w.b.registry));
    EXPECT_EQ(back->filters().urgency, "urgent");
    EXPECT_EQ(back->filters().sortBy, "building");
}

TEST(PendingApprovalScreen, ListsPendingIssuesInEveryDesktopViewAndOpensTheMatchingApproval)
{
    ApprovalWorld w;
    w.signIn("manager");
    const QString maintenance = w.b.addRow("maintenances", {{"elevator_id", w.elevator}, {"date", "2025-03-01T09:00:00Z"},
                                                             {"status", "completed"}});
    w.addPending("Arıza: Moda Sitesi - Kapı", {{"fault_category", "Kapı"}});
    // Urgent and tied to a maintenance, so it must open the maintenance approval; the issue below
    // has no such tie.
    const QString found = w.addPending("Arıza: Moda Sitesi - Motor", {{"is_urgent", true},
                                                                      {"detected_during_maintenance_id", maintenance}});
    const QString plain = w.addPending("Arıza: Moda Sitesi - Fren");
    // Two issues that must stay off the list: this one is pending but archived, and the next is
    // open but not yet waiting for approval.
    w.addPending("Arşivde", {{"is_archived", true}});
    w.b.addRow("issues", {{"elevator_id", w.elevator}, {"title", "Açık"}, {"status", "reported"}});
    auto screen = w.desktopList();
    // Counted in the database instead of written as 3, because the demo firm brings pending issues
    // of its own.
    const qint64 pending =
        w.count("SELECT count(*) FROM public.issues WHERE status = 'PendingApproval' AND NOT is_archived");
    ASSERT_TRUE(waitUntil([&] { return screen->filteredIssues().size() == pending; }));
    EXPECT_EQ(screen->listView()->countBadge()->text(), QString("%1 arıza bulundu").arg(pending));
    for (const Issue& i : screen->filteredIssues())
        EXPECT_EQ(i.status, IssueStatus::pendingApproval);
    approvalShot(screen.get(), "pending_approval_desktop_table.png");

    // the cards load their elevator and building manager
    screen->setListView(false);
    // The first card needs both checks: hasData alone may already be true while the elevator and
    // the manager are still loading.
    ASSERT_TRUE(waitUntil([&] {
        const Issue& i = screen->filteredIssues().first();
        return screen->cards()->hasData(*i.id) && !screen->cards()->dataFor(i).loading;
    }));
    approvalShot(screen.get(), "pending_approval_desktop_cards.png");
    screen->setListView(true);
    screen->toggleGroupByBuilding();
    EXPECT_TRUE(screen->groupByBuilding());
    approvalShot(screen.get(), "pending_approval_desktop_grouped.png");
    // Resetting the filters turns the grouping off as well, not just the filter values.
    screen->resetFilters();
    EXPECT_FALSE(screen->groupByBuilding());

    // a search that finds nothing shows the empty state; the badge counts 0
    screen->setSearch("hiçbiri-yok");
    EXPECT_EQ(screen->filteredIssues().size(), 0);
    approvalShot(screen.get(), "pending_approval_desktop_empty.png");
    screen->setSearch("");

    // the matching approval screen by the related maintenance id
    screen->handleIssueApproval(w.issue(found));
    EXPECT_EQ(w.screenType(), "approveMaintenance");
    // The route entry carries the issue's id along with the screen type, so the approval can be
    // matched to its issue.
    EXPECT_EQ(w.routes.stack().currentEntry()->screenData().value("issueId"), found);
    w.routes.navigateToPendingApproval();
    // An empty string in an optional still counts as set. Testing only for its presence would send
    // this issue to the maintenance approval.
    Issue empty = w.issue(plain);
    empty.detectedDuringMaintenanceId = QString();
    screen->handleIssueApproval(empty);
    EXPECT_EQ(w.screenType(), "approveIssue") << "an empty related id is an ordinary issue";

    // the live feed: an approval elsewhere takes the issue off the list
    w.b.server.sql("UPDATE public.issues SET status = 'resolved' WHERE id = $1::uuid", {found.toUtf8()});
    // No reload is asked for. The list has to shrink by one through the live feed after the direct
    // change in the table.
    EXPECT_TRUE(waitUntil([&] { return screen->filteredIssues().size() == pending - 1; }));
}

TEST(PendingApprovalScreen, TheSmallScreenFilterDialogOffersWhatTheIssuesCarryAndAppliesOnlyOnUygula)
{
    ApprovalWorld w;
    w.signIn("manager");
    // This issue is urgent but stores no category, and the next has the category "Fren" but isn't
    // urgent. Each filter alone finds something, both together find nothing.
    w.addPending("Arıza: Moda Sitesi - Kapı", {{"is_urgent", true}});
    w.addPending("Arıza: Moda Sitesi - Fren", {{"fault_category", "Fren"}});
    auto* screen = new PendingApprovalScreen(w.pendingDeps(), ScreenContext::page(&w.b.registry));
    w.navigator.push(screen);
    w.navigator.QWidget::show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->filteredIssues().size() >= 2; }));
    // Kept to show further down that "İptal" leaves the list as it was.
    const qsizetype all = screen->filteredIssues().size();
    // the filter button opens it; a closed one may still wait for its deletion
    const auto open = [&] {
        QTest::mouseClick(test::shownChild<QToolButton>(screen, "filterButton"), Qt::LeftButton);
        AppDialog* shown = nullptr;
        waitUntil([&] {
            for (AppDialog* d : screen->findChildren<AppDialog*>("pendingFilterDialog"))
                if (d->isVisible())
                    shown = d;
            return shown != nullptr;
        });
        // Null when no dialog appeared in time, so each caller checks the result before using it.
        return shown;
    };
    const auto choose = [](QComboBox* box, const QString& label) {
        const int at = box->findText(label);
        ASSERT_GE(at, 0) << label.toStdString();
        box->setCurrentIndex(at);
        // setCurrentIndex doesn't emit activated, which Qt sends only for a choice by the user. It
        // is sent by hand, so a handler connected to it runs as it would after a click.
        emit box->activated(at);
    };

    AppDialog* dialog = open();
    ASSERT_TRUE(dialog);
    auto* urgency = dialog->findChild<QComboBox*>("urgency");
    auto* technicians = dialog->findChild<QComboBox*>("technician");
    auto* categories = dialog->findChild<QComboBox*>("category");
    ASSERT_TRUE(urgency && technicians && categories);
    EXPECT_EQ(urgency->count(), 3);
    EXPECT_FALSE(urgency->itemIcon(1).isNull());
    // the technicians the pending issues name, after "Tümü"
    QStringList offered;
    for (int i = 0; i < technicians->count(); ++i)
        offered.append(technicians->itemText(i));
    QStringList named{"Tümü"};
    // Builds the expected names with the rule function from the issues the screen holds, so the
    // demo firm's own technicians are included without being written down here.
    for (const auto& [id, name] : IssueListRules::technicianChoices(screen->pendingIssues(), true))
        named.append(name);
    EXPECT_EQ(offered, named);
    EXPECT_GT(named.size(), 1);
    // findText gives -1 when the text is missing and 0 for the first entry, so at least 1 means
    // the category is offered after the first choice.
    EXPECT_GE(categories->findText("Fren"), 1);
    choose(urgency, "Acil");
    answer(dialog, "İptal");
    // The optional is still unset, so the choice of "Acil" stayed in the cancelled dialog.
    EXPECT_FALSE(screen->filters().urgency);
    EXPECT_EQ(screen->filteredIssues().size(), all);

    // Opened afresh, since the earlier pointer belongs to the dialog that was just closed.
    dialog = open();
    ASSERT_TRUE(dialog);
    choose(dialog->findChild<QComboBox*>("urgency"), "Acil");
    choose(dialog->findChild<QComboBox*>("category"), "Fren");
    answer(dialog, "Uygula");
    EXPECT_EQ(screen->filters().urgency, QStringLiteral("urgent"));
    EXPECT_EQ(screen->filters().category, QStringLiteral("Fren"));
    // The badge counts urgency and category, so it reads 2. It is waited for, as are the filtered
    // issues.
    EXPECT_TRUE(waitUntil([&] { return screen->findChild<QLabel*>("filterBadge")->text() == "2"; }));
    // urgent and "Fren": neither issue carries both
    EXPECT_TRUE(waitUntil([&] { return screen->filteredIssues().isEmpty(); }));
}

TEST(PendingApprovalScreen, SmallScreenPushesTheApprovalAndReloadsWhenItCloses)
{
    ApprovalWorld w;
    w.signIn("manager");
    const QString id = w.addPending("Arıza: Moda Sitesi - Kapı", {{"is_urgent", true}});
    int opened = 0;
    QPointer<ApproveIssueScreen> approval;
    // The factory stands for what the app supplies: the list calls it with the chosen issue and
    // pushes the page it returns. It captures the counter, the pointer and the world by reference,
    // so these have to outlive the screen.
    auto* screen = new PendingApprovalScreen(w.pendingDeps([&](const Issue& issue) -> QWidget* {
        ++opened;
        approval = new ApproveIssueScreen(issue, ApprovalDeps::fromRegistry(w.b.registry), ScreenContext::page(&w.b.registry));
        return approval.data();
    }), ScreenContext::page(&w.b.registry));
    w.navigator.push(screen);
    w.navigator.QWidget::show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && !screen->filteredIssues().isEmpty(); }));
    approvalShot(&w.navigator, "pending_approval_small_list.png");
    // pulling the list reads the pending issues again; the indicator holds half a second
    {
        PullToRefresh* pull = PullToRefresh::of(screen->listView()->mobileList());
        ASSERT_TRUE(pull);
        // Taken before the pull, so the check below can ask for exactly one more read and would
        // notice a double load.
        const int reads = w.b.calls("issue-operations", "getAllIssues");
        QElapsedTimer since;
        since.start();
        uitest::dragDown(screen->listView()->mobileList()->viewport());
        // Checked straight after the gesture: the loading state must begin with the pull, before
        // any reply arrives.
        EXPECT_TRUE(screen->isLoading());
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && !pull->isRefreshing(); }));
        // The read may finish much sooner, but the indicator stays for at least 500 ms so that it
        // doesn't just flicker.
        EXPECT_GE(since.elapsed(), 500);
        EXPECT_EQ(w.b.calls("issue-operations", "getAllIssues"), reads + 1);
    }
    screen->setListView(false);
    ASSERT_TRUE(waitUntil([&] {
        return screen->cards()->hasData(id) && !screen->cards()->dataFor(w.issue(id)).loading;
    }));
    approvalShot(&w.navigator, "pending_approval_small_cards.png");

    screen->chooseUrgency(QStringLiteral("urgent"));
    EXPECT_EQ(screen->findChild<QLabel*>("filterBadge")->text(), "1");
    // A start without an end is allowed. The chip then shows the word "Bitiş" in place of the
    // missing date.
    screen->setDates(FirmTime::now().addDays(-1), std::nullopt);
    EXPECT_TRUE(screen->findChild<QFrame*>("dateChip")->isVisibleTo(screen));
    EXPECT_TRUE(screen->findChild<QLabel*>("dateChipText")->text().endsWith(" - Bitiş"));
    // Both dates are cleared again, so urgency is the only filter left when the issue is picked
    // from the list below.
    screen->setDates(std::nullopt, std::nullopt);

    // Taken from the list itself, so the approval gets the very issue that the screen shows.
    Issue shown;
    for (const Issue& i : screen->filteredIssues())
        if (i.id == id)
            shown = i;
    screen->handleIssueApproval(shown);
    // One call of the factory and a depth of 2: the approval was built once and pushed on top of
    // the list.
    ASSERT_EQ(opened, 1);
    ASSERT_EQ(w.navigator.depth(), 2);
    ASSERT_TRUE(waitUntil([&] { return approval && !approval->isLoadingDetails(); }));
    approvalShot(&w.navigator, "approve_issue_small.png");
    // closed without approving: the list loads again
    const int reads = w.b.calls("issue-operations", "getAllIssues");
    w.navigator.pop();
    // More reads than before, not an exact number, since a live update could add one. The end of
    // loading is awaited as well.
    EXPECT_TRUE(waitUntil([&] { return w.b.calls("issue-operations", "getAllIssues") > reads && !screen->isLoading(); }));
}

// Tries four ways to the same result, from the edge function down to the database procedure, and
// reads the row once at the end. A change that got through on any of them would show there.
TEST(IssueApproval, TechniciansAndBuildingManagersAreRefusedOnEveryPath)
{
    for (const char* role : {"technician", "buildingManager"}) {
        SCOPED_TRACE(role);
        // A new world for each role, so the second sign-in starts without anything left over from
        // the first.
        ApprovalWorld w;
        w.signIn(role);
        const QString id = w.addPending("Arıza: Moda Sitesi - Kapı");
        // the edge action
        const QJsonObject reply = test::waitFor(w.b.registry.get<EdgeFunctionService>().callFunction(
            "issue-operations", {{"action", "approveIssue"}, {"data", QJsonObject{{"issueId", id}, {"laborCost", 10}}}}));
        // Asks for anything but true, so a reply without the field counts as a refusal too.
        EXPECT_NE(reply.value("success"), true);
        // the service: a refusal is final, no direct write follows
        const int patches = int(w.b.server.tableRequests("issues", "PATCH").size());
        EXPECT_THROW(test::waitFor(w.b.registry.get<IIssueService>().approveIssue(id, {.laborCost = 10})), std::exception);
        // The service falls back to a direct write when the function fails. An unchanged number of
        // PATCH requests shows that a refusal doesn't set off this fallback.
        EXPECT_EQ(int(w.b.server.tableRequests("issues", "PATCH").size()), patches);
        // the table
        BackendClient& client = w.b.registry.get<BackendClient>();
        // A refused update can come back as an exception or as a success that touched no row. Both
        // are accepted here, and the row read at the end decides.
        try {
            test::waitFor(client.from("issues")
                              .update(QJsonObject{{"status", "resolved"}, {"is_manager_approved", true}, {"labor_cost", 10}})
                              .eq("id", id)
                              .execute());
        } catch (const std::exception&) {
        }
        // the procedure
        EXPECT_THROW(test::waitFor(client.rpc("issue_update_with_parts", {{"p_issue_id", id},
                                                                            {"p_replaced_parts", "[]"},
                                                                            {"p_parts_cost", 0},
                                                                            {"p_labor_cost", 10},
                                                                            {"p_total_cost", 10}})),
                     std::exception);
        // Read past the service after all attempts: state, approval flag and labour cost must be
        // as they were inserted.
        const QJsonObject row = w.row(id);
        EXPECT_EQ(row["status"], "PendingApproval");
        EXPECT_EQ(row["is_manager_approved"], false);
        EXPECT_TRUE(row["labor_cost"].isNull());
    }
}

TEST(IssueApproval, FallsBackToTheTableOnlyWhenTheFunctionIsUnreachable)
{
    ApprovalWorld w;
    w.signIn("manager");
    // The status code decides. 500 means the function couldn't do its work, so the service writes
    // to the table itself; 400 is an answer, and writing past it would overrule the refusal.
    const struct {
        const char* name;
        int status;
        bool approved;
    } cases[] = {{"server failure: the direct write", 500, true}, {"a refusal: no direct write", 400, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = w.addPending("Arıza: Moda Sitesi - Kapı");
        w.b.server.faults().failAction("issue-operations", "approveIssue", "Injected", c.status);
        auto screen = w.desktopApproval<ApproveIssueScreen>(w.issue(id));
        screen->laborField()->setText("80");
        test::waitFor(screen->approveIssue());
        // Both cases share one world, so the fault is removed before anything else runs.
        w.b.server.faults().clearAll();
        const QJsonObject row = w.row(id);
        EXPECT_EQ(row["status"], c.approved ? "resolved" : "PendingApproval");
        // With no parts the total equals the 80 for labour, also when the direct write stored it.
        // After the refusal the manager reads the function's own text behind the prefix.
        if (c.approved)
            EXPECT_EQ(row["total_cost"].toDouble(), 80.0);
        else
            EXPECT_EQ(w.snack(screen.get()), "Hata: Arıza onaylanırken bir hata oluştu: Injected");
    }
}

TEST(IssueApproval, TheFunctionStoresAFreeRepairWithoutCosts)
{
    ApprovalWorld w;
    w.signIn("manager");
    const QString id = w.addPending("Arıza: Moda Sitesi - Kapı");
    // an older program that sends the hidden labour text along
    const QJsonObject reply = test::waitFor(w.b.registry.get<EdgeFunctionService>().callFunction(
        "issue-operations", {{"action", "approveIssue"},
                             {"data", QJsonObject{{"issueId", id}, {"laborCost", 100}, {"partsCost", 30},
                                                  {"paymentStatus", "free"}, {"totalCost", 130}}}}));
    // The call succeeds although its amounts contradict the free status. The status wins: 100, 30
    // and 130 are dropped and zeros stored, so this doesn't depend on the caller clearing them.
    EXPECT_EQ(reply.value("success"), true);
    const QJsonObject row = w.row(id);
    EXPECT_EQ(row["status"], "resolved");
    EXPECT_EQ(row["payment_status"], "free");
    EXPECT_EQ(row["labor_cost"].toDouble(), 0.0);
    EXPECT_EQ(row["parts_cost"].toDouble(), 0.0);
    EXPECT_EQ(row["total_cost"].toDouble(), 0.0);
}

// The demo firm's "Hidrolik yağ sızıntısı" holds its parts with their prices
// (1750 and 2 x 500). The approval opens with them, a part stored without a
// price blocks it with "Gerekli", and the prices approved are what the issue,
// its part rows and the regenerated technician report then bill.
TEST(IssueApproval, StartsFromTheStoredPricesAndStoresWhatItBills)
{
    // A fixed row of the demo data, so the expected names, quantities and prices below are tied to
    // it. The query on the part rows repeats the same id.
    const QString id = QStringLiteral("f0000000-0000-4000-8000-000000000004");
    const struct {
        const char* name;
        bool hoseUnpriced; // the hose's row holds no price
    } cases[] = {{"both parts priced", false}, {"the hose without a price", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, because approving changes the demo issue that the next case
        // needs in its first state.
        ApprovalWorld w;
        w.signIn("manager");
        // Clears the price in the part row. The issue's own list follows the rows, so the screen
        // has to open with this field empty.
        if (c.hoseUnpriced)
            w.b.server.sql("UPDATE public.replaced_parts SET unit_price = NULL WHERE issue_id = $1::uuid AND name = 'Hidrolik hortum'",
                           {id.toUtf8()});
        // Counted before the approval, so the check at the end sees just the messages that this
        // approval adds.
        const int sms = int(w.count("SELECT count(*) FROM internal.outbox"));
        auto screen = w.desktopApproval<ApproveIssueScreen>(w.issue(id));
        ASSERT_EQ(screen->priceKeys(), (QStringList{"Piston contası_0", "Hidrolik hortum_1"}));
        // Stored prices are filled in as text with at least one decimal, so 1750 appears as
        // "1750.0".
        EXPECT_EQ(screen->priceField("Piston contası_0")->text(), "1750.0");
        EXPECT_EQ(screen->priceField("Hidrolik hortum_1")->text(), c.hoseUnpriced ? "" : "500.0");
        // 1750 plus 2 x 500 makes 2750. Without the hose's price just the 1750 counts, since an
        // empty field adds 0 to the sum even though it blocks the approval.
        EXPECT_EQ(screen->partsCostLabel()->text(), c.hoseUnpriced ? "1750.00 ₺" : "2750.00 ₺");
        EXPECT_EQ(screen->laborField()->text(), "1500.0");
        // This case ends here: the click must leave the field message and a row that is still
        // pending, and the billing checks below don't apply.
        if (c.hoseUnpriced) {
            clickApprove(screen.get());
            EXPECT_EQ(screen->priceField("Hidrolik hortum_1")->errorText(), "Gerekli");
            EXPECT_EQ(w.row(id)["status"], "PendingApproval");
            continue;
        }
        approvalShot(screen.get(), "approve_issue_stored_prices.png");
        typeOver(screen->priceField("Piston contası_0"), "850");
        typeOver(screen->priceField("Hidrolik hortum_1"), "300");
        // 850 plus 2 x 300 makes 1450. Labour stays at the stored 1500, so the total in the row
        // must be 2950.
        EXPECT_EQ(screen->partsCostLabel()->text(), "1450.00 ₺");
        clickApprove(screen.get());
        const QJsonObject row = w.row(id);
        // Stops the test if the approval failed, with the snack bar's text as the reason, since
        // every check below would fail as a result.
        ASSERT_EQ(row["status"], "resolved") << w.snack(screen.get()).toStdString();
        EXPECT_EQ(row["parts_cost"].toDouble(), 1450.0);
        EXPECT_EQ(row["total_cost"].toDouble(), 2950.0);
        // the part rows, and the issue's own list that follows them
        EXPECT_EQ(w.column("SELECT name || ' ' || quantity || ' ' || unit || ' ' || unit_price::float8 FROM public.replaced_parts "
                           "WHERE issue_id = 'f0000000-0000-4000-8000-000000000004' ORDER BY ordinal"),
                  (QStringList{"Piston contası 1 takım 850", "Hidrolik hortum 2 ad. 300"}));
        // Read through the service, to show that the issue's own part list carries the new price
        // and not just the part rows.
        const Issue stored = w.issue(id);
        ASSERT_TRUE(stored.parts.has_value());
        EXPECT_EQ(stored.parts->at(1).price, 300.0);
        // the technician report as it is generated again
        const QJsonObject report = QJsonDocument::fromJson(
            w.b.server.sql("SELECT internal.build_technician_report(technician_id, firm.year_of(now()), firm.month_of(now()))::text "
                           "FROM public.issues WHERE id = $1::uuid", {id.toUtf8()}).value(0, 0)).object();
        // No real cost is negative, so a report that doesn't hold this issue fails the check below
        // instead of passing by chance.
        double billed = -1;
        for (const QJsonValue& entry : report.value("resolved_issues_with_parts").toArray())
            if (entry.toObject().value("issue_id").toString() == id)
                billed = entry.toObject().value("issue_total_parts_cost").toDouble();
        EXPECT_EQ(billed, 1450.0);
        EXPECT_EQ(w.count("SELECT count(*) FROM internal.outbox"), sms + 1) << "the customer is told once";
    }
}

// An issue that is no longer waiting for approval (a technician took it back
// to work, or another manager approved it with his figures) is not approved
// from a stale screen, on the function's path or, when the function does not
// answer, the table's: the manager reads why, the issue keeps its state and
// figures, and the customer gets no second SMS.
TEST(IssueApproval, AnIssueNotWaitingForApprovalIsRefusedWithItsState)
{
    const struct {
        const char* name;
        // The SET part of an UPDATE, put into the statement below as it stands.
        QByteArray meanwhile; // what happened to the issue since the screen opened
        QString state;
        bool noAnswer;
    } cases[] = {
        {"back in work", "status = 'inProgress'", "Devam Ediyor", false},
        {"back in work, the function unreachable", "status = 'inProgress'", "Devam Ediyor", true},
        {"approved by another", "status = 'resolved', is_manager_approved = true, manager_approval_date = now(), "
                                "labor_cost = 40, parts_cost = 0, total_cost = 40, payment_status = 'unpaid'",
         "Çözüldü", false},
        {"approved by another, the function unreachable",
         "status = 'resolved', is_manager_approved = true, manager_approval_date = now(), labor_cost = 40, "
         "parts_cost = 0, total_cost = 40, payment_status = 'unpaid'",
         "Çözüldü", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ApprovalWorld w;
        w.signIn("manager");
        const QString id = w.addPending("Arıza: Moda Sitesi - Kapı");
        // Opened through the route so that the check at the end can tell whether the screen was
        // left.
        w.routes.navigateToApproveIssue(id, w.issue(id));
        // Loaded before the row is changed, so the screen keeps the old pending issue. The other
        // way round it would already know the new state and test nothing.
        auto screen = w.desktopApproval<ApproveIssueScreen>(w.issue(id));
        w.b.server.sql("UPDATE public.issues SET " + c.meanwhile + " WHERE id = $1::uuid", {id.toUtf8()});
        // Taken after the change from outside, so the comparison covers what the other person
        // stored and not the first pending state.
        const QJsonObject before = w.row(id);
        // 503 counts as no answer and sends the service to the table. That path must check the
        // state itself and end in the same message.
        if (c.noAnswer)
            w.b.server.faults().failAction("issue-operations", "approveIssue", "Service Unavailable", 503);
        const qint64 sms = w.count("SELECT count(*) FROM internal.outbox");
        // Differs from the 40 that the other manager stored, so an approval that overwrote his
        // figures would show up.
        typeOver(screen->laborField(), "80");
        clickApprove(screen.get());
        // The message names the state the issue has now, which the screen's own copy doesn't hold.
        EXPECT_EQ(w.snack(screen.get()),
                  "Hata: Arıza onaylanırken bir hata oluştu: Bu arıza onaylanamaz: onay beklemiyor (durumu: " + c.state + ")");
        const QJsonObject after = w.row(id);
        // The approval date is compared as well, so even a second approval with the same figures
        // would be noticed.
        for (const char* column : {"status", "labor_cost", "total_cost", "manager_approval_date", "is_manager_approved"})
            EXPECT_EQ(after[column], before[column]) << column;
        EXPECT_EQ(w.count("SELECT count(*) FROM internal.outbox"), sms);
        EXPECT_EQ(w.screenType(), "approveIssue") << "the screen stays";
    }
}
