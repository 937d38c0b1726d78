#pragma once

// The list firm (the demo firm with more than two pages of every list,
// backend/seed/list_firm.sql) on a real local backend, and the program itself
// on it in one form, signed in as one role: the desktop's manager sees the
// lists as bodies of his frame, the small screen's user as pushed pages.

#include "home/home_world.h"

#include "app/elevator_app.h"
#include "components/list_screen.h"
#include "layouts/page_navigator.h"
#include "seed/demo_seed.h"
#include "screens/customers/customer_list_screen.h"
#include "screens/issues/issue_history_screen.h"
#include "screens/maintenance/maintenance_history_screen.h"
#include "screens/manager/active_buildings_screen.h"
#include "screens/manager/elevator_list_screen.h"
#include "screens/technicians/technician_list_screen.h"
#include "services/building_service.h"

namespace list_paging_test {

using namespace home_test;

struct ListFirmWorld : HomeWorld {
    std::unique_ptr<ElevatorApp> app;
    QPointer<QWidget> home;

    // `who`: the key of a demo account ("manager", "tech1", "ayse").
    ListFirmWorld(AppForm form, const QString& who) : m_form(form)
    {
        forgetLists();
        backend::PgConnection db(b.server.server().config().database);
        backend::seed::seedListFirm(db);
        ElevatorAppOptions o;
        o.form = form;
        o.preferences = b.preferences.get();
        o.auth = b.authOptions();
        o.splashWait = std::chrono::milliseconds(10);
        o.splashSessionLimit = std::chrono::seconds(60);
        o.updateChecks = false;
        o.deepLinkDelay = std::chrono::milliseconds(10);
        o.fontFolder = QString::fromLocal8Bit(qgetenv("QORIN_SOURCE_DIR")) + QStringLiteral("/client/assets/fonts");
        b.startedBefore();
        app = std::make_unique<ElevatorApp>(b.registry, std::move(o));
        app->resize(form == AppForm::desktop ? QSize(1600, 1000) : QSize(412, 880));
        app->show();
        EXPECT_TRUE(waitUntil([&] { return app->navigator()->top() && !qobject_cast<SplashScreen*>(app->navigator()->top()); }));
        const DemoAccount& a = byKey(who);
        EXPECT_TRUE(test::waitFor(app->authProvider().loginWithPhone(a.phone, a.password, false)));
        b.settle();
        // the program's one navigation stack starts afresh, as after a sign-out
        app->routeProvider().resetForNextUser();
        // the manager's lists in his frame (on the small screen too), the
        // other roles' pages over a start page
        home = who == QLatin1String("manager") ? app->createPage(QStringLiteral("ManagerHomeScreen"))
                                                : stubPage(QStringLiteral("start"));
        app->navigator()->pushAndRemoveAll(home);
    }
    ~ListFirmWorld()
    {
        b.settle();
        app.reset();
        forgetLists();
    }
    // The lists the screens keep for the program's life (of another firm's database).
    static void forgetLists()
    {
        ElevatorListStore::copy().forget();
        BuildingListStore::copy().forget();
        CustomerListStore::copy().forget();
        TechnicianListScreen::clearScreenCache();
        MaintenanceHistoryStore::copy().forget();
        IssueHistoryStore::copy().forget();
    }

    // The list body the desktop frame shows for the route just taken (not
    // the one it showed before).
    ListScreenView* desktopList()
    {
        ListScreenView* shown = nullptr;
        waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            shown = nullptr;
            for (ListScreenView* list : home->findChildren<ListScreenView*>())
                if (list->isVisible() && list != m_lastList)
                    shown = list;
            return shown != nullptr;
        });
        m_lastList = shown;
        return shown;
    }
    // A small-screen page pushed as its opener pushes it; its list (none
    // when the page has a list of its own).
    ListScreenView* openPage(const QString& screen, const QVariantMap& args)
    {
        while (app->navigator()->top() != home && app->navigator()->canPop())
            app->navigator()->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* page = app->createPage(screen, args);
        app->navigator()->push(page);
        waitUntil([&] { return page->isVisible(); });
        return page->findChild<ListScreenView*>();
    }

    const DemoAccount& byKey(const QString& key) const
    {
        for (const DemoAccount& a : accounts)
            if (a.key == key)
                return a;
        throw std::runtime_error("no such demo account");
    }
    QString text(const QByteArray& sql) { return b.server.sql(sql).text(0, 0); }
    QString accountId(const QString& key)
    {
        return text("SELECT id::text FROM public.profiles WHERE phone = '" + byKey(key).phone.toUtf8() + "'");
    }
    QString listSite() { return text("SELECT id::text FROM public.buildings WHERE name = 'Liste Sitesi'"); }
    Building building(const QString& id) { return test::waitFor(b.registry.get<BuildingService>().getBuilding(id, false)); }

private:
    AppForm m_form;
    QPointer<ListScreenView> m_lastList;
};

// Until nothing loads, refreshes or is read any more.
inline bool settled(ListScreenView* list)
{
    return waitUntil([list] {
        const ListScreenView::State& s = list->state();
        return !s.loading && !s.refreshing && !s.reading && s.total > 0;
    });
}

} // namespace list_paging_test
