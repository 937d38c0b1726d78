// The technician taps "Bakımı Tamamla" again and again while the completion
// is saved: it is saved once, and the taps that go on after the program went
// back to his home do not land on the home (its map tile once took them).
#include "maintenance_run/maintenance_run_world.h"

#include "layouts/click_through_guard.h"
#include "screens/home/technician_home_screen.h"

#include <QPushButton>

using namespace run_test;

namespace {

// Counts the presses that reach a widget (after the application's filters,
// the click guard's among them, had their say).
class PressCounter : public QObject {
public:
    int presses = 0;
    void watch(QWidget* root)
    {
        root->installEventFilter(this);
        for (QWidget* child : root->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

// A tap at `spot` of the window, on whatever widget stands there.
void tapAt(QWidget* window, QPoint spot)
{
    QWidget* target = window->childAt(spot);
    if (!target)
        target = window;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, spot));
}

} // namespace

TEST(CompletionTaps, RepeatedTapsCompleteOnceAndThoseAfterTheReturnDoNotLandOnTheHome)
{
    RunWorld w;
    w.navigator.hide();
    qint64 now = 1000;
    ClickThroughGuard::setClock([&now] { return now; });
    const std::unique_ptr<void, void (*)(void*)> restoreClock(&now, [](void*) { ClickThroughGuard::setClock({}); });
    std::unique_ptr<ElevatorApp> app = w.startProgram(AppForm::smallScreen, QSize(412, 880), w.technician);
    PageNavigator* pages = app->navigator();
    // the signed-in technician's home, as the login page opens it
    pages->pushAndRemoveAll(app->createPage(QStringLiteral("TechnicianHomeScreen")));
    auto* home = qobject_cast<TechnicianHomeScreen*>(pages->top());
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitUntil([] { return BackendClient::requestsInFlight() == 0; }));
    const int homeDepth = pages->depth();

    const QString id = w.newMaintenance("assigned");
    w.dropCoordinates(id);
    auto* run = new MaintenanceStartScreen(id, false, w.deps(), ScreenContext::page(&w.b.registry));
    pages->push(run);
    ASSERT_TRUE(waitUntil([&] { return run->isLoaded() && !run->isLoading(); }));
    markAllSuitable(run);
    QTest::mouseClick(run->findChild<QPushButton*>("runAction"), Qt::LeftButton);
    MaintenanceCompletionConfirmationScreen* done = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (done = qobject_cast<MaintenanceCompletionConfirmationScreen*>(pages->top())); }));
    uitest::settle();
    auto* confirm = done->findChild<QPushButton*>("doneConfirm");
    ASSERT_TRUE(confirm && confirm->isVisible());
    QWidget* window = app.get();
    const QPoint spot = confirm->mapTo(window, confirm->rect().center());

    // three quick taps: the first starts the save, which cannot end between them
    for (int tap = 0; tap < 3; ++tap) {
        tapAt(window, spot);
        now += 150;
    }
    ASSERT_TRUE(waitUntil([&] { return pages->top() == home; })) << pages->top()->metaObject()->className();
    // the completion's notice goes first (it lies over the spot); the taps' clock stands still meanwhile
    ASSERT_TRUE(waitUntil([&] {
        SnackBar* notice = SnackBar::currentIn(home);
        return !notice || !notice->isVisible();
    }));
    uitest::settle();
    ASSERT_TRUE(home->isAncestorOf(window->childAt(spot))) << "the spot is the home's";
    PressCounter onHome;
    onHome.watch(home);
    for (int tap = 0; tap < 3; ++tap) {
        tapAt(window, spot);
        now += 150;
    }
    EXPECT_EQ(onHome.presses, 0) << "a tap of the run reached the home";
    EXPECT_EQ(pages->top(), home);
    EXPECT_EQ(pages->depth(), homeDepth);
    EXPECT_EQ(w.b.calls("maintenance-operations", "completeMaintenance"), 1);
    EXPECT_EQ(w.row(id).value("status").toString(), "completed");

    // after a pause the next tap is the technician's own, and the home takes it
    now += 1000;
    tapAt(window, spot);
    EXPECT_GE(onHome.presses, 1);
}
