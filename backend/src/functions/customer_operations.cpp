#include "functions/all_functions.h"

namespace backend::functions {

void registerCustomerOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("customer-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
