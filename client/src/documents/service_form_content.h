#pragma once

// What the issue and maintenance service forms print inside their sections:
// the rows, labels, colours and texts, apart from the drawing of the form's
// frame (page, header, footer, section boxes), which draws them.

#include "documents/service_form_frame.h"
#include "models/issue.h"
#include "models/maintenance.h"
#include "models/user.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ServiceFormContent {

using Colours = ServiceFormStyle;

struct InfoRow {
    QString label;
    QString value;
    QColor colour = Qt::black;
    bool operator==(const InfoRow& o) const { return label == o.label && value == o.value && colour == o.colour; }
};

// The form number: the id, its first eight characters when longer; "unknown" without one.
QString formNumber(const std::optional<QString>& id);
// Two decimals, a point, no grouping, then " ₺".
QString moneyText(double amount);

// --- issue form ---
QString issueStatusLabel(IssueStatus status);
QColor issueStatusColour(IssueStatus status);
// "Durum", "Bildirim Zamanı", the technician's rows, "Kategori", "Aciliyet".
QList<InfoRow> issueSummaryRows(const Issue& issue, const std::optional<User>& technician);

struct PartRow {
    QString name;
    QString quantity; // "3 ad."
    QString unitPrice;
    QString total;
    bool operator==(const PartRow& o) const
    {
        return name == o.name && quantity == o.quantity && unitPrice == o.unitPrice && total == o.total;
    }
};
QList<PartRow> issuePartRows(const Issue& issue);
// "Yönetici Onayı", "İşçilik Ücreti", "Malzeme Bedeli", "Toplam" (rules go between them).
QList<InfoRow> issueCostRows(const Issue& issue);
// The resolution notes; none when missing or empty ("-" in placeholder grey).
std::optional<QString> issueNotes(const Issue& issue);

// --- maintenance form ---
QString maintenanceStatusLabel(MaintenanceStatus status);
QList<InfoRow> maintenanceSummaryRows(const Maintenance& maintenance, const std::optional<User>& technician);

struct IssueCard {
    QString title;
    QString badge;
    QColor colour;
    QString description;
    QString reported; // "Bildirim: dd.MM.yyyy HH:mm"
};
QString relatedIssueBadge(IssueStatus status);
QColor relatedIssueColour(IssueStatus status);
QString relatedIssuesTitle(const std::optional<QList<Issue>>& issues);
QList<IssueCard> relatedIssueCards(const std::optional<QList<Issue>>& issues);

struct ReplacedRow {
    QString name;     // "- <name>"
    QString quantity; // "<quantity> <unit>", empty without a quantity
    bool operator==(const ReplacedRow& o) const { return name == o.name && quantity == o.quantity; }
};
QList<ReplacedRow> maintenancePartRows(const Maintenance& maintenance);

} // namespace ServiceFormContent
