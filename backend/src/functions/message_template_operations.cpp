#include "functions/all_functions.h"

namespace backend::functions {

void registerMessageTemplateOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("message-template-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
