#include "functions/all_functions.h"

namespace backend::functions {

void registerContractOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("contract-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
