#pragma once

#include "models/contract_photo.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class BackendClient;
class ContractFormProvider;
class EdgeFunctionService;
class IAuthService;
class IUserService;

// A paper-contract import in two phases over one contract form; each phase
// runs on an object of its own and hands its results on through the form.
//  - prepareImportEntities: the customer (found or made), the building, its
//    blocks and elevators; their ids go into the form.
//  - processImportPhotosAndSave: the contract, its photos and their PDF, the
//    technician. A second run after a failure keeps the contract id and the
//    document number of the first, so no second contract is saved.
// Nothing is undone after a failure.
class ContractImportService : public virtual TaskOwner {
public:
    using SuccessCallback = std::function<void()>;
    using LoadingCallback = std::function<void(bool)>;
    using ErrorCallback = std::function<void(const QString&)>;

    // The setting that holds the lifetime of the contract PDF's signed address, in seconds.
    static constexpr const char* kSignedUrlLifetimeSetting = "contract_import_signed_url_seconds";
    static constexpr qint64 kDefaultSignedUrlLifetime = 31536000; // 365 days
    static qint64 signedUrlLifetimeSeconds();

    // Made with keptByItsTasks, a phase runs to its end when the screen that
    // started it is gone; the form is kept as long as the service.
    ContractImportService(IAuthService& auth, std::shared_ptr<ContractFormProvider> form, SuccessCallback onSuccess,
                          QString managerId,
                          LoadingCallback onLoading, ErrorCallback onError, BackendClient& client, IUserService& users,
                          EdgeFunctionService& edge);

    const QString& managerId() const { return m_managerId; }

    // Phase 1: on failure the error callback has been called and the failure is passed on.
    OwnedTask<void> prepareImportEntities();
    // Phase 2: the same on failure; calls neither the success nor the loading callback.
    OwnedTask<void> processImportPhotosAndSave();

    // Why the chosen technician could not be made the building's, after a
    // phase 2 whose contract was saved all the same; none when he was.
    const std::optional<QString>& assignmentFailure() const { return m_assignmentFailure; }

    // The contract details record saved with the contract.
    QJsonObject buildContractDetails() const;
    // "<year>-<MM>/sozlesme_sistem.pdf" without photos, else the contract's own PDF name.
    QString contractFilePath(const QString& documentNumber) const;

private:
    OwnedTask<void> prepareContractEntities();
    OwnedTask<QString> existingCustomerCode(QString customerId);
    OwnedTask<ContractPhoto> uploadPhoto(QString path, int n);
    OwnedTask<std::optional<QString>> storePdf();
    OwnedTask<void> saveBasicContractToDatabase();
    OwnedTask<void> processContractPhotos();
    OwnedTask<void> updateContractWithPdf();
    OwnedTask<void> assignTechnicianToBuilding();
    OwnedTask<QJsonObject> call(QString function, QString action, QJsonObject data, bool managerHeader = true);
    QString buildingTitle() const;

    IAuthService& m_auth;
    std::shared_ptr<ContractFormProvider> m_formHold;
    ContractFormProvider& m_form;
    SuccessCallback m_onSuccess;
    LoadingCallback m_onLoading;
    ErrorCallback m_onError;
    BackendClient& m_client;
    IUserService& m_users;
    EdgeFunctionService& m_edge;
    QString m_managerId;

    std::optional<QString> m_customerId;
    std::optional<QString> m_customerCode;
    std::optional<QString> m_buildingId;
    QStringList m_elevatorIds;
    std::optional<QString> m_contractId;
    QString m_documentNumber;
    QList<ContractPhoto> m_uploadedPhotos;
    std::optional<QString> m_assignmentFailure;
};
