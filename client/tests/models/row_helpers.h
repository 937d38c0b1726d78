#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include "enums/enum_names.h"

#include "utils/firm_time.h"

#include <ostream>

namespace rows {

// A row written as JSON text; the tests read like the rows the backend sends.
inline QJsonObject parse(const char* json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.object();
}

inline QJsonObject with(QJsonObject row, const QString& key, const QJsonValue& value)
{
    row.insert(key, value);
    return row;
}

inline QJsonObject without(QJsonObject row, const QString& key)
{
    row.remove(key);
    return row;
}

inline QString compact(const QJsonObject& map)
{
    return QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact));
}

// A moment close to now (readers fall back to the current time).
inline bool isAboutNow(const QDateTime& t, qint64 toleranceMs = 5000)
{
    return t.isValid() && std::abs(t.msecsTo(FirmTime::now())) < toleranceMs;
}

} // namespace rows

inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}

inline std::ostream& operator<<(std::ostream& os, const QJsonObject& o)
{
    return os << rows::compact(o).toStdString();
}

inline std::ostream& operator<<(std::ostream& os, const QJsonValue& v)
{
    return os << QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).toStdString();
}

inline std::ostream& operator<<(std::ostream& os, const QDateTime& t)
{
    return os << t.toString(Qt::ISODateWithMs).toStdString();
}

// Enumerations print as their text form in failure messages.
template <typename E>
    requires requires { EnumNames<E>::names; }
std::ostream& operator<<(std::ostream& os, E value)
{
    return os << enumTextForm(value).toStdString();
}
