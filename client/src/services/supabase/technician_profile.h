#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

class EdgeFunctionService;

// The building ids on a technician's profile (customer-operations getUser);
// empty when the profile cannot be read or lists none.
QCoro::Task<QStringList> technicianProfileBuildingIds(EdgeFunctionService& functions, QString technicianId);
