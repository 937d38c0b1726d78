// The line under an elevator of the extra-maintenance wizard's choice: how
// long since its last maintenance, in green up to 20 days, amber up to 30,
// red (and "Bakım gerekli") beyond, and red when it never had one.
#include "screens/maintenance/single_maintenance_store.h"
#include "theme/app_colors.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

TEST(SingleMaintenanceRules, TheLastMaintenancesAgeGivesTheLineAndItsColour)
{
    const QDateTime now(QDate(2026, 3, 31), QTime(23, 30), QTimeZone("Europe/Istanbul"));
    struct Case {
        std::optional<qint64> secondsAgo;
        QString text;
        QColor color;
    };
    const qint64 day = 86400;
    const QList<Case> cases{
        {std::nullopt, "Henüz bakım yapılmadı", AppColors::error},
        {0, "Son bakım: 0 gün önce", AppColors::success},
        {20 * day, "Son bakım: 20 gün önce", AppColors::success},
        // a day only counts once it is whole
        {21 * day - 1, "Son bakım: 20 gün önce", AppColors::success},
        {21 * day, "Son bakım: 21 gün önce", AppColors::warning},
        {30 * day, "Son bakım: 30 gün önce", AppColors::warning},
        {31 * day, "Son bakım: 31 gün önce (Bakım gerekli)", AppColors::error},
        {400 * day, "Son bakım: 400 gün önce (Bakım gerekli)", AppColors::error},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> last =
            c.secondsAgo ? std::optional<QDateTime>(now.addSecs(-*c.secondsAgo)) : std::nullopt;
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SingleMaintenanceRules::elevatorStatusText(last, now), c.text);
        EXPECT_EQ(SingleMaintenanceRules::elevatorStatusColor(last, now), c.color);
    }
}

} // namespace
