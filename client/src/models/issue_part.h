#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A part used on an issue; the map uses camelCase keys only.
struct IssuePart {
    QString name;
    int quantity = 0;
    double price = 0; // unit price, lira
    std::optional<bool> isPaid;
    std::optional<QString> paymentMethod;
    // The technician's unit ("ad.", "m", "kg", "lt"); written only when known.
    std::optional<QString> unit;

    // Numbers as numbers or as texts holding them; 0 otherwise.
    static IssuePart fromJson(const QJsonObject& map);
    // All five keys, nulls included, and "unit" when the part has one.
    QJsonObject toJson() const;
    QString toString() const;

    double total() const { return quantity * price; }
};
