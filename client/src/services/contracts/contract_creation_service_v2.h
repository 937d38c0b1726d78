#pragma once

#include "enums/enum_names.h"
#include "models/building.h"
#include "models/customer.h"
#include "models/elevator.h"
#include "utils/owned_task.h"
#include "utils/staged_attempt.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class ConnectivityService;
class EdgeFunctionService;
class StorageService;

// Where one creation attempt stands; stages compare by this order.
enum class ContractCreationStage {
    idle,
    checkingInternet,
    preparingData,
    generatingPdf,
    uploadingPdf,
    stagingData,
    committingToDatabase,
    completed,
    failed
};

template <>
struct EnumNames<ContractCreationStage> {
    static constexpr const char* type = "ContractCreationStage";
    static constexpr std::array names{"idle",         "checkingInternet", "preparingData",
                                      "generatingPdf", "uploadingPdf",    "stagingData",
                                      "committingToDatabase", "completed", "failed"};
};

struct ContractCreationResult {
    bool success = false;
    std::optional<QString> contractId;
    std::optional<QStringList> elevatorIds;
    std::optional<QString> error;
};

// Creates a new contract in the backend in stages: connection check,
// validation, the PDF stored in the "contracts" bucket (three attempts), the
// customer, building, elevators and contract staged under a fresh session id
// and committed by "contract-operations"; a failed commit or anything
// unexpected asks the backend to drop the session. Observable: `changed`
// after every stage change and once more at the end.
class ContractCreationServiceV2 : public QObject, public StagedAttempt<ContractCreationStage> {
    Q_OBJECT
public:
    ContractCreationServiceV2(ConnectivityService& connectivity, EdgeFunctionService& functions, StorageService& storage,
                              QObject* parent = nullptr);

    // Never throws for a failure of its steps: those give a failed result.
    OwnedTask<ContractCreationResult> createContract(Building building, QString buildingName, QJsonObject contractData,
                                                       Customer customer, QList<Elevator> elevators,
                                                       QByteArray pdfBytes);

    // The wait after upload attempt k is k times this (1 s; tests shorten it).
    void setUploadRetryUnit(std::chrono::milliseconds unit) { m_retryUnit = unit; }

    static QString stageText(ContractCreationStage stage) { return enumTextForm(stage); }
    // The first broken rule's message, or none.
    static std::optional<QString> validateContractData(const Building& building, const QJsonObject& contractData,
                                                       const Customer& customer, const QList<Elevator>& elevators);
    // The "data" of validateAndStageContract.
    static QJsonObject stageRequest(const QString& sessionId, const Building& building, const QJsonObject& contractData,
                                    const Customer& customer, const QList<Elevator>& elevators, const QString& pdfPath,
                                    qint64 pdfSize);
    // "PDF yükleniyor... (1.50 MB)"
    static QString uploadMessage(qint64 bytes);

signals:
    void changed();

private:
    void updateStage(ContractCreationStage stage, const QString& message, double progress,
                     std::optional<QString> details = std::nullopt);
    ContractCreationResult fail(const QString& message, std::optional<QString> details, const QString& error);
    OwnedTask<QJsonObject> call(QString action, QJsonObject data);
    OwnedTask<QJsonObject> uploadPdfWithRetry(QString buildingName, QByteArray pdfBytes);
    OwnedTask<void> cleanupStagedData();
    OwnedTask<ContractCreationResult> run(Building building, QString buildingName, QJsonObject contractData,
                                            Customer customer, QList<Elevator> elevators, QByteArray pdfBytes);

    ConnectivityService& m_connectivity;
    EdgeFunctionService& m_functions;
    StorageService& m_storage;
    std::chrono::milliseconds m_retryUnit{1000};
};
