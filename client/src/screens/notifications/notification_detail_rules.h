#pragma once

#include "models/notification_detail.h"

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// What the notification detail shows, worked out from the detail alone: the
// labels and value texts of the related data, the formatting of dates, fees,
// severities, coordinates and prices, the tests that tell which records the
// related data holds, and the choice of the cards by the notification's kind.
namespace NotificationDetailRules {

using RelatedData = std::optional<QJsonObject>;

// Present and not null.
bool hasValue(const QJsonObject& data, const QString& key);
// The keys in the order the backend sends them (its JSON store orders keys by
// length, then by their bytes).
QStringList backendOrder(const QJsonObject& data);

QString formatRelatedDataKey(const QString& key);
QString formatRelatedDataValue(const QJsonValue& value);
// A value as plain text: texts as they are, numbers in their text form, null
// and absent as an empty text.
QString plainText(const QJsonValue& value);

QString formatDate(const QJsonValue& value);
QString formatDateTime(const QJsonValue& value);
QString formatFee(const QJsonValue& value);
QString formatSeverity(const QString& code);
QColor severityColor(const QString& code);
// The text of a status line: the status and whether the record is active.
QString formatStatus(const QJsonValue& status, const QJsonValue& active);
// "lat, lng" with six decimals, or "Yok".
QString coordinateText(const QJsonValue& coordinates);
struct PriceDifference {
    QString text;
    QColor color;
};
PriceDifference priceDifference(const QJsonValue& value);
// The user's name, else the e-mail, else "Sistem".
QString userLineValue(const UserInfo& user);
// The colour of the report source of an issue report.
QColor reportSourceColor(const QJsonValue& source);

QString entityTypeDisplay(const QString& entityType);
QString entityTypeIcon(const QString& entityType);

// Which records the related data holds.
bool hasCustomerInfo(const RelatedData& data);
bool hasBuildingInfo(const RelatedData& data);
bool hasElevatorInfo(const RelatedData& data);
bool hasTechnicianInfo(const RelatedData& data);
bool hasContractInfo(const RelatedData& data);
bool hasBuildingsInfo(const RelatedData& data);
bool hasContractsInfo(const RelatedData& data);
bool hasElevatorsInfo(const RelatedData& data);
bool isNonContractChange(const RelatedData& data);
bool hasDetailedInfo(const RelatedData& data);

bool hasTransferInfo(const NotificationDetail& detail);
bool hasCoordinateUpdateInfo(const NotificationDetail& detail);
bool hasElevatorPriceUpdateInfo(const NotificationDetail& detail);
bool isCustomerActivatedNotification(const NotificationDetail& detail);
bool isElevatorUpdatedNotification(const NotificationDetail& detail);

// The card set below the main card, the first that fits.
enum class Branch {
    transfer,
    issueAssigned,
    issueReported,
    maintenanceStarted,
    maintenanceScheduled,
    maintenanceCompleted,
    issueResolved,
    elevatorUpdate,
    priceUpdate,
    coordinateUpdate,
    detailed,
    general,
};
Branch chooseBranch(const NotificationDetail& detail);
QString branchName(Branch branch);

} // namespace NotificationDetailRules
