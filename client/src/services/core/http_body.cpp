#include "services/core/http_body.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>

DecodedBody DecodedBody::decode(const QByteArray& body, const QString& contentType)
{
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    DecodedBody decoded;
    if (type == QLatin1String("application/json")) {
        if (body.trimmed().isEmpty())
            return decoded; // empty text
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error == QJsonParseError::NoError) {
            decoded.kind = Kind::Json;
            decoded.json = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
            return decoded;
        }
        // a scalar at the top level (a JSON text, number or boolean)
        const QJsonDocument wrapped = QJsonDocument::fromJson("[" + body + "]", &error);
        if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1) {
            decoded.kind = Kind::Json;
            decoded.json = wrapped.array().first();
            return decoded;
        }
        decoded.text = QString::fromUtf8(body); // not JSON after all: keep it as text
        return decoded;
    }
    if (type == QLatin1String("application/octet-stream")) {
        decoded.kind = Kind::Bytes;
        decoded.bytes = body;
        return decoded;
    }
    if (type == QLatin1String("text/event-stream")) {
        decoded.kind = Kind::Stream;
        decoded.bytes = body;
        return decoded;
    }
    decoded.text = QString::fromUtf8(body);
    return decoded;
}

QString DecodedBody::textForm() const
{
    switch (kind) {
    case Kind::Json:
        if (json.isObject())
            return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
        if (json.isArray())
            return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
        if (json.isString())
            return json.toString();
        if (json.isBool())
            return json.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (json.isDouble())
            return QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        return QStringLiteral("null");
    case Kind::Text:
        return text;
    case Kind::Bytes:
    case Kind::Stream:
        break;
    }
    return QStringLiteral("<%1 bytes>").arg(bytes.size());
}
