#include "e2e/e2e_steps.h"

#include "documents/qr_label_pdf.h"

#include <QJsonDocument>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QThread>
#include <QUrl>

namespace {

using namespace e2e;

struct ElevatorAtHand {
    QString id;
    QString devicePosition;  // QORIN_DEVICE_POSITION=...: the device at the building's door
};

// An elevator in service of the technician whose periodic maintenance falls
// in this month and has not been started or planned.
ElevatorAtHand elevatorToMaintain(E2eWorld& world, const DemoAccount& technician)
{
    const backend::PgResult row = world.server.sql(
        "SELECT e.id, b.latitude, b.longitude FROM public.elevators e "
        "JOIN public.buildings b ON b.id = e.building_id JOIN auth.users u ON u.id = e.technician_id "
        "WHERE u.email = lower($1) AND b.primary_technician_id = u.id AND e.is_active AND e.status = 'active' "
        "AND e.include_in_maintenance "
        "AND extract(month FROM now())::int = ANY(e.maintenance_months) "
        "AND NOT EXISTS (SELECT 1 FROM public.maintenances m WHERE m.elevator_id = e.id "
        "  AND m.maintenance_month = extract(month FROM now())::int "
        "  AND m.maintenance_year = extract(year FROM now())::int) "
        "ORDER BY e.id LIMIT 1",
        {technician.email.toUtf8()});
    if (row.rows() == 0)
        return {};
    return {row.text(0, 0), QStringLiteral("QORIN_DEVICE_POSITION=%1,%2,10").arg(row.text(0, 1), row.text(0, 2))};
}

// The elevator's label as the manager prints it: its QR code, as a picture
// the technician's scanner is handed.
QString labelPicture(E2eWorld& world, const QString& elevatorId)
{
    const DemoAccount& manager = world.account(QStringLiteral("manager"));
    const backend::testing::Session session =
        world.server.signIn({QString(), manager.email, manager.password, manager.role, manager.name});
    const QJsonObject body{{QStringLiteral("action"), QStringLiteral("generateQRCode")},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("elevatorId"), elevatorId}}}};
    const backend::testing::Response reply =
        world.server.request("POST", QStringLiteral("/functions/v1/elevator-operations"),
                             QJsonDocument(body).toJson(QJsonDocument::Compact), world.server.headersFor(session));
    const QString payload = reply.json().toObject().value(QStringLiteral("qrData")).toString();
    if (payload.isEmpty())
        return {};
    const QString path = world.folder.path() + QStringLiteral("/label.png");
    return QrLabelPdf::image(payload, 10).save(path) ? path : QString();
}

// A photo of the finished work, for the maintenance's media.
QString workPhoto(E2eWorld& world)
{
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(QColor(120, 130, 140));
    const QString path = world.folder.path() + QStringLiteral("/work.jpg");
    return photo.save(path, "JPG") ? path : QString();
}

// A button once its page has loaded: loading moves what is below it.
std::optional<Shown> buttonWithText(ProgramRun& run, const QString& text)
{
    auto match = [&](const Shown& w) { return w.text.trimmed() == text && w.enabled; };
    if (!run.waitForWidget(match))
        return std::nullopt;
    return run.settle().find(match);
}

// What the running maintenance shows: its clock ticks every second, so the
// page never settles; a short pause lets the last input land.
Screen runningPage(ProgramRun& run)
{
    QThread::msleep(700);
    return run.screen();
}

// Scrolls the running maintenance until a widget that matches shows.
std::optional<Shown> scrollTo(ProgramRun& run, const Shown& page, const std::function<bool(const Shown&)>& match)
{
    for (int step = 0; step < 40; ++step) {
        if (auto found = runningPage(run).find(match))
            return found;
        run.scroll(page, 5);
    }
    return std::nullopt;
}

// Ticks "Uygun" on every item of the checklist, scrolling down the page.
// One box a time: each mark rebuilds the page, and a second click on a
// marked box would ask to change it.
int markEverythingSuitable(ProgramRun& run, const Shown& page)
{
    int marked = 0;
    for (int pass = 0; pass < 120; ++pass) {
        const Screen now = runningPage(run);
        if (auto cancel = now.withText(QStringLiteral("İptal Et")))
            run.click(*cancel);  // a change question: the mark stays
        else if (auto box = now.find([](const Shown& w) {
                     return w.name == QLatin1String("runMark_suitable") && !w.checked && w.rect.height() >= 12;
                 })) {
            run.click(*box);
            ++marked;
        } else if (now.named(QStringLiteral("runAddMedia"))) {
            break;  // the media card comes after the checklist
        } else {
            run.scroll(page, 5);
        }
    }
    return marked;
}

// The technician's day at one elevator, in the small-screen form: he scans
// the label, runs the periodic maintenance to completion with a photo, and
// the maintenance stands completed in his name with its photo on the backend.
TEST(TechnicianDay, ScansTheLabelAndCompletesAMaintenanceWithAPhoto)
{
    E2eWorld world;
    // the first demo technician with such an elevator
    int index = 0;
    ElevatorAtHand elevator;
    for (; index < 3 && elevator.id.isEmpty(); ++index)
        elevator = elevatorToMaintain(world, world.account(QStringLiteral("technician"), index));
    const DemoAccount& technician = world.account(QStringLiteral("technician"), index - 1);
    const QString& elevatorId = elevator.id;
    ASSERT_FALSE(elevatorId.isEmpty()) << "no elevator left to maintain this month";
    const QString label = labelPicture(world, elevatorId);
    ASSERT_FALSE(label.isEmpty());
    const QString photo = workPhoto(world);
    ASSERT_FALSE(photo.isEmpty());

    auto run = world.start(QStringLiteral("technician_day"), {QStringLiteral("--small-screen")}, {elevator.devicePosition});
    ASSERT_TRUE(run);
    ASSERT_TRUE(signIn(*run, technician));
    ASSERT_TRUE(run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("technicianHome"); }));
    run->settle();

    // the scanner, from the drawer, handed the label's picture
    run->click(*run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("appBarDrawer"); }));
    auto drawer = run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("drawerEntries"); });
    ASSERT_TRUE(drawer);
    run->shot(QStringLiteral("drawer"));
    auto scanner = run->reveal(*drawer, [](const Shown& w) { return w.cls == QLatin1String("ClickableFrame") && w.name == QStringLiteral("QR Tarayıcı"); });
    ASSERT_TRUE(scanner) << run->screen().texts().toStdString();
    run->click(*scanner);
    auto pick = buttonWithText(*run, QStringLiteral("Görüntü Seç"));
    ASSERT_TRUE(pick) << run->screen().texts().toStdString();
    run->shot(QStringLiteral("scanner"));
    run->click(*pick);
    ASSERT_TRUE(chooseFile(*run, label)) << run->screen().texts().toStdString();

    // the elevator's on-site page, then its maintenance
    auto maintenance = buttonWithText(*run, QStringLiteral("Bakım"));
    ASSERT_TRUE(maintenance) << elevatorId.toStdString() << ": " << run->screen().texts().toStdString() << "\n"
                             << run->log().toStdString();
    run->settle();
    run->shot(QStringLiteral("elevator_actions"));
    run->click(*maintenance);
    auto start = buttonWithText(*run, QStringLiteral("Periyodik Bakım Başlat"));
    ASSERT_TRUE(start) << run->screen().texts().toStdString();
    run->shot(QStringLiteral("maintenance_actions"));
    run->click(*start);
    // a refusal shows only for a moment
    QThread::msleep(1500);
    const QString afterStart = run->screen().texts();
    auto firstBox = run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("runMark_suitable"); });
    ASSERT_TRUE(firstBox) << afterStart.toStdString();
    run->shot(QStringLiteral("maintenance_running"));
    EXPECT_GT(markEverythingSuitable(*run, *firstBox), 0);

    // a photo from the gallery
    auto addMedia = scrollTo(*run, *firstBox, [](const Shown& w) { return w.name == QLatin1String("runAddMedia"); });
    run->shot(QStringLiteral("checklist_marked"));
    ASSERT_TRUE(addMedia) << run->screen().texts().toStdString();
    run->click(*addMedia);
    auto gallery = run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("source_galleryPhoto"); });
    ASSERT_TRUE(gallery) << run->screen().texts().toStdString();
    run->click(*gallery);
    ASSERT_TRUE(chooseFile(*run, photo)) << run->screen().texts().toStdString();
    ASSERT_TRUE(run->waitForText(QStringLiteral("Medya (1/10)"))) << run->screen().texts().toStdString();
    run->shot(QStringLiteral("maintenance_photo"));

    // completion and its confirmation, once the photo's notice no longer covers the button
    ASSERT_TRUE(run->waitFor([](const Screen& s) { return !s.withText(QStringLiteral("Fotoğraf başarıyla eklendi")); }));
    auto complete = scrollTo(*run, *firstBox, [](const Shown& w) { return w.text.contains(QLatin1String("BAKIMI TAMAMLA")) && w.enabled; });
    ASSERT_TRUE(complete) << run->screen().texts().toStdString();
    run->click(*complete);
    QThread::msleep(1000);
    const QString afterComplete = run->screen().texts();
    auto confirm = buttonWithText(*run, QStringLiteral("Bakımı Tamamla"));
    ASSERT_TRUE(confirm) << afterComplete.toStdString();
    run->settle();
    run->shot(QStringLiteral("maintenance_confirmation"));
    run->click(*confirm);
    ASSERT_TRUE(run->waitFor([](const Screen& s) { return !s.named(QStringLiteral("runAddMedia")) && !s.withText(QStringLiteral("Bakımı Tamamla")); }))
        << run->screen().texts().toStdString();
    run->settle();
    run->shot(QStringLiteral("after_completion"));

    // the completion is written when the confirmation page has gone
    const QByteArray thisMonths =
        "FROM public.maintenances m LEFT JOIN auth.users u ON u.id = m.technician_id "
        "WHERE m.elevator_id = $1 AND m.maintenance_month = extract(month FROM now())::int "
        "AND m.maintenance_year = extract(year FROM now())::int";
    const backend::PgParams keys{elevatorId.toUtf8(), technician.email.toUtf8()};
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() &&
           world.server.sql("SELECT m.status " + thisMonths + " AND u.email = lower($2)", keys).scalar() != "completed")
        QThread::msleep(300);
    const backend::PgResult done =
        world.server.sql("SELECT m.status, coalesce(cardinality(m.photos), 0), u.email = lower($2) " + thisMonths, keys);
    ASSERT_EQ(done.rows(), 1);
    EXPECT_EQ(done.text(0, 0), QStringLiteral("completed"));
    EXPECT_EQ(done.text(0, 1), QStringLiteral("1")) << "the photo";
    EXPECT_EQ(done.text(0, 2), QStringLiteral("t"));
}

} // namespace
