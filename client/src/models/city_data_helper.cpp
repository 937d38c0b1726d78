/*
 * Keeps one process-wide table of provinces, filled from a JSON file by loadCityData() and then
 * queried by name. Loading must come first: until then the lookups find nothing. The name helpers
 * further down work on the lists passed to them and need no loaded table.
 */
#include "models/city_data_helper.h"

#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

struct CityTable {
    QList<City> cities;
    bool loaded = false;
    QString file;
};

CityTable& cityTable()
{
    static CityTable table;
    return table;
}

// A path set with setDataFile() wins; an empty one means the default beside the program.
QString cityFile()
{
    const QString& file = cityTable().file;
    if (!file.isEmpty())
        return file;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(CityDataHelper::assetPath));
}

// All or nothing: one unreadable province throws and discards those already read. A root that is
// not an object ends in the "not a list" error, since object() is then empty.
QList<City> readCityFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Unable to load asset: ") + path);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw AppException(QStringLiteral("FormatException: ") + error.errorString());
    const QJsonValue list = document.object().value(QStringLiteral("cities"));
    if (!list.isArray())
        throw AppException(QStringLiteral("cities is not a list"));
    QList<City> cities;
    for (const QJsonValue& entry : list.toArray()) {
        if (!entry.isObject())
            throw AppException(QStringLiteral("a province is not a map"));
        cities.append(City::fromJson(entry.toObject()));
    }
    return cities;
}

} // namespace

// Does not reload anything: after a load, the new path takes effect only once reset() has been
// called.
void CityDataHelper::setDataFile(const QString& path)
{
    cityTable().file = path;
}

// Keeps the chosen file path, so the next load reads the same file again.
void CityDataHelper::reset()
{
    cityTable().cities.clear();
    cityTable().loaded = false;
}

// Contains no co_await, so the file is read on the calling thread without suspending.
QCoro::Task<void> CityDataHelper::loadCityData()
{
    if (cityTable().loaded)
        co_return;
    Logger::info(QStringLiteral("Loading city data from assets..."));
    try {
        QList<City> cities = readCityFile(cityFile());
        // Taken before the move, which leaves the local list without its contents.
        const qsizetype count = cities.size();
        cityTable().cities = std::move(cities);
        cityTable().loaded = true;
        Logger::info(QStringLiteral("Successfully loaded %1 cities").arg(count));
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Failed to load city data: ") + Logger::errorText(e));
        cityTable().cities.clear();
        // A failure also counts as loaded, so later calls return at once and getCities() gives an
        // empty list without its warning; reset() permits another try.
        cityTable().loaded = true;
    }
}

QList<City> CityDataHelper::getCities()
{
    if (!cityTable().loaded) {
        Logger::warning(QStringLiteral("City data not loaded yet. Call loadCityData() first."));
        return {};
    }
    return cityTable().cities;
}

QStringList CityDataHelper::getCityNames()
{
    // These two are listed even when the table is empty, and skipped in the loop so that they do
    // not appear twice.
    const QString first = QStringLiteral("İZMİR");
    const QString second = QStringLiteral("MANİSA");
    QStringList names{first, second};
    for (const City& city : getCities())
        if (city.name != first && city.name != second)
            names.append(city.name);
    return names;
}

std::optional<City> CityDataHelper::getCityByName(const QString& name)
{
    if (!cityTable().loaded)
        return std::nullopt;
    const QString wanted = name.toUpper();
    for (const City& city : cityTable().cities)
        if (city.name.toUpper() == wanted)
            return city;
    Logger::warning(QStringLiteral("City not found: ") + name);
    return std::nullopt;
}

QStringList CityDataHelper::getDistrictsByCity(const QString& name)
{
    const std::optional<City> city = getCityByName(name);
    return city ? city->districts : QStringList();
}

QString CityDataHelper::turkishUpper(const QString& text)
{
    QString mapped = text;
    // Must run before toUpper(), which turns both i and ı into I: "izmir" becomes "İZMİR" here,
    // not "IZMIR".
    mapped.replace(QChar(u'i'), QChar(u'İ')).replace(QChar(u'ı'), QChar(u'I'));
    return mapped.toUpper();
}

std::optional<QString> CityDataHelper::listedName(const QStringList& names, const QString& text)
{
    if (names.contains(text))
        return text;
    // Returns the list's own spelling, not the caller's: " Kadıköy " finds "KADIKÖY". Only the
    // searched text is trimmed.
    const QString upper = turkishUpper(text.trimmed());
    for (const QString& name : names)
        if (turkishUpper(name) == upper)
            return name;
    return std::nullopt;
}
