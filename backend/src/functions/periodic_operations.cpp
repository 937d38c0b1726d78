#include "functions/function_support.h"
#include "functions/all_functions.h"
#include "functions/sql_json.h"

namespace backend::functions {

namespace periodic_actions {

// The elevators in a technician's care with their periodic state in the
// current (Turkish) month. Required: the month is one of the elevator's
// maintenance months (none or an empty list: every month; a 0 in the list:
// never), its configuration is active (none counts as active), it was not
// completed this month, and its label is neither red nor yellow.
const QByteArray kPeriodicOverview = R"SQL(
WITH today AS (
    SELECT firm.month_of(now()) AS month, firm.year_of(now()) AS year
), mine AS (
    SELECT e.*, b.name AS building_label
    FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id
    WHERE e.is_active AND b.is_active
      AND (e.technician_id = $1::uuid OR e.building_id IN (SELECT internal.technician_building_ids($1::uuid)))
), overview AS (
    SELECT m.id AS elevator_id,
           coalesce(nullif(m.custom_label, ''), nullif(m.name, ''), nullif(m.serial_number, ''), m.id) AS elevator_name,
           coalesce(m.building_label, '') AS building_name,
           m.last_maintenance_date, c.next_generation_date, c.last_completed_month, c.last_completed_year,
           coalesce(c.is_active, true) AS is_active,
           m.maintenance_months, m.off_season_fee_policy, m.off_season_discounted_fee,
           (coalesce(c.is_active, true)
            AND coalesce(m.label_color, '') NOT IN ('red', 'yellow')
            AND NOT (0 = ANY (coalesce(m.maintenance_months, '{}')))
            AND (coalesce(cardinality(m.maintenance_months), 0) = 0 OR t.month = ANY (m.maintenance_months))
            AND NOT (c.last_completed_month IS NOT DISTINCT FROM t.month
                     AND c.last_completed_year IS NOT DISTINCT FROM t.year)) AS maintenance_required
    FROM mine m CROSS JOIN today t
    LEFT JOIN public.periodic_maintenance_configs c ON c.elevator_id = m.id
)
SELECT * FROM overview WHERE NOT $2::boolean OR maintenance_required
ORDER BY building_name, elevator_name
)SQL";

QJsonObject getTechnicianElevatorMaintenanceStatus(FunctionCall& call)
{
    const QString technician = requiredUuid(call.data, "technicianId");
    if (call.identity.appRole == QLatin1String("technician") && technician != call.identity.userId)
        refuse(QStringLiteral("Başka bir teknisyenin asansörleri görüntülenemez"));
    const bool requiredOnly = optionalFlag(call.data, "isRequired", false);
    const QJsonArray elevators = jsonRows(call.db, kPeriodicOverview,
                                          {technician.toUtf8(), requiredOnly ? QByteArray("true") : QByteArray("false")});
    return success({{"elevators", elevators}});
}

} // namespace periodic_actions

void registerPeriodicOperations(FunctionRegistry& registry)
{
    using namespace periodic_actions;
    EdgeFunction function(QStringLiteral("periodic-operations"));
    addActions(function, {{"getTechnicianElevatorMaintenanceStatus", &getTechnicianElevatorMaintenanceStatus}},
               {QStringLiteral("manager"), QStringLiteral("technician")});
    registry.add(std::move(function));
}

} // namespace backend::functions
