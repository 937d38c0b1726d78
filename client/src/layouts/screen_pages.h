#pragma once

#include "layouts/screen_builders.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>

class ScreenHost;

// The one table of the program's screens: each screen area fills it with one
// entry per screen, read by both the desktop frame (the body a route shows)
// and the small-screen pages (a page pushed by name). An entry holds the
// screen's name, the reader of its arguments (which checks them: a missing or
// mistyped record is a ScreenArgumentError), the desktop body and the
// small-screen page, both built from the arguments as read:
//
//   pages.add<Elevator>({
//       .name = "ElevatorDetailScreen",
//       .read = [](const StateReader& a) { return a.requireRecord<Elevator>("elevator"); },
//       .desktop = [](const Elevator& e, const ScreenBuild& b) -> QWidget* { return new ElevatorDetailScreen(e, b.context); },
//       .page = [](const Elevator& e, const ScreenBuild& b) -> QWidget* { return new ElevatorDetailScreen(e, b.context); },
//   });
//
// b.context is the desktop frame's (desktop = true, the routes) or a page's
// (ScreenContext::page with the registry); b.host the program's shared state
// holders and pages. An entry without `desktop` has no desktop body (the frame
// shows the route's title over an empty body); without `page`, no page.
class ScreenPages {
public:
    // The program's table, filled by the screen areas (the program calls
    // registerScreenAreas, app/screen_areas.h, once at start): the desktop
    // builders take its desktop bodies, the root view its pages.
    static ScreenPages& program();

    template <typename Args>
    struct Entry {
        QString name;
        std::function<Args(const StateReader& args)> read;
        std::function<QWidget*(const Args& args, const ScreenBuild& build)> desktop;
        std::function<QWidget*(const Args& args, const ScreenBuild& build)> page;
    };
    // A screen that takes no arguments of its own (or reads them itself).
    struct Plain {
        QString name;
        std::function<QWidget*(const ScreenBuild& build)> desktop;
        std::function<QWidget*(const ScreenBuild& build)> page;
    };

    template <typename Args>
    void add(Entry<Args> entry)
    {
        Erased e;
        e.read = [read = entry.read](const StateReader& args) { return std::any(read(args)); };
        if (entry.desktop)
            e.desktop = [build = entry.desktop](const std::any& args, const ScreenBuild& b) {
                return build(std::any_cast<const Args&>(args), b);
            };
        if (entry.page)
            e.page = [build = entry.page](const std::any& args, const ScreenBuild& b) {
                return build(std::any_cast<const Args&>(args), b);
            };
        insert(entry.name, std::move(e));
    }
    void add(Plain entry);
    using Build = std::function<QWidget*(const ScreenBuild& build)>;
    // The same build for the desktop body and the page (b.context tells which).
    void addBoth(const QString& name, const Build& build);
    // Only a small-screen page, or only a desktop body.
    void addPage(const QString& name, Build build);
    void addDesktop(const QString& name, Build build);

    // The build's host: the one that asked for a page, else the running one
    // (the desktop frame's builds); none without the program's root view.
    static ScreenHost* hostOf(const ScreenBuild& build);

    bool has(const QString& name) const { return m_entries.contains(name); }
    bool hasDesktop(const QString& name) const;
    bool hasPage(const QString& name) const;
    QStringList names() const;

    // The screen's desktop body or page; none when the table has none. The
    // arguments are read first (from build.args), so a bad argument is a
    // ScreenArgumentError before anything is built.
    QWidget* desktop(const QString& name, const ScreenBuild& build) const;
    QWidget* page(const QString& name, const ScreenBuild& build) const;

    // The desktop builder table of the frame (ScreenBuilders) with every
    // entry that has a desktop body; the builders read this table, which
    // must outlive them.
    void addDesktopBuilders(ScreenBuilders& builders) const;

private:
    struct Erased {
        std::function<std::any(const StateReader&)> read;
        std::function<QWidget*(const std::any&, const ScreenBuild&)> desktop;
        std::function<QWidget*(const std::any&, const ScreenBuild&)> page;
    };
    void insert(const QString& name, Erased entry);

    QHash<QString, Erased> m_entries;
    QStringList m_order;
};
