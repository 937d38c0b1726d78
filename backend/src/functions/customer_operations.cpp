#include "functions/all_functions.h"
#include "functions/customer_codes.h"

namespace backend::functions {

void registerCustomerOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("customer-operations"));
    function.action(QStringLiteral("generateCustomerCode"), generateCustomerCodeAction());
    registry.add(std::move(function));
}

} // namespace backend::functions
