#include "components/number_keys.h"

NumberKeys::NumberKeys(TurkishNumber::Rule rule, QObject* parent, std::optional<double> max)
    : QValidator(parent), m_rule(rule), m_max(max)
{
}

QValidator::State NumberKeys::validate(QString& input, int&) const
{
    if (!TurkishNumber::mayBecome(input, m_rule))
        return Invalid;
    const std::optional<double> value = TurkishNumber::parse(input, m_rule);
    if (!value)
        return Intermediate;
    return m_max && *value > *m_max ? Invalid : Acceptable;
}
