#include "functions/all_functions.h"

namespace backend::functions {

// send-push-notifications: a plain body {user_id, title, body, data, tokens}, no action.
void registerSendPushNotifications(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("send-push-notifications"));
    registry.add(std::move(function));
}

} // namespace backend::functions
