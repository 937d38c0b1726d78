#pragma once

#include "utils/owned_task.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <QCoroTask>

#include <functional>

class QTimer;
class QWidget;

// Pull-to-refresh over a widget and everything in it: pressing where every
// scroll area under the pointer stands at its top and dragging down past the
// threshold starts the refresh (a finger does the same through Qt's mouse
// events made from touches). A round indicator in the brand colour follows
// the pull and turns until the refresh is done. Content that fits can be
// pulled too. A short drag is an ordinary press: the click goes through.
class PullToRefresh : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> start;  // starts the refresh
        // Whether the refresh still runs, asked while the indicator turns;
        // without it the indicator turns for its shortest time only.
        std::function<bool()> busy;
        QColor color;  // the brand colour when not set
        // The indicator turns at least this long (a refresh that ends with a
        // pause of its own); never shorter than kShortestSpinMs.
        int holdMs = 0;
        // A refresh that is a task, instead of `start`: the indicator turns
        // until it has finished.
        std::function<QCoro::Task<void>()> run;
    };

    static constexpr int kThreshold = 80;  // drag distance that refreshes
    static constexpr int kShortestSpinMs = 300;

    // Owned by the host.
    PullToRefresh(QWidget* host, Options options);
    ~PullToRefresh() override;

    // The one on this host, if any.
    static PullToRefresh* of(const QWidget* host);

    bool isPulling() const { return m_pulling; }
    bool isRefreshing() const { return m_refreshing; }
    QWidget* indicator() const;
    QWidget* host() const { return m_host; }

    // What a completed pull does; nothing while a refresh runs.
    void refresh();

signals:
    void refreshStarted();
    void refreshFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isOverHost(QObject* receiver) const;
    bool atTop(QWidget* receiver) const;
    void showPull(int distance);
    void tick();
    OwnedTask<void> runTask(std::function<QCoro::Task<void>()> run);
    void finish();
    void place();

    QPointer<QWidget> m_host;
    Options m_options;
    class Indicator;
    Indicator* m_indicator = nullptr;
    QTimer* m_spin = nullptr;
    QElapsedTimer m_since;
    bool m_tracking = false;
    bool m_pulling = false;
    bool m_refreshing = false;
    bool m_taskRunning = false;
    QPoint m_pressAt;  // global
    int m_distance = 0;
};
