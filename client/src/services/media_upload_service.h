#pragma once

#include "enums/media_source.h"
#include "models/maintenance_media.h"
#include "platform/core/media_picker.h"
#include "services/core/base_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class EdgeFunctionService;

// Photos and videos of a running maintenance or of an issue being resolved:
// the user chooses camera or gallery and photo or video, the file is picked,
// checked against its size limit and sent to media-operations as base64; the
// reply becomes a MaintenanceMedia. Media are listed and deleted through the
// same function; the backend stores the files.
class MediaUploadService : public BaseService {
public:
    static constexpr qint64 kMaxPhotoBytes = 15LL * 1024 * 1024;
    static constexpr qint64 kMaxVideoBytes = 100LL * 1024 * 1024;
    static constexpr int kMaxVideoSeconds = 20;

    // picker: the shared one when none
    explicit MediaUploadService(EdgeFunctionService& functions, MediaPicker* picker = nullptr);

    QCoro::Task<std::optional<MediaSource>> showMediaPickerDialog(QObject* context);
    // none when nothing was picked; a failure raises "Medya seçilirken ve yüklenirken bir hata oluştu",
    // an upload whose answers were lost CreateCheck::UnknownOutcome (after `onChecking`, when its check began)
    QCoro::Task<std::optional<MaintenanceMedia>> pickMediaAndUpload(QString description, QString ownerId, bool isIssue,
                                                                    MediaSource source, QString uploaderId,
                                                                    std::function<void()> onChecking = {});
    // empty on any failure
    QCoro::Task<QList<MaintenanceMedia>> getIssueMedia(QString issueId);
    QCoro::Task<QList<MaintenanceMedia>> getMaintenanceMedia(QString maintenanceId);
    // whether the backend deleted it; false on any failure
    QCoro::Task<bool> deleteMedia(QString mediaId, bool isIssue);
    QCoro::Task<bool> deleteIssueMedia(QString mediaId) { return deleteMedia(std::move(mediaId), true); }

    static bool isVideoFile(const QString& path);
    static QString contentTypeFor(const QString& path);

private:
    QCoro::Task<MaintenanceMedia> uploadFile(PickedMedia file, QString ownerId, bool isIssue, QString description,
                                             QString uploaderId, std::function<void()> onChecking);
    QCoro::Task<QList<MaintenanceMedia>> listMedia(QString action, QString idKey, QString ownerId, QString logText);

    EdgeFunctionService& m_functions;
    MediaPicker& m_picker;
    // The media id made for a file (by its owner and its bytes) whose upload
    // got no answer: the same file picked again is sent under it, and the
    // backend answers with the medium it may have stored.
    QHash<QString, QString> m_unsettled;
};
