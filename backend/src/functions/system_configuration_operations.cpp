#include "functions/all_functions.h"

namespace backend::functions {

void registerSystemConfigurationOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("system-configuration-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
