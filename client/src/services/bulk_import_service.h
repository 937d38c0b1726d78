#pragma once

#include "models/city.h"
#include "models/import_models.h"

#include <QCoroTask>
#include <QSet>

#include <functional>

class BackendClient;

// The Excel bulk imports: reads the fixed 31-column workbook, previews and
// validates it, and sends it to bulk-import-operations (one elevator a row in
// batches of 25, or one building a row with its elevators in one request).
// Keeps no state between calls. Failures are AppExceptions whose text form is
// "Exception: <message>"; the two imports never fail but return a result.
class CacheManagerService;

class BulkImportService {
public:
    using ProgressCallback = std::function<void(const ImportProgress&)>;

    // `caches`, when given, is cleared after an import that created rows, so
    // the lists read afterwards show them.
    explicit BulkImportService(BackendClient& client, CacheManagerService* caches = nullptr);

    // The workbook's data rows in sheet order.
    static QList<ExcelRow> parseWorkbook(const QString& path);
    QCoro::Task<QList<ExcelRow>> parseExcelFile(QString path);

    QCoro::Task<EnhancedImportPreview> generatePreview(QString path);
    // stored phone -> the registered customer; empty on any failure
    QCoro::Task<QMap<QString, CustomerInfo>> fetchCustomerInfoByPhones(QStringList phones);
    QCoro::Task<ImportResult> executeImport(QString path, ProgressCallback progress);

    QCoro::Task<MultiImportPreview> generateMultiPreview(QString path);
    QCoro::Task<ImportResult> executeMultiImport(QString path, ProgressCallback progress);

    // The names PERSONEL may use: each active technician's full name in
    // capitals, the first name alone and, with two given names, both of them.
    QCoro::Task<QSet<QString>> technicianNames();
    static QSet<QString> technicianKeys(const QStringList& fullNames);

    // A row's province and district as the province list spells them (as the
    // program's own forms store them): the sheet's "İL" when it has one, else
    // the one province that has the district; or why the row has none.
    struct Place {
        QString province;
        QString district;
        std::optional<QString> problem;
    };
    static Place placeOf(const ExcelRow& row, const QList<City>& cities);
    // The rows with the places placeOf finds for them.
    static QList<ExcelRow> placed(QList<ExcelRow> rows, const QList<City>& cities);
    // The province list, loaded once; refuses when it cannot be read.
    static QCoro::Task<QList<City>> importCities();

    // The parts without the backend, for the screens and tests. Without a
    // province list the places are not looked at.
    static EnhancedImportPreview buildPreview(const QList<ExcelRow>& rows, const QSet<QString>& technicians,
                                              const QMap<QString, CustomerInfo>& customers,
                                              const QList<City>& cities = {});
    static MultiImportPreview buildMultiPreview(const QList<ExcelRow>& rows,
                                                const QMap<QString, CustomerInfo>& customers,
                                                const QList<City>& cities = {});
    static QList<FieldValidation> validateRow(const ExcelRow& row, const QSet<QString>& technicians);
    // The date check: none when the text passes, else the failure's message.
    static std::optional<QString> checkMMDDYYYYDate(const QString& text);
    static void populateGroupedValidationSummary(const QList<PreviewRowData>& rows, QStringList* critical,
                                                 QStringList* warnings);
    static ParsedList parseCommaSeparated(const std::optional<QString>& text, qint64 count);
    static std::optional<bool> parseMultiBool(const std::optional<QString>& text);
    static QJsonObject singleRowMap(const ExcelRow& row);
    static QJsonObject multiBuildingEntry(const BuildingPreview& building, const ExcelRow& row);
    static QString phoneKey(const QString& phone);

    static constexpr int kBatchSize = 25;
    static constexpr int kBatchPauseMs = 500;

private:
    QCoro::Task<ImportResult> executeImportWithBatches(QList<ExcelRow> rows, int total, ProgressCallback progress);
    QCoro::Task<ImportResult> executeImportViaEdgeFunction(QList<ExcelRow> batch);

    void forgetCachedRows(const ImportResult& result);

    BackendClient& m_client;
    CacheManagerService* m_caches;
};
