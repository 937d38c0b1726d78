#include "e2e/e2e_steps.h"

#include <QSet>

namespace {

using namespace e2e;

// Sidebar entries whose screens are not built yet: they open the empty page
// with their title. The walk fails on an empty page outside this list, and on
// an entry of the list that now opens a screen (the list shrinks as screens come).
const QSet<QString> kUnbuiltSidebarEntries = {
    QStringLiteral("Teknisyenler"), QStringLiteral("Bakımlar"), QStringLiteral("Bakım Oluştur"),
    QStringLiteral("Arızalar"), QStringLiteral("Yeni Arıza Kaydı"), QStringLiteral("Onay Bekleyen Arızalar"),
    QStringLiteral("Belge Yönetimi"), QStringLiteral("Durum Değişiklikleri")};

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
    auto run = world.start(QStringLiteral("manager"));
    ASSERT_TRUE(run);
    ASSERT_TRUE(signIn(*run, world.account(QStringLiteral("manager"))));
    auto sidebar = run->waitForWidget([](const Shown& w) { return w.name == QLatin1String("desktopSidebar"); });
    ASSERT_TRUE(sidebar) << run->screen().texts().toStdString();
    Screen home = run->settle();
    run->shot(QStringLiteral("dashboard"));

    // the sections with a chevron open their sub-entries first
    QStringList chevrons;
    for (const Shown& w : home.all())
        if (w.name.endsWith(QLatin1String("_chevron")))
            chevrons << w.name;
    for (const QString& name : chevrons) {  // each opening moves the ones below
        if (auto chevron = run->settle().named(name))
            run->click(*chevron);
    }
    // the entries below the fold too
    QStringList entries;
    for (int step = 0; step < 8; ++step) {
        for (const QString& entry : sidebarEntries(run->settle()))
            if (!entries.contains(entry))
                entries << entry;
        run->scroll(*sidebar, 3);
    }
    ASSERT_GE(entries.size(), 10) << entries.join(", ").toStdString();

    WalkResult result;
    for (const QString& entry : entries) {
        auto item = run->reveal(*sidebar, [&](const Shown& w) { return w.cls == QLatin1String("ClickableFrame") && w.name == entry; });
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
