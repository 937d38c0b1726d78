/*
 * Filters raw lifecycle reports into a signal, using one flag that remembers whether the program
 * went to the background.
 */
#include "platform/core/app_lifecycle.h"

QString appLifecycleStateName(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed:
        return QStringLiteral("resumed");
    case AppLifecycleState::inactive:
        return QStringLiteral("inactive");
    case AppLifecycleState::hidden:
        return QStringLiteral("hidden");
    case AppLifecycleState::paused:
        return QStringLiteral("paused");
    case AppLifecycleState::detached:
        return QStringLiteral("detached");
    }
    return {};
}

// Reporting hidden, resumed, resumed emits twice: the second resumed finds the flag cleared and is
// dropped. The flag changes before the signal goes out, so a slot that asks inBackground() gets
// the new answer.
void AppLifecycleSource::report(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed:
        if (!m_inBackground)
            return; // the focus came back; the program never left
        m_inBackground = false;
        break;
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused:
        m_inBackground = true;
        break;
    // Passed on without touching the flag, so hidden, inactive, resumed still counts as a return.
    case AppLifecycleState::inactive:
    case AppLifecycleState::detached:
        break;
    }
    emit stateChanged(state);
}

AppLifecycleSource& AppLifecycleSource::shared()
{
    static AppLifecycleSource source;
    return source;
}
