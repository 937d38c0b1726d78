/*
 * Writes the technician report as an xlsx workbook through libxlsxwriter and returns its bytes or
 * saves them under a chosen path. The export builds the bytes first and asks for the path
 * afterwards; build creates a Book in a temporary folder, lets the yearly or the monthly writer
 * fill it, closes it and reads the file back. Both writers describe a row as a list of Cell values
 * plus a function giving the Style of each column, and putRow turns these into library calls. Book
 * owns the workbook and shares its sheets and formats, and the file is complete only after close.
 */
#include "documents/technician_report_workbook.h"

#include "documents/document_assets.h"
#include "documents/report_helpers.h"
#include "platform/core/file_facilities.h"
#include "utils/app_exception.h"
#include "utils/firm_time.h"
#include "utils/json_strict.h"
#include "utils/logger.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace ReportHelpers;

namespace TechnicianReportWorkbook {

namespace {

const QString kSummary = QStringLiteral("Özet");
const QString kOffSeason = QStringLiteral("Sezon Dışı Asansörler");
// Stands for "leave this column at the library's own width" in the width lists; setWidths compares
// for exactly this value.
constexpr double kDefault = -1;

// One value of a row, either a number or a text. The constructors are implicit so that a row can
// be written as a braced list mixing names, counts and amounts.
struct Cell {
    bool number = false;
    bool lira = false; // a number shown in the lira's format, summable in the sheet
    double value = 0;
    QString text;
    Cell(double v) : number(true), value(v) {}
    // the amount the documents print, to the kuruş, as a number
    static Cell money(double v)
    {
        Cell cell(ReportHelpers::amount2(v).toDouble());
        cell.lira = true;
        return cell;
    }
    Cell(qint64 v) : number(true), value(double(v)) {}
    // Needed beside the other two numeric constructors: an int converts equally well to double and
    // to qint64, so the call would be ambiguous without it.
    Cell(int v) : number(true), value(double(v)) {}
    Cell(QString t) : text(std::move(t)) {}
    Cell(const char* t) : text(QString::fromUtf8(t)) {}
};
using Row = QList<Cell>;

enum class Align { Left, Centre };

// A plain description of a cell's look, turned into a library format by Book::format. Styles are
// cheap to create per cell because equal ones end up as the same format.
struct Style {
    bool bold = false;
    double size = 0;
    Align align = Align::Centre;
    bool vcentre = false;
    // Colours use 24 bits, so this value cannot be a real one. White is 0xFFFFFF and counts as a
    // colour that is set.
    quint32 background = 0xFFFFFFFF; // none
    quint32 fontColour = 0xFFFFFFFF;
    int border = LXW_BORDER_NONE;
    quint32 borderColour = 0xFFFFFFFF;
    bool plain = false; // only alignment set
    bool lira = false;

    // Identifies a style in the format cache. A new field must be added here as well as in
    // Book::format, or two styles that differ only in it would share whichever format was made
    // first.
    QString key() const
    {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
            .arg(bold).arg(size).arg(int(align)).arg(vcentre).arg(background).arg(fontColour)
            .arg(int(border)).arg(borderColour).arg(plain).arg(lira);
    }
};

// Owner of the library's workbook. The sheet and format pointers it hands out belong to the
// workbook and must not be used after close.
class Book {
public:
    explicit Book(const QString& path)
    {
        m_book = workbook_new(path.toUtf8().constData());
        if (!m_book)
            throw AppException(QStringLiteral("Excel çalışma kitabı oluşturulamadı"));
        // no empty sheet in front: the workbook opens on its summary
    }
    // Reached with an open workbook only when an exception leaves the writers. Closing releases
    // the library's memory; the result is ignored because a destructor must not throw.
    ~Book()
    {
        if (m_book)
            workbook_close(m_book);
    }

    void close()
    {
        const lxw_error e = workbook_close(m_book);
        // Cleared before the error check: workbook_close frees the workbook even when it fails,
        // and the destructor that runs after the throw must not close it a second time.
        m_book = nullptr;
        if (e != LXW_NO_ERROR)
            throw AppException(QStringLiteral("Excel dosyası yazılamadı: ") + QString::fromUtf8(lxw_strerror(e)));
    }

    // Gets or creates the sheet of exactly this (already valid) name.
    lxw_worksheet* sheet(const QString& name)
    {
        // Keys are in lower case because Excel treats "Özet" and "özet" as the same sheet name. A
        // name already in use returns the existing sheet, so a caller that needs a new one must go
        // through uniqueSheetName first.
        if (lxw_worksheet* s = m_sheets.value(name.toLower()))
            return s;
        lxw_worksheet* s = workbook_add_worksheet(m_book, name.toUtf8().constData());
        if (!s)
            throw AppException(QStringLiteral("Excel sayfası oluşturulamadı: ") + name);
        m_sheets.insert(name.toLower(), s);
        return s;
    }
    bool hasSheet(const QString& name) const { return m_sheets.contains(name.toLower()); }

    lxw_format* format(const Style& style)
    {
        // Formats are reused because each one added becomes part of the workbook, and asking for
        // one per cell would swell the file. A returned format is shared by many cells, so it must
        // not be changed afterwards.
        const QString key = style.key();
        if (lxw_format* f = m_formats.value(key))
            return f;
        lxw_format* f = workbook_add_format(m_book);
        format_set_align(f, style.align == Align::Left ? LXW_ALIGN_LEFT : LXW_ALIGN_CENTER);
        if (style.vcentre)
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (style.bold)
            format_set_bold(f);
        if (style.size > 0)
            format_set_font_size(f, style.size);
        if (style.background != 0xFFFFFFFF)
            format_set_bg_color(f, style.background);
        if (style.fontColour != 0xFFFFFFFF)
            format_set_font_color(f, style.fontColour);
        if (style.border != LXW_BORDER_NONE) {
            format_set_border(f, style.border);
            if (style.borderColour != 0xFFFFFFFF)
                format_set_border_color(f, style.borderColour);
        }
        // The currency sign is quoted so that it is shown literally in front of the number: 1234.5
        // appears as ₺1,234.50, with the separators of the reader's locale. The cell itself stays
        // a number.
        if (style.lira)
            format_set_num_format(f, "\"₺\"#,##0.00");
        m_formats.insert(key, f);
        return f;
    }

private:
    lxw_workbook* m_book = nullptr;
    QHash<QString, lxw_worksheet*> m_sheets;
    QHash<QString, lxw_format*> m_formats;
};

// An empty text is written as a blank cell with its format, which keeps the fill and border of the
// row unbroken. Rows and columns count from 0.
void put(lxw_worksheet* sheet, int row, int col, const Cell& cell, lxw_format* format)
{
    if (cell.number)
        worksheet_write_number(sheet, row, col, cell.value, format);
    else if (cell.text.isEmpty())
        worksheet_write_blank(sheet, row, col, format);
    else
        worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(), format);
}

void putRow(Book& book, lxw_worksheet* sheet, int row, const Row& cells, const std::function<Style(int col)>& style)
{
    for (int c = 0; c < cells.size(); ++c) {
        Style s = style(c);
        // The currency format follows the cell and not the column's style, so a style function
        // never has to know which columns hold amounts.
        s.lira = cells[c].lira;
        put(sheet, row, c, cells[c], book.format(s));
    }
}

// The position in the list is the column number. Columns beyond the end of a shorter list keep the
// default width, just like those marked kDefault.
void setWidths(lxw_worksheet* sheet, const QList<double>& widths)
{
    for (int c = 0; c < widths.size(); ++c)
        if (widths[c] != kDefault)
            worksheet_set_column(sheet, c, c, widths[c], nullptr);
}

Style greyHeader()
{
    Style s;
    s.bold = true;
    s.background = 0xDDDDDD;
    return s;
}

Style plainData(int col)
{
    Style s;
    s.plain = true;
    s.align = col == 0 ? Align::Left : Align::Centre;
    return s;
}

Style totalRow(int col)
{
    Style s;
    s.bold = true;
    s.background = 0xEEEEEE;
    s.align = col == 0 ? Align::Left : Align::Centre;
    return s;
}

Style blueHeader()
{
    Style s;
    s.bold = true;
    s.background = 0x4F81BD;
    s.fontColour = 0xFFFFFF;
    return s;
}

Style framedHeader()
{
    Style s = blueHeader();
    s.size = 12;
    s.vcentre = true;
    s.border = LXW_BORDER_MEDIUM;
    return s;
}

Style framedData(int dataRow, Align align)
{
    Style s;
    s.size = 10;
    s.vcentre = true;
    s.border = LXW_BORDER_THIN;
    s.borderColour = 0xCCCCCC;
    // Stripes the table: data rows 0, 2, 4 are light grey and the others an explicit white.
    // dataRow counts from the first row under the header.
    s.background = dataRow % 2 == 0 ? 0xF2F2F2 : 0xFFFFFF;
    s.align = align;
    return s;
}

const QList<double> kSummaryWidths{25, 15, 18, 18, 18, 20, 20, 18, 15, 15, 12, 12, 12, 12, 15, 20, 18, 15, 15, 20};

// Completed 7 of 9 is 77.8 percent, rounded to 78, and gives "7/9 (%78)". In the pattern the first
// percent sign is literal, placed before the number as Turkish writes it, and %3 is the
// placeholder. A total below 1 is answered first, which also avoids a division by zero.
QString yearlyMaintenanceText(qint64 completed, qint64 total)
{
    if (total < 1)
        return QStringLiteral("0/0 (0%)");
    const qint64 percent = qint64(std::round(double(completed) / double(total) * 100.0));
    return QStringLiteral("%1/%2 (%%3)").arg(completed).arg(total).arg(percent);
}

// ---- yearly ---------------------------------------------------------------

const QStringList kTechnicianHeaders{
    "Ay", "Yeni Sözleşme", "Import Sözleşme", "Yeni Bakım Ücret", "Dönem Toplam Ücret", "Bakıma Eklenen Yapı",
    "Bakıma Eklenen Asansör", "Bakımdan Çıkarılan Yapı", "Bakımdan Çıkarılan Asansör", "İptal Bakım Ücret",
    "Periyodik Bakım", "Mavi Etiket", "Yeşil Etiket", "Sarı Etiket", "Kırmızı Etiket", "Giderilen Arıza",
    "Değiştirilen Parça (Adet)", "Parça Maliyeti (₺)"};

Row headerRow(const QStringList& titles)
{
    Row row;
    for (const QString& t : titles)
        row.append(Cell(t));
    return row;
}

// Sheet names already taken, compared as Excel does, without case.
QString uniqueSheetName(const Book& book, const QString& wanted)
{
    // The name is cleaned and shortened before the lookup, because two different long names can
    // become equal only after shortening.
    const QString base = sheetName(wanted);
    if (!book.hasSheet(base))
        return base;
    for (int n = 2;; ++n) {
        // Numbering starts at 2. A technician called "özet" collides with the summary sheet and
        // gets "özet (2)".
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        // Starts from the full base again for each number, so the stem loses only what the current
        // suffix needs: " (2)" leaves room for 27 characters of the 31 allowed, " (10)" for 26.
        QString stem = base;
        while (stem.toUcs4().size() + suffix.size() > 31)
            stem.chop(1);
        const QString candidate = stem + suffix;
        if (!book.hasSheet(candidate))
            return candidate;
    }
}

// Creates the sheets in tab order: the summary, one sheet per technician in the order of the map,
// then the off-season elevators. The cells of a row are matched to the headers by position alone,
// so a column must be added or moved in both lists.
void writeYearly(Book& book, const ReportsByTechnician& yearlyMap)
{
    lxw_worksheet* summary = book.sheet(kSummary);
    putRow(book, summary, 0,
           headerRow({"Teknisyen", "Yeni Sözleşme", "Import Sözleşme", "Yeni Bakım Ücret", "Dönem Toplam Ücret",
                      "Bakıma Eklenen Yapı", "Bakıma Eklenen Asansör", "Bakımdan Çıkarılan Yapı",
                      "Bakımdan Çıkarılan Asansör", "İptal Bakım Ücret", "Periyodik Bakım", "Mavi Etiket",
                      "Yeşil Etiket", "Sarı Etiket", "Kırmızı Etiket", "Giderilen Arıza",
                      "Değiştirilen Parça (Adet)", "Parça Maliyeti (₺)", "Toplam Yapı", "Toplam Asansör",
                      "Toplam Aylık Ücret"}),
           [](int) { return greyHeader(); });
    int row = 1;
    for (const auto& [name, list] : yearlyMap) {
        const QList<TechnicianMonthlyReport> ordered = sortedByPeriod(list);
        ReportTotals s;
        for (const TechnicianMonthlyReport& r : ordered)
            s.add(r);
        // Activity of the year such as contracts, fees and repairs is summed, but labels,
        // buildings, elevators and the monthly fee describe a state, and adding twelve months of
        // it would count the same elevator twelve times. Those come from the last report in period
        // order, or are 0 without one. The pointer refers into ordered and is valid only inside
        // this pass of the loop.
        const TechnicianMonthlyReport* latest = ordered.isEmpty() ? nullptr : &ordered.last();
        putRow(book, summary, row++,
               {name, s.contracts, s.imports, Cell::money(s.newFees), Cell::money(s.periodFee), s.buildingsAdded,
                s.elevatorsAdded, s.buildingsRemoved, s.elevatorsRemoved, Cell::money(s.cancelled),
                yearlyMaintenanceText(s.completed, s.total),
                latest ? latest->blueElevatorsCount() : 0, latest ? latest->greenElevatorsCount() : 0,
                latest ? latest->yellowElevatorsCount() : 0, latest ? latest->redElevatorsCount() : 0, s.resolved,
                s.parts, Cell::money(s.partsCost), latest ? latest->totalBuildings() : 0,
                latest ? latest->totalElevators() : 0, Cell::money(latest ? latest->totalMonthlyFee() : 0.0)},
               plainData);
    }

    for (const auto& [name, list] : yearlyMap) {
        // The unique name is needed because book.sheet would return an existing sheet for a name
        // in use, and this technician's rows would then overwrite the ones there.
        lxw_worksheet* sheet = book.sheet(uniqueSheetName(book, name));
        putRow(book, sheet, 0, headerRow(kTechnicianHeaders), [](int) { return greyHeader(); });
        const QList<TechnicianMonthlyReport> ordered = sortedByMonth(list);
        ReportTotals s;
        int r = 1;
        for (const TechnicianMonthlyReport& rep : ordered) {
            s.add(rep);
            putRow(book, sheet, r++,
                   {monthName(rep.reportMonth), rep.contractsCount(), rep.importContractsCount(),
                    Cell::money(rep.newContractsFee() + rep.renewalContractsFee() + rep.importContractsFee()),
                    Cell::money(rep.currentMonthlyFee()), rep.buildingsAdded(), rep.elevatorsAdded(),
                    rep.buildingsRemoved(),
                    rep.elevatorsRemoved(), Cell::money(rep.cancelledMaintenanceFee()), rep.periodicMaintenanceStatus(),
                    rep.blueElevatorsCount(), rep.greenElevatorsCount(), rep.yellowElevatorsCount(),
                    rep.redElevatorsCount(), rep.resolvedIssuesCount(), partsUsed(rep), Cell::money(partsCost(rep))},
                   plainData);
        }
        // After three reports in rows 1 to 3, r is 4 and the totals go to row 5.
        ++r; // one empty row before the totals
        // The five empty texts stand under the periodic maintenance and the four label columns,
        // which have no yearly sum. They still take the fill of the total row and keep the later
        // figures under their headers.
        putRow(book, sheet, r,
               {"TOPLAM", s.contracts, s.imports, Cell::money(s.newFees), Cell::money(s.periodFee), s.buildingsAdded,
                s.elevatorsAdded, s.buildingsRemoved, s.elevatorsRemoved, Cell::money(s.cancelled), "", "", "", "", "",
                s.resolved, s.parts, Cell::money(s.partsCost)},
               totalRow);
        setWidths(sheet, {12, 15, 18, 18, 18, 18, 20, 20, 18, 15, 12, 12, 12, 12, 15, 20, 18, kDefault});
    }

    QList<QJsonObject> records;
    // Gathers the entries of all technicians before writing, since the sheet is ordered across
    // technicians and not group by group.
    for (const auto& [name, list] : yearlyMap)
        for (const TechnicianMonthlyReport& rep : list)
            for (const QJsonObject& entry : rep.offSeasonElevators()) {
                QJsonObject record{{"month", rep.reportMonth}, {"technician", name}};
                // The entry's own values are inserted after month and technician, so an entry that
                // has one of these keys replaces the value set above.
                for (auto it = entry.begin(); it != entry.end(); ++it)
                    record.insert(it.key(), it.value());
                records.append(record);
            }
    // The stable sort leaves entries that compare equal in the order of the map and of its
    // reports.
    std::stable_sort(records.begin(), records.end(), offSeasonRowBefore);
    // A technician's sheet may already bear this name, hence the unique one. The sheet is created
    // even without records and then holds only its header.
    lxw_worksheet* off = book.sheet(uniqueSheetName(book, kOffSeason));
    putRow(book, off, 0,
           headerRow({"No", "Ay", "Teknisyen", "Yapı", "Kimlik No", "Asansör", "Aylık Ücret", "Politika",
                      "Sezon Ücreti"}),
           [](int) { return blueHeader(); });
    int n = 0;
    for (const QJsonObject& rec : records) {
        // Serves as both the running number and the sheet row; the two agree because the header
        // occupies row 0.
        ++n;
        putRow(book, off, n,
               {n, monthName(Json::requireInteger(rec, "month")), entryText(rec, "technician", "-"),
                entryText(rec, "building_name", "-"), entryText(rec, "serial_number", "-"),
                entryText(rec, "elevator_name", "-"), Cell::money(entryNumber(rec, "monthly_fee", 0)),
                offSeasonPolicyText(Json::optionalText(rec, "off_season_fee_policy")),
                Cell::money(entryNumber(rec, "calculated_fee", 0))},
               [](int col) {
                   Style s;
                   s.plain = true;
                   s.align = col <= 1 ? Align::Left : Align::Centre;
                   return s;
               });
    }
    setWidths(off, {8, 12, 25, 30, 20, 20, 15, 15, 15});
}

// ---- monthly --------------------------------------------------------------

struct DetailSheet {
    // A detail sheet is first collected in memory under this name and created only if it has rows,
    // so its header, widths and alignment are held here until then.
    QString name;
    QStringList headers;
    QList<double> widths;
    // Gives only the alignment of a column; the rest of the look comes from framedData.
    std::function<Align(int col)> align;
    QList<Row> rows;
};

// Any source other than "renewal" and "import" counts as a new contract, as does an entry without
// a source.
QString contractKind(const QJsonObject& entry)
{
    const QString source = entryText(entry, "contract_source", "new");
    if (source == QStringLiteral("renewal"))
        return QStringLiteral("Yenileme");
    if (source == QStringLiteral("import")) {
        QString by = entryText(entry, "created_by_name", QString());
        // The fallback depends on whether the key is given, not on the text read from it. Only
        // then is imported_by used, with "Yönetici" as the last resort.
        if (!Json::given(entry, "created_by_name"))
            by = entryText(entry, "imported_by", QStringLiteral("Yönetici"));
        return QStringLiteral("İmport (%1)").arg(by);
    }
    return QStringLiteral("Yeni");
}

// The total fee takes precedence whenever it is given; maintenance_fee is read only in its
// absence, and 0 is the default.
double contractFee(const QJsonObject& entry)
{
    if (Json::given(entry, "total_maintenance_fee"))
        return entryNumber(entry, "total_maintenance_fee", 0);
    return entryNumber(entry, "maintenance_fee", 0);
}

// Builds one multi-line cell, with one line per removed building. The removed count decides first:
// below 1 the list is not read at all, and a positive count with an empty list also gives "Yok".
QString removalReasons(const TechnicianMonthlyReport& r)
{
    if (r.buildingsRemoved() < 1)
        return QStringLiteral("Yok");
    // Any failure replaces the whole cell text, so lines already gathered are dropped and the rest
    // of the report is still written.
    try {
        QStringList lines;
        for (const QJsonObject& entry : r.inactiveBuildings())
            lines.append(removedBuildingLine(entry));
        return lines.isEmpty() ? QStringLiteral("Yok") : lines.join('\n');
    } catch (...) {
        return QStringLiteral("Veri alınamadı");
    }
}

// Adds one row per entry; a failing entry ends this list of this report.
void collect(QList<Row>& rows, const QList<QJsonObject>& entries, const std::function<Row(const QJsonObject&)>& make)
{
    // Rows added before the failure stay, and the lists of other reports are not affected. The
    // caller evaluates the list of entries before this block is entered, so only failures while
    // making or adding a row are caught here.
    try {
        for (const QJsonObject& entry : entries)
            rows.append(make(entry));
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("Rapor listesi okunamadı: ") + Logger::errorText(e));
    }
}

// Writes the summary directly, then gathers the five detail tables in one pass over the reports
// and writes them at the end. An exception from a summary figure leaves this function and ends the
// build, unlike one from a single detail entry, which collect logs.
void writeMonthly(Book& book, const QList<TechnicianMonthlyReport>& reports)
{
    lxw_worksheet* summary = book.sheet(kSummary);
    putRow(book, summary, 0,
           headerRow({"No", "Teknisyen", "Yeni Sözleşme", "Import Sözleşme", "Yeni Bakım Ücret",
                      "Dönem Toplam Ücret", "Bakıma Eklenen Yapı", "Bakıma Eklenen Asansör",
                      "Bakımdan Çıkarılan Yapı", "Bakımdan Çıkarılan Asansör", "İptal Bakım Ücret",
                      "Periyodik Bakım", "Mavi Etiket", "Yeşil Etiket", "Sarı Etiket", "Kırmızı Etiket",
                      "Giderilen Arıza", "Değiştirilen Parça (Adet)", "Parça Maliyeti (₺)", "Toplam Yapı",
                      "Toplam Asansör", "Toplam Aylık Ücret"}),
           [](int) { return framedHeader(); });
    int row = 1;
    for (const TechnicianMonthlyReport& r : reports) {
        // row starts at 1 and is both the sheet row and the "No" value; the stripes count from 0,
        // as in the detail sheets.
        const int dataRow = row - 1;
        putRow(book, summary, row,
               {row, r.technicianName, r.contractsCount(), r.importContractsCount(), Cell::money(r.yearlyFee()),
                Cell::money(r.currentMonthlyFee()), r.buildingsAdded(), r.elevatorsAdded(), r.buildingsRemoved(),
                r.elevatorsRemoved(), Cell::money(r.cancelledMaintenanceFee()), r.periodicMaintenanceStatus(),
                r.blueElevatorsCount(), r.greenElevatorsCount(), r.yellowElevatorsCount(), r.redElevatorsCount(),
                r.resolvedIssuesCount(), partsUsed(r), Cell::money(partsCost(r)), r.totalBuildings(), r.totalElevators(),
                Cell::money(r.totalMonthlyFee())},
               [dataRow](int col) { return framedData(dataRow, col == 0 ? Align::Left : Align::Centre); });
        ++row;
    }

    const auto dLeft = [](int col) { return col == 3 ? Align::Left : Align::Centre; };
    DetailSheet detailed{QStringLiteral("Detaylı Rapor"),
                         {"Teknisyen", "Bakım Dışı Bırakılma Nedenleri", "Güncel Durum Özeti"},
                         {25, 60, 50},
                         [](int) { return Align::Left; },
                         {}};
    DetailSheet active{QStringLiteral("Aktif Yapılar"),
                       {"No", "Teknisyen", "Bakıma Eklenen Yapı", "Yapı Tipi", "Adres", "Aktivasyon Tarihi"},
                       {25, 15, 15, 30, 15, 15},
                       dLeft,
                       {}};
    DetailSheet inactive{QStringLiteral("Bakım Dışı Yapılar"),
                         {"No", "Teknisyen", "Bakım Dışı Yapı", "Sebep", "Deaktivasyon Tarihi"},
                         {25, 30, 40, 20, kDefault},
                         dLeft,
                         {}};
    DetailSheet contracts{QStringLiteral("Sözleşmeler"),
                          {"No", "Teknisyen", "Sözleşme Yapı", "Tür", "Oluşturma Tarihi", "Sözleşme Başlangıç",
                           "Sözleşme Bitiş", "Aylık Bakım Ücreti"},
                          {25, 30, 18, 18, 18, 20, kDefault, kDefault},
                          dLeft,
                          {}};
    DetailSheet off{kOffSeason,
                    {"No", "Teknisyen", "Yapı", "Kimlik No", "Asansör", "Aylık Ücret", "Politika", "Sezon Ücreti"},
                    {8, 25, 30, 20, 20, 15, 15, 15},
                    dLeft,
                    {}};

    const QString missing = QStringLiteral("Belirtilmemiş");
    for (const TechnicianMonthlyReport& r : reports) {
        const QString tech = r.technicianName;
        // Added once for each report, even when nothing was removed, so this sheet is missing only
        // when there are no reports.
        detailed.rows.append({tech, removalReasons(r),
                              QStringLiteral("Toplam Yapı: %1, Toplam Asansör: %2, Toplam Aylık Ücret: %3")
                                  .arg(r.totalBuildings())
                                  .arg(r.totalElevators())
                                  .arg(ReportHelpers::money(r.totalMonthlyFee()))});
        collect(active.rows, r.activeBuildings(), [&](const QJsonObject& e) -> Row {
            // The number is taken from the rows collected so far, before this one is added. It
            // therefore runs on across technicians, and an entry that fails uses up no number.
            return {qint64(active.rows.size() + 1), tech, entryText(e, "building_name", "Bilinmeyen Yapı"),
                    entryText(e, "type", missing),
                    entryText(e, "address", "") + ", " + entryText(e, "district", "") + "/"
                        + entryText(e, "province", ""),
                    entryDate(e, "activation_date", missing)};
        });
        collect(inactive.rows, r.inactiveBuildings(), [&](const QJsonObject& e) -> Row {
            return {qint64(inactive.rows.size() + 1), tech, entryText(e, "building_name", "Bilinmeyen Yapı"),
                    entryText(e, "deactivation_reason", missing), entryDate(e, "deactivation_date", missing)};
        });
        collect(contracts.rows, r.contractBuildings(), [&](const QJsonObject& e) -> Row {
            return {qint64(contracts.rows.size() + 1), tech, entryText(e, "building_name", "Bilinmeyen Yapı"),
                    contractKind(e), entryDate(e, "contract_created_at", missing),
                    entryDate(e, "contract_start_date", missing),
                    entryDate(e, "contract_end_date", missing), Cell::money(contractFee(e))};
        });
        collect(off.rows, r.offSeasonElevators(), [&](const QJsonObject& e) -> Row {
            return {qint64(off.rows.size() + 1), tech, entryText(e, "building_name", "-"),
                    entryText(e, "serial_number", "-"), entryText(e, "elevator_name", "-"),
                    Cell::money(entryNumber(e, "monthly_fee", 0)),
                    offSeasonPolicyText(Json::optionalText(e, "off_season_fee_policy")),
                    Cell::money(entryNumber(e, "calculated_fee", 0))};
        });
    }

    // The order of this list is the order of the tabs after the summary. The names are fixed and
    // differ from one another, so book.sheet creates a new sheet for each.
    for (DetailSheet* d : {&detailed, &active, &inactive, &contracts, &off}) {
        // A table without entries gets no sheet at all, not even one with a header.
        if (d->rows.isEmpty())
            continue;
        lxw_worksheet* sheet = book.sheet(d->name);
        putRow(book, sheet, 0, headerRow(d->headers), [](int) { return framedHeader(); });
        for (int i = 0; i < d->rows.size(); ++i)
            putRow(book, sheet, i + 1, d->rows[i], [&, i](int col) { return framedData(i, d->align(col)); });
        setWidths(sheet, d->widths);
    }
}

} // namespace

// Turns any text into a name Excel accepts, but not into a unique one; uniqueSheetName adds that.
// "A/B" becomes "A_B".
QString sheetName(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    // Excel refuses an apostrophe at either end of a sheet name, while one in the middle is
    // allowed and stays.
    while (out.startsWith('\''))
        out.remove(0, 1);
    while (out.endsWith('\''))
        out.chop(1);
    // Tested after the apostrophes are removed, because a name made of nothing else is empty only
    // now.
    if (out.trimmed().isEmpty())
        out = QStringLiteral("Teknisyen");
    // Length is counted in code points so that the cut cannot split a surrogate pair. A name of 35
    // is cut to its first 28 plus three dots, exactly the 31 allowed.
    const QList<uint> points = out.toUcs4();
    if (points.size() > 31)
        out = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 28) + QStringLiteral("...");
    return out;
}

// "Ekim 2025 Teknisyen Raporu" on 2 November 2025 gives
// "Ekim_2025_Teknisyen_Raporu_02_11_2025.xlsx", which then passes through sanitizeFileName.
QString fileName(const QString& title, const QDate& today)
{
    QString t = title;
    t.replace(' ', '_');
    return export_files::sanitizeFileName(t + '_' + today.toString(QStringLiteral("dd_MM_yyyy")) + ".xlsx");
}

// Only one of the two data arguments is used: yearlyMap for the yearly report, reports for the
// monthly one.
QByteArray build(bool yearly, const QList<TechnicianMonthlyReport>& reports, const ReportsByTechnician& yearlyMap)
{
    // Declared before the Book so that it is destroyed after it: the folder is deleted only once
    // the workbook is closed, also when an exception is thrown.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw AppException(QStringLiteral("Geçici klasör oluşturulamadı"));
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    {
        Book book(path);
        // The first sheet created is the first tab, so the summary is made before a writer can add
        // another. Later calls with this name return the same sheet.
        book.sheet(kSummary);
        if (yearly)
            writeYearly(book, yearlyMap);
        else
            writeMonthly(book, reports);
        lxw_worksheet* summary = book.sheet(kSummary);
        setWidths(summary, kSummaryWidths);
        // The library writes the file at this point, so it must come before the read below.
        // Calling it explicitly, not leaving it to the destructor, is what lets a write error
        // surface as an exception.
        book.close();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Excel dosyası okunamadı: ") + file.errorString());
    return file.readAll();
}

// The arguments are taken by value because the coroutine is suspended while the dialog is open,
// and references could outlive the caller's objects.
QCoro::Task<std::optional<QString>> exportTechnicianReports(bool yearly, QList<TechnicianMonthlyReport> reports,
                                                            QString title, ReportsByTechnician yearlyMap,
                                                            ClockFn clock)
{
    const QString name = fileName(title, FirmTime::dateOf(clock()));
    // Built before the dialog opens, so a report that cannot be built fails before a path is asked
    // for and before an existing file is truncated.
    const QByteArray bytes = build(yearly, reports, yearlyMap);
    const QStringList extensions{QStringLiteral("xlsx")};
    const std::optional<QString> path =
        co_await SaveFileDialog::shared().chooseSavePath(QStringLiteral("Excel Dosyasını Kaydet"), name, extensions);
    // Without a chosen path nothing is written and the result is empty, which callers must tell
    // apart from a failure, since that throws.
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    // Replaces an existing file of that name; a write of fewer bytes than expected counts as a
    // failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw AppException(QStringLiteral("Excel dosyası kaydedilemedi: ") + file.errorString());
    file.close();
    Logger::info(QStringLiteral("Excel saved to: ") + *path);
    co_return path;
}

} // namespace TechnicianReportWorkbook
