/*
 * Turns field text into a message, or into nothing when it passes. The form checks go from empty
 * to format to content, and the first failure decides the message. The import variants let the
 * marker 9123 through and hand other values to the matching form check, while the tax number has
 * an import check of its own. Identity messages meet in validatorsIdentityRules, which ends in the
 * checksum, and decimals meet in parseDecimal. No call leaves state behind for another.
 */
#include "utils/validators.h"

#include "utils/turkish_number.h"

#include <QRegularExpression>

namespace {

// QChar::isDigit would also accept digits of other scripts, and the checksum's subtraction of '0'
// would then give values outside 0 to 9.
bool validatorsIsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// True for an empty text as well, so the callers test the size first.
bool validatorsAllDigits(const QString& text)
{
    for (const QChar c : text)
        if (!validatorsIsAsciiDigit(c))
            return false;
    return true;
}

bool validatorsIsTenDigits(const QString& text)
{
    return text.size() == 10 && validatorsAllDigits(text);
}

QString validatorsEmptyMessage(const QString& label)
{
    return label + QStringLiteral(" alanı boş bırakılamaz");
}

QString validatorsNumericMessage(const QString& label)
{
    return label + QStringLiteral(" alanı sayısal olmalıdır");
}

// The identity rules shared by the required and the optional identity checks.
Validators::Message validatorsIdentityRules(const QString& value)
{
    const QString text = value.trimmed();
    // Must come before the leading-zero test, which would otherwise refuse the placeholder.
    if (text == QLatin1String(Validators::identityNotGiven))
        return std::nullopt;
    if (text.size() != 11)
        return QStringLiteral("TC Kimlik No 11 haneli olmalıdır");
    if (!validatorsAllDigits(text))
        return QStringLiteral("TC Kimlik No sadece rakam içerebilir");
    if (text.front() == QLatin1Char('0'))
        return QStringLiteral("TC Kimlik No 0 ile başlayamaz");
    return Validators::validateTCIdentityAlgorithm(text);
}

} // namespace

bool Validators::isWholeNumber(const QString& text)
{
    // The pattern refuses blanks around the number, which toLongLong alone would skip.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return false;
    // The pattern sets no limit on length; the conversion does: 9223372036854775807 passes, one
    // more fails.
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

std::optional<double> Validators::parseDecimal(const QString& text, bool grouping)
{
    // The sign is let through so that a caller can answer a negative number with its own message,
    // as validateDecimalOptional does. Without grouping "1.250" reads as 1.25, with it as 1250.
    return TurkishNumber::parse(text, TurkishNumber::Rule{.maxDecimals = 10, .grouping = grouping, .negative = true});
}

QString Validators::digitsOnly(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (validatorsIsAsciiDigit(c))
            digits += c;
    return digits;
}

Validators::Message Validators::validateRequired(const QString& value, const QString& label)
{
    // Blanks alone count as empty here; validateField accepts them.
    if (value.trimmed().isEmpty())
        return validatorsEmptyMessage(label);
    return std::nullopt;
}

Validators::Message Validators::validateField(const QString& value, const QString& label)
{
    if (value.isEmpty())
        return validatorsEmptyMessage(label);
    return std::nullopt;
}

Validators::Message Validators::validateFieldForImport(const QString& value, const QString& label)
{
    if (value == QLatin1String(importUnknown))
        return std::nullopt;
    return validateField(value, label);
}

Validators::Message Validators::validateNumber(const QString& value, const QString& label)
{
    if (value.isEmpty())
        return validatorsEmptyMessage(label);
    if (!isWholeNumber(value))
        return validatorsNumericMessage(label);
    return std::nullopt;
}

Validators::Message Validators::validateNumberForImport(const QString& value, const QString& label)
{
    if (value == QLatin1String(importUnknown))
        return std::nullopt;
    return validateNumber(value, label);
}

Validators::Message Validators::validateDecimal(const QString& value)
{
    // Tested first because parseDecimal also gives no value for an empty text, and the user would
    // read that the field must be numeric.
    if (value.isEmpty())
        return QStringLiteral("Hız alanı boş bırakılamaz");
    // Tests whether there is a value, not what it is, so "0" passes.
    if (!parseDecimal(value))
        return QStringLiteral("Hız alanı sayısal olmalıdır");
    return std::nullopt;
}

Validators::Message Validators::validateDecimalForImport(const QString& value)
{
    if (value == QLatin1String(importUnknown))
        return std::nullopt;
    return validateDecimal(value);
}

Validators::Message Validators::validateDecimalOptional(const QString& value)
{
    // The fee must be given: an empty text is refused, while 0 passes.
    if (value.isEmpty())
        return QStringLiteral("Aylık ücret alanı boş bırakılamaz");
    const auto number = parseDecimal(value, true);
    if (!number)
        return QStringLiteral("Aylık ücret alanı sayısal olmalıdır");
    if (*number < 0)
        return QStringLiteral("Aylık ücret negatif olamaz");
    return std::nullopt;
}

Validators::Message Validators::validateIdentityNumber(const QString& value)
{
    // The one difference from validateIdentityNumberOptional: an empty field is an error here.
    if (value.isEmpty())
        return QStringLiteral("TC Kimlik No alanı boş bırakılamaz");
    return validatorsIdentityRules(value);
}

Validators::Message Validators::validateIdentityNumberOptional(const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    return validatorsIdentityRules(value);
}

Validators::Message Validators::validateIdentityNumberForImport(const QString& value)
{
    if (value == QLatin1String(importUnknown))
        return std::nullopt;
    return validateIdentityNumber(value);
}

Validators::Message Validators::validateTCIdentityAlgorithm(const QString& elevenDigits)
{
    if (elevenDigits == QLatin1String(identityNotGiven))
        return std::nullopt;
    const QString failed = QStringLiteral("TC kimlik numarası doğrulama algoritmasına uygun değil");
    // Callers test length and digits first; anything else cannot pass.
    if (elevenDigits.size() != 11 || !validatorsAllDigits(elevenDigits))
        return failed;

    int d[11];
    for (int i = 0; i < 11; ++i)
        d[i] = elevenDigits.at(i).unicode() - '0';
    // The first nine digits give the tenth. If the odd places add up to 2 and the even ones to 0,
    // a is 14 and the tenth digit must be 4. With sums 1 and 36, a is -29; C++ gives the remainder
    // -9, and the next step turns it into 1.
    const int a = 7 * (d[0] + d[2] + d[4] + d[6] + d[8]) - (d[1] + d[3] + d[5] + d[7]);
    // The remainder is taken between 0 and 9 also for a negative a.
    const int tenth = ((a % 10) + 10) % 10;
    if (tenth != d[9])
        return failed;
    // The eleventh digit is the last digit of the sum of the first ten: a sum of 36 asks for 6.
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += d[i];
    if (sum % 10 != d[10])
        return failed;
    return std::nullopt;
}

Validators::Message Validators::validateBuildingTaxNumber(const QString& value, bool identityNumberGiven)
{
    // An empty tax number passes only beside an identity number. One that is typed must have ten
    // digits in either case.
    if (value.isEmpty()) {
        if (identityNumberGiven)
            return std::nullopt;
        return QStringLiteral("TC girilmediği için Vergi No zorunludur");
    }
    if (!validatorsIsTenDigits(value))
        return QStringLiteral("Vergi No 10 haneli olmalıdır");
    return std::nullopt;
}

Validators::Message Validators::taxNumberForImport(const QString& value)
{
    // An import may leave the number out without an identity number to replace it.
    if (value.isEmpty() || value == QLatin1String(importUnknown))
        return std::nullopt;
    if (!validatorsIsTenDigits(value))
        return QStringLiteral("Vergi No 10 haneli olmalıdır");
    return std::nullopt;
}

Validators::Message Validators::validatePhoneFlexible(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("Telefon alanı boş bırakılamaz");
    // Signs and blanks between the digits are dropped before counting. A number typed with +90 and
    // ten more digits has 12 and is refused.
    if (digitsOnly(value.trimmed()).size() != 11)
        return QStringLiteral("Telefon numarası 11 haneli olmalıdır");
    return std::nullopt;
}

Validators::Message Validators::phone(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("Telefon numarası gerekli");
    const QString digits = digitsOnly(value);
    if (digits.size() != 11)
        return QStringLiteral("Telefon numarası 11 haneli olmalıdır (05xxxxxxxxx)");
    // Stricter than validatePhoneFlexible, which accepts eleven digits with any beginning.
    if (!digits.startsWith(QLatin1String("05")))
        return QStringLiteral("Telefon numarası 05 ile başlamalıdır (05xxxxxxxxx)");
    return std::nullopt;
}

Validators::Message Validators::email(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("E-posta adresi gerekli");
    // Asks only for an "@"; isValidEmail also wants text before it and a dot after it.
    if (!value.contains(QLatin1Char('@')))
        return QStringLiteral("Geçerli bir e-posta adresi girin");
    return std::nullopt;
}

bool Validators::isValidEmail(const QString& value)
{
    // A match at the start is enough; what follows is not examined.
    static const QRegularExpression pattern(QStringLiteral("^[^@]+@[^@]+\\.[^@]+"));
    return pattern.match(value).hasMatch();
}

bool Validators::isValidTCIdentityNumber(const QString& value)
{
    // The value is not trimmed, so a blank at either end fails here although
    // validateIdentityNumber accepts it.
    if (value.size() != 11 || !validatorsAllDigits(value))
        return false;
    if (value == QLatin1String(identityNotGiven))
        return true;
    // The checksum returns a message on failure, so "no message" means that the number passes.
    return value.front() != QLatin1Char('0') && !validateTCIdentityAlgorithm(value);
}

bool Validators::isValidTCIdentityNumberForImport(const QString& value)
{
    return value == QLatin1String(importUnknown) || isValidTCIdentityNumber(value);
}
