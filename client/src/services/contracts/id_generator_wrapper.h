#pragma once

#include <QCoroTask>
#include <QString>

class EdgeFunctionService;

// Customer codes and elevator ids of the contract forms: the backend's values;
// an elevator id is made locally when the backend gives none, a customer code
// never (IdGenerator).
class IdGeneratorWrapper {
public:
    static QCoro::Task<QString> generateCustomerCode(EdgeFunctionService& functions);
    static QCoro::Task<QString> generateElevatorId();
};
