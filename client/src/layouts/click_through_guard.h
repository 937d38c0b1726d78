#pragma once

#include <QPoint>
#include <QPointer>

#include <functional>

class QStackedLayout;
class QStackedWidget;
class QWidget;

// Taps that were meant for the page that just left. A user who taps a button
// again and again while its save runs goes on tapping when the save opens the
// next page; those taps must not land on whatever the next page has at that
// spot (the home's map). When a page change comes amid such a run of taps,
// a press at the run's spot, while the taps come as fast as a double tap, is
// dropped with its release; a press elsewhere, a move away or a pause ends
// it. A single tap's next page takes the next tap as usual.
class ClickThroughGuard {
public:
    // The pages of `stack` change: each change starts the guard over the
    // page then shown.
    static void watch(QStackedWidget* stack);
    static void watch(QStackedLayout* stack);
    // A page of ours other than a stack's took the place of the one tapped.
    static void pageChanged(QWidget* page);

    // Tests: the clock in milliseconds the taps are timed by (a steady one
    // when unset).
    static void setClock(std::function<qint64()> clock);
};
