#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// A setting of system_configurations in whichever JSON form it was stored:
// the backend keeps switches as flags and numbers as numbers, older programs
// wrote texts ("true", "200") and maps as the JSON text of a map.
namespace ConfigValue {

// The value as text: a text as it is, a flag as "true" or "false", a number
// in its shortest form ("200", "12.5"); none when absent, null or a map.
std::optional<QString> text(const QJsonValue& value);

// A switch: a flag as it is, a number on unless 0, a text on when it reads
// "true" (in that case, or in any with CaseInsensitive); absent gives
// whenAbsent, null and anything else off.
bool isOn(const QJsonValue& value, bool whenAbsent, Qt::CaseSensitivity textCase = Qt::CaseSensitive);

// A map, or the JSON text of one; none otherwise.
std::optional<QJsonObject> map(const QJsonValue& value);

} // namespace ConfigValue
