/*
 * Builds menu pages out of clickable cards. menuEntryPage makes one card per entry with
 * menuEntryCard, stacks them in a scrolling column inside the given screen, and reports a click by
 * the entry's index. The app bar is added only when the page is not in its desktop form.
 */
#include "components/menu_entry_card.h"

#include "layouts/box_layouts.h"
#include "layouts/page_scaffold.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "components/app_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

ClickableFrame* menuEntryCard(const MenuEntryCardOptions& options, QWidget* parent)
{
    auto* card = new ClickableFrame(parent);
    card->setProperty("card", true);
    AppTheme::applyShadow(card, 1);
    auto* row = Box::row(card, {12, 10, 12, 10}, 12);
    row->addWidget(new IconBox(options.icon, AppColors::primary, AppColors::withOpacity(AppColors::primary, 10),
                               options.iconBox, options.iconSize, 10));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(options.descriptionGap);
    // The stretches above and below centre the title and description against the icon.
    texts->addStretch(1);
    texts->addWidget(AppTypography::titleSmall().withWeight(600).withColor(AppColors::textPrimary).label(options.title));
    QLabel* description = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(options.description);
    description->setWordWrap(true);
    texts->addWidget(description);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    if (options.beforeChevron)
        row->addWidget(options.beforeChevron);
    row->addWidget(new IconBox(QStringLiteral("chevron_right"), AppColors::primary,
                               AppColors::withOpacity(AppColors::primary, 8), 28, 18, 6));
    return card;
}

QList<QWidget*> menuEntryPage(QWidget* screen, const MenuEntryPageOptions& options)
{
    auto* content = new QWidget;
    content->setObjectName(options.name);
    // The rule is tied to the object name so that the background does not spread to the cards; the
    // name must therefore work as a style sheet id.
    content->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(options.name, AppColors::background.name()));
    auto* column = Box::column(content, {16, 16, 16, 32}, 12);
    QList<QWidget*> cards;
    for (int i = 0; i < options.entries.size(); ++i) {
        ClickableFrame* card = menuEntryCard(options.entries[i]);
        // The action and index are captured by value because options may be gone by the time of a
        // click. With the screen as context, the connection ends with it.
        QObject::connect(card, &ClickableFrame::clicked, screen, [open = options.onOpen, i] {
            if (open)
                open(i);
        });
        column->addWidget(card);
        cards.append(card);
    }
    // Takes up spare height, so a few cards stay at the top.
    column->addStretch(1);

    auto* layout = Box::column(screen, {0, 0, 0, 0});
    QScrollArea* scroll = verticalScrollArea(content, screen);
    if (options.desktop)
        layout->addWidget(scroll);
    else
        layout->addWidget(new PageScaffold(new CustomAppBar({.title = options.barTitle}), scroll));
    return cards;
}
