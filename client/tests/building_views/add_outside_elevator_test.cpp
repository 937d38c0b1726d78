// Adding an elevator outside the contract, as the building's primary
// technician on the demo firm: what the form checks, what it sends, the
// contract it picks, a fee typed before the default arrives, a new block
// reused by a retry, and what the database then holds.
#include "home/home_world.h"

#include "layouts/page_navigator.h"
#include "screens/buildings/add_outside_elevator_screen.h"
#include "services/core/backend_client.h"
#include "services/interfaces/i_block_service.h"
#include "services/interfaces/i_contract_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/building_service.h"
#include "support/first_answers.h"
#include "support/transfer_timeout.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>

using namespace home_test;

namespace {

// The state each test starts from: a signed-in technician, one of that technician's buildings with
// an active contract, and the services the form works on. Tests declare it before their screens
// and navigators, so it is destroyed after them and the pointers handed out by deps() stay valid
// while a page lives.
struct AddWorld : HomeWorld {
    QString buildingId;
    Building building;

    // heldInFront goes straight to HomeWorld. The two tests that hold answers back through b.held
    // pass true; the others talk to the server with the default.
    explicit AddWorld(bool heldInFront = false) : HomeWorld(heldInFront)
    {
        signIn("technician");
        const QString me = auth->currentUser()->id;
        // The building must have the signed-in user as primary technician and at least one active
        // contract, or the form would have no contract to choose. Ordering by name with LIMIT 1
        // gives one definite row when several qualify.
        buildingId = b.server.sql("SELECT id::text FROM public.buildings WHERE primary_technician_id = $1::uuid "
                                  "AND id IN (SELECT building_id FROM public.contracts WHERE status = 'active') "
                                  "ORDER BY name LIMIT 1",
                                  {me.toUtf8()})
                         .text(0, 0);
        // Loaded through the service rather than built by hand, so the screen gets the record in
        // the shape the program gives it.
        building = test::waitFor(b.registry.get<BuildingService>().getBuildingDetails(buildingId));
    }
    // Everything comes from the world's own registry, so what the form sends reaches the same
    // server that the tests query with SQL.
    AddOutsideElevatorDeps deps()
    {
        AddOutsideElevatorDeps d;
        d.blocks = &b.registry.get<IBlockService>();
        d.contracts = &b.registry.get<IContractService>();
        d.elevators = &b.registry.get<IElevatorService>();
        d.backend = &b.registry.get<BackendClient>();
        return d;
    }
    // Shows the form on its own, without a navigator, and returns it once loading has ended. The
    // check is an EXPECT because gtest's ASSERT macros need a function returning void, so after a
    // timeout the caller still gets a screen and goes on.
    std::unique_ptr<AddOutsideElevatorScreen> open()
    {
        auto screen = std::make_unique<AddOutsideElevatorScreen>(building, deps(), ScreenContext::page(&b.registry));
        screen->resize(420, 1400);
        screen->show();
        EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }, 30000));
        return screen;
    }
    // The form pushed above a base page as the building's pages push it; what it
    // hands back when it closes lands in result.
    AddOutsideElevatorScreen* pushed(PageNavigator& pages, QVariant& result)
    {
        pages.resize(420, 1400);
        // A plain base page lies beneath the form, so closing the form leaves the navigator with a
        // page to return to.
        pages.push(new QWidget);
        auto* page = new AddOutsideElevatorScreen(building, deps(), ScreenContext::page(&b.registry));
        pages.push(page, [&result](const QVariant& r) { result = r; });
        pages.QWidget::show();
        // Returned while it may still be loading, unlike open(), so the callers wait on
        // isLoading() before they fill anything in.
        return page;
    }
    // Counts the rows of this building only. Tests compare it with a count taken before the save,
    // so elevators already there do not matter.
    qint64 elevators() { return count("SELECT count(*) FROM public.elevators WHERE building_id = '" + buildingId.toUtf8() + "'::uuid"); }
};

// Sets texts directly, which passes by the filtering that typing goes through; that is how a lone
// "." can reach the fee field. QHash has no fixed order, so no value may depend on another being
// set first. Each key must name a field of the form, as the pointer is used unchecked.
void fill(AddOutsideElevatorScreen& s, const QHash<QString, QString>& values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        s.field(it.key())->setText(it.value());
}

} // namespace

TEST(AddOutsideElevatorScreen, TheFormChecksOnlyWhatItShowsAndSendsWhatTheRowsNeed)
{
    AddWorld w;
    ASSERT_FALSE(w.buildingId.isEmpty());
    auto screen = w.open();
    // An active contract is chosen without any action by the user; the loop below looks the chosen
    // id up in the loaded list to read its status.
    ASSERT_TRUE(screen->selectedContractId());
    for (const Contract& c : screen->contracts())
        if (c.id == *screen->selectedContractId()) {
            EXPECT_EQ(c.status, "active");
        }
    // messages holds the whole expected answer of validate(), field by field, so an extra message
    // fails a case just as a missing one does.
    struct Case {
        const char* name;
        QHash<QString, QString> values;
        bool newBlock;
        QHash<QString, QString> messages;
    } cases[] = {
        {"empty", {{"manufacturer", ""}, {"model", ""}}, false,
         {{"manufacturer", "Marka gereklidir"}, {"model", "Model gereklidir"}, {"serial", "Kimlik numarası gereklidir"},
          {"capacity", "Kapasite gereklidir"}, {"stops", "Durak sayısı gereklidir"},
          {"fee", "Aylık bakım ücreti gereklidir"}}},
        {"a lone point is no number", {{"serial", "S"}, {"capacity", "630"}, {"stops", "6"}, {"fee", "."}}, false,
         {{"fee", "Aylık bakım ücreti sayı olarak okunamadı (örn. 1,6 veya 1.250,50)"}}},
        {"the Turkish forms are read", {{"serial", "S"}, {"capacity", "1.000"}, {"stops", "6"}, {"fee", "1.250,50"}}, false,
         {}},
        {"a count has no fraction", {{"serial", "S"}, {"capacity", "630,5"}, {"stops", "6"}, {"fee", "500"}}, false,
         {{"capacity", "Kapasite tam sayı olmalıdır (örn. 12 veya 1.250)"}}},
        {"blanks count as text", {{"serial", " "}, {"capacity", "630"}, {"stops", "6"}, {"fee", "500"}}, false, {}},
        {"new block fields only when asked", {{"serial", "S"}, {"capacity", "630"}, {"stops", "6"}, {"fee", "500"}}, true,
         {{"blockName", "Blok adı gereklidir"}, {"floors", "Kat sayısı gereklidir"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one screen, so each begins from the same texts: a valid manufacturer and
        // model, the rest blank. The case's values then go on top, and "empty" is the one that
        // blanks the first two again.
        fill(*screen, {{"manufacturer", "DORMIKAN"}, {"model", "QORIN"}, {"serial", ""}, {"capacity", ""},
                       {"stops", ""}, {"fee", ""}, {"blockName", ""}, {"floors", ""}});
        fill(*screen, c.values);
        // Set for the false cases too. They leave blockName and floors blank and expect no message
        // about them, while the last case leaves the same two blank with the block asked for and
        // expects both.
        screen->setNewBlock(c.newBlock);
        EXPECT_EQ(screen->validate(), c.messages);
    }
    screen->setNewBlock(false);
    // Typing: integer fields take digits only, decimal fields the Turkish or the plain form.
    QLineEdit* fee = screen->field("fee");
    fee->clear();
    // Once the decimal comma is in, further points are refused but digits still go through: "12,5"
    // takes the second 5 and drops both points, giving "12,55".
    QTest::keyClicks(fee, "12,5.5.");
    EXPECT_EQ(fee->text(), "12,55");
    fee->clear();
    QTest::keyClicks(fee, "1.250,50");
    EXPECT_EQ(fee->text(), "1.250,50");
    // The point groups thousands and the comma starts the fraction, so "1.250,50" is sent as the
    // number 1250.5, not as text.
    EXPECT_DOUBLE_EQ(screen->elevatorData("A Blok").value("monthly_maintenance_fee").toDouble(), 1250.5);
    QLineEdit* capacity = screen->field("capacity");
    capacity->clear();
    QTest::keyClicks(capacity, "6a30");
    EXPECT_EQ(capacity->text(), "630");

    // What is sent for what is typed. A blank or digits-only model goes out as QORIN, others are
    // trimmed. The person counts agree with capacity / 75 rounded to the nearest whole: 630 gives
    // 8.4 and so 8, 1000 gives 13, while 37 and 38 lie on either side of one half and give 0 and
    // 1.
    struct Data {
        QString model;
        QString capacity;
        QString rope;
        QString sentModel;
        int persons;
        double rope_size;
    } data[] = {{" 9123 ", "630", "12.5", "QORIN", 8, 12.5},
                {"   ", "1000", "12mm", "QORIN", 13, 0},
                {"A100 ", "37", "", "A100", 0, 0},
                {"B", "38", "", "B", 1, 0}};
    for (const Data& d : data) {
        fill(*screen, {{"model", d.model}, {"capacity", d.capacity}, {"rope", d.rope}});
        const QJsonObject sent = screen->elevatorData("A Blok");
        EXPECT_EQ(sent.value("model").toString(), d.sentModel);
        EXPECT_EQ(sent.value("capacity_persons").toInt(), d.persons);
        EXPECT_DOUBLE_EQ(sent.value("technical_specifications").toObject().value("rope_size").toDouble(), d.rope_size);
    }
    screen->setWarranty(true);
    // A warranty without a chosen day is sent as an explicit JSON null. A key left out would read
    // as undefined, for which isNull() is false.
    EXPECT_TRUE(screen->elevatorData({}).value("warranty_end_date").isNull());
    screen->setWarrantyEnd(QDate(2026, 3, 5));
    // The firm's clock is three hours ahead of UTC here, so 5 March 00:00 becomes 4 March 21:00 in
    // the text sent.
    EXPECT_EQ(screen->elevatorData({}).value("warranty_end_date").toString(), "2026-03-04T21:00:00.000Z")
        << "the firm's midnight of the day";
    // Switching the warranty off forgets the chosen day: when it is on again, the button asks for
    // a date instead of showing 5 March.
    screen->setWarranty(false);
    screen->setWarranty(true);
    EXPECT_TRUE(screen->shownTexts().contains("Garanti Bitiş Tarihi Seçin"));
    // The picture is only saved for looking at; nothing is compared with it.
    screen->grab().save(shotPath("add_outside_elevator_small.png"));
}

TEST(AddOutsideElevatorScreen, AFailedSaveIsReportedAndKeepsTheFormAndARetryAddsTheElevator)
{
    AddWorld w;
    auto screen = w.open();
    ASSERT_TRUE(screen->selectedContractId());
    // Taken before any save, so the failed attempt must leave this number as it is and the retry
    // must raise it by exactly one.
    const qint64 before = w.elevators();
    fill(*screen, {{"serial", "OUT-1"}, {"capacity", "630"}, {"stops", "6"}, {"fee", "1500"}});
    // Both paths down: the function refuses and its procedure is gone.
    w.b.server.faults().failAction("elevator-operations", "addElevatorOutsideContract", "Eklenemedi", 200);
    // The procedure is renamed rather than dropped, so it can be put back unchanged for the retry.
    // The second rename follows the save directly, before any ASSERT could leave the test with it
    // still missing.
    w.b.server.sql("ALTER FUNCTION public.add_elevator_outside_contract_final_fix_v8(uuid, uuid, text, jsonb, uuid) "
                   "RENAME TO add_elevator_outside_contract_off");
    test::waitFor(screen->saveElevator());
    w.b.server.sql("ALTER FUNCTION public.add_elevator_outside_contract_off(uuid, uuid, text, jsonb, uuid) "
                   "RENAME TO add_elevator_outside_contract_final_fix_v8");
    ASSERT_TRUE(screen->errorMessage());
    EXPECT_TRUE(screen->errorMessage()->startsWith("Hata: "));
    // The form must be usable again after the failure: no longer saving, the button enabled and
    // the typed serial still there, so a second press needs no retyping.
    EXPECT_FALSE(screen->isSaving());
    EXPECT_TRUE(screen->saveButton()->isEnabled());
    EXPECT_EQ(screen->field("serial")->text(), "OUT-1");
    EXPECT_EQ(w.elevators(), before);
    w.b.server.faults().clearAll();
    PageNavigator pages;
    pages.push(new QWidget);
    QVariant result;
    // release() gives up the unique_ptr's ownership before the page goes to the navigator;
    // otherwise the pointer would delete a page that the navigator is handling.
    AddOutsideElevatorScreen* page = screen.release();
    pages.push(page, [&result](const QVariant& r) { result = r; });
    test::waitFor(page->saveElevator());
    // A valid result means the page closed itself after saving. The text after << is evaluated
    // only when the check fails, so the page is not touched after a successful close.
    EXPECT_TRUE(result.isValid()) << page->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(w.elevators(), before + 1);
    EXPECT_EQ(w.b.server.sql("SELECT capacity_kg::text FROM public.elevators WHERE serial_number = 'OUT-1'").text(0, 0),
              "630");
}

// The elevator (and its new block) sent again finds what the first send
// added: after answers that came too late for the program, which then went
// to the table and the procedure, the building has one new block and one new
// elevator; a refusal adds neither.
TEST(AddOutsideElevatorScreen, AnElevatorSentAgainIsAddedOnce)
{
    enum class Answer { late, refused };
    const struct {
        const char* name;
        Answer answer;
    } cases[] = {{"late answers", Answer::late}, {"refusal", Answer::refused}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so held answers, faults and rows of one case cannot reach the
        // next.
        AddWorld w(true);
        // Lasts until the end of this turn of the loop, so requests whose answers are held give up
        // after 1.5 seconds and the form moves on to its other ways quickly.
        const test::ShortTransferTimeout patience(std::chrono::milliseconds(1500));
        const qint64 before = w.elevators();
        const QByteArray blocks = "SELECT count(*) FROM public.blocks WHERE name = 'Z Blok' AND building_id = '" +
                                  w.buildingId.toUtf8() + "'::uuid";
        PageNavigator pages;
        QVariant result;
        AddOutsideElevatorScreen* page = w.pushed(pages, result);
        ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }, 30000));
        fill(*page, {{"serial", "OUT-9"}, {"capacity", "630"}, {"stops", "6"}, {"fee", "1500"}});
        page->setNewBlock(true);
        fill(*page, {{"blockName", "Z Blok"}, {"floors", "5"}});
        // Saving with a new block uses both functions, one for the block and one for the elevator,
        // so the late case holds the answers of both.
        for (const char* function : {"building-operations", "elevator-operations"}) {
            const QString request = QStringLiteral("POST /functions/v1/") + QLatin1String(function);
            if (c.answer == Answer::late)
                w.b.held->holdAnswersTo(request);
        }
        // Only the block is refused. The elevator has no fault of its own, so an unchanged
        // elevator count shows that the save stops when its block cannot be made.
        if (c.answer == Answer::refused)
            w.b.server.faults().failAction("building-operations", "createBlock", "Blok eklenemez", 400);
        // A successful save may close and delete the page while the test is still waiting. The
        // QPointer turns null then, so the later conditions check it before they touch the page.
        QPointer<AddOutsideElevatorScreen> alive(page);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        if (c.answer == Answer::refused) {
            ASSERT_TRUE(waitUntil([&] { return page->errorMessage().has_value(); }));
            EXPECT_TRUE(page->errorMessage()->contains("Blok eklenemez")) << page->errorMessage()->toStdString();
            EXPECT_EQ(w.count(blocks), 0);
            EXPECT_EQ(w.elevators(), before);
            continue;
        }
        // the held answers go out once the program has gone its other ways
        ASSERT_TRUE(waitUntil(
            [&] { return !alive || w.b.held->seen().contains("POST /rest/v1/rpc/add_elevator_outside_contract_final_fix_v8"); },
            30000));
        // Released only after the procedure has been called, so the first answers arrive when the
        // program no longer waits for them, and the counts below would show any row added twice.
        w.b.held->releaseAll();
        ASSERT_TRUE(waitUntil([&] { return result.isValid(); }, 30000))
            << (alive ? alive->errorMessage().value_or(QString()).toStdString() : std::string());
        EXPECT_EQ(w.count(blocks), 1);
        EXPECT_EQ(w.elevators(), before + 1);
        // Counted over the whole table, so a copy that landed in another building would be seen
        // too.
        EXPECT_EQ(w.count("SELECT count(*) FROM public.elevators WHERE serial_number = 'OUT-9'"), 1);
    }
}

TEST(AddOutsideElevatorScreen, AFeeTypedBeforeTheDefaultArrivesStaysAndNoActiveContractMeansNoSave)
{
    AddWorld w;
    // Holds back the answer with the building's elevators, so there is time to type a fee before
    // the default is filled in.
    w.b.server.faults().delayAction("elevator-operations", "getElevatorsByBuilding", std::chrono::milliseconds(1500));
    auto screen = std::make_unique<AddOutsideElevatorScreen>(w.building, w.deps(), ScreenContext::page(&w.b.registry));
    screen->show();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }, 30000));
    QTest::keyClicks(screen->field("fee"), "777");
    // 2.5 seconds outlast the 1.5 second delay, so the late answer has had time to arrive before
    // the fee is read again.
    QTest::qWait(2500);
    EXPECT_EQ(screen->field("fee")->text(), "777");
    w.b.server.faults().clearAll();

    // Only cancelled or expired contracts: none is chosen and the button says so.
    w.b.server.sql("UPDATE public.contracts SET status = 'expired' WHERE building_id = $1::uuid", {w.buildingId.toUtf8()});
    // A second screen is needed because the first one loaded its contracts while one of them was
    // still active.
    auto none = w.open();
    EXPECT_FALSE(none->selectedContractId());
    EXPECT_FALSE(none->saveButton()->isEnabled());
    EXPECT_EQ(none->saveButton()->text(), "Aktif Sözleşme Yok");
    EXPECT_TRUE(none->shownTexts().contains("⚠ Aktif Sözleşme Bulunamadı"));
}

TEST(AddOutsideElevatorScreen, ANewBlockTakesTheElevatorDirectly)
{
    AddWorld w;
    auto screen = w.open();
    ASSERT_TRUE(screen->selectedContractId());
    fill(*screen, {{"serial", "OUT-2"}, {"capacity", "630"}, {"stops", "6"}, {"fee", "1500"}, {"blockName", "Z Blok"},
                   {"floors", "4"}});
    // The block fields take text before the block is asked for; switching it on afterwards must
    // keep what was filled in.
    screen->setNewBlock(true);
    PageNavigator pages;
    pages.push(new QWidget);
    QVariant result;
    AddOutsideElevatorScreen* page = screen.release();
    pages.push(page, [&result](const QVariant& r) { result = r; });
    test::waitFor(page->saveElevator());
    EXPECT_TRUE(result.isValid());
    // The join goes through block_id, so it proves that the elevator row points at the new block,
    // not merely that both rows exist.
    EXPECT_EQ(w.b.server.sql("SELECT b.name FROM public.elevators e JOIN public.blocks b ON b.id = e.block_id "
                             "WHERE e.serial_number = 'OUT-2'")
                  .text(0, 0),
              "Z Blok");
}

// The new block is stored but every answer to it is lost, the action's and
// the table write's it falls back to: the save says the result is not known
// yet (not to try again), and the second press finds the block by the id the
// screen keeps and adds the elevator into it, no second block beside it.
TEST(AddOutsideElevatorScreen, ABlockWhoseAnswersWereLostIsFoundAgainNotMadeTwice)
{
    AddWorld w(true);
    const QByteArray blocks = "SELECT count(*) FROM public.blocks WHERE name = 'Y Blok' AND building_id = '" +
                              w.buildingId.toUtf8() + "'::uuid";
    PageNavigator pages;
    QVariant result;
    AddOutsideElevatorScreen* page = w.pushed(pages, result);
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }, 30000));
    fill(*page, {{"serial", "OUT-7"}, {"capacity", "630"}, {"stops", "6"}, {"fee", "1500"}});
    page->setNewBlock(true);
    fill(*page, {{"blockName", "Y Blok"}, {"floors", "3"}});

    // The block can be stored by the function or by the direct table write, so the answers to both
    // are held; with one left free the save would learn that the block exists.
    for (const char* request : {"POST /functions/v1/building-operations", "POST /rest/v1/blocks"})
        w.b.held->holdAnswersTo(QString::fromLatin1(request));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // Goes on until the page reports an error, which is the point where the program has run out of
    // answers to wait for.
    ASSERT_TRUE(test::loseAnswersWhile(
        *w.b.held, [&] { return w.b.calls("building-operations", "createBlock"); },
        [&] { return !page->errorMessage().has_value(); }));
    EXPECT_TRUE(page->errorMessage()->contains("henüz bilinmiyor")) << page->errorMessage()->toStdString();
    EXPECT_FALSE(page->errorMessage()->contains("tekrar deneyin")) << page->errorMessage()->toStdString();
    // The row is there although the form could not confirm it, which is why the message may not
    // invite a fresh attempt as if nothing had been stored.
    EXPECT_EQ(w.count(blocks), 1) << "the lost block was stored";

    // The same page is pressed again with its fields untouched. A newly opened form would not hold
    // the id under which the block was stored.
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.isValid(); }, 30000)) << page->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(w.count(blocks), 1) << "a second block beside the first";
    EXPECT_EQ(w.b.server.sql("SELECT b.name FROM public.elevators e JOIN public.blocks b ON b.id = e.block_id "
                             "WHERE e.serial_number = 'OUT-7'")
                  .text(0, 0),
              "Y Blok");
}
