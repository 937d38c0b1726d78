#pragma once

#include "models/manager_activity_item.h"

#include <QObject>
#include <QVariant>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class AppBarWithActions;
class ClickableFrame;
class PageNavigator;
class QGridLayout;
class QScrollArea;
class QVBoxLayout;

// Pieces the small-screen homes share.
namespace HomeCards {

// A white rounded card with a heading and an optional text button at its right.
struct Section {
    QWidget* card;
    QVBoxLayout* body;
};
Section section(const QString& title, const QString& buttonText = {}, std::function<void()> onButton = {});

// The homes' grid of tiles ("moduleGrid"), without margins.
struct TileGrid {
    QWidget* widget;
    QGridLayout* layout;
};
TileGrid tileGrid(int spacing);

// The tile of the quick actions and the module grids: icon in a tinted
// circle, title and subtitle below; the whole tile can be tapped.
ClickableFrame* actionTile(const QString& icon, const QString& title, const QString& subtitle, std::function<void()> onTap,
                           bool brandTitle = false);

// One activity: its type's icon on a tinted circle, title and message on a
// line each, the age at the right.
ClickableFrame* activityRow(const ManagerActivityItem& item, std::function<void()> onTap);

// A thin divider between entries.
QWidget* divider();

// A centred grey text for an empty card.
QWidget* emptyText(const QString& text);

// The homes' bar in the brand colour with the drawer button and the menu
// entries "refresh" and "logout".
AppBarWithActions* appBar(const QString& title, const std::optional<QString>& leadingIcon, std::function<void()> onRefresh,
                          std::function<void()> onLogout);

// The home's page of that name pushed over it; `afterClose` runs when the page comes back.
using PageMaker = std::function<QWidget*(const QString& screen, const QVariantMap& args)>;
void pushPage(PageNavigator* navigator, const PageMaker& page, const QString& screen, const QVariantMap& args,
              std::function<void()> afterClose);

// A scrolling page whose column, at most 1200 wide and centred, is `content`.
QScrollArea* centredColumn(QWidget* page, QWidget* content);

// Takes the widget's layout and its children away (before a redraw).
void clearContent(QWidget* widget);

} // namespace HomeCards
