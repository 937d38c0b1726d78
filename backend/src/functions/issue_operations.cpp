#include "functions/all_functions.h"

namespace backend::functions {

void registerIssueOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("issue-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
