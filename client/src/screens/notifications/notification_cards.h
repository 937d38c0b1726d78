#pragma once

#include "screens/notifications/notification_card_frame.h"

#include <QString>

class QWidget;

// The cards of the notification detail. A builder returns nullptr where the
// card has nothing to show, so it takes no space.
namespace NotificationCards {

// The main card and the user card.
QWidget* mainCard(const NotificationCardContext& c, const QString& notificationId, const QString& dateFormat);
QWidget* userInfoCard(const NotificationCardContext& c);

// Related data and entity of a notification no known card fits.
QWidget* relatedDataCard(const NotificationCardContext& c);
QWidget* relatedEntityCard(const NotificationCardContext& c);
// The general information card "Bildirim Bilgileri".
QWidget* notificationInfoCard(const NotificationCardContext& c);
// A customer activation's contracts and buildings.
QWidget* relatedContractsAndBuildingsCard(const NotificationCardContext& c);

// Issue and maintenance work.
QWidget* issueAssignedCard(const NotificationCardContext& c);
QWidget* issueReportedCard(const NotificationCardContext& c);
QWidget* issueResolvedCard(const NotificationCardContext& c);
QWidget* maintenanceScheduledCard(const NotificationCardContext& c);
QWidget* maintenanceStartedCard(const NotificationCardContext& c);
QWidget* maintenanceCompletedCard(const NotificationCardContext& c);

// The records the notification concerns.
QWidget* customerCard(const NotificationCardContext& c);
QWidget* buildingInfoCard(const NotificationCardContext& c);
QWidget* elevatorCard(const NotificationCardContext& c);
QWidget* technicianCard(const NotificationCardContext& c);
QWidget* contractCard(const NotificationCardContext& c);
QWidget* buildingsCard(const NotificationCardContext& c);
QWidget* contractsCard(const NotificationCardContext& c);
QWidget* elevatorsCard(const NotificationCardContext& c);
// The list entries, shared by the list cards and the activation card.
NotificationListTile* contractTile(const NotificationCardContext& c, const QJsonObject& contract, int position);
NotificationListTile* buildingTile(const NotificationCardContext& c, const QJsonObject& building, int position);

// Transfers, coordinate changes and price updates.
QWidget* transferInfoCard(const NotificationCardContext& c);
QWidget* oldCustomerCard(const NotificationCardContext& c);
QWidget* newCustomerCard(const NotificationCardContext& c);
QWidget* transferredBuildingCard(const NotificationCardContext& c);
QWidget* transferredBuildingsCard(const NotificationCardContext& c);
QWidget* coordinateNotificationInfoCard(const NotificationCardContext& c);
QWidget* coordinateInfoCard(const NotificationCardContext& c);
QWidget* elevatorPriceUpdateCard(const NotificationCardContext& c);

} // namespace NotificationCards
