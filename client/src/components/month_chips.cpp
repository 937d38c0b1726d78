/*
 * Builds one label per month in a wrapping layout and styles it by whether its number is in the
 * given list.
 */
#include "components/month_chips.h"

#include "components/flow_layout.h"
#include "theme/app_colors.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

QWidget* monthChips(const QList<int>& chosen)
{
    static const QStringList names{"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                   "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
    auto* months = new QWidget;
    auto* flow = new FlowLayout(months, 6, 6);
    // Months count from 1 and the names from 0, so month 3 takes names[2], "Mart".
    for (int m = 1; m <= 12; ++m) {
        auto* chip = new QLabel(names[m - 1]);
        chip->setObjectName(QStringLiteral("month%1").arg(m));
        // Only membership counts: duplicates and numbers outside 1 to 12 in the list change
        // nothing, and an empty list leaves all chips grey.
        const bool on = chosen.contains(m);
        chip->setProperty("chosen", on);
        chip->setAlignment(Qt::AlignCenter);
        chip->setStyleSheet(on ? QStringLiteral("background: %1; color: white; font-weight: bold; border-radius: 12px; padding: 4px 8px;")
                                     .arg(AppColors::css(AppColors::primary))
                               : QStringLiteral("background: #EEEEEE; color: #757575; border-radius: 12px; padding: 4px 8px;"));
        flow->addWidget(chip);
    }
    return months;
}
