#pragma once

#include "models/replaced_part.h"
#include "screens/maintenance_run/maintenance_run_state.h"
#include "screens/onsite/onsite_kit.h"
#include "utils/owned_task.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class ConnectivityHelperService;
class QCheckBox;
class QPlainTextEdit;
class CustomAppBar;
class DetailCard;
class QBoxLayout;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class QWidget;

// The edits the two work pages (a maintenance being carried out, an issue
// being resolved) make alike, whatever state holds them.
namespace WorkEdits {

// The replaced-parts card over `parts`: "Malzeme Ekle" takes the typed part
// (none without a name), a delete takes its part out; the page redraws after
// each change. `parts` lives as long as the page.
DetailCard* partsCard(OnSiteKit::PartsEditor& editor, QList<ReplacedPart>& parts, QWidget* page,
                      std::function<void()> redraw);

// "Değişikliği Onayla": whether the item's state is to change from `current`
// to `next`. Ends with the page.
OwnedTask<bool> confirmMarkChange(QWidget* page, QString current, QString next);

// A mark box clicked: ticked (that mark alone) or unticked. When `ask`, the
// change waits for "Değişikliği Onayla" from the item's `current` state
// text; the page redraws whatever the answer. Ends with the page.
template <typename State>
OwnedTask<void> changeMark(QWidget* page, State* state, QString title, OnSiteKit::Mark mark, bool on, bool ask,
                           QString current, std::function<void()> redraw)
{
    bool yes = true;
    if (ask)
        yes = co_await confirmMarkChange(page, current, MaintenanceRunState::markText(on ? std::optional(mark) : std::nullopt));
    if (yes)
        state->setMark(title, mark, on);
    redraw();
}

// The fields under an item marked unsuitable, kept in `state` (a
// maintenance's or an issue resolution's), with the page's hint; a read-only
// description changes nothing. Ticking "Sorun Çözüldü" redraws the page once
// the click has returned.
template <typename State>
void addProblemFields(QVBoxLayout* into, QObject* page, State& state, const QString& names, const QString& title,
                      const QString& hint, bool readOnly, std::function<void()> redraw)
{
    OnSiteKit::addProblemFields(
        into, page,
        {.names = names,
         .title = title,
         .hint = hint,
         .description = state.description(title),
         .readOnly = readOnly,
         .solved = state.isSolved(title),
         .solution = state.solution(title),
         .describe = [&state, title](const QString& text) { state.setDescription(title, text); },
         .solve =
             [&state, title, page, redraw](bool on) {
                 state.setSolved(title, on);
                 QTimer::singleShot(0, page, redraw);
             },
         .resolve = [&state, title](const QString& text) { state.setSolution(title, text); }});
}

// The item's three mark boxes over `state`; a click runs the page's
// `clicked` task (its question, then its redraw).
template <typename State>
void addMarkBoxes(QBoxLayout* into, QObject* page, State& state, const QString& names, const QString& title,
                  std::function<QCoro::Task<void>(QString, OnSiteKit::Mark, bool)> clicked)
{
    OnSiteKit::addMarkBoxes(
        into, page, names, title, [&state, title](OnSiteKit::Mark mark) { return state.has(title, mark); },
        [page, title, clicked](OnSiteKit::Mark mark, bool on) { QCoro::connect(clicked(title, mark, on), page, [] {}); });
}

// A checklist item's controls on a work page, found by the page's `names`
// prefix and the item's title (for its tests).
struct ItemControls {
    QWidget* root = nullptr;
    QString names;

    QCheckBox* markBox(const QString& title, OnSiteKit::Mark mark) const;
    QCheckBox* solvedBox(const QString& title) const;
    QPlainTextEdit* descriptionField(const QString& title) const;
    QPlainTextEdit* solutionField(const QString& title) const;
};

// An info notice: a tinted rounded frame named `name`, the info icon, a bold
// title in the title colour over a wrapped small text.
struct Notice {
    QString name;
    QString background;
    QString border;
    int radius = 8;
    int marginX = 12;
    int marginY = 10;
    QColor iconColor;
    int iconSize = 22;
    QColor titleColor;
    QString title;
    QString text;
};
QWidget* notice(const Notice& notice);

// The shown body of a work page, swapped at each redraw.
struct Frame {
    QStackedLayout* stack = nullptr;
    QWidget* page = nullptr;
    QScrollArea* scroll = nullptr;
};
// The column the page's cards go in, named `names + "Column"`.
QVBoxLayout* cardColumn(const QString& names);
// Shows the column under `bar` in a scroll area (below the connection banner
// when there is a connectivity service; `restored` runs when the connection
// is back) in place of the body shown before, at the scroll position it had.
void show(Frame& frame, QVBoxLayout* cards, CustomAppBar* bar, ConnectivityHelperService* connectivity, QObject* owner,
          std::function<void()> restored);

} // namespace WorkEdits
