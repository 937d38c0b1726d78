#pragma once

#include "components/expandable_card.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

#include <exception>

#include <functional>

class FormTextField;
class QFrame;
class QStackedLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class PageNavigator;
struct TechnicianScreenDeps;

// Small pieces the technician pages share: white cards, the brand button,
// a centred progress view and the letter avatar.
namespace TechnicianPageParts {

// A white rounded card; its column receives the card's layout.
QFrame* whiteCard(const QString& objectName, QVBoxLayout*& column, int margin = 16);
// A filled button in the brand colour (or the given colour) with an icon.
QPushButton* filledButton(const QString& objectName, const QString& text, const QString& icon,
                          const QColor& color = QColor());
QPushButton* outlinedButton(const QString& objectName, const QString& text);
// A centred brand-coloured progress indicator filling its place.
QWidget* centredProgress(const QString& objectName);
// A circle with the upper-cased first letter of the name ("T" for none).
QLabel* letterAvatar(const QString& name, int size, const QColor& fill, const QColor& text);
// A centred grey icon over a centred grey text.
QWidget* emptyMessage(const QString& objectName, const QString& icon, const QString& text);
// The body of the small-screen list pages: a header over a stack of a
// progress view, an empty message and a scrolled column of cards.
struct ListPage {
    QWidget* page = nullptr;
    QWidget* header = nullptr;
    QStackedLayout* stack = nullptr;
    QWidget* loading = nullptr;
    QWidget* empty = nullptr;
    QWidget* list = nullptr;
    QVBoxLayout* column = nullptr;

    // A redraw's start: the cards cleared, and while loading the header
    // hidden and the progress shown; false when nothing more is drawn.
    bool redrawn(bool loading) const;
    void showEmpty() const;
    // The column closed under the cards added to it, and shown.
    void showCards() const;
};
ListPage listPage(const QString& prefix, QWidget* header, const QString& emptyIcon, const QString& emptyText,
                  QWidget* scrollParent);
// A card's links and the small-screen map of a building, from the pages' settings.
CardPlaceLinks placeLinks(const TechnicianScreenDeps& deps);
std::function<QWidget*(const QString& buildingId)> mapPage(const TechnicianScreenDeps& deps);
// The named page pushed over the list; nothing when it can't be made or shown.
void pushPage(PageNavigator* navigator, const TechnicianScreenDeps& deps, const QString& screen, const QVariantMap& args = {});

// Removes (and deletes later) every item of the column.
void clearColumn(QVBoxLayout* column);

// A white card with a title, the fields and "İptal" / ok buttons under them.
QWidget* formCard(const QString& name, const QString& title, const QList<FormTextField*>& fields, const QString& okText,
                  std::function<void()> onCancel, std::function<void()> onOk);

// A failure's text as the snack bars show it.
QString failureText(const std::exception_ptr& failure);
// The page background of the technician pages.
QString pageBackground(const QString& objectName);

} // namespace TechnicianPageParts
