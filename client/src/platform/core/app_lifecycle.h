#pragma once

#include <QObject>
#include <QString>

// The application's lifecycle as the view toolkit reports it.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

QString appLifecycleStateName(AppLifecycleState state);

// Where lifecycle changes come from. The shared source reports nothing by
// itself; the desktop layer feeds it from the application's state
// (platform/ui), and tests call report().
class AppLifecycleSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void report(AppLifecycleState state) { emit stateChanged(state); }

    static AppLifecycleSource& shared();

signals:
    void stateChanged(AppLifecycleState state);
};
