#include "util/firm_time.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace backend {

QString withFirmOffset(const QString& text)
{
    static const QRegularExpression zoneless(
        QStringLiteral(R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(\.\d+)?)?)?\s*$)"));
    const QRegularExpressionMatch m = zoneless.match(text);
    if (!m.hasMatch())
        return text;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!day.isValid() || !time.isValid())
        return text;  // the database's own refusal says what is wrong
    // one zone per thread: requests are served on several
    thread_local const QTimeZone firm(QByteArrayLiteral("Europe/Istanbul"));
    const int offset = firm.isValid() ? QDateTime(day, time, firm).offsetFromUtc() : 3 * 3600;
    const int minutes = qAbs(offset) / 60;
    const QString wall = m.captured(4).isEmpty() ? m.captured(1) + u'-' + m.captured(2) + u'-' + m.captured(3) +
                                                       QStringLiteral("T00:00:00")
                                                 : text.trimmed().replace(u' ', u'T');
    return wall + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace backend
