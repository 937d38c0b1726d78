/*
 * Reads typed fields from a JSON row and reports a missing or wrongly typed one as an error that
 * names its key. Every reader looks the value up in one place, accepts the right kind at once and
 * otherwise calls wrongKind. That call throws, unless a Tolerance is alive on the thread: then the
 * fault is noted and the reader goes on to a converted or empty value. The code after a wrongKind
 * call is therefore the lenient path.
 */
#include "utils/json_strict.h"

#include "utils/date_time_utils.h"
#include "utils/json_utils.h"

namespace Json {

QString JsonTypeError::toString() const
{
    return QStringLiteral("TypeError: ") + message();
}

QString JsonFormatError::toString() const
{
    return QStringLiteral("FormatException: ") + message();
}

QString kindName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Double:
        // JSON has a single number type, so the value itself decides which name the message uses.
        return isInteger(value) ? QStringLiteral("integer") : QStringLiteral("real number");
    case QJsonValue::Bool:
        return QStringLiteral("flag");
    case QJsonValue::Array:
        return QStringLiteral("list");
    case QJsonValue::Object:
        return QStringLiteral("map");
    case QJsonValue::Null:
        return QStringLiteral("null");
    default:
        return QStringLiteral("absent");
    }
}

namespace {
// Head of a chain of living Tolerance objects, linked through m_outer. One per thread, so leniency
// on one thread does not change how another reads.
thread_local Tolerance* innermostTolerance = nullptr;

QString wrongKindText(const char* key, const char* expected, const QJsonValue& value)
{
    return QStringLiteral("'%1' must be %2, got %3").arg(QLatin1String(key), QLatin1String(expected), kindName(value));
}
} // namespace

// The constructor pushes and the destructor pops, so these objects must end in reverse order, on
// the thread that made them, as scoped locals do.
Tolerance::Tolerance() : m_outer(innermostTolerance) { innermostTolerance = this; }
Tolerance::~Tolerance() { innermostTolerance = m_outer; }
Tolerance* Tolerance::current() { return innermostTolerance; }

// True when the fault was noted and the caller may go on; false means that nobody took it and the
// caller has to throw. Only the innermost Tolerance is told.
bool tolerate(const QString& fault)
{
    Tolerance* t = Tolerance::current();
    if (t)
        t->note(fault);
    return t != nullptr;
}

// Throws even while a Tolerance is alive, unlike wrongKind.
void throwWrongKind(const char* key, const char* expected, const QJsonValue& value)
{
    throw JsonTypeError(wrongKindText(key, expected, value));
}

// Can return, so each caller needs a fallback value after it.
void wrongKind(const char* key, const char* expected, const QJsonValue& value)
{
    if (!tolerate(wrongKindText(key, expected, value)))
        throw JsonTypeError(wrongKindText(key, expected, value));
}

namespace {
QJsonValue strictGivenValue(const QJsonObject& row, const char* key)
{
    // Absent and null both come back undefined, which the readers below take as "not given".
    return pick(row, {key});
}
} // namespace

bool given(const QJsonObject& row, const char* key)
{
    return !strictGivenValue(row, key).isUndefined();
}

QString requireText(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (v.isString())
        return v.toString();
    // Looks the row up again instead of passing v, which is undefined for null as well as for
    // absent; the message can then say which of the two it was.
    wrongKind(key, "a text", row.value(QLatin1StringView(key)));
    // Numbers and flags still have a text form; lists, maps and missing values become an empty
    // text.
    return v.isDouble() || v.isBool() ? text(v, QString()) : QString();
}

std::optional<QString> optionalText(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (v.isUndefined())
        return std::nullopt;
    if (v.isString())
        return v.toString();
    wrongKind(key, "a text", v);
    return v.isDouble() || v.isBool() ? text(v) : std::nullopt;
}

QString textOr(const QJsonObject& row, const char* key, const QString& fallback)
{
    // The fallback also replaces a list or map that was tolerated, but not an empty text, which
    // counts as given.
    return optionalText(row, key).value_or(fallback);
}

bool flagOr(const QJsonObject& row, const char* key, bool fallback)
{
    return optionalFlag(row, key).value_or(fallback);
}

std::optional<bool> optionalFlag(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (v.isUndefined())
        return std::nullopt;
    if (v.isBool())
        return v.toBool();
    wrongKind(key, "a flag", v);
    // Integers count as flags, with zero as false and the rest as true; other kinds are left to
    // boolean().
    if (Json::isInteger(v))
        return v.toInteger() != 0;
    return boolean(v);
}

qint64 requireInteger(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (isInteger(v))
        return v.toInteger();
    wrongKind(key, "an integer", row.value(QLatin1StringView(key)));
    // Zero stands in for a value that is missing or cannot be converted, and the caller can tell
    // it from a real zero only by the noted fault.
    return integer(v).value_or(0);
}

std::optional<qint64> optionalInteger(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (v.isUndefined())
        return std::nullopt;
    if (isInteger(v))
        return v.toInteger();
    wrongKind(key, "an integer", v);
    return integer(v);
}

namespace {
// None, noted, for an unreadable text under a Tolerance; throws otherwise.
std::optional<QDateTime> parseIsoOrNote(const QString& text, const char* key)
{
    if (const auto parsed = DateTimeUtils::parseIso(text))
        return parsed;
    // Built once and used both for the note and for the exception, so the two read the same.
    const QString fault = QStringLiteral("'%1' is not an ISO-8601 date-time: %2").arg(QLatin1String(key), text);
    if (!tolerate(fault))
        throw JsonFormatError(fault);
    return std::nullopt;
}
} // namespace

QDateTime parseIsoOrThrow(const QString& text, const char* key)
{
    // Under a Tolerance an unreadable text yields the current instant, so the result is a valid
    // date-time either way.
    return parseIsoOrNote(text, key).value_or(QDateTime::currentDateTimeUtc());
}

QDateTime requireIsoDateTime(const QJsonObject& row, const char* key)
{
    // Under a Tolerance a missing key is noted twice: requireText notes it and returns an empty
    // text, which then fails to parse and is noted again.
    return parseIsoOrThrow(requireText(row, key), key);
}

std::optional<QDateTime> optionalIsoDateTime(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isString()) {
        wrongKind(key, "a text", v);
        // Numbers are not converted here, unlike in optionalText: a tolerated value of another
        // kind is simply none.
        return std::nullopt;
    }
    return parseIsoOrNote(v.toString(), key);
}

std::optional<QJsonObject> optionalObject(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (v.isUndefined())
        return std::nullopt;
    if (v.isObject())
        return v.toObject();
    wrongKind(key, "a map", v);
    // Nothing converts to a map, so a tolerated value of another kind reads like an absent one.
    return std::nullopt;
}

std::optional<QJsonArray> optionalArray(const QJsonObject& row, const char* key)
{
    const QJsonValue v = strictGivenValue(row, key);
    if (v.isUndefined())
        return std::nullopt;
    if (v.isArray())
        return v.toArray();
    wrongKind(key, "a list", v);
    // A single value is not wrapped into a list of one; when tolerated it gives none.
    return std::nullopt;
}

} // namespace Json
