#pragma once

#include "documents/contract_form_pdf.h"
#include "models/contract.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

class BackendClient;
class EdgeFunctionService;
class StorageService;

// The renewed contract rendered on the device: the contract form filled with
// the renewal's dates, fee, elevators, terms and signatures, the customer,
// building and technician fetched fresh, and the new contract's number.
namespace ContractRenewalPdf {

std::optional<QString> extractSpecialTerm(const QJsonObject& contractInfo, int index,
                                          const std::optional<QJsonObject>& section);
QString safeStringValue(const QJsonObject& map, const QString& key);
QString oldLayoutTypeLabel(const QString& type);

// What the lookups gave (empty maps: not given or failed).
struct Lookups {
    std::optional<QJsonObject> building; // the reply's "building"
    std::optional<QJsonObject> technician; // the reply's "user"
};
ContractFormInput formInput(const Contract& contract, const QJsonObject& details, const Lookups& lookups,
                            const QString& documentNumber);

struct Services {
    EdgeFunctionService* functions = nullptr;
    StorageService* storage = nullptr;
    BackendClient* client = nullptr;
};
// The path of the PDF kept under the documents folder; throws on a failure of
// the form, the file or the copy ("Error generating renewed contract PDF" logged).
QCoro::Task<QString> generateRenewedContractPdf(Services services, Contract contract, QJsonObject details,
                                                QString documentNumber);

} // namespace ContractRenewalPdf
