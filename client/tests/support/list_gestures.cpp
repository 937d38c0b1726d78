/*
 * Turns a gesture into real widget events and repeats it until a list has loaded and shown its
 * last row. scrollToLast drives the loop: toEnd picks the wheel, the scroll bar or the End key for
 * the view now shown, and the list's state tells whether more rows are due. Events are processed
 * around each gesture, so the next step works with the current layout.
 */
#include "support/list_gestures.h"

#include "components/list_screen.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

namespace test {

namespace {

void settle()
{
    // Handling events can post new ones, so several passes are made.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

QString gestureName(Gesture gesture)
{
    switch (gesture) {
    case Gesture::wheel:
        return QStringLiteral("wheel");
    case Gesture::scrollbar:
        return QStringLiteral("scroll bar");
    case Gesture::endKey:
        return QStringLiteral("End key");
    }
    return {};
}

void wheelDown(QAbstractScrollArea* area)
{
    settle();
    QScrollBar* bar = area->verticalScrollBar();
    QWidget* viewport = area->viewport();
    int still = 0;
    // Ends after three turns in a row that leave the bar where it was; a turn that moves it starts
    // the count again. The 2000 turns are a cap for a view that keeps moving.
    for (int turn = 0; turn < 2000 && still < 3; ++turn) {
        const QPoint middle = viewport->rect().center();
        // Looked up on each turn, as scrolling can bring another widget under the middle.
        QWidget* under = viewport->childAt(middle);
        QWidget* target = under ? under : viewport;
        const QPoint at = target->mapFrom(viewport, middle);
        // a quick turn: four notches at a time
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -480), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        const int before = bar->value();
        // as the window system delivers it (sendEvent would take away its spontaneity)
        qApp->notify(target, &wheel);
        QCoreApplication::processEvents();
        still = bar->value() == before ? still + 1 : 0;
    }
}

void dragToFoot(QScrollBar* bar)
{
    settle();
    // The option is filled by hand from the bar's public values, because the style needs it to
    // tell where the handle is and initStyleOption is protected.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QPoint from = handle.center();
    // A point below the bar, so the drag runs past the end of the handle's travel. This fits a
    // vertical bar only.
    const QPoint to(from.x(), bar->height() + 40);
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    QTest::mouseMove(bar, to);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
    settle();
}

QWidget* clickFocus(QWidget* clicked)
{
    // as a click gives the focus: to the first widget up from the one clicked that takes it
    for (QWidget* w = clicked; w; w = w->parentWidget())
        if (w->focusPolicy() & Qt::ClickFocus)
            return w;
    return clicked;
}

void pressEnd(QWidget* target)
{
    settle();
    QTest::keyClick(target, Qt::Key_End);
    settle();
}

void toEnd(ListScreenView* list, Gesture gesture)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(list->shownView());
    if (!area)
        return;
    switch (gesture) {
    case Gesture::wheel:
        wheelDown(area);
        break;
    case Gesture::scrollbar:
        // A hidden bar has no handle to take hold of, so the gesture does nothing.
        if (area->verticalScrollBar()->isVisible())
            dragToFoot(area->verticalScrollBar());
        break;
    case Gesture::endKey:
        pressEnd(clickFocus(area->viewport()));
        break;
    }
}

bool scrollToLast(ListScreenView* list, Gesture gesture, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Shares its clock with the loop below, so timeoutMs limits the whole run and not each read.
    const auto waitForReads = [&] {
        while (list->state().reading && clock.elapsed() < timeoutMs)
            QTest::qWait(5);
        settle();
    };
    int idle = 0;
    while (clock.elapsed() < timeoutMs && idle < 5) {
        const int before = list->state().shown;
        toEnd(list, gesture);
        waitForReads();
        const ListScreenView::State& s = list->state();
        // Counts rounds in a row without new rows: 50, 100, 100 shown after a start of 0 gives 0,
        // 0, 1. Five such rounds end in false.
        idle = s.shown == before ? idle + 1 : 0;
        if (!s.hasMore && !s.reading && !s.loading) {
            // the last page's rows came below: down to them
            toEnd(list, gesture);
            waitForReads();
            QScrollBar* bar = list->scrollBar();
            // Checked afresh, since the last gesture may have changed the state. A list without a
            // bar counts as standing at its end.
            return !list->state().hasMore && (!bar || bar->value() == bar->maximum());
        }
    }
    return false;
}

} // namespace test
