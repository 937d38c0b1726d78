#pragma once

// A signed-in technician of the demo firm on the real local backend, one of
// his elevators at a located building, a device position the test moves, a
// page stack holding the issue resolution and a lifecycle source the test
// sends to the background.

#include "home/home_world.h"

#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "platform/core/app_lifecycle.h"
#include "platform/core/device_location.h"
#include "screens/issue_resolution/resolve_issue_screen.h"
#include "services/interfaces/i_issue_service.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QPlainTextEdit>

namespace resolve_test {

using namespace home_test;

struct ResolveWorld : HomeWorld {
    PageNavigator navigator;
    AppLifecycleSource lifecycle;
    FixedDeviceLocation device;
    DemoAccount technician;
    QString technicianId;
    QString elevatorId;
    double lat = 0;
    double lng = 0;

    ResolveWorld()
    {
        technician = signIn("technician");
        technicianId = text("SELECT id::text FROM public.profiles WHERE phone = $1", {technician.phone.toUtf8()});
        elevatorId = text("SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                          "WHERE b.latitude > 0.5 AND b.longitude > 0.5 ORDER BY e.id LIMIT 1");
        lat = text("SELECT b.latitude::text FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                   "WHERE e.id = $1", {elevatorId.toUtf8()}).toDouble();
        lng = text("SELECT b.longitude::text FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                   "WHERE e.id = $1", {elevatorId.toUtf8()}).toDouble();
        // at the elevator: the technician's scan opened his session there
        b.server.sql("INSERT INTO public.qr_sessions (user_id, elevator_id) VALUES ($1::uuid, $2)",
                     {technicianId.toUtf8(), elevatorId.toUtf8()});
        device.setPosition(lat + 0.0003, lng); // about 33 m from the building
        DeviceLocation::setShared(&device);
        navigator.resize(430, 1700);
        navigator.push(stubPage(QStringLiteral("ActiveIssuesScreen")));
        navigator.QWidget::show();
    }
    ~ResolveWorld()
    {
        while (navigator.depth() > 1)
            navigator.pop();
        uitest::settle();
        DeviceLocation::setShared(nullptr);
    }

    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }

    // An issue of the technician on the elevator; extra columns as SQL text.
    QString newIssue(const QByteArray& status, const QByteArray& extraColumns = {}, const QByteArray& extraValues = {})
    {
        return text("INSERT INTO public.issues (elevator_id, title, description, building_name, status, severity, "
                    "technician_id" + extraColumns + ") VALUES ($1, 'Kapı kapanmıyor', 'Kat kapısı kilitlenmiyor', "
                    "'Moda Sitesi', $2, 'high', $3::uuid" + extraValues + ") RETURNING id::text",
                    {elevatorId.toUtf8(), status, technicianId.toUtf8()});
    }
    void dropCoordinates()
    {
        b.server.sql("UPDATE public.buildings b SET latitude = NULL, longitude = NULL FROM public.elevators e "
                     "WHERE e.id = $1 AND b.id = e.building_id", {elevatorId.toUtf8()});
    }
    // The issue as the active-issue list hands it over.
    Issue issue(const QString& id) { return test::waitFor(b.registry.get<IIssueService>().getIssueById(id)); }

    ResolveIssueScreen* open(const QString& id, int autoSaveMs = 60000)
    {
        ResolveIssueDeps d = ResolveIssueDeps::fromRegistry(b.registry);
        d.lifecycle = &lifecycle;
        d.connectivity = nullptr;
        d.autoSaveMs = autoSaveMs;
        auto* screen = new ResolveIssueScreen(issue(id), d, ScreenContext::page(&b.registry));
        navigator.push(screen);
        EXPECT_TRUE(waitUntil([&] { return screen->isReady() && !screen->isLoading(); }));
        uitest::settle();
        return screen;
    }
    QJsonObject row(const QString& id)
    {
        return QJsonDocument::fromJson(
                   b.server.sql("SELECT to_jsonb(i)::text FROM public.issues i WHERE i.id = $1::uuid", {id.toUtf8()})
                       .value(0, 0))
            .object();
    }
    QString status(const QString& id) { return row(id).value("status").toString(); }
};

inline QString snackText(QWidget* context)
{
    SnackBar* bar = SnackBar::currentIn(context);
    return bar ? bar->message() : QString();
}

} // namespace resolve_test
