/*
 * Builds service forms from blocks through ServiceFormFrame and checks the finished PDF by its
 * text, word positions and rendered pixels. The fixture's render loads the font and logo, adds a
 * fixed creation time and the default company identity, and returns the bytes, so a test supplies
 * just the header, body and photos. The last two tests leave the layout aside: one moves the asset
 * root to a folder without a logo, the other drives the save dialog through its three outcomes.
 */
#include "documents/export_fixture.h"
#include "documents/service_form_fixtures.h"
#include "documents/service_form_frame.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"

namespace {

using docs_test::pdfPageCount;
using docs_test::pdfText;
namespace fb = form_blocks;

// Mixes real values with the different ways a value can be missing. The model "9123" and the 9123
// stops both hold the missing-value marker and the motor flag is absent, which gives the three
// "Bilinmiyor" counted below. The empty rope size is a separate case and prints "Belirtilmemiş".
Elevator demoElevator()
{
    Elevator e;
    e.id = QStringLiteral("el-1");
    e.province = QStringLiteral("İstanbul");
    e.district = QStringLiteral("Üsküdar");
    e.serialNumber = QStringLiteral("34-ÜSK-0042");
    e.brand = QStringLiteral("Kleemann");
    e.model = QStringLiteral("9123");
    e.type = ElevatorType::hospital;
    e.capacity = 630;
    e.numberOfStops = 9123;
    e.speed = 1.0;
    e.hasGear = true;
    e.hasMotor = std::nullopt;
    e.ropeSize = QString();
    return e;
}

// Filled by position: title, form number, building, address, customer name, phone, email.
// Reordering the fields of ServiceFormHeader would silently swap these texts, since they are all
// strings.
ServiceFormHeader header(const QString& email)
{
    return {QStringLiteral("Asansör Arıza Formu"), QStringLiteral("3f2a9c1b"), QStringLiteral("Çınar Apartmanı"),
            QStringLiteral("Kısıklı Cad. No: 7, Üsküdar"), QStringLiteral("Ayşe Yılmaz"), QStringLiteral("0532 111 22 33"),
            email};
}

QImage photo(QColor colour, QSize size = {400, 300})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class ServiceForm : public ExportFixture {
protected:
    // The fonts are loaded anew on each call, so a render follows the asset root in force at that
    // moment. Without a logo the frame gets nullopt and loadLogo is not called, which keeps its
    // warning out of the log.
    QByteArray render(const QList<FormBlockPtr>& body, const QList<QImage>& photos, const ServiceFormHeader& h,
                      bool withLogo = true)
    {
        const ServiceFormStyle style = ServiceFormFrame::loadFonts();
        const std::optional<QImage> logo = withLogo ? ServiceFormFrame::loadLogo(QStringLiteral("IssuePdfService"))
                                                    : std::nullopt;
        return ServiceFormFrame::render(h, body, photos, style, logo, FirmTime::wallTime(QDate(2026, 12, 15), QTime(14, 5)),
                                        CompanyIdentity::defaults());
    }
};

TEST_F(ServiceForm, HeaderFooterSectionsAndPhotoPages)
{
    // The five items cover the four markers. "Halat gerginliği" is unsuitable and solved, so it
    // counts in both "-2" and "*1" but is marked [*], not [-]. "Acil durum butonu" has no answer:
    // it is marked [ ] and enters none of the three totals, though it is one of the (5).
    const QList<ChecklistItem> checklist{
        checklistItem(QStringLiteral("Kabin aydınlatması"), true, false, false),
        checklistItem(QStringLiteral("Halat gerginliği"), false, true, true, QStringLiteral("Halat değiştirildi, gerginlik ayarlandı")),
        checklistItem(QStringLiteral("Kapı kilitleri"), false, true, false),
        checklistItem(QStringLiteral("Acil durum butonu"), false, false, false),
        checklistItem(QStringLiteral("Regülatör"), true, false, false),
    };
    const QList<FormBlockPtr> body{
        fb::columns({fb::elevatorInfoSection(demoElevator()),
                     fb::section(QStringLiteral("Arıza Özeti"),
                                 {fb::infoRow(QStringLiteral("Durum"), QStringLiteral("Çözüldü"), ServiceFormStyle::green),
                                  fb::infoRow(QStringLiteral("Maliyet"), QStringLiteral("1250.00 ₺"))})},
                    10),
        fb::spacer(10),
        fb::checklistSection(checklist),
    };
    const QByteArray pdf = render(body, {photo(Qt::red), photo(Qt::green, {300, 500}), photo(Qt::blue)},
                                  header(QStringLiteral("ayse.yilmaz@example.com")));
    // Asserted rather than expected, because the checks below read page 2.
    ASSERT_EQ(pdfPageCount(pdf), 2);
    const QString first = pdfText(pdf, 1);
    for (const QString& expected : {
             QStringLiteral("QORIN ASANSÖR BAKIM VE ONARIM HİZMETLERİ"),
             QStringLiteral("Merkez: Atatürk Mah."), QStringLiteral("Kadıköy Şube: Caferağa Mah."),
             QStringLiteral("Kadıköy Tel: Kadıköy: 0216"), QStringLiteral("E-Posta: iletisim@qorinasansor.com.tr"),
             QStringLiteral("Asansör Arıza Formu"), QStringLiteral("No: 3f2a9c1b"), QStringLiteral("Çınar Apartmanı"),
             QStringLiteral("Kısıklı Cad. No: 7, Üsküdar"), QStringLiteral("Ayşe Yılmaz"),
             QStringLiteral("0532 111 22 33 / ayse.yilmaz@example.com"), QStringLiteral("Asansör Bilgileri"),
             QStringLiteral("İstanbul / Üsküdar"), QStringLiteral("34-ÜSK-0042"), QStringLiteral("Kleemann Bilinmiyor"),
             QStringLiteral("Hastane"), QStringLiteral("630 kg"), QStringLiteral("1.0 m/s"), QStringLiteral("Dişli Var"),
             QStringLiteral("Halat Ölçüsü"), QStringLiteral("Belirtilmemiş"), QStringLiteral("1250.00 ₺"),
             QStringLiteral("Kontrol Listesi (5)"), QStringLiteral("+2 Uygun"), QStringLiteral("-2 Uygun Degil"),
             QStringLiteral("*1 Cozuldu"), QStringLiteral("[*] Halat gerginliği"), QStringLiteral("[+] Kabin aydınlatması"),
             QStringLiteral("[-] Kapı kilitleri"), QStringLiteral("[ ] Acil durum butonu"),
             QStringLiteral("Halat değiştirildi, gerginlik ayarlandı"),
             QStringLiteral("Oluşturulma: 15.12.2026 14:05"), QStringLiteral("Sayfa 1 / 2")})
        EXPECT_TRUE(first.contains(expected)) << expected.toStdString() << "\n" << first.toStdString();
    // "Durak Sayısı" holds the missing-value marker, the motor flag is absent
    EXPECT_EQ(first.count(QStringLiteral("Bilinmiyor")), 3);
    const QString second = pdfText(pdf, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("Fotoğraflar (3)")));
    EXPECT_TRUE(second.contains(QStringLiteral("Sayfa 2 / 2")));
    EXPECT_TRUE(second.contains(QStringLiteral("Asansör Arıza Formu")));

    // checklist columns: the first three items on the left, the other two on the right
    const auto words = docs_test::pdfWords(pdf);
    // Words are compared whole, and the first match in the document wins. The fallback is written
    // -1.0 because a lambda without a stated return type needs its returns to have the same type.
    auto xOf = [&](const QString& w) {
        for (const auto& word : words)
            if (word.text == w)
                return word.box.left();
        return -1.0;
    };
    // 300 stands for the middle of the page, so these three checks tell the left column from the
    // right one.
    EXPECT_LT(xOf(QStringLiteral("Kapı")), 300);
    EXPECT_GT(xOf(QStringLiteral("Acil")), 300);
    EXPECT_GT(xOf(QStringLiteral("Regülatör")), 300);

    docs_test::renderPage(pdf, 1, 80, QStringLiteral("service_form_page1"));
    const QImage photos = docs_test::renderPage(pdf, 2, 40, QStringLiteral("service_form_photos"));
    // the three photos stand side by side in one row, cover-cropped into squares
    int reds = 0, greens = 0, blues = 0;
    // One pixel row is enough because the photos stand side by side: it crosses all three, whereas
    // stacked photos would leave some colours uncounted.
    const int y = int(photos.height() * 0.36); // through the photo row
    for (int x = 0; x < photos.width(); ++x) {
        const QColor c = photos.pixelColor(x, y);
        // Each comparison adds 0 or 1. The upper limit on a second channel keeps white paper out,
        // as white is above 200 in every channel.
        reds += c.red() > 200 && c.green() < 60;
        greens += c.green() > 200 && c.red() < 60;
        blues += c.blue() > 200 && c.red() < 60;
    }
    EXPECT_GT(reds, 20);
    EXPECT_GT(greens, 20);
    EXPECT_GT(blues, 20);
}

TEST_F(ServiceForm, CustomerBlockRules)
{
    struct Case {
        QString name, phone, email;
        QStringList present, absent;
    };
    // The first address is in the firm's customer domain, in capitals, so the match must ignore
    // case, and the " / " after the phone must go with it. The second has no phone and a staff
    // address, which leaves the name alone. In the third the name is empty, and that drops the
    // phone and the address as well, although both are filled.
    const Case cases[] = {
        {QStringLiteral("Ayşe Yılmaz"), QStringLiteral("0532 111 22 33"), QStringLiteral("05321112233@MUSTERI.QORINASANSOR.APP"),
         {QStringLiteral("0532 111 22 33")}, {QStringLiteral("@musteri"), QStringLiteral("@MUSTERI"), QStringLiteral("0532 111 22 33 /")}},
        {QStringLiteral("Ayşe Yılmaz"), QString(), QStringLiteral("ayse@qorinasansor.com.tr"), {QStringLiteral("Ayşe Yılmaz")},
         {QStringLiteral("ayse@")}},
        {QString(), QStringLiteral("0532 111 22 33"), QStringLiteral("ayse@example.com"), {},
         {QStringLiteral("0532 111 22 33"), QStringLiteral("ayse@example.com")}},
    };
    for (const Case& c : cases) {
        ServiceFormHeader h = header(c.email);
        h.customerName = c.name;
        h.customerPhone = c.phone;
        // With these two empty the header must fall back to "Bina" and "Adres belirtilmemiş" in
        // every case.
        h.buildingName.clear();
        h.address.clear();
        const QString text = pdfText(render({}, {}, h, false));
        for (const QString& p : c.present)
            EXPECT_TRUE(text.contains(p)) << p.toStdString();
        for (const QString& a : c.absent)
            EXPECT_FALSE(text.contains(a)) << a.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Bina")));
        EXPECT_TRUE(text.contains(QStringLiteral("Adres belirtilmemiş")));
        EXPECT_TRUE(text.contains(QStringLiteral("Sayfa 1 / 1")));
    }
}

TEST_F(ServiceForm, LongBodiesContinueOnNewPagesAndTheCountIncludesThePhotoPages)
{
    QList<FormBlockPtr> body;
    for (int i = 1; i <= 40; ++i) {
        body.append(fb::section(QStringLiteral("Bölüm %1").arg(i),
                                {fb::infoRow(QStringLiteral("Satır"), QStringLiteral("Değer %1").arg(i))}));
        body.append(fb::spacer(8));
    }
    // one block taller than a page is shown in slices rather than dropped
    QString longNote;
    for (int i = 1; i <= 120; ++i)
        longNote += QStringLiteral("Not cümlesi %1. ").arg(i);
    body.append(fb::section(QStringLiteral("Arıza Çözüm Açıklaması"), {fb::text(longNote, 8, Qt::black)}));
    const QByteArray pdf = render(body, {photo(Qt::gray)}, header(QString()));
    const int pages = pdfPageCount(pdf);
    // At least four pages, so the footer loop covers body pages as well as the photo page at the
    // end.
    ASSERT_GE(pages, 4);
    // The total in each footer must equal the real page count, so it has to be known, photo page
    // included, before the first footer is final.
    for (int p = 1; p <= pages; ++p)
        EXPECT_TRUE(pdfText(pdf, p).contains(QStringLiteral("Sayfa %1 / %2").arg(p).arg(pages))) << p;
    const QString all = pdfText(pdf);
    for (int i : {1, 20, 40})
        EXPECT_TRUE(all.contains(QStringLiteral("Değer %1").arg(i))) << i;
    // The last sentence of the oversized block proves that its final slice was drawn, not just the
    // part that fitted.
    EXPECT_TRUE(all.contains(QStringLiteral("Not cümlesi 120.")));
    EXPECT_TRUE(pdfText(pdf, pages).contains(QStringLiteral("Fotoğraflar (1)")));
}

TEST_F(ServiceForm, AMissingLogoIsLoggedAndTheFormStillMade)
{
    DocumentAssets::setRoot(root.path());
    // QFile::copy does not create folders, so the path must exist first. The font is copied and
    // the logo left out, which separates the optional asset from the required one.
    QDir().mkpath(root.filePath(QStringLiteral("assets/fonts")));
    QFile::copy(docs_test::clientSourceDir() + QStringLiteral("/assets/fonts/arial.ttf"),
                root.filePath(QStringLiteral("assets/fonts/arial.ttf")));
    std::optional<QImage> logo;
    const QStringList log = docs_test::logLinesWhile(
        [&] { logo = ServiceFormFrame::loadLogo(QStringLiteral("MaintenancePdfService")); });
    EXPECT_FALSE(logo.has_value());
    EXPECT_FALSE(log.filter(QStringLiteral("[WARNING] MaintenancePdfService - Logo could not be loaded: ")).isEmpty());
    const QByteArray pdf = render({fb::elevatorInfoSection(demoElevator())}, {}, header(QString()), false);
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Asansör Bilgileri")));
    // without the font the form cannot be made at all
    QFile::remove(root.filePath(QStringLiteral("assets/fonts/arial.ttf")));
    // The same call succeeded a moment ago inside render, so this also requires loadFonts to
    // notice the removed file instead of answering from an earlier load.
    EXPECT_THROW(ServiceFormFrame::loadFonts(), AppException);
}

TEST_F(ServiceForm, SavingOutcomes)
{
    const QByteArray bytes = "%PDF-1.4";
    dialog.answer = root.filePath(QStringLiteral("form.pdf"));
    ExportOutcome saved = test::waitFor(ServiceFormFrame::downloadFile(bytes, QStringLiteral("Ariza_Raporu_a:b.pdf"), env));
    EXPECT_EQ(saved.kind, ExportOutcome::Kind::Saved);
    EXPECT_EQ(dialog.asked.last().title, QStringLiteral("PDF'yi kaydet"));
    // The colon cannot stand in a Windows file name, so "a:b" is proposed as "a_b".
    EXPECT_EQ(dialog.asked.last().proposedName, QStringLiteral("Ariza_Raporu_a_b.pdf"));
    EXPECT_EQ(docs_test::readFile(saved.path), bytes);

    dialog.answer = std::nullopt;
    ExportOutcome cancelled;
    const QStringList log = docs_test::logLinesWhile(
        [&] { cancelled = test::waitFor(ServiceFormFrame::downloadFile(bytes, QStringLiteral("x.pdf"), env)); });
    EXPECT_EQ(cancelled.kind, ExportOutcome::Kind::Cancelled);
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] PDF save cancelled by user")));
    // Cancelling must not count as a failed dialog: nothing goes to the downloads folder, which
    // does not even exist yet. This has to be checked before the fallback below creates it.
    EXPECT_FALSE(QDir(downloads()).exists());

    // The answer is still nullopt from the cancelled case, so it is the dialog's failure, not the
    // missing answer, that sends the file to the downloads folder.
    dialog.fail = true;
    const ExportOutcome fallback = test::waitFor(ServiceFormFrame::downloadFile(bytes, QStringLiteral("y.pdf"), env));
    EXPECT_EQ(fallback.kind, ExportOutcome::Kind::SavedToFallback);
    EXPECT_EQ(fallback.path, downloads() + QStringLiteral("/y.pdf"));
    EXPECT_EQ(docs_test::readFile(fallback.path), bytes);
}

} // namespace
