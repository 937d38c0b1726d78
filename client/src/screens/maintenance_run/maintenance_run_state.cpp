/*
 * Holds the marks, texts, parts and clock of a maintenance in memory and turns them into the saved
 * map or into checklist records. Marks live in three sets that are filled through one exclusive
 * insert, so a title sits in at most one of them, while m_titles alone decides which items exist
 * and in what order they come. initialize() resets the titles and marks, so
 * takeOverLastCompleted() and applyPersistentIssues() have effect only when they run after it. The
 * clock adds the seconds since clockStart to a stored base, and does so only while the maintenance
 * is in progress.
 */
#include "screens/maintenance_run/maintenance_run_state.h"

#include "utils/firm_time.h"
#include "utils/logger.h"

#include <QJsonArray>

// The list is built at the first call and handed out by reference. The spellings are also the keys
// of saved maps and stored checklists: initialize() skips an entry whose title is not in this
// list, so changing a single letter here would drop the marks stored under the old spelling.
const QStringList& MaintenanceRunState::standardTitles()
{
    static const QStringList titles{
        QStringLiteral("MAK. MOT. YAĞ SEVİYELERİ"),
        QStringLiteral("MAKİNE KASNAKLARI"),
        QStringLiteral("FREN ve BALATALARI"),
        QStringLiteral("HALAT GERGİNLİKLERİ"),
        QStringLiteral("GRESÖRLÜKLER"),
        QStringLiteral("NİHAİ KESİCİ / REGÜLATÖR"),
        QStringLiteral("KUMANDA PANOSU"),
        QStringLiteral("TERMİK RÖLE (17sn.)"),
        QStringLiteral("ANA BESLEME TABLOSU"),
        QStringLiteral("RAYLARIN YAĞLANMASI"),
        QStringLiteral("KABİN ÜSTÜ TEMİZLİĞİ"),
        QStringLiteral("PATEN LASTİKLERİ"),
        QStringLiteral("REVİZYON KUMANDA"),
        QStringLiteral("PARAŞÜT SİSTEMİ/KONTAĞI"),
        QStringLiteral("KABİN BUTONU"),
        QStringLiteral("ALARM-DİAFON-ACİL AYDINLATMA"),
        QStringLiteral("KAT BUTONLARI"),
        QStringLiteral("KAT SEVİYELERİ"),
        QStringLiteral("KAT KAPILARI/FİŞ PRİZ/KİLİT"),
        QStringLiteral("KABİN İÇİ EMNİYET KAPISI"),
        QStringLiteral("FOTOSEL"),
        QStringLiteral("AŞIRI YÜK KONTROLÜ"),
        QStringLiteral("KUYU DİBİ TEMİZLİĞİ"),
        QStringLiteral("TAMPONLARIN GENEL KONTROLÜ"),
        QStringLiteral("KABİN ve AĞIRLIK TAMPON ARASI MESAFE"),
        QStringLiteral("TALİMATLAR"),
        QStringLiteral("HİDROLİK ÜNİTE VE HORTUMLAR"),
        QStringLiteral("PİSTON VE KEÇELER"),
        QStringLiteral("KURTARAN SİSTEMİ"),
    };
    return titles;
}

QString MaintenanceRunState::markText(std::optional<Mark> mark)
{
    // An empty optional has to leave before the switch, which dereferences it.
    if (!mark)
        return QStringLiteral("İşaretlenmemiş");
    switch (*mark) {
    case Mark::suitable:
        return QStringLiteral("Uygun");
    case Mark::unsuitable:
        return QStringLiteral("Uygun Değil");
    case Mark::notApplicable:
        return QStringLiteral("Yok");
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

QString MaintenanceRunState::elapsedText(qint64 total)
{
    // A negative total is shown as 00:00:00 instead of giving parts with minus signs.
    total = qMax<qint64>(0, total);
    const auto two = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    // 3725 seconds give 01:02:05. Padding to two characters never shortens, so 360000 seconds give
    // 100:00:00.
    return two(total / 3600) + QLatin1Char(':') + two((total / 60) % 60) + QLatin1Char(':') + two(total % 60);
}

// One kind of saved data is enough for a true result: a note without elapsed seconds counts as a
// state to restore. The notes, photos and marks are only detected here; the caller and
// initialize() read them afterwards.
bool MaintenanceRunState::restoreSavedState(const Maintenance& m)
{
    bool restored = false;
    // Below one second the base keeps the value it had, and the zero does not count as saved data.
    if (m.elapsedTimeSeconds.value_or(0) >= 1) {
        baseElapsedSeconds = *m.elapsedTimeSeconds;
        restored = true;
    }
    if (m.currentNotes && !m.currentNotes->isEmpty())
        restored = true;
    if (m.currentPhotos && !m.currentPhotos->isEmpty())
        restored = true;
    if (m.currentChecklistState && !m.currentChecklistState->isEmpty())
        restored = true;
    // The clock starts again at this moment even when nothing was found. Time between the last
    // save and now is therefore not counted; the earlier work is in baseElapsedSeconds.
    clockStart = FirmTime::now();
    if (restored)
        Logger::info(QStringLiteral("Successfully found saved state data to restore"));
    else
        Logger::warning(QStringLiteral("No saved state found to restore!"));
    return restored;
}

// Inserts only what is missing, so a text already there survives. The empty entry matters to
// savedItem(), which writes an empty string for a title with an entry and null for one without.
void MaintenanceRunState::ensureFields(const QString& title)
{
    if (!m_descriptions.contains(title))
        m_descriptions.insert(title, QString());
    if (!m_solutions.contains(title))
        m_solutions.insert(title, QString());
}

// Rebuilds the titles and marks from one chosen source; m_parts and the clock are left alone.
// Titles appended earlier by applyPersistentIssues() are dropped from the list, so that call has
// to come after this one.
void MaintenanceRunState::initialize(const Maintenance& m, bool restored)
{
    m_titles = standardTitles();
    m_suitable.clear();
    m_unsuitable.clear();
    m_notApplicable.clear();
    m_solved.clear();
    // The texts are emptied but their keys stay, which is why the loops write through the iterator
    // instead of clearing the hashes.
    for (auto it = m_descriptions.begin(); it != m_descriptions.end(); ++it)
        it->clear();
    for (auto it = m_solutions.begin(); it != m_solutions.end(); ++it)
        it->clear();

    // Exactly one source is used and they are not merged: the current saved map, then the paused
    // map for a paused maintenance, then the stored checklist. A current map that is present but
    // empty is still chosen and leaves the items unmarked.
    std::optional<QJsonObject> source;
    QStringList order; // the source's members in its own order
    if (restored && m.currentChecklistState)
        source = m.currentChecklistState;
    else if (restored && m.status == MaintenanceStatus::PAUSED && m.pausedChecklistState)
        source = m.pausedChecklistState;
    else if (!m.checklist.isEmpty()) {
        // The records are brought into the shape of a saved map so that one loop below reads
        // either source. Absent flags become false and absent texts null, which the isString()
        // tests then pass over.
        QJsonObject built;
        for (const ChecklistItem& item : m.checklist) {
            built.insert(item.title,
                         QJsonObject{{QStringLiteral("isSuitable"), item.isSuitable.value_or(false)},
                                     {QStringLiteral("isUnsuitable"), item.isUnsuitable.value_or(false)},
                                     {QStringLiteral("isNotApplicable"), item.isNotApplicable.value_or(false)},
                                     {QStringLiteral("description"),
                                      item.description ? QJsonValue(*item.description) : QJsonValue()},
                                     {QStringLiteral("isSolved"), item.isSolved.value_or(false)},
                                     {QStringLiteral("solutionNotes"),
                                      item.solutionNotes ? QJsonValue(*item.solutionNotes) : QJsonValue()}});
            // A title that occurs twice is listed twice here, but its second record has replaced
            // the first in the object, so both passes read the later record.
            order.append(item.title);
        }
        source = built;
    }
    // Done before the early return, so the standard titles have their text entries even without a
    // source; takeOverLastCompleted() fills only descriptions that have an entry.
    for (const QString& title : std::as_const(m_titles))
        ensureFields(title);
    if (!source)
        return;
    // QJsonObject sorts its keys; the checklist's order is the titles' order
    for (const QString& title : order.isEmpty() ? source->keys() : order) {
        const QJsonValue value = source->value(title);
        // The parts member of a saved map is an array, not an object, and is passed over here
        // together with titles outside the standard list.
        if (!value.isObject() || !m_titles.contains(title))
            continue;
        const QJsonObject item = value.toObject();
        // one mark per item: a problem outweighs the other marks a state may carry
        if (item.value("isUnsuitable").toBool(false))
            addMarkExclusive(title, Mark::unsuitable);
        else if (item.value("isSuitable").toBool(false))
            addMarkExclusive(title, Mark::suitable);
        else if (item.value("isNotApplicable").toBool(false))
            addMarkExclusive(title, Mark::notApplicable);
        // The description is taken whatever the mark is, so a suitable item may carry one too.
        if (item.value("description").isString())
            m_descriptions[title] = item.value("description").toString();
        // Solution notes count only for a solved item; with isSolved false the field stays empty
        // even if the source holds a text.
        if (item.value("isSolved").toBool(false)) {
            m_solved[title] = true;
            if (item.value("solutionNotes").isString())
                m_solutions[title] = item.value("solutionNotes").toString();
        }
    }
}

void MaintenanceRunState::takeOverLastCompleted(const QJsonObject& last, bool restored)
{
    // A single mark already set stops the whole takeover, so marks from the current record are
    // never mixed with those of the previous visit.
    if (restored || !m_suitable.isEmpty() || !m_unsuitable.isEmpty() || !m_notApplicable.isEmpty())
        return;
    // A missing or differently typed member gives an empty array, and the loop then does nothing.
    // The flags in these entries are spelled with underscores, unlike those of the saved map.
    const QJsonArray checklist = last.value("checklist").toArray();
    for (const QJsonValue& entry : checklist) {
        const QJsonObject item = entry.toObject();
        const QString title = item.value("title").toString();
        if (title.isEmpty())
            continue;
        if (item.value("is_unsuitable").toBool(false))
            addMarkExclusive(title, Mark::unsuitable);
        else if (item.value("is_suitable").toBool(false))
            addMarkExclusive(title, Mark::suitable);
        else if (item.value("is_not_applicable").toBool(false))
            addMarkExclusive(title, Mark::notApplicable);
        // An empty description does not overwrite the present one. Solved flags and solution notes
        // are not carried over, so a problem taken from the last visit starts as unsolved.
        const QString description = item.value("description").toString();
        if (!description.isEmpty() && m_descriptions.contains(title))
            m_descriptions[title] = description;
    }
}

void MaintenanceRunState::applyPersistentIssues(const QList<ChecklistItem>& items)
{
    for (const ChecklistItem& item : items) {
        // A missing and an empty description are treated alike and both get the default text.
        const QString text =
            item.description && !item.description->isEmpty() ? *item.description : QString::fromUtf8(persistentDefault);
        if (m_titles.contains(item.title)) {
            // The recurring problem wins over a mark and a description the title already had; its
            // solved flag and solution stay as they are.
            addMarkExclusive(item.title, Mark::unsuitable);
            m_descriptions[item.title] = text;
            Logger::info(QStringLiteral("Existing checklist item marked as persistent issue: ") + item.title);
        } else {
            // Once appended, the title is known, so a second item with the same title goes through
            // the branch above and adds no second row.
            m_titles.append(item.title);
            addMarkExclusive(item.title, Mark::unsuitable);
            m_descriptions[item.title] = text;
            m_solutions[item.title] = QString();
            Logger::info(QStringLiteral("New persistent issue item added to checklist: ") + item.title);
        }
    }
}

void MaintenanceRunState::restoreParts(const QJsonObject& state)
{
    // A map without the key says nothing about parts and leaves the present list alone, whereas a
    // key with an empty array empties it.
    if (!state.contains(QLatin1String(partsKey)))
        return;
    m_parts.clear();
    for (const QJsonValue& value : state.value(QLatin1String(partsKey)).toArray())
        if (value.isObject())
            m_parts.append(ReplacedPart::fromJson(value.toObject()));
}

void MaintenanceRunState::setPartsFromMaintenance(const std::optional<QJsonArray>& parts)
{
    // The old list goes first, so a maintenance without parts ends with an empty list and not with
    // the previous one.
    m_parts.clear();
    if (!parts)
        return;
    for (const QJsonValue& value : *parts) {
        if (!value.isObject())
            continue;
        // The try block sits inside the loop so that one unreadable part is logged and skipped
        // while the others are still taken.
        try {
            m_parts.append(ReplacedPart::fromJson(value.toObject()));
        } catch (const std::exception& e) {
            Logger::warning(QStringLiteral("Failed to parse replaced part from maintenance data: ") +
                            Logger::errorText(e));
        }
    }
}

// Since the sets are exclusive, at most one of these tests succeeds; an empty result means the
// title is unmarked or unknown.
std::optional<MaintenanceRunState::Mark> MaintenanceRunState::markOf(const QString& title) const
{
    if (m_unsuitable.contains(title))
        return Mark::unsuitable;
    if (m_suitable.contains(title))
        return Mark::suitable;
    if (m_notApplicable.contains(title))
        return Mark::notApplicable;
    return std::nullopt;
}

bool MaintenanceRunState::has(const QString& title, Mark mark) const
{
    switch (mark) {
    case Mark::suitable:
        return m_suitable.contains(title);
    case Mark::unsuitable:
        return m_unsuitable.contains(title);
    case Mark::notApplicable:
        return m_notApplicable.contains(title);
    }
    return false;
}

// Has to be called before setMark(), because it reads the sets as they were. Ticking unsuitable on
// an item marked suitable gives "Uygun"; once setMark() has run, the same call would find no other
// mark and give "İşaretlenmemiş".
QString MaintenanceRunState::currentStateText(const QString& title, Mark box, bool on) const
{
    // Unticking a box means that its own mark was the state until now, so the sets need not be
    // asked.
    if (!on)
        return markText(box);
    if (box != Mark::unsuitable && m_unsuitable.contains(title))
        return markText(Mark::unsuitable);
    if (box != Mark::suitable && m_suitable.contains(title))
        return markText(Mark::suitable);
    if (box != Mark::notApplicable && m_notApplicable.contains(title))
        return markText(Mark::notApplicable);
    return markText(std::nullopt);
}

// The single place where a title enters a mark set. Removing it from all three first is what keeps
// the marks exclusive. The solved flag and the texts are not touched; setMark() takes care of
// those.
void MaintenanceRunState::addMarkExclusive(const QString& title, Mark mark)
{
    m_suitable.remove(title);
    m_unsuitable.remove(title);
    m_notApplicable.remove(title);
    switch (mark) {
    case Mark::suitable:
        m_suitable.insert(title);
        break;
    case Mark::unsuitable:
        m_unsuitable.insert(title);
        break;
    case Mark::notApplicable:
        m_notApplicable.insert(title);
        break;
    }
}

void MaintenanceRunState::setMark(const QString& title, Mark mark, bool on)
{
    if (on) {
        addMarkExclusive(title, mark);
        // A solution belongs to a problem, so moving to another mark drops the solved flag and the
        // solution text. The description stays, and ticking unsuitable again shows it once more.
        if (mark != Mark::unsuitable) {
            m_solved[title] = false;
            if (m_solutions.contains(title))
                m_solutions[title].clear();
        }
        return;
    }
    // Unticking leaves the item without a mark; no earlier mark comes back.
    switch (mark) {
    case Mark::suitable:
        m_suitable.remove(title);
        break;
    case Mark::unsuitable:
        m_unsuitable.remove(title);
        m_solved[title] = false;
        if (m_solutions.contains(title))
            m_solutions[title].clear();
        break;
    case Mark::notApplicable:
        m_notApplicable.remove(title);
        break;
    }
}

void MaintenanceRunState::setSolved(const QString& title, bool solved)
{
    // Taking the solved flag back keeps the solution text, so ticking it again brings the text
    // back. Only leaving the unsuitable mark clears it.
    m_solved[title] = solved;
    if (solved && !m_preparedSolutions.contains(title)) {
        m_preparedSolutions.insert(title);
        if (!m_solutions.contains(title))
            m_solutions.insert(title, QString());
    }
}

int MaintenanceRunState::unmarkedCount() const
{
    // Titles appended as recurring problems are counted as well; 0 means that each listed item has
    // a mark.
    int n = 0;
    for (const QString& title : m_titles)
        if (!markOf(title))
            ++n;
    return n;
}

void MaintenanceRunState::setDescription(const QString& title, const QString& text)
{
    // Writing creates the entry if there is none, but does not add the title to m_titles, so a
    // text under an unlisted title appears neither in stateMap() nor in buildChecklist().
    m_descriptions[title] = text;
}

void MaintenanceRunState::setSolution(const QString& title, const QString& text)
{
    m_solutions[title] = text;
}

QJsonObject MaintenanceRunState::savedItem(const QString& title, SavedMarks marks,
                                           const QHash<QString, QString>& descriptions,
                                           const QHash<QString, QString>& solutions)
{
    // Keeps "no entry" apart from "empty text": the first is written as null, the second as an
    // empty string.
    const auto field = [&title](const QHash<QString, QString>& fields) {
        return fields.contains(title) ? QJsonValue(fields.value(title)) : QJsonValue(QJsonValue::Null);
    };
    return QJsonObject{{QStringLiteral("isSuitable"), marks.suitable},
                       {QStringLiteral("isUnsuitable"), marks.unsuitable},
                       {QStringLiteral("isNotApplicable"), marks.notApplicable},
                       {QStringLiteral("description"), field(descriptions)},
                       {QStringLiteral("isSolved"), marks.solved},
                       {QStringLiteral("solutionNotes"), field(solutions)}};
}

QJsonObject MaintenanceRunState::stateMap() const
{
    QJsonObject map;
    // The titles decide what is written. The object sorts its keys, so the display order is not
    // kept in the map and has to come from m_titles again.
    for (const QString& title : m_titles)
        map.insert(title, savedItem(title,
                                    {.suitable = m_suitable.contains(title),
                                     .unsuitable = m_unsuitable.contains(title),
                                     .notApplicable = m_notApplicable.contains(title),
                                     .solved = m_solved.value(title, false)},
                                    m_descriptions, m_solutions));
    // Written even when the list is empty: restoreParts() then replaces the record's parts with
    // none, so parts removed during the run do not return.
    map.insert(QLatin1String(partsKey), partsJson());
    return map;
}

QList<ChecklistItem> MaintenanceRunState::buildChecklist() const
{
    QList<ChecklistItem> out;
    for (const QString& title : m_titles) {
        ChecklistItem item;
        item.title = title;
        if (m_descriptions.contains(title))
            item.description = m_descriptions.value(title);
        item.isSuitable = m_suitable.contains(title);
        item.isUnsuitable = m_unsuitable.contains(title);
        item.isNotApplicable = m_notApplicable.contains(title);
        // isSolved is set only for a problem and is otherwise left as a new ChecklistItem has it.
        // Solution notes go along only when the problem is solved, so a text typed before the flag
        // was taken back is not handed on.
        if (m_unsuitable.contains(title)) {
            item.isSolved = m_solved.value(title, false);
            if (*item.isSolved && m_solutions.contains(title))
                item.solutionNotes = m_solutions.value(title);
        }
        out.append(item);
    }
    return out;
}

bool MaintenanceRunState::addPart(const QString& name, const QString& quantityText, const QString& unit)
{
    return appendPart(m_parts, name, quantityText, unit);
}

bool MaintenanceRunState::appendPart(QList<ReplacedPart>& parts, const QString& name, const QString& quantityText,
                                     const QString& unit)
{
    if (name.isEmpty())
        return false;
    bool ok = false;
    // " 3 " gives 3, while an empty text or "2,5" fails to parse and is entered as 1.
    const int quantity = quantityText.trimmed().toInt(&ok);
    parts.append(ReplacedPart{.name = name, .quantity = ok ? quantity : 1, .unit = unit});
    return true;
}

QJsonArray MaintenanceRunState::partsJson() const { return partsJson(m_parts); }

QJsonArray MaintenanceRunState::partsJson(const QList<ReplacedPart>& parts)
{
    QJsonArray list;
    for (const ReplacedPart& part : parts)
        list.append(part.toJson());
    return list;
}

qint64 MaintenanceRunState::totalSeconds(MaintenanceStatus status, const QDateTime& now) const
{
    qint64 current = 0;
    // With a base of 600 and a clock started 90 seconds ago the total is 690 in progress and 600
    // in any other status. The lower bound of 0 keeps a device clock that was set back from taking
    // stored seconds away.
    if (clockStart && status == MaintenanceStatus::IN_PROGRESS)
        current = qMax<qint64>(0, clockStart->secsTo(now));
    return baseElapsedSeconds + current;
}

QString MaintenanceRunState::clockText(MaintenanceStatus status, const QDateTime& now) const
{
    // Before a clock start is set the display shows 00:00:00, even if the base already holds
    // seconds.
    if (!clockStart)
        return elapsedText(0);
    return elapsedText(totalSeconds(status, now));
}
