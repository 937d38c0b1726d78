#include "e2e/e2e_steps.h"

#include <QHash>
#include <QSet>

namespace {

using namespace e2e;

// Sidebar entries whose screens are not built yet: they open the empty page
// with their title. The walk fails on an empty page outside this list, and on
// an entry of the list that now opens a screen (the list shrinks as screens come).
const QSet<QString> kUnbuiltSidebarEntries = {
    QStringLiteral("Onay Bekleyen Arızalar")};

QStringList sidebarEntries(const Screen& screen)
{
    QStringList labels;
    QSet<QString> frames;
    for (const Shown& w : screen.all())
        if (w.cls == QLatin1String("ClickableFrame") && !w.name.endsWith(QLatin1String("_chevron")))
            frames.insert(w.id);
    for (const Shown& w : screen.all())
        if (w.cls == QLatin1String("QLabel") && frames.contains(w.parent) && !w.text.isEmpty())
            labels << w.text;
    return labels;
}

TEST(ManagerWalk, EverySidebarEntryOpensItsScreen)
{
    E2eWorld world;
    // tall enough for the whole sidebar with its sections open
    auto run = world.start(QStringLiteral("manager"), {QStringLiteral("-geometry"), QStringLiteral("1600x1360+0+0")});
    ASSERT_TRUE(run);
    ASSERT_TRUE(signIn(*run, world.account(QStringLiteral("manager"))));
    auto sidebar = run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("desktopSidebar"); });
    ASSERT_TRUE(sidebar) << run->screen().texts().toStdString();
    Screen home = run->settle();
    run->shot(QStringLiteral("dashboard"));

    // every entry, below the fold too
    auto allEntries = [&] {
        QStringList entries;
        for (int step = 0; step < 8; ++step) {
            for (const QString& entry : sidebarEntries(run->settle()))
                if (!entries.contains(entry))
                    entries << entry;
            run->scroll(*sidebar, 3);
        }
        return entries;
    };
    auto chevronNamed = [&](const QString& name) {
        return run->reveal(*sidebar, [&](const Shown& w) { return w.name == name; });
    };
    // the sections with a chevron open their sub-entries; which section holds
    // which entry is kept, as opening an entry can fold its section again
    QStringList entries = allEntries();
    QHash<QString, QString> sectionOf;
    QStringList chevrons;
    for (const Shown& w : home.all())
        if (w.name.endsWith(QLatin1String("_chevron")))
            chevrons << w.name;
    for (const QString& name : chevrons) {
        if (auto chevron = chevronNamed(name))
            run->click(*chevron);
        for (const QString& entry : allEntries())
            if (!entries.contains(entry)) {
                entries << entry;
                sectionOf.insert(entry, name);
            }
    }
    ASSERT_GE(entries.size(), 10) << entries.join(", ").toStdString();

    WalkResult result;
    for (const QString& entry : entries) {
        auto isEntry = [&](const Shown& w) { return w.cls == QLatin1String("ClickableFrame") && w.name == entry; };
        auto item = run->reveal(*sidebar, isEntry);
        if (!item && sectionOf.contains(entry)) {
            if (auto chevron = chevronNamed(sectionOf.value(entry)))
                run->click(*chevron);
            item = run->reveal(*sidebar, isEntry);
        }
        if (!item) {
            ADD_FAILURE() << "sidebar entry gone: " << entry.toStdString();
            continue;
        }
        result.open(*run, *item, entry, QStringLiteral("sidebar_"));
        // a dialog an entry opened goes before the next entry
        run->key(QStringLiteral("Escape"));
    }
    result.check(kUnbuiltSidebarEntries, "manager sidebar");
}

} // namespace
