/*
 * Keeps the desktop table of screen factories, filled on first use and never destroyed, and makes
 * copies of it bound to another service registry.
 */
#include "layouts/screen_builders.h"

ScreenBuilders& ScreenBuilders::desktop()
{
    static ScreenBuilders* table = [] {
        auto* builders = new ScreenBuilders;
        registerDesktopScreens(*builders);
        return builders;
    }();
    return *table;
}

QWidget* ScreenBuilders::build(const QString& screen, const ScreenBuild& build) const
{
    const auto found = m_factories.constFind(screen);
    return found == m_factories.constEnd() ? nullptr : (*found)(build);
}

std::shared_ptr<ScreenBuilders> ScreenBuilders::withServices(ServiceLocator& services)
{
    // Only the copy gets the registry, which is not owned and must outlive its use.
    auto builders = std::make_shared<ScreenBuilders>(desktop());
    builders->setServices(&services);
    return builders;
}
