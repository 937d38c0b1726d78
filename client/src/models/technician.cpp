/*
 * Builds new technicians, applies edits to a copy, writes them as JSON and finds the name to show
 * for an id. There is no reader from JSON here: a technician comes from create or copyWith, and
 * lookups work on a list the caller supplies.
 */
#include "models/technician.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/json_utils.h"
#include "utils/uuid.h"

Technician Technician::create(const Fields& f)
{
    Technician t;
    t.id = Uuid::v4();
    t.name = f.name;
    t.phone = f.phone;
    t.email = f.email;
    t.certificateNumber = f.certificateNumber;
    t.identifyNumber = f.identifyNumber;
    t.createdAt = FirmTime::now();
    // Copies createdAt instead of reading the clock again, so both times of a new technician are
    // equal.
    t.updatedAt = t.createdAt;
    return t;
}

Technician Technician::copyWith(const Changes& ch) const
{
    // Starting from a full copy carries over what Changes does not cover, such as the id, the
    // statistics and both times; updatedAt therefore stays as it was. An empty text that is given
    // counts as a change and replaces the old value.
    Technician t = *this;
    t.certificateNumber = ch.certificateNumber.value_or(certificateNumber);
    t.email = ch.email.value_or(email);
    t.identifyNumber = ch.identifyNumber.value_or(identifyNumber);
    t.isActive = ch.isActive.value_or(isActive);
    t.name = ch.name.value_or(name);
    t.phone = ch.phone.value_or(phone);
    t.primaryBuildingIds = ch.primaryBuildingIds.value_or(primaryBuildingIds);
    return t;
}

QJsonObject Technician::toJson() const
{
    // The key of identifyNumber is "identity_number", which does not follow the field name.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("phone"), phone},
        {QStringLiteral("email"), email},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("primary_building_ids"), Json::array(primaryBuildingIds)},
        {QStringLiteral("created_at"), DateTimeUtils::toIso(createdAt)},
        {QStringLiteral("updated_at"), DateTimeUtils::toIso(updatedAt)},
        {QStringLiteral("certificate_number"), certificateNumber},
        {QStringLiteral("identity_number"), identifyNumber},
        {QStringLiteral("completed_maintenance_count"), completedMaintenanceCount},
        {QStringLiteral("average_maintenance_time"), averageMaintenanceTime},
        {QStringLiteral("customer_satisfaction_score"), customerSatisfactionScore},
        {QStringLiteral("resolved_issues_count"), resolvedIssuesCount},
        {QStringLiteral("last_maintenance_date"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("monthly_maintenance_stats"), monthlyMaintenanceStats},
        {QStringLiteral("monthly_performance_scores"), monthlyPerformanceScores},
    };
}

QString Technician::toString() const
{
    return QStringLiteral("Technician(id: ") + id + QStringLiteral(", name: ") + name + QLatin1Char(')');
}

QString Technician::listedName() const
{
    return isActive ? name : name + QStringLiteral(" (Pasif)");
}

std::optional<QString> listedTechnicianName(const QList<Technician>& technicians, const QString& id)
{
    // Keeps an empty id from matching a listed technician whose own id is empty, such as a
    // default-constructed one.
    if (id.isEmpty())
        return std::nullopt;
    // The first entry with the id wins, and its text already carries the mark of a deactivated
    // technician.
    for (const Technician& t : technicians)
        if (t.id == id)
            return t.listedName();
    return std::nullopt;
}
