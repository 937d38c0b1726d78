#include "services/core/backend_http.h"

#include <QUrl>

bool HttpRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray HttpReply::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QueryString& QueryString::add(const QString& key, const QString& value)
{
    if (!m_encoded.isEmpty())
        m_encoded += '&';
    m_encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    return *this;
}
