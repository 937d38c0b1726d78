/*
 * Watches mouse events of the whole application and drops presses that continue a run of taps
 * after the page beneath them changed. Each press updates the run's spot, time and count; a page
 * change arms the filter if such a run is under way; the next presses are then dropped or end the
 * guard. A single filter serves all watched stacks, so they share one run and one guarded page.
 */
#include "layouts/click_through_guard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyleHints>

namespace {

// Empty until setClock() fills it; now() then prefers it to the steady timer.
std::function<qint64()>& testClock()
{
    static std::function<qint64()> clock;
    return clock;
}

class Filter : public QObject {
public:
    static qint64 now()
    {
        if (testClock())
            return testClock()();
        static QElapsedTimer steady = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return steady.elapsed();
    }

    // With a double-click interval of 400 ms, presses at 0 and 300 arm the guard for a page change
    // at 600, but not for one at 800, which is 500 after the last press.
    void arm(QWidget* page)
    {
        // only taps that were coming again and again: a single tap's next page takes the next tap
        if (m_burst < 2 || now() - m_lastPress > burstMs())
            return;
        // Held in a QPointer, so a page deleted while guarded reads as null and no press is
        // dropped for it.
        m_page = page;
        m_armed = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
            return false;
        // a window gets each event before its widget: the widget's copy decides
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        // The cast holds because only mouse events pass the type check above.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        const int near = QGuiApplication::styleHints()->startDragDistance();
        const bool atSpot = (at - m_spot).manhattanLength() <= near;
        if (type == QEvent::MouseMove) {
            if (mouse->buttons() == Qt::NoButton && m_armed && !atSpot)
                m_armed = false;
            return false;
        }
        if (type == QEvent::MouseButtonRelease) {
            // The release of a dropped press is dropped too, or a widget would get a release
            // without its press.
            if (!m_dropping)
                return false;
            // With several buttons down, dropping lasts until the last one is up.
            if (mouse->buttons() == Qt::NoButton)
                m_dropping = false;
            return true;
        }
        const qint64 t = now();
        const bool burst = m_burst > 0 && t - m_lastPress <= burstMs();
        const bool onPage = m_page && (widget == m_page || m_page->isAncestorOf(widget));
        if (m_armed && burst && atSpot && onPage) {
            // Renewing the time keeps the guard alive as long as the tapping goes on; the spot
            // stays put, so it cannot drift with the taps.
            m_lastPress = t;
            m_dropping = true;
            return true;
        }
        // A press that gets through ends the guard and is counted: at an interval of 400 ms,
        // presses at 0, 300 and 600 on one spot count 1, 2, 3, and one at 1100 starts again at 1.
        m_armed = false;
        // (a press reaches the filter once for each widget it is offered to)
        if (!(m_burst > 0 && t == m_lastPress && at == m_spot))
            m_burst = burst && atSpot ? m_burst + 1 : 1;
        m_spot = at;
        m_lastPress = t;
        return false;
    }

private:
    static int burstMs() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

    QPoint m_spot;
    qint64 m_lastPress = 0;
    int m_burst = 0;  // presses one after another at the spot, each within a double tap of the last
    bool m_armed = false;
    bool m_dropping = false;
    QPointer<QWidget> m_page;
};

// Installs the filter on first use and returns null while no application exists. The application
// owns it, and the QPointer turns null when it is destroyed, so a later application gets a new
// filter.
Filter* filter()
{
    static QPointer<Filter> instance;
    if (!instance && qApp) {
        instance = new Filter;
        instance->setParent(qApp);
        qApp->installEventFilter(instance);
    }
    return instance;
}

} // namespace

void ClickThroughGuard::watch(QStackedWidget* stack)
{
    // Installed now, not at the first page change, because the taps before that change must
    // already have been counted.
    filter();
    QObject::connect(stack, &QStackedWidget::currentChanged, stack,
                     [stack](int) { pageChanged(stack->currentWidget()); });
}

void ClickThroughGuard::watch(QStackedLayout* stack)
{
    filter();
    QObject::connect(stack, &QStackedLayout::currentChanged, stack,
                     [stack](int) { pageChanged(stack->currentWidget()); });
}

void ClickThroughGuard::pageChanged(QWidget* page)
{
    if (Filter* f = filter())
        f->arm(page);
}

void ClickThroughGuard::setClock(std::function<qint64()> clock)
{
    testClock() = std::move(clock);
}
