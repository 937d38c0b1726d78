// The manager's elevator detail on the demo firm through the real local
// backend: what its cards show, its saved view state, the maintenance toggle
// and building deactivation, the months and price dialogs, the edit form with
// its access test, and the photo gallery.
#include "home/home_world.h"
#include "layouts/desktop_page_header.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/screen_builders.h"
#include "providers/qr_session_provider.h"

#include "components/busy_button.h"
#include "components/detail_card.h"
#include "components/form_fields.h"
#include "layouts/snack_bar.h"
#include "components/toggle_switch.h"
#include "layouts/page_navigator.h"
#include "models/elevator.h"
#include "services/create_check.h"
#include "support/first_answers.h"
#include "support/one_file_picker.h"
#include "support/test_photos.h"
#include "support/widget_finders.h"
#include "utils/display_utils.h"
#include "providers/qr_session_control.h"
#include "screens/manager/edit_elevator_screen.h"
#include "screens/manager/elevator_detail_rules.h"
#include "screens/manager/elevator_detail_screen.h"
#include "services/interfaces/i_elevator_service.h"
#include "widgets/building_deactivation_from_elevator_dialog.h"
#include "widgets/elevator_maintenance_toggle_dialog.h"
#include "widgets/elevator_photos_section.h"
#include "components/media_viewer.h"
#include "widgets/elevator_price_update_dialog.h"
#include "widgets/maintenance_months_dialog.h"

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace home_test;

namespace {

// Drives the elevator detail, its dialogs and the edit form against a local backend and compares
// what the widgets say with what SQL reads back. A test signs in, picks an elevator by query,
// opens a screen and waits for its answers before checking, because the data arrives
// asynchronously; for a detail that wait is settled(). Dialogs are opened through the screen's own
// methods and then found among the top-level windows with openDialog(). The fixed day and the QR
// session can outlast a screen, so the destructor clears both.
struct DetailWorld : HomeWorld {
    using HomeWorld::HomeWorld;
    // the program's QR session holder, as the scan leaves it
    QrSessionProvider& qr() { return b.registry.get<QrSessionProvider>(); }

    ~DetailWorld()
    {
        // The day is static state of the screen class, so a day fixed by one test would carry over
        // into the next; the empty function takes it away.
        ElevatorDetailScreen::setToday({});
        // This body runs before the HomeWorld base is destroyed, so the registry and its QR
        // provider still exist. Waiting here keeps the call from still being under way when they
        // go.
        test::waitFor(qr().endSession());
    }

    // Reads row 0, column 0 only, so a test that needs several values joins them with || in SQL.
    // One null turns such a joined value into null, which is why some queries wrap a column in
    // coalesce.
    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }
    Elevator elevator(const QString& id)
    {
        // The result is a snapshot: a later SQL write does not reach it. Tests of stale data use
        // this by fetching the elevator first and changing the row afterwards.
        return test::waitFor(b.registry.get<IElevatorService>().getElevator(id));
    }
    // An active elevator whose building has `others` more active ones.
    QString elevatorWithNeighbours(bool alone)
    {
        // The inner count includes the candidate itself, so "= 1" means it is the only eligible
        // elevator of its building and "> 1" means it has neighbours. Both levels must keep the
        // same three conditions, or the count would speak of other elevators than the pick.
        // Ordering by id makes the choice repeatable.
        return text(QByteArray("SELECT e.id FROM public.elevators e WHERE e.is_active AND e.include_in_maintenance "
                               "AND e.status <> 'outOfService' AND (SELECT count(*) FROM public.elevators o WHERE "
                               "o.building_id = e.building_id AND o.is_active AND o.include_in_maintenance AND "
                               "o.status <> 'outOfService') ") +
                    (alone ? "= 1" : "> 1") + " ORDER BY e.id LIMIT 1");
    }
    std::unique_ptr<ElevatorDetailScreen> desktop(const Elevator& e)
    {
        // The route is entered before the screen is built, because the screen belongs to the
        // elevators route and keeps its view state there.
        routes.navigateToElevatorDetail(e);
        auto screen = std::make_unique<ElevatorDetailScreen>(
            e, ScreenContext::desktopScreen(&routes, ManagerRoute::elevators, &b.registry));
        screen->resize(1500, 1100);
        screen->show();
        return screen;
    }
    // The small-screen form: its context has no route stack, only the registry, and the window is
    // narrow and tall. Tests that save the scroll position or follow the routes need desktop()
    // instead.
    std::unique_ptr<ElevatorDetailScreen> page(const Elevator& e)
    {
        auto screen = std::make_unique<ElevatorDetailScreen>(e, ScreenContext::page(&b.registry));
        screen->resize(430, 1400);
        screen->show();
        return screen;
    }
};

// Waits until a visible top-level window of type D exists and returns it, or null when the time
// runs out, so callers assert on the result. The cast also accepts subclasses:
// openDialog<AppDialog> finds any dialog derived from it. With several matches the last one in
// Qt's list is returned.
template <typename D>
D* openDialog(int timeoutMs = test::kPatienceMs)
{
    D* found = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
                    found = d;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

// Gives an empty string when no bar is showing, so comparing with an expected message also fails
// when the message did not appear at all.
QString snackText(QWidget* context)
{
    SnackBar* bar = SnackBar::currentIn(context);
    return bar ? bar->message() : QString();
}

// Saves a picture for people to look at; nothing is compared with it, and a failed save does not
// fail the test.
void shot(QWidget* w, const QString& name)
{
    // the layout of content built a moment ago settles first
    for (int i = 0; i < 3; ++i) {
        uitest::settle();
        QTest::qWait(20);
    }
    w->grab().save(shotPath(name));
}

// The photo section loads on its own, after or beside the rest of the detail, so both must be
// done. The order matters: the section is tested for null before it is asked whether it is
// loading.
bool settled(const ElevatorDetailScreen& s)
{
    return s.isSettled() && s.photosSection() && !s.photosSection()->isLoading();
}

} // namespace

// The cards show the elevator, its building, contract and counters as the
// database holds them; the saved scroll position belongs to this elevator only.
TEST(ElevatorDetail, DesktopCardsShowWhatTheBackendHoldsAndKeepTheScrollPosition)
{
    DetailWorld w;
    w.signIn("manager");
    const QString id = w.elevatorWithNeighbours(false);
    ASSERT_FALSE(id.isEmpty());
    const Elevator e = w.elevator(id);
    auto screen = w.desktop(e);
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));

    EXPECT_EQ(screen->rowValue("Asansör Bilgileri", "Marka/Model"),
              DisplayUtils::getDisplayValue(e.brand) + " " + DisplayUtils::getDisplayValue(e.model));
    const QString buildingName =
        w.text("SELECT b.name FROM public.buildings b JOIN public.elevators e ON e.building_id = b.id WHERE e.id = $1",
               {id.toUtf8()});
    EXPECT_TRUE(screen->rowValue("Asansör Bilgileri", "Bina + Blok").startsWith(buildingName));
    ASSERT_TRUE(screen->building().has_value());
    EXPECT_TRUE(screen->qrData().has_value());
    EXPECT_EQ(*screen->qrData(), w.text("SELECT payload FROM internal.elevator_labels WHERE elevator_id = $1", {id.toUtf8()}));
    EXPECT_TRUE(screen->card("QR Kod"));
    EXPECT_TRUE(screen->findChild<QPushButton*>("updatePriceButton"));
    // The expected total counts only rows with is_active set; a persistent issue that is no longer
    // active must not appear in the counter.
    EXPECT_EQ(screen->faultCounters()->totalFaults,
              w.text("SELECT count(*) FROM public.elevator_persistent_issues WHERE elevator_id = $1 AND is_active",
                     {id.toUtf8()}).toInt());
    // completed maintenances only, newest first
    const qint64 completed = w.count("SELECT count(*) FROM public.maintenances WHERE elevator_id = '" + id.toUtf8() +
                                     "' AND lower(status) = 'completed'");
    EXPECT_EQ(screen->maintenanceHistory()->size(), completed);
    // Compares neighbours, so each date must be at least as late as the one after it and equal
    // dates pass. With none or one entry the loop does not run.
    for (int i = 1; i < screen->maintenanceHistory()->size(); ++i)
        EXPECT_GE(screen->maintenanceHistory()->at(i - 1).date, screen->maintenanceHistory()->at(i).date);
    shot(screen.get(), "elevator_detail_desktop.png");

    // Leaving saves the position into the elevators route; a detail of another elevator ignores it.
    screen->scrollArea()->verticalScrollBar()->setValue(240);
    // The value is read back instead of assuming 240, because a scroll bar limits what it is given
    // to its maximum. If the content allowed only 180, then 180 would be the position to find
    // again.
    const int kept = screen->scrollArea()->verticalScrollBar()->value();
    screen->leave();
    const std::optional<QVariantMap> saved = w.routes.getStateForRoute(ManagerRoute::elevators);
    // The saved state carries the elevator's id beside the offset; the id is what lets a detail
    // tell its own position from another elevator's under the same route.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value("elevatorId").toString(), id);
    EXPECT_DOUBLE_EQ(saved->value("scrollOffset").toDouble(), kept);
    // The old screen is gone before the new one is built, so the restored position can come only
    // from the state kept by the route.
    screen.reset();
    // Built directly and not through desktop(), so no further navigation comes between saving the
    // state and reading it.
    auto again = std::make_unique<ElevatorDetailScreen>(
        e, ScreenContext::desktopScreen(&w.routes, ManagerRoute::elevators, &w.b.registry));
    again->resize(1500, 1100);
    again->show();
    ASSERT_TRUE(waitUntil([&] { return settled(*again); }));
    uitest::settle();
    EXPECT_EQ(again->scrollArea()->verticalScrollBar()->value(), kept);
}

// Season, fee and months on a fixed day, by the domain model's one fee rule.
TEST(ElevatorDetail, SeasonAndFeeTextsFollowTheOneFeeRule)
{
    DetailWorld w;
    w.signIn("manager");
    Elevator e = w.elevator(w.elevatorWithNeighbours(false));
    // Set in the copy only; the row in the database keeps its fee. The fixed 1000 makes the
    // expected texts computable: with 20% VAT it becomes 1200, and a discounted 500 becomes 600.
    e.monthlyMaintenanceFee = 1000;
    const struct {
        const char* name;
        // No value means maintenance in every month, a list names the season's months, and a list
        // holding only 0 means no month at all. The last case must therefore read as off season
        // although a list is present.
        std::optional<QList<int>> months;
        std::optional<QString> policy;
        std::optional<double> discounted;
        int month;
        const char* season; // "" : no row
        const char* fee;
        const char* vat;
        const char* status;
    } cases[] = {
        {"every month", std::nullopt, std::nullopt, std::nullopt, 6, "", "1000.00 TL", "1200.00 TL", "Bakım Kapsamında"},
        {"June off season, discounted", QList<int>{3, 4, 5}, "discount", 500.0, 6, "Sezon Dışı - İndirimli Ücret",
         "1000.00 TL (500.00 TL)", "1200.00 TL (600.00 TL)", "Bakım Ayı Dışında"},
        {"April in season", QList<int>{3, 4, 5}, "discount", 500.0, 4, "Aktif (Sezon İçi)", "1000.00 TL", "1200.00 TL",
         "Bakım Kapsamında"},
        {"discount without a fee", QList<int>{3}, "discount", std::nullopt, 6, "Sezon Dışı - İndirimli Ücret",
         "1000.00 TL (0.00 TL)", "1200.00 TL (0.00 TL)", "Bakım Ayı Dışında"},
        {"no fee off season", QList<int>{3}, "none", std::nullopt, 6, "Sezon Dışı - Ücretsiz", "1000.00 TL (0.00 TL)",
         "1200.00 TL (0.00 TL)", "Bakım Ayı Dışında"},
        // no maintenance at all and no policy: the domain model charges nothing
        {"never, no policy", QList<int>{0}, std::nullopt, std::nullopt, 6, "Sezon Dışı - Tam Ücret",
         "1000.00 TL (0.00 TL)", "1200.00 TL (0.00 TL)", "Bakım Ayı Dışında"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three fields are set in every round, also to "no value", because e is shared by the
        // cases and would otherwise keep the previous case's policy or discount.
        e.maintenanceMonths = c.months;
        e.offSeasonFeePolicy = c.policy;
        e.offSeasonDiscountedFee = c.discounted;
        // The lambda takes its own copy of the number, since the function is kept by the screen
        // class and is still called after this statement, while the screen builds its rows.
        const int month = c.month;
        ElevatorDetailScreen::setToday([month] { return QDate(2026, month, 15); });
        auto screen = w.desktop(e);
        ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
        EXPECT_EQ(screen->rowValue("Sözleşme", "Bakım Sezonu"), QString::fromUtf8(c.season));
        QString fee = screen->rowValue("Sözleşme", "Aylık Ücret");
        // The row's value may hold rich text. Removing each tag and keeping what stands between
        // them leaves plain text such as "1000.00 TL (500.00 TL)" to compare.
        fee.remove(QRegularExpression("<[^>]*>"));
        QString vat = screen->rowValue("Sözleşme", "KDV Dahil Fiyat");
        vat.remove(QRegularExpression("<[^>]*>"));
        EXPECT_EQ(fee, QString::fromUtf8(c.fee));
        EXPECT_EQ(vat, QString::fromUtf8(c.vat));
        EXPECT_EQ(screen->rowValue("Asansör Bilgileri", "Bakım Durumu"), QString::fromUtf8(c.status));
        // The months strip and the note are checked for this one case. Its season is 3, 4 and 5
        // and the day is in June, so cell 6 must be unmarked, cell 4 marked, and the note must
        // name June and the policy.
        if (QString(c.name) == "June off season, discounted") {
            auto* june = screen->findChild<QLabel*>("monthCell6");
            ASSERT_TRUE(june);
            EXPECT_FALSE(june->property("chosen").toBool());
            EXPECT_TRUE(screen->findChild<QLabel*>("monthCell4")->property("chosen").toBool());
            EXPECT_EQ(screen->findChild<QLabel*>("offSeasonNoteText")->text(),
                      "Bu ay (Haziran) bakım ayı değil. Politika: İndirimli Ücret");
            shot(screen.get(), "elevator_detail_desktop_off_season.png");
        }
    }
}

// Taking out an elevator whose building has others: the toggle dialog, its
// reason rule, and the database afterwards; taking it in again.
TEST(ElevatorDetail, MaintenanceToggleWritesTheInclusionWithItsReason)
{
    DetailWorld w;
    w.signIn("manager");
    const QString id = w.elevatorWithNeighbours(false);
    auto screen = w.desktop(w.elevator(id));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));

    // The same call opens one of two dialogs, depending on whether the building has other active
    // elevators. This elevator has some, so the dialog concerns the elevator alone.
    screen->toggleElevatorMaintenance();
    auto* dialog = openDialog<ElevatorMaintenanceToggleDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->message().endsWith("Bu asansör sözleşmede bakım dışı olarak işaretlenecektir."));
    // A reason of spaces counts as missing. The dialog stays open with the error under the field,
    // so the same dialog is used for the valid attempt below.
    dialog->reason()->setText("   ");
    dialog->confirm();
    EXPECT_EQ(dialog->reason()->error(), "Lütfen bir neden belirtin");
    shot(dialog, "elevator_detail_toggle_dialog.png");
    dialog->reason()->setText("  Bina boşaltıldı  ");
    dialog->confirm();
    ASSERT_TRUE(waitUntil([&] { return !screen->elevator().includeInMaintenance; }));
    // One read proves both columns: "false" from the flag, directly followed by the reason without
    // its outer spaces. A null reason would make the joined value null and fail the comparison.
    EXPECT_EQ(w.text("SELECT include_in_maintenance::text || deactivation_reason FROM public.elevators WHERE id = $1",
                     {id.toUtf8()}),
              "falseBina boşaltıldı");
    EXPECT_EQ(screen->findChild<QPushButton*>("toggleMaintenanceButton")->text(), "Bakıma Ekle");

    screen->toggleElevatorMaintenance();
    auto* back = openDialog<ElevatorMaintenanceToggleDialog>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->message().endsWith("asansörünü bakıma almak istediğinize emin misiniz?"));
    back->reason()->setText("Sözleşme yenilendi");
    back->confirm();
    // Waits on the screen's own elevator, so the detail must take over the new state itself; the
    // database is read only after that.
    ASSERT_TRUE(waitUntil([&] { return screen->elevator().includeInMaintenance; }));
    EXPECT_EQ(w.text("SELECT include_in_maintenance::text FROM public.elevators WHERE id = $1", {id.toUtf8()}), "true");
}

// The only active elevator: the building dialog; afterwards nothing on the
// detail acts on the deactivated elevator.
TEST(ElevatorDetail, TheLastActiveElevatorDeactivatesItsBuilding)
{
    DetailWorld w;
    w.signIn("manager");
    const QString id = w.elevatorWithNeighbours(true);
    ASSERT_FALSE(id.isEmpty());
    const Elevator e = w.elevator(id);
    auto screen = w.desktop(e);
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    screen->toggleElevatorMaintenance();
    auto* dialog = openDialog<BuildingDeactivationFromElevatorDialog>();
    ASSERT_TRUE(dialog);
    // This dialog takes a whole building out of service, so it must not count as dismissible. The
    // confirmation without a reason below must likewise leave it open, with an error.
    EXPECT_FALSE(dialog->isDismissible());
    EXPECT_EQ(dialog->impactTexts().size(), 3);
    dialog->confirm();
    EXPECT_EQ(dialog->errorBelow(), "Lütfen bir deaktivasyon nedeni belirtin");
    dialog->reason()->setText("Sözleşme feshedildi");
    shot(dialog, "elevator_detail_building_deactivation.png");
    dialog->confirm();
    // The button going disabled is the sign that the write has ended and the detail has taken it
    // over. Reading the database earlier could still find the old rows.
    ASSERT_TRUE(waitUntil([&] { return !screen->findChild<QPushButton*>("toggleMaintenanceButton")->isEnabled(); }));
    // Two rows change together: the building becomes inactive and its elevator leaves the
    // maintenance. Checking only one of them would miss a half-finished deactivation.
    EXPECT_EQ(w.text("SELECT is_active::text FROM public.buildings WHERE id = $1::uuid", {e.buildingId.toUtf8()}), "false");
    EXPECT_EQ(w.text("SELECT include_in_maintenance::text FROM public.elevators WHERE id = $1", {id.toUtf8()}), "false");
    EXPECT_FALSE(screen->findChild<QPushButton*>("editElevatorButton")->isEnabled());
    EXPECT_FALSE(screen->findChild<QPushButton*>("editMonthsButton")->isEnabled());
}

// The months dialog writes only the months, the policy and the fee: a price
// changed meanwhile stays. It is the managers' alone.
TEST(ElevatorDetail, MonthsDialogWritesOnlyItsOwnValues)
{
    DetailWorld w;
    w.signIn("manager");
    const QString id = w.elevatorWithNeighbours(false);
    // Starts from "every month, no policy", so the dialog opens on a known state and its save
    // button has nothing to save until the test chooses something.
    w.b.server.sql("UPDATE public.elevators SET maintenance_months = NULL, off_season_fee_policy = NULL WHERE id = $1",
                   {id.toUtf8()});
    const Elevator stale = w.elevator(id);
    auto screen = w.desktop(stale);
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    // someone else changes the price after the detail was opened
    w.b.server.sql("UPDATE public.elevators SET monthly_maintenance_fee = 4321 WHERE id = $1", {id.toUtf8()});

    // The dialog keeps a fixed day of its own, apart from the detail screen's, and the world's
    // destructor does not clear it; the test takes it away again once the save has arrived.
    MaintenanceMonthsDialog::setToday([] { return QDate(2026, 6, 15); });
    screen->showMaintenanceMonthsDialog();
    auto* dialog = openDialog<MaintenanceMonthsDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    dialog->chooseMode(MaintenanceMode::specificMonths);
    // Choosing the mode alone is not enough: with specific months but no month picked there is
    // still nothing valid to save.
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    // July is picked before January, yet the summary must name January first, so the order of the
    // clicks must not reach the text or the stored list.
    dialog->toggleMonth(7);
    dialog->toggleMonth(1);
    EXPECT_EQ(dialog->summaryText(), "Bakım ayları: Ocak, Temmuz (2 ay)");
    dialog->choosePolicy("discount");
    ASSERT_TRUE(dialog->feeField());
    // A negative fee is refused only on saving, with a message over the dialog. The dialog stays
    // open and the next save sends the corrected value.
    dialog->feeField()->setText("-5");
    dialog->save();
    EXPECT_EQ(snackText(dialog), "İndirimli ücret negatif olamaz");
    dialog->feeField()->setText("250,00");
    EXPECT_EQ(dialog->subtitle(), stale.name); // in the brand band, under the title
    shot(dialog, "elevator_detail_months_dialog.png");
    dialog->save();
    // Months alone would not do as a condition: the detail loads again after the save, and the
    // checks below need that second load to be finished too.
    ASSERT_TRUE(waitUntil([&] { return screen->elevator().maintenanceMonths == QList<int>({1, 7}) && settled(*screen); }));
    MaintenanceMonthsDialog::setToday({});
    // The expected text is four values run together: the months {1,7}, the policy discount, the
    // fee 250 read from "250,00", and 4321, the price written meanwhile.
    EXPECT_EQ(w.text("SELECT maintenance_months::text || off_season_fee_policy || off_season_discounted_fee::int || "
                     "monthly_maintenance_fee::int FROM public.elevators WHERE id = $1",
                     {id.toUtf8()}),
              "{1,7}discount2504321");
    EXPECT_TRUE(screen->card("Bakım Ayları"));
}

// The role sees the page without the managers' controls. The three actions are then called
// directly, past the missing buttons, so the check inside each method is tested and not just the
// hiding of its button.
TEST(ElevatorDetail, BuildingManagersSeeTheDetailButChangeNothing)
{
    DetailWorld w;
    w.signIn("buildingManager");
    // Takes an elevator from a building this very account manages, matched by phone, since another
    // building manager's elevator would test a different case.
    const QString id = w.text("SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                              "JOIN public.profiles p ON p.id = b.manager_id WHERE p.role = 'buildingManager' "
                              "AND p.phone = $1 ORDER BY e.id LIMIT 1",
                              {w.account("buildingManager").phone.toUtf8()});
    ASSERT_FALSE(id.isEmpty());
    auto screen = w.page(w.elevator(id));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    EXPECT_FALSE(screen->findChild<QWidget*>("mobileQrSection"));
    EXPECT_FALSE(screen->findChild<QPushButton*>("updatePriceButton"));
    EXPECT_FALSE(screen->photosSection()->addButton()->isVisible());
    // A null month list is a normal value here, meaning every month. The coalesce turns it into a
    // word, so before and after can be compared as text.
    const QString before = w.text("SELECT coalesce(maintenance_months::text, 'yok') FROM public.elevators WHERE id = $1",
                                  {id.toUtf8()});
    for (auto action : {&ElevatorDetailScreen::showMaintenanceMonthsDialog, &ElevatorDetailScreen::updateElevatorPrice,
                        &ElevatorDetailScreen::toggleElevatorMaintenance}) {
        (screen.get()->*action)();
        EXPECT_EQ(snackText(screen.get()), "Bu işlem için yetkiniz bulunmamaktadır");
        // That no dialog opens can be shown only by letting the wait run out, so it is kept to 300
        // ms per action. AppDialog as the type catches whichever dialog the action might open.
        EXPECT_FALSE(openDialog<AppDialog>(300));
    }
    EXPECT_EQ(w.text("SELECT coalesce(maintenance_months::text, 'yok') FROM public.elevators WHERE id = $1", {id.toUtf8()}),
              before);
    shot(screen.get(), "elevator_detail_small_screen_building_manager.png");
}

// Price: the input rule, the checks under the fields, the confirmation, and
// the detail's new fee.
TEST(ElevatorDetail, PriceDialogChecksConfirmsAndWrites)
{
    DetailWorld w;
    w.signIn("manager");
    const QString id = w.elevatorWithNeighbours(false);
    // Fixes the current price, on which the checks below rest: 1000 is refused as unchanged, and
    // 850 is a decrease of 150.
    w.b.server.sql("UPDATE public.elevators SET monthly_maintenance_fee = 1000 WHERE id = $1", {id.toUtf8()});
    auto screen = w.desktop(w.elevator(id));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));

    // What remains of a typed text: decimals after a comma are cut to two, while 850.999 stays
    // whole, as a dot can also group thousands. A leading dot leaves nothing, and a letter ends
    // the number, so "12a" keeps 12.
    const struct {
        const char* typed;
        const char* kept;
    } inputs[] = {{"abc", ""},          {"850,999", "850,99"}, {"850.99", "850.99"}, {"1.250,50", "1.250,50"},
                  {"850.999", "850.999"}, {".5", ""},            {"12a", "12"}};
    for (const auto& c : inputs)
        EXPECT_EQ(ElevatorPriceUpdateDialog::allowedPrice(c.typed), QString(c.kept)) << c.typed;

    screen->updateElevatorPrice();
    auto* dialog = openDialog<ElevatorPriceUpdateDialog>();
    ASSERT_TRUE(dialog);
    // Both fields are empty, and both errors must appear at once instead of one per attempt.
    dialog->submit();
    EXPECT_EQ(dialog->priceError(), "Lütfen yeni fiyat girin");
    EXPECT_EQ(dialog->reasonError(), "Lütfen değişiklik nedeni girin");
    QTest::keyClicks(dialog->priceField(), "1000");
    // Nine letters between spaces, thirteen characters in all. The refusal shows that the minimum
    // of ten is counted without the outer spaces.
    dialog->reasonField()->setPlainText("  dokuzharf  ");
    dialog->submit();
    EXPECT_EQ(dialog->priceError(), "Yeni fiyat mevcut fiyatla aynı olamaz");
    EXPECT_EQ(dialog->reasonError(), "Değişiklik nedeni en az 10 karakter olmalıdır");
    dialog->priceField()->clear();
    QTest::keyClicks(dialog->priceField(), "850,00"); // the decimal comma, as typed
    // 850 plus 20% is 1020. Had the comma been dropped while reading, the amount would be a
    // hundred times larger.
    EXPECT_EQ(dialog->vatText(), "KDV Dahil Fiyat (%20): 1020.00 TL");
    EXPECT_EQ(dialog->changeType(), "decrease");
    dialog->reasonField()->setPlainText("Müşteri talebi indirim");
    dialog->submit();
    ASSERT_TRUE(waitUntil([&] { return dialog->confirmation() != nullptr; }));
    auto* difference = dialog->confirmation()->findChild<QLabel*>("Fark:");
    ASSERT_TRUE(difference);
    // The difference is shown without a sign, 1000 - 850 = 150; the direction is told separately
    // by the change type.
    EXPECT_EQ(difference->text(), "150.00 TL");
    shot(dialog->confirmation(), "elevator_detail_price_confirmation.png");
    // cancelling the confirmation changes nothing
    dialog->confirmation()->reject();
    ASSERT_TRUE(waitUntil([&] { return dialog->confirmation() == nullptr; }));
    EXPECT_EQ(w.text("SELECT monthly_maintenance_fee::int FROM public.elevators WHERE id = $1", {id.toUtf8()}), "1000");
    // Submitted again without typing anything, so cancelling the confirmation must have left the
    // price and the reason in the fields.
    dialog->submit();
    ASSERT_TRUE(waitUntil([&] { return dialog->confirmation() != nullptr; }));
    answer(dialog->confirmation(), "Onayla");
    ASSERT_TRUE(waitUntil([&] { return screen->elevator().monthlyMaintenanceFee == 850 && settled(*screen); }));
    EXPECT_EQ(w.text("SELECT monthly_maintenance_fee::int FROM public.elevators WHERE id = $1", {id.toUtf8()}), "850");
    EXPECT_EQ(screen->rowValue("Sözleşme", "Aylık Ücret"), "850.00 TL");
}

// The edit form: read-only until the access test ends; only the changed data
// is written, so a price changed meanwhile stays.
TEST(ElevatorDetail, EditFormWritesOnlyTheChangedData)
{
    DetailWorld w;
    w.signIn("manager");
    const QString id = w.elevatorWithNeighbours(false);
    const Elevator stale = w.elevator(id);
    // The form is entered through the routes so that saving has a detail to lead to; the end of
    // the test waits for that route entry.
    w.routes.navigateToEditElevator(stale);
    auto form = std::make_unique<EditElevatorScreen>(stale, ScreenContext::desktopScreen(&w.routes, ManagerRoute::elevators,
                                                                                        &w.b.registry));
    form->resize(1300, 1000);
    form->show();
    // Checked before events run again, while the access test cannot have answered yet. After the
    // wait below this state could no longer be seen.
    EXPECT_FALSE(form->isEditable());
    EXPECT_FALSE(form->field("brand")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return form->accessChecked(); }));
    EXPECT_TRUE(form->field("brand")->isEnabled());
    BusyButton* save = test::shownChild<BusyButton>(form.get(), "saveElevatorButton");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->label(), "Henüz Değişiklik Yapılmadı");
    EXPECT_FALSE(save->isEnabled());
    // Written while the form is open, in two columns the user does not touch. A form that saved
    // its whole stale elevator would put the old price and inclusion back.
    w.b.server.sql("UPDATE public.elevators SET monthly_maintenance_fee = 2468, include_in_maintenance = false "
                   "WHERE id = $1",
                   {id.toUtf8()});

    // validation messages, table of cases
    const struct {
        const char* field;
        const char* typed;
        const char* message;
    } invalid[] = {{"capacity", "0", "Geçerli bir kapasite girin"},
                   {"capacity", "6,5", "Kapasite tam sayı olmalıdır (örn. 12 veya 1.250)"},
                   {"speed", "1,5,2", "Hız sayı olarak okunamadı (örn. 1,6 veya 1.6)"},
                   {"speed", "0", "Geçerli bir hız girin"},
                   {"brand", "  ", "Marka zorunludur"},
                   {"numberOfStops", "", "Durak sayısı zorunludur"}};
    for (const auto& c : invalid) {
        SCOPED_TRACE(c.field);
        TextInput* f = form->field(c.field);
        // The field gets its old text back after each case and the form must validate again, so an
        // error left by one case cannot hide or cause the next one's.
        const QString kept = f->text();
        f->lineEdit()->clear();
        // An empty text types nothing and leaves the field cleared, which is the case of a missing
        // required value.
        QTest::keyClicks(f->lineEdit(), c.typed);
        EXPECT_FALSE(form->validateFields());
        EXPECT_EQ(f->errorText(), QString::fromUtf8(c.message));
        f->setText(kept);
        EXPECT_TRUE(form->validateFields());
    }
    form->field("brand")->lineEdit()->clear();
    QTest::keyClicks(form->field("brand")->lineEdit(), "Otis");
    form->field("speed")->lineEdit()->clear();
    QTest::keyClicks(form->field("speed")->lineEdit(), "1,6"); // the decimal comma, as typed
    EXPECT_EQ(save->label(), "Değişiklikleri Kaydet");
    auto* gear = test::shownChild<ChoiceChips>(form.get(), "hasGear");
    ASSERT_TRUE(gear);
    gear->choose(2); // Bilinmiyor
    shot(form.get(), "elevator_edit_form_desktop.png");
    form->save();
    ASSERT_TRUE(waitUntil([&] { return w.routes.stack().currentEntry() && w.routes.stack().currentEntry()->screenType() == "detail"; }));
    // One value for four rules: the changed brand, the price and inclusion written meanwhile, and
    // "yok" because the unknown gear leaves no hasGear entry in the specifications.
    EXPECT_EQ(w.text("SELECT manufacturer || ' ' || monthly_maintenance_fee::int || ' ' || include_in_maintenance::text || "
                     "' ' || coalesce(technical_specifications ->> 'hasGear', 'yok') FROM public.elevators WHERE id = $1",
                     {id.toUtf8()}),
              "Otis 2468 false yok");
    // The cast to a number and back shows that the typed "1,6" was stored as a readable number; a
    // text with a comma would make the cast fail.
    EXPECT_EQ(w.text("SELECT (technical_specifications ->> 'speed')::float8::text FROM public.elevators WHERE id = $1",
                     {id.toUtf8()}),
              "1.6");
}

// Saved from the detail's form: the saved elevator's detail takes the place of
// the form and of the old detail, and shows the row as stored, also a value
// another writer changed while the form was open.
TEST(ElevatorDetail, ASaveLeavesListThenDetailShowingTheStoredRow)
{
    DetailWorld w;
    w.signIn("manager");
    const QString id = w.elevatorWithNeighbours(false);
    // A whole frame, where desktop() builds a lone screen: here the frame must swap its body as
    // the routes change, which is what this test follows.
    const std::unique_ptr<MasterDesktopLayout> shown = w.desktopFrame({1500, 1000});
    MasterDesktopLayout& frame = *shown;
    // Both helpers ask the frame anew each time, because its body is replaced on navigation and a
    // kept pointer would outlive its screen. They give null while a screen of another type is
    // shown.
    const auto detail = [&frame] { return qobject_cast<ElevatorDetailScreen*>(frame.body()); };
    const auto form = [&frame] { return qobject_cast<EditElevatorScreen*>(frame.body()); };

    w.routes.navigateTo(ManagerRoute::elevators);
    const int listIndex = w.routes.stack().currentIndex();
    w.routes.navigateToElevatorDetail(w.elevator(id));
    // Two rounds on one elevator: 675 is typed into the form, while 700 reaches the row by SQL as
    // the form changes only the brand. A detail built from the form's data would show 675 in the
    // second round.
    for (const int capacity : {675, 700}) {
        SCOPED_TRACE(capacity);
        ASSERT_TRUE(waitUntil([&] { return detail() && detail()->isSettled(); }, 20000));
        detail()->editElevator();
        ASSERT_TRUE(waitUntil([&] { return form() && form()->accessChecked(); }));
        EditElevatorScreen* edit = form();
        if (capacity == 675) {
            edit->field("capacity")->lineEdit()->clear();
            QTest::keyClicks(edit->field("capacity")->lineEdit(), "675");
        } else {
            // the form changes the brand only; meanwhile the capacity is written elsewhere
            edit->field("brand")->lineEdit()->clear();
            QTest::keyClicks(edit->field("brand")->lineEdit(), "Kone");
            w.b.server.sql("UPDATE public.elevators SET capacity_kg = 700 WHERE id = $1", {id.toUtf8()});
        }
        edit->save();
        ASSERT_TRUE(waitUntil([&] { return detail() != nullptr; }, 20000));
        EXPECT_EQ(detail()->elevator().capacity, capacity);
        EXPECT_EQ(w.text("SELECT capacity_kg FROM public.elevators WHERE id = $1", {id.toUtf8()}), QString::number(capacity));
        // The list sits at listIndex and the detail directly above it, so two entries end the
        // stack. A form or an old detail left behind would make it longer with every round.
        EXPECT_EQ(w.routes.stack().currentIndex(), listIndex + 1);
        EXPECT_EQ(w.routes.stack().entries().size(), listIndex + 2);
    }
    ASSERT_TRUE(waitUntil([&] { return detail() && detail()->isSettled(); }, 20000));
    // One step back must land on the list; an entry left over from the two saves would show up
    // here as a form or a detail.
    emit frame.header()->backClicked();
    ASSERT_TRUE(waitUntil([&] { return !detail() && !form(); }));
    EXPECT_EQ(w.routes.stack().currentIndex(), listIndex);
    EXPECT_EQ(w.routes.stack().currentEntry()->screenType(), ScreenTypes::list);
}

// A technician edits only inside his QR session for this elevator, and never
// the warranty; without it the form closes.
TEST(ElevatorDetail, TechniciansEditOnlyInsideTheirQrSession)
{
    DetailWorld w;
    const DemoAccount& tech = w.signIn("technician");
    const QString id = w.elevatorWithNeighbours(false);
    const Elevator e = w.elevator(id);
    {
        PageNavigator pages;
        pages.resize(430, 900);
        static_cast<QWidget&>(pages).show();
        // A page below the form gives it something to close onto: the count falls from 2 to 1 when
        // the form leaves by itself, and the navigator remains to show the reason.
        pages.push(new QLabel("Asansör İşlemleri"));
        auto* form = new EditElevatorScreen(e, ScreenContext::page(&w.b.registry));
        pages.push(form);
        ASSERT_TRUE(waitUntil([&] { return pages.count() == 1; }));
        EXPECT_EQ(snackText(&pages), "Bu asansörü düzenlemek için QR kod okutmalısınız");
    }
    // The session is set up on both sides, in the program's provider and as a row in the database
    // for the same user and elevator, as a scan would leave it. The insert adds nothing if no
    // profile has that phone.
    w.qr().validateSession(id, std::nullopt, std::nullopt, QStringLiteral("Teknisyen"), std::nullopt);
    w.b.server.sql("INSERT INTO public.qr_sessions (user_id, elevator_id) SELECT id, $1 FROM public.profiles WHERE phone = $2",
                   {id.toUtf8(), tech.phone.toUtf8()});
    PageNavigator pages;
    pages.resize(430, 1100);
    static_cast<QWidget&>(pages).show();
    pages.push(new QLabel("Asansör İşlemleri"));
    auto* form = new EditElevatorScreen(e, ScreenContext::page(&w.b.registry));
    bool saved = false;
    // The callback receives the result with which the form closes; only a true result counts as
    // saved.
    pages.push(form, [&](const QVariant& result) { saved = result.toBool(); });
    ASSERT_TRUE(waitUntil([&] { return form->accessChecked(); }));
    EXPECT_TRUE(form->isTechnician());
    EXPECT_EQ(form->warrantyBadge(), "Sadece Okuma");
    QAbstractButton* warranty = test::shownChild<QAbstractButton>(form, "warrantySwitch");
    ASSERT_TRUE(warranty);
    EXPECT_FALSE(warranty->isEnabled());
    form->field("model")->lineEdit()->clear();
    QTest::keyClicks(form->field("model")->lineEdit(), "MonoSpace 500");
    shot(&pages, "elevator_edit_form_technician.png");
    form->save();
    ASSERT_TRUE(waitUntil([&] { return saved; }));
    EXPECT_EQ(w.text("SELECT model FROM public.elevators WHERE id = $1", {id.toUtf8()}), "MonoSpace 500");
}

namespace {
// The bytes are PNG whatever ending the name has, because the format is given explicitly. The
// photo test relies on this to send PNG bytes under a .JPG name.
QString writePng(const QTemporaryDir& dir, const QString& name, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(151, 0, 31));
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}
} // namespace

// Photos: an upload checked by the bytes, the count and the limit, an answer
// without the photo record still brings the photo into the grid, deletion.
TEST(ElevatorDetail, PhotoGalleryUploadsCountsAndDeletes)
{
    DetailWorld w;
    w.signIn("manager");
    const QString id = w.elevatorWithNeighbours(false);
    // Empties the gallery first, since the texts below count from 0 towards the limit of 5.
    w.b.server.sql("DELETE FROM public.elevator_photos WHERE elevator_id = $1", {id.toUtf8()});
    auto screen = w.desktop(w.elevator(id));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    ElevatorPhotosSection* photos = screen->photosSection();
    EXPECT_EQ(photos->countText(), "0 / 5 fotoğraf");
    ASSERT_TRUE(photos->findChild<QLabel*>("noPhotos"));

    QTemporaryDir dir;
    // PNG bytes under a .JPG name: sent as image/jpeg, stored as what the bytes are
    const QString file = writePng(dir, "Kabin.JPG", 64);
    EXPECT_TRUE(ElevatorPhotoUploadDialog::uploadName(file).endsWith(".jpg"));
    EXPECT_EQ(ElevatorPhotoUploadDialog::contentTypeOf("x.png"), "image/png");
    // An ending other than png is sent as JPEG here, even heic. The declared type is only a label,
    // as the stored name further down shows.
    EXPECT_EQ(ElevatorPhotoUploadDialog::contentTypeOf("x.heic"), "image/jpeg");
    photos->showUploadDialog();
    auto* upload = openDialog<ElevatorPhotoUploadDialog>();
    ASSERT_TRUE(upload);
    EXPECT_FALSE(upload->uploadButton()->isEnabled());
    {
        // the gallery's file that is no photo is turned away with the reason, and nothing is chosen
        test::OneFilePicker picker;
        // A PDF under a .jpg name: the ending alone would let it pass, so the refusal must come
        // from looking at the content. The picker answers with this path in place of a person
        // choosing a file.
        picker.path = test::writeBrokenPhoto(dir.filePath("sozlesme.jpg"), test::BrokenPhoto::pdfNamedJpeg);
        QWidget* gallery = nullptr;
        // The picker tiles share one object name, so the right one is recognised by its label.
        for (QWidget* tile : upload->findChildren<QWidget*>("pickerTile"))
            if (tile->property("label").toString() == "Galeri")
                gallery = tile;
        ASSERT_TRUE(gallery);
        QTest::mouseClick(gallery, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !upload->errorText().isEmpty(); }));
        EXPECT_EQ(upload->errorText(), "Seçilen dosya bir fotoğraf değil.");
        EXPECT_FALSE(upload->uploadButton()->isEnabled());
    }
    upload->choose(file);
    upload->descriptionField()->setPlainText("Kabin içi");
    shot(upload, "elevator_photo_upload_dialog.png");
    upload->upload();
    // The list may not exist yet, may still be the old one, or may be in the middle of loading;
    // all three conditions together mean that the new grid is there.
    ASSERT_TRUE(waitUntil([&] { return photos->photos() && photos->photos()->size() == 1 && !photos->isLoading(); }));
    EXPECT_EQ(w.text("SELECT description || ' ' || (photo_url LIKE '%.png')::text FROM public.elevator_photos "
                     "WHERE elevator_id = $1",
                     {id.toUtf8()}),
              "Kabin içi true");
    EXPECT_EQ(photos->countText(), "1 / 5 fotoğraf");

    // The viewer shows the stored photo and zooms it between half and four times.
    photos->showPhotoViewer(photos->photos()->first());
    auto* viewer = openDialog<ElevatorPhotoViewerDialog>();
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(waitUntil([&] { return viewer->zoomView() != nullptr; }));
    EXPECT_TRUE(viewer->hasBrandBand());
    EXPECT_FALSE(viewer->subtitle().isEmpty()); // the upload time under the title
    shot(viewer, "elevator_photo_viewer.png");
    // The factors multiply: 1 times 2 gives 2, then times 10 would give 20 and stops at 4, then
    // times 0.01 would give 0.04 and stops at 0.5.
    viewer->zoomView()->zoomBy(2);
    EXPECT_DOUBLE_EQ(viewer->zoomView()->zoom(), 2.0);
    viewer->zoomView()->zoomBy(10);
    EXPECT_DOUBLE_EQ(viewer->zoomView()->zoom(), 4.0);
    viewer->zoomView()->zoomBy(0.01);
    EXPECT_DOUBLE_EQ(viewer->zoomView()->zoom(), 0.5);
    viewer->done(-1);
    QCoreApplication::processEvents();

    // An answer without the photo record: the dialog closes and the grid is read again.
    const QJsonObject noRecord{{"success", true}};
    // Stands in for the upload action: it inserts the row itself and answers success without the
    // record. The client cannot add the photo from the answer, so two photos in the grid prove a
    // new read. It stays in force until restoreFunction.
    w.b.server.handleAction("photo-operations", "uploadElevatorPhoto", [&w, id](backend::FunctionCall&) {
        w.b.server.sql("INSERT INTO public.elevator_photos (elevator_id, photo_url) VALUES ($1, 'http://127.0.0.1:1/x.png')",
                       {id.toUtf8()});
        return QJsonObject{{"success", true}};
    });
    photos->showUploadDialog();
    auto* second = openDialog<ElevatorPhotoUploadDialog>();
    ASSERT_TRUE(second);
    second->choose(writePng(dir, "ikinci.png", 32));
    second->upload();
    ASSERT_TRUE(waitUntil([&] { return photos->photos() && photos->photos()->size() == 2 && !photos->isLoading(); }));
    w.b.server.restoreFunction("photo-operations");

    // Fill the gallery: five listed, no "Ekle"; the sixth is refused by the count.
    w.b.server.sql("INSERT INTO public.elevator_photos (elevator_id, photo_url) SELECT $1, 'http://127.0.0.1:1/y.png' "
                   "FROM generate_series(1, 3)",
                   {id.toUtf8()});
    photos->loadPhotos();
    ASSERT_TRUE(waitUntil([&] { return !photos->isLoading() && photos->photos()->size() == 5; }));
    EXPECT_EQ(photos->countText(), "5 / 5 fotoğraf");
    EXPECT_FALSE(photos->addButton()->isVisible());
    screen->scrollArea()->verticalScrollBar()->setValue(screen->scrollArea()->verticalScrollBar()->maximum());
    shot(screen.get(), "elevator_detail_desktop_photos.png");

    // Deleting one asks first, then the grid has four.
    const ElevatorPhoto first = photos->photos()->first();
    photos->deletePhoto(first);
    AppDialog* question = home_test::openDialog();
    ASSERT_TRUE(question);
    answer(question, "Sil");
    ASSERT_TRUE(waitUntil([&] { return !photos->isLoading() && photos->photos()->size() == 4; }));
    // Deletion only marks the row: it stays in the table with deleted_at set, while the grid
    // leaves it out and shows four.
    EXPECT_EQ(w.text("SELECT (deleted_at IS NOT NULL)::text FROM public.elevator_photos WHERE id = $1::uuid",
                     {first.id.toUtf8()}),
              "true");
}

// The photo is stored but every answer to it is lost, its send's and its
// check's: the dialog says it is checking, then that the result is not known
// yet (not to try again); pressing "Yükle" again finds the photo under the
// id the dialog made for the chosen file, and the gallery holds one.
TEST(ElevatorDetail, APhotoWhoseAnswersWereLostIsCheckedAndStoredOnce)
{
    DetailWorld w(true);
    w.signIn("manager");
    const QString id = w.elevatorWithNeighbours(false);
    w.b.server.sql("DELETE FROM public.elevator_photos WHERE elevator_id = $1", {id.toUtf8()});
    const QByteArray stored = "SELECT count(*) FROM public.elevator_photos WHERE elevator_id = '" + id.toUtf8() + "'";
    auto screen = w.desktop(w.elevator(id));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    ElevatorPhotosSection* photos = screen->photosSection();
    QTemporaryDir dir;
    photos->showUploadDialog();
    auto* upload = openDialog<ElevatorPhotoUploadDialog>();
    ASSERT_TRUE(upload);
    upload->choose(writePng(dir, "kabin.png", 48));

    // Holding begins only after the sign-in and the detail's loading, so just the answers of the
    // upload and of its check are kept back.
    w.b.held->holdAnswersTo("POST /functions/v1/photo-operations");
    QStringList shown;
    // The "checking" text stands only while the check runs and is gone at the end, so the dialog's
    // text is noted at each request that passes. With the dialog as context, the connection ends
    // when the dialog does.
    QObject::connect(w.b.held.get(), &test::HeldReplies::requestPassed, upload,
                     [&] { shown.append(upload->errorText()); });
    QTest::mouseClick(upload->uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(test::loseAnswersWhile(
        *w.b.held, [&] { return w.b.calls("photo-operations", "uploadElevatorPhoto"); },
        [&] { return upload->isUploading(); }));
    EXPECT_TRUE(shown.contains(CreateCheck::checking)) << shown.join(" | ").toStdString();
    EXPECT_TRUE(CreateCheck::isUnknownText(upload->errorText())) << upload->errorText().toStdString();
    EXPECT_FALSE(upload->errorText().contains("tekrar deneyin")) << upload->errorText().toStdString();
    EXPECT_EQ(w.text(stored), "1") << "the lost photo was stored";

    // The file has not been chosen again, so the dialog still uses the same id and the backend can
    // recognise the photo. A new id at each press would store a second row.
    QTest::mouseClick(upload->uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return photos->photos() && photos->photos()->size() == 1 && !photos->isLoading(); }));
    EXPECT_EQ(w.text(stored), "1") << "pressing again stored a second photo";
}

// The small-screen page of a manager: the QR section, the cards in their order.
TEST(ElevatorDetail, SmallScreenPageShowsTheFieldCards)
{
    DetailWorld w;
    w.signIn("manager");
    auto screen = w.page(w.elevator(w.elevatorWithNeighbours(false)));
    ASSERT_TRUE(waitUntil([&] { return settled(*screen); }));
    EXPECT_TRUE(screen->findChild<QWidget*>("mobileQrSection"));
    for (const char* title : {"Temel Bilgiler", "Teknik Özellikler", "Konum Bilgileri", "Bakım Bilgileri", "Sözleşme Bilgileri"})
        EXPECT_TRUE(screen->card(title)) << title;
    // The desktop form gathers these rows under one card; the small-screen page spreads them over
    // the cards above and must not show both.
    EXPECT_FALSE(screen->card("Asansör Bilgileri"));
    shot(screen.get(), "elevator_detail_small_screen_manager.png");
}
