#include "functions/all_functions.h"

namespace backend::functions {

void registerPhotoOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("photo-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
