#pragma once

#include "platform/core/file_facilities.h"
#include "platform/core/print_platform.h"

#include <QCoroTask>
#include <QString>

// The print dialog and the viewer a PrintService uses (the shared ones when none).
struct PrintPlatform {
    PrintDialogPlatform* printDialog = nullptr;
    UrlOpener* viewer = nullptr;
};

// Shows a PDF that is on disk so that it can be printed: in the print
// dialog, else in the system's viewer for PDF files.
class PrintService {
public:
    using Platform = PrintPlatform;

    // Completes once the file was handed to the print dialog (printed or
    // dismissed) or to the viewer; otherwise throws AppException
    // "PDF açılırken hata: ..." (with the print dialog's failure when both fail).
    static QCoro::Task<void> openPdf(QString path, Platform platform = {});
};
