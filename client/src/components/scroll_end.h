#pragma once

// The user bringing a scroll area to its end: a move of its bar that the
// user makes (the wheel, a drag, a key, a click on the bar) to within
// `distance` of the end, or a wheel turned down at the end (or on an area too
// short to scroll), which moves nothing and so reports no move. A bar moved
// by a layout or a restore asks for nothing. The list scaffold pages its
// views by it; a screen whose list scrolls inside a page of its own does too.
//
//   auto* end = new ScrollEndWatch(scrollArea, 100, this);
//   connect(end, &ScrollEndWatch::endReached, this, [this] { loadNextPage(); });

#include <QObject>
#include <QPointer>

class QAbstractScrollArea;
class QScrollBar;

class ScrollEndWatch : public QObject {
    Q_OBJECT
public:
    ScrollEndWatch(QAbstractScrollArea* area, int distance, QObject* parent);
    QAbstractScrollArea* area() const { return m_area.data(); }

signals:
    void endReached();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QAbstractScrollArea> m_area;
    int m_distance;
};
