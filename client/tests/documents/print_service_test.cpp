/*
 * Runs PrintService::openPdf against two fakes, a print dialog and a URL opener, that record what
 * they are given and can be told to fail. Each test writes a PDF into the fixture's folder or
 * names a missing one, waits for the coroutine, then reads the fakes, the failure text or the log.
 * The expected order is file checks first, then the dialog, and the viewer when the dialog throws.
 */
#include "documents/export_fixture.h"
#include "documents/print_service.h"
#include "utils/app_exception.h"

namespace {

class FakePrintDialog : public PrintDialogPlatform {
public:
    bool fail = false;
    QString jobName;
    QSizeF proposed;
    QByteArray bytesForA5;
    int shown = 0;
    QCoro::Task<void> printDocument(QString job, QSizeF paper, BytesForPaper bytes) override
    {
        // Counted before the failure check, so a dialog that throws still counts as shown and zero
        // proves it was not reached.
        ++shown;
        if (fail)
            throw AppException(QStringLiteral("Yazıcı servisi yanıt vermiyor"));
        jobName = job;
        proposed = paper;
        bytesForA5 = bytes(QSizeF(419.53, 595.28)); // the user switched to A5
        co_return;
    }
};

class FakeViewer : public UrlOpener {
public:
    bool works = true;
    QList<QUrl> opened;
    bool canOpen(const QUrl&) const override { return works; }
    bool open(const QUrl& url) override
    {
        // Recorded before the result is returned, so a refused open is listed too.
        opened.append(url);
        return works;
    }
};

class PrintPdf : public ExportFixture {
protected:
    QString writePdf(const QString& name, const QByteArray& bytes) { return docs_test::writeFile(root.filePath(name), bytes); }
    // Turns the outcome into text that can be compared: the exception's message, or a marker when
    // nothing was thrown. Exceptions of other types pass through and fail the test.
    QString failureOf(const QString& path)
    {
        try {
            test::waitFor(PrintService::openPdf(path, {&printer, &viewer}));
        } catch (const AppException& e) {
            return e.message();
        }
        return QStringLiteral("(no failure)");
    }
    FakePrintDialog printer;
    FakeViewer viewer;
};

TEST_F(PrintPdf, TheFileGoesToThePrintDialogUnderItsNameWithTheSameBytesForAnyPaper)
{
    const QByteArray pdf = "%PDF-1.4 sözleşme";
    const QString path = writePdf(QStringLiteral("Ayşe Yılmaz - Bakım Sözleşmesi.pdf"), pdf);
    test::waitFor(PrintService::openPdf(path, {&printer, &viewer}));
    EXPECT_EQ(printer.jobName, QStringLiteral("Ayşe Yılmaz - Bakım Sözleşmesi.pdf"));
    // A4 in points: 210 mm / 25.4 * 72 = 595.28, and 297 mm gives 841.89.
    EXPECT_NEAR(printer.proposed.width(), 595.28, 0.01);
    EXPECT_NEAR(printer.proposed.height(), 841.89, 0.01);
    EXPECT_EQ(printer.bytesForA5, pdf);
    EXPECT_TRUE(viewer.opened.isEmpty());
}

TEST_F(PrintPdf, MissingAndEmptyFilesOpenNothing)
{
    EXPECT_EQ(failureOf(root.filePath(QStringLiteral("yok.pdf"))),
              QStringLiteral("PDF açılırken hata: PDF dosyası bulunamadı: ") + root.filePath(QStringLiteral("yok.pdf")));
    EXPECT_EQ(failureOf(writePdf(QStringLiteral("bos.pdf"), {})), QStringLiteral("PDF açılırken hata: PDF dosyası boş"));
    EXPECT_EQ(printer.shown, 0);
    EXPECT_TRUE(viewer.opened.isEmpty());
}

TEST_F(PrintPdf, TheViewerIsTheFallbackAndBothFailingReportThePrintDialogsError)
{
    const QString path = writePdf(QStringLiteral("a.pdf"), "%PDF");
    printer.fail = true;
    QStringList log = docs_test::logLinesWhile([&] { test::waitFor(PrintService::openPdf(path, {&printer, &viewer})); });
    ASSERT_EQ(viewer.opened.size(), 1);
    EXPECT_EQ(viewer.opened[0], QUrl::fromLocalFile(path));
    EXPECT_FALSE(log.filter(QStringLiteral("[WARNING]")).isEmpty());

    // The dialog still fails here. Its message is the one thrown, while the lack of a viewer
    // appears in the log.
    viewer.works = false;
    log = docs_test::logLinesWhile(
        [&] { EXPECT_EQ(failureOf(path), QStringLiteral("PDF açılırken hata: Yazıcı servisi yanıt vermiyor")); });
    EXPECT_FALSE(log.filter(QStringLiteral("PDF dosyasını açacak bir uygulama bulunamadı")).isEmpty());
}

TEST_F(PrintPdf, APathWithBackslashesOnlyNamesTheJobWithTheWholePath)
{
    const QString windowsPath = QStringLiteral("C:\\Belgeler\\sozlesme.pdf");
    writePdf(windowsPath, "%PDF"); // on this system one file name in the test folder
    const QString previous = QDir::currentPath();
    // The backslash name is relative on this system, so it resolves only from inside the test
    // folder. The working directory belongs to the whole process and is put back after the call.
    QDir::setCurrent(root.path());
    test::waitFor(PrintService::openPdf(windowsPath, {&printer, &viewer}));
    QDir::setCurrent(previous);
    EXPECT_EQ(printer.jobName, windowsPath);
}

} // namespace
