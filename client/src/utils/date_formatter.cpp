/*
 * Turns instants into Turkish dates and phrases. Calendar parts are taken in the firm's zone
 * through FirmTime, while elapsed time is plain arithmetic on seconds and needs no zone. The
 * one-argument getRelativeTime passes FirmTime::now() on, so a fixed test clock reaches it as
 * well.
 */
#include "utils/date_formatter.h"

#include "utils/firm_time.h"

#include <QLocale>

namespace {
const char* const fixedMonthNames[12] = {"Ocak", "Şubat", "Mart", "Nisan", "Mayıs", "Haziran",
                                         "Temmuz", "Ağustos", "Eylül", "Ekim", "Kasım", "Aralık"};
}

QString DateFormatter::formatDate(const QDateTime& value)
{
    return FirmTime::format(value, QStringLiteral("dd.MM.yyyy"));
}

QString DateFormatter::monthName(int month)
{
    // Guards the array index below; the month 0 of an invalid QDate ends here too.
    if (month < 1 || month > 12)
        return {};
    const QString fromLocale = QLocale(QLocale::Turkish, QLocale::Turkey).standaloneMonthName(month, QLocale::LongFormat);
    return fromLocale.isEmpty() ? QString::fromUtf8(fixedMonthNames[month - 1]) : fromLocale;
}

QString DateFormatter::formatMonth(const QDateTime& value)
{
    const QDate day = FirmTime::dateOf(value);
    return monthName(day.month()) + QLatin1Char(' ') + QString::number(day.year());
}

QString DateFormatter::getRelativeTime(const QDateTime& past)
{
    return getRelativeTime(past, FirmTime::now());
}

// Counts are whole units, cut, and the largest unit that fits wins: 45 days give 45 / 30 = "1 ay
// önce", 365 days still "12 ay önce", 366 "1 yıl önce". A past later than now gives negative
// counts, which fall through to "Az önce".
QString DateFormatter::getRelativeTime(const QDateTime& past, const QDateTime& now)
{
    const qint64 seconds = past.secsTo(now);
    const qint64 days = seconds / 86400;
    if (days > 365)
        return QString::number(days / 365) + QStringLiteral(" yıl önce");
    if (days > 30)
        return QString::number(days / 30) + QStringLiteral(" ay önce");
    if (days > 0)
        return QString::number(days) + QStringLiteral(" gün önce");
    const qint64 hours = seconds / 3600;
    if (hours > 0)
        return QString::number(hours) + QStringLiteral(" saat önce");
    const qint64 minutes = seconds / 60;
    if (minutes < 1)
        return QStringLiteral("Az önce");
    return QString::number(minutes) + QStringLiteral(" dakika önce");
}

QCoro::Task<void> DateFormatter::initialize()
{
    co_return;
}
