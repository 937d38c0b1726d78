#pragma once

#include "components/checklist_view.h"

#include "models/checklist_item.h"
#include "models/elevator.h"
#include "models/issue.h"
#include "models/maintenance_media.h"
#include "models/user.h"
#include "screens/maintenance/maintenance_detail_rules.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The issue detail's derived texts and the cost section's arithmetic: pure
// functions over the loaded records, shared by both layouts and the cost
// dialog.
namespace IssueDetailRules {

struct Coloured {
    QString text;
    QColor color;
};

// ---------------------------------------------------------------- summary
Coloured statusOf(IssueStatus status);
// "Atanmadı" and the failed look-up's "Atanmadı (abcde...)".
QString unassignedText();
QString lookupFailedText(const QString& technicianId);
// Grey for "Atanmadı" and the waiting text, the brand colour otherwise.
bool isGreyTechnicianText(const QString& text);
// "dd.MM.yyyy HH:mm" of the time as read.
QString dateTime(const QDateTime& time);

// -------------------------------------------------------------- checklist
struct ItemState {
    QString text;
    QColor color;
    QString icon;
};
ItemState itemState(const ChecklistItem& item);
// The states as this screen words them ("Mevcut Değil").
ChecklistView::Looks checklistLooks();

// ---------------------------------------------------------------- elevator
QList<std::pair<QString, QString>> elevatorLines(const Elevator& e);

// ------------------------------------------------------------------- media
// Each kind and address once, first occurrence first.
QList<MaintenanceMedia> distinctMedia(const QList<MaintenanceMedia>& media);
QStringList distinctAddresses(const QStringList& addresses);
using MaintenanceDetailRules::MediaHeader;
using MaintenanceDetailRules::mediaHeader;
int photoCount(const QList<MaintenanceMedia>& media);
int videoCount(const QList<MaintenanceMedia>& media);

// ------------------------------------------------------------------- costs
// "150.00 ₺"
QString money(double amount);
// The shortest text of a number with at least one decimal: 2.0, 2.5, 150.0.
QString decimalText(double value);
// A typed amount, a comma taken as the decimal point; fallback when it is no number.
double readDecimal(const QString& text, double fallback);

// The replaced_parts_notes list, empty when it is no JSON list.
QList<QJsonObject> replacedPartsFromJson(const Issue& issue);
// A list that a manager saved with prices (approval or a later correction).
bool hasSavedPricedParts(const Issue& issue);
// The part lines of the section: the saved priced list when there is one,
// else the issue's parts, else the replaced_parts_notes list.
QList<QJsonObject> partLines(const Issue& issue);
// "- Kapı kontağı (2 ad.) (Birim Fiyat: 150.00 ₺)"
QString partLineText(const QJsonObject& line);
// "Malzeme Bedeli": the stored parts cost above 0, else the sum of the lines shown.
double shownPartsCost(const Issue& issue);
bool showsCostSection(const Issue& issue);
QString paymentStatusText(const Issue& issue);
QString paymentStatusLabel(PaymentStatus status);
bool canEditResolvedCosts(const Issue& issue, const std::optional<User>& user);

// One row of the cost dialog.
struct EditablePart {
    QString name;
    double quantity = 0;
    double price = 0;
    QString unit = QStringLiteral("ad.");
    bool operator==(const EditablePart&) const = default;
};
QList<EditablePart> collectEditableParts(const Issue& issue);
double partsCostOf(const QList<EditablePart>& parts);
// [{"name":..,"quantity":2.0,"price":150.0,"unit":"ad."}, ...]
QString partsJson(const QList<EditablePart>& parts);
// The note the dialog opens with.
QString initialNote(const Issue& issue);

} // namespace IssueDetailRules
