#include "functions/all_functions.h"

namespace backend::functions {

void registerElevatorOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("elevator-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
