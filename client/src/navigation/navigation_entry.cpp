#include "navigation/navigation_entry.h"

#include "utils/date_time_utils.h"
#include "utils/firm_time.h"

#include <QHash>

namespace {

// Milliseconds since 1970 as decimal text. Two entries made within one
// millisecond would share that text and compare equal, so a later id is never
// allowed to repeat or go below the previous one.
QString nextNavigationEntryId()
{
    static qint64 last = 0;
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now <= last)
        now = last + 1;
    last = now;
    return QString::number(now);
}

} // namespace

NavigationEntry::NavigationEntry(ManagerRoute route, QVariantMap state, QString screenType, QVariantMap screenData,
                                 QVariantMap metadata)
    : m_route(route)
    , m_state(std::move(state))
    , m_screenType(std::move(screenType))
    , m_screenData(std::move(screenData))
    , m_timestamp(FirmTime::now())
    , m_id(nextNavigationEntryId())
    , m_metadata(std::move(metadata))
{
}

NavigationEntry NavigationEntry::copyWith(QVariantMap state, QVariantMap metadata) const
{
    NavigationEntry copy = *this;
    copy.m_state = std::move(state);
    copy.m_metadata = std::move(metadata);
    return copy;
}

QVariantMap NavigationEntry::toJson() const
{
    return {
        {QStringLiteral("route"), ManagerRoutes::path(m_route)},
        {QStringLiteral("state"), m_state},
        {QStringLiteral("screenType"), m_screenType},
        {QStringLiteral("screenData"), m_screenData},
        {QStringLiteral("timestamp"), DateTimeUtils::toIso(m_timestamp)},
        {QStringLiteral("id"), m_id},
        {QStringLiteral("metadata"), m_metadata},
    };
}

QString NavigationEntry::stateSummary() const
{
    if (m_state.isEmpty())
        return QStringLiteral("No state");
    // QVariantMap is ordered by key; insertion order is not kept, so the
    // "first five" are the first five by key.
    const QStringList keys = m_state.keys();
    QString summary = keys.mid(0, 5).join(QStringLiteral(", "));
    if (keys.size() > 5)
        summary += QStringLiteral("... (+%1 more)").arg(keys.size() - 5);
    return summary;
}

QString NavigationEntry::toString() const
{
    return QStringLiteral("NavigationEntry(route: %1, screenType: %2, id: %3, timestamp: %4)")
        .arg(ManagerRoutes::title(m_route), m_screenType, m_id, DateTimeUtils::toIso(m_timestamp));
}

size_t qHash(const NavigationEntry& entry, size_t seed) { return qHash(entry.id(), seed); }
