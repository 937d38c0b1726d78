#pragma once

// The user's ways to the end of a list: the mouse wheel turned over it, its
// scroll bar's handle dragged down, the End key. Each goes through the events
// the user's hand makes (spontaneous, as the window system delivers them), so
// they reach whatever a real wheel, drag or key reaches.

#include <QString>

class ListScreenView;
class QAbstractScrollArea;
class QScrollBar;
class QWidget;

namespace test {

enum class Gesture { wheel, scrollbar, endKey };

QString gestureName(Gesture gesture);

// The wheel turned down over `area`'s content (at the middle of its view)
// until the view moves no further.
void wheelDown(QAbstractScrollArea* area);
// The bar's handle pressed, dragged past the foot of the bar and let go.
void dragToFoot(QScrollBar* bar);
// The widget a click on `clicked` gives the keys to.
QWidget* clickFocus(QWidget* clicked);
// End pressed on `target` (the widget the user's last click gave the keys to).
void pressEnd(QWidget* target);

// One gesture that takes the list's shown view to its end.
void toEnd(ListScreenView* list, Gesture gesture);

// The gesture again and again, each next page or range waited for, until
// nothing more is to come and the view stands at its end with its last row
// in sight; false when it stops short within the time.
bool scrollToLast(ListScreenView* list, Gesture gesture, int timeoutMs = 60000);

} // namespace test
