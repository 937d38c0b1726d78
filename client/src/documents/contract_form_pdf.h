#pragma once

#include "utils/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the maintenance contract states, as the contract wizard and the
// renewal pass it.
struct ContractFormInput {
    QString customerName;
    QString customerIdentityNumber;
    QString customerEmail;
    QString customerPhone;
    QString buildingName;
    QString buildingAddress;
    QString district;
    QString province;
    std::optional<QString> buildingTaxNumber;
    QString documentNumber;
    QString elevatorCount;
    QString elevatorBrand;
    QString elevatorType;
    QString capacity;
    QString speed;
    QString numberOfStops;
    QString ropeSize;
    bool hasGear = false;
    bool hasMotor = false;
    QString totalMonthlyFee; // a decimal number, "," or "." as separator
    QDateTime startDate;
    QDateTime endDate;
    std::optional<QString> specialTerms1;
    std::optional<QString> specialTerms2;
    std::optional<QString> specialTerms3;
    bool emailNotificationWanted = false;
    bool smsNotificationWanted = false;
    std::optional<QString> customerSignature;   // PNG in base64
    std::optional<QString> technicianSignature; // PNG in base64
    QString technicianName;
    std::optional<QString> technicianIdentityNumber;
    std::optional<QString> technicianCertificateNumber;
    bool useElevatorSpecs = false;
    std::optional<QList<QJsonObject>> elevatorSpecs; // "blockName", "serialNumber", "brand", "type", ...
    QStringList blockNames;
    QHash<int, QStringList> serialNumbersPerBlock; // block position from 0
    QStringList elevatorIdentifiersPerBlock;
    std::optional<QString> assignedTechnicianName;
    std::optional<QString> assignedTechnicianQualification;
    std::optional<QString> contractCreatorName;
    std::optional<QString> contractCreatorIdentity;
    // The contract creator's own signature; the creator's field stays empty without it.
    std::optional<QString> contractCreatorSignature;
};

namespace ContractFormPdf {

// Slots of elevators and lines of blocks on one page of the form.
constexpr int kSlotsPerPage = 15;
constexpr int kBlocksPerPage = 5;

// The fee as the form writes it: none for a fee of zero ("Ücretsiz"). An
// empty text is zero; a text that reads as no number, or as a negative or
// endless one, raises AppException.
std::optional<double> parseFee(const QString& text);
// Shortest decimal text that reads back the same, a whole value with ".0".
QString numberText(double value);
// "1", "2" whole years, or "<days> (gün)" under a year.
QString contractLength(const QDateTime& start, const QDateTime& end);

// The text values of the single fields, the per-elevator slots of the first
// page of slots and the first block lines, by field name.
QHash<QString, QString> fieldValues(const ContractFormInput& input, const QDate& today);

// Fills the form template, stamps the values onto its pages (continuing the
// elevator slots and block lines on further copies of their page when there
// are more than fit), drops the fields and writes
// "<customer name> - Bakım Sözleşmesi.pdf" into the temporary folder. The
// file's path; raises "Bakım sözleşmesi oluşturulurken hata: <error>".
QCoro::Task<QString> generateMaintenanceContract(ContractFormInput input, ClockFn clock = systemClock());

// The same without the event loop (the task above wraps it).
QString generate(const ContractFormInput& input, const QDate& today);

} // namespace ContractFormPdf
