/*
 * Spells amounts in three layers. convertToText splits a double into lira and kuruş,
 * convertInteger breaks each of these into groups of three digits, and convertGroup spells a
 * single group. No state is kept between calls, and an amount that cannot be spelled throws
 * AppException.
 */
#include "documents/number_to_text_converter.h"

#include "utils/app_exception.h"

#include <QStringList>

#include <cmath>

namespace {

const char16_t* const kOnes[] = {u"", u"Bir", u"İki", u"Üç", u"Dört", u"Beş", u"Altı", u"Yedi", u"Sekiz", u"Dokuz"};
const char16_t* const kTens[] = {u"",      u"On",     u"Yirmi",  u"Otuz",   u"Kırk",
                                 u"Elli",  u"Altmış", u"Yetmiş", u"Seksen", u"Doksan"};
const char16_t* const kScales[] = {u"", u"Bin", u"Milyon", u"Milyar", u"Trilyon"};
constexpr double kLimit = 1e15; // the scales end at trillions

QString word(const char16_t* w) { return QString::fromUtf16(w); }

} // namespace

// Zero gives an empty string, so convertInteger skips empty groups before calling. 215 becomes
// "İki Yüz On Beş".
QString NumberToTextConverter::convertGroup(int group)
{
    QStringList words;
    const int hundreds = group / 100;
    // A single hundred is plain "Yüz", without "Bir" in front.
    if (hundreds == 1)
        words.append(QStringLiteral("Yüz"));
    else if (hundreds > 1)
        words.append(word(kOnes[hundreds]) + QStringLiteral(" Yüz"));
    const int rest = group % 100;
    if (rest / 10 > 0)
        words.append(word(kTens[rest / 10]));
    if (rest % 10 > 0)
        words.append(word(kOnes[rest % 10]));
    return words.join(QLatin1Char(' '));
}

QString NumberToTextConverter::convertInteger(qint64 n)
{
    if (n == 0)
        return QStringLiteral("Sıfır");
    QStringList groups;
    // Groups come out lowest first, hence the prepend. 2000015 yields 15, 0 and 2, read as "İki
    // Milyon On Beş". n must stay below 10^15, since index also selects the entry in kScales.
    for (int index = 0; n > 0; ++index, n /= 1000) {
        const int group = int(n % 1000);
        if (group == 0)
            continue;
        // The lowest group has no scale word, and one thousand is "Bin" alone, while one million
        // keeps its "Bir".
        if (index == 0)
            groups.prepend(convertGroup(group));
        else if (index == 1 && group == 1)
            groups.prepend(QStringLiteral("Bin"));
        else
            groups.prepend(convertGroup(group) + QLatin1Char(' ') + word(kScales[index]));
    }
    return groups.join(QLatin1Char(' '));
}

QString NumberToTextConverter::convertToText(double amount)
{
    if (!std::isfinite(amount))
        throw AppException(QStringLiteral("Tutar bir sayı değil"));
    if (amount == 0)
        return QStringLiteral("Sıfır");
    if (amount < 0)
    {
        // An amount that rounds to no kuruş, such as -0.001, has no words, so it gets no sign
        // either.
        const QString words = convertToText(-amount);
        return words.isEmpty() ? words : QStringLiteral("Eksi ") + words;
    }
    if (amount >= kLimit)
        throw AppException(QStringLiteral("Tutar yazıya çevrilemeyecek kadar büyük"));
    // Rounding absorbs binary error: 12.34 - 12 is slightly under 0.34, and truncating would give
    // 33 kuruş.
    qint64 lira = qint64(std::floor(amount));
    qint64 kurus = qint64(std::round((amount - double(lira)) * 100));
    if (kurus >= 100) { // 2.999 is three lira, not two lira and a hundred kuruş
        lira += kurus / 100;
        kurus %= 100;
    }
    if (double(lira) >= kLimit)
        throw AppException(QStringLiteral("Tutar yazıya çevrilemeyecek kadar büyük"));
    const QString liraText = lira >= 1 ? convertInteger(lira) + QStringLiteral(" Lira") : QString();
    if (kurus < 1)
        return liraText;
    return liraText + (liraText.isEmpty() ? QString() : QStringLiteral(" ")) + convertInteger(kurus) +
           QStringLiteral(" Kuruş");
}
