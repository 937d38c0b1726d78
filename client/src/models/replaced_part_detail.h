#pragma once

#include <QJsonObject>
#include <QString>

// One part used on a resolved issue, as a technician's monthly report lists it.
struct ReplacedPartDetail {
    QString name;
    double quantity = 0;
    QString unit = QStringLiteral("adet");
    double unitPrice = 0; // lira
    bool isFree = false;
    double total = 0; // lira

    // snake_case keys; a missing total is quantity × unit price.
    static ReplacedPartDetail fromJson(const QJsonObject& map);
    QJsonObject toJson() const;
    QString toString() const;
};
