// The one page table: an entry's arguments are read (and checked) once, for
// the desktop body and the small-screen page alike; the frame's builder table
// is filled from it.
#include "layouts/screen_pages.h"
#include "models/elevator.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// Fills a small page table whose builders return labels reading "how:name", so that a check can
// tell from the text and the desktop property which builder ran and with which context. table()
// supplies three entries (both forms, desktop alone, page alone) and counts the argument reads
// through a counter its caller owns; the last test fills a table of its own through the short
// adders. textOf() both reads and deletes a built widget, so it has to be the last use of that
// widget.
struct Made {
    QString how;
    QString name;
    bool desktop;
};

// The label has no parent, so the receiver must delete it. The context's desktop flag is kept as a
// property because the text tells which builder was called, not which context reached it.
QLabel* made(const QString& how, const QString& name, const ScreenBuild& b)
{
    auto* label = new QLabel(how + ":" + name);
    label->setProperty("desktop", b.context.desktop);
    return label;
}

// The reader lambda keeps the pointer, so the counter must outlive the returned table.
ScreenPages table(int* reads)
{
    ScreenPages pages;
    pages.add<Elevator>({
        .name = "ElevatorDetailScreen",
        .read = [reads](const StateReader& a) {
            ++*reads;
            return a.requireRecord<Elevator>("elevator");
        },
        .desktop = [](const Elevator& e, const ScreenBuild& b) -> QWidget* { return made("desktop", e.name, b); },
        .page = [](const Elevator& e, const ScreenBuild& b) -> QWidget* { return made("page", e.name, b); },
    });
    // A missing id becomes an empty string instead of an error, unlike the elevator entry, whose
    // reader demands its record.
    pages.add<QString>({
        .name = "BuildingIssueHistoryScreen",
        .read = [](const StateReader& a) { return a.text("buildingId").value_or(QString()); },
        .desktop = [](const QString& id, const ScreenBuild& b) -> QWidget* { return made("desktop", id, b); },
    });
    // A plain entry has no read step: its builder gets the build alone and takes nothing from the
    // arguments.
    pages.add(ScreenPages::Plain{
        .name = "TechnicianHomeScreen",
        .page = [](const ScreenBuild& b) -> QWidget* { return made("page", "home", b); },
    });
    return pages;
}

QString textOf(QWidget* widget)
{
    // Owning the widget before the cast frees it whatever its type; the text is copied out before
    // the owner goes. A null or a widget that is no label gives an empty string.
    std::unique_ptr<QWidget> owned(widget);
    auto* label = qobject_cast<QLabel*>(widget);
    return label ? label->text() : QString();
}

} // namespace

TEST(ScreenPages, OneEntryGivesTheDesktopBodyAndThePage)
{
    int reads = 0;
    const ScreenPages pages = table(&reads);
    Elevator elevator;
    elevator.id = "e1";
    elevator.name = "A Blok";
    ScreenBuild desktop{.args = StateReader({{"elevator", NavigationRecords::wrap(elevator)}}),
                        .context = ScreenContext::desktopScreen(nullptr, ManagerRoute::elevators)};
    // The same arguments serve both builds; the context alone differs.
    ScreenBuild page{.args = desktop.args, .context = ScreenContext::page()};

    EXPECT_EQ(textOf(pages.desktop("ElevatorDetailScreen", desktop)), "desktop:A Blok");
    EXPECT_EQ(textOf(pages.page("ElevatorDetailScreen", page)), "page:A Blok");
    EXPECT_EQ(reads, 2) << "the arguments are read for each build";
    // The names come in the order of adding, and an entry with both forms is listed once.
    EXPECT_EQ(pages.names(), (QStringList{"ElevatorDetailScreen", "BuildingIssueHistoryScreen", "TechnicianHomeScreen"}));

    const struct {
        const char* name;
        bool desktop;
        bool page;
    } cases[] = {
        {"ElevatorDetailScreen", true, true},
        {"BuildingIssueHistoryScreen", true, false},
        {"TechnicianHomeScreen", false, true},
        {"NoSuchScreen", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pages.hasDesktop(c.name), c.desktop);
        EXPECT_EQ(pages.hasPage(c.name), c.page);
    }
}

TEST(ScreenPages, ABadArgumentFailsBeforeAnythingIsBuilt)
{
    int reads = 0;
    const ScreenPages pages = table(&reads);
    // The key is there but holds a plain string instead of a wrapped record, so the reader throws.
    // The second call below passes an empty build, where the key is missing altogether.
    ScreenBuild build{.args = StateReader({{"elevator", QString("e1")}}), .context = ScreenContext::page()};
    EXPECT_THROW(pages.page("ElevatorDetailScreen", build), ScreenArgumentError);
    EXPECT_THROW(pages.desktop("ElevatorDetailScreen", {}), ScreenArgumentError) << "a missing record";
}

TEST(ScreenPages, TheFramesBuilderTableComesFromTheEntries)
{
    int reads = 0;
    const ScreenPages pages = table(&reads);
    ScreenBuilders builders;
    pages.addDesktopBuilders(builders);
    EXPECT_TRUE(builders.has("ElevatorDetailScreen"));
    EXPECT_TRUE(builders.has("BuildingIssueHistoryScreen"));
    EXPECT_FALSE(builders.has("TechnicianHomeScreen")) << "a page-only screen has no desktop body";
    ScreenBuild build{.args = StateReader({{"buildingId", QString("b7")}}),
                      .context = ScreenContext::desktopScreen(nullptr, ManagerRoute::buildings)};
    QWidget* body = builders.build("BuildingIssueHistoryScreen", build);
    ASSERT_TRUE(body);
    // The property must be read before textOf(), which deletes the body.
    EXPECT_TRUE(body->property("desktop").toBool());
    EXPECT_EQ(textOf(body), "desktop:b7");
}

TEST(ScreenPages, TheShortAddersGiveTheBodyThePageOrBoth)
{
    ScreenPages pages;
    const ScreenPages::Build build = [](const ScreenBuild& b) -> QWidget* { return made("built", "x", b); };
    pages.addBoth("Both", build);
    pages.addPage("PageOnly", build);
    pages.addDesktop("DesktopOnly", build);
    const ScreenBuild desktop{.context = ScreenContext::desktopScreen(nullptr, ManagerRoute::dashboard)};
    const ScreenBuild page{.context = ScreenContext::page()};
    const struct {
        const char* name;
        bool desktop;
        bool page;
    } cases[] = {{"Both", true, true}, {"PageOnly", false, true}, {"DesktopOnly", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pages.hasDesktop(c.name), c.desktop);
        EXPECT_EQ(pages.hasPage(c.name), c.page);
        // Both forms are asked for even where the entry lacks one: the result is then null, not an
        // exception.
        std::unique_ptr<QWidget> body(pages.desktop(c.name, desktop));
        std::unique_ptr<QWidget> shown(pages.page(c.name, page));
        EXPECT_EQ(body != nullptr, c.desktop);
        EXPECT_EQ(shown != nullptr, c.page);
        // one build serves both: the context it is handed tells which form it makes
        if (body) {
            EXPECT_TRUE(body->property("desktop").toBool());
        }
        if (shown) {
            EXPECT_FALSE(shown->property("desktop").toBool());
        }
    }
    EXPECT_EQ(pages.names(), (QStringList{"Both", "PageOnly", "DesktopOnly"}));
}
