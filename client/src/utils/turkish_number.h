#pragma once

#include <QString>

#include <optional>

// Numbers as Turkish users write them: "." groups thousands, "," starts the
// fraction ("1.250,50"). Parsing also takes an ungrouped "1250,5" or "1250",
// blanks and a "₺" sign; a "." that does not group whole thousands ("1.5",
// "12.34") is refused rather than guessed.
namespace TurkishNumber {

// The value, or none when the text is not such a number (or has more
// fraction digits than `maxDecimals`). An empty text is none.
std::optional<double> parse(const QString& text, int maxDecimals = 2);
// "1.250,50" (grouped, `decimals` fraction digits).
QString format(double value, int decimals = 2);

} // namespace TurkishNumber
