/*
 * Turns an .xlsx workbook of buildings, customers and elevators into checked rows and sends them
 * to a backend function. The single flow treats each row as one elevator and sends the rows in
 * batches with pauses; the multi flow expands comma-separated cells into several elevators per row
 * and sends the whole sheet in one request. Both parse the file, build a preview, refuse the
 * import on preview errors, fill in provinces and districts from the city list, and only then
 * send. Previews report failure by throwing, while the two execute methods turn it into a failed
 * ImportResult. An import that created records ends by emptying the caches and announcing the
 * change.
 */
#include "services/bulk_import_service.h"

#include "services/cache/cache_manager_service.h"
#include "services/cache/record_changes.h"
#include "services/core/backend_client.h"
#include "services/core/query_builder.h"
#include "services/import/xlsx_sheet_reader.h"
#include "utils/app_exception.h"
#include "utils/async_sleep.h"
#include "models/city_data_helper.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Both flows call this one function and differ in the action field of the body: importExcelData or
// importMultiExcelData.
const QString kBulkImportFunction = QStringLiteral("bulk-import-operations");

// What the manager reads of a failure: its own sentence, in Turkish, without
// the "Exception: " of the program's text form.
QString bulkFailureText(const std::exception_ptr& failure) { return userTextOf(failure); }

// What a "PERSONEL" name the technician table does not know should look like:
// the table's names are written in capitals, as the firm stores them.
QString technicianNameHint(const QString& name, const QSet<QString>& technicians)
{
    // Turkish casing is needed because it turns i into İ: "ali" becomes "ALİ", while the plain
    // Unicode rule would give "ALI", which is a different key in the technician set.
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    const QString capitals = turkish.toUpper(name.trimmed());
    // The capitals are suggested only when they differ from the typed name and are known. A name
    // unknown in either form gets the general advice about the PERSONEL column instead.
    if (capitals != name && technicians.contains(capitals))
        return QStringLiteral(" - teknisyen adları büyük harfle yazılır: ") + capitals;
    return QStringLiteral(" - PERSONEL sütununa teknisyenin sistemdeki adı büyük harfle yazılır");
}

// The pattern is compiled once, on first use, and shared by phoneKey and technicianKeys. The
// returned reference stays valid because the object is static.
const QRegularExpression& bulkWhitespace()
{
    static const QRegularExpression re(QStringLiteral("\\s+"));
    return re;
}

// Used for the technician keys, which have to agree with names typed in Turkish capitals;
// QString::toUpper ignores the locale and would lose the dot of İ.
QString bulkTurkishUpper(const QString& text) { return QLocale(QLocale::Turkish, QLocale::Turkey).toUpper(text); }

// The key becomes fieldName, by which validateRow later finds the verdict a cell problem should
// replace. Renaming a key therefore also affects that lookup. A verdict without a message is the
// plain valid case.
FieldValidation bulkVerdict(const char* key, QString value, FieldValidationStatus status,
                            std::optional<QString> message = std::nullopt)
{
    return {QString::fromLatin1(key), std::move(value), status, std::move(message)};
}

using S = FieldValidationStatus;

// Length 0 is an error, 1 or 2 a warning, 3 and more valid. The name is not trimmed, so a single
// blank counts as one character and gives a warning, not an error.
FieldValidation bulkValidateBuildingName(const QString& name)
{
    if (name.isEmpty())
        return bulkVerdict("apartmanAdi", name, S::error, QStringLiteral("Apartman adı boş olamaz"));
    if (name.size() <= 2)
        return bulkVerdict("apartmanAdi", name, S::warning,
                           QStringLiteral("Apartman adı çok kısa (%1 karakter)").arg(name.size()));
    return bulkVerdict("apartmanAdi", name, S::valid);
}

FieldValidation bulkValidateEmail(const std::optional<QString>& email)
{
    const QString v = email.value_or(QString());
    if (v.isEmpty())
        return bulkVerdict("mail", v, S::info, QStringLiteral("Email boş, otomatik oluşturulacak"));
    if (v.contains(QLatin1Char('@')) && v.contains(QLatin1Char('.')))
        return bulkVerdict("mail", v, S::valid);
    return bulkVerdict("mail", v, S::warning, QStringLiteral("Geçersiz email formatı"));
}

FieldValidation bulkValidatePhone(const QString& phone)
{
    // Length and prefix are judged on the text without white space, so "0212 555" and "0212555"
    // get the same verdict. Other signs such as + or brackets stay in and count as characters.
    const QString digits = BulkImportService::phoneKey(phone);
    // Accepts a leading 0, then a digit from 2 to 9 and two more digits, as in "0212". It is
    // anchored only at the start; the length is checked further down.
    static const QRegularExpression landline(QStringLiteral("^0[2-9]\\d{2}"));
    if (digits.isEmpty())
        return bulkVerdict("telefon", phone, S::error, QStringLiteral("Telefon numarası boş"));
    // The prefix is judged before the length, so a number without its leading 0 gets the format
    // warning even when it has ten digits.
    if (!digits.startsWith(QStringLiteral("05")) && !landline.match(digits).hasMatch())
        return bulkVerdict("telefon", phone, S::warning, QStringLiteral("Telefon formatı tanımlanamadı"));
    if (digits.size() == 10 || digits.size() == 11)
        return bulkVerdict("telefon", phone, S::valid);
    return bulkVerdict("telefon", phone, S::warning,
                       QStringLiteral("Telefon numarası uzunluğu hatalı (%1 haneli)").arg(digits.size()));
}

// The unknown marker is tested first, since otherwise it would be judged as a real count by the
// ranges below. After that 2 to 50 is valid, and anything lower or higher is only a warning.
FieldValidation bulkValidateStops(qint64 stops)
{
    const QString v = QString::number(stops);
    if (stops == kImportUnknown)
        return bulkVerdict("durakSayisi", v, S::info, QStringLiteral("Durak sayısı bilinmiyor"));
    if (stops <= 1)
        return bulkVerdict("durakSayisi", v, S::warning, QStringLiteral("Durak sayısı çok düşük (%1)").arg(stops));
    if (stops <= 50)
        return bulkVerdict("durakSayisi", v, S::valid);
    return bulkVerdict("durakSayisi", v, S::warning, QStringLiteral("Durak sayısı çok yüksek (%1)").arg(stops));
}

// Only a count of 1 passes. buildPreview leaves out rows with 2 or more before it calls
// validateRow, so there this error is seen for 0 and negative counts.
FieldValidation bulkValidateElevatorCount(qint64 count)
{
    const QString v = QString::number(count);
    if (count == 1)
        return bulkVerdict("adet", v, S::valid);
    return bulkVerdict("adet", v, S::error, QStringLiteral("Sadece tek asansör destekleniyor (mevcut: %1)").arg(count));
}

// The limits run upwards: below 0 is an error, exactly 0 counts as free of charge, above 0 and
// below 100 is a low-price warning, and 100 itself is already valid.
FieldValidation bulkValidatePrice(double price)
{
    const QString v = importRealText(price);
    if (price < 0)
        return bulkVerdict("birimFiyati", v, S::error, QStringLiteral("Fiyat negatif olamaz"));
    if (price == 0)
        return bulkVerdict("birimFiyati", v, S::warning, QStringLiteral("Ücretsiz (₺0)"));
    if (price < 100)
        return bulkVerdict("birimFiyati", v, S::warning,
                           QStringLiteral("Fiyat çok düşük (₺%1)").arg(QString::number(price, 'f', 2)));
    return bulkVerdict("birimFiyati", v, S::valid);
}

FieldValidation bulkValidateCapacity(const QString& capacity)
{
    // This exact text means unknown here and is tested before the number is read; otherwise it
    // would be reported as an unusual capacity above 2500.
    if (capacity == u"9123")
        return bulkVerdict("kapasite", capacity, S::info, QStringLiteral("Kapasite bilinmiyor"));
    bool ok = false;
    const qint64 n = capacity.trimmed().toLongLong(&ok);
    if (!ok)
        return bulkVerdict("kapasite", capacity, S::warning, QStringLiteral("Geçersiz kapasite formatı"));
    // Both limits are included: 250 and 2500 are valid, while 249 and 2501 give a warning. A
    // capacity is never refused here, only flagged.
    if (n >= 250 && n <= 2500)
        return bulkVerdict("kapasite", capacity, S::valid);
    return bulkVerdict("kapasite", capacity, S::warning,
                       QStringLiteral("Kapasite olağandışı (%1kg - normal aralık: 250-2500kg)").arg(n));
}

FieldValidation bulkValidateSpeed(const QString& speed)
{
    if (speed == u"9123")
        return bulkVerdict("hiz", speed, S::info, QStringLiteral("Hız bilinmiyor"));
    bool ok = false;
    // Read with the C locale, so the decimal sign is a point whatever the language of the
    // computer: "1.6" gives 1.6.
    const double v = QLocale::c().toDouble(speed.trimmed(), &ok);
    // The parser also accepts texts such as "nan" and "inf". The finite test is needed because nan
    // fails both comparisons in the range check below and would end up as valid.
    if (!ok || !std::isfinite(v))
        return bulkVerdict("hiz", speed, S::warning, QStringLiteral("Geçersiz hız formatı"));
    if (v < 0.5 || v > 3)
        return bulkVerdict("hiz", speed, S::warning, QStringLiteral("Hız olağandışı (%1 m/s)").arg(importRealText(v)));
    return bulkVerdict("hiz", speed, S::valid);
}

// Shared by the start and the end date: key names the field and word fills the message. The empty
// case is caught first to give it its own sentence; every other failure text comes from
// checkMMDDYYYYDate.
FieldValidation bulkValidateContractDate(const char* key, const QString& date, const QString& word)
{
    if (date.isEmpty())
        return bulkVerdict(key, date, S::error, QStringLiteral("Sözleşme %1 tarihi boş").arg(word));
    if (const std::optional<QString> failure = BulkImportService::checkMMDDYYYYDate(date))
        return bulkVerdict(key, date, S::error, QStringLiteral("Geçersiz tarih formatı: ") + *failure);
    return bulkVerdict(key, date, S::valid);
}

// No verdict here is worse than a warning, so an unreadable warranty text does not by itself make
// the row an error, unlike the contract dates.
FieldValidation bulkValidateWarranty(const QString& warranty)
{
    if (warranty.isEmpty())
        return bulkVerdict("garanti", warranty, S::warning, QStringLiteral("Garanti bilgisi eksik"));
    const QString upper = warranty.toUpper();
    // Both spellings are needed because toUpper follows the plain Unicode rule: a typed
    // "garantisiz" becomes "GARANTISIZ" without dots, while text already in Turkish capitals keeps
    // its İ.
    if (upper.contains(QStringLiteral("GARANTİSİZ")) || upper.contains(QStringLiteral("GARANTISIZ")) ||
        warranty.toLower().contains(QStringLiteral("no warranty")))
        return bulkVerdict("garanti", warranty, S::info, QStringLiteral("Garantisiz"));
    // A text with neither separator cannot be a date and gets the general format hint. A text with
    // dashes passes this test but fails in checkMMDDYYYYDate, which splits at slashes, and then
    // gets the more exact message.
    if (!warranty.contains(QLatin1Char('/')) && !warranty.contains(QLatin1Char('-')))
        return bulkVerdict("garanti", warranty, S::warning,
                           QStringLiteral("Garanti tarihi formatı geçersiz (MM/DD/YYYY bekleniyor)"));
    if (const std::optional<QString> failure = BulkImportService::checkMMDDYYYYDate(warranty))
        return bulkVerdict("garanti", warranty, S::warning,
                           QStringLiteral("Garanti tarihi formatı geçersiz (%1)").arg(*failure));
    return bulkVerdict("garanti", warranty, S::valid);
}

// Used for the preview's counts alone; the requests carry the building type as typed. A missing or
// empty type counts as an apartment.
QString bulkBuildingKind(const std::optional<QString>& type)
{
    if (!type || type->isEmpty())
        return QStringLiteral("apartment");
    static const QHash<QString, QString> kinds{
        {QStringLiteral("Apartman"), QStringLiteral("apartment")},
        {QStringLiteral("İş Merkezi"), QStringLiteral("office")},
        {QStringLiteral("Ofis"), QStringLiteral("office")},
        {QStringLiteral("AVM"), QStringLiteral("mall")},
        {QStringLiteral("Alışveriş Merkezi"), QStringLiteral("mall")},
        {QStringLiteral("Hastane"), QStringLiteral("hospital")},
        {QStringLiteral("Otel"), QStringLiteral("hotel")}};
    // The lookup is exact apart from outer blanks, so "Otel" gives hotel while "otel" falls to
    // other. A cell of blanks is not empty above, is trimmed to nothing here and also becomes
    // other.
    return kinds.value(type->trimmed(), QStringLiteral("other"));
}

// "<text> (<n> satırda: <rows>)" or "Satır <row>: <text>".
QStringList bulkGroupedLines(const QStringList& order, const QHash<QString, QList<int>>& rows)
{
    QStringList out;
    // The order list keeps the messages in the order they first appeared, which the hash alone
    // would not.
    for (const QString& text : order) {
        // This is a copy, so the sorting below does not touch the caller's hash.
        QList<int> numbers = rows.value(text);
        if (numbers.size() == 1) {
            out.append(QStringLiteral("Satır %1: %2").arg(numbers.first()).arg(text));
            continue;
        }
        std::sort(numbers.begin(), numbers.end());
        QStringList shown;
        // Up to five rows are all listed. Beyond that the first three and the last are shown: rows
        // 2, 3, 4, 5, 6 and 9 give "2, 3, 4 ... 9", with the count 6 in front of the list.
        if (numbers.size() <= 5) {
            for (int n : numbers)
                shown.append(QString::number(n));
        } else {
            for (int i = 0; i < 3; ++i)
                shown.append(QString::number(numbers[i]));
        }
        QString list = shown.join(QStringLiteral(", "));
        if (numbers.size() > 5)
            list += QStringLiteral(" ... ") + QString::number(numbers.last());
        out.append(QStringLiteral("%1 (%2 satırda: %3)").arg(text).arg(numbers.size()).arg(list));
    }
    return out;
}

// Keeps missing and empty apart in the request: no value becomes JSON null, while an empty text is
// sent as an empty string.
QJsonValue bulkOptional(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// GARANTİ as the backend reads it: upper-cased by the plain Unicode rule, so
// a typed lower-case "garantisiz" keeps its dotless I and does not match.
bool bulkHasWarranty(const QString& warranty) { return warranty.toUpper() != u"GARANTİSİZ"; }

// Shortens a batch to its first three building names for progress and log lines: five rows give
// three names and "(+2 daha)". A batch of three or fewer gets no suffix.
QString bulkNames(const QList<ExcelRow>& batch)
{
    QStringList names;
    for (int i = 0; i < std::min<qsizetype>(3, batch.size()); ++i)
        names.append(batch[i].buildingName);
    QString text = names.join(QStringLiteral(", "));
    if (batch.size() > 3)
        text += QStringLiteral(" (+%1 daha)").arg(batch.size() - 3);
    return text;
}

// Returns an empty text when there are no errors, so the progress messages can append it without a
// condition of their own.
QString bulkErrs(const QStringList& errors)
{
    return errors.isEmpty() ? QString() : QStringLiteral(" • %1 hata").arg(errors.size());
}

// The test allows an import to run without a progress callback, so the callers below need not
// check for one.
void bulkReport(const BulkImportService::ProgressCallback& progress, const ImportProgress& report)
{
    if (progress)
        progress(report);
}

} // namespace

// The client is held for the whole life of the service. caches may be null; forgetCachedRows then
// skips the clearing and only announces the change.
BulkImportService::BulkImportService(BackendClient& client, CacheManagerService* caches)
    : m_client(client), m_caches(caches)
{
}

void BulkImportService::forgetCachedRows(const ImportResult& result)
{
    // Counts what was created and does not look at result.success, so an import in which some
    // batches failed still refreshes the program if others created records.
    const int created = result.createdBuildings + result.createdElevators + result.createdContracts +
                        result.createdManagers + result.createdBlocks;
    if (created == 0)
        return;
    // The caches are emptied before the announcement, so a listener that reloads at once does not
    // get the old rows back from them.
    if (m_caches)
        m_caches->clearAllCaches();
    RecordChanges::announce(RecordChanges::customers | RecordChanges::buildings | RecordChanges::elevators |
                            RecordChanges::contracts | RecordChanges::technicians);
}

// The key under which rows are grouped into customers and looked up in the customer map. It works
// on a copy and removes every white space, also inside the number.
QString BulkImportService::phoneKey(const QString& phone) { return QString(phone).remove(bulkWhitespace()); }

// ------------------------------------------------------------------ workbook

QList<ExcelRow> BulkImportService::parseWorkbook(const QString& path)
{
    Logger::info(QStringLiteral("Starting Excel file parsing: ") + path);
    try {
        // The ending is compared in lower case, so "LISTE.XLS" gets the advice to convert the
        // file. The old format has its own message because it needs a different step from the user
        // than an unknown file type.
        const QString lower = path.toLower();
        if (lower.endsWith(QStringLiteral(".xls")))
            throw AppException(QStringLiteral(
                "Eski Excel formatı (.XLS) desteklenmiyor.\n\nLütfen dosyayı Excel'de açıp \".xlsx\" formatında "
                "kaydedin:\n1. Dosya > Farklı Kaydet\n2. Dosya türü: \"Excel Çalışma Kitabı (*.xlsx)\" seçin\n3. "
                "Kaydet butonuna tıklayın"));
        if (!lower.endsWith(QStringLiteral(".xlsx")))
            throw AppException(QStringLiteral("Desteklenmeyen dosya formatı.\n\nSadece .xlsx formatı "
                                              "desteklenmektedir.\nLütfen Excel dosyanızı .xlsx formatında kaydedin."));
        // Tested before the reader is called, so a missing or locked file is reported as
        // unreadable with its path and not as a damaged workbook.
        const QFileInfo file(path);
        if (!file.isFile() || !file.isReadable())
            throw AppException(QStringLiteral("Excel dosyası okunamadı: ") + path);

        XlsxSheetReader::Sheet sheet;
        try {
            sheet = XlsxSheetReader::readFirstSheet(path);
        } catch (const XlsxSheetReader::ReadError& e) {
            // The reader's technical text goes to the log only; the user gets one of the Turkish
            // messages chosen by the kind of error.
            Logger::warning(QStringLiteral("Workbook not readable: ") + QString::fromUtf8(e.what()));
            switch (e.kind()) {
            case XlsxSheetReader::ReadError::Kind::notZip:
                throw AppException(QStringLiteral(
                    "Excel dosyası bozuk veya desteklenmeyen formatta.\n\nÇözüm önerileri:\n• Dosyayı Excel'de açıp "
                    ".xlsx formatında yeniden kaydedin\n• Dosyanın tamamen indirildiğinden emin olun\n• Farklı bir "
                    "Excel dosyası deneyin"));
            case XlsxSheetReader::ReadError::Kind::tooLarge:
                throw AppException(QStringLiteral(
                    "Excel dosyası okunamayacak kadar büyük.\n\nBir sayfa en fazla 100.000 satır içerebilir ve "
                    "dosyanın her bölümü 64 MB'ı aşmamalıdır. Lütfen dosyayı bölerek aktarın."));
            // Leaves the switch for the general message below. The other two kinds throw their own
            // and do not get there.
            case XlsxSheetReader::ReadError::Kind::format:
                break;
            }
            throw AppException(QStringLiteral(
                "Excel dosya formatı okunamıyor.\n\nLütfen şunları kontrol edin:\n• Dosya .xlsx formatında olmalı\n• "
                "Dosya bozuk olmamalı\n• Excel 2007 veya daha yeni versiyonda kaydedilmeli"));
        }
        Logger::info(QStringLiteral("Excel sheet found: %1 with %2 rows").arg(sheet.name).arg(sheet.rows.size()));
        // One header row and at least one data row are required, so rows[0] can be read without a
        // further check.
        if (sheet.rows.size() < 2)
            throw AppException(QStringLiteral("Excel dosyası boş veya sadece başlık satırı içeriyor"));

        // Header texts become the keys of each row's cells, so they are kept for all columns, also
        // those the import does not ask for.
        QStringList headers;
        for (int c = 0; c < sheet.columnCount; ++c)
            headers.append(importCellText(sheet.rows[0].value(c)));
        QStringList missing;
        // Titles are compared exactly, and all missing ones are collected first, so the user can
        // repair the sheet in one go.
        for (const QString& title : excelImportHeaders())
            if (!headers.contains(title))
                missing.append(title);
        if (!missing.isEmpty())
            throw AppException(QStringLiteral("Eksik kolonlar: ") + missing.join(QStringLiteral(", ")));

        QList<ExcelRow> rows;
        // Starts at 1 because row 0 holds the headers.
        for (int r = 1; r < sheet.rows.size(); ++r) {
            QVariantMap cells;
            bool anyValue = false;
            for (int c = 0; c < sheet.columnCount; ++c) {
                const QVariant value = sheet.rows[r].value(c);
                // Keyed by header text, so the order of the columns in the sheet does not matter.
                // If two columns carry the same header, the later one replaces the earlier.
                cells.insert(headers[c], value);
                // Cells that hold only blanks do not count as a value, so formatted but empty rows
                // at the end of a sheet are left out.
                if (!importCellText(value).trimmed().isEmpty())
                    anyValue = true;
            }
            if (!anyValue)
                continue;
            // The try surrounds a single row: one that cannot be converted is logged and left out,
            // and the rows after it are still read. r + 1 is the row number of the sheet, so r = 1
            // is row 2, the first below the headers.
            try {
                rows.append(ExcelRow::fromJson(cells));
            } catch (const std::exception& e) {
                Logger::warning(QStringLiteral("Satır %1 parse edilemedi: %2").arg(r + 1).arg(Logger::errorText(e)));
            }
        }
        Logger::info(QStringLiteral("Excel parsing completed: %1 valid rows found").arg(rows.size()));
        return rows;
    } catch (const std::exception& e) {
        // Logged here and thrown on unchanged, so the messages made above reach the caller as they
        // are.
        Logger::error(QStringLiteral("Excel parsing failed"), e);
        throw;
    }
}

// There is no await inside, so the whole parse runs in the calling thread before the task is
// handed back.
QCoro::Task<QList<ExcelRow>> BulkImportService::parseExcelFile(QString path) { co_return parseWorkbook(path); }

// ------------------------------------------------------------------ preview

std::optional<QString> BulkImportService::checkMMDDYYYYDate(const QString& text)
{
    // Returns the reason for a refusal, or no value when the text passes. Passing means a month
    // from 1 to 12 and a day from 1 to 31; the text after the second slash is not looked at.
    if (text.isEmpty())
        return QStringLiteral("Tarih alanı boş");
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return QStringLiteral("Tarih formatı geçersiz. MM/DD/YYYY formatında olmalı: ") + text;
    const QString month = parts[0].rightJustified(2, QLatin1Char('0'));
    // An empty day counts as the first of the month, so "3//2025" passes as month 03, day 01.
    // Single digits are padded only for the messages and the parsing; the row's own text stays as
    // typed.
    const QString day = parts[1].isEmpty() ? QStringLiteral("01") : parts[1].rightJustified(2, QLatin1Char('0'));
    bool ok = false;
    const int m = month.trimmed().toInt(&ok);
    if (!ok || m < 1 || m > 12)
        return QStringLiteral("Geçersiz ay: ") + month;
    const int d = day.trimmed().toInt(&ok);
    if (!ok || d < 1 || d > 31)
        return QStringLiteral("Geçersiz gün: ") + day;
    return std::nullopt;
}

// Gives one verdict per checked field, in a fixed order, so several faults in a row are all
// reported together. The place of the building is not judged here; buildPreview adds that verdict
// itself when it has the city list.
QList<FieldValidation> BulkImportService::validateRow(const ExcelRow& row, const QSet<QString>& technicians)
{
    QList<FieldValidation> v;
    v.append(bulkValidateBuildingName(row.buildingName));
    v.append(row.maintenanceNumber > 0
                 ? bulkVerdict("bakimNo", QString::number(row.maintenanceNumber), S::valid)
                 : bulkVerdict("bakimNo", QString::number(row.maintenanceNumber), S::error,
                               QStringLiteral("Bakım numarası pozitif olmalı")));
    // The comparison is exact and case-sensitive against the keys made by technicianKeys, so a
    // name in small letters is refused, with a hint when its capitals are known.
    v.append(technicians.contains(row.technicianName)
                 ? bulkVerdict("personel", row.technicianName, S::valid)
                 : bulkVerdict("personel", row.technicianName, S::error,
                               QStringLiteral("Bilinmeyen teknisyen: ") + row.technicianName +
                                   technicianNameHint(row.technicianName, technicians)));
    v.append(bulkValidateEmail(row.email));
    v.append(bulkValidatePhone(row.phone));
    v.append(bulkValidateStops(row.numberOfStops));
    v.append(bulkValidateElevatorCount(row.elevatorCount));
    v.append(bulkValidatePrice(row.unitPrice));
    // The type has no rule of its own; the entry is there so that the preview shows the field.
    v.append(bulkVerdict("tip", row.elevatorType, S::valid));
    v.append(row.elevatorBrand == u"9123"
                 ? bulkVerdict("marka", row.elevatorBrand, S::info, QStringLiteral("Marka bilinmiyor"))
                 : bulkVerdict("marka", row.elevatorBrand, S::valid));
    v.append(row.elevatorModel == u"9123"
                 ? bulkVerdict("model", row.elevatorModel, S::info,
                               QStringLiteral("Model bilgisi eksik, \"QORIN\" olarak kaydedilecek"))
                 : bulkVerdict("model", row.elevatorModel, S::valid));
    v.append(bulkValidateCapacity(row.elevatorCapacity));
    v.append(bulkValidateSpeed(row.elevatorSpeed));
    v.append(row.ropeSize == u"9123"
                 ? bulkVerdict("halatOlcusu", row.ropeSize, S::info, QStringLiteral("Halat ölçüsü bilinmiyor"))
                 : bulkVerdict("halatOlcusu", row.ropeSize, S::valid));
    v.append(bulkValidateContractDate("sozlesmeBaslangic", row.contractStartDate, QStringLiteral("Başlangıç")));
    v.append(bulkValidateContractDate("sozlesmeBitis", row.contractEndDate, QStringLiteral("Bitiş")));
    v.append(bulkValidateWarranty(row.warranty));
    // a number cell that could not be read refuses the row, on its own field
    for (auto it = row.cellProblems.cbegin(); it != row.cellProblems.cend(); ++it) {
        // A cell problem overrides the verdict of its own field, even a valid one, since that
        // verdict was made from a number that could not be read. The field's shown value is kept.
        auto field = std::find_if(v.begin(), v.end(), [&](const FieldValidation& f) { return f.fieldName == it.key(); });
        // A problem in a field without a verdict gets a new one, with the problem text also as its
        // value. The temporary Latin-1 bytes live until the end of the statement, and bulkVerdict
        // copies them, so no pointer is left behind.
        if (field == v.end())
            v.append(bulkVerdict(it.key().toLatin1().constData(), it.value(), S::error, it.value()));
        else
            *field = bulkVerdict(it.key().toLatin1().constData(), field->value, S::error, it.value());
    }
    return v;
}

// Finds the province and district of a row in the city list. On success both carry the spelling of
// the list and problem is empty; otherwise problem holds the message and the place must not be
// used.
BulkImportService::Place BulkImportService::placeOf(const ExcelRow& row, const QList<City>& cities)
{
    const QString district = row.district.trimmed();
    const QString province = row.province.trimmed();
    // The district is required in both ways of searching, so its absence is settled before the
    // province is looked at.
    if (district.isEmpty())
        return {province, district, QStringLiteral("İlçe boş")};
    // A named province limits the search to its own districts. If the district is not among them,
    // the row is refused, even when another province has a district of that name.
    if (!province.isEmpty()) {
        QStringList names;
        for (const City& c : cities)
            names.append(c.name);
        const std::optional<QString> listed = CityDataHelper::listedName(names, province);
        if (!listed)
            return {province, district, QStringLiteral("İl bulunamadı (%1)").arg(province)};
        // The iterator is used below without a test against the end, so listedName has to answer
        // with one of the names it was given, in exactly that spelling.
        const auto city = std::find_if(cities.cbegin(), cities.cend(), [&](const City& c) { return c.name == *listed; });
        const std::optional<QString> inCity = CityDataHelper::listedName(city->districts, district);
        if (!inCity)
            return {*listed, district, QStringLiteral("%1 ilinde %2 ilçesi yok").arg(*listed, district)};
        return {*listed, *inCity, std::nullopt};
    }
    // Without a province the district alone must decide, so all cities are searched and not just
    // up to the first match.
    std::optional<Place> found;
    for (const City& c : cities)
        if (const std::optional<QString> inCity = CityDataHelper::listedName(c.districts, district)) {
            // A second province with the same district makes the row ambiguous. It is refused with
            // a request to fill the İL column, since taking the first match could put the building
            // in the wrong province.
            if (found)
                return {QString(), district,
                        QStringLiteral("%1 ilçesi birden fazla ilde var, İL kolonunda il belirtin").arg(district)};
            found = Place{c.name, *inCity, std::nullopt};
        }
    if (!found)
        return {QString(), district, QStringLiteral("İlçe bulunamadı (%1)").arg(district)};
    return *found;
}

// Replaces typed places by those of the list before sending, and keeps the number and order of the
// rows. Rows with a problem stay as typed; in both import flows the preview has already refused a
// sheet containing one.
QList<ExcelRow> BulkImportService::placed(QList<ExcelRow> rows, const QList<City>& cities)
{
    for (ExcelRow& row : rows) {
        const Place place = placeOf(row, cities);
        if (!place.problem) {
            row.province = place.province;
            row.district = place.district;
        }
    }
    return rows;
}

QCoro::Task<QList<City>> BulkImportService::importCities()
{
    // The list is read after the load has finished, and an empty one is treated as a failure.
    // buildPreview and buildMultiPreview take an empty list to mean that places are not checked,
    // so passing it on would switch that check off without notice.
    co_await CityDataHelper::loadCityData();
    const QList<City> cities = CityDataHelper::getCities();
    // without the list no row could have its province
    if (cities.isEmpty())
        throw AppException(QStringLiteral("İl ve ilçe listesi okunamadı"));
    co_return cities;
}

// Collects equal messages of different rows into one line each. Both output lists must be given;
// they are cleared first, so earlier contents do not mix in.
void BulkImportService::populateGroupedValidationSummary(const QList<PreviewRowData>& rows, QStringList* critical,
                                                         QStringList* warnings)
{
    // Removes a leading tag such as "Satır 5: ". With it in place the same fault in two rows would
    // count as two different texts and not be grouped.
    static const QRegularExpression rowTag(QStringLiteral("^Satır\\s+\\d+:\\s*"));
    critical->clear();
    warnings->clear();
    QStringList errorOrder, warningOrder;
    QHash<QString, QList<int>> errorRows, warningRows;
    auto add = [](const QString& message, int row, QStringList& order, QHash<QString, QList<int>>& rows) {
        const QString text = QString(message).remove(rowTag);
        // The new text has to be recorded before the next statement, because operator[] creates
        // the entry and contains would then be true from the start.
        if (!rows.contains(text))
            order.append(text);
        rows[text].append(row);
    };
    for (const PreviewRowData& r : rows) {
        // rowIndex counts from 0 without the header row, so index 0 is shown as row 2.
        for (const QString& e : r.rowErrors)
            add(e, r.rowIndex + 2, errorOrder, errorRows);
        for (const QString& w : r.rowWarnings)
            add(w, r.rowIndex + 2, warningOrder, warningRows);
    }
    *critical = bulkGroupedLines(errorOrder, errorRows);
    *warnings = bulkGroupedLines(warningOrder, warningRows);
}

// Works on its arguments alone, without any backend call. Three passes follow: counts and
// sheet-wide errors, then field verdicts per row, then a summary per customer. An empty cities
// list means that places are not checked.
EnhancedImportPreview BulkImportService::buildPreview(const QList<ExcelRow>& rows, const QSet<QString>& technicians,
                                                      const QMap<QString, CustomerInfo>& customers,
                                                      const QList<City>& cities)
{
    EnhancedImportPreview p;
    p.customerInfoMap = customers;
    // A list and not a map, so that customers keep the order in which their phones first appear in
    // the sheet. The later passes refer to rows by the positions stored here.
    QList<QPair<QString, QList<int>>> groups; // phone -> row positions
    int validated = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const ExcelRow& row = rows[i];
        // Such a row is left out of the counts, the customer groups and the row verdicts. It also
        // adds an error, and executeImport refuses a sheet with any error, so it stops the whole
        // single import.
        if (row.elevatorCount >= 2) {
            p.errors.append(QStringLiteral("Satır %1: %2 - Çoklu asansör desteklenmiyor (%3 adet)")
                                .arg(i + 2)
                                .arg(row.buildingName)
                                .arg(row.elevatorCount));
            continue;
        }
        // Rows belong to one customer when their phone keys agree; the manager's name plays no
        // part in it.
        const QString phone = phoneKey(row.phone);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == phone; });
        if (group == groups.end())
            groups.append({phone, {i}});
        else
            group->second.append(i);
        if (technicians.contains(row.technicianName))
            p.technicianCounts.add(row.technicianName, 1);
        else
            p.errors.append(QStringLiteral("Bilinmeyen teknisyen: %1 (%2)").arg(row.technicianName, row.buildingName) +
                            technicianNameHint(row.technicianName, technicians));
        p.buildingTypeCounts.add(bulkBuildingKind(row.buildingType), 1);
        p.blockCounts.add(row.blockName, 1);
        const QString prefix = row.buildingName + QStringLiteral(": ");
        // An empty serial and the unknown marker are handled alike. This is a warning, so it does
        // not stop the import.
        if (row.elevatorSerial.isEmpty() || row.elevatorSerial == u"9123")
            p.warnings.append(prefix + QStringLiteral("Asansör kimlik bilgisi eksik, otomatik ID atanacak"));
        if (!row.email || row.email->isEmpty())
            p.warnings.append(prefix + QStringLiteral("Email eksik, otomatik oluşturulacak"));
        if (!row.companyName || row.companyName->isEmpty())
            p.warnings.append(prefix + QStringLiteral("İnşaat firması bilgisi eksik"));
        if (row.numberOfStops <= 1)
            p.warnings.append(prefix + QStringLiteral("Durak sayısı çok düşük (%1)").arg(row.numberOfStops));
        if (row.unitPrice < 0)
            p.warnings.append(prefix + QStringLiteral("Birim fiyat negatif olamaz (%1)").arg(importRealText(row.unitPrice)));
        else if (row.unitPrice == 0)
            p.warnings.append(prefix + QStringLiteral("Birim fiyat ücretsiz (₺0)"));
        // Stops at the first unreadable date, so a row whose start and end are both wrong adds one
        // error here, not two. The verdicts of validateRow still show both fields.
        for (const QString& date : {row.contractStartDate, row.contractEndDate})
            if (const std::optional<QString> failure = checkMMDDYYYYDate(date)) {
                p.errors.append(prefix + QStringLiteral("Sözleşme tarihi okunamadı: ") + *failure);
                break;
            }
        // Counts how many of six technical fields hold the unknown marker. The warning starts at
        // four, so a row with three unknown fields stays quiet.
        int unknown = 0;
        for (const QString* v : {&row.elevatorSerial, &row.elevatorBrand, &row.elevatorModel, &row.elevatorCapacity,
                                 &row.elevatorSpeed, &row.ropeSize})
            unknown += *v == u"9123" ? 1 : 0;
        if (unknown > 3)
            p.warnings.append(prefix + QStringLiteral("Çok sayıda teknik bilgi eksik (%1 alan bilinmiyor)").arg(unknown));
        // Cell problems also go to the sheet-wide errors, because executeImport looks at that list
        // and not at the verdicts per field.
        for (const QString& problem : row.cellProblems)
            p.errors.append(QStringLiteral("Satır %1: %2").arg(i + 2).arg(problem));
        // Adds the place problem to the sheet-wide errors; the second pass repeats the lookup to
        // put the same text on the row's district field.
        if (!cities.isEmpty())
            if (const std::optional<QString> problem = placeOf(row, cities).problem)
                p.errors.append(QStringLiteral("Satır %1: %2").arg(i + 2).arg(*problem));
        // Counts the rows that were not left out above. It is later the divisor of the quality
        // score and the number of elevators and blocks.
        ++validated;
    }
    p.uniqueManagers = int(groups.size());
    for (const auto& [phone, members] : groups) {
        // Counts customers with more than one row, not the surplus rows: phones with 3, 2 and 1
        // rows give 2.
        if (members.size() > 1)
            ++p.duplicateManagers;
        QStringList names;
        for (int i : members)
            names.append(rows[i].buildingName);
        p.managerGroups.append({phone, names});
    }

    // Goes over all rows again with the same test as the first pass; both must stay alike, or the
    // counts and the shown rows would no longer match.
    for (int j = 0; j < rows.size(); ++j) {
        const ExcelRow& row = rows[j];
        if (row.elevatorCount >= 2) {
            p.skipped.append(QStringLiteral("Satır %1: Çoklu asansör (%2 adet)").arg(j + 2).arg(row.elevatorCount));
            ++p.skippedRows;
            continue;
        }
        PreviewRowData data;
        // The position in the full list, including rows left out, so the row numbers made from it
        // stay correct after a skipped row.
        data.rowIndex = j;
        data.excelRow = row;
        data.fieldValidations = validateRow(row, technicians);
        if (!cities.isEmpty())
            if (const std::optional<QString> problem = placeOf(row, cities).problem)
                data.fieldValidations.append(bulkVerdict("ilce", row.district, S::error, *problem));
        // Info verdicts stay in fieldValidations but enter neither list, so a row with nothing but
        // info notes counts as having no warnings.
        for (const FieldValidation& v : data.fieldValidations) {
            if (v.status == S::error)
                data.rowErrors.append(v.message.value_or(QString()));
            else if (v.status == S::warning)
                data.rowWarnings.append(v.message.value_or(QString()));
        }
        data.hasErrors = !data.rowErrors.isEmpty();
        data.hasWarnings = !data.rowWarnings.isEmpty();
        p.previewData.append(data);
    }

    for (const auto& [phone, members] : groups) {
        CustomerSummary s;
        // The customer's name comes from the first row with that phone. members is never empty
        // here, since each group is created with one row in it.
        s.customerName = rows[members.first()].managerName;
        s.phone = phone;
        s.buildingCount = int(members.size());
        QSet<QString> seen;
        for (int i : members) {
            const ExcelRow& row = rows[i];
            s.buildingNames.append(row.buildingName);
            // Tested before the insert, so the flag is set from the second appearance of a name
            // within the same customer; equal names under different phones do not count.
            if (seen.contains(row.buildingName))
                s.hasDuplicateBuildings = true;
            seen.insert(row.buildingName);
            // One row with a missing address, a missing company or an unknown serial, brand or
            // model is enough to mark the customer as incomplete.
            if (!row.email || row.email->isEmpty() || !row.companyName || row.companyName->isEmpty() ||
                row.elevatorSerial == u"9123" || row.elevatorBrand == u"9123" || row.elevatorModel == u"9123")
                s.hasIncompleteData = true;
        }
        if (s.buildingCount > 1)
            s.issues.append(QStringLiteral("Birden fazla yapıya sahip (%1 yapı)").arg(s.buildingCount));
        if (s.hasIncompleteData)
            s.issues.append(QStringLiteral("Eksik veri alanları mevcut"));
        if (s.hasDuplicateBuildings)
            s.issues.append(QStringLiteral("Aynı isimde birden fazla yapı"));
        p.customerSummaries.append(s);
    }

    // Must run before the score, which is computed from the number of grouped lines.
    populateGroupedValidationSummary(p.previewData, &p.critical, &p.summaryWarnings);
    if (validated > 0) {
        // A critical line costs one row and a warning line half a row. With 10 rows, 1 critical
        // and 4 warning lines this is (10 - 1 - 2) / 10 = 0.7. Lines are grouped, so the same
        // fault in many rows costs as much as in one.
        const double score =
            (validated - p.critical.size() - 0.5 * p.summaryWarnings.size()) / double(validated);
        // Many different faults in few rows can push the value below 0: 2 rows with 3 critical
        // lines give -0.5, shown as 0.
        p.dataQualityScore = std::clamp(score, 0.0, 1.0);
    }
    // Records, buildings and contracts count every row of the sheet, while elevators and blocks
    // count only rows not left out. The two differ as soon as a row has several elevators.
    p.totalRecords = p.totalBuildings = p.totalContracts = int(rows.size());
    p.totalElevators = p.totalBlocks = validated;
    return p;
}

// Lets a sheet name a technician in more than one way. A full name "a b c" gives the keys "A B C",
// "A" and "A B"; "a b" gives "A B" and "A".
QSet<QString> BulkImportService::technicianKeys(const QStringList& fullNames)
{
    QSet<QString> keys;
    for (const QString& full : fullNames) {
        // Skipping empty parts removes outer and doubled blanks, so a stored name with two spaces
        // still yields a key with one.
        const QStringList words = bulkTurkishUpper(full).split(bulkWhitespace(), Qt::SkipEmptyParts);
        // A blank name has no first word, and first() on an empty list is not allowed.
        if (words.isEmpty())
            continue;
        keys.insert(words.join(QLatin1Char(' ')));
        // Two technicians with the same first name share this key, since it is a set. The check
        // then only says that the name is known, not which of them is meant.
        keys.insert(words.first());
        // With two words this key would equal the full name already inserted, so it is added from
        // three words on.
        if (words.size() >= 3)
            keys.insert(words[0] + QLatin1Char(' ') + words[1]);
    }
    return keys;
}

QCoro::Task<QSet<QString>> BulkImportService::technicianNames()
{
    // Only active technicians are asked for, so a row naming an inactive one is reported as
    // unknown.
    const QJsonArray rows = co_await m_client.from(QStringLiteral("profiles"))
                                .select(QStringLiteral("name"))
                                .eq(QStringLiteral("role"), QStringLiteral("technician"))
                                .eq(QStringLiteral("is_active"), true)
                                .rows();
    QStringList names;
    for (const QJsonValue& r : rows)
        names.append(r.toObject().value(QLatin1String("name")).toString());
    co_return technicianKeys(names);
}

QCoro::Task<QMap<QString, CustomerInfo>> BulkImportService::fetchCustomerInfoByPhones(QStringList phones)
{
    QMap<QString, CustomerInfo> found;
    // Without phones there is nothing to look up, so the query is not sent.
    if (phones.isEmpty())
        co_return found;
    try {
        // only a building manager with that number is the customer the import
        // attaches the row to, and of several the earliest: the same rule here
        const QJsonArray profiles = co_await m_client.from(QStringLiteral("profiles"))
                                        .select(QStringLiteral("id,name,phone"))
                                        .inList(QStringLiteral("phone"), QJsonArray::fromStringList(phones))
                                        .eq(QStringLiteral("role"), QStringLiteral("buildingManager"))
                                        .order(QStringLiteral("created_at"), true)
                                        .order(QStringLiteral("id"), true)
                                        .rows();
        for (const QJsonValue& value : profiles) {
            const QJsonObject profile = value.toObject();
            // The rows come ordered by creation time and then by id, so the first one seen for a
            // phone is the earliest and later ones are passed over. Without this test insert would
            // replace it with the latest.
            if (found.contains(profile.value(QLatin1String("phone")).toString()))
                continue;
            const QString id = profile.value(QLatin1String("id")).toString();
            // One query per customer found, made one after the other, so the time for a preview
            // grows with the number of known customers.
            const QJsonArray buildings = co_await m_client.from(QStringLiteral("buildings"))
                                             .select(QStringLiteral("name"))
                                             .eq(QStringLiteral("manager_id"), id)
                                             .rows();
            CustomerInfo info;
            info.profileId = id;
            info.phoneNumber = profile.value(QLatin1String("phone")).toString();
            const QString name = profile.value(QLatin1String("name")).toString();
            info.name = name.isEmpty() ? QStringLiteral("Bilinmiyor") : name;
            for (const QJsonValue& b : buildings)
                info.existingBuildings.append(b.toObject().value(QLatin1String("name")).toString());
            info.buildingCount = int(info.existingBuildings.size());
            // The map is keyed by the phone as stored in the table, while callers look up with
            // phoneKey. A match therefore needs the stored number to be without white space.
            found.insert(info.phoneNumber, info);
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error fetching customer info: %1\n%2")
                          .arg(Logger::errorText(e), AppException::stackTraceOf(std::current_exception())));
        // Returns a new empty map and not the partly filled one. Customer information only
        // enriches a preview, so a failure here is logged and the preview goes on without it.
        co_return QMap<QString, CustomerInfo>{};
    }
    co_return found;
}

QCoro::Task<EnhancedImportPreview> BulkImportService::generatePreview(QString path)
{
    try {
        Logger::info(QStringLiteral("Generating import preview"));
        const QList<ExcelRow> rows = parseWorkbook(path);
        // parseWorkbook may return no rows although the sheet has some, when all of them are blank
        // or unreadable.
        if (rows.isEmpty())
            throw AppException(QStringLiteral("Excel dosyasında geçerli veri bulunamadı"));
        QStringList phones;
        // Each phone is asked for once, in the order of the sheet, however many rows share it.
        for (const ExcelRow& r : rows) {
            const QString key = phoneKey(r.phone);
            if (!phones.contains(key))
                phones.append(key);
        }
        const QList<City> cities = co_await importCities();
        const QMap<QString, CustomerInfo> customers = co_await fetchCustomerInfoByPhones(phones);
        QSet<QString> technicians;
        // Its own try adds the words that name the technician list. Unlike the customer lookup,
        // this failure ends the preview, since with an empty set every name would be reported as
        // unknown.
        try {
            technicians = co_await technicianNames();
        } catch (const std::exception& e) {
            throw AppException(QStringLiteral("Teknisyen listesi alınamadı: ") + userTextOf(e));
        }
        EnhancedImportPreview preview = buildPreview(rows, technicians, customers, cities);
        Logger::info(QStringLiteral("Enhanced preview generated: %1 records, %2 errors, %3 warnings, Data Quality: %4%")
                         .arg(preview.totalRecords)
                         .arg(preview.errors.size())
                         .arg(preview.warnings.size())
                         .arg(QString::number(preview.dataQualityScore * 100, 'f', 1)));
        co_return preview;
    } catch (const std::exception& e) {
        // Logged and thrown on. When executeImport is the caller, its own handler turns the
        // exception into a failed result.
        Logger::error(QStringLiteral("Preview generation failed"), e);
        throw;
    }
}

// ------------------------------------------------------------------ single import

QJsonObject BulkImportService::singleRowMap(const ExcelRow& row)
{
    // Decided once and used for both the flag and the end date, so the two cannot contradict each
    // other in the request.
    const bool warranty = bulkHasWarranty(row.warranty);
    QJsonObject m;
    m.insert("buildingName", row.buildingName);
    // Sent as text, as in the multi flow; the stops and the elevator count further down go as
    // numbers.
    m.insert("maintenanceNumber", QString::number(row.maintenanceNumber));
    m.insert("technicianName", row.technicianName);
    m.insert("email", bulkOptional(row.email));
    m.insert("emailNotification", row.emailNotification);
    m.insert("smsNotification", row.smsNotification);
    m.insert("hasWarranty", warranty);
    // With a warranty the cell's text is sent as typed, and without one null, so the word for no
    // warranty does not arrive as a date.
    m.insert("warrantyEndDate", warranty ? QJsonValue(row.warranty) : QJsonValue(QJsonValue::Null));
    m.insert("companyName", bulkOptional(row.companyName));
    // JSON numbers are doubles. Counts of this size are exact in them, so the conversion loses
    // nothing.
    m.insert("numberOfStops", double(row.numberOfStops));
    m.insert("elevatorCount", double(row.elevatorCount));
    // Prices travel as text made by importRealText, the same form the preview messages use.
    m.insert("unitPrice", importRealText(row.unitPrice));
    m.insert("totalPrice", importRealText(row.totalPrice));
    m.insert("address", row.address);
    m.insert("province", row.province);
    m.insert("district", row.district);
    m.insert("managerName", row.managerName);
    m.insert("phone", row.phone);
    m.insert("customerTc", row.customerTc);
    m.insert("taxNumber", bulkOptional(row.taxNumber));
    m.insert("buildingType", bulkOptional(row.buildingType));
    m.insert("blockName", row.blockName);
    m.insert("elevatorSerial", row.elevatorSerial);
    m.insert("elevatorType", row.elevatorType);
    m.insert("elevatorBrand", row.elevatorBrand);
    m.insert("elevatorModel", row.elevatorModel);
    m.insert("elevatorCapacity", row.elevatorCapacity);
    m.insert("elevatorSpeed", row.elevatorSpeed);
    m.insert("ropeSize", row.ropeSize);
    m.insert("hasGear", row.hasGear);
    m.insert("hasMotor", row.hasMotor);
    m.insert("contractStartDate", row.contractStartDate);
    m.insert("contractEndDate", row.contractEndDate);
    return m;
}

// Sends one batch and returns the backend's counts. Every outcome other than a confirmed success
// leaves as an exception, which executeImportWithBatches turns into an error line for that batch.
QCoro::Task<ImportResult> BulkImportService::executeImportViaEdgeFunction(QList<ExcelRow> batch)
{
    try {
        Logger::info(QStringLiteral("Calling bulk-import-operations Edge Function"));
        QJsonArray rows;
        for (const ExcelRow& row : batch)
            rows.append(singleRowMap(row));
        QJsonObject body;
        body.insert(QStringLiteral("action"), QStringLiteral("importExcelData"));
        body.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("excelData"), rows}});
        const FunctionResponse reply = co_await m_client.invokeFunction(kBulkImportFunction, body);
        if (reply.status != 200)
            throw AppException(QStringLiteral("Sunucu hatası: HTTP %1").arg(reply.status));
        if (!reply.data.isJsonObject())
            throw AppException(QStringLiteral("Sunucu yanıtı bir JSON nesnesi değil"));
        QJsonObject answer = reply.data.json.toObject();
        // Only the JSON value true counts as success. A missing field or the text "true" leads to
        // the failure path below.
        if (answer.value(QLatin1String("success")) == QJsonValue(true)) {
            // Time and duration of a single batch are taken out before the conversion; the totals
            // are set later for the whole import.
            answer.remove(QStringLiteral("completedAt"));
            answer.remove(QStringLiteral("duration"));
            co_return ImportResult::fromJson(answer);
        }
        const QJsonValue errors = answer.value(QLatin1String("errors"));
        QStringList lines;
        // Errors that are not text are written as compact JSON. QJsonDocument takes only arrays
        // and objects, so the value is wrapped in an array and the two brackets are cut off again:
        // [{"a":1}] becomes {"a":1}.
        if (errors.isArray())
            for (const QJsonValue& e : errors.toArray())
                lines.append(e.isString() ? e.toString()
                                          : QString::fromUtf8(QJsonDocument(QJsonArray{e}).toJson(QJsonDocument::Compact))
                                                .mid(1)
                                                .chopped(1));
        throw AppException(QStringLiteral("Import başarısız: ") +
                           (errors.isArray() ? lines.join(QStringLiteral(", ")) : QStringLiteral("Bilinmeyen hata")));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Edge Function call failed"), e);
        throw;
    }
}

// Sends the rows batch after batch and adds up what was created. A failed batch does not undo or
// stop the others, so the result can hold created records and errors at the same time. rows must
// not be empty; executeImport makes sure of that.
QCoro::Task<ImportResult> BulkImportService::executeImportWithBatches(QList<ExcelRow> rows, int total,
                                                                      ProgressCallback progress)
{
    const int n = int(rows.size());
    // Rounds up: exactly kBatchSize rows make one batch and one row more makes two.
    const int batches = (n - 1) / kBatchSize + 1;
    QStringList errors, warnings;
    int processed = 0;
    ImportResult sums;
    for (int b = 1; b <= batches; ++b) {
        const int first = (b - 1) * kBatchSize;
        // The last batch takes what is left, which may be less than kBatchSize.
        const QList<ExcelRow> batch = rows.mid(first, std::min(kBatchSize, n - first));
        const QString names = bulkNames(batch);
        // Spreads the batches over steps 4 to 7 of 8: with 4 batches they are 4, 5, 6 and 7, with
        // 2 they are 4 and 6. Step 8 is kept for the final report.
        const int step = 4 + ((b - 1) * 4) / batches;
        // the bar says how many of the rows are in: 975 of 5,000 is 19%
        auto share = [&](int done) { return total > 0 ? double(done) / double(total) : 0.0; };
        Logger::info(QStringLiteral("Processing batch %1/%2 (records %3-%4): %5")
                         .arg(b)
                         .arg(batches)
                         .arg(first + 1)
                         .arg(first + batch.size())
                         .arg(names));
        bulkReport(progress, ImportProgress(QStringLiteral("İşleniyor... %1 - Batch %2/%3%4")
                                                .arg(names)
                                                .arg(b)
                                                .arg(batches)
                                                .arg(bulkErrs(errors)),
                                            step, 8, share(processed), processed, total));
        // The try lies inside the loop, so a failure is recorded as one error line and the next
        // batch is still sent.
        try {
            const ImportResult result = co_await executeImportViaEdgeFunction(batch);
            // Raised only after the answer has arrived, so the rows of a failed batch are not
            // counted as processed.
            processed += int(batch.size());
            sums.createdManagers += result.createdManagers;
            sums.createdBuildings += result.createdBuildings;
            sums.createdElevators += result.createdElevators;
            sums.createdContracts += result.createdContracts;
            sums.createdBlocks += result.createdBlocks;
            sums.createdMaintenanceConfigs += result.createdMaintenanceConfigs;
            // Errors reported inside a successful answer are kept too, and they also make the
            // final result unsuccessful.
            errors += result.errors;
            warnings += result.warnings;
            Logger::info(QStringLiteral("Batch %1 completed: %2 records processed - %3")
                             .arg(b)
                             .arg(result.processedRecords)
                             .arg(names));
            // The backend answers per batch and not per row, so these reports for the single
            // buildings come one right after another once the whole batch is in.
            for (int k = 0; k < batch.size(); ++k)
                bulkReport(progress, ImportProgress(QStringLiteral("✅ %1 (%2/%3)%4")
                                                        .arg(batch[k].buildingName)
                                                        .arg(first + k + 1)
                                                        .arg(total)
                                                        .arg(bulkErrs(errors)),
                                                    step, 8, share(first + k + 1), first + k + 1, total));
            bulkReport(progress, ImportProgress(QStringLiteral("✅ Batch %1 tamamlandı (%2/%3)%4")
                                                    .arg(b)
                                                    .arg(processed)
                                                    .arg(total)
                                                    .arg(bulkErrs(errors)),
                                                step, 8, share(processed), processed, total));
            // No pause follows the last batch, so the user does not wait for nothing. The pause
            // stands after the successful answer, so a failed batch moves on to the next without
            // one.
            if (b < batches) {
                const QList<ExcelRow> next = rows.mid(b * kBatchSize, kBatchSize);
                Logger::info(QStringLiteral("Brief pause (%1ms) before next batch... Next: %2")
                                 .arg(kBatchPauseMs)
                                 .arg(bulkNames(next)));
                // Awaited and not slept in the thread, so the caller's event loop keeps running
                // between batches.
                co_await Async::sleep(std::chrono::milliseconds(kBatchPauseMs));
            }
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Batch %1 failed (%2)").arg(b).arg(names), e);
            errors.append(QStringLiteral("Batch %1 hata (%2): %3").arg(b).arg(names, userTextOf(e)));
            bulkReport(progress, ImportProgress(QStringLiteral("❌ Batch %1 hatası (%2/%3)%4")
                                                    .arg(b)
                                                    .arg(processed)
                                                    .arg(total)
                                                    .arg(bulkErrs(errors)),
                                                step, 8, share(processed), processed, total));
        }
    }
    // Names only kinds of which at least one was created, so the closing message has no zero
    // entries.
    QStringList created;
    if (sums.createdManagers > 0)
        created.append(QStringLiteral("%1 müşteri").arg(sums.createdManagers));
    if (sums.createdBuildings > 0)
        created.append(QStringLiteral("%1 yapı").arg(sums.createdBuildings));
    if (sums.createdElevators > 0)
        created.append(QStringLiteral("%1 asansör").arg(sums.createdElevators));
    bulkReport(progress, ImportProgress(QStringLiteral("🎉 Import tamamlandı! %1 oluşturuldu (%2/%3)%4")
                                            .arg(created.join(QStringLiteral(", ")))
                                            .arg(processed)
                                            .arg(total)
                                            .arg(bulkErrs(errors)),
                                        8, 8, 1.0, processed, total));
    ImportResult result = sums;
    // One error line is enough to make the import unsuccessful, although the counts still show
    // what was created.
    result.success = errors.isEmpty();
    result.totalRecords = total;
    result.processedRecords = processed;
    result.errors = errors;
    result.warnings = warnings;
    // Only a placeholder: executeImport measures the whole run, including parsing and checking,
    // and sets the duration with copyWith.
    result.duration = 0;
    result.completedAt = FirmTime::now();
    co_return result;
}

QCoro::Task<ImportResult> BulkImportService::executeImport(QString path, ProgressCallback progress)
{
    // A monotonic timer, so a change of the system clock during a long import does not distort the
    // duration.
    QElapsedTimer clock;
    clock.start();
    try {
        Logger::info(QStringLiteral("Starting bulk import execution"));
        bulkReport(progress, ImportProgress(QStringLiteral("Excel dosyası okunuyor..."), 1, 8, 0.0, 0, 0));
        // Parsed here to have the row count for the progress reports and the rows for sending.
        // generatePreview reads the file a second time, so the file should stay unchanged while
        // the import runs.
        const QList<ExcelRow> rows = parseWorkbook(path);
        const int n = int(rows.size());
        if (rows.isEmpty())
            throw AppException(QStringLiteral("İmport edilecek veri bulunamadı"));
        bulkReport(progress, ImportProgress(QStringLiteral("Veriler doğrulanıyor..."), 2, 8, 0.0, 0, n));
        const EnhancedImportPreview preview = co_await generatePreview(path);
        // One error in any row refuses the whole sheet before anything is sent. Warnings are not
        // looked at and do not stop the import.
        if (!preview.errors.isEmpty())
            throw AppException(QStringLiteral("Doğrulama hataları: ") + preview.errors.join(QStringLiteral(", ")));
        bulkReport(progress, ImportProgress(QStringLiteral("Import verisi hazırlanıyor..."), 3, 8, 0.0, 0, n));
        // Provinces and districts are filled in after the check, when each row is known to have a
        // place in the list. The preview works with the places as typed.
        const QList<ExcelRow> sent = placed(rows, co_await importCities());
        bulkReport(progress,
                   ImportProgress(QStringLiteral("Veritabanına aktarılıyor (0/%1)...").arg(n), 4, 8, 0.0, 0, n));
        const ImportResult result = co_await executeImportWithBatches(sent, n, progress);
        // Done before the result is returned, so a caller that reloads its lists afterwards does
        // not meet the old cached rows.
        forgetCachedRows(result);
        const qint64 ms = clock.elapsed();
        Logger::info(QStringLiteral("Bulk import completed: %1 in %2ms")
                         .arg(result.success ? QStringLiteral("SUCCESS") : QStringLiteral("FAILED"))
                         .arg(ms));
        co_return result.copyWith(ms);
    } catch (...) {
        // Every exception ends here, so the caller always gets a result and has to look at success
        // instead of catching.
        const std::exception_ptr failure = std::current_exception();
        Logger::error(QStringLiteral("Bulk import failed"), failure);
        co_return ImportResult::failure(bulkFailureText(failure), clock.elapsed());
    }
}

// ------------------------------------------------------------------ multi-elevator

ParsedList BulkImportService::parseCommaSeparated(const std::optional<QString>& text, qint64 count)
{
    // Splits one cell into values for the elevators of a row. Missing or blank text gives an empty
    // list. The list may be shorter or longer than count; buildMultiPreview decides what a
    // shortage means.
    ParsedList out;
    if (!text)
        return out;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return out;
    // A star at the end repeats the value for every elevator: "A*" with count 3 gives A, A, A.
    // This is tested before the split, so a comma in front of the star belongs to the value.
    if (trimmed.endsWith(QLatin1Char('*'))) {
        out.isRepeated = true;
        const QString value = trimmed.chopped(1).trimmed();
        // a count beyond any building is the sheet's typo: never more than a sheet can hold
        for (qint64 i = 0; i < std::min<qint64>(count, 10000); ++i)
            out.values.append(value);
        return out;
    }
    for (const QString& piece : trimmed.split(QLatin1Char(','))) {
        const QString t = piece.trimmed();
        // Empty pieces are dropped and later values move up: "A,,B" gives two values, with B for
        // the second elevator.
        if (!t.isEmpty())
            out.values.append(t);
    }
    return out;
}

// Three outcomes: yes, no, or no value for an empty or unknown text. Unknown is kept apart from
// no, so that it can go to the backend as null.
std::optional<bool> BulkImportService::parseMultiBool(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    // The plain upper-casing turns both "hayır" and "hayir" into "HAYIR", so either spelling
    // counts as no.
    const QString t = text->toUpper().trimmed();
    if (t == u"EVET" || t == u"TRUE" || t == u"1")
        return true;
    if (t == u"HAYIR" || t == u"FALSE" || t == u"0")
        return false;
    return std::nullopt;
}

namespace {

// Brings block names to one form so that equal blocks can be counted: "a" becomes "A BLOK", "blok
// 2" becomes "BLOK 2", and a blank name becomes "BLOK 1".
QString bulkBlockName(const QString& value)
{
    QString name = value.trimmed().toUpper();
    if (name.isEmpty())
        return QStringLiteral("BLOK 1");
    if (!name.contains(QStringLiteral("BLOK")))
        name += QStringLiteral(" BLOK");
    return name;
}

std::optional<QString> bulkRawText(const ExcelRow& row, const char* header)
{
    // The header is decoded as UTF-8 because letters such as İ and Ş do not exist in Latin-1. A
    // missing or empty cell gives no value, which parseCommaSeparated turns into an empty list.
    const QVariant v = row.rawData.value(QString::fromUtf8(header));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return importCellText(v);
}

} // namespace

// Expands each row into one building with count elevators. Blocks and serials must cover the
// count, or the row is an error; the technical columns fall back to default values where they are
// too short.
MultiImportPreview BulkImportService::buildMultiPreview(const QList<ExcelRow>& rows,
                                                        const QMap<QString, CustomerInfo>& customers,
                                                        const QList<City>& cities)
{
    MultiImportPreview p;
    p.customerInfo = customers;
    p.totalRows = int(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const ExcelRow& row = rows[i];
        // Position 0 is row 2 of the sheet, below the headers.
        const int n = i + 2;
        const qint64 count = row.elevatorCount;
        BuildingPreview b;
        b.rowIndex = i;
        b.buildingName = row.buildingName;
        b.address = row.address;
        b.district = row.district;
        b.managerName = row.managerName;
        b.phone = row.phone;
        b.elevatorCount = count;
        // Blocks and serials come from the fields of the row, while the technical columns below
        // are read again from the raw cells by their header.
        const ParsedList blocks = parseCommaSeparated(row.blockName, count);
        const ParsedList serials = parseCommaSeparated(row.elevatorSerial, count);
        if (row.buildingName.trimmed().isEmpty())
            b.errors.append(QStringLiteral("Satır %1: APARTMAN ADI boş olamaz").arg(n));
        for (const QString& problem : row.cellProblems)
            b.errors.append(QStringLiteral("Satır %1: %2").arg(n).arg(problem));
        if (!cities.isEmpty()) {
            const Place place = placeOf(row, cities);
            // On success the building takes the district in the spelling of the list; on a problem
            // it keeps the typed one, so the user can find it again.
            if (place.problem)
                b.errors.append(QStringLiteral("Satır %1: %2").arg(n).arg(*place.problem));
            else
                b.district = place.district;
        }
        // A count below 1 is reported alone. Comparing the lists with it would add nothing, since
        // no list is shorter than 0.
        if (count < 1) {
            b.errors.append(QStringLiteral("Satır %1: ADET 0'dan büyük olmalı").arg(n));
        } else {
            if (blocks.values.size() < count)
                b.errors.append(QStringLiteral("Satır %1: BLOK sayısı (%2) ADET'ten (%3) az")
                                    .arg(n)
                                    .arg(blocks.values.size())
                                    .arg(count));
            if (serials.values.size() < count)
                b.errors.append(QStringLiteral("Satır %1: ASANSÖR KİMLİK sayısı (%2) ADET'ten (%3) az")
                                    .arg(n)
                                    .arg(serials.values.size())
                                    .arg(count));
        }
        const ParsedList types = parseCommaSeparated(bulkRawText(row, "TİP"), count);
        const ParsedList brands = parseCommaSeparated(bulkRawText(row, "MARKA"), count);
        const ParsedList models = parseCommaSeparated(bulkRawText(row, "MODEL"), count);
        const ParsedList capacities = parseCommaSeparated(bulkRawText(row, "KAPASİTE"), count);
        const ParsedList speeds = parseCommaSeparated(bulkRawText(row, "HIZ"), count);
        const ParsedList ropes = parseCommaSeparated(bulkRawText(row, "HALAT ÖLCÜSÜ"), count);
        const ParsedList gears = parseCommaSeparated(bulkRawText(row, "DİŞLİ"), count);
        const ParsedList motors = parseCommaSeparated(bulkRawText(row, "MOT"), count);
        QStringList warnings;
        const QList<std::pair<const ParsedList*, const char*>> warned{
            {&types, "TİP"}, {&brands, "MARKA"}, {&ropes, "HALAT ÖLÇÜSÜ"}, {&gears, "DİŞLİ"}, {&motors, "MOT"}};
        for (const auto& [list, name] : warned)
            if (list->values.size() < count && !list->isRepeated)
                warnings.append(QStringLiteral("Satır %1: %2 sayısı eksik, varsayılan değerler kullanılacak")
                                    .arg(n)
                                    .arg(QString::fromUtf8(name)));
        // Shares the stops among the elevators, rounded up: 10 stops and 3 elevators give (10 + 2)
        // / 3 = 4. The test for at least 1 also prevents a division by zero, and unknown stays
        // unknown.
        const qint64 floors = row.numberOfStops != kImportUnknown && count >= 1
                                  ? (row.numberOfStops + count - 1) / count
                                  : kImportUnknown;
        // Takes the value for elevator j or the given default when the list is too short, so the
        // loop needs no length checks of its own.
        auto at = [](const ParsedList& list, qint64 j, const QString& fallback) {
            return list.values.size() > j ? list.values[j] : fallback;
        };
        QSet<QString> blockNames;
        for (qint64 j = 0; j < count; ++j) {
            ElevatorPreview e;
            // Even a row already reported for too few blocks is expanded, with "BLOK 1" in the
            // gaps, so the preview can show it in full.
            e.blockName = bulkBlockName(at(blocks, j, QStringLiteral("BLOK 1")));
            e.serialNumber = at(serials, j, QStringLiteral("9123"));
            e.type = at(types, j, QStringLiteral("İNSAN"));
            e.brand = at(brands, j, QStringLiteral("9123"));
            e.model = at(models, j, QStringLiteral("9123"));
            e.capacity = at(capacities, j, QStringLiteral("9123"));
            e.speed = at(speeds, j, QStringLiteral("9123"));
            e.ropeSize = at(ropes, j, QStringLiteral("6"));
            // A missing value and an unreadable one both end as no value and are later sent as
            // null.
            e.hasGear = gears.values.size() > j ? parseMultiBool(gears.values[j]) : std::nullopt;
            e.hasMotor = motors.values.size() > j ? parseMultiBool(motors.values[j]) : std::nullopt;
            e.floorsServed = floors;
            e.monthlyFee = row.unitPrice;
            // Inserted after the name has been brought to its common form, so "a" and "A BLOK"
            // count as one block.
            blockNames.insert(e.blockName);
            b.elevators.append(e);
        }
        // Looked up by the phone without white space. A building whose customer is not yet known
        // simply keeps an empty customerInfo.
        const auto info = customers.find(phoneKey(row.phone));
        if (info != customers.end())
            b.customerInfo = *info;
        // an empty GARANTİ imports as under warranty without an end date: said, so the user can mend it
        if (row.warranty.trimmed().isEmpty())
            warnings.append(QStringLiteral("Satır %1: GARANTİ boş, bitiş tarihi olmadan garantili aktarılacak").arg(n));
        // Errors stand on the building and in the total list. executeMultiImport joins the total
        // list into its refusal message.
        p.errors += b.errors;
        p.warnings += warnings;
        // The elevator total follows the count of the sheet, while the block total adds the
        // distinct names per building, so "A BLOK" in two buildings counts twice.
        p.totalElevators += count;
        p.totalBlocks += int(blockNames.size());
        p.buildings.append(b);
    }
    p.totalBuildings = int(p.buildings.size());
    return p;
}

// Like generatePreview, but no technician list is read, so an unknown technician is not reported
// in this flow.
QCoro::Task<MultiImportPreview> BulkImportService::generateMultiPreview(QString path)
{
    try {
        Logger::info(QStringLiteral("Starting multi-import preview generation"));
        const QList<ExcelRow> rows = parseWorkbook(path);
        if (rows.isEmpty())
            throw AppException(QStringLiteral("Excel dosyası boş"));
        QStringList phones;
        // Same rule as in generatePreview: each phone key once, in the order of the sheet.
        for (const ExcelRow& r : rows) {
            const QString key = phoneKey(r.phone);
            if (!phones.contains(key))
                phones.append(key);
        }
        const QList<City> cities = co_await importCities();
        const QMap<QString, CustomerInfo> customers = co_await fetchCustomerInfoByPhones(phones);
        MultiImportPreview preview = buildMultiPreview(rows, customers, cities);
        Logger::info(QStringLiteral("Multi-import preview generated: %1 buildings, %2 elevators")
                         .arg(preview.buildings.size())
                         .arg(preview.totalElevators));
        co_return preview;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error generating multi-import preview"), e);
        throw;
    }
}

// Joins two sources: the preview supplies the name, contact, district and the expanded elevators,
// and the row supplies contract, price, technician and province. Both must describe the same row
// of the sheet.
QJsonObject BulkImportService::multiBuildingEntry(const BuildingPreview& building, const ExcelRow& row)
{
    const bool warranty = bulkHasWarranty(row.warranty);
    QSet<QString> blocks;
    QJsonArray elevators;
    for (const ElevatorPreview& e : building.elevators) {
        blocks.insert(e.blockName);
        // Passes on a known yes or no and writes null for an unknown one, so the backend does not
        // take unknown for no.
        auto flag = [](const std::optional<bool>& f) { return f ? QJsonValue(*f) : QJsonValue(QJsonValue::Null); };
        QJsonObject entry;
        entry.insert("blockName", e.blockName);
        entry.insert("serialNumber", e.serialNumber);
        entry.insert("type", e.type);
        entry.insert("brand", e.brand);
        entry.insert("model", e.model);
        entry.insert("capacity", e.capacity);
        entry.insert("speed", e.speed);
        entry.insert("ropeSize", e.ropeSize);
        entry.insert("hasGear", flag(e.hasGear));
        entry.insert("hasMotor", flag(e.hasMotor));
        entry.insert("floorsServed", double(e.floorsServed));
        entry.insert("monthlyFee", e.monthlyFee);
        elevators.append(entry);
    }
    QJsonObject m;
    m.insert("buildingName", building.buildingName);
    m.insert("maintenanceNumber", QString::number(row.maintenanceNumber));
    m.insert("technicianName", row.technicianName);
    m.insert("email", bulkOptional(row.email));
    m.insert("emailNotification", row.emailNotification);
    m.insert("smsNotification", row.smsNotification);
    m.insert("hasWarranty", warranty);
    m.insert("warrantyEndDate", warranty ? QJsonValue(row.warranty) : QJsonValue(QJsonValue::Null));
    m.insert("companyName", bulkOptional(row.companyName));
    m.insert("numberOfStops", double(row.numberOfStops));
    m.insert("elevatorCount", double(building.elevatorCount));
    // Counts distinct block names, so three elevators in "A BLOK", "A BLOK" and "B BLOK" give 2.
    m.insert("blockCount", int(blocks.size()));
    m.insert("unitPrice", importRealText(row.unitPrice));
    m.insert("totalPrice", importRealText(row.totalPrice));
    m.insert("address", building.address);
    m.insert("province", row.province);
    // The district was already put into the list's spelling by buildMultiPreview, while the
    // province comes from the row that placed has filled.
    m.insert("district", building.district);
    m.insert("managerName", building.managerName);
    m.insert("phone", building.phone);
    m.insert("customerTc", row.customerTc);
    m.insert("taxNumber", bulkOptional(row.taxNumber));
    m.insert("buildingType", bulkOptional(row.buildingType));
    m.insert("contractStartDate", row.contractStartDate);
    m.insert("contractEndDate", row.contractEndDate);
    m.insert("elevators", elevators);
    return m;
}

QCoro::Task<ImportResult> BulkImportService::executeMultiImport(QString path, ProgressCallback progress)
{
    QElapsedTimer clock;
    clock.start();
    try {
        Logger::info(QStringLiteral("Starting multi-elevator bulk import execution"));
        bulkReport(progress, ImportProgress(QStringLiteral("Excel dosyası okunuyor..."), 1, 6, 0.0, 0, 0));
        const QList<ExcelRow> rows = parseWorkbook(path);
        if (rows.isEmpty())
            throw AppException(QStringLiteral("İmport edilecek veri bulunamadı"));
        const int n = int(rows.size());
        bulkReport(progress, ImportProgress(QStringLiteral("Veriler doğrulanıyor..."), 2, 6, 0.0, 0, n));
        // Reads the file a second time and builds the elevators that are sent below. The preview's
        // row positions are later used on the rows parsed here, so both readings have to agree.
        const MultiImportPreview preview = co_await generateMultiPreview(path);
        // As in the single flow, one error refuses the whole sheet before any request, while
        // warnings let it pass.
        if (preview.hasErrors())
            throw AppException(QStringLiteral("Doğrulama hataları: ") + preview.errors.join(QStringLiteral(", ")));
        bulkReport(progress, ImportProgress(QStringLiteral("Import verisi hazırlanıyor..."), 3, 6, 0.0, 0, n));
        // placed keeps the order and number of the rows, which is why rowIndex can be used on this
        // list.
        const QList<ExcelRow> sent = placed(rows, co_await importCities());
        QJsonArray entries;
        for (const BuildingPreview& building : preview.buildings) {
            // each building takes its own row's customer, contract and price,
            // also when two rows carry the same building name
            const ExcelRow& row = building.rowIndex < n ? sent[building.rowIndex] : sent.first();
            entries.append(multiBuildingEntry(building, row));
        }
        bulkReport(progress,
                   ImportProgress(QStringLiteral("Veritabanına aktarılıyor (0/%1)...").arg(n), 4, 6, 0.0, 0, n));
        Logger::info(QStringLiteral("Calling multi-import Edge Function"));
        // All buildings go in one request without batches, so there is one answer for the whole
        // sheet and no progress between steps 4 and 5.
        QJsonObject request;
        request.insert(QStringLiteral("action"), QStringLiteral("importMultiExcelData"));
        request.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("excelData"), entries}});
        const FunctionResponse reply = co_await m_client.invokeFunction(kBulkImportFunction, request);
        if (reply.status != 200)
            throw AppException(QStringLiteral("Sunucu hatası: ") + reply.data.textForm());
        if (!reply.data.isJsonObject())
            throw AppException(QStringLiteral("Sunucu yanıtı bir JSON nesnesi değil"));
        QJsonObject body = reply.data.json.toObject();
        // Here a missing or null error field means that the call went through, unlike the single
        // flow, which asks for success to be true.
        const QJsonValue error = body.value(QLatin1String("error"));
        if (!error.isUndefined() && !error.isNull())
            throw AppException(QStringLiteral("Import başarısız: ") +
                               (error.isString() ? error.toString()
                                                 : QString::fromUtf8(QJsonDocument(QJsonArray{error})
                                                                         .toJson(QJsonDocument::Compact))
                                                       .mid(1)
                                                       .chopped(1)));
        bulkReport(progress, ImportProgress(QStringLiteral("Sonuçlar işleniyor..."), 5, 6, 1.0, n, n));
        // Written into the answer before the conversion, so it replaces any duration sent by the
        // backend with the time measured here, parsing and checks included.
        body.insert(QStringLiteral("duration"), double(clock.elapsed()));
        const ImportResult result = ImportResult::fromJson(body);
        // Skips the clearing when the answer reports nothing created, so a fruitless import does
        // not cost the program its cached data.
        forgetCachedRows(result);
        Logger::info(QStringLiteral("Multi-import completed successfully: %1 records").arg(result.processedRecords));
        co_return result;
    } catch (...) {
        // Ends like executeImport: the exception is logged and becomes a failed result with the
        // elapsed time, so nothing is thrown to the caller.
        const std::exception_ptr failure = std::current_exception();
        Logger::error(QStringLiteral("Multi-import failed"), failure);
        co_return ImportResult::failure(bulkFailureText(failure), clock.elapsed());
    }
}
