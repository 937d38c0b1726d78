#pragma once

#include "models/checklist_item.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class AppDialog;
class QFrame;
class QGridLayout;
class QWidget;

// A finished checklist as the detail and approval screens show it: each
// item's state, a grid of tiles in two columns, and an item's details in a
// dialog. The screens word and colour the states each in their own way
// ("Mevcut Değil" on one, "Yok" on another), so every piece takes the
// screen's table of looks.
namespace ChecklistView {

// A solved problem counts before a suitable mark, an open problem before
// "not applicable"; an item with no mark is `none`.
enum class State { solved, suitable, unsuitable, notApplicable, none };
State stateOf(const ChecklistItem& item);

struct Look {
    QString text;
    QColor color;
    QString icon;
};

// One look per state.
struct Looks {
    Look solved;
    Look suitable;
    Look unsuitable;
    Look notApplicable;
    Look none;

    const Look& of(State state) const;
    const Look& of(const ChecklistItem& item) const { return of(stateOf(item)); }
};

// The detail screens' table; only the "not applicable" text differs between them.
Looks detailLooks(const QString& notApplicableText);

// Its description, or (solved) the solution it can show.
bool hasDescription(const ChecklistItem& item);
bool hasSolution(const ChecklistItem& item);
// The tile's info mark: a description or a solved problem.
bool showsInfo(const ChecklistItem& item);
// A tile opens its details when there is text to read in them.
bool opensDetails(const ChecklistItem& item);

struct TileOptions {
    Looks looks;
    // the tiles' object name, and the property that carries the state's text (tests and lookups go by them)
    QString name = QStringLiteral("checklistTile");
    QString stateProperty = QStringLiteral("state");
    QColor titleColor;
    QColor infoColor;
    // small titles on one line in tight rows (the approval screen), else
    // names wrap on to a second line and are never cut
    bool compact = false;
    int horizontalSpacing = 8;
    int verticalSpacing = 2;
    // the columns share the width
    bool evenColumns = true;
    // what a tile that opens does
    std::function<void(const ChecklistItem&)> open;
};
// The items two to a row. A tile that does not open keeps the arrow cursor.
QGridLayout* tileGrid(const QList<ChecklistItem>& items, const TileOptions& options);

struct DetailsOptions {
    QString name;
    Looks looks;
    int iconSize = 18;
    QColor textColor;
    QColor captionColor;
    // the state's text in its colour, in bold; else in the text colour
    bool stateInItsColor = false;
    // "Sorun Açıklaması:" and "Çözüm Açıklaması:" in bold dark text; else like "Durum:"
    bool boldSectionCaptions = false;
    // the description of an unsuitable item only
    bool problemDescriptionOnly = false;
    // a small gap before each section, and the text in a scrolling area
    bool spaced = true;
};
// The item's title over its state, its description and its solution; "Kapat" closes it.
AppDialog* showDetails(QWidget* parent, const ChecklistItem& item, const DetailsOptions& options);

// How many items carry each mark (an item may count under several).
struct Counts {
    int suitable = 0;
    int unsuitable = 0;
    int solved = 0;
    int notApplicable = 0;
};
Counts countsOf(const QList<ChecklistItem>& items);
// The count chips in order: text ("3 Uygun"), colour, icon; only counts above zero.
struct Chip {
    QString text;
    QColor color;
    QString icon;
};
QList<Chip> chipsOf(const Counts& counts);

// A small rounded chip in its colour's tint, its icon (when given) before
// the text; the text is also its property "text".
QFrame* tintedChip(const QString& name, const QString& text, const QColor& color, const QString& icon = {});

struct CountChipsOptions {
    QString chipName;
    // the row shows for suitable items alone, else only for another mark
    bool forSuitableAlone = true;
};
// The count chips in a flowing row named "checklistChips"; none when the row does not show.
QWidget* countChips(const QList<ChecklistItem>& items, const CountChipsOptions& options);

} // namespace ChecklistView
