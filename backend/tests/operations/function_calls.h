#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ops_backend_test {

// The body of an edge-function call: {action, data}.
inline QByteArray call(const char* action, const QJsonObject& data)
{
    return QJsonDocument(QJsonObject{{"action", action}, {"data", data}}).toJson(QJsonDocument::Compact);
}

} // namespace ops_backend_test
