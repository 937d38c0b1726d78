#include "functions/all_functions.h"

namespace backend::functions {

// google-maps-operations: the body names its step in "operation".
void registerGoogleMapsOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("google-maps-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
