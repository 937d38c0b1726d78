#include "functions/all_functions.h"

namespace backend::functions {

void registerMaintenanceOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("maintenance-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
