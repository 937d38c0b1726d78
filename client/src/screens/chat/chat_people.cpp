/*
 * Loads the colleagues in two requests, keeps the full list and derives the searched part from it.
 * Both setQuery() and a finished load run the same filter over m_all, so text typed while loading
 * is applied when the answer arrives. Listeners learn of each step through changed().
 */
#include "screens/chat/chat_people.h"

#include "layouts/snack_bar.h"
#include "services/chat/chat_format.h"
#include "services/interfaces/i_user_service.h"
#include "utils/logger.h"

#include <QWidget>

#include <algorithm>

ChatPeople::ChatPeople(IUserService& users, TechnicianRead technicians, QObject* parent)
    : QObject(parent), m_users(users), m_technicians(technicians)
{
}

// Takes the list by value and edits that copy. Without a signed-in id only the deactivated
// accounts drop out.
QList<User> ChatPeople::withoutMe(QList<User> users, const std::optional<QString>& me)
{
    // a deactivated account cannot sign in to answer: nobody starts a talk with it
    users.erase(std::remove_if(users.begin(), users.end(),
                               [&](const User& u) { return (me && u.id == *me) || !u.isActive; }),
                users.end());
    return users;
}

QList<User> ChatPeople::filter(const QList<User>& users, const QString& q)
{
    if (q.isEmpty())
        return users;
    QList<User> out;
    for (const User& u : users)
        if (u.name.toLower().contains(q) || u.email.toLower().contains(q))
            out.append(u);
    return out;
}

// Searches the full list, so a person hidden by the current query is still found.
std::optional<User> ChatPeople::find(const QString& userId) const
{
    for (const User& u : m_all)
        if (u.id == userId)
            return u;
    return std::nullopt;
}

void ChatPeople::setQuery(const QString& text)
{
    m_query = text.toLower();
    // Filters m_all, not m_shown, so shortening the query brings people back.
    m_shown = filter(m_all, m_query);
    emit changed();
}

void ChatPeople::load(const std::optional<QString>& me, QWidget* messages)
{
    // The widget travels as a QPointer because it may be destroyed while the requests are pending.
    QCoro::connect(loadTask(me, QPointer<QWidget>(messages)), this, [] {});
}

OwnedTask<void> ChatPeople::loadTask(std::optional<QString> me, QPointer<QWidget> messages)
{
    m_loading = true;
    emit changed();
    try {
        QList<User> users;
        if (m_technicians == TechnicianRead::technicians)
            users = co_await m_users.getTechnicians();
        else
            users = co_await m_users.getUsersByRole(UserRole::technician);
        // Collected in a local list: if this second request throws, m_all keeps its earlier
        // contents.
        users += co_await m_users.getUsersByRole(UserRole::manager);
        m_all = withoutMe(users, me);
        m_shown = filter(m_all, m_query);
        m_loading = false;
        emit changed();
    } catch (const std::exception& e) {
        Logger::error(QStringLiteral("Error loading users"), e);
        // Cleared before the signal so that listeners reading isLoading() see the finished state.
        m_loading = false;
        emit changed();
        if (messages)
            SnackBar::error(messages.data(),
                            QStringLiteral("Kullanıcılar yüklenirken bir hata oluştu: ") + ChatFormat::failureText(e));
    }
}
