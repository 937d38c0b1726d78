#pragma once

// The sign-in, profile and contact screens against a real local backend (own
// database, in-process server) with the program's backend client, in a
// themed window of the desktop's or the small screen's size.

#include "components/app_dialog.h"
#include "components/brand_logo.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "platform/core/file_facilities.h"
#include "providers/auth_provider.h"
#include "services/cache/data_cache_service.h"
#include "services/contact_service.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/session_storage.h"
#include "services/edge_function_service.h"
#include "support/wait_for.h"
#include "support/widget_finders.h"
#include "theme/app_theme.h"
#include "utils/logger.h"

#include "startup/startup_fixture.h"
#include "support/backend_testing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace screens_test {

using backend::testing::TestBackend;
using backend::testing::TestUser;

// Runs the event loop until the condition holds; false after the time limit.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = test::kPatienceMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

inline void pause(int ms) { QTest::qWait(ms); }

using test::buttonNamed;
using test::buttonWithTip;
using test::showsText;

inline void click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
}

// The text of the snack bar now shown in the window of `context`.
inline QString snackText(QWidget* context)
{
    SnackBar* bar = SnackBar::currentIn(context);
    return bar ? bar->message() : QString();
}

inline std::optional<SnackKind> snackKind(QWidget* context)
{
    SnackBar* bar = SnackBar::currentIn(context);
    return bar ? std::optional<SnackKind>(bar->kind()) : std::nullopt;
}

// The one open dialog of the screen (its child), if any.
inline AppDialog* openDialog(QWidget* screen)
{
    for (AppDialog* dialog : screen->findChildren<AppDialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

inline QString shotPath(const QString& name)
{
    const QString dir = QString::fromLocal8Bit(qgetenv("QORIN_BUILD_DIR")) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Records the links it is asked to open; the schemes it can open are the test's.
class RecordingUrlOpener : public UrlOpener {
public:
    bool canOpen(const QUrl& url) const override { return schemes.contains(url.scheme()); }
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    void setOpenableSchemes(QStringList openable) { schemes = std::move(openable); }
    QStringList schemes{"tel", "mailto", "https"};
    QList<QUrl> opened;
};

// The program's theme, logo and a recording link opener for each test.
class ThemedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sheet = qApp->styleSheet();
        m_palette = QApplication::palette();
        m_font = QApplication::font();
        const QString source = QString::fromLocal8Bit(qgetenv("QORIN_SOURCE_DIR"));
        AppTheme::install(*qApp, source + QStringLiteral("/client/assets/fonts"));
        BrandLogo::setAssetRoot(source + QStringLiteral("/client"));
        UrlOpener::setShared(links.get());
    }
    void TearDown() override
    {
        UrlOpener::setShared(nullptr);
        BrandLogo::setAssetRoot(QString());
        qApp->setStyleSheet(m_sheet);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }

    std::unique_ptr<RecordingUrlOpener> links = std::make_unique<RecordingUrlOpener>();

private:
    QString m_sheet;
    QPalette m_palette;
    QFont m_font;
};

// A backend with the service registry as start-up fills it (the program's
// client, the authentication service and its holder), signed in as whoever
// the test says, and a window holding a page stack.
struct ScreensWorld : startup_test::StartupBackend {
    ScreensWorld()
    {
        registerQuickAuthService();
        setup();
    }
};

class BackendScreensTest : public ThemedTest {
protected:
    ScreensWorld world;
    TestBackend& server = world.server;
    BackendClient* client = world.client;
    std::shared_ptr<MemorySessionStorage> storage = world.sessions;
    EdgeFunctionService& edge = world.registry.get<EdgeFunctionService>();
    DataCacheService& cache = world.cache();
    ContactService contacts{*client, edge};
    IAuthService& authService = world.registry.get<IAuthService>();
    AuthProvider auth{world.registry, world.authOptions()};

    // A session of the phone account remembered on this device by an earlier
    // run of a program that has started before; nobody is signed in now.
    void rememberAccount(const QString& phone, const QString& password)
    {
        world.startedBefore();
        {
            AuthProvider earlier(world.registry, world.authOptions());
            EXPECT_TRUE(test::waitFor(earlier.loginWithPhone(phone, password, true)));
            world.settle();
            // that run ends here; the session stays remembered
            test::waitFor(earlier.performLogout(true));
        }
        cache.clearAll();
    }
    void cutNetwork(bool cut)
    {
        client->network().setProxy(cut ? QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1)
                                       : QNetworkProxy(QNetworkProxy::NoProxy));
    }

    void signIn(const TestUser& user) { test::waitFor(client->auth().signInWithPassword(user.email, user.password)); }

    QString sqlText(const QByteArray& statement, const backend::PgParams& params = {})
    {
        return QString::fromUtf8(server.sql(statement, params).scalar());
    }

    // A window of the given size holding a page stack with the page.
    PageNavigator* showPage(QWidget* page, QSize size = {1600, 900})
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        pages = new PageNavigator(window.get());
        layout->addWidget(pages);
        pages->push(page);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return pages;
    }

    void TearDown() override
    {
        world.settle();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ThemedTest::TearDown();
    }

    std::unique_ptr<QWidget> window;
    PageNavigator* pages = nullptr;
};

} // namespace screens_test
