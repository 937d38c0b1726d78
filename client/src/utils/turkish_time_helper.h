#pragma once

#include <QDateTime>
#include <QString>

// Turkish time stamps: the digits show Turkish wall time (UTC + 3 h, no
// daylight saving) while the text still ends in "Z".
class TurkishTimeHelper {
public:
    static constexpr qint64 offsetSeconds = 3 * 3600;

    static QString toTurkishTimeString(const QDateTime& moment);
    // The current time as a Turkish time stamp.
    static QString nowTurkishTimeString();
    // A Turkish time stamp read back into the device's local time.
    static QDateTime parseTurkishTimeToLocal(const QString& stamp);
    // A true UTC text shifted by 3 hours; the fields show Turkish wall time.
    static QDateTime parseUtcToTurkishTime(const QString& utcText);
};
