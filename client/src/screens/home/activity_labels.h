#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The words of the activity tables, filters and the filter dialog. Keys are
// compared exactly (case matters); the feed's rows carry camelCase and
// snake_case keys side by side.
namespace ActivityLabels {

using Choice = std::pair<QString, QString>; // key, label

// "İşlem Tipi" cells of the feed; "Bilinmeyen İşlem" for any other key.
QString notificationTypeLabel(const QString& key);
// The same on the manager home's table, which knows five elevator keys fewer.
QString homeNotificationTypeLabel(const QString& key);
// "Varlık Tipi" cells; "Bilinmeyen Varlık" for any other key.
QString entityTypeLabel(const QString& key);

// A category of the desktop type filter with its types (labels of the drop-downs).
struct Category {
    QString key;
    QString label;
    QList<Choice> types;
    bool contains(const QString& type) const;
};
const QList<Category>& categories();
const Category* category(const QString& key);
// The first category offering the type; none when no category does.
std::optional<QString> categoryOf(const QString& type);
// Types no category offers (a saved one is dropped on restore).
const QStringList& typesWithoutCategory();

// Entity-type choices after "Tüm varlık tipleri", in order.
const QList<Choice>& entityTypeChoices();
// The dialog's notification-type choices after "Tüm işlem tipleri", in order.
const QList<Choice>& dialogNotificationTypeChoices();

// What the actor column shows: the trimmed name, or "Sistem".
QString actorText(const std::optional<QString>& userName);
// What the entity-name column shows: the name, or "-".
QString entityNameText(const QString& entityName);

} // namespace ActivityLabels

// The sort keys of the feed.
enum class ActivitySort { date, title, notificationType, entityType };

namespace ActivitySorts {
const QList<ActivitySort>& all();
QString label(ActivitySort sort);
} // namespace ActivitySorts
