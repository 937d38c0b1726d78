/*
 * Turns a screen's name into the page title shown for it, through one fixed hash table inside a
 * single function. The table is built on the first call and only read after that, so later calls
 * cost one hash lookup and keep no other state.
 */
#include "navigation/page_titles.h"

#include <QHash>

namespace PageTitles {

// The lookup is by exact, case-sensitive name: "ChatListScreen" gives "Mesajlar", while
// "chatListScreen" misses the table. A screen that is renamed must therefore be renamed here too,
// or its page silently falls back to the general title. Keys have to stay unique, since a hash
// holds one title per key.
QString of(const QString& screen)
{
    // The texts of the entries that open them.
    static const QHash<QString, QString> titles{
        {QStringLiteral("TechnicianBuildingsScreen"), QStringLiteral("Yapılarım")},
        {QStringLiteral("TechnicianElevatorsScreen"), QStringLiteral("Asansörlerim")},
        {QStringLiteral("TechnicianBuildingsListScreen"), QStringLiteral("Tüm Yapılar")},
        {QStringLiteral("MaintenanceSelectionScreen"), QStringLiteral("Bakım İşlemleri")},
        {QStringLiteral("AssignedIssuesScreen"), QStringLiteral("Arıza İşlemleri")},
        {QStringLiteral("ContractsScreen"), QStringLiteral("Sözleşmeler")},
        {QStringLiteral("TechnicianAgendaScreen"), QStringLiteral("Ajanda")},
        {QStringLiteral("TechnicianStatisticsScreen"), QStringLiteral("İstatistiklerim")},
        {QStringLiteral("TechnicianAppGuideScreen"), QStringLiteral("Uygulama Rehberi")},
        {QStringLiteral("ChatListScreen"), QStringLiteral("Mesajlar")},
        {QStringLiteral("TechnicianNotesScreen"), QStringLiteral("Notlarım")},
        {QStringLiteral("NoteDetailScreen"), QStringLiteral("Not Detayı")},
        {QStringLiteral("TechnicianProfileScreen"), QStringLiteral("Profil")},
        {QStringLiteral("ElevatorMapScreenMobile"), QStringLiteral("Asansör Haritası")},
        {QStringLiteral("QRScannerScreen"), QStringLiteral("QR Tarayıcı")},
        {QStringLiteral("ElevatorActionsScreen"), QStringLiteral("Asansör İşlemleri")},
        {QStringLiteral("MaintenanceDetailScreen"), QStringLiteral("Bakım Detayı")},
        {QStringLiteral("IssueDetailScreen"), QStringLiteral("Arıza Detayı")},
        {QStringLiteral("MaintenanceIssueReportScreen"), QStringLiteral("Arıza Bildir")},
        {QStringLiteral("CustomerBuildingsScreen"), QStringLiteral("Bina Listesi")},
        {QStringLiteral("ElevatorListScreen"), QStringLiteral("Asansör Listesi")},
        {QStringLiteral("CustomerMaintenanceHistoryScreen"), QStringLiteral("Bakım Geçmişi")},
        {QStringLiteral("CustomerIssueHistoryScreen"), QStringLiteral("Arıza Geçmişi")},
        {QStringLiteral("CustomerContractsScreen"), QStringLiteral("Doküman")},
        {QStringLiteral("NotificationsScreen"), QStringLiteral("Bildirimler")},
        {QStringLiteral("NotificationDetailsScreen"), QStringLiteral("Bildirim Detayı")},
    };
    // The default is passed to value() because a plain lookup would give an empty text for an
    // unknown name, leaving the bar blank. An empty screen name takes this way too.
    return titles.value(screen, QStringLiteral("Sayfa"));
}

} // namespace PageTitles
