#pragma once

#include "models/issue.h"
#include "providers/lists/list_store.h"

#include <QHash>
#include <QSet>

class IElevatorService;
class IIssueService;

// One building's resolved issues, read whole, newest first, and the names of
// their elevators, each looked up once (`changed` when one is in).
class BuildingIssueStore : public ListStore {
    Q_OBJECT
public:
    BuildingIssueStore(QString buildingId, IIssueService& issues, IElevatorService* elevators, QObject* parent = nullptr);

    // The building's resolved issues (a failure is thrown).
    OwnedTask<QList<Issue>> resolved();
    // The names of the issues' elevators not asked before are asked.
    void askNames(const QList<Issue>& issues);
    // The elevator's name; empty until its lookup answers.
    QString elevatorName(const QString& elevatorId) const { return m_names.value(elevatorId); }
    int lookups() const { return m_lookups; }

private:
    OwnedTask<void> lookUp(QString elevatorId);

    QString m_buildingId;
    IIssueService& m_issues;
    IElevatorService* m_elevators = nullptr;
    QHash<QString, QString> m_names;
    QSet<QString> m_asking;
    int m_lookups = 0;
};
