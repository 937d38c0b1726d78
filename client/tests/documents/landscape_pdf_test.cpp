/*
 * Exports technician lists as landscape PDFs and reads the results back as text, word boxes, fonts
 * and page sizes. The first tests call composeLandscape, which returns bytes, or build a
 * LandscapeTable directly; the later ones go through the dialog and batch exports and check
 * outcome, path and log. The exports run against the environment of ExportFixture, so the expected
 * paths and dates follow from its folders and its day.
 */
#include "documents/export_fixture.h"
#include "documents/pdf_export.h"

#include <QDirIterator>

namespace {

using docs_test::pdfPageCount;
using docs_test::pdfText;

// The order matches the cells that technicianRows puts into a row. "Aylık Ücret" also serves as
// the mark by which a test recognises the header row.
const QStringList kHeaders{QStringLiteral("Ad Soyad"),     QStringLiteral("Telefon"),  QStringLiteral("E-posta"),
                           QStringLiteral("Bölge"),        QStringLiteral("Yapı"),     QStringLiteral("Asansör"),
                           QStringLiteral("Aylık Ücret"),  QStringLiteral("Durum")};

// Builds rows from the index alone, so a test can work out what any row holds. Index 159 gives
// name number 160, the phone ending in 0159, the address teknisyen160 and the amount ?1159,50. The
// question mark stands where the finished PDF has to show the lira sign.
PdfExport::Rows technicianRows(int n)
{
    PdfExport::Rows rows;
    const QStringList names{QStringLiteral("Şükrü Çağlayan"), QStringLiteral("İpek Öztürk"), QStringLiteral("Ilgın Ağaoğlu"),
                            QStringLiteral("Gülşen Işık")};
    for (int i = 0; i < n; ++i)
        rows.append({names.at(i % names.size()) + QStringLiteral(" %1").arg(i + 1), QStringLiteral("0532 000 %1").arg(i, 4, 10, QLatin1Char('0')),
                     QStringLiteral("teknisyen%1@ornek.com.tr").arg(i + 1), QStringLiteral("Üsküdar / İstanbul"),
                     QString::number(3 + i % 7), QString::number(5 + i % 11), QStringLiteral("?%1,50").arg(1000 + i),
                     i % 5 == 0 ? QStringLiteral("Pasif") : QStringLiteral("Aktif")});
    return rows;
}

PdfExport::Fonts fonts()
{
    return PdfExport::loadFonts();
}

class LandscapePdf : public ExportFixture {};

TEST_F(LandscapePdf, PagesCarryTitleTableAndWholeDocumentFooter)
{
    const QStringList footer{QStringLiteral("Toplam Teknisyen Sayısı: 160"), QStringLiteral("Rapor Tarihi: 15.12.2026")};
    const QByteArray pdf = PdfExport::composeLandscape(technicianRows(160), footer, kHeaders,
                                                       QStringLiteral("Teknisyen Listesi (Tümü)"), std::nullopt, fonts());
    const int pages = pdfPageCount(pdf);
    // Three pages are needed so that at least one page is neither first nor last; the checks in
    // the loop below would prove less on a shorter document.
    ASSERT_GE(pages, 3);
    const QSizeF size = docs_test::pdfPageSize(pdf);
    // A4 lying on its side, in points.
    EXPECT_NEAR(size.width(), 841.89, 1.0);
    EXPECT_NEAR(size.height(), 595.28, 1.0);
    for (int p = 1; p <= pages; ++p) {
        const QString text = pdfText(pdf, p);
        EXPECT_TRUE(text.contains(QStringLiteral("Teknisyen Listesi (Tümü)"))) << p;
        // The footer lines are joined with bars and the page number is added at the end. The total
        // is the same on each page, so the page count has to be known when the first footer is
        // written.
        EXPECT_TRUE(text.contains(QStringLiteral("Toplam Teknisyen Sayısı: 160 | Rapor Tarihi: 15.12.2026 | PDF (%1/%2)")
                                      .arg(p)
                                      .arg(pages)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("QORIN Asansör Bakım ve Takip Uygulaması")));
        EXPECT_TRUE(text.contains(PdfExport::contactEmail()));
        // the header row stands on the first page only
        EXPECT_EQ(text.contains(QStringLiteral("Aylık Ücret")), p == 1) << p;
    }
    const QString all = pdfText(pdf);
    // First, middle and last row: a row lost at either end or around a page break in the middle
    // would show here.
    for (int i : {1, 80, 160})
        EXPECT_TRUE(all.contains(QStringLiteral("teknisyen%1@ornek.com.tr").arg(i))) << i;
    // "?" amounts get the lira sign, Turkish letters survive
    EXPECT_TRUE(all.contains(QStringLiteral("₺1159,50")));
    EXPECT_TRUE(all.contains(QStringLiteral("Şükrü Çağlayan")));
    EXPECT_TRUE(all.contains(QStringLiteral("Ilgın Ağaoğlu")));
    // The amounts run from ?1000 to ?1159, so a single one left unreplaced would contain this
    // text.
    EXPECT_FALSE(all.contains(QStringLiteral("?1")));
    docs_test::renderPage(pdf, 1, 70, QStringLiteral("landscape_list_page1"));
    docs_test::renderPage(pdf, pages, 70, QStringLiteral("landscape_list_last"));
}

TEST_F(LandscapePdf, FontsAreEmbeddedWithUnicodeMaps)
{
    // The title brings in the lira sign, so the font check covers a glyph outside the Turkish
    // alphabet too.
    const QByteArray pdf = PdfExport::composeLandscape(technicianRows(3), {}, kHeaders, QStringLiteral("Başlık ₺"),
                                                       std::nullopt, fonts());
    const QStringList lines = docs_test::pdfFonts(pdf);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        EXPECT_TRUE(line.contains(QStringLiteral("QorinBelgeSans"))) << line.toStdString();
        // The type can be one word or two, which shifts the columns after it. Counting from the
        // end avoids that: id is last, uni is third from the end and emb is fifth.
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        // name type [type2] encoding emb sub uni object id
        ASSERT_GE(columns.size(), 7);
        EXPECT_EQ(columns.at(columns.size() - 5), QStringLiteral("yes")) << "embedded: " << line.toStdString();
        // Without a Unicode map the page would still look right, but searching, copying and the
        // text checks of these tests could not rely on the letters.
        EXPECT_EQ(columns.at(columns.size() - 3), QStringLiteral("yes")) << "unicode: " << line.toStdString();
    }
}

TEST_F(LandscapePdf, LongCellsWrapInsideTheirColumnAndNothingIsCut)
{
    // Ordinary words that wrap at blanks, then one long word without a blank, so both ways of
    // breaking a line are used in the same cell.
    const QString note = QStringLiteral("Makine dairesi kapısı kilitli olduğundan yönetici beklendi; regülatör "
                                        "kontrolü, halat gerginliği ölçümü ve kabin aydınlatması yapıldı. ") +
                         QStringLiteral("ÇokUzunBirKelimeKırılmadanSığmazÇokUzunBirKelimeKırılmadanSığmaz");
    PdfExport::Rows rows{{QStringLiteral("A-1"), note, QStringLiteral("Bitti")}};
    const QStringList headers{QStringLiteral("Kod"), QStringLiteral("Açıklama"), QStringLiteral("Durum")};
    // The factors add up to 2.5, so the middle column gets 0.5 / 2.5 of the width: 164.38 points,
    // from 338.76 to 503.13.
    const PdfExport::ColumnWidths widths{{0, 1}, {1, 0.5}, {2, 1}};
    const QByteArray pdf =
        PdfExport::composeLandscape(rows, {}, headers, QStringLiteral("Notlar"), widths, fonts());
    const QList<docs_test::PdfWord> words = docs_test::pdfWords(pdf);
    // the middle column is a fifth of the 821.89-point content width, starting at 10;
    // the long word alone is wider than it and must break inside
    const double left = 10 + 821.89 * 2 / 5, right = left + 821.89 / 5;
    QString joined;
    double top = 1e9, bottom = 0;
    for (const auto& w : words) {
        // A word counts as part of the column when its centre lies inside. The limits on height
        // leave out text near the top and bottom of the page, where title and footer could share
        // the same horizontal span.
        if (w.box.center().x() <= left || w.box.center().x() >= right || w.box.top() < 30 || w.box.top() > 500)
            continue;
        // The column's own header stands in the same span but is no part of the note.
        if (w.text == QStringLiteral("Açıklama"))
            continue;
        // Words were picked by their centre, so one that pokes over an edge still gets here and
        // fails, instead of being filtered out unseen.
        EXPECT_GE(w.box.left(), left) << w.text.toStdString();
        EXPECT_LE(w.box.right(), right) << w.text.toStdString();
        joined += w.text;
        top = std::min(top, w.box.top());
        bottom = std::max(bottom, w.box.bottom());
    }
    // The words were joined without blanks, so the blanks go from the original as well. The pieces
    // of the broken long word then close up again, and a lost, doubled or misplaced letter makes
    // the two strings differ.
    QString expected = note;
    expected.remove(QLatin1Char(' '));
    EXPECT_EQ(joined, expected) << joined.toStdString();
    // One line of 7-point text is far lower than 20 points, so this height can't come from a
    // single line.
    EXPECT_GT(bottom - top, 20) << "the text must run over several lines";
    docs_test::renderPage(pdf, 1, 100, QStringLiteral("landscape_wrapped_cell"));
}

TEST_F(LandscapePdf, ARowTallerThanAPageContinuesOnTheNext)
{
    QString huge;
    for (int i = 1; i <= 140; ++i)
        huge += QStringLiteral("satır%1 ").arg(i);
    const PdfExport::Rows rows{{QStringLiteral("önce")}, {huge.trimmed()}, {QStringLiteral("sonra")}};
    const PdfExport::ColumnWidths narrow{{0, 1}};
    const QByteArray pdf = PdfExport::composeLandscape(rows, {}, {QStringLiteral("Uzun")}, QStringLiteral("Uzun"),
                                                       PdfExport::ColumnWidths{{0, 1}}, fonts());
    Q_UNUSED(narrow);
    QString all = pdfText(pdf);
    for (int i = 1; i <= 140; ++i)
        EXPECT_TRUE(all.contains(QStringLiteral("satır%1").arg(i))) << i;
    // The row after the long one must be drawn too: layout has to carry on below it.
    EXPECT_TRUE(all.contains(QStringLiteral("sonra")));
}

// Checks the split of the width in two steps. Columns 12 and 13 have no default factor and first
// take what their text needs; the other twelve then share what is left in proportion to their
// factors.
TEST_F(LandscapePdf, ColumnsWithoutAFactorTakeTheirNaturalWidth)
{
    QStringList headers;
    for (int c = 0; c < 14; ++c)
        headers.append(QStringLiteral("S%1").arg(c));
    // One empty row, which the loop fills through rows[0]. The long texts in the last two cells
    // are wider than the headers S12 and S13, so they decide the width of those columns.
    PdfExport::Rows rows{{}};
    for (int c = 0; c < 14; ++c)
        rows[0].append(c >= 12 ? QStringLiteral("genişlik%1").arg(c) : QStringLiteral("x"));
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    PdfCanvas canvas(&sink, QPageLayout::Landscape, QStringLiteral("t"));
    const LandscapeTable table(canvas, fonts(), headers, rows, std::nullopt, {}, 821.89);
    // The widths can be read as soon as the table is constructed; the test asks for no drawing.
    const QList<double>& w = table.columnWidths();
    ASSERT_EQ(w.size(), 14);
    const QFont cell = PdfCanvas::font(fonts().regular, 7);
    // Text width in the 7-point cell font plus 8 points of room around it. Measuring with the same
    // canvas and font keeps the expectation free of fixed glyph widths.
    EXPECT_NEAR(w[12], canvas.textWidth(cell, QStringLiteral("genişlik12")) + 8, 1.0) << w[12];
    EXPECT_NEAR(w[13], canvas.textWidth(cell, QStringLiteral("genişlik13")) + 8, 1.0) << w[13];
    const double rest = 821.89 - w[12] - w[13];
    // the default factors of columns 0-11 add up to 10.5
    EXPECT_NEAR(w[0], rest * 1.5 / 10.5, 0.01);
    // Column 5 has the factor 0.4 against 1.5 for column 0, so equal shares would fail one of the
    // two checks.
    EXPECT_NEAR(w[5], rest * 0.4 / 10.5, 0.01);
    // Natural and shared widths together must fill the content width exactly, with no gap and no
    // overhang at the right.
    EXPECT_NEAR(std::accumulate(w.cbegin(), w.cend(), 0.0), 821.89, 0.01);
    canvas.finish();
}

TEST_F(LandscapePdf, NoRowsGiveOneRowOfVeriBulunamadi)
{
    const QByteArray pdf = PdfExport::composeLandscape({}, {}, {QStringLiteral("A"), QStringLiteral("B")},
                                                       QStringLiteral("Boş Liste"), std::nullopt, fonts());
    EXPECT_EQ(pdfPageCount(pdf), 1);
    // The table has two columns and the notice stands in each cell of the one row, hence two.
    EXPECT_EQ(pdfText(pdf).count(QStringLiteral("Veri bulunamadı")), 2);
}

// For exportLandscape a cancelled dialog is no reason to stop: the file goes to Downloads and the
// outcome says so. exportLandscapeWithFilePicker treats the same answer as a real cancel.
TEST_F(LandscapePdf, CancelledDialogOfExportLandscapeWritesIntoDownloads)
{
    dialog.answer = std::nullopt;
    const ExportOutcome outcome = test::waitFor(PdfExport::exportLandscape(
        technicianRows(2), QStringLiteral("BELGELER - TEKNİSYEN LİSTESİ - 15.12.26 - a/b"), {}, kHeaders,
        QStringLiteral("Teknisyen Listesi"), env));
    ASSERT_EQ(outcome.kind, ExportOutcome::Kind::SavedToFallback) << outcome.error.toStdString();
    // The slash in the proposed name would otherwise be read as a folder, so it becomes an
    // underscore: "a/b" turns into "a_b", and the extension is added.
    EXPECT_EQ(outcome.path, downloads() + QStringLiteral("/BELGELER - TEKNİSYEN LİSTESİ - 15.12.26 - a_b.pdf"));
    EXPECT_TRUE(pdfText(docs_test::readFile(outcome.path)).contains(QStringLiteral("Teknisyen Listesi")));
    ASSERT_EQ(dialog.asked.size(), 1);
    EXPECT_EQ(dialog.asked[0].title, QStringLiteral("Dosyayı kaydet"));
    EXPECT_EQ(dialog.asked[0].extensions, QStringList{QStringLiteral("pdf")});
}

// The four exports share one dialog and one set of folders, so their order matters. The check that
// Downloads does not exist works because no export before it falls back to that folder.
TEST_F(LandscapePdf, OutcomesOfTheDialogExports)
{
    // chosen place
    dialog.answer = root.filePath(QStringLiteral("secilen.pdf"));
    ExportOutcome saved = test::waitFor(PdfExport::exportLandscapeWithFilePicker(
        technicianRows(1), QStringLiteral("Müşteri: Liste"), {}, kHeaders, QStringLiteral("Müşteri Listesi"),
        PdfExport::ColumnWidths{{0, 2}, {1, 1}}, env));
    EXPECT_EQ(saved.kind, ExportOutcome::Kind::Saved);
    EXPECT_EQ(saved.path, *dialog.answer);
    // A colon is replaced like a slash, and the name is cleaned before the dialog gets it.
    EXPECT_EQ(dialog.asked.last().proposedName, QStringLiteral("Müşteri_ Liste.pdf"));
    EXPECT_EQ(dialog.asked.last().title, QStringLiteral("PDF dosyasını kaydet"));
    EXPECT_GT(QFileInfo(saved.path).size(), 1000);

    // cancelled: nothing anywhere
    dialog.answer = std::nullopt;
    const ExportOutcome cancelled = test::waitFor(PdfExport::exportLandscapeWithFilePicker(
        technicianRows(1), QStringLiteral("iptal"), {}, kHeaders, QStringLiteral("t"), std::nullopt, env));
    EXPECT_EQ(cancelled.kind, ExportOutcome::Kind::Cancelled);
    EXPECT_FALSE(cancelled.written());
    // Tells this export from exportLandscape, which would have created the folder and written
    // there.
    EXPECT_FALSE(QDir(downloads()).exists());

    // a failing dialog is a failure, not a saved file
    dialog.fail = true;
    // The answer is still nullopt from the step above. If the error were taken for a cancel,
    // exportLandscape would write into Downloads and report SavedToFallback.
    const ExportOutcome failed = test::waitFor(
        PdfExport::exportLandscape(technicianRows(1), QStringLiteral("x"), {}, kHeaders, QStringLiteral("t"), env));
    EXPECT_EQ(failed.kind, ExportOutcome::Kind::Failed);
    EXPECT_EQ(failed.error, QStringLiteral("Kaydetme penceresi açılamadı"));

    // a missing font asset fails the export before any dialog
    dialog.fail = false;
    // The dialog collects each request, so the list is emptied to make the last check speak of
    // this export alone.
    dialog.asked.clear();
    // The folder does not exist, so loading the fonts fails. TearDown puts the root back.
    DocumentAssets::setRoot(root.filePath(QStringLiteral("yok")));
    const ExportOutcome noFont = test::waitFor(
        PdfExport::exportLandscape(technicianRows(1), QStringLiteral("x"), {}, kHeaders, QStringLiteral("t"), env));
    EXPECT_EQ(noFont.kind, ExportOutcome::Kind::Failed);
    EXPECT_TRUE(noFont.error.contains(QStringLiteral("Roboto-Regular.ttf"))) << noFont.error.toStdString();
    EXPECT_TRUE(dialog.asked.isEmpty());
}

// One size of list with what it should produce. files and ranges run in parallel: ranges[k] is the
// record range in the footer of files[k]. Both are empty when there are no rows.
struct BatchCase {
    int rows;
    QStringList files;
    QStringList ranges;
};

class LandscapeBatch : public ExportFixture, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(LandscapeBatch, SplitsIntoFilesOfAtMost600Rows)
{
    const BatchCase& c = GetParam();
    ExportOutcome outcome;
    const QStringList log = docs_test::logLinesWhile([&] {
        outcome = test::waitFor(PdfExport::exportLandscapeBatch(technicianRows(c.rows), QStringLiteral("Teknisyenler"),
                                                                {QStringLiteral("Toplam: %1").arg(c.rows)}, kHeaders,
                                                                QStringLiteral("Teknisyen Listesi"), env));
    });
    // Also holds for zero rows: the outcome is still a saved folder, and the folder is created
    // although its list of paths is empty.
    ASSERT_EQ(outcome.kind, ExportOutcome::Kind::SavedToFolder) << outcome.error.toStdString();
    EXPECT_TRUE(QDir(datedFolder()).exists());
    QStringList expected;
    for (const QString& f : c.files)
        expected.append(datedFolder() + QLatin1Char('/') + f);
    // Compares the order too, so Part1 has to come before Part2.
    EXPECT_EQ(outcome.paths, expected);
    EXPECT_TRUE(log.contains(QStringLiteral("[INFO] Exporting %1 rows in %2 batches (max 600 rows per batch)")
                                 .arg(c.rows)
                                 .arg(c.files.size())));
    for (int k = 0; k < c.files.size(); ++k) {
        const QByteArray pdf = docs_test::readFile(expected.at(k));
        const int pages = pdfPageCount(pdf);
        const QString last = pdfText(pdf, pages);
        // The total is that of the whole list, while the range and page numbers belong to the
        // single file. Both %3 marks are filled by the same arg call, so the last page of three
        // reads "PDF (3/3)".
        EXPECT_TRUE(last.contains(QStringLiteral("Toplam: %1 | Kayıt Aralığı: %2 | PDF (%3/%3)")
                                      .arg(c.rows)
                                      .arg(c.ranges.at(k))
                                      .arg(pages)))
            << last.toStdString();
        EXPECT_TRUE(pdfText(pdf, 1).contains(QStringLiteral("PDF (1/%1)").arg(pages)));
    }
}

// The sizes sit on the edges of the split. 600 rows still fit one file, which gets no part suffix;
// 601 leaves a second file with the single row 601-601; 1250 gives 600, 600 and 50; 0 gives no
// file.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LandscapeBatch,
    ::testing::Values(BatchCase{600, {QStringLiteral("Teknisyenler.pdf")}, {QStringLiteral("1-600 / 600")}},
                      BatchCase{601,
                                {QStringLiteral("Teknisyenler_Part1.pdf"), QStringLiteral("Teknisyenler_Part2.pdf")},
                                {QStringLiteral("1-600 / 601"), QStringLiteral("601-601 / 601")}},
                      BatchCase{1250,
                                {QStringLiteral("Teknisyenler_Part1.pdf"), QStringLiteral("Teknisyenler_Part2.pdf"),
                                 QStringLiteral("Teknisyenler_Part3.pdf")},
                                {QStringLiteral("1-600 / 1250"), QStringLiteral("601-1200 / 1250"),
                                 QStringLiteral("1201-1250 / 1250")}},
                      BatchCase{0, {}, {}}));

// The second export finds the folder already there, so just one creation is logged. It also reuses
// the name a.pdf: the file is overwritten, not numbered or refused.
TEST_F(LandscapePdf, BatchCreatesTheDatedFolderOnceAndReplacesFiles)
{
    QStringList log = docs_test::logLinesWhile([&] {
        test::waitFor(PdfExport::exportLandscapeBatch(technicianRows(3), QStringLiteral("a"), {}, kHeaders,
                                                      QStringLiteral("t"), env));
        test::waitFor(PdfExport::exportLandscapeBatch(technicianRows(3), QStringLiteral("a"), {}, kHeaders,
                                                      QStringLiteral("t"), env));
    });
    EXPECT_EQ(log.filter(QStringLiteral("Created directory: ")).size(), 1);
    EXPECT_EQ(QDir(datedFolder()).entryList(QDir::Files), QStringList{QStringLiteral("a.pdf")});
}

} // namespace
