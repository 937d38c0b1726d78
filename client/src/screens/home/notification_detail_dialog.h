#pragma once

#include <QDialog>
#include <QPointer>

class RouteProvider;

// The detail of one activity over the feed: a page titled "Bildirim Detayı"
// with a close button, holding the notification detail screen in its desktop
// form; at most 1000 x 800; a click outside (Escape) closes it.
class NotificationDetailDialog : public QDialog {
    Q_OBJECT
public:
    NotificationDetailDialog(const QString& notificationId, RouteProvider* routes, QWidget* parent = nullptr);

    const QString& notificationId() const { return m_id; }
    QWidget* body() const { return m_body; }

protected:
    void done(int result) override;

private:
    QString m_id;
    QWidget* m_body = nullptr;
};
