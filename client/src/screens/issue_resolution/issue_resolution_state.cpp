/*
 * Holds the editable state of an issue being resolved: the marks, texts and solved flags of a
 * checklist, plus the replaced parts. The item list fixes which titles exist and in what order,
 * while maps keyed by title hold the values being edited. Loading the checklist fills those maps,
 * restoring a saved draft then overrides them, and the setters change them from there. Two exports
 * read them back: a draft map that the restore step understands, and a final checklist cut down to
 * the fields that apply. Load before restoring, because the restore keeps saved texts just for
 * titles already known and a later load would overwrite the marks.
 */
#include "screens/issue_resolution/issue_resolution_state.h"

#include "utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

// The flags are optionals, so they are set to false explicitly to mean "not marked" instead of
// "unknown". setChecklist falls back to this list when it gets no items.
QList<ChecklistItem> IssueResolutionState::defaultChecklist()
{
    QList<ChecklistItem> items;
    for (const QString& title : MaintenanceRunState::standardTitles()) {
        ChecklistItem item;
        item.title = title;
        item.isSuitable = false;
        item.isUnsuitable = false;
        item.isNotApplicable = false;
        items.append(item);
    }
    return items;
}

const QStringList& IssueResolutionState::units()
{
    static const QStringList list{QStringLiteral("ad."), QStringLiteral("m"), QStringLiteral("kg"), QStringLiteral("lt")};
    return list;
}

// The notes field has priority and may hold a JSON array or plain text. Plain text becomes a
// single part with quantity 1, and so does text in brackets that doesn't parse, so what was typed
// isn't lost. The text "[]" parses to an empty list and is returned as such, without looking at
// issue.parts.
QList<ReplacedPart> IssueResolutionState::partsOf(const Issue& issue)
{
    QList<ReplacedPart> parts;
    const QString notes = issue.replacedPartsNotes.value_or(QString());
    const auto wholeText = [&notes] { return QList<ReplacedPart>{ReplacedPart{.name = notes, .quantity = 1}}; };
    if (!notes.isEmpty()) {
        // A cheap test that keeps ordinary text away from the parser and out of the error log. It
        // looks at the very first and last characters, so a blank before the bracket already makes
        // the notes plain text.
        if (!(notes.startsWith(QLatin1Char('[')) && notes.endsWith(QLatin1Char(']'))))
            return wholeText();
        try {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(notes.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !doc.isArray())
                throw std::runtime_error(error.errorString().toStdString());
            for (const QJsonValue& v : doc.array()) {
                // One entry of the wrong kind rejects the whole array. The catch block then
                // returns the full text as one part, not the entries read so far.
                if (!v.isObject())
                    throw std::runtime_error("a part is not a map");
                parts.append(ReplacedPart::fromJson(v.toObject()));
            }
            return parts;
        } catch (const std::exception& e) {
            Logger::error(QStringLiteral("Error parsing replaced parts from replacedPartsNotes"), e);
            return wholeText();
        }
    }
    // Reached only when the notes are empty.
    if (issue.parts)
        for (const IssuePart& part : *issue.parts)
            parts.append(ReplacedPart{.name = part.name, .quantity = part.quantity});
    return parts;
}

// Null and empty lists both lead to the default checklist, so m_items holds a value afterwards.
// Values are stored by title: if two items share one, the later item wins. The maps aren't emptied
// first, but entries of an earlier checklist stay out of both exports because these go by
// titles().
void IssueResolutionState::setChecklist(std::optional<QList<ChecklistItem>> items, bool maintenanceFound)
{
    if (!items || items->isEmpty())
        items = defaultChecklist();
    m_items = std::move(items);
    m_maintenanceProblems.clear();
    for (const ChecklistItem& item : *m_items) {
        const QString& t = item.title;
        // Recorded before the solved case below rewrites the marks, so a fault that opens as
        // suitable is still remembered as a problem found by the maintenance.
        if (maintenanceFound && item.isUnsuitable.value_or(false))
            m_maintenanceProblems.insert(t);
        // a fault found and already solved opens as suitable and solved
        if (item.isUnsuitable.value_or(false) && item.isSolved.value_or(false)) {
            m_suitable.insert(t, true);
            m_unsuitable.insert(t, false);
            m_notApplicable.insert(t, false);
            m_solved.insert(t, true);
        } else {
            // A flag missing from the item counts as false.
            m_suitable.insert(t, item.isSuitable.value_or(false));
            m_unsuitable.insert(t, item.isUnsuitable.value_or(false));
            m_notApplicable.insert(t, item.isNotApplicable.value_or(false));
            m_solved.insert(t, item.isSolved.value_or(false));
        }
        m_descriptions.insert(t, item.description.value_or(QString()));
        m_solutions.insert(t, item.solutionNotes.value_or(QString()));
    }
}

// Gives the checklist order, which the maps aren't relied on for; empty until a checklist has been
// set.
QStringList IssueResolutionState::titles() const
{
    QStringList list;
    if (m_items)
        for (const ChecklistItem& item : *m_items)
            list.append(item.title);
    return list;
}

// Lays a saved draft over the current state. Keys that start with two underscores are reserved for
// data beside the checklist, and the others are taken as titles. It returns true even for an empty
// object. On an exception it returns false, and the entries handled up to then stay applied.
bool IssueResolutionState::restore(const QJsonObject& saved, QString* notes)
{
    try {
        for (auto it = saved.begin(); it != saved.end(); ++it) {
            const QString key = it.key();
            const QJsonValue value = it.value();
            if (key == QLatin1String("__replacedParts")) {
                if (!value.isArray())
                    continue;
                // Collected in a local list first, so an exception during conversion leaves the
                // current parts as they were.
                QList<ReplacedPart> parts;
                for (const QJsonValue& v : value.toArray())
                    parts.append(ReplacedPart::fromJson(v.toObject()));
                m_parts = parts;
            } else if (key == QLatin1String("__currentNotes")) {
                // The notes live with the caller; a null pointer means they aren't wanted.
                if (value.isString() && notes)
                    *notes = value.toString();
            } else if (key.startsWith(QLatin1String("__"))) {
                // the media always come from the backend
            } else if (value.isObject()) {
                const QJsonObject marks = value.toObject();
                // A missing or non-boolean flag reads as false, so a saved entry replaces all four
                // flags of its title and doesn't merge with the loaded ones.
                const auto flag = [&marks](const char* name) { return marks.value(QLatin1String(name)).toBool(false); };
                m_suitable.insert(key, flag("isSuitable"));
                m_unsuitable.insert(key, flag("isUnsuitable"));
                m_notApplicable.insert(key, flag("isNotApplicable"));
                m_solved.insert(key, flag("isSolved"));
                // Texts are taken over just for titles that setChecklist has entered, and a value
                // that isn't a string leaves the loaded text in place.
                if (m_descriptions.contains(key) && marks.value(QLatin1String("description")).isString())
                    m_descriptions.insert(key, marks.value(QLatin1String("description")).toString());
                if (m_solutions.contains(key) && marks.value(QLatin1String("solutionNotes")).isString())
                    m_solutions.insert(key, marks.value(QLatin1String("solutionNotes")).toString());
            }
        }
        return true;
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error restoring state"), e);
    }
    return false;
}

// An unknown title reads as unmarked and isn't added to the map.
bool IssueResolutionState::has(const QString& title, Mark mark) const
{
    switch (mark) {
    case Mark::suitable:
        return m_suitable.value(title, false);
    case Mark::unsuitable:
        return m_unsuitable.value(title, false);
    case Mark::notApplicable:
        return m_notApplicable.value(title, false);
    }
    return false;
}

bool IssueResolutionState::hasAnyMark(const QString& title) const
{
    return has(title, Mark::suitable) || has(title, Mark::unsuitable) || has(title, Mark::notApplicable);
}

// Names the mark that stands in the way of `box`, leaving out the box itself. With suitable set,
// asking for unsuitable gives the text for suitable, while asking for suitable gives the text for
// no mark.
QString IssueResolutionState::currentStateText(const QString& title, Mark box) const
{
    for (Mark m : {Mark::suitable, Mark::unsuitable, Mark::notApplicable})
        if (m != box && has(title, m))
            return MaintenanceRunState::markText(m);
    return MaintenanceRunState::markText(std::nullopt);
}

// Switching a mark on clears the other two, so at most one is left; switching it off touches that
// mark alone and can leave the title with none. The solved flag and the texts are kept, so a wrong
// click doesn't cost what was typed.
void IssueResolutionState::setMark(const QString& title, Mark mark, bool on)
{
    if (on) {
        m_suitable.insert(title, mark == Mark::suitable);
        m_unsuitable.insert(title, mark == Mark::unsuitable);
        m_notApplicable.insert(title, mark == Mark::notApplicable);
        return;
    }
    switch (mark) {
    case Mark::suitable:
        m_suitable.insert(title, false);
        break;
    case Mark::unsuitable:
        m_unsuitable.insert(title, false);
        break;
    case Mark::notApplicable:
        m_notApplicable.insert(title, false);
        break;
    }
}

bool IssueResolutionState::addPart(const QString& name, const QString& quantityText, const QString& unit)
{
    return MaintenanceRunState::appendPart(m_parts, name, quantityText, unit);
}

QString IssueResolutionState::partsText() const
{
    // The compact form matters: indented output ends with a line break, and partsOf would then
    // miss the closing bracket and treat the array as plain text.
    return QString::fromUtf8(QJsonDocument(MaintenanceRunState::partsJson(m_parts)).toJson(QJsonDocument::Compact));
}

// Writes the draft that restore reads. Titles and reserved keys share one object, so a title must
// not start with two underscores or restore would pass over it. The media list is written too, but
// restore skips that key.
QJsonObject IssueResolutionState::stateMap(const QString& notes, const QStringList& mediaUrls) const
{
    QJsonObject map;
    for (const QString& title : titles())
        map.insert(title, MaintenanceRunState::savedItem(title,
                                                         {.suitable = has(title, Mark::suitable),
                                                          .unsuitable = has(title, Mark::unsuitable),
                                                          .notApplicable = has(title, Mark::notApplicable),
                                                          .solved = isSolved(title)},
                                                         m_descriptions, m_solutions));
    map.insert(QStringLiteral("__replacedParts"), MaintenanceRunState::partsJson(m_parts));
    map.insert(QStringLiteral("__currentNotes"), notes);
    map.insert(QStringLiteral("__currentMedia"), QJsonArray::fromStringList(mediaUrls));
    return map;
}

// Unlike the draft, this leaves out what doesn't apply. A suitable item carries its three marks
// alone, an unsuitable one adds the solved flag and the description, and a solved one adds the
// solution notes as well. Text typed before a mark was changed back is thus not exported.
QList<ChecklistItem> IssueResolutionState::finalChecklist() const
{
    QList<ChecklistItem> list;
    for (const QString& title : titles()) {
        ChecklistItem item;
        item.title = title;
        item.isSuitable = has(title, Mark::suitable);
        item.isUnsuitable = has(title, Mark::unsuitable);
        item.isNotApplicable = has(title, Mark::notApplicable);
        if (*item.isUnsuitable) {
            item.isSolved = isSolved(title);
            item.description = description(title);
            if (isSolved(title))
                item.solutionNotes = solution(title);
        }
        list.append(item);
    }
    return list;
}
