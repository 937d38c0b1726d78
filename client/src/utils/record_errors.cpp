/*
 * Puts the kind before the message; FormatError's text says "FormatException", not its class name.
 */
#include "utils/record_errors.h"

QString TypeError::toString() const
{
    return QStringLiteral("TypeError: ") + message();
}

QString FormatError::toString() const
{
    return QStringLiteral("FormatException: ") + message();
}
