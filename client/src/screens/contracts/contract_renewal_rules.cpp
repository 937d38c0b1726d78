/*
 * Computes the values of a contract renewal: its period, the elevators carried over, their fees,
 * the JSON details to store and the texts the review shows. Elevators pass through
 * carriedElevators() into specs, their fees are resolved by individualFee() from the typed text or
 * the carried fee, and renewalDetails() writes the result over a copy of the old details. Reading
 * goes the other way: storedSpecialTerms() and buildingValues() search the recorded JSON under
 * several keys and fall back step by step. The functions keep no state, and the current time is
 * passed in by the caller.
 */
#include "screens/contracts/contract_renewal_rules.h"

#include "utils/date_time_utils.h"
#include "utils/turkish_number.h"

#include <QJsonArray>

#include <cmath>

namespace ContractRenewalRules {

namespace {

// Gives a JSON scalar as text: 3.0 becomes "3", 2.5 stays "2.5", true becomes "true". Null, a
// missing key, an array or an object gives an empty text, which callers treat as not recorded. The
// 1e15 bound keeps the cast to qint64 within range.
QString renewalRulesText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        return number == std::floor(number) && std::abs(number) < 1e15 ? QString::number(qint64(number))
                                                                        : QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// Accepts a number or a numeric text. 2.9 is cut to 2 and " 3 " gives 3, while "2.5", "abc" or a
// missing value gives 0.
int renewalRulesWhole(const QJsonValue& value)
{
    if (value.isDouble())
        return int(value.toDouble());
    bool ok = false;
    const int whole = value.toString().trimmed().toInt(&ok);
    return ok ? whole : 0;
}

} // namespace

// Lengths are counted in days, not calendar years: a start on 01.06.2025 ends on 01.06.2026, but
// one on 01.06.2027 ends on 31.05.2028 because a leap day lies between. The time of day comes
// along from the contract's end or from now.
Period defaultPeriod(const Contract& contract, const QDateTime& now)
{
    Period p;
    p.start = contract.isExpired(now) ? now : contract.contractEndDate.addDays(1);
    p.end = p.start.addDays(365);
    const QDateTime latest = now.addDays(730);
    // The end moves together with the capped start so the length stays 365 days. For a contract
    // ending 1000 days ahead, the period runs from day 730 to day 1095.
    if (p.start > latest) {
        p.start = latest;
        p.end = latest.addDays(365);
    }
    return p;
}

Period withStart(const Period& period, const QDateTime& start)
{
    Period p{start, period.end};
    // An end equal to the start counts as too early. Moving the start within the period only
    // shortens it; the end is not pushed along.
    if (p.end <= p.start)
        p.end = p.start.addDays(365);
    return p;
}

QString blockNameOf(const Elevator& elevator, int position)
{
    const QString label = elevator.rawCustomLabel.value_or(QString());
    // The marker includes its leading blank, so the name is cut without a trailing one. "Asansör
    // 2" has no such blank in front and gives "Blok 3" at position 3.
    const QString marker = QStringLiteral(" Asansör");
    const qsizetype at = label.indexOf(marker);
    if (at >= 0)
        return label.left(at);
    return QStringLiteral("Blok %1").arg(position);
}

// A fee of 3000 over four ids gives 750. With no ids the whole fee is returned, which also avoids
// a division by zero. The divisor is the contract's id count, not the number of active elevators.
double fallbackFee(const Contract& contract)
{
    const int count = int(contract.elevatorIds.size());
    return count > 0 ? contract.monthlyMaintenanceFee / count : contract.monthlyMaintenanceFee;
}

ElevatorTechnicalSpecs carriedSpecs(const Elevator& elevator, int position, const Contract& contract,
                                    const QDateTime& now)
{
    ElevatorTechnicalSpecs s;
    s.id = elevator.id;
    // The id stands in for a missing serial number, so the field is empty only if both are.
    s.serialNumber = elevator.serialNumber.isEmpty() ? elevator.id : elevator.serialNumber;
    s.blockName = blockNameOf(elevator, position);
    s.brand = elevator.brand;
    s.model = elevator.model;
    s.capacity = elevator.capacity;
    s.speed = elevator.speed;
    s.numberOfStops = elevator.numberOfStops;
    s.ropeSize = elevator.ropeSize;
    s.hasGear = elevator.hasGear.value_or(false);
    s.hasMotor = elevator.hasMotor.value_or(false);
    // the elevator keeps its own type and warranty
    s.type = elevator.type;
    // A fee of zero or less counts as not set and is replaced by the elevator's share of the
    // contract fee.
    s.monthlyFee = elevator.monthlyMaintenanceFee > 0 ? elevator.monthlyMaintenanceFee : fallbackFee(contract);
    s.hasWarranty = elevator.hasWarranty;
    // The date is carried only with the warranty flag, so a leftover date on an elevator without
    // warranty is dropped.
    s.warrantyEndDate = elevator.hasWarranty ? elevator.warrantyEnd : std::nullopt;
    s.includeInMaintenance = true;
    s.includeVat = true;
    s.createdAt = now;
    s.updatedAt = now;
    return s;
}

QList<ElevatorTechnicalSpecs> carriedElevators(const QList<Elevator>& elevators, const Contract& contract,
                                               const QDateTime& now)
{
    QList<ElevatorTechnicalSpecs> carried;
    // The position counts the elevators already carried, not the place in the input. With the
    // second of three inactive, the others get positions 1 and 2 and the fallback block names have
    // no gap.
    for (const Elevator& e : elevators)
        if (e.isActive)
            carried.append(carriedSpecs(e, int(carried.size()) + 1, contract, now));
    return carried;
}

// An empty result means "no amount", which is different from 0: a typed zero is accepted as a fee.
// Blank text also gives none here, so individualFee() has to sort it out before calling.
std::optional<double> parseFee(const QString& raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<double> value = TurkishNumber::parse(text, 2);
    if (!value || !std::isfinite(*value) || *value < 0)
        return std::nullopt;
    return value;
}

QString feeText(double fee)
{
    // Up to 15 significant digits are kept. 1500 prints as "1500" and gets ".0", 1250.5 is left
    // alone, and 1e15 prints as "1e+15", where the test for "e" prevents a broken "1e+15.0".
    QString text = QString::number(fee, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<double> individualFee(const ElevatorTechnicalSpecs& specs, const std::optional<QString>& typed)
{
    // An untouched or emptied field means the carried fee, so only text that is present but not an
    // amount gives none.
    if (!typed || typed->trimmed().isEmpty())
        return specs.monthlyFee;
    return parseFee(*typed);
}

// Fields are looked up by elevator id. With carried fees of 500 and 600 and "750" typed for the
// second, the total is 1250; one unreadable text makes the whole total none. An empty list gives
// 0.
std::optional<double> totalFee(const QList<ElevatorTechnicalSpecs>& specs, const QHash<QString, QString>& typed)
{
    double total = 0;
    for (const ElevatorTechnicalSpecs& s : specs) {
        const auto it = typed.constFind(s.id);
        const std::optional<double> fee = individualFee(s, it == typed.constEnd() ? std::nullopt
                                                                                 : std::optional<QString>(*it));
        if (!fee)
            return std::nullopt;
        total += *fee;
    }
    return total;
}

// The fee is a separate argument because a typed one overrides the carried one: "monthlyFee" takes
// the argument and s.monthlyFee is not written.
QJsonObject elevatorMap(const ElevatorTechnicalSpecs& s, double fee)
{
    return {{"id", s.id},
            {"serialNumber", s.serialNumber},
            {"blockName", s.blockName},
            {"brand", s.brand},
            {"model", s.model},
            {"type", enumName(s.type)},
            {"capacity", s.capacity},
            {"speed", s.speed},
            {"numberOfStops", s.numberOfStops},
            {"ropeSize", s.ropeSize},
            {"hasGear", s.hasGear},
            {"hasMotor", s.hasMotor},
            {"monthlyFee", fee},
            {"hasWarranty", s.hasWarranty},
            {"warrantyEndDate", s.warrantyEndDate ? QJsonValue(DateTimeUtils::toIso(*s.warrantyEndDate))
                                                  : QJsonValue(QJsonValue::Null)},
            {"includeInMaintenance", s.includeInMaintenance},
            {"includeVat", s.includeVat}};
}

// Starts from a copy, so keys not set here pass into the renewal unchanged and the contract itself
// is not altered.
QJsonObject renewalDetails(const Contract& contract, const Entries& e)
{
    QJsonObject details = contract.contractDetails;
    if (e.customerSignature || e.technicianSignature) {
        // Merged into the recorded signatures: when only the customer signed, a recorded
        // "technician" entry stays as it was.
        QJsonObject signatures = details.value("signatures").toObject();
        if (e.customerSignature)
            signatures.insert("customer", *e.customerSignature);
        if (e.technicianSignature)
            signatures.insert("technician", *e.technicianSignature);
        details.insert("signatures", signatures);
    }
    QJsonArray elevators;
    double total = 0;
    for (const ElevatorTechnicalSpecs& s : e.elevators) {
        const auto it = e.typedFees.constFind(s.id);
        // Text that is no amount falls back to the carried fee here, whereas totalFee() reports
        // none for it. A caller that wants to stop on such text has to ask totalFee() first.
        const double fee = individualFee(s, it == e.typedFees.constEnd() ? std::nullopt : std::optional<QString>(*it))
                               .value_or(s.monthlyFee);
        total += fee;
        elevators.append(elevatorMap(s, fee));
    }
    // This object is replaced as a whole, unlike "contractInfo" below, which keeps its other keys.
    // The count is stored as text and the total as a number; the same total goes into
    // "monthly_fee".
    details.insert("elevatorInfo", QJsonObject{{"count", QString::number(e.elevators.size())},
                                               {"useNewSpecsSystem", true},
                                               {"totalMonthlyFee", total},
                                               {"elevators", elevators}});
    QJsonObject info = details.value("contractInfo").toObject();
    info.insert("contract_start_date", DateTimeUtils::toIso(e.start));
    info.insert("contract_end_date", DateTimeUtils::toIso(e.end));
    info.insert("monthly_fee", total);
    QJsonArray terms;
    // Blank terms are left out, so the array can be shorter than three and positions are not kept:
    // a term typed only in the third field comes back in the first one when read again.
    for (const QString& term : e.specialTerms)
        if (!term.trimmed().isEmpty())
            terms.append(term.trimmed());
    info.insert("specialTerms", terms);
    // toObject() returned a copy, so the edited object has to be inserted again to take effect.
    details.insert("contractInfo", info);
    return details;
}

QStringList storedSpecialTerms(const QJsonObject& details)
{
    QStringList terms;
    const QJsonValue list = details.value("contractInfo").toObject().value("specialTerms");
    if (details.value("contractInfo").isObject() && list.isArray())
        for (const QJsonValue& v : list.toArray())
            if (!v.isNull() && !v.isUndefined() && !renewalRulesText(v).trimmed().isEmpty())
                terms.append(renewalRulesText(v).trimmed());
    // The second source is tried whenever the first gave no usable term, which includes a list
    // that is present but holds only blanks.
    if (terms.isEmpty() && details.value("contract_details").isObject()) {
        const QJsonValue map = details.value("contract_details").toObject().value("specialTerms");
        if (map.isObject())
            for (int i = 1; i <= 3; ++i) {
                const QJsonValue v = map.toObject().value(QStringLiteral("term%1").arg(i));
                if (!v.isNull() && !v.isUndefined() && !renewalRulesText(v).isEmpty())
                    terms.append(renewalRulesText(v));
            }
    }
    // Padding and cutting give exactly three texts, one for each field. With only "term1" and
    // "term3" recorded, the result is those two followed by an empty text.
    while (terms.size() < 3)
        terms.append(QString());
    return terms.mid(0, 3);
}

QString money(double value) { return QStringLiteral("₺") + TurkishNumber::format(value, 2); }

QString reviewFee(double value) { return value == 0 ? QStringLiteral("Ücretsiz") : money(value); }

QString feeWithChange(double newFee, double currentFee)
{
    const QString text = money(newFee);
    if (newFee == currentFee)
        return text;
    // A rise from 1000 to 1250 gives "+25.0%" and a drop from 1200 to 900 gives "-25.0%": the
    // percentage is absolute and the sign is added apart. From a fee of 0 the change is shown as
    // 100, since dividing by it is impossible.
    double percent = 0;
    if (currentFee == 0 && newFee > 0)
        percent = 100;
    else if (currentFee > 0)
        percent = std::abs((newFee - currentFee) / currentFee * 100);
    const QString sign = newFee - currentFee > 0 ? QStringLiteral("+") : QStringLiteral("-");
    return QStringLiteral("%1 (%2%3%)").arg(text, sign, QString::number(percent, 'f', 1));
}

QJsonObject recordedMap(const QJsonObject& details, const char* first, const char* second)
{
    // The first key wins by being present, not by its content: if it holds null or a text, the
    // result is an empty object and the second key is not consulted.
    const QJsonValue v = details.contains(QLatin1String(first)) ? details.value(QLatin1String(first))
                                                                 : details.value(QLatin1String(second));
    return v.toObject();
}

QString buildingTypeName(BuildingType type)
{
    switch (type) {
    case BuildingType::apartment: return QStringLiteral("Apartman");
    case BuildingType::office: return QStringLiteral("İş Merkezi");
    case BuildingType::mall: return QStringLiteral("AVM");
    case BuildingType::hospital: return QStringLiteral("Hastane");
    case BuildingType::hotel: return QStringLiteral("Otel");
    case BuildingType::other: return QStringLiteral("Diğer");
    }
    // Reached only by a value outside the listed enumerators; a new building type needs its own
    // case above or it is shown as "Diğer".
    return QStringLiteral("Diğer");
}

// Texts are taken from the loaded building first, then "buildingInfo", then "building", then the
// contract's own fields, and at last "Belirtilmemiş". Each field is resolved alone, so one result
// can mix sources.
BuildingValues buildingValues(const Contract& contract, const std::optional<Building>& loaded)
{
    const QString missing = QStringLiteral("Belirtilmemiş");
    const QJsonObject info = contract.contractDetails.value("buildingInfo").toObject();
    const QJsonObject building = contract.contractDetails.value("building").toObject();
    // With skipMissing, a recorded "Belirtilmemiş" is passed over: if "buildingInfo" holds it as
    // the address and "building" holds a real one, the real one is returned. The name is looked up
    // without this.
    const auto stored = [&](const char* key, bool skipMissing) -> QString {
        for (const QJsonObject* map : {&info, &building}) {
            const QString v = renewalRulesText(map->value(QLatin1String(key)));
            if (!v.isEmpty() && !(skipMissing && v == missing))
                return v;
        }
        return {};
    };
    const auto pick = [&](const QString& fromLoaded, const char* key, bool skipMissing, const QString& last) {
        if (!fromLoaded.isEmpty())
            return fromLoaded;
        const QString s = stored(key, skipMissing);
        if (!s.isEmpty())
            return s;
        return last.isEmpty() ? missing : last;
    };
    BuildingValues v;
    v.name = pick(loaded ? loaded->name : QString(), "name", false, contract.buildingName);
    v.address = pick(loaded ? loaded->address : QString(), "address", true,
                     contract.buildingAddress() == missing ? QString() : contract.buildingAddress());
    v.district = pick(loaded ? loaded->district : QString(), "district", true,
                      contract.buildingDistrict() == missing ? QString() : contract.buildingDistrict());
    v.province = pick(loaded ? loaded->province : QString(), "province", true,
                      contract.buildingProvince() == missing ? QString() : contract.buildingProvince());
    // A loaded building settles type and block count by itself, even with a count of 0; the
    // recorded values are read only without one.
    if (loaded) {
        v.type = buildingTypeName(loaded->type);
        v.numberOfBlocks = loaded->numberOfBlocks;
    } else {
        const QJsonObject& map = contract.contractDetails.value("buildingInfo").isObject() ? info : building;
        QString text = renewalRulesText(map.contains("type") ? map.value("type") : map.value("buildingType"));
        // Keeps the part after the last dot, in lower case: "BuildingType.Hotel" becomes "hotel"
        // and is shown as "Otel". A text matching no enumerator is shown as it stands after this
        // step.
        text = text.section(QLatin1Char('.'), -1).toLower();
        if (text.isEmpty()) {
            v.type = missing;
        } else {
            v.type = text;
            for (BuildingType t : enumValues<BuildingType>())
                if (enumName(t).toLower() == text)
                    v.type = buildingTypeName(t);
        }
        // The first map that is not empty decides the count, even if it has no count key; the
        // result is then 0 and the second map is not read.
        for (const QJsonObject* m : {&info, &building}) {
            if (m->isEmpty())
                continue;
            v.numberOfBlocks = renewalRulesWhole(m->contains("numberOfBlocks") ? m->value("numberOfBlocks")
                                                                               : m->value("number_of_blocks"));
            break;
        }
    }
    // Block names come from the recorded details even when a building was loaded. The first map
    // holding an array is used, including an empty array.
    for (const QJsonObject* m : {&info, &building}) {
        const QJsonValue names = m->contains("blockNames") ? m->value("blockNames") : m->value("block_names");
        if (names.isArray()) {
            for (const QJsonValue& n : names.toArray())
                v.blockNames.append(renewalRulesText(n));
            break;
        }
    }
    return v;
}

} // namespace ContractRenewalRules
