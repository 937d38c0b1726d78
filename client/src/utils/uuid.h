#pragma once

#include <QString>

#include <optional>

namespace Uuid {

// A new random (version 4) UUID in its standard form, lower case, no braces.
QString v4();

// The standard form of a text that is a UUID (with or without braces, any
// case), or none when it is not one.
std::optional<QString> standardForm(const QString& text);

} // namespace Uuid
