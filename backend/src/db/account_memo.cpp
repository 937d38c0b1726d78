/*
 * Holds role answers in a hash keyed by user and session. Ages are measured on the steady clock,
 * so a change of the system time neither prolongs nor shortens them.
 */
#include "db/account_memo.h"

#include <chrono>

namespace backend {

namespace {
QString keyOf(const QString& user, const QString& session) { return user + QLatin1Char('/') + session; }
} // namespace

qint64 AccountMemo::nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::optional<AccountMemo::Kept> AccountMemo::find(const QString& user, const QString& session, qint64 nowMs) const
{
    const auto it = m_kept.constFind(keyOf(user, session));
    if (it == m_kept.constEnd() || nowMs - it->since > kLifetimeMs)
        return std::nullopt;
    return it->kept;
}

void AccountMemo::take(const QString& user, const QString& session, const QByteArray& role, const QByteArray& epoch,
                       qint64 nowMs)
{
    const QString key = keyOf(user, session);
    bool number = false;
    const qint64 at = epoch.toLongLong(&number);
    // An epoch that is not a number, such as the empty text of a NULL, could not be compared
    // later, so it also drops the entry.
    if (role.isEmpty() || role == "-" || !number) {
        m_kept.remove(key);
        return;
    }
    auto it = m_kept.find(key);
    // the same answer at the same epoch is the kept one: its age stands
    if (it != m_kept.end() && it->kept.epoch == at && it->kept.role == role)
        return;
    // A full map is emptied whole, which costs only fresh lookups; replacing an existing key does
    // not trigger it.
    if (it == m_kept.end() && m_kept.size() >= kMostKept)
        m_kept.clear();
    m_kept.insert(key, {{role, at}, nowMs});
}

} // namespace backend
