/*
 * Renews a contract in a chain of awaited steps: check the connection, store the PDF, stage the
 * renewal on the backend, then commit what was staged. renewContract admits one attempt at a time
 * and turns exceptions into a failed result, run does the steps, and call turns a thrown backend
 * error into an ordinary reply with success false. The session id ties the PDF's file name, the
 * staging, the commit and the cleanup together. A cancel request only sets a flag, which run reads
 * between steps until the commit stage begins. Each stage change goes through updateStage, which
 * ends by emitting changed.
 */
#include "services/contracts/contract_renewal_service.h"

#include "services/connectivity_service.h"
#include "services/edge_function_service.h"
#include "services/storage_service.h"
#include "utils/async_sleep.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QPointer>
#include <QUuid>

namespace {

// One backend function serves staging, commit and cleanup; the "action" field in the body tells
// them apart.
const QString kRenewalFunction = QStringLiteral("contract-operations");
const QString kCancelledText = QStringLiteral("Sözleşme yenileme iptal edildi");

} // namespace

// Keeps references only, so the three services must outlive this object and a renewal still
// running on it.
ContractRenewalServiceV2::ContractRenewalServiceV2(ConnectivityService& connectivity, EdgeFunctionService& functions,
                                                   StorageService& storage, QObject* parent)
    : QObject(parent), m_connectivity(connectivity), m_functions(functions), m_storage(storage)
{
}

QString ContractRenewalServiceV2::localIsoText(const QDateTime& time)
{
    return DateTimeUtils::toIso(time);
}

// Stores the stage before it logs and emits, so slots connected to changed already read the new
// stage, message and progress.
void ContractRenewalServiceV2::updateStage(ContractRenewalStage stage, const QString& message, double progress,
                                           std::optional<QString> details)
{
    setStage(stage, message, progress, std::move(details));
    // The three texts go into a single arg() call, which fills all markers in one pass: a percent
    // sign inside the message is not taken for a marker. Progress 5 is logged as 5.0%.
    Logger::info(QStringLiteral("Contract Renewal Stage: %1 - %2 (%3%)")
                     .arg(stageText(stage), message, QString::number(progress, 'f', 1)));
    if (m_errorDetails)
        Logger::error(QStringLiteral("Error details: ") + *m_errorDetails);
    emit changed();
}

bool ContractRenewalServiceV2::canCancel() const
{
    // Relies on the order of the enum: stagingRenewal lies before committingToDatabase and can be
    // stopped, while completed and failed lie after it and cannot. A new stage must be placed with
    // this comparison in mind.
    return m_processing && m_stage < ContractRenewalStage::committingToDatabase;
}

bool ContractRenewalServiceV2::requestCancel()
{
    if (!canCancel())
        return false;
    // Does not interrupt a request under way; run notices the flag at its next check. changed is
    // emitted so that observers can show the pending cancel.
    m_cancelRequested = true;
    emit changed();
    return true;
}

// Ends the attempt in one place: message and details go to the observable stage, error goes to the
// caller's result, and progress returns to 0. Clearing m_processing is what lets renewContract
// accept another attempt.
ContractRenewalResult ContractRenewalServiceV2::fail(const QString& message, const QString& details,
                                                     const QString& error, bool cancelled)
{
    updateStage(ContractRenewalStage::failed, message, 0, details);
    m_processing = false;
    return ContractRenewalResult{false, std::nullopt, error, cancelled};
}

// Gives a thrown error the same shape as a backend refusal, success false with an error text, so
// callers handle both in one branch. The parameters are taken by value because the coroutine still
// needs them after it suspends.
OwnedTask<QJsonObject> ContractRenewalServiceV2::call(QString action, QJsonObject data, QString errorLog)
{
    try {
        QMap<QString, QString> headers;
        // a hint only: the backend takes the role from the token
        headers.insert(QStringLiteral("X-User-Role"), QStringLiteral("technician"));
        const QJsonObject body{{"action", action}, {"data", data}};
        const QJsonObject reply = co_await m_functions.callFunction(kRenewalFunction, body, headers);
        co_return reply;
    } catch (const std::exception& e) {
        Logger::error(errorLog, e);
        QJsonObject failed;
        failed.insert(QStringLiteral("success"), false);
        failed.insert(QStringLiteral("error"), Logger::errorText(e));
        co_return failed;
    }
}

// Drops the staged data and the session's stored PDF, when no contract names it.
OwnedTask<void> ContractRenewalServiceV2::cleanupStagedData()
{
    if (!m_sessionId)
        co_return;
    QJsonObject data;
    data.insert(QStringLiteral("sessionId"), *m_sessionId);
    const QJsonObject reply = co_await call(QStringLiteral("cleanupStagedRenewal"), data,
                                            QStringLiteral("Failed to cleanup staged renewal data"));
    // A cleanup that fails is only logged; the caller goes on to report the failure or cancel that
    // led here.
    if (reply.value("success").toBool())
        Logger::info(QStringLiteral("Staged renewal data cleaned up"));
    else
        Logger::warning(QStringLiteral("Failed to cleanup staged renewal data: ") + reply.value("error").toString());
}

OwnedTask<ContractRenewalResult> ContractRenewalServiceV2::renewContract(Contract originalContract,
                                                                          QDateTime newStartDate, QDateTime newEndDate,
                                                                          QString newTitle, double newMonthlyFee,
                                                                          QJsonObject contractDetails,
                                                                          QByteArray pdfBytes, QString documentNumber)
{
    // The session id, the stage and the cancel flag are members, so a second attempt would
    // overwrite those of the running one. The refusal leaves them untouched and emits nothing.
    if (m_processing)
        co_return ContractRenewalResult{false, std::nullopt, QStringLiteral("Sözleşme yenileme işlemi zaten devam ediyor")};
    m_processing = true;
    // A cancel asked of an earlier attempt must not stop this one.
    m_cancelRequested = false;
    m_sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        ContractRenewalResult result =
            co_await run(std::move(originalContract), std::move(newStartDate), std::move(newEndDate), std::move(newTitle),
                         newMonthlyFee, std::move(contractDetails), std::move(pdfBytes), std::move(documentNumber));
        co_return result;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Unexpected error in contract renewal"), e);
        const QString text = Logger::errorText(e);
        // Going through fail also clears m_processing; without that, an exception in run would
        // make every later renewal be refused as still running.
        co_return fail(QStringLiteral("Beklenmeyen hata"), text, QStringLiteral("Beklenmeyen hata: ") + text);
    }
}

OwnedTask<ContractRenewalResult> ContractRenewalServiceV2::run(Contract original, QDateTime start, QDateTime end,
                                                                 QString title, double fee, QJsonObject details,
                                                                 QByteArray pdfBytes, QString documentNumber)
{
    // The last argument, true, sets cancelled in the result, so callers can tell a user's stop
    // from a real failure although success is false in both.
    const auto cancelled = [this] {
        return fail(kCancelledText, QStringLiteral("İşlem kullanıcı tarafından iptal edildi; hiçbir değişiklik kaydedilmedi."),
                    kCancelledText, true);
    };

    updateStage(ContractRenewalStage::checkingInternet, QStringLiteral("İnternet bağlantısı kontrol ediliyor..."), 5);
    if (!co_await m_connectivity.hasInternetConnection())
        co_return fail(QStringLiteral("İnternet bağlantısı yok"),
                       QStringLiteral("İnternet bağlantısı gereklidir. Lütfen internet bağlantınızı kontrol edin."),
                       QStringLiteral("İnternet bağlantısı gereklidir"));
    if (!co_await m_connectivity.isInternetStable())
        co_return fail(QStringLiteral("İnternet bağlantısı kararsız"),
                       QStringLiteral("İnternet bağlantınız kararsız görünüyor. Stabil bir bağlantı gereklidir."),
                       QStringLiteral("İnternet bağlantısı kararsız"));
    // Nothing has been stored or staged yet, so a cancel here and after the pause below needs no
    // cleanup.
    if (m_cancelRequested)
        co_return cancelled();

    updateStage(ContractRenewalStage::preparingData, QStringLiteral("Veriler hazırlanıyor..."), 15);
    co_await Async::sleep(m_preparePause);
    if (m_cancelRequested)
        co_return cancelled();

    // The PDF arrives finished in pdfBytes; this stage is only reported before the upload starts.
    updateStage(ContractRenewalStage::generatingPdf, QStringLiteral("PDF oluşturuluyor..."), 25);

    updateStage(ContractRenewalStage::uploadingPdf, QStringLiteral("PDF yükleniyor..."), 40);
    QString pdfPath;
    // Holds the upload's error text so that the failure is reported as a PDF problem and not as
    // renewContract's general unexpected error.
    std::optional<QString> uploadError;
    try {
        pdfPath = co_await m_storage.storeContractPdf(pdfBytes, QStringLiteral("contract_renewal_%1.pdf").arg(*m_sessionId));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("PDF upload failed"), e);
        uploadError = Logger::errorText(e);
    }
    if (uploadError)
        co_return fail(QStringLiteral("PDF yüklenemedi"), QStringLiteral("PDF yüklenirken hata oluştu: ") + *uploadError,
                       QStringLiteral("PDF yüklenemedi"));
    if (pdfPath.isEmpty() || pdfPath.startsWith(QLatin1String("local://")))
        co_return fail(QStringLiteral("PDF yolu bulunamadı"),
                       QStringLiteral("PDF yükleme başarısız oldu veya PDF yolu alınamadı"),
                       QStringLiteral("PDF yolu bulunamadı"));
    // From here on a PDF is stored, so a cancel cleans up first. cancelled() comes after the
    // cleanup because it releases m_processing, and a new attempt would then replace the session
    // id the cleanup uses.
    if (m_cancelRequested) {
        co_await cleanupStagedData();
        co_return cancelled();
    }

    updateStage(ContractRenewalStage::stagingRenewal, QStringLiteral("Sözleşme yenileme hazırlanıyor..."), 60);
    QJsonObject staging{{"sessionId", *m_sessionId},
                        {"originalContractId", original.id},
                        {"newStartDate", localIsoText(start)},
                        {"newEndDate", localIsoText(end)},
                        {"newMonthlyFee", fee},
                        {"newTitle", title},
                        {"contractDetails", details},
                        {"pdfPath", pdfPath},
                        {"smsNotification", true},
                        {"emailNotification", true}};
    // The key is left out, not sent empty, when the caller gave no document number.
    if (!documentNumber.isEmpty())
        staging.insert("documentNumber", documentNumber);
    const QJsonObject staged =
        co_await call(QStringLiteral("renewAndStageContract"), staging, QStringLiteral("Error staging renewal data"));
    // A reply whose success is missing or not a boolean, such as the text "true", is malformed and
    // throws to renewContract. Errors caught in call carry a real false and take the branch below
    // instead.
    if (!staged.value("success").isBool())
        throw std::runtime_error(("Geçersiz yanıt: " + staged.value("error").toString(QStringLiteral("success yok")))
                                     .toStdString());
    if (!staged.value("success").toBool()) {
        const QString error = staged.value("error").toString(QStringLiteral("Unknown staging error"));
        // the stored PDF is an orphan now
        co_await cleanupStagedData();
        co_return fail(QStringLiteral("Sözleşme hazırlanamadı"), error, error);
    }
    // The last look at the cancel flag. No co_await lies between this check and the change to
    // committingToDatabase, after which canCancel gives false, so an accepted cancel is not
    // overlooked.
    if (m_cancelRequested) {
        co_await cleanupStagedData();
        co_return cancelled();
    }

    updateStage(ContractRenewalStage::committingToDatabase, QStringLiteral("Veritabanına kaydediliyor..."), 80);
    // The commit carries only the session id, so it must be the same one the staging was sent
    // under.
    QJsonObject commit;
    commit.insert(QStringLiteral("sessionId"), *m_sessionId);
    const QJsonObject committed =
        co_await call(QStringLiteral("commitStagedRenewal"), commit, QStringLiteral("Error committing staged renewal"));
    if (!committed.value("success").isBool())
        throw std::runtime_error(("Geçersiz yanıt: " + committed.value("error").toString(QStringLiteral("success yok")))
                                     .toStdString());
    if (!committed.value("success").toBool()) {
        const QString error = committed.value("error").toString(QStringLiteral("Unknown commit error"));
        co_await cleanupStagedData();
        co_return fail(QStringLiteral("Veritabanına kaydedilemedi"), error, error);
    }

    updateStage(ContractRenewalStage::completed, QStringLiteral("Sözleşme başarıyla yenilendi!"), 100);
    m_processing = false;
    // Success does not guarantee an id: when contractId is missing or not a string, the result is
    // successful with an empty contractId, and callers must check it.
    const QJsonValue id = committed.value("contractId");
    co_return ContractRenewalResult{true, id.isString() ? std::optional<QString>(id.toString()) : std::nullopt,
                                    std::nullopt};
}
