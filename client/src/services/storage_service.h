#pragma once

#include "platform/core/connectivity_platform.h"
#include "platform/core/file_facilities.h"
#include "utils/clock.h"
#include "utils/owned_task.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class BackendClient;

struct ContractFileInfo {
    QString pdfPath; // where the file was stored, as uploadPdfToSupabase gave it
};

// A contract PDF waiting for the network: the file on the device and the key
// its caller was given when it was queued (the key it is stored under).
struct UploadQueueEntry {
    QString localPath;
    QString remotePath;
};

struct StorageServiceOptions {
    ConnectivityPlatform* connectivity = nullptr; // the shared ones when none
    WellKnownFolders* folders = nullptr;
    SaveFileDialog* saveDialog = nullptr;
    ShareSheet* shareSheet = nullptr;
    ClockFn clock = systemClock(); // local time
};

// The contract PDFs: written into a dated folder on the device, uploaded into
// the bucket "contracts" (through upload-contract-file, else directly, else
// kept on the device only, which the returned "local://" path says), queued
// while offline and sent when the network returns, fetched into a cache when
// not on the device, saved elsewhere and shared.
class StorageService : public QObject {
    Q_OBJECT
public:
    using Options = StorageServiceOptions;
    static constexpr const char* kBucket = "contracts";

    explicit StorageService(BackendClient& client, Options options = {}, QObject* parent = nullptr);

    // The process-wide instance over the shared backend client.
    static StorageService& instance();

    OwnedTask<std::optional<ContractFileInfo>> uploadContractFile(QByteArray pdfBytes, QString buildingName);
    OwnedTask<std::optional<QString>> uploadContractPdf(QByteArray pdfBytes, QString fileName);
    // Stores the bytes under "<yyyy-MM>/<fileName>" in the bucket and gives the
    // key, or throws: it neither queues nor keeps them only on the device, so
    // a key it gives names a stored file.
    OwnedTask<QString> storeContractPdf(QByteArray pdfBytes, QString fileName);
    OwnedTask<QString> savePdfLocally(QByteArray pdfBytes, QString name, QString kind);
    OwnedTask<QString> uploadPdfToSupabase(QString localPath, std::optional<QString> buildingName = std::nullopt);
    OwnedTask<QString> getPdf(QString path);
    OwnedTask<QString> savePdfToCustomLocation(std::optional<QString> path);
    OwnedTask<void> sharePdf(std::optional<QString> path);

    // Sends what waits in the queue (run when the network returns).
    OwnedTask<void> processUploadQueue();
    const QList<UploadQueueEntry>& uploadQueue() const { return m_queue; }

    // Turkish letters to their plain forms; space / \ : < > " | ? * to "_".
    static QString sanitizeFileName(const QString& name);
    // The storage key a stored or local path stands for.
    static QString storageKeyOf(const QString& path);

private:
    OwnedTask<QString> uploadToSupabase(QString localPath, std::optional<QString> buildingName,
                                          std::optional<QString> key);
    OwnedTask<QString> downloadFromSupabase(QString path);
    QString queue(const QString& localPath);
    QString cacheDirectory() const;
    // A file the program wrote itself: inside its folders in the documents
    // folder, or inside its temporary folder.
    bool isOwnFile(const QString& path) const;
    QString documentsFolder() const;

    BackendClient& m_client;
    ConnectivityPlatform& m_connectivity;
    WellKnownFolders& m_folders;
    SaveFileDialog& m_saveDialog;
    ShareSheet& m_shareSheet;
    ClockFn m_clock;
    QList<UploadQueueEntry> m_queue;
};
