#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// SQL for a FROM item of one row whose column epoch is the account epoch of
// the user the SQL expression names: 0 for one whose state never changed,
// none for no user. A join, not a subquery, as it costs the statement less.
#define ACCOUNT_EPOCH_OF(user)                                                                                      \
    "(SELECT CASE WHEN (" user ") IS NOT NULL THEN coalesce(e.value, 0) END AS epoch FROM (SELECT) o "             \
    "LEFT JOIN auth.account_epochs e ON e.user_id = (" user "))"

namespace backend {

// What the account checks of one database session found for the sessions of
// its callers: the role, beside the account epoch the database stood at then
// (auth.account_epochs). A kept answer only stands in for the lookup inside
// the database, in a statement that finds the epoch unchanged, so a ban or
// sign-out voids it at once whatever path made it; the lifetime only keeps
// it short-lived. Used by one thread at a time, as its connection is.
class AccountMemo {
public:
    static constexpr qint64 kLifetimeMs = 10'000;
    static constexpr qsizetype kMostKept = 4096;

    struct Kept {
        QByteArray role;
        qint64 epoch = 0;
    };

    // The answer kept for the session, none when there is none or it is older than the lifetime.
    std::optional<Kept> find(const QString& user, const QString& session, qint64 nowMs) const;
    // The database's answer for the session at that epoch; a role of "-" or
    // none (no session that counts) keeps nothing and forgets what was kept.
    void take(const QString& user, const QString& session, const QByteArray& role, const QByteArray& epoch,
              qint64 nowMs);
    void clear() { m_kept.clear(); }

    static qint64 nowMs();

private:
    struct Entry {
        Kept kept;
        qint64 since = 0;
    };
    QHash<QString, Entry> m_kept;
};

} // namespace backend
