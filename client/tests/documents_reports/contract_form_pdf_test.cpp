/*
 * Tests the maintenance contract PDF from its form template to the finished pages. Each contract
 * test starts from one base input, changes a few members, and passes it either to the function
 * that works out the field texts or to the one that builds the PDF, which is then read back as
 * text, images and qpdf objects. The fixture first points the shared asset root and the shared
 * folders at the source tree and a temporary directory, and the generator depends on both.
 * Signatures leave no text to search for, so their place is proved by counting coloured pixels.
 */
#include "documents/contract_form_pdf.h"
#include "documents/contract_template.h"
#include "documents/document_assets.h"
#include "document_reading.h"
#include "platform/core/file_facilities.h"
#include "support/wait_for.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <gtest/gtest.h>

using namespace documents_test;

namespace {

// With QORIN_SOURCE_DIR unset this is just "/client", so the variable must be set for the template
// and the fonts to be found.
QString sourceClient()
{
    return qEnvironmentVariable("QORIN_SOURCE_DIR") + "/client";
}

// How many pixels of the page have the colour, and how many of them lie inside the rectangle (points).
std::pair<int, int> colourPixels(const QImage& image, const QRectF& points, const std::function<bool(QColor)>& is,
                                 int dpi = 60)
{
    // A point is 1/72 inch, so at 60 dpi the factor is 0.833 and a box from x 44 to 204 covers
    // pixels 36.7 to 170. The image must have been rendered at the same dpi, or the rectangle lies
    // in the wrong place.
    const double k = dpi / 72.0;
    const QRectF r(points.x() * k, points.y() * k, points.width() * k, points.height() * k);
    int all = 0, inside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (is(image.pixelColor(x, y))) {
                ++all;
                // The centre of the pixel decides, so a pixel cut by the edge counts on one side
                // only. The bool adds 0 or 1.
                inside += r.contains(QPointF(x + 0.5, y + 0.5));
            }
    return {all, inside};
}

// Pixels blended half and half with white, such as (128, 128, 255), fail the limits on the other
// two channels, so pale edges of a line are not counted. Black text fails as well, because its
// blue is 0.
bool bluish(QColor c) { return c.blue() > 150 && c.red() < 90 && c.green() < 90; }
// The limit for green is lower than for the other two because Qt::darkGreen has a green value of
// only 128.
bool greenish(QColor c) { return c.green() > 70 && c.red() < 60 && c.blue() < 60; }
bool reddish(QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; }

// Draws a zigzag line in the given colour and returns it as a base64 PNG, the form in which the
// contract input takes signatures. A different colour for each signer lets the page image tell
// them apart.
QString signature(Qt::GlobalColor colour)
{
    QImage image(300, 120, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be filled before drawing.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(colour, 8));
    p.drawLine(20, 90, 120, 20);
    p.drawLine(120, 20, 200, 100);
    p.drawLine(200, 100, 280, 30);
    p.end();
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return QString::fromLatin1(b.data().toBase64());
}

// Gives each test its own temporary folders and the assets of the source tree. Both are set
// through process-wide state, which TearDown clears again.
class ContractFormTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Must be declared after dir: members are initialised in order of declaration, and these paths
    // come from dir.
    FixedWellKnownFolders folders{dir.filePath("docs"), dir.filePath("tmp"), dir.filePath("dl")};

    void SetUp() override
    {
        DocumentAssets::setRoot(sourceClient());
        QDir().mkpath(dir.filePath("tmp"));
        WellKnownFolders::setShared(&folders);
    }
    void TearDown() override
    {
        // The shared pointer refers to a member of this fixture and has to be cleared before the
        // fixture is destroyed, or it would dangle.
        WellKnownFolders::setShared(nullptr);
        DocumentAssets::setRoot({});
    }

    // A complete contract without a tax number, signatures or a contract creator; tests add these
    // where they matter. Several values are there to exercise a rule: the address has a line break
    // and a double blank, the fee has a decimal comma, and the dates lie exactly one year apart.
    static ContractFormInput base()
    {
        ContractFormInput in;
        in.customerName = "Ayşe Yılmaz";
        in.customerIdentityNumber = "12345678901";
        in.customerEmail = "ayse@example.com";
        in.customerPhone = "0532 111 22 33";
        in.buildingName = "Moda Sitesi";
        in.buildingAddress = "Caferağa Mah.\r\nModa Cad.  No:112";
        in.district = "Kadıköy";
        in.province = "İstanbul";
        in.documentNumber = "BS-2026-0042";
        in.elevatorCount = "20";
        in.elevatorBrand = "Özgür Lift";
        in.elevatorType = "İnsan";
        in.capacity = "630";
        in.speed = "1.0";
        in.numberOfStops = "8";
        in.ropeSize = "8 mm";
        in.totalMonthlyFee = "1500,50";
        in.startDate = FirmTime::wallTime(QDate(2027, 1, 1), QTime(0, 0));
        in.endDate = FirmTime::wallTime(QDate(2028, 1, 1), QTime(0, 0));
        in.specialTerms1 = "Yıllık bakım Şubat ayında yapılır";
        in.emailNotificationWanted = true;
        in.technicianName = "Oya Teknisyen";
        in.technicianIdentityNumber = "11111111110";
        in.technicianCertificateNumber = "ASR-YTR-123";
        return in;
    }

    // The base contract with 20 elevators, five more than the 15 slots of one annex page, so that
    // a second one is needed.
    static ContractFormInput twentyElevators()
    {
        ContractFormInput in = base();
        in.useElevatorSpecs = true;
        QList<QJsonObject> maps;
        const char* types[] = {"passenger", "freight", "movingPlatform", "service", "hydraulic"};
        // The properties cycle with i so that neighbours differ. Elevator 1 is in block A with
        // serial ASN-001, type freight and capacity 330; elevator 3 is the first with speed 1.6;
        // elevator 20 is in block D, since (20 - 1) / 5 is 3, and is of type passenger.
        for (int i = 1; i <= 20; ++i)
            maps.append(QJsonObject{{"blockName", QString("%1 Blok").arg(QChar('A' + (i - 1) / 5))},
                                    {"serialNumber", QString("ASN-%1").arg(i, 3, 10, QChar('0'))},
                                    {"brand", i % 2 ? "Kone" : "Şahin"},
                                    {"type", types[i % 5]},
                                    {"capacity", 320 + i * 10},
                                    {"speed", i % 3 ? 1.0 : 1.6},
                                    {"numberOfStops", 4 + i % 6},
                                    {"ropeSize", "10 mm"},
                                    {"monthlyFee", 75.0},
                                    {"hasGear", i % 2 == 0},
                                    {"hasMotor", i % 4 == 0}});
        in.elevatorSpecs = maps;
        return in;
    }
};

} // namespace

// Works as a tool rather than a check: it writes the template only when the variable names a
// target, so an ordinary run leaves the files alone.
TEST(ContractTemplateAsset, RegeneratesOnRequest)
{
    const QString target = qEnvironmentVariable("QORIN_WRITE_CONTRACT_TEMPLATE");
    if (target.isEmpty())
        GTEST_SKIP() << "set QORIN_WRITE_CONTRACT_TEMPLATE to a path to write the form template there";
    ContractTemplate::write(target, sourceClient() + "/assets/fonts/Poppins-Regular.ttf",
                            sourceClient() + "/assets/fonts/Poppins-SemiBold.ttf");
}

TEST(ContractTemplateAsset, CarriesEveryFieldTheFormFills)
{
    QFile f(sourceClient() + "/assets/pdf_templates/sozlesme_form.pdf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // QPDF reads from this buffer without copying it, so the bytes must outlive the QPDF object.
    // Declaring them first ensures that.
    const QByteArray bytes = f.readAll();
    QPDF pdf;
    pdf.processMemoryFile("t", bytes.constData(), size_t(bytes.size()));
    QPDFAcroFormDocumentHelper form(pdf);
    QStringList names;
    for (QPDFFormFieldObjectHelper& field : form.getFormFields())
        names << QString::fromStdString(field.getFullyQualifiedName());
    // Slot 15 is the last of the annex table, so a template with a shorter table fails here. The
    // names must match exactly, since the values are looked up by them.
    for (const char* n : {"musteri", "adres", "tl-text", "ucret-sayi", "belgeno", "yeterlilik", "sozlesme-sure",
                          "blok-alan-1", "asansor-ucret-alan-15", "asansor-disli-alan-15", "apartman5-asansor-id",
                          "imza-musteri", "imza-teknisyen", "imza-personel", "mail-talep", "sms-talep", "sart3"})
        EXPECT_TRUE(names.contains(n)) << n;
}

TEST_F(ContractFormTest, FieldValuesFollowTheFormsRules)
{
    const QDate today(2026, 12, 15);
    // The day is passed in, so the contract date fields do not depend on the clock.
    const QHash<QString, QString> v = ContractFormPdf::fieldValues(base(), today);
    // Turkish letters are replaced by their plain Latin forms, so "Ayşe Yılmaz" becomes "Ayse
    // Yilmaz". In the address each run of white space, the line break included, shrinks to one
    // blank before district and province are added. "1500,50" is read with a decimal comma and
    // gives 1500.5 as well as the words with fifty kuruş. With no contract creator, the technician
    // fills the personnel fields.
    const struct {
        const char* field;
        const char* value;
    } expected[] = {{"musteri", "Ayse Yilmaz"},
                    {"adres", "Caferaga Mah. Moda Cad. No:112, Kadikoy/Istanbul"},
                    {"marka", "Ozgur Lift"},
                    {"ucret-sayi", "1500.5"},
                    {"tl-text", "Bin Bes Yuz Lira Elli Kurus"},
                    {"sozlesme-sure", "1"},
                    {"baslangic-tarih-gun", "01"},
                    {"bitis-tarih-yil", "2028"},
                    {"sozlesme-gun", "15"},
                    {"sozlesme-yururluluk-ay", "12"},
                    {"tc_musteri", "12345678901"},
                    {"vergi_musteri", ""},
                    {"personel", "Oya Teknisyen"},
                    {"personel_tc", "11111111110"},
                    {"yeterlilik", "ASR-YTR-123"},
                    {"sart1", "Yillik bakim Subat ayinda yapilir"},
                    {"sart2", ""}};
    for (const auto& e : expected)
        EXPECT_EQ(v.value(e.field), QString::fromUtf8(e.value)) << e.field;

    // Zero and an empty fee both mean a free contract. The number field keeps the "Ü" of
    // "Ücretsiz", while the field in words gets plain letters. Whole amounts carry one decimal, as
    // in 1500.0.
    const struct {
        const char* fee;
        const char* number;
        const char* words;
    } fees[] = {{"0", "Ücretsiz", "Ucretsiz"}, {"0.0", "Ücretsiz", "Ucretsiz"}, {"", "Ücretsiz", "Ucretsiz"},
                {"1500", "1500.0", "Bin Bes Yuz Lira"}, {"1000000", "1000000.0", "Bir Milyon Lira"}};
    for (const auto& f : fees) {
        ContractFormInput in = base();
        in.totalMonthlyFee = f.fee;
        const QHash<QString, QString> fv = ContractFormPdf::fieldValues(in, today);
        EXPECT_EQ(fv["ucret-sayi"], QString::fromUtf8(f.number)) << f.fee;
        EXPECT_EQ(fv["tl-text"], QString::fromUtf8(f.words)) << f.fee;
    }
    // "-5" and "inf" can be parsed as numbers, so refusing them takes more than a failed
    // conversion.
    for (const char* bad : {"abc", "12a", "-5", "inf"}) {
        ContractFormInput in = base();
        in.totalMonthlyFee = bad;
        EXPECT_THROW(ContractFormPdf::fieldValues(in, today), AppException) << bad << " is no free contract";
    }

    // Whole calendar years give a bare number, 1 January 2027 to 1 January 2029 being "2". Other
    // spans are given in days: ending on 31 December 2027 makes 364, one day short of a year, and
    // equal dates make 0.
    const struct {
        QDate end;
        const char* length;
    } lengths[] = {{QDate(2027, 12, 31), "364 (gün)"}, {QDate(2029, 1, 1), "2"}, {QDate(2027, 1, 1), "0 (gün)"}};
    for (const auto& l : lengths)
        EXPECT_EQ(ContractFormPdf::contractLength(FirmTime::wallTime(QDate(2027, 1, 1), QTime()), FirmTime::wallTime(l.end, QTime())),
                  QString::fromUtf8(l.length));

    // An 11-digit identity number is printed as it is. The short "9123" is not: a ten-digit tax
    // number takes its place with a note, and if the tax number is "9123" too, both fields stay
    // empty.
    const struct {
        const char* identity;
        std::optional<QString> tax;
        const char* tc;
        const char* vergi;
    } ids[] = {{"9123", QString("1234567890"), "1234567890 (Yapi vergi no)", "1234567890"},
               {"9123", QString("9123"), "", ""},
               {"", std::nullopt, "", ""},
               {"12345678901", QString("1234567890"), "12345678901", "1234567890"}};
    for (const auto& i : ids) {
        ContractFormInput in = base();
        in.customerIdentityNumber = i.identity;
        in.buildingTaxNumber = i.tax;
        const QHash<QString, QString> fv = ContractFormPdf::fieldValues(in, today);
        EXPECT_EQ(fv["tc_musteri"], i.tc);
        EXPECT_EQ(fv["vergi_musteri"], i.vergi);
    }

    ContractFormInput in = base();
    // With no certificate number and an empty assigned qualification, the fixed text ASR-YTR-000
    // is printed.
    in.technicianCertificateNumber.reset();
    in.assignedTechnicianQualification = "";
    EXPECT_EQ(ContractFormPdf::fieldValues(in, today)["yeterlilik"], "ASR-YTR-000");
    in.technicianCertificateNumber = "C-9";
    EXPECT_EQ(ContractFormPdf::fieldValues(in, today)["yeterlilik"], "C-9") << "an empty assigned one falls through";
    // The separator stays even when there is no street address.
    in.buildingAddress = "";
    EXPECT_EQ(ContractFormPdf::fieldValues(in, today)["adres"], ", Kadikoy/Istanbul");
    // Once a creator is named, that name replaces the technician's in the personnel field.
    in.contractCreatorName = "Kemal Yönetici";
    in.contractCreatorIdentity = "22222222220";
    EXPECT_EQ(ContractFormPdf::fieldValues(in, today)["personel"], "Kemal Yonetici");
    EXPECT_EQ(ContractFormPdf::fieldValues(in, today)["tc_personel"], "22222222220");

    const ContractFormInput specs = twentyElevators();
    const QHash<QString, QString> sv = ContractFormPdf::fieldValues(specs, today);
    // Slots count from 1, so the first list entry fills slot 1. Its type, freight, is printed as
    // "Yuk".
    EXPECT_EQ(sv["asansor-id-alan-1"], "ASN-001");
    EXPECT_EQ(sv["asansor-cins-alan-1"], "Yuk");
    EXPECT_EQ(sv["asansor-cins-alan-2"], "Yuruyen Platform");
    EXPECT_EQ(sv["asansor-cins-alan-3"], "Servis");
    EXPECT_EQ(sv["asansor-kapasite-alan-1"], "330");
    EXPECT_EQ(sv["asansor-hiz-alan-3"], "1.6");
    EXPECT_EQ(sv["asansor-ucret-alan-15"], "75.0");
    EXPECT_EQ(sv["asansor-marka-alan-2"], "Sahin");
    // These values cover the first 15 elevators only; the rest must reach a page of their own.
    EXPECT_FALSE(sv.contains("asansor-id-alan-16"));

    // every type code the wizard stores prints in the annex's Turkish, in the form's letters
    ContractFormInput coded = twentyElevators();
    const struct {
        const char* code;
        const char* printed;
    } types[] = {{"residential", "Konut"}, {"hospital", "Hastane"}, {"dumbwaiter", "Yemek"}, {"panoramic", "Panoramik"},
                 {"other", "Diger"},       {"passenger", "Insan"},  {"Engelli", "Engelli"}};
    // Overwrites the types of the first seven elevators. The last one, "Engelli", is not a code
    // and comes through unchanged.
    for (int i = 0; i < int(std::size(types)); ++i)
        (*coded.elevatorSpecs)[i]["type"] = QString::fromLatin1(types[i].code);
    const QHash<QString, QString> printed = ContractFormPdf::fieldValues(coded, today);
    for (int i = 0; i < int(std::size(types)); ++i)
        EXPECT_EQ(printed[QStringLiteral("asansor-cins-alan-%1").arg(i + 1)], QString::fromLatin1(types[i].printed))
            << types[i].code;
}

TEST_F(ContractFormTest, TwentyElevatorsContinueOnASecondSlotPageWithTurkishTextIntact)
{
    ContractFormInput in = twentyElevators();
    // The slash cannot stand in a file name and becomes an underscore, and "Ş" becomes "S",
    // whereas the fixed end of the file name keeps its Turkish letters.
    in.customerName = "ABC Ltd./Şti.";
    in.customerSignature = signature(Qt::blue);
    in.technicianSignature = signature(Qt::darkGreen);
    LogCapture log;
    // The clock is passed in as a function and supplies the contract date. This call is
    // asynchronous, so the test waits for its path; generate, used further down, takes the date
    // and returns the path directly.
    const QString path = test::waitFor(ContractFormPdf::generateMaintenanceContract(
        in, [] { return FirmTime::wallTime(QDate(2026, 12, 15), QTime(9, 0)); }));
    EXPECT_EQ(path, dir.filePath("tmp") + "/ABC Ltd._Sti. - Bakım Sözleşmesi.pdf");
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(pageCount(path), 4) << "form, slotPage 1-15, slotPage 16-20, terms and signatures";
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(artifactDir() + "/contract_20.pdf");
    QFile::copy(path, artifactDir() + "/contract_20.pdf"); // kept for a person to look at

    // Labels belong to the template and keep their Turkish letters, while the filled values appear
    // in plain ones.
    const QString first = pageText(path, 1);
    for (const char* t : {"ASANSÖR PERİYODİK BAKIM VE ONARIM SÖZLEŞMESİ", "ABC Ltd./Sti.", "BS-2026-0042",
                          "1500.5", "Bin Bes Yuz Lira Elli Kurus", "Caferaga Mah. Moda Cad. No:112, Kadikoy/Istanbul",
                          "Sözleşme Süresi (Yıl)", "Yillik bakim Subat ayinda yapilir", "Müşteri T.C. Kimlik No",
                          "ASR-YTR-123"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(t))) << t << "\n" << first.toStdString();
    const QString slotPage = pageText(path, 2);
    const QString more = pageText(path, 3);
    for (int i = 1; i <= 20; ++i) {
        const QString serial = QString("ASN-%1").arg(i, 3, 10, QChar('0'));
        // Each serial must be on its own page and missing from the other, so an elevator that is
        // lost or printed twice is noticed.
        EXPECT_TRUE((i <= 15 ? slotPage : more).contains(serial)) << serial.toStdString();
        EXPECT_FALSE((i <= 15 ? more : slotPage).contains(serial)) << serial.toStdString();
    }
    EXPECT_TRUE(more.contains("Devam sayfası 2 / 2"));
    EXPECT_TRUE(slotPage.contains("Yuruyen Platform"));
    EXPECT_TRUE(pageText(path, 4).contains("15 / 12 / 2026") || pageText(path, 4).contains("15"));

    // no form remains: the values are page content
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    QPDF pdf;
    pdf.processMemoryFile("c", bytes.constData(), size_t(bytes.size()));
    // Both are checked because the form entry and the field widgets, which are page annotations,
    // are stored separately: removing one does not remove the other.
    EXPECT_FALSE(pdf.getRoot().hasKey("/AcroForm"));
    for (QPDFPageObjectHelper& p : QPDFPageDocumentHelper(pdf).getAllPages())
        EXPECT_FALSE(p.getObjectHandle().hasKey("/Annots"));

    // signatures of the customer and technician; the creator gave none
    const QImage sign = pageImage(path, 4, "contract_20_signatures");
    ASSERT_FALSE(sign.isNull());
    // Comes to 342 points from the upper edge of the page and has to follow the template whenever
    // its layout changes.
    const double top = 70 + 6 * 34 + 10 + 40 + 18; // the signature boxes of the form
    // The measured area lies a little inside the creator's box, which keeps the box's own lines
    // out of the result.
    EXPECT_LT(inkIn(sign, QRectF(404, top + 4, 150, 70)), 0.01) << "no creator's signature from the technician";
    // each signature lands inside its own box: customer, technician, creator from the left
    const QRectF customerBox(44, top, 160, 80), technicianBox(222, top, 160, 80), creatorBox(400, top, 160, 80);
    const auto [blue, blueInside] = colourPixels(sign, customerBox, bluish);
    const auto [green, greenInside] = colourPixels(sign, technicianBox, greenish);
    // The minimum count matters: without it a missing signature would pass the next check as 0
    // equal to 0.
    EXPECT_GT(blue, 150);
    EXPECT_EQ(blueInside, blue) << "the customer's signature stays inside the customer's box";
    EXPECT_GT(green, 150);
    EXPECT_EQ(greenInside, green) << "the technician's signature stays inside the technician's box";
    // the contract date stands on its own line, above the boxes
    const QString terms = pageText(path, 4, true);
    EXPECT_TRUE(terms.contains(QRegularExpression("Sözleşme Tarihi\\s+15\\s+/\\s+12\\s+/\\s+2026"))) << terms.toStdString();
    const QImage slotsImage = pageImage(path, 2, "contract_20_slots_1");
    pageImage(path, 3, "contract_20_slots_2");
    pageImage(path, 1, "contract_20_page1");
    EXPECT_FALSE(slotsImage.isNull());
    EXPECT_TRUE(log.contains("Using NEW elevator specs system for PDF generation (20 elevators)"));

    // with the creator's own signature it is printed in the creator's box
    in.contractCreatorSignature = signature(Qt::red);
    // Same input apart from the added signature, so the red pixels can come only from the creator.
    const QString again = ContractFormPdf::generate(in, QDate(2026, 12, 15));
    const QImage withCreator = pageImage(again, 4, "contract_20_signatures_creator");
    const auto [red, redInside] = colourPixels(withCreator, creatorBox, reddish);
    EXPECT_GT(red, 150);
    EXPECT_EQ(redInside, red) << "the creator's signature stays inside the creator's box";
}

TEST_F(ContractFormTest, LegacyBlocksContinueAndBadInputsAreHandled)
{
    ContractFormInput in = base();
    // Legacy pages hold five blocks: A to E fill page 2, F and G go on to page 3, and with the
    // form and the closing page that makes four.
    in.blockNames = {"A", "B", "C", "D", "E", "F", "G"};
    // The keys are block positions from 0, so 6 is block G. The empty serial is left out when the
    // list is joined, giving "S-1, S-2".
    in.serialNumbersPerBlock = {{0, {"S-1", "", "S-2"}}, {6, {"S-7"}}};
    // Matched to the blocks by position, so "ID-B" belongs to block B. The list may be shorter
    // than the list of blocks.
    in.elevatorIdentifiersPerBlock = {"x", "ID-B"};
    in.customerSignature = "bu base64 değil!";
    LogCapture log;
    const QString path = ContractFormPdf::generate(in, QDate(2026, 12, 15));
    EXPECT_EQ(pageCount(path), 4);
    const QString blocks = pageText(path, 2);
    EXPECT_TRUE(blocks.contains("Moda Sitesi A")) << blocks.toStdString();
    EXPECT_TRUE(blocks.contains("S-1, S-2"));
    EXPECT_TRUE(blocks.contains("ID-B"));
    EXPECT_TRUE(blocks.contains("Moda Sitesi E"));
    EXPECT_FALSE(blocks.contains("Moda Sitesi F"));
    const QString rest = pageText(path, 3);
    EXPECT_TRUE(rest.contains("Moda Sitesi F"));
    EXPECT_TRUE(rest.contains("Moda Sitesi G"));
    EXPECT_TRUE(rest.contains("S-7"));
    EXPECT_TRUE(log.contains("Müşteri imzası eklenirken hata")) << "a bad signature is skipped, the PDF still made";
    EXPECT_TRUE(log.contains("Using LEGACY elevator system for PDF generation"));

    in.totalMonthlyFee = "on beş bin";
    // The successful run's file is removed so that the existence check below proves the failed run
    // wrote none.
    QFile::remove(path);
    try {
        ContractFormPdf::generate(in, QDate(2026, 12, 15));
        // FAIL returns from the test instead of throwing an AppException, so the handler below
        // sees only errors of the generator.
        FAIL() << "an unreadable fee must fail";
    } catch (const AppException& e) {
        EXPECT_TRUE(e.message().startsWith("Bakım sözleşmesi oluşturulurken hata: ")) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));

    // a missing template is an error the caller sees
    DocumentAssets::setRoot(dir.path());
    in.totalMonthlyFee = "10";
    EXPECT_THROW(ContractFormPdf::generate(in, QDate(2026, 12, 15)), AppException);
}
