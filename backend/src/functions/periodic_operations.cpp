#include "functions/all_functions.h"

namespace backend::functions {

void registerPeriodicOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("periodic-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
