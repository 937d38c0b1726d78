/*
 * Hands both requests straight to IdGenerator and returns its tasks as they are, without awaiting
 * them here.
 */
#include "services/contracts/id_generator_wrapper.h"

#include "services/id_generator.h"

QCoro::Task<QString> IdGeneratorWrapper::generateCustomerCode(EdgeFunctionService& functions)
{
    return IdGenerator::generateCustomerCodeAsync(functions);
}

QCoro::Task<QString> IdGeneratorWrapper::generateElevatorId()
{
    return IdGenerator::generateElevatorId();
}
