#include "functions/all_functions.h"

namespace backend::functions {

void registerManagerOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("manager-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
