// The two big exports beside plain CSV of the same rows, in one run:
// a 5,000-row landscape list PDF and a 50,000-row Excel list.
//   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DQORIN_BUILD_BENCH=ON
//   cmake --build build-rel --target bench_documents && build-rel/bench/bench_documents
#include "documents/document_assets.h"
#include "documents/excel_export.h"
#include "documents/pdf_export.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// Rows shaped like the elevator list: 11 columns of display texts.
QList<QStringList> elevatorRows(int n)
{
    // Both lists hold four texts because the rows index them with i % 4, so dropping an entry
    // would run past the end. Row 5 reads "Gül Sitesi B Blok 2" (5 % 4 = 1, 5 / 4 + 1 = 2),
    // "ASN-000005", and 9 stops (4 + 5 % 12).
    const QStringList buildings{QStringLiteral("Çınar Apartmanı"), QStringLiteral("Gül Sitesi B Blok"),
                                QStringLiteral("Işık İş Merkezi"), QStringLiteral("Ağaoğlu Konutları")};
    const QStringList districts{QStringLiteral("Üsküdar / İstanbul"), QStringLiteral("Kadıköy / İstanbul"),
                                QStringLiteral("Çankaya / Ankara"), QStringLiteral("Karşıyaka / İzmir")};
    QList<QStringList> rows;
    rows.reserve(n);
    // The columns repeat with different periods (4, 97, 12, 9 and 700), so neighbouring rows
    // differ. Rows 0, 9, 18 and so on carry the long note, which puts some cells far wider than
    // the rest into the layout.
    for (int i = 0; i < n; ++i)
        rows.append({buildings.at(i % 4) + QStringLiteral(" %1").arg(i / 4 + 1), QStringLiteral("ASN-%1").arg(i, 6, 10, QLatin1Char('0')),
                     districts.at(i % 4), QStringLiteral("İnsan"), QStringLiteral("Kleemann / KL-%1").arg(i % 97),
                     QString::number(4 + i % 12), QStringLiteral("630 kg"), QStringLiteral("1.0 m/s"),
                     i % 9 == 0 ? QStringLiteral("Makine dairesi kapısı onarıldı, kabin aydınlatması yenilendi")
                                : QStringLiteral("Bakımda"),
                     QStringLiteral("?%1,00").arg(1500 + i % 700), QStringLiteral("15.12.2026")});
    return rows;
}

// Eleven headers in the order of the cells in elevatorRows; a column added there needs its header
// here. The PDF, the workbook and both CSV runs share them.
const QStringList kPdfHeaders{QStringLiteral("Yapı"),  QStringLiteral("Kimlik No"),  QStringLiteral("Bölge"),
                              QStringLiteral("Tür"),   QStringLiteral("Marka/Model"), QStringLiteral("Durak"),
                              QStringLiteral("Kapasite"), QStringLiteral("Hız"),    QStringLiteral("Not"),
                              QStringLiteral("Aylık Ücret"), QStringLiteral("Son Bakım")};

// The baseline does the same per-cell text work for each row: normalise, escape, encode as UTF-8.
// Rows end with a bare line feed.
QByteArray csvOf(const QList<QStringList>& rows, const QStringList& headers)
{
    QByteArray out;
    auto line = [&out](const QStringList& cells) {
        for (int c = 0; c < cells.size(); ++c) {
            // The comma goes before each cell but the first, so a line has no trailing separator.
            if (c)
                out.append(',');
            // A copy that can be changed, since replace() below edits the text in place.
            QString text = ExcelExport::normalizeTextForExcel(cells.at(c));
            // Each cell is quoted, so the comma in a fee such as 1500,00 does not split it. A
            // quote inside a cell is doubled: 5" becomes "5""".
            out.append('"').append(text.replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8()).append('"');
        }
        out.append('\n');
    };
    line(headers);
    for (const QStringList& row : rows)
        line(row);
    return out;
}

// Opening with WriteOnly truncates, so each iteration replaces the file of the one before. A
// failed open or a short write throws, and as nothing here catches it, the run ends instead of
// reporting a time for output that was not written.
void writeOut(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the benchmark file");
}

// The directory is made at the first call and shared by all four benchmarks, which is why each
// writes under its own file name. It is removed with its contents when the program exits.
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_LandscapePdf_5000Rows(benchmark::State& state)
{
    // Built before the loop, so making the rows is not part of the measured time.
    const QList<QStringList> rows = elevatorRows(5000);
    qint64 size = 0;
    for (auto _ : state) {
        // The fonts are requested within the loop, so whatever loadFonts() costs per call counts
        // towards the export.
        const QByteArray pdf = PdfExport::composeLandscape(rows, {QStringLiteral("Toplam Asansör Sayısı: 5000")}, kPdfHeaders,
                                                           QStringLiteral("Asansörler Listesi (Tümü)"), std::nullopt,
                                                           PdfExport::loadFonts());
        writeOut(scratch().filePath(QStringLiteral("list.pdf")), pdf);
        size = pdf.size();
    }
    // The size from the last iteration, not a sum or an average.
    state.counters["bytes"] = double(size);
}

void BM_Csv_5000Rows(benchmark::State& state)
{
    const QList<QStringList> rows = elevatorRows(5000);
    for (auto _ : state)
        writeOut(scratch().filePath(QStringLiteral("list5000.csv")), csvOf(rows, kPdfHeaders));
}

void BM_ExcelList_50000Rows(benchmark::State& state)
{
    const QList<QStringList> rows = elevatorRows(50000);
    qint64 size = 0;
    for (auto _ : state) {
        const QByteArray book = ExcelExport::buildListWorkbook(rows, kPdfHeaders);
        writeOut(scratch().filePath(QStringLiteral("list.xlsx")), book);
        size = book.size();
    }
    state.counters["bytes"] = double(size);
}

void BM_Csv_50000Rows(benchmark::State& state)
{
    const QList<QStringList> rows = elevatorRows(50000);
    for (auto _ : state)
        writeOut(scratch().filePath(QStringLiteral("list50000.csv")), csvOf(rows, kPdfHeaders));
}

// Each export is followed by its CSV counterpart, so the two results print next to each other.
// MinTime is in seconds and takes precedence over the minimum time given on the command line.
BENCHMARK(BM_LandscapePdf_5000Rows)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Csv_5000Rows)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_ExcelList_50000Rows)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Csv_50000Rows)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform plugin while it is
    // constructed. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the PDF writer needs the font database
    DocumentAssets::setRoot(QStringLiteral(QORIN_CLIENT_DIR));
    // Qt has already taken its own options out of argv here; this call takes out the benchmark
    // ones.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
