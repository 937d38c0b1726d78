/*
 * Turns activity and entity keys into Turkish texts and supplies the choice lists of the filters.
 * The feed's cells and the filter dialog draw type labels from one table, the home variant hides a
 * few of its rows, and the desktop categories carry their own wording. The lists and tables are
 * function-local statics, built on first use and returned by const reference, so references and
 * pointers into them stay valid while the program runs. A new activity type may need a row in
 * several of them, as they are not all derived from each other.
 */
#include "screens/home/activity_labels.h"

#include "utils/code_table.h"

namespace {

using ActivityLabels::Choice;

// Shared by the table's fallback and homeNotificationTypeLabel, so a hidden key and an unknown one
// read the same.
const QString kUnknownActivityType = QStringLiteral("Bilinmeyen İşlem");

// Labels are not unique, so a type must be identified by its key: "customerUpdated" and
// "customer_updated" both read "Müşteri Güncellendi". Keys that look alike are separate rows and
// can differ in text, as "elevator_updated" and "elevatorUpdated" do.
const CodeTable<QString>& activityTypeLabels()
{
    static const CodeTable<QString> labels{{
        {"maintenanceScheduled", "Bakım Planlandı"},
        {"maintenanceStarted", "Bakım Başladı"},
        {"maintenanceCompleted", "Bakım Tamamlandı"},
        {"maintenanceReminder", "Bakım Hatırlatması"},
        {"maintenanceRescheduled", "Bakım Ertelendi"},
        {"maintenanceCancelled", "Bakım İptal Edildi"},
        {"issueCreated", "Arıza Bildirildi"},
        {"issueReported", "Arıza Raporu"},
        {"issueStatusChanged", "Arıza Durumu Güncellendi"},
        {"issueResolved", "Arıza Çözüldü"},
        {"issueApproved", "Arıza Onaylandı"},
        {"issueRejected", "Arıza Reddedildi"},
        {"newIssueAssigned", "Yeni Arıza Ataması"},
        {"buildingAdded", "Bina Eklendi"},
        {"buildingRemoved", "Bina Kaldırıldı"},
        {"building_updated", "Bina Güncellendi"},
        {"coordinate_updated", "Koordinatlar Güncellendi"},
        {"elevator_added", "Asansör Eklendi"},
        {"elevator_added_outside_contract", "Sözleşme Dışı Asansör"},
        {"elevator_updated", "Asansör Güncellendi"},
        {"elevatorTechnicianChanged", "Asansör Teknisyeni Değiştirildi"},
        {"elevatorLabelChanged", "Asansör Etiketi Güncellendi"},
        {"elevatorFeeChanged", "Asansör Ücreti Güncellendi"},
        {"elevatorMaintenanceConfigChanged", "Asansör Bakım Ayarları Güncellendi"},
        {"elevatorUpdated", "Asansör Bilgileri Güncellendi"},
        {"contractCreated", "Sözleşme Oluşturuldu"},
        {"contractUpdated", "Sözleşme Güncellendi"},
        {"contract_dates_updated", "Sözleşme Tarihleri Güncellendi"},
        {"contractRenewed", "Sözleşme Yenilendi"},
        {"contractExpiring", "Sözleşme Süresi Bitiyor"},
        {"contract_expired", "Sözleşme Süresi Doldu"},
        {"customerCreated", "Müşteri Oluşturuldu"},
        {"customerUpdated", "Müşteri Güncellendi"},
        {"customer_updated", "Müşteri Güncellendi"},
        {"technicianAssigned", "Teknisyen Ataması"},
        {"technicianCreated", "Teknisyen Oluşturuldu"},
        {"systemUpdate", "Sistem Güncellemesi"},
        {"general", "Genel Bildirim"},
        {"accountCreation", "Hesap Oluşturma"},
        {"accountUpdate", "Hesap Güncelleme"},
        {"taskAssigned", "Görev Ataması"},
        {"documentUploaded", "Döküman Yüklendi"},
        {"documentExpiration", "Döküman Süresi Bitiyor"},
        {"periodicControlReminder", "Periyodik Kontrol Hatırlatması"},
    }, {.fallback = kUnknownActivityType}};
    return labels;
}

// The home's table has no rows for these.
const QStringList& activityKeysUnknownOnHome()
{
    // These keys do have rows in activityTypeLabels, so the list must be checked before the
    // lookup.
    static const QStringList keys{"elevatorTechnicianChanged", "elevatorLabelChanged", "elevatorFeeChanged",
                                  "elevatorMaintenanceConfigChanged", "elevatorUpdated"};
    return keys;
}

} // namespace

namespace ActivityLabels {

QString notificationTypeLabel(const QString& key)
{
    return activityTypeLabels()(key);
}

// "elevatorFeeChanged" reads "Asansör Ücreti Güncellendi" in the feed but "Bilinmeyen İşlem" here.
// "elevator_updated" is not in the hidden list and reads the same in both.
QString homeNotificationTypeLabel(const QString& key)
{
    if (activityKeysUnknownOnHome().contains(key))
        return kUnknownActivityType;
    return notificationTypeLabel(key);
}

// The table is filled from entityTypeChoices() on the first call, so a cell and the drop-down use
// the same word: "block" gives "Blok" in both.
QString entityTypeLabel(const QString& key)
{
    static const CodeTable<QString> labels{entityTypeChoices(), {.fallback = QStringLiteral("Bilinmeyen Varlık")}};
    return labels(key);
}

// Compares keys only; the labels play no part in the match.
bool Category::contains(const QString& type) const
{
    for (const Choice& choice : types)
        if (choice.first == type)
            return true;
    return false;
}

// These labels are separate from activityTypeLabels and often shorter, since the category gives
// the context: "elevatorFeeChanged" is "Ücret Güncellendi" here. Changing a text in one place does
// not change the other. Each type stands in one category; if one were listed twice, categoryOf
// would report the earlier category. A type added here must leave typesWithoutCategory.
const QList<Category>& categories()
{
    static const QList<Category> list{
        {"maintenance",
         "Bakım İşlemleri",
         {{"maintenanceStarted", "Bakım Başladı"},
          {"maintenanceCompleted", "Bakım Tamamlandı"},
          {"maintenanceCancelled", "Bakım İptal Edildi"},
          {"periodicControlReminder", "Periyodik Kontrol Hatırlatması"}}},
        {"issue",
         "Arıza İşlemleri",
         {{"issueCreated", "Arıza Bildirildi"},
          {"issueResolved", "Arıza Çözüldü"},
          {"issueApproved", "Arıza Onaylandı"},
          {"newIssueAssigned", "Yeni Arıza Ataması"}}},
        {"contract",
         "Sözleşme İşlemleri",
         {{"contractCreated", "Sözleşme Oluşturuldu"},
          {"contractUpdated", "Sözleşme Güncellendi"},
          {"contractRenewed", "Sözleşme Yenilendi"},
          {"contractExpiring", "Sözleşme Süresi Bitiyor"},
          {"contract_expired", "Sözleşme Süresi Doldu"}}},
        {"customer",
         "Müşteri İşlemleri",
         {{"customerCreated", "Müşteri Oluşturuldu"}, {"customerUpdated", "Müşteri Güncellendi"}}},
        {"building",
         "Bina İşlemleri",
         {{"buildingAdded", "Bina Eklendi"},
          {"buildingRemoved", "Bina Kaldırıldı"},
          {"building_updated", "Bina Güncellendi"},
          {"coordinate_updated", "Koordinat Güncellendi"}}},
        {"elevator",
         "Asansör İşlemleri",
         {{"elevator_added", "Asansör Eklendi"},
          {"elevator_added_outside_contract", "Sözleşme Dışı Asansör"},
          {"elevatorUpdated", "Asansör Güncellendi"},
          {"elevatorLabelChanged", "Etiket Güncellendi"},
          {"elevatorFeeChanged", "Ücret Güncellendi"},
          {"elevatorMaintenanceConfigChanged", "Bakım Ayarları Güncellendi"}}},
        {"technician",
         "Teknisyen İşlemleri",
         {{"technicianAssigned", "Teknisyen Ataması"},
          {"technicianCreated", "Teknisyen Oluşturuldu"},
          {"elevatorTechnicianChanged", "Asansör Teknisyen Değişikliği"},
          {"taskAssigned", "Görev Ataması"}}},
    };
    return list;
}

// Returns null for an unknown key, so callers must test the result. The pointer leads into the
// static list and is not to be deleted.
const Category* category(const QString& key)
{
    // The loop variable has to be a reference: the address of a copy would dangle once the
    // function returns.
    for (const Category& c : categories())
        if (c.key == key)
            return &c;
    return nullptr;
}

// Follows the lists and not the key's prefix: "elevatorTechnicianChanged" gives "technician",
// because it is listed there and not under "elevator".
std::optional<QString> categoryOf(const QString& type)
{
    for (const Category& c : categories())
        if (c.contains(type))
            return c.key;
    return std::nullopt;
}

// Spelling matters here: "customer_updated" and "elevator_updated" have no category, while
// "customerUpdated" and "elevatorUpdated" do. "contract_expiring_soon" and "elevatorStatusChanged"
// also have no row in activityTypeLabels, so their label is the fallback.
const QStringList& typesWithoutCategory()
{
    static const QStringList keys{
        "maintenanceScheduled", "maintenanceReminder",   "maintenanceRescheduled", "issueReported",
        "issueStatusChanged",   "issueRejected",         "contract_expiring_soon", "contract_dates_updated",
        "customer_updated",     "documentUploaded",      "documentExpiration",     "systemUpdate",
        "accountCreation",      "accountUpdate",         "general",                "elevator_updated",
        "elevatorStatusChanged"};
    return keys;
}

// A row added or reworded here changes the drop-down and the table cells together, as
// entityTypeLabel is built from this list. "general" is a real key; the "all" entry is added by
// the dialog and has no place here.
const QList<Choice>& entityTypeChoices()
{
    // every entity type the backend's activity log writes, issues and maintenances too
    static const QList<Choice> list{{"customer", "Müşteri"},     {"building", "Bina"},       {"block", "Blok"},
                                    {"elevator", "Asansör"},     {"contract", "Sözleşme"},   {"technician", "Teknisyen"},
                                    {"issue", "Arıza"},          {"maintenance", "Bakım"},   {"general", "Genel"}};
    return list;
}

// Only keys and their order are kept here; the labels come from notificationTypeLabel when the
// list is first built. A key added without a row in activityTypeLabels would be offered as
// "Bilinmeyen İşlem".
const QList<Choice>& dialogNotificationTypeChoices()
{
    static const QList<Choice> list = [] {
        static const char* const keys[] = {
            "maintenanceScheduled", "maintenanceStarted", "maintenanceCompleted", "maintenanceReminder",
            "maintenanceRescheduled", "maintenanceCancelled", "issueCreated", "issueReported", "issueStatusChanged", "issueResolved",
            "issueApproved", "issueRejected", "newIssueAssigned", "buildingAdded", "buildingRemoved",
            "coordinate_updated", "elevator_added", "elevator_added_outside_contract", "elevator_updated",
            "contractCreated", "contractUpdated", "contract_dates_updated", "contractExpiring", "customerCreated",
            "customerUpdated", "customer_updated", "building_updated", "technicianAssigned", "technicianCreated",
            "systemUpdate", "general", "accountCreation", "accountUpdate", "taskAssigned", "documentUploaded",
            "documentExpiration", "periodicControlReminder"};
        QList<Choice> choices;
        for (const char* key : keys)
            choices.append({QString::fromLatin1(key), notificationTypeLabel(QString::fromLatin1(key))});
        // "other" gets its label directly because activityTypeLabels has no row for it, and the
        // lookup would return the fallback.
        choices.append({QStringLiteral("other"), QStringLiteral("Diğer")});
        return choices;
    }();
    return list;
}

// A missing name, an empty one and one made only of spaces all give "Sistem", since the test comes
// after trimming.
QString actorText(const std::optional<QString>& userName)
{
    const QString trimmed = userName ? userName->trimmed() : QString();
    return trimmed.isEmpty() ? QStringLiteral("Sistem") : trimmed;
}

// Unlike actorText this does not trim: only a truly empty name becomes "-".
QString entityNameText(const QString& entityName)
{
    return entityName.isEmpty() ? QStringLiteral("-") : entityName;
}

} // namespace ActivityLabels

namespace ActivitySorts {

// Gives the sort keys in a fixed order. The list is written by hand, so a new ActivitySort value
// has to be added here as well as in label().
const QList<ActivitySort>& all()
{
    static const QList<ActivitySort> list{ActivitySort::date, ActivitySort::title, ActivitySort::notificationType,
                                          ActivitySort::entityType};
    return list;
}

// The switch has no default, which lets compilers warn when a new enumerator lacks a case. The
// empty string at the end is reached only by a value outside the enumerators.
QString label(ActivitySort sort)
{
    switch (sort) {
    case ActivitySort::date:
        return QStringLiteral("Tarih");
    case ActivitySort::title:
        return QStringLiteral("Başlık");
    case ActivitySort::notificationType:
        return QStringLiteral("İşlem Tipi");
    case ActivitySort::entityType:
        return QStringLiteral("Varlık Tipi");
    }
    return {};
}

} // namespace ActivitySorts
