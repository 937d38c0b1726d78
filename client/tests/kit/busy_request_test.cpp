// Buttons that start a request: busy from the tap until the request ends, and
// a second tap meanwhile sends nothing. First the kit's helper on each kind of
// button, then screens on the real backend with its answers held back.
#include "home/home_world.h"

#include "components/busy_button.h"
#include "components/form_field.h"
#include "components/icon_widgets.h"
#include "components/loading_indicators.h"
#include "screens/contact/contact_info_screen.h"
#include "screens/notifications/notifications_screen.h"
#include "services/contact_service.h"
#include "services/edge_function_service.h"
#include "services/notification_service.h"
#include "support/held_replies.h"

#include <QCoroSignal>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace home_test;

namespace {

// A request the test ends: it waits for `done`.
class Gate : public QObject {
    Q_OBJECT
public:
    int started = 0;
    QCoro::Task<void> request()
    {
        ++started;
        co_await qCoro(this, &Gate::done);
    }
signals:
    void done();
};

bool spinnerShown(QAbstractButton* button)
{
    for (CircularProgress* spinner : button->findChildren<CircularProgress*>())
        if (spinner->isVisibleTo(button))
            return true;
    return false;
}

} // namespace

// Each kind of button the screens use: busy with its spinner from the tap,
// a second tap or key starts nothing, idle again at the end. Whether the
// button is enabled stays the request's to say: one that leaves its button
// disabled finds it so.
TEST(BusyRequest, EveryKindOfButtonIsBusyFromTheTapAndTakesNoSecondOne)
{
    const struct {
        const char* name;
        std::function<QAbstractButton*()> make;
        bool requestDisablesIt;
    } cases[] = {
        {"push button", [] { return new QPushButton(QStringLiteral("Kaydet")); }, false},
        {"busy button", [] { return filledBusyButton(QStringLiteral("Gönder"), Qt::darkGreen); }, false},
        {"busy button with an icon", [] { return filledBusyButton(QStringLiteral("Gönder"), Qt::darkGreen, QStringLiteral("send")); }, false},
        {"tool button", [] { return new QToolButton; }, false},
        {"icon button", [] { return new IconButton(QStringLiteral("refresh"), Qt::black, QStringLiteral("Yenile"), 24); }, false},
        {"push button its request leaves disabled", [] { return new QPushButton(QStringLiteral("Tamamla")); }, true},
        {"busy button its request leaves disabled", [] { return filledBusyButton(QStringLiteral("Onayla"), Qt::darkGreen); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        QAbstractButton* button = c.make();
        layout->addWidget(button);
        Gate gate;
        const bool disables = c.requestDisablesIt;
        startsRequest(button, [&gate, button, disables]() -> QCoro::Task<void> {
            if (disables)
                QObject::connect(&gate, &Gate::done, button, [button] { button->setEnabled(false); }, Qt::SingleShotConnection);
            return gate.request();
        });
        host.resize(240, 80);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(gate.started, 1);
        EXPECT_TRUE(requestRunning(button));
        EXPECT_TRUE(spinnerShown(button)) << "busy from the tap";
        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        button->click();
        EXPECT_EQ(gate.started, 1) << "a second tap while the request runs starts nothing";

        emit gate.done();
        ASSERT_TRUE(uitest::waitUntil([&] { return !requestRunning(button); }));
        EXPECT_FALSE(spinnerShown(button));
        EXPECT_EQ(button->isEnabled(), !disables) << "as the request left it";
        if (!disables) {
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(gate.started, 2) << "a tap after the request starts the next one";
            emit gate.done();
            ASSERT_TRUE(uitest::waitUntil([&] { return !requestRunning(button); }));
        }
    }
}

// A button whose screen goes while its request runs goes with it, quietly.
TEST(BusyRequest, TheScreenGoingWhileItsRequestRunsEndsQuietly)
{
    Gate gate;
    auto* host = new QWidget;
    auto* button = new QPushButton(QStringLiteral("Kaydet"), host);
    startsRequest(button, [&gate] { return gate.request(); });
    host->show();
    button->click();
    ASSERT_EQ(gate.started, 1);
    delete host;
    emit gate.done();
    QCoreApplication::processEvents();
}

// Screens whose buttons send a request, on the real backend with the answers
// held: the second tap while the first answer waits sends nothing more, and
// once the answer comes the button takes taps again.
TEST(BusyRequest, ASecondTapWhileTheAnswerIsHeldSendsNothing)
{
    struct Opened {
        QWidget* screen = nullptr;
        QAbstractButton* button = nullptr;
    };
    struct Case {
        const char* name;
        const char* role;
        std::function<Opened(HomeWorld&)> open;
    };
    const Case cases[] = {
        {"notifications: mark all read", "buildingManager",
         [](HomeWorld& w) {
             const QString id = w.b.server.sql("SELECT id::text FROM auth.users WHERE email = lower($1)",
                                                {w.account("buildingManager").email.toUtf8()}).text(0, 0);
             auto* screen = new NotificationsScreen(id, w.b.registry.get<NotificationService>(), ScreenContext::page(&w.b.registry));
             screen->resize(420, 860);
             screen->show();
             uitest::waitUntil([&] { return !w.b.held->inFlight(); });
             return Opened{screen, screen->findChild<QAbstractButton*>(QStringLiteral("notificationsMarkAll"))};
         }},
        {"contact information: save", "manager",
         [](HomeWorld& w) {
             static std::unique_ptr<ContactService> contacts;
             contacts = std::make_unique<ContactService>(w.b.registry.get<BackendClient>(), w.b.registry.get<EdgeFunctionService>());
             ScreenContext context;
             context.desktop = true;
             auto* screen = new ContactInfoScreen(*contacts, context);
             screen->resize(1200, 900);
             screen->show();
             uitest::waitUntil([screen] { return !screen->isBusy() && screen->hasRecord(); });
             screen->phoneField()->setText(QStringLiteral("0216 555 44 33"));
             return Opened{screen, screen->saveButton()};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeWorld w(true);
        w.signIn(QString::fromLatin1(c.role));
        const Opened opened = c.open(w);
        std::unique_ptr<QWidget> screen(opened.screen);
        ASSERT_TRUE(opened.button);
        ASSERT_TRUE(uitest::waitUntil([&] { return opened.button->isEnabled() && w.b.held->inFlight() == 0; }));

        test::HeldReplies& held = *w.b.held;
        held.hold();
        const int before = held.requestCount();
        QTest::mouseClick(opened.button, Qt::LeftButton);
        ASSERT_TRUE(uitest::waitUntil([&] { return held.heldCount() > 0; })) << "the tap sends its request";
        const QStringList sent = held.seen();
        const int afterFirst = held.requestCount();
        EXPECT_TRUE(spinnerShown(opened.button)) << "busy while the answer waits";
        QTest::mouseClick(opened.button, Qt::LeftButton);
        opened.button->click();
        w.b.settle();
        EXPECT_EQ(held.requestCount(), afterFirst) << "the second tap sent " << held.seen().join(", ").toStdString()
                                                   << " after " << sent.join(", ").toStdString();
        EXPECT_GT(afterFirst, before);

        held.releaseAll();
        EXPECT_TRUE(uitest::waitUntil([&] { return !requestRunning(opened.button) && held.inFlight() == 0; }))
            << "the button takes taps again once the answer came";
        EXPECT_FALSE(spinnerShown(opened.button));
        w.b.settle();
    }
}

#include "busy_request_test.moc"
