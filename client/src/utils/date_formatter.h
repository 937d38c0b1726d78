#pragma once

#include <QDateTime>
#include <QString>

#include <QCoroTask>

// Turkish date texts.
class DateFormatter {
public:
    // "dd.MM.yyyy"
    static QString formatDate(const QDateTime& value);
    // Turkish month name, a blank and the year ("Mart 2025").
    static QString formatMonth(const QDateTime& value);
    // Turkish month name of 1..12 from the locale, else the fixed list.
    static QString monthName(int month);
    // Elapsed time until now as a Turkish phrase ("3 gün önce", "Az önce").
    static QString getRelativeTime(const QDateTime& past);
    static QString getRelativeTime(const QDateTime& past, const QDateTime& now);
    // Locale data is compiled into Qt; kept for the start-up sequence.
    static QCoro::Task<void> initialize();
};
