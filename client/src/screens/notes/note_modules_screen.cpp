/*
 * Draws one clickable card for each row of a static table and sends a click back to that table by
 * index. The constructor builds the cards in the order of entries(), and a card's click passes its
 * position to openEntry(), which looks the row up again and takes from it either the route or the
 * screen name. The table is thus the one place that ties a card's text to its destination.
 */
#include "screens/notes/note_modules_screen.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "components/menu_entry_card.h"
#include "layouts/page_navigator.h"
#include "providers/route_provider.h"
#include "theme/app_colors.h"
#include "components/app_bars.h"

#include <QVBoxLayout>

const QList<NoteModulesScreen::Entry>& NoteModulesScreen::entries()
{
    // Built on the first call and kept for the rest of the program, so references into the list
    // stay valid. Row order is both the card order and the index openEntry() expects.
    static const QList<Entry> list{
        {QStringLiteral("Teknisyen Not Atama"), QStringLiteral("Teknisyenlere not ve görev ataması yapın"),
         QStringLiteral("assignment_add"), ManagerRoute::noteAssignment, QStringLiteral("ManagerNoteAssignmentScreen")},
        {QStringLiteral("Not Görüntüleme"), QStringLiteral("Atanan notların geçmişini ve durumunu görüntüleyin"),
         QStringLiteral("history"), ManagerRoute::noteHistory, QStringLiteral("ManagerTechnicianNotesViewScreen")},
        {QStringLiteral("Teknisyen Not Raporu"), QStringLiteral("Not ve görev analizlerini ve raporlarını inceleyin"),
         QStringLiteral("analytics"), ManagerRoute::noteReports, QStringLiteral("ReportsModulesScreen")},
    };
    return list;
}

NoteModulesScreen::NoteModulesScreen(const ScreenContext& context, PageFactory page, QWidget* parent)
    : Screen(context, parent), m_page(std::move(page))
{
    setObjectName(QStringLiteral("noteModulesScreen"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("noteModulesContent"));
    if (!isDesktop())
        content->setStyleSheet(QStringLiteral("#noteModulesContent { background: %1; }").arg(AppColors::background.name()));
    auto* column = Box::column(content, {16, 16, 16, 32}, 8);
    for (int i = 0; i < entries().size(); ++i) {
        const Entry& e = entries()[i];
        ClickableFrame* card = menuEntryCard({.icon = e.icon, .title = e.title, .description = e.description});
        connect(card, &ClickableFrame::clicked, this, [this, i] { openEntry(i); });
        column->addWidget(card);
        m_cards.append(card);
    }
    column->addStretch(1);
    auto* layout = Box::column(this, {0, 0, 0, 0}, 0);
    if (!isDesktop())
        layout->addWidget(new CustomAppBar({.title = QStringLiteral("Not Yönetimi")}));
    layout->addWidget(verticalScrollArea(content, this), 1);
}

void NoteModulesScreen::openEntry(int index)
{
    // The method is public, so the index is checked here: with three rows, -1 and 3 both return
    // without effect.
    if (index < 0 || index >= entries().size())
        return;
    const Entry& e = entries()[index];
    if (isDesktop()) {
        if (routes())
            routes()->navigateTo(e.route);
        return;
    }
    // An empty factory, which is the constructor's default, ends the call here, and a null widget
    // from the factory is not pushed.
    if (pages() && m_page)
        if (QWidget* page = m_page(e.screen))
            pages()->push(page);
}
