/*
 * Reads numbers typed the Turkish way (dot for thousands, comma for decimals) and writes them back
 * in that form. One scanner does the strict reading; read() turns its fault into a message for the
 * field and parse() reduces it to no value. mayBecome() is a separate, looser check for text still
 * being typed, so a change to the accepted forms must be made in both.
 */
#include "utils/turkish_number.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace TurkishNumber {

namespace {

bool allDigits(const QString& text)
{
    // The scanner relies on empty being false: that is what refuses "12," and ",5".
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString cleaned(const QString& text)
{
    QString t = text;
    // Removed wherever they stand, so "1 250 ₺" becomes "1250" and a lone "₺" counts as empty.
    t.remove(QChar(0x20BA)); // ₺
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    return t;
}

enum class Fault { none, empty, unreadable, decimals, negative };

// The value has a meaning only when the fault is none; otherwise it is 0.
struct Scan {
    double value = 0;
    Fault fault = Fault::none;
};

// "1.250" read as thousands: a first group of one to three digits, then groups of three.
bool groupsThousands(const QStringList& groups)
{
    if (groups.size() < 2 || groups.first().size() > 3 || !allDigits(groups.first()))
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3 || !allDigits(groups[i]))
            return false;
    return true;
}

// Splits the text into whole and fraction digits, then applies the rule. With grouping, "1.250,50"
// gives "1250" and "50", the fraction is trimmed to "5", and the value is 1250.5.
Scan scan(const QString& text, Rule rule)
{
    QString t = cleaned(text);
    if (t.isEmpty())
        return {0, Fault::empty};
    bool negative = false;
    // One sign at most is taken off; a second one stays in the whole part and fails the digit
    // check.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    QString whole = t;
    QString fraction;
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        // A second comma can be neither a decimal nor a thousands mark.
        if (t.indexOf(QLatin1Char(','), comma + 1) >= 0)
            return {0, Fault::unreadable};
        whole = t.left(comma);
        fraction = t.mid(comma + 1);
        if (!allDigits(fraction))
            return {0, Fault::unreadable};
        if (whole.contains(QLatin1Char('.'))) {
            const QStringList groups = whole.split(QLatin1Char('.'));
            if (!rule.grouping || !groupsThousands(groups))
                return {0, Fault::unreadable};
            whole = groups.join(QString());
        }
    } else if (t.contains(QLatin1Char('.'))) {
        const QStringList groups = t.split(QLatin1Char('.'));
        // Grouping is tried first because a single dot is ambiguous: "1.250" is 1250 with grouping
        // and 1.25 without it, while "1.25" is a decimal either way.
        if (rule.grouping && groupsThousands(groups)) {
            whole = groups.join(QString());
        } else if (groups.size() == 2 && allDigits(groups[1])) {
            whole = groups[0];
            fraction = groups[1];
        } else {
            return {0, Fault::unreadable};
        }
    }
    if (!allDigits(whole))
        return {0, Fault::unreadable};
    // zeros at the fraction's end say nothing: "1.600" is a speed of 1,6
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Counted after the trimming, so "12,00" passes even where no decimals are allowed.
    if (fraction.size() > rule.maxDecimals)
        return {0, Fault::decimals};
    // Checked after the form and the decimals, so a text with several faults is reported for those
    // first.
    if (negative && !rule.negative)
        return {0, Fault::negative};
    bool ok = false;
    const double value = (whole + QLatin1Char('.') + (fraction.isEmpty() ? QStringLiteral("0") : fraction)).toDouble(&ok);
    // Catches a run of digits too long for a double.
    if (!ok || !std::isfinite(value))
        return {0, Fault::unreadable};
    return {negative ? -value : value, Fault::none};
}

QString example(Rule rule)
{
    if (rule.maxDecimals == 0)
        return rule.grouping ? QStringLiteral("örn. 12 veya 1.250") : QStringLiteral("örn. 12");
    return rule.grouping ? QStringLiteral("örn. 1,6 veya 1.250,50") : QStringLiteral("örn. 1,6 veya 1.6");
}

} // namespace

Reading read(const QString& text, const QString& field, Rule rule)
{
    const Scan s = scan(text, rule);
    switch (s.fault) {
    case Fault::none:
        return {s.value, {}};
    case Fault::empty:
        // Empty is no fault and carries no message; whether the field is required is the caller's
        // decision.
        return {};
    case Fault::decimals:
        if (rule.maxDecimals == 0)
            return {std::nullopt, field + QStringLiteral(" tam sayı olmalıdır (") + example(rule) + QLatin1Char(')')};
        return {std::nullopt,
                field + QStringLiteral(" en fazla %1 ondalık basamak alabilir (").arg(rule.maxDecimals) + example(rule) +
                    QLatin1Char(')')};
    case Fault::negative:
        return {std::nullopt, field + QStringLiteral(" negatif olamaz")};
    // Leaves the switch for the general message below it.
    case Fault::unreadable:
        break;
    }
    return {std::nullopt, field + QStringLiteral(" sayı olarak okunamadı (") + example(rule) + QLatin1Char(')')};
}

std::optional<double> parse(const QString& text, Rule rule)
{
    const Scan s = scan(text, rule);
    // Empty and faulty texts look the same to the caller; read() is the one that tells them apart.
    if (s.fault != Fault::none)
        return std::nullopt;
    return s.value;
}

std::optional<double> parse(const QString& text, int maxDecimals)
{
    return parse(text, Rule{.maxDecimals = maxDecimals, .grouping = true, .negative = true});
}

// True while the text is acceptable or can still grow into an accepted number, so empty, "12," and
// "1." pass where the rule has decimals, although the scanner refuses the last two forms or the
// first as a value.
bool mayBecome(const QString& text, Rule rule)
{
    QString t = cleaned(text);
    if (rule.negative && (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))))
        t.remove(0, 1);
    const auto digits = [](const QString& part) { return part.isEmpty() || allDigits(part); };
    QString whole = t;
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QString fraction = t.mid(comma + 1);
        whole = t.left(comma);
        if (rule.maxDecimals == 0 || whole.isEmpty() || !digits(fraction) || fraction.size() > rule.maxDecimals)
            return false;
        if (!whole.contains(QLatin1Char('.')))
            return allDigits(whole);
        // Once a comma is typed the thousands can no longer grow, so their groups must already be
        // complete: "1.25,5" is refused.
        return rule.grouping && groupsThousands(whole.split(QLatin1Char('.')));
    }
    const QStringList groups = whole.split(QLatin1Char('.'));
    if (groups.size() == 1)
        return digits(whole);
    if (groups.first().isEmpty() || !allDigits(groups.first()))
        return false;
    if (groups.size() == 2) {
        const QString& after = groups[1];
        if (!digits(after))
            return false;
        const bool plain = rule.maxDecimals > 0 && after.size() <= rule.maxDecimals;
        // Up to three digits after one dot may be an unfinished group: "1.25" passes without
        // decimals because "1.250" can follow.
        const bool grouped = rule.grouping && groups.first().size() <= 3 && after.size() <= 3;
        return plain || grouped;
    }
    // several dots: thousands on their way
    if (!rule.grouping || groups.first().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        const bool last = i == groups.size() - 1;
        // Only the last group may be short: "1.250.0" passes, "1.25.000" does not.
        if (!digits(groups[i]) || (last ? groups[i].size() > 3 : groups[i].size() != 3))
            return false;
    }
    return true;
}

QString format(double value, int decimals)
{
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toString(value, 'f', decimals);
}

QString formatShort(double value, int maxDecimals, bool grouping)
{
    // A copy for each call, since the option set below must not reach the shared locale of
    // format().
    QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    if (!grouping)
        turkish.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = turkish.toString(value, 'f', std::max(0, maxDecimals));
    // Zeros are trimmed only behind a comma; without this check "100" would shrink to "1". With
    // two decimals, 1250.5 goes from "1.250,50" to "1.250,5", and 12 from "12,00" to "12".
    if (text.contains(QLatin1Char(','))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char(',')))
            text.chop(1);
    }
    return text;
}

} // namespace TurkishNumber
