/*
 * Produces the bytes of a contract PDF, either from photos or from a ready-made document. For
 * photos, each file passes through readPhoto and decode and is then drawn on a page of its own.
 * For the default contract, storage, the asset and a generated page are tried in that order, and a
 * failed source is logged before the next is tried. Only when the last source fails does the
 * caller get an exception.
 */
#include "documents/photo_to_pdf_service.h"

#include "documents/document_assets.h"
#include "documents/pdf_canvas.h"
#include "services/core/backend_client.h"
#include "services/core/storage_bucket.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {


// The file's bytes, refusing a file over the limit before reading more than it.
QByteArray readPhoto(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Fotoğraf okunamadı: ") + file.errorString());
    // Asking for one byte more than the limit tells a full-sized file from an oversized one: with
    // a limit of 15728640, a result of 15728641 bytes is refused and 15728640 passes. An empty
    // file passes here and fails in decode.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        throw AppException(QStringLiteral("Fotoğraf boyutu çok büyük (maksimum 15MB)"));
    return bytes;
}

QImage decode(const QByteArray& bytes)
{
    // QBuffer wants a pointer to a non-const array. The copy shares its data with the original, so
    // the photo's bytes are not duplicated by it.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw AppException(QStringLiteral("Fotoğraf bir resim değil: ") + reader.errorString());
    return image;
}

} // namespace

// Nothing is awaited in the body, so reading, decoding and drawing run in one go on the calling
// thread.
QCoro::Task<QByteArray> PhotoToPdfService::convertPhotosToPdf(QList<PickedMedia> photos)
{
    Logger::info(QStringLiteral("Converting %1 photos to PDF (photos only, no text)").arg(photos.size()));
    try {
        if (photos.isEmpty())
            throw AppException(QStringLiteral("No photos provided for PDF conversion"));
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        {
            // The canvas writes through the buffer into bytes. Its block ends before bytes is
            // logged and returned, so the canvas is gone by then.
            PdfCanvas canvas(&out, QPageLayout::Portrait, QStringLiteral("Sözleşme"));
            const QRectF page(QPointF(0, 0), canvas.pageSize());
            int pages = 0;
            for (int i = 0; i < photos.size(); ++i) {
                const PickedMedia& photo = photos.at(i);
                QImage image;
                // Only reading and decoding are covered by this inner try. An exception while
                // drawing reaches the outer catch and fails the whole document.
                try {
                    image = decode(readPhoto(photo.path, kPhotoLimitBytes));
                } catch (const std::exception& e) {
                    Logger::error(QStringLiteral("Error processing photo %1: %2").arg(i + 1).arg(photo.path), e);
                    Logger::warning(QStringLiteral("Skipping photo %1 due to error").arg(i + 1));
                    continue;
                }
                // pages counts the photos drawn, not the list position, so a skipped photo leaves
                // no blank page. If the first of three is unreadable, the second finds pages at 0
                // and uses the page already open, and the third finds 1 and starts a new one.
                if (pages++ > 0)
                    canvas.newPage();
                canvas.drawImageFit(page, image);
            }
            // Reached with 0 when every photo was skipped. The outer catch then adds its prefix to
            // this message.
            if (pages == 0)
                throw AppException(QStringLiteral("Fotoğrafların hiçbiri okunamadı"));
            canvas.finish();
        }
        Logger::info(QStringLiteral("Successfully converted %1 photos to PDF (%2 bytes)").arg(photos.size()).arg(bytes.size()));
        co_return bytes;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error converting photos to PDF"), e);
        throw AppException(QStringLiteral("PDF oluşturma hatası: ") + export_files::errorMessage(e));
    }
}

QCoro::Task<QByteArray> PhotoToPdfService::getDefaultContractPdf(BackendClient* client)
{
    Logger::info(QStringLiteral("Loading default contract PDF"));
    try {
        BackendClient& backend = client ? *client : BackendClient::shared();
        StorageBucket bucket = backend.storage(QString::fromLatin1(kDefaultBucket));
        const QByteArray stored = co_await bucket.download(QString::fromLatin1(kDefaultObject));
        // An empty object counts as a failure, so the asset gets its turn instead of the caller
        // receiving no bytes.
        if (stored.isEmpty())
            throw AppException(QStringLiteral("the stored object is empty"));
        Logger::info(QStringLiteral("Loaded default contract PDF from storage (%1 bytes)").arg(stored.size()));
        co_return stored;
    } catch (const std::exception& e) {
        // Not rethrown: control leaves the handler and goes on to the asset below.
        Logger::warning(QStringLiteral("Could not load default PDF from storage: ") + export_files::errorMessage(e));
    }
    try {
        const QByteArray asset = DocumentAssets::read(QString::fromLatin1(kDefaultAsset));
        if (asset.isEmpty())
            throw AppException(QStringLiteral("the asset is empty"));
        Logger::info(QStringLiteral("Loaded default contract PDF from assets (%1 bytes)").arg(asset.size()));
        co_return asset;
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Could not load default PDF from assets: ") + export_files::errorMessage(e));
    }
    try {
        co_return createFallbackPdf();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error getting default contract PDF"), e);
        throw AppException(QStringLiteral("Varsayılan sözleşme PDF'i yüklenemedi: ") + export_files::errorMessage(e));
    }
}

// Returns a font family name for PdfCanvas::font, not a path or font data. A font that fails to
// load costs only the typeface, not the page.
QString PhotoToPdfService::loadFont()
{
    try {
        return DocumentFonts::load(QStringLiteral("assets/fonts/NotoSans-Regular.ttf"));
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Could not load custom font, using default: ") + export_files::errorMessage(e));
        return QStringLiteral("Helvetica");
    }
}

QByteArray PhotoToPdfService::createFallbackPdf()
{
    const QString family = loadFont();
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    {
        PdfCanvas canvas(&out, QPageLayout::Portrait, QStringLiteral("BAKIM SÖZLEŞMESİ"));
        // At 72 points to the inch, 2 / 2.54 * 72 gives 56.69.
        constexpr double margin = 56.69; // 2 cm
        const QRectF area(margin, margin, canvas.pageSize().width() - 2 * margin,
                          canvas.pageSize().height() - 2 * margin);
        struct Line {
            QString text;
            double size;
            bool bold;
            QColor color;
            double gapAfter;
        };
        const Line lines[] = {
            {QStringLiteral("BAKIM SÖZLEŞMESİ"), 24, true, Qt::black, 40},
            {QStringLiteral("Bu sözleşme sisteme import edilmiştir."), 16, false, Qt::black, 20},
            {QStringLiteral("Sözleşme detayları sistem içerisinde mevcuttur."), 14, false, QColor(0x61, 0x61, 0x61), 0},
        };
        // All lines are wrapped before the first is drawn, because the start position depends on
        // the height of the whole block. The last gap is 0, so no trailing space shifts the block
        // upwards.
        double total = 0;
        QList<WrappedText> wrapped;
        for (const Line& line : lines) {
            wrapped.append(canvas.wrap(PdfCanvas::font(family, line.size, line.bold), line.text, area.width()));
            total += wrapped.last().height() + line.gapAfter;
        }
        // On a page 841.89 high the area is 728.51 high; a block of 128.51 then starts at 56.69 +
        // 300 = 356.69.
        double y = area.top() + (area.height() - total) / 2;
        // The bound has to match the number of entries in lines, and wrapped holds one entry for
        // each in the same order.
        for (int i = 0; i < 3; ++i) {
            const Line& line = lines[i];
            canvas.drawLines(QRectF(area.left(), y, area.width(), wrapped[i].height()), Qt::AlignHCenter,
                             PdfCanvas::font(family, line.size, line.bold), line.color, wrapped[i]);
            y += wrapped[i].height() + line.gapAfter;
        }
        canvas.finish();
    }
    Logger::info(QStringLiteral("Created fallback PDF (%1 bytes)").arg(bytes.size()));
    return bytes;
}
