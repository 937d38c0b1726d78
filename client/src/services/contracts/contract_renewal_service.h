#pragma once

#include "enums/enum_names.h"
#include "models/contract.h"
#include "utils/owned_task.h"
#include "utils/staged_attempt.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class ConnectivityService;
class EdgeFunctionService;
class StorageService;

// Where one renewal attempt stands; stages compare by this order.
enum class ContractRenewalStage {
    idle,
    checkingInternet,
    preparingData,
    generatingPdf,
    uploadingPdf,
    stagingRenewal,
    committingToDatabase,
    completed,
    failed
};

template <>
struct EnumNames<ContractRenewalStage> {
    static constexpr const char* type = "ContractRenewalStage";
    static constexpr std::array names{"idle",           "checkingInternet", "preparingData",
                                      "generatingPdf",  "uploadingPdf",     "stagingRenewal",
                                      "committingToDatabase", "completed",  "failed"};
};

struct ContractRenewalResult {
    bool success = false;
    std::optional<QString> contractId;
    std::optional<QString> error;
    // The user stopped the attempt before anything was committed.
    bool cancelled = false;
};

// One renewal attempt: the PDF is stored, the renewal staged under a fresh
// session id and committed by "contract-operations"; a failed or cancelled
// attempt drops what it staged and the PDF it stored. Observable: `changed`
// after every stage change.
class ContractRenewalServiceV2 : public QObject, public StagedAttempt<ContractRenewalStage> {
    Q_OBJECT
public:
    ContractRenewalServiceV2(ConnectivityService& connectivity, EdgeFunctionService& functions, StorageService& storage,
                             QObject* parent = nullptr);

    // Never throws.
    OwnedTask<ContractRenewalResult> renewContract(Contract originalContract, QDateTime newStartDate,
                                                     QDateTime newEndDate, QString newTitle, double newMonthlyFee,
                                                     QJsonObject contractDetails, QByteArray pdfBytes,
                                                     QString documentNumber = {});

    // Asks the running attempt to stop. Before the commit is sent it stops at
    // the next step and cleans up; once sent, the commit's outcome stands.
    // False when it can no longer stop.
    bool requestCancel();
    bool canCancel() const;
    bool isCancelRequested() const { return m_cancelRequested; }

    // The pause of the data preparation (tests shorten it).
    void setPreparePause(std::chrono::milliseconds pause) { m_preparePause = pause; }

    static QString stageText(ContractRenewalStage stage) { return enumTextForm(stage); }
    // The local date-time as the staging map writes it.
    static QString localIsoText(const QDateTime& time);

signals:
    void changed();

private:
    void updateStage(ContractRenewalStage stage, const QString& message, double progress,
                     std::optional<QString> details = std::nullopt);
    ContractRenewalResult fail(const QString& message, const QString& details, const QString& error,
                               bool cancelled = false);
    OwnedTask<QJsonObject> call(QString action, QJsonObject data, QString errorLog);
    OwnedTask<void> cleanupStagedData();
    OwnedTask<ContractRenewalResult> run(Contract originalContract, QDateTime newStartDate, QDateTime newEndDate,
                                           QString newTitle, double newMonthlyFee, QJsonObject contractDetails,
                                           QByteArray pdfBytes, QString documentNumber);

    ConnectivityService& m_connectivity;
    EdgeFunctionService& m_functions;
    StorageService& m_storage;
    bool m_cancelRequested = false;
    std::chrono::milliseconds m_preparePause{500};
};
