// Feeds the workbook reader mutated workbooks (flipped, dropped and inserted
// bytes, cut files, in stored and packed form) and turns each sheet it reads
// into import rows. Built with AddressSanitizer: any out-of-bounds access or
// leak ends the run; every refusal must be a ReadError.
#include "models/import_models.h"
#include "services/import/xlsx_sheet_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <minizip/zip.h>

#include <cstdio>

namespace {

// Writes a small five-part workbook to the path and returns its bytes. In the stored form later
// mutations hit the XML text itself, in the packed form they hit the compressed stream.
QByteArray fuzzSeedZip(const QString& path, bool deflate)
{
    // The cells cover shared and inline strings, a boolean, styled numbers, and plain and shared
    // formulas. A cell with t="s" holds an index into the shared strings: A2's 3 means the fourth,
    // "Çınar". A4 has no formula text of its own and relies on the one in A3 with the same si. XFD
    // is the last column the format allows, 16384.
    const QByteArray sheet =
        "<?xml version=\"1.0\"?><worksheet><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>3</v></c><c r=\"B2\" s=\"1\"><v>45717</v></c>"
        "<c r=\"C2\"><f>B2*2</f><v>2</v></c><c r=\"D2\" t=\"b\"><v>1</v></c>"
        "<c r=\"E2\" t=\"inlineStr\"><is><t>satır</t></is></c></row>"
        "<row r=\"3\"><c r=\"A3\"><f t=\"shared\" si=\"0\" ref=\"A3:A4\">A2</f></c><c r=\"B3\" s=\"2\"><v>0.25</v></c></row>"
        "<row r=\"4\"><c r=\"A4\"><f t=\"shared\" si=\"0\"/></c><c r=\"XFD4\"><v>1.5E3</v></c></row>"
        "</sheetData></worksheet>";
    const QByteArray shared =
        "<sst><si><t>APARTMAN ADI</t></si><si><t>SÖZLEŞME BAŞLANGIÇ</t></si><si><r><t>TOP</t></r><r><t>LAM</t></r>"
        "<rPh><t>x</t></rPh></si><si><t>Çınar</t></si></sst>";
    const QByteArray styles = "<styleSheet><cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>"
                              "<xf numFmtId=\"20\"/></cellXfs></styleSheet>";
    const QList<std::pair<QByteArray, QByteArray>> parts{
        {"xl/workbook.xml", "<workbook><sheets><sheet name=\"Liste\" sheetId=\"1\" r:id=\"rId1\" "
                            "xmlns:r=\"r\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/sharedStrings.xml", shared},
        {"xl/styles.xml", styles}};
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    for (const auto& [name, bytes] : parts) {
        // Zeroed, so no current time enters the archive.
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, deflate ? Z_DEFLATED : 0,
                              deflate ? Z_DEFAULT_COMPRESSION : 0, 0);
        zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the zip's central directory, so the file can be read back only after this.
    zipClose(zip, nullptr);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Works on its own copy, so the caller's seed stays whole. It makes one to eight edits, each on
// the result of the one before, and stops early once nothing is left, as there would be no
// position to pick.
QByteArray fuzzMutate(QByteArray bytes, QRandomGenerator& random)
{
    const int edits = 1 + int(random.bounded(8));
    for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
        const qsizetype at = qsizetype(random.bounded(quint32(bytes.size())));
        switch (random.bounded(5)) {
        case 0:
            bytes[at] = char(random.bounded(256));
            break;
        case 1:
            bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
            break;
        case 2:
            // Asks for 1 to 16 bytes. QByteArray cuts a removal that runs past the end, so at the
            // last position only one byte goes.
            bytes.remove(at, 1 + qsizetype(random.bounded(16)));
            break;
        case 3:
            bytes.insert(at, QByteArray(1 + int(random.bounded(16)), char(random.bounded(256))));
            break;
        default:
            // Drops the tail, where a zip keeps its central directory. A cut at 0 empties the
            // array and ends the loop.
            bytes.truncate(at);
            break;
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Rounds are per form, so the default makes 6000 cases. An argument that is not a number gives
    // 0 rounds, and the run then ends with code 1.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3000;
    QTemporaryDir dir;
    // The fixed seed repeats the same cases each run. Both forms draw from this one generator, so
    // another round count also changes the packed cases.
    QRandomGenerator random(20261216);
    int read = 0, refused = 0;
    for (bool deflate : {false, true}) {
        const QByteArray seed = fuzzSeedZip(dir.filePath(deflate ? "seed_packed.xlsx" : "seed_stored.xlsx"), deflate);
        for (int round = 0; round < rounds; ++round) {
            const QString path = dir.filePath("case.xlsx");
            QFile out(path);
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            // Round 0 feeds the workbook unchanged; later rounds each mutate the seed afresh, not
            // the previous case.
            out.write(round == 0 ? seed : fuzzMutate(seed, random));
            out.close();
            try {
                // Only ReadError is caught below, so another exception type leaves main and ends
                // the program as a failure.
                const XlsxSheetReader::Sheet sheet = XlsxSheetReader::readFirstSheet(path);
                QStringList headers;
                for (int c = 0; c < sheet.columnCount; ++c)
                    headers.append(importCellText(sheet.rows.value(0).value(c)));
                for (int r = 1; r < sheet.rows.size(); ++r) {
                    // Keyed by header text: when damaged headers are equal or empty, the later
                    // column replaces the earlier one.
                    QVariantMap cells;
                    for (int c = 0; c < sheet.columnCount; ++c)
                        cells.insert(headers.value(c), sheet.rows[r].value(c));
                    const ExcelRow row = ExcelRow::fromJson(cells);
                    (void)row.combinedTechnicalSpecs();
                }
                ++read;
            } catch (const XlsxSheetReader::ReadError&) {
                ++refused;
            }
        }
    }
    std::printf("xlsx reader fuzz: %d read, %d refused, no crash\n", read, refused);
    // Needs at least one workbook read and one refused, so a reader that accepts everything or
    // refuses everything fails the run.
    return read > 0 && refused > 0 ? 0 : 1;
}
