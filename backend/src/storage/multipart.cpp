/*
 * Reads a multipart/form-data body that is held whole in memory. formBoundary takes the boundary
 * from a content type, and parseFormData then walks the body from one delimiter line to the next
 * and copies out each part. Both lean on headerParameter for parameters, and a breach of the
 * format that they detect leaves through malformed as a 400, not as a partial list.
 */
#include "storage/multipart.h"

#include "storage/object_keys.h"

namespace backend::storage {

namespace {

[[noreturn]] void malformed(const char* why)
{
    throw StorageError(400, QStringLiteral("InvalidRequest"),
                       QStringLiteral("Malformed multipart/form-data body: %1").arg(QLatin1String(why)));
}

// "a=1; b=\"x;y\"" -> the value of one parameter, unquoted; nothing when absent.
std::optional<QByteArray> headerParameter(const QByteArray& header, const QByteArray& wanted)
{
    qsizetype i = header.indexOf(';');
    while (i >= 0 && i < header.size()) {
        ++i;
        while (i < header.size() && (header[i] == ' ' || header[i] == '\t'))
            ++i;
        const qsizetype eq = header.indexOf('=', i);
        if (eq < 0)
            return std::nullopt;
        const QByteArray name = header.mid(i, eq - i).trimmed().toLower();
        qsizetype at = eq + 1;
        QByteArray value;
        if (at < header.size() && header[at] == '"') {
            // A quoted value ends at its own closing quote, so a semicolon inside it splits
            // nothing: in form-data; name="a;b"; filename="c" the name is a;b. A backslash takes
            // the next character as it stands.
            for (++at; at < header.size() && header[at] != '"'; ++at) {
                if (header[at] == '\\' && at + 1 < header.size())
                    ++at;
                value += header[at];
            }
            ++at;  // the closing quote
        } else {
            const qsizetype end = header.indexOf(';', at);
            value = header.mid(at, end < 0 ? -1 : end - at).trimmed();
            at = end < 0 ? header.size() : end;
        }
        if (name == wanted)
            return value;
        i = header.indexOf(';', at);
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> formBoundary(const QByteArray& contentType)
{
    const QByteArray type = contentType.left(contentType.indexOf(';')).trimmed().toLower();
    if (type != "multipart/form-data")
        return std::nullopt;
    const std::optional<QByteArray> boundary = headerParameter(contentType, "boundary");
    // RFC 2046 caps a boundary at 70 characters. Another content type gives nothing, but
    // multipart/form-data without a usable boundary throws, since its body could not be split.
    if (!boundary || boundary->isEmpty() || boundary->size() > 70)
        malformed("no boundary");
    return boundary;
}

QList<FormPart> parseFormData(const QByteArray& body, const QByteArray& boundary)
{
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    // the first delimiter may stand at the very start or after a preamble line
    qsizetype at = 0;
    if (body.startsWith(delimiter)) {
        at = delimiter.size();
    } else {
        at = body.indexOf("\r\n" + delimiter);
        if (at < 0)
            malformed("no part");
        at += 2 + delimiter.size();
    }
    // The line break before a delimiter belongs to the delimiter, so it is left out of the part's
    // data, and the same boundary text in the middle of a line remains data.
    const QByteArray next = "\r\n" + delimiter;
    for (;;) {
        if (body.mid(at, 2) == "--")
            return parts;  // the closing delimiter
        // transport padding, then the line break that ends the delimiter line
        while (at < body.size() && (body[at] == ' ' || body[at] == '\t'))
            ++at;
        // This also refuses a longer word that merely begins with the boundary: for boundary ab,
        // the line --abc leaves the c here.
        if (body.mid(at, 2) != "\r\n")
            malformed("bad delimiter line");
        at += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        const qsizetype dataEnd = body.indexOf(next, at);
        if (dataEnd < 0)
            malformed("no closing delimiter");
        FormPart part;
        qsizetype dataStart = at;
        if (body.mid(at, 2) == "\r\n") {
            dataStart = at + 2;  // a part without headers
        } else {
            // The blank line must come before the next delimiter; a later one belongs to another
            // part.
            if (headersEnd < 0 || headersEnd > dataEnd)
                malformed("part headers do not end");
            for (const QByteArray& line : body.mid(at, headersEnd - at).split('\n')) {
                // Splitting at the line feed leaves a carriage return at the end of a line, which
                // trimmed removes along with outer blanks.
                const QByteArray header = line.trimmed();
                const qsizetype colon = header.indexOf(':');
                if (colon <= 0)
                    malformed("bad part header");
                const QByteArray name = header.left(colon).trimmed().toLower();
                const QByteArray value = header.mid(colon + 1).trimmed();
                if (name == "content-disposition") {
                    if (value.left(value.indexOf(';')).trimmed().toLower() != "form-data")
                        malformed("a part is not form-data");
                    part.name = QString::fromUtf8(headerParameter(value, "name").value_or(QByteArray()));
                    if (const auto file = headerParameter(value, "filename"))
                        part.fileName = QString::fromUtf8(*file);
                } else if (name == "content-type") {
                    part.contentType = value;
                }
            }
            dataStart = headersEnd + 4;
        }
        part.data = body.mid(dataStart, dataEnd - dataStart);
        parts.append(std::move(part));
        at = dataEnd + next.size();
    }
}

} // namespace backend::storage
