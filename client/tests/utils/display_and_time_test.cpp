#include "utils/date_formatter.h"
#include "utils/date_time_utils.h"
#include "utils/display_utils.h"
#include "utils/turkish_time_helper.h"

#include <gtest/gtest.h>

#include <QTimeZone>

TEST(DisplayUtils, UnknownMarkAndUnits)
{
    struct Case { QVariant value; QString shown; };
    const Case cases[] = {
        {QVariant(QStringLiteral("9123")), "Bilinmiyor"},
        {QVariant(9123), "Bilinmiyor"},
        {QVariant(9123.0), "Bilinmiyor"},
        {QVariant(9123.7), "Bilinmiyor"},
        {QVariant(QStringLiteral("9123.4")), "Bilinmiyor"},
        {QVariant(), ""},
        {QVariant(12), "12"},
        {QVariant(2.5), "2.5"},
        {QVariant(3.0), "3.0"},
        {QVariant(QStringLiteral("abc")), "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayUtils::getDisplayValueForNumber(c.value), c.shown) << c.value.toString().toStdString();

    EXPECT_EQ(DisplayUtils::getDisplayValueForSpeed(9123.5), "Bilinmiyor");
    EXPECT_EQ(DisplayUtils::getDisplayValueForSpeed(1.6), "1.6 m/s");
    EXPECT_EQ(DisplayUtils::getDisplayValueForSpeed(1), "1.0 m/s");
    EXPECT_EQ(DisplayUtils::getDisplayValueForStops(8), "8 kat");
    EXPECT_EQ(DisplayUtils::getDisplayValueForCapacity(9123), "Bilinmiyor");
    EXPECT_EQ(DisplayUtils::getDisplayValueForCapacity(630), "630 kg");
    EXPECT_EQ(DisplayUtils::formatHasGearForDisplay(std::nullopt), "Bilinmiyor");
    EXPECT_EQ(DisplayUtils::formatHasMotorForDisplay(false), "Motsuz");
    EXPECT_EQ(DisplayUtils::getDisplayValue(""), "");
    EXPECT_EQ(DisplayUtils::formatTaxNumberForDisplay(QStringLiteral("9123")), "Bilinmiyor");
    EXPECT_EQ(DisplayUtils::formatTaxNumberForDisplay(std::nullopt), "");
}

TEST(DisplayUtils, Fees)
{
    EXPECT_EQ(DisplayUtils::formatMonthlyFee(0), "Ücretsiz");
    EXPECT_EQ(DisplayUtils::formatMonthlyFee(1500), "₺1500.00");
    EXPECT_EQ(DisplayUtils::formatMonthlyFee(1234.567), "₺1234.57");
    EXPECT_EQ(DisplayUtils::formatMonthlyFeeWithVAT(1000), "₺1200.00");
    EXPECT_EQ(DisplayUtils::formatMonthlyFeeWithVAT(0), "Ücretsiz");
}

TEST(StringUtils, TurkishInsensitiveSearch)
{
    EXPECT_TRUE(StringUtils::containsTurkish(QStringLiteral("Şişli Işık Apt."), QStringLiteral("sisli isik")));
    EXPECT_TRUE(StringUtils::containsTurkish(QStringLiteral("ŞİŞLİ"), QStringLiteral("sisli")));
    EXPECT_TRUE(StringUtils::containsTurkish(QStringLiteral("Güneş"), QStringLiteral("GUNES")));
    EXPECT_FALSE(StringUtils::containsTurkish(QStringLiteral("Kadıköy"), QStringLiteral("besiktas")));
}

TEST(TurkishTime, ShiftKeepsTheUtcMark)
{
    const QDateTime noon(QDate(2025, 3, 7), QTime(12, 0), QTimeZone::utc());
    const QString stamp = TurkishTimeHelper::toTurkishTimeString(noon);
    EXPECT_EQ(stamp, "2025-03-07T15:00:00.000Z");
    const QDateTime back = TurkishTimeHelper::parseTurkishTimeToLocal(stamp);
    EXPECT_EQ(back.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(back.toUTC(), noon);
}

TEST(TurkishTime, MonthAndYearBoundaries)
{
    struct Case { QDateTime utc; QString stamp; };
    const Case cases[] = {
        {QDateTime(QDate(2025, 12, 31), QTime(22, 30), QTimeZone::utc()), "2026-01-01T01:30:00.000Z"},
        {QDateTime(QDate(2025, 1, 31), QTime(21, 0), QTimeZone::utc()), "2025-02-01T00:00:00.000Z"},
        {QDateTime(QDate(2024, 2, 28), QTime(23, 59, 59, 999), QTimeZone::utc()), "2024-02-29T02:59:59.999Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TurkishTimeHelper::toTurkishTimeString(c.utc), c.stamp);
        EXPECT_EQ(TurkishTimeHelper::parseTurkishTimeToLocal(c.stamp).toUTC(), c.utc);
        const QDateTime wall = TurkishTimeHelper::parseUtcToTurkishTime(DateTimeUtils::toUtcIso(c.utc));
        EXPECT_EQ(DateTimeUtils::toIso(wall), c.stamp);
    }
}

TEST(DateTimeUtils, ParsesStoredForms)
{
    struct Case { QString text; QString iso; };
    const Case cases[] = {
        {"2025-03-07T17:05:09.120Z", "2025-03-07T17:05:09.120Z"},
        {"2025-03-07T17:05:09.123456+00:00", "2025-03-07T17:05:09.123Z"},
        {"2025-03-07T17:05:09+03:00", "2025-03-07T14:05:09.000Z"},
        {"2025-03-07 17:05:09.1+00", "2025-03-07T17:05:09.100Z"},
        {"2025-03-07T17:05:09", "2025-03-07T17:05:09.000"},
        {"2025-03-07", "2025-03-07T00:00:00.000"},
    };
    for (const Case& c : cases) {
        const auto parsed = DateTimeUtils::parseIso(c.text);
        ASSERT_TRUE(parsed) << c.text.toStdString();
        EXPECT_EQ(DateTimeUtils::toIso(*parsed), c.iso) << c.text.toStdString();
    }
    for (const char* bad : {"", "yarın", "2025-13-01", "2025-02-30T10:00:00Z", "2025-03-07T25:00:00Z"})
        EXPECT_FALSE(DateTimeUtils::parseIso(QString::fromUtf8(bad))) << bad;
}

TEST(DateFormatter, DatesMonthsAndRelativeTimes)
{
    const QDateTime d(QDate(2025, 3, 7), QTime(9, 5));
    EXPECT_EQ(DateFormatter::formatDate(d), "07.03.2025");
    EXPECT_EQ(DateFormatter::formatMonth(d), "Mart 2025");
    EXPECT_EQ(DateFormatter::formatMonth(QDateTime(QDate(2025, 8, 1), QTime())), "Ağustos 2025");

    const QDateTime now(QDate(2026, 12, 15), QTime(12, 0));
    struct Case { qint64 secondsAgo; QString text; };
    const Case cases[] = {
        {400LL * 86400, "1 yıl önce"}, {366LL * 86400, "1 yıl önce"}, {365LL * 86400, "12 ay önce"},
        {45LL * 86400, "1 ay önce"}, {31LL * 86400, "1 ay önce"}, {30LL * 86400, "30 gün önce"},
        {86400, "1 gün önce"}, {90 * 60, "1 saat önce"}, {59 * 60, "59 dakika önce"},
        {60, "1 dakika önce"}, {30, "Az önce"}, {-3600, "Az önce"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateFormatter::getRelativeTime(now.addSecs(-c.secondsAgo), now), c.text) << c.secondsAgo;
}
