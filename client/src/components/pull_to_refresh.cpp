/*
 * Watches the whole program's mouse events and turns a downward drag that begins over the host
 * into a refresh. A press is first tracked, becomes a pull once past the slop, and at the release
 * its distance decides between refresh() and hiding the indicator. refresh() starts the work and
 * the spin timer; tick() then polls until the work is over and the shortest time has passed, and
 * calls finish(). m_refreshing blocks new pulls and a second refresh in between.
 */
#include "components/pull_to_refresh.h"

#include "theme/app_colors.h"
#include "utils/logger.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace {
constexpr int kSize = 40;
constexpr int kSlop = 12;      // a drag shorter than this is still a press
constexpr int kRestTop = 16;   // the indicator's top while it turns
}

// A white disc with an arc: the arc grows with the pull, then turns.
class PullToRefresh::Indicator : public QWidget {
public:
    Indicator(QWidget* parent, QColor color) : QWidget(parent), m_color(color)
    {
        // Lets the mouse through to the content under the disc, which is raised above the host's
        // other children.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("pullToRefreshIndicator"));
        resize(kSize, kSize);
        hide();
    }
    void setProgress(qreal progress)
    {
        m_progress = qBound<qreal>(0, progress, 1);
        update();
    }
    void turn()
    {
        m_angle = (m_angle + 12) % 360;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        p.setBrush(Qt::white);
        p.drawEllipse(disc);
        QPen arc(m_color, 2.5);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        p.setBrush(Qt::NoBrush);
        const QRectF ring = disc.adjusted(9, 9, -9, -9);
        // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock: 90
        // starts at the top and the negative span runs clockwise. Progress 0.5 gives 150 degrees,
        // 2400 units; the floor of 16 keeps one degree visible.
        const int span = int(300 * m_progress) * 16;
        p.drawArc(ring, (90 - m_angle) * 16, -qMax(span, 16));
    }

private:
    QColor m_color;
    qreal m_progress = 0;
    int m_angle = 0;
};

PullToRefresh::PullToRefresh(QWidget* host, Options options) : QObject(host), m_host(host), m_options(std::move(options))
{
    setObjectName(QStringLiteral("pullToRefresh"));
    m_indicator = new Indicator(host, m_options.color.isValid() ? m_options.color : AppColors::primary);
    m_spin = new QTimer(this);
    m_spin->setInterval(16);
    connect(m_spin, &QTimer::timeout, this, &PullToRefresh::tick);
    // Presses land on whatever child is under the pointer, so the pull is
    // watched for the whole program and kept to this host's widgets.
    qApp->installEventFilter(this);
}

PullToRefresh::~PullToRefresh()
{
    // qApp is null when the application object went first.
    if (qApp)
        qApp->removeEventFilter(this);
}

PullToRefresh* PullToRefresh::of(const QWidget* host)
{
    return host ? host->findChild<PullToRefresh*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* PullToRefresh::indicator() const { return m_indicator; }

bool PullToRefresh::isOverHost(QObject* receiver) const
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || !m_host || !m_host->isVisible())
        return false;
    return widget == m_host || m_host->isAncestorOf(widget);
}

// Looks at each scroll area from the widget up to and including the host. One that is scrolled
// down is enough to refuse: an inner list at its top inside a page scrolled by 50 does not pull.
bool PullToRefresh::atTop(QWidget* receiver) const
{
    for (QWidget* w = receiver; w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            const QScrollBar* bar = area->verticalScrollBar();
            if (bar && bar->value() > bar->minimum())
                return false;
        }
        if (w == m_host)
            break;
    }
    return true;
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // a press reaches the receiver and then, unaccepted, its parents: the first one counts
    if (type == QEvent::MouseButtonPress) {
        if (m_tracking || mouse->button() != Qt::LeftButton || m_refreshing || !isOverHost(watched))
            return false;
        // a scroll bar's handle dragged down scrolls, it pulls nothing
        for (QObject* o = watched; o; o = o->parent())
            if (qobject_cast<QScrollBar*>(o))
                return false;
        if (!atTop(static_cast<QWidget*>(watched)))
            return false;
        m_tracking = true;
        m_pulling = false;
        m_pressAt = mouse->globalPosition().toPoint();
        return false;
    }
    // The host is not asked for again: a drag that started over it still counts when the pointer
    // has left it.
    if (!m_tracking || !qobject_cast<QWidget*>(watched))
        return false;
    const int distance = mouse->globalPosition().toPoint().y() - m_pressAt.y();
    if (type == QEvent::MouseMove) {
        if (!(mouse->buttons() & Qt::LeftButton)) {
            m_tracking = false;
            return false;
        }
        if (!m_pulling) {
            // A move of 8 stays undecided and reaches the content, 13 starts the pull and -13
            // gives the drag up. Once pulling, moving back under the slop does not end it.
            if (distance < -kSlop)
                m_tracking = false;  // a scroll the other way
            if (distance <= kSlop)
                return false;
            m_pulling = true;
        }
        showPull(distance);
        return true;  // the content stays where it is
    }
    // release
    if (mouse->button() != Qt::LeftButton)
        return false;
    const bool pulled = m_pulling;
    m_tracking = false;
    m_pulling = false;
    if (!pulled)
        return false;
    // The distance at the release counts, not the furthest one: 80 refreshes, while a pull dragged
    // back to 79 just hides the indicator.
    if (distance >= kThreshold)
        refresh();
    else
        m_indicator->hide();
    return true;  // no click at the end of a pull
}

void PullToRefresh::showPull(int distance)
{
    m_distance = qMax(0, distance);
    m_indicator->setProgress(qreal(m_distance) / kThreshold);
    place();
    m_indicator->show();
    m_indicator->raise();
}

// While pulling, the disc's top is half the distance less 20: 13 gives -14, partly above the
// host's edge, and from 72 on it rests at 16. While refreshing the distance is ignored, so
// refresh() sets m_refreshing before calling this.
void PullToRefresh::place()
{
    if (!m_host)
        return;
    // follows the pull at half its distance, up to its resting place
    const int top = m_refreshing ? kRestTop : qMin(kRestTop, -kSize + m_distance / 2 + kSize / 2);
    m_indicator->move((m_host->width() - kSize) / 2, top);
}

void PullToRefresh::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    m_since.start();
    m_indicator->setProgress(0.8);
    place();
    m_indicator->show();
    m_indicator->raise();
    m_spin->start();
    emit refreshStarted();
    if (m_options.start)
        m_options.start();
    if (m_options.run)
        QCoro::connect(runTask(m_options.run), this, [] {});
}

// `run` is taken by value, so the callable and its captures live in the coroutine's frame while
// the task is suspended, even when this object is gone; `self` guards the write after the wait. A
// thrown error is logged and ends the refresh like a success, as otherwise m_taskRunning would
// keep the indicator turning.
OwnedTask<void> PullToRefresh::runTask(std::function<QCoro::Task<void>()> run)
{
    QPointer<PullToRefresh> self(this);
    m_taskRunning = true;
    try {
        co_await run();
    } catch (...) {
        Logger::error(QStringLiteral("PullToRefresh - refresh failed"), std::current_exception());
    }
    if (self)
        m_taskRunning = false;
}

void PullToRefresh::tick()
{
    m_indicator->turn();
    const bool busy = m_taskRunning || (m_options.busy && m_options.busy());
    // A holdMs of 0 gives 300 ms and 1000 gives 1000; work that takes longer is waited for.
    if (!busy && m_since.elapsed() >= qMax(kShortestSpinMs, m_options.holdMs))
        finish();
}

void PullToRefresh::finish()
{
    m_spin->stop();
    m_refreshing = false;
    m_distance = 0;
    m_indicator->hide();
    // Sent last, with the state already reset, so that a slot can call refresh() again.
    emit refreshFinished();
}
