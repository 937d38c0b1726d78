#include "functions/all_functions.h"

namespace backend::functions {

void registerBuildingOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("building-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
