/*
 * Imports a paper contract in two phases that meet in the shared form. prepareImportEntities finds
 * or creates the customer, building and elevators and leaves their ids in the form;
 * processImportPhotosAndSave reads them back, saves the contract, uploads the photos, stores a PDF
 * and assigns the technician. The contract is saved first, because the later steps refer to its id
 * and number. Failures up to the photo processing end the phase, while PDF storage and technician
 * assignment record theirs and let it finish. What a step achieved is written to the form, so a
 * repeated run can go on from there.
 */
#include "providers/contract_import_service.h"

#include "documents/photo_to_pdf_service.h"
#include "platform/core/preferences.h"
#include "services/contracts/contract_form_provider.h"
#include "services/contracts/building_creation_service.h"
#include "services/contracts/customer_creation_service.h"
#include "services/contracts/elevator_creation_service.h"
#include "services/cache/record_changes.h"
#include "services/core/auth_client.h"
#include "services/core/backend_client.h"
#include "services/core/refusal_error.h"
#include "services/core/storage_bucket.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "utils/app_exception.h"
#include "utils/data_sanitizer.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QDate>
#include <QFile>

namespace {

QString importIso(const QDateTime& time) { return DateTimeUtils::toIso(time); }

// Yields a copy, empty when the form has no details yet. Callers insert their keys into the copy
// and must hand it back with setContractDetails, which keeps the keys that other steps put there.
QJsonObject detailsOf(const ContractFormProvider& form) { return form.contractDetails().value_or(QJsonObject{}); }

// A save that was not made: its text as before; a refusal keeps the backend's
// words (also without an error of its own), a want of an answer is a plain failure.
[[noreturn]] void throwSaveFailure(const QJsonObject& reply, const QString& prefix)
{
    const QString text = prefix + EdgeReply::errorText(reply);
    // A reply that asks for a new sign-in did come from the backend, yet it is thrown as a plain
    // failure like a missing answer. Only the remaining replies become a WrappedRefusal.
    if (!EdgeReply::answered(reply) || reply.value(QStringLiteral("requiresReauth")).toBool(false))
        throw AppException(text);
    throw WrappedRefusal(text, EdgeFunctionService::refusalText(reply, EdgeReply::kUnsuccessful));
}

} // namespace

// The stored setting counts only when it is positive: 600 gives 600 seconds, while 0, -5 or no
// setting at all give kDefaultSignedUrlLifetime.
qint64 ContractImportService::signedUrlLifetimeSeconds()
{
    const std::optional<qint64> set = Preferences::instance().getInt(QString::fromLatin1(kSignedUrlLifetimeSetting));
    return set && *set > 0 ? *set : kDefaultSignedUrlLifetime;
}

// m_form is a reference into the object that m_formHold keeps alive, so form must not be null and
// m_formHold has to be initialised before m_form. The order in which the class declares the two
// members decides that, not the order of this list.
ContractImportService::ContractImportService(IAuthService& auth, std::shared_ptr<ContractFormProvider> form,
                                             SuccessCallback onSuccess, QString managerId, LoadingCallback onLoading,
                                             ErrorCallback onError, BackendClient& client, IUserService& users,
                                             EdgeFunctionService& edge)
    : m_auth(auth),
      m_formHold(std::move(form)),
      m_form(*m_formHold),
      m_onSuccess(std::move(onSuccess)),
      m_onLoading(std::move(onLoading)),
      m_onError(std::move(onError)),
      m_client(client),
      m_users(users),
      m_edge(edge)
{
    m_managerId = managerId;
    // A caller's id wins; the signed-in backend user is asked only when none was given. If both
    // are absent the object is still built, and the contract's createdBy and importedBy carry an
    // empty string.
    if (m_managerId.isEmpty()) {
        if (const std::optional<BackendUser> user = m_client.auth().currentUser())
            m_managerId = user->id;
    }
    if (!m_managerId.isEmpty())
        m_form.setOriginalTechnicianId(m_managerId);
    else
        Logger::error(QStringLiteral("No manager ID provided for contract import!"));
}

// Returns the reply without judging it, so a refusal arrives as an ordinary value and callers test
// it with EdgeReply::succeeded. The arguments are taken by value because the coroutine needs them
// to live as long as its own frame, beyond the caller's temporaries.
OwnedTask<QJsonObject> ContractImportService::call(QString function, QString action, QJsonObject data,
                                                     bool managerHeader)
{
    QMap<QString, QString> headers;
    if (managerHeader)
        headers.insert(QStringLiteral("X-User-Role"), QStringLiteral("manager"));
    co_return co_await m_edge.callFunction(function, EdgeReply::body(action, data), headers);
}

// Serves as the title when the form has none at saving time, and becomes the form's title once the
// PDF is ready. A building named Lale gives "Lale İmport Sözleşmesi".
QString ContractImportService::buildingTitle() const
{
    return m_form.buildingName() + QStringLiteral(" İmport Sözleşmesi");
}

// Phase 1 ------------------------------------------------------------------------

OwnedTask<void> ContractImportService::prepareImportEntities()
{
    if (m_onLoading)
        m_onLoading(true);
    Logger::info(QStringLiteral("Starting import entities preparation"));
    // The failure is held back instead of leaving at once, so that the loading callback is
    // switched off on both outcomes. After a failure the order is onError, onLoading(false),
    // rethrow; after a success it is onLoading(false), onSuccess.
    std::exception_ptr failure;
    try {
        co_await prepareContractEntities();
        Logger::info(QStringLiteral("Import entities preparation completed successfully"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Logger::error(QStringLiteral("Import entities preparation error"), failure);
        if (m_onError)
            m_onError(QStringLiteral("Varlık hazırlama hatası: ") + Logger::errorText(failure));
    }
    if (m_onLoading)
        m_onLoading(false);
    if (failure)
        std::rethrow_exception(failure);
    // Stands outside the try block, so an exception from the caller's own callback is not reported
    // as a failed preparation.
    if (m_onSuccess)
        m_onSuccess();
}

// The customer's code is read from the profile that comes along with the list of his buildings. An
// unsuccessful reply, a missing profile and an empty code are all failures, because the caller
// cannot go on without a code.
OwnedTask<QString> ContractImportService::existingCustomerCode(QString customerId)
{
    std::exception_ptr failure;
    try {
        const QJsonObject data{{QStringLiteral("customerId"), customerId}};
        const QJsonObject reply =
            co_await call(QStringLiteral("customer-operations"), QStringLiteral("getCustomerBuildings"), data);
        if (!EdgeReply::succeeded(reply) || !reply.value(QStringLiteral("profile")).isObject()) {
            Logger::error(QStringLiteral("Failed to get existing customer details"));
            throw AppException(QStringLiteral("Mevcut müşteri bilgileri alınamadı"));
        }
        const QString code =
            reply.value(QStringLiteral("profile")).toObject().value(QStringLiteral("customer_code")).toString();
        Logger::info(QStringLiteral("Retrieved customer code for existing customer: ") + code);
        if (code.isEmpty()) {
            Logger::error(QStringLiteral("Customer code is empty for existing customer"));
            throw AppException(QStringLiteral("Müşteri kodu alınamadı"));
        }
        co_return code;
    } catch (...) {
        failure = std::current_exception();
    }
    // The exceptions thrown inside the try block arrive here as well, so they too are logged and
    // leave with the outer prefix. Whatever was caught, the caller gets an AppException.
    Logger::error(QStringLiteral("Error getting existing customer details"), failure);
    throw AppException(QStringLiteral("Müşteri bilgileri alınırken hata: ") + Logger::errorText(failure));
}

// The order is fixed by the ids: a building is created for a customer id, and elevators for a
// building id. An existing customer chosen in the form is only looked up for his code; otherwise
// CustomerCreationService creates or finds one.
OwnedTask<void> ContractImportService::prepareContractEntities()
{
    std::exception_ptr failure;
    try {
        const QString existing = m_form.existingCustomerId().value_or(QString());
        if (!existing.isEmpty()) {
            m_customerId = existing;
            Logger::info(QStringLiteral("Using existing customer ID: ") + existing);
            m_customerCode = co_await existingCustomerCode(existing);
        } else {
            CustomerCreationService customers(m_form, m_users, m_auth, m_edge);
            const CustomerCreationResult created = co_await customers.createOrGetCustomer();
            m_customerId = created.customerId;
            m_customerCode = created.customerCode;
            Logger::info(QStringLiteral("Created new customer: ") + created.customerId + QStringLiteral(" with code: ") +
                         created.customerCode);
        }
        if (m_customerId.value_or(QString()).isEmpty())
            throw AppException(QStringLiteral("Customer ID is required"));
        if (m_customerCode.value_or(QString()).isEmpty())
            throw AppException(QStringLiteral("Customer code is required"));

        // The building an earlier, failed attempt made for this customer is
        // taken again: a retry makes no second one (the elevators already made
        // in it are found again per block).
        const std::optional<QString> earlier = m_form.buildingId();
        // The customer has to match as well. If the form holds a building made for customer A and
        // the manager then switches to customer B, the comparison fails and B gets a building of
        // his own.
        if (earlier && !earlier->isEmpty() && m_form.customerId() == m_customerId) {
            m_buildingId = *earlier;
            Logger::info(QStringLiteral("Using the building of the earlier attempt: ") + *m_buildingId);
        } else {
            BuildingCreationService buildings(m_form, *m_customerId, m_edge);
            m_buildingId = (co_await buildings.createBuilding()).buildingId;
            Logger::info(QStringLiteral("Created building: ") + *m_buildingId);
            // Stored before the elevators are attempted. If createElevators throws, the form
            // already holds the building and its customer, which is what the check above needs on
            // the next try. The elevator list is still empty at this point, and the second phase
            // refuses to start with an empty one.
            m_form.setCreatedIds(*m_buildingId, *m_customerId, {});
        }

        ElevatorCreationService elevators(m_form, *m_buildingId, m_edge);
        m_elevatorIds = co_await elevators.createElevators();
        Logger::info(QStringLiteral("Created elevators: ") + m_elevatorIds.join(QStringLiteral(", ")));

        // Completes the record with the elevator ids. processImportPhotosAndSave takes all three
        // values from the form, so this call is the handover between the phases.
        m_form.setCreatedIds(*m_buildingId, *m_customerId, m_elevatorIds);
        Logger::info(QStringLiteral("Successfully stored entity IDs in formProvider for Phase 2"));
        // Announced once the whole chain has succeeded. The co_return below then skips the failure
        // path, which is reached only from the catch block.
        RecordChanges::announce(RecordChanges::customers | RecordChanges::buildings | RecordChanges::elevators);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Error preparing import contract entities"), failure);
    throwWrapped(failure, QStringLiteral("Varlık oluşturma hatası: "));
}

// Phase 2 ------------------------------------------------------------------------

OwnedTask<void> ContractImportService::processImportPhotosAndSave()
{
    std::exception_ptr failure;
    try {
        Logger::info(QStringLiteral("Starting import photos processing and database save"));
        // The ids come from the form and overwrite the members, so this phase does not depend on
        // the first one having run on the same object. Each missing id is refused here, before
        // anything is sent to the backend.
        m_customerId = m_form.customerId();
        m_buildingId = m_form.buildingId();
        m_elevatorIds = m_form.elevatorIds().value_or(QStringList{});
        if (m_customerId.value_or(QString()).isEmpty())
            throw AppException(QStringLiteral(
                "Customer ID not found in formProvider. Make sure entities were created in Phase 1."));
        if (m_buildingId.value_or(QString()).isEmpty())
            throw AppException(QStringLiteral(
                "Building ID not found in formProvider. Make sure entities were created in Phase 1."));
        if (m_elevatorIds.isEmpty())
            throw AppException(QStringLiteral(
                "Elevator IDs not found in formProvider. Make sure entities were created in Phase 1."));

        // a run after a failed one goes on with the contract it already saved
        const QJsonObject details = detailsOf(m_form);
        const QString savedId = details.value(QStringLiteral("contractId")).toString();
        const QString savedNumber = details.value(QStringLiteral("documentNumber")).toString();
        // Both values must be there, since saveBasicContractToDatabase writes them together after
        // a successful save. With them the run keeps its contract and file name; without them it
        // gets a fresh id. A document number drawn by an earlier failed save of this object is
        // still in m_documentNumber and is used again.
        if (!savedId.isEmpty() && !savedNumber.isEmpty()) {
            m_contractId = savedId;
            m_documentNumber = savedNumber;
        } else {
            m_contractId = DataSanitizer::generateUUID();
        }

        // Has to come first: the photo uploads carry the contract id, and storePdf reads the
        // document number that this step puts into the form's details.
        co_await saveBasicContractToDatabase();
        // Announced before the photos are handled, because the contract already exists even if one
        // of them fails. The second announcement covers what the later steps changed.
        RecordChanges::announce(RecordChanges::contracts);
        // A failure here ends the phase, with no PDF stored and no technician assigned. The two
        // steps after it catch their own failures and return normally.
        co_await processContractPhotos();
        co_await updateContractWithPdf();
        co_await assignTechnicianToBuilding();
        RecordChanges::announce(RecordChanges::contracts | RecordChanges::buildings | RecordChanges::technicians);
        Logger::info(QStringLiteral("Import photos processing and database save completed successfully"));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Import photos processing and database save error"), failure);
    // The caller hears of the failure twice, through the callback and through the rethrown
    // exception. This phase does not use the loading and success callbacks.
    if (m_onError)
        m_onError(QStringLiteral("Fotoğraf işleme ve kaydetme hatası: ") + Logger::errorText(failure));
    std::rethrow_exception(failure);
}

// Builds the details stored inside the contract record. Absent customer fields become empty
// strings, so the keys are present in each record. In the elevators block only the count comes
// from the form; the other values there are constants, as are includeVAT and includeInMaintenance.
QJsonObject ContractImportService::buildContractDetails() const
{
    const double fee = m_form.contractMonthlyFee();
    return {
        {QStringLiteral("customer"),
         QJsonObject{{QStringLiteral("name"), m_form.customerName().value_or(QString())},
                     {QStringLiteral("email"), m_form.email().value_or(QString())},
                     {QStringLiteral("phone"), m_form.phone().value_or(QString())},
                     {QStringLiteral("identityNumber"), m_form.identityNumber().value_or(QString())}}},
        {QStringLiteral("building"),
         QJsonObject{{QStringLiteral("name"), m_form.buildingName()},
                     {QStringLiteral("address"), m_form.buildingAddress()},
                     {QStringLiteral("district"), m_form.buildingDistrict()},
                     {QStringLiteral("province"), m_form.buildingProvince()}}},
        {QStringLiteral("elevators"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("passenger")},
                     {QStringLiteral("brand"), QString()},
                     {QStringLiteral("model"), QString()},
                     {QStringLiteral("count"), m_form.numberOfElevators()},
                     {QStringLiteral("speed"), 0.0},
                     {QStringLiteral("capacity"), 0},
                     {QStringLiteral("hasGear"), false},
                     {QStringLiteral("hasMotor"), false},
                     {QStringLiteral("ropeSize"), QString()},
                     {QStringLiteral("numberOfStops"), 0}}},
        {QStringLiteral("contractInfo"),
         QJsonObject{{QStringLiteral("monthly_fee"), fee},
                     {QStringLiteral("contract_start_date"), importIso(m_form.elevatorContractStart())},
                     {QStringLiteral("contract_end_date"), importIso(m_form.elevatorContractEnd())},
                     {QStringLiteral("includeVAT"), false},
                     {QStringLiteral("smsNotification"), m_form.smsNotification()},
                     {QStringLiteral("emailNotification"), m_form.emailNotification()},
                     {QStringLiteral("includeInMaintenance"), false}}},
        {QStringLiteral("import"),
         QJsonObject{{QStringLiteral("importedBy"), m_managerId},
                     {QStringLiteral("importDate"), importIso(FirmTime::now())},
                     {QStringLiteral("photoCount"), int(m_uploadedPhotos.size())},
                     {QStringLiteral("source"), QStringLiteral("manual_import")}}},
    };
}

// Without photos the path is one per month, for example "2024-03/sozlesme_sistem.pdf" in March
// 2024. With photos, number 17 and id abc give "contract_17_abc.pdf", the same name storePdf
// builds, so the two must be changed together. After an upload storePdf sends its own name as the
// file path in either case.
QString ContractImportService::contractFilePath(const QString& documentNumber) const
{
    if (m_form.contractPhotos().isEmpty())
        return FirmTime::today().toString(QStringLiteral("yyyy-MM")) + QStringLiteral("/sozlesme_sistem.pdf");
    return QStringLiteral("contract_") + documentNumber + QLatin1Char('_') + m_contractId.value_or(QString()) +
           QStringLiteral(".pdf");
}

OwnedTask<void> ContractImportService::saveBasicContractToDatabase()
{
    std::exception_ptr failure;
    try {
        Logger::info(QStringLiteral("Saving import contract to database"));
        // The record below dereferences the contract, customer and building ids directly and
        // relies on this check.
        if (m_contractId.value_or(QString()).isEmpty() || m_customerId.value_or(QString()).isEmpty() ||
            m_buildingId.value_or(QString()).isEmpty() || m_elevatorIds.isEmpty())
            throw AppException(QStringLiteral("Missing required data for contract save"));
        // A number is requested only when none is held, so a repeated save does not draw a second
        // one for the same contract.
        if (m_documentNumber.isEmpty()) {
            const QJsonObject numberBody{{QStringLiteral("action"), QStringLiteral("generateDocumentNumber")}};
            const QMap<QString, QString> managerHeader{{QStringLiteral("X-User-Role"), QStringLiteral("manager")}};
            const QJsonObject numbered =
                co_await m_edge.callFunction(QStringLiteral("contract-operations"), numberBody, managerHeader);
            if (!EdgeReply::succeeded(numbered))
                throw AppException(QStringLiteral("Document number generation failed"));
            const QJsonValue number = numbered.value(QStringLiteral("documentNumber"));
            // The number has to arrive as a JSON string; a numeric 17 counts as a failed
            // generation, just as a missing value does.
            if (!number.isString())
                throw AppException(QStringLiteral("Document number generation failed"));
            m_documentNumber = number.toString();
        }
        // A title in the form wins. After a run that got as far as the PDF, that is the title
        // processContractPhotos set.
        const QString title = m_form.contractTitle().isEmpty() ? buildingTitle() : m_form.contractTitle();
        QJsonArray elevators;
        for (const QString& id : m_elevatorIds)
            elevators.append(id);
        const QJsonObject record{{QStringLiteral("id"), *m_contractId},
                                 {QStringLiteral("customerId"), *m_customerId},
                                 {QStringLiteral("buildingId"), *m_buildingId},
                                 {QStringLiteral("elevatorIds"), elevators},
                                 {QStringLiteral("documentNumber"), m_documentNumber},
                                 {QStringLiteral("title"), title},
                                 {QStringLiteral("contractStartDate"), importIso(m_form.elevatorContractStart())},
                                 {QStringLiteral("contractEndDate"), importIso(m_form.elevatorContractEnd())},
                                 {QStringLiteral("monthlyMaintenanceFee"), m_form.contractMonthlyFee()},
                                 {QStringLiteral("hasWarranty"), false},
                                 {QStringLiteral("warrantyEndDate"), QJsonValue::Null},
                                 {QStringLiteral("filePath"), contractFilePath(m_documentNumber)},
                                 {QStringLiteral("status"), QStringLiteral("active")},
                                 {QStringLiteral("contractDetails"), buildContractDetails()},
                                 {QStringLiteral("createdBy"), m_managerId}};
        const QJsonObject reply =
            co_await call(QStringLiteral("contract-operations"), QStringLiteral("saveImportContract"), record);
        // Goes through throwSaveFailure so that a refusal by the backend stays distinguishable
        // from a missing answer. The exception still passes the catch block below, which logs it
        // and hands it to throwWrapped.
        if (!EdgeReply::succeeded(reply))
            throwSaveFailure(reply, QStringLiteral("Contract save failed: "));
        Logger::info(QStringLiteral("Successfully saved basic import contract: ") +
                     reply.value(QStringLiteral("contractId")).toString());
        // Written only after the backend has accepted the record. This pair is what
        // processImportPhotosAndSave looks for on a repeated run, so storing it earlier would make
        // an unsaved contract look saved.
        QJsonObject details = detailsOf(m_form);
        details.insert(QStringLiteral("contractId"), *m_contractId);
        details.insert(QStringLiteral("documentNumber"), m_documentNumber);
        m_form.setContractDetails(details);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Error saving basic import contract to database"), failure);
    throwWrapped(failure, QStringLiteral("Temel sözleşme kaydetme hatası: "));
}

// Sends one photo and builds its ContractPhoto from the reply and the local values. n counts from
// 1 and goes into the file name, the order, the description and the error text. The whole file is
// held in memory and sent as base64, which is a third larger: 3 MB become 4 MB.
OwnedTask<ContractPhoto> ContractImportService::uploadPhoto(QString path, int n)
{
    std::exception_ptr failure;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppException(QStringLiteral("Dosya okunamadı: ") + path);
        const QByteArray bytes = file.readAll();
        const QString description = QStringLiteral("Import fotoğrafı %1").arg(n);
        // The milliseconds in the file name keep a later upload of the same photo number apart
        // from an earlier one.
        const QJsonObject data{{QStringLiteral("contractId"), m_contractId.value_or(QString())},
                               {QStringLiteral("fileName"),
                                QStringLiteral("contract_photo_%1_%2.jpg").arg(n).arg(QDateTime::currentMSecsSinceEpoch())},
                               {QStringLiteral("fileBase64"), QString::fromLatin1(bytes.toBase64())},
                               {QStringLiteral("contentType"), QStringLiteral("image/jpeg")},
                               {QStringLiteral("photoOrder"), n},
                               {QStringLiteral("description"), description}};
        const QJsonObject reply = co_await call(QStringLiteral("media-operations"), QStringLiteral("uploadContractPhoto"), data);
        if (!EdgeReply::succeeded(reply))
            throwSaveFailure(reply, QStringLiteral("Photo upload failed: "));
        ContractPhoto photo;
        photo.id = reply.value(QStringLiteral("photoId")).toString();
        photo.contractId = m_contractId.value_or(QString());
        photo.photoUrl = reply.value(QStringLiteral("photoUrl")).toString();
        photo.photoOrder = n;
        photo.mediaType = QStringLiteral("image");
        // The size is taken only when the reply has it as a number; otherwise photo.fileSize keeps
        // its initial value.
        const QJsonValue size = reply.value(QStringLiteral("fileSize"));
        if (size.isDouble())
            photo.fileSize = qint64(size.toDouble());
        photo.uploadedBy = m_managerId;
        photo.uploadedAt = FirmTime::now();
        photo.description = description;
        photo.isImportPhoto = true;
        co_return photo;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Error uploading photo %1").arg(n), failure);
    throwWrapped(failure, QStringLiteral("Fotoğraf %1 yükleme hatası: ").arg(n));
}

// Leaves a PDF and a title in the form on both paths: the default contract when no photos were
// chosen, otherwise a document made from the photos. storePdf later picks the bytes up from there.
OwnedTask<void> ContractImportService::processContractPhotos()
{
    std::exception_ptr failure;
    try {
        Logger::info(QStringLiteral("Processing contract photos for import"));
        if (m_contractId.value_or(QString()).isEmpty())
            throw AppException(QStringLiteral("Contract ID must be set before processing photos"));
        const QStringList photos = m_form.contractPhotos();
        if (photos.isEmpty()) {
            Logger::info(QStringLiteral("No photos provided, using default contract PDF"));
            const QByteArray pdf = co_await PhotoToPdfService::getDefaultContractPdf(&m_client);
            m_form.setContractPdf(pdf);
            m_form.setContractTitle(buildingTitle());
            co_return;
        }
        // Starts the list anew, so a repeated run on the same object does not count the photos of
        // the previous one again.
        m_uploadedPhotos.clear();
        QList<PickedMedia> files;
        // The photos go up one after another, index 0 as number 1, and the list keeps that order.
        // If the second of three fails, the first is already uploaded, the third is not sent and
        // no PDF is made.
        for (int i = 0; i < photos.size(); ++i) {
            files.append(PickedMedia{photos[i], false});
            m_uploadedPhotos.append(co_await uploadPhoto(photos[i], i + 1));
        }
        const QByteArray pdf = co_await PhotoToPdfService::convertPhotosToPdf(files);
        m_form.setContractPdf(pdf);
        m_form.setContractTitle(buildingTitle());
        Logger::info(QStringLiteral("Successfully processed %1 photos and created PDF").arg(m_uploadedPhotos.size()));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Error processing contract photos"), failure);
    throwWrapped(failure, QStringLiteral("Fotoğraf işleme hatası: "));
}

// The contract PDF in the bucket and its signed address; none when there is
// no PDF or storing it failed (the failure is logged, the phase goes on).
OwnedTask<std::optional<QString>> ContractImportService::storePdf()
{
    // No PDF, or one without bytes, is an ordinary outcome here and gives no address and no log
    // line.
    const std::optional<QByteArray> pdf = m_form.contractPdf();
    if (!pdf || pdf->isEmpty())
        co_return std::nullopt;
    // Read from the form's details, where the save put it. If it is missing the name has "unknown"
    // in its place, and the contract id still tells the files apart.
    const QString number = detailsOf(m_form).value(QStringLiteral("documentNumber")).toString();
    const QString name = QStringLiteral("contract_") + (number.isEmpty() ? QStringLiteral("unknown") : number) +
                         QLatin1Char('_') + m_contractId.value_or(QString()) + QStringLiteral(".pdf");
    std::exception_ptr failure;
    try {
        StorageBucket bucket = m_client.storage(QStringLiteral("contracts"));
        StorageBucket::UploadOptions options;
        options.contentType = QStringLiteral("application/pdf");
        // A repeated run for the same contract builds the same name, so the upload has to be
        // allowed to replace the object already stored.
        options.upsert = true;
        const QString key = co_await bucket.upload(name, *pdf, options);
        if (key.isEmpty())
            co_return std::nullopt;
        // The signed address expires after the configured lifetime. The bucket name sent below as
        // filePath has no such limit.
        const QString address = co_await bucket.createSignedUrl(name, signedUrlLifetimeSeconds());
        Logger::info(QStringLiteral("PDF uploaded successfully to storage"));
        const QJsonObject pathData{{QStringLiteral("contractId"), m_contractId.value_or(QString())},
                                   {QStringLiteral("filePath"), name}};
        // Comes after the upload, so the recorded path names an object that is already in the
        // bucket.
        co_await call(QStringLiteral("contract-operations"), QStringLiteral("updateContractFilePath"), pathData);
        co_return address;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("PDF storage upload failed"), failure);
    co_return std::nullopt;
}

// Tells the backend about the photos and the PDF address and mirrors the same values into the
// form. A failure is logged and not thrown, so processImportPhotosAndSave goes on to the
// technician.
OwnedTask<void> ContractImportService::updateContractWithPdf()
{
    std::exception_ptr failure;
    try {
        Logger::info(QStringLiteral("Updating contract with PDF information"));
        if (m_contractId.value_or(QString()).isEmpty())
            throw AppException(QStringLiteral("Contract ID is required for PDF update"));
        const std::optional<QString> address = co_await storePdf();
        QJsonArray photos;
        for (const ContractPhoto& photo : m_uploadedPhotos)
            photos.append(photo.toJson());
        // A missing address is sent as an explicit JSON null, so the pdfUrl key is present in the
        // request and in the form's details either way.
        const QJsonValue pdfUrl = address ? QJsonValue(*address) : QJsonValue(QJsonValue::Null);
        const QJsonObject photoData{{QStringLiteral("contractId"), *m_contractId},
                                    {QStringLiteral("photos"), photos},
                                    {QStringLiteral("pdfGenerated"), true},
                                    {QStringLiteral("photoCount"), int(photos.size())},
                                    {QStringLiteral("pdfUrl"), pdfUrl}};
        const QJsonObject reply =
            co_await call(QStringLiteral("contract-operations"), QStringLiteral("updateContractWithPhotos"), photoData);
        // A refused update only leaves a warning; the form's details are still filled in below.
        if (!EdgeReply::succeeded(reply))
            Logger::warning(QStringLiteral("Contract photo update failed, but continuing..."));
        // Read afresh from the form, so the document number stored by the save stays beside the
        // keys added here.
        QJsonObject details = detailsOf(m_form);
        details.insert(QStringLiteral("contractId"), *m_contractId);
        details.insert(QStringLiteral("isImported"), true);
        details.insert(QStringLiteral("photos"), photos);
        details.insert(QStringLiteral("photoCount"), int(photos.size()));
        details.insert(QStringLiteral("pdfUrl"), pdfUrl);
        m_form.setContractDetails(details);
        Logger::info(QStringLiteral("Successfully updated contract with PDF information"));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    Logger::error(QStringLiteral("Error updating contract with PDF information"), failure);
    Logger::warning(QStringLiteral("Contract saved but PDF update failed: ") + Logger::errorText(failure));
}

// An optional last step that reports through m_assignmentFailure instead of throwing. Without a
// chosen technician it returns at once and sends nothing.
OwnedTask<void> ContractImportService::assignTechnicianToBuilding()
{
    const QString technician = m_form.assignedTechnicianId().value_or(QString());
    if (technician.isEmpty() || m_buildingId.value_or(QString()).isEmpty())
        co_return;
    std::exception_ptr failure;
    try {
        Logger::info(QStringLiteral("Assigning technician ") + technician + QStringLiteral(" to building ") + *m_buildingId);
        const QJsonObject data{{QStringLiteral("buildingId"), *m_buildingId}, {QStringLiteral("technicianId"), technician}};
        // The only request made through call with false for managerHeader, so it carries no
        // X-User-Role header.
        const QJsonObject reply =
            co_await call(QStringLiteral("building-operations"), QStringLiteral("assignTechnicianToBuilding"), data, false);
        if (EdgeReply::succeeded(reply)) {
            Logger::info(QStringLiteral("Successfully assigned technician to building"));
            // Clears what an earlier attempt on this object left, so a successful repeat does not
            // still show the old failure.
            m_assignmentFailure.reset();
            co_return;
        }
        Logger::error(QStringLiteral("Failed to assign technician: ") + EdgeReply::errorText(reply));
        // the contract stands; the manager is told, not a log line alone
        m_assignmentFailure = EdgeReply::errorText(reply, QStringLiteral("Sunucu atamayı kabul etmedi"));
    } catch (...) {
        failure = std::current_exception();
    }
    // A refusal in the reply has set its text above already; this branch handles exceptions, such
    // as a call that throws. Either way the coroutine ends normally and the phase counts as
    // completed.
    if (failure) {
        Logger::error(QStringLiteral("Error assigning technician to building"), failure);
        m_assignmentFailure = userTextOf(failure);
    }
}
