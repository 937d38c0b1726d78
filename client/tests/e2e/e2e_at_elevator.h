#pragma once

// The technician in the small-screen form at one of his elevators due this
// month, and the steps of the running maintenance page.

#include "e2e/e2e_steps.h"

#include "documents/qr_label_pdf.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace e2e {

struct ElevatorAtHand {
    QString id;
    QString devicePosition;  // QORIN_DEVICE_POSITION=...: the device at the building's door
};

// An elevator in service of the technician whose periodic maintenance falls
// in this month and has not been started or planned.
inline ElevatorAtHand elevatorToMaintain(E2eWorld& world, const DemoAccount& technician)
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

// A button once its page has loaded: loading moves what is below it.
inline std::optional<Shown> buttonWithText(ProgramRun& run, const QString& text)
{
    auto match = [&](const Shown& w) { return w.text.trimmed() == text && w.enabled; };
    if (!run.waitForWidget(match))
        return std::nullopt;
    return run.settle().find(match);
}

// What the running maintenance shows: its clock ticks every second, so the
// page never settles; a short pause lets the last input land.
inline int suitableMarks(const Screen& screen)
{
    int marks = 0;
    for (const Shown& w : screen.all())
        marks += w.name == QLatin1String("runMark_suitable") && w.checked;
    return marks;
}

inline QByteArray looks(const Screen& screen)
{
    QByteArray out;
    for (const Shown& w : screen.all())
        out += (w.id + w.text + QString::number(w.rect.y())).toUtf8();
    return out;
}

// Scrolls the page and waits until the program has drawn the move (or
// shows the same page: the end was reached).
inline Screen scrolled(ProgramRun& run, const Shown& page, const Screen& before)
{
    run.scroll(page, 5);
    const QByteArray was = looks(before);
    if (auto moved = run.waitFor([&](const Screen& s) { return looks(s) != was; }, 2000))
        return *moved;
    return run.screen();
}

// Scrolls the running maintenance until a widget that matches shows.
inline std::optional<Shown> scrollTo(ProgramRun& run, const Shown& page, const std::function<bool(const Shown&)>& match)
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
inline int markEverythingSuitable(ProgramRun& run, const Shown& page)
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

} // namespace e2e
