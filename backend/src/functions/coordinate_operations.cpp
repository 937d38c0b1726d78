#include "functions/all_functions.h"

namespace backend::functions {

void registerCoordinateOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("coordinate-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
