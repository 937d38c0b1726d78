/*
 * Checks the layer between the screens and the Supabase service: it caches building lists, rejects
 * bad input before a request goes out, and puts failures into sentences for the user. The facade
 * is tested over a real service and a test backend, with a clock the test can move. Two facades
 * share one cache, so what one has read must serve the other. Failures are provoked by scripting
 * an action or renaming a table, and are undone where later steps need the backend whole.
 */
#include "asset_backend.h"

#include "services/cache/data_cache_service.h"
#include "services/core/backend_errors.h"
#include "services/elevator_service.h"
#include "services/supabase/supabase_elevator_service.h"
#include "support/wait_for.h"
#include "utils/firm_time.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ElevatorFacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        building = b.addRow("buildings", {{"name", "Çınar Apartmanı"}});
        empty = b.addRow("buildings", {{"name", "Boş Arsa"}});
        elevator = b.addRow("elevators", {{"building_id", building}, {"monthly_maintenance_fee", 1500}});
        b.signIn("manager");
        b.server.clearRequests();
    }

    // Counts the function calls that reached the backend; a list served from the cache does not
    // raise it.
    int buildingReads() const { return b.calls("elevator-operations", "getElevatorsByBuilding"); }

    AssetBackend b;
    QDateTime now = FirmTime::now();
    // The cache asks this lambda for the time, so moving now ages its entries without waiting. The
    // member now has to be declared above it.
    DataCacheService cache{[this] { return now; }};
    SupabaseElevatorService backend{b.client, b.functions};
    ElevatorService facade{cache, backend};
    // a second screen's facade shares the cache
    ElevatorService otherScreen{cache, backend};
    QString building, empty, elevator;
};

} // namespace

TEST_F(ElevatorFacadeTest, BuildingListKeptFor600Seconds)
{
    EXPECT_EQ(test::waitFor(facade.getBuildingElevators(building)).size(), 1);
    // The other facade finds the list the first one stored, so the count stays at one.
    EXPECT_EQ(test::waitFor(otherScreen.getBuildingElevators(building)).size(), 1);
    EXPECT_EQ(buildingReads(), 1);
    // 601 seconds is just past the 600 that a list is kept, so the next read must go to the
    // backend again.
    now = now.addSecs(601);
    test::waitFor(facade.getBuildingElevators(building));
    EXPECT_EQ(buildingReads(), 2);

    // an empty list is kept like any other
    EXPECT_TRUE(test::waitFor(facade.getBuildingElevators(empty)).isEmpty());
    EXPECT_TRUE(test::waitFor(facade.getBuildingElevators(empty)).isEmpty());
    // Two reads of the first building plus one of the empty one make three; the repeated empty
    // read adds nothing.
    EXPECT_EQ(buildingReads(), 3);
}

TEST_F(ElevatorFacadeTest, ChecksBeforeTheBackend)
{
    // Every row breaks a single rule, so the message tells which check caught it. The reason is
    // measured without its outer blanks: "   dokuzharf   " is 15 characters long but counts as 9,
    // one short of the minimum. The change type is compared with its case.
    struct {
        const char* name;
        QString changeType, id;
        double price;
        QString reason;
        QString message;
    } const prices[] = {
        {"no id", "increase", "", 100, "Yıllık fiyat artışı", "Asansör ID boş olamaz"},
        {"price 0", "increase", elevator, 0, "Yıllık fiyat artışı", "Fiyat 0'dan büyük olmalıdır"},
        {"a negative price", "decrease", elevator, -5, "Yıllık fiyat artışı", "Fiyat 0'dan büyük olmalıdır"},
        {"nine letters in blanks", "increase", elevator, 100, "   dokuzharf   ",
         "Değişiklik nedeni en az 10 karakter olmalıdır"},
        {"a change type in capitals", "Increase", elevator, 100, "Yıllık fiyat artışı", "Geçersiz değişiklik tipi"},
    };
    for (const auto& c : prices) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureText(facade.updateElevatorPrice(c.changeType, c.id, c.price, c.reason)), c.message);
    }
    EXPECT_EQ(failureText(facade.updateElevatorNotes("", "not")), "Asansör ID boş olamaz");
    // The rejected calls must not have sent a single request; this has to be checked before the
    // valid ones below.
    EXPECT_TRUE(b.server.requests().isEmpty());

    // ten characters pass, the reason goes as given
    EXPECT_TRUE(test::waitFor(facade.updateElevatorPrice("decrease", elevator, 1400, " onkarakter ")));
    EXPECT_EQ(b.server.functionCalls("elevator-operations", "updateElevatorPrice")[0].value("data").toObject().value(
                  "reason"),
              " onkarakter ");
    EXPECT_TRUE(test::waitFor(facade.updateElevatorNotes(elevator, "Yağlama yapıldı")));
}

TEST_F(ElevatorFacadeTest, BackendFailuresPassOnOrBecomeMessages)
{
    // a backend rejection keeps its own form
    EXPECT_EQ(failureText(facade.updateElevatorPrice("increase", "no-such-elevator", 100, "Yıllık fiyat artışı")),
              "Exception: Asansör bulunamadı. Lütfen sayfayı yenileyip tekrar deneyin.");
    // The service reports a refused note as a plain false, so the facade has to supply the
    // sentence itself.
    b.answerAction("elevator-operations", "updateElevatorNotes", {{"success", false}});
    EXPECT_EQ(failureText(facade.updateElevatorNotes(elevator, "x")), "Not güncellenemedi");

    // a server failure: the sentence and what happened
    const QString failed = QStringLiteral(": ") + NoAnswerText::serverFailure(500);
    b.failAction("elevator-operations", "getElevators");
    EXPECT_EQ(failureText(facade.getElevators()), "Asansör listesi getirilirken bir hata oluştu" + failed);
    b.failAction("elevator-operations", "updateElevator");
    // The inner read finishes before the update starts, and the failure is set for updateElevator
    // alone, so the read still works.
    EXPECT_EQ(failureText(facade.updateElevator(test::waitFor(facade.getElevator(elevator)))),
              "Asansör güncellenirken bir hata oluştu" + failed);
    b.failAction("elevator-operations", "getElevatorsByBuilding");
    // With the function failing and the table renamed, neither can supply the list. The sentence
    // then comes without the failure text that the other cases append.
    b.server.sql("ALTER TABLE public.elevators RENAME TO elevators_away");
    EXPECT_EQ(failureText(facade.getBuildingElevators(building)), "Bina asansörleri getirilirken bir hata oluştu");
    // The name has to be put back before the table is needed again.
    b.server.sql("ALTER TABLE public.elevators_away RENAME TO elevators");
    // the backend's single reads never fail
    EXPECT_EQ(test::waitFor(facade.getElevatorById("nope")).name, "Error: Elevator Not Found");
}

// A refusal reaches the screen in the backend's own words after the facade's
// sentence, never inside the service's internal one; a want of an answer
// leaves the sentence alone.
TEST_F(ElevatorFacadeTest, ARefusalOfAChangeReachesTheScreenInItsOwnWords)
{
    // Read before any reply is scripted, so the cases start from a valid record.
    const Elevator read = test::waitFor(facade.getElevator(elevator));
    Elevator changed = read;
    // One field differs, which gives updateElevatorChanges something to send.
    changed.serialNumber = "9999";
    struct Case {
        const char* name;
        const char* action;
        // Held as a function and not as a task, so that the call is made in the loop, after the
        // reply for its case is in place.
        std::function<QCoro::Task<void>()> change;
        QJsonObject reply;  // empty: the function gives no answer (500)
        QString shown;
    };
    const Case cases[] = {
        {"update refused", "updateElevator", [&] { return facade.updateElevator(read); },
         {{"success", false}, {"error", "Seri numarası kullanımda"}},
         "Asansör güncellenirken bir hata oluştu: Seri numarası kullanımda"},
        {"changes refused", "updateElevator", [&] { return facade.updateElevatorChanges(read, changed); },
         {{"success", false}, {"error", "Bu asansörü düzenleme yetkiniz yok"}},
         "Asansör güncellenirken bir hata oluştu: Bu asansörü düzenleme yetkiniz yok"},
        {"refused without words", "updateElevator", [&] { return facade.updateElevator(read); },
         {{"success", false}}, "Asansör güncellenirken bir hata oluştu: Edge function returned unsuccessful result"},
        {"no answer", "updateElevator", [&] { return facade.updateElevator(read); }, {},
         "Asansör güncellenirken bir hata oluştu: " + NoAnswerText::serverFailure(500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply.isEmpty())
            b.failAction("elevator-operations", c.action);
        else
            b.answerAction("elevator-operations", c.action, c.reply);
        EXPECT_EQ(failureText(c.change()), c.shown);
        // Takes the scripted answer away again, so a case cannot be decided by the one before it.
        b.restoreFunction("elevator-operations");
    }
}
