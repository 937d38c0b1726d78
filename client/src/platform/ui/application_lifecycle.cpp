/*
 * Translates Qt's application states into lifecycle states and reports each change to the source,
 * with the quit signal as the last stage.
 */
#include "platform/ui/application_lifecycle.h"

#include <QGuiApplication>

namespace {

AppLifecycleState lifecycleOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    return AppLifecycleState::inactive;
}

} // namespace

void followApplicationLifecycle(AppLifecycleSource& source)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a GUI application object nothing is connected and the source stays silent.
    if (!app)
        return;
    // The source is also the connection's context, so Qt disconnects when it is destroyed and the
    // captured reference is not used afterwards.
    QObject::connect(app, &QGuiApplication::applicationStateChanged, &source,
                     [&source](Qt::ApplicationState state) { source.report(lifecycleOf(state)); });
    QObject::connect(app, &QCoreApplication::aboutToQuit, &source,
                     [&source] { source.report(AppLifecycleState::detached); });
}
