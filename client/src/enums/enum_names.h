#pragma once

#include "utils/app_exception.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// Names of an enumeration's values, in declaration order. Each enumeration
// specialises EnumNames with its type name and value names:
//
//   template <> struct EnumNames<LabelColor> {
//       static constexpr const char* type = "LabelColor";
//       static constexpr std::array names{"red", "blue", "green", "yellow"};
//   };
template <typename E>
struct EnumNames;

// The bare value name ("passenger").
template <typename E>
QString enumName(E value)
{
    return QLatin1StringView(EnumNames<E>::names[std::size_t(value)]);
}

// The qualified text form ("ElevatorType.passenger").
template <typename E>
QString enumTextForm(E value)
{
    return QLatin1StringView(EnumNames<E>::type) + QLatin1Char('.') + enumName(value);
}

template <typename E>
QList<E> enumValues()
{
    QList<E> values;
    for (std::size_t i = 0; i < EnumNames<E>::names.size(); ++i)
        values.append(E(i));
    return values;
}

// The value whose entry in a table of texts (one per value, in declaration
// order) is the first to equal the text.
template <typename E, std::size_t N>
std::optional<E> enumFromTexts(const std::array<const char*, N>& texts, const QString& text,
                               Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    for (std::size_t i = 0; i < N; ++i)
        if (text.compare(QString::fromUtf8(texts[i]), cs) == 0)
            return E(i);
    return std::nullopt;
}

// The first value whose bare name equals the text.
template <typename E>
std::optional<E> enumFromName(const QString& text, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    return enumFromTexts<E>(EnumNames<E>::names, text, cs);
}

template <typename E>
int enumIndex(E value)
{
    return int(value);
}

// Stored (wire) texts of an enumeration's values, in declaration order, for
// the enumerations that have them:
//
//   template <> struct EnumWires<LinkType> {
//       static constexpr std::array wires{"issue_detected", "repair", "verification"};
//   };
template <typename E>
struct EnumWires;

template <typename E>
QString toWire(E value)
{
    return QString::fromUtf8(EnumWires<E>::wires[std::size_t(value)]);
}

template <typename E>
std::optional<E> enumFromWire(const QString& text, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    return enumFromTexts<E>(EnumWires<E>::wires, text, cs);
}

// The value of an exact wire text; any other text is an AppException with
// the given message followed by the text.
template <typename E>
E enumFromWireOrThrow(const QString& text, const char* unknownMessage)
{
    if (const auto value = enumFromWire<E>(text))
        return *value;
    throw AppException(QString::fromUtf8(unknownMessage) + text);
}
