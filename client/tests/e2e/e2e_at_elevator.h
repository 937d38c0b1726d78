#pragma once

// The technician in the small-screen form at one of his elevators due this
// month, on the test's own backend.

#include "e2e/e2e_field_steps.h"
#include "e2e/e2e_steps.h"

#include "documents/qr_label_pdf.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace e2e {

inline FirmSql firmSql(E2eWorld& world)
{
    return [&world](const QByteArray& statement, const backend::PgParams& params) { return world.server.sql(statement, params); };
}

inline ElevatorAtHand elevatorToMaintain(E2eWorld& world, const DemoAccount& technician)
{
    return elevatorToMaintain(firmSql(world), technician.email);
}

// The elevator's label as the manager prints it: its QR code, as a picture
// the technician's scanner is handed.
inline QString labelPicture(E2eWorld& world, const QString& elevatorId)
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

// The technician at one of his elevators due this month, in the small-screen
// form: signed in, the elevator's label scanned from the drawer's scanner,
// its on-site page open.
struct AtTheElevator {
    E2eWorld world;
    DemoAccount technician;
    QString elevatorId;
    std::unique_ptr<ProgramRun> run;

    // false (with the test failed) when a step did not come; home: the
    // settings kept for a later start (empty: the run's own), which then
    // finds the technician remembered
    bool arrive(const QString& walk, const QString& home = {}, QStringList environment = {})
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
        environment.append(elevator.devicePosition);
        run = world.start(walk, {QStringLiteral("--small-screen")}, environment, home);
        if (!run)
            return false;
        // with settings kept for a later start, that start finds the technician remembered
        if (const QString error = signInSteps(*run, technician.phone, technician.password, !home.isEmpty()); !error.isEmpty())
            return fail(error);
        if (!run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("technicianHome"); }))
            return fail("no home");
        run->settle();
        if (const QString error = scannerOnTheLabel(*run, label); !error.isEmpty())
            return fail(error);
        run->key(QStringLiteral("Return"));
        // the on-site page's own button: the home under the scanner has a "Bakım" tile too
        if (!onSiteButton(QStringLiteral("maintenanceButton")))
            return fail("no on-site page for " + elevatorId);
        run->settle();
        run->shot(QStringLiteral("elevator_actions"));
        return true;
    }

    // a button of the elevator's on-site page, once enabled
    std::optional<Shown> onSiteButton(const QString& name) { return enabledNamed(*run, name); }

    bool fail(const QString& what)
    {
        ADD_FAILURE() << what.toStdString() << ": " << run->screen().texts().toStdString() << "\n" << run->log().toStdString();
        return false;
    }
};

} // namespace e2e
