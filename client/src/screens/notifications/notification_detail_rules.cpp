/*
 * Holds the decisions and texts behind the notification detail and creates no widget. The has and
 * is checks inspect the type, title and related data; chooseBranch runs them in a fixed order, and
 * the first match picks the layout. The format functions turn loosely typed JSON values into
 * Turkish texts, and small tables give colours and icons. The tables are local statics, built on
 * first use and only read afterwards, so the functions can be called in any order. Most checks
 * treat null like an absent key, but those that use contains accept a key that holds null.
 */
#include "screens/notifications/notification_detail_rules.h"

#include "theme/app_colors.h"
#include "utils/code_table.h"
#include "utils/date_time_utils.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace NotificationDetailRules {

namespace {

// Labels for the keys of related data. Synonyms such as year and production_year have an entry
// each with the same label. A key without an entry is not an error, as formatRelatedDataKey then
// builds a text from the key itself.
const CodeTable<QString>& notificationKeyLabels()
{
    static const CodeTable<QString> labels{{
        {"previous_status", "Önceki Durum"},
        {"new_status", "Yeni Durum"},
        {"previous_is_active", "Önceki Aktiflik"},
        {"new_is_active", "Yeni Aktiflik"},
        {"changed_fields", "Değişen Alanlar"},
        {"recipients", "Alıcılar"},
        {"contract", "Sözleşme"},
        {"contract_id", "Sözleşme ID"},
        {"contract_title", "Sözleşme Başlığı"},
        {"contract_status", "Sözleşme Durumu"},
        {"contract_start_date", "Sözleşme Başlangıç Tarihi"},
        {"contract_end_date", "Sözleşme Bitiş Tarihi"},
        {"monthly_maintenance_fee", "Aylık Bakım Ücreti"},
        {"document_number", "Doküman Numarası"},
        {"building", "Bina"},
        {"building_id", "Bina ID"},
        {"building_name", "Bina Adı"},
        {"building_address", "Bina Adresi"},
        {"customer", "Müşteri"},
        {"customer_id", "Müşteri ID"},
        {"customer_name", "Müşteri Adı"},
        {"customer_code", "Müşteri Kodu"},
        {"elevator", "Asansör"},
        {"elevator_id", "Asansör ID"},
        {"elevator_name", "Asansör Adı"},
        {"elevator_model", "Model"},
        {"model", "Model"},
        {"elevator_serial", "Seri No"},
        {"serial_number", "Seri No"},
        {"elevator_manufacturer", "Üretici"},
        {"manufacturer", "Üretici"},
        {"elevator_type", "Tip"},
        {"type", "Tip"},
        {"capacity", "Kapasite"},
        {"speed", "Hız"},
        {"year", "Üretim Yılı"},
        {"production_year", "Üretim Yılı"},
        {"floors", "Kat Sayısı"},
        {"floor_count", "Kat Sayısı"},
        {"change_type", "Değişiklik Tipi"},
        {"change_details", "Değişiklik Detayları"},
        {"change_reason", "Değişiklik Sebebi"},
        {"id", "ID"},
        {"title", "Başlık"},
        {"status", "Durum"},
        {"reason", "Sebep"},
        {"description", "Açıklama"},
        {"notes", "Notlar"},
        {"created_at", "Oluşturulma Tarihi"},
        {"updated_at", "Güncellenme Tarihi"},
        {"created_by", "Oluşturan"},
        {"updated_by", "Güncelleyen"},
        {"entity_type", "Varlık Tipi"},
        {"entity_id", "Varlık ID"},
        {"entity_name", "Varlık Adı"},
        {"phone", "Telefon"},
        {"email", "E-posta"},
        {"address", "Adres"},
        {"district", "İlçe"},
        {"province", "İl"},
        {"country", "Ülke"},
        {"zip_code", "Posta Kodu"},
    }, {.match = CodeCase::lowered}};
    return labels;
}

// Labels for coded values of many fields at once: statuses, priorities, roles, elevator types. A
// code has one label wherever it turns up, so a new entry changes each text formatRelatedDataValue
// makes from that word. No match option is set here, and spellings such as inProgress and
// in_progress have separate entries.
const CodeTable<QString>& notificationValueLabels()
{
    static const CodeTable<QString> labels{{
        {"elevator_added_outside_contract", "Sözleşme Dışı Asansör Eklendi"},
        {"building_deactivated", "Yapı Deaktif Edildi"},
        {"building_reactivated", "Yapı Yeniden Aktif Edildi"},
        {"building_activated", "Yapı Aktif Edildi"},
        {"elevator_maintenance_activated", "Asansör Bakımı Aktif Edildi"},
        {"elevator_maintenance_deactivated", "Asansör Bakımı Deaktif Edildi"},
        {"contract_created", "Sözleşme Oluşturuldu"},
        {"contract_updated", "Sözleşme Güncellendi"},
        {"contract_renewed", "Sözleşme Yenilendi"},
        {"fee_updated", "Ücret Güncellendi"},
        {"active", "Aktif"},
        {"inactive", "Deaktif"},
        {"pending", "Beklemede"},
        {"completed", "Tamamlandı"},
        {"cancelled", "İptal Edildi"},
        {"suspended", "Askıya Alındı"},
        {"expired", "Süresi Dolmuş"},
        {"maintenanceScheduled", "Bakım Planlandı"},
        {"maintenanceStarted", "Bakım Başladı"},
        {"maintenanceCompleted", "Bakım Tamamlandı"},
        {"maintenanceReminder", "Bakım Hatırlatması"},
        {"maintenanceRescheduled", "Bakım Ertelendi"},
        {"maintenanceCancelled", "Bakım İptal Edildi"},
        {"issueReported", "Arıza Raporu"},
        {"issueStatusChanged", "Arıza Durumu Değişti"},
        {"issueResolved", "Arıza Çözüldü"},
        {"issueApproved", "Arıza Onaylandı"},
        {"issueRejected", "Arıza Reddedildi"},
        {"newIssueAssigned", "Yeni Arıza Atandı"},
        {"buildingAdded", "Yapı Eklendi"},
        {"buildingRemoved", "Yapı Kaldırıldı"},
        {"coordinate_updated", "Koordinat Güncellendi"},
        {"elevator_added", "Asansör Eklendi"},
        {"elevator_updated", "Asansör Güncellendi"},
        {"elevatorTechnicianChanged", "Asansör Teknisyeni Değişti"},
        {"elevatorLabelChanged", "Asansör Etiketi Değişti"},
        {"elevatorFeeChanged", "Asansör Ücreti Değişti"},
        {"elevatorMaintenanceConfigChanged", "Asansör Bakım Ayarı Değişti"},
        {"elevatorUpdated", "Asansör Güncellendi"},
        {"contractExpiring", "Sözleşme Süresi Doluyor"},
        {"customerCreated", "Müşteri Oluşturuldu"},
        {"customerUpdated", "Müşteri Güncellendi"},
        {"technicianAssigned", "Teknisyen Atandı"},
        {"technicianCreated", "Teknisyen Oluşturuldu"},
        {"systemUpdate", "Sistem Güncellemesi"},
        {"accountCreation", "Hesap Oluşturma"},
        {"accountUpdate", "Hesap Güncelleme"},
        {"taskAssigned", "Görev Atandı"},
        {"documentUploaded", "Doküman Yüklendi"},
        {"documentExpiration", "Doküman Süresi Doluyor"},
        {"periodicControlReminder", "Periyodik Kontrol Hatırlatması"},
        {"other", "Diğer"},
        {"low", "Düşük"},
        {"normal", "Normal"},
        {"high", "Yüksek"},
        {"urgent", "Acil"},
        {"critical", "Kritik"},
        {"passenger", "İnsan"},
        {"freight", "Yük"},
        {"service", "Servis"},
        {"hospital", "Hastane"},
        {"residential", "Konut"},
        {"panoramic", "Panoramik"},
        {"dumbwaiter", "Yemek"},
        {"hydraulic", "Hidrolik"},
        {"manager", "Yönetici"},
        {"technician", "Teknisyen"},
        {"buildingManager", "Apartman Yöneticisi"},
        {"building_manager", "Apartman Yöneticisi"},
        {"admin", "Sistem Yöneticisi"},
        {"single_building", "Tekil Yapı"},
        {"bulk_transfer", "Toplu Aktarım"},
        {"transfer", "Aktarım"},
        {"periodic", "Periyodik"},
        {"emergency", "Acil"},
        {"preventive", "Önleyici"},
        {"corrective", "Düzeltici"},
        {"reported", "Bildirildi"},
        {"faulty", "Arızalı"},
        {"inProgress", "Devam Ediyor"},
        {"in_progress", "Devam Ediyor"},
        {"paused", "Duraklatıldı"},
        {"pendingApproval", "Onay Bekliyor"},
        {"PendingApproval", "Onay Bekliyor"},
        {"resolved", "Çözüldü"},
        {"approved", "Onaylandı"},
        {"rejected", "Reddedildi"},
        {"assigned", "Atandı"},
        {"closed", "Kapatıldı"},
        {"yes", "Evet"},
        {"no", "Hayır"},
        {"true", "Evet"},
        {"false", "Hayır"},
    }};
    return labels;
}

// A number as the backend wrote it: whole numbers without a fraction.
QString notificationNumberText(double number)
{
    // The bound keeps the cast within qint64 and below 2^53, where a double holds each whole
    // number exactly. 5.0 gives "5" and 1250.5 gives "1250.5"; 1e15 itself falls to the general
    // format and gives "1e+15".
    if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', 15);
}

// A number, else its text parsed as a decimal number.
std::optional<double> notificationNumberOf(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    // The text is parsed with a decimal point whatever the user's locale: " 12.5 " gives 12.5,
    // while "12,5", an empty text or true gives no number. "nan" parses, so the isfinite test is
    // needed to reject it.
    const double parsed = plainText(value).trimmed().toDouble(&ok);
    if (ok && std::isfinite(parsed))
        return parsed;
    return std::nullopt;
}

// An ISO-8601 date or date-time.
std::optional<QDateTime> notificationParseIso(const QString& text)
{
    return DateTimeUtils::parseIso(text);
}

// True for a filled array alone; an absent key, null, an empty array or a single object does not
// count as a list.
bool notificationNonEmptyList(const RelatedData& data, const char* key)
{
    if (!data)
        return false;
    const QJsonValue v = data->value(QLatin1String(key));
    return v.isArray() && !v.toArray().isEmpty();
}

bool notificationHas(const RelatedData& data, const char* key)
{
    // The optional is tested before it is dereferenced, so callers may pass related data that is
    // not set.
    return data && hasValue(*data, QString::fromLatin1(key));
}

// The value under the first key, else under the second when the first is absent or null.
QJsonValue notificationEither(const QJsonObject& data, const char* key, const char* fallback)
{
    // Only absence or null leads to the fallback. A false under the first key stands, even if the
    // second key holds true.
    const QJsonValue v = data.value(QLatin1String(key));
    if (!v.isUndefined() && !v.isNull())
        return v;
    return data.value(QLatin1String(fallback));
}

// Lower case as the locale-independent mapping gives it: the dotted capital
// I becomes an i with a combining dot.
QString notificationLower(QString text)
{
    text.replace(QChar(0x0130), QStringLiteral("i\u0307"));
    return text.toLower();
}

} // namespace

// An empty string, 0, false and an empty object all count as a value; only an absent key and null
// do not.
bool hasValue(const QJsonObject& data, const QString& key)
{
    const QJsonValue v = data.value(key);
    return !v.isUndefined() && !v.isNull();
}

// Sorts the keys by length, then by their bytes, which gives rows and lines a fixed order. The
// keys status, title, id and notes come out as id, notes, title, status.
QStringList backendOrder(const QJsonObject& data)
{
    QStringList keys = data.keys();
    std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        // Length means UTF-8 bytes, not characters, so a letter such as ş counts as two.
        const QByteArray x = a.toUtf8(), y = b.toUtf8();
        if (x.size() != y.size())
            return x.size() < y.size();
        return x < y;
    });
    return keys;
}

QString formatRelatedDataKey(const QString& key)
{
    if (const std::optional<QString> label = notificationKeyLabels().find(key))
        return *label;
    // A key without a label is made readable piece by piece: door_width becomes "Door Width".
    QStringList pieces = key.split(QLatin1Char('_'));
    for (QString& piece : pieces)
        if (!piece.isEmpty())
            piece[0] = piece.at(0).toUpper();
    return pieces.join(QLatin1Char(' '));
}

// The raw text of a value, without translation: codes stay codes, true gives "true", and absent or
// null gives an empty string. The comparisons and number parsing in this namespace rely on that,
// so labels belong in formatRelatedDataValue.
QString plainText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return notificationNumberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    default:
        // Only arrays and objects get here. formatRelatedDataValue handles both itself and calls
        // plainText just for strings and numbers, so the two functions cannot call each other
        // without end.
        return formatRelatedDataValue(value);
    }
}

// The display text of a value, built recursively. An object gives one line per key in
// backendOrder: status "active" with notes null gives "Notlar: Yok", then "Durum: Aktif". An array
// gives a comma-separated line, so "low" and "high" read "Düşük, Yüksek". An empty object or array
// gives an empty text, not "Yok".
QString formatRelatedDataValue(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return QStringLiteral("Yok");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    if (value.isObject()) {
        const QJsonObject map = value.toObject();
        QStringList lines;
        for (const QString& key : backendOrder(map))
            lines.append(formatRelatedDataKey(key) + QStringLiteral(": ") + formatRelatedDataValue(map.value(key)));
        return lines.join(QLatin1Char('\n'));
    }
    if (value.isArray()) {
        QStringList items;
        for (const QJsonValue& item : value.toArray())
            items.append(formatRelatedDataValue(item));
        return items.join(QStringLiteral(", "));
    }
    const QString text = plainText(value);
    return notificationValueLabels()(text);
}

// Shows day, month and year. A string that cannot be parsed is returned unchanged and a value of
// another kind goes through plainText, so unexpected input stays visible.
QString formatDate(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        return plainText(value);
    const std::optional<QDateTime> moment = notificationParseIso(value.toString());
    return moment ? moment->toString(QStringLiteral("dd/MM/yyyy")) : value.toString();
}

QString formatDateTime(const QJsonValue& value)
{
    // Null needs no test of its own as plainText makes it an empty text; the other fallbacks match
    // formatDate.
    if (!value.isString())
        return plainText(value);
    const std::optional<QDateTime> moment = notificationParseIso(value.toString());
    return moment ? moment->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : value.toString();
}

// A missing fee reads "0" without decimals, while a number gets two: 1250 gives "1250.00" and the
// text "99.9" gives "99.90". A text that is not a finite number is returned untrimmed, as it came.
QString formatFee(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("0");
    if (value.isDouble())
        return QString::number(value.toDouble(), 'f', 2);
    const QString text = plainText(value);
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? QString::number(parsed, 'f', 2) : text;
}

// Severity needs this table of its own: notificationValueLabels has no entry for "medium", so
// formatRelatedDataValue has no label for it.
QString formatSeverity(const QString& code)
{
    static const CodeTable<QString> labels{
        {{"low", "Düşük"}, {"medium", "Orta"}, {"high", "Yüksek"}, {"critical", "Kritik"}},
        {.match = CodeCase::lowered}};
    return labels(code);
}

// Covers the same four codes as formatSeverity; a new severity needs an entry in both. Other codes
// take the normal text colour.
QColor severityColor(const QString& code)
{
    static const CodeTable<QColor> colours{{{"low", AppColors::success},
                                            {"medium", AppColors::warning},
                                            {"high", AppColors::error},
                                            {"critical", QColor::fromRgba(NotificationTypes::purple)}},
                                           {.fallback = AppColors::textPrimary, .match = CodeCase::lowered}};
    return colours(code);
}

// Joins a status, kept untranslated, with the active flag: "open" and false give "open (Pasif)".
// With one of them missing the other stands alone, and with neither the text is "Bilinmiyor".
QString formatStatus(const QJsonValue& status, const QJsonValue& active)
{
    const bool noStatus = status.isUndefined() || status.isNull();
    const bool noActive = active.isUndefined() || active.isNull();
    if (noStatus && noActive)
        return QStringLiteral("Bilinmiyor");
    const QString statusPart = noStatus ? QString() : plainText(status);
    QString activePart;
    // Only a real boolean counts as a flag; a 1 or the text "true" adds nothing.
    if (active.isBool())
        activePart = active.toBool() ? QStringLiteral("Aktif") : QStringLiteral("Pasif");
    if (!statusPart.isEmpty() && !activePart.isEmpty())
        return statusPart + QStringLiteral(" (") + activePart + QLatin1Char(')');
    if (!statusPart.isEmpty())
        return statusPart;
    if (!activePart.isEmpty())
        return activePart;
    // Reached when something was present but gave no text, for example an empty status without a
    // boolean flag.
    return QStringLiteral("Bilinmiyor");
}

// Both coordinates must be present and not null, otherwise the text is "Yok". Numbers and numeric
// strings are both read: latitude 10 and longitude "20.5" give "10.000000, 20.500000".
QString coordinateText(const QJsonValue& coordinates)
{
    if (!coordinates.isObject())
        return QStringLiteral("Yok");
    const QJsonObject map = coordinates.toObject();
    if (!hasValue(map, QStringLiteral("latitude")) || !hasValue(map, QStringLiteral("longitude")))
        return QStringLiteral("Yok");
    const double lat = notificationNumberOf(map.value(QStringLiteral("latitude"))).value_or(0.0);
    const double lng = notificationNumberOf(map.value(QStringLiteral("longitude"))).value_or(0.0);
    return QString::number(lat, 'f', 6) + QStringLiteral(", ") + QString::number(lng, 'f', 6);
}

// The sign picks the text and the colour: 150 gives "+150.00 TL" in the success colour, -20 gives
// "-20.00 TL" in the error colour. The minus comes with the number, so only the plus is added by
// hand. A missing or unreadable value counts as 0.
PriceDifference priceDifference(const QJsonValue& value)
{
    const double amount = notificationNumberOf(value).value_or(0.0);
    if (amount > 0)
        return {QStringLiteral("+") + QString::number(amount, 'f', 2) + QStringLiteral(" TL"), AppColors::success};
    if (amount < 0)
        return {QString::number(amount, 'f', 2) + QStringLiteral(" TL"), AppColors::error};
    return {QStringLiteral("0.00 TL"), AppColors::textPrimary};
}

// Takes the name, else the email, else "Sistem", so the user row has a text even for empty user
// info.
QString userLineValue(const UserInfo& user)
{
    if (!user.name.isEmpty())
        return user.name;
    if (!user.email.isEmpty())
        return user.email;
    return QStringLiteral("Sistem");
}

// Unlike severityColor, this table asks for no lowered match. A source without an entry takes the
// normal text colour.
QColor reportSourceColor(const QJsonValue& source)
{
    static const CodeTable<QColor> colours{{{"maintenance", AppColors::warning},
                                            {"technician", AppColors::info},
                                            {"manager", QColor::fromRgba(NotificationTypes::purple)}},
                                           {.fallback = AppColors::textPrimary}};
    return colours(source.isString() ? source.toString() : QString());
}

QString entityTypeDisplay(const QString& entityType)
{
    static const CodeTable<QString> labels{{{"building", "Bina"},
                                            {"block", "Blok"},
                                            {"elevator", "Asansör"},
                                            {"customer", "Müşteri"},
                                            {"technician", "Teknisyen"},
                                            {"system", "Sistem"}},
                                           {.match = CodeCase::lowered}};
    return labels(entityType);
}

// Lists the same six types as entityTypeDisplay, so a new type needs an entry in both tables. A
// type without one gets the "info" icon.
QString entityTypeIcon(const QString& entityType)
{
    static const CodeTable<QString> icons{{{"building", "business"},
                                           {"block", "business"},
                                           {"elevator", "elevator"},
                                           {"customer", "person"},
                                           {"technician", "engineering"},
                                           {"system", "settings"}},
                                          {.fallback = "info", .match = CodeCase::lowered}};
    return icons(entityType);
}

bool hasCustomerInfo(const RelatedData& data) { return notificationHas(data, "customer"); }
// A bare building_id is enough here, so the layout may ask for a building card although there is
// no building record.
bool hasBuildingInfo(const RelatedData& data)
{
    return notificationHas(data, "building") || notificationHas(data, "building_id");
}
bool hasElevatorInfo(const RelatedData& data) { return notificationHas(data, "elevator"); }
bool hasTechnicianInfo(const RelatedData& data) { return notificationHas(data, "technician"); }
bool hasContractInfo(const RelatedData& data) { return notificationHas(data, "contract"); }
// The plural checks want a filled array, while the singular ones accept whatever is not null.
bool hasBuildingsInfo(const RelatedData& data) { return notificationNonEmptyList(data, "buildings"); }
bool hasContractsInfo(const RelatedData& data) { return notificationNonEmptyList(data, "contracts"); }
bool hasElevatorsInfo(const RelatedData& data) { return notificationNonEmptyList(data, "elevators"); }

// True for a status change that did not come with a new contract. changed_fields must be an object
// without the key contract_creation, whose value does not matter, and one of the two statuses must
// be set.
bool isNonContractChange(const RelatedData& data)
{
    if (!data)
        return false;
    const QJsonValue changed = data->value(QStringLiteral("changed_fields"));
    if (!changed.isObject())
        return false;
    if (changed.toObject().contains(QStringLiteral("contract_creation")))
        return false;
    return notificationHas(data, "previous_status") || notificationHas(data, "new_status");
}

// Counts full records and filled lists. A building_id alone is not enough, although
// hasBuildingInfo accepts it, so by itself it does not lead chooseBranch to the detailed branch.
bool hasDetailedInfo(const RelatedData& data)
{
    return notificationHas(data, "elevator") || hasElevatorsInfo(data) || notificationHas(data, "building") ||
           hasBuildingsInfo(data) || notificationHas(data, "technician") || notificationHas(data, "customer") ||
           notificationHas(data, "contract") || hasContractsInfo(data);
}

// Type and data must both fit: one of the three transfer kinds, and at least one record that a
// transfer card could show.
bool hasTransferInfo(const NotificationDetail& detail)
{
    static const QStringList kinds{QStringLiteral("customer_transfer_bulk"), QStringLiteral("building_manager_changed"),
                                   QStringLiteral("building_transferred")};
    if (!kinds.contains(detail.notificationType) || !detail.relatedData)
        return false;
    const QJsonObject& rd = *detail.relatedData;
    // contains looks at the key alone, so an old_customer of null already counts; the checks after
    // the loop want a value.
    for (const char* key : {"old_customer", "new_customer", "building", "transferred_buildings"})
        if (rd.contains(QLatin1String(key)))
            return true;
    return hasContractInfo(detail.relatedData) || hasContractsInfo(detail.relatedData) ||
           hasTechnicianInfo(detail.relatedData);
}

// One of the two positions is enough, and its key may hold null.
bool hasCoordinateUpdateInfo(const NotificationDetail& detail)
{
    return detail.notificationType == u"coordinate_updated" && detail.relatedData &&
           (detail.relatedData->contains(QStringLiteral("old_coordinates")) ||
            detail.relatedData->contains(QStringLiteral("new_coordinates")));
}

// Recognises a price update by its content, not by the notification type. Both prices must be
// there, and either the title speaks of a price or fee or the data has a price_difference.
bool hasElevatorPriceUpdateInfo(const NotificationDetail& detail)
{
    if (!detail.relatedData)
        return false;
    const QJsonObject& rd = *detail.relatedData;
    if (!rd.contains(QStringLiteral("old_price")) || !rd.contains(QStringLiteral("new_price")))
        return false;
    const QString title = notificationLower(detail.title);
    return title.contains(QStringLiteral("fiyat")) || title.contains(QStringLiteral("ücret")) ||
           rd.contains(QStringLiteral("price_difference"));
}

// Needs two things at once: a link to a customer and a sign of activation. A contracts list with
// new_status "Active" qualifies. The same status beside only a customer record does not, since
// neither the entity type nor a list makes the link.
bool isCustomerActivatedNotification(const NotificationDetail& detail)
{
    if (!detail.relatedData)
        return false;
    const QJsonObject& rd = *detail.relatedData;
    // Related data may use snake_case or camelCase keys; the snake_case value wins when both are
    // set.
    const QString kind = plainText(notificationEither(rd, "entity_type", "entityType")).toLower();
    const bool customerRelated =
        kind == u"customer" || hasContractsInfo(detail.relatedData) || hasBuildingsInfo(detail.relatedData);
    const QJsonValue active = notificationEither(rd, "new_is_active", "newIsActive");
    const QJsonValue status = notificationEither(rd, "new_status", "newStatus");
    // One sign is enough: a flag that is a real true, the status "active" in upper or lower case,
    // or the notification type itself.
    const bool activated = (active.isBool() && active.toBool()) ||
                           (!status.isUndefined() && !status.isNull() && plainText(status).toLower() == u"active") ||
                           detail.notificationType == u"customerActivated";
    return customerRelated && activated;
}

// Checks the known types first and falls back to the wording of the title. "Asansör etiket
// değişikliği" qualifies through "etiket"; "Asansör eklendi" has none of the words and does not.
bool isElevatorUpdatedNotification(const NotificationDetail& detail)
{
    static const QStringList kinds{
        QStringLiteral("elevator_updated"),          QStringLiteral("elevatorUpdated"),
        QStringLiteral("elevatorActivated"),         QStringLiteral("elevatorDeactivated"),
        QStringLiteral("elevatorTechnicianChanged"), QStringLiteral("elevatorLabelChanged"),
        QStringLiteral("elevatorFeeChanged"),        QStringLiteral("elevatorMaintenanceConfigChanged"),
        QStringLiteral("elevator")};
    if (kinds.contains(detail.notificationType))
        return true;
    const QString title = notificationLower(detail.title);
    if (title.contains(QStringLiteral("asansör güncellendi")))
        return true;
    if (!title.contains(QStringLiteral("asansör")))
        return false;
    for (const char* word : {"teknisyen", "etiket", "ücret", "bakım"})
        if (title.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

// The first match wins, so the order is part of the rule. A coordinate update that carries a
// building also passes hasDetailedInfo; tested earlier, the detailed branch would take it away
// from its own layout.
Branch chooseBranch(const NotificationDetail& detail)
{
    const RelatedData& rd = detail.relatedData;
    const QString& kind = detail.notificationType;
    if (hasTransferInfo(detail))
        return Branch::transfer;
    // The issue kinds need an elevator record. Without one they fall through to the later tests,
    // where a customer record, for example, can still lead to the detailed branch.
    if (kind == u"newIssueAssigned" && rd && hasElevatorInfo(rd))
        return Branch::issueAssigned;
    if (kind == u"issueReported" && rd && hasElevatorInfo(rd))
        return Branch::issueReported;
    // The maintenance kinds need related data only, and even an empty object will do, so their
    // layout has to check for each record.
    if (kind == u"maintenanceStarted" && rd)
        return Branch::maintenanceStarted;
    if (kind == u"maintenanceScheduled" && rd)
        return Branch::maintenanceScheduled;
    if (kind == u"maintenanceCompleted" && rd)
        return Branch::maintenanceCompleted;
    if (kind == u"issueResolved" && rd && hasElevatorInfo(rd))
        return Branch::issueResolved;
    // Stands before the price test: an elevatorFeeChanged with both prices and an elevator record
    // lands here, and reaches priceUpdate only when it carries no detailed record.
    if (isElevatorUpdatedNotification(detail) && rd && hasDetailedInfo(rd))
        return Branch::elevatorUpdate;
    if (hasElevatorPriceUpdateInfo(detail))
        return Branch::priceUpdate;
    if (hasCoordinateUpdateInfo(detail))
        return Branch::coordinateUpdate;
    if (rd && hasDetailedInfo(rd))
        return Branch::detailed;
    return Branch::general;
}

// buildContent stores this name on the content widget. The switch has no default, so compilers
// that check enum switches can point out a new branch without a name.
QString branchName(Branch branch)
{
    switch (branch) {
    case Branch::transfer: return QStringLiteral("transfer");
    case Branch::issueAssigned: return QStringLiteral("issueAssigned");
    case Branch::issueReported: return QStringLiteral("issueReported");
    case Branch::maintenanceStarted: return QStringLiteral("maintenanceStarted");
    case Branch::maintenanceScheduled: return QStringLiteral("maintenanceScheduled");
    case Branch::maintenanceCompleted: return QStringLiteral("maintenanceCompleted");
    case Branch::issueResolved: return QStringLiteral("issueResolved");
    case Branch::elevatorUpdate: return QStringLiteral("elevatorUpdate");
    case Branch::priceUpdate: return QStringLiteral("priceUpdate");
    case Branch::coordinateUpdate: return QStringLiteral("coordinateUpdate");
    case Branch::detailed: return QStringLiteral("detailed");
    case Branch::general: return QStringLiteral("general");
    }
    return {};
}

} // namespace NotificationDetailRules
