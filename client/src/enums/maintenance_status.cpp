/*
 * Reads stored maintenance states through a table of accepted spellings and gives each state its
 * Turkish caption. Several spellings may lead to one state, so reading and then storing can change
 * the text: "postponed" comes back as cancelled.
 */
#include "enums/maintenance_status.h"

namespace {

struct MaintenanceStatusText {
    const char* text;
    MaintenanceStatus status;
};

// Spellings must be entered in lower case, because the lookup lowers the incoming text and then
// compares exactly. The stored "inProgress" therefore arrives as "inprogress" and needs its own
// row beside "in_progress".
constexpr MaintenanceStatusText maintenanceStatusTexts[] = {
    {"pending", MaintenanceStatus::PENDING},       {"scheduled", MaintenanceStatus::PENDING},
    {"assigned", MaintenanceStatus::ASSIGNED},     {"in_progress", MaintenanceStatus::IN_PROGRESS},
    {"inprogress", MaintenanceStatus::IN_PROGRESS}, {"paused", MaintenanceStatus::PAUSED},
    {"completed", MaintenanceStatus::COMPLETED},   {"cancelled", MaintenanceStatus::CANCELLED},
    {"canceled", MaintenanceStatus::CANCELLED},    {"postponed", MaintenanceStatus::CANCELLED},
};

} // namespace

MaintenanceStatus maintenanceStatusFromString(const QString& text)
{
    const QString lower = text.toLower();
    for (const MaintenanceStatusText& entry : maintenanceStatusTexts)
        if (lower == QLatin1String(entry.text))
            return entry.status;
    // Empty text ends here too, so a missing state counts as work still to be done.
    return MaintenanceStatus::PENDING;
}

QString displayName(MaintenanceStatus status)
{
    switch (status) {
    case MaintenanceStatus::PENDING:
        return QStringLiteral("Beklemede");
    case MaintenanceStatus::ASSIGNED:
        return QStringLiteral("Atandı");
    case MaintenanceStatus::IN_PROGRESS:
        return QStringLiteral("Devam Ediyor");
    case MaintenanceStatus::PAUSED:
        return QStringLiteral("Duraklatıldı");
    case MaintenanceStatus::COMPLETED:
        return QStringLiteral("Tamamlandı");
    case MaintenanceStatus::CANCELLED:
        return QStringLiteral("İptal Edildi");
    }
    return {};
}
