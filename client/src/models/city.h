#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// A province with its plate code and district names.
struct City {
    QString name;
    QString plateCode;
    QStringList districts;

    // name and plateCode must be texts, districts a list of texts.
    static City fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
    QString toString() const;

    // The districts do not take part.
    bool operator==(const City& other) const { return name == other.name && plateCode == other.plateCode; }
};

size_t qHash(const City& city, size_t seed = 0);
