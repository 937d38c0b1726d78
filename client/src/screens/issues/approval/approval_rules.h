#pragma once

#include "components/checklist_view.h"

#include "enums/elevator_type.h"
#include "enums/issue_status.h"
#include "models/checklist_item.h"
#include "models/issue.h"
#include "models/issue_part.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the managers' approvals: which issues wait, how the pending
// list is filtered and sorted, how the technician's part notes become parts to
// price, the costs, and the texts of the approval screens.
namespace ApprovalRules {

// Not archived and waiting for a manager's approval.
bool isPending(const Issue& issue);
// The pending issues of a list: urgent first, then the latest reported first.
QList<Issue> pendingInLoadOrder(const QList<Issue>& issues);

struct PendingFilters {
    QString search;
    std::optional<QString> urgency; // "urgent", "normal"; anything else filters nothing
    std::optional<QString> technicianId;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    std::optional<QString> category;
    QString sortBy = QStringLiteral("date"); // "date", "technician", "building", "urgency"; else load order
    bool ascending = false;
};

QList<Issue> filtered(const QList<Issue>& pending, const PendingFilters& filters);
QList<Issue> sorted(const QList<Issue>& issues, const QString& sortBy, bool ascending);
// Urgency, the date range (one for both), the technician and the category.
int activeFilterCount(const PendingFilters& filters);

// The desktop table's column keys in order, and their header texts (an
// unknown key names itself).
const QStringList& columnKeys();
QString columnDisplayName(const QString& key);

// Found during a maintenance visit: a related maintenance id that is not empty.
bool isMaintenanceIssue(const Issue& issue);

// "1234.50 ₺": two decimals, a point, no grouping.
QString moneyText(double amount);
// "5.3.2025 9:7": no leading zeros.
QString timeText(const QDateTime& time);
QString dayText(const QDateTime& time);
// A typed amount: "," read as ".", 0 for text that is no number.
double amountOf(const QString& text);
// None for empty text and text that is no number.
std::optional<double> optionalAmountOf(const QString& text);
// "350.0", "12.5": the shortest decimal text, a whole number with ".0".
QString decimalText(double value);

// The unit-price field's key of the part at a position: "<name>_<index>".
QString partKey(const QString& name, int index);

// Parts of an ordinary issue: its parts, else its notes read as a priced
// part list, else the whole notes text as one part.
QList<IssuePart> partsForIssueApproval(const Issue& issue);
// Parts of a maintenance-found issue: its parts, else a notes list read
// without prices; notes that are no list give none.
QList<IssuePart> partsForMaintenanceApproval(const Issue& issue);
// The notes text a parts list is not read from (plain or malformed notes),
// so an approval keeps it instead of writing an empty list over it.
bool notesAreKeptText(const Issue& issue);

struct Costs {
    double partsCost = 0;
    double laborCost = 0;
    double totalCost = 0;
};
// Each part's unit-price text by position (a missing one counts 0).
Costs costsOf(bool isFree, const QList<IssuePart>& parts, const QStringList& priceTexts, const QString& laborText);
// The JSON list of the parts as the issue stores them.
QString partsNotesOf(const QList<IssuePart>& parts);

// Field messages; empty when the text is accepted.
QString laborError(const QString& text);
QString unitPriceError(const QString& text);

// "Arıza Bildirildi" ... "Arıza Çözüldü" and their colours (issue approval).
QString approvalStatusText(IssueStatus status);
QColor approvalStatusColor(IssueStatus status);

// A checklist item's state on the approval screens.
using ItemState = ChecklistView::State;
ItemState itemState(const ChecklistItem& item);
QString itemStateText(ItemState state);
QColor itemStateColor(ItemState state);
// The states as the approval screens word and colour them, with the
// check-list cells' icons; the details dialog has icons of its own.
ChecklistView::Looks checklistLooks();
ChecklistView::Looks checklistDialogLooks();

// The checklist items of a maintenance's saved state: one per entry whose
// value is a map, "__replacedParts" skipped; a flag of the wrong kind stops
// the reading (logged) and keeps the items read before it.
QList<ChecklistItem> checklistFromMaintenanceState(const QJsonObject& state);

// The heading and count line of a media card with that many photos and
// videos: "Fotoğraflar", "Videolar" or, with both kinds, "Medya Dosyaları";
// "3 fotoğraf, 1 video", "3 fotoğraf", "1 video" (empty with neither).
struct MediaHeading {
    QString title;
    QString counts;
    bool hasVideos = false;
    QString icon;  // a photo album without videos, a media icon with them
};
MediaHeading mediaHeading(int photos, int videos);

} // namespace ApprovalRules
