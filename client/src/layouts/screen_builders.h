#pragma once

#include "layouts/screen.h"
#include "navigation/navigation_entry.h"
#include "navigation/state_reader.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IssueService;
class QObject;
class ScreenHost;
class QWidget;

// What a builder gets: the screen's arguments as the body table names them,
// the context to hand the screen (with the service registry), and the entry
// it was built for. Read a record argument with args.requireRecord<R>(key):
// a missing or mistyped one fails with a clear message, never undefined
// behaviour.
struct ScreenBuild {
    StateReader args;
    ScreenContext context;
    const NavigationEntry* entry = nullptr;
    // The issue facade made for this build (the body table's issue screens);
    // the frame keeps it as long as the screen.
    std::shared_ptr<IssueService> issues;
    // The contract form state made for this build (the import stepper): the
    // frame holds it as long as the screen, a task of the screen that goes
    // on after it (an import) as long as it runs.
    std::shared_ptr<QObject> contractForm;
    // The program's shared state holders and pages (layouts/screen_host.h);
    // none in a frame without the program's root view.
    ScreenHost* host = nullptr;
    // The widget the page goes into, when the builder can make it there: a
    // finished page put into a styled parent restyles all it holds once more.
    QWidget* parent = nullptr;
};

// Screen class name -> factory. The one table of the program's desktop
// screens is the page table's desktop bodies (layouts/screen_pages.h, which
// every screen area fills); tests make their own tables or take a copy of the
// program's bound to their registry (withServices).
class ScreenBuilders {
public:
    using Factory = std::function<QWidget*(const ScreenBuild& build)>;

    // The program's desktop screens (registerDesktopScreens, on first use).
    static ScreenBuilders& desktop();

    // A copy of the program's table whose screens take their services from
    // `services` (the frame hands it on in every ScreenContext).
    static std::shared_ptr<ScreenBuilders> withServices(ServiceLocator& services);

    void add(const QString& screen, Factory factory) { m_factories.insert(screen, std::move(factory)); }
    ServiceLocator* services() const { return m_services; }
    void setServices(ServiceLocator* services) { m_services = services; }
    bool has(const QString& screen) const { return m_factories.contains(screen); }
    QStringList names() const { return m_factories.keys(); }
    // None when the screen has no builder yet.
    QWidget* build(const QString& screen, const ScreenBuild& build) const;

private:
    QHash<QString, Factory> m_factories;
    ServiceLocator* m_services = nullptr;
};

// Adds every desktop body of the program's page table to the table.
void registerDesktopScreens(ScreenBuilders& builders);
