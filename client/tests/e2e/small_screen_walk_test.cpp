#include "e2e/e2e_steps.h"

#include <QSet>

namespace {

using namespace e2e;

// Back to the home, whose widget has that name: each pushed page's back
// button, at most a few times.
bool backHome(ProgramRun& run, const QString& home)
{
    for (int step = 0; step < 5; ++step) {
        const Screen now = run.settle();
        if (now.named(home) && !now.named(QStringLiteral("appBarBack")) && !now.named(QStringLiteral("drawerScrim")))
            return true;
        if (auto back = now.named(QStringLiteral("appBarBack")))
            run.click(*back);
        else
            run.key(QStringLiteral("Escape"));
    }
    return run.settle().named(home).has_value();
}

// The entries of the home's drawer, by their titles.
QStringList drawerEntries(ProgramRun& run)
{
    QStringList entries;
    auto opener = run.waitForWidget([](const Shown& w) { return w.name == QLatin1String("appBarDrawer"); });
    if (!opener)
        return entries;
    run.click(*opener);
    const Screen open = run.settle();
    auto list = open.named(QStringLiteral("drawerEntries"));
    if (list) {
        for (const Shown& w : open.all())
            if (w.cls == QLatin1String("ClickableFrame") && w.parent == list->id && !w.name.isEmpty())
                entries << w.name;
    }
    run.key(QStringLiteral("Escape"));
    return entries;
}

struct SmallScreenCase {
    const char* role;
    const char* walk;
    const char* home;          // the home's widget name
    QSet<QString> unbuilt;     // drawer entries whose screens are not built yet
    QStringList listsOwnBuildings;  // entries that list each of the account's own buildings
};

// The demo buildings' names: those the account manages, and all others.
std::pair<QStringList, QStringList> buildingNames(E2eWorld& world, const DemoAccount& account)
{
    backend::PgConnection db(world.server.server().config().database);
    const backend::PgResult rows = db.exec(
        "SELECT b.name, coalesce(b.manager_id = u.id, false) FROM public.buildings b "
        "LEFT JOIN auth.users u ON lower(u.email) = lower($1)",
        {account.email.toUtf8()});
    std::pair<QStringList, QStringList> names;
    for (int row = 0; row < rows.rows(); ++row)
        (rows.text(row, 1) == QLatin1String("t") ? names.first : names.second) << rows.text(row, 0);
    return names;
}

void PrintTo(const SmallScreenCase& c, std::ostream* out) { *out << c.walk; }

class SmallScreenWalk : public ::testing::TestWithParam<SmallScreenCase> {};

// Every drawer entry opens its screen on the small-screen form; the entries
// of the list open the empty page until their screens come (and the walk
// fails when one of them is built, so the list shrinks with the program).
TEST_P(SmallScreenWalk, EveryDrawerEntryOpensItsScreen)
{
    const SmallScreenCase& c = GetParam();
    E2eWorld world;
    auto run = world.start(QString::fromLatin1(c.walk), {QStringLiteral("--small-screen")});
    ASSERT_TRUE(run);
    ASSERT_TRUE(signIn(*run, world.account(QString::fromLatin1(c.role))));
    const QString home = QString::fromLatin1(c.home);
    ASSERT_TRUE(run->waitForWidget([&](const Shown& w) { return w.name == home; })) << run->screen().texts().toStdString();
    run->settle();
    run->shot(QStringLiteral("home"));

    const QStringList entries = drawerEntries(*run);
    ASSERT_GE(entries.size(), 3) << run->screen().texts().toStdString();
    WalkResult result;
    for (const QString& entry : entries) {
        ASSERT_TRUE(backHome(*run, home)) << "no way back from before \"" << entry.toStdString() << "\"";
        auto item = drawerEntry(*run, entry);
        if (!item) {
            ADD_FAILURE() << "drawer entry gone: " << entry.toStdString();
            continue;
        }
        result.open(*run, *item, entry, QStringLiteral("drawer_"));
    }
    result.check(c.unbuilt, std::string(c.role) + " drawer");

    // A building manager's pages hold his own buildings and nobody else's.
    if (c.listsOwnBuildings.isEmpty())
        return;
    const auto [own, others] = buildingNames(world, world.account(QString::fromLatin1(c.role)));
    ASSERT_FALSE(own.isEmpty());
    ASSERT_FALSE(others.isEmpty());
    for (auto page = result.texts.cbegin(); page != result.texts.cend(); ++page) {
        for (const QString& name : others)
            EXPECT_FALSE(page.value().contains(name)) << "\"" << page.key().toStdString() << "\" shows another customer's "
                                                      << name.toStdString();
    }
    for (const QString& entry : c.listsOwnBuildings) {
        ASSERT_TRUE(result.texts.contains(entry)) << entry.toStdString();
        for (const QString& name : own)
            EXPECT_TRUE(result.texts.value(entry).contains(name))
                << "\"" << entry.toStdString() << "\" lacks " << name.toStdString() << ": "
                << result.texts.value(entry).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Roles, SmallScreenWalk,
                         ::testing::Values(SmallScreenCase{"technician", "technician", "technicianHome", {}},
                                           SmallScreenCase{"buildingManager", "building_manager", "buildingAdminHome", {},
                                                           {QStringLiteral("Binalarım"), QStringLiteral("Belgelerim")}}),
                         [](const auto& info) { return std::string(info.param.walk); });

} // namespace
