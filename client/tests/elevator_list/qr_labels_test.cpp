// The QR labels: the backend's stored payloads, the label PDF the list
// exports, and the symbols read back from the rendered pages with a decoder.
#include "home/home_world.h"

#include "documents_reports/document_reading.h"
#include "documents/document_assets.h"
#include "documents/qr_label_pdf.h"
#include "platform/core/file_facilities.h"
#include "providers/technician_provider.h"
#include "screens/manager/elevator_list_screen.h"
#include "screens/manager/manager_pages.h"
#include "services/interfaces/i_user_service.h"
#include "services/qr_service.h"
#include "utils/app_exception.h"

#include <ZXing/ReadBarcode.h>

#include <QTemporaryDir>

using namespace home_test;

namespace {

// Reads the QR code on a rendered page and gives the empty text when none can be read, which the
// failure page test counts on.
QString decode(const QImage& page)
{
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    // The view does not copy the pixels, so `gray` has to live until the decoding is done. The
    // line length is passed along because QImage fills each line up to a multiple of four bytes:
    // 827 gray pixels take 828.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    return result.isValid() ? QString::fromStdWString(result.text()) : QString();
}

// A folder choice that answers with a fixed folder and counts the questions.
struct FixedFolder : FolderDialog {
    // Left unset, it answers as a cancelled question.
    std::optional<QString> folder;
    int asked = 0;
    QCoro::Task<std::optional<QString>> chooseFolder(QString) override
    {
        ++asked;
        co_return folder;
    }
};

// The manager's desktop list of a signed-in world, loaded, its folder question
// answered by `folder`.
struct LabelList {
    // Declared before the screen, so it is created first and destroyed last; the screen keeps a
    // bare pointer to it.
    TechnicianProvider technicians;
    std::unique_ptr<ElevatorListScreen> screen;

    LabelList(HomeWorld& w, FolderDialog* folder) : technicians(w.b.registry.get<IUserService>())
    {
        ElevatorListStore::copy().forget();
        ElevatorListDeps deps = elevatorListDeps(w.b.registry);
        deps.technicians = &technicians;
        deps.folders = folder;
        screen = std::make_unique<ElevatorListScreen>(deps, std::nullopt, true, ScreenContext::page(&w.b.registry));
        screen->resize(1400, 900);
        screen->show();
    }
    // The screen leaves and is destroyed before the cache is emptied, so the next test starts
    // without this one's rows.
    ~LabelList()
    {
        screen->leave();
        screen.reset();
        ElevatorListStore::copy().forget();
    }
    // Waits for the rows only, which is what the label export works from; technicians and periodic
    // status may still be on their way.
    bool loaded() const
    {
        return waitUntil([&] { return !screen->isLoading() && !screen->isRefreshing(); });
    }
};

} // namespace

TEST(QrLabels, TheBackendKeepsOnePayloadPerElevatorAndGivesItOnlyToThoseWhoPrintLabels)
{
    HomeWorld w;
    w.signIn("manager");
    QRService qr(w.b.registry.get<BackendClient>());
    Elevator e;
    // An elevator without a stored label, so the first call has to create one. The order makes the
    // choice the same on each run.
    e.id = w.b.server.sql("SELECT id FROM public.elevators WHERE id NOT IN (SELECT elevator_id FROM internal.elevator_labels) "
                          "ORDER BY id LIMIT 1").text(0, 0);
    ASSERT_FALSE(e.id.isEmpty());
    const QString first = test::waitFor(qr.generateQRData(e));
    EXPECT_TRUE(first.contains("/asansor-qr?id=" + e.id + "&verify=")) << first.toStdString();
    // A second request gives the stored payload again instead of a new one, so printing a label
    // twice yields the same code.
    EXPECT_EQ(test::waitFor(qr.generateQRData(e)), first);
    // An elevator without a label gives the empty text, so there is always one row to read.
    const QByteArray label = "SELECT coalesce((SELECT payload FROM internal.elevator_labels WHERE elevator_id = $1), '')";
    EXPECT_EQ(w.b.server.sql(label, {e.id.toUtf8()}).text(0, 0), first);

    // A technician, even of the elevator's own building, and a building manager, even of his own
    // elevator, get no label: a label's code proves that its scanner stood at the elevator.
    const struct {
        const char* role;
        const char* elevator;  // of the signed-in user's own buildings
    } refused[] = {
        {"technician", "SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                       "JOIN public.profiles p ON p.id = b.primary_technician_id WHERE p.id = $1::uuid ORDER BY e.id LIMIT 1"},
        {"buildingManager", "SELECT e.id FROM public.elevators e JOIN public.buildings b ON b.id = e.building_id "
                            "WHERE b.manager_id = $1::uuid ORDER BY e.id LIMIT 1"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.role);
        // The old provider is destroyed before the new one is built. A plain assignment would
        // build the new one first, and two would exist on one registry for a moment.
        w.auth.reset();
        w.auth = std::make_unique<AuthProvider>(w.b.registry, w.b.authOptions());
        w.signIn(r.role);
        Elevator own;
        own.id = w.b.server.sql(r.elevator, {w.auth->currentUser()->id.toUtf8()}).text(0, 0);
        ASSERT_FALSE(own.id.isEmpty());
        // The elevator may or may not have a label already, so the test compares before with
        // after: a refused request must not change what is stored.
        const QString before = w.b.server.sql(label, {own.id.toUtf8()}).text(0, 0);
        EXPECT_THROW(test::waitFor(qr.generateQRData(own)), MessageError);
        EXPECT_EQ(w.b.server.sql(label, {own.id.toUtf8()}).text(0, 0), before);
    }
}

// Follows a label all the way: the export writes the PDF, its pages are rendered, and the decoded
// symbol is compared with the payload in the database.
TEST(QrLabels, TheExportedLabelPdfDecodesToEachElevatorsPayload)
{
    HomeWorld w;
    w.signIn("manager");
    DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
    QTemporaryDir dir;
    FixedFolder folder;
    folder.folder = dir.path();
    LabelList list(w, &folder);
    ASSERT_TRUE(list.loaded());
    ElevatorListScreen& screen = *list.screen;
    // A handful of elevators: one building's.
    const QString building = screen.filteredRows().first().buildingName;
    screen.setSearch(building);
    const QList<Elevator> shown = screen.filteredRows();
    ASSERT_GE(shown.size(), 1);
    // At or below the limit the export asks no question. Above it, the export would wait for an
    // answer that this test never gives.
    ASSERT_LE(shown.size(), ElevatorListScreen::kQrConfirmAbove);

    test::waitFor(screen.exportQRCodes());
    EXPECT_EQ(folder.asked, 1);
    // The file name has a varying part, so it is found by its pattern, and exactly one file may
    // match.
    const QStringList files = QDir(dir.path()).entryList({"Asansor_QR_Kodlari_*.pdf"});
    ASSERT_EQ(files.size(), 1);
    const QString pdf = dir.path() + "/" + files.first();
    ASSERT_EQ(documents_test::pageCount(pdf), shown.size());
    // One page per elevator in the list's order: page i + 1 belongs to shown[i]. A page out of
    // place would decode to another elevator's payload.
    for (int i = 0; i < shown.size(); ++i) {
        const QString payload =
            w.b.server.sql("SELECT payload FROM internal.elevator_labels WHERE elevator_id = $1", {shown[i].id.toUtf8()}).text(0, 0);
        ASSERT_FALSE(payload.isEmpty());
        const QImage page = documents_test::pageImage(pdf, i + 1, QString("qr_label_%1").arg(i + 1), 100);
        EXPECT_EQ(decode(page), payload) << "page " << i + 1;
        const QString text = documents_test::pageText(pdf, i + 1);
        EXPECT_TRUE(text.contains("Asansör: " + shown[i].name)) << text.toStdString();
        EXPECT_TRUE(text.contains("Bina: " + shown[i].buildingName));
    }
    EXPECT_FALSE(screen.isLoading());
    DocumentAssets::setRoot(QString());
}

TEST(QrLabels, NoPayloadAtAllGivesNoFileAndNoFolderQuestion)
{
    HomeWorld w;
    w.signIn("manager");
    ElevatorListStore::copy().forget();
    FixedFolder folder;
    // A usable folder is offered, so an unasked question means that the export stopped earlier,
    // not that the choice was cancelled.
    folder.folder = QDir::tempPath();
    ElevatorListDeps deps = elevatorListDeps(w.b.registry);
    deps.folders = &folder;
    ElevatorListScreen screen(deps, std::nullopt, true, ScreenContext::page(&w.b.registry));
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return !screen.isLoading() && !screen.isRefreshing(); }, test::kPatienceMs));
    screen.setSearch(screen.filteredRows().first().buildingName);
    // Set after the list has loaded and only for the label action, so each elevator's label fails
    // while the rows stay.
    w.b.server.faults().failAction("elevator-operations", "generateQRCode", "down", 500);
    test::waitFor(screen.exportQRCodes());
    EXPECT_EQ(folder.asked, 0);
    SnackBar* bar = SnackBar::currentIn(&screen);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->message(), "Hiçbir QR kod oluşturulamadı");
    w.b.server.faults().clearAll();
    screen.leave();
    ElevatorListStore::copy().forget();
}

TEST(QrLabels, FailurePagesStandInPlaceOfMissingPayloads)
{
    // The good page is used before and after the failed one, to show that a failure takes up a
    // page of its own and the labels after it are still written.
    QrLabelPdf::Page ok{.ok = true, .payload = "https://qr.qorinasansor.app/asansor-qr?id=e1&verify=ab",
                        .name = "A1", .code = "KOD-1", .serialNumber = "Bilinmiyor", .buildingName = "Gül Apt."};
    QrLabelPdf::Page failed{.ok = false, .name = "A2", .buildingName = "Gül Apt.", .error = "Edge function hatası: 500"};
    const QByteArray bytes = QrLabelPdf::compose({ok, failed, ok}, QrLabelPdf::loadFonts());
    QTemporaryDir dir;
    const QString pdf = dir.path() + "/labels.pdf";
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what is still buffered; the PDF is read back by path right after this.
    file.close();
    ASSERT_EQ(documents_test::pageCount(pdf), 3);
    EXPECT_EQ(decode(documents_test::pageImage(pdf, 1, "qr_label_sample", 100)), ok.payload);
    const QString failure = documents_test::pageText(pdf, 2);
    EXPECT_TRUE(failure.contains("QR Kod Oluşturulamadı"));
    EXPECT_TRUE(failure.contains("Hata: Edge function hatası: 500"));
    // The page names the error but carries no readable code.
    EXPECT_TRUE(decode(documents_test::pageImage(pdf, 2, "qr_label_failure", 100)).isEmpty());
    EXPECT_TRUE(documents_test::pageText(pdf, 1).contains("Asansör Kodu: KOD-1"));
}

// The question above fifty once corrupted the heap (a braced question inside
// the co_await, destroyed twice by GCC 12); this run goes through it.
TEST(QrLabels, MoreThanFiftyLabelsAskFirstAndOnlyDevamEtGoesOn)
{
    HomeWorld w;
    // fifty elevators of one serial series and a fifty-first of another,
    // copies of a demo elevator (the search finds serial numbers)
    w.b.server.sql("INSERT INTO public.elevators SELECT (jsonb_populate_record(NULL::public.elevators, to_jsonb(e) || "
                   "jsonb_build_object('id', 'E-QR-' || g, 'serial_number', CASE WHEN g <= 50 THEN 'QRA-' ELSE 'QRB-' "
                   "END || g, 'elevator_code', 'QR-' || g, 'qr_code', NULL))).* "
                   "FROM public.elevators e, generate_series(1, 51) g WHERE e.id = 'E-000000101'");
    w.signIn("manager"); // after the rows: the sign-in's preload keeps what it read
    DocumentAssets::setRoot(qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client");
    FixedFolder folder; // the folder question is cancelled: no file is written
    LabelList list(w, &folder);
    ASSERT_TRUE(list.loaded());
    ElevatorListScreen& screen = *list.screen;
    // Counts the requests sent rather than the labels stored: the first case already creates fifty
    // labels, and the last one asks for those again.
    const auto payloadsAsked = [&] {
        int n = 0;
        for (const backend::testing::RecordedRequest& r : w.b.server.requests())
            if (r.path.join('/').endsWith("elevator-operations") && r.body.contains("generateQRCode"))
                ++n;
        return n;
    };

    // "QRA-" finds the first fifty copies, exactly at the limit, so no question comes. "QR" finds
    // the fifty-first as well and goes over it. With "İptal" no payload is requested; with "Devam
    // Et" all 51 are.
    const struct {
        const char* search;
        int shown;
        const char* answer; // none: no question comes
        int payloads;
    } cases[] = {
        {"QRA-", 50, nullptr, 50},
        {"QR", 51, "İptal", 0},
        {"QR", 51, "Devam Et", 51},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " " + (c.answer ? c.answer : "-"));
        // The request log and the folder count start again for each case, or the numbers would add
        // up over the loop.
        w.b.server.clearRequests();
        folder.asked = 0;
        screen.setSearch(QString::fromUtf8(c.search));
        ASSERT_EQ(screen.filteredRows().size(), c.shown);
        // the last case's progress dialog is closed before the next export starts
        // (it is a dialog too, and must not be taken for the question)
        ASSERT_TRUE(waitUntil([] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<AppDialog*>(widget); d && d->isVisible())
                    return false;
            return true;
        }));
        // The task is kept instead of awaited: the export stops at its question, which has to be
        // answered while it is still running.
        QCoro::Task<void> exporting = screen.exportQRCodes();
        if (c.answer) {
            AppDialog* question = nullptr;
            // The question is known by its title, because the progress dialog is an AppDialog too.
            ASSERT_TRUE(waitUntil([&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<AppDialog*>(widget);
                        d && d->isVisible() && d->title() == QStringLiteral("Çok Sayıda Asansör"))
                        question = d;
                return question != nullptr;
            }));
            QStringList texts;
            for (const QLabel* label : question->findChildren<QLabel*>())
                texts.append(label->text());
            EXPECT_TRUE(texts.contains("51 asansör için QR kod oluşturulacak. Bu işlem birkaç dakika sürebilir. "
                                       "Devam etmek istiyor musunuz?"))
                << texts.join('|').toStdString();
            EXPECT_TRUE(question->action("İptal"));
            answer(question, QString::fromUtf8(c.answer));
        }
        // without an answer a question left open would hold the export here
        test::waitFor(std::move(exporting));
        EXPECT_EQ(payloadsAsked(), c.payloads);
        // The folder is asked for once, after payloads were fetched, and not at all after "İptal".
        EXPECT_EQ(folder.asked, c.payloads > 0 ? 1 : 0);
        EXPECT_FALSE(screen.isLoading());
    }
    DocumentAssets::setRoot(QString());
}
