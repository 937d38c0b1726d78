/*
 * Runs one contract creation as a chain of checks and backend calls, reporting its progress as a
 * stage, a percentage and a text. createContract keeps a second run out, draws the session id and
 * wraps run(), which takes the steps in order: connection, validation, PDF upload, staging,
 * commit. Staging, commit and cleanup are tied together by m_sessionId; the commit sends nothing
 * else. Expected refusals come back through fail() as results, while malformed replies are thrown
 * and become a failed result in createContract. The upload must precede staging, because the
 * staged contract carries the path of the stored PDF.
 */
#include "services/contracts/contract_creation_service_v2.h"

#include "enums/building_type.h"
#include "enums/elevator_type.h"
#include "services/contracts/contract_renewal_service.h"
#include "services/cache/record_changes.h"
#include "services/connectivity_service.h"
#include "services/edge_function_service.h"
#include "services/storage_service.h"
#include "utils/app_exception.h"
#include "utils/async_sleep.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QUuid>

#include <stdexcept>

namespace {

const QString kCreationFunction = QStringLiteral("contract-operations");
constexpr int kCreationUploadAttempts = 3;

// Keeps the key in the request with a JSON null when there is no text. A text that is set but
// empty stays an empty string.
QJsonValue creationTextOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// An invalid time is replaced by the firm's current time, so an elevator without a contract start
// is sent with the moment of the request as its installationDate.
QString creationIso(const QDateTime& time)
{
    return ContractRenewalServiceV2::localIsoText(time.isValid() ? time : FirmTime::now());
}

// A reply value that must be text when present.
std::optional<QString> creationReplyText(const QJsonObject& reply, const char* key)
{
    const QJsonValue value = reply.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // Any other type is thrown rather than converted. run() does not catch it, so createContract
    // reports it as unexpected and asks for the cleanup.
    if (!value.isString())
        throw std::runtime_error(QStringLiteral("Geçersiz yanıt: %1 metin değil").arg(QLatin1String(key)).toStdString());
    return value.toString();
}

} // namespace

// The three services are held by reference and must outlive this object and a creation still in
// progress.
ContractCreationServiceV2::ContractCreationServiceV2(ConnectivityService& connectivity, EdgeFunctionService& functions,
                                                     StorageService& storage, QObject* parent)
    : QObject(parent), m_connectivity(connectivity), m_functions(functions), m_storage(storage)
{
}

// The stage is set before the signal goes out, so a slot on changed runs after the new stage is in
// place.
void ContractCreationServiceV2::updateStage(ContractCreationStage stage, const QString& message, double progress,
                                            std::optional<QString> details)
{
    setStage(stage, message, progress, std::move(details));
    Logger::info(QStringLiteral("Contract Creation Stage: %1 - %2 (%3%)")
                     .arg(stageText(stage), message, QString::number(progress)));
    if (m_errorDetails)
        Logger::error(QStringLiteral("Error details: ") + *m_errorDetails);
    emit changed();
}

// Sets the failed stage with progress 0 and builds the matching result. message and details go to
// the stage, error to the caller's result. It does not drop the session: a caller that needs that
// must await cleanupStagedData itself.
ContractCreationResult ContractCreationServiceV2::fail(const QString& message, std::optional<QString> details,
                                                       const QString& error)
{
    updateStage(ContractCreationStage::failed, message, 0, std::move(details));
    return ContractCreationResult{false, std::nullopt, std::nullopt, error};
}

// Counts a megabyte as 1024 x 1024 bytes and rounds to two decimals: 2,621,440 bytes give "2.50",
// 4,000 bytes give "0.00".
QString ContractCreationServiceV2::uploadMessage(qint64 bytes)
{
    return QStringLiteral("PDF yükleniyor... (%1 MB)").arg(QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 2));
}

// Rules run in a fixed order (customer, building, elevators, title) and stop at the first broken
// one, so a user with several mistakes sees one message per try. Nothing is changed or trimmed in
// the data itself.
std::optional<QString> ContractCreationServiceV2::validateContractData(const Building& building,
                                                                       const QJsonObject& contractData,
                                                                       const Customer& customer,
                                                                       const QList<Elevator>& elevators)
{
    if (customer.fullName.trimmed().isEmpty())
        return QStringLiteral("Müşteri adı boş olamaz");
    if (customer.email.trimmed().isEmpty() || !customer.email.contains(QLatin1Char('@')))
        return QStringLiteral("Geçerli bir e-posta adresi gereklidir");
    if (customer.phone.trimmed().isEmpty())
        return QStringLiteral("Telefon numarası boş olamaz");
    if (building.name.trimmed().isEmpty())
        return QStringLiteral("Bina adı boş olamaz");
    if (building.address.trimmed().isEmpty())
        return QStringLiteral("Adres boş olamaz");
    if (building.province.trimmed().isEmpty())
        return QStringLiteral("İl seçilmelidir");
    if (building.district.trimmed().isEmpty())
        return QStringLiteral("İlçe seçilmelidir");
    if (elevators.isEmpty())
        return QStringLiteral("En az bir asansör gereklidir");
    for (int i = 0; i < elevators.size(); ++i) {
        const Elevator& e = elevators[i];
        // Numbered from 1 for the user: index 0 gives "Asansör 1: ".
        const QString prefix = QStringLiteral("Asansör %1: ").arg(i + 1);
        if (e.serialNumber.trimmed().isEmpty())
            return prefix + QStringLiteral("Seri numarası boş olamaz");
        if (e.brand.trimmed().isEmpty())
            return prefix + QStringLiteral("Üretici firma boş olamaz");
        if (e.capacity < 1)
            return prefix + QStringLiteral("Geçerli bir kapasite girilmelidir");
        if (e.numberOfStops < 1)
            return prefix + QStringLiteral("Kat sayısı en az 1 olmalıdır");
    }
    const QJsonValue title = contractData.value("title");
    // Going through QVariant lets a title that is a number pass as its text, 42 as "42", while an
    // object or an array turns into an empty text and is refused.
    if (title.isUndefined() || title.isNull() || title.toVariant().toString().trimmed().isEmpty())
        return QStringLiteral("Sözleşme başlığı boş olamaz");
    return std::nullopt;
}

// Builds the request from its arguments alone, without touching the service's state. The key names
// are what the backend function receives, and several differ from the model's field names, such as
// brand sent as manufacturer.
QJsonObject ContractCreationServiceV2::stageRequest(const QString& sessionId, const Building& building,
                                                    const QJsonObject& contractData, const Customer& customer,
                                                    const QList<Elevator>& elevators, const QString& pdfPath,
                                                    qint64 pdfSize)
{
    QJsonObject c;
    c.insert("id", customer.id);
    c.insert("fullName", customer.fullName);
    c.insert("email", customer.email);
    c.insert("phone", customer.phone);
    c.insert("identityNumber", customer.identityNumber.isEmpty() ? QStringLiteral("9123") : customer.identityNumber);
    c.insert("isCompany", customer.isCompany);
    c.insert("companyName", customer.companyName);
    c.insert("customerCode", customer.customerCode);
    c.insert("status", customer.status.isEmpty() ? QStringLiteral("active") : customer.status);
    c.insert("title", customer.title.isEmpty() ? QStringLiteral("Site Yöneticisi") : customer.title);
    c.insert("smsNotification", customer.smsNotification);
    c.insert("emailNotification", customer.emailNotification);

    QJsonObject b;
    b.insert("id", building.id);
    b.insert("name", building.name);
    b.insert("address", building.address);
    b.insert("province", building.province);
    b.insert("district", building.district);
    b.insert("zipCode", QStringLiteral("00000"));
    b.insert("postalCode", QStringLiteral("00000"));
    b.insert("buildingType", enumName(building.type));
    b.insert("floorCount", building.numberOfFloors);
    // A block count of 0 or less is sent as 1.
    b.insert("apartmentCount", building.numberOfBlocks > 0 ? building.numberOfBlocks : 1);
    b.insert("latitude", building.latitude ? QJsonValue(*building.latitude) : QJsonValue(QJsonValue::Null));
    b.insert("longitude", building.longitude ? QJsonValue(*building.longitude) : QJsonValue(QJsonValue::Null));
    // Unlike BuildingCreationService::buildingRecord, no default is filled in here: a missing tax
    // number or office is sent as null.
    b.insert("taxNumber", creationTextOrNull(building.taxNumber));
    b.insert("taxOffice", creationTextOrNull(building.taxOffice));
    b.insert("primaryTechnicianId", building.primaryTechnicianId.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                           : QJsonValue(building.primaryTechnicianId));

    QJsonArray list;
    for (const Elevator& e : elevators) {
        // Speed, capacity and stops are sent twice for an elevator: here, and in the entry itself
        // as speed, capacityKg and floorsServed. Both places read the same fields, so a change to
        // one belongs in the other.
        QJsonObject specs;
        specs.insert("speed", e.speed);
        specs.insert("capacity", e.capacity);
        specs.insert("stops", e.numberOfStops);
        specs.insert("ropeSize", e.ropeSize);
        // An unset flag goes out as false, so the receiver cannot tell "not known" from "no".
        specs.insert("hasGear", e.hasGear.value_or(false));
        specs.insert("hasMotor", e.hasMotor.value_or(false));
        QJsonObject entry;
        entry.insert("id", e.id);
        entry.insert("serialNumber", e.serialNumber);
        entry.insert("blockName", e.blockName());
        entry.insert("manufacturer", e.brand);
        entry.insert("model", e.model);
        entry.insert("elevatorType", enumName(e.type));
        entry.insert("capacityKg", e.capacity);
        entry.insert("floorsServed", e.numberOfStops);
        entry.insert("speed", e.speed);
        entry.insert("installationDate", creationIso(e.contractStart));
        entry.insert("hasWarranty", e.hasWarranty);
        entry.insert("warrantyEndDate", e.warrantyEnd ? QJsonValue(creationIso(*e.warrantyEnd)) : QJsonValue(QJsonValue::Null));
        entry.insert("monthlyMaintenanceFee", e.monthlyMaintenanceFee);
        entry.insert("technicalSpecifications", specs);
        list.append(entry);
    }

    QJsonObject k;
    // Copies just these keys; anything else in contractData, apart from contractDetails below, is
    // not sent. A missing key is turned into null first because inserting an undefined value into
    // a QJsonObject removes the key instead of storing it.
    for (const char* key : {"id", "documentNumber", "title", "startDate", "endDate", "monthlyMaintenanceFee",
                            "hasWarranty", "warrantyEndDate"})
        k.insert(QLatin1String(key), contractData.value(QLatin1String(key)).isUndefined()
                                         ? QJsonValue(QJsonValue::Null)
                                         : contractData.value(QLatin1String(key)));
    // Makes documentNumber a string in every case: the null left by the loop, or a number, becomes
    // the empty text.
    if (!k.value("documentNumber").isString())
        k.insert("documentNumber", QString());
    k.insert("pdfPath", pdfPath);
    k.insert("pdfSize", pdfSize);
    // Passed on only when it is an object; a text, a list or a missing value is sent as null.
    k.insert("contractDetails", contractData.value("contractDetails").isObject() ? contractData.value("contractDetails")
                                                                                  : QJsonValue(QJsonValue::Null));

    QJsonObject data;
    data.insert("sessionId", sessionId);
    data.insert("customer", c);
    data.insert("building", b);
    data.insert("elevators", list);
    data.insert("contract", k);
    return data;
}

// Wraps the data as {"action", "data"} for the one function that stages, commits and cleans up.
// The arguments are taken by value because the coroutine suspends during the call, when a caller's
// temporary could already be gone.
OwnedTask<QJsonObject> ContractCreationServiceV2::call(QString action, QJsonObject data)
{
    QMap<QString, QString> headers;
    // a hint only: the backend takes the role from the token
    headers.insert(QStringLiteral("X-User-Role"), QStringLiteral("technician"));
    QJsonObject body;
    body.insert(QStringLiteral("action"), action);
    body.insert(QStringLiteral("data"), data);
    const QJsonObject reply = co_await m_functions.callFunction(kCreationFunction, body, headers);
    co_return reply;
}

// Gives {"success": true, "pdfPath", "pdfSize"} or {"success": false, "error"}. An attempt fails
// when no file info comes back, when the path is local, or when the file is still in the upload
// queue. An exception from the storage service is not caught here, so it ends the loop without
// further attempts.
OwnedTask<QJsonObject> ContractCreationServiceV2::uploadPdfWithRetry(QString buildingName, QByteArray pdfBytes)
{
    QString lastFailure;
    for (int attempt = 1; attempt <= kCreationUploadAttempts; ++attempt) {
        Logger::info(QStringLiteral("PDF upload attempt %1/%2").arg(attempt).arg(kCreationUploadAttempts));
        const std::optional<ContractFileInfo> info = co_await m_storage.uploadContractFile(pdfBytes, buildingName);
        if (!info) {
            lastFailure = QStringLiteral("PDF upload returned null");
        } else if (info->pdfPath.startsWith(QLatin1String("local://"))) {
            lastFailure = QStringLiteral("PDF could not be uploaded to server (local path returned)");
        } else {
            // a file only queued for a later upload is not on the server yet
            bool queued = false;
            for (const UploadQueueEntry& entry : m_storage.uploadQueue())
                queued = queued || entry.remotePath == info->pdfPath;
            if (!queued) {
                QJsonObject done;
                done.insert("success", true);
                done.insert("pdfPath", info->pdfPath);
                done.insert("pdfSize", qint64(pdfBytes.size()));
                co_return done;
            }
            lastFailure = QStringLiteral("PDF could not be uploaded to server (queued for a later upload)");
        }
        Logger::warning(QStringLiteral("PDF upload attempt %1 failed: %2").arg(attempt).arg(lastFailure));
        // The pause grows with the attempt and is skipped after the last one: with the default
        // unit, 1 s after the first failure, 2 s after the second, then the failed reply at once.
        if (attempt < kCreationUploadAttempts)
            co_await Async::sleep(m_retryUnit * attempt);
    }
    // Carries the reason of the last attempt only; the earlier ones are in the log.
    QJsonObject failed;
    failed.insert("success", false);
    failed.insert("error", QStringLiteral("PDF yüklenemedi (%1 deneme başarısız): %2").arg(kCreationUploadAttempts).arg(lastFailure));
    co_return failed;
}

OwnedTask<void> ContractCreationServiceV2::cleanupStagedData()
{
    // Without a session id there is nothing the backend could be asked to drop.
    if (!m_sessionId)
        co_return;
    QJsonObject data;
    data.insert(QStringLiteral("sessionId"), *m_sessionId);
    const QJsonObject reply = co_await call(QStringLiteral("cleanupStagedContract"), data);
    // A refused cleanup is only logged, so it does not change the result the caller gets for the
    // creation.
    if (reply.value("success").toBool())
        Logger::info(QStringLiteral("Staged data cleaned up"));
    else
        Logger::warning(QStringLiteral("Failed to cleanup staged data: ") + reply.value("error").toString());
}

OwnedTask<ContractCreationResult> ContractCreationServiceV2::createContract(Building building, QString buildingName,
                                                                             QJsonObject contractData,
                                                                             Customer customer,
                                                                             QList<Elevator> elevators,
                                                                             QByteArray pdfBytes)
{
    // A second call during a running creation gets a failed result straight away. It returns
    // before the session id is replaced and without a stage change, so the running attempt is not
    // disturbed.
    if (m_processing)
        co_return ContractCreationResult{false, std::nullopt, std::nullopt,
                                         QStringLiteral("Sözleşme oluşturma işlemi zaten devam ediyor")};
    m_processing = true;
    // A new id for each attempt, so a retry after a failure never stages into or commits an
    // earlier session.
    m_sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ContractCreationResult result;
    // C++ does not allow co_await inside a catch block. The handler therefore keeps just the
    // message, and the cleanup is awaited after it.
    std::optional<QString> unexpected;
    try {
        result = co_await run(std::move(building), std::move(buildingName), std::move(contractData), std::move(customer),
                              std::move(elevators), std::move(pdfBytes));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Unexpected error in contract creation: ") + Logger::errorText(e) +
                      QStringLiteral("\n") + AppException::stackTraceOf(std::current_exception()));
        unexpected = QStringLiteral("Beklenmeyen bir hata oluştu: ") + Logger::errorText(e);
    }
    if (unexpected) {
        updateStage(ContractCreationStage::failed, QStringLiteral("Beklenmeyen hata oluştu"), 0, *unexpected);
        // also when nothing was staged yet
        co_await cleanupStagedData();
        result = ContractCreationResult{false, std::nullopt, std::nullopt, *unexpected};
    }
    // Cleared before the announcement and the last signal. The signal of the final stage went out
    // while this was still true, so the one below is the first that reaches listeners with the
    // attempt over.
    m_processing = false;
    // Announced on success alone. The mask names the kinds of records other parts of the program
    // should treat as changed; technicians are included beside the four kinds sent in the request.
    if (result.success)
        RecordChanges::announce(RecordChanges::customers | RecordChanges::buildings | RecordChanges::elevators |
                                RecordChanges::contracts | RecordChanges::technicians);
    emit changed();
    co_return result;
}

// Each step starts with its stage, so a listener sees what is being waited for. Progress goes 5,
// 15, 30, 50, 70, 90, 100, and back to 0 on failure. Refusals are returned; replies of the wrong
// shape are thrown for createContract to handle.
OwnedTask<ContractCreationResult> ContractCreationServiceV2::run(Building building, QString buildingName,
                                                                  QJsonObject contractData, Customer customer,
                                                                  QList<Elevator> elevators, QByteArray pdfBytes)
{
    updateStage(ContractCreationStage::checkingInternet, QStringLiteral("İnternet bağlantısı kontrol ediliyor..."), 5);
    if (!co_await m_connectivity.hasInternetConnection())
        co_return fail(QStringLiteral("İnternet bağlantısı yok"), std::nullopt,
                       QStringLiteral("İnternet bağlantısı gereklidir. Lütfen internet bağlantınızı kontrol edin ve "
                                      "tekrar deneyin."));
    // Asked only once a connection exists, so the user gets either the "none" or the "unstable"
    // message, not both.
    if (!co_await m_connectivity.isInternetStable())
        co_return fail(QStringLiteral("İnternet bağlantısı kararsız"), std::nullopt,
                       QStringLiteral("İnternet bağlantınız kararsız görünüyor. Stabil bir bağlantı gereklidir. "
                                      "Lütfen bağlantınızı kontrol edin ve tekrar deneyin."));

    updateStage(ContractCreationStage::preparingData, QStringLiteral("Veriler hazırlanıyor..."), 15);
    // Done before the upload, so a form with a mistake leaves neither a stored PDF nor a staged
    // session behind.
    if (const std::optional<QString> broken = validateContractData(building, contractData, customer, elevators))
        co_return fail(QStringLiteral("Veri doğrulama hatası"), std::nullopt, *broken);

    updateStage(ContractCreationStage::generatingPdf, QStringLiteral("PDF oluşturuluyor..."), 30);
    // The PDF is not made here: the bytes arrive with the call, and this stage just refuses an
    // empty one.
    if (pdfBytes.isEmpty())
        co_return fail(QStringLiteral("PDF oluşturulamadı"), std::nullopt, QStringLiteral("PDF oluşturulamadı"));

    updateStage(ContractCreationStage::uploadingPdf, uploadMessage(pdfBytes.size()), 50);
    const QJsonObject upload = co_await uploadPdfWithRetry(buildingName, pdfBytes);
    if (upload.value("success").toBool() != true) {
        const QString error = upload.value("error").toString(QStringLiteral("PDF yüklenemedi"));
        co_return fail(QStringLiteral("PDF yüklenemedi"), error, error);
    }
    const QString pdfPath = upload.value("pdfPath").toString();

    updateStage(ContractCreationStage::stagingData, QStringLiteral("Veriler hazırlanıyor..."), 70);
    // The size sent is that of the same bytes that were uploaded, and the session id is the one
    // the commit names later.
    const QJsonObject staged = co_await call(
        QStringLiteral("validateAndStageContract"),
        stageRequest(*m_sessionId, building, contractData, customer, elevators, pdfPath, pdfBytes.size()));
    // success must be a real boolean. A missing one, or the text "true", counts as a malformed
    // reply and is thrown, which leads to the cleanup; a plain false is a refusal and is handled
    // below.
    if (!staged.value("success").isBool())
        throw std::runtime_error(("Geçersiz yanıt: " + staged.value("error").toString(QStringLiteral("success yok")))
                                     .toStdString());
    if (!staged.value("success").toBool()) {
        // The default text stands in when error is absent or null. An error of another type is
        // thrown by creationReplyText.
        const QString error =
            creationReplyText(staged, "error").value_or(QStringLiteral("Veri hazırlama başarısız"));
        co_return fail(QStringLiteral("Veri hazırlama başarısız"), error, error);
    }

    updateStage(ContractCreationStage::committingToDatabase, QStringLiteral("Sözleşme kaydediliyor..."), 90);
    // The session id is enough, since the customer, building, elevators and contract were handed
    // over when staging.
    QJsonObject commit;
    commit.insert(QStringLiteral("sessionId"), *m_sessionId);
    const QJsonObject committed = co_await call(QStringLiteral("commitStagedContract"), commit);
    if (!committed.value("success").isBool())
        throw std::runtime_error(("Geçersiz yanıt: " + committed.value("error").toString(QStringLiteral("success yok")))
                                     .toStdString());
    if (!committed.value("success").toBool()) {
        const QString error =
            creationReplyText(committed, "error").value_or(QStringLiteral("Veritabanına kaydetme başarısız"));
        // The failed stage is set before the cleanup is awaited, so the user sees the failure
        // without waiting for another backend call. The result is kept until that call is done.
        ContractCreationResult failed = fail(QStringLiteral("Veritabanına kaydetme başarısız"), error, error);
        co_await cleanupStagedData();
        co_return failed;
    }
    // May be none even on success: an absent contractId is accepted, so callers must check it
    // before use.
    const std::optional<QString> contractId = creationReplyText(committed, "contractId");
    // Called for the type check alone, the values being dropped: a customerId or buildingId that
    // is a number, for example, makes the reply malformed.
    creationReplyText(committed, "customerId");
    creationReplyText(committed, "buildingId");
    std::optional<QStringList> elevatorIds;
    // Absent or null gives no list, [] gives an empty list, and ["a", "b"] gives both ids. A
    // single entry that is not text rejects the whole reply, as does any value that is not an
    // array.
    const QJsonValue ids = committed.value("elevatorIds");
    if (ids.isArray()) {
        QStringList list;
        for (const QJsonValue& id : ids.toArray()) {
            if (!id.isString())
                throw std::runtime_error("Geçersiz yanıt: elevatorIds metin listesi değil");
            list.append(id.toString());
        }
        elevatorIds = list;
    } else if (!ids.isUndefined() && !ids.isNull()) {
        throw std::runtime_error("Geçersiz yanıt: elevatorIds liste değil");
    }

    // Reached only after the reply's fields have passed their checks, so listeners never see
    // completed followed by failed within one attempt.
    updateStage(ContractCreationStage::completed, QStringLiteral("Sözleşme başarıyla oluşturuldu!"), 100);
    co_return ContractCreationResult{true, contractId, elevatorIds, std::nullopt};
}
