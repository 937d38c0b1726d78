#pragma once

#include "layouts/screen.h"
#include "models/app_notification.h"
#include "services/interfaces/i_notification_service.h"
#include "utils/owned_task.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QListView>

#include <memory>
#include <optional>

class NotificationService;
class QLabel;
class QStackedWidget;

// The signed-in user's notifications, newest first, as the stream gives them.
class NotificationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    void setRows(QList<AppNotification> rows);
    const AppNotification& at(int row) const { return m_rows.at(row); }
    void removeRowAt(int row);

private:
    QList<AppNotification> m_rows;
};

// The cards: a swipe from right to left takes one away (the red delete
// strip shows behind it); a tap without a swipe reports the row.
class NotificationListView : public QListView {
    Q_OBJECT
public:
    explicit NotificationListView(QWidget* parent = nullptr);
    int swipingRow() const { return m_row; }
    int swipeOffset() const { return m_offset; }
    // The width a card must travel to be taken away.
    static constexpr int kDismissDistance = 120;

signals:
    void tapped(int row);
    void swipedAway(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_row = -1;
    int m_pressX = 0;
    int m_offset = 0;
    bool m_dragged = false;
};

// "Bildirimler": a pushed page of the building manager's home. A tap marks
// a notification read, a swipe deletes it, the bar's action marks all read;
// nothing leads to another screen.
class NotificationsScreen : public Screen {
    Q_OBJECT
public:
    // userId: the signed-in user's id as the session holds it when the page opens.
    NotificationsScreen(std::optional<QString> userId, NotificationService& notifications, const ScreenContext& context,
                        QWidget* parent = nullptr);

    // The Turkish "... önce" of a creation time.
    static QString relativeTime(const QDateTime& created, const QDateTime& now);
    // The Material icon of a notification kind.
    static QString iconOf(NotificationType type);

    NotificationListView* listView() const { return m_list; }
    NotificationListModel* model() const { return m_model; }
    // What the body shows: "loading", "error", "empty" or "list".
    QString bodyState() const;
    QString messageText() const;

    OwnedTask<void> handleNotificationTap(AppNotification notification);
    OwnedTask<void> deleteNotification(QString notificationId);
    OwnedTask<void> markAllAsRead();

private:
    void initializeStream();
    void showList(const QList<AppNotification>& rows);
    void showMessage(const QString& text);

    std::optional<QString> m_userId;
    NotificationService& m_notifications;
    std::shared_ptr<NotificationListChannel> m_stream;
    quint64 m_listener = 0;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_message = nullptr;
    NotificationListModel* m_model = nullptr;
    NotificationListView* m_list = nullptr;
};
