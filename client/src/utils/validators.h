#pragma once

#include <QString>

#include <optional>

// Checks of the entry fields of the forms. A form check gives no message when
// the field is valid, else the Turkish message shown under the field. A null
// QString stands for a field without value; every check treats it as empty.
//
// 9123 marks a value that was missing in an imported paper contract or
// workbook; only the import variants accept it. "00000000000" is an identity
// number that was not given; every identity check accepts it.
class Validators {
public:
    using Message = std::optional<QString>;

    static constexpr const char* importUnknown = "9123";
    static constexpr const char* identityNotGiven = "00000000000";

    static Message validateRequired(const QString& value, const QString& label);
    static Message validateField(const QString& value, const QString& label);
    static Message validateFieldForImport(const QString& value, const QString& label);
    static Message validateNumber(const QString& value, const QString& label);
    static Message validateNumberForImport(const QString& value, const QString& label);
    // The speed field ("Hız").
    static Message validateDecimal(const QString& value);
    static Message validateDecimalForImport(const QString& value);
    // The monthly fee field ("Aylık ücret").
    static Message validateDecimalOptional(const QString& value);

    static Message validateIdentityNumber(const QString& value);
    static Message validateIdentityNumberOptional(const QString& value);
    static Message validateIdentityNumberForImport(const QString& value);
    // The checksum of an eleven-digit identity number.
    static Message validateTCIdentityAlgorithm(const QString& elevenDigits);

    static Message validateBuildingTaxNumber(const QString& value, bool identityNumberGiven);
    static Message taxNumberForImport(const QString& value);

    static Message validatePhoneFlexible(const QString& value);
    static Message phone(const QString& value);
    static Message email(const QString& value);

    static bool isValidEmail(const QString& value);
    static bool isValidTCIdentityNumber(const QString& value);
    static bool isValidTCIdentityNumberForImport(const QString& value);

    // An optionally signed run of decimal digits that fits in 64 bits.
    static bool isWholeNumber(const QString& text);
    // A typed decimal in the program's one rule (TurkishNumber): "1,6" or
    // "1.6"; with grouping, "1.250,50" too.
    static std::optional<double> parseDecimal(const QString& text, bool grouping = false);
    // Only the ASCII digits of the text.
    static QString digitsOnly(const QString& text);
};
