#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QSizeF>
#include <QString>

#include <functional>

// The platform's print dialog for a finished document: it shows the dialog
// under the job name with the proposed paper size (in points) and asks the
// callback for the document's bytes at the paper size the user settles on.
// It completes once the dialog was handled (printed or dismissed) and throws
// when no print dialog can be shown. The desktop layer installs the real one.
class PrintDialogPlatform {
public:
    using BytesForPaper = std::function<QByteArray(QSizeF paperPoints)>;

    virtual ~PrintDialogPlatform() = default;
    virtual QCoro::Task<void> printDocument(QString jobName, QSizeF proposedPaperPoints, BytesForPaper bytes) = 0;

    static PrintDialogPlatform& shared();
    static void setShared(PrintDialogPlatform* dialog); // not owned; nullptr restores
};

// Without a desktop: there is no print dialog.
class NoPrintDialog : public PrintDialogPlatform {
public:
    QCoro::Task<void> printDocument(QString, QSizeF, BytesForPaper) override;
};
