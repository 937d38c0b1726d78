/*
 * Builds the detail cards for issue notifications (assigned, reported, resolved) and maintenance
 * notifications (scheduled, started, completed). Each builder starts from a shared frame, then
 * passes the card through small helpers that read the notification's JSON and append rows, so the
 * order of the calls is the order on screen. Optional values are tested before their row is added,
 * and a sparse notification simply gives a shorter card. No state is kept between calls, and the
 * finished card goes to the caller.
 */
#include "screens/notifications/notification_cards.h"

#include "screens/notifications/notification_detail_rules.h"
#include "theme/app_colors.h"

namespace NotificationCards {

namespace {

namespace WorkRules = NotificationDetailRules;

// The card is created without a parent, so the caller has to place it in a layout or otherwise own
// it. The date row comes first on every card built here because the frame adds it before the
// builders add theirs.
NotificationCard* workCardFrame(const NotificationCardContext& c, const QString& icon, const QColor& accent)
{
    auto* card = new NotificationCard(QStringLiteral("Bildirim Bilgileri"), icon, accent);
    // The time is printed in whatever time zone createdAt already carries; no conversion happens
    // here. An invalid QDateTime would leave the value blank, since toString then gives an empty
    // string.
    card->addInfoRow(QStringLiteral("İşlem Tarihi"), c.detail.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    return card;
}

// The label names the person's role and differs per card, while the value is formatted the same
// way for all of them. Without user info the row is left out.
void workUserLine(NotificationCard* card, const NotificationCardContext& c, const QString& label)
{
    if (c.detail.userInfo)
        card->addInfoRow(label, WorkRules::userLineValue(*c.detail.userInfo));
}

void workSeverityLine(NotificationCard* card, const QJsonObject& issue)
{
    if (!notificationHasText(issue, "severity"))
        return;
    // The raw code drives both the wording and the colour, so it must reach severityColor
    // unformatted.
    const QString code = notificationText(issue, "severity");
    card->addInfoRow(QStringLiteral("Önem Seviyesi"), WorkRules::formatSeverity(code), true,
                     WorkRules::severityColor(code));
}

void workCategoryLine(NotificationCard* card, const QJsonObject& issue)
{
    if (notificationHasText(issue, "fault_category"))
        card->addInfoRow(QStringLiteral("Arıza Kategorisi"), notificationText(issue, "fault_category"));
}

// Takes any JSON object with a "description", which is why the maintenance cards use it as well as
// the issue cards.
void workDescription(NotificationCard* card, const QJsonObject& map)
{
    const QString text = notificationText(map, "description");
    if (!text.isEmpty())
        card->addTextBlock(QStringLiteral("Açıklama"), text);
}

// An issue's severity, category and description, as every issue card shows them.
void workIssueLines(NotificationCard* card, const QJsonObject& issue)
{
    workSeverityLine(card, issue);
    workCategoryLine(card, issue);
    workDescription(card, issue);
}

void workMaintenanceKind(NotificationCard* card, const NotificationCardContext& c, const QColor& color)
{
    if (!c.isMap("maintenance"))
        return;
    // Only a JSON true counts as periodic. A missing key, null, the number 1 or the text "true"
    // all compare unequal and give "Ek Bakım".
    const bool periodic = c.map("maintenance").value(QStringLiteral("is_periodic")) == QJsonValue(true);
    card->addInfoRow(QStringLiteral("Bakım Tipi"), periodic ? QStringLiteral("Periyodik Bakım") : QStringLiteral("Ek Bakım"),
                     true, color);
}

// Planned and actual day come from two keys that can overlap. With planned set and only "date"
// filled, both rows show that same day; with planned false, "scheduled_date" is not read at all.
void workPlannedAndDate(NotificationCard* card, const QJsonObject& m, bool planned)
{
    if (planned) {
        const QJsonValue day = WorkRules::hasValue(m, QStringLiteral("scheduled_date"))
                                   ? m.value(QStringLiteral("scheduled_date"))
                                   : m.value(QStringLiteral("date"));
        // A missing key reads as undefined and an explicit null as null. Both are tested, because
        // the fallback to "date" can yield either one.
        if (!day.isUndefined() && !day.isNull())
            card->addInfoRow(QStringLiteral("Planlanan Tarih"), WorkRules::formatDate(day));
    }
    if (notificationHasText(m, "date"))
        card->addInfoRow(QStringLiteral("Bakım Tarihi"), WorkRules::formatDate(m.value(QStringLiteral("date"))));
}

// A maintenance's card: its kind in the card's colour, its planned day unless it is done, its day.
NotificationCard* maintenanceCardFrame(const NotificationCardContext& c, const QString& icon, const QColor& accent,
                                       bool planned)
{
    // The accent is used twice, for the card itself and for the value of the maintenance kind, so
    // a builder sets both with one argument.
    NotificationCard* card = workCardFrame(c, icon, accent);
    workMaintenanceKind(card, c, accent);
    workPlannedAndDate(card, c.map("maintenance"), planned);
    return card;
}

} // namespace

QWidget* issueAssignedCard(const NotificationCardContext& c)
{
    NotificationCard* card = workCardFrame(c, QStringLiteral("assignment"), AppColors::info);
    const QJsonObject issue = c.map("issue");
    if (notificationHasText(issue, "status"))
        card->addInfoRow(QStringLiteral("Arıza Durumu"), WorkRules::formatRelatedDataValue(issue.value(QStringLiteral("status"))));
    workIssueLines(card, issue);
    workUserLine(card, c, QStringLiteral("Atamayı Yapan"));
    return card;
}

QWidget* issueReportedCard(const NotificationCardContext& c)
{
    NotificationCard* card = workCardFrame(c, QStringLiteral("report_problem"), AppColors::primary);
    const QJsonObject rd = c.related();
    const QString source = notificationText(rd, "report_source_description");
    // The description supplies the words and the separate "report_source" code the colour. Both
    // sit in the related data itself, not inside its "issue" object.
    if (!source.isEmpty())
        card->addInfoRow(QStringLiteral("Bildirim Kaynağı"), source, true,
                         WorkRules::reportSourceColor(rd.value(QStringLiteral("report_source"))));
    const QJsonObject issue = c.map("issue");
    workIssueLines(card, issue);
    workUserLine(card, c, QStringLiteral("Bildirimi Yapan"));
    return card;
}

QWidget* issueResolvedCard(const NotificationCardContext& c)
{
    NotificationCard* card = workCardFrame(c, QStringLiteral("check_circle"), AppColors::success);
    const QJsonObject issue = c.map("issue");
    if (notificationHasText(issue, "resolved_at"))
        card->addInfoRow(QStringLiteral("Çözülme Tarihi"), WorkRules::formatDateTime(issue.value(QStringLiteral("resolved_at"))));
    // The status is tinted with the success colour here, unlike on the assigned card, where it
    // keeps the row's default look.
    if (notificationHasText(issue, "status"))
        card->addInfoRow(QStringLiteral("Arıza Durumu"), WorkRules::formatRelatedDataValue(issue.value(QStringLiteral("status"))),
                         true, AppColors::success);
    workIssueLines(card, issue);
    const QString notes = notificationText(issue, "resolution_notes");
    if (!notes.isEmpty())
        card->addTextBlock(QStringLiteral("Çözüm Notları"), notes, AppColors::success);
    workUserLine(card, c, QStringLiteral("Çözen"));
    return card;
}

QWidget* maintenanceScheduledCard(const NotificationCardContext& c)
{
    NotificationCard* card = maintenanceCardFrame(c, QStringLiteral("schedule"), AppColors::success, true);
    const QJsonObject m = c.map("maintenance");
    if (notificationHasText(m, "status"))
        card->addInfoRow(QStringLiteral("Durum"), WorkRules::formatRelatedDataValue(m.value(QStringLiteral("status"))));
    workDescription(card, m);
    workUserLine(card, c, QStringLiteral("Planlamayı Yapan"));
    return card;
}

QWidget* maintenanceStartedCard(const NotificationCardContext& c)
{
    NotificationCard* card = maintenanceCardFrame(c, QStringLiteral("play_arrow"), AppColors::info, true);
    const QJsonObject m = c.map("maintenance");
    workDescription(card, m);
    workUserLine(card, c, QStringLiteral("Başlatan"));
    return card;
}

QWidget* maintenanceCompletedCard(const NotificationCardContext& c)
{
    // Passing false drops the planned day, so a finished maintenance shows its own date and, below
    // it, the start and end times.
    NotificationCard* card = maintenanceCardFrame(c, QStringLiteral("check_circle"), AppColors::success, false);
    const QJsonObject m = c.map("maintenance");
    if (notificationHasText(m, "start_time"))
        card->addInfoRow(QStringLiteral("Başlangıç Zamanı"), WorkRules::formatDateTime(m.value(QStringLiteral("start_time"))));
    if (notificationHasText(m, "end_time"))
        card->addInfoRow(QStringLiteral("Bitiş Zamanı"), WorkRules::formatDateTime(m.value(QStringLiteral("end_time"))));
    const QJsonValue photos = m.value(QStringLiteral("photos"));
    // Only the number of entries is shown, not the pictures: three entries give "3 fotoğraf".
    // Anything but an array is ignored, and an empty array adds no row, so "0 fotoğraf" does not
    // appear.
    if (photos.isArray() && !photos.toArray().isEmpty())
        card->addInfoRow(QStringLiteral("Fotoğraf Sayısı"), QString::number(photos.toArray().size()) + QStringLiteral(" fotoğraf"),
                         false, AppColors::info);
    const QString notes = notificationText(m, "notes");
    if (!notes.isEmpty())
        card->addTextBlock(QStringLiteral("Bakım Notları"), notes);
    workUserLine(card, c, QStringLiteral("Tamamlayan"));
    return card;
}

} // namespace NotificationCards
