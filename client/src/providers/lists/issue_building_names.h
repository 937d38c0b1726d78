#pragma once

#include "models/issue.h"
#include "utils/owned_task.h"

#include <QHash>
#include <QObject>

#include <optional>

class IElevatorService;

// The names of the buildings of issues stored without one, read through
// their elevators: one read per elevator not asked before, one lookup at a
// time; a failed read (it answers a placeholder) gives no name.
class IssueBuildingNames : public QObject {
    Q_OBJECT
public:
    explicit IssueBuildingNames(IElevatorService* elevators, QObject* parent = nullptr);

    // The names this lookup found (elevator id -> name); none when it asks
    // nothing (another runs, no elevator service, no name missing).
    OwnedTask<std::optional<QHash<QString, QString>>> lookUp(QList<Issue> issues);

    // Every name found so far.
    const QHash<QString, QString>& names() const { return m_names; }
    bool isFetching() const { return m_fetching; }
    int reads() const { return m_reads; }

signals:
    // The reads of a lookup begin.
    void started();

private:
    IElevatorService* m_elevators = nullptr;
    QHash<QString, QString> m_names;
    bool m_fetching = false;
    int m_reads = 0;
};
