#pragma once

// The demo firm on a real local backend, the registry as start-up fills it,
// a signed-in account of the role a test asks for, and the theme installed
// for screenshots.

#include "startup/startup_fixture.h"

#include "app/elevator_app.h"
#include "components/app_dialog.h"
#include "db/pg.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/page_navigator.h"
#include "layouts/screen_builders.h"
#include "providers/route_provider.h"
#include "seed/demo_seed.h"
#include "theme/app_theme.h"
#include "ui/ui_test_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

// Readable texts in the failures of these tests.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace home_test {

using backend::seed::DemoAccount;

struct HomeWorld {
    startup_test::StartupBackend b;
    QList<DemoAccount> accounts;
    std::unique_ptr<AuthProvider> auth;
    RouteProvider routes;

    // heldInFront: the program reaches the backend through b.held, whose
    // answers the test can hold back; beforeSetup registers the test's own
    // services before the registry is filled; seededAt dates the demo firm
    // from that instant instead of the moment of seeding.
    // options: where the backend's database is (a private cluster the test hangs).
    // backendProcess: the program reaches the backend program run as a
    // process of its own (b.process), which the test can hang.
    explicit HomeWorld(bool heldInFront = false, const std::function<void(startup_test::StartupBackend&)>& beforeSetup = {},
                       const std::optional<QDateTime>& seededAt = std::nullopt,
                       const backend::testing::TestBackend::Options& options = {}, bool backendProcess = false)
        : b(options, heldInFront, backendProcess)
    {
        b.registerQuickAuthService();
        if (beforeSetup)
            beforeSetup(b);
        b.setup();
        backend::PgConnection db(b.server.server().config().database);
        accounts = backend::seed::seedDemoFirm(db, b.server.server().users(), &b.server.server().storage(), seededAt).value();
        auth = std::make_unique<AuthProvider>(b.registry, b.authOptions());
        AppTheme::install(*qApp, QString::fromLocal8Bit(qgetenv("QORIN_SOURCE_DIR")) + "/client/assets/fonts");
    }
    ~HomeWorld()
    {
        b.settle();
        // Requests still on their way end before the backend goes: a wait
        // that the torn-down client never answers would keep its task.
        (void)QTest::qWaitFor([] { return BackendClient::requestsInFlight() == 0; }, test::kPatienceMs);
        auth.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const DemoAccount& account(const QString& role, int index = 0) const
    {
        int seen = 0;
        for (const DemoAccount& a : accounts)
            if (a.role == role && seen++ == index)
                return a;
        throw std::runtime_error("no such demo account");
    }
    const DemoAccount& signIn(const QString& role, int index = 0)
    {
        const DemoAccount& a = account(role, index);
        EXPECT_TRUE(test::waitFor(auth->loginWithPhone(a.phone, a.password, false))) << a.phone.toStdString();
        b.settle();
        return a;
    }

    // The program's desktop frame with its own screens on this world's routes
    // and registry, shown at that size.
    std::unique_ptr<MasterDesktopLayout> desktopFrame(QSize size)
    {
        frameScreens = ScreenBuilders::withServices(b.registry);
        MasterDesktopLayout::Options options;
        options.builders = frameScreens.get();
        auto frame = std::make_unique<MasterDesktopLayout>(&routes, new QLabel(QStringLiteral("dashboard")), options);
        frame->resize(size);
        frame->show();
        return frame;
    }
    std::shared_ptr<ScreenBuilders> frameScreens;

    // The whole program's root view in that form on this world's registry,
    // shown at that size past its splash, the account signed in.
    std::unique_ptr<ElevatorApp> startProgram(AppForm form, QSize size, const DemoAccount& account)
    {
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
        auto app = std::make_unique<ElevatorApp>(b.registry, std::move(o));
        app->resize(size);
        app->show();
        EXPECT_TRUE(uitest::waitUntil([&] {
            QWidget* top = app->navigator()->top();
            return top && !qobject_cast<SplashScreen*>(top);
        }));
        EXPECT_TRUE(test::waitFor(app->authProvider().loginWithPhone(account.phone, account.password, false)));
        b.settle();
        return app;
    }

    // One number the database owner reads.
    qint64 count(const QByteArray& sql) { return b.server.sql(sql).text(0, 0).toLongLong(); }
    // The first column of what the database owner reads, as texts.
    QStringList column(const QByteArray& sql)
    {
        const backend::PgResult r = b.server.sql(sql);
        QStringList out;
        for (int i = 0; i < r.rows(); ++i)
            out.append(r.text(i, 0));
        return out;
    }
};

using uitest::waitUntil;

// A page that stands for another screen: a label named after it.
inline QWidget* stubPage(const QString& screen)
{
    auto* page = new QLabel(screen);
    page->setObjectName(screen);
    return page;
}

// The open dialog of the homes' questions, once it is shown.
inline AppDialog* openDialog(int timeoutMs = test::kPatienceMs)
{
    AppDialog* found = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<AppDialog*>(w); d && d->isVisible())
                    found = d;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

inline void answer(AppDialog* dialog, const QString& button)
{
    ASSERT_TRUE(dialog);
    QPushButton* action = dialog->action(button);
    ASSERT_TRUE(action) << button.toStdString();
    action->click();
}

inline QString shotPath(const QString& name)
{
    const QString dir = QString::fromLocal8Bit(qgetenv("QORIN_BUILD_DIR")) + "/screenshots";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

} // namespace home_test
