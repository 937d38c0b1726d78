#include "root_world.h"

#include "components/connectivity_banner.h"
#include "components/form_field.h"
#include "layouts/icon_widgets.h"
#include "layouts/snack_bar.h"
#include "screens/auth/login_screen.h"
#include "services/core/backend_client.h"
#include "support/manual_timers.h"
#include "support/wait_for.h"
#include "support/login_controls.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace startup_test;
using backend::testing::PrivateCluster;

namespace {

QString warningTitle(const ConnectivityBanner& banner)
{
    return banner.warningCard()->findChild<QLabel*>(QStringLiteral("bannerTitle"))->text();
}

void signInWith(LoginScreen& login, const QString& phone, const QString& password)
{
    test::login::phone(&login)->setText(phone);
    test::login::password(&login)->setText(password);
    test::login::rememberMe(&login)->setChecked(false);
    QTest::mouseClick(login.signInButton(), Qt::LeftButton);
}

} // namespace

// The database server stops under a running backend and starts again on its
// own port. Meanwhile the program, whose network is fine, shows the server as
// out of reach: the banner names the server and a sign-in says the server
// could not serve it. Once the database is back the program sees the server
// serve again by itself, and the same sign-in goes through, the backend never
// restarted.
TEST(ServerOutage, ADatabaseRestartReadsAsTheServerOutOfReachUntilItServesAgain)
{
    PrivateCluster cluster;
    TestBackend::Options options;
    options.cluster = &cluster;
    RootWorld w(options);
    test::ManualTimers probes;
    w.b.client->reachability().setTimers(probes.factory());
    w.account("manager", "05320000001");
    w.b.startedBefore();
    ElevatorApp& app = w.start(w.options());
    ASSERT_TRUE(w.waitForStartPage());
    ASSERT_EQ(w.startPageName(), "LoginScreen");
    auto* login = qobject_cast<LoginScreen*>(app.navigator()->top());
    ASSERT_TRUE(login);
    std::unique_ptr<ConnectivityBanner> banner(app.connectivityBanner(new QLabel(QStringLiteral("Bakım"))));
    ASSERT_TRUE(banner->isConnected());

    const int port = cluster.port();
    cluster.stop();
    signInWith(*login, "05320000001", "Gizli-Sifre-1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !login->isLoading(); }, test::kPatienceMs));
    SnackBar* snack = SnackBar::currentIn(login);
    ASSERT_TRUE(snack);
    EXPECT_EQ(snack->message(),
              "Giriş yapılamadı. Sunucu şu anda isteği yerine getiremiyor (hata 503). Lütfen biraz sonra tekrar deneyin.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !banner->isConnected(); }, test::kPatienceMs));
    EXPECT_EQ(banner->state(), ConnectivityBanner::State::offline);
    EXPECT_EQ(warningTitle(*banner), ConnectivityBanner::serverTitle);
    EXPECT_EQ(banner->warningCard()->findChild<IconView*>(QStringLiteral("bannerIcon"))->iconName(), "cloud_off");

    cluster.start();
    EXPECT_EQ(cluster.port(), port);
    // nothing but the program's own look now and then finds the server serving again
    ASSERT_TRUE(QTest::qWaitFor([&] {
        probes.fireAll();
        return banner->isConnected();
    }, test::kPatienceMs));
    signInWith(*login, "05320000001", "Gizli-Sifre-1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.startPageName() == "ManagerHomeScreen"; }, test::kPatienceMs))
        << w.startPageName().toStdString();
}

// The same banner, for each thing that can be away.
TEST(ServerOutage, TheWarningNamesWhatIsAway)
{
    RootWorld w;
    test::ManualTimers probes;
    w.b.client->reachability().setTimers(probes.factory());
    ElevatorApp& app = w.start(w.options());
    ASSERT_TRUE(w.waitForStartPage());
    std::unique_ptr<ConnectivityBanner> banner(app.connectivityBanner(new QLabel(QStringLiteral("Bakım"))));
    const QString internet = QStringLiteral("İnternet Bağlantısı Kesildi");
    const struct {
        const char* name;
        bool deviceOnline;
        bool serverRuns;
        QString title;
    } cases[] = {
        {"the device's network", false, true, internet},
        {"the server", true, false, ConnectivityBanner::serverTitle},
        {"both", false, false, internet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.connectivity.set(c.deviceOnline);
        if (!c.serverRuns) {
            w.b.server.stop();
            // a request of the program's finds it gone
            EXPECT_THROW(test::waitFor(w.b.client->rpc(QStringLiteral("generate_elevator_id"), {})), std::exception);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !banner->isConnected(); }, test::kPatienceMs));
        EXPECT_EQ(warningTitle(*banner), c.title);
        w.connectivity.set(true);
        if (!c.serverRuns)
            w.b.server.restart();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            probes.fireAll();
            return banner->isConnected();
        }, test::kPatienceMs));
    }
}
