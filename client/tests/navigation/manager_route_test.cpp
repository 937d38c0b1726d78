/*
 * Pins the lookup tables behind ManagerRoute: the path, title and icon of each route, the order of
 * all(), and the reverse lookups from path and name. The first test walks one expected table
 * against all() index by index, so a route that is added, removed or moved must change in both
 * places. The second test checks the form and uniqueness of the paths, on which the reverse lookup
 * depends. No test keeps state, and the functions are called directly on ManagerRoutes.
 */
#include "models/manager_route.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

TEST(ManagerRoute, PathsTitlesAndIcons)
{
    struct Case {
        ManagerRoute route;
        QString path;
        QString title;
        QString icon;
    };
    using R = ManagerRoute;
    // The order matters, since row i is compared with all()[i]. Icons may repeat, as
    // assignment_add does for three of the note routes, so an icon can't identify a route the way
    // a path does.
    const QList<Case> cases{
        {R::dashboard, "/manager_home", "Dashboard", "dashboard_rounded"},
        {R::chat, "/chat", "Mesajlar", "chat"},
        {R::buildings, "/active_buildings", "Yapı Yönetimi", "business"},
        {R::customers, "/customers", "Müşteri Yönetimi", "people"},
        {R::elevators, "/elevators", "Asansör Yönetimi", "elevator"},
        {R::technicians, "/technicians", "Teknisyen Yönetimi", "engineering"},
        {R::maintenance, "/maintenance", "Bakım Yönetimi", "build"},
        {R::issues, "/issues", "Arıza Yönetimi", "warning"},
        {R::technicianNotes, "/technician_notes", "Not Yönetimi", "assignment_add"},
        {R::noteModules, "/note_modules", "Not Modülleri", "assignment_add"},
        {R::noteAssignment, "/note_assignment", "Not Atama", "assignment_add"},
        {R::noteHistory, "/note_history", "Not Görüntüleme", "history"},
        {R::technicianNotesView, "/technician_notes_view", "Teknisyen Notları", "note_alt"},
        {R::noteReports, "/note_reports", "Not Raporu", "analytics"},
        {R::reports, "/reports", "Belge ve Raporlar", "analytics"},
        {R::technicianReport, "/technician_report", "Teknisyen Raporu", "assessment"},
        {R::recentActivities, "/recent_activities", "Son İşlemler", "history_rounded"},
        {R::allModules, "/all_modules", "Tüm Modüller", "apps_rounded"},
        {R::systemTools, "/system_tools", "Sistem ve Araçlar", "build_circle"},
        {R::sendTechnicianNotification, "/send_technician_notification", "Bildirim Gönder", "notifications_active"},
        {R::excelBulkImport, "/excel_bulk_import", "Excel Toplu Import", "upload_file"},
        {R::excelMultiImport, "/excel_multi_import", "Excel Toplu Import (Çoklu)", "apartment"},
        {R::contractImport, "/contract_import", "Sözleşme İmport", "camera_alt"},
        {R::geocodingDashboard, "/geocoding_dashboard", "Geocoding Dashboard", "map_outlined"},
        {R::qrLocationIntelligence, "/qr_location_intelligence", "QR Location Intelligence", "qr_code_scanner"},
        {R::smsOperations, "/sms_operations", "SMS İşlemleri", "sms"},
        {R::emailOperations, "/email_operations", "E-Posta İşlemleri", "email"},
        {R::contactInfo, "/contact_info", "İletişim ve IBAN Bilgileri", "contact_phone"},
        {R::managerProfile, "/manager_profile", "Profil Ayarları", "account_circle"},
        {R::buildingAssignment, "/building_assignment", "Teknisyen Atama", "assignment_ind"},
        {R::reassignBuildingManager, "/reassign_building_manager", "Yönetici Değiştir", "swap_horiz"},
        {R::addCustomer, "/add_customer", "Müşteri Ekle", "person_add"},
        {R::qrPrint, "/qr_print", "QR Kod", "qr_code"},
        {R::addOutsideElevator, "/add_outside_elevator", "Dış Asansör Ekle", "add_circle"},
        {R::elevatorMap, "/elevator_map", "Yapı Haritası", "map"},
    };
    // The loop below indexes both lists with the same counter, so a difference in length has to
    // end the test first.
    ASSERT_EQ(ManagerRoutes::all().size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(ManagerRoutes::all()[i], c.route) << i;
        EXPECT_EQ(ManagerRoutes::path(c.route), c.path);
        EXPECT_EQ(ManagerRoutes::title(c.route), c.title);
        EXPECT_EQ(ManagerRoutes::icon(c.route), c.icon);
        // The reverse lookup gives an optional. An empty one is unequal to a route, so a path that
        // isn't found fails here without a separate check.
        EXPECT_EQ(ManagerRoutes::fromPath(c.path), c.route);
        EXPECT_EQ(ManagerRoutes::fromName(ManagerRoutes::name(c.route)), c.route);
    }
}

TEST(ManagerRoute, PathsAreDistinctSnakeCaseWordsAndTextFormNamesTheValue)
{
    QSet<QString> paths;
    // Accepts a slash followed by lower-case words joined by single underscores. "/qr_print"
    // matches, while a capital, a digit, a second slash or a trailing underscore does not.
    const QRegularExpression pathForm("^/[a-z]+(_[a-z]+)*$");
    for (ManagerRoute route : ManagerRoutes::all()) {
        EXPECT_TRUE(pathForm.match(ManagerRoutes::path(route)).hasMatch()) << ManagerRoutes::path(route).toStdString();
        paths.insert(ManagerRoutes::path(route));
    }
    // The set merges equal paths, so two routes sharing one would leave 34.
    EXPECT_EQ(paths.size(), 35);
    EXPECT_EQ(ManagerRoutes::toString(ManagerRoute::buildings), "ManagerRoute.buildings");
    // The value is named buildings but its path is /active_buildings, so the name with a slash in
    // front finds nothing.
    EXPECT_FALSE(ManagerRoutes::fromPath("/buildings").has_value());
}

} // namespace
