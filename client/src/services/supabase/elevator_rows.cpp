/*
 * Turns JSON rows into Elevator values, one by one or as long lists shared out over the thread
 * pool. readElevator does the actual reading; mapFromDatabase wraps it with the fallbacks for rows
 * it cannot read at first. The two list paths, mapList for parsed rows and readListReply followed
 * by finishList for raw text, first make a quiet pass in chunks that leaves an empty optional for
 * each row that did not come out. appendInOrder then walks rows and optionals in step and sends
 * the gaps through mapFromDatabase. One `now` is handed through, so rows of one list share the
 * same default dates.
 */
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

#include <QJsonDocument>

#include <cstring>
#include <initializer_list>

namespace ElevatorRows {

namespace {

// Strict readers over the first present key of a list (snake_case first).
// Each value is looked up once: a list of thousands of rows reads dozens a row.
struct ElevatorRowReader {
    // Held by reference, so the object must outlive the reader. That is why readElevator keeps the
    // specifications in a named local before building a reader on them.
    const QJsonObject& row;

    struct Found {
        const char* key;
        QJsonValue value; // undefined when no key gives one
    };
    Found find(std::initializer_list<const char*> keys) const
    {
        for (const char* key : keys) {
            QJsonValue v = row.value(QLatin1StringView(key));
            // Null counts as missing, so a later key can still supply the value: {"building_name":
            // null, "buildingName": "A"} gives "A". An empty text is a value, though, and stops
            // the search.
            if (!v.isUndefined() && !v.isNull())
                return {key, std::move(v)};
        }
        // The undefined value is what callers test for absence. The size test keeps an empty key
        // list from being dereferenced.
        return {keys.size() ? *keys.begin() : "", QJsonValue(QJsonValue::Undefined)};
    }

    std::optional<QString> text(std::initializer_list<const char*> keys) const
    {
        const Found f = find(keys);
        if (f.value.isUndefined())
            return std::nullopt;
        if (f.value.isString())
            return f.value.toString();
        // What follows wrongKind matters only when it returns: a number or flag is then taken in
        // its text form, while a list or map counts as absent.
        Json::wrongKind(f.key, "a text", f.value);
        return f.value.isDouble() || f.value.isBool() ? Json::text(f.value) : std::nullopt;
    }
    QString textOr(std::initializer_list<const char*> keys, const QString& fallback = {}) const
    {
        return text(keys).value_or(fallback);
    }
    // Absent and 0 look the same to the caller here, unlike in number() and flag(), which keep
    // absence apart.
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
        // Where wrongKind returns, an integer still serves as a flag: 0 is false, any other is
        // true. Other kinds are left to Json::boolean.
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

// A rope size may be given as text or as a number, and neither is reported as a wrong kind. Only a
// number with a fraction, such as 6.5, goes through DisplayUtils::realText; a whole one takes the
// general text form.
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
    // Without specifications this is an empty object, so reads through `s` find nothing and the
    // fields take their defaults.
    const QJsonObject specs = specsMap.value_or(QJsonObject());
    const ElevatorRowReader s{specs};

    Elevator e;
    // The two ids are the only fields read with requireText; the others below have a default or
    // may stay empty.
    e.id = Json::requireText(row, "id");
    e.buildingId = Json::requireText(row, "building_id");
    e.buildingName = r.textOr({"building_name", "buildingName"});
    e.serialNumber = r.textOr({"serial_number", "serialNumber"});
    // The order of the keys decides: with both given, "manufacturer" wins over "brand".
    e.brand = r.textOr({"manufacturer", "brand"});
    e.model = r.textOr({"model"});
    e.province = r.textOr({"province"});
    e.district = r.textOr({"district"});
    e.address = r.textOr({"address"});
    e.qrCode = r.textOr({"qr_code", "qrCode"});
    e.capacity = r.integer({"capacity_kg", "capacity"});
    e.numberOfStops = r.integer({"floors_served", "numberOfStops"});
    e.monthlyMaintenanceFee = r.number({"monthly_maintenance_fee", "monthlyMaintenanceFee"}).value_or(0.0);

    // A type that is not a text, or a name the enum lacks, becomes passenger without a report. The
    // label colour below goes through r.text instead, so a wrong kind there does reach wrongKind.
    const QJsonValue type = Json::pick(row, {"elevator_type", "type"});
    e.type = type.isString()
                 ? enumFromName<ElevatorType>(type.toString(), Qt::CaseInsensitive).value_or(ElevatorType::passenger)
                 : ElevatorType::passenger;
    const std::optional<QString> colour = r.text({"label_color"});
    e.labelColor =
        colour ? enumFromName<LabelColor>(*colour, Qt::CaseInsensitive).value_or(LabelColor::blue) : LabelColor::blue;

    e.lastMaintenance = r.date("last_maintenance_date");
    e.lastPeriodicControl = r.date("last_inspection_date");
    // Start, creation and update dates fall back to the caller's `now`, not to a fresh clock
    // reading, so the result depends only on the arguments.
    e.contractStart = r.date("installed_date").value_or(now);
    // The contract's end is nested in the specifications under contract_info, while its start
    // comes from the row itself.
    std::optional<QDateTime> contractEnd;
    if (const std::optional<QJsonObject> contract = Json::optionalObject(specs, "contract_info"))
        contractEnd = ElevatorRowReader{*contract}.date("contract_end_date");
    // the year from today only where the row has no end (a zone sum each)
    e.contractEnd = contractEnd ? *contractEnd : oneYearLater(now.date());
    e.warrantyEnd = r.date("warranty_end_date");
    e.createdAt = r.date("created_at").value_or(now);
    e.updatedAt = r.date("updated_at").value_or(now);

    // The row's own flag wins whenever it is given, also when it is false: include_vat false in
    // the row and true in the specifications gives false. The specifications count only where the
    // row has none.
    const auto rowThenSpecs = [&](const char* key) {
        const std::optional<bool> own = r.flag({key});
        return own ? own : s.flag({key});
    };
    e.includeInMaintenance = rowThenSpecs("include_in_maintenance").value_or(true);
    e.includeVAT = rowThenSpecs("include_vat").value_or(false);
    // A warranty end date alone is enough for a warranty, even against has_warranty false. This
    // needs warrantyEnd to be read first.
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
    // Keeps the label as stored, because the name built below may replace it with a text made of
    // block and serial number.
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
    // With block "A Blok", serial "123" and label "Lift 1" the name becomes "A Blok Asansör 123";
    // the label's own words are not used. The label "1. Asansör" already holds the word and stays
    // as it is. An empty label stays empty even within a block. The serial number must have been
    // read by now.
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
    // A missing or null id passes here and is dealt with by the reading itself. A row with "id": 7
    // returns "id", and mapFromDatabase puts that key in its exception.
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

// The row's elevator when it reads cleanly; none for the rest. The clean
// reading logs nothing and touches no shared state, so it may run off the UI
// thread; whatever logs or fails is left to the UI thread.
std::optional<Elevator> readCleanRow(const QJsonValue& value, const QDateTime& now)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject row = value.toObject();
    // No exception here: the empty result sends the row to mapFromDatabase, which makes the same
    // test and throws in the row's proper place.
    if (idNotText(row))
        return std::nullopt;
    // Catches everything, so one bad row costs only its own entry and not the chunk. The reason is
    // dropped, since the second reading finds it again.
    try {
        return readElevator(row, now);
    } catch (...) {
        return std::nullopt;
    }
}

// Gives exactly one entry for each row, empty ones included. appendInOrder pairs entries with rows
// by position, so skipping an entry would shift all that follow.
QList<std::optional<Elevator>> readCleanRows(const ListChunk& chunk)
{
    QList<std::optional<Elevator>> read;
    read.reserve(chunk.rows.size());
    for (const QJsonValue& value : chunk.rows)
        read.append(readCleanRow(value, chunk.now));
    return read;
}

QList<QList<std::optional<Elevator>>> readCleanChunks(QList<ListChunk> chunks)
{
    // blockingMapped returns its results in the order of the chunks, whichever finishes first; the
    // list's order rests on this.
    return QtConcurrent::blockingMapped(chunks, readCleanRows);
}

// The clean rows in order, each other map read here in its place.
void appendInOrder(QList<Elevator>& elevators, const QJsonArray& rows, qsizetype& next,
                   QList<std::optional<Elevator>>& clean, const QDateTime& now)
{
    for (std::optional<Elevator>& e : clean) {
        // `next` moves on for every entry, filled or not. For the rows [A, 5, B] with only A
        // clean, A is moved in, 5 is dropped as no map, and B is read by mapFromDatabase.
        const QJsonValue row = rows.at(next++);
        if (e)
            elevators.append(std::move(*e));
        else if (row.isObject())
            elevators.append(mapFromDatabase(row.toObject(), nullptr, now));
    }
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

// ------------------------------------------------------- a reply's text

// Where a JSON map's text holds the list under one key: the list's brackets
// and each element's span. Only what is plainly a map with that key once,
// its value a list, is split; everything else is left to the whole parse.
class ReplyScan {
public:
    // Keeps only a pointer and a length, so the byte array must stay alive and unchanged while the
    // scanner is used.
    explicit ReplyScan(const QByteArray& text) : m_s(text.constData()), m_n(text.size()) {}

    struct Found {
        qsizetype listBegin = 0, listEnd = 0; // '[' to just past ']'
        // Each pair holds the element's first position and the one just past its last, without
        // surrounding spaces or commas.
        QList<std::pair<qsizetype, qsizetype>> elements;
    };

    // Walks the outermost map one key at a time and steps over other values without parsing them.
    // It checks just enough to find the spans; the JSON parser later judges the pieces themselves.
    std::optional<Found> find(const QByteArray& key)
    {
        std::optional<Found> found;
        qsizetype i = space(0);
        if (!at(i, '{'))
            return std::nullopt;
        i = space(i + 1);
        if (at(i, '}'))
            return std::nullopt;
        for (;;) {
            if (!at(i, '"'))
                return std::nullopt;
            const qsizetype keyBegin = i + 1;
            i = string(i);
            if (i < 0)
                return std::nullopt;
            // Compares raw bytes between the quotes, so a key spelt with escapes is not recognised
            // as the wanted one.
            const bool wanted = QByteArrayView(m_s + keyBegin, i - 1 - keyBegin) == QByteArrayView(key);
            i = space(i);
            if (!at(i, ':'))
                return std::nullopt;
            i = space(i + 1);
            if (wanted) {
                // A second occurrence of the key, or a value that is not a list, ends the split.
                if (found || !at(i, '['))
                    return std::nullopt;
                found.emplace();
                found->listBegin = i;
                i = list(i, found->elements);
                // May be -1 for an unfinished list; the test after the branches returns before the
                // position is used.
                found->listEnd = i;
            } else {
                i = value(i);
            }
            if (i < 0)
                return std::nullopt;
            i = space(i);
            // After a comma the loop demands another quoted key, so a trailing comma as in
            // {"a":1,} gives none.
            if (at(i, ','))
                i = space(i + 1);
            else if (at(i, '}'))
                break;
            else
                return std::nullopt;
        }
        // Only white space may follow the closing brace; a second value after the map gives none.
        if (space(i + 1) != m_n)
            return std::nullopt;
        // Still empty when the map is well formed but never had the key.
        return found;
    }

private:
    // The range test makes any position past the end, or -1, simply fail to match, so callers need
    // no test of their own.
    bool at(qsizetype i, char c) const { return i >= 0 && i < m_n && m_s[i] == c; }

    qsizetype space(qsizetype i) const
    {
        while (i < m_n && (m_s[i] == ' ' || m_s[i] == '\n' || m_s[i] == '\t' || m_s[i] == '\r'))
            ++i;
        return i;
    }

    // Just past the string opening at i; -1 when it does not end.
    qsizetype string(qsizetype i) const
    {
        for (++i; i < m_n; ++i) {
            // Steps over the escaped byte too, so the quote in \" does not end the string.
            if (m_s[i] == '\\')
                ++i;
            else if (m_s[i] == '"')
                return i + 1;
        }
        return -1;
    }

    // Just past the value starting at i; -1 when it does not end.
    qsizetype value(qsizetype i) const
    {
        if (i >= m_n)
            return -1;
        if (m_s[i] == '"')
            return string(i);
        if (m_s[i] == '{' || m_s[i] == '[') {
            // One counter serves both kinds of bracket and does not check that they pair up; a mix
            // such as [1} passes here and is refused when its piece is parsed.
            int depth = 0;
            while (i < m_n) {
                const char c = m_s[i];
                // Strings are skipped whole, as a bracket inside a text must not change the depth.
                if (c == '"') {
                    i = string(i);
                    if (i < 0)
                        return -1;
                    continue;
                }
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return i + 1;
                ++i;
            }
            return -1;
        }
        // Numbers, true, false and null run up to the next delimiter. No characters at all gives
        // -1, which is how [1,] and {"a":} are turned down.
        const qsizetype begin = i;
        while (i < m_n && !std::strchr(",}] \n\t\r", m_s[i]))
            ++i;
        return i == begin ? -1 : i;
    }

    // Just past the list opening at i, each element's span added.
    qsizetype list(qsizetype i, QList<std::pair<qsizetype, qsizetype>>& elements) const
    {
        // An empty list succeeds with no spans, so the reply then has no chunks and finishList
        // returns an empty list.
        i = space(i + 1);
        if (at(i, ']'))
            return i + 1;
        for (;;) {
            const qsizetype begin = i;
            i = value(i);
            if (i < 0)
                return -1;
            elements.append({begin, i});
            i = space(i);
            if (at(i, ']'))
                return i + 1;
            if (!at(i, ','))
                return -1;
            i = space(i + 1);
        }
    }

    const char* m_s;
    qsizetype m_n;
};

// Rows of a reply's list parsed and read together on the thread pool.
inline constexpr qsizetype kTextChunkRows = 500;

struct TextChunk {
    QByteArray text; // the rows as a list
    qsizetype rows = 0;
    QDateTime now;
};

struct ReadChunk {
    bool parsed = false;
    QJsonArray rows;
    QList<std::optional<Elevator>> clean;
};

ReadChunk parseAndReadChunk(const TextChunk& chunk)
{
    ReadChunk read;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(chunk.text, &error);
    // The count must match the scanner's as well: were the two to disagree on where elements end,
    // rows and positions could no longer be trusted to belong together.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != chunk.rows)
        return read;
    read.parsed = true;
    read.rows = document.array();
    // Filled in the same pass as the rows, so `rows` and `clean` have equal length, as
    // appendInOrder needs.
    read.clean.reserve(chunk.rows);
    for (const QJsonValue& row : read.rows)
        read.clean.append(readCleanRow(row, chunk.now));
    return read;
}

std::optional<ListReply> readReplyText(QByteArray json, QByteArray key, QDateTime now)
{
    // The result holds offsets, not pointers, so it outlives the temporary scanner; `json` itself
    // lives until the function returns.
    const std::optional<ReplyScan::Found> found = ReplyScan(json).find(key);
    if (!found)
        return std::nullopt;
    QJsonParseError error{};
    // Cuts the rows out before parsing: {"success":true,"data":[{…},{…}],"count":2} is parsed as
    // {"success":true,"data":[],"count":2}. The caller gets the other keys without the cost of the
    // list, and errors around the list still show.
    const QJsonDocument envelope =
        QJsonDocument::fromJson(json.left(found->listBegin) + "[]" + json.mid(found->listEnd), &error);
    if (error.error != QJsonParseError::NoError || !envelope.isObject())
        return std::nullopt;

    QList<TextChunk> texts;
    const QList<std::pair<qsizetype, qsizetype>>& elements = found->elements;
    for (qsizetype first = 0; first < elements.size(); first += kTextChunkRows) {
        // `last` is inclusive. With 1200 elements the chunks cover 0 to 499, 500 to 999 and 1000
        // to 1199.
        const qsizetype last = std::min(first + kTextChunkRows, elements.size()) - 1;
        const qsizetype begin = elements[first].first;
        const qsizetype end = elements[last].second;
        QByteArray text;
        text.reserve(end - begin + 2);
        // Copies the stretch from the first element to the end of the last, commas included, so
        // only the two brackets have to be added to make it a list of its own.
        text.append('[').append(json.constData() + begin, end - begin).append(']');
        texts.append(TextChunk{std::move(text), last - first + 1, now});
    }
    QList<ReadChunk> read = QtConcurrent::blockingMapped(texts, parseAndReadChunk);

    ListReply reply;
    reply.envelope = envelope.object();
    reply.now = now;
    for (ReadChunk& chunk : read) {
        // One piece that does not parse voids the whole reply, as a partial list would pass for a
        // complete one. No row has gone through mapFromDatabase yet, so the caller can start
        // afresh.
        if (!chunk.parsed)
            return std::nullopt;
        reply.rows.append(std::move(chunk.rows));
        reply.clean.append(std::move(chunk.clean));
    }
    return reply;
}

} // namespace

QCoro::Task<QList<Elevator>> mapList(QJsonArray rows, QDateTime now)
{
    // Up to kListChunkRows rows the coroutine finishes without suspending, and mapFromDatabase
    // reads each row directly.
    if (rows.size() <= kListChunkRows)
        co_return mapInOrder(rows, now);
    QList<ListChunk> chunks;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Opens a new chunk at every multiple of the chunk size: 2500 rows give chunks of 1000,
        // 1000 and 500.
        if (i % kListChunkRows == 0)
            chunks.emplace_back(ListChunk{{}, now}).rows.reserve(kListChunkRows);
        chunks.last().rows.append(rows.at(i));
    }
    // `rows` and `now` are parameters by value and so live in the coroutine's frame; they are
    // still there after the wait, when the gaps are read again.
    QList<QList<std::optional<Elevator>>> read = co_await QtConcurrent::run(readCleanChunks, std::move(chunks));

    QList<Elevator> elevators;
    elevators.reserve(rows.size());
    // Runs on across all chunks, because `rows` is the whole list here; finishList starts at 0 for
    // each chunk, since there every chunk has its own rows.
    qsizetype i = 0;
    for (QList<std::optional<Elevator>>& chunk : read)
        appendInOrder(elevators, rows, i, chunk, now);
    co_return elevators;
}

QCoro::Task<std::optional<ListReply>> readListReply(QByteArray json, QByteArray key, QDateTime now)
{
    co_return co_await QtConcurrent::run(readReplyText, std::move(json), std::move(key), std::move(now));
}

QList<Elevator> finishList(ListReply reply)
{
    qsizetype total = 0;
    for (const QJsonArray& rows : reply.rows)
        total += rows.size();
    QList<Elevator> elevators;
    elevators.reserve(total);
    for (qsizetype c = 0; c < reply.rows.size(); ++c) {
        qsizetype next = 0;
        // Chunk c of `rows` belongs to chunk c of `clean`; readReplyText appends to both together.
        // An exception from a row passes to the caller and no list is returned.
        appendInOrder(elevators, reply.rows[c], next, reply.clean[c], reply.now);
    }
    return elevators;
}

QDateTime oneYearLater(const QDate& today)
{
    // the rows of one list ask for the same day: its zone sum is made once
    thread_local std::pair<QDate, QDateTime> last;
    // The validity test matters because the untouched cache holds a null date, which equals any
    // other null date and would hand out the empty entry.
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
        // Written only when the first reading throws; otherwise the caller's string keeps what it
        // held.
        if (failure)
            *failure = Logger::errorText(e);
    }
    // an odd value takes its default and the elevator is shown as it is; one
    // without an id is no elevator a screen can open
    if (!row.value(QLatin1String("id")).isString())
        return errorElevator(row, now);
    // Runs the same readElevator again, this time under RowReading, which supplies the defaults.
    // If even that gives nothing, the error elevator takes the row's place.
    if (std::optional<Elevator> tolerant =
            RowReading::read(row, [&now](const QJsonObject& r) { return readElevator(r, now); }, QStringLiteral("Elevator")))
        return *tolerant;
    return errorElevator(row, now);
}

bool isActiveForMaintenance(const Elevator& elevator)
{
    // The status is compared exactly, with case. Any other text counts as in service, and so does
    // a row without a status, which readElevator gives "active".
    return elevator.isActive && elevator.status != QLatin1String("outOfService") && elevator.includeInMaintenance;
}

} // namespace ElevatorRows
