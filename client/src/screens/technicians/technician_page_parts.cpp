/*
 * Builds the widgets shared by the technician pages: cards, buttons, avatars, form cards and the
 * body of the small-screen lists. The makers return widgets without a parent, and the layout or
 * stack that takes them in becomes the way they get an owner. A list page is built once by
 * listPage and then redrawn in a fixed order: redrawn clears the old cards, the caller adds new
 * ones to the column, and showCards or showEmpty picks the face. The remaining helpers turn the
 * pages' settings into links, map pages and pushed pages, and cope with a page maker that is not
 * set.
 */
#include "screens/technicians/technician_page_parts.h"

#include "layouts/box_layouts.h"
#include "components/form_field.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "layouts/snack_bar.h"
#include "layouts/page_navigator.h"
#include "screens/technicians/technician_screen_deps.h"
#include "utils/logger.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "theme/app_typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace TechnicianPageParts {

// The layout is handed back through the reference, so the caller passes a null pointer and fills
// the column only after this call.
QFrame* whiteCard(const QString& objectName, QVBoxLayout*& column, int margin)
{
    auto* card = new QFrame;
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector is the object's own name, so the border and rounding stay on the card and are
    // not inherited by the labels and rows inside it. Renaming the card afterwards would drop its
    // style.
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E6E6E6; border-radius: 12px; }")
                            .arg(objectName));
    column = Box::column(card, {margin, margin, margin, margin}, 10);
    return card;
}

QPushButton* filledButton(const QString& objectName, const QString& text, const QString& icon, const QColor& color)
{
    // A default QColor is invalid, which is how a caller asks for the brand colour.
    const QColor fill = color.isValid() ? color : AppColors::primary;
    auto* b = new QPushButton(icon.isEmpty() ? QIcon() : AppIcons::icon(icon, Qt::white, 18), text);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(44);
    b->setMinimumWidth(120);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                    "padding: 8px 16px; font-weight: 600; } "
                                    "QPushButton:disabled { background: #BDBDBD; color: #F5F5F5; }")
                         .arg(fill.name()));
    return b;
}

QPushButton* outlinedButton(const QString& objectName, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(44);
    b->setMinimumWidth(100);
    b->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1; "
                                    "border-radius: 8px; padding: 8px 16px; font-weight: 600; } "
                                    "QPushButton:disabled { color: #9E9E9E; border-color: #BDBDBD; }")
                         .arg(AppColors::primary.name()));
    return b;
}

QWidget* centredProgress(const QString& objectName)
{
    auto* host = new QWidget;
    host->setObjectName(objectName);
    auto* column = new QVBoxLayout(host);
    column->addStretch(1);
    column->addWidget(new CircularProgress(36, AppColors::primary), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return host;
}

QLabel* letterAvatar(const QString& name, int size, const QColor& fill, const QColor& text)
{
    // Blanks are trimmed before the test, so a name of spaces also gets the "T".
    const QString letter = name.trimmed().isEmpty() ? QStringLiteral("T") : name.trimmed().left(1).toUpper();
    auto* avatar = new QLabel(letter);
    avatar->setObjectName(QStringLiteral("letterAvatar"));
    avatar->setFixedSize(size, size);
    avatar->setAlignment(Qt::AlignCenter);
    // A radius of half the side makes the square a circle, and the letter takes two fifths of it:
    // size 80 gives a radius of 40 and a 32 px font. The fill is written with its alpha, so a
    // translucent circle is possible; the text colour is written without it.
    avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; font-weight: 700; "
                                         "font-size: %4px; }")
                              .arg(fill.name(QColor::HexArgb), text.name())
                              .arg(size / 2)
                              .arg(size * 2 / 5));
    return avatar;
}

QWidget* emptyMessage(const QString& objectName, const QString& icon, const QString& text)
{
    auto* host = new QWidget;
    host->setObjectName(objectName);
    auto* column = new QVBoxLayout(host);
    column->addStretch(1);
    auto* picture = new QLabel;
    picture->setPixmap(AppIcons::pixmap(icon, QColor(0xBD, 0xBD, 0xBD), 64));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    QLabel* label = AppTypography::bodyLarge().withColor(QColor(0x75, 0x75, 0x75)).label(text);
    // The text label is named after its host, so the prefix "x" of a list page gives "xEmpty" and
    // "xEmptyText".
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    column->addStretch(1);
    return host;
}

// The prefix names every part (Loading, Empty, List, Page), so two list pages need different
// prefixes to be told apart.
ListPage listPage(const QString& prefix, QWidget* header, const QString& emptyIcon, const QString& emptyText,
                  QWidget* scrollParent)
{
    ListPage p;
    p.header = header;
    auto* body = new QWidget;
    p.stack = new QStackedLayout(body);
    p.loading = centredProgress(prefix + QStringLiteral("Loading"));
    p.empty = emptyMessage(prefix + QStringLiteral("Empty"), emptyIcon, emptyText);
    auto* listContent = new QWidget;
    p.column = Box::column(listContent, {16, 16, 16, 16}, 10);
    p.list = verticalScrollArea(listContent, scrollParent);
    p.list->setObjectName(prefix + QStringLiteral("List"));
    // A stacked layout shows the first widget it receives, so the progress is on view until the
    // first redraw chooses otherwise.
    for (QWidget* w : {p.loading, p.empty, p.list})
        p.stack->addWidget(w);
    p.page = new QWidget;
    p.page->setObjectName(prefix + QStringLiteral("Page"));
    p.page->setAttribute(Qt::WA_StyledBackground);
    p.page->setStyleSheet(pageBackground(prefix + QStringLiteral("Page")));
    auto* column = Box::column(p.page, {0, 0, 0, 0}, 0);
    column->addWidget(header);
    column->addWidget(body, 1);
    return p;
}

// The old cards go even when loading starts, so stale rows can't stand behind the progress. On
// true the caller still has to add its cards and call showCards, or call showEmpty, because the
// stack is not switched here.
bool ListPage::redrawn(bool isLoading) const
{
    header->setVisible(!isLoading);
    clearColumn(column);
    if (isLoading)
        stack->setCurrentWidget(loading);
    return !isLoading;
}

void ListPage::showEmpty() const { stack->setCurrentWidget(empty); }

void ListPage::showCards() const
{
    // The stretch keeps a few cards at the top instead of spreading them. It is an item of the
    // column, so the next redraw's clearColumn takes it out with the cards and stretches don't
    // pile up.
    column->addStretch(1);
    stack->setCurrentWidget(list);
}

CardPlaceLinks placeLinks(const TechnicianScreenDeps& deps)
{
    return {.urls = deps.urls, .mapsHost = deps.mapsHost, .shortMapsHost = deps.shortMapsHost};
}

std::function<QWidget*(const QString&)> mapPage(const TechnicianScreenDeps& deps)
{
    // Without a page maker the result is an empty function, which a caller can test before
    // offering a map.
    if (!deps.page)
        return {};
    // The maker is copied into the closure, so the function stays usable after the deps it came
    // from are gone.
    return [page = deps.page](const QString& buildingId) {
        return page(QStringLiteral("ElevatorMapScreenMobile"), {{QStringLiteral("buildingId"), buildingId}});
    };
}

void pushPage(PageNavigator* navigator, const TechnicianScreenDeps& deps, const QString& screen, const QVariantMap& args)
{
    // The page is made before the navigator is checked, so one that can't be shown is deleted
    // here; deleting null does nothing.
    QWidget* page = deps.page ? deps.page(screen, args) : nullptr;
    if (page && navigator)
        navigator->push(page);
    else
        delete page;
}

void clearColumn(QVBoxLayout* column)
{
    // takeAt hands over the item, so it is deleted here, while its widget waits for the event loop
    // in case one of its own signals is still running. Stretches have no widget and lose only
    // their item.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

QWidget* formCard(const QString& name, const QString& title, const QList<FormTextField*>& fields, const QString& okText,
                  std::function<void()> onCancel, std::function<void()> onOk)
{
    auto* content = new QWidget;
    auto* outer = Box::column(content, {16, 16, 16, 16});
    QVBoxLayout* column = nullptr;
    QFrame* card = whiteCard(name, column, 16);
    column->addWidget(AppTypography::titleLarge().withWeight(700).label(title));
    for (FormTextField* f : fields)
        column->addWidget(f);
    auto* buttons = new QHBoxLayout;
    QPushButton* cancel = outlinedButton(name + QStringLiteral("Cancel"), QStringLiteral("İptal"));
    QPushButton* ok = filledButton(name + QStringLiteral("Ok"), okText, QString());
    // Each button is the context of its own connection, so the callback goes away with the button.
    QObject::connect(cancel, &QPushButton::clicked, cancel, std::move(onCancel));
    QObject::connect(ok, &QPushButton::clicked, ok, std::move(onOk));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    column->addLayout(buttons);
    outer->addWidget(card);
    outer->addStretch(1);
    return content;
}

QString failureText(const std::exception_ptr& failure)
{
    return SnackBar::messageOf(Logger::errorText(failure), QString());
}

QString pageBackground(const QString& objectName)
{
    // The name must be the one set on the page widget, or the rule matches nothing.
    return QStringLiteral("#%1 { background: #F5F5F5; }").arg(objectName);
}

} // namespace TechnicianPageParts
