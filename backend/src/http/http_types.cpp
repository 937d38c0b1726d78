/*
 * Turns the raw path and query bytes of a request into decoded lists, answers lookups on the query
 * list, and builds JSON replies and texts. Both parsers split on the raw separators first and
 * decode each piece afterwards, so an encoded separator stays part of its piece. The lookups scan
 * the list in order and compare decoded keys exactly.
 */
#include "http/http_types.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace backend {

bool HttpRequest::hasQuery(const QString& key) const
{
    for (const auto& item : query)
        if (item.first == key)
            return true;
    return false;
}

QString HttpRequest::queryValue(const QString& key) const
{
    // The first of several equal keys wins. A missing key comes back as empty as a key without a
    // value; hasQuery tells them apart.
    for (const auto& item : query)
        if (item.first == key)
            return item.second;
    return {};
}

HttpReply HttpReply::json(int status, const QByteArray& body)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.header("Content-Type", "application/json; charset=utf-8");
    return reply;
}

QByteArray jsonText(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument holds an object or an array, so a scalar is wrapped in an array and the
    // brackets are cut off: [5] becomes 5.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

namespace {
QString decodeComponent(QByteArray part, bool plusIsSpace)
{
    // This must come before the percent decoding: "a%2Bb+c" gives "a+b c", while the other order
    // would lose the encoded plus.
    if (plusIsSpace)
        part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}
} // namespace

QList<QPair<QString, QString>> parseQueryString(const QByteArray& encoded)
{
    QList<QPair<QString, QString>> items;
    for (const QByteArray& piece : encoded.split('&')) {
        if (piece.isEmpty())
            continue;
        const int eq = piece.indexOf('=');
        const QByteArray key = eq < 0 ? piece : piece.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : piece.mid(eq + 1);
        items.append({decodeComponent(key, true), decodeComponent(value, true)});
    }
    return items;
}

QStringList parsePath(const QByteArray& encodedPath)
{
    QStringList segments;
    const QList<QByteArray> parts = encodedPath.split('/');
    for (int i = 0; i < parts.size(); ++i) {
        if (i == 0 && parts[i].isEmpty())
            continue;  // leading slash
        segments.append(decodeComponent(parts[i], false));
    }
    // a trailing slash leaves an empty last segment: drop it
    if (!segments.isEmpty() && segments.last().isEmpty())
        segments.removeLast();
    return segments;
}

} // namespace backend
