/*
 * Builds the action that answers staff with a customer code picked by the database.
 */
#include "functions/customer_codes.h"

namespace backend::functions {

Action generateCustomerCodeAction()
{
    Action action;
    action.roles = {QStringLiteral("manager"), QStringLiteral("technician")};
    action.handler = [](FunctionCall& call) {
        // createOrUpdateCustomer draws from the same function when a request brings no
        // customerCode.
        const QString code = QString::fromUtf8(call.db.exec("SELECT internal.next_customer_code()").scalar());
        return success({{"code", code}});
    };
    return action;
}

} // namespace backend::functions
