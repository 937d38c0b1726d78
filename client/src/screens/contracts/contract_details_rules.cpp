/*
 * Turns a contract, its loosely typed details map and separately loaded JSON records into the
 * texts, figures and colours of the details screen. The functions keep no state between calls, and
 * the time-dependent ones mostly take the current time as an argument. Small file-local readers
 * settle which JSON shape a value comes from, and the public functions add the fallback to the
 * contract's own fields. Fee, warranty and elevator rules build on one another: the total sums the
 * historical fee of each elevator, and the warranty texts share one day count and one date format.
 */
#include "screens/contracts/contract_details_rules.h"

#include "enums/user_role.h"
#include "screens/buildings/building_view_rules.h"
#include "theme/app_colors.h"
#include "utils/date_time_utils.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace ContractDetailsRules {

namespace {

const QString kDayPattern = QStringLiteral("dd/MM/yyyy");
const QString kUnstated = QStringLiteral("Belirtilmemiş");

QString contractDetailsText(const QJsonValue& value)
{
    return DisplayUtils::valueText(value.toVariant());
}

QString contractDetailsDay(const QDateTime& time)
{
    // The day is taken in the firm's time zone, not the device's, so every user reads the same
    // date. An instant close to midnight can therefore print as the neighbouring day of its UTC
    // date. An invalid time gives an empty text.
    return time.isValid() ? time.toTimeZone(FirmTime::zone()).toString(kDayPattern) : QString();
}

// A warranty summary figure: nested under "warrantyStats" first, then flat.
QJsonValue contractDetailsFigure(const QJsonObject& summary, const char* key)
{
    const QJsonValue nested = summary.value(QStringLiteral("warrantyStats"));
    // The choice is made per key: a nested object that lacks this key does not hide a flat value.
    // A key present with null does count as found and is returned as null.
    if (nested.isObject() && nested.toObject().contains(QLatin1String(key)))
        return nested.toObject().value(QLatin1String(key));
    return summary.value(QLatin1String(key));
}

std::optional<QDateTime> contractDetailsEarliestEnd(const QJsonObject& summary)
{
    const QJsonValue value = contractDetailsFigure(summary, "earliestWarrantyEnd");
    // A missing or null end is normal and gives none without a log entry; only a text that cannot
    // be parsed is logged.
    if (!value.isString())
        return std::nullopt;
    const std::optional<QDateTime> parsed = DateTimeUtils::parseIso(value.toString());
    if (!parsed)
        Logger::error(QStringLiteral("Failed to parse earliestWarrantyEnd: ") + value.toString());
    return parsed;
}

// The date of one details key, newer shape first; none: the contract's own.
QString contractDetailsDate(const Contract& contract, const char* key, const QDateTime& own, const char* what)
{
    const QJsonObject& details = contract.contractDetails;
    QJsonValue value;
    const QJsonValue info = details.value(QStringLiteral("contractInfo"));
    // The shape is chosen by the presence of the contractInfo object, not of the key. When that
    // object exists but has no such date, the older map is not consulted and the contract's own
    // date is used.
    if (info.isObject()) {
        value = info.toObject().value(QLatin1String(key));
    } else {
        const QJsonValue older = details.value(QStringLiteral("contract_details"));
        if (older.isObject())
            value = older.toObject().value(QLatin1String(key));
    }
    if (value.isUndefined() || value.isNull())
        return contractDetailsDay(own);
    // A value of another type, such as a number, takes the same path as an unreadable text:
    // logged, then replaced by the contract's own date, so the row still shows a day.
    const std::optional<QDateTime> parsed = value.isString() ? DateTimeUtils::parseIso(value.toString()) : std::nullopt;
    if (!parsed) {
        Logger::error(QStringLiteral("ContractDetailsScreen - Error parsing %1 date from contract_details").arg(QLatin1String(what)),
                      QStringLiteral("not an ISO-8601 date: ") + contractDetailsText(value));
        return contractDetailsDay(own);
    }
    return contractDetailsDay(*parsed);
}

// A loaded record's value when the record has it (null counts as absent).
std::optional<QJsonValue> contractDetailsValue(const std::optional<QJsonObject>& record, const char* key)
{
    if (!record)
        return std::nullopt;
    const QJsonValue value = record->value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

} // namespace

ContractClass classOf(const Contract& contract)
{
    // Tested before cancellation, so a contract that is both renewed and cancelled still leads to
    // its successor.
    if (contract.isRenewed() || contract.isReplaced())
        return ContractClass::superseded;
    if (contract.isCancelled())
        return ContractClass::closed;
    return ContractClass::renewable;
}

int parseToInt(const QJsonValue& value)
{
    // 2.5 becomes 3 and -2.5 becomes -3, as std::round moves halves away from zero.
    if (value.isDouble())
        return int(std::round(value.toDouble()));
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Whole-number texts are read as integers first; only texts such as "12.6" reach the real
        // parse below and give 13. Surrounding blanks are trimmed, so " 12 " gives 12.
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return int(whole);
        const double real = text.toDouble(&ok);
        return ok && std::isfinite(real) ? int(std::round(real)) : 0;
    }
    return 0;
}

qint64 wholeDaysBetween(const QDateTime& now, const QDateTime& then)
{
    // Integer division drops the fraction on both sides of now: 36 hours ahead give 1, 36 hours
    // ago give -1, and anything less than 24 hours away in either direction gives 0. These are
    // 24-hour spans, not calendar days.
    return now.msecsTo(then) / (24LL * 3600 * 1000);
}

qint64 monthsLeft(qint64 daysLeft)
{
    return qint64(std::round(double(daysLeft) / 30.0));
}

bool asksEarlyRenewal(const Contract& contract, const QDateTime& now)
{
    const qint64 months = monthsLeft(wholeDaysBetween(now, contract.contractEndDate));
    // Because the months are rounded, the limit falls at 105 days: 105 / 30 = 3.5 rounds to 4 and
    // passes, while 104 days round to 3 and do not.
    return months > 3 && !contract.isExpiringSoon(now) && !contract.isExpired(now);
}

QString roleLabel(UserRole role)
{
    switch (role) {
    case UserRole::manager:
        return QStringLiteral("Yönetici");
    case UserRole::technician:
        return QStringLiteral("Teknisyen");
    case UserRole::buildingManager:
        return QStringLiteral("Site Müdürü");
    }
    // Reached for a value without a case above, so a newly added role shows an empty label until
    // it gets one.
    return {};
}

// Ten characters still count as a name, eleven as an id.
bool isCreatorId(const QString& createdBy) { return createdBy.size() > 10; }

QColor statusColor(const Contract& contract)
{
    // The first match wins, so active takes precedence over expired. The grey at the end covers
    // every other state, cancelled included.
    if (contract.isActive())
        return AppColors::success;
    if (contract.isExpired())
        return AppColors::error;
    return QColor(0x75, 0x75, 0x75);
}

QString statusIcon(const Contract& contract)
{
    if (contract.isActive())
        return QStringLiteral("check_circle");
    // Asked before cancellation: a contract that is both expired and cancelled gets the expired
    // icon, in line with the colour above.
    if (contract.isExpired())
        return QStringLiteral("event_busy");
    if (contract.isCancelled())
        return QStringLiteral("cancel");
    return QStringLiteral("description");
}

QString startDateDisplay(const Contract& contract)
{
    return contractDetailsDate(contract, "contract_start_date", contract.contractStartDate, "start");
}

QString endDateDisplay(const Contract& contract)
{
    return contractDetailsDate(contract, "contract_end_date", contract.contractEndDate, "end");
}

QString vatIncludedDisplay(const Contract& contract)
{
    for (const char* shape : {"contractInfo", "contract_details"}) {
        const QJsonValue map = contract.contractDetails.value(QLatin1String(shape));
        // Here the key decides, unlike the dates: a newer map without includeVAT lets the older
        // one answer. Once a map has the key its value is final, and anything but a JSON true,
        // even the text "true", reads as "Hayır".
        if (map.isObject() && map.toObject().contains(QStringLiteral("includeVAT"))) {
            const QJsonValue flag = map.toObject().value(QStringLiteral("includeVAT"));
            return flag.isBool() && flag.toBool() ? QStringLiteral("Evet") : QStringLiteral("Hayır");
        }
    }
    return QStringLiteral("Hayır");
}

double historicalFee(const Contract& contract, const Elevator& elevator, int elevatorCount)
{
    // A contract without a predecessor takes the elevator's present fee as it is.
    if (!contract.originalContractId)
        return elevator.monthlyMaintenanceFee;
    // An elevator whose own contract end is not later than this contract's end has not moved on,
    // so its present fee still applies here.
    if (!(elevator.contractEnd > contract.contractEndDate))
        return elevator.monthlyMaintenanceFee;
    // passed on to a later contract: what it carried under this one
    for (const ElevatorTechnicalSpecs& listed : contract.elevatorSpecs())
        if (!listed.id.isEmpty() && listed.id == elevator.id)
            return listed.monthlyFee;
    // With a base fee of 3000 and 4 elevators each carries 750. A count of 0 is raised to 1, which
    // avoids dividing by zero and gives the whole fee.
    return contract.monthlyMaintenanceFee / std::max(1, elevatorCount);
}

std::optional<double> totalFeeWithoutBackend(const Contract& contract)
{
    // Comes before the elevator list check, so a renewal reports its own stored fee even when it
    // also carries a list in the new format.
    if (contract.originalContractId && contract.contractSource == QLatin1String("renewal"))
        return contract.monthlyMaintenanceFee;
    if (contract.usesNewElevatorSpecsFormat())
        return contract.calculatedMonthlyFee();
    return std::nullopt;
}

double totalFeeOfElevators(const Contract& contract, const QList<Elevator>& elevators)
{
    if (elevators.isEmpty())
        return contract.monthlyMaintenanceFee;
    double sum = 0;
    int counted = 0;
    for (const Elevator& e : elevators) {
        if (!e.includeInMaintenance)
            continue;
        // The divisor is the full list, including elevators left out of maintenance, so excluding
        // one does not raise the share of the others.
        sum += historicalFee(contract, e, int(elevators.size()));
        ++counted;
    }
    // A sum of 0 is treated as fees not filled in, and the contract's fee is shown instead of a
    // zero total. The same happens when no elevator is included in maintenance.
    return counted > 0 && sum != 0 ? sum : contract.monthlyMaintenanceFee;
}

QJsonObject fallbackWarrantySummary(const Contract& contract)
{
    const bool flag = contract.hasWarranty;
    // The result is never an empty object, so the row builders treat it as a real summary and not
    // as one still to come. The total of 0 keeps the desktop text from printing counts, and a
    // missing end date is written as null, which reads back as none.
    return {{"totalElevators", 0},
            {"elevatorsWithWarranty", flag ? 1 : 0},
            {"elevatorsWithoutWarranty", flag ? 0 : 1},
            {"hasAnyWarranty", flag},
            {"earliestWarrantyEnd",
             contract.warrantyEndDate ? QJsonValue(DateTimeUtils::toIso(*contract.warrantyEndDate)) : QJsonValue()},
            {"warrantyPercentage", flag ? 100 : 0}};
}

namespace {

QList<Row> contractDetailsFlagRows(const Contract& contract, const QString& label)
{
    // Used while the summary is empty. A contract without the flag shows the loading text rather
    // than "no warranty", since the elevators may still turn out to have one.
    QList<Row> rows{{label, contract.hasWarranty ? QStringLiteral("Var") : QStringLiteral("Garanti bilgisi yükleniyor...")}};
    if (contract.hasWarranty && contract.warrantyEndDate)
        rows.append({QStringLiteral("Garanti Bitiş Tarihi"), contractDetailsDay(*contract.warrantyEndDate)});
    return rows;
}

} // namespace

QList<Row> desktopWarrantyRows(const QJsonObject& summary, const Contract& contract, const QDateTime& now)
{
    // The desktop rows print dates and no remaining days, so the time is not needed; the parameter
    // matches the small-screen function.
    Q_UNUSED(now);
    if (summary.isEmpty())
        return contractDetailsFlagRows(contract, QStringLiteral("Garanti"));
    const int total = parseToInt(contractDetailsFigure(summary, "totalElevators"));
    int with = parseToInt(contractDetailsFigure(summary, "elevatorsWithWarranty"));
    const int percentage = parseToInt(contractDetailsFigure(summary, "warrantyPercentage"));
    const QJsonValue any = contractDetailsFigure(summary, "hasAnyWarranty");
    const bool hasAny = any.isBool() && any.toBool();
    const QJsonValue list = summary.value(QStringLiteral("elevatorsWithWarrantyList"));
    // Some summaries may carry the list without a usable count, and its length then stands in. The
    // list is read from the top level only, not from under warrantyStats.
    if (with == 0 && list.isArray())
        with = int(list.toArray().size());
    const bool warranted = hasAny || with >= 1;
    const std::optional<QDateTime> earliest = contractDetailsEarliestEnd(summary);
    QString state = warranted ? QStringLiteral("Garantili asansör var") : QStringLiteral("Garantili asansör yok");
    // The doubled percent sign leaves one in the text, ahead of the number as Turkish writes it: 3
    // of 4 at 75 gives " (3/4 - %75)". The counts are left out when either is 0.
    if (warranted && with > 0 && total > 0)
        state += QStringLiteral(" (%1/%2 - %%3)").arg(with).arg(total).arg(percentage);
    QList<Row> rows{{QStringLiteral("Garanti Durumu"), state}};
    if (warranted && earliest)
        rows.append({QStringLiteral("En Erken Garanti Bitişi"), contractDetailsDay(*earliest)});
    return rows;
}

QList<Row> mobileWarrantyRows(const QJsonObject& summary, const Contract& contract, const QDateTime& now)
{
    if (summary.isEmpty())
        return contractDetailsFlagRows(contract, QStringLiteral("Garanti"));
    const int total = parseToInt(contractDetailsFigure(summary, "totalElevators"));
    const int with = parseToInt(contractDetailsFigure(summary, "elevatorsWithWarranty"));
    const std::optional<QDateTime> earliest = contractDetailsEarliestEnd(summary);
    QString value;
    // The count alone decides here; hasAnyWarranty and the list are not read.
    if (with < 1) {
        value = QStringLiteral("Garanti yok");
    } else if (!earliest) {
        value = QStringLiteral("Garantili asansör var (%1/%2)").arg(with).arg(total);
    } else {
        // Ten full days ahead give "10 gün kaldı". A past end gives a negative number, negated
        // below for display: -3 reads "3 gün önce".
        const qint64 days = wholeDaysBetween(now, *earliest);
        if (days >= 1)
            value = QStringLiteral("%1 gün kaldı").arg(days);
        else if (days == 0)
            value = QStringLiteral("Bugün bitiyor");
        else
            value = QStringLiteral("Garanti bitti (%1 gün önce)").arg(-days);
    }
    return {{QStringLiteral("Garanti"), value}};
}

QList<Row> customerRows(const std::optional<QJsonObject>& customer, const Contract& contract)
{
    QString name = contract.customerName;
    // The fallback runs name, full_name, then the contract's own name. Only a missing or null
    // value moves on; an empty text in the record is kept and shown.
    if (const auto v = contractDetailsValue(customer, "name"))
        name = contractDetailsText(*v);
    else if (const auto full = contractDetailsValue(customer, "full_name"))
        name = contractDetailsText(*full);
    const auto phone = contractDetailsValue(customer, "phone");
    const auto email = contractDetailsValue(customer, "email");
    const auto identity = contractDetailsValue(customer, "identity_number");
    return {{QStringLiteral("Adı Soyadı"), name},
            {QStringLiteral("Telefon"), phone ? contractDetailsText(*phone) : contract.customerPhone()},
            {QStringLiteral("E-posta"), email ? contractDetailsText(*email) : contract.customerEmail()},
            {QStringLiteral("Kimlik No"), identity ? DisplayUtils::getDisplayValueForNumber(identity->toVariant())
                                                   : contract.customerIdentityNumber()}};
}

QList<Row> buildingRows(const std::optional<QJsonObject>& building, const Contract& contract, bool desktop)
{
    const auto name = contractDetailsValue(building, "name");
    const auto address = contractDetailsValue(building, "address");
    const auto province = contractDetailsValue(building, "province");
    const auto district = contractDetailsValue(building, "district");
    const auto tax = contractDetailsValue(building, "taxNumber");
    QString provinceText;
    QString districtText;
    QString taxText = kUnstated;
    if (desktop) {
        // On the desktop an empty province or district also falls back to the contract's value.
        // The small-screen branch falls back only when the record has none.
        provinceText = province && !contractDetailsText(*province).isEmpty()
                           ? DisplayUtils::getDisplayValue(contractDetailsText(*province))
                           : contract.buildingProvince();
        districtText = district && !contractDetailsText(*district).isEmpty()
                           ? DisplayUtils::getDisplayValue(contractDetailsText(*district))
                           : contract.buildingDistrict();
        if (tax) {
            const QString t = contractDetailsText(*tax).trimmed();
            // The text "9123" is handled like an empty tax number, so the row keeps
            // "Belirtilmemiş". The comparison uses the trimmed text.
            if (!t.isEmpty() && t != QLatin1String("9123"))
                taxText = DisplayUtils::formatTaxNumberForDisplay(contractDetailsText(*tax));
        }
    } else {
        provinceText = province ? contractDetailsText(*province) : contract.buildingProvince();
        districtText = district ? contractDetailsText(*district) : contract.buildingDistrict();
        if (tax)
            taxText = contractDetailsText(*tax);
    }
    return {{QStringLiteral("Bina Adı"), name ? contractDetailsText(*name) : contract.buildingName},
            {QStringLiteral("Adres"), address ? contractDetailsText(*address) : contract.buildingAddress()},
            {QStringLiteral("İl"), provinceText},
            {QStringLiteral("İlçe"), districtText},
            {QStringLiteral("Vergi No"), taxText}};
}

std::optional<QStringList> specialTerms(const Contract& contract)
{
    const QJsonValue info = contract.contractDetails.value(QStringLiteral("contractInfo"));
    const QJsonValue older = contract.contractDetails.value(QStringLiteral("contract_details"));
    const QJsonValue newerTerms = info.isObject() ? info.toObject().value(QStringLiteral("specialTerms")) : QJsonValue();
    const QJsonValue olderTerms = older.isObject() ? older.toObject().value(QStringLiteral("specialTerms")) : QJsonValue();
    // The newer terms count only as a non-empty array, the older ones as any object. An older
    // object without usable terms therefore gives an empty list, which differs from none: the
    // section is still shown.
    const bool shown = (newerTerms.isArray() && !newerTerms.toArray().isEmpty()) || olderTerms.isObject();
    if (!shown)
        return std::nullopt;
    QStringList rows;
    if (newerTerms.isArray()) {
        for (const QJsonValue& item : newerTerms.toArray())
            rows.append(item.isNull() || item.isUndefined() ? QString() : contractDetailsText(item));
        return rows;
    }
    const QJsonObject terms = olderTerms.toObject();
    // The older shape has the fixed keys term1 to term3, and here missing or empty ones are
    // skipped instead of kept.
    for (int i = 1; i <= 3; ++i) {
        const QJsonValue term = terms.value(QStringLiteral("term%1").arg(i));
        if (term.isNull() || term.isUndefined())
            continue;
        const QString text = contractDetailsText(term);
        if (!text.isEmpty())
            rows.append(text);
    }
    return rows;
}

QString groupKeyOf(const Elevator& elevator)
{
    if (!elevator.rawCustomLabel)
        return {};
    const QString& label = *elevator.rawCustomLabel;
    // The leading blank is part of the match: "A Blok Asansör 2" gives "A Blok", while "Asansör 2"
    // has no block part and gives an empty key, the same as an elevator without a label.
    const int at = label.indexOf(QStringLiteral(" Asansör"));
    return at < 0 ? QString() : label.left(at);
}

QList<ElevatorGroup> groupElevators(const QList<Elevator>& elevators)
{
    QList<ElevatorGroup> groups;
    for (const Elevator& e : elevators) {
        const QString key = groupKeyOf(e);
        // Groups keep the order in which their keys first appear, and members need not be
        // adjacent: blocks B, A, B give B with two elevators, then A with one. Elevators without a
        // block share the group with the empty key. The search is repeated for each elevator
        // because append can invalidate iterators.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const ElevatorGroup& g) { return g.key == key; });
        if (it == groups.end())
            groups.append({key, {e}});
        else
            it->elevators.append(e);
    }
    return groups;
}

Chip warrantyChip(const QDateTime& end, const QDateTime& now, bool desktop)
{
    const qint64 days = wholeDaysBetween(now, end);
    const QString day = contractDetailsDay(end);
    // Both patterns take the days first and the date second, so the calls below serve either form.
    const QString left = desktop ? QStringLiteral("🛡️ %1 gün kaldı - %2") : QStringLiteral("🛡️ %1 gün - %2");
    // The bands run from the top down, so each test relies on the one before: 91 days and more are
    // green, 31 to 90 orange, 1 to 30 red, and the rest grey.
    if (days > 90)
        return {QStringLiteral("🛡️ Garantili - ") + day, QColor(0x2E, 0x7D, 0x32)};
    if (days >= 31)
        return {left.arg(days).arg(day), QColor(0xE6, 0x51, 0x00)};
    if (days >= 1)
        return {left.arg(days).arg(day), QColor(0xC6, 0x28, 0x28)};
    return {QStringLiteral("Garanti bitti - ") + day, QColor(0x61, 0x61, 0x61)};
}

QString translateElevatorType(const QString& type)
{
    static const QList<QPair<QString, QString>> names{
        {QStringLiteral("passenger"), QStringLiteral("İnsan")},
        {QStringLiteral("freight"), QStringLiteral("Yük")},
        {QStringLiteral("stretcher"), QStringLiteral("Sedye")},
        {QStringLiteral("food"), QStringLiteral("Yemek")},
        {QStringLiteral("hydraulic"), QStringLiteral("Hidrolik")},
        {QStringLiteral("escalator"), QStringLiteral("Yürüyen Merdiven")},
        {QStringLiteral("panoramic"), QStringLiteral("Panoramik")},
        {QStringLiteral("movingplatform"), QStringLiteral("Yürüyen Platform")},
        {QStringLiteral("disabled"), QStringLiteral("Engelli")}};
    // The whole name is compared without regard to case, so "Freight" gives "Yük". An unknown type
    // is returned as it came, with its own capitals.
    const QString key = type.toLower();
    for (const auto& [english, turkish] : names)
        if (english == key)
            return turkish;
    return type;
}

QColor labelTint(LabelColor color)
{
    return BuildingViewRules::labelColour(color);
}

} // namespace ContractDetailsRules
