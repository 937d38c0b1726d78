#pragma once

#include <QObject>
#include <QString>

// The application's lifecycle as the view toolkit reports it.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

QString appLifecycleStateName(AppLifecycleState state);

// Where lifecycle changes come from, for every observer alike (the
// authentication holder and the realtime supervisor). The shared source
// reports nothing by itself; the desktop layer feeds it from the
// application's state (platform/ui), and tests call report().
//
// A desktop window reports "resumed" each time it gets the focus back; only
// a return from the background (hidden or paused since the last "resumed")
// is passed on as "resumed", so a focus change never looks like a return.
class AppLifecycleSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void report(AppLifecycleState state);
    bool inBackground() const { return m_inBackground; }

    static AppLifecycleSource& shared();

signals:
    void stateChanged(AppLifecycleState state);

private:
    bool m_inBackground = false;
};
