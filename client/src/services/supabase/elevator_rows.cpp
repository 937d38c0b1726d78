#include "services/supabase/elevator_rows.h"

#include "enums/enum_names.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/json_read.h"
#include "utils/json_strict.h"
#include "utils/json_utils.h"
#include "utils/logger.h"
#include "utils/row_reading.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <initializer_list>

namespace ElevatorRows {

namespace {

// Strict readers over the first present key of a list (snake_case first).
// Each value is looked up once: a list of thousands of rows reads dozens a row.
struct ElevatorRowReader {
    const QJsonObject& row;

    struct Found {
        const char* key;
        QJsonValue value; // undefined when no key gives one
    };
    Found find(std::initializer_list<const char*> keys) const
    {
        for (const char* key : keys) {
            QJsonValue v = row.value(QLatin1StringView(key));
            if (!v.isUndefined() && !v.isNull())
                return {key, std::move(v)};
        }
        return {keys.size() ? *keys.begin() : "", QJsonValue(QJsonValue::Undefined)};
    }

    std::optional<QString> text(std::initializer_list<const char*> keys) const
    {
        const Found f = find(keys);
        if (f.value.isUndefined())
            return std::nullopt;
        if (f.value.isString())
            return f.value.toString();
        Json::wrongKind(f.key, "a text", f.value);
        return f.value.isDouble() || f.value.isBool() ? Json::text(f.value) : std::nullopt;
    }
    QString textOr(std::initializer_list<const char*> keys, const QString& fallback = {}) const
    {
        return text(keys).value_or(fallback);
    }
    int integer(std::initializer_list<const char*> keys) const
    {
        const Found f = find(keys);
        if (f.value.isUndefined())
            return 0;
        if (Json::isInteger(f.value))
            return int(f.value.toInteger());
        Json::wrongKind(f.key, "an integer", f.value);
        return int(Json::integer(f.value).value_or(0));
    }
    std::optional<double> number(std::initializer_list<const char*> keys) const
    {
        const Found f = find(keys);
        if (f.value.isUndefined())
            return std::nullopt;
        if (f.value.isDouble())
            return f.value.toDouble();
        Json::wrongKind(f.key, "a number", f.value);
        return Json::real(f.value);
    }
    std::optional<bool> flag(std::initializer_list<const char*> keys) const
    {
        const Found f = find(keys);
        if (f.value.isUndefined())
            return std::nullopt;
        if (f.value.isBool())
            return f.value.toBool();
        Json::wrongKind(f.key, "a flag", f.value);
        if (Json::isInteger(f.value))
            return f.value.toInteger() != 0;
        return Json::boolean(f.value);
    }
    // A date text; one that does not parse counts as absent.
    std::optional<QDateTime> date(const char* k) const
    {
        const std::optional<QString> t = text({k});
        return t ? DateTimeUtils::parseIso(*t) : std::nullopt;
    }
};

QString ropeSizeText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble() && !Json::isInteger(value))
        return DisplayUtils::realText(value.toDouble());
    return Json::text(value, QString());
}

Elevator readElevator(const QJsonObject& row, const QDateTime& now)
{
    const ElevatorRowReader r{row};
    const std::optional<QJsonObject> specsMap = Json::optionalObject(row, "technical_specifications");
    const QJsonObject specs = specsMap.value_or(QJsonObject());
    const ElevatorRowReader s{specs};

    Elevator e;
    e.id = Json::requireText(row, "id");
    e.buildingId = Json::requireText(row, "building_id");
    e.buildingName = r.textOr({"building_name", "buildingName"});
    e.serialNumber = r.textOr({"serial_number", "serialNumber"});
    e.brand = r.textOr({"manufacturer", "brand"});
    e.model = r.textOr({"model"});
    e.province = r.textOr({"province"});
    e.district = r.textOr({"district"});
    e.address = r.textOr({"address"});
    e.qrCode = r.textOr({"qr_code", "qrCode"});
    e.capacity = r.integer({"capacity_kg", "capacity"});
    e.numberOfStops = r.integer({"floors_served", "numberOfStops"});
    e.monthlyMaintenanceFee = r.number({"monthly_maintenance_fee", "monthlyMaintenanceFee"}).value_or(0.0);

    const QJsonValue type = Json::pick(row, {"elevator_type", "type"});
    e.type = type.isString()
                 ? enumFromName<ElevatorType>(type.toString(), Qt::CaseInsensitive).value_or(ElevatorType::passenger)
                 : ElevatorType::passenger;
    const std::optional<QString> colour = r.text({"label_color"});
    e.labelColor =
        colour ? enumFromName<LabelColor>(*colour, Qt::CaseInsensitive).value_or(LabelColor::blue) : LabelColor::blue;

    e.lastMaintenance = r.date("last_maintenance_date");
    e.lastPeriodicControl = r.date("last_inspection_date");
    e.contractStart = r.date("installed_date").value_or(now);
    std::optional<QDateTime> contractEnd;
    if (const std::optional<QJsonObject> contract = Json::optionalObject(specs, "contract_info"))
        contractEnd = ElevatorRowReader{*contract}.date("contract_end_date");
    // the year from today only where the row has no end (a zone sum each)
    e.contractEnd = contractEnd ? *contractEnd : oneYearLater(now.date());
    e.warrantyEnd = r.date("warranty_end_date");
    e.createdAt = r.date("created_at").value_or(now);
    e.updatedAt = r.date("updated_at").value_or(now);

    const auto rowThenSpecs = [&](const char* key) {
        const std::optional<bool> own = r.flag({key});
        return own ? own : s.flag({key});
    };
    e.includeInMaintenance = rowThenSpecs("include_in_maintenance").value_or(true);
    e.includeVAT = rowThenSpecs("include_vat").value_or(false);
    e.hasWarranty = rowThenSpecs("has_warranty").value_or(false) || e.warrantyEnd.has_value();
    e.status = r.textOr({"status"}, QStringLiteral("active"));
    e.needsMaintenance = r.flag({"needs_maintenance"}).value_or(false);
    e.location = r.text({"location_in_building"});
    e.speed = s.number({"speed"}).value_or(0.0);
    e.hasGear = s.flag({"hasGear", "has_gear"});
    e.hasMotor = s.flag({"hasMotor", "has_motor"});
    const QJsonValue rope = Json::pick(specs, {"ropeSize", "rope_size"});
    e.ropeSize = rope.isUndefined() ? QString() : ropeSizeText(rope);
    e.buildingInfo = r.textOr({"building_info"});
    e.rawCustomLabel = r.text({"custom_label"});
    e.blockId = r.text({"block_id"});
    e.elevatorCode = r.text({"elevator_code"});
    e.notes = r.text({"notes"});
    e.isActive = r.flag({"is_active"}).value_or(true);
    e.maintenanceMonths = JsonRead::optionalIntList(row, "maintenance_months");
    e.offSeasonFeePolicy = r.text({"off_season_fee_policy"});
    e.offSeasonDiscountedFee = r.number({"off_season_discounted_fee"});
    e.issueIds.clear();
    e.maintenanceIds.clear();
    e.managerName = e.managerContact = QStringLiteral("Belirtilmemiş");
    e.buildingAddress.reset();

    // A plain label within a named block reads "<block> Asansör <serial>".
    const QString label = r.textOr({"custom_label", "name"});
    const QString blockName = r.textOr({"block_name"});
    if (!blockName.isEmpty() && !label.isEmpty() && !label.contains(QStringLiteral(" Asansör")))
        e.name = blockName + QStringLiteral(" Asansör ") + e.serialNumber;
    else
        e.name = label;
    return e;
}

// The key of an id given but not as a text, which fails the row's read outright.
const char* idNotText(const QJsonObject& row)
{
    for (const char* key : {"id", "building_id"}) {
        const QJsonValue v = row.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull() && !v.isString())
            return key;
    }
    return nullptr;
}

// Rows of a list, read on a pool thread. Taken out of the list beforehand:
// threads reading one shared list all count references on its one block.
struct ListChunk {
    QList<QJsonValue> rows;
    QDateTime now;
};

// A chunk's rows that read cleanly; no value for the rest. The clean reading
// logs nothing and touches no shared state, so it may run off the UI thread;
// whatever logs or fails is left to the UI thread.
QList<std::optional<Elevator>> readCleanRows(const ListChunk& chunk)
{
    QList<std::optional<Elevator>> read;
    read.reserve(chunk.rows.size());
    for (const QJsonValue& value : chunk.rows) {
        std::optional<Elevator>& e = read.emplace_back();
        if (!value.isObject())
            continue;
        const QJsonObject row = value.toObject();
        if (idNotText(row))
            continue;
        try {
            e = readElevator(row, chunk.now);
        } catch (...) {
            e.reset();
        }
    }
    return read;
}

QList<QList<std::optional<Elevator>>> readCleanChunks(QList<ListChunk> chunks)
{
    return QtConcurrent::blockingMapped(chunks, readCleanRows);
}

QList<Elevator> mapInOrder(const QJsonArray& rows, const QDateTime& now)
{
    QList<Elevator> elevators;
    elevators.reserve(rows.size());
    for (const QJsonValue& row : rows)
        if (row.isObject()) // anything else is no elevator at all
            elevators.append(mapFromDatabase(row.toObject(), nullptr, now));
    return elevators;
}

} // namespace

QCoro::Task<QList<Elevator>> mapList(QJsonArray rows, QDateTime now)
{
    if (rows.size() <= kListChunkRows)
        co_return mapInOrder(rows, now);
    QList<ListChunk> chunks;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i % kListChunkRows == 0)
            chunks.emplace_back(ListChunk{{}, now}).rows.reserve(kListChunkRows);
        chunks.last().rows.append(rows.at(i));
    }
    QList<QList<std::optional<Elevator>>> read = co_await QtConcurrent::run(readCleanChunks, std::move(chunks));

    QList<Elevator> elevators;
    elevators.reserve(rows.size());
    qsizetype i = 0;
    for (QList<std::optional<Elevator>>& chunk : read)
        for (std::optional<Elevator>& clean : chunk) {
            const QJsonValue row = rows.at(i++);
            if (clean)
                elevators.append(std::move(*clean));
            else if (row.isObject())
                elevators.append(mapFromDatabase(row.toObject(), nullptr, now));
        }
    co_return elevators;
}

QDateTime oneYearLater(const QDate& today)
{
    // the rows of one list ask for the same day: its zone sum is made once
    thread_local std::pair<QDate, QDateTime> last;
    if (last.first == today && today.isValid())
        return last.second;
    // a day that the next year lacks runs on into the following month
    const QDate date = QDate(today.year() + 1, today.month(), 1).addDays(today.day() - 1);
    last = {today, FirmTime::wallTime(date, QTime(0, 0))};
    return last.second;
}

Elevator errorElevator(const QJsonObject& row, const QDateTime& now)
{
    Elevator e;
    const QJsonValue id = row.value(QLatin1String("id"));
    e.id = id.isString() ? id.toString() : QStringLiteral("error-%1").arg(now.toMSecsSinceEpoch());
    e.buildingId = row.value(QLatin1String("building_id")).toString();
    e.name = QStringLiteral("Error Elevator");
    e.labelColor = LabelColor::red;
    e.type = ElevatorType::passenger;
    e.buildingName.clear();
    e.contractStart = e.createdAt = e.updatedAt = now;
    e.contractEnd = now.addSecs(31536000);
    e.includeInMaintenance = true;
    e.isActive = true;
    e.includeVAT = false;
    e.hasWarranty = false;
    e.needsMaintenance = false;
    e.status = QStringLiteral("active");
    return e;
}

Elevator notFoundElevator(const QString& id)
{
    Elevator e = Elevator::createDefault();
    e.id = id;
    e.name = QStringLiteral("Error: Elevator Not Found");
    e.buildingName = QStringLiteral("Error loading building info");
    return e;
}

bool isNotFoundElevator(const Elevator& elevator)
{
    const Elevator standIn = notFoundElevator(elevator.id);
    return elevator.name == standIn.name && elevator.buildingName == standIn.buildingName;
}

Elevator mapFromDatabase(const QJsonObject& row, QString* failure, const QDateTime& now)
{
    if (const char* key = idNotText(row))
        throw AppException(QStringLiteral("Elevator row has a %1 that is not a text").arg(QLatin1String(key)));
    try {
        return readElevator(row, now);
    } catch (const std::exception& e) {
        if (failure)
            *failure = Logger::errorText(e);
    }
    // an odd value takes its default and the elevator is shown as it is; one
    // without an id is no elevator a screen can open
    if (!row.value(QLatin1String("id")).isString())
        return errorElevator(row, now);
    if (std::optional<Elevator> tolerant =
            RowReading::read(row, [&now](const QJsonObject& r) { return readElevator(r, now); }, QStringLiteral("Elevator")))
        return *tolerant;
    return errorElevator(row, now);
}

bool isActiveForMaintenance(const Elevator& elevator)
{
    return elevator.isActive && elevator.status != QLatin1String("outOfService") && elevator.includeInMaintenance;
}

} // namespace ElevatorRows
