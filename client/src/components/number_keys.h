#pragma once

#include "utils/turkish_number.h"

#include <QValidator>

#include <optional>

// The keys of a field where a number is typed, under the program's one rule
// (TurkishNumber): an edit stays while the text can still become a number of
// the field's rule no larger than its maximum ("1," on the way to "1,6",
// "1.2" on the way to "1.250"); any other edit is refused.
class NumberKeys : public QValidator {
public:
    NumberKeys(TurkishNumber::Rule rule, QObject* parent, std::optional<double> max = std::nullopt);
    State validate(QString& input, int& position) const override;

private:
    TurkishNumber::Rule m_rule;
    std::optional<double> m_max;
};
