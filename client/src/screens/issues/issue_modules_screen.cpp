/*
 * Builds a scrolling column of menu cards for the signed-in user's role and turns a click on a
 * card into navigation. The constructor prepares the column and draws it once; redrawList repeats
 * the drawing and has to be called after the user changes, since nothing here listens for that. A
 * click carries its entry to openEntry, which either moves the desktop frame's route or asks the
 * page factory for a widget and pushes it.
 */
#include "screens/issues/issue_modules_screen.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "components/menu_entry_card.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "layouts/screen_host.h"
#include "providers/route_provider.h"
#include "theme/app_colors.h"
#include "components/app_bars.h"

#include <QScrollArea>
#include <QVBoxLayout>

// An empty role equals no UserRole, so without a user both tests fail and three entries remain. A
// technician gets four, with the assigned issues third; a manager gets the approvals in that
// place.
QList<IssueModulesScreen::EntryText> IssueModulesScreen::entriesFor(std::optional<UserRole> role)
{
    QList<EntryText> list{
        {Entry::activeIssues, QStringLiteral("Aktif Arızalar"), QStringLiteral("Devam eden arıza bildirimleri ve durumları"),
         QStringLiteral("warning")},
        {Entry::createIssue, QStringLiteral("Yeni Arıza Kaydı"), QStringLiteral("Asansör arıza kaydı oluşturma"),
         QStringLiteral("add_circle_outline")},
    };
    if (role == UserRole::technician)
        list.append({Entry::assignedIssues, QStringLiteral("Atanmış Arızalar"), QStringLiteral("Size atanmış arıza bildirimleri"),
                     QStringLiteral("engineering")});
    if (role == UserRole::manager)
        list.append({Entry::pendingApproval, QStringLiteral("Onay Bekleyen Arızalar"),
                     QStringLiteral("Teknisyenler tarafından çözülmüş, onay bekleyen arızalar"), QStringLiteral("approval")});
    list.append({Entry::issueHistory, QStringLiteral("Arıza Geçmişi"), QStringLiteral("Tüm arızaların geçmişi ve arşivlenmiş kayıtlar"),
                 QStringLiteral("history")});
    return list;
}

IssueModulesScreen::IssueModulesScreen(const ScreenContext& context, PageFactory page,
                                       std::function<std::optional<User>()> signedInUser, QWidget* parent)
    : Screen(context, parent), m_page(std::move(page)), m_signedInUser(std::move(signedInUser))
{
    setObjectName(QStringLiteral("issueModulesScreen"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("issueModulesContent"));
    content->setStyleSheet(QStringLiteral("#issueModulesContent { background: %1; }").arg(AppColors::background.name()));
    m_column = Box::column(content, {16, 16, 16, 32}, 12);
    // Needs m_column, so it can't move above the line that creates it.
    redrawList();

    auto* layout = Box::column(this, {0, 0, 0, 0});
    QScrollArea* scroll = verticalScrollArea(content, this);
    if (isDesktop()) {
        layout->addWidget(scroll);
        return;
    }
    auto* bar = new CustomAppBar({.title = QStringLiteral("Arıza Modülü")});
    layout->addWidget(new PageScaffold(bar, scroll));
}

void IssueModulesScreen::redrawList()
{
    // The cards are deleted at once, so a call from inside a card's own click would destroy the
    // sender while it is still signalling.
    for (QWidget* card : m_cards)
        delete card;
    m_cards.clear();
    // Takes out the stretch of the previous draw as well; left in, it would stand above the new
    // cards and push them down.
    while (QLayoutItem* item = m_column->takeAt(0))
        delete item;
    // A missing user function counts as nobody signed in.
    const std::optional<User> user = m_signedInUser ? m_signedInUser() : std::nullopt;
    m_shown = entriesFor(user ? std::optional<UserRole>(user->role) : std::nullopt);
    for (const EntryText& text : m_shown) {
        ClickableFrame* card = menuEntryCard(
            {.icon = text.icon, .title = text.title, .description = text.description, .iconBox = 48, .descriptionGap = 4});
        card->setObjectName(QStringLiteral("issueModule_") + text.title);
        // Copied by value, because `text` refers into m_shown, which the next redraw replaces.
        const Entry entry = text.entry;
        connect(card, &ClickableFrame::clicked, this, [this, entry] { openEntry(entry); });
        m_column->addWidget(card);
        m_cards.append(card);
    }
    m_column->addStretch(1);
}

void IssueModulesScreen::openEntry(Entry entry)
{
    const QVariantMap page{{QStringLiteral("isDesktop"), false}};
    // In the manager's frame on the small screen the list pushes the pages of
    // the small screen, as its page form does.
    const ScreenHost* host = ScreenHost::current();
    // Without a host, a desktop screen still goes by route; a host in another form sends it on to
    // the pushed pages below.
    if (isDesktop() && entry != Entry::assignedIssues && (!host || host->form() == AppForm::desktop)) {
        RouteProvider* provider = routes();
        if (!provider)
            return;
        switch (entry) {
        case Entry::activeIssues: provider->navigateToActiveIssues(); break;
        case Entry::createIssue: provider->navigateToCreateIssue(); break;
        case Entry::pendingApproval: provider->navigateToPendingApproval(); break;
        case Entry::issueHistory: provider->navigateToIssueHistory(); break;
        // Not reached, as the condition above keeps this entry out; it is listed so that the
        // switch names each Entry.
        case Entry::assignedIssues: break;
        }
        return;
    }
    PageNavigator* navigator = pages();
    if (!navigator || !m_page)
        return;
    QWidget* shown = nullptr;
    switch (entry) {
    case Entry::activeIssues: shown = m_page(QStringLiteral("ActiveIssuesScreen"), page); break;
    case Entry::createIssue: shown = m_page(QStringLiteral("CreateIssueScreen"), page); break;
    case Entry::assignedIssues: shown = m_page(QStringLiteral("AssignedIssuesScreen"), {}); break;
    case Entry::pendingApproval:
        shown = m_page(QStringLiteral("PendingApprovalScreen"), {{QStringLiteral("hideAppBar"), false}});
        break;
    case Entry::issueHistory: shown = m_page(QStringLiteral("IssueHistoryScreen"), page); break;
    }
    // A factory that returns null leaves the navigation as it was.
    if (shown)
        navigator->push(shown);
}
