#include "functions/all_functions.h"

namespace backend::functions {

void registerTechnicianLocationOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("technician-location-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
