#pragma once

#include "models/building.h"
#include "models/customer.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// The tolerant reading of building rows (table rows and edge-function
// replies alike). A malformed row never fails a list: it becomes the
// placeholder building, a malformed manager the placeholder customer.
namespace BuildingRows {

Building mapToBuilding(const QJsonObject& row);
// The building manager joined under "manager".
Customer mapToCustomer(const QJsonObject& manager);
// The same readings without the placeholders: a malformed value fails.
Building readBuilding(const QJsonObject& row);
Customer readCustomer(const QJsonObject& row);

Building placeholderBuilding();
Customer placeholderCustomer();

// Whole numbers: integers, texts that parse (else the fallback), decimals cut toward zero.
int safeInteger(const QJsonValue& value, int fallback);
// Absent stays absent; texts "true" (any case) and "1", the number 1 and true are true.
std::optional<bool> safeBool(const QJsonValue& value);
// An ISO-8601 text; absent or unreadable gives the current local time.
QDateTime parseDate(const QJsonValue& value);
BuildingType parseBuildingType(const QJsonValue& value);

} // namespace BuildingRows
