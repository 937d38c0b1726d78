/*
 * Looks up a page factory by name, runs it and hands the new page to the page stack found from
 * `from`. Unknown names are logged and end in null or false.
 */
#include "layouts/page_routes.h"

#include "layouts/page_navigator.h"
#include "utils/logger.h"

PageRoutes& PageRoutes::shared()
{
    static PageRoutes routes;
    return routes;
}

QWidget* PageRoutes::build(const QString& name) const
{
    const auto found = m_factories.constFind(name);
    // An empty factory counts as missing, since calling it would throw.
    if (found == m_factories.cend() || !*found) {
        Logger::warning(QStringLiteral("PageRoutes - No page named ") + name);
        return nullptr;
    }
    return (*found)();
}

bool PageRoutes::replaceWith(QWidget* from, const QString& name, bool slideIn) const
{
    // Found before building, so without a stack no page is made that nobody would own.
    PageNavigator* pages = PageNavigator::of(from);
    if (!pages)
        return false;
    QWidget* page = build(name);
    if (!page)
        return false;
    pages->replace(page);
    if (slideIn)
        pages->slideIn(page);
    return true;
}

bool PageRoutes::resetTo(QWidget* from, const QString& name) const
{
    PageNavigator* pages = PageNavigator::of(from);
    if (!pages)
        return false;
    QWidget* page = build(name);
    if (!page)
        return false;
    pages->pushAndRemoveAll(page);
    return true;
}
