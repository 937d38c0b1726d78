/*
 * Builds the top bars: a base lays out a leading widget, a stretch and a row of trailing buttons,
 * and three bars fill it from their options. The title is a child outside that layout, placed by
 * hand on a resize or title change so that it can be centred on the whole bar and cut when too
 * long. The full title is kept apart from the label's text, which may be shortened. Menu choices
 * reach one handler by key, both from the popup and through chooseMenuEntry.
 */
#include "components/app_bars.h"

#include "layouts/global_error_dialog.h"
#include "layouts/icon_widgets.h"
#include "layouts/page_navigator.h"
#include "layouts/page_scaffold.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>

namespace AppBarHelper {

QList<MenuEntry> buildCommonMenuItems(const CommonMenu& flags)
{
    // With no flag set the list is empty, and the bars then add no menu button.
    QList<MenuEntry> entries;
    if (flags.showRefresh)
        entries.append({QStringLiteral("refresh"), QStringLiteral("Yenile"), QStringLiteral("refresh")});
    if (flags.showResetFilters)
        entries.append({QStringLiteral("reset_filters"), QStringLiteral("Filtreleri Sıfırla"),
                        QStringLiteral("filter_alt_off")});
    if (flags.showPrint)
        entries.append({QStringLiteral("print"), QStringLiteral("Yazdır"), QStringLiteral("print")});
    if (flags.showExport)
        entries.append({QStringLiteral("export"), QStringLiteral("Excel'e Aktar"), QStringLiteral("download")});
    if (flags.showMap)
        entries.append({QStringLiteral("map"), QStringLiteral("Yapı Haritası"), QStringLiteral("map")});
    if (flags.showLogout)
        entries.append({QStringLiteral("logout"), QStringLiteral("Çıkış Yap"), QStringLiteral("logout")});
    return entries;
}

} // namespace AppBarHelper

namespace {

// The entry's icon in `primary` on a light `primary` tint.
QIcon menuEntryIcon(const QString& name)
{
    constexpr int box = 32;
    // 64 real pixels at a ratio of 2 give 32 units to paint in. The 20 unit icon at 6 leaves 6 on
    // the far side too, so it sits in the middle of the tint.
    QPixmap pixmap(box * 2, box * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(AppColors::primary, 10));
    painter.drawRoundedRect(QRectF(0, 0, box, box), 8, 8);
    painter.drawPixmap(6, 6, AppIcons::pixmap(name, AppColors::primary, 20));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

AppBarBase::AppBarBase(const QString& title, const std::optional<QColor>& background, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("appBar"));
    GlobalErrorDialog::markTopBar(this);
    setAttribute(Qt::WA_StyledBackground);
    // by type: screens rename their bar and keep its colour
    setStyleSheet(QStringLiteral("AppBarBase { background: %1; }").arg(AppColors::css(background.value_or(AppColors::primary))));
    setFixedHeight(barHeight);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(8, 0, 8, 0);
    m_row->setSpacing(4);
    // Keeps the actions at the right end; setLeading inserts in front of it at index 0.
    m_row->addStretch(1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(0);
    m_row->addLayout(m_actions);
    m_fullTitle = title;
    m_title = AppTypography::titleLarge().withSize(20).withWeight(600).withColor(AppColors::white).label(title, this);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    // A title may come from loaded data; as plain text, angle brackets in it are shown and not
    // read as markup.
    m_title->setTextFormat(Qt::PlainText);
}

// The label may hold a shortened text, so the kept title is returned.
QString AppBarBase::title() const { return m_fullTitle; }

void AppBarBase::setTitle(const QString& title)
{
    m_fullTitle = title;
    placeTitle();
}

// An earlier leading widget would stay in the row and only be forgotten by m_leading; the bars
// here set at most one.
void AppBarBase::setLeading(QWidget* leading)
{
    m_leading = leading;
    m_row->insertWidget(0, leading);
}

IconButton* AppBarBase::addBackButton()
{
    auto* back = new IconButton(QStringLiteral("arrow_back"), AppColors::white, QStringLiteral("Geri"), 24, this);
    back->setObjectName(QStringLiteral("appBarBack"));
    // Set here because a leading widget does not pass through addAction, which does this for the
    // trailing buttons.
    back->setOnPrimary(true);
    connect(back, &IconButton::clicked, this, [this] {
        // Looked up at the click, not while the bar is built; if no navigator is found, the click
        // does nothing.
        if (PageNavigator* pages = PageNavigator::of(this))
            pages->maybePop();
    });
    setLeading(back);
    return back;
}

// The bar becomes the action's parent and so owns it. Actions stand from left to right in the
// order of the calls.
void AppBarBase::addAction(QWidget* action)
{
    action->setParent(this);
    if (auto* button = qobject_cast<IconButton*>(action))
        button->setOnPrimary(true);
    m_actions->addWidget(action);
}

void AppBarBase::addMenu(const QList<MenuEntry>& entries, MenuHandler handler)
{
    m_entries = entries;
    m_handler = std::move(handler);
    m_menuButton = new IconButton(QStringLiteral("more_vert"), AppColors::white, QString(), 24, this);
    m_menuButton->setObjectName(QStringLiteral("appBarMenu"));
    // The menu belongs to its button and is deleted with it.
    auto* menu = new QMenu(m_menuButton);
    for (const MenuEntry& entry : m_entries) {
        QAction* action = menu->addAction(menuEntryIcon(entry.icon), entry.label);
        // Each action holds its own copy of the key, so it does not depend on the loop's entry.
        const QString key = entry.key;
        connect(action, &QAction::triggered, this, [this, key] { chooseMenuEntry(key); });
    }
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 32px; font-weight: 500; }"));
    connect(m_menuButton, &IconButton::clicked, this, [this, menu] {
        // Lines up the right edges: for a button 40 wide and a menu 200 wide the menu starts 160
        // to the left of the button, just below it.
        menu->popup(m_menuButton->mapToGlobal(QPoint(m_menuButton->width() - menu->sizeHint().width(),
                                                      m_menuButton->height())));
    });
    addAction(m_menuButton);
}

// The key is not checked against the entries; without a handler nothing happens.
void AppBarBase::chooseMenuEntry(const QString& key)
{
    if (m_handler)
        m_handler(key);
}

void AppBarBase::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeTitle();
}

void AppBarBase::placeTitle()
{
    // Centred on the bar, clear of the leading and trailing buttons.
    const int leadingWidth = m_leading && m_leading->isVisibleTo(this) ? m_leading->width() + 16 : 16;
    // The size hint is known even before the layout has placed the buttons.
    const int trailingWidth = m_actions->sizeHint().width() + 16;
    // Taking the wider side twice keeps the title centred. On a bar 360 wide with 56 on the left
    // and 136 on the right, 360 - 272 = 88 is left for it.
    const int side = std::max(leadingWidth, trailingWidth);
    int left = side;
    int width = std::max(0, this->width() - 2 * side);
    // a title too long for the centre takes the room the narrower side leaves
    // free before it is cut (a page without a back button on a phone)
    if (m_title->fontMetrics().horizontalAdvance(m_fullTitle) > width) {
        left = leadingWidth;
        // In the same example a title 150 wide does not fit in 88, so it gets 360 - 56 - 136 = 168
        // from x = 56 and is shown whole, off centre.
        width = std::max(0, this->width() - leadingWidth - trailingWidth);
    }
    m_title->setGeometry(left, 0, width, height());
    // Shortened from the full title, so a bar that grows wider gets the missing letters back.
    m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, width));
    m_title->raise();
}

AppBarWithActions::AppBarWithActions(Options options, QWidget* parent)
    : AppBarBase(options.title, options.backgroundColor, parent)
{
    // At most one leading widget: the back button wins over the drawer button, and that over the
    // plain icon.
    if (options.showBackButton) {
        addBackButton();
    } else if (options.showDrawerButton) {
        auto* drawer = new IconButton(QStringLiteral("menu"), AppColors::white, QStringLiteral("Menüyü aç"), 24, this);
        drawer->setObjectName(QStringLiteral("appBarDrawer"));
        drawer->setOnPrimary(true);
        connect(drawer, &IconButton::clicked, this, [this] {
            if (PageScaffold* scaffold = PageScaffold::of(this))
                scaffold->openDrawer();
        });
        setLeading(drawer);
    } else if (options.leadingIcon) {
        auto* icon = new IconView(*options.leadingIcon, AppColors::white, 24, this);
        icon->setContentsMargins(8, 0, 0, 0);
        setLeading(icon);
    }
    // Added before the menu, so that the menu button stays at the far right.
    for (QWidget* action : options.actions)
        addAction(action);
    if (!options.menuItems.isEmpty())
        addMenu(options.menuItems, std::move(options.onMenuItemSelected));
}

CustomAppBar::CustomAppBar(Options options, QWidget* parent)
    : AppBarBase(options.title, options.backgroundColor, parent)
{
    addBackButton();
    // An empty std::function would throw when called, so there is a button only with a callback.
    if (options.onRefresh) {
        auto* refresh = new IconButton(QStringLiteral("refresh"), AppColors::white, QStringLiteral("Yenile"), 24, this);
        refresh->setObjectName(QStringLiteral("appBarRefresh"));
        connect(refresh, &IconButton::clicked, this, options.onRefresh);
        addAction(refresh);
    }
    for (QWidget* action : options.actions)
        addAction(action);
    // Here entries without a handler give no menu, unlike in AppBarWithActions, where the entries
    // alone are enough.
    if (!options.menuItems.isEmpty() && options.onMenuItemSelected)
        addMenu(options.menuItems, std::move(options.onMenuItemSelected));
}

StandardAppBar::StandardAppBar(const QString& title, std::optional<QColor> backgroundColor, QWidget* parent)
    : AppBarBase(title, backgroundColor, parent)
{
    addBackButton();
}
