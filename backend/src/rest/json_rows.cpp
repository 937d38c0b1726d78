#include "rest/json_rows.h"

#include "db/pg.h"

#include <cstring>

namespace backend {

namespace {

// Writes into a buffer sized beforehand for the worst case: a value's bytes
// grow at most six times (a control character as \u00XX).
class Writer {
public:
    explicit Writer(char* at) : m_at(at) {}
    char* at() const { return m_at; }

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
            const uchar c = uchar(data[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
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
        if (rest.endsWith(" BC")) {
            era = rest.last(3);
            rest.chop(3);
        }
        put(rest);
        if (withZone) {
            // +HH, +HH:MM or +HH:MM:SS: JSON always has the minutes
            const qsizetype sign = qMax(rest.lastIndexOf('+'), rest.lastIndexOf('-'));
            if (sign >= 0 && rest.size() - sign == 3)
                put(":00", 3);
        }
        put(era);
        put('"');
    }

private:
    char* m_at;
};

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

} // namespace

JsonKind jsonKindOf(const QString& type)
{
    auto is = [&type](const char* name) {
        const qsizetype n = qsizetype(std::strlen(name));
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

QByteArray jsonKey(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    QByteArray out(utf8.size() * 6 + 3, Qt::Uninitialized);
    Writer w(out.data());
    w.string(utf8);
    w.put(':');
    out.truncate(w.at() - out.data());
    return out;
}

QByteArray rowsJson(const PgResult& rows, const QList<RowColumn>& columns, bool single)
{
    const int count = rows.rows();
    if (single && count != 1)
        return {};
    qsizetype keys = 0;
    for (const RowColumn& column : columns)
        keys += column.key.size() + 1;
    qsizetype size = 2 + qsizetype(count) * (keys + 8);
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < columns.size(); ++c)
            size += rows.length(r, c) * 6 + 8;
    QByteArray out(size, Qt::Uninitialized);
    Writer w(out.data());
    if (!single)
        w.put('[');
    for (int r = 0; r < count; ++r) {
        if (r > 0)
            w.put(", \n ", 4);  // json_agg's separator between objects
        w.put('{');
        for (int c = 0; c < columns.size(); ++c) {
            if (c > 0)
                w.put(',');
            w.put(columns[c].key);
            if (rows.isNull(r, c)) {
                w.put("null", 4);
                continue;
            }
            const QByteArrayView value = rows.view(r, c);
            switch (columns[c].kind) {
            case JsonKind::String:
            case JsonKind::Date:
            case JsonKind::ByDatabase:
                w.string(value);
                break;
            case JsonKind::Number:
                if (isJsonNumber(value))
                    w.put(value);
                else
                    w.string(value);
                break;
            case JsonKind::Boolean:
                if (value == "t")
                    w.put("true", 4);
                else
                    w.put("false", 5);
                break;
            case JsonKind::Raw:
                w.put(value);
                break;
            case JsonKind::Timestamp:
            case JsonKind::TimestampTz:
                w.timestamp(value, columns[c].kind == JsonKind::TimestampTz);
                break;
            }
        }
        w.put('}');
    }
    if (!single)
        w.put(']');
    out.truncate(w.at() - out.data());
    return out;
}

} // namespace backend
