/*
 * Turns an issue's stored data into the texts, colours, lists and amounts of the detail page,
 * without keeping state between calls. The cost part rests on hasSavedPricedParts(): if the notes
 * hold a priced JSON list, that list takes precedence over issue.parts for the shown lines, the
 * parts cost and the editor alike. Edits travel the other way, from collectEditableParts() through
 * partsCostOf() for the sum to partsJson() for the text, whose non-empty lists
 * hasSavedPricedParts() recognises when they are read again.
 */
#include "screens/issues/issue_detail_rules.h"

#include "enums/elevator_type.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "utils/turkish_number.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

#include <cmath>

namespace IssueDetailRules {

namespace {

const QString kIdrNotGiven = QStringLiteral("Belirtilmemiş");

// A JSON value as a number, also from a text holding one.
std::optional<double> idrNumber(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

// A quantity as stored: a whole number without decimals.
QString idrQuantityText(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The limit keeps the cast to qint64 exact and in range. 3.0 becomes "3"; 2.5 fails the
        // floor test and is written with up to 15 digits as "2.5".
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // QJsonDocument only takes an array or object at the top, so the value is wrapped in an array
    // and the two brackets are cut off again: null becomes "[null]" and then "null".
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QString idrTrimmedOr(const QJsonValue& value, const QString& fallback)
{
    // Only strings and numbers yield text; a bool, null, array, object or missing value leads to
    // the fallback, as does a string of blanks.
    const QString text = value.isString() ? value.toString().trimmed()
                         : value.isDouble() ? idrQuantityText(value)
                                            : QString();
    return text.isEmpty() ? fallback : text;
}

} // namespace

// ---------------------------------------------------------------- summary

Coloured statusOf(IssueStatus status)
{
    // There is no default case, so the compiler can warn when a status is added without a text. A
    // value outside the enum ends in an empty text and an invalid colour.
    switch (status) {
    case IssueStatus::faulty:
        return {QStringLiteral("Arıza Bildirildi"), QColor(0xF4, 0x43, 0x36)};
    case IssueStatus::inProgress:
        return {QStringLiteral("Çözüm Süreci Devam Ediyor"), QColor(0x21, 0x96, 0xF3)};
    case IssueStatus::paused:
        return {QStringLiteral("Çözüm Duraklatıldı"), QColor(0xFF, 0x98, 0x00)};
    case IssueStatus::pendingApproval:
        return {QStringLiteral("Onay Bekliyor"), QColor(0x9C, 0x27, 0xB0)};
    case IssueStatus::resolved:
        return {QStringLiteral("Arıza Çözüldü"), QColor(0x4C, 0xAF, 0x50)};
    }
    return {QString(), QColor()};
}

QString unassignedText() { return QStringLiteral("Atanmadı"); }

QString lookupFailedText(const QString& technicianId)
{
    // Shows only the first five characters: "abcdef12" gives "Atanmadı (abcde...)".
    return QStringLiteral("Atanmadı (%1...)").arg(technicianId.left(5));
}

bool isGreyTechnicianText(const QString& text)
{
    // The first test is an exact match, so the text of lookupFailedText() is not grey although it
    // starts with the same word. The loading text is matched by its beginning, whatever follows
    // it.
    return text == unassignedText() || text.startsWith(QStringLiteral("Yükleniyor"));
}

QString dateTime(const QDateTime& time) { return time.toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

// -------------------------------------------------------------- checklist

ChecklistView::Looks checklistLooks() { return ChecklistView::detailLooks(QStringLiteral("Mevcut Değil")); }

ItemState itemState(const ChecklistItem& item)
{
    const ChecklistView::Look look = checklistLooks().of(item);
    return {look.text, look.color, look.icon};
}

// ---------------------------------------------------------------- elevator

QList<std::pair<QString, QString>> elevatorLines(const Elevator& e)
{
    QList<std::pair<QString, QString>> lines;
    lines.append({QStringLiteral("Bina"), e.buildingName});
    if (!e.address.isEmpty())
        lines.append({QStringLiteral("Adres"), e.address});
    // Both parts are joined by a slash, a single one stands alone, and with neither the line is
    // left out, so no stray slash appears.
    if (!e.province.isEmpty() && !e.district.isEmpty())
        lines.append({QStringLiteral("İl/İlçe"), e.province + QStringLiteral(" / ") + e.district});
    else if (!e.province.isEmpty() || !e.district.isEmpty())
        lines.append({QStringLiteral("İl/İlçe"), e.province.isEmpty() ? e.district : e.province});
    lines.append({QStringLiteral("Kimlik No"), DisplayUtils::getDisplayValue(e.serialNumber)});
    lines.append({QStringLiteral("Marka/Model"),
                  DisplayUtils::getDisplayValue(e.brand) + QLatin1Char(' ') + DisplayUtils::getDisplayValue(e.model)});
    lines.append({QStringLiteral("Tür"), displayName(e.type)});
    lines.append({QStringLiteral("Kapasite"), DisplayUtils::getDisplayValueForCapacity(e.capacity)});
    lines.append({QStringLiteral("Durak Sayısı"), DisplayUtils::getDisplayValueForStops(e.numberOfStops)});
    lines.append({QStringLiteral("Hız"), DisplayUtils::getDisplayValueForSpeed(e.speed)});
    lines.append({QStringLiteral("Dişli"), DisplayUtils::formatHasGearForDisplay(e.hasGear)});
    lines.append({QStringLiteral("Mot"), DisplayUtils::formatHasMotorForDisplay(e.hasMotor)});
    lines.append({QStringLiteral("Halat Ölçüsü"), e.ropeSize.isEmpty() ? kIdrNotGiven : e.ropeSize});
    return lines;
}

// ------------------------------------------------------------------- media

QList<MaintenanceMedia> distinctMedia(const QList<MaintenanceMedia>& media)
{
    QSet<QString> seen;
    QList<MaintenanceMedia> out;
    for (const MaintenanceMedia& m : media) {
        // The kind belongs to the key, so one address stored as a photo and as a video stays in
        // the list twice. Whatever is not a video counts as a photo, the same split photoCount()
        // makes. The first of several equal entries is kept, in its original place.
        const QString key = (m.mediaType == MediaType::video ? QStringLiteral("video") : QStringLiteral("photo")) +
                            QLatin1Char(':') + m.photoUrl;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(m);
    }
    return out;
}

QStringList distinctAddresses(const QStringList& addresses)
{
    QStringList out;
    for (const QString& a : addresses)
        if (!out.contains(a))
            out.append(a);
    return out;
}

int photoCount(const QList<MaintenanceMedia>& media)
{
    return int(std::count_if(media.cbegin(), media.cend(), [](const MaintenanceMedia& m) {
        return m.mediaType != MediaType::video;
    }));
}

// Taken as the remainder, so the two counts add up to the size of the list.
int videoCount(const QList<MaintenanceMedia>& media) { return int(media.size()) - photoCount(media); }

// ------------------------------------------------------------------- costs

QString money(double amount) { return QString::number(amount, 'f', 2) + QStringLiteral(" ₺"); }

QString decimalText(double value)
{
    // JSON has no notation for NaN or infinity; writing either would make the whole parts list
    // unreadable.
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    // Uses the JSON writer for the digits and then marks whole numbers as decimals: 5 becomes "5"
    // and then "5.0", 12.5 stays as it is. A text with an exponent gets no suffix, which would
    // break the number.
    QString text = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('E')))
        text += QStringLiteral(".0");
    return text;
}

double readDecimal(const QString& text, double fallback)
{
    // Text that does not parse gives the fallback, so a caller cannot tell a rejected entry from
    // one that equals the fallback.
    return TurkishNumber::parse(text, TurkishNumber::Rule{.maxDecimals = 3, .grouping = true, .negative = true})
        .value_or(fallback);
}

QList<QJsonObject> replacedPartsFromJson(const Issue& issue)
{
    if (!issue.replacedPartsNotes)
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(issue.replacedPartsNotes->toUtf8(), &error);
    // Missing notes and valid JSON that is not an array also give an empty list, but only
    // unparsable text is logged.
    if (error.error != QJsonParseError::NoError) {
        Logger::error(QStringLiteral("Error parsing replaced_parts_notes from JSON"), error.errorString());
        return {};
    }
    if (!doc.isArray())
        return {};
    QList<QJsonObject> out;
    // An entry that is not an object becomes an empty object instead of being dropped, so the
    // number of lines matches the stored array.
    for (const QJsonValue& v : doc.array())
        out.append(v.toObject());
    return out;
}

bool hasSavedPricedParts(const Issue& issue)
{
    // Notes can be free text. Looking at the first character settles that case without parsing and
    // without an error in the log.
    if (!issue.replacedPartsNotes || !issue.replacedPartsNotes->trimmed().startsWith(QLatin1Char('[')))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(issue.replacedPartsNotes->toUtf8());
    if (!doc.isArray())
        return false;
    const QJsonArray list = doc.array();
    // an empty saved list is the manager's too: every part was removed
    if (list.isEmpty())
        return issue.isManagerApproved.value_or(false);
    // One line without the key makes the whole list count as unpriced: a list with a price on its
    // first line only fails. Only the presence of the key matters, so a price of null passes.
    // all_of is true for an empty list, which is why that case is decided beforehand.
    return std::all_of(list.cbegin(), list.cend(),
                       [](const QJsonValue& v) { return v.isObject() && v.toObject().contains(QLatin1String("price")); });
}

QList<QJsonObject> partLines(const Issue& issue)
{
    // The saved priced list comes first, even when it is empty by approval and issue.parts still
    // has entries; otherwise removed parts would come back. Unpriced notes are used only when
    // issue.parts has nothing.
    if (hasSavedPricedParts(issue))
        return replacedPartsFromJson(issue);
    if (issue.parts && !issue.parts->isEmpty()) {
        QList<QJsonObject> lines;
        for (const IssuePart& p : *issue.parts)
            lines.append({{QStringLiteral("name"), p.name},
                          {QStringLiteral("quantity"), p.quantity},
                          {QStringLiteral("price"), p.price},
                          {QStringLiteral("unit"), QStringLiteral("ad.")}});
        return lines;
    }
    return replacedPartsFromJson(issue);
}

QString partLineText(const QJsonObject& line)
{
    // A line with name "Kablo", quantity 2, price 15 and no unit reads "- Kablo (2 ad.) (Birim
    // Fiyat: 15.00 ₺)". Without a quantity the first bracket is left out.
    QString text = QStringLiteral("- ") + idrTrimmedOr(line.value(QLatin1String("name")), QStringLiteral("Bilinmeyen malzeme"));
    const QJsonValue quantity = line.value(QLatin1String("quantity"));
    if (!quantity.isUndefined() && !quantity.isNull())
        text += QStringLiteral(" (") + idrQuantityText(quantity) + QLatin1Char(' ') +
                idrTrimmedOr(line.value(QLatin1String("unit")), QStringLiteral("ad.")) + QLatin1Char(')');
    // Only a JSON number is shown as an amount; anything else gives a dash, which keeps an unknown
    // price apart from a price of zero.
    const QJsonValue price = line.value(QLatin1String("price"));
    text += QStringLiteral(" (Birim Fiyat: ") + (price.isDouble() ? money(price.toDouble()) : QStringLiteral("-")) +
            QLatin1Char(')');
    return text;
}

double shownPartsCost(const Issue& issue)
{
    if (!hasSavedPricedParts(issue))
        return issue.derivePartsCost();
    // A stored positive total wins over the lines. With a stored total of 0 or none, lines of 2 x
    // 15 and 1 x 10 give 40; a quantity or price that cannot be read counts as 0.
    if (issue.partsCost && *issue.partsCost > 0)
        return *issue.partsCost;
    double sum = 0;
    for (const QJsonObject& line : partLines(issue))
        sum += idrNumber(line.value(QLatin1String("quantity"))).value_or(0) *
               idrNumber(line.value(QLatin1String("price"))).value_or(0);
    // A negative sum is shown as 0.
    return sum > 0 ? sum : 0;
}

bool showsCostSection(const Issue& issue)
{
    if (issue.status != IssueStatus::resolved)
        return false;
    // has_value() is asked rather than the amount, so a labour cost stored as 0 still opens the
    // section.
    return issue.isManagerApproved.value_or(false) || issue.laborCost.has_value() || issue.partsCost.has_value() ||
           !partLines(issue).isEmpty();
}

QString paymentStatusText(const Issue& issue)
{
    // The free status is decided first and overrides any amounts. For the others a single positive
    // amount is enough, and unset costs count as 0.
    if (issue.paymentStatus == PaymentStatus::free)
        return QStringLiteral("Ücret alınmayacak");
    const bool charged = issue.laborCost.value_or(0) > 0 || issue.partsCost.value_or(0) > 0 || issue.totalCost() > 0;
    return charged ? QStringLiteral("Ücretli") : QStringLiteral("Ücret alınmayacak");
}

QString paymentStatusLabel(PaymentStatus status)
{
    switch (status) {
    case PaymentStatus::free:
        return QStringLiteral("Ücretsiz");
    case PaymentStatus::paid:
        return QStringLiteral("Ödendi");
    case PaymentStatus::unpaid:
        return QStringLiteral("Ödenmedi");
    }
    return QString();
}

bool canEditResolvedCosts(const Issue& issue, const std::optional<User>& user)
{
    // The user is tested before being dereferenced, so with nobody signed in the answer is false.
    // A resolved issue stays closed to cost edits until the approval is set.
    return issue.status == IssueStatus::resolved && issue.isManagerApproved.value_or(false) && user &&
           user->role == UserRole::manager;
}

QList<EditablePart> collectEditableParts(const Issue& issue)
{
    QList<EditablePart> parts;
    // Follows the same precedence as partLines(), so the editor opens with the parts the page
    // shows.
    if (!hasSavedPricedParts(issue) && issue.parts && !issue.parts->isEmpty()) {
        for (const IssuePart& p : *issue.parts)
            parts.append({p.name, double(p.quantity), p.price, QStringLiteral("ad.")});
        return parts;
    }
    for (const QJsonObject& line : replacedPartsFromJson(issue)) {
        const QJsonValue name = line.value(QLatin1String("name"));
        const QJsonValue unit = line.value(QLatin1String("unit"));
        // A missing name stays empty here instead of taking the placeholder of partLineText(),
        // which would otherwise be saved as a real name.
        parts.append({name.isString() ? name.toString() : QString(),
                      idrNumber(line.value(QLatin1String("quantity"))).value_or(0),
                      idrNumber(line.value(QLatin1String("price"))).value_or(0),
                      unit.isString() ? unit.toString() : QStringLiteral("ad.")});
    }
    return parts;
}

double partsCostOf(const QList<EditablePart>& parts)
{
    // A single NaN would spoil the whole sum, so values that are not finite count as 0.
    // decimalText() writes them as 0.0, so the saved lines agree with this total.
    double sum = 0;
    for (const EditablePart& p : parts)
        sum += (std::isfinite(p.quantity) ? p.quantity : 0) * (std::isfinite(p.price) ? p.price : 0);
    return sum;
}

QString partsJson(const QList<EditablePart>& parts)
{
    QStringList entries;
    for (const EditablePart& p : parts) {
        // The JSON writer adds the quotes and escapes the content, so a quote or backslash in a
        // name cannot break the list.
        const QString name = QString::fromUtf8(
            QJsonDocument(QJsonArray{p.name}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        const QString unit = QString::fromUtf8(
            QJsonDocument(QJsonArray{p.unit}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        // The values go into one arg() call, which replaces all places in a single pass; with
        // chained calls a name containing "%2" would itself be filled in. One entry reads
        // {"name":"Kablo","quantity":2.0,"price":15.0,"unit":"ad."}.
        entries.append(QStringLiteral("{\"name\":%1,\"quantity\":%2,\"price\":%3,\"unit\":%4}")
                           .arg(name, decimalText(p.quantity), decimalText(p.price), unit));
    }
    // No parts give "[]", which hasSavedPricedParts() accepts only on an approved issue.
    return QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString initialNote(const Issue& issue)
{
    if (issue.managerRemarks && !issue.managerRemarks->isEmpty())
        return *issue.managerRemarks;
    // The total is read at the moment of the call, so this has to run before new costs are put
    // into the issue; otherwise the note would give the new total as the old one.
    return QStringLiteral("Ücret güncellendi - eski toplam: ") + money(issue.totalCost());
}

} // namespace IssueDetailRules
