/*
 * Runs a QR label export from the question to the saved file as one coroutine. Rows are handled
 * one after the other, and a failed payload costs only its own page, while an error elsewhere in
 * the work ends the export with a message. The host can vanish during each wait, so `self` is
 * checked after a co_await before the host is used again.
 */
#include "components/qr_label_export.h"

#include "layouts/snack_bar.h"
#include "platform/core/file_facilities.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QFile>
#include <QWidget>

QCoro::Task<void> runQrLabelExport(QWidget* host, QrLabelJob job)
{
    QPointer<QWidget> self(host);
    if (job.busy)
        job.busy(true);
    // Each way out that leaves the host alive calls this, or the list would stay busy. It holds
    // references to `self` and `job`, which live in the coroutine's frame and so outlast the
    // waits.
    const auto finish = [&self, &job] {
        if (self && job.busy)
            job.busy(false);
    };
    const int count = job.count;
    if (count <= 0) {
        SnackBar::show(host, job.emptyText, SnackKind::info, 4000);
        finish();
        co_return;
    }
    // With the limit at 50, 50 rows go straight on and 51 are asked about.
    if (count > job.confirmAbove) {
        Question question = job.confirm;
        question.text = question.text.arg(count);
        const bool go = co_await askQuestion(host, question); // named: see askQuestion
        if (!self)
            co_return;
        if (!go) {
            finish();
            co_return;
        }
    }
    QPointer<ProgressDialog> progress =
        ProgressDialog::open(host, {.title = QStringLiteral("QR Kodları"), .cancellable = false});
    if (job.dialog)
        *job.dialog = progress;
    progress->setTotal(0);
    progress->setMessage(QStringLiteral("QR kodları oluşturuluyor... (0/%1)").arg(count));
    try {
        const PdfExport::Fonts fonts = QrLabelPdf::loadFonts();
        QList<QrLabelPdf::Page> pages;
        int succeeded = 0;
        int failed = 0;
        for (int i = 0; i < count; ++i) {
            // Outside the inner try: an error here ends the whole export, not just this row.
            QrLabelPdf::Page page = job.label(i);
            try {
                page.payload = co_await job.payload(i);
                // The result is dropped: what matters is that an exception from it marks the row
                // as failed.
                QrLabelPdf::encode(page.payload);
                ++succeeded;
            } catch (...) {
                page.ok = false;
                page.error = job.failureText(std::current_exception());
                Logger::error(job.failureLog(i), page.error);
                ++failed;
            }
            if (!self)
                co_return;
            pages.append(page);
            const int processed = i + 1;
            // For 12 rows the message changes after 5, 10 and 12.
            if ((processed % 5 == 0 || processed == count) && progress)
                progress->setMessage(QStringLiteral("QR kodları oluşturuluyor... (%1/%2)").arg(processed).arg(count) +
                                     (failed > 0 ? QStringLiteral("\nBaşarısız: %1").arg(failed) : QString()));
        }
        if (progress)
            progress->finish();
        if (succeeded == 0) {
            SnackBar::show(host, QStringLiteral("Hiçbir QR kod oluşturulamadı"), SnackKind::error, 4000);
            finish();
            co_return;
        }
        const QByteArray bytes = QrLabelPdf::compose(pages, fonts);
        FolderDialog& folders = job.folders ? *job.folders : FolderDialog::shared();
        const std::optional<QString> folder =
            co_await folders.chooseFolder(QStringLiteral("QR kodları PDF kaydetme konumunu seçin"));
        if (!self)
            co_return;
        if (!folder) {
            finish();
            co_return;
        }
        const QString path = *folder + QLatin1Char('/') + job.fileName + QStringLiteral(".pdf");
        QFile file(path);
        // A short write counts as a failure too, and the throw lands in the catch below with the
        // export's other errors.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw AppException(QStringLiteral("Dosya yazılamadı: ") + path);
        file.close();
        SnackBar::show(host,
                       QStringLiteral("QR kodları PDF başarıyla kaydedildi\nKonum: ") + path +
                           QStringLiteral("\nBaşarılı: %1, Başarısız: %2").arg(succeeded).arg(failed),
                       SnackKind::success, 5000);
        Logger::info(QStringLiteral("QR kodları PDF oluşturuldu: %1 başarılı, %2 hatalı").arg(succeeded).arg(failed));
    } catch (...) {
        const QString error = job.failureText(std::current_exception());
        Logger::error(QStringLiteral("QR kodları export hatası"), error);
        // An error after the loop finds the dialog closed already, and the QPointer may be null by
        // then.
        if (progress)
            progress->finish();
        if (self)
            SnackBar::error(host, QStringLiteral("QR kodları oluşturulurken hata: ") + error);
    }
    finish();
}
