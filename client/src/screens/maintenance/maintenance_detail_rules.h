#pragma once

#include "components/checklist_view.h"

#include "models/building.h"
#include "models/checklist_item.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "models/maintenance_media.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The maintenance detail's derived texts: summary lines, the completion
// counts, the checklist as shown, the elevator and manager lines, media and
// parts, and the linked issues. Pure functions over the loaded records.
namespace MaintenanceDetailRules {

struct Coloured {
    QString text;
    QColor color;
};

// ---------------------------------------------------------------- summary
Coloured statusOf(MaintenanceStatus status);
// The "Başlangıç" line: the start time, or for a completed maintenance
// without one the end time less 300 seconds ("~" before it, estimated).
struct StartLine {
    QString text;
    bool estimated = false;
};
std::optional<StartLine> startLine(const Maintenance& m);
// "< 1 dakika", "45 dakika", "2 saat ", "2 saat 5 dakika".
QString formatDuration(qint64 seconds);
// "Bakım Detayı (#" + the first 8 characters + ")".
QString pageTitle(const QString& maintenanceId);

// The saved run data that a manual completion sends: checklist lines (entries
// of the paused state, else of the current state, whose key is not reserved
// and whose value is a map; else the stored checklist), photos and notes.
int completionChecklistCount(const Maintenance& m);
int completionPhotoCount(const Maintenance& m);
bool completionHasNotes(const Maintenance& m);

// -------------------------------------------------------------- checklist
bool isReservedStateKey(const QString& key);
// The lines shown: a paused maintenance's from its saved run state.
QList<ChecklistItem> checklistItems(const Maintenance& m);
struct Evaluation {
    QString label;
    QColor color;
    QString icon;
};
Evaluation evaluate(const ChecklistItem& item);
// The states as this screen words them ("Yok"); the details dialog marks a
// "Yok" line with an empty circle.
ChecklistView::Looks checklistLooks();
ChecklistView::Looks checklistDialogLooks();
// The counts and their chips are the kit's.
using ChecklistCounts = ChecklistView::Counts;
using Chip = ChecklistView::Chip;
using ChecklistView::chipsOf;
using ChecklistView::countsOf;
bool showsInfoIcon(const ChecklistItem& item);
bool opensDetails(const ChecklistItem& item);

// ---------------------------------------------------- elevator and manager
QString elevatorTypeLabel(ElevatorType type);
// Label and value lines of the elevator section; "İl/İlçe" only on the desktop.
QList<std::pair<QString, QString>> elevatorLines(const Elevator& e, bool desktop);
QList<std::pair<QString, QString>> managerLines(const std::optional<Building>& building);
// An address the phone sign-in made up, or of the firm's own domain.
bool isHiddenEmail(const QString& email);

// ------------------------------------------------------------------ media
// The maintenance's own photo addresses: its photos, else its current photos
// that are web addresses.
QStringList legacyPhotos(const Maintenance& m);
struct MediaHeader {
    QString title;
    QString subtitle; // empty: none
    bool hasVideo = false;
};
MediaHeader mediaHeader(const QList<MaintenanceMedia>& media);
// The same from counts (an issue also counts its older photo addresses).
MediaHeader mediaHeader(int photos, int videos);

// ------------------------------------------------------------------ parts
struct PartLine {
    QString name;
    QString quantity; // empty: no quantity text
};
QList<PartLine> partLines(const std::optional<QJsonArray>& replacedParts);

// ----------------------------------------------------------------- issues
Coloured issueStatusSmall(IssueStatus status);
Coloured issueStatusDesktop(IssueStatus status);
QString issueStatusDesktopIcon(IssueStatus status);
// The linked issues, then those detected during the maintenance not yet listed.
QList<Issue> mergeRelatedIssues(const QList<Issue>& linked, const QList<Issue>& all, const QString& maintenanceId);

} // namespace MaintenanceDetailRules
