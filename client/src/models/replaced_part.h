#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// A part replaced during a maintenance or an issue resolution.
struct ReplacedPart {
    QString name;
    int quantity = 0;
    QString unit = defaultUnit();

    static QString defaultUnit() { return QStringLiteral("ad."); }
    // The units the running maintenance offers.
    static QStringList units();

    // Keys name, quantity (a JSON integer), unit.
    static ReplacedPart fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
    QString toString() const;
};
