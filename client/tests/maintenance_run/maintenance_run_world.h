/*
 * Writes visits straight into the database, opens the real page on them and reads the rows back,
 * so a test can compare what the page shows with what the backend holds. A test builds a RunWorld,
 * makes a visit with newMaintenance, changes its rows if needed, and hands the id to open, which
 * waits for loading to end. The free helpers then work on the opened page.
 */
#pragma once

// A signed-in technician of the demo firm on the real local backend, a page
// stack holding the running maintenance, and a lifecycle source the test
// moves to the background.

#include "home/home_world.h"

#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "platform/core/app_lifecycle.h"
#include "screens/maintenance_run/maintenance_completion_confirmation_screen.h"
#include "screens/maintenance_run/maintenance_start_screen.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QPlainTextEdit>

namespace run_test {

using namespace home_test;

// The HomeWorld base is built before these members and destroyed after them, so the backend
// outlives the navigator.
struct RunWorld : HomeWorld {
    PageNavigator navigator;
    AppLifecycleSource lifecycle;
    DemoAccount technician;

    // heldInFront: the program reaches the backend through b.held, whose answers the test can lose
    explicit RunWorld(int technicianIndex = 0, const backend::testing::TestBackend::Options& options = {},
                      bool heldInFront = false)
        : HomeWorld(heldInFront, {}, std::nullopt, options)
    {
        technician = signIn("technician", technicianIndex);
        navigator.resize(430, 1600);
        // A plain page lies at the bottom of the stack, so a depth of 1 tells a test that the
        // maintenance pages are gone.
        navigator.push(stubPage(QStringLiteral("home")));
        navigator.QWidget::show();
    }

    QString text(const QByteArray& sql, const backend::PgParams& params = {}) { return b.server.sql(sql, params).text(0, 0); }
    QString technicianId() { return text("SELECT id::text FROM public.profiles WHERE phone = $1", {technician.phone.toUtf8()}); }

    // An elevator of the firm and a fresh visit of it for the technician.
    QString newMaintenance(const QByteArray& status, const QByteArray& extraColumns = {}, const QByteArray& extraValues = {})
    {
        // The same first elevator is taken each time, so several visits made in one world share
        // it.
        const QString elevator = text("SELECT id FROM public.elevators ORDER BY id LIMIT 1");
        // The extra columns and values are joined into the statement, not bound: both start with a
        // comma and match in number, such as ", elapsed_time_seconds" with ", 3600".
        return text("INSERT INTO public.maintenances (elevator_id, date, status, technician_id, is_periodic" +
                        extraColumns + ") VALUES ($1, now(), $2, $3::uuid, false" + extraValues + ") RETURNING id::text",
                    {elevator.toUtf8(), status, technicianId().toUtf8()});
    }
    void dropCoordinates(const QString& maintenanceId)
    {
        b.server.sql("UPDATE public.buildings b SET latitude = NULL, longitude = NULL FROM public.elevators e, "
                     "public.maintenances m WHERE m.id = $1::uuid AND e.id = m.elevator_id AND b.id = e.building_id",
                     {maintenanceId.toUtf8()});
    }

    MaintenanceRunDeps deps()
    {
        MaintenanceRunDeps d = MaintenanceRunDeps::fromRegistry(b.registry);
        d.lifecycle = &lifecycle;
        d.connectivity = nullptr;
        // Captures this, so a page using these dependencies must not call it after the world is
        // gone.
        d.signedInUser = [this] { return auth->currentUser(); };
        return d;
    }
    // The default of a minute keeps auto-saves out of short tests; tests about saving pass 300 or
    // 400.
    MaintenanceStartScreen* open(const QString& id, bool editMode = false, int autoSaveMs = 60000)
    {
        MaintenanceRunDeps d = deps();
        d.autoSaveMs = autoSaveMs;
        auto* screen = new MaintenanceStartScreen(id, editMode, d, ScreenContext::page(&b.registry));
        navigator.push(screen);
        EXPECT_TRUE(waitUntil([&] { return screen->isLoaded() && !screen->isLoading(); }));
        uitest::settle();
        return screen;
    }
    // Keys are the column names, and SQL nulls arrive as JSON nulls.
    QJsonObject row(const QString& id)
    {
        return QJsonDocument::fromJson(
                   b.server.sql("SELECT to_jsonb(m)::text FROM public.maintenances m WHERE m.id = $1::uuid", {id.toUtf8()})
                       .value(0, 0))
            .object();
    }
};

// Empty when no bar is shown, so tests wait for a non-empty text and dismiss an older bar first.
inline QString snackText(QWidget* context)
{
    SnackBar* bar = SnackBar::currentIn(context);
    return bar ? bar->message() : QString();
}

// Ticks every unmarked item suitable through its box (no question for an unmarked item).
inline void markAllSuitable(MaintenanceStartScreen* screen)
{
    for (const QString& title : screen->runState().titles())
        if (!screen->runState().markOf(title)) {
            QCheckBox* box = screen->markBox(title, MaintenanceRunState::Mark::suitable);
            // A failed ASSERT leaves only this helper; the calling test goes on.
            ASSERT_TRUE(box) << title.toStdString();
            box->click();
            ASSERT_TRUE(waitUntil([&] { return screen->runState().markOf(title).has_value(); }));
        }
}

} // namespace run_test
