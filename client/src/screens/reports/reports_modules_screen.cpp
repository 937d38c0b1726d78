#include "screens/reports/reports_modules_screen.h"

#include "components/icon_widgets.h"
#include "components/menu_entry_card.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "providers/route_provider.h"
#include "theme/app_colors.h"
#include "widgets/app_bars.h"

#include <QScrollArea>
#include <QVBoxLayout>

const QList<ReportsModulesScreen::Entry>& ReportsModulesScreen::entries()
{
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
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("reportsModulesContent"));
    content->setStyleSheet(QStringLiteral("#reportsModulesContent { background: %1; }").arg(AppColors::background.name()));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 32);
    column->setSpacing(12);
    for (int i = 0; i < entries().size(); ++i) {
        const Entry& entry = entries()[i];
        ClickableFrame* card = menuEntryCard(
            {.icon = entry.icon, .title = entry.title, .description = entry.description, .iconBox = 48, .descriptionGap = 4});
        connect(card, &ClickableFrame::clicked, this, [this, i] { openEntry(i); });
        column->addWidget(card);
        m_cards.append(card);
    }
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = verticalScrollArea(content, this);
    if (isDesktop()) {
        layout->addWidget(scroll);
        return;
    }
    auto* bar = new CustomAppBar({.title = QStringLiteral("Belge ve Raporlar")});
    layout->addWidget(new PageScaffold(bar, scroll));
}

void ReportsModulesScreen::openEntry(int index)
{
    if (index < 0 || index >= entries().size())
        return;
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
    if (PageNavigator* navigator = pages(); navigator && m_page)
        navigator->push(m_page(entries()[index].screen));
}
