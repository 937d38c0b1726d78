#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <concepts>
#include <functional>
#include <optional>

// Records (a Building, an Elevator, ...) travel in an entry's screen data as
// QVariant. The frame needs only their id, to tell screens of different records
// apart; it reads it through an extractor registered for the record's type.
// wrap() registers the type, so records put in through RouteProvider's
// shortcuts are always readable.
namespace NavigationRecords {

namespace detail {
template <typename T>
QString idText(const T& id)
{
    if constexpr (requires { id.has_value(); *id; })
        return id ? QString(*id) : QString();
    else
        return QString(id);
}

using Extractor = std::function<QString(const QVariant&)>;
QHash<int, Extractor>& extractors();
} // namespace detail

// A record type: has an id, as a field or a getter, of text (or optional text).
template <typename R>
concept Record = std::copyable<R> && (requires(const R& r) { detail::idText(r.id()); } ||
                                      requires(const R& r) { detail::idText(r.id); });

template <Record R>
QString idOf(const R& record)
{
    if constexpr (requires { detail::idText(record.id()); })
        return detail::idText(record.id());
    else
        return detail::idText(record.id);
}

template <Record R>
void registerType()
{
    const int typeId = QMetaType::fromType<R>().id();
    auto& table = detail::extractors();
    if (!table.contains(typeId))
        table.insert(typeId, [](const QVariant& value) { return idOf(value.value<R>()); });
}

template <Record R>
QVariant wrap(const R& record)
{
    registerType<R>();
    return QVariant::fromValue(record);
}

template <typename R>
std::optional<R> unwrap(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<R>())
        return std::nullopt;
    return value.value<R>();
}

// The id of a value from screen data: a text is its own id, a map or JSON
// object gives its "id", a registered record its id; anything else an empty text.
QString idOf(const QVariant& value);

// Present and not null.
bool isPresent(const QVariant& value);
// Held as text.
bool isText(const QVariant& value);
// Held as a number (integer or real).
bool isNumber(const QVariant& value);
// Present and neither text nor a map: a record.
bool isRecord(const QVariant& value);
// A QVariantMap or QJsonObject.
bool isMap(const QVariant& value);

} // namespace NavigationRecords
