#pragma once

#include "models/user.h"
#include "utils/owned_task.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

class IUserService;
class QWidget;

// The colleagues a conversation or a group can be started with: the
// technicians, then the managers, each in the order the service gives them,
// the signed-in user left out; and the part of them a search shows.
class ChatPeople : public QObject {
    Q_OBJECT
public:
    // How the technicians are asked for: the new-conversation dialog asks by
    // role, the group screen through the technician read (which never fails).
    enum class TechnicianRead { byRole, technicians };

    ChatPeople(IUserService& users, TechnicianRead technicians, QObject* parent = nullptr);

    // Starts the load; a failure is shown over the widget as
    // "Kullanıcılar yüklenirken bir hata oluştu: <error>".
    void load(const std::optional<QString>& me, QWidget* messages);
    // The field's text; lower-cased, not trimmed.
    void setQuery(const QString& text);

    bool isLoading() const { return m_loading; }
    const QString& query() const { return m_query; }
    const QList<User>& all() const { return m_all; }
    const QList<User>& shown() const { return m_shown; }
    std::optional<User> find(const QString& userId) const;

    // Everyone but the signed-in user and the deactivated accounts.
    static QList<User> withoutMe(QList<User> users, const std::optional<QString>& me);
    // Name, else e-mail, contains the lower-cased query (not the Turkish way, not trimmed).
    static QList<User> filter(const QList<User>& users, const QString& loweredQuery);

signals:
    // The lists or the loading state changed.
    void changed();

private:
    OwnedTask<void> loadTask(std::optional<QString> me, QPointer<QWidget> messages);

    IUserService& m_users;
    TechnicianRead m_technicians;
    QList<User> m_all;
    QList<User> m_shown;
    QString m_query;
    bool m_loading = true;
};
