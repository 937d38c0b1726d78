/*
 * Checks the list export first as bare workbook bytes, read back cell by cell, and then as the
 * exports that put such a workbook into the dated folder or where the save dialog says. The
 * fixture's env is handed to those exports, its dialog is scripted through answer and fail, and
 * the files written are opened again to see whose rows they hold.
 */
#include "documents/excel_export.h"
#include "documents/export_fixture.h"

namespace {

using docs_test::readXlsx;

class ExcelList : public ExportFixture {};

TEST_F(ExcelList, WorkbookHoldsOneSheetOfCentredTextCells)
{
    // The second row has one cell more than there are headers and the third has none. The headers
    // take sheet row 1, so the first of these rows is read back from row 2 and the second from row
    // 3.
    const ExcelExport::Rows rows{
        {QStringLiteral("Çınar Apt. / A Blok"), QStringLiteral("15.12.2026"), QStringLiteral("Şükrü Işık"),
         QStringLiteral("Tamamlandı")},
        {QStringLiteral("1250"), QStringLiteral("?1.250,00"), QString(), QStringLiteral("Asans?r garantisi bitmi?"),
         QStringLiteral("fazla hücre")},
        {},
    };
    const QStringList headers{QStringLiteral("Asansör"), QStringLiteral("Tarih"), QStringLiteral("Teknisyen"),
                              QStringLiteral("Durum")};
    const docs_test::Xlsx book = readXlsx(ExcelExport::buildListWorkbook(rows, headers));
    EXPECT_EQ(book.sheetNames, QStringList{QStringLiteral("Sheet1")});

    for (int c = 1; c <= 4; ++c) {
        const docs_test::XlsxCell h = book.cells.value(docs_test::columnName(c) + QStringLiteral("1"));
        EXPECT_EQ(h.value, headers.at(c - 1));
        EXPECT_TRUE(h.bold) << c;
        EXPECT_EQ(h.horizontal, QStringLiteral("center"));
        // 15 characters, stored as Excel stores them (with the cell padding)
        EXPECT_NEAR(book.columnWidths.value(c), 15.71, 0.01) << c;
    }
    EXPECT_FALSE(book.columnWidths.contains(5)); // beyond the headers: default width

    const docs_test::XlsxCell place = book.cells.value(QStringLiteral("A2"));
    EXPECT_EQ(place.value, QStringLiteral("Çınar Apt. / A Blok"));
    EXPECT_FALSE(place.bold);
    EXPECT_EQ(place.horizontal, QStringLiteral("center"));
    // numbers and dates stay texts
    for (const QString& ref : {QStringLiteral("B2"), QStringLiteral("A3")}) {
        const docs_test::XlsxCell cell = book.cells.value(ref);
        // readXlsx() passes on the cell's t attribute as it stands. Both values mean text, so
        // either way of storing it passes, while a number, with "n" or no t at all, fails.
        EXPECT_TRUE(cell.type == QLatin1String("s") || cell.type == QLatin1String("inlineStr"))
            << ref.toStdString() << " " << cell.type.toStdString();
    }
    EXPECT_EQ(book.cells.value(QStringLiteral("A3")).value, QStringLiteral("1250"));
    EXPECT_EQ(book.cells.value(QStringLiteral("B3")).value, QStringLiteral("₺1.250,00"));
    // The map gives a default cell for a key it lacks, so this holds whether the cell is left out
    // or written empty.
    EXPECT_EQ(book.cells.value(QStringLiteral("C3")).value, QString()); // no value: empty cell
    EXPECT_EQ(book.cells.value(QStringLiteral("D3")).value, QStringLiteral("Asans?r garantisi bitmiş"));
    EXPECT_EQ(book.cells.value(QStringLiteral("E3")).value, QStringLiteral("fazla hücre"));
    // The extra cell in E widens the sheet past its four headers.
    EXPECT_EQ(book.maxColumn, 5);
}

TEST_F(ExcelList, NoRowsLeaveTheHeaderRowAlone)
{
    const docs_test::Xlsx book = readXlsx(ExcelExport::buildListWorkbook({}, {QStringLiteral("Bina")}));
    // Cells without a value count towards maxRow too, so a blank row written under the headers
    // would show up here.
    EXPECT_EQ(book.maxRow, 1);
    EXPECT_EQ(book.cells.value(QStringLiteral("A1")).value, QStringLiteral("Bina"));
}

TEST_F(ExcelList, ExportWritesIntoTheDatedFolderAndLogsItsCreationOnce)
{
    ExportOutcome first, second;
    const QStringList log = docs_test::logLinesWhile([&] {
        first = test::waitFor(ExcelExport::exportList({{QStringLiteral("a")}}, QStringLiteral("bakim_gecmisi_15/12/2026"),
                                                      {QStringLiteral("Asansör")}, env));
        second = test::waitFor(ExcelExport::exportList({{QStringLiteral("b")}}, QStringLiteral("bakim_gecmisi_15/12/2026"),
                                                       {QStringLiteral("Asansör")}, env));
    });
    ASSERT_EQ(first.kind, ExportOutcome::Kind::SavedToFolder) << first.error.toStdString();
    // The slashes of the name can't stand in a file name and come out as underscores: 15/12/2026
    // becomes 15_12_2026.
    const QString path = datedFolder() + QStringLiteral("/bakim_gecmisi_15_12_2026.xlsx");
    EXPECT_EQ(first.path, path);
    EXPECT_EQ(second.path, path);
    // Both exports ran inside the one capture; the second finds the folder there and has nothing
    // to create.
    EXPECT_EQ(log.filter(QStringLiteral("Created directory: ")).size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Saved Excel to: ") + path));
    // the same name on the same day: the second file replaces the first
    EXPECT_EQ(readXlsx(docs_test::readFile(path)).cells.value(QStringLiteral("A2")).value, QStringLiteral("b"));
}

TEST_F(ExcelList, DialogOutcomes)
{
    dialog.answer = root.filePath(QStringLiteral("liste.xlsx"));
    const ExportOutcome saved = test::waitFor(ExcelExport::exportWithFilePicker(
        {{QStringLiteral("x")}}, QStringLiteral("Müşteriler: Tümü"), {QStringLiteral("Ad")}, env));
    EXPECT_EQ(saved.kind, ExportOutcome::Kind::Saved);
    EXPECT_EQ(dialog.asked.last().title, QStringLiteral("Excel dosyasını kaydet"));
    // The colon is replaced and the extension added in the name the dialog proposes, while the
    // file goes to the path the dialog answers.
    EXPECT_EQ(dialog.asked.last().proposedName, QStringLiteral("Müşteriler_ Tümü.xlsx"));
    EXPECT_EQ(dialog.asked.last().extensions, QStringList{QStringLiteral("xlsx")});
    EXPECT_EQ(readXlsx(docs_test::readFile(saved.path)).cells.value(QStringLiteral("A2")).value, QStringLiteral("x"));

    dialog.answer = std::nullopt;
    ExportOutcome cancelled;
    const QStringList log = docs_test::logLinesWhile([&] {
        cancelled = test::waitFor(
            ExcelExport::exportWithFilePicker({{QStringLiteral("x")}}, QStringLiteral("y"), {QStringLiteral("Ad")}, env));
    });
    EXPECT_EQ(cancelled.kind, ExportOutcome::Kind::Cancelled);
    EXPECT_TRUE(log.isEmpty());
    // The first export went to the path picked under root, so after a save and a cancel neither of
    // these folders may exist; one that did would mean a file was put there without being asked
    // for.
    EXPECT_FALSE(QDir(downloads()).exists());
    EXPECT_FALSE(QDir(datedFolder()).exists());

    // The fake dialog now throws, whatever its answer is. The exception has to come back as a
    // Failed outcome and not escape through waitFor().
    dialog.fail = true;
    const ExportOutcome failed = test::waitFor(
        ExcelExport::exportWithFilePicker({{QStringLiteral("x")}}, QStringLiteral("y"), {QStringLiteral("Ad")}, env));
    EXPECT_EQ(failed.kind, ExportOutcome::Kind::Failed);
    EXPECT_FALSE(failed.written());
}

} // namespace
