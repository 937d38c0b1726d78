#include "components/list_export.h"

#include "components/snack_bar.h"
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
    const auto stopped = [&progress, &job] {
        if (progress && !progress->isCancelled())
            return false;
        if (!job.cancelLog.isEmpty())
            Logger::info(job.cancelLog);
        return true;
    };
    const int chunk = std::max(1, job.chunk);
    try {
        QList<QStringList> rows;
        rows.reserve(job.count);
        for (int i = 0; i < job.count; ++i) {
            if (stopped())
                co_return;
            rows.append(job.row(i));
            const int done = i + 1;
            if (done % chunk == 0 || done == job.count) {
                progress->setProcessed(done, job.processing);
                co_await ProgressDialog::yield();
                if (!self)
                    co_return;
            }
        }
        // "İptal" pressed while the last rows were built still stops the export.
        if (stopped())
            co_return;
        if (!job.writing.isEmpty())
            progress->setProcessed(job.count, job.writing);
        progress->finish();
        const ExportOutcome outcome = co_await job.write(std::move(rows));
        if (!self)
            co_return;
        if (outcome.failed())
            throw MessageError(job.outcomeFailure ? job.outcomeFailure(outcome.error) : outcome.error);
        if (job.done)
            job.done(outcome);
    } catch (...) {
        const QString error = Logger::errorText(std::current_exception());
        if (progress)
            progress->finish();
        if (self && job.failed)
            job.failed(error);
    }
}
