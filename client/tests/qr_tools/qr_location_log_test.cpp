// The managers' log of scan locations on the demo firm through the real
// backend: the checks recorded for the firm's technicians, the filters the
// requests carry, the figures and cards the screen draws, its failures, and
// the reading of the event rows.
#include "home/home_world.h"

#include "components/app_dialog.h"
#include "components/card_grid.h"
#include "components/date_picker_dialog.h"
#include "layouts/snack_bar.h"
#include "layouts/screen_builders.h"
#include "support/list_gestures.h"
#include "support/range_days.h"
#include "screens/qr/qr_location_intelligence_screen.h"
#include "screens/qr/qr_location_log_rules.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QToolButton>

using namespace home_test;

namespace {

// Starts a manager's session and replaces the log with four scans that the tests count on. The
// first technician has one valid at 40 m and one invalid at 350 m, the second one valid at 90 m
// and one invalid at 2400 m. Under the default limit of 1 km that makes three scans, two of them
// valid.
struct LogWorld : HomeWorld {
    QString techA, techB, nameA, nameB;
    QString elevator;

    LogWorld()
    {
        signIn("manager");
        // Two technicians are needed, so that a filter by one of them has something to leave out.
        const backend::PgResult techs =
            b.server.sql("SELECT id::text, name FROM public.profiles WHERE role = 'technician' ORDER BY name LIMIT 2");
        techA = techs.text(0, 0);
        nameA = techs.text(0, 1);
        techB = techs.text(1, 0);
        // Trimmed here because the chip's text is built from it; nameA is trimmed where it is
        // compared.
        nameB = techs.text(1, 1).trimmed();
        elevator = b.server.sql("SELECT id FROM public.elevators ORDER BY id LIMIT 1").text(0, 0);
        // The tests expect exact counts, so scans already in the demo data have to go first.
        b.server.sql("DELETE FROM public.qr_location_events");
        event(techA, 40, true, "2025-03-01 10:00:00+00");
        event(techA, 350, false, "2025-03-04 09:00:00+00");
        event(techB, 90, true, "2025-03-05 08:30:00+00");
        event(techB, 2400, false, "2025-03-06 08:30:00+00");
    }
    // The elevator and its building come from the same row, so the two always match; an elevator
    // id that isn't found inserts nothing. Distance and validity are stored as given and not
    // worked out from the coordinates, so a test can combine them freely. The time needs an offset
    // in its text, or the database would read it in its own zone.
    void event(const QString& user, int distance, bool valid, const char* at)
    {
        b.server.sql("INSERT INTO public.qr_location_events (user_id, elevator_id, building_id, device_latitude, "
                     "device_longitude, building_latitude, building_longitude, distance_meters, max_distance_meters, "
                     "is_valid, created_at) SELECT $1::uuid, e.id, e.building_id, 40.1, 26.4, 40.1004, 26.4, "
                     "$2::integer, 200, $3::boolean, $4::timestamptz FROM public.elevators e WHERE e.id = $5",
                     {user.toUtf8(), QByteArray::number(distance), valid ? "true" : "false", QByteArray(at),
                      elevator.toUtf8()});
    }
    // Gives back a screen that may still be loading; callers wait for qlSettled() or for a
    // message. The desktop form gets the routes and the log's own route, the small form a plain
    // page, and the sizes fit the two layouts.
    std::unique_ptr<QRLocationIntelligenceScreen> open(bool desktop)
    {
        auto screen = std::make_unique<QRLocationIntelligenceScreen>(
            desktop ? ScreenContext::desktopScreen(&routes, ManagerRoute::qrLocationIntelligence, &b.registry)
                    : ScreenContext::page(&b.registry));
        screen->resize(desktop ? 1300 : 420, desktop ? 1000 : 860);
        screen->show();
        return screen;
    }
    // The data of the newest request for events, or an empty object if none was sent, so a
    // comparison fails instead of reading past the list.
    QJsonObject lastRequest()
    {
        const QList<QJsonObject> calls = b.server.functionCalls("manager-operations", "getQRLocationEvents");
        return calls.isEmpty() ? QJsonObject() : calls.last().value("data").toObject();
    }
    // Tests keep this count before an action and compare it afterwards, either to prove that
    // nothing was sent or to wait until a new request is really on its way.
    int requests() { return int(b.server.functionCalls("manager-operations", "getQRLocationEvents").size()); }
};

// Technicians in the list show that a load has brought something, which the loading flag alone
// can't tell. It never becomes true for a user who is refused, since his list stays empty.
bool qlSettled(const QRLocationIntelligenceScreen& s) { return !s.isLoading() && !s.technicians().isEmpty(); }

// A label that isn't found gives an empty text, so the test fails on the comparison and doesn't
// crash.
QString qlLabel(QWidget* w, const QString& name)
{
    auto* l = w->findChild<QLabel*>(name);
    return l ? l->text() : QString();
}

QString qlSnack(QWidget* w)
{
    SnackBar* bar = SnackBar::currentIn(w);
    return bar ? bar->message() : QString();
}

// Looks among the top-level windows until a visible dialog of that name appears. The visibility
// matters where a test opens the same dialog again, as the one closed before may still exist. Null
// after the wait, so callers assert on the result.
AppDialog* qlDialog(const QString& name)
{
    AppDialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AppDialog*>(t); d && d->isVisible() && d->objectName() == name)
                found = d;
        return found != nullptr;
    });
    return found;
}

void qlShot(QWidget* w, const QString& name)
{
    // A few short rounds give layouts and paints still waiting the time to finish, so the picture
    // shows the final state.
    for (int i = 0; i < 3; ++i) {
        uitest::settle();
        QTest::qWait(20);
    }
    w->grab().save(shotPath(name));
}

// Real keys in a focused field, so the field reports every step as an edit: "2,5" arrives as "2",
// "2," and "2,5".
void qlType(QLineEdit* field, const QString& text)
{
    field->clear();
    field->setFocus();
    QTest::keyClicks(field, text);
}

// A tap on a day row of the range dialog, and the calendar it opens.
DatePickerDialog* qlOpenPicker(QWidget* screen, AppDialog* dialog, const QString& row)
{
    // The row may not be there yet when the dialog has just appeared, so it is looked up again in
    // every round of the wait. The calendar is then searched for under the screen and not under
    // the range dialog. Either step gives null if its widget doesn't show in time.
    QWidget* tapped = nullptr;
    if (!waitUntil([&] {
            tapped = dialog->findChild<QWidget*>(QStringLiteral("qrDateRow_") + row);
            return tapped && tapped->isVisible();
        }))
        return nullptr;
    QTest::mouseClick(tapped, Qt::LeftButton);
    DatePickerDialog* picker = nullptr;
    waitUntil([&] {
        for (DatePickerDialog* p : screen->findChildren<DatePickerDialog*>())
            if (p->isVisible())
                picker = p;
        return picker != nullptr;
    });
    return picker;
}

// The calendar's day moved back by keys; Return takes it.
void qlTakeDaysBack(DatePickerDialog* picker, int daysBack)
{
    auto* view = picker->calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_TRUE(view);
    for (int i = 0; i < daysBack; ++i)
        QTest::keyClick(view, Qt::Key_Left);
}

// The count starts from the day the calendar opens on, which is the day already chosen, if there
// is one, and not always today. The wait for the picker to close keeps a following qlOpenPicker()
// from finding this one again.
void qlPickDaysBack(QWidget* screen, AppDialog* dialog, const QString& row, int daysBack)
{
    DatePickerDialog* picker = qlOpenPicker(screen, dialog, row);
    ASSERT_TRUE(picker);
    qlTakeDaysBack(picker, daysBack);
    QTest::keyClick(picker->calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !picker->isVisible(); }));
}

// The day as the dialog's row writes it, or an empty text if the row is missing.
QString qlShownDay(AppDialog* dialog, const QString& row)
{
    auto* r = dialog->findChild<QWidget*>(QStringLiteral("qrDateRow_") + row);
    return r ? qlLabel(r, QStringLiteral("qrDateValue")) : QString();
}

} // namespace

TEST(QrLocationLog, DesktopShowsTheFirmsChecksAndSendsEachFilter)
{
    LogWorld w;
    auto screen = w.open(true);
    ASSERT_TRUE(waitUntil([&] { return qlSettled(*screen); }));
    // The whole object is compared, so the request may not carry keys for dates or a technician
    // while those filters are unset. The limit of 1 km travels as 1000 metres.
    EXPECT_EQ(w.lastRequest(), QJsonObject({{"maxDistanceMeters", 1000}, {"offset", 0}, {"limit", 50}}));
    // within 1 km: three checks, two of them valid
    ASSERT_EQ(screen->events().size(), 3);
    EXPECT_EQ(qlLabel(screen.get(), "qrStatValue_Toplam"), "3");
    EXPECT_EQ(qlLabel(screen.get(), "qrStatValue_Geçerli"), "2");
    EXPECT_EQ(qlLabel(screen.get(), "qrStatValue_Geçersiz"), "1");
    // Two valid of three are 66.666 percent, shown with one decimal.
    EXPECT_EQ(qlLabel(screen.get(), "qrStatValue_Başarı Oranı"), "66.7%");
    EXPECT_EQ(qlLabel(screen.get(), "qrCountPill"), "3 Kayıt");
    EXPECT_EQ(qlLabel(screen.get(), "qrRangeLine"), "Tarih aralığı seçin");
    qlShot(screen.get(), "qr_location_log_desktop.png");

    // distance entries: only 0 < km <= 50, with a comma or a point, changes the threshold; nothing reloads by itself
    auto* distance = screen->findChild<QLineEdit*>("qrDistanceField");
    ASSERT_TRUE(distance);
    const int before = w.requests();
    // The rows run in order on one field, so a refused entry shows as the threshold of the row
    // before. "1,5" sets 1.5, then 0, -3 and 50.1 leave it there, 50 is still allowed, and 2.5 is
    // what the refresh below sends.
    const struct {
        const char* text;
        double threshold;
    } entries[] = {{"1,5", 1.5}, {"0", 1.5}, {"-3", 1.5}, {"50.1", 1.5}, {"50", 50.0}, {"2.5", 2.5}};
    for (const auto& e : entries) {
        // each entry as one edit (a paste), since every edit is judged
        distance->setText(QString::fromLatin1(e.text));
        // setText() doesn't emit textEdited, so the signal is sent by hand to make the text count
        // as the user's edit.
        emit distance->textEdited(distance->text());
        EXPECT_DOUBLE_EQ(screen->threshold(), e.threshold) << e.text;
    }
    EXPECT_EQ(w.requests(), before);
    EXPECT_EQ(qlLabel(screen.get(), "qrDistancePill"), "Mesafe: 2.5km");
    QTest::mouseClick(screen->findChild<QToolButton*>("qrRefresh"), Qt::LeftButton);
    // With 2.5 km the scan at 2400 metres comes in as the fourth.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->events().size() == 4; }));
    EXPECT_EQ(w.lastRequest().value("maxDistanceMeters"), QJsonValue(2500));

    // a technician's choice reloads with his id
    auto* technicians = screen->findChild<QComboBox*>("qrTechnicianBox");
    ASSERT_TRUE(technicians);
    EXPECT_EQ(technicians->itemText(0), "Tüm Teknisyenler");
    const int index = technicians->findData(w.techA);
    // Index 0 is the entry for all technicians and -1 would mean that he isn't listed, so a real
    // choice lies above 0.
    ASSERT_GT(index, 0);
    // The signal is sent directly, because setCurrentIndex() doesn't emit activated, which stands
    // for a choice made by the user.
    technicians->activated(index);
    // The 2.5 km limit still holds next to the new filter, and both scans of this technician, at
    // 40 and 350 metres, lie within it.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->events().size() == 2; }));
    EXPECT_EQ(w.lastRequest().value("selectedUserId"), QJsonValue(w.techA));
    for (const QRLocationEvent& e : screen->events())
        EXPECT_EQ(e.technicianName, w.nameA.trimmed());

    // the reset clears every filter and reloads
    screen->resetFilters();
    // Three again, because the reset also takes the distance back to 1 km and so drops the scan at
    // 2400 metres.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->events().size() == 3; }));
    EXPECT_EQ(w.lastRequest(), QJsonObject({{"maxDistanceMeters", 1000}, {"offset", 0}, {"limit", 50}}));
    EXPECT_EQ(distance->text(), "1.0");
    EXPECT_EQ(technicians->currentIndex(), 0);
}

// A busy firm's log: every scan of the period comes, a range at a time as
// the user scrolls to the end, under figures the backend counts over all of
// them; while the list holds fewer, it says how many of how many.
TEST(QrLocationLog, AFirmOfMoreThanAThousandScansComesWholeInRangesUnderThePeriodsFigures)
{
    LogWorld w;
    // 1,400 scans of the last day, every fourth one beyond the 1 km threshold
    w.b.server.sql("INSERT INTO public.qr_location_events (user_id, elevator_id, building_id, device_latitude, "
                   "device_longitude, distance_meters, max_distance_meters, is_valid, created_at) "
                   "SELECT CASE WHEN g % 2 = 0 THEN $1::uuid ELSE $2::uuid END, e.id, e.building_id, 40.1, 26.4, "
                   "CASE WHEN g % 4 = 0 THEN 1500 ELSE 30 END, 200, g % 3 <> 0, now() - g * interval '1 minute' "
                   "FROM public.elevators e, generate_series(1, 1400) g WHERE e.id = $3",
                   {w.techA.toUtf8(), w.techB.toUtf8(), w.elevator.toUtf8()});
    // The expected figures are counted in the database. Of the 1,400 new scans 350 lie at 1500
    // metres, which leaves 1050, and three of the world's four scans are within the limit too, so
    // the total is 1053.
    const backend::PgResult period = w.b.server.sql(
        "SELECT count(*), count(*) FILTER (WHERE is_valid) FROM public.qr_location_events WHERE distance_meters <= 1000");
    const int total = period.text(0, 0).toInt();
    const int valid = period.text(0, 1).toInt();
    ASSERT_GT(total, 1000);

    auto screen = w.open(true);
    ASSERT_TRUE(waitUntil([&] { return qlSettled(*screen); }));
    // The list starts with one range of 50, while the figures beside it already speak for the
    // whole period.
    EXPECT_EQ(screen->events().size(), 50);
    EXPECT_EQ(qlLabel(screen.get(), "qrStatValue_Toplam"), QString::number(total));
    EXPECT_EQ(qlLabel(screen.get(), "qrStatValue_Geçerli"), QString::number(valid));
    EXPECT_EQ(qlLabel(screen.get(), "qrStatValue_Geçersiz"), QString::number(total - valid));
    EXPECT_EQ(qlLabel(screen.get(), "qrStatValue_Başarı Oranı"),
              QString::number(valid * 100.0 / total, 'f', 1) + "%");
    EXPECT_EQ(qlLabel(screen.get(), "qrCountPill"), QString::number(total) + " Kayıt");
    EXPECT_EQ(qlLabel(screen.get(), "qrMoreLine"), QStringLiteral("50 / %1 kayıt yüklendi").arg(total));
    qlShot(screen.get(), "qr_location_log_desktop_busy.png");

    // a threshold typed but not yet applied leaves the ranges to come under the first one's filters
    qlType(screen->findChild<QLineEdit*>("qrDistanceField"), "2,5");
    ASSERT_DOUBLE_EQ(screen->threshold(), 2.5);

    // the wheel over the body, again and again, brings every range
    auto* body = screen->findChild<QScrollArea*>("qrLogScroll");
    ASSERT_TRUE(body);
    // With 1053 scans, 21 further ranges are needed and 24 turns allowed, so a list that stops
    // growing ends the loop and fails below instead of hanging the test.
    for (int turns = 0; screen->events().size() < total && turns < total / 50 + 3; ++turns) {
        const qsizetype before = screen->events().size();
        test::wheelDown(body);
        // Waiting for more events than before, and not only for the end of loading, makes sure the
        // turn of the wheel really brought a range.
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoadingMore() && screen->events().size() > before; }))
            << "after " << before;
    }
    ASSERT_EQ(screen->events().size(), total);
    // Ranges that overlap would bring some scan twice and ranges with a gap would miss one. As
    // many different ids as the total rules out both.
    QSet<QString> ids;
    for (qsizetype i = 0; i < screen->events().size(); ++i) {
        ids.insert(screen->events()[i].id);
        if (i > 0) {
            // Equal times are allowed next to each other; only a scan newer than the one above it
            // breaks the order.
            EXPECT_LE(screen->events()[i].createdAt, screen->events()[i - 1].createdAt) << "newest first";
        }
    }
    EXPECT_EQ(ids.size(), total);
    EXPECT_FALSE(screen->findChild<QWidget*>("qrMoreRow")->isVisible());
    // the list is as tall as its cards: no blank run under the last one
    CardGridView* list = screen->eventList();
    // The height of the first row stands for all of them. Up to 16 pixels may be left over, which
    // is room for margins but not for an empty stretch.
    const int rows = list->model()->rowCount() * list->sizeHintForRow(0);
    EXPECT_LE(list->viewport()->height() - rows, 16) << rows << " of " << list->viewport()->height();
    // Whole-number division gives the start of the last range: 1052 / 50 is 21, and 21 times 50 is
    // 1050, so the last request brings the remaining three.
    EXPECT_EQ(w.lastRequest().value("offset"), QJsonValue((total - 1) / 50 * 50)) << "the last range";
    // The field has said 2,5 since before the scrolling, yet the later ranges were asked with the
    // 1000 metres of the first. Mixing two limits would shift the offsets and spoil the list.
    EXPECT_EQ(w.lastRequest().value("maxDistanceMeters"), QJsonValue(1000));
    EXPECT_EQ(qlLabel(screen.get(), "qrStatValue_Toplam"), QString::number(total));

    // on the small screen the list's own bar, dragged to its foot, brings the next range
    auto small = w.open(false);
    // The second screen starts with filters of its own at their defaults, so the total worked out
    // above holds for it too.
    ASSERT_TRUE(waitUntil([&] { return qlSettled(*small); }));
    ASSERT_EQ(small->events().size(), 50);
    test::dragToFoot(small->eventList()->verticalScrollBar());
    ASSERT_TRUE(waitUntil([&] { return !small->isLoadingMore() && small->events().size() == 100; }));
    EXPECT_EQ(qlLabel(small.get(), "qrMoreLine"), QStringLiteral("100 / %1 kayıt yüklendi").arg(total));
    qlShot(small.get(), "qr_location_log_small_busy.png");
}

TEST(QrLocationLog, FailuresEmptyTheListAndSayWhy)
{
    LogWorld w;
    auto screen = w.open(true);
    ASSERT_TRUE(waitUntil([&] { return qlSettled(*screen); }));
    // An empty message means that only the common beginning of the text is checked. The "bad row"
    // lacks fields an event must have, such as the device's coordinates, so the reply arrives but
    // can't be read.
    const struct {
        const char* name;
        QJsonObject reply; // empty: the function fails with a 500
        QString message;
    } cases[] = {
        {"refused", {{"success", false}, {"error", "x"}},
         "QR validation verileri yüklenirken hata oluştu: Exception: Failed to load QR location events: x"},
        {"bad row", {{"events", QJsonArray{QJsonObject{{"id", "1"}, {"is_valid", true}}}}}, ""},
        {"server down", {}, ""},
    };
    for (const auto& c : cases) {
        if (c.reply.isEmpty())
            w.b.server.faults().failAction("manager-operations", "getQRLocationEvents", "kapalı", 500);
        else
            w.b.server.answerAction("manager-operations", "getQRLocationEvents", c.reply);
        // The reset serves as the reload. The list was filled by the first load, so finding it
        // empty shows that a failure clears what was there before.
        screen->resetFilters();
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        EXPECT_TRUE(screen->events().isEmpty()) << c.name;
        const QString snack = qlSnack(screen.get());
        EXPECT_TRUE(snack.startsWith("QR validation verileri yüklenirken hata oluştu: ")) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(snack, c.message) << c.name;
        }
        // The fault and the prepared answer are set in two different ways, so both are taken back
        // after every case, whichever it used.
        w.b.server.faults().clearAll();
        w.b.server.restoreFunction("manager-operations");
    }
    // With no events the rate is shown as zero; there is no total to divide by.
    EXPECT_EQ(qlLabel(screen.get(), "qrStatValue_Başarı Oranı"), "0.0%");
    qlShot(screen.get(), "qr_location_log_desktop_empty.png");

    // a technician is refused the log itself
    w.signIn("technician");
    auto refused = w.open(true);
    // qlSettled() can't be used here, because the list of technicians stays empty. The message is
    // the sign that the refusal has arrived.
    ASSERT_TRUE(waitUntil([&] { return !refused->isLoading() && !qlSnack(refused.get()).isEmpty(); }));
    EXPECT_TRUE(refused->events().isEmpty());
    EXPECT_TRUE(refused->technicians().isEmpty());
}

TEST(QrLocationLog, SmallScreenFiltersShowAsChipsAndTheDetailsDialog)
{
    LogWorld w;
    auto screen = w.open(false);
    ASSERT_TRUE(waitUntil([&] { return qlSettled(*screen); }));
    auto* badge = screen->findChild<QLabel*>("qrFilterBadge");
    ASSERT_TRUE(badge);
    // The badge exists from the start and is only hidden while no filter is set, so later checks
    // can keep the same pointer.
    EXPECT_FALSE(badge->isVisible());
    qlShot(screen.get(), "qr_location_log_small.png");

    // choosing a technician shows the chip and badge at once; the list waits for the next load
    const int loads = w.requests();
    auto* technicians = screen->findChild<QComboBox*>("qrTechnicianBox");
    technicians->activated(technicians->findData(w.techB));
    // On the desktop the same choice loads at once; here it must not send anything.
    EXPECT_EQ(w.requests(), loads);
    EXPECT_EQ(badge->text(), "1");
    EXPECT_EQ(qlLabel(screen->findChild<QWidget*>("qrChip_technician"), "qrChipText"), "Teknisyen: " + w.nameB);

    // the filter dialog works on copies until "Uygula"
    screen->showMobileFilterDialog();
    AppDialog* dialog = qlDialog("qrMobileFilterDialog");
    ASSERT_TRUE(dialog);
    qlType(dialog->findChild<QLineEdit*>("qrDialogDistance"), "3");
    // The text is in the dialog's field already, but the screen's threshold may change only with
    // the button, so closing the dialog another way has nothing to undo.
    EXPECT_DOUBLE_EQ(screen->threshold(), 1.0);
    dialog->action("Uygula")->click();
    // The count has to rise above its earlier value first. Otherwise the wait could end in the
    // moment before the load begins and the old list would be checked.
    ASSERT_TRUE(waitUntil([&] { return w.requests() > loads && !screen->isLoading(); }));
    EXPECT_EQ(w.lastRequest().value("maxDistanceMeters"), QJsonValue(3000));
    EXPECT_EQ(w.lastRequest().value("selectedUserId"), QJsonValue(w.techB));
    // Both filters act together: the second technician's scans at 90 and 2400 metres both lie
    // within 3 km.
    EXPECT_EQ(screen->events().size(), 2);
    // One for the technician and one for the distance, which is no longer the default.
    EXPECT_EQ(badge->text(), "2");
    EXPECT_EQ(qlLabel(screen->findChild<QWidget*>("qrChip_distance"), "qrChipText"), "Mesafe: 3.0km");
    qlShot(screen.get(), "qr_location_log_small_filtered.png");

    // an invalid event's details offer "Raporla"
    const auto invalid = std::find_if(screen->events().begin(), screen->events().end(),
                                      [](const QRLocationEvent& e) { return !e.isValid; });
    ASSERT_NE(invalid, screen->events().end());
    screen->showEventDetails(*invalid);
    AppDialog* details = qlDialog("qrEventDetails");
    ASSERT_TRUE(details);
    EXPECT_EQ(qlLabel(details, "qrDetail_Mesafe"), "2400m");
    EXPECT_EQ(qlLabel(details, "qrDetail_Kullanıcı Koordinatı"), "40.100000, 26.400000");
    EXPECT_TRUE(details->action("Raporla"));
    qlShot(details, "qr_location_log_details.png");
    details->action("Raporla")->click();
    EXPECT_EQ(qlSnack(screen.get()), "Geçersiz aktivite raporlandı");

    // a chip's cross clears its filter and reloads
    QTest::mouseClick(screen->findChild<QWidget*>("qrChip_distance")->findChild<QToolButton*>("qrChipClear"),
                      Qt::LeftButton);
    // Clearing the distance sends the default of 1000 metres again. The technician's filter stays,
    // so the badge goes from 2 to 1.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && w.lastRequest().value("maxDistanceMeters") == 1000; }));
    EXPECT_EQ(badge->text(), "1");

    // the desktop's distance field, unseen here, is the screen's and goes with it
    QPointer<QLineEdit> distance = screen->findChild<QLineEdit*>("qrDistanceField");
    ASSERT_TRUE(distance);
    EXPECT_FALSE(distance->isVisible());
    screen.reset();
    EXPECT_TRUE(distance.isNull());
}

TEST(QrLocationLog, TheRulesOfTheLog)
{
    // The closing brace is added after the extra part, so that part must begin with a comma. The
    // base row mixes a latitude as text, a longitude as a number and a numeric id, and is expected
    // to be read in all three forms.
    const auto row = [](const char* extra) {
        QByteArray json = R"({"id": 7, "device_latitude": "40.1", "device_longitude": 26.4, "is_valid": true,
            "created_at": "2025-03-05T10:00:00Z", "elevator_id": "e", "building_id": "b", "user_id": "u")";
        json += extra;
        json += "}";
        return QJsonDocument::fromJson(json).object();
    };
    // The distance must be a whole number and an embedded record must be an object, or the row is
    // refused. A confidence that isn't a number is let through, as it doesn't make the scan itself
    // unreadable.
    const struct {
        const char* name;
        const char* extra;
        bool ok;
    } rows[] = {
        {"plain", "", true},
        {"distance 12.5", R"(, "distance_meters": 12.5)", false},
        {"embedded text", R"(, "profiles": "Ali")", false},
        {"confidence not a number", R"(, "buildings": {"name": "B", "geocoding_confidence": "yüksek"})", true},
    };
    for (const auto& r : rows) {
        try {
            QRLocationEvent::fromJson(row(r.extra));
            EXPECT_TRUE(r.ok) << r.name;
        } catch (const AppException&) {
            EXPECT_FALSE(r.ok) << r.name;
        }
    }
    const QRLocationEvent plain = QRLocationEvent::fromJson(row(R"(, "elevators": {"serial_number": "7001"})"));
    EXPECT_EQ(plain.id, "7");
    EXPECT_EQ(plain.technicianName, "Bilinmeyen Teknisyen");
    EXPECT_EQ(plain.validationSource, "device_gps");
    EXPECT_EQ(QrLocationLogRules::eventTitle(plain), "Bilinmeyen Bina - 7001");
    // The firm's zone is three hours ahead of UTC on this day, so 10:00 is shown as 13:00.
    EXPECT_EQ(QrLocationLogRules::formatDateTime(plain.createdAt), "05.03.2025 13:00") << "in the firm's zone";
    // The device's position and the validity have no default: a scan without them is an error and
    // not a scan at zero or an invalid one.
    QJsonObject missing = row("");
    missing.remove("device_latitude");
    EXPECT_THROW(QRLocationEvent::fromJson(missing), AppException);
    missing = row("");
    missing.remove("is_valid");
    EXPECT_THROW(QRLocationEvent::fromJson(missing), AppException);

    // A confirmed building wins over any confidence, even 0.3. Without confirmation, 0.8 gives the
    // high label, 0.65 is shown as a percentage, and 0.49 or no value at all gives the low one.
    // Unconfirmed and unknown are treated alike.
    const struct {
        std::optional<bool> confirmed;
        std::optional<double> confidence;
        QString label;
    } statuses[] = {{true, 0.3, "Doğrulandı"},     {false, 0.8, "Yüksek Güven"}, {std::nullopt, 0.65, "%65"},
                    {false, 0.49, "Düşük"},        {std::nullopt, std::nullopt, "Düşük"}};
    for (const auto& s : statuses) {
        QRLocationEvent e;
        e.isConfirmed = s.confirmed;
        e.geocodingConfidence = s.confidence;
        EXPECT_EQ(QrLocationLogRules::buildingStatus(e).text, s.label);
    }

    using F = QrLocationLogFilters;
    // The days are turned into moments of the firm's zone: 1 March begins at 21:00 UTC on 28
    // February, and 5 March ends one millisecond before 21:00 UTC. The distance is rounded to
    // whole metres, so 0.0004 km, which is 0.4 metres, becomes 0.
    EXPECT_EQ((F{QDate(2025, 3, 1), QDate(2025, 3, 5), QString("u1"), 0.0004}.requestData()),
              QJsonObject({{"startDate", "2025-02-28T21:00:00.000Z"},
                           {"endDate", "2025-03-05T20:59:59.999Z"},
                           {"selectedUserId", "u1"},
                           {"maxDistanceMeters", 0}}));
    // 1.0625 km is exactly 1062.5 metres and has no binary rounding error, so this shows that a
    // half goes up.
    EXPECT_EQ((F{std::nullopt, std::nullopt, QString(""), 1.0625}.requestData().value("maxDistanceMeters")),
              QJsonValue(1063));
    // An empty id means no technician was chosen. The key is left out, since an empty value would
    // ask for a user without an id.
    EXPECT_FALSE((F{std::nullopt, std::nullopt, QString(""), 1}.requestData().contains("selectedUserId")));
    // A range with one end still open shows dots on the open side.
    EXPECT_EQ(QrLocationLogRules::rangeLine(QDate(2025, 3, 5), std::nullopt), "05.03.2025 - ...");
    EXPECT_EQ(QrLocationLogRules::rangeLine(std::nullopt, QDate(2025, 3, 5)), "... - 05.03.2025");
}

// The desktop's range at the days that break calendars, the clock set to
// each: each day's calendar opens on the firm's today (at 00:30 on the 1st
// the UTC day is still the month before) and goes to tomorrow at most, the
// day before is taken by the keys across the month's or the year's end, and
// the request covers those two firm days whole: of the scans ten minutes
// inside and outside their ends, the inside ones show.
TEST(QrLocationLog, TheRangeTakesTheFirmsDaysAtMonthAndYearEnds)
{
    LogWorld w;
    auto screen = w.open(true);
    ASSERT_TRUE(waitUntil([&] { return qlSettled(*screen); }));
    // One screen serves all the days, so every pass first has to clear the scans and the range of
    // the pass before.
    for (const test::RangeDay& d : test::rangeDays()) {
        SCOPED_TRACE(d.name);
        // Set before the reset and the dialog, because the calendars take their today from it. It
        // lives for one pass.
        const FirmTime::FixedNow clock(FirmTime::wallTime(d.day, d.time));
        const QDate yesterday = d.day.addDays(-1);
        w.b.server.sql("DELETE FROM public.qr_location_events");
        const struct {
            QDate day;
            QTime time;
            bool inside;
        } scans[] = {{yesterday.addDays(-1), QTime(23, 50), false},
                     {yesterday, QTime(0, 10), true},
                     {d.day, QTime(23, 50), true},
                     {d.day.addDays(1), QTime(0, 10), false}};
        QStringList expected;
        for (const auto& s : scans) {
            const QString at = FirmTime::wallTime(s.day, s.time).toString(Qt::ISODate);
            w.event(w.techA, 40, true, at.toUtf8().constData());
            // The scans are listed from old to new and the screen shows the newest first, so the
            // expected ones are put in front.
            if (s.inside)
                expected.prepend(at);
        }

        // Without the reset the calendars would open on the range of the previous pass and not on
        // today.
        screen->resetFilters();
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        QTest::mouseClick(screen->findChild<QWidget*>("qrRangeRow"), Qt::LeftButton);
        AppDialog* dialog = qlDialog("qrDateRangeDialog");
        ASSERT_TRUE(dialog);
        // Does the steps of qlPickDaysBack() one at a time, so the opening day, the latest day
        // allowed and the month shown can be checked before Return closes the calendar. An ASSERT
        // in here leaves just the lambda and not the test.
        const auto takeByKeys = [&](const QString& row, int daysBack) {
            DatePickerDialog* picker = qlOpenPicker(screen.get(), dialog, row);
            ASSERT_TRUE(picker);
            EXPECT_EQ(picker->calendar()->selectedDate(), d.day);
            EXPECT_EQ(picker->calendar()->maximumDate(), d.day.addDays(1));
            qlTakeDaysBack(picker, daysBack);
            // From the 1st, one day back must turn the page to the month before; with zero days
            // the month stays.
            EXPECT_EQ(picker->calendar()->monthShown(), d.day.addDays(-daysBack).month());
            QTest::keyClick(picker->calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")),
                            Qt::Key_Return);
            ASSERT_TRUE(waitUntil([&] { return !picker->isVisible(); }));
        };
        // The start goes one day back to yesterday and the end keeps today, which gives the two
        // days that the scans above were placed around.
        takeByKeys(QStringLiteral("Başlangıç Tarihi"), 1);
        takeByKeys(QStringLiteral("Bitiş Tarihi"), 0);
        // Counted after both calendars are closed, so the wait below ends with the request sent by
        // the button.
        const int asked = w.requests();
        answer(dialog, QStringLiteral("Uygula"));
        ASSERT_TRUE(waitUntil([&] { return w.requests() > asked && !screen->isLoading(); }));
        EXPECT_EQ(qlLabel(screen.get(), "qrRangeLine"),
                  yesterday.toString("dd.MM.yyyy") + " - " + d.day.toString("dd.MM.yyyy"));
        QStringList shown;
        // The times are brought back into the firm's zone and written in the same format as the
        // expected ones, so equal moments give equal texts.
        for (const QRLocationEvent& e : screen->events())
            shown.append(e.createdAt.toTimeZone(FirmTime::zone()).toString(Qt::ISODate));
        EXPECT_EQ(shown, expected);
    }
}

TEST(QrLocationLog, CancellingTheDateRangeLeavesTheFiltersAndTheListAsTheyWere)
{
    LogWorld w;
    // A fixed today turns the key counts into known dates: five days back from 10 March is 5
    // March.
    const QDate today(2025, 3, 10);
    const FirmTime::FixedNow clock(FirmTime::wallTime(today, QTime(12, 0)));
    auto screen = w.open(true);
    ASSERT_TRUE(waitUntil([&] { return qlSettled(*screen); }));
    const QString start = QStringLiteral("Başlangıç Tarihi");

    // a range applied: 05.03 to today
    QTest::mouseClick(screen->findChild<QWidget*>("qrRangeRow"), Qt::LeftButton);
    AppDialog* dialog = qlDialog("qrDateRangeDialog");
    ASSERT_TRUE(dialog);
    qlPickDaysBack(screen.get(), dialog, start, 5);
    qlPickDaysBack(screen.get(), dialog, QStringLiteral("Bitiş Tarihi"), 0);
    int asked = w.requests();
    answer(dialog, QStringLiteral("Uygula"));
    ASSERT_TRUE(waitUntil([&] { return w.requests() > asked && !screen->isLoading(); }));
    const QString appliedLine = qlLabel(screen.get(), "qrRangeLine");
    EXPECT_EQ(appliedLine, "05.03.2025 - 10.03.2025");
    // The start as it was really sent. Together with the range line and the number of events it is
    // the state that the cancelled dialog must leave untouched.
    const QString appliedStart = w.lastRequest().value("startDate").toString();
    ASSERT_FALSE(appliedStart.isEmpty());
    const qsizetype appliedEvents = screen->events().size();

    // a start picked (the dialog shows it), then "İptal"
    QTest::mouseClick(screen->findChild<QWidget*>("qrRangeRow"), Qt::LeftButton);
    dialog = qlDialog("qrDateRangeDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(qlShownDay(dialog, start), "05.03.2025");
    // The calendar now opens on the applied start, so four days back from 5 March gives 1 March.
    qlPickDaysBack(screen.get(), dialog, start, 4);
    // The dialog has to show the new day before it is cancelled, or there would be no change to
    // throw away.
    ASSERT_TRUE(waitUntil([&] { return qlShownDay(dialog, start) == "01.03.2025"; }));
    asked = w.requests();
    // A closed dialog may be deleted or only hidden. The guarded pointer lets the wait accept both
    // without touching a deleted object.
    QPointer<AppDialog> cancelled = dialog;
    answer(dialog, QStringLiteral("İptal"));
    ASSERT_TRUE(waitUntil([&] { return !cancelled || !cancelled->isVisible(); }));
    EXPECT_EQ(qlLabel(screen.get(), "qrRangeLine"), appliedLine);
    EXPECT_EQ(w.requests(), asked);

    // the next load asks for the applied range, and the dialog opens on it
    QTest::mouseClick(screen->findChild<QToolButton*>("qrRefresh"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return w.requests() > asked && !screen->isLoading(); }));
    // A cancelled start that had slipped into the filters would show at this load, not earlier.
    // From 1 March on there are three scans within 1 km, from 5 March on just one, so the count
    // would give it away as well.
    EXPECT_EQ(w.lastRequest().value("startDate").toString(), appliedStart);
    EXPECT_EQ(screen->events().size(), appliedEvents);
    EXPECT_EQ(qlLabel(screen.get(), "qrRangeLine"), appliedLine);
    QTest::mouseClick(screen->findChild<QWidget*>("qrRangeRow"), Qt::LeftButton);
    dialog = qlDialog("qrDateRangeDialog");
    ASSERT_TRUE(dialog);
    // The dialog takes its days from the applied filters each time it opens, so the 1 March picked
    // and cancelled is gone.
    EXPECT_EQ(qlShownDay(dialog, start), "05.03.2025");
    answer(dialog, QStringLiteral("İptal"));
}
