#pragma once

#include "enums/maintenance_status.h"
#include "models/checklist_item.h"
#include "models/maintenance.h"
#include "models/replaced_part.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The checklist, parts and clock of one running maintenance, apart from the
// page that shows them: the marks, the description and solution texts per
// title, the saved running-state map (the format other readers of a running
// or paused maintenance rely on) and the checklist records handed on at the
// completion. Titles are the items' only keys.
class MaintenanceRunState {
public:
    enum class Mark { suitable, unsuitable, notApplicable };

    // The 29 items every maintenance checks, in display order.
    static const QStringList& standardTitles();
    // "Uygun", "Uygun Değil", "Yok"; "İşaretlenmemiş" for none.
    static QString markText(std::optional<Mark> mark);
    // hh:mm:ss, the hours not capped at two digits.
    static QString elapsedText(qint64 totalSeconds);
    static constexpr const char* partsKey = "__replacedParts";
    static constexpr const char* persistentDefault = "Geçmiş bakımda tespit edildi";

    // The checklist --------------------------------------------------------------
    const QStringList& titles() const { return m_titles; }
    // Whether the maintenance holds a running state to restore (elapsed
    // seconds, notes, photos or a checklist state); takes the elapsed seconds.
    bool restoreSavedState(const Maintenance& maintenance);
    // The titles, their fields and the marks: from the saved state when
    // restored, else from the stored checklist.
    void initialize(const Maintenance& maintenance, bool restored);
    // The marks and descriptions of the elevator's last completed checklist,
    // taken only for a fresh, unmarked maintenance.
    void takeOverLastCompleted(const QJsonObject& last, bool restored);
    // The elevator's recurring problems: marked unsuitable, new titles appended.
    void applyPersistentIssues(const QList<ChecklistItem>& items);
    // The replaced parts of the saved state, when it holds them.
    void restoreParts(const QJsonObject& state);
    void setPartsFromMaintenance(const std::optional<QJsonArray>& parts);

    std::optional<Mark> markOf(const QString& title) const;
    bool has(const QString& title, Mark mark) const;
    // The state text of the item before a change of `box` to `on`, and after.
    QString currentStateText(const QString& title, Mark box, bool on) const;
    // A mark box ticked or unticked; the three marks stay exclusive.
    void setMark(const QString& title, Mark mark, bool on);
    void setSolved(const QString& title, bool solved);
    bool isSolved(const QString& title) const { return m_solved.value(title, false); }
    int unmarkedCount() const;

    QString description(const QString& title) const { return m_descriptions.value(title); }
    QString solution(const QString& title) const { return m_solutions.value(title); }
    void setDescription(const QString& title, const QString& text);
    void setSolution(const QString& title, const QString& text);

    // The saved running-state map: one member per title in order, then the parts.
    QJsonObject stateMap() const;
    QList<ChecklistItem> buildChecklist() const;

    // Replaced parts --------------------------------------------------------------
    QList<ReplacedPart>& parts() { return m_parts; }
    const QList<ReplacedPart>& parts() const { return m_parts; }
    // The part being entered; false (nothing added) without a name. A quantity
    // that is not a whole number counts as 1.
    bool addPart(const QString& name, const QString& quantityText, const QString& unit);
    QJsonArray partsJson() const;
    // The same for any list of parts (an issue resolution's too).
    static bool appendPart(QList<ReplacedPart>& parts, const QString& name, const QString& quantityText,
                           const QString& unit);
    static QJsonArray partsJson(const QList<ReplacedPart>& parts);
    // One title's entry of a saved map: its marks, and its texts (null when it has none).
    struct SavedMarks {
        bool suitable = false;
        bool unsuitable = false;
        bool notApplicable = false;
        bool solved = false;
    };
    static QJsonObject savedItem(const QString& title, SavedMarks marks, const QHash<QString, QString>& descriptions,
                                 const QHash<QString, QString>& solutions);

    // The clock ----------------------------------------------------------------------
    qint64 baseElapsedSeconds = 0;
    std::optional<QDateTime> clockStart;
    qint64 totalSeconds(MaintenanceStatus status, const QDateTime& now) const;
    QString clockText(MaintenanceStatus status, const QDateTime& now) const;

private:
    void addMarkExclusive(const QString& title, Mark mark);
    void ensureFields(const QString& title);

    QStringList m_titles;
    QSet<QString> m_suitable;
    QSet<QString> m_unsuitable;
    QSet<QString> m_notApplicable;
    QHash<QString, bool> m_solved;
    QHash<QString, QString> m_descriptions;
    QHash<QString, QString> m_solutions;
    QSet<QString> m_preparedSolutions;
    QList<ReplacedPart> m_parts;
};
