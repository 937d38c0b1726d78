#include "functions/all_functions.h"

namespace backend::functions {

void registerTechnicianNotesOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("technician-notes-operations"));
    registry.add(std::move(function));
}

} // namespace backend::functions
