/*
 * Builds a menu page of three cards and turns the index of an opened card into navigation. The
 * constructor copies the static entry list into card options and hands them to the page builder,
 * whose open callback leads back to openEntry. From there a desktop layout goes through the route
 * provider, while otherwise a page made by the injected factory is pushed on the navigator.
 */
#include "screens/maintenance/maintenance_modules_screen.h"

#include "components/menu_entry_card.h"
#include "layouts/page_navigator.h"
#include "layouts/screen_host.h"
#include "providers/route_provider.h"
#include "utils/uuid.h"

// The order is a contract: openEntry picks the destination by position, so moving an entry here
// means moving its branch in both chains there.
const QList<MaintenanceModulesScreen::Entry>& MaintenanceModulesScreen::entries()
{
    static const QList<Entry> list{
        {QStringLiteral("Bekleyen Bakımlar"), QStringLiteral("Planlanmış ve bekleyen bakım işlemleri"),
         QStringLiteral("pending_actions")},
        {QStringLiteral("Bakım Oluştur"), QStringLiteral("Periyodik bakım dışı bakım planlaması"),
         QStringLiteral("add_circle_outline")},
        {QStringLiteral("Bakım Geçmişi"), QStringLiteral("Tamamlanmış bakım kayıtları"), QStringLiteral("history")},
    };
    return list;
}

MaintenanceModulesScreen::MaintenanceModulesScreen(const ScreenContext& context, PageFactory page,
                                                   std::function<QString()> newId, QWidget* parent)
    : Screen(context, parent), m_page(std::move(page)), m_newId(std::move(newId))
{
    setObjectName(QStringLiteral("maintenanceModulesScreen"));
    QList<MenuEntryCardOptions> cards;
    for (const Entry& entry : entries())
        cards.append(
            {.icon = entry.icon, .title = entry.title, .description = entry.description, .iconBox = 48, .descriptionGap = 4});
    m_cards = menuEntryPage(this, {.name = QStringLiteral("maintenanceModulesContent"),
                                   .barTitle = QStringLiteral("Bakım Modülü"),
                                   .desktop = isDesktop(),
                                   .entries = cards,
                                   .onOpen = [this](int index) { openEntry(index); }});
}

void MaintenanceModulesScreen::openEntry(int index)
{
    // The upper bound follows the list, but the branches below don't: a fourth entry, index 3,
    // would pass here and open the history.
    if (index < 0 || index >= entries().size())
        return;
    // In the manager's frame on the small screen the menu pushes the pages of
    // the small screen, as its page form does.
    const ScreenHost* host = ScreenHost::current();
    // A missing host counts as desktop, so only a host with another form sends a desktop screen on
    // to the pushed pages.
    if (isDesktop() && (!host || host->form() == AppForm::desktop)) {
        RouteProvider* provider = routes();
        if (!provider)
            return;
        if (index == 0)
            provider->navigateToPendingMaintenance();
        else if (index == 1)
            provider->navigateToCreateMaintenance();
        else
            provider->navigateToMaintenanceHistory();
        return;
    }
    PageNavigator* navigator = pages();
    // An empty factory must be caught here, since calling an empty std::function throws.
    if (!navigator || !m_page)
        return;
    QWidget* page = nullptr;
    if (index == 0)
        page = m_page(QStringLiteral("PendingMaintenanceScreen"), {{QStringLiteral("isDesktop"), false}});
    else if (index == 1)
        page = m_page(QStringLiteral("SingleMaintenanceScreen"),
                      {{QStringLiteral("maintenanceId"), m_newId ? m_newId() : Uuid::v4()},
                       {QStringLiteral("isDesktop"), false}});
    else
        page = m_page(QStringLiteral("MaintenanceHistoryScreen"),
                      {{QStringLiteral("technicianId"), QString()}, {QStringLiteral("isDesktop"), false}});
    // The factory may return null, in which case the menu stays as it is.
    if (page)
        navigator->push(page);
}
