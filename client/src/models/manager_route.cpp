/*
 * Holds the fixed table of the manager's screens and answers lookups in both directions. Going
 * from a route to its path, title, icon or name uses the route's number as the index into the
 * table, and a check at compile time keeps that valid. Going from a path or a name back to a route
 * searches the rows in order. Everything is constant, so no call changes what another one sees.
 */
#include "models/manager_route.h"

#include <array>

namespace {

// One screen's entry. The texts are pointers to string literals, so a row owns nothing and the
// whole table can be constexpr.
struct ManagerRouteRow {
    // Must equal the row's position in the table, since managerRouteRow finds the row by it.
    ManagerRoute value;
    // Spelled like the enumerator; fromName and toString rely on it.
    const char* name;
    // Written out for each row rather than derived from the name: dashboard, for one, has
    // "/manager_home". fromPath returns the first match, so two rows must not share a path.
    const char* path;
    // The text shown to the user. It holds Turkish letters beyond Latin-1, so it has to be decoded
    // as UTF-8, unlike the other three texts, which are plain ASCII.
    const char* title; // UTF-8
    // Not unique, so a route cannot be found from its icon.
    const char* icon;
};

// Declaration order; the three note routes share one icon, and so do
// noteReports and reports.
constexpr std::array<ManagerRouteRow, 35> managerRouteRows{{
    {ManagerRoute::dashboard, "dashboard", "/manager_home", "Dashboard", "dashboard_rounded"},
    {ManagerRoute::chat, "chat", "/chat", "Mesajlar", "chat"},
    {ManagerRoute::buildings, "buildings", "/active_buildings", "Yapı Yönetimi", "business"},
    {ManagerRoute::customers, "customers", "/customers", "Müşteri Yönetimi", "people"},
    {ManagerRoute::elevators, "elevators", "/elevators", "Asansör Yönetimi", "elevator"},
    {ManagerRoute::technicians, "technicians", "/technicians", "Teknisyen Yönetimi", "engineering"},
    {ManagerRoute::maintenance, "maintenance", "/maintenance", "Bakım Yönetimi", "build"},
    {ManagerRoute::issues, "issues", "/issues", "Arıza Yönetimi", "warning"},
    {ManagerRoute::technicianNotes, "technicianNotes", "/technician_notes", "Not Yönetimi", "assignment_add"},
    {ManagerRoute::noteModules, "noteModules", "/note_modules", "Not Modülleri", "assignment_add"},
    {ManagerRoute::noteAssignment, "noteAssignment", "/note_assignment", "Not Atama", "assignment_add"},
    {ManagerRoute::noteHistory, "noteHistory", "/note_history", "Not Görüntüleme", "history"},
    {ManagerRoute::technicianNotesView, "technicianNotesView", "/technician_notes_view", "Teknisyen Notları",
     "note_alt"},
    {ManagerRoute::noteReports, "noteReports", "/note_reports", "Not Raporu", "analytics"},
    {ManagerRoute::reports, "reports", "/reports", "Belge ve Raporlar", "analytics"},
    {ManagerRoute::technicianReport, "technicianReport", "/technician_report", "Teknisyen Raporu", "assessment"},
    {ManagerRoute::recentActivities, "recentActivities", "/recent_activities", "Son İşlemler", "history_rounded"},
    {ManagerRoute::allModules, "allModules", "/all_modules", "Tüm Modüller", "apps_rounded"},
    {ManagerRoute::systemTools, "systemTools", "/system_tools", "Sistem ve Araçlar", "build_circle"},
    {ManagerRoute::sendTechnicianNotification, "sendTechnicianNotification", "/send_technician_notification",
     "Bildirim Gönder", "notifications_active"},
    {ManagerRoute::excelBulkImport, "excelBulkImport", "/excel_bulk_import", "Excel Toplu Import", "upload_file"},
    {ManagerRoute::excelMultiImport, "excelMultiImport", "/excel_multi_import", "Excel Toplu Import (Çoklu)",
     "apartment"},
    {ManagerRoute::contractImport, "contractImport", "/contract_import", "Sözleşme İmport", "camera_alt"},
    {ManagerRoute::geocodingDashboard, "geocodingDashboard", "/geocoding_dashboard", "Geocoding Dashboard",
     "map_outlined"},
    {ManagerRoute::qrLocationIntelligence, "qrLocationIntelligence", "/qr_location_intelligence",
     "QR Location Intelligence", "qr_code_scanner"},
    {ManagerRoute::smsOperations, "smsOperations", "/sms_operations", "SMS İşlemleri", "sms"},
    {ManagerRoute::emailOperations, "emailOperations", "/email_operations", "E-Posta İşlemleri", "email"},
    {ManagerRoute::contactInfo, "contactInfo", "/contact_info", "İletişim ve IBAN Bilgileri", "contact_phone"},
    {ManagerRoute::managerProfile, "managerProfile", "/manager_profile", "Profil Ayarları", "account_circle"},
    {ManagerRoute::buildingAssignment, "buildingAssignment", "/building_assignment", "Teknisyen Atama",
     "assignment_ind"},
    {ManagerRoute::reassignBuildingManager, "reassignBuildingManager", "/reassign_building_manager",
     "Yönetici Değiştir", "swap_horiz"},
    {ManagerRoute::addCustomer, "addCustomer", "/add_customer", "Müşteri Ekle", "person_add"},
    {ManagerRoute::qrPrint, "qrPrint", "/qr_print", "QR Kod", "qr_code"},
    {ManagerRoute::addOutsideElevator, "addOutsideElevator", "/add_outside_elevator", "Dış Asansör Ekle",
     "add_circle"},
    {ManagerRoute::elevatorMap, "elevatorMap", "/elevator_map", "Yapı Haritası", "map"},
}};

// Compares each row's enumerator with its index: dashboard must be 0, chat 1, buildings 2 and so
// on. Swapping two rows makes this false.
constexpr bool managerRouteRowsInOrder()
{
    for (std::size_t i = 0; i < managerRouteRows.size(); ++i)
        if (static_cast<std::size_t>(managerRouteRows[i].value) != i)
            return false;
    return true;
}
// Stops the build when a row is out of place. A new route needs a row at the same position as in
// the enum and a larger array size. Raising the size without adding the row fails here too,
// because the empty last row has the value 0 instead of its index.
static_assert(managerRouteRowsInOrder(), "rows follow the declaration order of ManagerRoute");

// A direct index without a search or a range check, so the route must be an enumerator that has a
// row, not a number cast to ManagerRoute.
const ManagerRouteRow& managerRouteRow(ManagerRoute route)
{
    return managerRouteRows[static_cast<std::size_t>(route)];
}

} // namespace

namespace ManagerRoutes {

const QList<ManagerRoute>& all()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. The initialisation of a local static is thread-safe in C++.
    static const QList<ManagerRoute> values = [] {
        QList<ManagerRoute> list;
        for (const auto& row : managerRouteRows)
            list.append(row.value);
        return list;
    }();
    return values;
}

QString path(ManagerRoute route) { return QString::fromLatin1(managerRouteRow(route).path); }
// Read as Latin-1, the two bytes of the dotless i in "Yapı" would come out as two wrong
// characters.
QString title(ManagerRoute route) { return QString::fromUtf8(managerRouteRow(route).title); }
QString icon(ManagerRoute route) { return QString::fromLatin1(managerRouteRow(route).icon); }
QString name(ManagerRoute route) { return QString::fromLatin1(managerRouteRow(route).name); }
// Gives for example "ManagerRoute.chat". fromName does not accept this form, as it expects the
// bare "chat".
QString toString(ManagerRoute route) { return QStringLiteral("ManagerRoute.") + name(route); }

// The whole path must match, with case and leading slash: "/chat" is found, while "chat", "/Chat"
// and "/chat/" give none. A path with a query or further segments has to be cut down by the caller
// first.
std::optional<ManagerRoute> fromPath(const QString& text)
{
    for (const auto& row : managerRouteRows)
        if (text == QLatin1String(row.path))
            return row.value;
    return std::nullopt;
}

// Matches the exact name, case included, so "noteReports" is found and "notereports" gives none.
// An unknown or empty text is an ordinary result here, not an error.
std::optional<ManagerRoute> fromName(const QString& text)
{
    for (const auto& row : managerRouteRows)
        if (text == QLatin1String(row.name))
            return row.value;
    return std::nullopt;
}

} // namespace ManagerRoutes
