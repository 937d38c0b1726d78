/*
 * Seeds a known status history, then opens the dashboard on it as a desktop screen or a pushed
 * page and waits until it has settled. The constructor swaps in its own shared save dialog, shared
 * folders and document root, and the destructor clears them while the members still exist, so keep
 * to one such world at a time. The other helpers read what the screen caused: procedure calls,
 * snack bars, pictures.
 */
#pragma once

// The demo firm with a history of status changes of its own, a manager
// signed in, and save dialogs that write into a temporary folder.

#include "home/home_world.h"

#include "layouts/snack_bar.h"
#include "documents/document_assets.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "screens/status_changes/status_changes_dashboard.h"
#include "utils/firm_time.h"

#include <QTemporaryDir>

namespace status_test {

using namespace home_test;

// Answers a save dialog at once, without a window. The proposed name is recorded before the cancel
// check, so a test can check it for a cancelled save too.
struct StatusSavePicker : SaveFileDialog {
    QString folder;
    bool cancel = false;
    QStringList proposed;
    QCoro::Task<std::optional<QString>> chooseSavePath(QString, QString name, QStringList) override
    {
        proposed.append(name);
        if (cancel)
            co_return std::nullopt;
        co_return folder + "/" + name;
    }
};

// A Turkish wall time of a month `monthsBack` before the current one.
inline QByteArray wallTime(int monthsBack, int day, const char* time)
{
    // Only the year and month of the shifted date are kept: on 31 March, one month back with day
    // 10 gives 10 February. Pass days up to 28, since an invalid date formats to an empty string
    // and leaves only the time.
    const QDate month = FirmTime::today().addMonths(-monthsBack);
    return QDate(month.year(), month.month(), day).toString("yyyy-MM-dd").toUtf8() + " " + time;
}

struct StatusWorld : HomeWorld {
    QTemporaryDir dir;
    StatusSavePicker save;
    // Takes its paths from dir, so it must stay declared after it.
    FixedWellKnownFolders folders{dir.filePath("documents"), dir.filePath("tmp"), dir.filePath("downloads")};

    StatusWorld()
    {
        DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
        save.folder = dir.path();
        SaveFileDialog::setShared(&save);
        WellKnownFolders::setShared(&folders);
        b.server.sql("DELETE FROM public.entity_status_history");
        // last month: two activations (a building with three elevators, one
        // elevator) and a deactivation; the month before: the first change
        change("building", "b0000000-0000-4000-8000-000000000001", "Moda Sitesi", true, wallTime(1, 10, "10:00"),
               "Yeni sözleşme");
        change("elevator", "E-000000105", "Levent Panorama", true, wallTime(1, 12, "11:30"));
        change("building", "b0000000-0000-4000-8000-000000000002", "Bağdat Apartmanı", false, wallTime(1, 15, "09:15"),
               "Sözleşme yenilenmedi");
        change("building", "b0000000-0000-4000-8000-000000000003", "Levent Plaza", true, wallTime(2, 5, "08:00"));
        signIn("manager");
    }
    ~StatusWorld()
    {
        WellKnownFolders::setShared(nullptr);
        SaveFileDialog::setShared(nullptr);
        DocumentAssets::setRoot(QString());
    }

    void change(const QByteArray& type, const QByteArray& id, const QByteArray& name, bool activation,
                const QByteArray& when, const QByteArray& notes = {})
    {
        // Writes the history row alone and takes the old state as the opposite of the new one.
        // Empty notes become NULL, and the time is read as Istanbul wall time, so 10:00 is stored
        // as 07:00 UTC.
        b.server.sql("INSERT INTO public.entity_status_history (entity_id, entity_type, entity_name, previous_is_active, "
                     "new_is_active, notes, changed_at) VALUES ($1, $2, $3, $4::boolean, $5::boolean, nullif($6, ''), "
                     "$7::timestamp AT TIME ZONE 'Europe/Istanbul')",
                     {id, type, name, activation ? "false" : "true", activation ? "true" : "false", notes, when});
    }

    // Pass navigate as false to keep a route set beforehand, or `on` to use another provider.
    // Navigation comes first, so the screen is built with its route in place.
    std::unique_ptr<StatusChangesDashboard> desktop(bool navigate = true, RouteProvider* on = nullptr)
    {
        RouteProvider& r = on ? *on : routes;
        if (navigate)
            r.navigateTo(ManagerRoute::reports, ScreenTypes::statusChanges);
        auto s = std::make_unique<StatusChangesDashboard>(
            ScreenContext::desktopScreen(&r, ManagerRoute::reports, &b.registry));
        s->resize(1500, 1000);
        s->show();
        settled(*s);
        return s;
    }
    // The page as the reports hub pushes it on a small screen.
    std::unique_ptr<PageNavigator> page(StatusChangesDashboard** screen)
    {
        auto nav = std::make_unique<PageNavigator>();
        nav->resize(412, 860);
        nav->push(stubPage("ReportsModulesScreen"));
        *screen = new StatusChangesDashboard(ScreenContext::page(&b.registry));
        nav->push(*screen);
        nav->QWidget::show();
        settled(**screen);
        return nav;
    }
    void settled(const StatusChangesDashboard& s)
    {
        // A timeout here fails the test without stopping it, so later checks still run.
        EXPECT_TRUE(waitUntil([&] { return !s.isLoading() && !s.isExporting(); }));
        uitest::settle();
    }
    // The procedure calls of the dashboard since the last clear.
    int rpcCalls(const QString& name = {})
    {
        // Matches four-part paths such as rest/v1/rpc/get_x. An empty name counts every get_
        // procedure, and a name without that prefix counts none.
        int n = 0;
        for (const auto& r : b.server.requests())
            if (r.path.size() == 4 && r.path[2] == "rpc" && r.path[3].startsWith("get_") &&
                (name.isEmpty() || r.path[3] == name))
                ++n;
        return n;
    }
    QString snack(QWidget* w) const
    {
        SnackBar* bar = SnackBar::currentIn(w);
        return bar ? bar->message() : QString();
    }
    void clearSnack(QWidget* w)
    {
        if (SnackBar* bar = SnackBar::currentIn(w))
            bar->dismiss();
    }
    void shot(QWidget* w, const QString& name)
    {
        uitest::settle();
        w->grab().save(shotPath(name));
    }
};

} // namespace status_test
