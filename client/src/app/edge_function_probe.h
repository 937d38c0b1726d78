#pragma once

#include <QCoroTask>
#include <QStringList>

class ServiceLocator;

// The start-up probe of the main edge functions: one "ping" each, all at once,
// without the user's token. Only logged: each answer as it comes, then a
// summary in list order. Never fails.
namespace EdgeFunctionProbe {

const QStringList& functionNames();

QCoro::Task<void> checkEdgeFunctionsAvailability(ServiceLocator& registry);

} // namespace EdgeFunctionProbe
