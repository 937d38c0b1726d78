#pragma once

#include "models/city.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The provinces of Turkey with their districts, from the program's file
// "assets/data/turkey_cities.json", for the province and district pickers.
// Loaded once per process; a failed load leaves the table empty for good.
class CityDataHelper {
public:
    static constexpr const char* assetPath = "assets/data/turkey_cities.json";

    static QCoro::Task<void> loadCityData();
    static QList<City> getCities();
    // İZMİR and MANİSA first, then every other province in file order.
    static QStringList getCityNames();
    // Compared upper-cased without regard to language (ı and i both become I).
    static std::optional<City> getCityByName(const QString& name);
    static QStringList getDistrictsByCity(const QString& name);
    // The entry of names that is text in Turkish capitals ("Kadıköy" is
    // "KADIKÖY", "Beşiktaş" "BEŞİKTAŞ"); none when no entry is.
    static std::optional<QString> listedName(const QStringList& names, const QString& text);
    static QString turkishUpper(const QString& text);

    // The file read (default: the assets folder beside the program).
    static void setDataFile(const QString& path);
    // Forgets the table and the loaded flag (tests).
    static void reset();
};
