/*
 * Turns issue and maintenance records into the labelled rows, cards, titles and colours of a
 * service form. The functions keep no state and build fresh lists whose order is the order of the
 * rows on the form. Both summaries take their technician rows from one helper, and amounts go
 * through moneyText. An issue's status has two sets of words and colours, one for the issue's own
 * form and one for the cards of issues related to a maintenance.
 */
#include "documents/service_form_content.h"

#include "documents/document_assets.h"
#include "documents/report_helpers.h"
#include "enums/maintenance_status.h"

#include <QJsonArray>

namespace ServiceFormContent {

QString formNumber(const std::optional<QString>& id)
{
    const QString text = id.value_or(QStringLiteral("unknown"));
    return text.size() > 8 ? text.left(8) : text;
}

QString moneyText(double amount)
{
    // Here the currency sign follows the amount, unlike ReportHelpers::money: 12.5 gives "12.50
    // ₺".
    return ReportHelpers::amount2(amount) + QStringLiteral(" ₺");
}

QString issueStatusLabel(IssueStatus status)
{
    // There is no default case, so a compiler can warn when a new status lacks a label. A value
    // outside the enumerators gets an empty text.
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

QColor issueStatusColour(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty:
        return Colours::red;
    case IssueStatus::inProgress:
        return Colours::blue;
    case IssueStatus::paused:
        return Colours::orange;
    case IssueStatus::pendingApproval:
        return Colours::purple;
    case IssueStatus::resolved:
        return Colours::green;
    }
    return Qt::black;
}

namespace {

// Appends in place, so the caller decides where the technician stands among its rows. Without a
// technician nothing is added; with one, the name row appears even if the name is empty, while
// phone and mail need a text.
void technicianRows(QList<InfoRow>& rows, const std::optional<User>& technician)
{
    if (!technician)
        return;
    rows.append({QStringLiteral("Teknisyen"), technician->name});
    if (!technician->phone.isEmpty())
        rows.append({QStringLiteral("Teknisyen Tel"), technician->phone});
    if (!technician->email.isEmpty())
        rows.append({QStringLiteral("Teknisyen Mail"), technician->email});
}

} // namespace

QList<InfoRow> issueSummaryRows(const Issue& issue, const std::optional<User>& technician)
{
    QList<InfoRow> rows{{QStringLiteral("Durum"), issueStatusLabel(issue.status), issueStatusColour(issue.status)},
                        {QStringLiteral("Bildirim Zamanı"), issue.reportTime.toString(QStringLiteral("dd.MM.yyyy HH:mm"))}};
    technicianRows(rows, technician);
    rows.append({QStringLiteral("Kategori"), issue.shownCategory()});
    // Urgency is shown only when it applies; an issue that is not urgent gets no such row.
    if (issue.isUrgent)
        rows.append({QStringLiteral("Aciliyet"), QStringLiteral("ACİL"), Colours::red});
    return rows;
}

QList<PartRow> issuePartRows(const Issue& issue)
{
    QList<PartRow> rows;
    for (const IssuePart& p : issue.parts.value_or(QList<IssuePart>())) {
        // Written as a negation so that zero, negative and NaN prices all count as free. Otherwise
        // a quantity of 3 at 12.5 gives "12.50 ₺" each and "37.50 ₺" in total.
        const bool free = !(p.price > 0);
        rows.append({p.name.isEmpty() ? QStringLiteral("Bilinmeyen malzeme") : p.name,
                     QStringLiteral("%1 ad.").arg(p.quantity),
                     free ? QStringLiteral("Ücretsiz") : moneyText(p.price),
                     free ? QStringLiteral("Ücretsiz") : moneyText(p.quantity * p.price)});
    }
    return rows;
}

QList<InfoRow> issueCostRows(const Issue& issue)
{
    // An approval that was never recorded reads the same as a refused one: both show as pending.
    const bool approved = issue.isManagerApproved.value_or(false);
    const double labour = issue.laborCost.value_or(0);
    // This is the cost stored on the issue, not a sum over the rows of issuePartRows, so the two
    // can differ.
    const double parts = issue.partsCost.value_or(0);
    return {{QStringLiteral("Yönetici Onayı"), approved ? QStringLiteral("Onaylandı") : QStringLiteral("Onay Bekleniyor"),
             approved ? Colours::green : Colours::orange},
            {QStringLiteral("İşçilik Ücreti"), moneyText(labour)},
            {QStringLiteral("Malzeme Bedeli"), moneyText(parts)},
            {QStringLiteral("Toplam"), moneyText(labour + parts), Colours::brand}};
}

// An empty resolution is treated like an absent one, so a caller has a single case to test. A text
// of blanks alone still counts as notes.
std::optional<QString> issueNotes(const Issue& issue)
{
    if (!issue.resolution || issue.resolution->isEmpty())
        return std::nullopt;
    return issue.resolution;
}

QString maintenanceStatusLabel(MaintenanceStatus status)
{
    return displayName(status);
}

QList<InfoRow> maintenanceSummaryRows(const Maintenance& m, const std::optional<User>& technician)
{
    QList<InfoRow> rows{{QStringLiteral("Durum"), maintenanceStatusLabel(m.status)},
                        {QStringLiteral("Planlanan Tarih"), m.date.toString(QStringLiteral("dd.MM.yyyy"))}};
    technicianRows(rows, technician);
    rows.append({QStringLiteral("Kategori"), m.isPeriodic ? QStringLiteral("Periyodik Bakım") : QStringLiteral("Ek Bakım")});
    return rows;
}

QString relatedIssueBadge(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty:
        return QStringLiteral("Açık");
    case IssueStatus::inProgress:
        return QStringLiteral("İşlemde");
    case IssueStatus::paused:
        return QStringLiteral("Duraklatıldı");
    case IssueStatus::pendingApproval:
        return QStringLiteral("Onay Bekliyor");
    case IssueStatus::resolved:
        return QStringLiteral("Çözüldü");
    }
    return {};
}

// Differs from issueStatusColour on purpose of its own table: a faulty issue is blue here and red
// there, and one in progress is orange here and blue there. Changing one leaves the other as it
// is.
QColor relatedIssueColour(IssueStatus status)
{
    switch (status) {
    case IssueStatus::faulty:
        return Colours::blue;
    case IssueStatus::inProgress:
        return Colours::orange;
    case IssueStatus::paused:
        return Colours::deepOrange;
    case IssueStatus::pendingApproval:
        return Colours::purple;
    case IssueStatus::resolved:
        return Colours::green;
    }
    return Qt::black;
}

QString relatedIssuesTitle(const std::optional<QList<Issue>>& issues)
{
    // An absent list counts as 0, so the title ends in "(0)" just as for an empty list.
    return QStringLiteral("Bakım Sonucu Tespit Edilen Arızalar (%1)").arg(issues ? issues->size() : 0);
}

QList<IssueCard> relatedIssueCards(const std::optional<QList<Issue>>& issues)
{
    QList<IssueCard> cards;
    for (const Issue& i : issues.value_or(QList<Issue>()))
        cards.append({i.title, relatedIssueBadge(i.status), relatedIssueColour(i.status), i.description,
                      QStringLiteral("Bildirim: ") + i.reportTime.toString(QStringLiteral("dd.MM.yyyy HH:mm"))});
    return cards;
}

QList<ReplacedRow> maintenancePartRows(const Maintenance& m)
{
    QList<ReplacedRow> rows;
    for (const QJsonValue& v : m.replacedParts.value_or(QJsonArray())) {
        // An entry that is not an object becomes an empty one, so it still yields a row, with the
        // unknown-material name and no quantity.
        const QJsonObject part = v.toObject();
        const QString name = part.value("name").isString() && !part.value("name").toString().isEmpty()
                                 ? part.value("name").toString()
                                 : QStringLiteral("Bilinmeyen malzeme");
        QString quantity;
        const QJsonValue q = part.value("quantity");
        // A missing or null quantity leaves the text empty, without a unit. The number 2 with no
        // unit gives "2 ad.", and a quantity stored as the text "2" gives the same.
        if (!q.isUndefined() && !q.isNull()) {
            const QString unit = part.value("unit").isString() ? part.value("unit").toString() : QStringLiteral("ad.");
            quantity = (q.isDouble() ? QString::number(q.toDouble()) : q.toVariant().toString()) + ' ' + unit;
        }
        rows.append({QStringLiteral("- ") + name, quantity});
    }
    return rows;
}

} // namespace ServiceFormContent
