#pragma once

#include "platform/core/print_platform.h"

// The system's print dialog (Qt Print Support); the document's pages are
// rasterised at the printer's resolution. Without any printer it fails, so
// that the caller can offer the file to the system's viewer instead.
class DesktopPrintDialog : public PrintDialogPlatform {
public:
    QCoro::Task<void> printDocument(QString jobName, QSizeF proposedPaperPoints, BytesForPaper bytes) override;
};
