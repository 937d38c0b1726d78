#pragma once

// A list's printable QR labels (documents/qr_label_pdf.h): a question above
// a count of rows, the symbols made one by one under a progress dialog (a row
// whose payload fails gets a failure page, counted on the dialog), the folder
// chosen, the file written, and the outcome with the counts.
//
//   QrLabelJob job{.count = n, .emptyText = "QR kodu oluşturulacak asansör bulunamadı",
//                  .confirm = {.title = "Çok Sayıda Asansör", .text = "%1 asansör için ...", .yes = "Devam Et"},
//                  .label = [=](int i) { return pageOf(rows[i]); },
//                  .payload = [=](int i) { return qr->generateQRData(rows[i]); }, ...};
//   co_await runQrLabelExport(this, std::move(job));

#include "components/progress_dialog.h"
#include "components/question_dialog.h"
#include "documents/qr_label_pdf.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class FolderDialog;
class QWidget;

struct QrLabelJob {
    int count = 0;
    // None to label: this information and nothing else.
    QString emptyText;
    // Asked above this many rows; its text's %1 is the count.
    int confirmAbove = 50;
    Question confirm;
    // Row `index`'s label without its payload, and the payload (its failure:
    // a failure page and `failureLog` logged with the error).
    std::function<QrLabelPdf::Page(int index)> label;
    std::function<QCoro::Task<QString>(int index)> payload;
    std::function<QString(int index)> failureLog;
    // A failure's text (a row's or the export's).
    std::function<QString(const std::exception_ptr& error)> failureText;
    // The file's name without ".pdf", written into the folder the user chooses.
    QString fileName;
    FolderDialog* folders = nullptr; // none: the platform's
    // The list shows itself busy from the start to the end (not once the host is gone).
    std::function<void(bool busy)> busy;
    // Where the open dialog is kept while the labels are made; none: nowhere.
    QPointer<ProgressDialog>* dialog = nullptr;
};

// Runs the job over `host`: nothing happens after `host` is gone. Build the
// job first, then co_await (GCC 12 miscompiles a braced job in the co_await).
QCoro::Task<void> runQrLabelExport(QWidget* host, QrLabelJob job);
