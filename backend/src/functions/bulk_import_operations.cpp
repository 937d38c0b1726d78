#include "functions/all_functions.h"

namespace backend::functions {

void registerBulkImportOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("bulk-import-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
