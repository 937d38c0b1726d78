#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

// How a text code is matched against a table's codes.
enum class CodeCase {
    exact,            // as it stands
    lowered,          // in lower case (the table's codes are written in lower case)
    exactThenLowered, // as it stands, else in lower case
};

// What a text code stands for (its label, colour or icon), written once as a table of pairs
// in place of an if-chain or a hand-built hash. The first pair of a code wins; an unknown code
// gets the fallback, or, in a table of texts without one, shows itself.
template <typename Value>
class CodeTable {
public:
    using Pair = std::pair<QString, Value>;

    struct Options {
        std::optional<Value> fallback; // none: the code itself (texts), else an empty value
        CodeCase match = CodeCase::exact;
    };

    CodeTable(const QList<Pair>& pairs, Options options = {}) : m_options(std::move(options))
    {
        for (const auto& [code, value] : pairs)
            if (!m_values.contains(code))
                m_values.insert(code, value);
    }

    std::optional<Value> find(const QString& code) const
    {
        if (m_options.match != CodeCase::lowered)
            if (const auto found = m_values.constFind(code); found != m_values.constEnd())
                return *found;
        if (m_options.match != CodeCase::exact)
            if (const auto found = m_values.constFind(code.toLower()); found != m_values.constEnd())
                return *found;
        return std::nullopt;
    }

    bool contains(const QString& code) const { return find(code).has_value(); }

    Value operator()(const QString& code) const
    {
        if (std::optional<Value> value = find(code))
            return *std::move(value);
        if (m_options.fallback)
            return *m_options.fallback;
        if constexpr (std::is_same_v<Value, QString>)
            return code;
        else
            return Value{};
    }

private:
    QHash<QString, Value> m_values;
    Options m_options;
};
