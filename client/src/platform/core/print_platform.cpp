/*
 * Holds the shared print dialog in a PlatformSlot, with a fallback that refuses to print.
 */
#include "platform/core/print_platform.h"

#include "platform/core/file_facilities.h"
#include "utils/app_exception.h"

PrintDialogPlatform& PrintDialogPlatform::shared() { return PlatformSlot<PrintDialogPlatform, NoPrintDialog>::get(); }

void PrintDialogPlatform::setShared(PrintDialogPlatform* dialog)
{
    PlatformSlot<PrintDialogPlatform, NoPrintDialog>::set(dialog);
}

QCoro::Task<void> NoPrintDialog::printDocument(QString, QSizeF, BytesForPaper)
{
    throw AppException(QStringLiteral("Bu ortamda yazdırma iletişim kutusu yok"));
    // Never reached, but it makes this a coroutine, so the exception surfaces when the task is
    // awaited.
    co_return;
}
