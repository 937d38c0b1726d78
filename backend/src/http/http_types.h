#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace backend {

// What the server keeps of a request: read off the connection so that the
// work can continue on a database thread.
struct HttpRequest {
    QByteArray method;                         // upper case: GET, POST, ...
    QStringList path;                          // decoded path segments
    QByteArray rawPath;                        // the path as sent (percent-encoded)
    QList<QPair<QString, QString>> query;      // decoded, in order, duplicates kept
    QHash<QByteArray, QByteArray> headers;     // names lower case
    QByteArray body;
    QHostAddress remoteAddress;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasQuery(const QString& key) const;
    QString queryValue(const QString& key) const;
};

struct HttpReply {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    HttpReply& header(const QByteArray& name, const QByteArray& value)
    {
        headers.append({name, value});
        return *this;
    }
    static HttpReply json(int status, const QByteArray& body);
};

// A JSON value as compact text ("null" for an undefined one).
QByteArray jsonText(const QJsonValue& value);

// Splits a raw (percent-encoded) query string as form-encoded text: '&'
// separates items, the first '=' splits key and value, '+' means a space.
QList<QPair<QString, QString>> parseQueryString(const QByteArray& encoded);
// Splits a raw path into decoded segments ("/a/b%2Fc" -> ["a", "b/c"]).
QStringList parsePath(const QByteArray& encodedPath);

} // namespace backend
