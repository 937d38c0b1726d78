#include "functions/all_functions.h"

namespace backend::functions {

// upload-contract-file: a plain body {filename, fileBase64, bucket}, no action.
void registerUploadContractFile(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("upload-contract-file"));
    registry.add(std::move(function));
}

} // namespace backend::functions
