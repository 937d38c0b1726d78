#include "functions/all_functions.h"

namespace backend::functions {

void registerChatOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("chat-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
