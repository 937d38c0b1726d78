/*
 * Runs the static city table of CityDataHelper through its states: not loaded, loaded from the
 * province file, and failed. Table and file path belong to the class rather than to an object, so
 * the fixture resets both around each test. Loading is asynchronous, and test::waitFor() finishes
 * it before the checks go on. LogCapture collects the log lines, which tell apart outcomes that
 * return the same empty value.
 */
#include "support/wait_for.h"
#include "models/city_data_helper.h"
#include "utils/logger.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The province file of the repository, found from this source file.
QString repositoryCityFile()
{
    // Two steps up from client/tests/utils lead to client/assets/data. Starting from __FILE__ ties
    // the path to the source tree.
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../assets/data/turkey_cities.json"));
}

class CityDataHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A table left loaded would make the next loadCityData() return without reading, so the
        // reset belongs before each load under test.
        CityDataHelper::reset();
        CityDataHelper::setDataFile(repositoryCityFile());
    }
    void TearDown() override
    {
        CityDataHelper::reset();
        CityDataHelper::setDataFile({});
    }
};

TEST_F(CityDataHelperTest, BeforeLoadingOnlyTheTwoFirstNames)
{
    LogCapture log;
    EXPECT_EQ(CityDataHelper::getCityNames(), (QStringList{"İZMİR", "MANİSA"}));
    EXPECT_FALSE(CityDataHelper::getCityByName("ANKARA"));
    // One line for two calls: getCityNames() answers without a warning, getCityByName() warns.
    EXPECT_EQ(log.lines(), QStringList{"[WARNING] City data not loaded yet. Call loadCityData() first."});
}

TEST_F(CityDataHelperTest, TheFileHoldsEveryProvinceWithItsDistricts)
{
    LogCapture log;
    test::waitFor(CityDataHelper::loadCityData());
    EXPECT_EQ(log.lines(), (QStringList{"[INFO] Loading city data from assets...", "[INFO] Successfully loaded 81 cities"}));

    const QList<City> cities = CityDataHelper::getCities();
    ASSERT_EQ(cities.size(), 81);
    QSet<QString> names;
    int districts = 0;
    for (int i = 0; i < cities.size(); ++i) {
        // The list has to stand in plate order without gaps: index 0 gives "01" and index 80 gives
        // "81".
        EXPECT_EQ(cities[i].plateCode, QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(cities[i].name, cities[i].name.toUpper()) << cities[i].name.toStdString();
        // A district listed twice would make the set smaller than the list.
        EXPECT_EQ(QSet<QString>(cities[i].districts.begin(), cities[i].districts.end()).size(), cities[i].districts.size());
        names.insert(cities[i].name);
        districts += int(cities[i].districts.size());
    }
    EXPECT_EQ(names.size(), 81);
    EXPECT_EQ(districts, 973);

    const QStringList ordered = CityDataHelper::getCityNames();
    EXPECT_EQ(ordered.size(), 81);
    // İZMİR and MANİSA are moved to the front and the rest keeps plate order. The size of 81 above
    // shows that they are not repeated further down.
    EXPECT_EQ(ordered.mid(0, 4), (QStringList{"İZMİR", "MANİSA", "ADANA", "ADIYAMAN"}));
    EXPECT_EQ(ordered.last(), "DÜZCE");
}

TEST_F(CityDataHelperTest, NamesCompareUpperCasedWithoutLanguageRules)
{
    test::waitFor(CityDataHelper::loadCityData());
    struct Case {
        const char* asked;
        const char* found; // nullptr: not found
        int districts;
    };
    // Only the asked text is upper-cased, and by the general Unicode rule: "izmir" becomes "IZMIR"
    // and "İzmir" becomes "İZMIR", neither of which equals "İZMİR".
    const Case cases[] = {
        {"ankara", "ANKARA", 25},
        {"İSTANBUL", "İSTANBUL", 39},
        {"İZMİR", "İZMİR", 30},
        {"ığdır", "IĞDIR", 4},          // dotless ı becomes I
        {"izmir", nullptr, 0},          // a plain i does not become İ
        {"İzmir", nullptr, 0},
        {"Atlantis", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        LogCapture log;
        const std::optional<City> city = CityDataHelper::getCityByName(QString::fromUtf8(c.asked));
        EXPECT_EQ(city.has_value(), c.found != nullptr);
        if (city)
            EXPECT_EQ(city->name, QString::fromUtf8(c.found));
        else
            EXPECT_EQ(log.lines(), QStringList{"[WARNING] City not found: " + QString::fromUtf8(c.asked)});
        EXPECT_EQ(CityDataHelper::getDistrictsByCity(QString::fromUtf8(c.asked)).size(), c.districts);
    }
    EXPECT_EQ(CityDataHelper::getDistrictsByCity("İZMİR").mid(0, 3), (QStringList{"ALİAĞA", "BALÇOVA", "BAYINDIR"}));
}

TEST_F(CityDataHelperTest, AFailedLoadLeavesTheTableEmptyForGood)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        // Without content no file is written, so the path leads nowhere.
        std::optional<QByteArray> content;
    };
    const Case cases[] = {
        {"missing file", std::nullopt},
        {"not JSON", QByteArray("{cities: ")},
        {"districts not a list", QByteArray(R"({"cities":[{"name":"ANKARA","plateCode":"06","districts":"ÇANKAYA"}]})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed load counts as done, so without this reset the second case would not read its
        // file.
        CityDataHelper::reset();
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        if (c.content) {
            // The file closes at the end of this block, which puts its bytes on disk before the
            // load opens it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.content);
        }
        CityDataHelper::setDataFile(path);
        LogCapture log;
        test::waitFor(CityDataHelper::loadCityData());
        ASSERT_EQ(log.lines().size(), 2);
        EXPECT_TRUE(log.lines()[1].startsWith("[ERROR] Failed to load city data: "));
        EXPECT_TRUE(CityDataHelper::getCities().isEmpty());
        log.clear();
        EXPECT_TRUE(CityDataHelper::getDistrictsByCity("ANKARA").isEmpty());
        // The warning is "not found" and no longer "not loaded yet": the table now counts as
        // loaded, with no cities in it.
        EXPECT_EQ(log.lines(), QStringList{"[WARNING] City not found: ANKARA"});

        // the good file is not read any more
        CityDataHelper::setDataFile(repositoryCityFile());
        log.clear();
        test::waitFor(CityDataHelper::loadCityData());
        // No "Loading" line means that the call returned before touching the file. Only reset()
        // opens the way for another try.
        EXPECT_TRUE(log.lines().isEmpty());
        EXPECT_EQ(CityDataHelper::getCityNames(), (QStringList{"İZMİR", "MANİSA"}));
    }
}

} // namespace
