#include "utils/turkish_number.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace TurkishNumber {

namespace {
bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
} // namespace

std::optional<double> parse(const QString& text, int maxDecimals)
{
    QString t = text;
    t.remove(QChar(0x20BA)); // ₺
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t.remove(0, 1);
    }
    QString whole = t;
    QString fraction;
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        if (t.indexOf(QLatin1Char(','), comma + 1) >= 0)
            return std::nullopt;
        whole = t.left(comma);
        fraction = t.mid(comma + 1);
        if (!allDigits(fraction) || fraction.size() > maxDecimals)
            return std::nullopt;
    }
    if (whole.isEmpty())
        return std::nullopt;
    if (whole.contains(QLatin1Char('.'))) {
        const QStringList groups = whole.split(QLatin1Char('.'));
        if (groups.first().isEmpty() || groups.first().size() > 3 || !allDigits(groups.first()))
            return std::nullopt;
        for (qsizetype i = 1; i < groups.size(); ++i)
            if (groups[i].size() != 3 || !allDigits(groups[i]))
                return std::nullopt;
        whole = groups.join(QString());
    } else if (!allDigits(whole)) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = (whole + QLatin1Char('.') + (fraction.isEmpty() ? QStringLiteral("0") : fraction)).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

QString format(double value, int decimals)
{
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toString(value, 'f', decimals);
}

} // namespace TurkishNumber
