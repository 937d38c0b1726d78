/*
 * Pins the texts that users see for numbers, fees, dates and elapsed times, and the reading of
 * stored timestamps. Timestamps go from text through DateTimeUtils::parseIso() to an instant, and
 * DateFormatter shows that instant by the firm's calendar, not by the zone it is held in. FirmTime
 * builds the instants that the tests start from. Number forms must not follow the default locale,
 * which one test changes for its own duration and then puts back.
 */
#include "utils/date_formatter.h"
#include "utils/date_time_utils.h"
#include "utils/display_utils.h"
#include "utils/firm_time.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>

TEST(DisplayUtils, UnknownMarkAndUnits)
{
    struct Case { QVariant value; QString shown; };
    // The mark 9123 is recognised as text, integer or real, and by its whole part: 9123.7 would
    // round to 9124 but still shows "Bilinmiyor". The type of the value decides the form of the
    // others, so the integer 12 stays "12" while the real 3.0 keeps its ".0".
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
    // An integer speed is shown as a real one, with ".0".
    EXPECT_EQ(DisplayUtils::getDisplayValueForSpeed(1), "1.0 m/s");
    EXPECT_EQ(DisplayUtils::getDisplayValueForStops(8), "8 kat");
    EXPECT_EQ(DisplayUtils::getDisplayValueForCapacity(9123), "Bilinmiyor");
    EXPECT_EQ(DisplayUtils::getDisplayValueForCapacity(630), "630 kg");
    EXPECT_EQ(DisplayUtils::formatHasGearForDisplay(std::nullopt), "Bilinmiyor");
    EXPECT_EQ(DisplayUtils::formatHasMotorForDisplay(false), "Motsuz");
    EXPECT_EQ(DisplayUtils::getDisplayValue(""), "");
    EXPECT_EQ(DisplayUtils::formatTaxNumberForDisplay(QStringLiteral("9123")), "Bilinmiyor");
    // An absent tax number shows as nothing, unlike the absent gear value above, which shows
    // "Bilinmiyor".
    EXPECT_EQ(DisplayUtils::formatTaxNumberForDisplay(std::nullopt), "");
}

TEST(DisplayUtils, Fees)
{
    EXPECT_EQ(DisplayUtils::formatMonthlyFee(0), "Ücretsiz");
    EXPECT_EQ(DisplayUtils::formatMonthlyFee(1500), "₺1500.00");
    // Two decimals are shown, rounded: .567 becomes .57.
    EXPECT_EQ(DisplayUtils::formatMonthlyFee(1234.567), "₺1234.57");
    // The tax adds a fifth: 1000 * 1.20 = 1200. A fee of zero stays "Ücretsiz" in both forms.
    EXPECT_EQ(DisplayUtils::formatMonthlyFeeWithVAT(1000), "₺1200.00");
    EXPECT_EQ(DisplayUtils::formatMonthlyFeeWithVAT(0), "Ücretsiz");
}

TEST(StringUtils, TurkishInsensitiveSearch)
{
    // Both texts are folded before the search, so "Şişli Işık" and "sisli isik" meet in the same
    // letters. The folding covers the dotted and dotless i as well, which plain case-insensitive
    // search keeps apart.
    EXPECT_TRUE(StringUtils::containsTurkish(QStringLiteral("Şişli Işık Apt."), QStringLiteral("sisli isik")));
    EXPECT_TRUE(StringUtils::containsTurkish(QStringLiteral("ŞİŞLİ"), QStringLiteral("sisli")));
    EXPECT_TRUE(StringUtils::containsTurkish(QStringLiteral("Güneş"), QStringLiteral("GUNES")));
    EXPECT_FALSE(StringUtils::containsTurkish(QStringLiteral("Kadıköy"), QStringLiteral("besiktas")));
}

TEST(DateTimeUtils, ParsesStoredForms)
{
    struct Case { QString text; QString iso; };
    // Results are in UTC with three decimals. Longer fractions are cut, not rounded (.98765 gives
    // .987), and ".1" means 100 ms. An offset is taken off the written time: 01:05:09-05:30 is
    // 06:35:09Z, and 02:05:09+03:00 falls on the day before. A bare date is midnight in the firm's
    // zone, three hours ahead of UTC, hence 21:00Z of the previous day.
    const Case cases[] = {
        {"2025-03-07T17:05:09.120Z", "2025-03-07T17:05:09.120Z"},
        {"2025-03-07T17:05:09.123456+00:00", "2025-03-07T17:05:09.123Z"},
        {"2025-03-07T17:05:09+03:00", "2025-03-07T14:05:09.000Z"},
        {"2025-03-07 17:05:09.1+00", "2025-03-07T17:05:09.100Z"},
        {"2025-03-07T17:05:09.1+00:00", "2025-03-07T17:05:09.100Z"},
        {"2025-03-07T17:05:09.98765z", "2025-03-07T17:05:09.987Z"},
        {"2025-03-07T01:05:09-05:30", "2025-03-07T06:35:09.000Z"},
        {"2025-03-07T02:05:09+03:00", "2025-03-06T23:05:09.000Z"},
        {"2015-06-01T12:00:00+00:00", "2015-06-01T12:00:00.000Z"},
        {" 2025-03-07T17:05:09+00:00 ", "2025-03-07T17:05:09.000Z"},
        // without a zone: the firm's wall time
        {"2025-03-07T17:05:09", "2025-03-07T14:05:09.000Z"},
        {"2025-03-07", "2025-03-06T21:00:00.000Z"},
    };
    for (const Case& c : cases) {
        const auto parsed = DateTimeUtils::parseIso(c.text);
        // The assertion stops the test before an empty result is dereferenced.
        ASSERT_TRUE(parsed) << c.text.toStdString();
        EXPECT_EQ(DateTimeUtils::toIso(*parsed), c.iso) << c.text.toStdString();
    }
    // Impossible dates and hours are refused rather than rolled over to the next day, 24:00
    // included. A dot without digits, a letter inside the offset and text after it also fail.
    for (const char* bad : {"", "yarın", "2025-13-01", "2025-02-30T10:00:00Z", "2025-03-07T25:00:00Z",
                            "2025-02-30T10:00:00.5+00:00", "2025-03-07T24:00:00+00:00", "2025-03-07T17:05:09.+00:00",
                            "2025-03-07T17:05:09+0a:00", "2025-03-07T17:05:09+00:00x"})
        EXPECT_FALSE(DateTimeUtils::parseIso(QString::fromUtf8(bad))) << bad;
}

TEST(DateFormatter, DatesMonthsAndRelativeTimes)
{
    const QDateTime d = FirmTime::wallTime(QDate(2025, 3, 7), QTime(9, 5));
    EXPECT_EQ(DateFormatter::formatDate(d), "07.03.2025");
    EXPECT_EQ(DateFormatter::formatMonth(d), "Mart 2025");
    EXPECT_EQ(DateFormatter::formatMonth(FirmTime::dayStart(QDate(2025, 8, 1))), "Ağustos 2025");

    // The present is passed in, so the results do not depend on the clock.
    const QDateTime now = FirmTime::wallTime(QDate(2026, 12, 15), QTime(12, 0));
    struct Case { qint64 secondsAgo; QString text; };
    // Years and months begin only past their limit: 365 days still give 365 / 30 = 12 months and
    // 30 days still count as days. Days, hours and minutes begin at exactly one: 86400 s is a day,
    // 86399 s is 23 hours. Less than a minute, or a time in the future, gives "Az önce".
    const Case cases[] = {
        {400LL * 86400, "1 yıl önce"}, {366LL * 86400, "1 yıl önce"}, {365LL * 86400, "12 ay önce"},
        {45LL * 86400, "1 ay önce"}, {31LL * 86400, "1 ay önce"}, {30LL * 86400, "30 gün önce"},
        {86400, "1 gün önce"}, {86399, "23 saat önce"}, {3600, "1 saat önce"}, {3599, "59 dakika önce"},
        {90 * 60, "1 saat önce"}, {59 * 60, "59 dakika önce"},
        {60, "1 dakika önce"}, {30, "Az önce"}, {-3600, "Az önce"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateFormatter::getRelativeTime(now.addSecs(-c.secondsAgo), now), c.text) << c.secondsAgo;
}

TEST(DisplayUtils, NumberFormsStayPlainUnderTheTurkishLocale)
{
    // Stored values show with a dot and without grouping or exponents, even
    // where the Turkish locale (comma decimals, dot grouping) is the default.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    struct Case { double value; QString text; };
    // The shortest digits that read back as the same double are shown, so 0.1 + 0.2 keeps all
    // seventeen. 0.000001 is still written out, while 5e-7 and 1e21 take an exponent without
    // padding zeros.
    const Case cases[] = {
        {1.0, "1.0"}, {1.6, "1.6"}, {-2.5, "-2.5"}, {0.0, "0.0"},
        {2000000.0, "2000000.0"}, {1500.0, "1500.0"}, {0.0001, "0.0001"}, {0.000001, "0.000001"},
        {5e-7, "5e-7"}, {1e21, "1e+21"}, {1.5e22, "1.5e+22"}, {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayUtils::realText(c.value), c.text);
        EXPECT_EQ(DisplayUtils::getDisplayValueForNumber(QVariant(c.value)), c.text);
    }
    EXPECT_EQ(DisplayUtils::getDisplayValueForSpeed(2.5), "2.5 m/s");
    EXPECT_EQ(DisplayUtils::formatMonthlyFee(12500.5), "₺12500.50");
    // 1234.5 * 1.20 = 1481.4, padded to two decimals.
    EXPECT_EQ(DisplayUtils::formatMonthlyFeeWithVAT(1234.5), "₺1481.40");
    EXPECT_EQ(DateFormatter::formatMonth(FirmTime::wallTime(QDate(2025, 2, 1), QTime(0, 0))), "Şubat 2025");
    // A failed EXPECT does not leave the test, so the default locale is put back for the tests
    // that follow.
    QLocale::setDefault(previous);
}

TEST(DateFormatter, ShowsTheFirmsDayOfAnInstant)
{
    // An instant late in the evening in UTC is already the next day, month or
    // year in Istanbul; the display forms show the firm's date.
    struct Case { QString utc; QString day; QString month; };
    // Istanbul is at UTC+3, so its day begins at 21:00Z and one millisecond less is still the old
    // year. 21:30Z on 28 February is the 29th in the leap year 2024 but 1 March in 2025.
    const Case cases[] = {
        {"2025-12-31T21:00:00.000Z", "01.01.2026", "Ocak 2026"},
        {"2025-12-31T20:59:59.999Z", "31.12.2025", "Aralık 2025"},
        {"2025-04-30T22:15:00Z", "01.05.2025", "Mayıs 2025"},
        {"2024-02-28T21:30:00+00:00", "29.02.2024", "Şubat 2024"},
        {"2025-02-28T21:30:00Z", "01.03.2025", "Mart 2025"},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> read = DateTimeUtils::parseIso(c.utc);
        ASSERT_TRUE(read) << c.utc.toStdString();
        // The same instant is held in three zones. Taking the date straight from the QDateTime
        // would give different days for them, so the formatter has to convert first.
        for (const QDateTime& held : {*read, read->toUTC(), read->toLocalTime()}) {
            EXPECT_EQ(DateFormatter::formatDate(held), c.day) << c.utc.toStdString();
            EXPECT_EQ(DateFormatter::formatMonth(held), c.month) << c.utc.toStdString();
        }
    }
}
