#pragma once

#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

class ContractFormProvider;
class EdgeFunctionService;

struct BuildingCreationResult {
    QString buildingId;
};

// Phase 1 of a paper-contract import: the form's building for the customer.
class BuildingCreationService : public TaskOwner {
public:
    BuildingCreationService(ContractFormProvider& form, QString customerId, EdgeFunctionService& edge);

    // Fails with "Failed to create building: <inner failure>".
    OwnedTask<BuildingCreationResult> createBuilding();
    // The record sent ("createBuilding"); buildingId: the id the program proposes.
    QJsonObject buildingRecord(const QString& buildingId) const;

private:
    ContractFormProvider& m_form;
    QString m_customerId;
    EdgeFunctionService& m_edge;
};
