/*
 * Turns issue and maintenance assignments into technician notes and, for work a manager creates,
 * into notifications as well. The assignment handlers share one path: check the technician id,
 * look up elevator and building, build a JSON body, then send it through createNote. The manager
 * handlers notify the technician and then the manager before the note goes out. onIssueUpdated
 * differs, since it appends a status line to a note that already exists. Each handler logs any
 * std::exception and ends normally, so the caller gets no sign of failure. The notification helper
 * is fetched on first use and kept for later calls.
 */
#include "services/system_integration_service.h"

#include "models/building.h"
#include "models/elevator.h"
#include "models/technician_note.h"
#include "models/user.h"
#include "services/edge_function_service.h"
#include "services/interfaces/i_building_service.h"
#include "services/interfaces/i_elevator_service.h"
#include "services/interfaces/i_user_service.h"
#include "services/notification_helper_service.h"
#include "services/supabase/edge_reply.h"
#include "services/technician_note_service.h"
#include "utils/date_time_utils.h"
#include "utils/json_utils.h"
#include "utils/logger.h"
#include "utils/firm_time.h"

#include <QJsonArray>
#include <QLocale>

namespace {

const QString kBridgeNotesFunction = QStringLiteral("technician-notes-operations");
// Replaces the building name in note titles and in the manager headline when the lookup gave no
// building.
const QString kBridgeUnknownBuilding = QStringLiteral("Bilinmeyen Bina");
// Added to both kinds of issue note on isUrgent alone; a critical severity without that flag does
// not bring it in.
const QString kBridgeUrgentLine = QStringLiteral("🚨 ACİL ARIZA - Derhal müdahale gereklidir!");

// For text that people read, inside note content. The result carries no time zone, so reminder and
// due times go through bridgeMoment instead.
QString bridgeShortTime(const QDateTime& time)
{
    return FirmTime::format(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The locale is fixed so that the text does not change with the settings of the machine. Day 5 of
// month 3 starts with 05.03.
QString bridgeDay(const QDate& day)
{
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(day, QStringLiteral("dd.MM.yyyy"));
}

// Note times go out in the notes' own convention, so they read back as written.
QJsonValue bridgeMoment(const std::optional<QDateTime>& time)
{
    return TechnicianNote::noteTimeToJson(time);
}

// Ends every entry with a newline, the last one included, and an empty entry becomes a blank line:
// {"a", "", "b"} gives "a\n\nb\n". The note builders rely on this when they add QString() as a
// spacer.
QString bridgeLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

// The building and elevator lines of the assigned events.
void bridgePlaceLines(QStringList& lines, const std::optional<Elevator>& elevator, const std::optional<Building>& building)
{
    // Building and elevator are tested apart because lookUpPlace can return an elevator whose
    // building could not be read. Each one found still adds its lines.
    if (building) {
        lines << QStringLiteral("🏢 Bina: ") + building->name;
        // An empty address adds no line, so the note never shows this label with nothing after it.
        // The location below follows the same rule.
        if (!building->address.isEmpty())
            lines << QStringLiteral("📍 Adres: ") + building->address;
    }
    if (elevator) {
        // The assigned notes identify the elevator by serial number, while the manager headline
        // uses its name.
        lines << QStringLiteral("🛗 Asansör: ") + elevator->serialNumber;
        if (elevator->location && !elevator->location->isEmpty())
            lines << QStringLiteral("📍 Lokasyon: ") + *elevator->location;
    }
}

// The elevator block of the manager-created events.
void bridgeElevatorBlock(QStringList& lines, const std::optional<Elevator>& elevator)
{
    if (!elevator)
        return;
    // The + operator binds tighter than <<, so each label and its value form one list entry. The
    // block is five lines long, or six when a location is known.
    lines << QStringLiteral("🛗 Asansör Detayları:") << QStringLiteral("   • Seri No: ") + elevator->serialNumber
          << QStringLiteral("   • Marka: ") + elevator->brand << QStringLiteral("   • Model: ") + elevator->model
          << QStringLiteral("   • Kapasite: ") + QString::number(elevator->capacity) + QStringLiteral(" kg");
    if (elevator->location && !elevator->location->isEmpty())
        lines << QStringLiteral("   • Konum: ") + *elevator->location;
}

// Without a building the result is JSON null, and the key stays in the request with a null value.
// An undefined value would behave differently, because QJsonObject drops such keys.
QJsonValue bridgeAssignedBuildingInfo(const std::optional<Building>& building)
{
    if (!building)
        return QJsonValue();
    // A building without a manager still yields an object; only customer_code turns null.
    return QJsonObject{{QStringLiteral("name"), building->name},
                       {QStringLiteral("address"), building->address},
                       {QStringLiteral("customer_code"),
                        building->manager ? QJsonValue(building->manager->customerCode) : QJsonValue()}};
}

// The "name" key carries the serial number here. bridgeManagerElevatorInfo puts the real name
// under that key and the serial number under its own, so the two objects cannot be swapped.
QJsonValue bridgeAssignedElevatorInfo(const std::optional<Elevator>& elevator)
{
    if (!elevator)
        return QJsonValue();
    return QJsonObject{{QStringLiteral("name"), elevator->serialNumber},
                       {QStringLiteral("brand"), elevator->brand},
                       {QStringLiteral("model"), elevator->model},
                       {QStringLiteral("capacity"), elevator->capacity}};
}

// Same shape as the assigned variant plus the district; used by the two manager note bodies.
QJsonValue bridgeManagerBuildingInfo(const std::optional<Building>& building)
{
    if (!building)
        return QJsonValue();
    return QJsonObject{{QStringLiteral("name"), building->name},
                       {QStringLiteral("address"), building->address},
                       {QStringLiteral("district"), building->district},
                       {QStringLiteral("customer_code"),
                        building->manager ? QJsonValue(building->manager->customerCode) : QJsonValue()}};
}

// Sends name and serial number separately, unlike bridgeAssignedElevatorInfo.
QJsonValue bridgeManagerElevatorInfo(const std::optional<Elevator>& elevator)
{
    if (!elevator)
        return QJsonValue();
    return QJsonObject{{QStringLiteral("name"), elevator->name},
                       {QStringLiteral("serial_number"), elevator->serialNumber},
                       {QStringLiteral("brand"), elevator->brand},
                       {QStringLiteral("model"), elevator->model},
                       {QStringLiteral("capacity"), elevator->capacity}};
}

// The customer is reached through the building's manager, so a failed building lookup also empties
// this block. Both the building and its manager must be present before the reference below is
// taken.
QJsonValue bridgeCustomerInfo(const std::optional<Building>& building)
{
    if (!building || !building->manager)
        return QJsonValue();
    const Customer& c = *building->manager;
    return QJsonObject{{QStringLiteral("company_name"), c.companyName},
                       {QStringLiteral("customer_code"), c.customerCode},
                       {QStringLiteral("contact_person"), c.fullName},
                       {QStringLiteral("phone"), c.phone},
                       {QStringLiteral("email"), c.email}};
}

// The id comes from the elevator that was really loaded, not from the issue or maintenance record.
// When the lookup fails the note is sent with a null elevatorId, even though the record names one.
QJsonValue bridgeIdOrNull(const std::optional<Elevator>& elevator)
{
    return elevator ? QJsonValue(elevator->id) : QJsonValue();
}

// Follows the same rule as bridgeIdOrNull: no loaded building, no id.
QJsonValue bridgeBuildingIdOrNull(const std::optional<Building>& building)
{
    return building ? QJsonValue(building->id) : QJsonValue();
}

// Opening sentence of both manager notes; what names the kind of work and is placed before
// "oluşturuldu". Each missing part has its own fallback, so the sentence stays complete even if
// both lookups failed.
QString bridgeManagerHeadline(const std::optional<Elevator>& elevator, const std::optional<Building>& building,
                              const QString& what)
{
    // The elevator name sits between # signs inside the brackets: building "A Blok" with elevator
    // "L1" gives "A Blok (#L1#) ait". The fallback text keeps the same signs.
    return QStringLiteral("Yönetici tarafından ") + (building ? building->name : kBridgeUnknownBuilding) +
           QStringLiteral(" (") +
           (elevator ? QStringLiteral("#") + elevator->name + QStringLiteral("#") : QStringLiteral("#Bilinmeyen Asansör#")) +
           QStringLiteral(") ait ") + what + QStringLiteral(" oluşturuldu ve atamanız yapıldı.");
}

} // namespace

// Labels and priorities ----------------------------------------------------------------

QString SystemIntegrationService::issueStatusLabel(IssueStatus status)
{
    // The switch has no default branch, which lets compilers warn when a new status is added
    // without a label.
    switch (status) {
    case IssueStatus::faulty: return QStringLiteral("Arızalı");
    case IssueStatus::inProgress: return QStringLiteral("Devam Ediyor");
    case IssueStatus::paused: return QStringLiteral("Duraklatıldı");
    case IssueStatus::pendingApproval: return QStringLiteral("Çözüm Onay Bekliyor");
    case IssueStatus::resolved: return QStringLiteral("Çözüldü");
    }
    // Reached only by a value outside the enumerators above, for instance one cast from a number.
    // It then reads as faulty.
    return QStringLiteral("Arızalı");
}

// These labels go into relatedMaintenanceInfo as display text, so changing one changes the data
// sent with the note and not just what is shown on screen.
QString SystemIntegrationService::maintenanceStatusLabel(MaintenanceStatus status)
{
    switch (status) {
    case MaintenanceStatus::PENDING: return QStringLiteral("Beklemede");
    case MaintenanceStatus::ASSIGNED: return QStringLiteral("Atandı");
    case MaintenanceStatus::IN_PROGRESS: return QStringLiteral("Devam Ediyor");
    case MaintenanceStatus::PAUSED: return QStringLiteral("Duraklatıldı");
    case MaintenanceStatus::COMPLETED: return QStringLiteral("Tamamlandı");
    case MaintenanceStatus::CANCELLED: return QStringLiteral("İptal Edildi");
    }
    // An unknown value is shown as pending, the counterpart of the fallback in issueStatusLabel.
    return QStringLiteral("Beklemede");
}

// Maps to the note's own priority scale, which sits one step above the severity: medium severity
// becomes "high", and high or critical becomes "urgent". The urgent flag wins over any severity,
// so it has to be tested first.
QString SystemIntegrationService::issuePriority(const Issue& issue)
{
    if (issue.isUrgent)
        return QStringLiteral("urgent");
    // This test must come before the dereference below; an issue without severity ranks the same
    // as one with a low severity.
    if (!issue.severity)
        return QStringLiteral("medium");
    // Lower-casing makes the comparisons below independent of the case used by the wire value.
    const QString severity = toWire(*issue.severity).toLower();
    if (severity == QLatin1String("high") || severity == QLatin1String("critical"))
        return QStringLiteral("urgent");
    if (severity == QLatin1String("medium"))
        return QStringLiteral("high");
    // Low and any severity not named above end here, so the result for an issue never falls below
    // "medium".
    return QStringLiteral("medium");
}

// Ranks by whole days left until the visit. The limits are tested in rising order, so each branch
// needs only its upper bound.
QString SystemIntegrationService::maintenancePriority(const QDateTime& date, const QDateTime& now)
{
    // Part days are dropped: 47 hours is 169200 / 86400 = 1 day and ranks urgent, while 48 hours
    // is 2 days and ranks high. A date in the past gives zero or a negative count, which is also
    // urgent.
    const qint64 days = now.secsTo(date) / 86400; // truncated towards zero
    if (days <= 1)
        return QStringLiteral("urgent");
    if (days <= 3)
        return QStringLiteral("high");
    // Because of the truncation this holds until just under eight full days: 7 days and 23 hours
    // still count as 7.
    if (days <= 7)
        return QStringLiteral("medium");
    return QStringLiteral("low");
}

// Note bodies --------------------------------------------------------------------------

QJsonObject SystemIntegrationService::issueNoteBody(const Issue& issue, const std::optional<Elevator>& elevator,
                                                    const std::optional<Building>& building, const QDateTime& now) const
{
    // The caller passes in now, so the reminder, the due time and the agenda date below all start
    // from the same instant. The empty QString is a blank line under the opening sentence.
    QStringList lines{QStringLiteral("Arıza bildirimi atandı."), QString(), QStringLiteral("🔴 Başlık: ") + issue.title,
                      QStringLiteral("📝 Açıklama: ") + issue.description};
    bridgePlaceLines(lines, elevator, building);
    // An issue that has no creation time yet gets a placeholder word instead of a formatted empty
    // date.
    lines << QString() << QStringLiteral("⚡ Durum: ") + issueStatusLabel(issue.status)
          << QStringLiteral("📅 Bildirim Tarihi: ") +
                 (issue.createdAt ? bridgeShortTime(*issue.createdAt) : QStringLiteral("Bilinmeyor"));
    // Shows the raw severity, which can differ from the priority field: an issue of medium
    // severity is sent with priority "high".
    if (issue.severity)
        lines << QStringLiteral("🔥 Öncelik: ") + toWire(*issue.severity);
    if (issue.isUrgent)
        lines << QString() << kBridgeUrgentLine;
    // One flag drives the reminder, the deadline and the agenda fields, so these have to change
    // together.
    const bool urgent = issue.isUrgent;
    // For a note made at 10:00, an urgent issue gets a reminder at 10:15 and is due at 14:00; any
    // other gets 11:00 and 10:00 the next day. Only an urgent issue enters the agenda, on the
    // current day from 08:00 to 18:00. Otherwise the agenda date, hours and status are sent as
    // null while addToAgenda is false.
    return QJsonObject{
        {QStringLiteral("technicianId"), Json::orNull(issue.technicianId)},
        {QStringLiteral("title"), QStringLiteral("Arıza: ") + (building ? building->name : kBridgeUnknownBuilding)},
        {QStringLiteral("content"), bridgeLines(lines)},
        {QStringLiteral("noteType"), QStringLiteral("system_generated")},
        {QStringLiteral("priority"), issuePriority(issue)},
        {QStringLiteral("category"), QStringLiteral("issue")},
        {QStringLiteral("buildingId"), bridgeBuildingIdOrNull(building)},
        {QStringLiteral("elevatorId"), bridgeIdOrNull(elevator)},
        {QStringLiteral("issueId"), Json::orNull(issue.id)},
        {QStringLiteral("reminderDateTime"), bridgeMoment(urgent ? now.addSecs(15 * 60) : now.addSecs(3600))},
        {QStringLiteral("dueDate"), bridgeMoment(urgent ? now.addSecs(4 * 3600) : now.addDays(1))},
        {QStringLiteral("addToAgenda"), urgent},
        {QStringLiteral("scheduledDate"), urgent ? QJsonValue(now.date().toString(Qt::ISODate)) : QJsonValue()},
        {QStringLiteral("startTime"), urgent ? QJsonValue(QStringLiteral("08:00")) : QJsonValue()},
        {QStringLiteral("endTime"), urgent ? QJsonValue(QStringLiteral("18:00")) : QJsonValue()},
        {QStringLiteral("isAllDay"), false},
        {QStringLiteral("isRecurring"), false},
        {QStringLiteral("agendaStatus"), urgent ? QJsonValue(QStringLiteral("scheduled")) : QJsonValue()},
        {QStringLiteral("relatedBuildingInfo"), bridgeAssignedBuildingInfo(building)},
        {QStringLiteral("relatedElevatorInfo"), bridgeAssignedElevatorInfo(elevator)},
        {QStringLiteral("relatedIssueInfo"),
         QJsonObject{{QStringLiteral("issue_id"), Json::orNull(issue.id)},
                     {QStringLiteral("status"), issueStatusLabel(issue.status)},
                     {QStringLiteral("severity"), issue.severity ? QJsonValue(toWire(*issue.severity)) : QJsonValue()},
                     {QStringLiteral("is_urgent"), issue.isUrgent}}}};
}

// Differs from the issue note in that maintenance always goes on the agenda, under its own date,
// and that the priority follows from the time left and not from a severity.
QJsonObject SystemIntegrationService::maintenanceNoteBody(const Maintenance& maintenance,
                                                          const std::optional<Elevator>& elevator,
                                                          const std::optional<Building>& building,
                                                          const QDateTime& now) const
{
    QStringList lines{QStringLiteral("Periyodik bakım işlemi planlandı."), QString(),
                      QStringLiteral("📅 Tarih: ") + bridgeShortTime(maintenance.date)};
    bridgePlaceLines(lines, elevator, building);
    // The spacer and the description are added together, so a missing description leaves no double
    // blank line.
    if (maintenance.description && !maintenance.description->isEmpty())
        lines << QString() << QStringLiteral("📝 Açıklama: ") + *maintenance.description;
    lines << QString() << QStringLiteral("⚠️ Bakım işlemini zamanında gerçekleştirmek için hatırlatma kurulmuştur.");
    // The reminder falls two hours before the visit: 12:00 for a visit at 14:00.
    const QDateTime reminder = maintenance.date.addSecs(-2 * 3600);
    // A reminder that already lies in the past is sent as null. If the visit above is assigned at
    // 13:00, its 12:00 reminder is dropped, while the due time stays at 14:00. The agenda hours
    // are fixed at 09:00 to 17:00 and do not follow the time of the visit.
    return QJsonObject{
        {QStringLiteral("technicianId"), Json::orNull(maintenance.technicianId)},
        {QStringLiteral("title"), QStringLiteral("Bakım Görevi: ") + (building ? building->name : kBridgeUnknownBuilding)},
        {QStringLiteral("content"), bridgeLines(lines)},
        {QStringLiteral("noteType"), QStringLiteral("system_generated")},
        {QStringLiteral("priority"), maintenancePriority(maintenance.date, now)},
        {QStringLiteral("category"), QStringLiteral("maintenance")},
        {QStringLiteral("buildingId"), bridgeBuildingIdOrNull(building)},
        {QStringLiteral("elevatorId"), bridgeIdOrNull(elevator)},
        {QStringLiteral("maintenanceId"), maintenance.id},
        {QStringLiteral("reminderDateTime"),
         reminder < now ? QJsonValue() : bridgeMoment(std::optional<QDateTime>(reminder))},
        {QStringLiteral("dueDate"), bridgeMoment(maintenance.date)},
        {QStringLiteral("addToAgenda"), true},
        {QStringLiteral("scheduledDate"), maintenance.date.date().toString(Qt::ISODate)},
        {QStringLiteral("startTime"), QStringLiteral("09:00")},
        {QStringLiteral("endTime"), QStringLiteral("17:00")},
        {QStringLiteral("isAllDay"), false},
        {QStringLiteral("isRecurring"), false},
        {QStringLiteral("agendaStatus"), QStringLiteral("scheduled")},
        {QStringLiteral("relatedBuildingInfo"), bridgeAssignedBuildingInfo(building)},
        {QStringLiteral("relatedElevatorInfo"), bridgeAssignedElevatorInfo(elevator)},
        {QStringLiteral("relatedMaintenanceInfo"),
         QJsonObject{{QStringLiteral("maintenance_id"), maintenance.id},
                     {QStringLiteral("description"), Json::orNull(maintenance.description)},
                     {QStringLiteral("status"), maintenanceStatusLabel(maintenance.status)}}}};
}

// Builds the note for an issue a manager entered. Priority is always "high" here; issuePriority is
// not consulted, and isUrgent only adds a text line and the is_urgent value. The agenda entry
// covers the whole of today, whatever the creation time of the issue.
QJsonObject SystemIntegrationService::managerIssueNoteBody(const Issue& issue, const QString& managerId,
                                                           const std::optional<Elevator>& elevator,
                                                           const std::optional<Building>& building,
                                                           const QDate& today) const
{
    // A missing category reads "Genel Arıza" in the text, but relatedIssueInfo below is built from
    // the optional itself, so this label does not reach the structured data.
    QStringList lines{bridgeManagerHeadline(elevator, building, QStringLiteral("arıza kaydı")), QString(),
                      QStringLiteral("📋 Arıza Kategorisi: ") + issue.category.value_or(QStringLiteral("Genel Arıza")),
                      QStringLiteral("📝 Açıklama: ") + issue.description};
    if (building && !building->address.isEmpty())
        lines << QStringLiteral("📍 Bina Adresi: ") + building->address;
    bridgeElevatorBlock(lines, elevator);
    if (issue.isUrgent)
        lines << QString() << kBridgeUrgentLine;
    // isAllDay is true and both times are null; the two belong together. No reminder or due time
    // is sent, unlike in the notes for plain assignments.
    return QJsonObject{
        {QStringLiteral("technicianId"), Json::orNull(issue.technicianId)},
        {QStringLiteral("title"), bridgeDay(today) + QStringLiteral(" Arıza Ataması")},
        {QStringLiteral("content"), bridgeLines(lines)},
        {QStringLiteral("noteType"), QStringLiteral("manager_assigned")},
        {QStringLiteral("priority"), QStringLiteral("high")},
        {QStringLiteral("category"), QStringLiteral("issue")},
        {QStringLiteral("buildingId"), bridgeBuildingIdOrNull(building)},
        {QStringLiteral("elevatorId"), bridgeIdOrNull(elevator)},
        {QStringLiteral("issueId"), Json::orNull(issue.id)},
        {QStringLiteral("assignedBy"), managerId},
        {QStringLiteral("addToAgenda"), true},
        {QStringLiteral("scheduledDate"), today.toString(Qt::ISODate)},
        {QStringLiteral("startTime"), QJsonValue()},
        {QStringLiteral("endTime"), QJsonValue()},
        {QStringLiteral("isAllDay"), true},
        {QStringLiteral("isRecurring"), false},
        {QStringLiteral("agendaStatus"), QStringLiteral("scheduled")},
        {QStringLiteral("relatedBuildingInfo"), bridgeManagerBuildingInfo(building)},
        {QStringLiteral("relatedElevatorInfo"), bridgeManagerElevatorInfo(elevator)},
        {QStringLiteral("relatedCustomerInfo"), bridgeCustomerInfo(building)},
        {QStringLiteral("relatedIssueInfo"),
         QJsonObject{{QStringLiteral("issue_id"), Json::orNull(issue.id)},
                     {QStringLiteral("title"), issue.title},
                     {QStringLiteral("description"), issue.description},
                     {QStringLiteral("category"), Json::orNull(issue.category)},
                     {QStringLiteral("status"), issueStatusLabel(issue.status)},
                     {QStringLiteral("is_urgent"), issue.isUrgent}}}};
}

// Counterpart of managerIssueNoteBody with a fixed priority of "medium". It takes no day as
// argument, because the agenda entry uses the maintenance date.
QJsonObject SystemIntegrationService::managerMaintenanceNoteBody(const Maintenance& maintenance, const QString& managerId,
                                                                 const std::optional<Elevator>& elevator,
                                                                 const std::optional<Building>& building) const
{
    // A missing description and an empty one are treated alike in the text below; the structured
    // block still receives the original optional.
    const QString description = maintenance.description.value_or(QString());
    QStringList lines{bridgeManagerHeadline(elevator, building, QStringLiteral("ek bakım")), QString(),
                      QStringLiteral("📋 Bakım Türü: Ek Bakım"),
                      QStringLiteral("📝 Açıklama: ") +
                          (description.isEmpty() ? QStringLiteral("Açıklama belirtilmedi") : description),
                      QStringLiteral("📅 Planlanan Tarih: ") + bridgeDay(maintenance.date.date())};
    if (building && !building->address.isEmpty())
        lines << QStringLiteral("📍 Bina Adresi: ") + building->address;
    bridgeElevatorBlock(lines, elevator);
    // The headline and title call the work "Ek Bakım" in either case, so this line is what tells
    // the reader that it also counts as periodic.
    if (maintenance.isPeriodic)
        lines << QString() << QStringLiteral("🔄 Bu bakım periyodik bakım kategorisindedir.");
    // Two different days are involved: the title shows the day the note is made, scheduledDate the
    // day of the work. Work entered on day 3 for day 10 has day 3 in its title and sits on day 10
    // of the agenda.
    return QJsonObject{
        {QStringLiteral("technicianId"), Json::orNull(maintenance.technicianId)},
        {QStringLiteral("title"), bridgeDay(FirmTime::today()) + QStringLiteral(" Ek Bakım Ataması")},
        {QStringLiteral("content"), bridgeLines(lines)},
        {QStringLiteral("noteType"), QStringLiteral("manager_assigned")},
        {QStringLiteral("priority"), QStringLiteral("medium")},
        {QStringLiteral("category"), QStringLiteral("maintenance")},
        {QStringLiteral("buildingId"), bridgeBuildingIdOrNull(building)},
        {QStringLiteral("elevatorId"), bridgeIdOrNull(elevator)},
        {QStringLiteral("maintenanceId"), maintenance.id},
        {QStringLiteral("assignedBy"), managerId},
        {QStringLiteral("addToAgenda"), true},
        {QStringLiteral("scheduledDate"), maintenance.date.date().toString(Qt::ISODate)},
        {QStringLiteral("startTime"), QJsonValue()},
        {QStringLiteral("endTime"), QJsonValue()},
        {QStringLiteral("isAllDay"), true},
        {QStringLiteral("isRecurring"), false},
        {QStringLiteral("agendaStatus"), QStringLiteral("scheduled")},
        {QStringLiteral("relatedBuildingInfo"), bridgeManagerBuildingInfo(building)},
        {QStringLiteral("relatedElevatorInfo"), bridgeManagerElevatorInfo(elevator)},
        {QStringLiteral("relatedCustomerInfo"), bridgeCustomerInfo(building)},
        {QStringLiteral("relatedMaintenanceInfo"),
         QJsonObject{{QStringLiteral("maintenance_id"), maintenance.id},
                     {QStringLiteral("description"), Json::orNull(maintenance.description)},
                     {QStringLiteral("date"), DateTimeUtils::toIso(maintenance.date)},
                     {QStringLiteral("status"), maintenanceStatusLabel(maintenance.status)},
                     {QStringLiteral("is_periodic"), maintenance.isPeriodic}}}};
}

// Steps --------------------------------------------------------------------------------

QCoro::Task<SystemIntegrationService::Place> SystemIntegrationService::lookUpPlace(QString elevatorId)
{
    // Starts empty and is filled as far as the reads succeed. No std::exception leaves this
    // method, so a note can still be made with null place fields.
    Place place;
    try {
        place.elevator = co_await m_s.elevators.getElevator(elevatorId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SystemIntegrationService - Error getting elevator"), e);
    }
    // The building is reached through the elevator's buildingId, so without an elevator there is
    // nothing to look up. The separate try keeps the elevator when only this second read throws.
    if (place.elevator) {
        try {
            place.building = co_await m_s.buildings.getBuilding(place.elevator->buildingId);
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("SystemIntegrationService - Error getting building"), e);
        }
    }
    co_return place;
}

// Variant for the manager handlers: one try covers both reads and a failure writes a single log
// line for either.
QCoro::Task<SystemIntegrationService::Place> SystemIntegrationService::lookUpPlaceGuarded(QString elevatorId)
{
    Place place;
    try {
        place.elevator = co_await m_s.elevators.getElevator(elevatorId);
        // Runs only if the read above did not throw; an exception there skips straight to the
        // catch.
        place.building = co_await m_s.buildings.getBuilding(place.elevator->buildingId);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SystemIntegrationService - Error getting building/elevator info"), e);
        // Leaves the building empty after any failure. An elevator that was already read is kept,
        // so the note can show its details next to the fallback building name.
        place.building.reset();
    }
    co_return place;
}

// Reports a refused request by logging it and returning false. An exception from the call itself
// is not caught here; it passes to the handler, whose catch logs it.
QCoro::Task<bool> SystemIntegrationService::createNote(QJsonObject body, QString successLog, QString failureLog)
{
    // The request is a named local, and so are the arguments at the call sites below, for the GCC
    // 12 reason given in onIssueAssigned.
    const QJsonObject request = EdgeReply::body(QStringLiteral("createNote"), body);
    const QJsonObject reply = co_await m_s.functions.callFunction(kBridgeNotesFunction, request);
    if (EdgeReply::succeeded(reply)) {
        Logger::info(successLog);
        co_return true;
    }
    // The error text is joined directly to failureLog, so callers end that string with a colon and
    // a space.
    Logger::error(failureLog + EdgeReply::errorText(reply, QStringLiteral("bilinmeyen hata")));
    co_return false;
}

// Sends one notification and logs any std::exception instead of passing it on. The manager
// handlers depend on this: a failed push must not stop the later message or the note.
QCoro::Task<void> SystemIntegrationService::notify(NoteMessage m)
{
    // These references stay valid across the co_await because m is taken by value and lives in the
    // coroutine frame. Taking it by reference would tie them to an object of the caller.
    const QString& userId = m.userId;
    const QString& title = m.title;
    const QString& message = m.message;
    const NotificationType type = m.type;
    const QString& category = m.category;
    const QString& priority = m.priority;
    const QString& relatedId = m.relatedId;
    const QString& successLog = m.successLog;
    const QString& failureLog = m.failureLog;
    try {
        // The helper is fetched at the first notification and not at construction. If fetching it
        // throws, m_helper stays null and the next call tries again. The stored pointer does not
        // own the helper, so the helper must outlive its use here.
        if (!m_helper) {
            try {
                m_helper = &m_s.notificationHelper();
            } catch (const std::exception& e) {
                Logger::error(QStringLiteral("SystemIntegrationService - Error getting NotificationHelperService: ") +
                              Logger::errorText(e));
                // Passes the error to the outer catch, which skips the send and adds failureLog. A
                // missing helper therefore leaves two log entries, one with the cause and one
                // naming the message that was lost.
                throw;
            }
        }
        NewNotification notification;
        notification.userId = userId;
        notification.title = title;
        notification.message = message;
        notification.type = type;
        notification.category = category;
        notification.relatedId = relatedId;
        notification.priority = priority;
        co_await m_helper->sendCustomNotification(notification);
        Logger::info(successLog);
    } catch (const std::exception& e) {
        Logger::error(failureLog, e);
    }
}

// Always gives a name fit for display: a failed read, an absent profile and an empty name all end
// in the generic word at the bottom. The manager's message can thus be built without further
// checks.
QCoro::Task<QString> SystemIntegrationService::technicianName(QString technicianId)
{
    try {
        const std::optional<User> profile = co_await m_s.users.getProfile(technicianId);
        if (profile && !profile->name.isEmpty())
            co_return profile->name;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SystemIntegrationService - Error getting technician profile"), e);
    }
    co_return QStringLiteral("Teknisyen");
}

// The five operations ------------------------------------------------------------------

QCoro::Task<void> SystemIntegrationService::onIssueAssigned(Issue issue)
{
    // The handler takes its issue by value, so the data outlives every suspension even if the
    // caller's object is gone. The other handlers do the same.
    try {
        // Everything below dereferences technicianId, so a missing or empty id has to end the work
        // here, before any lookup is made.
        if (!issue.technicianId || issue.technicianId->isEmpty()) {
            Logger::warning(QStringLiteral("SystemIntegrationService - Issue assigned without technician"));
            co_return;
        }
        // Lookup failures do not stop the note; they only leave place partly or wholly empty.
        const Place place = co_await lookUpPlace(issue.elevatorId);
        // every argument named first: GCC 12 frees temporaries of a co_await expression twice
        const QJsonObject body = issueNoteBody(issue, place.elevator, place.building, FirmTime::now());
        const QString done =
            QStringLiteral("SystemIntegrationService - Issue note created successfully for technician: ") + *issue.technicianId;
        const QString failed = QStringLiteral("SystemIntegrationService - Failed to create issue note: ");
        co_await createNote(body, done, failed);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SystemIntegrationService - Error in onIssueAssigned"), e);
    }
}

// Runs the same steps as onIssueAssigned with the maintenance body. Neither of the two sends a
// notification.
QCoro::Task<void> SystemIntegrationService::onMaintenanceAssigned(Maintenance maintenance)
{
    try {
        if (!maintenance.technicianId || maintenance.technicianId->isEmpty()) {
            Logger::warning(QStringLiteral("SystemIntegrationService - Maintenance assigned without technician"));
            co_return;
        }
        const Place place = co_await lookUpPlace(maintenance.elevatorId);
        // The clock is read after the lookup, so the check for a past reminder uses the time at
        // which the note is really built.
        const QJsonObject body = maintenanceNoteBody(maintenance, place.elevator, place.building, FirmTime::now());
        const QString done = QStringLiteral("SystemIntegrationService - Maintenance note created successfully for technician: ") +
                             *maintenance.technicianId;
        const QString failed = QStringLiteral("SystemIntegrationService - Failed to create maintenance note: ");
        co_await createNote(body, done, failed);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SystemIntegrationService - Error in onMaintenanceAssigned"), e);
    }
}

// Sends three things in order: a push to the technician, a message to the manager, then the note.
// The first two cannot end the sequence with a std::exception, because notify catches it.
QCoro::Task<void> SystemIntegrationService::onManagerCreatedIssue(Issue issue, QString managerUserId)
{
    try {
        if (!issue.technicianId || issue.technicianId->isEmpty()) {
            Logger::warning(
                QStringLiteral("SystemIntegrationService - Manager created issue without technician assignment"));
            co_return;
        }
        const Place place = co_await lookUpPlaceGuarded(issue.elevatorId);
        // A notification needs a plain string, so an issue without id is announced with an empty
        // relatedId.
        const QString issueId = issue.id.value_or(QString());
        const QString buildingName = place.building ? place.building->name : QStringLiteral("Bina");
        // The fields are filled by position: recipient, title, message, type, category, priority,
        // related id, then the success and failure log texts. Several neighbours share the type
        // QString, so a swapped pair would still compile.
        const NoteMessage message1{*issue.technicianId, QStringLiteral("Yeni Arıza Ataması"),
                                    QStringLiteral("Yeni bir arıza kayıt işlemi yapıldı, teknisyen olarak atandınız."),
                                    NotificationType::newIssueAssigned, QStringLiteral("issue"), QStringLiteral("high"), issueId,
                                    QStringLiteral("SystemIntegrationService - Push notification sent for issue assignment"),
                                    QStringLiteral("SystemIntegrationService - Error sending push notification for issue")};
        co_await notify(message1);
        // Read only now, after the technician's own message, which does not contain the name. A
        // slow profile read therefore does not hold up that push.
        const QString name = co_await technicianName(*issue.technicianId);
        const NoteMessage message2{managerUserId, QStringLiteral("Teknisyen Atandı"),
                                    name + QStringLiteral(", ") + buildingName + QStringLiteral(" - ") + issue.title +
                                        QStringLiteral(" arızasına atandı."),
                                    NotificationType::technicianAssigned, QStringLiteral("issue"), QStringLiteral("normal"),
                                    issueId,
                                    QStringLiteral("SystemIntegrationService - Notification sent to manager about technician "
                                                   "assignment"),
                                    QStringLiteral("SystemIntegrationService - Error sending notification to manager")};
        co_await notify(message2);
        // The manager's id is stored in the note as assignedBy; the technician stays the one the
        // note is for.
        const QJsonObject body = managerIssueNoteBody(issue, managerUserId, place.elevator, place.building, FirmTime::today());
        const QString done = QStringLiteral("SystemIntegrationService - Manager issue note created successfully");
        const QString failed = QStringLiteral("SystemIntegrationService - Failed to create manager issue note: ");
        co_await createNote(body, done, failed);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SystemIntegrationService - Error in onManagerCreatedIssue"), e);
    }
}

// Same order as onManagerCreatedIssue: technician, manager, note.
QCoro::Task<void> SystemIntegrationService::onManagerCreatedMaintenance(Maintenance maintenance, QString managerUserId)
{
    try {
        if (!maintenance.technicianId || maintenance.technicianId->isEmpty()) {
            Logger::warning(
                QStringLiteral("SystemIntegrationService - Manager created maintenance without technician assignment"));
            co_return;
        }
        const Place place = co_await lookUpPlaceGuarded(maintenance.elevatorId);
        const QString buildingName = place.building ? place.building->name : QStringLiteral("Bina");
        // These fallbacks serve only the manager's message. The note body receives the optionals
        // themselves and applies its own wording for missing parts.
        const QString elevatorName = place.elevator ? place.elevator->name : QStringLiteral("Asansör");
        const NoteMessage message3{*maintenance.technicianId, QStringLiteral("Yeni Ek Bakım"),
                                    QStringLiteral("Size yeni bir ek bakım ataması yapıldı."),
                                    NotificationType::maintenanceScheduled, QStringLiteral("maintenance"),
                                    QStringLiteral("high"), maintenance.id,
                                    QStringLiteral("SystemIntegrationService - Push notification sent for maintenance assignment"),
                                    QStringLiteral("SystemIntegrationService - Error sending push notification for maintenance")};
        co_await notify(message3);
        const QString name = co_await technicianName(*maintenance.technicianId);
        // Here the wording follows isPeriodic, whereas the message to the technician speaks of "Ek
        // Bakım" in both cases. The result reads like "Ali, A Blok - L1 Ek Bakım atamasına
        // atandı."
        const NoteMessage message4{managerUserId, QStringLiteral("Teknisyen Atandı"),
                                    name + QStringLiteral(", ") + buildingName + QStringLiteral(" - ") + elevatorName +
                                        QStringLiteral(" ") +
                                        (maintenance.isPeriodic ? QStringLiteral("Periyodik Bakım") : QStringLiteral("Ek Bakım")) +
                                        QStringLiteral(" atamasına atandı."),
                                    NotificationType::technicianAssigned, QStringLiteral("maintenance"),
                                    QStringLiteral("normal"), maintenance.id,
                                    QStringLiteral("SystemIntegrationService - Notification sent to manager about technician "
                                                   "assignment"),
                                    QStringLiteral("SystemIntegrationService - Error sending notification to manager")};
        co_await notify(message4);
        const QJsonObject body = managerMaintenanceNoteBody(maintenance, managerUserId, place.elevator, place.building);
        const QString done = QStringLiteral("SystemIntegrationService - Manager maintenance note created successfully");
        const QString failed = QStringLiteral("SystemIntegrationService - Failed to create manager maintenance note: ");
        co_await createNote(body, done, failed);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SystemIntegrationService - Error in onManagerCreatedMaintenance"), e);
    }
}

// Extends an existing note and never creates one. An issue without technician or without notes
// ends quietly, while a missing issue id leaves a warning.
QCoro::Task<void> SystemIntegrationService::onIssueUpdated(Issue issue)
{
    try {
        if (!issue.technicianId || issue.technicianId->isEmpty())
            co_return;
        // The notes are found by issue id, so this check has to come before the dereference in the
        // query below.
        if (!issue.id || issue.id->isEmpty()) {
            Logger::warning(QStringLiteral("SystemIntegrationService - Issue ID is null, cannot update notes"));
            co_return;
        }
        const QList<TechnicianNote> notes = co_await m_s.notes.getNotesByIssue(*issue.id);
        if (notes.isEmpty())
            co_return;
        // Only the first note of the list is changed. That it is the newest rests on the order in
        // which getNotesByIssue returns them.
        const TechnicianNote newest = notes.first();
        // The old text is kept and a block is added below it, so repeated updates build up a
        // history in the note. Each call adds one block, even when the status is the same as
        // before. A note without content starts from an empty string.
        const QString content = newest.content.value_or(QString()) + QStringLiteral("\n\n🔄 Güncelleme: ") +
                                bridgeShortTime(FirmTime::now()) + QStringLiteral("\n⚡ Durum: ") +
                                issueStatusLabel(issue.status);
        // The change is made on a copy that receives the new content and a fresh time, and that
        // copy is then handed to the note service for saving.
        const TechnicianNote changed = newest.copyWith(content, FirmTime::now());
        co_await m_s.notes.updateNote(changed);
        Logger::info(QStringLiteral("SystemIntegrationService - Issue note updated for: ") + *issue.id);
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("SystemIntegrationService - Error in onIssueUpdated"), e);
    }
}
