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
int suitableMarks(const Screen& screen)
{
    int marks = 0;
    for (const Shown& w : screen.all())
        marks += w.name == QLatin1String("runMark_suitable") && w.checked;
    return marks;
}

QByteArray looks(const Screen& screen)
{
    QByteArray out;
    for (const Shown& w : screen.all())
        out += (w.id + w.text + QString::number(w.rect.y())).toUtf8();
    return out;
}

// Scrolls the page and waits until the program has drawn the move (or
// shows the same page: the end was reached).
Screen scrolled(ProgramRun& run, const Shown& page, const Screen& before)
{
    run.scroll(page, 5);
    const QByteArray was = looks(before);
    if (auto moved = run.waitFor([&](const Screen& s) { return looks(s) != was; }, 2000))
        return *moved;
    return run.screen();
}

// Scrolls the running maintenance until a widget that matches shows.
std::optional<Shown> scrollTo(ProgramRun& run, const Shown& page, const std::function<bool(const Shown&)>& match)
{
    Screen now = run.settle();
    for (int step = 0; step < 40; ++step) {
        if (auto found = now.find(match))
            return found;
        now = scrolled(run, page, now);
    }
    return run.settle().find(match);
}

// Ticks "Uygun" on every item of the checklist, scrolling down the page.
// One box a time: each mark rebuilds the page, and a second click on a
// marked box would ask to change it; so each click waits for its mark (or
// the question) to show before the next look.
int markEverythingSuitable(ProgramRun& run, const Shown& page)
{
    int marked = 0;
    Screen now = run.settle();
    for (int pass = 0; pass < 120; ++pass) {
        if (auto cancel = now.withText(QStringLiteral("İptal Et"))) {
            run.click(*cancel);  // a change question: the mark stays
            now = run.waitFor([](const Screen& s) { return !s.withText(QStringLiteral("İptal Et")); }).value_or(run.screen());
        } else if (auto box = now.find([](const Shown& w) {
                       return w.name == QLatin1String("runMark_suitable") && !w.checked && w.rect.height() >= 12;
                   })) {
            const int before = suitableMarks(now);
            run.click(*box);
            ++marked;
            const QString clicked = box->id;
            now = run.waitFor([&](const Screen& s) {
                     // marked, asked about, or the page rebuilt (new boxes)
                     return suitableMarks(s) > before || s.withText(QStringLiteral("İptal Et")) ||
                            !s.find([&](const Shown& w) { return w.id == clicked && !w.checked; });
                 }, 10000).value_or(run.screen());
        } else if (now.named(QStringLiteral("runAddMedia"))) {
            break;  // the media card comes after the checklist
        } else {
            now = scrolled(run, page, now);
        }
    }
    return marked;
}

// The technician at one of his elevators due this month, in the small-screen
// form: signed in, the elevator's label scanned from the drawer's scanner,
// its on-site page open.
struct AtTheElevator {
    E2eWorld world;
    DemoAccount technician;
    QString elevatorId;
    std::unique_ptr<ProgramRun> run;

    // false (with the test failed) when a step did not come
    bool arrive(const QString& walk)
    {
        int index = 0;
        ElevatorAtHand elevator;
        for (; index < 3 && elevator.id.isEmpty(); ++index)
            elevator = elevatorToMaintain(world, world.account(QStringLiteral("technician"), index));
        technician = world.account(QStringLiteral("technician"), index - 1);
        elevatorId = elevator.id;
        EXPECT_FALSE(elevatorId.isEmpty()) << "no elevator left to maintain this month";
        const QString label = elevatorId.isEmpty() ? QString() : labelPicture(world, elevatorId);
        if (label.isEmpty())
            return false;
        run = world.start(walk, {QStringLiteral("--small-screen")}, {elevator.devicePosition});
        if (!run || !signIn(*run, technician))
            return false;
        if (!run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("technicianHome"); }))
            return fail("no home");
        run->settle();
        auto scanner = drawerEntry(*run, QStringLiteral("QR Tarayıcı"), QStringLiteral("drawer"));
        if (!scanner)
            return fail("no scanner in the drawer");
        run->click(*scanner);
        auto pick = buttonWithText(*run, QStringLiteral("Görüntü Seç"));
        if (!pick)
            return fail("no scanner");
        run->shot(QStringLiteral("scanner"));
        run->click(*pick);
        if (!chooseFile(*run, label))
            return fail("no file dialog");
        // the on-site page's own button: the home under the scanner has a "Bakım" tile too
        if (!onSiteButton(QStringLiteral("maintenanceButton")))
            return fail("no on-site page for " + elevatorId);
        run->settle();
        run->shot(QStringLiteral("elevator_actions"));
        return true;
    }

    // a button of the elevator's on-site page, once enabled
    std::optional<Shown> onSiteButton(const QString& name)
    {
        auto match = [&](const Shown& w) { return w.name == name && w.enabled; };
        if (!run->waitForWidget(match))
            return std::nullopt;
        return run->settle().find(match);
    }

    bool fail(const QString& what)
    {
        ADD_FAILURE() << what.toStdString() << ": " << run->screen().texts().toStdString() << "\n" << run->log().toStdString();
        return false;
    }
};

// The technician's day at one elevator, in the small-screen form: he scans
// the label, runs the periodic maintenance to completion with a photo, and
// the maintenance stands completed in his name with its photo on the backend.
TEST(TechnicianDay, ScansTheLabelAndCompletesAMaintenanceWithAPhoto)
{
    AtTheElevator at;
    ASSERT_TRUE(at.arrive(QStringLiteral("technician_day")));
    auto& run = at.run;
    const QString& elevatorId = at.elevatorId;
    const DemoAccount& technician = at.technician;
    E2eWorld& world = at.world;
    const QString photo = workPhoto(world);
    ASSERT_FALSE(photo.isEmpty());
    auto maintenance = at.onSiteButton(QStringLiteral("maintenanceButton"));
    ASSERT_TRUE(maintenance);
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

// At the elevator the technician reports a fault: it stands on the backend
// for that elevator, in his name, with what he wrote.
TEST(TechnicianDay, ScansTheLabelAndReportsAFault)
{
    AtTheElevator at;
    ASSERT_TRUE(at.arrive(QStringLiteral("technician_fault")));
    auto& run = at.run;
    run->click(*at.onSiteButton(QStringLiteral("issueButton")));
    auto report = buttonWithText(*run, QStringLiteral("Arıza Bildir"));
    ASSERT_TRUE(report) << run->screen().texts().toStdString();
    run->shot(QStringLiteral("issue_actions"));
    run->click(*report);
    ASSERT_TRUE(run->waitForText(QStringLiteral("Arıza Bildirimi Oluştur"))) << run->screen().texts().toStdString();
    const Screen form = run->settle();
    run->shot(QStringLiteral("issue_report"));

    // the category: the first of the list, by keyboard
    auto category = form.find([](const Shown& w) { return w.cls == QLatin1String("QComboBox"); });
    ASSERT_TRUE(category) << form.texts().toStdString();
    run->click(*category);
    run->key(QStringLiteral("Down"));
    run->key(QStringLiteral("Return"));
    // plain letters: the X tool's typing of letters outside the keyboard map
    // can drop one now and then
    const QString description = QStringLiteral("Kabin kapisi kapanirken takiliyor, sesli calisiyor.");
    auto text = form.find([](const Shown& w) { return w.cls == QLatin1String("QPlainTextEdit") || w.cls == QLatin1String("QTextEdit"); });
    ASSERT_TRUE(text) << form.texts().toStdString();
    ASSERT_TRUE(run->typeInto(*text, description));
    auto submit = run->settle().find([](const Shown& w) {
        return w.text.trimmed() == QStringLiteral("Arıza Bildir") && w.cls != QLatin1String("QLabel") && w.enabled;
    });
    ASSERT_TRUE(submit) << run->screen().texts().toStdString();
    run->shot(QStringLiteral("issue_filled"));
    run->click(*submit);
    const bool reported = run->waitForText(QStringLiteral("Arıza bildirimi başarıyla oluşturuldu")).has_value();
    run->shot(QStringLiteral("issue_reported"));
    ASSERT_TRUE(reported) << run->screen().texts().toStdString() << "\n" << run->log().toStdString();

    const backend::PgResult issue = at.world.server.sql(
        "SELECT i.description, coalesce(i.fault_category, '') <> '' AND i.title LIKE '%' || i.fault_category || '%', "
        "u.email = lower($2) AND i.detected_by = u.id::text "
        "FROM public.issues i LEFT JOIN auth.users u ON u.id = i.technician_id WHERE i.elevator_id = $1",
        {at.elevatorId.toUtf8(), at.technician.email.toUtf8()});
    ASSERT_EQ(issue.rows(), 1);
    EXPECT_EQ(issue.text(0, 0), description);
    EXPECT_EQ(issue.text(0, 1), QStringLiteral("t")) << "the category";
    EXPECT_EQ(issue.text(0, 2), QStringLiteral("t")) << "the reporter";
}

} // namespace
