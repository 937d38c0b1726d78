/*
 * Offers a PDF from disk for printing and falls back to the system viewer. openPdf checks the
 * file, reads it whole and awaits the print dialog; an exception from the dialog leads to the
 * viewer. Success on either path returns at once, while failures meet in the outer catch and leave
 * with one common prefix.
 */
#include "documents/print_service.h"

#include "documents/document_assets.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {
// A4 is 210 by 297 mm; at 72 points to the inch, 210 / 25.4 * 72 gives 595.28.
const QSizeF kA4Points(595.28, 841.89);

} // namespace

QCoro::Task<void> PrintService::openPdf(QString path, Platform platform)
{
    PrintDialogPlatform& printDialog = platform.printDialog ? *platform.printDialog : PrintDialogPlatform::shared();
    UrlOpener& viewer = platform.viewer ? *platform.viewer : UrlOpener::shared();
    QString failure;
    try {
        Logger::info(QStringLiteral("PDF açılıyor: ") + path);
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile())
            throw AppException(QStringLiteral("PDF dosyası bulunamadı: ") + path);
        Logger::info(QStringLiteral("PDF dosya boyutu: %1 bytes").arg(info.size()));
        if (info.size() == 0)
            throw AppException(QStringLiteral("PDF dosyası boş"));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppException(QStringLiteral("PDF dosyası okunamadı: ") + file.errorString());
        const QByteArray bytes = file.readAll();

        // The job is named after the file: "/tmp/a.pdf" has its last slash at 4 and gives "a.pdf".
        // A path without a slash is used whole.
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        const QString jobName = slash < 0 ? path : path.mid(slash + 1);
        // Declared outside the handler because it is needed again if the viewer fails too.
        QString printError;
        try {
            // the same bytes for any paper the user picks: the layout is not redone
            const PrintDialogPlatform::BytesForPaper sameBytes = [bytes](QSizeF) { return bytes; };
            co_await printDialog.printDocument(jobName, kA4Points, sameBytes);
            Logger::info(QStringLiteral("PDF yazdırma penceresinde açıldı: ") + jobName);
            co_return;
        } catch (const std::exception& e) {
            printError = export_files::errorMessage(e);
        }
        Logger::warning(QStringLiteral("Yazdırma penceresi açılamadı, sistem görüntüleyicisi deneniyor: ") + printError);
        try {
            // The file URL is built from the absolute path, so a relative path does not depend on
            // the viewer's working directory.
            if (!viewer.open(QUrl::fromLocalFile(info.absoluteFilePath())))
                throw AppException(QStringLiteral("PDF dosyasını açacak bir uygulama bulunamadı"));
            Logger::info(QStringLiteral("PDF sistem görüntüleyicisinde açıldı: ") + path);
            co_return;
        } catch (const std::exception& e) {
            // The viewer's failure is only logged; the dialog's message is the one thrown below.
            Logger::error(QStringLiteral("PDF sistem görüntüleyicisinde açılamadı"), e);
        }
        throw AppException(printError);
    } catch (const std::exception& e) {
        failure = export_files::errorMessage(e);
        Logger::error(QStringLiteral("PDF açılırken hata"), e);
    }
    throw AppException(QStringLiteral("PDF açılırken hata: ") + failure);
}
