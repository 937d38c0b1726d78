/*
 * Produces the input files of the import tests in two ways. `cleanRow` gives a valid row that a
 * test changes cell by cell, and `writeWorkbook` turns such rows into a real workbook by looking
 * up each header in the row's map. For files that libxlsxwriter would not produce, `minimalParts`
 * supplies the XML parts and `writeZip` packs any list of parts as it is. Both writers throw when
 * the file cannot be created.
 */
#include "import_workbooks.h"

#include <QFile>

#include <minizip/zip.h>
#include <xlsxwriter.h>

#include <stdexcept>

namespace import_test {

// The keys must match the headers letter for letter, including the spelling HALAT ÖLCÜSÜ.
// `writeWorkbook` looks up only its headers, so a value under a misspelled key is dropped without
// an error.
Row cleanRow(int n, const QString& technician)
{
    Row r;
    r["APARTMAN ADI"] = Cell::text(QStringLiteral("Deneme Apartmanı %1").arg(n));
    r["BAKIM NO"] = Cell::number(1000 + n);
    r["PERSONEL"] = Cell::text(technician);
    r["MAİL"] = Cell::text(QStringLiteral("yonetici%1@ornek.com").arg(n));
    r["MAİL BİLDİRİMİ"] = Cell::text("EVET");
    r["GARANTİ"] = Cell::text("GARANTİSİZ");
    r["İNŞAAT"] = Cell::text("Yapı A.Ş.");
    r["DURAK SAYISI"] = Cell::number(8);
    r["ADET"] = Cell::number(1);
    r["BİRİM FİYATI"] = Cell::number(1500);
    r["ADRES"] = Cell::text(QStringLiteral("Cumhuriyet Cad. No:%1").arg(n));
    r["İLÇE"] = Cell::text("Karşıyaka");
    r["YÖNETİCİ"] = Cell::text(QStringLiteral("Yönetici %1").arg(n));
    // Typed with blanks on purpose of the format: number 3 gives "0532 200 0003", which the import
    // stores as 05322000003. Four digits keep the phones equally long up to 9999.
    r["TELEFON"] = Cell::text(QStringLiteral("0532 200 %1").arg(n, 4, 10, QLatin1Char('0')));
    r["SMS GÖNDERİMİ"] = Cell::text("HAYIR");
    r["MÜŞTERİ TC"] = Cell::text("12345678901");
    r["YAPI TÜR"] = Cell::text("Apartman");
    r["BLOK"] = Cell::text("A BLOK");
    r["ASANSÖR KİMLİK"] = Cell::text(QStringLiteral("SN-%1").arg(n));
    r["TİP"] = Cell::text("İNSAN");
    r["MARKA"] = Cell::text("Kone");
    r["MODEL"] = Cell::text("MonoSpace");
    r["KAPASİTE"] = Cell::number(630);
    r["HIZ"] = Cell::number(1.6);
    r["HALAT ÖLCÜSÜ"] = Cell::number(8);
    r["DİŞLİ"] = Cell::text("EVET");
    r["MOT"] = Cell::text("HAYIR");
    // Contract dates are text with the month first, not date cells; a test that needs a real date
    // cell has to set `Cell::date`.
    r["SÖZLEŞME BAŞLANGIÇ"] = Cell::text("01/01/2025");
    r["SÖZLEŞME BİTİŞ"] = Cell::text("12/31/2025");
    return r;
}

void writeWorkbook(const QString& path, const QList<Row>& rows, QStringList headers, const QString& sheetName)
{
    // An empty list means the template's headers, so this function cannot write a sheet without a
    // header row.
    if (headers.isEmpty())
        headers = excelImportHeaders();
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        throw std::runtime_error("cannot create workbook");
    const QByteArray name = sheetName.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());
    lxw_format* date = workbook_add_format(book);
    // 14 and 20 are Excel's built-in formats for a date and for a time of day. Both kinds are
    // stored as plain numbers, and the format alone tells a reader what they are.
    format_set_num_format_index(date, 14);
    lxw_format* time = workbook_add_format(book);
    format_set_num_format_index(time, 20);
    for (int c = 0; c < headers.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headers[c].toUtf8().constData(), nullptr);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < headers.size(); ++c) {
            // A header missing from the row gives a default `Cell`, whose kind is empty, so no
            // cell is written at all.
            const Cell cell = rows[r].value(headers[c]);
            const lxw_row_t row = lxw_row_t(r + 1);
            const lxw_col_t col = lxw_col_t(c);
            switch (cell.kind) {
            case Cell::Kind::empty:
                break;
            case Cell::Kind::text:
                worksheet_write_string(sheet, row, col, cell.value.toString().toUtf8().constData(), nullptr);
                break;
            case Cell::Kind::number:
                worksheet_write_number(sheet, row, col, cell.value.toDouble(), nullptr);
                break;
            case Cell::Kind::date:
                worksheet_write_number(sheet, row, col, cell.value.toDouble(), date);
                break;
            case Cell::Kind::time:
                worksheet_write_number(sheet, row, col, cell.value.toDouble(), time);
                break;
            case Cell::Kind::formula:
                // The library does not calculate; the file holds the formula with 0 as its stored
                // result.
                worksheet_write_formula(sheet, row, col, cell.value.toString().toUtf8().constData(), nullptr);
                break;
            case Cell::Kind::boolean:
                worksheet_write_boolean(sheet, row, col, cell.value.toBool(), nullptr);
                break;
            }
        }
    }
    // The file is written here, and the workbook with its sheet and formats is freed, so none of
    // them may be used afterwards.
    if (workbook_close(book) != LXW_NO_ERROR)
        throw std::runtime_error("cannot write workbook");
}

void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& parts, bool deflate)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create zip");
    for (const auto& [name, bytes] : parts) {
        zip_fileinfo info{};
        // Method 0 stores the bytes uncompressed. The last argument asks for ZIP64 for parts over
        // 4 GiB and has to be decided before the data is written.
        if (zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  deflate ? Z_DEFLATED : 0, deflate ? Z_DEFAULT_COMPRESSION : 0,
                                  bytes.size() > 0xffffffffLL) != ZIP_OK)
            throw std::runtime_error("cannot add zip entry");
        qint64 done = 0;
        // The write call takes an unsigned length, so a part goes in by pieces of at most 1 MiB:
        // 2.5 MiB takes three. An empty part skips the loop and becomes an entry of zero bytes.
        while (done < bytes.size()) {
            const unsigned chunk = unsigned(std::min<qint64>(bytes.size() - done, 1 << 20));
            zipWriteInFileInZip(zip, bytes.constData() + done, chunk);
            done += chunk;
        }
        zipCloseFileInZip(zip);
    }
    // Writes the central directory, without which readers find no entries.
    zipClose(zip, nullptr);
}

// `rId1` ties the parts together: the workbook names the sheet "Liste" by that id, and the
// relationships file leads from it to `sheet1.xml`. Changing one side alone breaks the link.
QList<std::pair<QString, QByteArray>> minimalParts(const QByteArray& sheetXml, const QByteArray& sharedStrings)
{
    QList<std::pair<QString, QByteArray>> parts{
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Liste\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheetXml}};
    // Empty bytes mean no shared strings part at all; a test that wants the part present but empty
    // has to append it itself.
    if (!sharedStrings.isEmpty())
        parts.append({"xl/sharedStrings.xml", sharedStrings});
    return parts;
}

} // namespace import_test
