#include "functions/all_functions.h"

namespace backend::functions {

void registerReportOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("report-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
