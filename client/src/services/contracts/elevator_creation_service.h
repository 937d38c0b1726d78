#pragma once

#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class ContractFormProvider;
class EdgeFunctionService;

// Phase 1 of a paper-contract import: the building's blocks, then each block's
// elevators, one call at a time.
class ElevatorCreationService : public TaskOwner {
public:
    ElevatorCreationService(ContractFormProvider& form, QString buildingId, EdgeFunctionService& edge);

    // The ids of the blocks' elevators in creation order (those a block
    // already held first). Fails with "Failed to create elevators: <inner failure>".
    OwnedTask<QStringList> createElevators();

    // Counts above 100 are taken as a typing error and become 5.
    static int plausibleCount(int count, const QString& blockName);
    // The record of one elevator ("createElevator"): the specification form
    // when the form keeps one for the elevator's place, else the serial-list form.
    QJsonObject elevatorRecord(const QString& elevatorId, const QString& blockName, int localIndex,
                               const QString& blockId) const;

private:
    OwnedTask<QString> createOrGetBlock(QString name);
    OwnedTask<std::optional<QStringList>> existingElevators(QString blockName);
    OwnedTask<QString> createElevatorDirect(QString blockName, int localIndex, QString blockId);
    int globalIndex(const QString& blockName, int localIndex) const;
    QString location(const QString& blockName) const;

    ContractFormProvider& m_form;
    QString m_buildingId;
    EdgeFunctionService& m_edge;
};
