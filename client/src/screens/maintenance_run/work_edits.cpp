/*
 * Builds the widgets that the work pages share and swaps a page's body when it is redrawn. A page
 * fills the column from cardColumn with its cards and hands it to show, which wraps it and puts it
 * in place of the body recorded in the Frame. Edits go straight into the caller's data and then
 * call the `redraw` they were given. Nothing is stored here, so the parts list, the editor and the
 * Frame belong to the caller.
 */
#include "screens/maintenance_run/work_edits.h"

#include "components/connectivity_binding.h"
#include "layouts/box_layouts.h"
#include "components/detail_card.h"
#include "layouts/icon_widgets.h"
#include "components/question_dialog.h"
#include "layouts/page_scaffold.h"
#include "theme/app_typography.h"
#include "screens/maintenance_run/maintenance_run_state.h"
#include "components/app_bars.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace WorkEdits {

// Both handlers hold `editor` and `parts` by reference, so these must outlive the card.
DetailCard* partsCard(OnSiteKit::PartsEditor& editor, QList<ReplacedPart>& parts, QWidget* page,
                      std::function<void()> redraw)
{
    const auto remove = [&parts, redraw](int position) {
        // removeAt needs a valid index, so a position outside the list is ignored, without a
        // redraw.
        if (position < 0 || position >= parts.size())
            return;
        parts.removeAt(position);
        redraw();
    };
    const auto add = [&editor, &parts, page, redraw] {
        // A redraw follows just when take returns true; otherwise the page and the text typed into
        // it are left as they are.
        if (editor.take(page, [&parts](const QString& name, const QString& quantity, const QString& unit) {
                return MaintenanceRunState::appendPart(parts, name, quantity, unit);
            }))
            redraw();
    };
    return editor.card(parts, page, remove, add);
}

// The texts are taken by value because the coroutine suspends at the question: a reference to a
// caller's temporary could dangle by then.
OwnedTask<bool> confirmMarkChange(QWidget* page, QString current, QString next)
{
    // Passing both texts to a single arg() call replaces them in one pass, so a "%2" inside
    // `current` would not be taken for a marker.
    const Question question{
        .title = QStringLiteral("Değişikliği Onayla"),
        .text = QStringLiteral("Bu öğenin durumunu \"%1\" iken \"%2\" olarak değiştirmek istediğinizden emin misiniz?")
                    .arg(current, next),
        .yes = QStringLiteral("Evet"),
        .no = QStringLiteral("İptal Et")};
    co_return co_await askQuestion(page, question);
}

// The search is by object name and title: with the prefix "run" it looks for "runMark_" followed
// by the mark's name. The other lookups add "Solved", "Description" or "Solution" to the prefix.
QCheckBox* ItemControls::markBox(const QString& title, OnSiteKit::Mark mark) const
{
    return OnSiteKit::itemControl<QCheckBox>(root, names + QStringLiteral("Mark_") + OnSiteKit::markName(mark), title);
}

QCheckBox* ItemControls::solvedBox(const QString& title) const
{
    return OnSiteKit::itemControl<QCheckBox>(root, names + QStringLiteral("Solved"), title);
}

QPlainTextEdit* ItemControls::descriptionField(const QString& title) const
{
    return OnSiteKit::itemControl<QPlainTextEdit>(root, names + QStringLiteral("Description"), title);
}

QPlainTextEdit* ItemControls::solutionField(const QString& title) const
{
    return OnSiteKit::itemControl<QPlainTextEdit>(root, names + QStringLiteral("Solution"), title);
}

QWidget* notice(const Notice& notice)
{
    auto* frame = new QFrame;
    frame->setObjectName(notice.name);
    // The rule selects by object name, which keeps the border and background off the labels
    // inside; the name must therefore work as a style sheet id. The first arg() call fills %1 to
    // %3, and the second puts the radius into %4, 8 giving "8px".
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
                             .arg(notice.name, notice.background, notice.border)
                             .arg(notice.radius));
    auto* line = Box::row(frame, {notice.marginX, notice.marginY, notice.marginX, notice.marginY});
    // Aligned to the top so that the icon stays beside the title when the text wraps over several
    // lines.
    line->addWidget(new IconView(QStringLiteral("info"), notice.iconColor, notice.iconSize), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(AppTypography::bodyMedium().withColor(notice.titleColor).withWeight(700).label(notice.title));
    QLabel* text = AppTypography::bodySmall().label(notice.text);
    text->setWordWrap(true);
    texts->addWidget(text);
    line->addLayout(texts, 1);
    return frame;
}

// Returns the layout, not the widget; show gets back to the widget through parentWidget(). The
// widget has no parent until it is placed in a scroll area.
QVBoxLayout* cardColumn(const QString& names)
{
    auto* column = new QWidget;
    column->setObjectName(names + QStringLiteral("Column"));
    auto* cards = Box::column(column, {12, 12, 12, 16}, 12);
    return cards;
}

void show(Frame& frame, QVBoxLayout* cards, CustomAppBar* bar, ConnectivityHelperService* connectivity, QObject* owner,
          std::function<void()> restored)
{
    // Read before frame.scroll is replaced below; the first call has no scroll area and starts at
    // 0.
    const int scroll = frame.scroll ? frame.scroll->verticalScrollBar()->value() : 0;
    frame.scroll = verticalScrollArea(cards->parentWidget(), nullptr);
    QWidget* body = frame.scroll;
    // The QPointer turns null when the owner is destroyed, so `restored` does not run on a page
    // that is gone.
    if (connectivity)
        body = bindConnectivityBanner(frame.scroll, *connectivity,
                                      {.onConnectionRestored = [owner = QPointer<QObject>(owner), restored] {
                                          if (owner)
                                              restored();
                                      }});
    auto* page = new PageScaffold(bar, body);
    // The old page goes out first because a QStackedLayout makes an added widget current by itself
    // just when it was empty. deleteLater is needed as the redraw may come from a control on that
    // very page, whose signal is still being handled.
    if (frame.page) {
        frame.stack->removeWidget(frame.page);
        frame.page->deleteLater();
    }
    frame.page = page;
    frame.stack->addWidget(frame.page);
    // The new scroll bar has no range until the layout has run, so setting 340 right now would be
    // clamped to 0. The timer waits for the event loop and is dropped if the scroll area is
    // deleted first; if the new content is shorter, the value is clamped to its end.
    QTimer::singleShot(0, frame.scroll, [s = QPointer(frame.scroll), scroll] {
        if (s)
            s->verticalScrollBar()->setValue(scroll);
    });
}

} // namespace WorkEdits
