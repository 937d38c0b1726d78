#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// One request to the backend, relative to its URL. The client adds `apikey`
// and, unless the request carries one, a bearer `Authorization`.
struct HttpRequest {
    QByteArray method = "GET";
    QString path;  // such as "/rest/v1/buildings"
    QString query; // already encoded, without "?"
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Bearer of the signed-in session when no Authorization is given (else the
    // anonymous key); false sends the anonymous key even when signed in.
    bool sessionBearer = true;

    HttpRequest& header(QByteArray name, QByteArray value)
    {
        headers.append({std::move(name), std::move(value)});
        return *this;
    }
    bool hasHeader(const QByteArray& name) const;
};

struct HttpReply {
    int status = 0;
    QString reasonPhrase;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray& name) const; // case-insensitive, empty when absent
    QString contentType() const { return QString::fromLatin1(header("content-type")); }
    bool ok() const { return status >= 200 && status < 300; }
};

// Builds an encoded query string; every value is percent-encoded, so a value
// can never add a parameter of its own.
class QueryString {
public:
    QueryString& add(const QString& key, const QString& value);
    bool isEmpty() const { return m_encoded.isEmpty(); }
    QString encoded() const { return QString::fromLatin1(m_encoded); }

private:
    QByteArray m_encoded;
};
