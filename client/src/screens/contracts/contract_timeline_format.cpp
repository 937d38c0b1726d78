/*
 * Turns the raw keys, JSON values and type names of a change history entry into Turkish display
 * text. Lookups go to a constant table first and fall back to text made from the input itself, so
 * an unfamiliar name still shows as its words. formatValue joins the parts: null and bool are
 * settled at once, other values are flattened to plain text, looked up as a status word, and
 * printed as money only if isMoneyKey accepts the key. Nothing is remembered between calls.
 */
#include "screens/contracts/contract_timeline_format.h"

#include "utils/code_table.h"
#include "utils/logger.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

// Detail key (lower case) to its label.
const CodeTable<QString>& contractTimelineKeyLabels()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. Labels are not unique: floors and floor_count both show Kat Sayısı, so a label cannot
    // be turned back into its key. New keys belong in lower case, since the table is matched with
    // CodeCase::lowered.
    static const CodeTable<QString> labels{{
        {"old_value", "Eski Değer"},
        {"new_value", "Yeni Değer"},
        {"value", "Değer"},
        {"building_name", "Bina Adı"},
        {"building_id", "Bina ID"},
        {"building", "Bina"},
        {"building_info", "Bina Bilgileri"},
        {"building_address", "Bina Adresi"},
        {"building_code", "Bina Kodu"},
        {"elevator_id", "Asansör ID"},
        {"elevator_serial", "Asansör Seri No"},
        {"elevator_info", "Asansör Bilgileri"},
        {"elevator", "Asansör"},
        {"serial_number", "Seri No"},
        {"old_elevator_id", "Eski Asansör ID"},
        {"new_elevator_id", "Yeni Asansör ID"},
        {"old_elevator", "Eski Asansör"},
        {"new_elevator", "Yeni Asansör"},
        {"old_serial", "Eski Seri No"},
        {"new_serial", "Yeni Seri No"},
        {"old_elevator_serial", "Eski Asansör Seri"},
        {"new_elevator_serial", "Yeni Asansör Seri"},
        {"model", "Model"},
        {"manufacturer", "Üretici"},
        {"type", "Tip"},
        {"capacity", "Kapasite"},
        {"speed", "Hız"},
        {"year", "Üretim Yılı"},
        {"floors", "Kat Sayısı"},
        {"floor_count", "Kat Sayısı"},
        {"floor_number", "Kat Numarası"},
        {"price difference", "Fiyat Farkı"},
        {"maintenance_status", "Bakım Durumu"},
        {"status", "Durum"},
        {"old_status", "Eski Durum"},
        {"new_status", "Yeni Durum"},
        {"reason", "Sebep"},
        {"note", "Not"},
        {"notes", "Notlar"},
        {"description", "Açıklama"},
        {"comment", "Yorum"},
        {"comments", "Yorumlar"},
        {"fee", "Ücret"},
        {"price", "Fiyat"},
        {"old_fee", "Eski Ücret"},
        {"new_fee", "Yeni Ücret"},
        {"old_price", "Eski Fiyat"},
        {"new_price", "Yeni Fiyat"},
        {"monthly_fee", "Aylık Ücret"},
        {"old_monthly_fee", "Eski Aylık Ücret"},
        {"new_monthly_fee", "Yeni Aylık Ücret"},
        {"monthly_price", "Aylık Fiyat"},
        {"amount", "Tutar"},
        {"old_amount", "Eski Tutar"},
        {"new_amount", "Yeni Tutar"},
        {"total", "Toplam"},
        {"total_fee", "Toplam Ücret"},
        {"date", "Tarih"},
        {"start_date", "Başlangıç Tarihi"},
        {"end_date", "Bitiş Tarihi"},
        {"old_start_date", "Eski Başlangıç Tarihi"},
        {"new_start_date", "Yeni Başlangıç Tarihi"},
        {"old_end_date", "Eski Bitiş Tarihi"},
        {"new_end_date", "Yeni Bitiş Tarihi"},
        {"transferred_at", "Transfer Tarihi"},
        {"transferred_from", "Transfer Kaynağı"},
        {"transferred_to", "Transfer Hedefi"},
        {"transferred_by", "Transfer Eden"},
        {"transferred_by_name", "Transfer Eden Adı"},
        {"renewed_at", "Yenilenme Tarihi"},
        {"created_at", "Oluşturma Tarihi"},
        {"updated_at", "Güncelleme Tarihi"},
        {"changed_at", "Değişiklik Tarihi"},
        {"technician", "Teknisyen"},
        {"technician_name", "Teknisyen Adı"},
        {"technician_id", "Teknisyen ID"},
        {"from_technician", "Eski Teknisyen"},
        {"to_technician", "Yeni Teknisyen"},
        {"from_technician_id", "Eski Teknisyen ID"},
        {"to_technician_id", "Yeni Teknisyen ID"},
        {"from_technician_name", "Eski Teknisyen"},
        {"to_technician_name", "Yeni Teknisyen"},
        {"old_technician", "Eski Teknisyen"},
        {"new_technician", "Yeni Teknisyen"},
        {"old_technician_id", "Eski Teknisyen ID"},
        {"new_technician_id", "Yeni Teknisyen ID"},
        {"old_technician_name", "Eski Teknisyen Adı"},
        {"new_technician_name", "Yeni Teknisyen Adı"},
        {"customer", "Müşteri"},
        {"customer_name", "Müşteri Adı"},
        {"customer_id", "Müşteri ID"},
        {"customer_code", "Müşteri Kodu"},
        {"customer_info", "Müşteri Bilgileri"},
        {"old_customer", "Eski Müşteri"},
        {"new_customer", "Yeni Müşteri"},
        {"old_customer_id", "Eski Müşteri ID"},
        {"new_customer_id", "Yeni Müşteri ID"},
        {"old_customer_name", "Eski Müşteri Adı"},
        {"new_customer_name", "Yeni Müşteri Adı"},
        {"old_customer_code", "Eski Müşteri Kodu"},
        {"new_customer_code", "Yeni Müşteri Kodu"},
        {"from_customer", "Eski Müşteri"},
        {"to_customer", "Yeni Müşteri"},
        {"from_customer_name", "Eski Müşteri"},
        {"to_customer_name", "Yeni Müşteri"},
        {"contract_id", "Sözleşme ID"},
        {"contract_number", "Sözleşme No"},
        {"contract_info", "Sözleşme Bilgileri"},
        {"contract_type", "Sözleşme Tipi"},
        {"document_number", "Belge No"},
        {"old_contract_number", "Eski Sözleşme No"},
        {"new_contract_number", "Yeni Sözleşme No"},
        {"changed_by", "Değiştiren"},
        {"user", "Kullanıcı"},
        {"user_name", "Kullanıcı Adı"},
        {"user_id", "Kullanıcı ID"},
        {"created_by", "Oluşturan"},
        {"updated_by", "Güncelleyen"},
        {"details", "Detaylar"},
        {"change_type", "Değişiklik Türü"},
        {"action", "İşlem"},
        {"previous", "Önceki"},
        {"current", "Mevcut"},
        {"is_active", "Aktif mi"},
        {"active", "Aktif"},
        {"inactive", "Pasif"},
        {"enabled", "Etkin"},
        {"disabled", "Devre Dışı"},
        {"warranty", "Garanti"},
        {"warranty_end_date", "Garanti Bitiş Tarihi"},
        {"has_warranty", "Garanti Var mı"},
        {"address", "Adres"},
        {"phone", "Telefon"},
        {"email", "E-posta"},
        {"tax_number", "Vergi No"},
        {"identity_number", "TC Kimlik No"},
        {"province", "İl"},
        {"district", "İlçe"},
        {"city", "Şehir"},
        {"count", "Adet"},
        {"total_count", "Toplam Adet"},
        {"elevator_count", "Asansör Sayısı"},
        {"added", "Eklenen"},
        {"removed", "Çıkarılan"},
        {"replaced", "Değiştirilen"},
        {"transferred", "Transfer Edilen"},
        {"renewed", "Yenilenen"},
        {"activated", "Aktifleştirilen"},
        {"deactivated", "Deaktif Edilen"},
        {"old", "Eski"},
        {"new", "Yeni"},
        {"from", "Kaynak"},
        {"to", "Hedef"},
        {"change", "Değişiklik"},
        {"changes", "Değişiklikler"},
        {"difference", "Fark"},
        {"price_difference", "Fiyat Farkı"},
        {"fee_difference", "Ücret Farkı"},
        {"amount_difference", "Tutar Farkı"},
        {"increase", "Artış"},
        {"decrease", "Azalış"},
        {"percentage", "Yüzde"},
        {"rate", "Oran"},
        {"vat", "KDV"},
        {"vat_included", "KDV Dahil"},
        {"vat_excluded", "KDV Hariç"},
        {"include_vat", "KDV Dahil mi"},
        {"brand", "Marka"},
        {"stops", "Durak Sayısı"},
        {"installation_year", "Montaj Yılı"},
        {"manufacture_year", "Üretim Yılı"},
        {"warranty_period", "Garanti Süresi"},
        {"contract_period", "Sözleşme Süresi"},
        {"duration", "Süre"},
        {"months", "Ay"},
        {"years", "Yıl"},
        {"days", "Gün"},
    }, {.match = CodeCase::lowered}};
    return labels;
}

// Value text (lower case) to what is shown.
const CodeTable<QString>& contractTimelineValueLabels()
{
    // A value reads as a finished state while a key reads as a heading, so the same word can
    // differ: added is Eklendi here and Eklenen in the key table. That is why the two cannot be
    // merged. The words true, false and null are listed because a detail may carry them as
    // strings, which formatValue's checks for JSON null and bool do not catch.
    static const CodeTable<QString> labels{{
        {"active", "Aktif"},
        {"inactive", "Pasif"},
        {"pending", "Beklemede"},
        {"completed", "Tamamlandı"},
        {"cancelled", "İptal Edildi"},
        {"in_maintenance", "Bakımda"},
        {"out_of_maintenance", "Bakım Dışı"},
        {"true", "Evet"},
        {"false", "Hayır"},
        {"increase", "Artış"},
        {"decrease", "Azalış"},
        {"added", "Eklendi"},
        {"removed", "Çıkarıldı"},
        {"replaced", "Değiştirildi"},
        {"updated", "Güncellendi"},
        {"created", "Oluşturuldu"},
        {"deleted", "Silindi"},
        {"transferred", "Transfer Edildi"},
        {"renewed", "Yenilendi"},
        {"activated", "Aktifleştirildi"},
        {"deactivated", "Deaktif Edildi"},
        {"yes", "Evet"},
        {"no", "Hayır"},
        {"enabled", "Etkin"},
        {"disabled", "Devre Dışı"},
        {"null", "Belirtilmemiş"},
        {"none", "Yok"},
        {"unknown", "Bilinmiyor"},
        {"not_specified", "Belirtilmemiş"},
        {"not_available", "Mevcut Değil"},
        {"n/a", "Mevcut Değil"},
    }, {.match = CodeCase::lowered}};
    return labels;
}

// Whole change types to their names, the first place changeTypeDisplayName looks. An entry here
// wins over the word-by-word form: elevator_maintenance_activated reads Asansör Bakım Kapsamına
// Alındı instead of Asansör Bakım Aktifleştirildi. Single words such as created need their entry
// here, because the word table is used only for types with an underscore.
const CodeTable<QString>& contractTimelineTypeLabels()
{
    static const CodeTable<QString> labels{{
        {"building_added", "Yapı Kartı Eklendi"},
        {"building_removed", "Yapı Kartı Çıkarıldı"},
        {"building_updated", "Yapı Kartı Güncellendi"},
        {"building_deactivated", "Bina Deaktif Edildi"},
        {"building_reactivated", "Bina Yeniden Aktif Edildi"},
        {"building_removed_from_maintenance", "Bina Bakım Dışı Bırakıldı"},
        {"building_added_to_maintenance", "Bina Bakım Kapsamına Alındı"},
        {"contract_created", "Sözleşme Oluşturuldu"},
        {"contract_renewed", "Sözleşme Yenilendi"},
        {"contract_updated", "Sözleşme Güncellendi"},
        {"contract_cancelled", "Sözleşme İptal Edildi"},
        {"contract_dates_updated", "Sözleşme Tarihleri Güncellendi"},
        {"dates_updated", "Tarihler Güncellendi"},
        {"transferred", "Sözleşme Transfer Edildi"},
        {"contract_transferred", "Sözleşme Transfer Edildi"},
        {"fee_updated", "Ücret Güncellendi"},
        {"price_updated", "Fiyat Güncellendi"},
        {"monthly_fee_updated", "Aylık Ücret Güncellendi"},
        {"fee_increased", "Ücret Artırıldı"},
        {"fee_decreased", "Ücret Azaltıldı"},
        {"elevator_added", "Asansör Eklendi"},
        {"elevator_removed", "Asansör Çıkarıldı"},
        {"elevator_replaced", "Asansör Değiştirildi"},
        {"elevator_updated", "Asansör Güncellendi"},
        {"elevator_added_outside_contract", "Sözleşme Dışı Asansör Eklendi"},
        {"elevator_removed_from_maintenance", "Asansör Bakım Dışı Bırakıldı"},
        {"elevator_maintenance_activated", "Asansör Bakım Kapsamına Alındı"},
        {"elevator_maintenance_deactivated", "Asansör Bakım Kapsamından Çıkarıldı"},
        {"maintenance_status_changed", "Bakım Durumu Değiştirildi"},
        {"maintenance_activated", "Bakım Aktifleştirildi"},
        {"maintenance_deactivated", "Bakım Deaktif Edildi"},
        {"technician_changed", "Teknisyen Değiştirildi"},
        {"technician_assigned", "Teknisyen Atandı"},
        {"technician_removed", "Teknisyen Çıkarıldı"},
        {"customer_changed", "Müşteri Değiştirildi"},
        {"customer_updated", "Müşteri Bilgileri Güncellendi"},
        {"customer_info_updated", "Müşteri Bilgileri Güncellendi"},
        {"created", "Oluşturuldu"},
        {"updated", "Güncellendi"},
        {"deleted", "Silindi"},
        {"activated", "Aktifleştirildi"},
        {"deactivated", "Deaktif Edildi"},
        {"added", "Eklendi"},
        {"removed", "Çıkarıldı"},
        {"changed", "Değiştirildi"},
        {"modified", "Değiştirildi"},
    }, {.match = CodeCase::exactThenLowered}};
    return labels;
}

// Single words for naming a compound type that has no entry of its own. Each piece is translated
// alone and the order is kept. The word transferred is plain Transfer Edildi here, since the noun
// before it comes from its own piece, while the type table's entry for the bare word adds
// Sözleşme.
const CodeTable<QString>& contractTimelineTypeWords()
{
    static const CodeTable<QString> words{{
        {"building", "Bina"},          {"contract", "Sözleşme"},
        {"elevator", "Asansör"},       {"fee", "Ücret"},
        {"price", "Fiyat"},            {"customer", "Müşteri"},
        {"technician", "Teknisyen"},   {"maintenance", "Bakım"},
        {"added", "Eklendi"},          {"removed", "Çıkarıldı"},
        {"updated", "Güncellendi"},    {"changed", "Değiştirildi"},
        {"created", "Oluşturuldu"},    {"deleted", "Silindi"},
        {"transferred", "Transfer Edildi"}, {"renewed", "Yenilendi"},
        {"activated", "Aktifleştirildi"}, {"deactivated", "Deaktif Edildi"},
        {"status", "Durum"},           {"info", "Bilgileri"},
        {"dates", "Tarihler"},
    }, {.match = CodeCase::lowered}};
    return words;
}

// The first character in upper case by the plain rule; the rest unchanged.
QString contractTimelineCapitalised(const QString& word)
{
    // An empty word comes from two underscores in a row, or from one at either end of a name.
    if (word.isEmpty())
        return word;
    return word.left(1).toUpper() + word.mid(1);
}

// The text form of a number as written: 2500, 99.5.
QString contractTimelineNumberText(double n)
{
    if (n == static_cast<double>(static_cast<qint64>(n)) && qAbs(n) < 1e15)
        return QString::number(static_cast<qint64>(n));
    // Fifteen significant digits hide binary rounding noise, so the sum of 0.1 and 0.2 prints as
    // 0.3. Whole numbers from 1e15 on come here too and can take the exponent form: 1e15 prints as
    // 1e+15.
    return QString::number(n, 'g', 15);
}

// Flattens a JSON value to one line, calling itself for nested arrays and objects. An object with
// b = 1 and a = [2, true] gives {a: [2, true], b: 1}: strings carry no quotes, and keys come out
// sorted because QJsonObject iterates in key order. Words inside stay untranslated, since
// formatValue looks up only the complete result.
QString contractTimelinePlainText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    // formatValue answers null before it calls this function, so a null reaches this case only
    // from inside an array or object. The same holds for the bool case below.
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return contractTimelineNumberText(value.toDouble());
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QStringList items;
        for (const QJsonValue& item : value.toArray())
            items.append(contractTimelinePlainText(item));
        return QStringLiteral("[") + items.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    case QJsonValue::Object: {
        QStringList items;
        const QJsonObject map = value.toObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            items.append(it.key() + QStringLiteral(": ") + contractTimelinePlainText(it.value()));
        return QStringLiteral("{") + items.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    }
    return {};
}

} // namespace

namespace ContractTimelineFormat {

// A key outside the table keeps its words in their own language, only capitalised. Empty pieces
// are kept as well, so a__b gives A and B with two spaces between them, and an empty key gives an
// empty label.
QString formatKey(const QString& key)
{
    if (const std::optional<QString> label = contractTimelineKeyLabels().find(key))
        return *label;
    QStringList words = key.split(QLatin1Char('_'));
    for (QString& word : words)
        word = contractTimelineCapitalised(word);
    return words.join(QLatin1Char(' '));
}

// Compares whole words, not parts of words: old_monthly_fee splits into old, monthly and fee and
// matches, while coffee does not.
bool isMoneyKey(const QString& key)
{
    static const QSet<QString> moneyWords{QStringLiteral("fee"), QStringLiteral("price"), QStringLiteral("amount")};
    const QString lower = key.toLower();
    // The word total counts only as the entire key, so total_count stays a plain number while
    // total_fee matches through fee.
    if (lower == QLatin1String("total"))
        return true;
    // The space separates words beside the underscore, because the label table also has a key
    // written with one, "price difference".
    static const QRegularExpression separators(QStringLiteral("[_ ]"));
    for (const QString& word : lower.split(separators))
        if (moneyWords.contains(word))
            return true;
    return false;
}

// The Turkish locale is fixed here, so the grouping and decimal marks do not follow the device's
// language: 1234567.5 gives 1.234.567,50 ₺.
QString money(double amount)
{
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(amount, 'f', 2) + QStringLiteral(" ₺");
}

// The order of the checks decides the result: null and bool, then status words, then money, then
// the text as it is. monthly_fee with 2500 gives 2.500,00 ₺, and year with 2015 gives 2015. Status
// words come before money, so a fee that holds the text none reads Yok.
QString formatValue(const QString& key, const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("Belirtilmemiş");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    const QString text = contractTimelinePlainText(value);
    if (const std::optional<QString> shown = contractTimelineValueLabels().find(text))
        return *shown;
    if (isMoneyKey(key)) {
        bool number = false;
        const double amount = value.isDouble() ? value.toDouble() : text.trimmed().toDouble(&number);
        if (value.isDouble() || number)
            return money(amount);
    }
    // Text under a money key that is no number, such as a remark, also ends here unchanged, as do
    // flattened arrays and objects.
    return text;
}

// Falls back in steps: the whole type, then its words one by one, then the bare word with a
// capital. fee_changed has no entry of its own and becomes Ücret Değiştirildi; fee_frozen becomes
// Ücret Frozen, since a word missing from the table keeps its own form.
QString changeTypeDisplayName(const QString& type)
{
    if (const std::optional<QString> label = contractTimelineTypeLabels().find(type))
        return *label;
    const QStringList pieces = type.split(QLatin1Char('_'));
    if (pieces.size() >= 2) {
        const auto& words = contractTimelineTypeWords();
        QStringList shown;
        for (const QString& piece : pieces)
            shown.append(words.find(piece).value_or(contractTimelineCapitalised(piece)));
        return shown.join(QLatin1Char(' '));
    }
    // Only a type without an underscore is logged. A compound type is shown word by word with no
    // warning, even when none of its words is known.
    Logger::warning(QStringLiteral("Unknown change type: ") + type);
    return contractTimelineCapitalised(type);
}

// Names are compared exactly, case included, so Refresh gives info, as does an empty name. A new
// icon name has no effect until it is listed here.
QString iconFor(const QString& iconName)
{
    static const QSet<QString> own{QStringLiteral("add_business"),  QStringLiteral("refresh"),
                                   QStringLiteral("attach_money"),  QStringLiteral("add_circle"),
                                   QStringLiteral("remove_circle"), QStringLiteral("swap_horiz"),
                                   QStringLiteral("build"),         QStringLiteral("add_circle_outline"),
                                   QStringLiteral("cancel"),        QStringLiteral("domain_disabled")};
    return own.contains(iconName) ? iconName : QStringLiteral("info");
}

} // namespace ContractTimelineFormat
