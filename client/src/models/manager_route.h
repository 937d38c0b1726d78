#pragma once

#include <QList>
#include <QString>

#include <optional>

// The areas of the manager's desktop frame. Every sidebar entry, module tile
// and in-app link of the desktop leads to one of these values; compare them by
// identity (their order carries no meaning).
enum class ManagerRoute {
    dashboard,
    chat,
    buildings,
    customers,
    elevators,
    technicians,
    maintenance,
    issues,
    technicianNotes,
    noteModules,
    noteAssignment,
    noteHistory,
    technicianNotesView,
    noteReports,
    reports,
    technicianReport,
    recentActivities,
    allModules,
    systemTools,
    sendTechnicianNotification,
    excelBulkImport,
    excelMultiImport,
    contractImport,
    geocodingDashboard,
    qrLocationIntelligence,
    smsOperations,
    emailOperations,
    contactInfo,
    managerProfile,
    buildingAssignment,
    reassignBuildingManager,
    addCustomer,
    qrPrint,
    addOutsideElevator,
    elevatorMap,
};

namespace ManagerRoutes {

// Every value in declaration order.
const QList<ManagerRoute>& all();

// "/active_buildings": what the sidebar compares to highlight its entry.
QString path(ManagerRoute route);
// Page header title, e.g. "Yapı Yönetimi".
QString title(ManagerRoute route);
// Name of the route's icon in the Material icon set ("dashboard_rounded");
// theme/app_icons.h draws it.
QString icon(ManagerRoute route);
// The value's own name ("buildings").
QString name(ManagerRoute route);
// "ManagerRoute.buildings"
QString toString(ManagerRoute route);

std::optional<ManagerRoute> fromPath(const QString& path);
std::optional<ManagerRoute> fromName(const QString& name);

} // namespace ManagerRoutes
