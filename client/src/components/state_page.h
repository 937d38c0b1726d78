#pragma once

// The page a list shows in place of its rows: nothing found yet, or an
// error with its retry. An icon (bare, or on a tinted circle), a title, a
// text and a button in a centred column; the column alone, or on a card.
//
//   const StatePageParts empty = statePage({.name = "pendingEmpty", .icon = "check_circle", .iconColor = green,
//                                           .title = "Onay Bekleyen Arıza Yok", .text = "..."});

#include "theme/app_colors.h"
#include "theme/app_typography.h"

#include <QColor>
#include <QMargins>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

struct StatePage {
    // The page's object name; empty: none.
    QString name;
    QString icon;
    QColor iconColor;
    int iconSize = 64;
    // A circle this wide in `circleColor` behind the icon; 0: the icon alone.
    int circle = 0;
    QColor circleColor;
    // None: no title.
    QString title;
    TextStyle titleStyle = AppTypography::titleMedium().withWeight(700).withColor(AppColors::textPrimary);
    // The text; with a `textName` or `textLabel` its label stands even empty
    // (an error's text comes later).
    QString text;
    QString textName;
    bool textLabel = false;
    TextStyle textStyle = AppTypography::bodyMedium().withColor(AppColors::textSecondary);
    // None: no button.
    QString button;
    QString buttonName;
    // The button's white icon before its text; none: text only.
    QString buttonIcon;
    bool buttonFilled = true;
    // The column on a card (a frame of this name) in the page's centre; empty: the column alone.
    QString cardName;
    // The card white with 16 px corners and at most `cardWidth` wide.
    int cardWidth = 0;
    // The card between stretches of 1 at this stretch; 0: at its own width.
    int cardStretch = 0;
    QMargins cardMargins;
    // The column's spacing; -1: the style's.
    int spacing = -1;
};

struct StatePageParts {
    QWidget* page = nullptr;
    QFrame* card = nullptr;
    QLabel* text = nullptr;
    QPushButton* button = nullptr;
};

StatePageParts statePage(const StatePage& look);
