/*
 * Turns maintenance, elevator, building and issue records into the texts, colours, icons and
 * counts that the detail page lays out. The checklist of a paused maintenance is the involved
 * case: saved run values are laid over the stored lines, or become the lines when none are stored.
 * Saved values are read by their JSON type through mdText and mdFlag, so one of the wrong type
 * counts as not given. Gaps in elevator, manager and part data mostly end as fixed fallback texts,
 * so the rows stay in place. An issue status has one wording for the small screen and another for
 * the desktop.
 */
#include "screens/maintenance/maintenance_detail_rules.h"

#include "documents/service_form_frame.h"
#include "utils/display_utils.h"
#include "utils/logger.h"
#include "utils/phone_auth_helper.h"

#include <QJsonObject>
#include <QSet>
#include <QVariant>

namespace MaintenanceDetailRules {

namespace {

const QString kDateTime = QStringLiteral("dd.MM.yyyy HH:mm");
const QString kNotGiven = QStringLiteral("Belirtilmemiş");

// The lines a saved run state holds, in the map's order.
int mdStateLineCount(const std::optional<QJsonObject>& state)
{
    // A missing state counts as 0, which sends completionChecklistCount on to its next source.
    if (!state)
        return 0;
    int n = 0;
    // A state with the keys "__meta" (a map), "Kapı" (a map) and "Fren" (a text) counts 1: the
    // first key is reserved and the last value is no map.
    for (auto it = state->begin(); it != state->end(); ++it)
        if (!isReservedStateKey(it.key()) && it.value().isObject())
            ++n;
    return n;
}

// Tells "not given" from "given but empty": a missing key, null or number gives nullopt, while a
// saved "" comes back as a value. QJsonValue::toString alone would give an empty string for all of
// these.
std::optional<QString> mdText(const QJsonObject& map, const char* key)
{
    const QJsonValue v = map.value(QLatin1String(key));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// A saved false is a value here, so callers must test whether the optional is set before they look
// at the bool in it.
std::optional<bool> mdFlag(const QJsonObject& map, const char* key)
{
    const QJsonValue v = map.value(QLatin1String(key));
    return v.isBool() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

} // namespace

Coloured statusOf(MaintenanceStatus status)
{
    switch (status) {
    case MaintenanceStatus::PENDING:
        return {QStringLiteral("Beklemede"), QColor(0xFF, 0x98, 0x00)};
    case MaintenanceStatus::ASSIGNED:
        return {QStringLiteral("Atandı"), QColor(0x21, 0x96, 0xF3)};
    case MaintenanceStatus::IN_PROGRESS:
        return {QStringLiteral("Devam Ediyor"), QColor(0x9C, 0x27, 0xB0)};
    case MaintenanceStatus::PAUSED:
        return {QStringLiteral("Duraklatıldı"), QColor(0xFF, 0xC1, 0x07)};
    case MaintenanceStatus::COMPLETED:
        return {QStringLiteral("Tamamlandı"), QColor(0x4C, 0xAF, 0x50)};
    case MaintenanceStatus::CANCELLED:
        return {QStringLiteral("İptal Edildi"), QColor(0xF4, 0x43, 0x36)};
    }
    // Reached only by a value outside the listed enumerators. The switch has no default, so a
    // compiler can warn when a new status is not handled.
    return {QString(), QColor()};
}

std::optional<StartLine> startLine(const Maintenance& m)
{
    if (m.startTime)
        return StartLine{m.startTime->toString(kDateTime), false};
    // A recorded start time wins whatever the status. The estimate is for COMPLETED only: an end
    // at 09:03 gives "~" and 08:58, while a cancelled maintenance with just an end time gets no
    // line. logLoad in the screen uses the same 300 seconds, so the two must change together.
    if (m.status == MaintenanceStatus::COMPLETED && m.endTime)
        return StartLine{QStringLiteral("~") + m.endTime->addSecs(-300).toString(kDateTime), true};
    return std::nullopt;
}

QString formatDuration(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    // Whole minutes left after the hours: 7500 seconds are 2 hours and 125 - 120 = 5 minutes. Odd
    // seconds are dropped, so 59 reads as "< 1 dakika", and so does a negative span, since neither
    // part reaches 1.
    const qint64 minutes = seconds / 60 - 60 * hours;
    if (hours < 1)
        return minutes < 1 ? QStringLiteral("< 1 dakika") : QStringLiteral("%1 dakika").arg(minutes);
    QString text = QStringLiteral("%1 saat ").arg(hours);
    if (minutes >= 1)
        text += QStringLiteral("%1 dakika").arg(minutes);
    return text;
}

QString pageTitle(const QString& maintenanceId)
{
    return QStringLiteral("Bakım Detayı (#") + maintenanceId.left(8) + QStringLiteral(")");
}

int completionChecklistCount(const Maintenance& m)
{
    // A count of 0 tests as false, so a paused state that exists but holds no countable line also
    // falls through to the current state, and that one to the stored checklist.
    if (const int paused = mdStateLineCount(m.pausedChecklistState))
        return paused;
    if (const int current = mdStateLineCount(m.currentChecklistState))
        return current;
    return static_cast<int>(m.checklist.size());
}

int completionPhotoCount(const Maintenance& m)
{
    // Here presence decides and not the size: a current photo list that is set but empty gives 0
    // even if the maintenance has stored photos.
    return static_cast<int>(m.currentPhotos ? m.currentPhotos->size() : m.photos.size());
}

bool completionHasNotes(const Maintenance& m)
{
    // Current notes that are set but empty also hide the stored ones, and the answer is then
    // false.
    const std::optional<QString> notes = m.currentNotes ? m.currentNotes : m.notes;
    return notes && !notes->isEmpty();
}

// One test for both the counting and the listing of saved lines, so that the two skip the same
// keys.
bool isReservedStateKey(const QString& key) { return key.startsWith(QLatin1String("__")); }

QList<ChecklistItem> checklistItems(const Maintenance& m)
{
    // Outside PAUSED, or without a saved state, the stored checklist is shown untouched. The state
    // read here is the current one, not pausedChecklistState.
    if (m.status != MaintenanceStatus::PAUSED || !m.currentChecklistState || m.currentChecklistState->isEmpty())
        return m.checklist;
    const QJsonObject& state = *m.currentChecklistState;
    QList<ChecklistItem> items;
    if (!m.checklist.isEmpty()) {
        for (const ChecklistItem& stored : m.checklist) {
            // The title is what joins a stored line to its saved values. Stored order and number
            // of lines are kept, saved lines with an unknown title are not added, and stored lines
            // that share a title get the same saved values.
            const QJsonValue saved = state.value(stored.title);
            if (!saved.isObject()) {
                items.append(stored);
                continue;
            }
            const QJsonObject s = saved.toObject();
            // Starts from a copy, so fields the saved map does not mention keep their stored
            // values.
            ChecklistItem item = stored;
            // a value saved as none never overwrites the stored one
            if (const auto v = mdText(s, "description"))
                item.description = v;
            // The condition tests whether a flag was saved, not what it is: a saved false replaces
            // a stored true.
            if (const auto v = mdFlag(s, "isSuitable"))
                item.isSuitable = v;
            if (const auto v = mdFlag(s, "isUnsuitable"))
                item.isUnsuitable = v;
            if (const auto v = mdFlag(s, "isNotApplicable"))
                item.isNotApplicable = v;
            if (const auto v = mdFlag(s, "isSolved"))
                item.isSolved = v;
            if (const auto v = mdText(s, "solutionNotes"))
                item.solutionNotes = v;
            items.append(item);
        }
        return items;
    }
    // With no stored checklist the lines are made from the state alone. They follow the key order
    // of QJsonObject, which is sorted, and not the order in which they were filled in.
    for (auto it = state.begin(); it != state.end(); ++it) {
        // An empty key would give a line without a title, so it is skipped along with the entries
        // that mdStateLineCount leaves out.
        if (isReservedStateKey(it.key()) || !it.value().isObject() || it.key().isEmpty())
            continue;
        const QJsonObject s = it.value().toObject();
        ChecklistItem item;
        item.title = it.key();
        item.description = mdText(s, "description");
        item.isSuitable = mdFlag(s, "isSuitable");
        item.isUnsuitable = mdFlag(s, "isUnsuitable");
        item.isNotApplicable = mdFlag(s, "isNotApplicable");
        item.isSolved = mdFlag(s, "isSolved");
        item.solutionNotes = mdText(s, "solutionNotes");
        items.append(item);
    }
    return items;
}

ChecklistView::Looks checklistLooks() { return ChecklistView::detailLooks(QStringLiteral("Yok")); }

ChecklistView::Looks checklistDialogLooks()
{
    // Only the icon of the not applicable state differs; the other looks stay shared, so tile and
    // dialog agree on them.
    ChecklistView::Looks looks = checklistLooks();
    looks.notApplicable.icon = QStringLiteral("radio_button_unchecked");
    return looks;
}

Evaluation evaluate(const ChecklistItem& item)
{
    // Uses the looks of the tiles, so the icon given here is not the one the details dialog shows
    // for a "Yok" line.
    const ChecklistView::Look look = checklistLooks().of(item);
    return {look.text, look.color, look.icon};
}

bool showsInfoIcon(const ChecklistItem& item) { return ChecklistView::showsInfo(item); }

bool opensDetails(const ChecklistItem& item) { return ChecklistView::opensDetails(item); }

QString elevatorTypeLabel(ElevatorType type) { return displayName(type); }

QList<std::pair<QString, QString>> elevatorLines(const Elevator& e, bool desktop)
{
    QList<std::pair<QString, QString>> lines;
    lines.append({QStringLiteral("Bina"), e.buildingName.isEmpty() ? QStringLiteral("Bilinmiyor") : e.buildingName});
    // The elevator's own address comes first; the building's is used only when that one is empty.
    lines.append({QStringLiteral("Adres"), !e.address.isEmpty() ? e.address : e.buildingAddress.value_or(kNotGiven)});
    if (desktop) {
        QString place;
        // Both parts are joined as "Ankara / Çankaya"; a single one stands alone without the
        // slash.
        if (!e.province.isEmpty() && !e.district.isEmpty())
            place = e.province + QStringLiteral(" / ") + e.district;
        else if (!e.province.isEmpty() || !e.district.isEmpty())
            place = e.province.isEmpty() ? e.district : e.province;
        else
            place = kNotGiven;
        lines.append({QStringLiteral("İl/İlçe"), place});
    }
    lines.append({QStringLiteral("Kimlik No"), DisplayUtils::getDisplayValue(e.serialNumber)});
    lines.append({QStringLiteral("Marka/Model"),
                  DisplayUtils::getDisplayValue(e.brand) + QLatin1Char(' ') + DisplayUtils::getDisplayValue(e.model)});
    lines.append({QStringLiteral("Tür"), elevatorTypeLabel(e.type)});
    lines.append({QStringLiteral("Kapasite"), DisplayUtils::getDisplayValueForCapacity(e.capacity)});
    lines.append({QStringLiteral("Durak Sayısı"), DisplayUtils::getDisplayValueForStops(e.numberOfStops)});
    lines.append({QStringLiteral("Hız"), DisplayUtils::getDisplayValueForSpeed(e.speed)});
    lines.append({QStringLiteral("Dişli"), DisplayUtils::formatHasGearForDisplay(e.hasGear)});
    lines.append({QStringLiteral("Mot"), DisplayUtils::formatHasMotorForDisplay(e.hasMotor)});
    lines.append({QStringLiteral("Halat Ölçüsü"), e.ropeSize.isEmpty() ? kNotGiven : e.ropeSize});
    return lines;
}

bool isHiddenEmail(const QString& email)
{
    const QString lower = email.toLower();
    QStringList markers = CompanyIdentity::current().hiddenEmailDomains;
    markers << PhoneAuthHelper::signInDomain() << PhoneAuthHelper::displayDomain();
    // The "@" ties a marker to the start of the domain, so the same word before the "@" does not
    // hide an address. Both sides are lowered, which makes case irrelevant. An empty marker is
    // skipped because "@" alone would match any address.
    for (const QString& marker : markers)
        if (!marker.isEmpty() && lower.contains(QLatin1Char('@') + marker.toLower()))
            return true;
    return false;
}

QList<std::pair<QString, QString>> managerLines(const std::optional<Building>& building)
{
    // No building and a building without a manager end the same way: three rows that read
    // "Belirtilmemiş".
    const std::optional<Customer> manager = building ? building->manager : std::nullopt;
    const auto shown = [](const QString& value) { return value.isEmpty() ? kNotGiven : value; };
    QString email = manager ? manager->email : QString();
    // A hidden address is cleared, so its row reads as not given and does not reveal that
    // something was left out.
    if (isHiddenEmail(email))
        email.clear();
    return {{QStringLiteral("Ad Soyad"), shown(manager ? manager->fullName : QString())},
            {QStringLiteral("Telefon"), shown(manager ? manager->phone : QString())},
            {QStringLiteral("E-posta"), shown(email)}};
}

QStringList legacyPhotos(const Maintenance& m)
{
    if (!m.photos.isEmpty())
        return m.photos;
    if (!m.currentPhotos || m.currentPhotos->isEmpty())
        return {};
    // The prefix "http" covers https as well; entries without it are dropped from the result.
    QStringList web;
    for (const QString& photo : *m.currentPhotos)
        if (photo.startsWith(QLatin1String("http")))
            web.append(photo);
    // Logged only when current photos exist and none is a web address. The list is known not to be
    // empty here, so first() has an entry to give.
    if (web.isEmpty())
        Logger::warning(QStringLiteral("current_photos contains local file paths that cannot be displayed: ") +
                        m.currentPhotos->first());
    return web;
}

MediaHeader mediaHeader(const QList<MaintenanceMedia>& media)
{
    int photos = 0;
    int videos = 0;
    // Whatever is not a video is counted as a photo.
    for (const MaintenanceMedia& item : media)
        (item.mediaType == MediaType::video ? videos : photos)++;
    return mediaHeader(photos, videos);
}

MediaHeader mediaHeader(int photos, int videos)
{
    MediaHeader h;
    h.hasVideo = videos > 0;
    if (photos > 0 && videos > 0) {
        h.title = QStringLiteral("Medya Dosyaları");
        h.subtitle = QStringLiteral("%1 fotoğraf, %2 video").arg(photos).arg(videos);
    } else if (photos > 0) {
        h.title = QStringLiteral("Fotoğraflar");
        h.subtitle = QStringLiteral("%1 fotoğraf").arg(photos);
    } else if (videos > 0) {
        h.title = QStringLiteral("Videolar");
        h.subtitle = QStringLiteral("%1 video").arg(videos);
    } else {
        // With nothing to count the subtitle stays empty and hasVideo false.
        h.title = QStringLiteral("Medya Dosyaları");
    }
    return h;
}

QList<PartLine> partLines(const std::optional<QJsonArray>& replacedParts)
{
    QList<PartLine> lines;
    if (!replacedParts)
        return lines;
    for (const QJsonValue& value : *replacedParts) {
        // An entry that is no map becomes an empty object, so it still gives a line, named
        // "Bilinmeyen malzeme" and without a quantity.
        const QJsonObject part = value.toObject();
        PartLine line;
        const QJsonValue name = part.value(QStringLiteral("name"));
        line.name = name.isUndefined() || name.isNull() ? QStringLiteral("Bilinmeyen malzeme")
                                                        : DisplayUtils::valueText(name.toVariant());
        const QJsonValue quantity = part.value(QStringLiteral("quantity"));
        // The unit is read only when there is a quantity, and a missing unit becomes "ad.". A unit
        // without a quantity is not shown.
        if (!quantity.isUndefined() && !quantity.isNull()) {
            const QJsonValue unit = part.value(QStringLiteral("unit"));
            line.quantity = DisplayUtils::valueText(quantity.toVariant()) + QLatin1Char(' ') +
                            (unit.isUndefined() || unit.isNull() ? QStringLiteral("ad.")
                                                                 : DisplayUtils::valueText(unit.toVariant()));
        }
        lines.append(line);
    }
    return lines;
}

// Not interchangeable with issueStatusDesktop: a faulty issue is a red "Arızalı" here and a blue
// "Açık" there, and the colours of inProgress and paused differ too.
Coloured issueStatusSmall(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty:
        return {QStringLiteral("Arızalı"), QColor(0xF4, 0x43, 0x36)};
    case IssueStatus::inProgress:
        return {QStringLiteral("İşlemde"), QColor(0x21, 0x96, 0xF3)};
    case IssueStatus::paused:
        return {QStringLiteral("Duraklatıldı"), QColor(0xFF, 0x98, 0x00)};
    case IssueStatus::pendingApproval:
        return {QStringLiteral("Onay Bekliyor"), QColor(0x9C, 0x27, 0xB0)};
    case IssueStatus::resolved:
        return {QStringLiteral("Çözüldü"), QColor(0x4C, 0xAF, 0x50)};
    }
    return {};
}

Coloured issueStatusDesktop(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty:
        return {QStringLiteral("Açık"), QColor(0x21, 0x96, 0xF3)};
    case IssueStatus::inProgress:
        return {QStringLiteral("İşlemde"), QColor(0xFF, 0x98, 0x00)};
    case IssueStatus::paused:
        return {QStringLiteral("Duraklatıldı"), QColor(0xF5, 0x7C, 0x00)};
    case IssueStatus::pendingApproval:
        return {QStringLiteral("Onay Bekliyor"), QColor(0x9C, 0x27, 0xB0)};
    case IssueStatus::resolved:
        return {QStringLiteral("Çözüldü"), QColor(0x4C, 0xAF, 0x50)};
    }
    return {};
}

// Pairs with issueStatusDesktop on the same card, so a new status needs an entry in both.
QString issueStatusDesktopIcon(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty:
        return QStringLiteral("new_releases");
    case IssueStatus::inProgress:
        return QStringLiteral("engineering");
    case IssueStatus::paused:
        return QStringLiteral("pause_circle");
    case IssueStatus::pendingApproval:
        return QStringLiteral("pending_actions");
    case IssueStatus::resolved:
        return QStringLiteral("check_circle");
    }
    return QStringLiteral("report_problem");
}

QList<Issue> mergeRelatedIssues(const QList<Issue>& linked, const QList<Issue>& all, const QString& maintenanceId)
{
    // Linked issues keep their order and go first, which matters because the desktop card shows
    // only the first one. With A and B linked, and B and C detected during this maintenance, the
    // result is A, B, C.
    QList<Issue> list = linked;
    QSet<QString> seen;
    for (const Issue& i : linked)
        seen.insert(i.id.value_or(QString()));
    for (const Issue& i : all)
        if (i.detectedDuringMaintenanceId == maintenanceId && !seen.contains(i.id.value_or(QString()))) {
            // Guards against a repeat inside `all` itself. Issues without an id share the empty
            // key, so they count as one and the same here.
            seen.insert(i.id.value_or(QString()));
            list.append(i);
        }
    return list;
}

} // namespace MaintenanceDetailRules
