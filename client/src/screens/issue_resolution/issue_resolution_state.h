#pragma once

#include "models/checklist_item.h"
#include "models/issue.h"
#include "models/replaced_part.h"
#include "screens/maintenance_run/maintenance_run_state.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The work of one issue resolution apart from the page that shows it: the
// checklist with its four marks and two texts per title, the replaced parts,
// the saved-work map the next opening restores, and the checklist the
// submission sends. Titles are the items' only keys: two items of one title
// share their marks and texts.
class IssueResolutionState {
public:
    using Mark = MaintenanceRunState::Mark;

    // The 29 items an issue without a checklist of its own is checked by.
    static QList<ChecklistItem> defaultChecklist();
    // "ad.", "m", "kg", "lt".
    static const QStringList& units();
    // The parts the issue opens with: its parts notes (a JSON list, else one
    // part named with the whole text), else its parts without their prices.
    static QList<ReplacedPart> partsOf(const Issue& issue);

    // The checklist and its controls; an absent or empty one becomes the
    // default. For an issue found during a maintenance, an item that came in
    // unsuitable is a maintenance problem.
    void setChecklist(std::optional<QList<ChecklistItem>> items, bool maintenanceFound);
    const std::optional<QList<ChecklistItem>>& checklist() const { return m_items; }
    QStringList titles() const;

    // Applies a saved-work map; the notes text it holds goes to *notes. False
    // when a value could not be read (what came before it stays applied).
    bool restore(const QJsonObject& saved, QString* notes);

    bool has(const QString& title, Mark mark) const;
    bool hasAnyMark(const QString& title) const;
    bool isSolved(const QString& title) const { return m_solved.value(title, false); }
    bool isMaintenanceProblem(const QString& title) const { return m_maintenanceProblems.contains(title); }
    // The state text of the item other than `box`, as the change question names it.
    QString currentStateText(const QString& title, Mark box) const;
    // A box ticked (that mark alone) or unticked (that mark off).
    void setMark(const QString& title, Mark mark, bool on);
    void setSolved(const QString& title, bool solved) { m_solved.insert(title, solved); }

    bool hasFields(const QString& title) const { return m_descriptions.contains(title); }
    QString description(const QString& title) const { return m_descriptions.value(title); }
    QString solution(const QString& title) const { return m_solutions.value(title); }
    void setDescription(const QString& title, const QString& text) { m_descriptions.insert(title, text); }
    void setSolution(const QString& title, const QString& text) { m_solutions.insert(title, text); }

    QList<ReplacedPart>& parts() { return m_parts; }
    const QList<ReplacedPart>& parts() const { return m_parts; }
    // False (nothing added) without a name; a quantity that does not read is 1.
    bool addPart(const QString& name, const QString& quantityText, const QString& unit);
    // JSON text of the parts list.
    QString partsText() const;

    // The saved work: one entry per item, then the parts, the notes and the media.
    QJsonObject stateMap(const QString& notes, const QStringList& mediaUrls) const;
    // What the submission sends: the marks, and the texts only where they count.
    QList<ChecklistItem> finalChecklist() const;

private:
    std::optional<QList<ChecklistItem>> m_items;
    QHash<QString, bool> m_suitable;
    QHash<QString, bool> m_unsuitable;
    QHash<QString, bool> m_notApplicable;
    QHash<QString, bool> m_solved;
    QHash<QString, QString> m_descriptions;
    QHash<QString, QString> m_solutions;
    QSet<QString> m_maintenanceProblems;
    QList<ReplacedPart> m_parts;
};
