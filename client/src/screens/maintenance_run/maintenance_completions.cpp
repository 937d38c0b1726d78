/*
 * Derives the keys a maintenance's completion sends from the maintenance id alone, and remembers
 * until the process ends which maintenances are completed, announcing each one by signal.
 */
#include "screens/maintenance_run/maintenance_completions.h"

#include <QUuid>

MaintenanceCompletions& MaintenanceCompletions::instance()
{
    static MaintenanceCompletions* shared = new MaintenanceCompletions;
    return *shared;
}

QString MaintenanceCompletions::issueId(const QString& maintenanceId)
{
    // a name-based id: the same maintenance always gives the same issue id
    static const QUuid space(QStringLiteral("{6f1c2d7e-5a43-4b8e-9c1d-2e7f3a9b0c11}"));
    return QUuid::createUuidV5(space, QStringLiteral("maintenance-completion-issue/") + maintenanceId)
        .toString(QUuid::WithoutBraces);
}

QString MaintenanceCompletions::noteKey(const QString& maintenanceId)
{
    return QStringLiteral("completion-note-") + maintenanceId;
}

void MaintenanceCompletions::markCompleted(const QString& maintenanceId)
{
    // Stored before the signal goes out, so a slot that asks isCompleted already gets true;
    // marking the same id twice emits twice.
    m_completed.insert(maintenanceId);
    emit completed(maintenanceId);
}
