#pragma once

#include "screens/notifications/notification_card_frame.h"

class QWidget;

// The content of the notification detail: the main card, then the cards the
// kind and related data call for, in two columns (one column in the narrow
// small-screen form).
namespace NotificationDetailLayout {

QWidget* buildContent(const NotificationCardContext& context, const QString& notificationId, bool twoColumns);

} // namespace NotificationDetailLayout
