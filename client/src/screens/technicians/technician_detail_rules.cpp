/*
 * Turns an average duration into short Turkish text; one function takes minutes and the other
 * hours, so their inputs are not interchangeable.
 */
#include "screens/technicians/technician_detail_rules.h"

#include <cmath>

namespace TechnicianDetailRules {

QString smallScreenAverageText(double minutes)
{
    // Written as a negation so that NaN, which fails the comparison, gives the no-data text just
    // like zero and negative values.
    if (!(minutes > 0))
        return QStringLiteral("Veri yok");
    const int hours = int(std::floor(minutes / 60));
    const int rest = int(std::lround(std::fmod(minutes, 60)));
    if (hours < 1)
        return QStringLiteral("%1 dakika").arg(rest);
    return QStringLiteral("%1 saat ").arg(hours) + (rest >= 1 ? QStringLiteral("%1 dk").arg(rest) : QString());
}

QString desktopAverageText(double hours)
{
    if (!(hours > 0))
        return QStringLiteral("Veri yok");
    const int whole = int(std::floor(hours));
    // For 1.5 hours whole is 1 and the remaining 0.5 becomes 30, giving "1s 30dk".
    const int rest = int(std::lround((hours - whole) * 60));
    if (whole < 1)
        return QStringLiteral("%1dk").arg(rest);
    return QStringLiteral("%1s %2dk").arg(whole).arg(rest);
}

} // namespace TechnicianDetailRules
