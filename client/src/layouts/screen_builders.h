#pragma once

#include "layouts/screen.h"
#include "navigation/navigation_entry.h"
#include "navigation/state_reader.h"

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

// What a builder gets: the screen's arguments as the body table names them,
// the context to hand the screen, and the entry it was built for.
struct ScreenBuild {
    StateReader args;
    ScreenContext context;
    const NavigationEntry* entry = nullptr;
};

// Screen class name -> factory. The desktop table is filled in
// layouts/desktop_screens.cpp; tests make their own tables.
class ScreenBuilders {
public:
    using Factory = std::function<QWidget*(const ScreenBuild& build)>;

    // The program's desktop screens (registerDesktopScreens, on first use).
    static ScreenBuilders& desktop();

    void add(const QString& screen, Factory factory) { m_factories.insert(screen, std::move(factory)); }
    bool has(const QString& screen) const { return m_factories.contains(screen); }
    // None when the screen has no builder yet.
    QWidget* build(const QString& screen, const ScreenBuild& build) const;

private:
    QHash<QString, Factory> m_factories;
};

// Adds every desktop screen that exists to the table.
void registerDesktopScreens(ScreenBuilders& builders);
