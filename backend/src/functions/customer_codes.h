#pragma once

#include "functions/function_registry.h"

namespace backend::functions {

// customer-operations "generateCustomerCode": {success, code}, a code no
// customer holds yet. For the firm's staff.
Action generateCustomerCodeAction();

} // namespace backend::functions
