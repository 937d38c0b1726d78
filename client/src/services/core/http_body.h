#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// A reply body decoded by its content type (the part before any ";"; none
// counts as text/plain): JSON, raw bytes, an event stream, or UTF-8 text.
struct DecodedBody {
    enum class Kind { Json, Text, Bytes, Stream };

    Kind kind = Kind::Text;
    QJsonValue json;  // Kind::Json
    QString text;     // Kind::Text
    QByteArray bytes; // Kind::Bytes, Kind::Stream

    static DecodedBody decode(const QByteArray& body, const QString& contentType);

    bool isJsonObject() const { return kind == Kind::Json && json.isObject(); }
    // JSON text or a bare text value read as text.
    bool isText() const { return kind == Kind::Text || (kind == Kind::Json && json.isString()); }
    QString asText() const { return kind == Kind::Text ? text : json.toString(); }
    // The body as one line of text for logs and error texts.
    QString textForm() const;
};
