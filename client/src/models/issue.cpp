#include "models/issue.h"

#include "utils/date_time_utils.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/json_read.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using JsonRead::firstKey;

std::optional<QString> issueText(const QJsonObject& row, const char* snake, const char* camel)
{
    return Json::optionalText(row, firstKey(row, {snake, camel}));
}

std::optional<QDateTime> issueTime(const QJsonObject& row, const char* snake, const char* camel)
{
    return Json::optionalIsoDateTime(row, firstKey(row, {snake, camel}));
}

// Costs never fail the row: an unreadable value is logged and read as none.
std::optional<double> issueCost(const QJsonObject& row, const char* snake, const char* camel)
{
    const QJsonValue v = Json::pick(row, {snake, camel});
    if (v.isUndefined())
        return std::nullopt;
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
        Logger::print(QStringLiteral("Error parsing numeric value: Invalid number, value: ") + v.toString());
        return std::nullopt;
    }
    Logger::print(QStringLiteral("Unexpected type for numeric field: ") + Json::kindName(v));
    return std::nullopt;
}

std::optional<PaymentStatus> issuePayment(const QJsonObject& row)
{
    for (const char* key : {"payment_status", "paymentStatus"}) {
        const QJsonValue v = Json::pick(row, {key});
        if (!v.isUndefined())
            return v.isString() ? enumFromName<PaymentStatus>(v.toString()).value_or(PaymentStatus::unpaid)
                                : PaymentStatus::unpaid;
    }
    return std::nullopt;
}

QList<IssuePart> issuePartList(const QJsonValue& value, const char* key)
{
    if (!value.isArray())
        Json::wrongKind(key, "a list", value);
    QList<IssuePart> parts;
    for (const QJsonValue& item : value.toArray()) {
        if (item.isObject())
            parts.append(IssuePart::fromJson(item.toObject()));
        else
            Json::wrongKind(key, "a list of maps", item);
    }
    return parts;
}

// Parts come from a list of part maps, else from replaced-part notes that hold a JSON list.
std::optional<QList<IssuePart>> issueParts(const QJsonObject& row)
{
    for (const char* key : {"parts_used", "parts"}) {
        const QJsonValue v = Json::pick(row, {key});
        if (v.isUndefined())
            continue;
        try {
            return issuePartList(v, key);
        } catch (const std::exception& e) {
            Logger::print(QStringLiteral("Error parsing parts: ") + Logger::errorText(e));
            return std::nullopt;
        }
    }
    const QJsonValue notes = Json::pick(row, {"replaced_parts_notes"});
    const QString text = Json::text(notes, QString());
    if (notes.isUndefined() || !text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return std::nullopt;
    try {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            throw Json::JsonFormatError(error.errorString());
        return issuePartList(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()),
                             "replaced_parts_notes");
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("Error parsing parts from replaced_parts_notes: ") + Logger::errorText(e));
        return std::nullopt;
    }
}

std::optional<QStringList> issueImages(const QJsonObject& row)
{
    const QJsonValue v = Json::pick(row, {"images", "photos"});
    if (v.isUndefined())
        return std::nullopt;
    QStringList images;
    try {
        if (!v.isArray())
            Json::throwWrongKind("images", "a list", v);
        for (const QJsonValue& item : v.toArray()) {
            if (!item.isString())
                Json::throwWrongKind("images", "a list of texts", item);
            images.append(item.toString());
        }
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("Error parsing photos: ") + Logger::errorText(e));
        return std::nullopt;
    }
    return images;
}

QList<ChecklistItem> issueChecklistFromArray(const QJsonArray& items)
{
    QList<ChecklistItem> result;
    for (const QJsonValue& item : items)
        if (item.isObject())
            result.append(ChecklistItem::fromJson(item.toObject()));
    return result;
}

// One bad line voids the whole checklist.
std::optional<QList<ChecklistItem>> issueChecklist(const QJsonObject& row)
{
    const QJsonValue v = Json::pick(row, {"checklist_items"});
    if (v.isString()) {
        try {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8(), &error);
            if (error.error != QJsonParseError::NoError)
                throw Json::JsonFormatError(error.errorString());
            if (!doc.isArray())
                return std::nullopt;
            return issueChecklistFromArray(doc.array());
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error parsing checklist_items string: ") + Logger::errorText(e));
            return std::nullopt;
        }
    }
    if (v.isArray()) {
        try {
            return issueChecklistFromArray(v.toArray());
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error parsing checklist_items: ") + Logger::errorText(e));
            return std::nullopt;
        }
    }
    return std::nullopt;
}

IssueStatus issueStatus(const QJsonObject& row)
{
    const QJsonValue v = Json::pick(row, {"status"});
    if (v.isUndefined() || !v.isString() || v.toString() == QLatin1String("reported"))
        return IssueStatus::faulty;
    return issueStatusFromJson(v.toString());
}

std::optional<int> issueWhole(const QJsonObject& row, const char* key)
{
    const auto n = Json::optionalInteger(row, key);
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}

Issue readIssueRow(const QJsonObject& row)
{
    Issue i;
    i.id = Json::optionalText(row, "id");
    i.elevatorId = issueText(row, "elevator_id", "elevatorId").value_or(QString());
    i.buildingName = issueText(row, "building_name", "buildingName").value_or(QString());
    i.title = Json::textOr(row, "title", QString());
    i.description = Json::textOr(row, "description", QString());
    i.technicianId = issueText(row, "technician_id", "technicianId");
    i.technicianName = issueText(row, "technician_name", "technicianName");

    const auto severity = Json::optionalText(row, "severity");
    i.severity = severity ? std::optional<IssueSeverity>(issueSeverityFromString(*severity)) : std::nullopt;
    const auto urgent = Json::optionalFlag(row, firstKey(row, {"is_urgent", "isUrgent"}));
    i.isUrgent = urgent.value_or(severity == QLatin1String("high") || severity == QLatin1String("critical"));

    i.reportTime = Json::dateTime(Json::pick(row, {"reported_at", "reportTime"})).value_or(FirmTime::now());
    i.startTime = issueTime(row, "start_time", "startTime");
    i.endTime = issueTime(row, "end_time", "endTime");
    i.resolvedTime = issueTime(row, "resolved_at", "resolvedTime");
    i.category = issueText(row, "fault_category", "category");
    i.estimatedTime = issueWhole(row, firstKey(row, {"estimated_time_hours", "estimatedTime"}));
    i.resolution = issueText(row, "resolution_notes", "resolution");
    i.laborCost = issueCost(row, "labor_cost", "laborCost");
    i.partsCost = issueCost(row, "parts_cost", "partsCost");
    i.storedTotalCost = issueCost(row, "total_cost", "totalCost");
    i.replacedPartsNotes = issueText(row, "replaced_parts_notes", "replacedPartsNotes");
    i.paymentStatus = issuePayment(row);
    i.managerRemarks = issueText(row, "manager_remarks", "managerRemarks");
    i.parts = issueParts(row);
    i.detectedDuringMaintenanceId = issueText(row, "detected_during_maintenance_id", "detectedDuringMaintenanceId");
    i.images = issueImages(row);
    i.status = issueStatus(row);
    i.isArchived = Json::flagOr(row, firstKey(row, {"is_archived", "isArchived"}), false);
    i.createdAt = issueTime(row, "created_at", "createdAt");
    i.updatedAt = issueTime(row, "updated_at", "updatedAt");
    i.detectedBy = issueText(row, "detected_by", "detectedBy");
    i.buildingManagerId = issueText(row, "building_manager_id", "buildingManagerId");
    i.checklistItems = issueChecklist(row);
    i.currentChecklistState = Json::optionalObject(row, "current_checklist_state");
    i.pausedChecklistState = Json::optionalObject(row, "paused_checklist_state");
    i.currentNotes = Json::optionalText(row, "current_notes");
    i.currentPhotos = JsonRead::optionalTextList(row, "current_photos");
    i.elapsedTimeSeconds = issueWhole(row, "elapsed_time_seconds");
    i.lastPausedAt = Json::optionalIsoDateTime(row, "last_paused_at");
    i.isManagerApproved = Json::optionalFlag(row, "is_manager_approved");
    i.managerApprovalDate = Json::optionalIsoDateTime(row, "manager_approval_date");
    i.elevatorAddress = Json::optionalText(row, "_elevator_address");
    i.elevatorDistrict = Json::optionalText(row, "_elevator_district");
    i.elevatorSerialNumber = Json::optionalText(row, "_elevator_serial_number");
    return i;
}

QJsonValue issueTextListOrNull(const std::optional<QStringList>& list)
{
    return list ? QJsonValue(Json::array(*list)) : QJsonValue(QJsonValue::Null);
}

QJsonValue issueMapOrNull(const std::optional<QJsonObject>& map)
{
    return map ? QJsonValue(*map) : QJsonValue(QJsonValue::Null);
}

} // namespace

Issue Issue::fromJson(const QJsonObject& row)
{
    try {
        return readIssueRow(row);
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("Error creating Issue from JSON: ") + Logger::errorText(e));
        Logger::print(QStringLiteral("Stack trace: (not recorded)"));
        Logger::print(QStringLiteral("JSON: ") + Json::redactedText(row));
        throw;
    }
}

QJsonObject Issue::toJson() const
{
    QJsonValue severityText(QJsonValue::Null);
    if (isUrgent)
        severityText = toWire(IssueSeverity::HIGH);
    else if (severity)
        severityText = toWire(*severity);
    QJsonValue checklist(QJsonValue::Null);
    if (checklistItems) {
        QJsonArray items;
        for (const ChecklistItem& item : *checklistItems)
            items.append(item.toJson());
        checklist = items;
    }
    QJsonObject map{
        {QStringLiteral("id"), Json::orNull(id)},
        {QStringLiteral("elevator_id"), elevatorId},
        {QStringLiteral("building_name"), buildingName},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {QStringLiteral("technician_id"), Json::orNull(technicianId)},
        {QStringLiteral("technician_name"), Json::orNull(technicianName)},
        {QStringLiteral("reported_at"), DateTimeUtils::toIso(reportTime)},
        {QStringLiteral("resolved_at"), Json::orNull(resolvedTime)},
        {QStringLiteral("resolution_notes"), Json::orNull(resolution)},
        {QStringLiteral("estimated_time_hours"), Json::orNull(estimatedTime)},
        {QStringLiteral("fault_category"), Json::orNull(category)},
        {QStringLiteral("parts_cost"), Json::orNull(partsCost)},
        {QStringLiteral("labor_cost"), Json::orNull(laborCost)},
        {QStringLiteral("total_cost"), storedTotalCost.value_or(totalCost())},
        {QStringLiteral("replaced_parts_notes"), Json::orNull(replacedPartsNotes)},
        {QStringLiteral("severity"), severityText},
        {QStringLiteral("images"), issueTextListOrNull(images)},
        {QStringLiteral("status"), toWire(status)},
        {QStringLiteral("is_archived"), isArchived},
        {QStringLiteral("created_at"), Json::orNull(createdAt)},
        {QStringLiteral("updated_at"), Json::orNull(updatedAt)},
        {QStringLiteral("building_manager_id"), Json::orNull(buildingManagerId)},
        {QStringLiteral("detected_during_maintenance_id"), Json::orNull(detectedDuringMaintenanceId)},
        {QStringLiteral("detected_by"), Json::orNull(detectedBy)},
        {QStringLiteral("checklist_items"), checklist},
        {QStringLiteral("manager_remarks"), Json::orNull(managerRemarks)},
        {QStringLiteral("current_checklist_state"), issueMapOrNull(currentChecklistState)},
        {QStringLiteral("paused_checklist_state"), issueMapOrNull(pausedChecklistState)},
        {QStringLiteral("current_notes"), Json::orNull(currentNotes)},
        {QStringLiteral("current_photos"), issueTextListOrNull(currentPhotos)},
        {QStringLiteral("elapsed_time_seconds"), Json::orNull(elapsedTimeSeconds)},
        {QStringLiteral("last_paused_at"), Json::orNull(lastPausedAt)},
        {QStringLiteral("is_manager_approved"), Json::orNull(isManagerApproved)},
        {QStringLiteral("manager_approval_date"), Json::orNull(managerApprovalDate)},
    };
    for (auto it = map.begin(); it != map.end();) {
        if (it.value().isNull())
            it = map.erase(it);
        else
            ++it;
    }
    return map;
}

double Issue::derivePartsCost() const
{
    if (partsCost && *partsCost > 0)
        return *partsCost;
    double sum = 0;
    for (const IssuePart& part : parts.value_or(QList<IssuePart>()))
        sum += part.total();
    return sum > 0 ? sum : 0;
}

double Issue::totalCost() const
{
    if (storedTotalCost)
        return *storedTotalCost;
    return derivePartsCost() + laborCost.value_or(0);
}

QString Issue::shownCategory() const
{
    if (category && !category->trimmed().isEmpty())
        return category->trimmed();
    const QStringList pieces = title.split(QLatin1Char('-'));
    return pieces.size() >= 2 ? pieces.at(1).trimmed() : QStringLiteral("Belirtilmemiş");
}

Issue Issue::copyWith(const Changes& ch) const
{
    Issue i = *this;
    if (ch.id)
        i.id = ch.id;
    i.buildingName = ch.buildingName.value_or(buildingName);
    if (ch.technicianName)
        i.technicianName = ch.technicianName;
    if (ch.startTime)
        i.startTime = ch.startTime;
    i.status = ch.status.value_or(status);
    if (ch.createdAt)
        i.createdAt = ch.createdAt;
    if (ch.updatedAt)
        i.updatedAt = ch.updatedAt;
    if (ch.detectedBy)
        i.detectedBy = ch.detectedBy;
    return i;
}

QString Issue::toString() const
{
    return QStringLiteral("Issue(id: %1, title: %2, buildingName: %3, status: %4, urgent: %5)")
        .arg(id.value_or(QStringLiteral("null")), title, buildingName, displayName(status),
             isUrgent ? QStringLiteral("true") : QStringLiteral("false"));
}
