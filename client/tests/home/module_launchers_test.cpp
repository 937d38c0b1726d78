// The module launchers: the managers' overview moves the route provider and
// lays out 5 or 4 columns, its cards grow and settle back with the pointer;
// the technicians' list pushes each module, passing the signed-in user's id
// where the module needs it, and asks for a position update only for a
// technician.
#include "home_world.h"

#include "layouts/page_navigator.h"
#include "screens/home/module_launchers.h"
#include "theme/app_colors.h"

#include <QEnterEvent>

using namespace home_test;

TEST(ModuleLaunchers, TheOverviewMovesTheRouteAndHasFiveColumnsFrom1400)
{
    RouteProvider routes;
    AllModulesScreen screen(ScreenContext::desktopScreen(&routes, ManagerRoute::allModules));
    ASSERT_EQ(screen.cards().size(), 9);
    for (const auto& [width, columns] : {std::pair{1400, 5}, {1399, 4}, {1100, 4}})
        EXPECT_EQ(AllModulesScreen::columnsFor(width), columns) << width;
    screen.resize(1448, 900); // 1400 for the grid inside the margins
    screen.show();
    QTest::qWait(10);
    EXPECT_EQ(screen.columns(), 5);
    screen.resize(1447, 900);
    QTest::qWait(10);
    EXPECT_EQ(screen.columns(), 4);

    const QList<AllModulesScreen::Module> modules = AllModulesScreen::getModules();
    for (int i = 0; i < modules.size(); ++i) {
        SCOPED_TRACE(modules[i].title.toStdString());
        QTest::mouseClick(screen.cards()[i], Qt::LeftButton);
        EXPECT_EQ(routes.currentRoute(), *modules[i].route);
    }

    // The pointer over a card: it grows and takes the brand colour; away, it settles back within 160 ms.
    HoverableModuleCard* card = screen.cards().first();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(card, &enter);
    EXPECT_TRUE(card->isHovered());
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->scale() == 1.02; }, test::kPatienceMs)) << card->scale();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->scale() == 1.0; }, test::kPatienceMs)) << card->scale();
    EXPECT_EQ(card->borderColor(), AppColors::border);
}

TEST(ModuleLaunchers, TheTechniciansListPushesEachModuleWithTheUsersIdWhereNeeded)
{
    HomeWorld w;
    QStringList pushed;
    QStringList located;
    TechnicianModulesScreen::Deps deps;
    deps.auth = w.auth.get();
    deps.page = [&pushed](const QString& screen, const QVariantMap& args) {
        pushed.append(screen + QLatin1Char(' ') + args.value(QStringLiteral("technicianId")).toString());
        return stubPage(screen);
    };
    deps.triggerLocationUpdate = [&located](const QString& id) { located.append(id); };

    // Without a user the two modules that need one push nothing.
    {
        PageNavigator navigator;
        auto* screen = new TechnicianModulesScreen(deps);
        navigator.push(screen);
        navigator.QWidget::show();
        QTest::qWait(20);
        for (const char* title : {"Sözleşme İşlemleri", "Ajanda"}) {
            const auto& all = TechnicianModulesScreen::entries();
            const int index = int(std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.title == QString::fromUtf8(title); }) -
                                  all.begin());
            screen->openEntry(index);
        }
        EXPECT_TRUE(pushed.isEmpty());
        EXPECT_TRUE(located.isEmpty());
    }

    // A manager opening the list starts no position update.
    w.signIn("manager");
    {
        PageNavigator navigator;
        navigator.push(new TechnicianModulesScreen(deps));
        navigator.QWidget::show();
        QTest::qWait(20);
        EXPECT_TRUE(located.isEmpty());
    }
    test::waitFor(w.auth->logout());

    w.signIn("technician");
    const QString id = w.auth->currentUser()->id;
    PageNavigator navigator;
    auto* screen = new TechnicianModulesScreen(deps);
    navigator.push(screen);
    navigator.QWidget::show();
    QTest::qWait(20);
    EXPECT_EQ(located, QStringList{id});
    const auto& entries = TechnicianModulesScreen::entries();
    ASSERT_EQ(entries.size(), 11);
    for (int i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].title.toStdString());
        QTest::mouseClick(screen->entryCards()[i], Qt::LeftButton);
        ASSERT_FALSE(pushed.isEmpty());
        const bool withId = entries[i].title == QStringLiteral("Sözleşme İşlemleri") || entries[i].title == QStringLiteral("Ajanda");
        EXPECT_EQ(pushed.takeLast(), entries[i].screen + ' ' + (withId ? id : QString()));
        navigator.pop();
    }
}
