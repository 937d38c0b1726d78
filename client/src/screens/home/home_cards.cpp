/*
 * Makes the widgets from which the small-screen homes are put together: cards, tiles, activity
 * rows, the bar and the centred scroll column. The makers return widgets without a parent, which
 * the caller places in a layout or scaffold that then owns them. Taps are passed to the given
 * functions, and an empty function is ignored. clearContent() is the counterpart, emptying a
 * container so that the same pieces can be built into it again.
 */
#include "screens/home/home_cards.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/page_navigator.h"
#include "theme/app_colors.h"
#include "theme/app_spacing.h"
#include "theme/app_theme.h"
#include "theme/app_typography.h"
#include "components/app_bars.h"

#include <QCoroSignal>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Replaces the alpha instead of scaling it: 0.20 gives about 51 of 255, whatever alpha the colour
// had before.
QColor homeCardTint(const QColor& color, double alpha)
{
    QColor c = color;
    c.setAlphaF(alpha);
    return c;
}

} // namespace

namespace HomeCards {

// Returns the layout beside the widget so that the caller can add its tiles without casting
// widget->layout().
TileGrid tileGrid(int spacing)
{
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("moduleGrid"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return {grid, layout};
}

// The caller fills `body`, which sits below the heading and is owned by the card. With an empty
// button text no button is made and onButton is not used.
Section section(const QString& title, const QString& buttonText, std::function<void()> onButton)
{
    auto* card = new QFrame;
    card->setProperty("card", true);
    AppTheme::applyShadow(card, 1);
    auto* column = Box::column(card, {16, 12, 16, 12}, 6);
    auto* head = new QHBoxLayout;
    // The stretch of 1 gives the heading the free width and so pushes the button to the right
    // edge.
    head->addWidget(AppTypography::titleMedium().withWeight(600).withColor(AppColors::textPrimary).label(title), 1);
    if (!buttonText.isEmpty()) {
        auto* button = new QPushButton(buttonText);
        button->setProperty("variant", QStringLiteral("text"));
        button->setCursor(Qt::PointingHandCursor);
        // With the button as the context object, the connection and the captured function go away
        // together with the button.
        QObject::connect(button, &QPushButton::clicked, button, [onButton] {
            if (onButton)
                onButton();
        });
        head->addWidget(button);
    }
    column->addLayout(head);
    auto* body = new QVBoxLayout;
    // No gap here, because the rows bring their own 8 pixels above and below and the dividers
    // should sit right between them.
    body->setSpacing(0);
    column->addLayout(body);
    return {card, body};
}

ClickableFrame* actionTile(const QString& icon, const QString& title, const QString& subtitle, std::function<void()> onTap,
                           bool brandTitle)
{
    auto* tile = new ClickableFrame;
    tile->setProperty("card", true);
    tile->setCursor(Qt::PointingHandCursor);
    AppTheme::applyShadow(tile, 1);
    auto* column = Box::column(tile, {12, 14, 12, 14}, 6);
    // The icon is drawn in the full brand colour on the same colour at a tenth of its opacity.
    column->addWidget(new IconBox(icon, AppColors::primary, homeCardTint(AppColors::primary, 0.10), 48, 26, 24), 0,
                      Qt::AlignHCenter);
    QLabel* titleLabel = AppTypography::titleSmall()
                             .withWeight(600)
                             .withColor(brandTitle ? AppColors::primary : AppColors::textPrimary)
                             .label(title);
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    QLabel* subtitleLabel = AppTypography::bodySmall().withColor(AppColors::textSecondary).label(subtitle);
    subtitleLabel->setAlignment(Qt::AlignCenter);
    // Lets a long subtitle take several lines, which raises the tile's size hint; a caller that
    // fixes the height has to allow for that.
    subtitleLabel->setWordWrap(true);
    column->addWidget(subtitleLabel);
    QObject::connect(tile, &ClickableFrame::clicked, tile, [onTap] {
        if (onTap)
            onTap();
    });
    return tile;
}

ClickableFrame* activityRow(const ManagerActivityItem& item, std::function<void()> onTap)
{
    auto* row = new ClickableFrame;
    row->setObjectName(QStringLiteral("homeActivityRow"));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = Box::row(row, {0, 8, 0, 8}, 12);
    // fromRgba() keeps the alpha byte of the item's colour, which the QColor constructor taking a
    // QRgb would drop.
    const QColor color = QColor::fromRgba(item.getColor());
    line->addWidget(new IconBox(item.getIcon(), color, homeCardTint(color, 0.20), 40, 22, 20));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Cut to one line each, so that a long title or message can't make the row higher or press the
    // time off its right end.
    auto* title = new ElidedLabel(item.title, 1);
    title->setFont(AppTypography::bodyMedium().withWeight(600).font());
    texts->addWidget(title);
    auto* message = new ElidedLabel(item.message, 1);
    message->setFont(AppTypography::bodySmall().font());
    message->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));
    texts->addWidget(message);
    // The texts take the spare width, leaving the time label at its own width on the right.
    line->addLayout(texts, 1);
    line->addWidget(AppTypography::bodySmall().withColor(AppColors::textSecondary).label(item.getRelativeTime()));
    QObject::connect(row, &ClickableFrame::clicked, row, [onTap] {
        if (onTap)
            onTap();
    });
    return row;
}

QWidget* divider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::border.name()));
    return line;
}

QWidget* emptyText(const QString& text)
{
    QLabel* label = AppTypography::bodyMedium().withColor(AppColors::textSecondary).label(text);
    label->setAlignment(Qt::AlignCenter);
    label->setContentsMargins(0, 16, 0, 16);
    label->setWordWrap(true);
    return label;
}

// Only the keys "refresh" and "logout" are acted on; another key, or one whose function is empty,
// is ignored. The icon left out as nullopt is handed on unchanged.
AppBarWithActions* appBar(const QString& title, const std::optional<QString>& leadingIcon, std::function<void()> onRefresh,
                          std::function<void()> onLogout)
{
    return new AppBarWithActions({.title = title,
                                  .menuItems = AppBarHelper::buildCommonMenuItems({.showRefresh = true, .showLogout = true}),
                                  .onMenuItemSelected =
                                      [onRefresh, onLogout](const QString& key) {
                                          if (key == QLatin1String("refresh") && onRefresh)
                                              onRefresh();
                                          else if (key == QLatin1String("logout") && onLogout)
                                              onLogout();
                                      },
                                  .backgroundColor = AppColors::primary,
                                  .leadingIcon = leadingIcon,
                                  .showDrawerButton = true});
}

void pushPage(PageNavigator* navigator, const PageMaker& page, const QString& screen, const QVariantMap& args,
              std::function<void()> afterClose)
{
    // Nothing is pushed without a navigator or a page maker, and afterClose is then not called
    // either.
    if (!navigator || !page)
        return;
    // The value the page closes with is dropped; callers learn only that it has closed.
    navigator->push(page(screen, args), [afterClose](const QVariant&) {
        if (afterClose)
            afterClose();
    });
}

// `page` becomes the scroll area's widget and `content` its only child in a row, so the scroll
// area owns both. The caller keeps `content` to fill it later.
QScrollArea* centredColumn(QWidget* page, QWidget* content)
{
    auto* scroll = new QScrollArea;
    // Lets the page follow the viewport's width; with the horizontal scroll bar off, a wider page
    // would be cut.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column follows the page's width, whatever its texts would like.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* centred = Box::row(page, {0, 0, 0, 0});
    // In a page 1600 wide the content gets 1200, with 200 left free on each side; below 1200 it
    // fills the page.
    content->setMaximumWidth(1200);
    centred->addWidget(content);
    // Done after the row is in place, since QScrollArea expects the widget's layout to be set by
    // then.
    scroll->setWidget(page);
    return scroll;
}

// Meant for a layout whose children are widgets added directly, as the homes do; stretches have no
// widget and just lose their item. A widget without a layout is left alone.
void clearContent(QWidget* widget)
{
    QLayout* old = widget->layout();
    if (!old)
        return;
    while (QLayoutItem* item = old->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        // takeAt() hands the item over to the caller, and deleting it does not delete the widget.
        delete item;
    }
    // Deleting the layout frees the widget to take a new one.
    delete old;
}

} // namespace HomeCards
