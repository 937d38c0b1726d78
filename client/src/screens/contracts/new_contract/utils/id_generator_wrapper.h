#pragma once

#include <QCoroTask>
#include <QString>

// Customer codes and elevator ids of the paper-contract import: the backend's
// value, else one made locally. Never fails.
class IdGeneratorWrapper {
public:
    static QCoro::Task<QString> generateCustomerCode();
    static QCoro::Task<QString> generateElevatorId();
};
