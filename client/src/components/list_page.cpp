/*
 * Turns a list's callbacks into an app bar with a menu, and can stack that bar over a body widget.
 * Flags derived from the callbacks decide which entries are built. A chosen entry comes back as a
 * string key, which is matched to its callback again.
 */
#include "components/list_page.h"

#include "layouts/box_layouts.h"
#include "layouts/page_scaffold.h"
#include "components/app_bars.h"

#include <QVBoxLayout>

void ListPageMenu::run(const QString& key) const
{
    const std::function<void()>* action = key == QLatin1String("refresh")         ? &refresh
                                          : key == QLatin1String("reset_filters") ? &resetFilters
                                          : key == QLatin1String("print")         ? &print
                                          : key == QLatin1String("export")        ? &exportFile
                                                                                  : nullptr;
    // An unknown key leaves the pointer null, and a known key may have an empty function, whose
    // call would throw std::bad_function_call.
    if (action && *action)
        (*action)();
}

AppBarWithActions* addListPage(QWidget* host, const QString& title, QWidget* body, ListPageMenu menu)
{
    AppBarWithActions* appBar = listPageBar(title, std::move(menu));
    auto* layout = Box::column(host, {0, 0, 0, 0});
    layout->addWidget(new PageScaffold(appBar, body));
    return appBar;
}

AppBarWithActions* listPageBar(const QString& title, ListPageMenu menu)
{
    // Must precede the entries below, which test print and exportFile: with only exports set, both
    // still show.
    if (menu.exports) {
        menu.print = [run = menu.exports] { run(false); };
        menu.exportFile = [run = menu.exports] { run(true); };
    }
    const QList<MenuEntry> entries = AppBarHelper::buildCommonMenuItems({.showRefresh = bool(menu.refresh),
                                                                         .showResetFilters = bool(menu.resetFilters),
                                                                         .showPrint = bool(menu.print),
                                                                         .showExport = bool(menu.exportFile)});
    // The handler captures menu by value because the parameter is gone once this function returns.
    auto* appBar = new AppBarWithActions({.title = title,
                                          .showBackButton = true,
                                          .menuItems = entries,
                                          .onMenuItemSelected = [menu](const QString& key) { menu.run(key); }});
    return appBar;
}
