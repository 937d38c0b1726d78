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
#include "documents/document_assets.h"
#include "documents/export_outcome.h"
#include "documents/list_report.h"
#include "utils/logger.h"

#include <QCoroTask>
#include <QList>
#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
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

// A list's export declared once: the file's columns, its kind and its texts.
// The kit builds the rows, writes the file and tells the outcome:
//
//   ListExport<Customer> file{.kind = ListExportKind::excel, .rows = filteredRows(),
//       .headers = CLR::excelHeaders(), .cells = CLR::excelRow,
//       .emptyText = "Çıktı alınacak müşteri bulunamadı", .unit = "müşteri işlendi",
//       .fileStem = stem, .env = m_deps.exports, .dialog = &m_exportDialog};
//   co_await runListExport(this, std::move(file));
enum class ListExportKind { excel, landscapePdf };

// What a declaration says besides its rows (the part the kit reads without the row type).
struct ListExportFile {
    ListExportKind kind = ListExportKind::excel;
    // The file's column titles and, of a landscape PDF, each column's share
    // of the width (empty: the writer's own).
    QStringList headers;
    QMap<int, double> widths;
    // Texts: the information when there is nothing to export, the progress
    // unit ("asansör işlendi") and the messages before and while the rows are
    // built; the progress title is the kind's ("PDF Oluşturuluyor").
    QString emptyText;
    QString unit;
    QString preparing;
    QString processing;
    // "<kind> dosyası oluşturuluyor..." once the rows are built and
    // "<kind> export cancelled by user" logged when "İptal" stops it.
    bool kindSteps = true;
    int chunk = 10;
    QString fileStem;
    // A landscape PDF's title and the lines under its table.
    QString title;
    QStringList lines;
    // Written into the export folder without asking where (a PDF of more
    // rows than PdfExport::kBatchSize in several files); else the user picks the place.
    bool toFolder = false;
    ExportEnvironment env;
    // The outcome; none: "<kind> başarıyla kaydedildi: <path>", or
    // "<kind> kaydetme iptal edildi", and "<kind> export hatası: <error>"
    // shown and logged.
    std::function<void(const ExportOutcome& outcome)> done;
    std::function<void(const QString& error)> failed;
    std::function<QString(const QString& outcomeError)> outcomeFailure;
    QPointer<ProgressDialog>* dialog = nullptr;

    // An Excel file of `excelHeaders`, or a landscape PDF of `pdfHeaders` and their width shares.
    void excelOrPdf(bool excel, const QStringList& excelHeaders, const QStringList& pdfHeaders,
                    const QMap<int, double>& pdfWidths = {})
    {
        kind = excel ? ListExportKind::excel : ListExportKind::landscapePdf;
        headers = excel ? excelHeaders : pdfHeaders;
        widths = excel ? QMap<int, double>() : pdfWidths;
    }
};

template <typename Row>
struct ListExport : ListExportFile {
    QList<Row> rows;
    // A row's cells, in the headers' order.
    std::function<QStringList(const Row&)> cells;
    // A row whose cells could not be built: logged as `errorLog` says and
    // put in as `errorRow` (none: the failure ends the export).
    std::function<QStringList(const Row&)> errorRow;
    std::function<QString(const Row&)> errorLog;
};

// "Excel" or "PDF": the word of the kind's texts.
QString listExportKindName(ListExportKind kind);
// The job of a declared export whose row `index` is built by `row`.
ListExportJob listExportJob(QWidget* host, ListExportFile file, int count, std::function<QStringList(int index)> row);

template <typename Row>
QCoro::Task<void> runListExport(QWidget* host, ListExport<Row> file)
{
    const int count = static_cast<int>(file.rows.size());
    auto row = [rows = file.rows, cells = file.cells, errorRow = file.errorRow, errorLog = file.errorLog](int i) {
        if (!errorRow)
            return cells(rows[i]);
        try {
            return cells(rows[i]);
        } catch (const std::exception& e) {
            Logger::error(errorLog ? errorLog(rows[i]) : QString(), e);
            return errorRow(rows[i]);
        }
    };
    ListExportJob job = listExportJob(host, std::move(static_cast<ListExportFile&>(file)), count, std::move(row));
    co_await runListExport(host, std::move(job));
}
