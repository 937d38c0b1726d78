/*
 * Turns a declared list export into a job and runs that job as a coroutine. listExportJob fills
 * the job's texts and callbacks from the declaration and binds writeListFile as its writer.
 * runListExport then builds the rows in chunks, closes the progress dialog, awaits the writer and
 * passes the outcome to `done` or `failed`. The host can be destroyed while the coroutine is
 * suspended, so it is watched through a QPointer and checked after each co_await.
 */
#include "components/list_export.h"

#include "layouts/snack_bar.h"
#include "documents/excel_export.h"
#include "documents/pdf_export.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QWidget>

QCoro::Task<void> runListExport(QWidget* host, ListExportJob job)
{
    QPointer<QWidget> self(host);
    if (job.count <= 0) {
        SnackBar::show(host, job.emptyText, SnackKind::info, 4000);
        co_return;
    }
    QPointer<ProgressDialog> progress = ProgressDialog::open(host, job.progress);
    if (job.dialog)
        *job.dialog = progress;
    progress->setTotal(job.count);
    if (!job.preparing.isEmpty())
        progress->setProcessed(0, job.preparing);
    // A dialog that no longer exists counts as cancelled too. The loop asks this before each row,
    // so after a yield it does not reach for a destroyed dialog.
    const auto stopped = [&progress, &job] {
        if (progress && !progress->isCancelled())
            return false;
        if (!job.cancelLog.isEmpty())
            Logger::info(job.cancelLog);
        return true;
    };
    // At least 1, since a chunk of 0 would make `done % chunk` a division by zero.
    const int chunk = std::max(1, job.chunk);
    try {
        QList<QStringList> rows;
        rows.reserve(job.count);
        for (int i = 0; i < job.count; ++i) {
            if (stopped())
                co_return;
            rows.append(job.row(i));
            const int done = i + 1;
            // 25 rows in chunks of 10 update the dialog after rows 10, 20 and 25; the second
            // condition covers the last, incomplete chunk.
            if (done % chunk == 0 || done == job.count) {
                progress->setProcessed(done, job.processing);
                co_await ProgressDialog::yield();
                // The host may have been destroyed during the yield, and the job's callbacks may
                // refer to it, so no further row is built.
                if (!self)
                    co_return;
            }
        }
        // "İptal" pressed while the last rows were built still stops the export.
        if (stopped())
            co_return;
        if (!job.writing.isEmpty())
            progress->setProcessed(job.count, job.writing);
        // Closed before the writer starts, as that may open a file picker. The dialog can be gone
        // by the time the writer returns, which is why the catch block tests `progress` again.
        progress->finish();
        const ExportOutcome outcome = co_await job.write(std::move(rows));
        if (!self)
            co_return;
        // Thrown rather than reported here, so a failed outcome takes the same path as an
        // exception from a row or from the writer, and `done` sees only written or cancelled
        // outcomes.
        if (outcome.failed())
            throw MessageError(job.outcomeFailure ? job.outcomeFailure(outcome.error) : outcome.error);
        if (job.done)
            job.done(outcome);
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        if (progress)
            progress->finish();
        // With the host gone the error is dropped, because `failed` may use the host.
        if (self && job.failed)
            job.failed(error);
    }
}

QString listExportKindName(ListExportKind kind)
{
    return kind == ListExportKind::excel ? QStringLiteral("Excel") : QStringLiteral("PDF");
}

namespace {

// Picks the writer and returns its task without awaiting it. `file` is a reference into the job's
// `write` callback, which lives in runListExport's coroutine frame until that task has finished.
QCoro::Task<ExportOutcome> writeListFile(const ListExportFile& file, QList<QStringList> rows)
{
    if (file.kind == ListExportKind::excel)
        return file.toFolder ? ExcelExport::exportList(std::move(rows), file.fileStem, file.headers, file.env)
                             : ExcelExport::exportWithFilePicker(std::move(rows), file.fileStem, file.headers, file.env);
    if (!file.toFolder)
        return PdfExport::exportLandscapeWithFilePicker(std::move(rows), file.fileStem, file.lines, file.headers, file.title,
                                                        file.widths.isEmpty() ? std::nullopt : std::optional(file.widths),
                                                        file.env);
    // Exactly kBatchSize rows still make one file; one more row switches to the batch writer.
    if (rows.size() <= PdfExport::kBatchSize)
        return PdfExport::exportLandscape(std::move(rows), file.fileStem, file.lines, file.headers, file.title, file.env);
    Logger::info(QStringLiteral("Using batch export for %1 rows").arg(rows.size()));
    return PdfExport::exportLandscapeBatch(std::move(rows), file.fileStem, file.lines, file.headers, file.title, file.env);
}

} // namespace

ListExportJob listExportJob(QWidget* host, ListExportFile file, int count, std::function<QStringList(int index)> row)
{
    const QString kind = listExportKindName(file.kind);
    QPointer<QWidget> self(host);
    // The fields are copied out of `file`, not moved, because the whole declaration goes into the
    // `write` callback at the end. With kindSteps off, the empty `writing` and `cancelLog` make
    // runListExport leave the message alone and log no cancellation.
    ListExportJob job{
        .count = count,
        .emptyText = file.emptyText,
        .progress = {.title = kind + QStringLiteral(" Oluşturuluyor"), .unit = file.unit},
        .preparing = file.preparing,
        .processing = file.processing,
        .writing = file.kindSteps ? kind + QStringLiteral(" dosyası oluşturuluyor...") : QString(),
        .chunk = file.chunk,
        .cancelLog = file.kindSteps ? kind + QStringLiteral(" export cancelled by user") : QString(),
        .row = std::move(row),
        .done = file.done,
        .failed = file.failed,
        .outcomeFailure = file.outcomeFailure,
        .dialog = file.dialog};
    // runListExport turns failed outcomes into errors before it calls this, so an outcome that was
    // not written can be told as a cancelled save.
    if (!job.done)
        job.done = [self, kind](const ExportOutcome& outcome) {
            if (outcome.written())
                SnackBar::show(self, kind + QStringLiteral(" başarıyla kaydedildi: ") + outcome.path, SnackKind::success);
            else
                SnackBar::show(self, kind + QStringLiteral(" kaydetme iptal edildi"), SnackKind::info);
        };
    if (!job.failed)
        job.failed = [self, kind](const QString& error) {
            Logger::error(kind + QStringLiteral(" export hatası"), error);
            SnackBar::error(self, kind + QStringLiteral(" export hatası: ") + error);
        };
    job.write = [file = std::move(file)](QList<QStringList> rows) { return writeListFile(file, std::move(rows)); };
    return job;
}

