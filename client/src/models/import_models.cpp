/*
 * Turns the cells of one Excel row into an ExcelRow and converts rows, previews, progress and
 * results of an import to JSON. ExcelRow::fromJson reads in passes: tolerant readers give each
 * cell a value or a default, then number cells typed with a decimal comma are read again and
 * either corrected or noted in cellProblems, and last a lacking total is worked out.
 * ExcelRow::toJson pairs its values with excelImportHeaders() by position. ImportResult::fromJson
 * is stricter: a missing or null entry gets a default, but one of the wrong type throws an
 * AppException.
 */
#include "models/import_models.h"

#include "utils/app_exception.h"
#include "utils/date_time_utils.h"
#include "utils/firm_time.h"
#include "utils/turkish_number.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QLocale>

#include <cmath>

// The order is a contract with ExcelRow::toJson, which writes its value number i under header
// number i. The list is built on the first call and shared afterwards.
const QStringList& excelImportHeaders()
{
    static const QStringList headers{
        QStringLiteral("APARTMAN ADI"), QStringLiteral("BAKIM NO"), QStringLiteral("PERSONEL"),
        QStringLiteral("MAİL"), QStringLiteral("MAİL BİLDİRİMİ"), QStringLiteral("GARANTİ"),
        QStringLiteral("İNŞAAT"), QStringLiteral("DURAK SAYISI"), QStringLiteral("ADET"),
        QStringLiteral("BİRİM FİYATI"), QStringLiteral("TOPLAM"), QStringLiteral("ADRES"),
        QStringLiteral("İLÇE"), QStringLiteral("YÖNETİCİ"), QStringLiteral("TELEFON"),
        QStringLiteral("SMS GÖNDERİMİ"), QStringLiteral("MÜŞTERİ TC"), QStringLiteral("VERGİ NO"),
        QStringLiteral("YAPI TÜR"), QStringLiteral("BLOK"), QStringLiteral("ASANSÖR KİMLİK"),
        QStringLiteral("TİP"), QStringLiteral("MARKA"), QStringLiteral("MODEL"),
        QStringLiteral("KAPASİTE"), QStringLiteral("HIZ"), QStringLiteral("HALAT ÖLCÜSÜ"),
        QStringLiteral("DİŞLİ"), QStringLiteral("MOT"), QStringLiteral("SÖZLEŞME BAŞLANGIÇ"),
        QStringLiteral("SÖZLEŞME BİTİŞ")};
    return headers;
}

// Writes a real number with the fewest digits that read back as the same double, and always shows
// that it is real: 5 becomes "5.0" and 1.5 stays "1.5". importTexts relies on the ".0" ending and
// strips it again.
QString importRealText(double value)
{
    // Handled first because Qt would write "nan"; this spelling is also the one that
    // importWholeRule and parseDoubleSafely look for in text cells.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The shortest form may come with an exponent. 1e20 is then written as
    // "100000000000000000000.0", while 1e21 and small fractions such as 1e-7 keep the exponent and
    // return without a ".0".
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (text.contains(QLatin1Char('e'))) {
        // whole numbers below 1e21 are written out in full, as the reader's users expect
        if (std::fabs(value) < 1e21 && value == std::trunc(value))
            return QString::number(value, 'f', 0) + QStringLiteral(".0");
        return text;
    }
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// The common text form of a cell, on which most readers below build. A missing or null cell gives
// an empty text, a whole number plain digits and a real number the form of importRealText; other
// types use Qt's own conversion, so a bool becomes "true" or "false".
QString importCellText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return importRealText(value.toDouble());
    default:
        return value.toString();
    }
}

namespace {

bool importIsEmpty(const QVariant& v) { return !v.isValid() || v.isNull(); }
bool importIsWhole(const QVariant& v) { return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int; }
bool importIsReal(const QVariant& v) { return v.typeId() == QMetaType::Double; }

// Keeps a missing cell apart from a cell with an empty text: the first becomes no value and later
// null in JSON, the second stays a text.
std::optional<QString> importOptionalText(const QVariant& v)
{
    if (importIsEmpty(v))
        return std::nullopt;
    return importCellText(v);
}

// Cuts toward zero, so 3.9 gives 3 and -3.9 gives -3.
qint64 importTruncated(double d, qint64 fallback)
{
    // Converting a NaN, an infinity or a number beyond the qint64 range is undefined in C++, so
    // these take the fallback before the cast; the bound lies just under the largest qint64.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
        return fallback;
    return qint64(std::trunc(d));
}

// The shared rule for whole-number columns. A real cell is cut to its whole part, but a text must
// be a whole number from end to end: the number 12.5 gives 12, the text "12.5" gives the fallback.
qint64 importWholeRule(const QVariant& value, qint64 fallback, bool blankIsFallback)
{
    if (importIsEmpty(value))
        return fallback;
    if (importIsWhole(value))
        return value.toLongLong();
    if (importIsReal(value))
        return importTruncated(value.toDouble(), fallback);
    const QString text = importCellText(value);
    if (text == u"NaN" || (blankIsFallback && text.trimmed().isEmpty()))
        return fallback;
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? n : fallback;
}

// Rounds to two decimals, halves away from zero: 12.346 becomes 12.35.
double importRound2(double d) { return std::round(d * 100.0) / 100.0; }

// Pads "3" to "03"; a part that already has two or more characters is unchanged.
QString importPad2(const QString& part) { return part.rightJustified(2, QLatin1Char('0')); }

// Month first: 5 March 2024 becomes "03/05/2024".
QString importUsDate(const QDate& d)
{
    return QStringLiteral("%1/%2/%3")
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.year());
}

} // namespace

// A cell that holds only spaces counts as missing, and the text that is returned has no spaces
// around it.
QString ExcelRow::parseStringWithDefault(const QVariant& value, const QString& fallback)
{
    if (importIsEmpty(value))
        return fallback;
    const QString text = importCellText(value).trimmed();
    return text.isEmpty() ? fallback : text;
}

// Falls back to kImportUnknown, so a stop count that could not be read does not look like a typed
// 0.
qint64 ExcelRow::parseIntWithDefault(const QVariant& value) { return importWholeRule(value, kImportUnknown, true); }

qint64 ExcelRow::parseIntSafely(const QVariant& value) { return importWholeRule(value, 0, false); }

// Anything that cannot be read as a finite number gives 0. Real numbers and texts are rounded to
// two decimals; a whole number needs no rounding. Texts with a decimal comma get a second reading
// in fromJson.
double ExcelRow::parseDoubleSafely(const QVariant& value)
{
    if (importIsEmpty(value))
        return 0;
    if (importIsReal(value)) {
        const double d = value.toDouble();
        return std::isfinite(d) ? importRound2(d) : 0;
    }
    if (importIsWhole(value))
        return double(value.toLongLong());
    const QString text = importCellText(value).trimmed();
    if (text == u"NaN")
        return 0;
    bool ok = false;
    // The C locale takes the point as decimal mark whatever the user's settings are.
    const double d = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(d) ? importRound2(d) : 0;
}

bool ExcelRow::parseBoolValue(const QVariant& value)
{
    if (importIsEmpty(value))
        return false;
    // Upper case lets "evet" and a bool cell, whose text is "true", match as well. Other texts,
    // "HAYIR" among them, count as false.
    const QString text = importCellText(value).toUpper().trimmed();
    return text == u"EVET" || text == u"TRUE" || text == u"1";
}

// Brings a date cell to the form MM/DD/YYYY. It tries an ISO time, then a date with dashes, then
// an Excel day number; a text that fits none of them is returned as it came, so a caller may get
// something other than a date. A missing or blank cell gives an empty text.
QString ExcelRow::parseExcelDate(const QVariant& value)
{
    if (importIsEmpty(value))
        return {};
    const QString text = importCellText(value);
    if (text.trimmed().isEmpty())
        return {};
    if (text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('-'))) {
        // Tested before the dashes because an ISO time such as "2024-03-05T10:00:00" contains them
        // too; splitting it would leave the time inside the day part.
        if (text.contains(QLatin1Char('T'))) {
            QDateTime at = DateTimeUtils::parseIsoOrInvalid(text);
            return at.isValid() ? importUsDate(at.date()) : text;
        }
        if (text.contains(QLatin1Char('-'))) {
            // Taken as year, month, day: "2024-3-5" becomes "03/05/2024". With fewer than three
            // parts the text goes on to the number test below, where "-5" is not above 0 and is
            // returned unchanged.
            const QStringList parts = text.split(QLatin1Char('-'));
            if (parts.size() >= 3)
                return importPad2(parts[1]) + QLatin1Char('/') + importPad2(parts[2]) + QLatin1Char('/') + parts[0];
        } else {
            return text;
        }
    }
    bool ok = false;
    const double serial = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok && serial > 0) {
        // Checked before the rounding, so that a huge number never reaches the conversion to a
        // whole number of days.
        if (serial > 3000000.0)
            return text;
        // Excel counts a 29 February 1900 that never existed; starting at 30 December 1899 makes
        // up for it from 1 March 1900 on. Example: 45356 becomes "03/05/2024".
        const QDate day = QDate(1899, 12, 30).addDays(std::llround(serial));
        return day.isValid() ? importUsDate(day) : text;
    }
    return text;
}

// An empty result has two meanings, no comma in the text or a text that cannot be read, so a
// caller that must report the second has to test for the comma itself, as importCommaWhole does.
std::optional<double> ExcelRow::parseDecimalComma(const QString& text)
{
    if (!text.contains(QLatin1Char(',')))
        return std::nullopt;
    return TurkishNumber::parse(text.trimmed(), TurkishNumber::Rule{.maxDecimals = 15, .grouping = true, .negative = true});
}

namespace {

// A text cell of a number column typed with a decimal comma.
bool importHasComma(const QVariant& value)
{
    // Only texts are considered; a cell that already holds a number has no comma to interpret.
    return value.typeId() == QMetaType::QString && value.toString().contains(QLatin1Char(','));
}

// A whole-number column's comma text: its whole value, or the problem under `key`.
std::optional<qint64> importCommaWhole(const QVariant& value, ExcelRow& row, const char* key, const QString& what)
{
    // Empty without a recorded problem: the value from the first reading then stands.
    if (!importHasComma(value))
        return std::nullopt;
    const QString text = value.toString().trimmed();
    const std::optional<double> d = ExcelRow::parseDecimalComma(text);
    // "12,0" passes as 12, while "12,5" is reported as not whole. The size test must stay before
    // the cast, which is undefined for a number that does not fit.
    if (d && *d == std::trunc(*d) && std::fabs(*d) < 9.2e18)
        return qint64(*d);
    // The two messages tell a readable number with a fraction from a text that is no number at
    // all. Both quote the cell as typed, without the spaces around it.
    row.cellProblems.insert(QString::fromLatin1(key),
                            d ? QStringLiteral("%1 tam sayı olmalı (%2)").arg(what, text)
                              : QStringLiteral("%1 okunamadı (%2)").arg(what, text));
    return std::nullopt;
}

// The counterpart for price columns: fractions are welcome and are rounded to two decimals as in
// parseDoubleSafely, so only an unreadable text leaves a problem in the row.
std::optional<double> importCommaReal(const QVariant& value, ExcelRow& row, const char* key, const QString& what)
{
    if (!importHasComma(value))
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (const std::optional<double> d = ExcelRow::parseDecimalComma(text))
        return importRound2(*d);
    row.cellProblems.insert(QString::fromLatin1(key), QStringLiteral("%1 okunamadı (%2)").arg(what, text));
    return std::nullopt;
}

// A measure kept as text ("1,6" m/s) in the form every reader takes ("1.6").
QString importPointDecimal(const QString& text)
{
    // A text without a comma, or one that cannot be read, is handed back unchanged, so defaults
    // and free texts pass through.
    const std::optional<double> d = ExcelRow::parseDecimalComma(text);
    return d ? QString::number(*d, 'g', QLocale::FloatingPointShortest) : text;
}

} // namespace

ExcelRow ExcelRow::fromJson(const QVariantMap& cells)
{
    // The headers hold Turkish letters, hence fromUtf8. A column that is not in the map gives an
    // invalid QVariant, which the readers treat as an empty cell.
    auto cell = [&cells](const char* header) { return cells.value(QString::fromUtf8(header)); };
    ExcelRow r;
    r.buildingName = importCellText(cell("APARTMAN ADI"));
    r.maintenanceNumber = parseIntSafely(cell("BAKIM NO"));
    r.technicianName = importCellText(cell("PERSONEL"));
    r.email = importOptionalText(cell("MAİL"));
    r.emailNotification = parseBoolValue(cell("MAİL BİLDİRİMİ"));
    r.warranty = parseExcelDate(cell("GARANTİ"));
    r.companyName = importOptionalText(cell("İNŞAAT"));
    r.numberOfStops = parseIntWithDefault(cell("DURAK SAYISI"));
    r.elevatorCount = parseIntSafely(cell("ADET"));
    r.unitPrice = parseDoubleSafely(cell("BİRİM FİYATI"));
    r.totalPrice = parseDoubleSafely(cell("TOPLAM"));
    r.address = importCellText(cell("ADRES"));
    r.district = importCellText(cell("İLÇE"));
    r.managerName = importCellText(cell("YÖNETİCİ"));
    r.phone = importCellText(cell("TELEFON"));
    r.smsNotification = parseBoolValue(cell("SMS GÖNDERİMİ"));
    r.customerTc = parseStringWithDefault(cell("MÜŞTERİ TC"), QStringLiteral("9123"));
    r.taxNumber = importOptionalText(cell("VERGİ NO"));
    r.buildingType = importOptionalText(cell("YAPI TÜR"));
    r.blockName = parseStringWithDefault(cell("BLOK"), QStringLiteral("BLOK 1"));
    r.elevatorSerial = parseStringWithDefault(cell("ASANSÖR KİMLİK"), QStringLiteral("9123"));
    r.elevatorType = parseStringWithDefault(cell("TİP"), QStringLiteral("İNSAN"));
    r.elevatorBrand = parseStringWithDefault(cell("MARKA"), QStringLiteral("9123"));
    r.elevatorModel = parseStringWithDefault(cell("MODEL"), QStringLiteral("QORIN"));
    r.elevatorCapacity = parseStringWithDefault(cell("KAPASİTE"), QStringLiteral("9123"));
    r.elevatorSpeed = parseStringWithDefault(cell("HIZ"), QStringLiteral("9123"));
    r.ropeSize = parseStringWithDefault(cell("HALAT ÖLCÜSÜ"), QStringLiteral("9123"));
    r.hasGear = parseBoolValue(cell("DİŞLİ"));
    r.hasMotor = parseBoolValue(cell("MOT"));
    r.contractStartDate = parseExcelDate(cell("SÖZLEŞME BAŞLANGIÇ"));
    r.contractEndDate = parseExcelDate(cell("SÖZLEŞME BİTİŞ"));
    r.province = importCellText(cell("İL")).trimmed();
    // numbers typed with a decimal comma are read as such, or the row is refused
    if (const auto n = importCommaWhole(cell("BAKIM NO"), r, "bakimNo", QStringLiteral("Bakım numarası")))
        r.maintenanceNumber = *n;
    // Has to come after the first reading, which it overwrites. Example: the text "4,0" first gave
    // kImportUnknown and becomes 4 here; "4,5" keeps kImportUnknown and leaves a problem under the
    // key durakSayisi.
    if (const auto n = importCommaWhole(cell("DURAK SAYISI"), r, "durakSayisi", QStringLiteral("Durak sayısı")))
        r.numberOfStops = *n;
    if (const auto n = importCommaWhole(cell("ADET"), r, "adet", QStringLiteral("Asansör adedi")))
        r.elevatorCount = *n;
    if (const auto d = importCommaReal(cell("BİRİM FİYATI"), r, "birimFiyati", QStringLiteral("Birim fiyatı")))
        r.unitPrice = *d;
    if (const auto d = importCommaReal(cell("TOPLAM"), r, "toplam", QStringLiteral("Toplam fiyat")))
        r.totalPrice = *d;
    // Capacity and speed stay texts, so they are only brought to the form with a point, and no
    // problem is recorded for them.
    r.elevatorCapacity = importPointDecimal(r.elevatorCapacity);
    r.elevatorSpeed = importPointDecimal(r.elevatorSpeed);
    // Placed after the comma pass so that it uses the corrected price and count. A total that is
    // missing, unreadable or not above 0 is replaced: 2 elevators at 150.5 give 301. A positive
    // total from the sheet stays, even if it differs from the product.
    if (!(r.totalPrice > 0) && r.unitPrice > 0 && r.elevatorCount > 0)
        r.totalPrice = double(r.elevatorCount) * r.unitPrice;
    // The untouched cells stay with the row, since defaults and conversions above hide what was
    // typed.
    r.rawData = cells;
    return r;
}

QJsonObject ExcelRow::toJson() const
{
    auto opt = [](const std::optional<QString>& t) { return t ? QJsonValue(*t) : QJsonValue(QJsonValue::Null); };
    // Must keep the order and the number of excelImportHeaders(): a swapped pair would be written
    // under each other's headers, and an extra value would read past the end of that list.
    const QList<QJsonValue> values{buildingName, double(maintenanceNumber), technicianName, opt(email),
                                   emailNotification, warranty, opt(companyName), double(numberOfStops),
                                   double(elevatorCount), unitPrice, totalPrice, address, district, managerName,
                                   phone, smsNotification, customerTc, opt(taxNumber), opt(buildingType), blockName,
                                   elevatorSerial, elevatorType, elevatorBrand, elevatorModel, elevatorCapacity,
                                   elevatorSpeed, ropeSize, hasGear, hasMotor, contractStartDate, contractEndDate};
    QJsonObject out;
    for (int i = 0; i < values.size(); ++i)
        out.insert(excelImportHeaders()[i], values[i]);
    return out;
}

QString ExcelRow::combinedTechnicalSpecs() const
{
    // An empty text and the default "9123" that fromJson fills in both count as not known and are
    // left out of the summary.
    const auto known = [](const QString& v) { return !v.isEmpty() && v != u"9123"; };
    QStringList parts;
    if (known(elevatorBrand))
        parts.append(QStringLiteral("Marka: ") + elevatorBrand);
    // Tested only for being empty, so the default model that fromJson sets is shown just like a
    // typed one.
    if (!elevatorModel.isEmpty())
        parts.append(QStringLiteral("Model: ") + elevatorModel);
    if (known(elevatorCapacity))
        parts.append(QStringLiteral("Kapasite: ") + elevatorCapacity + QStringLiteral("kg"));
    if (known(elevatorSpeed))
        parts.append(QStringLiteral("Hız: ") + elevatorSpeed + QStringLiteral("m/s"));
    if (known(ropeSize))
        parts.append(QStringLiteral("Halat: ") + ropeSize + QStringLiteral("mm"));
    if (hasGear)
        parts.append(QStringLiteral("Dişli: EVET"));
    if (hasMotor)
        parts.append(QStringLiteral("Mot: EVET"));
    return parts.isEmpty() ? QStringLiteral("Bilinmiyor") : parts.join(QStringLiteral(", "));
}

QString ExcelRow::combinedContractDates() const
{
    // A row with only a start date reads "03/05/2024 - N/A".
    const auto or_ = [](const QString& t) { return t.isEmpty() ? QStringLiteral("N/A") : t; };
    return or_(contractStartDate) + QStringLiteral(" - ") + or_(contractEndDate);
}

// ---------------------------------------------------------------- preview

QString fieldValidationStatusName(FieldValidationStatus status)
{
    // Without a default branch, compilers can warn here when a new status is added; these names go
    // into the JSON of FieldValidation.
    switch (status) {
    case FieldValidationStatus::valid: return QStringLiteral("valid");
    case FieldValidationStatus::info: return QStringLiteral("info");
    case FieldValidationStatus::warning: return QStringLiteral("warning");
    case FieldValidationStatus::error: return QStringLiteral("error");
    }
    // Reached only for a value outside the cases above.
    return {};
}

QJsonObject FieldValidation::toJson() const
{
    return {{"fieldName", fieldName},
            {"value", value},
            {"status", fieldValidationStatusName(status)},
            {"message", message ? QJsonValue(*message) : QJsonValue(QJsonValue::Null)}};
}

// Gives the first entry for the field, or nullptr if there is none, so callers must test it. The
// pointer leads into fieldValidations and is no longer valid once that list changes or the row is
// gone.
const FieldValidation* PreviewRowData::validation(const QString& key) const
{
    for (const FieldValidation& v : fieldValidations)
        if (v.fieldName == key)
            return &v;
    return nullptr;
}

QJsonObject PreviewRowData::toJson() const
{
    QJsonObject validations;
    // The list becomes an object keyed by field name. If a name occurs twice, the later entry
    // replaces the earlier one here, whereas validation() finds the earlier one.
    for (const FieldValidation& v : fieldValidations)
        validations.insert(v.fieldName, v.toJson());
    return {{"rowIndex", rowIndex},
            {"excelRow", excelRow.toJson()},
            {"fieldValidations", validations},
            {"hasErrors", hasErrors},
            {"hasWarnings", hasWarnings},
            {"rowErrors", QJsonArray::fromStringList(rowErrors)},
            {"rowWarnings", QJsonArray::fromStringList(rowWarnings)}};
}

QJsonObject CustomerSummary::toJson() const
{
    return {{"customerName", customerName},
            {"phone", phone},
            {"buildingCount", buildingCount},
            {"buildingNames", QJsonArray::fromStringList(buildingNames)},
            {"hasDuplicateBuildings", hasDuplicateBuildings},
            {"hasIncompleteData", hasIncompleteData},
            {"issues", QJsonArray::fromStringList(issues)}};
}

QJsonObject CustomerInfo::toJson() const
{
    return {{"profileId", profileId ? QJsonValue(*profileId) : QJsonValue(QJsonValue::Null)},
            {"phoneNumber", phoneNumber},
            {"name", name},
            {"isExisting", isExisting},
            {"buildingCount", buildingCount},
            {"existingBuildings", QJsonArray::fromStringList(existingBuildings)}};
}

QJsonObject EnhancedImportPreview::toJson() const
{
    // Looks each count up by its key. The order of the keys is not carried over, because
    // QJsonObject sorts its own keys.
    auto counts = [](const OrderedCounts<int>& c) {
        QJsonObject o;
        for (const QString& k : c.keys)
            o.insert(k, c.values.value(k));
        return o;
    };
    QJsonObject groups;
    // Pairs with the same phone would end up as one entry, the last one.
    for (const auto& [phone, names] : managerGroups)
        groups.insert(phone, QJsonArray::fromStringList(names));
    QJsonObject infos;
    for (auto it = customerInfoMap.begin(); it != customerInfoMap.end(); ++it)
        infos.insert(it.key(), it.value().toJson());
    QJsonArray rows;
    for (const PreviewRowData& r : previewData)
        rows.append(r.toJson());
    QJsonArray summaries;
    for (const CustomerSummary& s : customerSummaries)
        summaries.append(s.toJson());
    // "warnings" appears at two levels with different content: the outer one holds the list
    // warnings, the one under validationSummary holds summaryWarnings. The "info" list there is
    // always written empty.
    return {{"totalRecords", totalRecords},
            {"uniqueManagers", uniqueManagers},
            {"duplicateManagers", duplicateManagers},
            {"totalBuildings", totalBuildings},
            {"totalElevators", totalElevators},
            {"totalContracts", totalContracts},
            {"totalBlocks", totalBlocks},
            {"warnings", QJsonArray::fromStringList(warnings)},
            {"errors", QJsonArray::fromStringList(errors)},
            {"managerGroups", groups},
            {"technicianCounts", counts(technicianCounts)},
            {"buildingTypeCounts", counts(buildingTypeCounts)},
            {"blockCounts", counts(blockCounts)},
            {"customerInfoMap", infos},
            {"previewData", rows},
            {"customerSummaries", summaries},
            {"validationSummary",
             QJsonObject{{"critical", QJsonArray::fromStringList(critical)},
                         {"warnings", QJsonArray::fromStringList(summaryWarnings)},
                         {"skipped", QJsonArray::fromStringList(skipped)},
                         {"info", QJsonArray()}}},
            {"skippedRows", skippedRows},
            {"dataQualityScore", dataQualityScore}};
}

// ---------------------------------------------------------------- results

namespace {

QString importLocalIso(const QDateTime& at)
{
    return DateTimeUtils::toIso(at);
}

// A missing or null count is 0, but a text such as "3" or a fraction such as 3.5 throws with the
// key in the message. JSON has a single number type, so 3.0 is accepted as 3.
int importCount(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return 0;
    if (!v.isDouble() || v.toDouble() != std::trunc(v.toDouble()))
        throw AppException(QStringLiteral("%1 bir tam sayı olmalı").arg(QLatin1String(key)));
    return v.toInt();
}

// The list itself must be an array, yet its elements may be of any JSON type and each becomes one
// text: 5 gives "5" once the ".0" of importRealText is cut off, 1.5 stays "1.5", and an object or
// inner list becomes compact JSON. A missing or null list is empty.
QStringList importTexts(const QJsonValue& v, const char* key)
{
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        throw AppException(QStringLiteral("%1 bir liste olmalı").arg(QLatin1String(key)));
    QStringList out;
    for (const QJsonValue& e : v.toArray()) {
        if (e.isString())
            out.append(e.toString());
        else if (e.isDouble())
            out.append(importRealText(e.toDouble()).remove(QRegularExpression(QStringLiteral("\\.0$"))));
        else if (e.isBool())
            out.append(e.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else if (e.isNull())
            out.append(QStringLiteral("null"));
        else
            out.append(QString::fromUtf8(QJsonDocument::fromVariant(e.toVariant()).toJson(QJsonDocument::Compact)));
    }
    return out;
}

} // namespace

ImportResult ImportResult::fromJson(const QJsonObject& json)
{
    ImportResult r;
    // Three outcomes: a bool is taken as it is, a missing or null entry counts as not successful,
    // and anything else throws.
    const QJsonValue success = json.value(QLatin1String("success"));
    if (!success.isUndefined() && !success.isNull() && !success.isBool())
        throw AppException(QStringLiteral("success bir doğru/yanlış değeri olmalı"));
    r.success = success.toBool(false);
    r.totalRecords = importCount(json, "totalRecords");
    r.processedRecords = importCount(json, "processedRecords");
    const QJsonValue summary = json.value(QLatin1String("summary"));
    // Tested before toObject(), which turns a wrong type into an empty object and would make the
    // counts below 0 without a message. A missing summary takes that way on purpose of the
    // default: its counts are 0.
    if (!summary.isUndefined() && !summary.isNull() && !summary.isObject())
        throw AppException(QStringLiteral("summary bir nesne olmalı"));
    const QJsonObject s = summary.toObject();
    // These counts come from inside summary and under other names than toJson writes, which puts
    // them at the top level as createdManagers and so on. The output of toJson is therefore not
    // input for this method; its counts would be read as 0.
    r.createdManagers = importCount(s, "profilesCreated");
    r.createdBuildings = importCount(s, "buildingsCreated");
    r.createdElevators = importCount(s, "elevatorsCreated");
    r.createdContracts = importCount(s, "contractsCreated");
    r.createdBlocks = importCount(s, "blocksCreated");
    r.createdMaintenanceConfigs = importCount(s, "maintenanceConfigsCreated");
    r.errors = importTexts(json.value(QLatin1String("errors")), "errors");
    r.warnings = importTexts(json.value(QLatin1String("warnings")), "warnings");
    r.duration = importCount(json, "duration");
    const QJsonValue completed = json.value(QLatin1String("completedAt"));
    if (!completed.isUndefined() && !completed.isNull()) {
        // A value that is not a text becomes an invalid date, so it ends in the same exception as
        // a text that cannot be parsed.
        QDateTime at = completed.isString() ? DateTimeUtils::parseIsoOrInvalid(completed.toString())
                                            : QDateTime();
        if (!at.isValid())
            throw AppException(QStringLiteral("completedAt bir tarih olmalı"));
        r.completedAt = at;
    }
    const QJsonValue transaction = json.value(QLatin1String("transactionId"));
    // Null or a missing key leaves transactionId without a value, and toJson writes that as null.
    if (transaction.isString())
        r.transactionId = transaction.toString();
    else if (!transaction.isUndefined() && !transaction.isNull())
        throw AppException(QStringLiteral("transactionId bir metin olmalı"));
    return r;
}

QJsonObject ImportResult::toJson() const
{
    return {{"success", success},
            {"totalRecords", totalRecords},
            {"processedRecords", processedRecords},
            {"createdManagers", createdManagers},
            {"createdBuildings", createdBuildings},
            {"createdElevators", createdElevators},
            {"createdContracts", createdContracts},
            {"createdBlocks", createdBlocks},
            {"createdMaintenanceConfigs", createdMaintenanceConfigs},
            {"errors", QJsonArray::fromStringList(errors)},
            {"warnings", QJsonArray::fromStringList(warnings)},
            {"duration", double(duration)},
            {"completedAt", importLocalIso(completedAt)},
            {"transactionId", transactionId ? QJsonValue(*transactionId) : QJsonValue(QJsonValue::Null)}};
}

// Changes the duration alone; success, counts, messages, completion time and transaction id are
// carried over.
ImportResult ImportResult::copyWith(qint64 newDuration) const
{
    ImportResult copy = *this;
    copy.duration = newDuration;
    return copy;
}

// Builds a result for an import that ended with one error. The counts are not set here and keep
// the defaults of the type.
ImportResult ImportResult::failure(const QString& error, qint64 duration)
{
    ImportResult r;
    r.success = false;
    r.errors = {error};
    r.duration = duration;
    return r;
}

QJsonObject ImportProgress::toJson() const
{
    // The current operation is optional and is written as null when unset, so the key is present
    // in every report.
    return {{"currentStep", currentStep},
            {"stepNumber", stepNumber},
            {"totalSteps", totalSteps},
            {"progress", progress},
            {"recordsProcessed", recordsProcessed},
            {"totalRecords", totalRecords},
            {"currentOperation", currentOperation ? QJsonValue(*currentOperation) : QJsonValue(QJsonValue::Null)},
            {"timestamp", importLocalIso(timestamp)}};
}
