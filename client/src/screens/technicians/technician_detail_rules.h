#pragma once

#include <QString>

// How a manager's technician detail writes its figures.
namespace TechnicianDetailRules {

// "2 saat 5 dk", "45 dakika", "Veri yok" from a mean in minutes.
QString smallScreenAverageText(double minutes);
// "1s 30dk", "15dk", "Veri yok" from a mean in hours.
QString desktopAverageText(double hours);

} // namespace TechnicianDetailRules
