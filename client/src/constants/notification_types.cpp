/*
 * Turns free-text notification type names into a Turkish label, a Material icon name and an ARGB
 * colour, using constant tables. Labels are found by exact text, while icons and colours are
 * looked up with the lower-cased text, so a name can have an icon and a colour but no label. The
 * icon table is a hash of whole names, built on first use; the colour table is a list of rules
 * tried from top to bottom, where order decides the result. Unknown names get a fallback: no label
 * or their own text, the "notifications" icon, and dark red.
 */
#include "constants/notification_types.h"

#include <QHash>

namespace {
// Holds plain pointers to literals so that the table can be constexpr; QString objects are made
// only when a lookup or a list needs them.
struct TypeLabel {
    // ASCII, read with fromLatin1 and compared as Latin-1, case included.
    const char* key;
    // UTF-8 bytes that must go through fromUtf8; read as Latin-1, "Bakım" would come out garbled
    // because ı takes two bytes.
    const char* label;
};

// UTF-8 literals; the order is part of the contract with the filter lists.
constexpr TypeLabel notificationTypeLabels[] = {
    {"maintenance", "Bakım"},
    {"issue", "Arıza"},
    {"building", "Bina"},
    {"block", "Blok"},
    {"elevator", "Asansör"},
    {"contract", "Sözleşme"},
    {"document", "Belge"},
    {"system", "Sistem"},
    {"customer", "Müşteri"},
    {"maintenanceScheduled", "Bakım Planlandı"},
    {"maintenanceStarted", "Bakım Başladı"},
    {"maintenanceCompleted", "Bakım Tamamlandı"},
    {"maintenanceReminder", "Bakım Hatırlatması"},
    {"maintenanceRescheduled", "Bakım Yeniden Planlandı"},
    {"maintenanceCancelled", "Bakım İptal Edildi"},
    {"periodicControlReminder", "Periyodik Kontrol Hatırlatması"},
    {"issueStatusChanged", "Arıza Durumu Değişti"},
    {"issueApproved", "Arıza Bildirimi Onaylandı"},
    {"issueRejected", "Arıza Bildirimi Reddedildi"},
    {"newIssueAssigned", "Yeni Arıza Atandı"},
    {"issueResolved", "Arıza Çözüldü"},
    {"issueCreated", "Yeni Arıza Bildirimi"},
    {"issueReported", "Arıza Bildirimi"},
    {"buildingAdded", "Bina Eklendi"},
    {"buildingRemoved", "Bina Kaldırıldı"},
    {"coordinate_updated", "Koordinatlar Güncellendi"},
    {"building_updated", "Bina Güncellendi"},
    {"elevator_added", "Asansör Eklendi"},
    {"elevator_added_outside_contract", "Sözleşme Dışı Asansör Eklendi"},
    {"elevator_updated", "Asansör Güncellendi"},
    {"elevatorTechnicianChanged", "Asansör Teknisyeni Değiştirildi"},
    {"elevatorLabelChanged", "Asansör Etiketi Güncellendi"},
    {"elevatorFeeChanged", "Asansör Ücreti Güncellendi"},
    {"elevatorMaintenanceConfigChanged", "Asansör Bakım Ayarları Güncellendi"},
    {"elevatorUpdated", "Asansör Bilgileri Güncellendi"},
    {"contractCreated", "Sözleşme Oluşturuldu"},
    {"contractUpdated", "Sözleşme Güncellendi"},
    {"contract_dates_updated", "Sözleşme Tarihleri Güncellendi"},
    {"contractExpiring", "Sözleşme Süresi Bitiyor"},
    {"customer_transfer_bulk", "Müşteri Aktarımı Yapıldı"},
    {"building_manager_changed", "Yapı Yöneticisi Değiştirildi"},
    {"building_transferred", "Yapı Transfer Edildi"},
    {"customerCreated", "Müşteri Oluşturuldu"},
    {"customerUpdated", "Müşteri Güncellendi"},
    {"customer_updated", "Müşteri Güncellendi (Eski)"},
    {"technicianAssigned", "Teknisyen Ataması"},
    {"technicianCreated", "Teknisyen Oluşturuldu"},
    {"systemUpdate", "Sistem Güncellemesi"},
    {"general", "Genel Bildirim"},
    {"accountCreation", "Hesap Oluşturma"},
    {"accountUpdate", "Hesap Güncelleme"},
    {"taskAssigned", "Görev Ataması"},
    {"documentUploaded", "Döküman Yüklendi"},
    {"documentExpiration", "Döküman Süresi Bitiyor"},
};

// Whole-text matches of the lower-cased type; the first listed name wins.
const QHash<QString, QString>& notificationIconsByName()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The initialisation of a local static runs once, even if two threads arrive together.
    static const QHash<QString, QString> icons = [] {
        // Names must be in lower case here, because getIconForType() lower-cases its argument and
        // a capital letter would never match. Lower-casing leaves underscores alone, so
        // "coordinateUpdated" and "coordinate_updated" need a row each.
        const std::pair<const char*, const char*> rows[] = {
            {"maintenance", "build"},
            {"issue", "warning"},
            {"building", "business"},
            {"block", "business"},
            {"elevator", "elevator"},
            {"contract", "description"},
            {"document", "insert_drive_file"},
            {"system", "settings"},
            {"customer", "person"},
            {"maintenancescheduled", "calendar_today"},
            {"maintenancestarted", "play_circle_fill"},
            {"maintenancecompleted", "task_alt"},
            {"maintenancereminder", "notifications_active"},
            {"maintenancerescheduled", "event_repeat"},
            {"maintenancecancelled", "event_busy"},
            {"periodiccontrolreminder", "fact_check"},
            {"issuestatuschanged", "sync"},
            {"issueapproved", "check_circle"},
            {"issuerejected", "cancel"},
            {"newissueassigned", "assignment"},
            {"issueresolved", "done_all"},
            {"issuecreated", "report_problem"},
            {"buildingadded", "business_center"},
            {"buildingremoved", "delete_forever"},
            {"coordinate_updated", "my_location"},
            {"coordinateupdated", "my_location"},
            {"customer_transfer_bulk", "swap_horiz"},
            {"customertransferbulk", "swap_horiz"},
            {"building_manager_changed", "swap_horizontal_circle"},
            {"buildingmanagerchanged", "swap_horizontal_circle"},
            {"building_transferred", "swap_horiz"},
            {"buildingtransferred", "swap_horiz"},
        };
        QHash<QString, QString> map;
        // insert() replaces the icon of a key that is already present, so a name should stay
        // unique in rows, as it is now.
        for (const auto& [name, icon] : rows)
            map.insert(QString::fromLatin1(name), QString::fromLatin1(icon));
        return map;
    }();
    return icons;
}

// One step of getColorForType(): a substring test or a whole-text test against a word, and the
// colour to return when it holds.
struct ColourRule {
    bool contains; // else the whole text must equal the word
    // Lower case, as it is compared with lower-cased text.
    const char* word;
    NotificationTypes::Argb colour;
};

// The first rule that matches decides, so exact exceptions must stand above the substring rule
// that would also catch them. "maintenanceCompleted" is green through its own row; below the
// "maintenance" substring row it would turn blue. "newIssueAssigned" has no row and becomes orange
// because it contains "issue", while "building_updated" matches nothing, as "building" must be the
// whole text.
constexpr ColourRule notificationColourRules[] = {
    {false, "maintenancecompleted", NotificationTypes::green},
    {false, "maintenancecancelled", NotificationTypes::red},
    {false, "issuerejected", NotificationTypes::red},
    {false, "issueresolved", NotificationTypes::green},
    {true, "maintenance", NotificationTypes::blue},
    {false, "periodiccontrolreminder", NotificationTypes::blue},
    {true, "issue", NotificationTypes::orange},
    {false, "building", NotificationTypes::green},
    {false, "block", NotificationTypes::green},
    {false, "elevator", NotificationTypes::darkRed},
    {false, "contract", NotificationTypes::darkRed},
    {false, "document", NotificationTypes::brown},
    {false, "system", NotificationTypes::purple},
    {false, "customer", NotificationTypes::indigo},
    {false, "buildingadded", NotificationTypes::green},
    {false, "buildingremoved", NotificationTypes::red},
    {false, "coordinate_updated", NotificationTypes::materialOrange},
    {false, "coordinateupdated", NotificationTypes::materialOrange},
    {false, "customer_transfer_bulk", NotificationTypes::deepPurple},
    {false, "customertransferbulk", NotificationTypes::deepPurple},
    {false, "building_manager_changed", NotificationTypes::deepOrange},
    {false, "buildingmanagerchanged", NotificationTypes::deepOrange},
    {false, "building_transferred", NotificationTypes::purple},
    {false, "buildingtransferred", NotificationTypes::purple},
};
} // namespace

// The result keeps the table's order, which a hash would lose.
QList<std::pair<QString, QString>> NotificationTypes::getTypesMap()
{
    QList<std::pair<QString, QString>> map;
    map.reserve(int(std::size(notificationTypeLabels)));
    for (const auto& entry : notificationTypeLabels)
        map.append({QString::fromLatin1(entry.key), QString::fromUtf8(entry.label)});
    return map;
}

std::optional<QString> NotificationTypes::labelFor(const QString& type)
{
    // A linear scan with a case-sensitive comparison: "issueCreated" has a label, "issuecreated"
    // has none, although both get an icon.
    for (const auto& entry : notificationTypeLabels)
        if (type == QLatin1String(entry.key))
            return QString::fromUtf8(entry.label);
    return std::nullopt;
}

QString NotificationTypes::labelOrName(const QString& type)
{
    return labelFor(type).value_or(type);
}

QString NotificationTypes::getIconForType(const QString& type)
{
    // toLower() does not follow the system locale, so "ISSUE" becomes "issue" on a Turkish system
    // too and finds its row. "elevatorFeeChanged" gets the fallback; the row "elevator" does not
    // help, since keys match as a whole.
    return notificationIconsByName().value(type.toLower(), QStringLiteral("notifications"));
}

NotificationTypes::Argb NotificationTypes::getColorForType(const QString& type)
{
    const QString lower = type.toLower();
    for (const auto& rule : notificationColourRules) {
        const QLatin1String word(rule.word);
        if (rule.contains ? lower.contains(word) : lower == word)
            return rule.colour;
    }
    // Also the colour of the elevator and contract rows, so a dark red result does not tell
    // whether a rule matched.
    return darkRed;
}

QString NotificationTypes::colorHex(Argb color)
{
    // Padding to eight hex digits keeps leading zeros, so a colour with zero alpha still has its
    // alpha pair: 0x00FFFFFF gives "#00FFFFFF". arg() writes hex digits in lower case, hence
    // toUpper().
    return QStringLiteral("#%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}
