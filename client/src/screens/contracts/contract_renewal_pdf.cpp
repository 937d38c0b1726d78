/*
 * Turns a contract and its renewal details into a PDF kept on the device.
 * generateRenewedContractPdf asks the server for the building and then the technician, formInput
 * merges the replies with the contract and the details into one form input, and the form is
 * rendered, read back and stored. Either lookup may fail without stopping the run, since formInput
 * has fallbacks for both; a failure from then on is logged and rethrown. formInput itself sends no
 * requests, so it works on its arguments alone.
 */
#include "screens/contracts/contract_renewal_pdf.h"

#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/edge_function_service.h"
#include "services/storage_service.h"
#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/logger.h"

#include <QFile>
#include <QJsonArray>

namespace ContractRenewalPdf {

namespace {

// Fifteen significant digits keep whole numbers plain: 1250000 gives "1250000", where the default
// precision of six would give "1.25e+06". Null, missing values, arrays and objects give an empty
// string.
QString renewalPdfText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// Accepts strings only: a number or null under the key gives the fallback, while an empty string
// counts as a value and is returned as it is. Fields that may hold numbers go through
// safeStringValue instead.
QString renewalPdfTextOr(const QJsonObject& map, const char* key, const QString& fallback = {})
{
    const QJsonValue v = map.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

// A missing key is normal and stays silent; text that does not parse is logged. Both give nullopt,
// so formInput keeps the date it already took from the contract.
std::optional<QDateTime> renewalPdfDate(const QJsonObject& info, const char* key, const char* errorLog)
{
    if (!info.contains(QLatin1String(key)))
        return std::nullopt;
    const QString text = info.value(QLatin1String(key)).toString();
    QDateTime time = DateTimeUtils::parseIsoOrInvalid(text);
    if (!time.isValid()) {
        Logger::error(QString::fromLatin1(errorLog), text);
        return std::nullopt;
    }
    return time;
}

} // namespace

// The index counts from zero, but the section's keys count from one: index 1 reads specialTerms[1]
// first and then "term2". A blank or null entry in the list does not end the search, so the
// section can still supply the term; nullopt means neither place had text.
std::optional<QString> extractSpecialTerm(const QJsonObject& contractInfo, int index,
                                          const std::optional<QJsonObject>& section)
{
    const QJsonValue list = contractInfo.value("specialTerms");
    if (list.isArray() && list.toArray().size() > index) {
        const QJsonValue entry = list.toArray().at(index);
        if (!entry.isNull() && !entry.isUndefined() && !renewalPdfText(entry).trimmed().isEmpty())
            return renewalPdfText(entry).trimmed();
    }
    if (section && section->value("specialTerms").isObject()) {
        const QJsonValue entry = section->value("specialTerms").toObject().value(QStringLiteral("term%1").arg(index + 1));
        if (!entry.isNull() && !entry.isUndefined() && !renewalPdfText(entry).trimmed().isEmpty())
            return renewalPdfText(entry).trimmed();
    }
    return std::nullopt;
}

// Takes numbers as well as text, so a capacity stored as 8 and one stored as "8" both come out as
// "8". Null, missing keys, arrays and objects come out empty.
QString safeStringValue(const QJsonObject& map, const QString& key)
{
    const QJsonValue v = map.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isString())
        return v.toString();
    return renewalPdfText(v);
}

// A type outside the table is returned unchanged, so an already translated label passes through.
QString oldLayoutTypeLabel(const QString& type)
{
    static const QHash<QString, QString> labels{
        {"passenger", "İnsan"},     {"freight", "Yük"},         {"stretcher", "Sedye"},
        {"food", "Yemek"},          {"hydraulic", "Hidrolik"},  {"escalator", "Yürüyen Merdiven"},
        {"panoramic", "Panoramik"}, {"movingPlatform", "Yürüyen Platform"}, {"disabled", "Engelli"}};
    return labels.value(type, type);
}

// Works in layers: the contract's own dates and fee come first, the details override them where
// they hold a usable value, and fresh lookup data takes the place of the stored building and
// customer. Both lookups may be empty.
ContractFormInput formInput(const Contract& contract, const QJsonObject& details, const Lookups& lookups,
                            const QString& documentNumber)
{
    ContractFormInput in;
    in.startDate = contract.contractStartDate;
    in.endDate = contract.contractEndDate;
    double fee = contract.monthlyMaintenanceFee;
    const QJsonObject info = details.value("contractInfo").toObject();
    if (details.value("contractInfo").isObject()) {
        if (auto d = renewalPdfDate(info, "contract_start_date", "Error parsing start date from contractInfo"))
            in.startDate = *d;
        if (auto d = renewalPdfDate(info, "contract_end_date", "Error parsing end date from contractInfo"))
            in.endDate = *d;
        const QJsonValue f = info.value("monthly_fee");
        if (f.isDouble()) {
            fee = f.toDouble();
        } else if (f.isString()) {
            bool ok = false;
            const double parsed = f.toString().trimmed().toDouble(&ok);
            if (ok)
                fee = parsed;
            else
                Logger::error(QStringLiteral("Error parsing monthly fee from contractInfo"), f.toString());
        }
    }
    in.totalMonthlyFee = ContractFormPdf::numberText(fee);
    // the renewed contract carries the number the new contract gets
    in.documentNumber = documentNumber.isEmpty() ? contract.documentNumber : documentNumber;

    QJsonObject customer = details.value("customerInfo").isObject() ? details.value("customerInfo").toObject()
                                                                    : details.value("customer").toObject();
    // Only the name is known without a lookup, so address, province, district and tax number are
    // then left empty on the form.
    QJsonObject building{{"name", contract.buildingName}};
    if (lookups.building) {
        const QJsonObject b = *lookups.building;
        // The reply may spell the tax number in camel or snake case; both end up under
        // "taxNumber", the one key read further down.
        building = {{"name", renewalPdfTextOr(b, "name", contract.buildingName)},
                    {"address", renewalPdfTextOr(b, "address")},
                    {"province", renewalPdfTextOr(b, "province")},
                    {"district", renewalPdfTextOr(b, "district")},
                    {"taxNumber", b.value("taxNumber").isString() ? b.value("taxNumber") : b.value("tax_number")}};
        // A manager in the reply replaces the customer map as a whole: a phone missing there is
        // left empty, not filled from the details. Only the name has a fallback, the contract's
        // customer.
        if (b.value("manager").isObject()) {
            const QJsonObject m = b.value("manager").toObject();
            const QString name = renewalPdfTextOr(m, "name", contract.customerName);
            customer = {{"fullName", name},
                        {"name", name},
                        {"phone", renewalPdfTextOr(m, "phone")},
                        {"email", renewalPdfTextOr(m, "email")},
                        {"identityNumber", m.value("identityNumber").isString() ? m.value("identityNumber")
                                                                                : m.value("identity_number")}};
        } else {
            Logger::warning(QStringLiteral("No manager data in building response"));
            // Without a manager, the phone, email and identity number from the details stay; just
            // the two name keys are overwritten.
            customer.insert("fullName", contract.customerName);
            customer.insert("name", contract.customerName);
        }
    } else {
        Logger::warning(QStringLiteral("Could not fetch building data, using contract data as fallback"));
        customer.insert("fullName", contract.customerName);
        customer.insert("name", contract.customerName);
    }
    in.customerName = customer.value("fullName").isString() ? customer.value("fullName").toString()
                      : customer.value("name").isString()   ? customer.value("name").toString()
                                                            : contract.customerName;
    in.customerPhone = renewalPdfTextOr(customer, "phone");
    in.customerEmail = renewalPdfTextOr(customer, "email");
    in.customerIdentityNumber = renewalPdfTextOr(customer, "identityNumber");
    in.buildingName = renewalPdfTextOr(building, "name", contract.buildingName);
    in.buildingAddress = renewalPdfTextOr(building, "address");
    in.district = renewalPdfTextOr(building, "district");
    in.province = renewalPdfTextOr(building, "province");
    if (building.value("taxNumber").isString())
        in.buildingTaxNumber = building.value("taxNumber").toString();

    const QJsonObject elevators = details.value("elevatorInfo").isObject() ? details.value("elevatorInfo").toObject()
                                                                           : details.value("elevators").toObject();
    // The stored count is used only when it is text; otherwise the contract's elevator ids are
    // counted, so three ids give "3".
    in.elevatorCount = elevators.value("count").isString() ? elevators.value("count").toString()
                                                           : QString::number(contract.elevatorIds.size());
    // Only a JSON true switches this on; the text "true" or the number 1 does not.
    in.useElevatorSpecs = elevators.value("useNewSpecsSystem") == QJsonValue(true);
    if (elevators.value("elevators").isArray()) {
        // An entry that is not an object becomes an empty one, so the list keeps the length and
        // order of the array.
        QList<QJsonObject> maps;
        for (const QJsonValue& v : elevators.value("elevators").toArray())
            maps.append(v.toObject());
        in.elevatorSpecs = maps;
    }
    // Goes through the label table, so "freight" is printed as "Yük".
    in.elevatorType = elevators.contains("type") ? oldLayoutTypeLabel(renewalPdfText(elevators.value("type"))) : QString();
    in.elevatorBrand = renewalPdfTextOr(elevators, "brand");
    in.ropeSize = renewalPdfTextOr(elevators, "ropeSize");
    in.hasGear = elevators.value("hasGear").toBool(false);
    in.hasMotor = elevators.value("hasMotor").toBool(false);
    in.numberOfStops = safeStringValue(elevators, "numberOfStops");
    in.capacity = safeStringValue(elevators, "capacity");
    in.speed = safeStringValue(elevators, "speed");
    const QJsonArray blocks = elevators.value("blocks").toArray();
    for (int i = 0; i < blocks.size(); ++i) {
        const QJsonObject block = blocks.at(i).toObject();
        // A block without a name is passed over. For the others a name and an elevator id are
        // appended together, the id empty if missing, so these two lists keep equal lengths.
        if (!blocks.at(i).isObject() || !block.contains("name"))
            continue;
        in.blockNames.append(renewalPdfText(block.value("name")));
        in.elevatorIdentifiersPerBlock.append(renewalPdfText(block.value("elevatorId")));
        if (block.value("serialNumbers").isArray()) {
            QStringList serials;
            for (const QJsonValue& s : block.value("serialNumbers").toArray())
                serials.append(renewalPdfText(s));
            in.serialNumbersPerBlock.insert(i, serials);
        }
    }

    // Second source for the special terms, tried by extractSpecialTerm when the list in
    // contractInfo has no text at that position.
    const std::optional<QJsonObject> section = details.value("contract_details").isObject()
                                                   ? std::optional<QJsonObject>(details.value("contract_details").toObject())
                                                   : std::nullopt;
    in.specialTerms1 = extractSpecialTerm(info, 0, section);
    in.specialTerms2 = extractSpecialTerm(info, 1, section);
    in.specialTerms3 = extractSpecialTerm(info, 2, section);
    const QJsonObject signatures = details.value("signatures").toObject();
    if (signatures.value("customer").isString())
        in.customerSignature = signatures.value("customer").toString();
    if (signatures.value("technician").isString())
        in.technicianSignature = signatures.value("technician").toString();
    in.smsNotificationWanted = true;
    in.emailNotificationWanted = true;

    // This generic name stays when the lookup failed or its reply holds no name as text.
    in.technicianName = QStringLiteral("Teknisyen");
    if (lookups.technician) {
        in.technicianName = renewalPdfTextOr(*lookups.technician, "name", in.technicianName);
        if (lookups.technician->value("certificate_number").isString())
            in.technicianCertificateNumber = lookups.technician->value("certificate_number").toString();
        if (lookups.technician->value("identity_number").isString())
            in.technicianIdentityNumber = lookups.technician->value("identity_number").toString();
    }
    return in;
}

// The arguments are taken by value because the coroutine outlives the caller's expression at each
// co_await. The services are plain pointers, so they must live until the task ends; functions and
// storage must be set, while client may be null.
QCoro::Task<QString> generateRenewedContractPdf(Services services, Contract contract, QJsonObject details,
                                                QString documentNumber)
{
    Lookups lookups;
    // Has a try block of its own so that a failed request costs only the fresh data:
    // lookups.building stays empty and formInput uses the contract instead.
    try {
        QJsonObject data;
        data.insert(QStringLiteral("buildingId"), contract.buildingId);
        QJsonObject body;
        body.insert(QStringLiteral("action"), QStringLiteral("getBuildingDetails"));
        body.insert(QStringLiteral("data"), data);
        const QJsonObject reply = co_await services.functions->callFunction(QStringLiteral("building-operations"), body);
        if (reply.value("building").isObject())
            lookups.building = reply.value("building").toObject();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error fetching fresh customer/building data"), e);
    }
    try {
        // The signed-in user is taken as the technician. With no client or no session the
        // contract's creator is looked up instead, and the role header is left out.
        std::optional<QString> userId;
        if (services.client)
            if (const auto session = services.client->auth().currentSession())
                userId = session->user.id;
        QMap<QString, QString> headers;
        if (userId) {
            headers.insert(QStringLiteral("X-User-Role"), QStringLiteral("technician"));
        } else {
            Logger::warning(QStringLiteral("No current user found, falling back to contract creator"));
        }
        QJsonObject data;
        data.insert(QStringLiteral("id"), userId.value_or(contract.createdBy));
        QJsonObject body;
        body.insert(QStringLiteral("action"), QStringLiteral("getUser"));
        body.insert(QStringLiteral("data"), data);
        const QJsonObject reply =
            co_await services.functions->callFunction(QStringLiteral("customer-operations"), body, headers);
        if (reply.value("user").isObject())
            lookups.technician = reply.value("user").toObject();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting technician info"), e);
    }
    try {
        // The file name below takes its number from this input, where formInput has already
        // replaced an empty documentNumber with the contract's own.
        const ContractFormInput input = formInput(contract, details, lookups, documentNumber);
        const QString filled = co_await ContractFormPdf::generateMaintenanceContract(input);
        QFile file(filled);
        if (!file.open(QIODevice::ReadOnly))
            throw AppException(QStringLiteral("Cannot read %1: %2").arg(filled, file.errorString()));
        // The bytes are in memory before the rendered file is deleted, and the file is closed
        // first because Windows does not remove an open file.
        const QByteArray bytes = file.readAll();
        file.close();
        QFile::remove(filled);
        // kept on the device only: the renewal stores these bytes once, under its own name
        const QString local = co_await services.storage->savePdfLocally(bytes, contract.customerName,
                                                                        input.documentNumber);
        Logger::info(QStringLiteral("Renewed contract PDF generated locally at: ") + local);
        co_return local;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error generating renewed contract PDF"), e);
        // Passes on the original exception with its type, so the caller has to handle it.
        throw;
    }
}

} // namespace ContractRenewalPdf
