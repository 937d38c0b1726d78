#pragma once

#include <QString>

#include <optional>

// Numbers as users type them, one rule for every field of the program: the
// Turkish form, where "." groups thousands and "," starts the fraction
// ("1.250,50", "1,6"), and the plain form with a decimal point ("1250.50",
// "1.6"). A "." followed by exactly three digits groups thousands where the
// field allows grouping ("1.250" is 1250 in a fee); in a field that never
// groups (a speed, a coordinate) every "." is the decimal point. Blanks and a
// "₺" sign are ignored.
namespace TurkishNumber {

struct Rule {
    int maxDecimals = 2;
    bool grouping = true;  // "." may group thousands
    bool negative = false; // a leading "-" is allowed
};

// A field's rule for whole numbers (a count, a capacity): no fraction, no sign.
inline constexpr Rule kWhole{.maxDecimals = 0, .grouping = true, .negative = false};

// What a field's text reads as: the number, or the Turkish reason (naming the
// field) why it cannot be read. An empty text is neither: no value, no error.
struct Reading {
    std::optional<double> value;
    QString error;
};

Reading read(const QString& text, const QString& field, Rule rule);

// The value, or none when the text cannot be read under the rule (or is empty).
std::optional<double> parse(const QString& text, Rule rule);
// Amounts as the forms have always read them: grouping, a sign allowed.
std::optional<double> parse(const QString& text, int maxDecimals = 2);

// Whether a text may still become a number of the rule while it is typed
// ("1," or "1.2" on the way to "1.250"); an edit that can never become one is
// refused by the fields that check each key.
bool mayBecome(const QString& text, Rule rule);

// "1.250,50" (grouped, `decimals` fraction digits).
QString format(double value, int decimals = 2);
// The shortest Turkish form of a value ("1,6", "1.250", "0,75") with at most
// `maxDecimals` fraction digits: how a typed field shows a stored number.
QString formatShort(double value, int maxDecimals = 2, bool grouping = true);

} // namespace TurkishNumber
