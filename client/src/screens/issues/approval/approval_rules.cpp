/*
 * Holds the stateless logic behind the approval list and forms: choosing, filtering and sorting
 * pending issues, reading replaced parts out of an issue's notes, totalling costs, and turning a
 * stored maintenance state into checklist items. Typed amounts pass through one number rule,
 * shared by the field checks and the totals, so both read a text alike. The JSON helpers throw on
 * malformed data, and the functions that call them catch it and fall back to a plain result, so a
 * bad record does not reach the caller as an exception.
 */
#include "screens/issues/approval/approval_rules.h"

#include "screens/maintenance_run/maintenance_run_state.h"

#include "providers/lists/issue_list_rules.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "utils/turkish_number.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QHash>

#include <functional>

#include <algorithm>
#include <stdexcept>

namespace ApprovalRules {

namespace {
// costs and prices as typed: "1.250,50", "12,5" or "12.5"
const TurkishNumber::Rule kAmountRule{.maxDecimals = 2, .grouping = true, .negative = true};
} // namespace

bool isPending(const Issue& issue)
{
    return !issue.isArchived && issue.status == IssueStatus::pendingApproval;
}

// Urgent issues come first and, within each group, the newest. Reports of urgent 09:00, normal
// 12:00 and urgent 10:00 come out as urgent 10:00, urgent 09:00, normal 12:00. The stable sort
// leaves equal entries in the order they were given.
QList<Issue> pendingInLoadOrder(const QList<Issue>& issues)
{
    QList<Issue> pending;
    for (const Issue& issue : issues)
        if (isPending(issue))
            pending.append(issue);
    std::stable_sort(pending.begin(), pending.end(), [](const Issue& a, const Issue& b) {
        if (a.isUrgent != b.isUrgent)
            return a.isUrgent;
        return a.reportTime > b.reportTime;
    });
    return pending;
}

namespace {

// The needle must already have gone through IssueListRules::lowered, because only the issue's
// texts are lowered here. An absent technician name or category simply does not match.
bool approvalMatches(const Issue& issue, const QString& needle)
{
    const auto has = [&needle](const QString& text) { return IssueListRules::lowered(text).contains(needle); };
    return has(issue.title) || has(issue.description) || has(issue.buildingName) ||
           (issue.technicianName && has(*issue.technicianName)) || (issue.category && has(*issue.category));
}

} // namespace

// An issue has to pass each filter that is set. Unset filters and an empty search let it through,
// and so does an urgency other than "urgent" or "normal".
QList<Issue> filtered(const QList<Issue>& pending, const PendingFilters& f)
{
    const QString needle = IssueListRules::lowered(f.search);
    QList<Issue> kept;
    for (const Issue& issue : pending) {
        if (!needle.isEmpty() && !approvalMatches(issue, needle))
            continue;
        if (f.urgency == QLatin1String("urgent") && !issue.isUrgent)
            continue;
        if (f.urgency == QLatin1String("normal") && issue.isUrgent)
            continue;
        if (f.technicianId && issue.technicianId != f.technicianId)
            continue;
        // An empty category means no filter. With a real one chosen, an issue without a category
        // is dropped, since an unset optional never equals a set one.
        if (f.category && !f.category->isEmpty() && issue.category != f.category)
            continue;
        if (f.startDate && !(issue.reportTime > *f.startDate))
            continue;
        // The end date stands for a whole day, so 24 hours are added before an exclusive
        // comparison. An end of 10 May 00:00 keeps a report from 10 May 23:59 and drops one from
        // 11 May 00:00.
        if (f.endDate && !(issue.reportTime < f.endDate->addSecs(86400)))
            continue;
        kept.append(issue);
    }
    return sorted(kept, f.sortBy, f.ascending);
}

// Sorts a copy by the named key; an unknown key returns the issues in the order given, which is
// how the load order survives when no sort applies.
QList<Issue> sorted(const QList<Issue>& issues, const QString& sortBy, bool ascending)
{
    // -1, 0, 1 as "a before b" in the ascending direction
    std::function<int(const Issue&, const Issue&)> compare;
    if (sortBy == QLatin1String("date"))
        compare = [](const Issue& a, const Issue& b) { return a.reportTime < b.reportTime ? -1 : a.reportTime > b.reportTime ? 1 : 0; };
    else if (sortBy == QLatin1String("technician"))
        compare = [](const Issue& a, const Issue& b) {
            // Issues without a technician sort under the word "Bilinmeyen", so they land among the
            // names in B and not at an end. The comparison goes by character code, which puts "Ç"
            // after "Z".
            return QString::compare(a.technicianName.value_or(QStringLiteral("Bilinmeyen")),
                                    b.technicianName.value_or(QStringLiteral("Bilinmeyen")), Qt::CaseSensitive);
        };
    else if (sortBy == QLatin1String("building"))
        compare = [](const Issue& a, const Issue& b) { return QString::compare(a.buildingName, b.buildingName, Qt::CaseSensitive); };
    else if (sortBy == QLatin1String("urgency"))
        compare = [](const Issue& a, const Issue& b) { return a.isUrgent == b.isUrgent ? 0 : a.isUrgent ? -1 : 1; };
    else
        return issues;
    QList<Issue> list = issues;
    // Descending order flips the test instead of reversing the list, so equal issues keep their
    // incoming order in both directions. For "urgency", ascending means urgent first.
    std::stable_sort(list.begin(), list.end(), [&](const Issue& a, const Issue& b) {
        const int c = compare(a, b);
        return ascending ? c < 0 : c > 0;
    });
    return list;
}

// Start and end date count as one filter: an urgency, both dates and a technician give 3. The
// search text and the sorting are not counted.
int activeFilterCount(const PendingFilters& f)
{
    return int(bool(f.urgency)) + int(f.startDate || f.endDate) + int(bool(f.technicianId)) +
           int(f.category && !f.category->isEmpty());
}

// A key added here also needs an entry in columnDisplayName, which otherwise shows the raw key.
const QStringList& columnKeys()
{
    static const QStringList keys{"building", "issue", "date", "technician", "urgency", "category", "actions"};
    return keys;
}

QString columnDisplayName(const QString& key)
{
    static const QHash<QString, QString> names{{"building", "Yapı Adı"},     {"issue", "Arıza Türü"},
                                               {"date", "Tarih & Saat"},     {"technician", "Teknisyen"},
                                               {"urgency", "Aciliyet"},      {"category", "Kategori"},
                                               {"actions", "İşlemler"}};
    return names.value(key, key);
}

// An empty id counts the same as none, so both halves of the test are needed.
bool isMaintenanceIssue(const Issue& issue)
{
    return issue.detectedDuringMaintenanceId && !issue.detectedDuringMaintenanceId->isEmpty();
}

// QString::number ignores the locale: 1250.5 becomes "1250.50 ₺", with a point and no grouping.
QString moneyText(double amount)
{
    return QString::number(amount, 'f', 2) + QStringLiteral(" ₺");
}

QString timeText(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return QStringLiteral("%1.%2.%3 %4:%5").arg(d.day()).arg(d.month()).arg(d.year()).arg(t.hour()).arg(t.minute());
}

QString dayText(const QDateTime& time)
{
    const QDate d = time.date();
    return QStringLiteral("%1.%2.%3").arg(d.day()).arg(d.month()).arg(d.year());
}

// Keeps unreadable text apart from a real zero; use amountOf where that difference does not
// matter.
std::optional<double> optionalAmountOf(const QString& text)
{
    return TurkishNumber::parse(text, kAmountRule);
}

// Unreadable text counts as 0, so a total can be worked out while a field is half typed. It
// reports no error; laborError and unitPriceError do that.
double amountOf(const QString& text)
{
    return optionalAmountOf(text).value_or(0);
}

QString decimalText(double value)
{
    return DisplayUtils::realText(value);
}

// The index keeps two parts of the same name apart: "Kablo" at index 2 gives "Kablo_2". A key is
// therefore valid only while the part keeps its position.
QString partKey(const QString& name, int index)
{
    return name + QLatin1Char('_') + QString::number(index);
}

namespace {

// The notes' JSON list, or a failure naming why it is none.
QJsonArray approvalNotesList(const QString& notes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(notes.toUtf8(), &error);
    // A JSON object parses without an error, so being an array has to be checked separately.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw std::runtime_error(("replacedPartsNotes is no JSON list: " + error.errorString()).toStdString());
    return doc.array();
}

// Reads one element of the notes' list. A missing or null name becomes empty text and a missing
// quantity keeps the default of IssuePart, while a wrong type for either throws. Without withPrice
// the price is left at its default.
IssuePart approvalPartOf(const QJsonValue& element, bool withPrice)
{
    if (!element.isObject())
        throw std::runtime_error("a part is not a map");
    const QJsonObject map = element.toObject();
    IssuePart part;
    const QJsonValue name = map.value(QLatin1String("name"));
    if (!name.isUndefined() && !name.isNull() && !name.isString())
        throw std::runtime_error("a part's name is not text");
    part.name = name.toString();
    const QJsonValue quantity = map.value(QLatin1String("quantity"));
    if (!quantity.isUndefined() && !quantity.isNull()) {
        // The round trip through an integer finds fractions: 2.0 comes back as 2 and passes, 2.5
        // comes back as 2 and throws. A quantity stored as text, such as "2", throws as well.
        if (!quantity.isDouble() || quantity.toDouble() != double(qint64(quantity.toDouble())))
            throw std::runtime_error("a part's quantity is not a whole number");
        part.quantity = int(quantity.toDouble());
    }
    if (withPrice) {
        const QJsonValue price = map.value(QLatin1String("price"));
        // Prices may be stored as numbers or as typed text, so "12,50" gives 12.5. Unlike a bad
        // quantity, an unreadable price does not throw but becomes 0.
        part.price = price.isDouble() ? price.toDouble() : amountOf(price.isString() ? price.toString() : QStringLiteral("0"));
    }
    if (const QJsonValue unit = map.value(QLatin1String("unit")); unit.isString())
        part.unit = unit.toString();
    return part;
}

// Looks only at the first and last character to tell typed notes from a stored list. "[eski
// kablo]" passes here and fails later in approvalNotesList, so callers still need their catch.
bool approvalLooksLikeList(const QString& notes)
{
    return notes.startsWith(QLatin1Char('[')) && notes.endsWith(QLatin1Char(']'));
}

} // namespace

// Parts stored on the issue win over the notes. Notes that are plain text become a single part
// named after the whole text, with quantity 1 and price 0, so it can still be priced; empty notes
// and "[]" give no parts.
QList<IssuePart> partsForIssueApproval(const Issue& issue)
{
    if (issue.parts && !issue.parts->isEmpty())
        return *issue.parts;
    const QString notes = issue.replacedPartsNotes.value_or(QString());
    if (notes.isEmpty())
        return {};
    const QList<IssuePart> whole{IssuePart{.name = notes, .quantity = 1, .price = 0}};
    if (!approvalLooksLikeList(notes))
        return whole;
    // The list is built inside the try, so one malformed element discards the elements read before
    // it and the whole notes text is returned as one part.
    try {
        QList<IssuePart> parts;
        for (const QJsonValue& element : approvalNotesList(notes))
            parts.append(approvalPartOf(element, true));
        return parts;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error parsing replacedPartsNotes"), e);
        return whole;
    }
}

// Differs from partsForIssueApproval in two ways: stored prices are not read, and notes that are
// no readable list give no parts at all. notesAreKeptText tells that case apart from an issue
// without parts.
QList<IssuePart> partsForMaintenanceApproval(const Issue& issue)
{
    if (issue.parts && !issue.parts->isEmpty())
        return *issue.parts;
    const QString notes = issue.replacedPartsNotes.value_or(QString());
    if (notes.isEmpty() || !approvalLooksLikeList(notes))
        return {};
    try {
        QList<IssuePart> parts;
        for (const QJsonValue& element : approvalNotesList(notes))
            parts.append(approvalPartOf(element, false));
        return parts;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error parsing replacedPartsNotes"), e);
        return {};
    }
}

// True when the issue has no stored parts and its notes are non-empty but cannot be read as a
// list. It repeats the steps of partsForMaintenanceApproval, so a change to what counts as
// readable there has to be made here too.
bool notesAreKeptText(const Issue& issue)
{
    if (issue.parts && !issue.parts->isEmpty())
        return false;
    const QString notes = issue.replacedPartsNotes.value_or(QString());
    if (notes.isEmpty())
        return false;
    if (!approvalLooksLikeList(notes))
        return true;
    try {
        // The parts themselves are thrown away; what matters is whether reading any of them
        // throws.
        for (const QJsonValue& element : approvalNotesList(notes))
            approvalPartOf(element, false);
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

// Price texts belong to parts by position. Quantities 2 and 1 with prices "12,50" and "100" give
// 25 + 100 = 125 for parts, and labor "250" makes the total 375. A free job returns default costs
// whatever the fields hold.
Costs costsOf(bool isFree, const QList<IssuePart>& parts, const QStringList& priceTexts, const QString& laborText)
{
    if (isFree)
        return {};
    Costs c;
    // There may be fewer price texts than parts; a part without one adds nothing.
    for (int i = 0; i < parts.size(); ++i)
        c.partsCost += amountOf(i < priceTexts.size() ? priceTexts[i] : QStringLiteral("0.0")) * parts[i].quantity;
    c.laborCost = amountOf(laborText);
    c.totalCost = c.partsCost + c.laborCost;
    return c;
}

// The compact form matters for reading the notes back: approvalLooksLikeList wants "]" as the very
// last character, and the indented form ends with a line break. No parts give "[]".
QString partsNotesOf(const QList<IssuePart>& parts)
{
    QJsonArray list;
    for (const IssuePart& part : parts)
        list.append(part.toJson());
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Returns an empty string when the text is acceptable. Labor may stay blank, which costsOf then
// counts as 0.
QString laborError(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    const TurkishNumber::Reading reading = TurkishNumber::read(text, QStringLiteral("İşçilik maliyeti"), kAmountRule);
    if (!reading.value)
        return reading.error;
    // The number rule accepts a minus sign, so "-5" reads as a value and has to be refused here
    // with its own message.
    if (*reading.value < 0)
        return QStringLiteral("Maliyet negatif olamaz");
    return {};
}

// Unlike labor, a unit price is required, so blank text is an error of its own. Otherwise the
// steps are those of laborError.
QString unitPriceError(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Gerekli");
    const TurkishNumber::Reading reading = TurkishNumber::read(text, QStringLiteral("Birim fiyat"), kAmountRule);
    if (!reading.value)
        return reading.error;
    if (*reading.value < 0)
        return QStringLiteral("Negatif olamaz");
    return {};
}

// The switch has no default branch, which lets a compiler warn when a new status is not handled.
// The return after it covers values outside the enum.
QString approvalStatusText(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty:
        return QStringLiteral("Arıza Bildirildi");
    case IssueStatus::inProgress:
        return QStringLiteral("Çözüm Süreci Devam Ediyor");
    case IssueStatus::paused:
        return QStringLiteral("Çözüm Duraklatıldı");
    case IssueStatus::pendingApproval:
        return QStringLiteral("Onay Bekliyor");
    case IssueStatus::resolved:
        return QStringLiteral("Arıza Çözüldü");
    }
    return {};
}

QColor approvalStatusColor(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty:
        return QColor(0xD3, 0x2F, 0x2F);
    case IssueStatus::inProgress:
        return QColor(0x19, 0x76, 0xD2);
    case IssueStatus::paused:
        return QColor(0xF5, 0x7C, 0x00);
    case IssueStatus::pendingApproval:
        return QColor(0x7B, 0x1F, 0xA2);
    case IssueStatus::resolved:
        return QColor(0x38, 0x8E, 0x3C);
    }
    return Qt::gray;
}

ItemState itemState(const ChecklistItem& item) { return ChecklistView::stateOf(item); }

// Solved and not-applicable items share one blue, with the solved one darkened, and solved shares
// its icon with suitable, so the text is what tells them apart reliably.
ChecklistView::Looks checklistLooks()
{
    return {
        .solved = {QStringLiteral("Uygun Değil (Çözüldü)"), QColor(0x19, 0x76, 0xD2).darker(110),
                   QStringLiteral("check_circle")},
        .suitable = {QStringLiteral("Uygun"), QColor(0x38, 0x8E, 0x3C), QStringLiteral("check_circle")},
        .unsuitable = {QStringLiteral("Uygun Değil"), QColor(0xD3, 0x2F, 0x2F), QStringLiteral("cancel")},
        .notApplicable = {QStringLiteral("Mevcut Değil"), QColor(0x19, 0x76, 0xD2), QStringLiteral("remove_circle")},
        .none = {QStringLiteral("Değerlendirilmedi"), QColor(0x9E, 0x9E, 0x9E),
                 QStringLiteral("radio_button_unchecked")},
    };
}

ChecklistView::Looks checklistDialogLooks()
{
    // Starting from the list's looks keeps texts and colors the same in both places; only icons
    // differ in the dialog.
    ChecklistView::Looks looks = checklistLooks();
    looks.solved.icon = QStringLiteral("build_circle");
    looks.unsuitable.icon = QStringLiteral("help");
    looks.none.icon = QStringLiteral("help");
    return looks;
}

QString itemStateText(ItemState state) { return checklistLooks().of(state).text; }

QColor itemStateColor(ItemState state) { return checklistLooks().of(state).color; }

QList<ChecklistItem> checklistFromMaintenanceState(const QJsonObject& state)
{
    QList<ChecklistItem> items;
    // Keeps three states apart: a missing or null flag is unset, not false. Any other non-boolean
    // value throws and ends the reading below.
    const auto flag = [](const QJsonObject& value, const char* key) -> std::optional<bool> {
        const QJsonValue v = value.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isBool())
            throw std::runtime_error(std::string(key) + " is not a flag");
        return v.toBool();
    };
    const auto text = [](const QJsonObject& value, const char* key) -> std::optional<QString> {
        const QJsonValue v = value.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        // A value that is not text is shown as its JSON. The document can be written from an
        // array, so the value is wrapped in one and the brackets are cut off again: 5 becomes
        // "[5]" and then "5".
        return v.isString() ? v.toString() : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    };
    // The technician's order: the standard items as he works through them, then
    // the others (persistent issues) as stored; a JSON object keeps only key order.
    QStringList titles;
    for (const QString& title : MaintenanceRunState::standardTitles())
        if (state.contains(title))
            titles.append(title);
    // The standard titles are already in the list, so the check stops them from appearing twice.
    for (auto it = state.begin(); it != state.end(); ++it)
        if (!titles.contains(it.key()))
            titles.append(it.key());
    // The try surrounds the whole loop: an entry with a malformed flag ends the reading, and the
    // items collected before it are still returned.
    try {
        for (const QString& title : std::as_const(titles)) {
            const QJsonValue entry = state.value(title);
            // The parts key shares the object with the checklist entries but is not one of them.
            // Other values that are not objects are passed over without an error.
            if (title == QLatin1String(MaintenanceRunState::partsKey) || !entry.isObject())
                continue;
            const QJsonObject value = entry.toObject();
            ChecklistItem item;
            item.title = title;
            item.description = text(value, "description");
            item.solutionNotes = text(value, "solutionNotes");
            item.isSuitable = flag(value, "isSuitable");
            item.isUnsuitable = flag(value, "isUnsuitable");
            item.isSolved = flag(value, "isSolved");
            items.append(item);
        }
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error parsing checklist items from maintenance"), e);
        Logger::error(QStringLiteral("Stack trace: ") + QString::fromUtf8(e.what()));
    }
    return items;
}

MediaHeading mediaHeading(int photos, int videos)
{
    MediaHeading h;
    h.hasVideos = videos > 0;
    h.icon = h.hasVideos ? QStringLiteral("perm_media") : QStringLiteral("photo_library");
    // Videos are tested first, so with no media at all the title is "Fotoğraflar" and the counts
    // below stay unset. With 3 photos and 2 videos the title is "Medya Dosyaları" and the counts
    // read "3 fotoğraf, 2 video".
    h.title = videos == 0 ? QStringLiteral("Fotoğraflar")
              : photos == 0 ? QStringLiteral("Videolar")
                            : QStringLiteral("Medya Dosyaları");
    if (photos > 0 && videos > 0)
        h.counts = QStringLiteral("%1 fotoğraf, %2 video").arg(photos).arg(videos);
    else if (photos > 0)
        h.counts = QStringLiteral("%1 fotoğraf").arg(photos);
    else if (videos > 0)
        h.counts = QStringLiteral("%1 video").arg(videos);
    return h;
}

} // namespace ApprovalRules
