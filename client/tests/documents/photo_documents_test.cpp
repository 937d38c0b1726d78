/*
 * Tests the photo and contract documents against a real local backend and files on disk.
 * PhotoFetching signs a client in, stores objects and checks which addresses PhotoFetcher loads
 * and what ServiceFormFrame does with the results. PhotosToPdf turns local picture files into
 * pages and looks at rendered pixels. DefaultContract takes the sources of the default contract
 * away one after another and follows the service down to its last fallback.
 */
#include "documents/export_fixture.h"
#include "documents/photo_backend.h"
#include "documents/photo_fetcher.h"
#include "documents/photo_to_pdf_service.h"
#include "documents/service_form_frame.h"
#include "utils/app_exception.h"

#include <QTcpServer>

namespace {

using docs_test::pdfPageCount;
using docs_test::pdfText;

class PhotoFetching : public ExportFixture {
protected:
    void SetUp() override
    {
        // The base sets up folders and asset root. The sign-in follows because store() uploads
        // through this client.
        ExportFixture::SetUp();
        b.signIn(QStringLiteral("manager"));
    }
    PhotoBackend b;
};

TEST_F(PhotoFetching, OnlyTheBackendsOwnStorageAddressesAreFetched)
{
    // The same path is used again below on the foreign port, so there the refusal can come from
    // the host and port alone.
    const QString good = b.store(QStringLiteral("issue-photos"), QStringLiteral("issues/a/kabin.png"),
                                 PhotoBackend::picture({40, 30}, Qt::red));
    PhotoFetcher fetcher(b.client);
    const PhotoFetcher::Result ok = test::waitFor(fetcher.fetch(good));
    ASSERT_EQ(ok.kind, PhotoFetcher::Result::Kind::Image) << ok.reason.toStdString();
    EXPECT_EQ(ok.image.size(), QSize(40, 30));

    // another host (a listening server that must never be asked), another port,
    // another path of the backend, credentials in the address, dot segments
    QTcpServer foreign;
    // Port 0 lets the system pick a free port.
    ASSERT_TRUE(foreign.listen(QHostAddress::LocalHost, 0));
    const QUrl base(b.server.baseUrl());
    const QString elsewhere = QStringLiteral("http://127.0.0.1:%1/storage/v1/object/public/issue-photos/issues/a/kabin.png")
                                  .arg(foreign.serverPort());
    // Each address differs from an acceptable one in a single respect: port, a host name that
    // merely begins with localhost, path, credentials, dot segments that lead out of the object
    // path, or scheme.
    const QStringList refused{
        elsewhere,
        QStringLiteral("http://localhost.example:%1/storage/v1/object/public/issue-photos/x.png").arg(base.port()),
        b.server.baseUrl() + QStringLiteral("/rest/v1/profiles"),
        QStringLiteral("http://user:pw@127.0.0.1:%1/storage/v1/object/public/issue-photos/x.png").arg(base.port()),
        b.server.baseUrl() + QStringLiteral("/storage/v1/object/../../rest/v1/profiles"),
        QStringLiteral("file:///etc/passwd"),
    };
    for (const QString& address : refused) {
        const PhotoFetcher::Result r = test::waitFor(fetcher.fetch(address));
        EXPECT_EQ(r.kind, PhotoFetcher::Result::Kind::Refused) << address.toStdString();
    }
    // A connection would be noticed by the event loop. Letting it run first keeps the next check
    // from passing just because the news had not arrived yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(foreign.hasPendingConnections());

    // The address is acceptable but no object has this key, which gives NotOk and not Refused: the
    // request was made and answered.
    EXPECT_EQ(test::waitFor(fetcher.fetch(b.server.baseUrl() + QStringLiteral("/storage/v1/object/public/issue-photos/yok.png"))).kind,
              PhotoFetcher::Result::Kind::NotOk);
    // Begins with the eight signature bytes of a PNG and goes on as text, so looking at the
    // beginning is not enough; the failure comes from decoding.
    const QString text = b.store(QStringLiteral("issue-photos"), QStringLiteral("issues/a/not.png"),
                                 QByteArray("\x89PNG\r\n\x1A\n", 8) + "bu bir resim değil");
    EXPECT_EQ(test::waitFor(fetcher.fetch(text)).kind, PhotoFetcher::Result::Kind::Failed);
    // An address that can't be parsed counts as Failed, not as Refused.
    EXPECT_EQ(test::waitFor(fetcher.fetch(QStringLiteral("::bozuk adres::"))).kind, PhotoFetcher::Result::Kind::Failed);
}

TEST_F(PhotoFetching, APhotoOverTheLimitIsGivenUpWhileItArrives)
{
    // Noise compresses badly, which makes the file large for its 300 by 300 pixels. The assertion
    // below keeps it well over the 20000-byte limit used in this test.
    const QByteArray big = PhotoBackend::picture({300, 300}, Qt::blue, true);
    ASSERT_GT(big.size(), 50000);
    const QString address = b.store(QStringLiteral("issue-photos"), QStringLiteral("issues/a/buyuk.png"), big);
    PhotoFetcher small(b.client.network(), QUrl(b.server.baseUrl()), 20000);
    const PhotoFetcher::Result r = test::waitFor(small.fetch(address));
    EXPECT_EQ(r.kind, PhotoFetcher::Result::Kind::TooLarge);
    EXPECT_TRUE(r.image.isNull());
    // The limit is inclusive: a photo of exactly that many bytes is still loaded.
    PhotoFetcher enough(b.client.network(), QUrl(b.server.baseUrl()), big.size());
    EXPECT_EQ(test::waitFor(enough.fetch(address)).kind, PhotoFetcher::Result::Kind::Image);
}

// The first six items are looked at, whatever their type, and those that are not photos or can't
// be loaded are left out without being replaced. Of the seven items here, the first and the fifth
// give an image.
TEST_F(PhotoFetching, FormsTakeThePhotosAmongTheFirstSixMediaItems)
{
    auto photo = [](const QString& url) { return MaintenanceMedia{.photoUrl = url, .mediaType = MediaType::photo}; };
    const QString red = b.store(QStringLiteral("issue-photos"), QStringLiteral("m/1.png"), PhotoBackend::picture({10, 10}, Qt::red));
    const QString green = b.store(QStringLiteral("issue-photos"), QStringLiteral("m/2.jpg"),
                                  PhotoBackend::picture({20, 10}, Qt::green, false, "JPG"), QStringLiteral("image/jpeg"));
    const QString notImage = b.store(QStringLiteral("issue-photos"), QStringLiteral("m/3.png"),
                                     QByteArray("\x89PNG\r\n\x1A\n", 8) + "metin");
    // The host is from a range reserved for documentation. The address must be refused before a
    // connection is tried.
    const QString foreign = QStringLiteral("http://192.0.2.10/storage/v1/object/public/issue-photos/m/1.png");
    const QString missing = b.server.baseUrl() + QStringLiteral("/storage/v1/object/public/issue-photos/m/yok.png");
    const QList<MaintenanceMedia> media{
        photo(red),
        MaintenanceMedia{.photoUrl = green, .mediaType = MediaType::video}, // a video takes a place
        photo(missing), photo(foreign), photo(green), photo(notImage),
        photo(red), // the seventh: never looked at
    };
    PhotoFetcher fetcher(b.client);
    QList<QImage> images;
    const QStringList log = docs_test::logLinesWhile(
        [&] { images = test::waitFor(ServiceFormFrame::loadPhotos(media, &fetcher)); });
    // A third image would mean that the video was loaded or the seventh item was reached.
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0].size(), QSize(10, 10));
    EXPECT_EQ(images[1].size(), QSize(20, 10));
    // A broken picture and a refused address each leave one line in the log.
    EXPECT_EQ(log.filter(QStringLiteral("[WARNING] Error loading image for PDF: ") + notImage).size(), 1);
    EXPECT_EQ(log.filter(foreign).size(), 1);
    EXPECT_TRUE(log.filter(missing).isEmpty()); // a 404 is skipped without a word
}

// ---------------------------------------------------------------------------

class PhotosToPdf : public ExportFixture {
protected:
    QString file(const QString& name, const QByteArray& bytes) { return docs_test::writeFile(root.filePath(name), bytes); }
};

TEST_F(PhotosToPdf, OnePagePerReadablePhotoFittedOnA4)
{
    // The unreadable file stands in the middle, so the test shows that conversion goes on after it
    // and that the pages keep the order of the list.
    const QList<PickedMedia> photos{
        {file(QStringLiteral("yatay.png"), PhotoBackend::picture({800, 400}, QColor(0, 0, 200))), false},
        {file(QStringLiteral("bozuk.jpg"), "değil"), false},
        {file(QStringLiteral("dikey.png"), PhotoBackend::picture({300, 900}, QColor(200, 0, 0))), false},
    };
    QByteArray pdf;
    const QStringList log =
        docs_test::logLinesWhile([&] { pdf = test::waitFor(PhotoToPdfService::convertPhotosToPdf(photos)); });
    ASSERT_EQ(pdfPageCount(pdf), 2);
    EXPECT_NEAR(docs_test::pdfPageSize(pdf).width(), 595.28, 1.0);
    // The log counts photos from 1, so photos[1] is photo 2.
    EXPECT_FALSE(log.filter(QStringLiteral("Error processing photo 2: ") + photos[1].path).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("[WARNING] Skipping photo 2 due to error")));
    // The number is that of the photos handed in, not of the pages made: three photos, two pages.
    EXPECT_FALSE(log.filter(QStringLiteral("Successfully converted 3 photos to PDF (")).isEmpty());

    // the landscape photo fills the width between white bands; the portrait one fills the height
    const QImage landscape = docs_test::renderPage(pdf, 1, 30, QStringLiteral("photos_landscape"));
    const QImage portrait = docs_test::renderPage(pdf, 2, 30, QStringLiteral("photos_portrait"));
    // Scaled to the page width of 595.28 points, 800 by 400 becomes 297.64 high and leaves about
    // 272 points white above and below. Scaled to the height of 841.89, 300 by 900 becomes 280.63
    // wide and leaves about 157 on each side. The pixels two or three from the edge show that
    // there is no margin.
    const int w = landscape.width(), h = landscape.height();
    EXPECT_EQ(QColor(landscape.pixel(w / 2, 2)), QColor(Qt::white));
    EXPECT_EQ(QColor(landscape.pixel(w / 2, h - 3)), QColor(Qt::white));
    // The picture was filled with 200; asking for more than 150 leaves room for scaling and
    // compression.
    EXPECT_GT(qBlue(landscape.pixel(2, h / 2)), 150);
    EXPECT_GT(qBlue(landscape.pixel(w - 3, h / 2)), 150);
    EXPECT_EQ(QColor(portrait.pixel(2, h / 2)), QColor(Qt::white));
    EXPECT_GT(qRed(portrait.pixel(w / 2, 2)), 150);
    EXPECT_GT(qRed(portrait.pixel(w / 2, h - 3)), 150);
}

TEST_F(PhotosToPdf, OversizedFilesAreSkippedWithoutBeingReadWholeAndEmptyListsFail)
{
    // One byte over the limit is the smallest file that has to be skipped. The good photo after it
    // lets the conversion succeed with one page.
    QByteArray big(PhotoToPdfService::kPhotoLimitBytes + 1, 'x');
    const QList<PickedMedia> photos{{file(QStringLiteral("cok_buyuk.jpg"), big), false},
                                    {file(QStringLiteral("ok.png"), PhotoBackend::picture({50, 50}, Qt::gray)), false}};
    QByteArray pdf;
    const QStringList log =
        docs_test::logLinesWhile([&] { pdf = test::waitFor(PhotoToPdfService::convertPhotosToPdf(photos)); });
    EXPECT_EQ(pdfPageCount(pdf), 1);
    EXPECT_FALSE(log.filter(QStringLiteral("maksimum 15MB")).isEmpty());

    // Caught by hand and not with EXPECT_THROW because the message matters: a Turkish prefix,
    // followed by the inner reason.
    try {
        test::waitFor(PhotoToPdfService::convertPhotosToPdf({}));
        FAIL() << "an empty list must fail";
    } catch (const AppException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("PDF oluşturma hatası: No photos provided for PDF conversion"));
    }
    try {
        // The list is not empty, but its one file is no picture. With each photo skipped there
        // would be a PDF without pages, so this must fail as well.
        test::waitFor(PhotoToPdfService::convertPhotosToPdf({{file(QStringLiteral("x.png"), "x"), false}}));
        FAIL() << "no readable photo must fail";
    } catch (const AppException& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("PDF oluşturma hatası: "))) << e.message().toStdString();
    }
}

class DefaultContract : public PhotoFetching {};

// The steps build on each other: signing out, moving the asset root and deleting the font each
// remove one source and stay in force for the rest, so they can't be reordered.
TEST_F(DefaultContract, StorageThenAssetThenGeneratedPage)
{
    // 1. the stored object, unchanged
    const QByteArray stored = "%PDF-1.4 depodaki sözleşme";
    b.store(QStringLiteral("contracts"), QStringLiteral("2025-06/sozlesme_sistem.pdf"), stored,
            QStringLiteral("application/pdf"));
    // The stored bytes are no complete PDF. Getting them back unchanged shows that the object is
    // passed on as it is, and they can't be mistaken for the asset copy.
    EXPECT_EQ(test::waitFor(PhotoToPdfService::getDefaultContractPdf(&b.client)), stored);

    // 2. the object cannot be read (signed out): the asset copy
    test::waitFor(b.client.auth().signOut());
    const QByteArray asset = docs_test::readFile(docs_test::clientSourceDir() + QStringLiteral("/assets/pdf/sozlesme_sistem.pdf"));
    // An empty asset would make the comparison below prove nothing.
    ASSERT_FALSE(asset.isEmpty());
    QStringList log = docs_test::logLinesWhile(
        [&] { EXPECT_EQ(test::waitFor(PhotoToPdfService::getDefaultContractPdf(&b.client)), asset); });
    EXPECT_FALSE(log.filter(QStringLiteral("[WARNING] Could not load default PDF from storage: ")).isEmpty());

    // 3. no asset either: the generated page
    const QString fonts = root.filePath(QStringLiteral("assets/fonts"));
    QDir().mkpath(fonts);
    // The new asset root gets just the font. The contract PDF is then not found, but the generated
    // page can still be drawn with the embedded font.
    QFile::copy(docs_test::clientSourceDir() + QStringLiteral("/assets/fonts/NotoSans-Regular.ttf"),
                fonts + QStringLiteral("/NotoSans-Regular.ttf"));
    DocumentAssets::setRoot(root.path());
    QByteArray generated;
    log = docs_test::logLinesWhile([&] { generated = test::waitFor(PhotoToPdfService::getDefaultContractPdf(&b.client)); });
    EXPECT_FALSE(log.filter(QStringLiteral("[WARNING] Could not load default PDF from assets: ")).isEmpty());
    EXPECT_EQ(pdfPageCount(generated), 1);
    // Folds line breaks into single blanks, so the sentence matches wherever the page wraps it.
    const QString text = pdfText(generated).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("BAKIM SÖZLEŞMESİ Bu sözleşme sisteme import edilmiştir. Sözleşme "
                                             "detayları sistem içerisinde mevcuttur.")))
        << text.toStdString();
    EXPECT_TRUE(docs_test::pdfFonts(generated).join(QLatin1Char('\n')).contains(QStringLiteral("QorinBelgeSans")));
    docs_test::renderPage(generated, 1, 50, QStringLiteral("default_contract_generated"));

    // 4. and without the font: Helvetica (whatever the system draws it with), still the three texts
    QFile::remove(fonts + QStringLiteral("/NotoSans-Regular.ttf"));
    log = docs_test::logLinesWhile([&] { generated = test::waitFor(PhotoToPdfService::getDefaultContractPdf(&b.client)); });
    // An absent font is logged and replaced, so the caller still gets a contract page and no
    // exception.
    EXPECT_FALSE(log.filter(QStringLiteral("[WARNING] Could not load custom font, using default: ")).isEmpty());
    EXPECT_TRUE(pdfText(generated).contains(QStringLiteral("BAKIM SÖZLEŞMESİ")));
}

} // namespace
