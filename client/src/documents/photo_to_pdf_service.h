#pragma once

#include "platform/core/media_picker.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

class BackendClient;

// The contract PDF of an imported paper contract: its photos, one A4 page
// each, or the firm's default contract PDF. Only bytes are given back.
class PhotoToPdfService {
public:
    static constexpr qint64 kPhotoLimitBytes = 15LL * 1024 * 1024;
    static constexpr const char* kDefaultBucket = "contracts";
    static constexpr const char* kDefaultObject = "2025-06/sozlesme_sistem.pdf";
    static constexpr const char* kDefaultAsset = "assets/pdf/sozlesme_sistem.pdf";

    // A photo that cannot be read (missing, over 15 MB, no image) is skipped;
    // an empty list or a failure outside the photos throws
    // "PDF oluşturma hatası: ...".
    static QCoro::Task<QByteArray> convertPhotosToPdf(QList<PickedMedia> photos);
    // Storage object, else the asset copy, else a generated page. client:
    // the shared backend client when none.
    static QCoro::Task<QByteArray> getDefaultContractPdf(BackendClient* client = nullptr);
    static QByteArray createFallbackPdf();
    // "assets/fonts/NotoSans-Regular.ttf", else Helvetica.
    static QString loadFont();
};
