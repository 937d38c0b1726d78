/*
 * Turns the text form of database values into JSON without building a document in between.
 * jsonKindOf and columnJsonOf map a type's name to the way its values are written, jsonKey
 * prepares a column's key, and rowsJson joins keys and cells into objects. All output goes through
 * Writer, which works on raw pointers into the result: room() has to come before the writes it
 * covers, and finish() after the last one.
 */
#include "rest/json_rows.h"

#include "db/pg.h"

#include <cstring>

namespace backend {

namespace {

// What the database writes unquoted: a JSON number (so not NaN or Infinity).
bool isJsonNumber(QByteArrayView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto digits = [&] {
        const qsizetype from = i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < n && t[i] == '-')
        ++i;
    // A leading zero stands alone: in "007" the scan stops after the first digit, the test at the
    // end fails, and value() writes the text as a string.
    if (i < n && t[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < n && t[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == n;
}

// Writes into a buffer that grows before each value by the most that value
// can take: its bytes at most six times (a control character as \u00XX),
// which also holds for an array's elements with their quotes and commas.
class Writer {
public:
    explicit Writer(QByteArray& out, qsizetype expected) : m_out(out)
    {
        m_out.resize(qMax<qsizetype>(expected, 64));  // new bytes are left as they are
        m_at = m_out.data();
        m_end = m_at + m_out.size();
    }
    // Room for n more bytes.
    void room(qsizetype n)
    {
        if (m_end - m_at >= n)
            return;
        // The position is kept as an offset because resize may move the buffer. With 60 of 64
        // bytes used and 10 more wanted, the size becomes 128, the larger of 70 and twice 64.
        const qsizetype used = m_at - m_out.data();
        m_out.resize(qMax(used + n, 2 * m_out.size()));
        m_at = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }
    void finish() { m_out.truncate(m_at - m_out.data()); }

    // No form of put checks the space left; the caller's room() must already cover what is
    // written.
    void put(char c) { *m_at++ = c; }
    void put(const char* text, qsizetype n)
    {
        if (n <= 0)
            return;  // an empty view may have no data pointer at all
        std::memcpy(m_at, text, size_t(n));
        m_at += n;
    }
    void put(QByteArrayView text) { put(text.data(), text.size()); }

    // As the database escapes: the quote, the backslash and control
    // characters; everything else (UTF-8 included) as it is.
    void string(QByteArrayView text)
    {
        static const char hex[] = "0123456789abcdef";
        put('"');
        const char* data = text.data();
        qsizetype plain = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Unsigned, since the bytes of a multi-byte UTF-8 character would be negative where
            // char is signed and pass for control characters.
            const uchar c = uchar(data[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            // Plain bytes are copied in runs. For a"b the quote at 1 first flushes "a", then is
            // written as \" with plain set to 2; the copy after the loop adds "b".
            put(data + plain, i - plain);
            plain = i + 1;
            put('\\');
            switch (c) {
            case '"': put('"'); break;
            case '\\': put('\\'); break;
            case '\b': put('b'); break;
            case '\f': put('f'); break;
            case '\n': put('n'); break;
            case '\r': put('r'); break;
            case '\t': put('t'); break;
            default: {
                const char escaped[] = {'u', '0', '0', hex[c >> 4], hex[c & 15]};
                put(escaped, 5);
            }
            }
        }
        put(data + plain, text.size() - plain);
        put('"');
    }

    // ISO "2024-05-01 10:00:00.5+03" as JSON has it: "2024-05-01T10:00:00.5+03:00".
    void timestamp(QByteArrayView text, bool withZone)
    {
        const qsizetype space = text.indexOf(' ');
        if (space < 0 || space + 1 >= text.size() || text[space + 1] < '0' || text[space + 1] > '9') {
            string(text);  // infinity, -infinity
            return;
        }
        put('"');
        put(text.first(space));
        put('T');
        QByteArrayView rest = text.sliced(space + 1);
        QByteArrayView era;
        // The era is taken off first so that the offset ends the text, and put back after it:
        // "0044-03-15 10:00:00+00 BC" becomes "0044-03-15T10:00:00+00:00 BC".
        if (rest.endsWith(" BC")) {
            era = rest.last(3);
            rest.chop(3);
        }
        put(rest);
        if (withZone) {
            // +HH, +HH:MM or +HH:MM:SS: JSON always has the minutes
            const qsizetype sign = qMax(rest.lastIndexOf('+'), rest.lastIndexOf('-'));
            // Three characters from the sign on are a bare hour such as "+03"; "+05:30" has six
            // and stays as it is. The date's own hyphens are not in rest, so they cannot be taken
            // for the sign.
            if (sign >= 0 && rest.size() - sign == 3)
                put(":00", 3);
        }
        put(era);
        put('"');
    }

    // One value of a kind that is no array.
    void value(QByteArrayView text, JsonKind kind)
    {
        switch (kind) {
        case JsonKind::String:
        case JsonKind::Date:
        case JsonKind::ByDatabase:
        case JsonKind::Array:
            string(text);
            break;
        case JsonKind::Number:
            if (isJsonNumber(text))
                put(text);
            else
                string(text);
            break;
        case JsonKind::Boolean:
            if (text == "t")
                put("true", 4);
            else
                put("false", 5);
            break;
        case JsonKind::Raw:
            // Already JSON text, so it goes out unquoted and without a check of its syntax.
            put(text);
            break;
        case JsonKind::Timestamp:
        case JsonKind::TimestampTz:
            timestamp(text, kind == JsonKind::TimestampTz);
            break;
        }
    }

    // An array in the database's text form, "{a,"b c",NULL}", "{{1,2},{3,4}}"
    // or with its bounds "[0:1]={1,2}", as to_json writes it: nested lists,
    // elements written by their kind, NULL as null.
    void array(QByteArrayView text, JsonKind element)
    {
        qsizetype i = 0;
        if (!text.isEmpty() && text[0] == '[') {
            const qsizetype equals = text.indexOf('=');
            // For "[0:1]={1,2}" the equals sign is at 5, so reading starts at 6, the opening
            // brace; the bounds do not reach the output.
            i = equals < 0 ? text.size() : equals + 1;
        }
        level(text, i, element);
    }

private:
    // Writes one brace level and calls itself for a nested one. The index is shared by reference:
    // on return it is past the closing brace, so the outer level goes on at its comma or its own
    // brace.
    void level(QByteArrayView text, qsizetype& i, JsonKind element)
    {
        const qsizetype n = text.size();
        if (i >= n || text[i] != '{')
            return;
        ++i;
        put('[');
        bool first = true;
        while (i < n && text[i] != '}') {
            if (!first) {
                if (text[i] != ',')
                    break;
                ++i;
                put(',');
            }
            first = false;
            if (i < n && text[i] == '{') {
                level(text, i, element);
            } else if (i < n && text[i] == '"') {
                // quoted: a backslash takes the next byte as it is
                const qsizetype from = ++i;
                bool escaped = false;
                while (i < n && text[i] != '"') {
                    if (text[i] == '\\') {
                        escaped = true;
                        ++i;
                    }
                    ++i;
                }
                // A backslash as the last byte moves i beyond the end, so the length is clamped to
                // the text.
                const QByteArrayView raw = text.sliced(from, qMin(i, n) - from);
                ++i;  // the closing quote
                if (!escaped) {
                    value(raw, element);
                } else {
                    // The array's own escaping has to go before the element is written by its
                    // kind: a json element stored as "{\"a\":1}" must go out as {"a":1}, and a
                    // text element would otherwise have its backslashes escaped twice.
                    m_scratch.clear();
                    for (qsizetype k = 0; k < raw.size(); ++k) {
                        if (raw[k] == '\\' && k + 1 < raw.size())
                            ++k;
                        m_scratch.append(raw[k]);
                    }
                    value(m_scratch, element);
                }
            } else {
                const qsizetype from = i;
                while (i < n && text[i] != ',' && text[i] != '}')
                    ++i;
                const QByteArrayView raw = text.sliced(from, i - from);
                // Only an unquoted NULL is null; the quoted "NULL" took the branch above and stays
                // a string.
                if (raw == "NULL")
                    put("null", 4);
                else
                    value(raw, element);
            }
        }
        ++i;  // the closing brace
        put(']');
    }

    QByteArray& m_out;
    char* m_at = nullptr;
    char* m_end = nullptr;
    QByteArray m_scratch;  // an escaped element, unescaped
};

} // namespace

JsonKind jsonKindOf(const QString& type)
{
    auto is = [&type](const char* name) {
        const qsizetype n = qsizetype(std::strlen(name));
        // The name must end there or go on with a modifier: numeric(10,2) counts as numeric, but
        // daterange is not date and jsonb is not json. A modifier in the middle, as in
        // "timestamp(3) with time zone", matches nothing below and gives ByDatabase.
        return type.startsWith(QLatin1String(name)) && (type.size() == n || type[n] == QLatin1Char('('));
    };
    if (is("text") || is("character varying") || is("character") || is("uuid"))
        return JsonKind::String;
    if (is("integer") || is("bigint") || is("smallint") || is("numeric") || is("real") || is("double precision"))
        return JsonKind::Number;
    if (is("boolean"))
        return JsonKind::Boolean;
    if (is("json") || is("jsonb"))
        return JsonKind::Raw;
    if (is("date"))
        return JsonKind::Date;
    if (is("timestamp with time zone"))
        return JsonKind::TimestampTz;
    if (is("timestamp without time zone"))
        return JsonKind::Timestamp;
    return JsonKind::ByDatabase;
}

ColumnJson columnJsonOf(const QString& type)
{
    if (!type.endsWith(QLatin1String("[]")))
        return {jsonKindOf(type), JsonKind::ByDatabase};
    const JsonKind element = jsonKindOf(type.chopped(2));
    // An array whose elements have no kind of their own here is not marked Array, so rowsJson does
    // not take it apart.
    if (element == JsonKind::ByDatabase)
        return {};
    return {JsonKind::Array, element};
}

QByteArray jsonKey(const QString& name)
{
    QByteArray out;
    // One UTF-16 unit gives at most three bytes of UTF-8 and each byte at most six of JSON, hence
    // 18; the 3 are two quotes and the colon.
    Writer w(out, name.size() * 18 + 3);
    w.string(name.toUtf8());
    w.put(':');
    w.finish();
    return out;
}

QByteArray rowsJson(const PgResult& rows, const QList<RowColumn>& columns, bool single)
{
    const int count = rows.rows();
    // With single set, no row and several rows both give an empty result, never a partial one; one
    // row gives the object without brackets.
    if (single && count != 1)
        return {};
    qsizetype keys = 0;
    for (const RowColumn& column : columns)
        keys += column.key.size() + 1;
    QByteArray out;
    // a guess; the writer grows where a value needs more
    Writer w(out, 2 + qsizetype(count) * (keys + 8 + 12 * columns.size()));
    if (!single) {
        w.room(1);
        w.put('[');
    }
    for (int r = 0; r < count; ++r) {
        // Four bytes for the separator and one for the opening brace.
        w.room(5);
        if (r > 0)
            w.put(", \n ", 4);  // json_agg's separator between objects
        w.put('{');
        for (int c = 0; c < columns.size(); ++c) {
            const RowColumn& column = columns[c];
            bool null = false;
            const QByteArrayView value = rows.cell(r, c, &null);
            // Covers the comma, the key and the longest form of the cell; the 8 spare bytes hold
            // quotes and an added ":00", which matter for short values. An array element "f" with
            // its comma is 2 bytes, has 12 reserved and writes 6 as "false,".
            w.room(column.key.size() + 1 + (null ? 4 : value.size() * 6 + 8));
            if (c > 0)
                w.put(',');
            w.put(column.key);
            if (null)
                w.put("null", 4);
            else if (column.kind == JsonKind::Array)
                w.array(value, column.element);
            else
                w.value(value, column.kind);
        }
        w.room(1);
        w.put('}');
    }
    if (!single) {
        w.room(1);
        w.put(']');
    }
    // The buffer is usually longer than what was written; without this cut its unset tail would be
    // returned too.
    w.finish();
    return out;
}

} // namespace backend
