#pragma once

// The export of a list screen's rows with progress: the rows are built in
// chunks between turns of the event loop, so the progress dialog redraws and
// its "İptal" is heard; then the file is written and the outcome shown.
//
//   QCoro::connect(runListExport(this, {
//       .count = int(rows.size()),
//       .emptyText = "Çıktı alınacak asansör bulunamadı",
//       .progress = {.title = "Excel Oluşturuluyor", .unit = "asansör işlendi"},
//       .preparing = "Asansör verileri hazırlanıyor...", .processing = "Asansör verileri işleniyor...",
//       .writing = "Excel dosyası oluşturuluyor...",
//       .row = [=](int i) { return R::exportRow(rows[i], side, month); },
//       .write = [=](QList<QStringList> built) { return ExcelExport::exportWithFilePicker(built, stem, headers, env); },
//       .done = [this](const ExportOutcome& o) { ... }, .failed = [this](const QString& e) { ... }}), this, [] {});

#include "components/progress_dialog.h"
#include "documents/export_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct ListExportJob {
    // How many rows; none: `emptyText` as an information and nothing else.
    int count = 0;
    QString emptyText;
    ProgressDialog::Options progress;
    // The dialog's message before the first row, while the rows are built,
    // and once they are (empty: the message stays).
    QString preparing;
    QString processing;
    QString writing;
    // Rows built between two turns of the event loop.
    int chunk = 10;
    // Logged when "İptal" stops the export (empty: nothing).
    QString cancelLog;
    // One row of the file; `index` counts from 0 to count - 1.
    std::function<QStringList(int index)> row;
    // Writes the built rows (the progress dialog has closed).
    std::function<QCoro::Task<ExportOutcome>(QList<QStringList> rows)> write;
    // The outcome: written or not written (a failed one reaches `failed`).
    std::function<void(const ExportOutcome& outcome)> done;
    // A failure's text (a row, the writing or the outcome); the dialog has closed.
    std::function<void(const QString& error)> failed;
    // The failure's text of an outcome that failed (default: its error as it is).
    std::function<QString(const QString& outcomeError)> outcomeFailure;
    // Where the open dialog is kept while the export runs (the screen's
    // exportProgress()); none: nowhere.
    QPointer<ProgressDialog>* dialog = nullptr;
};

// Runs the job over `host`: nothing happens after `host` is gone. Inside a
// coroutine, build the job first and co_await runListExport(this, std::move(job)):
// GCC 12 miscompiles a braced job written inside the co_await.
QCoro::Task<void> runListExport(QWidget* host, ListExportJob job);
