#pragma once

// The root view over a filled registry, with remembered sessions made by
// real sign-ins, a connectivity source the test switches, and short waits.

#include "startup_fixture.h"

#include "app/elevator_app.h"
#include "layouts/master_desktop_layout.h"
#include "layouts/page_navigator.h"
#include "platform/core/connectivity_platform.h"
#include "services/connectivity_helper_service.h"
#include "services/edge_function_service.h"
#include "services/supabase/supabase_auth_service.h"
#include "utils/phone_auth_helper.h"

#include <QTest>

namespace startup_test {

class SwitchedConnectivity : public ConnectivityPlatform {
public:
    OwnedTask<QList<ConnectionKind>> checkConnectivity() override
    {
        co_return QList<ConnectionKind>{m_connected ? ConnectionKind::Wifi : ConnectionKind::None};
    }
    OwnedTask<HostLookupResult> lookupHost(QString) override { co_return HostLookupResult{}; }
    void set(bool connected)
    {
        m_connected = connected;
        emit connectivityChanged({connected ? ConnectionKind::Wifi : ConnectionKind::None});
    }

private:
    bool m_connected = true;
};

struct RootWorld {
    StartupBackend b;
    SwitchedConnectivity connectivity;
    std::unique_ptr<ElevatorApp> app;

    explicit RootWorld(const TestBackend::Options& options = {}) : b(options)
    {
        b.registerQuickAuthService();
        b.registry.registerOwned<ConnectivityHelperService>(std::make_shared<ConnectivityHelperService>(connectivity));
        b.setup();
    }
    ~RootWorld()
    {
        settle();
        app.reset();
    }

    void settle() { b.settle(); }

    ElevatorAppOptions options(AppForm form = AppForm::desktop)
    {
        ElevatorAppOptions o;
        o.form = form;
        o.preferences = b.preferences.get();
        o.auth = b.authOptions();
        o.splashWait = std::chrono::milliseconds(10);
        // A remembered session is checked however slow the machine; the limit
        // itself is a case of its own.
        o.splashSessionLimit = std::chrono::seconds(60);
        o.updateChecks = false;
        o.deepLinkDelay = std::chrono::milliseconds(10);
        o.fontFolder = QString::fromLocal8Bit(qgetenv("QORIN_SOURCE_DIR")) + QStringLiteral("/client/assets/fonts");
        return o;
    }

    ElevatorApp& start(ElevatorAppOptions o)
    {
        app = std::make_unique<ElevatorApp>(b.registry, std::move(o));
        return *app;
    }

    // An account of the role that signs in by phone, with its password.
    TestUser account(const QString& role, const QString& phone)
    {
        return b.server.createUser(role, PhoneAuthHelper::phoneToAuthEmail(phone), QStringLiteral("Gizli-Sifre-1"));
    }

    // A session of the account remembered on this device by an earlier run.
    void remember(const QString& phone)
    {
        auto earlier = std::make_unique<AuthProvider>(b.registry, b.authOptions());
        EXPECT_TRUE(test::waitFor(earlier->loginWithPhone(phone, QStringLiteral("Gizli-Sifre-1"), true)));
        settle();
        earlier.reset();
        b.client->auth().forgetSession();
        b.cache().clearAll();
    }

    // The start page now shown (a screen not built yet shows as a pending one).
    PendingScreen* pendingPage() const
    {
        return app ? qobject_cast<PendingScreen*>(app->navigator()->top()) : nullptr;
    }
    // The class name of the page now shown, or of the screen a pending page stands for.
    QString startPageName() const
    {
        QWidget* top = app ? app->navigator()->top() : nullptr;
        if (!top)
            return {};
        if (const PendingScreen* pending = qobject_cast<PendingScreen*>(top))
            return pending->screenName();
        return QString::fromLatin1(top->metaObject()->className());
    }
    // Waits until the splash has handed over.
    bool waitForStartPage(int timeoutMs = test::kPatienceMs)
    {
        return QTest::qWaitFor([&] { return !startPageName().isEmpty() && startPageName() != "SplashScreen"; },
                               timeoutMs);
    }
};

} // namespace startup_test
