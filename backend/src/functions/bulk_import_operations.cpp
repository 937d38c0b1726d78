#include "functions/all_functions.h"
#include "functions/function_support.h"

#include "auth/user_admin.h"
#include "db/pg.h"

#include <QDate>
#include <QHash>
#include <QJsonDocument>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <functional>

// The Excel imports: each workbook row (one elevator) or building entry
// (with its elevators) becomes a customer account when its telephone number
// has none, and a building with its blocks, elevators, contract and
// periodic-maintenance configurations. Managers only, and as the caller: the
// row rules of those tables decide. Each entry is created whole or not at
// all; a refused entry is one error line and the others go on.
namespace backend::functions {

namespace {

// One request never carries more than a workbook a manager can check by eye.
constexpr int kImportMaxEntries = 2000;
constexpr int kImportMaxElevators = 200;

const QRegularExpression& importSpaces()
{
    static const QRegularExpression re(QStringLiteral("\\s+"));
    return re;
}

QString importUpper(const QString& text) { return QLocale(QLocale::Turkish, QLocale::Turkey).toUpper(text); }

struct ImportTechnicians {
    QHash<QString, QString> ids; // name key -> id
    QSet<QString> ambiguous;
};

// The names a workbook may use for a technician, as the program's preview
// knows them: the full name in capitals, the first name, the two given names.
ImportTechnicians importTechnicians(FunctionCall& call)
{
    ImportTechnicians t;
    const PgResult rows = callerExec(
        call, "SELECT id::text, coalesce(name, '') FROM public.profiles WHERE role = 'technician' AND is_active");
    for (int i = 0; i < rows.rows(); ++i) {
        const QStringList words = importUpper(rows.text(i, 1)).split(importSpaces(), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QSet<QString> keys{words.join(QLatin1Char(' ')), words.first()};
        if (words.size() >= 3)
            keys.insert(words[0] + QLatin1Char(' ') + words[1]);
        for (const QString& key : keys) {
            if (t.ids.contains(key) && t.ids.value(key) != rows.text(i, 0))
                t.ambiguous.insert(key);
            t.ids.insert(key, rows.text(i, 0));
        }
    }
    return t;
}

class ImportRowError : public std::runtime_error {
public:
    explicit ImportRowError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

QString importText(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return {};
}

std::optional<QString> importOptional(const QJsonObject& o, const char* key)
{
    const QString t = importText(o, key).trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

bool importFlag(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toBool(false); }

// "MM/DD/YYYY" as the workbook reader writes dates; none for anything else.
std::optional<QString> importDate(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    bool a = false, b = false, c = false;
    const QDate d(parts[2].toInt(&c), parts[0].toInt(&a), parts[1].toInt(&b));
    if (!a || !b || !c || !d.isValid() || d.year() < 1900 || d.year() > 2200)
        return std::nullopt;
    return d.toString(Qt::ISODate);
}

std::optional<double> importMoney(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    bool ok = v.isDouble();
    const double d = v.isDouble() ? v.toDouble() : QLocale::c().toDouble(v.toString().trimmed(), &ok);
    if (!ok || !std::isfinite(d) || d < 0 || d > 1e9)
        return std::nullopt;
    return d;
}

std::optional<qint64> importWhole(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok && n >= 0 && n < 1000000 ? std::optional<qint64>(n) : std::nullopt;
}

QString importKind(const std::optional<QString>& type)
{
    if (!type)
        return QStringLiteral("apartment");
    static const QHash<QString, QString> kinds{
        {QStringLiteral("Apartman"), QStringLiteral("apartment")},
        {QStringLiteral("İş Merkezi"), QStringLiteral("office")},
        {QStringLiteral("Ofis"), QStringLiteral("office")},
        {QStringLiteral("AVM"), QStringLiteral("mall")},
        {QStringLiteral("Alışveriş Merkezi"), QStringLiteral("mall")},
        {QStringLiteral("Hastane"), QStringLiteral("hospital")},
        {QStringLiteral("Otel"), QStringLiteral("hotel")}};
    return kinds.value(*type, QStringLiteral("other"));
}

struct ImportCounts {
    int profiles = 0, buildings = 0, elevators = 0, contracts = 0, blocks = 0, configs = 0;
    QJsonObject json() const
    {
        return {{"profilesCreated", profiles}, {"buildingsCreated", buildings}, {"elevatorsCreated", elevators},
                {"contractsCreated", contracts}, {"blocksCreated", blocks}, {"maintenanceConfigsCreated", configs}};
    }
};

// The customer of the entry: the building manager whose number it is, else a
// new account (the customer sets a password later through the reset by SMS).
// The account itself (auth.users) and the look-up of a sign-in address taken
// by it are the service's: no caller writes sign-in data.
std::pair<QString, bool> importCustomer(FunctionCall& call, const QJsonObject& entry, QStringList* warnings)
{
    const QString phone = importText(entry, "phone").trimmed();
    const QString digits = QString(phone).remove(importSpaces());
    const QString name = importText(entry, "managerName").trimmed();
    const QString building = importText(entry, "buildingName").trimmed();
    if (!digits.isEmpty()) {
        // the rule of the program's preview ("Kayıtlı"): the earliest building
        // manager whose stored number is the row's number without blanks
        const PgResult found = callerExec(
            call,
            "SELECT id::text FROM public.profiles WHERE role = 'buildingManager' AND phone = $1 "
            "ORDER BY created_at, id LIMIT 1",
            {digits.toUtf8()});
        if (found.rows() == 1)
            return {found.text(0, 0), false};
    }
    if (name.isEmpty())
        throw ImportRowError(QStringLiteral("Müşteri adı (YÖNETİCİ) boş"));
    UserAdmin::NewUser user;
    std::optional<QString> email = importOptional(entry, "email");
    if (email) {
        const QString given = *email;
        try {
            *email = UserAdmin::normalisedEmail(given);
        } catch (const std::exception&) {
            *email = QStringLiteral("-");
        }
        static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        const bool taken =
            callerExec(call, "SELECT 1 FROM public.profiles WHERE lower(email) = $1", {email->toUtf8()}).rows() > 0 ||
            call.db.exec("SELECT 1 FROM auth.users WHERE email = $1", {email->toUtf8()}).rows() > 0;
        if (!shape.match(*email).hasMatch() || taken) {
            warnings->append(QStringLiteral("%1: e-posta kullanılamadı (%2), otomatik oluşturuldu").arg(building, given));
            email.reset();
        }
    }
    const QString token = QUuid::createUuid().toString(QUuid::Id128).left(12);
    user.email = email.value_or(QStringLiteral("musteri-%1@import.qorin.local").arg(token));
    QByteArray secret(18, Qt::Uninitialized);
    QRandomGenerator::system()->generate(secret.begin(), secret.end());
    user.password = QString::fromLatin1(secret.toBase64());
    user.role = QStringLiteral("buildingManager");
    user.name = name;
    user.phone = digits; // stored without blanks, so the next import and its preview find it
    // a customer as the program's own forms make one: his code and title
    user.profile.insert("customer_code", callerExec(call, "SELECT public.generate_customer_code()").text(0, 0));
    user.profile.insert("title", QStringLiteral("Site Yöneticisi"));
    user.profile.insert("building_name", building);
    user.profile.insert("sms_notification", importFlag(entry, "smsNotification"));
    user.profile.insert("email_notification", importFlag(entry, "emailNotification"));
    if (const std::optional<QString> company = importOptional(entry, "companyName"))
        user.profile.insert("company_name", *company);
    if (const std::optional<QString> tax = importOptional(entry, "taxNumber"))
        user.profile.insert("tax_number", *tax);
    const QString tc = importText(entry, "customerTc").trimmed();
    if (!tc.isEmpty() && tc != u"9123")
        user.profile.insert("identity_number", tc);
    try {
        return {call.users.createUser(call.db, user), true};
    } catch (const ApiError& e) {
        throw ImportRowError(QStringLiteral("Müşteri hesabı oluşturulamadı: ") + e.message());
    } catch (const DbError& e) {
        // a value the tables refuse (a name past its length): this row's, not the batch's
        throw ImportRowError(QStringLiteral("Müşteri hesabı oluşturulamadı: ") + e.error().message);
    }
}

// A measure of the workbook as the elevator readers take it: a number (9123,
// the mark of an unrecorded value, included), or none when the cell holds no number.
QJsonValue importMeasure(const QString& text)
{
    bool ok = false;
    const double d = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(d) && d >= 0 ? QJsonValue(d) : QJsonValue();
}

// The workbook's elevator kinds ("İNSAN", "YÜK") as the stored type names.
QString importElevatorType(const QString& type)
{
    static const QHash<QString, QString> kinds{
        {QStringLiteral("İNSAN"), QStringLiteral("passenger")},   {QStringLiteral("YÜK"), QStringLiteral("freight")},
        {QStringLiteral("SERVİS"), QStringLiteral("service")},    {QStringLiteral("HASTANE"), QStringLiteral("hospital")},
        {QStringLiteral("KONUT"), QStringLiteral("residential")}, {QStringLiteral("PANORAMİK"), QStringLiteral("panoramic")},
        {QStringLiteral("YEMEK"), QStringLiteral("dumbwaiter")},  {QStringLiteral("HİDROLİK"), QStringLiteral("hydraulic")}};
    const QString key = importUpper(type.trimmed());
    if (key.isEmpty())
        return QStringLiteral("passenger");
    return kinds.value(key, QStringLiteral("other"));
}

QJsonObject importElevatorOf(const QString& block, const QString& serial, const QString& type, const QString& brand,
                             const QString& model, const QString& capacity, const QString& speed, const QString& rope,
                             const QJsonValue& gear, const QJsonValue& motor, std::optional<qint64> floors, double fee)
{
    const auto known = [](const QString& v) { return v.trimmed().isEmpty() || v == u"9123" ? QJsonValue() : QJsonValue(v); };
    const auto flag = [](const QJsonValue& v) { return v.isBool() ? v : QJsonValue(); };
    QJsonObject specs{{"speed", importMeasure(speed)}, {"ropeSize", known(rope)}, {"capacity", importMeasure(capacity)},
                      {"hasGear", flag(gear)}, {"hasMotor", flag(motor)}, {"source", "excel_import"}};
    const std::optional<qint64> kg = importWhole(capacity);
    return {{"block", block.trimmed().isEmpty() ? QStringLiteral("BLOK 1") : block.trimmed()},
            {"serial", known(serial)},
            {"type", importElevatorType(type)},
            {"brand", known(brand)},
            {"model", model.trimmed().isEmpty() ? QJsonValue() : QJsonValue(model.trimmed())},
            {"capacity_kg", kg ? QJsonValue(double(*kg)) : QJsonValue()},
            {"floors_served", floors ? QJsonValue(double(*floors)) : QJsonValue()},
            {"fee", fee},
            {"specs", specs}};
}

// One entry, whole or not at all.
void importEntry(FunctionCall& call, const QJsonObject& entry, const QJsonArray& elevators,
                 const ImportTechnicians& technicians, ImportCounts* counts, QStringList* warnings)
{
    const QString name = importText(entry, "buildingName").trimmed();
    if (name.isEmpty())
        throw ImportRowError(QStringLiteral("Apartman adı boş"));
    const QString technicianName = importText(entry, "technicianName");
    if (technicians.ambiguous.contains(technicianName))
        throw ImportRowError(QStringLiteral("Teknisyen adı birden fazla teknisyene uyuyor: ") + technicianName);
    const QString technician = technicians.ids.value(technicianName);
    if (technician.isEmpty())
        throw ImportRowError(QStringLiteral("Bilinmeyen teknisyen: ") + technicianName);
    const std::optional<QString> start = importDate(importText(entry, "contractStartDate"));
    const std::optional<QString> end = importDate(importText(entry, "contractEndDate"));
    if (!start || !end)
        throw ImportRowError(QStringLiteral("Sözleşme tarihleri MM/DD/YYYY biçiminde olmalı"));
    if (*end < *start)
        throw ImportRowError(QStringLiteral("Sözleşme bitişi başlangıcından önce"));
    const std::optional<double> total = importMoney(entry, "totalPrice");
    if (!total)
        throw ImportRowError(QStringLiteral("Geçersiz toplam fiyat"));
    if (elevators.isEmpty() || elevators.size() > kImportMaxElevators)
        throw ImportRowError(QStringLiteral("Asansör sayısı 1 ile %1 arasında olmalı").arg(kImportMaxElevators));
    const bool hasWarranty = importFlag(entry, "hasWarranty");
    std::optional<QString> warrantyEnd;
    if (hasWarranty) {
        const QString text = importText(entry, "warrantyEndDate");
        warrantyEnd = importDate(text);
        if (!warrantyEnd)
            warnings->append(text.trimmed().isEmpty()
                                 ? QStringLiteral("%1: garanti bitiş tarihi yok").arg(name)
                                 : QStringLiteral("%1: garanti tarihi okunamadı (%2)").arg(name, text));
    }

    const auto [customer, created] = importCustomer(call, entry, warnings);
    QJsonObject p{{"customer_id", customer},
                  {"customer_created", created},
                  {"technician_id", technician},
                  {"name", name},
                  {"address", importText(entry, "address")},
                  {"province", importText(entry, "province").trimmed()},
                  {"district", importText(entry, "district").trimmed()},
                  {"type", importKind(importOptional(entry, "buildingType"))},
                  {"maintenance_number", importText(entry, "maintenanceNumber")},
                  {"tax_number", importOptional(entry, "taxNumber") ? QJsonValue(*importOptional(entry, "taxNumber"))
                                                                    : QJsonValue()},
                  {"customer_name", importText(entry, "managerName").trimmed()},
                  {"customer_phone", importText(entry, "phone").trimmed()},
                  {"contract_fee", *total},
                  {"contract_start", *start},
                  {"contract_end", *end},
                  {"has_warranty", hasWarranty},
                  {"warranty_end", warrantyEnd ? QJsonValue(*warrantyEnd) : QJsonValue()},
                  {"elevators", elevators}};
    try {
        const PgResult r = callerExec(call, "SELECT logic.import_building($1::jsonb)::text",
                                      {QJsonDocument(p).toJson(QJsonDocument::Compact)});
        const QJsonObject made = QJsonDocument::fromJson(r.value(0, 0)).object();
        counts->profiles += created ? 1 : 0;
        counts->buildings += 1;
        counts->blocks += made.value("blocks").toInt();
        counts->elevators += made.value("elevators").toInt();
        counts->contracts += made.value("contracts").toInt();
        counts->configs += made.value("configs").toInt();
    } catch (const DbError& e) {
        // a customer made for this entry alone goes with it (his account is the service's, as its creation)
        if (created)
            call.db.exec("DELETE FROM auth.users WHERE id = $1::uuid", {customer.toUtf8()});
        if (e.error().sqlState == "PT409")
            throw ImportRowError(e.error().message);
        throw ImportRowError(QStringLiteral("Kayıt oluşturulamadı: ") + e.error().message);
    }
}

QJsonArray importEntries(FunctionCall& call)
{
    const QJsonValue list = call.data.value("excelData");
    if (!list.isArray())
        refuse(QStringLiteral("excelData bir liste olmalı"));
    const QJsonArray entries = list.toArray();
    if (entries.isEmpty())
        refuse(QStringLiteral("İmport edilecek veri bulunamadı"));
    if (entries.size() > kImportMaxEntries)
        refuse(QStringLiteral("Bir istekte en fazla %1 kayıt gönderilebilir").arg(kImportMaxEntries));
    for (const QJsonValue& e : entries)
        if (!e.isObject())
            refuse(QStringLiteral("excelData yalnızca kayıt nesneleri içermeli"));
    return entries;
}

// success: the request was carried out (refused entries are error lines)
QJsonObject importReply(bool success, int total, int processed, const ImportCounts& counts, const QStringList& errors,
                        const QStringList& warnings)
{
    return {{"success", success},
            {"totalRecords", total},
            {"processedRecords", processed},
            {"summary", counts.json()},
            {"errors", QJsonArray::fromStringList(errors)},
            {"warnings", QJsonArray::fromStringList(warnings)},
            {"transactionId", QUuid::createUuid().toString(QUuid::WithoutBraces)}};
}

// One request's entries, each stored whole or not at all: a refused entry
// becomes one error line and the others go on.
struct ImportBatch {
    ImportCounts counts;
    QStringList errors, warnings;
    int processed = 0;
    int total = 0;

    ImportBatch(FunctionCall& call, const std::function<QJsonArray(const QJsonObject&)>& elevatorsOf)
    {
        const QJsonArray entries = importEntries(call);
        const ImportTechnicians technicians = importTechnicians(call);
        total = int(entries.size());
        for (const QJsonValue& value : entries) {
            const QJsonObject entry = value.toObject();
            try {
                importEntry(call, entry, elevatorsOf(entry), technicians, &counts, &warnings);
                ++processed;
            } catch (const ImportRowError& e) {
                errors.append(QStringLiteral("%1: %2").arg(importText(entry, "buildingName"), e.text));
            }
        }
    }
};

QJsonObject importExcelData(FunctionCall& call)
{
    // one elevator per row
    const ImportBatch batch(call, [](const QJsonObject& row) {
        const double fee = importMoney(row, "unitPrice").value_or(0);
        const QString stops = importText(row, "numberOfStops");
        return QJsonArray{importElevatorOf(
            importText(row, "blockName"), importText(row, "elevatorSerial"), importText(row, "elevatorType"),
            importText(row, "elevatorBrand"), importText(row, "elevatorModel"), importText(row, "elevatorCapacity"),
            importText(row, "elevatorSpeed"), importText(row, "ropeSize"), row.value("hasGear"), row.value("hasMotor"),
            importWhole(stops), fee)};
    });
    // a batch of rows: its refused rows are lines the program adds to the other batches' lines
    return importReply(true, batch.total, batch.processed, batch.counts, batch.errors, batch.warnings);
}

QJsonObject importMultiExcelData(FunctionCall& call)
{
    // a building with its list of elevators
    const ImportBatch batch(call, [](const QJsonObject& building) {
        const QJsonValue list = building.value("elevators");
        if (!list.isArray())
            throw ImportRowError(QStringLiteral("elevators bir liste olmalı"));
        QJsonArray elevators;
        for (const QJsonValue& v : list.toArray()) {
            const QJsonObject e = v.toObject();
            const QJsonValue floors = e.value("floorsServed");
            elevators.append(importElevatorOf(
                importText(e, "blockName"), importText(e, "serialNumber"), importText(e, "type"),
                importText(e, "brand"), importText(e, "model"), importText(e, "capacity"), importText(e, "speed"),
                importText(e, "ropeSize"), e.value("hasGear"), e.value("hasMotor"),
                floors.isDouble() && floors.toDouble() >= 0 ? std::optional<qint64>(qint64(floors.toDouble()))
                                                            : std::nullopt,
                importMoney(e, "monthlyFee").value_or(0)));
        }
        return elevators;
    });
    // the whole workbook in one request: any refused building makes the import a failure
    return importReply(batch.errors.isEmpty(), batch.total, batch.processed, batch.counts, batch.errors,
                       batch.warnings);
}

} // namespace

void registerBulkImportOperations(FunctionRegistry& registry)
{
    EdgeFunction function(QStringLiteral("bulk-import-operations"));
    addActions(function, {{"importExcelData", importExcelData}, {"importMultiExcelData", importMultiExcelData}},
               kManagers);
    registry.add(std::move(function));
}

} // namespace backend::functions
