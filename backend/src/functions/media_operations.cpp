#include "functions/all_functions.h"

namespace backend::functions {

void registerMediaOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("media-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
