// The workbook format: real .xlsx files read into rows with the column rules,
// and damaged or hostile files refused with the user's message.
#include "import_workbooks.h"

#include "services/bulk_import_service.h"
#include "services/import/xlsx_sheet_reader.h"
#include "utils/app_exception.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace import_test;

namespace {

// Gives each test a folder of its own, removed at the end, so that file names may repeat between
// tests.
struct ReadingDir {
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

// Turns a refusal into the message the user would see, so accepted and refused files can be
// compared in one line. Only AppException is caught; an exception of another kind passes through
// and fails the test.
QString refusalOf(const QString& path)
{
    try {
        BulkImportService::parseWorkbook(path);
    } catch (const AppException& e) {
        return e.message();
    }
    return QStringLiteral("<accepted>");
}

// The damaged-file cases compare these as the beginning of the message, so more text may follow
// them.
const QString kCorrupt = QStringLiteral("Excel dosyası bozuk veya desteklenmeyen formatta.");
const QString kFormat = QStringLiteral("Excel dosya formatı okunamıyor.");
const QString kTooLarge = QStringLiteral("Excel dosyası okunamayacak kadar büyük.");

} // namespace

TEST(WorkbookReading, ColumnsAreFoundByTitleInAnyOrderWithExtraColumnsKeptRaw)
{
    ReadingDir d;
    // The titles are reversed and a foreign one is put at index 5, so a reader that went by
    // position would fill the wrong fields.
    QStringList headers = excelImportHeaders();
    std::reverse(headers.begin(), headers.end());
    headers.insert(5, QStringLiteral("NOT"));
    Row row = cleanRow(1, "ALİ");
    row["NOT"] = Cell::text("ek bilgi");
    // This row has a value only under the foreign title. It still counts as a row, and its import
    // fields show what each one falls back to.
    Row extraOnly;
    extraOnly["NOT"] = Cell::text("yalnız not");
    // Spaces alone count as no value. The row stands between the two others, so skipping it makes
    // extraOnly rows[1].
    Row blank;
    blank["ADRES"] = Cell::text("   ");
    writeWorkbook(d.path("a.xlsx"), {row, blank, extraOnly}, headers);

    const QList<ExcelRow> rows = BulkImportService::parseWorkbook(d.path("a.xlsx"));
    ASSERT_EQ(rows.size(), 2); // the blank-only row is skipped, the extra-column row read
    EXPECT_EQ(rows[0].buildingName, "Deneme Apartmanı 1");
    EXPECT_EQ(rows[0].maintenanceNumber, 1001);
    EXPECT_EQ(rows[0].elevatorCapacity, "630");
    EXPECT_EQ(rows[0].elevatorSpeed, "1.6");
    // A column the import does not know stays in rawData under its title but is left out of
    // toJson.
    EXPECT_EQ(rows[0].rawData.value("NOT").toString(), "ek bilgi");
    EXPECT_FALSE(rows[0].toJson().contains("NOT"));
    // From here on rows[1] shows the fallbacks, which differ by field: an empty text for the
    // building name, fixed texts for block, type and model, 9123 for the stops and 0 for the
    // elevator count.
    EXPECT_EQ(rows[1].buildingName, "");
    EXPECT_EQ(rows[1].blockName, "BLOK 1");
    EXPECT_EQ(rows[1].elevatorType, "İNSAN");
    EXPECT_EQ(rows[1].elevatorModel, "QORIN");
    EXPECT_EQ(rows[1].numberOfStops, 9123);
    EXPECT_EQ(rows[1].elevatorCount, 0);
    // The specifications list only what has a value, here the fallback model, while each missing
    // contract date is written as N/A.
    EXPECT_EQ(rows[1].combinedTechnicalSpecs(), "Model: QORIN");
    EXPECT_EQ(rows[1].combinedContractDates(), "N/A - N/A");
}

TEST(WorkbookReading, DateFormatsFormulasBooleansAndNumbersArriveAsTheImportReadsThem)
{
    ReadingDir d;
    Row row = cleanRow(2, "ALİ");
    row["SÖZLEŞME BAŞLANGIÇ"] = Cell::date(45717);      // 2025-03-01 in a date format
    row["SÖZLEŞME BİTİŞ"] = Cell::number(45717);         // the same serial, unformatted
    // Month and day without leading zeros are accepted and padded, so this becomes 01/05/2024,
    // month first.
    row["GARANTİ"] = Cell::text("2024-1-5");
    row["ADET"] = Cell::number(2);
    row["BİRİM FİYATI"] = Cell::number(1250);
    row["TOPLAM"] = Cell::formula("I2*J2");              // formula text, never its result
    row["DİŞLİ"] = Cell::boolean(true);
    // The number 1 counts as yes, while the 1.5 given for SMS GÖNDERİMİ counts as no.
    row["MOT"] = Cell::number(1);
    // The spaces around the word must be trimmed before it is compared.
    row["MAİL BİLDİRİMİ"] = Cell::text("  evet ");
    row["SMS GÖNDERİMİ"] = Cell::number(1.5);
    row["TELEFON"] = Cell::number(5321234567.0);
    // A time is stored as a part of a day, so 0.5 is noon and arrives as 12:00:00.
    row["HIZ"] = Cell::time(0.5);
    writeWorkbook(d.path("b.xlsx"), {row});

    const QList<ExcelRow> rows = BulkImportService::parseWorkbook(d.path("b.xlsx"));
    ASSERT_EQ(rows.size(), 1);
    const ExcelRow& r = rows[0];
    // The raw value keeps the full ISO text; only the typed field below is turned into
    // month/day/year. The end date, an unformatted serial, has to reach the same result.
    EXPECT_EQ(r.rawData.value("SÖZLEŞME BAŞLANGIÇ").toString(), "2025-03-01T00:00:00.000");
    EXPECT_EQ(r.contractStartDate, "03/01/2025");
    EXPECT_EQ(r.contractEndDate, "03/01/2025");
    EXPECT_EQ(r.warranty, "01/05/2024");
    EXPECT_EQ(r.rawData.value("TOPLAM").toString(), "I2*J2");
    // With 2 pieces at 1250 each the total is 2500.
    EXPECT_DOUBLE_EQ(r.totalPrice, 2500); // the formula reads 0, then ADET x BİRİM FİYATI
    EXPECT_TRUE(r.hasGear);
    EXPECT_TRUE(r.hasMotor);
    EXPECT_TRUE(r.emailNotification);
    EXPECT_FALSE(r.smsNotification);
    EXPECT_EQ(r.phone, "5321234567"); // a number cell loses the leading zero
    EXPECT_EQ(r.elevatorSpeed, "12:00:00");
}

TEST(WorkbookReading, ValueRulesFollowTheirTables)
{
    // The input is a QVariant because a cell may arrive as text, as a whole number, as a real
    // number or as nothing, and the rules depend on which.
    struct DateCase {
        QVariant in;
        QString out;
    };
    // Serials count days from 12/30/1899, so 1 gives 12/31/1899 and 45000 gives 03/15/2023;
    // 45000.5 is rounded up to the next day. Text that is no date, such as GARANTİSİZ or a date
    // with dots, passes unchanged, and so does an ISO text with month 13. Nothing and blanks give
    // an empty text.
    const QList<DateCase> dates{
        {QStringLiteral("2024-01-15T00:00:00.000"), "01/15/2024"}, {QStringLiteral("2024-1-5"), "01/05/2024"},
        {QStringLiteral("15-01-2024"), "01/2024/15"},             {QStringLiteral("15/01/2024"), "15/01/2024"},
        {qlonglong(45000), "03/15/2023"},                         {45000.5, "03/16/2023"},
        {qlonglong(1), "12/31/1899"},                              {QStringLiteral("GARANTİSİZ"), "GARANTİSİZ"},
        {QStringLiteral("15.01.2024"), "15.01.2024"},             {QStringLiteral("-5"), "-5"},
        {QStringLiteral("2024-13-99T00:00"), "2024-13-99T00:00"}, {QVariant(), ""},
        {QStringLiteral("   "), ""}};
    for (const DateCase& c : dates)
        EXPECT_EQ(ExcelRow::parseExcelDate(c.in), c.out) << c.in.toString().toStdString();

    // Text has to be a whole number after trimming, or the fallback 9123 is taken. A real number
    // is cut towards zero instead: 7.9 gives 7 and, below, -3.7 gives -3. parseIntSafely differs
    // in falling back to 0.
    EXPECT_EQ(ExcelRow::parseIntWithDefault(QStringLiteral("12.5")), 9123);
    EXPECT_EQ(ExcelRow::parseIntWithDefault(QStringLiteral(" 12 ")), 12);
    EXPECT_EQ(ExcelRow::parseIntWithDefault(QStringLiteral("NaN")), 9123);
    EXPECT_EQ(ExcelRow::parseIntWithDefault(7.9), 7);
    EXPECT_EQ(ExcelRow::parseIntSafely(QStringLiteral("x")), 0);
    EXPECT_EQ(ExcelRow::parseIntSafely(-3.7), -3);
    // The point is the decimal sign, so "1.500" is one and a half. A comma, a currency or a date
    // in the text gives 0, and numbers are rounded to two places, 12.345 to 12.35.
    for (const auto& [in, out] : QList<std::pair<QVariant, double>>{{QStringLiteral("1.500"), 1.5},
                                                                    {QStringLiteral("1.500,00"), 0},
                                                                    {QStringLiteral("1500 TL"), 0},
                                                                    {QStringLiteral("2024-01-15T00:00:00.000"), 0},
                                                                    {12.345, 12.35},
                                                                    {qlonglong(40), 40}})
        EXPECT_DOUBLE_EQ(ExcelRow::parseDoubleSafely(in), out) << in.toString().toStdString();
    // The type matters here: a whole 1 is true but the real 1.0 is false. A number cell holding 1
    // therefore has to arrive as a whole number, as the MOT cell of the test above does.
    for (const auto& [in, out] : QList<std::pair<QVariant, bool>>{{QStringLiteral("Hayır"), false},
                                                                  {QStringLiteral("X"), false},
                                                                  {1.0, false},
                                                                  {qlonglong(1), true},
                                                                  {QStringLiteral("true"), true},
                                                                  {QVariant(), false}})
        EXPECT_EQ(ExcelRow::parseBoolValue(in), out) << in.toString().toStdString();
    // A whole amount keeps one decimal place in its text.
    EXPECT_EQ(importRealText(1500), "1500.0");
    EXPECT_EQ(importRealText(0.1), "0.1");
}

TEST(WorkbookReading, RefusalsCarryTheUsersMessage)
{
    ReadingDir d;
    // Without rows the workbook holds only its title line, which is refused as empty.
    writeWorkbook(d.path("header.xlsx"), {});
    QStringList wrongHeaders = excelImportHeaders();
    wrongHeaders.replace(wrongHeaders.indexOf("MAİL"), "MAIL");
    wrongHeaders.replace(wrongHeaders.indexOf("HALAT ÖLCÜSÜ"), "HALAT ÖLÇÜSÜ");
    writeWorkbook(d.path("missing.xlsx"), {cleanRow(1, "ALİ")}, wrongHeaders);
    writeWorkbook(d.path("upper.XLSX"), {cleanRow(1, "ALİ")});
    // The copies have the bytes of the accepted upper.XLSX, so only the ending of the name can be
    // the cause of their refusal. The ending itself is read without regard to case.
    QFile::copy(d.path("upper.XLSX"), d.path("old.xls"));
    QFile::copy(d.path("upper.XLSX"), d.path("list.csv"));

    EXPECT_EQ(refusalOf(d.path("upper.XLSX")), "<accepted>");
    EXPECT_EQ(refusalOf(d.path("header.xlsx")), "Excel dosyası boş veya sadece başlık satırı içeriyor");
    EXPECT_EQ(refusalOf(d.path("missing.xlsx")), "Eksik kolonlar: MAİL, HALAT ÖLCÜSÜ");
    EXPECT_TRUE(refusalOf(d.path("old.xls")).startsWith("Eski Excel formatı (.XLS) desteklenmiyor."));
    EXPECT_TRUE(refusalOf(d.path("list.csv")).startsWith("Desteklenmeyen dosya formatı."));
    // Only the beginning is compared, as the rest tells why the file could not be opened.
    EXPECT_TRUE(refusalOf(d.path("absent.xlsx")).startsWith("Excel dosyası okunamadı: "));
}

TEST(WorkbookReading, DamagedAndHostileWorkbooksAreRefusedCleanly)
{
    ReadingDir d;
    writeWorkbook(d.path("good.xlsx"), {cleanRow(1, "ALİ"), cleanRow(2, "ALİ")});
    QFile good(d.path("good.xlsx"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    // make writes the file to the path it is given, and message is what the refusal has to begin
    // with.
    struct Case {
        QString name;
        std::function<void(const QString&)> make;
        QString message;
    };
    // Both cells point to entry 0 of the shared texts. Without such a table the reference leads
    // nowhere, which is the badshared case; hugeshared supplies the table, so that only its size
    // is at fault.
    const QByteArray sheetOfText =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>";
    const QList<Case> cases{
        {"truncated.xlsx",
         [&](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             // A ZIP file keeps its directory at the end, so the first half alone cannot be opened
             // as an archive. The QFile closes when the lambda ends, before the file is read.
             f.write(bytes.left(bytes.size() / 2));
         },
         kCorrupt},
        {"text.xlsx",
         [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write("APARTMAN ADI;BAKIM NO\n");
         },
         kCorrupt},
        {"nosheet.xlsx",
         [](const QString& p) {
             QList<std::pair<QString, QByteArray>> parts = minimalParts({});
             // Drops the last part minimalParts lists, so the order of the parts there decides
             // what this case tests.
             parts.removeLast();
             writeZip(p, parts);
         },
         kFormat},
        {"noworkbook.xlsx", [&](const QString& p) { writeZip(p, {{"xl/worksheets/sheet1.xml", sheetOfText}}); },
         kFormat},
        {"badxml.xlsx", [](const QString& p) { writeZip(p, minimalParts("<worksheet><sheetData><row>")); }, kFormat},
        {"badnumber.xlsx",
         [](const QString& p) {
             // A cell without a type holds a number, and abc is none.
             writeZip(p, minimalParts("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>abc</v></c></row>"
                                      "</sheetData></worksheet>"));
         },
         kFormat},
        {"badshared.xlsx", [&](const QString& p) { writeZip(p, minimalParts(sheetOfText)); }, kFormat},
        {"badref.xlsx",
         [](const QString& p) {
             // The column letters go far beyond XFD, the last column of the format.
             writeZip(p, minimalParts("<worksheet><sheetData><row r=\"1\"><c r=\"ZZZZZZ1\"><v>1</v></c></row>"
                                      "</sheetData></worksheet>"));
         },
         kFormat},
        {"farrow.xlsx",
         [](const QString& p) {
             // Row 999999 is a valid address in the format, so the refusal speaks of the size and
             // not of the format.
             writeZip(p, minimalParts("<worksheet><sheetData><row r=\"1\"><c r=\"A999999\"><v>1</v></c></row>"
                                      "</sheetData></worksheet>"));
         },
         kTooLarge},
        {"hugeshared.xlsx",
         [&](const QString& p) {
             // a few hundred kilobytes packed, beyond the limit unpacked
             QByteArray shared = "<sst><si><t>";
             // The size is taken from the reader's own limit, so the case stays just above it when
             // the limit changes.
             shared += QByteArray(XlsxSheetReader::kMaxPartBytes + 1024, 'a');
             shared += "</t></si></sst>";
             writeZip(p, minimalParts(sheetOfText, shared));
         },
         kTooLarge},
    };
    for (const Case& c : cases) {
        c.make(d.path(c.name));
        // The file is read a second time only when the check fails, to print the message that came
        // instead.
        EXPECT_TRUE(refusalOf(d.path(c.name)).startsWith(c.message)) << c.name.toStdString() << ": "
                                                                      << refusalOf(d.path(c.name)).toStdString();
    }
}

TEST(WorkbookReading, AFormulaOrTypedCellNeverBecomesItsComputedValue)
{
    ReadingDir d;
    writeZip(d.path("shared.xlsx"),
             minimalParts("<worksheet><sheetData>"
                          "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>X</t></is></c><c r=\"B1\" t=\"b\"><v>0</v></c>"
                          "<c r=\"C1\" t=\"e\"><v>#DIV/0!</v></c></row>"
                          "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\" ref=\"A2:A3\">B2+1</f><v>5</v></c></row>"
                          "<row r=\"3\"><c r=\"A3\"><f t=\"shared\" si=\"0\"/><v>6</v></c></row>"
                          "</sheetData></worksheet>"),
             false);
    // The sheet reader is called directly, because this sheet has none of the titles parseWorkbook
    // asks for.
    const XlsxSheetReader::Sheet sheet = XlsxSheetReader::readFirstSheet(d.path("shared.xlsx"));
    ASSERT_EQ(sheet.rows.size(), 3);
    EXPECT_EQ(sheet.name, "Liste");
    EXPECT_EQ(sheet.rows[0].value(0).toString(), "X");
    // A boolean cell stores 0 or 1 and is read as a truth value, so its text is false and not 0.
    EXPECT_EQ(sheet.rows[0].value(1).toString(), "false");
    EXPECT_EQ(sheet.rows[0].value(2).toString(), "#DIV/0!");
    // The formula's text is taken and the stored result 5 is ignored.
    EXPECT_EQ(sheet.rows[1].value(0).toString(), "B2+1");
    // A3 holds no formula text, only the number of the shared one, and takes the text from A2. The
    // text is not moved down a row: it stays B2+1 and does not become B3+1.
    EXPECT_EQ(sheet.rows[2].value(0).toString(), "B2+1");
}
