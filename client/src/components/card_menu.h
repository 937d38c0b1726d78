#pragma once

// The menu a card's three-dot button opens: its entries pop up where the
// card was tapped, and the menu deletes itself once closed.
//
//   popupCardMenu(this, cards, row, at, {{.label = "Detaylar", .chosen = [this, copy] { open(copy); }}});

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class CardGridView;
class QMenu;
class QWidget;

struct CardMenuEntry {
    QString label;
    // An icon before the label in `iconColor`; none: no icon.
    QString icon;
    QColor iconColor;
    std::function<void()> chosen;
};

// `at`: the tap inside card `row` of `cards`; the menu is `owner`'s.
QMenu* popupCardMenu(QWidget* owner, CardGridView* cards, int row, const QPoint& at, const QList<CardMenuEntry>& entries);

// The taps of `cards`: one on the menu button (`button` of a card's rect
// at the origin) of a row that offers entries pops them up; any other tap
// goes on to the view.
void takeCardMenuTaps(QWidget* owner, CardGridView* cards, std::function<QRect(const QRect& card)> button,
                      std::function<QList<CardMenuEntry>(int row)> entries);
