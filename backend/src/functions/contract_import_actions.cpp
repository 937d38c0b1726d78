/*
 * Carries out the steps of importing a paper contract: finding or updating the customer, making
 * the building with its blocks and elevators, saving the contract, and adding its page photos and
 * file path. Each action checks its request, makes sure that the records it names can be read by
 * the caller, and then writes. The ids that one step returns are what later steps ask for, and
 * some steps answer a repeated id with what is already stored. The add functions at the end hand
 * the actions to edge functions they are given.
 */
#include "functions/contract_import_actions.h"

#include "auth/user_admin.h"
#include "functions/caller_json.h"
#include "functions/function_support.h"
#include "storage/object_store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace backend::functions {

// Every statement of the import runs as the caller (the records it reads and
// creates: profiles, buildings, blocks, elevators, contracts, contract
// photos and their files), so the row rules that keep those tables to
// managers refuse the same callers the actions refuse.
namespace contract_import {

QString importText(const QJsonObject& data, const char* key)
{
    return optionalText(data, key).value_or(QString());
}

QByteArray importFlag(const QJsonObject& data, const char* key, bool fallback)
{
    return optionalFlag(data, key, fallback) ? "true" : "false";
}

// A whole number of data (absent or null: fallback); another kind is refused.
qint64 importWhole(const QJsonObject& data, const char* key, qint64 fallback, qint64 low, qint64 high)
{
    const QJsonValue value = data.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return fallback;
    // Accepts 3 and 3.0, which are the same number here, and refuses 3.5 through the floor test
    // and a quoted "3" through isDouble. Both ends of the range are allowed. The fallback isn't
    // checked against the range, which uploadContractPhoto uses to notice an absent photoOrder.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(number) || number != std::floor(number) || number < double(low) ||
        number > double(high))
        refuse(QStringLiteral("%1 must be a whole number from %2 to %3").arg(QLatin1String(key)).arg(low).arg(high));
    return qint64(number);
}

// Absent or null counts as 0. Fractions are allowed and there is no upper bound; a negative amount
// or a number sent as text is refused by field name.
double importAmount(const QJsonObject& data, const char* key)
{
    const QJsonValue value = data.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return 0;
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(number) || number < 0)
        refuse(QStringLiteral("%1 must be an amount of at least 0").arg(QLatin1String(key)));
    return number;
}

// An ISO-8601 date-time as PostgreSQL reads it, or null for none.
PgParam importTime(const QJsonObject& data, const char* key, bool required)
{
    const QJsonValue value = data.value(QLatin1String(key));
    if (!required && (value.isUndefined() || value.isNull()))
        return PgParam();
    // With required set, an absent value gets this far: it turns into an empty text, which is no
    // date, and so meets the refusal below.
    const QString text = value.toString().trimmed();
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!value.isString() || !time.isValid())
        refuse(QStringLiteral("%1 must be an ISO-8601 date-time").arg(QLatin1String(key)));
    // The text goes on as it was sent, not rebuilt from the parsed time, so a zone offset in it
    // reaches the database unchanged.
    return text.toUtf8();
}

// Seventeen significant digits are enough to give back the same double; fewer could change the
// last digits of an amount.
PgParam numberParam(double value)
{
    return QByteArray::number(value, 'g', 17);
}

// A text of the import, trimmed. Its length is its column's: the tables'
// guard refuses a longer one with the field's Turkish name.
QString plainText(const QJsonObject& data, const char* key)
{
    return importText(data, key).trimmed();
}

// A key of the contracts bucket: folders and file names of plain characters.
bool isPlainStorageKey(const QString& key)
{
    // Up to four parts joined by single slashes, each starting with a letter, digit or underscore.
    // import_photos/ab12/page1.jpg passes; /page1.jpg, a//b and .hidden don't. The separate test
    // for two dots is needed because the pattern alone would take a..b, and the limit of 300
    // because four full parts with their slashes could reach 803 characters.
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]{0,199}(/[A-Za-z0-9_][A-Za-z0-9._-]{0,199}){0,3}$"));
    return key.size() <= 300 && !key.contains(QLatin1String("..")) && plain.match(key).hasMatch();
}

// Reads one record as the caller and refuses with notFound when there is none. A row that the row
// rules hide gives null like a missing one, so the text doesn't tell which it was. The actions
// call this before they write, to get a clear refusal early.
QJsonObject callerRecord(FunctionCall& call, const QByteArray& sql, const PgParams& params, const QString& notFound)
{
    const QJsonValue row = valueAsCaller(call, sql, params);
    if (!row.isObject())
        refuse(notFound);
    return row.toObject();
}

// The role is part of the search, so the id of a technician reads as a customer not found.
// createBuilding uses only the refusal and drops the row.
QJsonObject customerProfile(FunctionCall& call, const QString& id)
{
    return callerRecord(call,
                      "SELECT to_jsonb(p) FROM public.profiles p WHERE p.id = $1::uuid AND p.role = 'buildingManager'",
                      {textParam(id)}, QStringLiteral("Customer not found"));
}

QJsonObject buildingRow(FunctionCall& call, const QString& id)
{
    return callerRecord(call, "SELECT to_jsonb(b) FROM public.buildings b WHERE b.id = $1::uuid", {textParam(id)},
                      QStringLiteral("Building not found"));
}

// The file path, the photo set and the pages are added to a contract that is already saved: those
// three actions refuse through this when it isn't.
QJsonObject contractRow(FunctionCall& call, const QString& id)
{
    return callerRecord(call, "SELECT to_jsonb(c) FROM public.contracts c WHERE c.id = $1::uuid", {textParam(id)},
                      QStringLiteral("Contract not found"));
}

// customer-operations --------------------------------------------------------

QJsonObject getUserByEmail(FunctionCall& call)
{
    const QString email = requiredText(call.data, "email").trimmed().toLower();
    if (email.isEmpty())
        refuse(QStringLiteral("email is required"));
    // Several profiles may hold one address, and the oldest is returned. The address was lowered
    // above to match lower(p.email).
    const QJsonValue user = jsonAsCaller(
        call, "SELECT to_jsonb(p)::text FROM logic.profiles() p WHERE lower(p.email) = $1 ORDER BY p.created_at LIMIT 1",
        {textParam(email)});
    if (!user.isObject())
        refuse(QStringLiteral("User not found"));
    return success({{"user", user}});
}

// The import's data written into an existing customer's profile. The profile
// is the one named by id: an e-mail address may be a placeholder many
// customers share, so it never chooses the row. The stored sign-in address
// stays (a profile without an address takes the form's one), and the marker
// of a missing value (9123) or an empty text never replaces a stored one.
QJsonObject updateProfileByEmail(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString id = requiredUuid(d, "id");
    const QJsonObject current = customerProfile(call, id);
    // An absent status counts as active, and the update derives is_active from it, so a request
    // without one makes an inactive customer active.
    const QString status = importText(d, "status").isEmpty() ? QStringLiteral("active") : importText(d, "status");
    if (status != QLatin1String("active") && status != QLatin1String("inactive"))
        refuse(QStringLiteral("status must be active or inactive"));
    // A code is looked for in the other profiles only, so the customer's own code can be sent back
    // unchanged. An empty one skips the check, and nullif in the update then keeps the stored
    // code.
    const QString code = plainText(d, "customerCode");
    if (!code.isEmpty() &&
        callerExec(call, "SELECT 1 FROM public.profiles WHERE customer_code = $1 AND id <> $2::uuid",
                   {textParam(code), textParam(id)})
                .rows() > 0)
        refuse(QStringLiteral("Customer code already exists: %1").arg(code));
    QString email = importText(d, "email").trimmed();
    // The request's address is used only if three things hold: it isn't empty, it isn't the marker
    // 9123, and the profile has none yet. Otherwise it is cleared below and coalesce keeps the
    // stored value, so there is nothing to check for duplicates.
    if (!email.isEmpty() && email != QLatin1String("9123") && current.value("email").toString().trimmed().isEmpty()) {
        try {
            email = UserAdmin::normalisedEmail(email);
        } catch (const ApiError&) {
            refuse(QStringLiteral("The email address is not valid"));
        }
        if (callerExec(call, "SELECT 1 FROM public.profiles WHERE lower(email) = $1 AND id <> $2::uuid",
                       {textParam(email), textParam(id)})
                .rows() > 0)
            refuse(QStringLiteral("duplicate key value violates unique constraint \"profiles_email_key\": "
                                  "an account with this e-mail address already exists"));
    } else {
        email.clear();
    }
    const QString identity = importText(d, "identityNumber").trimmed();
    // A text field takes the new value unless that is empty. phone and identity_number also treat
    // 9123 as missing: a stored 555 stays when 9123 arrives, a stored null becomes 9123, and a
    // real number replaces either. The flags have no such rule: an absent one is written as its
    // default, so is_company and email_notification become false and sms_notification true.
    const PgResult updated = callerExecOrRefuse(
        call,
        "UPDATE public.profiles SET name = coalesce(nullif($2, ''), name), "
        "phone = CASE WHEN $3 IN ('', '9123') THEN coalesce(phone, nullif($3, '')) ELSE $3 END, "
        "identity_number = CASE WHEN $4 IN ('', '9123') THEN coalesce(identity_number, nullif($4, '')) ELSE $4 END, "
        "customer_code = coalesce(nullif($5, ''), customer_code), is_company = $6::boolean, "
        "building_name = coalesce(nullif($7, ''), building_name), company_name = coalesce(nullif($8, ''), company_name), "
        "tax_number = coalesce(nullif($9, ''), tax_number), tax_office = coalesce(nullif($10, ''), tax_office), "
        "sms_notification = $11::boolean, email_notification = $12::boolean, status = $13, is_active = ($13 = 'active'), "
        "title = coalesce(nullif($14, ''), title), email = coalesce(nullif($15, ''), email), updated_at = now() "
        "WHERE id = $1::uuid",
        {textParam(id), textParam(plainText(d, "fullName")), textParam(plainText(d, "phone")),
         textParam(identity), textParam(code), importFlag(d, "isCompany", false),
         textParam(plainText(d, "buildingName")), textParam(plainText(d, "companyName")),
         textParam(plainText(d, "taxNumber")), textParam(plainText(d, "taxOffice")),
         importFlag(d, "smsNotification", true), importFlag(d, "emailNotification", false), textParam(status),
         textParam(plainText(d, "title")), textParam(email)});
    // The profile was found above, so a count other than 1 points to a row that the caller may
    // read but not change.
    if (updated.affectedRows() != 1)
        refuse(QStringLiteral("The customer's profile is not yours to change"));
    return success({{"id", id}});
}

// building-operations --------------------------------------------------------

// The import's building for a customer. The id the program made is kept, so
// sending the same building again answers with it instead of a second one.
QJsonObject createBuilding(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString name = plainText(d, "name");
    if (name.isEmpty())
        refuse(QStringLiteral("name is required"));
    const QString managerId = requiredUuid(d, "managerId");
    customerProfile(call, managerId);
    // Lower case, because the id becomes part of the held key, and two spellings of one id would
    // otherwise hold two keys.
    const QString id = optionalUuid(d, "id").value_or(QUuid::createUuid().toString(QUuid::WithoutBraces)).toLower();
    CallerTransaction tx(call);
    // The hold comes before the search. Of two sends at once, the later one then finds the
    // building of the first; with the search first, both could find nothing and insert.
    holdCreate(call, "buildings", id);
    const QJsonValue existing =
        valueAsCaller(call, "SELECT to_jsonb(b) FROM public.buildings b WHERE b.id = $1::uuid", {textParam(id)});
    if (existing.isObject()) {
        // The database writes a uuid in lower case, hence toLower on the other side. The same id
        // under another customer is refused; under the same one the stored building stands as it
        // is, and the other fields of the request are ignored.
        if (existing.toObject().value("manager_id").toString() != managerId.toLower())
            refuse(QStringLiteral("A building with this id already exists"));
        return success({{"buildingId", id}, {"alreadyExisted", true}});
    }
    const QString type = importText(d, "type").isEmpty() ? QStringLiteral("apartment") : importText(d, "type");
    static const QRegularExpression typeName(QStringLiteral("^[A-Za-z]{1,40}$"));
    if (!typeName.match(type).hasMatch())
        refuse(QStringLiteral("type must be a building type name"));
    // status is derived from is_active within the statement, so the two agree in the new row. An
    // absent number gives 0 floors and 1 block, and empty tax fields are stored as null.
    callerExec(call,
               "INSERT INTO public.buildings (id, name, address, district, province, city, state, country, zip_code, "
               "number_of_floors, number_of_blocks, type, manager_id, is_active, status, tax_number, tax_office) "
               "VALUES ($1::uuid, $2, $3, $4, $5, $6, $7, $8, $9, $10::integer, $11::integer, $12, $13::uuid, "
               "$14::boolean, CASE WHEN $14::boolean THEN 'active' ELSE 'inactive' END, nullif($15, ''), nullif($16, ''))",
               {textParam(id), textParam(name), textParam(plainText(d, "address")),
                textParam(plainText(d, "district")), textParam(plainText(d, "province")),
                textParam(plainText(d, "city")), textParam(plainText(d, "state")),
                textParam(plainText(d, "country")), textParam(plainText(d, "zipCode")),
                QByteArray::number(importWhole(d, "numberOfFloors", 0, 0, 500)),
                QByteArray::number(importWhole(d, "numberOfBlocks", 1, 1, 100)), textParam(type),
                textParam(managerId), importFlag(d, "isActive", true), textParam(plainText(d, "taxNumber")),
                textParam(plainText(d, "taxOffice"))});
    tx.commit();
    return success({{"buildingId", id}});
}

// The block of the building with this name, opened when there is none.
QJsonObject createOrGetBlock(FunctionCall& call)
{
    const QString buildingId = requiredUuid(call.data, "buildingId");
    const QString name = plainText(call.data, "blockName");
    if (name.isEmpty())
        refuse(QStringLiteral("blockName is required"));
    buildingRow(call, buildingId);
    // the same block sent again while the first send still runs finds it
    CallerTransaction tx(call);
    // The key holds the name in lower case because the search ignores case too, so A Blok and a
    // blok sent together are one block. The building's id is in it because two buildings may each
    // have a block of that name.
    holdCreate(call, "blocks", buildingId.toLower() + QLatin1Char(':') + name.toLower());
    // An inactive block doesn't count, so its name can be opened anew. If several active ones
    // share the name, the oldest is chosen, and repeats give the same id.
    const QJsonValue found = valueAsCaller(call,
                                           "SELECT to_jsonb(k.id) FROM public.blocks k WHERE k.building_id = $1::uuid "
                                           "AND k.is_active AND lower(k.name) = lower($2) ORDER BY k.created_at, k.id LIMIT 1",
                                           {textParam(buildingId), textParam(name)});
    if (found.isString())
        return success({{"blockId", found}, {"created", false}});
    const PgResult inserted =
        callerExec(call, "INSERT INTO public.blocks (building_id, name) VALUES ($1::uuid, $2) RETURNING id::text",
                   {textParam(buildingId), textParam(name)});
    tx.commit();
    return success({{"blockId", inserted.text(0, 0)}, {"created", true}});
}

// The technician becomes the building's primary technician, with the
// building in his list and its elevators in his care.
QJsonObject assignTechnicianToBuilding(FunctionCall& call)
{
    const QString buildingId = requiredUuid(call.data, "buildingId");
    const QString technicianId = requiredUuid(call.data, "technicianId");
    buildingRow(call, buildingId);
    // the manager reads these refusals on his import's last step
    const QJsonObject technician =
        callerRecord(call, "SELECT to_jsonb(p) FROM public.profiles p WHERE p.id = $1::uuid AND p.role = 'technician'",
                   {textParam(technicianId)}, QStringLiteral("Teknisyen bulunamadı"));
    if (!technician.value("is_active").toBool())
        refuse(QStringLiteral("Teknisyen pasif durumda; yapıya atanamaz"));
    // The three updates belong together: a failure in one must not leave the building with a
    // technician whose elevators or list don't match.
    CallerTransaction tx(call);
    // The building was readable above, so no changed row means that the caller may not change it.
    // The refusal comes before the other two updates.
    if (call.db.exec("UPDATE public.buildings SET primary_technician_id = $2::uuid, updated_at = now() "
                     "WHERE id = $1::uuid",
                     {textParam(buildingId), textParam(technicianId)})
            .affectedRows() != 1)
        refuse(QStringLiteral("The building is not yours to change"));
    // IS DISTINCT FROM also matches elevators without a technician, where <> would give null and
    // pass them over. Those already his are left alone, and so is their updated_at.
    call.db.exec("UPDATE public.elevators SET technician_id = $2::uuid, updated_at = now() "
                 "WHERE building_id = $1::uuid AND technician_id IS DISTINCT FROM $2::uuid",
                 {textParam(buildingId), textParam(technicianId)});
    // The ANY test keeps a building already in the list from being added again when the same
    // technician is assigned twice.
    call.db.exec("UPDATE public.profiles SET building_ids = array_append(building_ids, $1), updated_at = now() "
                 "WHERE id = $2::uuid AND NOT ($1 = ANY (building_ids))",
                 {textParam(buildingId), textParam(technicianId)});
    tx.commit();
    return success({{"buildingId", buildingId}, {"technicianId", technicianId}});
}

// A technician's active buildings; a technician asks of himself only.
QJsonObject getBuildingsByTechnician(FunctionCall& call)
{
    const QString technicianId = requiredUuid(call.data, "technicianId");
    // The action is registered for kStaff and not only for managers, so the role is looked at
    // here; other roles may name any technician.
    if (call.identity.appRole == QLatin1String("technician") && technicianId != call.identity.userId)
        refuse(QStringLiteral("A technician reads only his own buildings"));
    return success({{"buildings", jsonAsCaller(call,
                                               "SELECT coalesce(jsonb_agg(to_jsonb(b) ORDER BY b.name, b.id), "
                                               "'[]'::jsonb)::text FROM public.buildings b "
                                               "WHERE b.is_active AND b.id IN " + kTechnicianBuildingIds,
                                               {textParam(technicianId)})}});
}

// elevator-operations --------------------------------------------------------

QJsonObject getElevatorsByBuildingAndBlock(FunctionCall& call)
{
    const QString buildingId = requiredUuid(call.data, "buildingId");
    const QString blockName = requiredText(call.data, "blockName").trimmed();
    // The block's own name wins over the copy in the elevator's block_name, and an elevator with
    // neither counts as having an empty one. The comparison ignores case.
    return success({{"elevators", jsonAsCaller(call,
                                               elevatorListSql("e.building_id = $1::uuid AND e.is_active AND "
                                                               "lower(coalesce(k.name, e.block_name, '')) = lower($2)"),
                                               {textParam(buildingId), textParam(blockName)})}});
}

// One elevator of an imported contract. Both record forms of the program are
// read: floors_served or floors_serviced, technical_specs or
// technical_specifications.
QJsonObject createElevator(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    // Unlike the building's and the block's, an elevator's id is plain text and not a uuid, so its
    // form is checked here: 1 to 64 letters, digits, dashes or underscores.
    const QString id = requiredText(d, "id").trimmed();
    static const QRegularExpression idForm(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (!idForm.match(id).hasMatch())
        refuse(QStringLiteral("id must be an elevator id"));
    const QString buildingId = requiredUuid(d, "building_id");
    // The building's name, address, district and province are copied into the elevator from this
    // row, not taken from the request.
    const QJsonObject building = buildingRow(call, buildingId);
    const std::optional<QString> blockId = optionalUuid(d, "block_id");
    QString blockName;
    if (blockId) {
        // Searching by both ids refuses a block of another building. Without a block_id the name
        // stays empty and no block is linked.
        const QJsonObject block = callerRecord(
            call, "SELECT to_jsonb(k) FROM public.blocks k WHERE k.id = $1::uuid AND k.building_id = $2::uuid",
            {textParam(blockId), textParam(buildingId)}, QStringLiteral("Block not found in this building"));
        blockName = block.value("name").toString();
    }
    const QString serial = plainText(d, "serial_number");
    if (serial.isEmpty())
        refuse(QStringLiteral("serial_number is required"));
    // The query yields true or no row, so isBool is the test for existence. A repeated send is
    // refused here, unlike in createBuilding, which answers with the stored record.
    if (valueAsCaller(call, "SELECT to_jsonb(true) FROM public.elevators WHERE id = $1", {textParam(id)}).isBool())
        refuse(QStringLiteral("An elevator with this id already exists"));
    // The field that is present decides, even when its value is null; floors_served wins if both
    // are sent.
    const char* floorsKey = d.contains(QLatin1String("floors_served")) ? "floors_served" : "floors_serviced";
    // Falls back to the second name unless the first holds a map. If that is missing too, specs is
    // undefined and null is stored.
    QJsonValue specs = d.value(QLatin1String("technical_specs"));
    if (!specs.isObject())
        specs = d.value(QLatin1String("technical_specifications"));
    if (!specs.isUndefined() && !specs.isNull() && !specs.isObject())
        refuse(QStringLiteral("technical_specs must be a map"));
    const QString type = importText(d, "elevator_type").isEmpty() ? QStringLiteral("passenger") : importText(d, "elevator_type");
    static const QRegularExpression typeName(QStringLiteral("^[A-Za-z]{1,40}$"));
    if (!typeName.match(type).hasMatch())
        refuse(QStringLiteral("elevator_type must be an elevator type name"));
    const bool hasWarranty = optionalFlag(d, "has_warranty", false);
    const bool includeVat = specs.isObject() && specs.toObject().value("include_vat").toBool();

    // $9 fills both custom_label and name, and $15 both address and building_address, so the
    // parameter numbers fall behind the columns; mind this when adding one. The warranty date is
    // read only if has_warranty is set. The second statement puts the elevator into the building's
    // list unless it is there already.
    callerRun(call,
              {{"INSERT INTO public.elevators (id, building_id, block_id, building_name, block_name, serial_number, "
                "manufacturer, model, custom_label, name, elevator_type, capacity_kg, capacity_persons, floors_served, "
                "location, address, building_address, district, province, is_active, has_warranty, warranty_end_date, "
                "monthly_maintenance_fee, include_in_maintenance, include_vat, technical_specifications) "
                "VALUES ($1, $2::uuid, $3::uuid, $4, $5, $6, $7, $8, $9, $9, $10, $11::integer, $12::integer, "
                "$13::integer, $14, $15, $15, $16, $17, $18::boolean, $19::boolean, firm.instant($20), $21::numeric, "
                "$22::boolean, $23::boolean, $24::jsonb)",
                {textParam(id), textParam(buildingId), textParam(blockId),
                 textParam(building.value("name").toString()), textParam(blockName.isEmpty() ? QString() : blockName),
                 textParam(serial), textParam(plainText(d, "manufacturer")),
                 textParam(plainText(d, "model")), textParam(plainText(d, "custom_label")),
                 textParam(type), QByteArray::number(importWhole(d, "capacity_kg", 0, 0, 1000000)),
                 QByteArray::number(importWhole(d, "capacity_persons", 0, 0, 100000)),
                 QByteArray::number(importWhole(d, floorsKey, 0, 0, 100000)),
                 textParam(plainText(d, "location")), textParam(building.value("address").toString()),
                 textParam(building.value("district").toString()), textParam(building.value("province").toString()),
                 importFlag(d, "is_active", true), hasWarranty ? "true" : "false",
                 hasWarranty ? importTime(d, "warranty_end_date", false) : PgParam(),
                 numberParam(importAmount(d, "monthly_maintenance_fee")),
                 importFlag(d, "include_in_maintenance", true), includeVat ? "true" : "false",
                 specs.isObject() ? jsonParam(specs) : PgParam()}},
               {"UPDATE public.buildings SET elevator_ids = array_append(elevator_ids, $2), updated_at = now() "
                "WHERE id = $1::uuid AND NOT ($2 = ANY (elevator_ids))",
                {textParam(buildingId), textParam(id)}}});
    return success({{"elevatorId", id}});
}

// contract-operations --------------------------------------------------------

// An imported contract with its elevators. The contract id is the program's:
// the same contract sent again (a retry after a later step failed) is not
// saved a second time.
QJsonObject saveImportContract(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    // The ids are lowered because they are compared below with the lower-case text that the
    // database gives.
    const QString id = requiredUuid(d, "id").toLower();
    const QString customerId = requiredUuid(d, "customerId").toLower();
    const QString buildingId = requiredUuid(d, "buildingId").toLower();
    const QJsonObject customer = customerProfile(call, customerId);
    const QJsonObject building = buildingRow(call, buildingId);
    if (building.value("manager_id").toString() != customerId)
        refuse(QStringLiteral("The building does not belong to this customer"));
    QJsonArray elevatorIds;
    for (const QJsonValue& value : requiredList(d, "elevatorIds")) {
        if (!value.isString() || value.toString().trimmed().isEmpty())
            refuse(QStringLiteral("elevatorIds must hold elevator ids"));
        // Duplicates are dropped because the count below is of rows: for e1, e1, e2 the database
        // finds 2, and a list of 3 would be refused.
        if (!elevatorIds.contains(value))
            elevatorIds.append(value);
    }
    if (elevatorIds.isEmpty())
        refuse(QStringLiteral("elevatorIds must not be empty"));
    const qint64 owned =
        callerExec(call,
                   "SELECT count(*) FROM public.elevators WHERE building_id = $1::uuid "
                   "AND id IN (SELECT jsonb_array_elements_text($2::jsonb))",
                   {textParam(buildingId), jsonParam(elevatorIds)})
            .scalar()
            .toLongLong();
    if (owned != elevatorIds.size())
        refuse(QStringLiteral("Every elevator must belong to the contract's building"));

    const QJsonValue existing =
        valueAsCaller(call, "SELECT to_jsonb(c) FROM public.contracts c WHERE c.id = $1::uuid", {textParam(id)});
    // The checks above run on a repeat as well, those below don't. Only the building is compared:
    // a repeat with other dates or another fee is answered as saved and changes nothing.
    if (existing.isObject()) {
        if (existing.toObject().value("building_id").toString() != buildingId)
            refuse(QStringLiteral("A contract with this id already exists"));
        return success({{"contractId", id}, {"alreadySaved", true}});
    }

    const QString documentNumber = plainText(d, "documentNumber");
    if (documentNumber.isEmpty())
        refuse(QStringLiteral("documentNumber is required"));
    const QString filePath = importText(d, "filePath").trimmed();
    if (!filePath.isEmpty() && !isPlainStorageKey(filePath))
        refuse(QStringLiteral("filePath must be a key of the contracts bucket"));
    const QString status = importText(d, "status").isEmpty() ? QStringLiteral("active") : importText(d, "status");
    if (status != QLatin1String("active"))
        refuse(QStringLiteral("An imported contract is saved as active"));
    const QJsonValue details = d.value("contractDetails");
    if (!details.isUndefined() && !details.isNull() && !details.isObject())
        refuse(QStringLiteral("contractDetails must be a map"));
    // Both dates are required, and the same two parameters go to the contract and to its
    // elevators, so the periods agree.
    const PgParam start = importTime(d, "contractStartDate", true);
    const PgParam end = importTime(d, "contractEndDate", true);

    // The contract goes in first, since the links name its id. The subselect for created_by gives
    // null when no profile has that id, ON CONFLICT lets an existing link stand, and the last
    // statement copies the period to the elevators.
    callerRun(call,
              {{"INSERT INTO public.contracts (id, document_number, title, status, customer_id, building_id, "
                "created_by, customer_name, building_name, contract_start_date, contract_end_date, "
                "monthly_maintenance_fee, has_warranty, warranty_end_date, file_path, contract_details, contract_source) "
                "VALUES ($1::uuid, $2, $3, $4, $5::uuid, $6::uuid, (SELECT id FROM public.profiles WHERE id = $7::uuid), "
                "$8, $9, firm.instant($10), firm.instant($11), $12::numeric, false, NULL, nullif($13, ''), $14::jsonb, "
                "'import')",
                {textParam(id), textParam(documentNumber), textParam(plainText(d, "title")), textParam(status),
                 textParam(customerId), textParam(buildingId), actorParam(call),
                 textParam(customer.value("name").toString()), textParam(building.value("name").toString()), start, end,
                 numberParam(importAmount(d, "monthlyMaintenanceFee")), textParam(filePath),
                 details.isObject() ? jsonParam(details) : PgParam()}},
               {"INSERT INTO public.contract_elevator_links (contract_id, elevator_id) "
                "SELECT $1::uuid, jsonb_array_elements_text($2::jsonb) ON CONFLICT DO NOTHING",
                {textParam(id), jsonParam(elevatorIds)}},
               {"UPDATE public.elevators SET contract_start_date = firm.instant($2), contract_end_date = firm.instant($3), "
                "updated_at = now() WHERE id IN (SELECT jsonb_array_elements_text($1::jsonb))",
                {jsonParam(elevatorIds), start, end}}});
    return success({{"contractId", id}});
}

QJsonObject updateContractFilePath(FunctionCall& call)
{
    const QString contractId = requiredUuid(call.data, "contractId");
    const QString filePath = requiredText(call.data, "filePath").trimmed();
    if (!isPlainStorageKey(filePath))
        refuse(QStringLiteral("filePath must be a key of the contracts bucket"));
    contractRow(call, contractId);
    callerExec(call, "UPDATE public.contracts SET file_path = $2, updated_at = now() WHERE id = $1::uuid",
               {textParam(contractId), textParam(filePath)});
    return success({{"contractId", contractId}, {"filePath", filePath}});
}

// The photos the import uploaded become the contract's photo set: rows of
// this contract that the list no longer names are dropped, and the
// contract's details record the count. The signed address is the program's
// copy; the contract keeps its file path.
QJsonObject updateContractWithPhotos(FunctionCall& call)
{
    const QString contractId = requiredUuid(call.data, "contractId");
    contractRow(call, contractId);
    QJsonArray ids;
    for (const QJsonValue& photo : requiredList(call.data, "photos")) {
        const QString photoId = photo.toObject().value("id").toString();
        if (!photo.isObject() || !isUuid(photoId))
            refuse(QStringLiteral("photos must hold photos with their ids"));
        ids.append(photoId.toLower());
    }
    // Unlike the elevators of a contract, these ids aren't made unique: one photo named twice
    // gives 1 row against 2 ids and is refused.
    const qint64 known = callerExec(call,
                                    "SELECT count(*) FROM public.contract_photos WHERE contract_id = $1::uuid "
                                    "AND id IN (SELECT jsonb_array_elements_text($2::jsonb)::uuid)",
                                    {textParam(contractId), jsonParam(ids)})
                             .scalar()
                             .toLongLong();
    if (known != ids.size())
        refuse(QStringLiteral("Every photo must be one uploaded for this contract"));
    // The || merge writes these four keys over the stored details and leaves the others. The
    // coalesce there is needed because null merged with a map is null.
    const QJsonObject summary{{"isImported", true},
                              {"photoCount", int(ids.size())},
                              {"photoIds", ids},
                              {"pdfGenerated", optionalFlag(call.data, "pdfGenerated", false)}};
    // Rows not in the list go first, then the summary is recorded. With an empty list NOT IN is
    // true for each row, so the contract would lose all its photo rows.
    callerRun(call,
              {{"DELETE FROM public.contract_photos WHERE contract_id = $1::uuid "
                "AND id NOT IN (SELECT jsonb_array_elements_text($2::jsonb)::uuid)",
                {textParam(contractId), jsonParam(ids)}},
               {"UPDATE public.contracts SET contract_details = coalesce(contract_details, '{}'::jsonb) || $2::jsonb, "
                "updated_at = now() WHERE id = $1::uuid",
                {textParam(contractId), jsonParam(summary)}}});
    return success({{"contractId", contractId}, {"photoCount", int(ids.size())}});
}

// media-operations -----------------------------------------------------------

const QString kContractsBucket = QStringLiteral("contracts");
constexpr qint64 kContractPhotoLimit = 15LL * 1024 * 1024;

// One page of a paper contract, stored in the private bucket; the same page
// sent again replaces the earlier one.
QJsonObject uploadContractPhoto(FunctionCall& call)
{
    const QJsonObject& d = call.data;
    const QString contractId = requiredUuid(d, "contractId").toLower();
    const QString fileName = requiredText(d, "fileName");
    // A name can hold no slash and can't begin with a dot, so it adds no folder to the key built
    // below.
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,199}$"));
    if (!safeName.match(fileName).hasMatch())
        refuse(QStringLiteral("fileName must be a plain file name"));
    const QString contentType = requiredText(d, "contentType");
    static const QRegularExpression imageType(QStringLiteral("^image/[a-z0-9.+-]{1,40}$"));
    if (!imageType.match(contentType).hasMatch())
        refuse(QStringLiteral("contentType must be an image type"));
    // The fallback of -1 lies outside 1 to 10, so it can only stand for an absent or null field.
    const qint64 order = importWhole(d, "photoOrder", -1, 1, 10);
    if (order < 1)
        refuse(QStringLiteral("photoOrder is required"));
    const auto decoded = QByteArray::fromBase64Encoding(requiredText(d, "fileBase64").toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        refuse(QStringLiteral("fileBase64 is not a Base64 text of a file"));
    if (decoded.decoded.size() > kContractPhotoLimit)
        refuse(QStringLiteral("Fotoğraf boyutu çok büyük (maksimum 15MB)"));
    // Comes before the upload, so that no file is stored for a contract that doesn't exist or that
    // the caller can't see.
    contractRow(call, contractId);
    if (!call.storage)
        throw FunctionError(QStringLiteral("Storage is not available"), 503);

    const QString key = QStringLiteral("import_photos/") + contractId + QLatin1Char('/') + fileName;
    storage::UploadOptions options;
    options.contentType = contentType;
    options.upsert = true;
    call.storage->upload(call.db, call.identity, kContractsBucket, key, decoded.decoded, options);
    const QString url = storageBase(call) + QStringLiteral("/object/") + storage::ObjectStore::encodedPath(kContractsBucket, key);
    // Has to be read before the insert, which overwrites storage_key on conflict; afterwards the
    // earlier file's key would be lost, and the file couldn't be removed.
    const QJsonValue previous = valueAsCaller(
        call, "SELECT to_jsonb(storage_key) FROM public.contract_photos WHERE contract_id = $1::uuid AND photo_order = $2::integer",
        {textParam(contractId), QByteArray::number(order)});
    // There is one row for each contract and page number. On conflict the row keeps its id and
    // takes the new file, so RETURNING gives the same photoId for a page sent again.
    const PgResult row = callerExec(
        call,
        "INSERT INTO public.contract_photos AS p (contract_id, photo_url, storage_key, photo_order, media_type, file_size, "
        "uploaded_by, description, is_import_photo) VALUES ($1::uuid, $2, $3, $4::integer, 'image', $5::bigint, "
        "(SELECT id FROM public.profiles WHERE id = $6::uuid), $7, true) "
        "ON CONFLICT (contract_id, photo_order) DO UPDATE SET photo_url = EXCLUDED.photo_url, "
        "storage_key = EXCLUDED.storage_key, file_size = EXCLUDED.file_size, uploaded_by = EXCLUDED.uploaded_by, "
        "uploaded_at = now(), description = EXCLUDED.description RETURNING p.id::text",
        {textParam(contractId), textParam(url), textParam(key), QByteArray::number(order),
         QByteArray::number(decoded.decoded.size()), actorParam(call), textParam(optionalText(d, "description"))});
    // the page's earlier file, when a retry stored it under another name
    if (previous.isString() && previous.toString() != key) {
        // By now the row points to the new file, so a failed removal must not fail the upload.
        try {
            call.storage->remove(call.db, call.identity, kContractsBucket, previous.toString());
        } catch (const ApiError&) {
            // already gone
        }
    }
    return success({{"photoId", row.text(0, 0)}, {"photoUrl", url}, {"fileSize", double(decoded.decoded.size())}});
}

} // namespace contract_import

// Both actions are for kManagers. The text given here is the name that a request uses, so changing
// it breaks the programs that send it.
void addImportCustomerActions(EdgeFunction& customerOperations)
{
    using namespace contract_import;
    customerOperations.action(QStringLiteral("getUserByEmail"), makeAction(&getUserByEmail, kManagers));
    customerOperations.action(QStringLiteral("updateProfileByEmail"), makeAction(&updateProfileByEmail, kManagers));
}

// The three actions that write are for kManagers. The listing is for kStaff, and
// getBuildingsByTechnician itself narrows what a technician may ask.
void addImportBuildingActions(EdgeFunction& buildingOperations)
{
    using namespace contract_import;
    buildingOperations.action(QStringLiteral("createBuilding"), makeAction(&createBuilding, kManagers));
    buildingOperations.action(QStringLiteral("createOrGetBlock"), makeAction(&createOrGetBlock, kManagers));
    buildingOperations.action(QStringLiteral("assignTechnicianToBuilding"),
                              makeAction(&assignTechnicianToBuilding, kManagers));
    buildingOperations.action(QStringLiteral("getBuildingsByTechnician"), makeAction(&getBuildingsByTechnician, kStaff));
}

void addImportElevatorActions(EdgeFunction& elevatorOperations)
{
    using namespace contract_import;
    elevatorOperations.action(QStringLiteral("getElevatorsByBuildingAndBlock"),
                              makeAction(&getElevatorsByBuildingAndBlock, kStaff));
    elevatorOperations.action(QStringLiteral("createElevator"), makeAction(&createElevator, kManagers));
}

// All three are for kManagers. saveImportContract comes first in an import, as the other two
// refuse a contract they can't find.
void addImportContractActions(EdgeFunction& contractOperations)
{
    using namespace contract_import;
    contractOperations.action(QStringLiteral("saveImportContract"), makeAction(&saveImportContract, kManagers));
    contractOperations.action(QStringLiteral("updateContractFilePath"), makeAction(&updateContractFilePath, kManagers));
    contractOperations.action(QStringLiteral("updateContractWithPhotos"),
                              makeAction(&updateContractWithPhotos, kManagers));
}

// The rows that this upload makes are what updateContractWithPhotos later checks its list against.
void addImportMediaActions(EdgeFunction& mediaOperations)
{
    using namespace contract_import;
    mediaOperations.action(QStringLiteral("uploadContractPhoto"), makeAction(&uploadContractPhoto, kManagers));
}

} // namespace backend::functions
