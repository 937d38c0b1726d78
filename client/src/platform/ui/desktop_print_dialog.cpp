/*
 * Asks the user for a printer and paper, obtains the PDF for that paper through the callback and
 * paints its pages as images. Dismissing the dialog ends the task normally, and the other failures
 * throw an AppException.
 */
#include "platform/ui/desktop_print_dialog.h"

#include "utils/app_exception.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

QCoro::Task<void> DesktopPrintDialog::printDocument(QString jobName, QSizeF proposedPaperPoints, BytesForPaper bytes)
{
    if (QPrinterInfo::availablePrinters().isEmpty())
        throw AppException(QStringLiteral("Yazıcı bulunamadı"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageSize(QPageSize(proposedPaperPoints, QPageSize::Point));
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(jobName);
    if (dialog.exec() != QDialog::Accepted)
        co_return;

    // Asked only after acceptance, so a dismissed dialog builds no document. The size is the whole
    // sheet, margins included.
    QByteArray document = bytes(printer.pageLayout().fullRect(QPageLayout::Point).size());
    QBuffer buffer(&document);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    if (pdf.status() != QPdfDocument::Status::Ready)
        throw AppException(QStringLiteral("PDF yazdırılmak üzere okunamadı"));
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppException(QStringLiteral("Yazıcı başlatılamadı"));
    for (int i = 0; i < pdf.pageCount(); ++i) {
        // Beginning the painter already opens the first sheet, so three pages need two calls.
        if (i > 0)
            printer.newPage();
        const QRect area = painter.viewport();
        // The page is fitted in printer pixels: 600 x 800 points in an area of 4800 x 6000 becomes
        // 4500 x 6000.
        const QSize size = pdf.pagePointSize(i).scaled(area.size(), Qt::KeepAspectRatio).toSize();
        const QImage page = pdf.render(i, size);
        painter.drawImage(QRect(area.topLeft(), size), page);
    }
    painter.end();
}
