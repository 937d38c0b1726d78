/*
 * Two tests sign in to the demo firm, one as a manager on the desktop layout and one as a
 * technician on the small screen, and click through module cards, recording in a `WalkResult` what
 * each click opened. The free functions read one `Screen` snapshot and find cards by climbing from
 * a label through its parents. Opening a card leaves the list, so both tests navigate back to it
 * before the next title and look the card up afresh. A card that cannot be found is recorded as
 * missing and the walk goes on; `check` turns the record into failures at the end.
 */
#include "e2e/e2e_steps.h"

#include <QHash>
#include <QSet>

namespace {

using namespace e2e;

// The label with that text inside a clickable frame (a module's card), and
// not one in a bar or a sidebar outside `area`.
std::optional<Shown> cardLabel(const Screen& screen, const QString& area, const QString& title)
{
    // Holds addresses of the screen's entries, not copies, so it is used only within this call
    // while `screen` stands.
    QHash<QString, const Shown*> byId;
    for (const Shown& w : screen.all())
        byId.insert(w.id, &w);
    // Starts at the parent, so a widget never counts as inside itself, and climbs any number of
    // levels. An id that is not on the screen gives a null pointer, which ends the climb.
    auto inside = [&](const Shown& w, const std::function<bool(const Shown&)>& match) {
        for (const Shown* up = byId.value(w.parent); up; up = byId.value(up->parent))
            if (match(*up))
                return true;
        return false;
    };
    // The two conditions are checked separately: the same title in a sidebar has a clickable frame
    // above it but not `area`, and a plain heading in `area` has no card above it.
    return screen.find([&](const Shown& w) {
        return w.cls == QLatin1String("QLabel") && w.text == title &&
               inside(w, [&](const Shown& up) { return up.name == area; }) &&
               inside(w, [](const Shown& up) { return up.cls == QLatin1String("ClickableFrame") ||
                                                      up.name == QLatin1String("moduleCard"); });
    });
}

// The titles of the cards of a module page (a screen whose name ends in
// "ModulesScreen"): each clickable frame's first label.
QStringList moduleCards(const Screen& screen)
{
    QHash<QString, const Shown*> byId;
    for (const Shown& w : screen.all())
        byId.insert(w.id, &w);
    // Gives the nearest match, so a label in nested clickable frames belongs to the innermost one.
    auto ancestor = [&](const Shown& w, const std::function<bool(const Shown&)>& match) -> const Shown* {
        for (const Shown* up = byId.value(w.parent); up; up = byId.value(up->parent))
            if (match(*up))
                return up;
        return nullptr;
    };
    QStringList titles;
    QSet<QString> seenFrames;
    for (const Shown& w : screen.all()) {
        // Empty labels are passed over before their frame is marked as seen, so a blank label
        // ahead of the title does not use up the card's one entry.
        if (w.cls != QLatin1String("QLabel") || w.text.isEmpty())
            continue;
        const Shown* frame = ancestor(w, [](const Shown& up) { return up.cls == QLatin1String("ClickableFrame"); });
        if (!frame || seenFrames.contains(frame->id) ||
            !ancestor(*frame, [](const Shown& up) { return up.name.endsWith(QLatin1String("ModulesScreen")); }))
            continue;
        // Marked by frame id, not by text: a card's second label, such as a subtitle, is dropped,
        // while two cards with the same title both stay in the list.
        seenFrames.insert(frame->id);
        titles << w.text;
    }
    return titles;
}

// Reads the list at six scroll positions, 0 to 15 in steps of 3, and collects the `known` titles
// seen there. The result has no duplicates and follows the order of discovery; a card whose title
// is not in `known` goes unnoticed.
QStringList cardTitles(ProgramRun& run, const Shown& area, const QString& areaName, const QStringList& known)
{
    QStringList titles;
    for (int step = 0; step < 6; ++step) {
        const Screen now = run.settle();
        for (const QString& title : known)
            if (!titles.contains(title) && cardLabel(now, areaName, title))
                titles << title;
        run.scroll(area, 3);
    }
    return titles;
}

// Every card of the manager's module grid ("Tüm Modüller"), and every card
// of the module pages it opens, opens its screen. Cards whose screens are not
// built yet open the empty page; the walk fails on any other empty page, and
// on a listed card that opens a screen now.
TEST(ModuleWalk, EveryCardOfTheManagersModuleGridOpensItsScreen)
{
    const QSet<QString> unbuilt = {};
    E2eWorld world;
    auto run = world.start(QStringLiteral("manager_modules"), {QStringLiteral("-geometry"), QStringLiteral("1600x1000+0+0")});
    ASSERT_TRUE(run);
    ASSERT_TRUE(signIn(*run, world.account(QStringLiteral("manager"))));
    auto sidebar = run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("desktopSidebar"); });
    ASSERT_TRUE(sidebar) << run->screen().texts().toStdString();
    // Usable from whatever page the last card left open, as long as the sidebar can be reached;
    // empty when the entry or the grid does not come.
    auto openGrid = [&]() -> std::optional<Shown> {
        auto entry = run->reveal(*sidebar, [](const Shown& w) {
            return w.cls == QLatin1String("ClickableFrame") && w.name == QStringLiteral("Tüm Modüller");
        });
        if (!entry)
            return std::nullopt;
        run->click(*entry);
        return run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("allModulesContent"); });
    };
    auto grid = openGrid();
    ASSERT_TRUE(grid) << run->screen().texts().toStdString();
    run->shot(QStringLiteral("grid"));
    QStringList titles;
    for (const Shown& w : run->settle().all())
        if (w.name == QLatin1String("moduleTitle") && !w.text.isEmpty())
            titles << w.text;
    // Without a minimum, a grid that came up nearly empty would pass with hardly a card opened.
    ASSERT_GE(titles.size(), 8) << run->screen().texts().toStdString();

    WalkResult result;
    for (const QString& title : titles) {
        auto again = openGrid();
        ASSERT_TRUE(again) << "no module grid before \"" << title.toStdString() << "\"";
        auto card = run->reveal(*again, [&](const Shown& w) { return w.name == QLatin1String("moduleTitle") && w.text == title; });
        if (!card) {
            result.missing << title;
            continue;
        }
        result.open(*run, *card, title, QStringLiteral("module_"));
        // Closes a dialog the card may have opened, which could otherwise cover the cards read
        // next.
        run->key(QStringLiteral("Escape"));
        // a module's own page of cards: each card, and back to the page
        const QStringList cards = moduleCards(run->settle());
        // Runs zero times when the module opened an ordinary screen, since `moduleCards` is then
        // empty.
        for (const QString& inner : cards) {
            // The module's title in front keeps cards of the same name in different modules apart
            // in the record and in its `texts`, which are keyed by label.
            const QString label = title + QStringLiteral(" › ") + inner;
            std::optional<Shown> entry;
            // The predicate fills `entry` as it polls, so the wait's own result is not needed:
            // after a timeout `entry` is still empty.
            run->waitFor([&](const Screen& s) { return (entry = cardLabel(s, QStringLiteral("desktopBody"), inner)).has_value(); },
                         20000);
            if (!entry) {
                result.missing << label;
                continue;
            }
            result.open(*run, *entry, label, QStringLiteral("module_"));
            run->key(QStringLiteral("Escape"));
            // Goes back until module cards show again, three tries at most, as the opened screen
            // may lie more than one level down. The next inner card is looked for on that page.
            for (int step = 0; step < 3 && moduleCards(run->settle()).isEmpty(); ++step)
                if (auto back = run->screen().named(QStringLiteral("headerBack")))
                    run->click(*back);
        }
    }
    result.check(unbuilt, "manager module grid");
}

// Every card of the technician's module list opens its page on the small screen.
TEST(ModuleWalk, EveryCardOfTheTechniciansModulesOpensItsPage)
{
    const QSet<QString> unbuilt = {};
    E2eWorld world;
    auto run = world.start(QStringLiteral("technician_modules"), {QStringLiteral("--small-screen")});
    ASSERT_TRUE(run);
    ASSERT_TRUE(signIn(*run, world.account(QStringLiteral("technician"))));
    ASSERT_TRUE(run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("technicianHome"); }));
    const QString areaName = QStringLiteral("technicianModulesContent");
    auto openModules = [&]() -> std::optional<Shown> {
        // The `else` belongs to the inner `if`: with no back button on the app bar, Escape is
        // pressed instead. After five steps the loop gives up, and the lookup below decides
        // whether home was reached.
        for (int step = 0; step < 5 && !run->settle().named(QStringLiteral("technicianHome")).has_value(); ++step)
            if (auto back = run->screen().named(QStringLiteral("appBarBack")))
                run->click(*back);
            else
                run->key(QStringLiteral("Escape"));
        auto home = run->screen().named(QStringLiteral("technicianHome"));
        if (!home)
            return std::nullopt;
        auto tile = run->reveal(*home, [](const Shown& w) { return w.text == QStringLiteral("Tüm Modüller"); });
        if (!tile)
            return std::nullopt;
        run->click(*tile);
        return run->waitForWidget([&](const Shown& w) { return w.name == areaName; });
    };
    auto area = openModules();
    ASSERT_TRUE(area) << run->screen().texts().toStdString();
    run->shot(QStringLiteral("modules"));
    const QStringList known = {QStringLiteral("Yapılarım"),      QStringLiteral("Asansörlerim"),    QStringLiteral("Tüm Yapılar"),
                               QStringLiteral("Yapı Haritası"),  QStringLiteral("Bakım İşlemleri"), QStringLiteral("Arıza İşlemleri"),
                               QStringLiteral("Sözleşme İşlemleri"), QStringLiteral("Ajanda"),      QStringLiteral("İstatistiklerim"),
                               QStringLiteral("Uygulama Rehberi"), QStringLiteral("Mesajlar")};
    const QStringList titles = cardTitles(*run, *area, areaName, known);
    // `titles` can only hold entries of `known`, once each, so equal sizes mean that all were
    // found. A shortfall fails the test but still lets the found cards be walked.
    EXPECT_EQ(titles.size(), known.size()) << titles.join(", ").toStdString();

    WalkResult result;
    for (const QString& title : titles) {
        auto again = openModules();
        ASSERT_TRUE(again) << "no module list before \"" << title.toStdString() << "\"";
        std::optional<Shown> card;
        // Scrolls only after a look that found nothing, so the card's position is still current
        // when it is clicked. Eight looks reach scroll position 21, further than the 15 at which
        // the titles were collected.
        for (int step = 0; step < 8 && !card; ++step) {
            card = cardLabel(run->settle(), areaName, title);
            if (!card)
                run->scroll(*again, 3);
        }
        if (!card) {
            result.missing << title;
            continue;
        }
        result.open(*run, *card, title, QStringLiteral("module_"));
    }
    result.check(unbuilt, "technician modules");
}

} // namespace
