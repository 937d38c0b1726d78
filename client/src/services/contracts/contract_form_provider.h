#pragma once

#include "enums/building_type.h"
#include "models/building.h"
#include "models/customer.h"
#include "models/elevator.h"
#include "models/elevator_technical_specs.h"
#include "utils/owned_task.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QPair>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class EdgeFunctionService;

// The state of one contract form: what the new-contract wizard's steps (and the
// paper-contract import, in import mode) collected, the rules the steps share,
// and the records and contract header the staged creation stores.
//
// Fields are read through the getters of the same names and change only through
// the operations; every mutating operation emits `changed` once at its end
// (setBuildingInfo only when something changed; the technician lookup never).
// One form lives per opened wizard page.
class ContractFormProvider : public QObject {
    Q_OBJECT
    // read by name from loosely typed callers (the form travels as a QObject*)
    Q_PROPERTY(bool isImportMode READ isImportMode NOTIFY changed)
    Q_PROPERTY(bool hasWarranty READ hasWarranty NOTIFY changed)
    Q_PROPERTY(QVariant contractDetails READ contractDetailsVariant NOTIFY changed)

public:
    static constexpr int kMaxElevators = 15;
    static constexpr const char* kIdentityOrTaxRequired = "T.C. Kimlik No ya da Vergi No girilmesi zorunludur";
    static constexpr const char* kDefaultTechnicianName = "Teknisyen";

    // edgeFunctions serves the technician name lookup; without one the
    // program's registered service is used, when there is one.
    explicit ContractFormProvider(QObject* parent = nullptr, EdgeFunctionService* edgeFunctions = nullptr);
    void setEdgeFunctionService(EdgeFunctionService* edgeFunctions) { m_edge = edgeFunctions; }

    // --- customer ---
    const std::optional<QString>& customerType() const { return m_customerType; }
    const std::optional<QString>& customerName() const { return m_customerName; }
    const std::optional<QString>& companyName() const { return m_companyName; }
    const std::optional<QString>& identityNumber() const { return m_identityNumber; }
    const std::optional<QString>& phone() const { return m_phone; }
    const std::optional<QString>& email() const { return m_email; }
    bool smsNotification() const { return m_smsNotification; }
    bool emailNotification() const { return m_emailNotification; }

    // --- binding, ids and mode ---
    const std::optional<QString>& existingCustomerId() const { return m_existingCustomerId; }
    const std::optional<QString>& customerId() const { return m_customerId; }
    const std::optional<QString>& buildingId() const { return m_buildingId; }
    const std::optional<QStringList>& elevatorIds() const { return m_elevatorIds; }
    bool isImportMode() const { return m_isImportMode; }
    bool isContractCompleted() const { return m_isContractCompleted; }
    const QString& originalTechnicianId() const { return m_originalTechnicianId; }
    const std::optional<QString>& assignedTechnicianId() const { return m_assignedTechnicianId; }
    const std::optional<QString>& cachedTechnicianName() const { return m_cachedTechnicianName; }

    // --- building and blocks ---
    const QString& buildingName() const { return m_buildingName; }
    const QString& buildingAddress() const { return m_buildingAddress; }
    const QString& buildingProvince() const { return m_buildingProvince; }
    const QString& buildingDistrict() const { return m_buildingDistrict; }
    BuildingType buildingType() const { return m_buildingType; }
    std::optional<int> numberOfBlocks() const { return m_numberOfBlocks; }
    const QStringList& blockNames() const { return m_blockNames; }
    const QList<int>& blockElevatorCounts() const { return m_blockElevatorCounts; }
    const QMap<int, QStringList>& blockElevatorSerialNumbers() const { return m_blockElevatorSerialNumbers; }
    const std::optional<QString>& buildingTaxNumber() const { return m_buildingTaxNumber; }
    const std::optional<QString>& buildingTaxOffice() const { return m_buildingTaxOffice; }

    // --- contract terms and documents ---
    const std::optional<QDateTime>& contractStartDate() const { return m_contractStartDate; }
    const std::optional<QDateTime>& contractEndDate() const { return m_contractEndDate; }
    std::optional<double> monthlyMaintenanceFee() const { return m_monthlyMaintenanceFee; }
    // With the per-elevator specifications, whether every elevator is in
    // maintenance (with VAT): the contract holds what its elevators say.
    bool includeInMaintenance() const;
    bool includeVAT() const;
    bool hasWarranty() const { return m_hasWarranty; }
    const QString& contractTitle() const { return m_contractTitle; }
    const QString& specialTerm1() const { return m_specialTerm1; }
    const QString& specialTerm2() const { return m_specialTerm2; }
    const QString& specialTerm3() const { return m_specialTerm3; }
    bool contractApproved() const { return m_contractApproved; }
    const std::optional<QString>& customerSignature() const { return m_customerSignature; }
    const std::optional<QString>& technicianSignature() const { return m_technicianSignature; }
    const std::optional<QByteArray>& contractPdf() const { return m_contractPdf; }
    const std::optional<QJsonObject>& contractDetails() const { return m_contractDetails; }
    // Local image files of a paper contract, in page order.
    const QStringList& contractPhotos() const { return m_contractPhotos; }

    // --- elevator specifications ---
    // A copy: the list changes only through the operations below.
    QList<ElevatorTechnicalSpecs> elevatorSpecs() const { return m_elevatorSpecs; }
    bool useNewElevatorSpecsSystem() const { return m_useNewElevatorSpecsSystem; }

    // --- uniqueness checks (written by the customer step) ---
    bool isIdentityValidated() const { return m_isIdentityValidated; }
    const std::optional<QString>& identityValidationError() const { return m_identityValidationError; }
    bool isPhoneValidating() const { return m_isPhoneValidating; }
    bool isPhoneValidated() const { return m_isPhoneValidated; }
    const std::optional<QString>& phoneValidationError() const { return m_phoneValidationError; }

    // --- plain setters ---
    void setCustomerInfo(std::optional<QString> fullName, std::optional<QString> identityNumber,
                         std::optional<QString> phone, std::optional<QString> email, bool isCompany,
                         bool smsNotification, bool emailNotification);
    void setCompanyName(std::optional<QString> companyName);
    // The existing customer the form is opened for; also the records' customer id.
    void setExistingCustomerId(const QString& customerId);
    // The technician who opened the wizard (the importing manager in the import).
    void setOriginalTechnicianId(const QString& technicianId);
    void setAssignedTechnicianId(std::optional<QString> technicianId);
    void setCachedTechnicianName(std::optional<QString> name);
    void clearCachedTechnicianName();
    void setImportMode();
    // Ids of the records the import created.
    void setCreatedIds(const QString& buildingId, const QString& customerId, const QStringList& elevatorIds);
    // The id the import's building for this customer is sent under, made once
    // for the form's life: a building whose answer was lost is found again
    // under it, not made twice. Another customer's building gets another id.
    QString newBuildingId(const QString& customerId);
    void setBuildingTaxNumber(std::optional<QString> taxNumber);
    void setBuildingTaxOffice(std::optional<QString> taxOffice);
    // Stores what differs and notifies only when something changed. Empty
    // names or counts with a number of blocks give "Blok <n>" and one
    // elevator per block. The 15-elevator limit is not applied here.
    void setBuildingInfo(const QString& name, const QString& address, const QString& province,
                         const QString& district, BuildingType type, std::optional<int> numberOfBlocks,
                         const QStringList& blockNames = {}, const QList<int>& blockElevatorCounts = {});
    void setBlockElevatorSerialNumbers(int blockIndex, const QStringList& serialNumbers);
    // False (and nothing changes) when the counts sum to more than 15.
    bool setBlockElevatorCounts(const QList<int>& counts);
    bool updateBlockElevatorCount(int blockIndex, int count);
    void setContractStartDate(const QDateTime& date);
    void setContractEndDate(const QDateTime& date);
    void setMonthlyMaintenanceFee(double amount);
    void setHasWarranty(bool hasWarranty);
    void setContractTitle(const QString& title);
    void setContractPdf(const QByteArray& pdf);
    void setContractDetails(const QJsonObject& details);
    void setContractPhotos(const QStringList& photos);
    void setContractApproved(bool approved);
    void setSignature(const QString& signature);
    void setTechnicianSignature(const QString& signature);
    // Term 1, 2 or 3; any other number stores nothing but still notifies.
    void setSpecialTerm(int termNumber, const QString& text);
    void setContractCompleted();
    void enableNewElevatorSpecsSystem();
    void clearElevatorSpecs();
    // Throws AppException("Maksimum 15 asansör eklenebilir") when full.
    void addElevatorSpec(const ElevatorTechnicalSpecs& spec);
    // Throws AppException("Geçersiz asansör indeksi: <index>") outside the list.
    void updateElevatorSpec(int index, const ElevatorTechnicalSpecs& spec);
    // One specification per elevator of the blocks, at most 15; earlier
    // details are discarded.
    void initializeElevatorSpecsFromBlocks();
    // The list's block names and serial numbers as the blocks now give them
    // (names renamed, identities retyped), the entered details kept; nothing
    // when the blocks hold another number of elevators than the list.
    void refreshElevatorSpecIdentities();
    void setPhoneValidating();
    void setPhoneValidationResult(bool exists, const QString& message);
    void resetPhoneValidation();
    void setIdentityValidating();
    void setIdentityValidationResult(bool exists, const QString& message);
    // Every field back to its start value, except the existing customer id, the
    // original technician id and the uniqueness-check state.
    void resetForm();

    // --- derived values (none notifies) ---
    bool isCompany() const;
    bool isIdentityNumberProvided() const;
    QString buildingTypeString() const;
    int numberOfElevators() const;
    int totalElevatorCount() const;
    int remainingElevatorSlots() const;
    double totalMonthlyFeeFromSpecs() const;
    // The contract's monthly fee: the elevators' fees summed when each has its
    // own, else the fee given for the whole contract (0 when none was).
    double contractMonthlyFee() const;
    QStringList blockElevatorIds() const;
    QStringList getBlockElevatorSerialNumbers(int blockIndex) const;
    QDateTime elevatorContractStart() const;
    QDateTime elevatorContractEnd() const;

    // --- validators (change nothing) ---
    bool validateCustomerInfo() const;
    std::optional<QString> canProceedToElevatorStep() const;
    static bool validateTotalElevatorCount(const QList<int>& counts);
    bool validateElevatorSpecs() const;

    // --- records and technician name ---
    QString technicianNameSync() const;
    // Never fails: the cached name, the effective technician's, the first
    // technician's, else "Teknisyen". Caches what it finds without notifying.
    // edgeFunctions: the service to ask; null: the form's own or the program's.
    OwnedTask<QString> technicianName(EdgeFunctionService* edgeFunctions = nullptr);
    std::optional<Customer> customerProfile() const;
    std::optional<Building> building() const;
    QList<Elevator> elevators() const;
    // The contract header the staged creation stores; a new id on every call.
    QJsonObject getContractData() const;

signals:
    void changed();

private:
    template <typename T>
    static bool listEquals(const QList<T>& a, const QList<T>& b);
    QVariant contractDetailsVariant() const;
    EdgeFunctionService* edgeFunctions(EdgeFunctionService* given) const;
    // (block name, serial number) of each elevator of the blocks, in order, at most 15.
    QList<std::pair<QString, QString>> blockElevatorIdentities() const;

    EdgeFunctionService* m_edge = nullptr;

    std::optional<QString> m_customerType;
    std::optional<QString> m_customerName;
    std::optional<QString> m_companyName;
    std::optional<QString> m_identityNumber;
    std::optional<QString> m_phone;
    std::optional<QString> m_email;
    bool m_smsNotification = false;
    bool m_emailNotification = false;

    std::optional<QString> m_existingCustomerId;
    std::optional<QString> m_customerId;
    std::optional<QString> m_buildingId;
    std::optional<QStringList> m_elevatorIds;
    // the customer the new building's id was made for, and the id
    QPair<QString, QString> m_newBuildingId;
    bool m_isImportMode = false;
    bool m_isContractCompleted = false;
    QString m_originalTechnicianId;
    std::optional<QString> m_assignedTechnicianId;
    std::optional<QString> m_cachedTechnicianName;

    QString m_buildingName;
    QString m_buildingAddress;
    QString m_buildingProvince;
    QString m_buildingDistrict;
    BuildingType m_buildingType = BuildingType::apartment;
    std::optional<int> m_numberOfBlocks;
    QStringList m_blockNames;
    QList<int> m_blockElevatorCounts;
    QMap<int, QStringList> m_blockElevatorSerialNumbers;
    std::optional<QString> m_buildingTaxNumber;
    std::optional<QString> m_buildingTaxOffice;

    std::optional<QDateTime> m_contractStartDate;
    std::optional<QDateTime> m_contractEndDate;
    std::optional<double> m_monthlyMaintenanceFee;
    bool m_includeInMaintenance = false;
    bool m_includeVAT = false;
    bool m_hasWarranty = false;
    QString m_contractTitle;
    QString m_specialTerm1;
    QString m_specialTerm2;
    QString m_specialTerm3;
    bool m_contractApproved = false;
    std::optional<QString> m_customerSignature;
    std::optional<QString> m_technicianSignature;
    std::optional<QByteArray> m_contractPdf;
    std::optional<QJsonObject> m_contractDetails;
    QStringList m_contractPhotos;

    QList<ElevatorTechnicalSpecs> m_elevatorSpecs;
    bool m_useNewElevatorSpecsSystem = false;

    bool m_isIdentityValidated = false;
    std::optional<QString> m_identityValidationError;
    bool m_isPhoneValidating = false;
    bool m_isPhoneValidated = false;
    std::optional<QString> m_phoneValidationError;
};
