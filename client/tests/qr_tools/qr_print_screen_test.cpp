// The QR label screen of a demo elevator through the real backend: the label
// lines on screen, the PDF it saves into the chosen folder (read back), the
// print job, the shared picture, the failures of each action, and the
// screen's place in the desktop table and the page table.
#include "home/home_world.h"

#include "app/elevator_app.h"
#include "layouts/snack_bar.h"
#include "documents/document_assets.h"
#include "documents_reports/document_reading.h"
#include "layouts/page_navigator.h"
#include "layouts/screen_builders.h"
#include "navigation/navigation_record.h"
#include "platform/core/file_facilities.h"
#include "platform/core/print_platform.h"
#include "screens/qr/qr_print_screen.h"
#include "screens/qr/qr_print_service.h"
#include "services/interfaces/i_elevator_service.h"

#include <QDir>
#include <QTemporaryDir>

#include <ZXing/ReadBarcode.h>

using namespace home_test;

namespace {

// Plays the user at the folder prompt: an empty optional stands for a cancelled dialog, a set one
// for the chosen folder. The title is recorded before the answer, so a cancelled prompt still
// shows up in titles.
struct QrFolderChoice : FolderDialog {
    std::optional<QString> folder;
    QStringList titles;
    QCoro::Task<std::optional<QString>> chooseFolder(QString title) override
    {
        titles.append(title);
        co_return folder;
    }
};

struct QrPrintRecorder : PrintDialogPlatform {
    QStringList jobs;
    QByteArray bytes;
    QSizeF proposed;
    QCoro::Task<void> printDocument(QString jobName, QSizeF paper, BytesForPaper make) override
    {
        jobs.append(jobName);
        proposed = paper;
        // Running the callback is what builds the document, so the test gets real bytes. The size
        // passed here differs from the proposed paper, which is kept apart in proposed.
        bytes = make(QSizeF(612, 792)); // the user picks Letter
        co_return;
    }
};

// Keeps paths rather than file contents, so a test that opens a shared picture needs the file to
// be on disk still after the share has finished.
struct QrShareRecorder : ShareSheet {
    QStringList paths;
    QStringList texts;
    QCoro::Task<bool> shareFiles(QStringList files, QString text) override
    {
        paths += files;
        texts.append(text);
        co_return true;
    }
};

// The three recorders are members registered as shared instances by raw pointer. Tests declare the
// world first, so a screen opened later is destroyed before the recorders it talks to.
struct PrintWorld : HomeWorld {
    QrFolderChoice folders;
    QrPrintRecorder printer;
    QrShareRecorder share;
    QTemporaryDir out;

    PrintWorld()
    {
        signIn("manager");
        FolderDialog::setShared(&folders);
        PrintDialogPlatform::setShared(&printer);
        ShareSheet::setShared(&share);
        // The assets are read from the source tree, so QORIN_SOURCE_DIR must be set for the run.
        DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
    }
    // The body runs before the members are destroyed, so no shared pointer is left aiming at a
    // dead recorder when the next test starts.
    ~PrintWorld()
    {
        FolderDialog::setShared(nullptr);
        PrintDialogPlatform::setShared(nullptr);
        ShareSheet::setShared(nullptr);
        DocumentAssets::setRoot(QString());
    }
    Elevator elevator()
    {
        // The fixed order makes every test pick the same active elevator. Only the id comes from
        // SQL; the record itself is fetched through the service, as the app would get it.
        const QString id = b.server.sql("SELECT id FROM public.elevators WHERE is_active ORDER BY id LIMIT 1").text(0, 0);
        return test::waitFor(b.registry.get<IElevatorService>().getElevator(id));
    }
    std::unique_ptr<QRPrintScreen> open(const Elevator& e, bool desktop)
    {
        auto screen = std::make_unique<QRPrintScreen>(
            e, desktop ? ScreenContext::desktopScreen(&routes, ManagerRoute::qrPrint, &b.registry)
                       : ScreenContext::page(&b.registry));
        screen->resize(desktop ? 1300 : 420, desktop ? 900 : 860);
        // Showing matters for more than screenshots: qpTexts keeps visible labels only, and the
        // children of a window never shown are not visible.
        screen->show();
        return screen;
    }
};

QString qpDecode(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view points into gray without copying, so gray must outlive the read. The line length is
    // passed because QImage pads rows to four bytes: a 421 pixel wide image has 424 byte rows, and
    // without it each row would be read from a shifted start.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdWString(result.text()) : QString();
}

// The error-correction level of the symbol in an image ("L", "M", ...).
QString qpLevel(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    const auto level = result.ecLevel();
    // Copying by iterators works whether the library returns narrow or wide text, and the level
    // letters are plain ASCII, so widening keeps them intact.
    return QString::fromStdWString(std::wstring(level.begin(), level.end()));
}

// The symbol the screen shows, as the label holds it.
QImage qpShownSymbol(QWidget* screen)
{
    QLabel* symbol = screen->findChild<QLabel*>("qrSymbol");
    // Gives a null image when no label carries that object name.
    return symbol ? symbol->pixmap().toImage() : QImage();
}

// Rows and columns of the page image that hold any ink.
QRect qpInk(const QImage& page)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    // Starts null, and uniting a null rectangle with a pixel gives that pixel. Dark pixels at
    // (10,20) and (30,25) end as left 10, top 20, right 30, bottom 25; a blank page stays null.
    QRect ink;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            if (row[x] < 128)
                ink |= QRect(x, y, 1, 1);
    }
    return ink;
}

// No bar and a bar with an empty message both read as empty.
QString qpSnack(QWidget* w)
{
    SnackBar* bar = SnackBar::currentIn(w);
    return bar ? bar->message() : QString();
}

QStringList qpTexts(QWidget* w)
{
    QStringList texts;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            texts.append(l->text());
    return texts;
}

void qpShot(QWidget* w, const QString& name)
{
    // Several rounds of settling and waiting let work queued by one round be laid out and painted
    // before the grab.
    for (int i = 0; i < 3; ++i) {
        uitest::settle();
        QTest::qWait(20);
    }
    w->grab().save(shotPath(name));
}

} // namespace

TEST(QrPrintScreen, TheLabelLinesFollowTheElevatorsRecord)
{
    Elevator e;
    e.id = "e-1";
    e.name = "A Blok";
    e.buildingName = "Moda";
    const struct {
        const char* name;
        std::optional<QString> code;
        QString serial;
        QString codeLine;
        QString identityLine;
    } cases[] = {
        {"no code: the id", std::nullopt, "7001", "Asansör Kodu: e-1", "Kimlik No: 7001"},
        {"empty code stays empty", QString(""), "7001", "Asansör Kodu: ", "Kimlik No: 7001"},
        {"missing serial mark", QString("K-9"), "9123", "Asansör Kodu: K-9", "Kimlik No: Bilinmiyor"},
        {"empty serial", QString("K-9"), "", "Asansör Kodu: K-9", "Kimlik No: "},
    };
    for (const auto& c : cases) {
        // One elevator serves all cases: the code and serial are overwritten each round, while
        // name and building stay fixed. An absent code falls back to the id, but an empty one is
        // kept as it is.
        e.elevatorCode = c.code;
        e.serialNumber = c.serial;
        const QRPrintScreen::Lines lines = QRPrintScreen::linesOf(e);
        EXPECT_EQ(lines.code, c.codeLine) << c.name;
        EXPECT_EQ(lines.identity, c.identityLine) << c.name;
        EXPECT_EQ(lines.elevator, "Asansör: A Blok");
        EXPECT_EQ(lines.building, "Bina: Moda");
    }
    EXPECT_EQ(QRPrintScreen::pdfFileName("ab-12_x", 5), "asansor_qr_ab-12_x_5.pdf");
    // an id cannot lead the file out of the chosen folder
    EXPECT_EQ(QRPrintScreen::pdfFileName("../../etc/x", 7), "asansor_qr_______etc_x_7.pdf");
    // An empty id is replaced by a word, so the name never has a blank part.
    EXPECT_EQ(QRPrintScreen::pdfFileName("", 7), "asansor_qr_asansor_7.pdf");
}

TEST(QrPrintScreen, DesktopSavesPrintsAndSharesTheLabelOfTheBackendsPayload)
{
    PrintWorld w;
    const Elevator e = w.elevator();
    auto screen = w.open(e, true);
    ASSERT_TRUE(waitUntil([&] { return screen->state() == "label"; }));
    const QStringList texts = qpTexts(screen.get());
    for (const QString& line : {QRPrintScreen::linesOf(e).elevator, QRPrintScreen::linesOf(e).code,
                                QStringLiteral("QR Kod Bilgileri"), QStringLiteral("• QR kodlar \"süresiz\" olarak geçerlidir")})
        EXPECT_TRUE(texts.contains(line)) << line.toStdString();
    qpShot(screen.get(), "qr_print_desktop.png");

    // cancelled folder: nothing written, nothing said
    w.folders.folder.reset();
    test::waitFor(screen->downloadQRCode());
    EXPECT_EQ(w.folders.titles, QStringList{"PDF kaydetme konumunu seçin"});
    // This has to be checked before the successful save below, which puts up a message of its own.
    EXPECT_TRUE(qpSnack(screen.get()).isEmpty());

    w.folders.folder = w.out.path();
    test::waitFor(screen->downloadQRCode());
    const QStringList files = QDir(w.out.path()).entryList({"asansor_qr_*.pdf"});
    // Exactly one match also confirms that the cancelled attempt left no file.
    ASSERT_EQ(files.size(), 1);
    const QString path = w.out.path() + "/" + files.first();
    EXPECT_EQ(qpSnack(screen.get()), "QR kod PDF başarıyla kaydedildi: " + path);
    const QString text = documents_test::allText(path);
    EXPECT_TRUE(text.contains("Asansör: " + e.name)) << text.toStdString();
    EXPECT_TRUE(text.contains("Qorin"));
    // The expected payload comes straight from the table, so the decoded symbols are compared with
    // what the backend stored and not with the screen's own copy.
    const QString payload = w.b.server.sql("SELECT payload FROM internal.elevator_labels WHERE elevator_id = $1", {e.id.toUtf8()}).text(0, 0);
    const QImage page = documents_test::pageImage(path, 1, "qr_print_label", 100);
    EXPECT_EQ(qpDecode(page), payload);
    EXPECT_EQ(qpLevel(page), "L");
    // the column stands in the middle of the page both ways
    const QRect ink = qpInk(page);
    // QRect's bottom is the last inked row, hence the extra 1. On a page 1169 high with ink from
    // 300 to 868, 300 rows are blank above and 1169 - 1 - 868 = 300 below; the tolerance is about
    // 35.
    EXPECT_NEAR(ink.top(), page.height() - 1 - ink.bottom(), page.height() * 0.03)
        << ink.top() << " above, " << page.height() - 1 - ink.bottom() << " below";
    EXPECT_NEAR(ink.left(), page.width() - 1 - ink.right(), page.width() * 0.03);
    // the desktop's label panel reads at level M
    EXPECT_EQ(qpDecode(qpShownSymbol(screen.get())), payload);
    EXPECT_EQ(qpLevel(qpShownSymbol(screen.get())), "M");

    test::waitFor(screen->printQRCode());
    EXPECT_EQ(w.printer.jobs, QStringList{"QR_Kod_" + e.name});
    // This is the A4 width in points. The recorder's choice of Letter does not touch it.
    EXPECT_NEAR(w.printer.proposed.width(), 595.28, 0.01);
    EXPECT_TRUE(w.printer.bytes.startsWith("%PDF"));

    test::waitFor(screen->shareQRCode());
    ASSERT_EQ(w.share.paths.size(), 1);
    EXPECT_EQ(w.share.texts, QStringList{"Asansör QR Kodu - " + e.name});
    const QImage shared(w.share.paths.first());
    EXPECT_GT(shared.width(), 600) << "both panels";
    EXPECT_EQ(qpDecode(shared), payload);
}

TEST(QrPrintScreen, FailuresOfThePayloadEndEachActionWithItsMessage)
{
    PrintWorld w;
    const Elevator e = w.elevator();
    // The fault must be in place before the screen opens, because opening is what requests the
    // payload.
    w.b.server.faults().failAction("elevator-operations", "generateQRCode", "kapalı", 500);
    auto screen = w.open(e, false);
    ASSERT_TRUE(waitUntil([&] { return screen->state() == "error"; }));
    const QStringList texts = qpTexts(screen.get());
    // Only the start is compared, since the text after the colon depends on the error.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const QString& t) { return t.startsWith("QR kod yüklenirken hata oluştu: "); }));
    qpShot(screen.get(), "qr_print_small_error.png");

    const struct {
        const char* name;
        OwnedTask<void> (QRPrintScreen::*action)();
        QString message;
    } cases[] = {
        {"download", &QRPrintScreen::downloadQRCode, "QR kod PDF işlemi sırasında bir hata oluştu"},
        {"print", &QRPrintScreen::printQRCode, "QR kod yazdırma sırasında bir hata oluştu"},
        {"share without label", &QRPrintScreen::shareQRCode, "QR kod paylaşılırken bir hata oluştu"},
    };
    // With a folder ready, the download cannot end quietly as a cancelled prompt, so its message
    // must come from the failure.
    w.folders.folder = w.out.path();
    for (const auto& c : cases) {
        test::waitFor(((*screen).*(c.action))());
        // The three messages differ, so one left over from the previous action cannot satisfy the
        // next check.
        EXPECT_EQ(qpSnack(screen.get()), c.message) << c.name;
    }
    EXPECT_TRUE(QDir(w.out.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(w.printer.jobs.isEmpty());
    EXPECT_TRUE(w.share.paths.isEmpty());
}

TEST(QrPrintScreen, SmallScreenShowsTheLabelAndOpensFromTheService)
{
    PrintWorld w;
    Elevator e = w.elevator();
    // Changed only in this local copy, so the identity line checked below shows that the screen
    // uses the record it was handed.
    e.serialNumber = "9123";
    PageNavigator navigator;
    navigator.resize(420, 860);
    navigator.push(stubPage("ElevatorDetailScreen"));
    navigator.QWidget::show();
    MemoryPreferences prefs;
    ElevatorAppOptions options;
    // The options hold only a pointer, so prefs is declared before app and outlives it.
    options.preferences = &prefs;
    options.auth = w.b.authOptions();
    options.updateChecks = false;
    ElevatorApp app(w.b.registry, options);
    QRPrintService::instance().printQRCode(navigator.top(), e, false);
    // The cast gives null if the stub page is still on top, so it checks that the service has
    // already pushed the screen when the call returns.
    auto* screen = qobject_cast<QRPrintScreen*>(navigator.top());
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->isDesktop());
    ASSERT_TRUE(waitUntil([&] { return screen->state() == "label"; }));
    EXPECT_TRUE(qpTexts(screen).contains("Kimlik No: Bilinmiyor"));
    EXPECT_EQ(qpLevel(qpShownSymbol(screen)), "L");
    qpShot(&navigator, "qr_print_small.png");
    test::waitFor(screen->shareQRCode());
    ASSERT_EQ(w.share.paths.size(), 1);

    // the desktop builder table builds it for the QR route's entry
    ScreenBuilders builders;
    registerDesktopScreens(builders);
    ScreenBuild build;
    build.context = ScreenContext::desktopScreen(&w.routes, ManagerRoute::qrPrint, &w.b.registry);
    // The builder receives no Elevator directly: the record travels wrapped under the "elevator"
    // key, and the table finds the screen by its name.
    build.args = StateReader({{"elevator", NavigationRecords::wrap(e)}});
    std::unique_ptr<QWidget> built(builders.build("QRPrintScreen", build));
    EXPECT_TRUE(qobject_cast<QRPrintScreen*>(built.get()));
}
