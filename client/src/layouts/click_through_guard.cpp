#include "layouts/click_through_guard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyleHints>

namespace {

class Filter : public QObject {
public:
    std::function<qint64()> clock;

    qint64 now() const
    {
        if (clock)
            return clock();
        static QElapsedTimer steady = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return steady.elapsed();
    }

    void arm(QWidget* page)
    {
        if (!m_pressed || now() - m_lastPress > burstMs())
            return;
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
            if (!m_dropping)
                return false;
            if (mouse->buttons() == Qt::NoButton)
                m_dropping = false;
            return true;
        }
        const qint64 t = now();
        const bool burst = m_pressed && t - m_lastPress <= burstMs();
        const bool onPage = m_page && (widget == m_page || m_page->isAncestorOf(widget));
        if (m_armed && burst && atSpot && onPage) {
            m_lastPress = t;
            m_dropping = true;
            return true;
        }
        m_armed = false;
        m_pressed = true;
        m_spot = at;
        m_lastPress = t;
        return false;
    }

private:
    static int burstMs() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

    QPoint m_spot;
    qint64 m_lastPress = 0;
    bool m_pressed = false;
    bool m_armed = false;
    bool m_dropping = false;
    QPointer<QWidget> m_page;
};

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

std::function<qint64()>& pendingClock()
{
    static std::function<qint64()> clock;
    return clock;
}

} // namespace

void ClickThroughGuard::watch(QStackedWidget* stack)
{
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
    if (Filter* f = filter()) {
        f->clock = pendingClock();
        f->arm(page);
    }
}

void ClickThroughGuard::setClock(std::function<qint64()> clock)
{
    pendingClock() = clock;
    if (Filter* f = filter())
        f->clock = std::move(clock);
}
