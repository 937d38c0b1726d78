/*
 * Shows a fixed list of entries as menu cards and opens the one that is chosen. The constructor
 * builds the cards from the shared list, and each card reports its index to openEntry, which
 * navigates by route on the desktop or pushes a page built by the injected factory elsewhere.
 */
#include "screens/reports/reports_modules_screen.h"

#include "components/menu_entry_card.h"
#include "layouts/page_navigator.h"
#include "providers/route_provider.h"

const QList<ReportsModulesScreen::Entry>& ReportsModulesScreen::entries()
{
    // The order matters: openEntry's desktop switch picks a route by position, so index 1 must
    // stay the contracts entry. Moving or inserting an entry means changing the switch too.
    static const QList<Entry> list{
        {QStringLiteral("Teknisyen Raporu"), QStringLiteral("Teknisyenlerin bakım, arıza ve performans istatistikleri"),
         QStringLiteral("engineering"), QStringLiteral("TechnicianReportScreen")},
        {QStringLiteral("Belge Yönetimi"), QStringLiteral("Sözleşmeler ve doküman yönetimi"), QStringLiteral("description"),
         QStringLiteral("ContractsListScreen")},
        {QStringLiteral("Durum Değişiklikleri"), QStringLiteral("Aktivasyon ve pasifleştirme izleme dashboard'u"),
         QStringLiteral("analytics"), QStringLiteral("StatusChangesDashboard")},
    };
    return list;
}

ReportsModulesScreen::ReportsModulesScreen(const ScreenContext& context, PageFactory page, QWidget* parent)
    : Screen(context, parent), m_page(std::move(page))
{
    setObjectName(QStringLiteral("reportsModulesScreen"));
    m_cards = menuEntryPage(this, {.name = QStringLiteral("reportsModulesContent"),
                                   .barTitle = QStringLiteral("Belge ve Raporlar"),
                                   .desktop = isDesktop(),
                                   .entries = largeMenuEntries(entries()),
                                   .onOpen = [this](int index) { openEntry(index); }});
}

void ReportsModulesScreen::openEntry(int index)
{
    if (index < 0 || index >= entries().size())
        return;
    // The desktop branch returns even without a provider, so it never falls through to pushing a
    // page.
    if (isDesktop()) {
        RouteProvider* provider = routes();
        if (!provider)
            return;
        switch (index) {
        case 0:
            provider->navigateTo(ManagerRoute::technicianReport);
            break;
        case 1:
            provider->navigateToContracts();
            break;
        default:
            provider->navigateToStatusChangesDashboard();
            break;
        }
        return;
    }
    // Without a navigator, or with the default empty factory, the tap does nothing; calling an
    // empty std::function would throw.
    if (PageNavigator* navigator = pages(); navigator && m_page)
        navigator->push(m_page(entries()[index].screen));
}
