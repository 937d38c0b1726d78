#pragma once

#include "components/form.h"
#include "enums/notification_type.h"
#include "layouts/screen.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class BackendClient;
class BusyButton;
class EdgeFunctionService;
class NotificationHelperService;
class QStackedWidget;
class ToggleSwitch;
class QLabel;

// Sends a notification (kind, title, message) to every technician or to one,
// then writes the manager's sending log. The history button opens the log.
class SendTechnicianNotificationScreen : public Screen {
    Q_OBJECT
public:
    struct Deps {
        NotificationHelperService* sender = nullptr;
        BackendClient* backend = nullptr;
        EdgeFunctionService* functions = nullptr;
        // Opens the sending log as a page of its own.
        std::function<void()> openHistory;
    };
    struct Technician {
        QString id;
        QString name;
        QString email;
    };
    // The kinds a manager can choose, in order, with their labels.
    static const QList<QPair<NotificationType, QString>>& kinds();

    SendTechnicianNotificationScreen(Deps deps, const ScreenContext& context, QWidget* parent = nullptr);

    OwnedTask<void> loadTechnicians();
    // The sending goes on when the screen is left; the screen's own steps
    // (the texts, the cleared fields) only while it is there.
    OwnedTask<void> sendNotification();

    bool isBusy() const { return m_busy; }
    const QList<Technician>& technicians() const { return m_technicians; }

protected:
    void onFirstFrame() override;

private:
    void setSendToAll(bool on);
    void setBusy(bool busy);
    bool validateForm();
    void fillTechnicianChoices();
    struct SendOutcome {
        int sent = 0;
        QStringList failed;  // names of the recipients whose notification was not stored
        QStringList unknown; // names of those whose notification's answers were all lost
    };
    // ids: each recipient's notification id (by technician id).
    static QCoro::Task<SendOutcome> sendToTechnicians(NotificationHelperService* sender, BackendClient* backend,
                                                      QList<Technician> recipients, QHash<QString, QString> ids,
                                                      NotificationType type, QString title, QString message,
                                                      QString logRecipients, std::function<void()> checking);
    // The id of the notification with these words to this technician, made
    // once for the screen's life: the same notification sent again after a
    // lost answer is found, not stored twice; other words are another one.
    QString notificationIdFor(const QString& technicianId, NotificationType type, const QString& title,
                              const QString& message);
    static QCoro::Task<void> logNotificationSend(BackendClient* backend, NotificationType type, QString title,
                                                 QString message, QString recipients);
    QWidget* buildForm();

    Deps m_deps;
    FormController m_form;
    ToggleSwitch* m_toAll = nullptr;
    QLabel* m_toAllHint = nullptr;
    BusyButton* m_send = nullptr;
    QStackedWidget* m_stack = nullptr;
    QList<Technician> m_technicians;
    bool m_sendToAll = true;
    bool m_busy = false;
    bool m_started = false;
    QHash<QString, QString> m_notificationIds;
};

// "Bildirim Geçmişi": what the signed-in manager sent, newest first.
class ManagerNotificationHistoryScreen : public Screen {
    Q_OBJECT
public:
    ManagerNotificationHistoryScreen(BackendClient& backend, const ScreenContext& context, QWidget* parent = nullptr);

    static QString formatRecipients(const QString& recipients);
    // "dd.MM.yyyy - HH:mm" of the time as written (a UTC time keeps its clock).
    static QString formatDateTime(const QString& createdAt);

    OwnedTask<void> loadNotificationLogs();
    bool isBusy() const { return m_busy; }
    std::optional<QString> errorText() const { return m_error; }
    const QList<QJsonObject>& rows() const { return m_rows; }

protected:
    void onFirstFrame() override;

private:
    void redraw();

    BackendClient& m_backend;
    QList<QJsonObject> m_rows;
    bool m_busy = true;
    std::optional<QString> m_error;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_listHolder = nullptr;
    QLabel* m_errorLabel = nullptr;
    bool m_started = false;
};
