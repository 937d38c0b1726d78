#include "functions/all_functions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace backend::functions {

namespace technician_transfer {

QString uuidText(const QJsonValue& value, const char* key)
{
    const QString text = value.isString() ? value.toString().trimmed() : QString();
    if (text.isEmpty())
        throw FunctionError(QStringLiteral("%1 is required").arg(QLatin1String(key)));
    if (QUuid::fromString(text).isNull())
        throw FunctionError(QStringLiteral("%1 is not an id").arg(QLatin1String(key)));
    return text.toLower();
}

QByteArray uuidArray(const QStringList& ids) { return "{" + ids.join(QLatin1Char(',')).toUtf8() + "}"; }

// Moves buildings from one technician to another (managers only): the
// buildings' primary technician, their elevators' technician and both
// technicians' building lists, in one transaction. Only buildings the giving
// technician holds move.
QJsonObject transferTechnicianBuildingsBulk(FunctionCall& call)
{
    const QJsonValue list = call.data.value("buildingIds");
    if (!list.isArray() || list.toArray().isEmpty())
        throw FunctionError(QStringLiteral("Building IDs list cannot be empty"));
    QStringList buildingIds;
    for (const QJsonValue& id : list.toArray())
        buildingIds.append(uuidText(id, "buildingIds"));
    const QString from = uuidText(call.data.value("fromTechnicianId"), "fromTechnicianId");
    const QString to = uuidText(call.data.value("toTechnicianId"), "toTechnicianId");
    if (from == to)
        throw FunctionError(QStringLiteral("Source and target technicians cannot be the same"));

    PgTransaction tx(call.db);
    const PgResult people = call.db.exec(
        "SELECT id::text, coalesce(name, ''), role, is_active FROM public.profiles WHERE id IN ($1::uuid, $2::uuid) "
        "FOR UPDATE",
        {from.toUtf8(), to.toUtf8()});
    QString fromName;
    QString toName;
    bool giverFound = false;
    bool receiverOk = false;
    for (int r = 0; r < people.rows(); ++r) {
        if (people.text(r, 0) == from) {
            giverFound = true;
            fromName = people.text(r, 1);
        }
        if (people.text(r, 0) == to) {
            toName = people.text(r, 1);
            receiverOk = people.text(r, 2) == QLatin1String("technician") && people.value(r, 3) == "t";
        }
    }
    if (!giverFound)
        throw FunctionError(QStringLiteral("Giving technician not found"), 404);
    if (!receiverOk)
        throw FunctionError(QStringLiteral("The receiving user is not an active technician"));

    const PgResult moved = call.db.exec(
        "UPDATE public.buildings b SET primary_technician_id = $2::uuid, updated_at = now() "
        "WHERE b.id = ANY($1::uuid[]) AND (b.primary_technician_id = $3::uuid "
        "OR b.id::text = ANY((SELECT building_ids FROM public.profiles WHERE id = $3::uuid)::text[])) "
        "RETURNING b.id::text",
        {uuidArray(buildingIds), to.toUtf8(), from.toUtf8()});
    QStringList movedIds;
    for (int r = 0; r < moved.rows(); ++r)
        movedIds.append(moved.text(r, 0));
    if (movedIds.isEmpty())
        throw FunctionError(QStringLiteral("None of these buildings belong to the giving technician"));

    const qint64 elevators = call.db
                                 .exec("UPDATE public.elevators SET technician_id = $2::uuid, updated_at = now() "
                                       "WHERE building_id = ANY($1::uuid[])",
                                       {uuidArray(movedIds), to.toUtf8()})
                                 .affectedRows();
    const PgResult fromLeft = call.db.exec(
        "UPDATE public.profiles SET building_ids = ARRAY(SELECT x FROM unnest(building_ids) AS x "
        "WHERE x <> ALL($2::text[])), updated_at = now() WHERE id = $1::uuid RETURNING cardinality(building_ids)",
        {from.toUtf8(), uuidArray(movedIds)});
    const PgResult toTotal = call.db.exec(
        "UPDATE public.profiles SET building_ids = building_ids || ARRAY(SELECT x FROM unnest($2::text[]) AS x "
        "WHERE x <> ALL(building_ids)), updated_at = now() WHERE id = $1::uuid RETURNING cardinality(building_ids)",
        {to.toUtf8(), uuidArray(movedIds)});
    tx.commit();
    return success({{"transferred_count", movedIds.size()},
                    {"total_elevators_updated", elevators},
                    {"from_technician_name", fromName},
                    {"from_remaining_buildings", fromLeft.rows() ? fromLeft.text(0, 0).toInt() : 0},
                    {"to_technician_name", toName},
                    {"to_total_buildings", toTotal.rows() ? toTotal.text(0, 0).toInt() : 0},
                    {"transferred_building_ids", QJsonArray::fromStringList(movedIds)}});
}

} // namespace technician_transfer

void registerBuildingOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("building-operations"));
    Action transfer;
    transfer.roles = {QStringLiteral("manager")};
    transfer.handler = &technician_transfer::transferTechnicianBuildingsBulk;
    function.action(QStringLiteral("transferTechnicianBuildingsBulk"), transfer);
    registry.add(std::move(function));
}

} // namespace backend::functions
