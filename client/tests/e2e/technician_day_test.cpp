#include "e2e/e2e_steps.h"

#include "documents/qr_label_pdf.h"

#include <QJsonDocument>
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

// The program's open-file dialog: the file's path typed into its name field.
bool chooseFile(ProgramRun& run, const QString& path)
{
    auto name = run.waitForWidget([](const Shown& w) { return w.name == QLatin1String("fileNameEdit"); });
    if (!name || !run.typeInto(*name, path))
        return false;
    run.key(QStringLiteral("Return"));
    return run.waitFor([](const Screen& s) { return !s.named(QStringLiteral("fileNameEdit")); }).has_value();
}

// A button once its page has loaded: loading moves what is below it.
std::optional<Shown> buttonWithText(ProgramRun& run, const QString& text)
{
    auto match = [&](const Shown& w) { return w.text.trimmed() == text && w.enabled; };
    if (!run.waitForWidget(match))
        return std::nullopt;
    return run.settle().find(match);
}

// The technician's day at one elevator, in the small-screen form: he scans
// the label and starts the periodic maintenance, which then runs on the
// backend in his name.
TEST(TechnicianDay, ScansTheLabelAndStartsTheMaintenance)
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
    auto checklist = run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("runMark_suitable"); });
    ASSERT_TRUE(checklist) << afterStart.toStdString();
    run->shot(QStringLiteral("maintenance_running"));

    const backend::PgResult started = world.server.sql(
        "SELECT m.status, u.email = lower($2) "
        "FROM public.maintenances m LEFT JOIN auth.users u ON u.id = m.technician_id "
        "WHERE m.elevator_id = $1 AND m.maintenance_month = extract(month FROM now())::int "
        "AND m.maintenance_year = extract(year FROM now())::int",
        {elevatorId.toUtf8(), technician.email.toUtf8()});
    ASSERT_EQ(started.rows(), 1);
    EXPECT_EQ(started.text(0, 0), QStringLiteral("inProgress"));
    EXPECT_EQ(started.text(0, 1), QStringLiteral("t")) << "in the technician's name";
}

} // namespace
