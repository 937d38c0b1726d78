/*
 * Builds the whole drawer once, in the constructor: an optional user block on top, a scrolling
 * list of entries, and a foot. The options are needed only during construction; what must last is
 * copied into labels, connections and the few members that the getters read. A tap on an entry or
 * on the user block first runs closeOwnDrawer and then the caller's callback, an order that rests
 * on the order of the connect calls.
 */
#include "widgets/app_navigation_drawer.h"

#include "layouts/page_scaffold.h"

#include "layouts/icon_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AppNavigationDrawer::AppNavigationDrawer(Options options, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("navigationDrawer"));
    setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector keeps this background from spreading to the child widgets,
    // which a bare rule would reach.
    setStyleSheet(QStringLiteral("#navigationDrawer { background: white; }"));
    setFixedWidth(drawerWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Without a name and a subtitle there is no block: m_userBlock stays null and onProfileTap is
    // not connected to anything.
    if (!options.userName && !options.userSubtitle) {
        column->addSpacing(24); // clear of the status bar
    } else {
        m_userBlock = buildUserBlock(options);
        column->addWidget(m_userBlock);
    }

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("drawerEntries"));
    list->setStyleSheet(QStringLiteral("#drawerEntries { background: white; }"));
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(8, 8, 8, 8);
    entries->setSpacing(2);
    for (int i = 0; i < options.items.size(); ++i) {
        const DrawerItem& item = options.items[i];
        // The index test drops a divider asked for by the first entry, so m_dividers counts the
        // lines drawn, not the flags set.
        if (item.showDividerBefore && i > 0) {
            auto* divider = new QFrame(list);
            divider->setObjectName(QStringLiteral("drawerDivider"));
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1; margin: 0px 8px;").arg(AppColors::css(AppColors::border)));
            entries->addSpacing(6);
            entries->addWidget(divider);
            entries->addSpacing(6);
            ++m_dividers;
        }
        // Added after the divider and before the row, so the heading stands below the line,
        // directly above its entry.
        if (item.sectionTitle) {
            TextStyle heading = AppTypography::labelSmall().withSize(10).withWeight(600).withColor(AppColors::textSecondary);
            QLabel* section = heading.label(*item.sectionTitle, list);
            QFont font = section->font();
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            section->setFont(font);
            section->setContentsMargins(12, 6, 12, 4);
            entries->addWidget(section);
        }
        auto* row = new ClickableFrame(list);
        // The row carries the full title as its object name, even when the label shows a shortened
        // one. Entries with the same title share the name.
        row->setObjectName(item.title);
        // A selected row keeps its tint under the mouse; only the other rows have a hover colour.
        row->setStyleSheet(item.isSelected
                               ? QStringLiteral("ClickableFrame { background: %1; border-radius: 10px; }")
                                     .arg(AppColors::css(AppColors::withOpacity(AppColors::primary, 8)))
                               : QStringLiteral("ClickableFrame { background: transparent; border-radius: 10px; }"
                                                "ClickableFrame:hover { background: %1; }")
                                     .arg(AppColors::css(AppColors::withOpacity(AppColors::black, 4))));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(14);
        const QColor tone = item.isSelected ? AppColors::primary : AppColors::textPrimary;
        line->addWidget(new IconView(item.icon, tone, 22, row));
        QLabel* title = AppTypography::bodySmall().withWeight(item.isSelected ? 600 : 500).withColor(tone).label(QString(), row);
        title->setObjectName(QStringLiteral("drawerItemTitle"));
        // The label is created empty because the cut depends on the metrics of its own styled
        // font. The title gets 304 - 130 = 174 pixels and ends in "…" when it is wider.
        title->setText(title->fontMetrics().elidedText(item.title, Qt::ElideRight, drawerWidth - 130));
        line->addWidget(title, 1);
        if (item.badge) {
            QLabel* badge = AppTypography::labelSmall().withWeight(600).withColor(AppColors::white).label(*item.badge, row);
            badge->setObjectName(QStringLiteral("drawerBadge"));
            badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px; padding: 1px 8px;")
                                     .arg(AppColors::css(AppColors::primary)));
            line->addWidget(badge);
        }
        // Qt runs the slots of a signal in the order they were connected, so this line must stay
        // above the connection to onTap. An entry without a callback still closes the drawer.
        connect(row, &ClickableFrame::clicked, this, &AppNavigationDrawer::closeOwnDrawer);
        // An empty std::function must not be connected, since calling it would throw. The
        // connection keeps its own copy, which outlives the options.
        if (item.onTap)
            connect(row, &ClickableFrame::clicked, this, item.onTap);
        entries->addWidget(row);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading its rows.
    entries->addStretch(1);
    // Only the list has a stretch factor: it gets the height left over and scrolls, while the user
    // block and the foot keep their places.
    column->addWidget(verticalScrollArea(list, this), 1);
    column->addWidget(buildFoot(options));
}

// Called when at least one of name and subtitle is given, so either may be missing here.
QWidget* AppNavigationDrawer::buildUserBlock(const Options& options)
{
    auto* block = new QFrame(this);
    block->setObjectName(QStringLiteral("drawerUser"));
    block->setAttribute(Qt::WA_StyledBackground);
    block->setStyleSheet(QStringLiteral("#drawerUser { background: %1; }").arg(AppColors::css(AppColors::primary)));
    auto* outer = new QVBoxLayout(block);
    outer->setContentsMargins(16, 36, 16, 18);
    auto* row = new ClickableFrame(block);
    row->setObjectName(QStringLiteral("drawerProfile"));
    row->setStyleSheet(QStringLiteral("ClickableFrame { background: transparent; }"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    const QString name = options.userName.value_or(QString());
    // An empty name counts like a missing one and gives "?"; "deniz" gives "D".
    m_avatarText = name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
    QLabel* avatar = AppTypography::titleLarge().withWeight(700).withColor(AppColors::primary).label(m_avatarText, row);
    avatar->setObjectName(QStringLiteral("drawerAvatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(44, 44);
    avatar->setStyleSheet(QStringLiteral("background: white; border-radius: 10px;"));
    line->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (options.userName)
        texts->addWidget(AppTypography::bodyMedium().withWeight(600).withColor(AppColors::white).label(*options.userName, row));
    if (options.userSubtitle) {
        QLabel* subtitle = AppTypography::labelSmall().withSize(11).withColor(AppColors::white).label(QString(), row);
        // Shortened like the entry titles, to 174 pixels, with the metrics of the label's own
        // font.
        subtitle->setText(subtitle->fontMetrics().elidedText(*options.userSubtitle, Qt::ElideRight, drawerWidth - 130));
        texts->addWidget(subtitle);
    }
    line->addLayout(texts, 1);
    line->addWidget(new IconView(QStringLiteral("chevron_right"), AppColors::white, 22, row));
    // Connected before onProfileTap for the same reason as in the entries: the drawer closes
    // first.
    connect(row, &ClickableFrame::clicked, this, &AppNavigationDrawer::closeOwnDrawer);
    if (options.onProfileTap)
        connect(row, &ClickableFrame::clicked, this, options.onProfileTap);
    outer->addWidget(row);
    return block;
}

QWidget* AppNavigationDrawer::buildFoot(const Options& options)
{
    auto* foot = new QFrame(this);
    foot->setObjectName(QStringLiteral("drawerFoot"));
    foot->setStyleSheet(QStringLiteral("#drawerFoot { background: white; border-top: 1px solid %1; }")
                            .arg(AppColors::css(AppColors::border)));
    auto* row = new QHBoxLayout(foot);
    row->setContentsMargins(16, 12, 16, 16);
    row->setSpacing(8);
    // This stretch and the one at the end of the row centre the icon, name and version between
    // them.
    row->addStretch(1);
    row->addWidget(new IconView(QStringLiteral("elevator"), AppColors::primary, 18, foot));
    QLabel* name = AppTypography::bodySmall().withWeight(600).withColor(AppColors::textPrimary).label(options.appName, foot);
    // Keeps QLabel from reading a name with tags in it as rich text.
    name->setTextFormat(Qt::PlainText);
    row->addWidget(name);
    // The "v" is added here, so the version is passed without it: "2.1" shows as "v2.1".
    row->addWidget(AppTypography::labelSmall().withSize(10).withColor(AppColors::textSecondary)
                       .label(QStringLiteral("v") + options.version, foot));
    row->addStretch(1);
    return foot;
}

// Empty when no user block was built, because only buildUserBlock sets it.
QString AppNavigationDrawer::avatarText() const { return m_avatarText; }

// A tapped entry closes the drawer before it opens its screen or dialog.
void AppNavigationDrawer::closeOwnDrawer()
{
    // Looked up at the tap, not in the constructor, as the drawer may be put into its scaffold
    // later. Without a scaffold nothing is closed, and the entry's callback still runs.
    if (PageScaffold* scaffold = PageScaffold::of(this))
        scaffold->closeDrawer();
}
