#pragma once

#include "utils/firm_time.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The records of the Excel imports: one workbook row, the previews with their
// field verdicts, the import's progress and outcome. Cell values are QVariants
// as the workbook reader gives them: invalid (empty), qlonglong, double, text.

// The 31 column titles of the template, in template order.
const QStringList& excelImportHeaders();

// The missing-value mark of the system (shown as "Bilinmiyor").
inline constexpr qint64 kImportUnknown = 9123;

// The text form of a cell value: a whole number in decimal, a real number as
// its shortest text with at least one digit after the point ("1500.0"),
// an empty cell "".
QString importCellText(const QVariant& value);
// The same for a real number alone.
QString importRealText(double value);

struct ExcelRow {
    QString buildingName;
    qint64 maintenanceNumber = 0;
    QString technicianName;
    std::optional<QString> email;
    bool emailNotification = false;
    QString warranty;
    std::optional<QString> companyName;
    qint64 numberOfStops = kImportUnknown;
    qint64 elevatorCount = 0;
    double unitPrice = 0;
    double totalPrice = 0;
    QString address;
    QString district;
    QString managerName;
    QString phone;
    bool smsNotification = false;
    QString customerTc = QStringLiteral("9123");
    std::optional<QString> taxNumber;
    std::optional<QString> buildingType;
    QString blockName = QStringLiteral("BLOK 1");
    QString elevatorSerial = QStringLiteral("9123");
    QString elevatorType = QStringLiteral("İNSAN");
    QString elevatorBrand = QStringLiteral("9123");
    QString elevatorModel = QStringLiteral("QORIN");
    QString elevatorCapacity = QStringLiteral("9123");
    QString elevatorSpeed = QStringLiteral("9123");
    QString ropeSize = QStringLiteral("9123");
    bool hasGear = false;
    bool hasMotor = false;
    QString contractStartDate;
    QString contractEndDate;
    // Not of the template: an "İL" column the sheet may add; the import
    // fills it in from the province list (BulkImportService::placeOf).
    QString province;
    // header text -> cell value, every column of the sheet
    QVariantMap rawData;
    // Number cells typed with a decimal comma that could not be taken as the
    // column's number, by the key of their field verdict ("durakSayisi",
    // "birimFiyati", ...): the preview refuses the row with the message.
    QMap<QString, QString> cellProblems;

    static ExcelRow fromJson(const QVariantMap& cells);
    QJsonObject toJson() const;
    QString combinedTechnicalSpecs() const;
    QString combinedContractDates() const;

    // The value rules of the columns.
    static QString parseStringWithDefault(const QVariant& value, const QString& fallback);
    static qint64 parseIntWithDefault(const QVariant& value);
    static qint64 parseIntSafely(const QVariant& value);
    static double parseDoubleSafely(const QVariant& value);
    static bool parseBoolValue(const QVariant& value);
    static QString parseExcelDate(const QVariant& value);
    // A number typed as Turkish text: "10,8", "1.500,50"; none for any other text.
    static std::optional<double> parseDecimalComma(const QString& text);
};

// ---------------------------------------------------------------- preview

enum class FieldValidationStatus { valid, info, warning, error };
QString fieldValidationStatusName(FieldValidationStatus status);

struct FieldValidation {
    QString fieldName;
    QString value;
    FieldValidationStatus status = FieldValidationStatus::valid;
    std::optional<QString> message;
    QJsonObject toJson() const;
};

struct PreviewRowData {
    int rowIndex = 0;
    ExcelRow excelRow;
    QList<FieldValidation> fieldValidations; // in the order of the field table
    bool hasErrors = false;
    bool hasWarnings = false;
    QStringList rowErrors;
    QStringList rowWarnings;
    const FieldValidation* validation(const QString& key) const;
    QJsonObject toJson() const;
};

struct CustomerSummary {
    QString customerName;
    QString phone;
    int buildingCount = 0;
    QStringList buildingNames;
    bool hasDuplicateBuildings = false;
    bool hasIncompleteData = false;
    QStringList issues;
    QJsonObject toJson() const;
};

struct CustomerInfo {
    std::optional<QString> profileId;
    QString phoneNumber;
    QString name;
    bool isExisting = true;
    int buildingCount = 0;
    QStringList existingBuildings;
    QJsonObject toJson() const;
};

// Keys of a map kept in the order they were first added.
template <typename V>
struct OrderedCounts {
    QStringList keys;
    QMap<QString, V> values;
    void add(const QString& key, const V& by)
    {
        if (!values.contains(key))
            keys.append(key);
        values[key] += by;
    }
    int size() const { return int(keys.size()); }
};

struct EnhancedImportPreview {
    int totalRecords = 0;
    int uniqueManagers = 0;
    int duplicateManagers = 0;
    int totalBuildings = 0;
    int totalElevators = 0;
    int totalContracts = 0;
    int totalBlocks = 0;
    QStringList warnings;
    QStringList errors;
    QList<QPair<QString, QStringList>> managerGroups; // phone -> building names, in order
    OrderedCounts<int> technicianCounts;
    OrderedCounts<int> buildingTypeCounts;
    OrderedCounts<int> blockCounts;
    QMap<QString, CustomerInfo> customerInfoMap;
    QList<PreviewRowData> previewData;
    QList<CustomerSummary> customerSummaries;
    QStringList critical;        // validationSummary "critical"
    QStringList summaryWarnings; // validationSummary "warnings"
    QStringList skipped;         // validationSummary "skipped"
    int skippedRows = 0;
    double dataQualityScore = 0;
    QJsonObject toJson() const;
};

// ---------------------------------------------------------------- results

struct ImportResult {
    bool success = false;
    int totalRecords = 0;
    int processedRecords = 0;
    int createdManagers = 0;
    int createdBuildings = 0;
    int createdElevators = 0;
    int createdContracts = 0;
    int createdBlocks = 0;
    int createdMaintenanceConfigs = 0;
    QStringList errors;
    QStringList warnings;
    qint64 duration = 0;
    QDateTime completedAt = FirmTime::now();
    std::optional<QString> transactionId;

    // The reply shape of the bulk-import function; a value of the wrong kind
    // throws AppException.
    static ImportResult fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    ImportResult copyWith(qint64 newDuration) const;
    // A failed import: the failure's text as the one error line.
    static ImportResult failure(const QString& error, qint64 duration);
};

struct ImportProgress {
    QString currentStep;
    int stepNumber = 0;
    int totalSteps = 0;
    double progress = 0;
    int recordsProcessed = 0;
    int totalRecords = 0;
    std::optional<QString> currentOperation;
    QDateTime timestamp = FirmTime::now();

    ImportProgress() = default;
    ImportProgress(QString step, int number, int total, double share, int processed, int records)
        : currentStep(std::move(step)), stepNumber(number), totalSteps(total), progress(share),
          recordsProcessed(processed), totalRecords(records)
    {
    }
    QJsonObject toJson() const;
};

// ---------------------------------------------------------------- multi-elevator

struct ParsedList {
    QStringList values;
    bool isRepeated = false;
};

struct ElevatorPreview {
    QString blockName;
    QString serialNumber;
    QString type;
    QString brand;
    QString model;
    QString capacity;
    QString speed;
    QString ropeSize;
    std::optional<bool> hasGear;
    std::optional<bool> hasMotor;
    qint64 floorsServed = kImportUnknown;
    double monthlyFee = 0;
    QStringList errors;
    QStringList warnings;
};

struct BuildingPreview {
    QString buildingName;
    QString address;
    QString district;
    QString managerName;
    QString phone;
    qint64 elevatorCount = 0;
    QList<ElevatorPreview> elevators;
    QStringList errors;
    std::optional<CustomerInfo> customerInfo;
    int rowIndex = 0; // the parsed row it came from
};

struct MultiImportPreview {
    int totalRows = 0;
    int totalBuildings = 0;
    qint64 totalElevators = 0;
    int totalBlocks = 0;
    QList<BuildingPreview> buildings;
    QStringList errors;
    QStringList warnings;
    bool hasErrors() const { return !errors.isEmpty(); }
    bool hasWarnings() const { return !warnings.isEmpty(); }
    QMap<QString, CustomerInfo> customerInfo;
};
